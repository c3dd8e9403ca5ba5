/*
 * Checks how the settings files are created, read at start-up, re-read while running and edited by
 * the settings window, along with the scrolling text, font styles, screen layout, idle time and
 * program folder. Before each test init() makes a new temporary folder, declares it the program
 * folder and resets the shared runtime settings. A typical test puts raw bytes there, calls the
 * code with an IniStore and a local RuntimeSettings, then compares the state. Where writing
 * matters, it opens a second IniStore or reads the bytes back, so that the disk is judged and not
 * the first store's memory.
 */
#include "common/inistore.h"
#include "common/passwordcheck.h"
#include "installationsettings.h"
#include "model/generalsettings.h"
#include "model/idle.h"
#include "model/mainlayout.h"
#include "model/platform.h"
#include "model/rereadsettings.h"
#include "model/runtimesettings.h"
#include "model/startupsettings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace StartupSettings;
using namespace TestSupport;

class ModelTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void strictDecimal_data();
    void strictDecimal();

    void locatorOnFirstStart();
    void locatorKeepsPathWhenMarked_data();
    void locatorKeepsPathWhenMarked();
    void locatorPassword();
    void settingsWindowPassword_data();
    void settingsWindowPassword();
    void settingsWindowWriteAndOpening();
    void locatorEmptyPath_data();
    void locatorEmptyPath();

    void mainSettingsDefaults();
    void mainSettingsValues();
    void mainSettingsBadNumbersKeepDefaults_data();
    void mainSettingsBadNumbersKeepDefaults();
    void mainSettingsFlags_data();
    void mainSettingsFlags();

    void mainDefaultsOrderAndContent();
    void mainDefaultsKeepOtherKeys();
    void scheduleDefaults();
    void defaultsInUnwritableFolder();
    void defaultsLeaveFilesWithoutSettingsText_data();
    void defaultsLeaveFilesWithoutSettingsText();

    void rereadUnreadableFileKeepsSettings_data();
    void rereadUnreadableFileKeepsSettings();

    void scrollingText_data();
    void scrollingText();
    void scrollingTextUnreadable();

    void fontStyles_data();
    void fontStyles();

    void layout1280x1024_data();
    void layout1280x1024();

    void idleArithmetic_data();
    void idleArithmetic();
    void idleSecondsFromSource();

    void programFolderFor_data();
    void programFolderFor();

private:
    // Owns the folder of the current test; replacing or destroying it deletes the folder with its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only builds the name; nothing is created or checked, so it also serves for files meant to be
    // missing.
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

// Qt Test calls this before each test function and again before each data row, so no row sees the
// files of the one before.
void ModelTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Default paths are built from the program folder, hence the many expected values that begin
    // with m_dir->path().
    Platform::setProgramFolder(m_dir->path());
    // These settings are shared by the whole process and would otherwise carry over from test to
    // test.
    runtimeSettings() = RuntimeSettings();
}

void ModelTest::strictDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // For rows that must fail the value is a mere filler; strictDecimal() does not compare it.
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "20" << true << 20;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("negative") << "-5" << true << -5;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    // 2147483648 does not fit an int, so the literal is made 64 bits wide before the minus sign
    // applies; the result then converts exactly.
    QTest::newRow("int min") << "-2147483648" << true << int(-2147483648LL);
    // One above the largest int: it must be refused, not wrapped to a negative number or cut to
    // the limit.
    QTest::newRow("overflow") << "2147483648" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("blank before") << " 5" << false << 0;
    QTest::newRow("blank after") << "5 " << false << 0;
    QTest::newRow("hex 0x") << "0x10" << false << 0;
    QTest::newRow("hex dollar") << "$10" << false << 0;
    QTest::newRow("trailing letters") << "12abc" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("word") << "true" << false << 0;
    // QChar::isDigit() is true for this character, so a check built on it would let the text
    // through; only ASCII digits count.
    QTest::newRow("arabic-indic digit") << QString(QChar(0x0663)) << false << 0;
}

void ModelTest::strictDecimal()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const std::optional<int> result = toDecimal(text);
    QCOMPARE(result.has_value(), ok);
    // An empty optional must not be dereferenced, so the value is looked at only when one is
    // expected.
    if (ok)
        QCOMPARE(*result, value);
}

// With no locator on disk, readLocator() has to do two things: fill the state with defaults and
// write the file for the next start.
void ModelTest::locatorOnFirstStart()
{
    IniStore locator(path(LocatorFileName));
    RuntimeSettings state;
    readLocator(locator, state);
    const QString expected = m_dir->path() + QDir::separator() + MainFileName;
    QCOMPARE(state.SettingsFilePath, expected);
    QCOMPARE(state.AccessPassword, QString::fromUtf8(InstallationSettings::InitialPassword));

    IniStore again(path(LocatorFileName));
    QCOMPARE(again.sections(), QStringList({ "file", "ini" }));
    QCOMPARE(again.readString("file", "filedir", ""), expected);
    QCOMPARE(again.readString("ini", "file", ""), "1");
    // The initial password is in force in memory but is not written, so the new locator holds no
    // password section.
    QVERIFY(!again.sectionExists("passwd"));
}

// The marker is compared as text, not as a number: "01" does not count as "1".
void ModelTest::locatorKeepsPathWhenMarked_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("kept");
    QTest::newRow("marker 1") << "1" << true;
    QTest::newRow("marker 01") << "01" << false;
    QTest::newRow("marker true") << "true" << false;
    // A null string makes the test leave out the whole [ini] section, which differs from a marker
    // with an empty value.
    QTest::newRow("marker missing") << QString() << false;
}

void ModelTest::locatorKeepsPathWhenMarked()
{
    QFETCH(QString, marker);
    QFETCH(bool, kept);
    // The folder "shared" is never created, so the path has to be accepted without a look at
    // whether it exists.
    const QString elsewhere = path("shared/main.ini");
    QByteArray content = "[file]\r\nfiledir=" + elsewhere.toUtf8() + "\r\n";
    if (!marker.isNull())
        content += "[ini]\r\nfile=" + marker.toUtf8() + "\r\n";
    QVERIFY(writeBytes(path(LocatorFileName), content));

    IniStore locator(path(LocatorFileName));
    RuntimeSettings state;
    readLocator(locator, state);
    // The path read counts for this run either way; the marker decides what is on disk.
    QCOMPARE(state.SettingsFilePath, elsewhere);
    // With marker 01, this run uses shared/main.ini, yet the file now names the program folder's
    // settings file and has marker 1, so the next start would go there.
    IniStore after(path(LocatorFileName));
    QCOMPARE(after.readString("file", "filedir", ""),
             kept ? elsewhere : m_dir->path() + QDir::separator() + MainFileName);
    QCOMPARE(after.readString("ini", "file", ""), kept ? marker : QStringLiteral("1"));
}

void ModelTest::locatorPassword()
{
    // Marker 1 keeps the defaults from being written; the password is taken as it stands, in plain
    // text.
    QVERIFY(writeBytes(path(LocatorFileName), "[passwd]\r\npasswd=Secret1\r\n[ini]\r\nfile=1\r\n"));
    IniStore locator(path(LocatorFileName));
    RuntimeSettings state;
    readLocator(locator, state);
    QCOMPARE(state.AccessPassword, "Secret1");
}

// The settings window's password store: a new password or a plain one left by an older file
// is written hashed; a hashed one is left alone; a locator that cannot be replaced says so.
void ModelTest::settingsWindowPassword_data()
{
    QTest::addColumn<QByteArray>("locator");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("plainStored"); // empty: nothing written
    QTest::addColumn<bool>("fails");
    const QByteArray plain = "[passwd]\r\npasswd=Old1\r\n[ini]\r\nfile=1\r\n";
    QTest::newRow("new password") << plain << "New2"
                                  << "New2" << false;
    QTest::newRow("plain left by an older file") << plain << ""
                                                 << "Old1" << false;
    // Without a new password and without a stored one there is nothing to hash, so the file has to
    // stay byte for byte the same.
    QTest::newRow("no password key") << QByteArray("[ini]\r\nfile=1\r\n") << ""
                                     << "" << false;
    // Empty bytes tell the test to create a folder under the locator's name, which makes the write
    // fail for every user, root included.
    QTest::newRow("locator is a folder") << QByteArray() << "New2"
                                         << "" << true;
}

void ModelTest::settingsWindowPassword()
{
    QFETCH(QByteArray, locator);
    QFETCH(QString, newPassword);
    QFETCH(QString, plainStored);
    QFETCH(bool, fails);
    const QString file = path(LocatorFileName);
    if (locator.isEmpty())
        QVERIFY(QDir().mkpath(file));
    else
        QVERIFY(writeBytes(file, locator));
    // The result has three meanings: nullopt is a failed write, an empty string means nothing had
    // to be written, and other text is the hashed password now in the file.
    const std::optional<QString> stored = GeneralSettings::storePassword(file, newPassword);
    QCOMPARE(!stored, fails);
    if (fails)
        return;
    if (plainStored.isEmpty()) {
        QCOMPARE(*stored, QString());
        QCOMPARE(readBytes(file), locator);
        return;
    }
    QVERIFY(PasswordCheck::isHashed(*stored));
    // The hashed text is not predicted; it only has to match the plain password it was made from,
    // be it the new one or the one already stored.
    QVERIFY(PasswordCheck::matches(plainStored, *stored));
    QCOMPARE(IniStore(file).readString("passwd", "passwd", ""), *stored);
    // Hashed now: the next Save leaves it as it is.
    const QByteArray hashed = readBytes(file);
    // An empty new password means "keep the present one". Comparing the bytes shows that a hashed
    // password is not hashed a second time, which would lock its owner out.
    QCOMPARE(GeneralSettings::storePassword(file, QString()), QString());
    QCOMPARE(readBytes(file), hashed);
}

// Save's keys land in one write and the file as written comes back; the opening finds the
// settings file through the locator, a folder named there is no file.
void ModelTest::settingsWindowWriteAndOpening()
{
    const QString main = path(MainFileName);
    QVERIFY(writeBytes(main, "[ini]\r\nfile=1\r\n[time]\r\nimage=5\r\n"));
    // The two [time] keys are given apart, with a [Name] key between them. In the result image
    // changes in place from 5 to 9, page joins the end of [time], and the missing section goes to
    // the end of the file.
    const auto written = GeneralSettings::writeKeys(
        main, { { "time", "image", "9" }, { "Name", "ButtonSite", "X" }, { "time", "page", "4" } });
    QVERIFY(written);
    QCOMPARE(written->readString("Name", "ButtonSite", ""), "X");
    QCOMPARE(readBytes(main),
             QByteArray("[ini]\r\nfile=1\r\n[time]\r\nimage=9\r\npage=4\r\n[Name]\r\n"
                        "ButtonSite=X\r\n"));
    // A folder cannot be written: nothing comes back.
    QVERIFY(QDir().mkpath(path("folder.ini")));
    QVERIFY(!GeneralSettings::writeKeys(path("folder.ini"), { { "time", "image", "9" } }));

    // This locator has no marker, and the path in it is still followed. The second argument below
    // is a default path that must not be used while the locator names one.
    QVERIFY(
        writeBytes(path(LocatorFileName), "[file]\r\nfiledir=" + QFile::encodeName(main) + "\r\n"));
    auto files = GeneralSettings::readOpeningFiles(path(LocatorFileName), "unused");
    QCOMPARE(files.mainPath, main);
    QVERIFY(!files.folder);
    QVERIFY(files.main);
    QCOMPARE(files.main->readString("time", "image", ""), "9");
    // The schedule and the calendar are expected in the same folder as the settings file, written
    // with native separators.
    QCOMPARE(files.schedulePath, QDir::toNativeSeparators(path(ScheduleFileName)));
    QCOMPARE(files.calendarPath, QDir::toNativeSeparators(path("dateini.ini")));

    QVERIFY(writeBytes(path(LocatorFileName),
                       "[file]\r\nfiledir=" + QFile::encodeName(path("folder.ini")) + "\r\n"));
    files = GeneralSettings::readOpeningFiles(path(LocatorFileName), "unused");
    // The flag tells a folder from a file that is merely missing; in both checks here the path
    // leads to no settings to show.
    QVERIFY(files.folder);
    QVERIFY(!files.main);
    // No locator: the given default.
    QVERIFY(QFile::remove(path(LocatorFileName)));
    QCOMPARE(GeneralSettings::readOpeningFiles(path(LocatorFileName), main).mainPath, main);
}

void ModelTest::locatorEmptyPath_data()
{
    // Raw text after the equals sign. Blanks and a pair of quotes have to count as empty too,
    // although the bytes are not.
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("nothing after the equals sign") << QByteArray("");
    QTest::newRow("blanks only") << QByteArray("   ");
    QTest::newRow("empty quotes") << QByteArray("\"\"");
}

void ModelTest::locatorEmptyPath()
{
    // A path emptied by hand names no file: the settings would be looked for nowhere, the
    // re-read would never find them, and the schedule would go to the root folder.
    QFETCH(QByteArray, value);
    // The marker is 1, so the start-up defaults are not due. The fallback can then come only from
    // the path being empty.
    QVERIFY(writeBytes(path(LocatorFileName),
                       "[file]\r\nfiledir=" + value + "\r\n[ini]\r\nfile=1\r\n"));
    const QString expected = m_dir->path() + QDir::separator() + MainFileName;

    IniStore locator(path(LocatorFileName));
    RuntimeSettings state;
    readLocator(locator, state);
    QCOMPARE(state.SettingsFilePath, expected);
    QCOMPARE(settingsFolder(state), QDir::toNativeSeparators(m_dir->path()));
    // The re-read works out the path by its own function; if the two disagreed, a running program
    // would look for its settings in another place than at start-up.
    QCOMPARE(RereadSettings::settingsFilePath(locator), expected);
}

void ModelTest::mainSettingsDefaults()
{
    IniStore main(path(MainFileName));
    RuntimeSettings state;
    // The captions of the four sections are returned, while everything else, the site button's
    // caption included, goes into the state.
    const SectionCaptions captions = readMainSettings(main, state);
    QCOMPARE(captions.calendar, "Календарь событий");
    QCOMPARE(captions.photo, "Фотоматериалы");
    QCOMPARE(captions.schedule, "Расписание занятий");
    QCOMPARE(captions.video, "Видеоматериалы");
    QCOMPARE(state.SiteButtonCaption, "САЙТ");
    // Units differ by field: the slide interval and the re-read interval are kept in milliseconds,
    // the idle timeout in seconds.
    QCOMPARE(state.SlideInterval, 5000);
    QCOMPARE(state.IdleTimeout, 20);
    QCOMPARE(state.RereadInterval, 30 * 60000);
    const QString sep = QDir::separator();
    QCOMPARE(state.PhotoFolder, m_dir->path() + sep + "photo" + sep);
    QCOMPARE(state.VideoFolder, m_dir->path() + sep + "video" + sep);
    // This is the value for a missing key, a bare file name; writeMainDefaults() puts a full path
    // into the file instead.
    QCOMPARE(state.ScrollingTextFile, "text.txt");
    QCOMPARE(state.ScrollingTextSpeed, 1);
    QCOMPARE(state.SiteAddress, QString::fromUtf8(InstallationSettings::SiteAddress));
    QCOMPARE(state.ButtonFontName, "Times New Roman");
    QCOMPARE(state.ButtonFontSize, 18);
    // A missing key gives 20, whereas the defaults written to a new file say 18. Both values are
    // pinned, so changing one does not change the other.
    QCOMPARE(state.SiteButtonFontSize, 20);
    QCOMPARE(state.ButtonFontStyles, "[]");
    QCOMPARE(state.StyleName, "TabletDark");
    QCOMPARE(state.WeatherEnabled, true);
    QCOMPARE(state.ScheduleViewEnabled, true);
    QCOMPARE(state.CityCode, "27611");
    // Reading never creates the file.
    QVERIFY(!QFile::exists(path(MainFileName)));
}

void ModelTest::mainSettingsValues()
{
    // The section and key names are spelled in mixed case on purpose, such as [TIME] and Image,
    // since the lookup ignores case. The text is stored as Windows-1251, so the Cyrillic captions
    // also check the decoding.
    QVERIFY(writeBytes(
        path(MainFileName),
        cp1251(QStringLiteral(
            "[Name]\r\nButtonSite=Наш колледж\r\nButtonVideo=Кино\r\n"
            "[TIME]\r\nImage=7\r\npage=45\r\nreadsetting=2\r\n"
            "[FONT]\r\nSize=12\r\nsizesite=24\r\nstyle=Arial\r\nStyleFont=[fsBold,fsItalic]\r\n"
            "[style]\r\nstyletest=Light\r\n[weather]\r\nread=0\r\nsity=26063\r\n"
            "[Schedule]\r\nView=0\r\n"))));
    IniStore main(path(MainFileName));
    RuntimeSettings state;
    const SectionCaptions captions = readMainSettings(main, state);
    QCOMPARE(state.SiteButtonCaption, "Наш колледж");
    QCOMPARE(captions.video, "Кино");
    // image=7 is in seconds and becomes 7000 ms, readsetting=2 is in minutes and becomes 120000
    // ms, and page=45 stays in seconds.
    QCOMPARE(state.SlideInterval, 7000);
    QCOMPARE(state.IdleTimeout, 45);
    QCOMPARE(state.RereadInterval, 120000);
    QCOMPARE(state.ButtonFontSize, 12);
    QCOMPARE(state.SiteButtonFontSize, 24);
    QCOMPARE(state.ButtonFontName, "Arial");
    QCOMPARE(state.ButtonFontStyles, "[fsBold,fsItalic]");
    QCOMPARE(state.StyleName, "Light");
    QCOMPARE(state.WeatherEnabled, false);
    QCOMPARE(state.CityCode, "26063");
    QCOMPARE(state.ScheduleViewEnabled, false);
}

void ModelTest::mainSettingsBadNumbersKeepDefaults_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("word") << "five";
    QTest::newRow("hex") << "0x10";
    // A key with nothing after the equals sign is not zero: a font size or an interval of 0 must
    // not come out of it.
    QTest::newRow("empty") << "";
    QTest::newRow("fraction") << "2.5";
    QTest::newRow("overflow") << "99999999999";
}

void ModelTest::mainSettingsBadNumbersKeepDefaults()
{
    QFETCH(QString, value);
    const QByteArray v = value.toUtf8();
    // The same bad text goes into all six numeric keys, so each one has to fall back to its own
    // default. ButtonSite comes last to show that the reading went on after them.
    QVERIFY(writeBytes(path(MainFileName),
                       "[time]\r\nimage=" + v + "\r\npage=" + v + "\r\nreadsetting=" + v
                           + "\r\n[file]\r\nspeedScrollingText=" + v + "\r\n[font]\r\nsize=" + v
                           + "\r\nsizesite=" + v + "\r\n[Name]\r\nButtonSite=Z\r\n"));
    IniStore main(path(MainFileName));
    RuntimeSettings state;
    readMainSettings(main, state);
    QCOMPARE(state.SlideInterval, 5000);
    QCOMPARE(state.IdleTimeout, 20);
    QCOMPARE(state.RereadInterval, 1800000);
    QCOMPARE(state.ScrollingTextSpeed, 1);
    QCOMPARE(state.ButtonFontSize, 18);
    QCOMPARE(state.SiteButtonFontSize, 20);
    // The rest of the file is still read.
    QCOMPARE(state.SiteButtonCaption, "Z");
}

void ModelTest::mainSettingsFlags_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    // Both flags are true by default, so this row and the next give true because the text is
    // ignored, not because it is understood.
    QTest::newRow("text true is not a number: default") << "true" << true;
    QTest::newRow("text false is not a number: default") << "false" << true;
    QTest::newRow("2 is non-zero") << "2" << true;
    // Flags accept hexadecimal where the numbers above do not: read=0x0 switches the weather off,
    // while image=0x10 leaves the slide interval at 5000.
    QTest::newRow("hex zero") << "0x0" << false;
}

void ModelTest::mainSettingsFlags()
{
    QFETCH(QString, value);
    QFETCH(bool, expected);
    QVERIFY(writeBytes(path(MainFileName),
                       "[weather]\r\nread=" + value.toUtf8()
                           + "\r\n[Schedule]\r\nView=" + value.toUtf8() + "\r\n"));
    IniStore main(path(MainFileName));
    RuntimeSettings state;
    readMainSettings(main, state);
    QCOMPARE(state.WeatherEnabled, expected);
    QCOMPARE(state.ScheduleViewEnabled, expected);
}

void ModelTest::mainDefaultsOrderAndContent()
{
    IniStore main(path(MainFileName));
    // A missing file has no marker, which is how a first start can be told from a later one.
    QVERIFY(!hasMarker(main));
    QVERIFY(writeMainDefaults(main));

    IniStore file(path(MainFileName));
    QVERIFY(hasMarker(file));
    // The lists are compared in order, so moving a section or a key in the defaults fails the test
    // even if the values are right.
    QCOMPARE(
        file.sections(),
        QStringList({ "time", "dir", "file", "site", "style", "font", "Check", "ini", "Name",
                      "weather", "Schedule", "Raspisanie", "RaspisanieStart", "RaspisanieStop" }));
    QCOMPARE(file.keys("time"),
             QStringList({ "image", "video", "readsetting", "zastavka", "page" }));
    QCOMPARE(file.keys("font"), QStringList({ "style", "size", "sizesite", "StyleFont" }));
    QCOMPARE(file.keys("weather"), QStringList({ "read", "sity" }));
    QCOMPARE(file.keys("Name"), QStringList({ "ButtonSite" }));
    QCOMPARE(file.keys("RaspisanieStart").size(), 8);
    QCOMPARE(file.readString("RaspisanieStart", "3", ""), "11:15:00");
    QCOMPARE(file.readString("RaspisanieStop", "8", ""), "18:00:00");
    // Count has to agree with the eight numbered entries of RaspisanieStart checked above.
    QCOMPARE(file.readString("Raspisanie", "Count", ""), "8");
    QCOMPARE(file.readString("font", "sizesite", ""), "18");
    QCOMPARE(file.readString("weather", "read", ""), "1");
    QCOMPARE(file.readString("Schedule", "View", ""), "1");
    QCOMPARE(file.readString("time", "zastavka", ""), "true");
    const QString sep = QDir::separator();
    QCOMPARE(file.readString("dir", "Dirimage", ""), m_dir->path() + sep + "photo" + sep);
    QCOMPARE(file.readString("file", "ScrollingText", ""), m_dir->path() + sep + "text.txt");
    // Cyrillic lands as Windows-1251 bytes.
    QVERIFY(readBytes(path(MainFileName)).contains(cp1251(QStringLiteral("ButtonSite=Ваш САЙТ"))));
}

// Writing the defaults replaces the keys it knows and leaves the others: image goes from 9 back to
// 5 and the marker from 0 to 1, but ButtonVideo, which is not among the defaults, survives.
void ModelTest::mainDefaultsKeepOtherKeys()
{
    QVERIFY(
        writeBytes(path(MainFileName),
                   cp1251(QStringLiteral(
                       "[Name]\r\nButtonVideo=Кино\r\n[ini]\r\nfile=0\r\n[time]\r\nimage=9\r\n"))));
    IniStore main(path(MainFileName));
    QVERIFY(writeMainDefaults(main));
    IniStore file(path(MainFileName));
    QCOMPARE(file.readString("Name", "ButtonVideo", ""), "Кино");
    QCOMPARE(file.readString("time", "image", ""), "5");
    QCOMPARE(file.readString("ini", "file", ""), "1");
}

void ModelTest::scheduleDefaults()
{
    IniStore schedule(path(ScheduleFileName));
    QVERIFY(writeScheduleDefaults(schedule));
    IniStore file(path(ScheduleFileName));
    QCOMPARE(file.sections(), QStringList({ "ini", "1" }));
    QCOMPARE(file.keys("ini"), QStringList({ "file", "countrazdel" }));
    QStringList expected { "Countgroup", "Razdel" };
    // Names and folders alternate, group1, Dir1, group2, Dir2 and so on, after the two leading
    // keys; that makes 18 keys in all.
    for (int k = 1; k <= 8; ++k)
        expected << QStringLiteral("group%1").arg(k) << QStringLiteral("Dir%1").arg(k);
    QCOMPARE(file.keys("1"), expected);
    QCOMPARE(file.readString("1", "Razdel", ""), "Раздел1");
    // Asked for as Group8 and dir5 though written as group8 and Dir5, which shows again that case
    // does not matter in a lookup.
    QCOMPARE(file.readString("1", "Group8", ""), "Группа8");
    QCOMPARE(file.readString("1", "dir5", ""), "Нет файла");
}

void ModelTest::defaultsInUnwritableFolder()
{
    // A folder path under a regular file cannot be created, even by root.
    QVERIFY(writeBytes(path("plainfile"), "x"));
    IniStore main(path("plainfile/vitrina.ini"));
    // The failed write is reported by the return value alone; the reading that follows still has
    // to supply defaults so that the program can start.
    QVERIFY(!writeMainDefaults(main));
    RuntimeSettings state;
    readMainSettings(main, state);
    QCOMPARE(state.SiteButtonCaption, "САЙТ");
}

void ModelTest::defaultsLeaveFilesWithoutSettingsText_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("locator") << "locator";
    QTest::newRow("main settings") << "main";
    QTest::newRow("schedule") << "schedule";
}

// A settings file replaced by something else (binary garbage here) is left as it is: start-up
// text appended to it would make a file of two kinds that no reader takes.
void ModelTest::defaultsLeaveFilesWithoutSettingsText()
{
    QFETCH(QString, file);
    QByteArray garbage;
    // 37 is odd, so each run of 256 bytes holds every byte value once, zero bytes and line ends
    // included; 4096 bytes repeat that 16 times. The content is the same on every run.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 37 + 11) % 256));
    const QString name = file == "locator" ? LocatorFileName
        : file == "main"                   ? MainFileName
                                           : ScheduleFileName;
    QVERIFY(writeBytes(path(name), garbage));
    IniStore store(path(name));
    // The result of readLocator() is not looked at here; for all three kinds the real check is
    // that the bytes on disk are unchanged.
    if (file == "locator") {
        RuntimeSettings state;
        readLocator(store, state);
    } else if (file == "main") {
        QVERIFY(!writeMainDefaults(store));
    } else {
        QVERIFY(!writeScheduleDefaults(store));
    }
    QCOMPARE(readBytes(path(name)), garbage);
}

void ModelTest::rereadUnreadableFileKeepsSettings_data()
{
    QTest::addColumn<QString>("kind");
    // The answer expected from the re-read: false for a file whose keys could not be learned, true
    // for one that was read, even if it holds none.
    QTest::addColumn<bool>("read");
    // A file copied in by root with mode 600, a share that answers with errors: the keys are
    // unknown, not missing, and the re-read defaults (theme "Light", folder "/photo/", 8 pt)
    // must not replace what the screen shows.
    QTest::newRow("no read permission") << "permission" << false;
    QTest::newRow("far too large for a settings file") << "huge" << false;
    // A readable file without keys is a file without keys: the re-read defaults apply.
    QTest::newRow("empty file") << "empty" << true;
}

void ModelTest::rereadUnreadableFileKeepsSettings()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, kind);
    QFETCH(bool, read);
    const QString file = path(MainFileName);
    QVERIFY(writeBytes(file,
                       kind == "empty" ? QByteArray() : cp1251("[style]\r\nstyletest=Carbon\r\n")));
    // Root reads every file: the re-read then runs in a child as an ordinary user.
    constexpr uid_t Nobody = 65534;
    // Permission bits do not stop root, so under root the file would be read and the case would
    // prove nothing.
    const bool asNobody = kind == "permission" && geteuid() == 0;
    // 100 << 20 is 104857600 bytes, 100 MiB.
    if (kind == "huge")
        QVERIFY(QFile(file).resize(qint64(100) << 20)); // sparse: no disk space used
    if (kind == "permission") {
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        // A temporary folder is open to its owner alone. Others get the right to pass through it,
        // so that the refusal comes from the file's own mode and not from the folder.
        QVERIFY(QFile::setPermissions(m_dir->path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner | QFileDevice::ExeOther));
        // The child becomes the owner of the file, and the owner's bits allow writing only, so
        // reading is refused.
        if (asNobody)
            QCOMPARE(::chown(QFile::encodeName(file).constData(), Nobody, Nobody), 0);
    }

    // Every compared field gets a value, so that one overwritten field is enough to be noticed;
    // the size is 14 and the photo folder /srv/kiosk/photo/, neither of them a re-read default.
    RuntimeSettings before;
    before.SettingsFilePath = file;
    before.SlideInterval = 7000;
    before.RereadInterval = 120000;
    before.IdleTimeout = 45;
    before.PhotoFolder = "/srv/kiosk/photo/";
    before.VideoFolder = "/srv/kiosk/video/";
    before.ScrollingTextFile = "/srv/kiosk/text.txt";
    before.ScrollingTextSpeed = 3;
    before.SiteAddress = "https://college.example/";
    before.ButtonFontName = "Arial";
    before.ButtonFontSize = 14;
    before.SiteButtonFontSize = 24;
    before.ButtonFontStyles = "[fsBold]";
    before.StyleName = "Carbon";
    before.CityCode = "26063";
    before.SiteButtonCaption = "Наш колледж";
    before.WeatherEnabled = false;

    // fork() copies unwritten stdio buffers too; emptied first, they cannot be printed twice.
    std::fflush(nullptr);
    // Giving up root cannot be taken back, so it happens in a child process; the parent keeps its
    // rights for the remaining tests and for deleting the folder.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The group goes first: once the user is no longer root, setgid() would be refused.
        if (asNobody && (setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(100);
        RuntimeSettings s = before;
        const bool done = RereadSettings::readMainSettings(IniStore(file), s);
        const bool kept = s.SlideInterval == before.SlideInterval
            && s.RereadInterval == before.RereadInterval && s.IdleTimeout == before.IdleTimeout
            && s.PhotoFolder == before.PhotoFolder && s.VideoFolder == before.VideoFolder
            && s.ScrollingTextFile == before.ScrollingTextFile
            && s.ScrollingTextSpeed == before.ScrollingTextSpeed
            && s.SiteAddress == before.SiteAddress && s.ButtonFontName == before.ButtonFontName
            && s.ButtonFontSize == before.ButtonFontSize
            && s.SiteButtonFontSize == before.SiteButtonFontSize
            && s.ButtonFontStyles == before.ButtonFontStyles && s.StyleName == before.StyleName
            && s.CityCode == before.CityCode && s.SiteButtonCaption == before.SiteButtonCaption
            && s.WeatherEnabled == before.WeatherEnabled;
        // These differ from the start-up defaults, which are TabletDark, 18 pt and the photo
        // folder inside the program folder.
        const bool defaults = s.StyleName == "Light" && s.ButtonFontSize == 8
            && s.PhotoFolder == QDir::separator() + QStringLiteral("photo") + QDir::separator();
        // Each failed check sets its own bit: an unreadable file that was reported as read and
        // also changed the settings gives 1 | 4 = 5. _exit() skips destructors and exit handlers,
        // so the child neither deletes the parent's folder nor prints test results.
        _exit((done == read ? 0 : 1) | (read ? (defaults ? 0 : 2) : (kept ? 0 : 4)));
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this has to be known before WEXITSTATUS is
    // used.
    QVERIFY2(WIFEXITED(status), "the re-reading process died");
    // 1: wrong answer whether the file was read, 2: readable file without the re-read
    // defaults, 4: unreadable file changed the settings, 100: no ordinary user.
    QCOMPARE(WEXITSTATUS(status), 0);
#else
    QSKIP("needs fork() and file permissions");
#endif
}

void ModelTest::scrollingText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Lines are joined with nothing between them. The first line has 17 characters with its full
    // stop, hence the left(17) and mid(17) below that put the line break back.
    const QString two = QStringLiteral("Добро пожаловать.Приём документов");
    QTest::newRow("cp1251 crlf, full stop joins the next line")
        << cp1251(QStringLiteral("Добро пожаловать.\r\nПриём документов\r\n")) << two;
    QTest::newRow("cp1251 lf") << cp1251(QStringLiteral("Добро пожаловать.\nПриём документов"))
                               << two;
    QTest::newRow("cp1251 cr") << cp1251(QStringLiteral("Добро пожаловать.\rПриём документов\r"))
                               << two;
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + two.left(17).toUtf8() + "\r\n"
            + two.mid(17).toUtf8() << two;
    QByteArray le("\xFF\xFE");
    const QString crlf = two.left(17) + "\r\n" + two.mid(17);
    // utf16() gives the units in the byte order of the machine, which on a little-endian one is
    // the order this byte order mark announces. Each unit takes two bytes, hence size() * 2.
    le.append(reinterpret_cast<const char *>(crlf.utf16()), crlf.size() * 2);
    QTest::newRow("utf-16le with bom") << le << two;
    QByteArray be("\xFE\xFF");
    // Here the bytes are split by hand, the high one first: U+0414 becomes 04 14.
    for (QChar c : crlf)
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    QTest::newRow("utf-16be with bom") << be << two;
    // Only the line break is dropped. The blank before it is the author's way to keep two words
    // apart, since the join adds none.
    QTest::newRow("blank kept at line end") << QByteArray("one \r\ntwo") << "one two";
    QTest::newRow("empty file") << QByteArray() << "";
}

void ModelTest::scrollingText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QVERIFY(writeBytes(path("text.txt"), bytes));
    const std::optional<QString> text = readScrollingText(path("text.txt"));
    // An empty file is a text of length zero and not a failure, so even that row needs a value
    // here.
    QVERIFY(text.has_value());
    QCOMPARE(*text, expected);
}

void ModelTest::scrollingTextUnreadable()
{
    // A missing file, a folder in its place and a missing parent folder all have to give no value,
    // which callers can tell from an empty text.
    QVERIFY(!readScrollingText(path("missing.txt")).has_value());
    QVERIFY(QDir(m_dir->path()).mkdir("folder.txt"));
    QVERIFY(!readScrollingText(path("folder.txt")).has_value());
    QVERIFY(!readScrollingText(path("nofolder/text.txt")).has_value());
}

void ModelTest::fontStyles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    QTest::newRow("empty set") << "[]" << false << false << false << false;
    QTest::newRow("bold italic") << "[fsBold,fsItalic]" << true << true << false << false;
    // The names are found in any order and without the brackets or the comma of the usual form.
    QTest::newRow("italic bold, other separators")
        << "fsItalic; fsBold" << true << true << false << false;
    QTest::newRow("all four") << "[fsBold,fsItalic,fsUnderline,fsStrikeOut]" << true << true << true
                              << true;
    // Unlike section and key names in the settings files, the style names have to match in case.
    QTest::newRow("names are case-sensitive")
        << "[fsbold,FSITALIC]" << false << false << false << false;
    QTest::newRow("garbage") << "\x01\x02zz" << false << false << false << false;
}

void ModelTest::fontStyles()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    const FontStyleSet set = fontStylesFromText(text);
    QCOMPARE(set.bold, bold);
    QCOMPARE(set.italic, italic);
    QCOMPARE(set.underline, underline);
    QCOMPARE(set.strikeOut, strikeOut);
}

void ModelTest::layout1280x1024_data()
{
    QTest::addColumn<bool>("weather");
    QTest::addColumn<QRect>("panel2");
    // With the weather shown the panel starts at 310 and is 966 wide, without it at 6 and 1270
    // wide; the right edge is 1276 either way, so only the left side moves.
    QTest::newRow("with weather") << true << QRect(310, 169, 966, 774);
    QTest::newRow("without weather") << false << QRect(6, 169, 1270, 774);
}

void ModelTest::layout1280x1024()
{
    QFETCH(bool, weather);
    QFETCH(QRect, panel2);
    const MainLayout l = MainLayout::compute(
        1280, 1024, weather ? MainLayout::Weather::Shown : MainLayout::Weather::Hidden);
    QCOMPARE(l.Panel3, QRect(6, 3, 304, 80));
    QCOMPARE(l.Panel1, QRect(6, 86, 304, 80));
    // As high as the two rows beside it with their gap: 80 + 3 + 80 = 163.
    QCOMPARE(l.SpeedButton10, QRect(310, 3, 320, 163));
    QCOMPARE(l.Button21, QRect(633, 3, 320, 80));
    QCOMPARE(l.Button22, QRect(956, 3, 320, 80));
    QCOMPARE(l.Raspisanie1, QRect(633, 86, 320, 80));
    QCOMPARE(l.Raspisanie3, QRect(956, 86, 320, 80));
    QCOMPARE(l.Panel2, panel2);
    // The weather panel's place is checked only when it is shown. It ends at 6 + 304 = 310, where
    // Panel2 then begins.
    if (weather)
        QCOMPARE(l.Panel4, QRect(6, 169, 304, 774));
    // A margin of 10 on each side: with the weather shown this is 320, 179, 946 x 754.
    QCOMPARE(l.PicShow1, panel2.adjusted(10, 10, -10, -10));
    // These two follow the left edge of Panel2, so x is 360 or 56 for the label; their height on
    // the screen is the same in both rows.
    QCOMPARE(l.Label2, QPoint(panel2.left() + 50, 169 + 774 + 5));
    QCOMPARE(l.StaticText2, QPoint(panel2.left() + 40, 964));
    QCOMPARE(l.ScrollingLine, QRect(2, 967, 1278, 47));
    QCOMPARE(l.Button26, QRect(845, 3, 425, 96));
    QCOMPARE(l.SpeedButton1, QRect(40, 13, 80, 80));
    QCOMPARE(l.SpeedButton2, QRect(160, 13, 80, 80));
    QCOMPARE(l.SpeedButton3, QRect(280, 13, 80, 80));
    // Takes the full width and reaches the lower edge of the screen: 109 + 915 = 1024.
    QCOMPARE(l.SiteBrowser, QRect(0, 109, 1280, 915));
}

void ModelTest::idleArithmetic_data()
{
    QTest::addColumn<quint32>("last");
    QTest::addColumn<quint32>("now");
    QTest::addColumn<quint32>("seconds");
    QTest::newRow("just now") << 5000u << 5000u << 0u;
    // 1999 ms make 1 second: the remainder is dropped, not rounded.
    QTest::newRow("truncated") << 1000u << 2999u << 1u;
    QTest::newRow("twenty seconds") << 100000u << 120000u << 20u;
    // The 32-bit millisecond counter has passed zero. Unsigned subtraction still gives the true
    // distance, 0x1000 - 0xFFFFF000 = 0x2000 = 8192 ms, so 8 seconds; a signed or wider type would
    // break this.
    QTest::newRow("counter wrapped") << 0xFFFFF000u << 0x00001000u << 8u;
}

void ModelTest::idleArithmetic()
{
    QFETCH(quint32, last);
    QFETCH(quint32, now);
    QFETCH(quint32, seconds);
    QCOMPARE(Idle::secondsBetween(last, now), seconds);
}

void ModelTest::idleSecondsFromSource()
{
    quint32 ms = 19999;
    // The source delivers the idle time itself, not a clock reading, and is asked again at each
    // call, so changing ms is enough to move time on.
    Idle::setMillisecondsSource([&ms] { return ms; });
    QCOMPARE(IdleSeconds(), 19u);
    ms = 20000;
    QCOMPARE(IdleSeconds(), 20u);
    // The lambda refers to the local variable ms and must not stay installed after this function
    // returns.
    Idle::setMillisecondsSource({});
}

void ModelTest::programFolderFor_data()
{
    // The content of `programfolder` beside the executable (null: no such file), and the
    // program folder expected; @EXE@ stands for the executable's folder.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no file: the executable's folder") << QByteArray() << QStringLiteral("@EXE@");
    QTest::newRow("empty file: the executable's folder")
        << QByteArray("") << QStringLiteral("@EXE@");
    QTest::newRow("blank line: the executable's folder")
        << QByteArray("  \n") << QStringLiteral("@EXE@");
    QTest::newRow("absolute path")
        << QByteArray("/var/lib/tablo\n") << QStringLiteral("/var/lib/tablo");
    QTest::newRow("spaces and trailing separator dropped")
        << QByteArray("  /var/lib/tablo/ \r\n") << QStringLiteral("/var/lib/tablo");
    // Resolved from the executable's folder, not from the current directory, which depends on how
    // the program was started.
    QTest::newRow("relative path from the executable's folder")
        << QByteArray("../data") << QStringLiteral("@EXE@/../data");
    QTest::newRow("only the first line counts")
        << QByteArray("/srv/kiosk\n/other\n") << QStringLiteral("/srv/kiosk");
    // This file is read as UTF-8, unlike the Windows-1251 settings files.
    QTest::newRow("UTF-8 path") << QByteArray("/srv/киоск\n") << QStringLiteral("/srv/киоск");
}

void ModelTest::programFolderFor()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    const QString exe = path(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(exe));
    if (!content.isNull())
        QVERIFY(writeBytes(exe + QStringLiteral("/programfolder"), content));
    // The executable's folder lies in the temporary folder and is known only now, so the rows
    // carry a placeholder. For ../data the cleaned result is the folder "data" beside "bin".
    expected.replace(QStringLiteral("@EXE@"), exe);
    QCOMPARE(Platform::programFolderFor(exe), QDir::toNativeSeparators(QDir::cleanPath(expected)));
}

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included here,
// after the class.
QTEST_GUILESS_MAIN(ModelTest)
#include "tst_model.moc"
