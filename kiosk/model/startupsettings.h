#pragma once

#include "model/runtimesettings.h"

#include <QString>
#include <QStringList>

#include <optional>

class IniReader;
class IniStore;

// The settings work of the main screen's start-up, without any window.
namespace StartupSettings {

inline const QString LocatorFileName = QStringLiteral("filesetting.ini");
inline const QString MainFileName = QStringLiteral("vitrina.ini");
inline const QString ScheduleFileName = QStringLiteral("raspisanie.ini");

// Strict decimal integer: optional sign and digits only, within 32 bits.
std::optional<int> toDecimal(const QString &text);

// value × factor (seconds or minutes to milliseconds), held within 32 bits.
int scaled(int value, int factor);

// Locator: reads [file] filedir (an empty value counts as missing) and the password into
// the state and writes the locator's defaults when its marker is not "1".
void readLocator(IniStore &locator, RuntimeSettings &state);

// Captions of the four section buttons, read at start-up only.
struct SectionCaptions
{
    QString calendar;
    QString photo;
    QString schedule;
    QString video;
};

// Main settings file at start-up: reads every key in order with the start-up defaults.
// A number that is not a decimal integer keeps the state's current value.
SectionCaptions readMainSettings(const IniReader &main, RuntimeSettings &state);

// True when the file's [ini] file marker is exactly "1".
bool hasMarker(const IniReader &store);

// Defaults of a first start, written in their fixed order as one whole-file write.
bool writeMainDefaults(IniStore &main);
bool writeScheduleDefaults(IniStore &schedule);

// Folder of the main settings file (which also holds raspisanie.ini and dateini.ini).
QString settingsFolder(const RuntimeSettings &state);

// The scrolling-text file joined into one line: UTF-8 or UTF-16 by their byte-order mark,
// otherwise Windows-1251; CR LF, LF and CR end lines and vanish. Empty when the file does
// not exist or cannot be read.
std::optional<QString> readScrollingText(const QString &path);

} // namespace StartupSettings

// Font styles named anywhere in a text such as "[fsBold,fsItalic]".
struct FontStyleSet
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const FontStyleSet &) const = default;
};
FontStyleSet fontStylesFromText(const QString &text);
