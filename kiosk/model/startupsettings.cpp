/*
 * Fills the runtime settings from the locator and main INI files, and writes the first set of
 * values into files that have none. The locator has to be read first, because it supplies the path
 * from which the caller finds the main file and its folder. Numbers go through a strict
 * text-to-integer check, and intervals are then scaled with an overflow guard. The writers of
 * defaults use one batch each and put in the marker that hasMarker looks for. The scrolling text
 * and the font style names are parsed separately and do not touch the settings state.
 */
#include "model/startupsettings.h"

#include "common/inidocument.h"
#include "common/inistore.h"
#include "common/passwordcheck.h"
#include "installationsettings.h"
#include "model/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace {

// Shared by hasMarker and the three places that write defaults; changing it would make files
// already marked count as unmarked.
const QString Marker = QStringLiteral("1");

QString folderDefault(const QString &name)
{
    // The trailing separator marks the value as a folder, in the form in which it is also written
    // to the main file.
    return Platform::inProgramFolder(name) + QDir::separator();
}

// Text holding a decimal integer, or the default text when it does not hold one.
// A whole number, or def when the value is not one.
int decimal(const IniReader &ini, const QString &section, const QString &key, int def)
{
    // The default is passed as text too, so a missing key and an unreadable value both end in def.
    return StartupSettings::toDecimal(ini.readString(section, key, QString::number(def)))
        .value_or(def);
}

} // namespace

int StartupSettings::scaled(int value, int factor)
{
    // Multiplied in 64 bits, as the product can pass the int range: 40000 minutes × 60000 is
    // 2400000000, which is then held at 2147483647.
    const qint64 v = qint64(value) * factor;
    return int(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<int> StartupSettings::toDecimal(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    if (text.at(0) == u'-' || text.at(0) == u'+')
        i = 1;
    // A lone "-" or "+" has no digits after the sign and is refused.
    if (i == text.size())
        return std::nullopt;
    for (int k = i; k < text.size(); ++k) {
        // Only ASCII digits pass, so "5 ", "5.0" and "0x5" are all refused before toInt sees them.
        if (text.at(k) < u'0' || text.at(k) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // With the form already checked, toInt can fail only on range: "2147483648" gives no value.
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void StartupSettings::readLocator(IniStore &locator, RuntimeSettings &state)
{
    const QString mainPath = Platform::inProgramFolder(MainFileName);
    // The default serves a locator that lacks the key; the test below serves one where the key is
    // there but empty.
    state.SettingsFilePath = locator.readString("file", "filedir", mainPath);
    // An emptied path names no file (the schedule would go to the root folder): as missing.
    if (state.SettingsFilePath.isEmpty())
        state.SettingsFilePath = mainPath;
    state.AccessPassword = PasswordCheck::storedPassword(locator);
    // Both conditions count: a marked locator is left alone, and one that does not hold settings
    // text is not written to. The commit's result is not used, so start-up goes on with the values
    // already in the state even if the write fails.
    if (!hasMarker(locator) && locator.isSettingsText()) {
        locator.beginBatch();
        locator.writeString("file", "filedir", mainPath);
        locator.writeString("ini", "file", Marker);
        locator.commitBatch();
    }
}

StartupSettings::SectionCaptions StartupSettings::readMainSettings(const IniReader &main,
                                                                   RuntimeSettings &state)
{
    SectionCaptions captions;
    state.SiteButtonCaption = main.readString("Name", "ButtonSite", QStringLiteral("САЙТ"));
    captions.calendar =
        main.readString("Name", "ButtonCalendar", QStringLiteral("Календарь событий"));
    captions.photo = main.readString("Name", "ButtonPhoto", QStringLiteral("Фотоматериалы"));
    captions.schedule =
        main.readString("Name", "ButtonSchedule", QStringLiteral("Расписание занятий"));
    captions.video = main.readString("Name", "ButtonVideo", QStringLiteral("Видеоматериалы"));

    // Both a missing key and a value that is not a decimal integer give the default written here,
    // whatever the state held before.
    const int image = toDecimal(main.readString("time", "image", "5")).value_or(5);
    const int page = toDecimal(main.readString("time", "page", "20")).value_or(20);
    const int reread = toDecimal(main.readString("time", "readsetting", "30")).value_or(30);
    // With the defaults, 5 becomes 5000 and 30 becomes 1800000. The page value is stored as read,
    // so 20 stays 20, and code using IdleTimeout must not expect the scaled unit.
    state.SlideInterval = scaled(image, 1000);
    state.IdleTimeout = page;
    state.RereadInterval = scaled(reread, 60000);

    state.PhotoFolder = main.readString("dir", "Dirimage", folderDefault("photo"));
    state.VideoFolder = main.readString("dir", "Dirvideo", folderDefault("video"));
    state.ScrollingTextFile = main.readString("file", "ScrollingText", QStringLiteral("text.txt"));
    state.ScrollingTextSpeed = decimal(main, "file", "speedScrollingText", 1);
    state.SiteAddress =
        main.readString("site", "site", QString::fromUtf8(InstallationSettings::SiteAddress));
    state.ButtonFontName = main.readString("font", "style", QStringLiteral("Times New Roman"));
    state.ButtonFontSize = decimal(main, "font", "size", 18);
    state.SiteButtonFontSize = decimal(main, "font", "sizesite", 20);
    state.ButtonFontStyles = main.readString("Font", "StyleFont", QStringLiteral("[]"));
    state.StyleName = main.readString("style", "styletest", QStringLiteral("TabletDark"));
    state.WeatherEnabled = main.readBool("weather", "read", true);
    state.ScheduleViewEnabled = main.readBool("Schedule", "View", true);
    state.CityCode = main.readString("weather", "sity", QStringLiteral("27611"));
    return captions;
}

bool StartupSettings::hasMarker(const IniReader &store)
{
    return store.readString("ini", "file", QString()) == Marker;
}

bool StartupSettings::writeMainDefaults(IniStore &main)
{
    // A file that is there but holds no settings text (binary garbage, another format) is
    // someone else's: defaults appended to it would be read by nobody.
    if (!main.isSettingsText())
        return false;
    // One whole-file write: the marker never lands without the rest of the defaults.
    main.beginBatch();
    // These values are not all the same as the fallbacks in readMainSettings: sizesite is 18 here
    // and 20 there, and the site caption differs too. Removing a key from the file can therefore
    // change what the screen shows.
    main.writeString("time", "image", "5");
    main.writeString("time", "video", "20");
    main.writeString("time", "readsetting", "30");
    main.writeString("time", "zastavka", "true");
    main.writeString("time", "page", "20");
    main.writeString("dir", "Dirimage", folderDefault("photo"));
    main.writeString("dir", "Dirvideo", folderDefault("video"));
    main.writeString("file", "ScrollingText", Platform::inProgramFolder("text.txt"));
    main.writeString("file", "speedScrollingText", "1");
    main.writeString("site", "site", QString::fromUtf8(InstallationSettings::SiteAddress));
    main.writeString("style", "styletest", "TabletDark");
    main.writeString("font", "style", "Times New Roman");
    main.writeString("font", "size", "18");
    main.writeString("font", "sizesite", "18");
    main.writeString("Font", "StyleFont", "[]");
    main.writeString("Check", "fsBold", "false");
    main.writeString("Check", "fsItalic", "false");
    main.writeString("Check", "fsUnderline", "false");
    main.writeString("ini", "file", Marker);
    main.writeString("Name", "ButtonSite", QStringLiteral("Ваш САЙТ"));
    main.writeBool("weather", "read", true);
    main.writeBool("Schedule", "View", true);
    main.writeString("weather", "sity", "27611");
    // Has to match the length of the two time tables and the bound of their loops; adding a ninth
    // bell means changing all of them.
    main.writeInteger("Raspisanie", "Count", 8);
    static const char *const starts[] = { "9:00:00",  "10:00:00", "11:15:00", "13:00:00",
                                          "14:00:00", "15:15:00", "16:15:00", "17:15:00" };
    static const char *const stops[] = { "9:45:00",  "10:45:00", "12:00:00", "13:45:00",
                                         "14:45:00", "16:00:00", "17:00:00", "18:00:00" };
    // Keys count from 1 while the table counts from 0, so "9:00:00" goes under key 1.
    for (int n = 0; n < 8; ++n)
        main.writeString("RaspisanieStart", QString::number(n + 1), starts[n]);
    for (int n = 0; n < 8; ++n)
        main.writeString("RaspisanieStop", QString::number(n + 1), stops[n]);
    // Results of the single writes are not gathered; only the commit decides what the caller gets.
    return main.commitBatch();
}

bool StartupSettings::writeScheduleDefaults(IniStore &schedule)
{
    if (!schedule.isSettingsText())
        return false;
    schedule.beginBatch();
    schedule.writeString("ini", "file", Marker);
    schedule.writeInteger("ini", "countrazdel", 1);
    // The counter must equal the number of groups written by the loop below, as readers go by it
    // to find the groups.
    schedule.writeInteger("1", "Countgroup", 8);
    schedule.writeString("1", "Razdel", QStringLiteral("Раздел1"));
    for (int k = 1; k <= 8; ++k) {
        schedule.writeString("1", QStringLiteral("group%1").arg(k),
                             QStringLiteral("Группа%1").arg(k));
        schedule.writeString("1", QStringLiteral("Dir%1").arg(k), QStringLiteral("Нет файла"));
    }
    return schedule.commitBatch();
}

QString StartupSettings::settingsFolder(const RuntimeSettings &state)
{
    // Works on the path alone, so the file need not exist yet. A relative path is resolved against
    // the current working folder.
    return QDir::toNativeSeparators(QFileInfo(state.SettingsFilePath).absolutePath());
}

std::optional<QString> StartupSettings::readScrollingText(const QString &path)
{
    // Far more than any scrolling line holds; a wrong file must not eat the memory.
    constexpr qint64 MaxBytes = 4 * 1024 * 1024;
    QFile file(path);
    // The isFile() test turns away a folder or a missing path before anything is opened.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A longer file is not refused: its first 4 MiB are used and the rest is ignored.
    const QByteArray bytes = file.read(MaxBytes);
    // Like the INI files (Windows-1251, or UTF-8/UTF-16LE by their mark), and UTF-16BE too.
    QString text;
    // This mark is handled here and every other case goes to decodeText. The two mark bytes are
    // cut off before decoding so that they do not become part of the text.
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        text = decoder.decode(bytes.mid(2));
    } else {
        text = IniDocument::decodeText(bytes);
    }
    // Line ends are removed and not replaced by a space: "one", CR LF, "two" becomes "onetwo", so
    // a space between lines has to be in the file.
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

FontStyleSet fontStylesFromText(const QString &text)
{
    FontStyleSet set;
    // A plain, case-sensitive search that ignores brackets and commas: "[fsBold,fsItalic]" sets
    // bold and italic, while "fsbold" sets nothing.
    set.bold = text.contains(QLatin1String("fsBold"));
    set.italic = text.contains(QLatin1String("fsItalic"));
    set.underline = text.contains(QLatin1String("fsUnderline"));
    set.strikeOut = text.contains(QLatin1String("fsStrikeOut"));
    return set;
}
