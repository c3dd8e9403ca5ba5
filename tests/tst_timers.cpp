/*
 * Runs the main window TForm1 and the settings re-read against small ini files written for the
 * test at hand. init() puts a fixed clock, a settable idle time, a refusing weather address and
 * recorded dialogs in place of the real ones, and cleanup() takes them out again, since they are
 * process-wide. A window test writes vitrina.ini through start(), changes it with rewrite(), and
 * lets reread() call the Timer9 handler and wait for the reader's thread. Results are then read
 * from the widgets, the timers and the shared runtimeSettings(). Handlers are mostly called
 * directly, so a test need not wait for a timer to fire.
 */
#include "Unit1.h"
#include "common/inistore.h"
#include "components/browserview.h"
#include "components/dialogs.h"
#include "components/documentview.h"
#include "components/scrollingtext.h"
#include "components/themes.h"
#include "installationsettings.h"
#include "kiosktestsupport.h"
#include "model/clock.h"
#include "model/idle.h"
#include "model/platform.h"
#include "model/rereadsettings.h"
#include "model/runtimesettings.h"
#include "model/weatherfetch.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// Lets the struct travel inside a QVariant, which addColumn and QFETCH need for the rows of
// checkBoxes_data().
Q_DECLARE_METATYPE(RereadSettings::CheckBoxes)

namespace {

// Settings and scrolling-text files are Windows-1251; the tests write them from UTF-8 text.
void writeFile(const QString &path, const QByteArray &utf8)
{
    // A failed QVERIFY returns from this helper alone; the calling test goes on, already marked as
    // failed.
    QVERIFY(TestSupport::writeBytes(path, TestSupport::cp1251(QString::fromUtf8(utf8))));
}

// The re-read's files come from the reader's thread; the screen has taken them in once no
// read is on its way.
void reread(TForm1 &form)
{
    // Works while Timer9 is stopped too, because the handler is called and not waited for. The
    // wait below keeps the event loop running, which the reader's thread needs to hand over its
    // result.
    form.Timer9Timer();
    QVERIFY(QTest::qWaitFor([&] { return !form.isReading(); }, 5000));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() and cleanup()
// around each run. A slot ending in _data fills the table for the slot of the same name, which
// then runs once for each row, again with a fresh init().
class TimersTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The re-read as model logic.
    void rereadDefaults();
    void rereadKeepsNumbersThatAreNotDecimal_data();
    void rereadKeepsNumbersThatAreNotDecimal();
    void checkBoxes_data();
    void checkBoxes();

    // The handlers on the main screen.
    void clock_data();
    void clock();
    void timersAtStartUp();
    void rereadAppliesSettings();
    void rereadFontSizes();
    void rereadMissingScrollingText();
    void rereadRetriesWhileMainFileMissing_data();
    void rereadRetriesWhileMainFileMissing();
    void rereadFollowsLocator();
    void rereadIntervalZeroStopsTimer();
    void rereadWeatherSwitch();
    void slideTimerOffStaysOff();
    void slideTimerResumesWhenSettingIsPositiveAgain();
    void idleReturnOnNormalScreen();
    void idleReturnUsesLastReadTimeout();
    void siteViewIdleReturn();
    void siteViewKeepsStripStopped();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The window reads this text as vitrina.ini in the folder of m_dir. The caller owns the
    // window, so it is closed and destroyed at the end of the test.
    std::unique_ptr<TForm1> start(const QByteArray &mainSettings);
    void rewrite(const QByteArray &mainSettings) { writeFile(path("vitrina.ini"), mainSettings); }
    // The main settings file rewritten, then the re-read.
    void rereadWith(TForm1 &form, const QByteArray &mainSettings)
    {
        rewrite(mainSettings);
        reread(form);
    }
    // A local page as the site, idle return after 20 s.
    std::unique_ptr<TForm1> startWithSitePage();

    // The program folder of the running test. It must be filled before path() is used, which
    // init() sees to.
    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingDialogs m_dialogs;
    // Idle time in milliseconds as the window sees it. The source set in init() reads it at the
    // moment of the question, so a new value counts from the next handler call on.
    quint32 m_idleMs = 0;
};

// Sets up the process-wide sources before a test creates a window, since the window may ask them
// as early as its constructor.
void TimersTest::init()
{
    QVERIFY(TestSupport::startInFreshProgramFolder(m_dir, m_dialogs));
    m_idleMs = 0;
    Idle::setMillisecondsSource([this] { return m_idleMs; });
    // One-digit hour, minute, second, day and month, so that clock() can see where a locale pads
    // with zeros.
    Clock::setSource([] { return QDateTime(QDate(2021, 6, 6), QTime(9, 5, 7)); });
    // Nothing listens there: the weather panel stays hidden at once.
    Weather::setFeedBase(QStringLiteral("http://127.0.0.1:1/xml/"));
    // The theme is process-wide: Carbon, applied by rereadAppliesSettings(), would otherwise still
    // be current when the next test begins.
    Themes::apply(QStringLiteral("TabletDark"));
}

// Runs also when a check failed and the test returned early, so a changed source or locale does
// not reach the next test.
void TimersTest::cleanup()
{
    Dialogs::setInstance(nullptr);
    // The source set in init() captures this object; an empty one takes that capture out of the
    // process-wide state.
    Idle::setMillisecondsSource({});
    Clock::setSource({});
    Weather::setFeedBase(QString());
    QLocale::setDefault(QLocale::system());
}

// Writes the file first, because the constructor already reads the settings:
// rereadRetriesWhileMainFileMissing() finds the button's caption set without showing the window.
std::unique_ptr<TForm1> TimersTest::start(const QByteArray &mainSettings)
{
    // The name vitrina.ini is what the settings path falls back to when the locator file names no
    // other, as rereadDefaults() checks. The [ini] lines come first, so the caller's text has to
    // open with a section of its own.
    writeFile(path("vitrina.ini"), "[ini]\nfile=1\n" + mainSettings);
    auto form = std::make_unique<TForm1>();
    form->show();
    return form;
}

std::unique_ptr<TForm1> TimersTest::startWithSitePage()
{
    writeFile(path("page.html"), "<html><body>Сайт</body></html>");
    // The path goes in as UTF-8 because writeFile() turns the whole text into Windows-1251
    // afterwards.
    return start("[time]\npage=20\n[site]\nsite=" + path("page.html").toUtf8() + "\n");
}

// Reads an empty settings file, so each value checked here is a default of the re-read, not
// something taken from a file.
void TimersTest::rereadDefaults()
{
    writeFile(path("empty.ini"), "");
    IniStore main(path("empty.ini"));
    RuntimeSettings s;
    // Set to the opposite of the expected result: the last check on this struct then proves that
    // the re-read writes true and does not just leave the field alone.
    s.WeatherEnabled = false;
    RereadSettings::readMainSettings(main, s);
    const QString sep = QDir::separator();
    QCOMPARE(s.SlideInterval, 5000);
    // The file counts in minutes and the setting in milliseconds, so the default of 30 becomes
    // 1800000. The slide interval goes from seconds to milliseconds, while the idle timeout stays
    // in seconds.
    QCOMPARE(s.RereadInterval, 30 * 60000);
    QCOMPARE(s.IdleTimeout, 20);
    QCOMPARE(s.PhotoFolder, sep + "photo" + sep);
    QCOMPARE(s.VideoFolder, sep + "video" + sep);
    QCOMPARE(s.ScrollingTextFile, "text.txt");
    QCOMPARE(s.ScrollingTextSpeed, 1);
    QCOMPARE(s.SiteAddress, QString::fromUtf8(InstallationSettings::SiteAddress));
    QCOMPARE(s.ButtonFontName, "Times New Roman");
    QCOMPARE(s.ButtonFontSize, 8);
    QCOMPARE(s.SiteButtonFontSize, 18);
    QCOMPARE(s.ButtonFontStyles, "[]");
    QCOMPARE(s.StyleName, "Light");
    QCOMPARE(s.CityCode, "27611");
    QCOMPARE(s.SiteButtonCaption, "САЙТ");
    QVERIFY(s.WeatherEnabled);

    writeFile(path("filesetting.ini"), "");
    // A locator without an entry leads to vitrina.ini in the program folder; start() depends on
    // this.
    QCOMPARE(RereadSettings::settingsFilePath(IniStore(path("filesetting.ini"))),
             m_dir->path() + sep + "vitrina.ini");
}

// A row must be one section line followed by one key=value line, because the test cuts the key's
// name out of that text.
void TimersTest::rereadKeepsNumbersThatAreNotDecimal_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("image as a word") << QByteArray("[time]\nimage=five\n");
    QTest::newRow("image hexadecimal") << QByteArray("[time]\nimage=$A\n");
    QTest::newRow("readsetting with a fraction") << QByteArray("[time]\nreadsetting=1.5\n");
    // A key that is present but empty counts as a bad value, not as a missing one: the timeout
    // stays at 45 and does not become 20.
    QTest::newRow("page empty") << QByteArray("[time]\npage=\n");
    // The largest signed 32-bit number is 2147483647; a value beyond it is refused and not cut
    // down to fit.
    QTest::newRow("page too large for 32 bits") << QByteArray("[time]\npage=99999999999\n");
    QTest::newRow("speed with a unit") << QByteArray("[file]\nspeedScrollingText=2px\n");
    QTest::newRow("size with blanks inside") << QByteArray("[font]\nsize=1 2\n");
    QTest::newRow("sizesite as a word") << QByteArray("[font]\nsizesite=big\n");
}

// Tells two cases apart: a key with an unusable value leaves the setting as it was, while an
// absent key puts the default in.
void TimersTest::rereadKeepsNumbersThatAreNotDecimal()
{
    QFETCH(QByteArray, line);
    writeFile(path("main.ini"), line + "[style]\nstyletest=Carbon\n");
    RuntimeSettings s;
    // Starting values that differ from the defaults, since otherwise a kept value and a defaulted
    // one would look the same.
    s.SlideInterval = 7000;
    s.RereadInterval = 120000;
    s.IdleTimeout = 45;
    s.ScrollingTextSpeed = 3;
    s.ButtonFontSize = 14;
    s.SiteButtonFontSize = 24;
    RereadSettings::readMainSettings(IniStore(path("main.ini")), s);
    // The bad value keeps what was there; the missing ones take the re-read defaults.
    const QString key = QString::fromLatin1(line).section('\n', 1).section('=', 0, 0);
    // For "[time]\nimage=five\n" the key comes out as "image", so the slide interval must still be
    // 7000 while the other five numbers take their defaults, for example 1800000 for the re-read
    // interval.
    QCOMPARE(s.SlideInterval, key == "image" ? 7000 : 5000);
    QCOMPARE(s.RereadInterval, key == "readsetting" ? 120000 : 30 * 60000);
    QCOMPARE(s.IdleTimeout, key == "page" ? 45 : 20);
    QCOMPARE(s.ScrollingTextSpeed, key == "speedScrollingText" ? 3 : 1);
    QCOMPARE(s.ButtonFontSize, key == "size" ? 14 : 8);
    QCOMPARE(s.SiteButtonFontSize, key == "sizesite" ? 24 : 18);
    // The rest of the file is still read.
    QCOMPARE(s.StyleName, "Carbon");
}

void TimersTest::checkBoxes_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<RereadSettings::CheckBoxes>("boxes");
    QTest::newRow("missing") << QByteArray() << RereadSettings::CheckBoxes {};
    // The three flags stand in the order bold, italic, underline.
    QTest::newRow("bold and underline")
        << QByteArray("[Check]\nfsBold=true\nfsItalic=false\nfsUnderline=true\n")
        << RereadSettings::CheckBoxes { true, false, true };
    // The section is found in lower case as well, but the value is compared exactly: True and 1
    // count as false, while "true" in quotes counts because the quotes are taken off.
    QTest::newRow("only exactly true counts")
        << QByteArray("[check]\nfsBold=True\nfsItalic=1\nfsUnderline=\"true\"\n")
        << RereadSettings::CheckBoxes { false, false, true };
}

void TimersTest::checkBoxes()
{
    QFETCH(QByteArray, section);
    QFETCH(RereadSettings::CheckBoxes, boxes);
    writeFile(path("main.ini"), section);
    QVERIFY(RereadSettings::readCheckBoxes(IniStore(path("main.ini"))) == boxes);
}

// The three locales differ in padding and year length: German pads the hour and Russian does not,
// Russian writes four digits for the year and the other two write two.
void TimersTest::clock_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::newRow("Russian") << "ru_RU"
                             << "9:05:07"
                             << "06.06.2021";
    QTest::newRow("German") << "de_DE"
                            << "09:05:07"
                            << "06.06.21";
    QTest::newRow("American") << "en_US"
                              << "9:05:07\u202fAM"
                              << "6/6/21";
}

void TimersTest::clock()
{
    QFETCH(QString, locale);
    QFETCH(QString, time);
    QFETCH(QString, date);
    // Set before the window is created, so that whatever it formats at start-up already uses this
    // locale. cleanup() puts the system's locale back.
    QLocale::setDefault(QLocale(locale));
    auto form = start({});
    form->Timer2Timer();
    // Some locale data use a narrow blank before AM.
    QCOMPARE(form->Panel1->text().replace(u' ', u'\u202f'), time);
    QCOMPARE(form->Panel3->text(), date);
    QVERIFY(!form->Panel1->text().contains(QLatin1String("UTC")));

    // A second moment shows that the texts are made anew at each call. The checks fit all three
    // locales: American time reads 11:59:59 and the others 23:59:59, so "59:59" is common to them,
    // as is the day 31.
    Clock::setSource([] { return QDateTime(QDate(2021, 12, 31), QTime(23, 59, 59)); });
    form->Timer2Timer();
    QVERIFY(form->Panel1->text().contains(QLatin1String("59:59")));
    QVERIFY(form->Panel3->text().contains(QLatin1String("31")));
}

void TimersTest::timersAtStartUp()
{
    auto form = start("[time]\nreadsetting=2\n");
    QVERIFY(form->Timer1->isActive());
    // Timer1 begins with one second whatever the slide setting says; slideTimerOffStaysOff() finds
    // the same with an image value of 0. The setting takes over with the first advance.
    QCOMPARE(form->Timer1->interval(), 1000);
    QVERIFY(form->Timer2->isActive());
    QCOMPARE(form->Timer2->interval(), 1000);
    QVERIFY(form->Timer4->isActive());
    QCOMPARE(form->Timer4->interval(), 3600000);
    QVERIFY(form->Timer8->isActive());
    QCOMPARE(form->Timer8->interval(), 1000);
    QVERIFY(form->Timer9->isActive());
    // Two minutes from the file: 2 * 60000 ms.
    QCOMPARE(form->Timer9->interval(), 120000);
}

void TimersTest::rereadAppliesSettings()
{
    // The expected text further down has the line break removed and the blank before it kept, so
    // the two lines join into one sentence row.
    writeFile(path("text.txt"), "Первая строка. \r\nВторая.");
    auto form = start({});
    // Moves the strip away from its beginning, so that the index of -1 checked later can come from
    // nothing but the re-read.
    form->photoStrip()->setIndex(3);
    rewrite("[time]\nimage=7\nreadsetting=3\npage=40\n"
            "[dir]\nDirimage=/srv/photo/\nDirvideo=/srv/video/\n"
            "[file]\nScrollingText="
            + path("text.txt").toUtf8()
            + "\nspeedScrollingText=4\n"
              "[site]\nsite=https://school.example/\n"
              "[style]\nstyletest=Carbon\n"
              "[font]\nstyle=DejaVu Sans\nsize=12\nsizesite=16\nStyleFont=[fsItalic]\n"
              "[Check]\nfsItalic=true\n"
              "[weather]\nread=0\nsity=4368\n"
              "[Name]\nButtonSite=Наш сайт\nButtonPhoto=Не читается\n");
    reread(*form);
    const RuntimeSettings &s = runtimeSettings();
    QCOMPARE(s.SlideInterval, 7000);
    QCOMPARE(s.RereadInterval, 180000);
    QCOMPARE(s.IdleTimeout, 40);
    QCOMPARE(s.PhotoFolder, "/srv/photo/");
    QCOMPARE(s.VideoFolder, "/srv/video/");
    QCOMPARE(s.ScrollingTextSpeed, 4);
    QCOMPARE(s.SiteAddress, "https://school.example/");
    QCOMPARE(s.StyleName, "Carbon");
    QCOMPARE(s.CityCode, "4368");
    QVERIFY(!s.WeatherEnabled);
    QVERIFY(form->FontCheckBoxes == (RereadSettings::CheckBoxes { false, true, false }));

    // The button shows the caption with two blanks after it; they belong to the expected text.
    QCOMPARE(form->SpeedButton10->text(), "Наш сайт  ");
    QCOMPARE(form->Button22->text(), "Фотоматериалы"); // section captions are not re-read
    QVERIFY(form->SpeedButton10->font().italic());
    QCOMPARE(form->SpeedButton10->font().family(), "DejaVu Sans");
    QCOMPARE(s.ScrollingTextContent, "Первая строка. Вторая.");
    QCOMPARE(form->ScrollingLine->text(), s.ScrollingTextContent);
    QCOMPARE(Themes::current(), "Carbon");
    QCOMPARE(form->photoStrip()->index(), -1);
    QVERIFY(form->Timer1->isActive());
    QVERIFY(form->Timer9->isActive());
    QCOMPARE(form->Timer9->interval(), 180000);
}

void TimersTest::rereadFontSizes()
{
    auto form = start("[font]\nsize=18\nsizesite=24\n");
    for (QPushButton *b :
         { form->Raspisanie1, form->Raspisanie3, form->Button21, form->Button22, form->Button26 })
        QCOMPARE(b->font().pointSize(), 18);
    QCOMPARE(form->SpeedButton10->font().pointSize(), 24);
    reread(*form);
    // The re-read gives the site button's size to these section buttons too, so they go from 18 to
    // 24. Button26 is left out and stays at 18.
    for (QPushButton *b : { form->SpeedButton10, form->Raspisanie1, form->Raspisanie3,
                            form->Button21, form->Button22 })
        QCOMPARE(b->font().pointSize(), 24);
    QCOMPARE(form->Button26->font().pointSize(), 18);
    QCOMPARE(form->Button26->text(), "ЗАКРЫТЬ  ");
}

// Start-up and re-read have different messages for the same missing file, so the text tells which
// of them ran last.
void TimersTest::rereadMissingScrollingText()
{
    auto form = start("[file]\nScrollingText=" + path("absent.txt").toUtf8() + "\n");
    QCOMPARE(form->ScrollingLine->text(), "Отсутствует файл бегущей строки");
    reread(*form);
    QCOMPARE(runtimeSettings().ScrollingTextContent, "Нет доступа до файла бегущей строки");
    QCOMPARE(form->ScrollingLine->text(), "Нет доступа до файла бегущей строки");
}

void TimersTest::rereadRetriesWhileMainFileMissing_data()
{
    QTest::addColumn<bool>("gone");
    QTest::newRow("the share is gone") << true;
    // Its keys are unknown: the re-read's own defaults must not replace the settings.
    QTest::newRow("the file cannot be read") << false;
}

void TimersTest::rereadRetriesWhileMainFileMissing()
{
    QFETCH(bool, gone);
    QDir().mkpath(path("share"));
    const QString shared = path("share/vitrina.ini");
    // The locator sends the window to a file in a subfolder, which can then vanish or become
    // unreadable while the program folder stays intact.
    writeFile(path("filesetting.ini"), "[file]\nfiledir=" + shared.toUtf8() + "\n[ini]\nfile=1\n");
    const QByteArray original =
        "[ini]\nfile=1\n[Name]\nButtonSite=Было\n[time]\npage=30\nreadsetting=10\n";
    writeFile(shared, original);
    auto form = std::make_unique<TForm1>();
    QCOMPARE(form->SpeedButton10->text(), "Было  ");

    // Nothing but the path changes, and the next try is in five minutes.
    if (gone)
        QVERIFY(QFile::rename(shared, path("share/away.ini")));
    else
        QVERIFY(QFile(shared).resize(qint64(100) << 20)); // far too large for a settings file
    // Stopped by hand to serve as a marker: a re-read that goes through starts Timer1 again, so a
    // timer still at rest shows that this one broke off early.
    form->Timer1->stop();
    reread(*form);
    QCOMPARE(runtimeSettings().SettingsFilePath, shared);
    // Five minutes in place of the ten from the file, which would be 600000 ms.
    QCOMPARE(form->Timer9->interval(), 300000);
    QVERIFY(form->Timer9->isActive());
    QCOMPARE(form->SpeedButton10->text(), "Было  ");
    QCOMPARE(runtimeSettings().IdleTimeout, 30);
    QVERIFY(!form->Timer1->isActive()); // the re-read did not get as far as the strip

    // Back again: applied, and the interval returns to the setting.
    if (gone)
        QVERIFY(QFile::rename(path("share/away.ini"), shared));
    else
        writeFile(shared, original);
    // A new caption, because the old one would also be on the button if the file had not been read
    // again.
    IniStore(shared).writeString("Name", "ButtonSite", "Стало");
    reread(*form);
    QCOMPARE(form->SpeedButton10->text(), "Стало  ");
    QCOMPARE(form->Timer9->interval(), 600000);
    QVERIFY(form->Timer1->isActive());
}

void TimersTest::rereadFollowsLocator()
{
    auto form = start("[Name]\nButtonSite=Здесь\n");
    QCOMPARE(form->SpeedButton10->text(), "Здесь  ");
    writeFile(path("other.ini"), "[Name]\nButtonSite=Там\n");
    // The locator is changed while the window is open: the re-read has to look it up anew and not
    // go back to the path found at start-up.
    IniStore(path("filesetting.ini")).writeString("file", "filedir", path("other.ini"));
    reread(*form);
    QCOMPARE(runtimeSettings().SettingsFilePath, path("other.ini"));
    QCOMPARE(form->SpeedButton10->text(), "Там  ");
}

void TimersTest::rereadIntervalZeroStopsTimer()
{
    auto form = start("[time]\nreadsetting=0\n");
    // An interval of 0 never fires: the timer must not spin.
    QVERIFY(!form->Timer9->isActive());
    // With the timer stopped no re-read comes by itself; the direct call brings in the new value,
    // and one minute gives 60000 ms. A negative number is treated like 0.
    rereadWith(*form, "[time]\nreadsetting=1\n");
    QVERIFY(form->Timer9->isActive());
    QCOMPARE(form->Timer9->interval(), 60000);
    rereadWith(*form, "[time]\nreadsetting=0\n");
    QVERIFY(!form->Timer9->isActive());
    rereadWith(*form, "[time]\nreadsetting=-5\n");
    QVERIFY(!form->Timer9->isActive());
}

void TimersTest::rereadWeatherSwitch()
{
    auto form = start("[weather]\nread=1\n");
    // The load from start-up must be over first, or its flag could be taken for one set by the
    // re-read.
    QTRY_VERIFY(!form->isWeatherLoading());
    // Looked at as the re-read is taken in: the refused feed ends the load soon after.
    bool loading = false;
    connect(form.get(), &TForm1::rereadApplied, this, [&] { loading = form->isWeatherLoading(); });
    // On: the re-read reloads the panel.
    reread(*form);
    QVERIFY(loading);
    QTRY_VERIFY(!form->isWeatherLoading());
    // Off: the panel is left as it is until the hourly reload.
    rereadWith(*form, "[weather]\nread=0\n");
    // The flag was true after the first re-read, so false also proves that rereadApplied was sent
    // a second time.
    QVERIFY(!loading);
    // The hourly handler loads even though the file says read=0; that switch governs the re-read
    // alone. The refused connection then leaves the panel hidden.
    form->Timer4Timer();
    QVERIFY(form->isWeatherLoading());
    QTRY_VERIFY(!form->isWeatherLoading());
    QVERIFY(!form->Panel4->isVisible());
}

void TimersTest::slideTimerOffStaysOff()
{
    // [time] image = 0: once an advance has set the interval to 0, neither the re-read nor
    // the site view's close starts the strip again.
    auto form = start("[time]\nimage=0\n");
    QVERIFY(form->Timer1->isActive());
    QCOMPARE(form->Timer1->interval(), 1000);
    // Does by hand what an advance of the strip does with the setting. An interval of 0 stops the
    // timer.
    TForm1::setTimerInterval(form->Timer1, runtimeSettings().SlideInterval);
    QVERIFY(!form->Timer1->isActive());
    reread(*form);
    QVERIFY(!form->Timer1->isActive());
    form->Button26Click();
    QVERIFY(!form->Timer1->isActive());

    // A positive interval runs again from the next re-read on.
    TForm1::setTimerInterval(form->Timer1, 5000);
    // The file still says image=0 here. It is the timer's own interval of 5000 that lets the
    // re-read start it again.
    form->Timer1->stop();
    reread(*form);
    QVERIFY(form->Timer1->isActive());
}

void TimersTest::slideTimerResumesWhenSettingIsPositiveAgain()
{
    // The operator stops the slideshow with [time] image = 0 and later sets it to 7: the
    // re-read that reads 7 starts the strip again at that interval.
    auto form = start("[time]\nimage=0\n");
    TForm1::setTimerInterval(form->Timer1, runtimeSettings().SlideInterval);
    QVERIFY(!form->Timer1->isActive());
    // Changes one key in the file, and the timer's interval is 0 at this point, so the start has
    // to come from the 7 that was read: 7 * 1000 ms.
    IniStore(path("vitrina.ini")).writeString("time", "image", "7");
    reread(*form);
    QVERIFY(form->Timer1->isActive());
    QCOMPARE(form->Timer1->interval(), 7000);
}

void TimersTest::idleReturnOnNormalScreen()
{
    auto form = start("[time]\npage=20\n");
    // One millisecond short of the 20 s. The limit itself already counts, as the call at 20000
    // shows.
    m_idleMs = 19999;
    form->Timer8Timer();
    QVERIFY(form->Timer8->isActive());
    // The first idle period after start-up returns once on the normal screen: nothing changes
    // but the timer, which waits for the site button.
    m_idleMs = 20000;
    form->Timer8Timer();
    QVERIFY(!form->Timer8->isActive());
    QVERIFY(form->Timer1->isActive());
    QVERIFY(form->SpeedButton10->isVisible());
    QVERIFY(form->Panel1->isVisible());
    QVERIFY(!form->Button26->isVisible());
}

void TimersTest::idleReturnUsesLastReadTimeout()
{
    auto form = start("[time]\npage=20\n");
    // Lies between the old limit of 20 s and the new one of 30 s, so the handler's answer tells
    // which of the two it used.
    m_idleMs = 25000;
    rewrite("[time]\npage=30\n");
    // Not re-read yet: the old value counts.
    QCOMPARE(runtimeSettings().IdleTimeout, 20);
    reread(*form);
    QCOMPARE(runtimeSettings().IdleTimeout, 30);
    form->Timer8Timer();
    QVERIFY(form->Timer8->isActive());
    m_idleMs = 30000;
    form->Timer8Timer();
    QVERIFY(!form->Timer8->isActive());
}

void TimersTest::siteViewIdleReturn()
{
    auto form = startWithSitePage();
    m_idleMs = 30000;
    // Uses up the return that is due after start-up and stops Timer8, so an active Timer8 later on
    // must come from the site button.
    form->Timer8Timer(); // the start-up return
    QVERIFY(!form->Timer8->isActive());

    // Back to zero before the view opens, since 30 s would close it at the first look of Timer8.
    m_idleMs = 0;
    form->SpeedButton10Click();
    QVERIFY(form->Timer8->isActive());
    QVERIFY(!form->Timer1->isActive());
    QVERIFY(form->SiteBrowser);
    // A visitor touching the screen within every period keeps the view open.
    for (quint32 idle : { 5000u, 19999u, 0u, 19000u }) {
        m_idleMs = idle;
        form->Timer8Timer();
        QVERIFY(form->SiteBrowser);
    }
    m_idleMs = 20000;
    form->Timer8Timer();
    QVERIFY(!form->SiteBrowser);
    // One return ends the watch; the site button starts it again.
    QVERIFY(!form->Timer8->isActive());
    QVERIFY(form->Timer1->isActive());
    QVERIFY(form->SpeedButton10->isVisible());
    QVERIFY(!form->Button26->isVisible());
    QVERIFY(!form->SpeedButton1->isVisible());
}

void TimersTest::siteViewKeepsStripStopped()
{
    // A re-read or a stray swipe while the site view is open does not start the strip: its
    // advance would bring the site button and the scrolling line back over the page.
    auto form = startWithSitePage();
    m_idleMs = 0;
    form->SpeedButton10Click();
    QVERIFY(!form->Timer1->isActive());

    // The same re-read starts a stopped strip on the normal screen, so it is the open view that
    // holds it back here.
    reread(*form);
    QVERIFY(!form->Timer1->isActive());
    form->FormGesture(SwipeRecognizer::Direction::Left);
    QVERIFY(!form->Timer1->isActive());
    QVERIFY(form->SiteBrowser);
    QVERIFY(!form->SpeedButton10->isVisible());

    // Closing the view starts it again.
    form->Button26Click();
    QVERIFY(form->Timer1->isActive());
}

// The moc file is included below because the class with Q_OBJECT is defined in this .cpp and not
// in a header.
TABLO_BROWSER_TEST_MAIN(TimersTest)

#include "tst_timers.moc"
