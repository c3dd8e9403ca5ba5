#include "model/rereadsettings.h"

#include "common/inistore.h"
#include "installationsettings.h"
#include "model/platform.h"
#include "model/startupsettings.h"

#include <QDir>
#include <QFileInfo>

using StartupSettings::scaled;
using StartupSettings::toDecimal;

namespace {

// A number read as text: the new text when it holds a decimal integer, else the old one.
// A value that is not a whole number keeps what target holds.
void readDecimal(const IniReader &ini, const char *section, const char *key, const char *def,
                 int &target)
{
    if (const auto value = toDecimal(ini.readString(section, key, def)))
        target = *value;
}

void readScaled(const IniReader &ini, const char *section, const char *key, const char *def,
                int factor, int &target)
{
    if (const auto value = toDecimal(ini.readString(section, key, def)))
        target = scaled(*value, factor);
}

// "\photo\" as the settings file writes it, with the platform's separator.
QString rootedFolder(const char *name)
{
    const QString sep = QDir::separator();
    return sep + QLatin1String(name) + sep;
}

} // namespace

QString RereadSettings::settingsFilePath(const IniReader &locator)
{
    const QString mainPath = Platform::inProgramFolder(StartupSettings::MainFileName);
    const QString path = locator.readString("file", "filedir", mainPath);
    // An emptied path names no file: as missing.
    return path.isEmpty() ? mainPath : path;
}

RereadSettings::Files RereadSettings::readFiles(const QString &locatorPath)
{
    Files files;
    files.settingsFilePath = settingsFilePath(IniSnapshot(locatorPath));
    // Read in one go: on a slow share each look at the file is a round trip.
    if (QFileInfo(files.settingsFilePath).isFile())
        files.main = std::make_shared<IniSnapshot>(files.settingsFilePath);
    return files;
}

bool RereadSettings::readMainSettings(const IniReader &main, RuntimeSettings &state)
{
    // Its keys are unknown, not missing: the re-read defaults must not take their place.
    if (!main.isReadable())
        return false;
    readScaled(main, "time", "image", "5", 1000, state.SlideInterval);
    readScaled(main, "time", "readsetting", "30", 60000, state.RereadInterval);
    readScaled(main, "time", "page", "20", 1, state.IdleTimeout);
    state.PhotoFolder = main.readString("dir", "Dirimage", rootedFolder("photo"));
    state.VideoFolder = main.readString("dir", "Dirvideo", rootedFolder("video"));
    state.ScrollingTextFile = main.readString("file", "ScrollingText", QStringLiteral("text.txt"));
    readDecimal(main, "file", "speedScrollingText", "1", state.ScrollingTextSpeed);
    state.SiteAddress =
        main.readString("site", "site", QString::fromUtf8(InstallationSettings::SiteAddress));
    state.ButtonFontName = main.readString("font", "style", QStringLiteral("Times New Roman"));
    readDecimal(main, "font", "size", "8", state.ButtonFontSize);
    readDecimal(main, "font", "sizesite", "18", state.SiteButtonFontSize);
    state.ButtonFontStyles = main.readString("Font", "StyleFont", QStringLiteral("[]"));
    state.StyleName = main.readString("style", "styletest", QStringLiteral("Light"));
    state.CityCode = main.readString("weather", "sity", QStringLiteral("27611"));
    state.SiteButtonCaption = main.readString("Name", "ButtonSite", QStringLiteral("САЙТ"));
    state.WeatherEnabled = main.readBool("weather", "read", true);
    return true;
}

RereadSettings::CheckBoxes RereadSettings::readCheckBoxes(const IniReader &main)
{
    auto isTrue = [&](const char *key) {
        return main.readString("Check", key, "false") == QLatin1String("true");
    };
    return { isTrue("fsBold"), isTrue("fsItalic"), isTrue("fsUnderline") };
}
