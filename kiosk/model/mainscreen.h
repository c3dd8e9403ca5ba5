#pragma once

#include "model/runtimesettings.h"

#include <QString>
#include <QtCore/qnamespace.h>

#include <optional>

class QDateTime;
class QLocale;

// The main screen's decisions that need no window: the clock's texts, what a key does,
// where the settings are when the locator does not answer and when they are looked for again.
namespace MainScreen {

// Unread settings (missing, unreadable, a share that does not answer) are looked for again
// after five minutes; the screen keeps what it shows meanwhile.
inline constexpr int UnreadRetryInterval = 5 * 60 * 1000;

struct ClockTexts
{
    QString time;
    QString date;
};
// The clock's time without the time zone (Russian desktops: 9:05:07, no leading zero) and the
// short date, both in the locale.
ClockTexts clockTexts(const QDateTime &now, const QLocale &locale);

enum class KeyAction { None, SettingsGate, Exit };
// Ctrl+F3 opens the settings gate, Alt+F4 asks for the exit password; Shift or another
// modifier besides makes them other keys.
KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers);

// The locator's answer taken into the state: the main settings file's path and the access
// password. Unread (nullopt), the main file is the program folder's and the password is one
// that nothing matches, so the settings stay closed.
void applyLocator(const std::optional<RuntimeSettings> &locator, RuntimeSettings &state);

// The re-read's interval after a start-up or a re-read: the setting's when the main settings
// file was read, else the retry.
int rereadInterval(bool mainRead, const RuntimeSettings &state);

} // namespace MainScreen
