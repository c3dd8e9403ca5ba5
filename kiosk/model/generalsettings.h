#pragma once

#include "model/runtimesettings.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class IniReader;
class IniSnapshot;

// What the settings window's general tab knows without any window: the city table, the
// text form of the style set, the bounds of its number fields and the values its Save
// refreshes.
namespace GeneralSettings {

struct City
{
    const char *name;
    const char *code;
};

// The 89 cities of the weather list, in the list's order.
const QList<City> &cityTable();
// Row of the first city with this code; -1 when none has it.
int cityIndex(const QString &code);

// Bold, italic, underline as the settings file stores them: "[fsBold,fsUnderline]", "[]".
struct StyleSet
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const StyleSet &) const = default;
};
QString styleSetText(const StyleSet &set);

// A number field of the tab: a whole number within [minimum, maximum].
struct NumberRule
{
    int minimum;
    int maximum;
};
// The whole number the text holds when it lies within the rule; nullopt otherwise.
std::optional<int> checkedNumber(const QString &text, NumberRule rule);

// Bounds of the number fields. The intervals stop at a week (slides and idle time in
// seconds) and a week in minutes (re-read), far beyond any use and within 32 bits once
// scaled to milliseconds.
inline constexpr NumberRule SlideSeconds { 0, 604800 };
inline constexpr NumberRule IdleSeconds { 0, 604800 };
inline constexpr NumberRule RereadMinutes { 0, 10080 };
inline constexpr NumberRule ScrollSpeed { 0, 255 };
inline constexpr NumberRule FontSize { 1, 200 };

// The scrolling-text file holds at most this many characters after joining its lines.
inline constexpr int MaxScrollingCharacters = 1489;

// Opening: the shared values the window refreshes from the main settings file. The three
// timing values are whole numbers or are left as they were; their keys are listed in
// wrongTimings (in the order image, page, readsetting) so the window can name them.
struct OpeningResult
{
    QList<const char *> wrongTimings;
};
OpeningResult refreshOnOpening(const IniReader &main, RuntimeSettings &state);

// Save: the shared values refreshed after the keys are written, with Save's own defaults
// (a number that is not a whole number gives the default). StyleName is left alone.
void refreshOnSave(const IniReader &main, RuntimeSettings &state);
// Save, later step: StyleName from [style] styletest.
void refreshStyleName(const IniReader &main, RuntimeSettings &state);

// The file work of the window, run on the reader's and writer's threads so that a share
// that stops answering never holds the screen.

// What the opening reads: the settings file's location from the locator (defaultMain when
// it names none), whether that is a folder, the file itself (null for a folder) and the
// schedule and calendar files beside it, for the other tabs.
struct OpeningFiles
{
    QString mainPath;
    bool folder = false;
    std::shared_ptr<const IniSnapshot> main;
    QString schedulePath;
    QString calendarPath;
    std::shared_ptr<const IniSnapshot> schedule;
    std::shared_ptr<const IniSnapshot> calendar;
};
OpeningFiles readOpeningFiles(const QString &locatorPath, const QString &defaultMain);

// A key Save writes and its value.
struct KeyValue
{
    const char *section;
    const char *key;
    QString value;
};
// The keys in one whole-file write: all land together or none does. The file as written,
// or null when it could not be written.
std::shared_ptr<const IniSnapshot> writeKeys(const QString &path, const QList<KeyValue> &values);

// [passwd] passwd of the locator: a new password stored hashed, or without one a password
// left in plain by an older file rewritten hashed. The stored form now in the file, empty
// when there was nothing to write, nullopt when the write failed.
std::optional<QString> storePassword(const QString &locatorPath, const QString &newPassword);

} // namespace GeneralSettings
