/*
 * Holds the main screen's decisions as functions of their arguments, apart from the program folder
 * and hidden password that applyLocator falls back on.
 */
#include "model/mainscreen.h"

#include "common/passwordcheck.h"
#include "model/platform.h"
#include "model/startupsettings.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace MainScreen {

ClockTexts clockTexts(const QDateTime &now, const QLocale &locale)
{
    // The long time format names the time zone; the clock does not show it. Russian
    // desktops write the hour without a leading zero (9:05:07), unlike the locale data.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Drops the zone letters with the space before them: "h:mm:ss AP t" becomes "h:mm:ss AP".
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    if (locale.language() == QLocale::Russian)
        format = QStringLiteral("H:mm:ss");
    return { locale.toString(now.time(), format.trimmed()),
             locale.toString(now.date(), QLocale::ShortFormat) };
}

KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers)
{
    // Other flags, such as the keypad's, are masked out so that they do not spoil the exact
    // comparison below.
    const auto mods = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (key == Qt::Key_F3 && mods == Qt::ControlModifier)
        return KeyAction::SettingsGate;
    if (key == Qt::Key_F4 && mods == Qt::AltModifier)
        return KeyAction::Exit;
    return KeyAction::None;
}

void applyLocator(const std::optional<RuntimeSettings> &locator, RuntimeSettings &state)
{
    // Both fields are replaced on each call, so a failed locator read also discards a path and
    // password taken earlier.
    state.SettingsFilePath = locator ? locator->SettingsFilePath
                                     : Platform::inProgramFolder(StartupSettings::MainFileName);
    state.AccessPassword = locator ? locator->AccessPassword : PasswordCheck::hiddenPassword();
}

int rereadInterval(bool mainRead, const RuntimeSettings &state)
{
    // After a failed read RereadInterval may be stale or unset, so it is not used.
    return mainRead ? state.RereadInterval : UnreadRetryInterval;
}

} // namespace MainScreen
