#pragma once

#include "model/runtimesettings.h"

#include <QString>

#include <memory>

class IniReader;
class IniSnapshot;

// The periodic re-read of the settings, without any window. Its defaults differ from the
// start-up ones (theme "Light", font size 8, site button 18 pt, folders without the program
// folder).
namespace RereadSettings {

// States of the settings window's style boxes; only exactly "true" counts as set.
struct CheckBoxes
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const CheckBoxes &) const = default;
};

// What the re-read takes from the disk, read in one go off the screen's thread.
struct Files
{
    QString settingsFilePath;
    // Null when no file is there (a share that is down, a path leading nowhere).
    std::shared_ptr<const IniSnapshot> main;
};
Files readFiles(const QString &locatorPath);

// [file] filedir of the locator, default P/vitrina.ini (also for an empty value).
QString settingsFilePath(const IniReader &locator);

// Reads the main settings file into the state in the re-read's order with its defaults.
// A number that is not a decimal integer keeps that setting's previous value; the rest of
// the file is still read. A file that is there but cannot be read (a share failing, a file
// without read permission) changes nothing and gives false, like a missing one.
bool readMainSettings(const IniReader &main, RuntimeSettings &state);

// [Check] fsBold, fsItalic, fsUnderline.
CheckBoxes readCheckBoxes(const IniReader &main);

} // namespace RereadSettings
