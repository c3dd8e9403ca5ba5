/*
 * Checks the kiosk's main screen from the outside: settings files are written into a temporary
 * program folder, the windows are created from them, and the tests then read Form1's widgets or
 * send it touches and keys. What a test wants read at start-up has to be on disk before start(),
 * and window pointers such as Form1 are fetched after it, since start() destroys the old windows.
 * Modal dialogs and messages end up in m_dialogs, where tests compare them or answer for the
 * visitor through onModal. Idle time comes from m_idleMs, so nobody has to wait for it. The tests
 * of the site view run a real web engine view and poll for its asynchronous results.
 */
#include "MyCalendar.h"
#include "PASSWORD.h"
#include "Raspisanie.h"
#include "Unit1.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "common/inistore.h"
#include "components/browserview.h"
#include "components/captionbutton.h"
#include "components/dialogs.h"
#include "components/documentview.h"
#include "components/scrollingtext.h"
#include "components/themes.h"
#include "kiosktestsupport.h"
#include "model/idle.h"
#include "model/mainlayout.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "model/startupsettings.h"
#include "testsupport.h"
#include "windows.h"
#include "xcloserequest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace TestSupport;

class MainScreenTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test, and for a test with a _data slot
    // around each of its rows, so a row starts with its own program folder and no settings left
    // from the row before.
    void init();
    void cleanup();

    void firstStartWritesThreeFiles();
    void firstStartShowsReadDefaultsLaterStartsWrittenOnes();
    void layoutAt1280x1024();
    void buttonFonts_data();
    void buttonFonts();
    void sectionCaptionsFitAtEverySize_data();
    void sectionCaptionsFitAtEverySize();
    void scrollingLine_data();
    void scrollingLine();
    void badInputStartsWithDefaults_data();
    void badInputStartsWithDefaults();
    void readOnlyProgramFolder();
    void unknownThemeKeepsCurrent();

    void altF4AsksForPasswordAndNeverClosesDirectly();
    void closeRequestAsksForPassword();
    void rightPasswordEndsTheProgram();
    void ctrlF3ShowsTheGate();
    void videoButtonWithoutFolder();
    void videoButtonWithFolder();
    void sectionTouchesOvertake_data();
    void sectionTouchesOvertake();
    void sectionAnswerUnderAnotherWindow_data();
    void sectionAnswerUnderAnotherWindow();
    void scheduleButtonAppliesViewSwitch_data();
    void scheduleButtonAppliesViewSwitch();

    void siteViewOpensAndCloses();
    void siteViewIdleReturn();
    void siteViewPickersLeaveTheScreenUsable_data();
    void siteViewPickersLeaveTheScreenUsable();
    void ctrlF3IgnoredWhileBrowserHasFocus();

private:
    // Can be called more than once in a test to imitate a restart: the files in the program folder
    // stay, the windows and the settings held in memory do not.
    void start();
    // A main settings file with its marker and the given keys, then the start.
    [[nodiscard]] bool startWith(const QString &mainSettings);
    // Needs m_dir, so it works only after init() has made the folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Owns the program folder of the running test; the directory is removed from disk when the
    // object is destroyed or replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Records what would have been shown modally (shown) and the message boxes (messages), in
    // order. A test sets onModal to look at the screen while a dialog counts as open and to choose
    // the dialog's result.
    RecordingDialogs m_dialogs;
    // Milliseconds without input that the program is told about; a test assigns it and the next
    // query sees the new value.
    quint32 m_idleMs = 0;
};

// When a check in here fails, Qt Test does not run the test itself, so the tests can rely on m_dir
// being there.
void MainScreenTest::init()
{
    QVERIFY(TestSupport::startInFreshProgramFolder(m_dir, m_dialogs));
    m_idleMs = 0;
    // The lambda captures this and reads the member at each call, so tests change the idle time
    // without installing a new source.
    Idle::setMillisecondsSource([this] { return m_idleMs; });
}

// Runs after a failed test too. The windows go first, while the dialogs and the idle source they
// may use are still installed; then the source is cleared, because its lambda points into this
// object.
void MainScreenTest::cleanup()
{
    destroyWindows();
    Dialogs::setInstance(nullptr);
    Idle::setMillisecondsSource({});
}

// The runtime settings are global and would outlive the windows. Resetting them between destroying
// and creating makes the new windows depend on the files alone, as in a new process.
void MainScreenTest::start()
{
    destroyWindows();
    runtimeSettings() = RuntimeSettings();
    createWindows();
}

// The settings text follows directly after the [ini] marker section, so it has to begin with a
// section header of its own, or its keys would land in [ini]. Text is stored as Windows-1251 with
// CRLF line ends. On a failed write it returns false without starting, so callers wrap it in
// QVERIFY.
bool MainScreenTest::startWith(const QString &mainSettings)
{
    if (!writeBytes(path("vitrina.ini"), cp1251("[ini]\r\nfile=1\r\n" + mainSettings)))
        return false;
    start();
    return true;
}

// The empty string passed as the default to readString makes a missing key fail the comparison, so
// these checks prove that the keys were really written.
void MainScreenTest::firstStartWritesThreeFiles()
{
    start();
    const QString sep = QDir::separator();
    IniStore locator(path("filesetting.ini"));
    // Compares the order as well as the names: "file" has to come before "ini".
    QCOMPARE(locator.sections(), QStringList({ "file", "ini" }));
    QCOMPARE(locator.readString("file", "filedir", ""), m_dir->path() + sep + "vitrina.ini");

    IniStore main(path("vitrina.ini"));
    QCOMPARE(main.readString("ini", "file", ""), "1");
    // The sections written by a first start begin with "time", although the marker checked above
    // is in "ini".
    QCOMPARE(main.sections().first(), "time");
    // Two button captions are left out of the written file on purpose of this check: a start with
    // default settings must not create these keys.
    QVERIFY(!main.valueExists("Name", "ButtonCalendar"));
    QVERIFY(!main.valueExists("Name", "ButtonVideo"));

    IniStore schedule(path("raspisanie.ini"));
    QCOMPARE(schedule.readString("1", "Countgroup", ""), "8");
    QCOMPARE(schedule.readString("1", "group8", ""), "Группа8");
}

// Two sets of defaults exist. On the first start the keys are missing, so the screen shows the
// fallbacks used for reading; that same start writes the file, and the second start reads the
// values written there. The site button shows the difference: "САЙТ  " at 20 points, then "Ваш
// САЙТ  " at 18. The two trailing spaces belong to the caption.
void MainScreenTest::firstStartShowsReadDefaultsLaterStartsWrittenOnes()
{
    start();
    QCOMPARE(Form1->SpeedButton10->text(), "САЙТ  ");
    QCOMPARE(Form1->windowTitle(), "Tablo");
    QCOMPARE(Form1->Button26->text(), "ЗАКРЫТЬ  ");
    QCOMPARE(Form1->Raspisanie1->text(), "Календарь событий");
    QCOMPARE(Form1->Button22->text(), "Фотоматериалы");
    QCOMPARE(Form1->Raspisanie3->text(), "Расписание занятий");
    QCOMPARE(Form1->Button21->text(), "Видеоматериалы");
    QCOMPARE(Form1->SpeedButton10->font().pointSize(), 20);

    start();
    QCOMPARE(Form1->SpeedButton10->text(), "Ваш САЙТ  ");
    // The written default of sizesite is 18.
    QCOMPARE(Form1->SpeedButton10->font().pointSize(), 18);
}

// Needs a test display of exactly 1280x1024, as the first comparison after the window is exposed
// checks. The positions are in pixels relative to each widget's parent.
void MainScreenTest::layoutAt1280x1024()
{
    start();
    Form1->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QCOMPARE(Form1->geometry(), QRect(0, 0, 1280, 1024));
    // The buttons stand in columns with gaps of 3: 310 + 320 + 3 = 633 and 633 + 320 + 3 = 956.
    // The two rows start at 3 and at 3 + 80 + 3 = 86. The site button covers both rows, its height
    // being 80 + 3 + 80 = 163.
    QCOMPARE(Form1->SpeedButton10->geometry(), QRect(310, 3, 320, 163));
    QCOMPARE(Form1->Button21->geometry(), QRect(633, 3, 320, 80));
    QCOMPARE(Form1->Button22->geometry(), QRect(956, 3, 320, 80));
    QCOMPARE(Form1->Raspisanie1->geometry(), QRect(633, 86, 320, 80));
    QCOMPARE(Form1->Raspisanie3->geometry(), QRect(956, 86, 320, 80));
    QCOMPARE(Form1->Panel3->geometry(), QRect(6, 3, 304, 80));
    QCOMPARE(Form1->Panel1->geometry(), QRect(6, 86, 304, 80));
    QCOMPARE(Form1->Label1->pos(), QPoint(108, 2));
    QCOMPARE(Form1->Panel3->font().pixelSize(), 60);
    QCOMPARE(Form1->Panel1->font().pixelSize(), 75);
    // No forecast yet: the strip takes the weather panel's room.
    QVERIFY(!Form1->Panel4->isVisible());
    QCOMPARE(Form1->Panel2->geometry(), QRect(6, 169, 1270, 774));
    // The picture sits 10 pixels inside Panel2 on all sides: 6 + 10 = 16, 169 + 10 = 179, 1270 -
    // 20 = 1250 and 774 - 20 = 754.
    QCOMPARE(Form1->PicShow1->geometry(), QRect(16, 179, 1250, 754));
    QCOMPARE(Form1->Label2->pos(), QPoint(56, 948));
    QCOMPARE(Form1->Label2->text(), "Фото");
    QCOMPARE(Form1->StaticText2->pos(), QPoint(46, 964));
    QVERIFY(!Form1->StaticText2->isVisible());
    QCOMPARE(Form1->ScrollingLine->geometry(), QRect(2, 967, 1278, 47));
    // Hidden widgets get their place at start-up as well, so opening the site view only has to
    // show them.
    QCOMPARE(Form1->Button26->geometry(), QRect(845, 3, 425, 96));
    QVERIFY(!Form1->Button26->isVisible());
    QCOMPARE(Form1->SpeedButton2->geometry(), QRect(160, 13, 80, 80));
    QVERIFY(!Form1->SpeedButton1->isVisible());
}

// The rows vary the order of the styles and the space after the comma, neither of which may change
// the result; "[]" stands for no style at all.
void MainScreenTest::buttonFonts_data()
{
    QTest::addColumn<QString>("styleFont");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::newRow("none") << "[]" << false << false << false;
    QTest::newRow("bold italic") << "[fsBold,fsItalic]" << true << true << false;
    QTest::newRow("italic then bold, spaces") << "[fsItalic, fsBold]" << true << true << false;
    QTest::newRow("underline") << "[fsUnderline]" << false << false << true;
}

// One style set applies to all the buttons, while the size has two keys: sizesite for the site
// button (26 here) and size for the others (16). Different numbers are used so that a mix-up of
// the keys would show.
void MainScreenTest::buttonFonts()
{
    QFETCH(QString, styleFont);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QVERIFY(startWith("[font]\r\nstyle=Liberation Sans\r\n"
                      "size=16\r\nsizesite=26\r\nStyleFont="
                      + styleFont + "\r\n"));
    const QFont site = Form1->SpeedButton10->font();
    QCOMPARE(site.family(), "Liberation Sans");
    QCOMPARE(site.pointSize(), 26);
    for (QPushButton *b : { Form1->Raspisanie1, Form1->Raspisanie3, Form1->Button21,
                            Form1->Button22, Form1->Button26, Form1->SpeedButton10 }) {
        QCOMPARE(b->font().bold(), bold);
        QCOMPARE(b->font().italic(), italic);
        QCOMPARE(b->font().underline(), underline);
        if (b != Form1->SpeedButton10)
            QCOMPARE(b->font().pointSize(), 16);
    }
}

// Three screens with two font sizes each give six rows. Only 28 points on the 1024 pixel wide
// screen is marked crowded; on the other rows the test does not claim that a plain caption would
// fit, it just does not ask.
void MainScreenTest::sectionCaptionsFitAtEverySize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("styles");
    // Where a caption in the button's own font would run past its edges on one line.
    QTest::addColumn<bool>("crowded");
    for (const QSize &screen : { QSize(1024, 768), QSize(1280, 1024), QSize(1920, 1080) }) {
        const QByteArray name =
            QByteArray::number(screen.width()) + "x" + QByteArray::number(screen.height());
        QTest::newRow(name + ", 16 pt") << screen << 16 << "[fsBold]" << false;
        QTest::newRow(name + ", 28 pt bold italic")
            << screen << 28 << "[fsBold,fsItalic]" << (screen.width() == 1024);
    }
}

// The section buttons' captions wrap or are drawn smaller where a large font meets a small
// screen, never cut off at the button's edges; the button keeps the font the settings give.
void MainScreenTest::sectionCaptionsFitAtEverySize()
{
    QFETCH(QSize, screen);
    QFETCH(int, points);
    QFETCH(QString, styles);
    QFETCH(bool, crowded);
    // sizesite is four points above size, so the site button is tested with 20 or 32 points where
    // the others have 16 or 28.
    QVERIFY(startWith("[font]\r\nstyle=Liberation Serif\r\nsize=" + QString::number(points)
                      + "\r\nsizesite=" + QString::number(points + 4) + "\r\nStyleFont=" + styles
                      + "\r\n"));
    // The buttons where the main screen's layout puts them on a screen of that size.
    const MainLayout l =
        MainLayout::compute(screen.width(), screen.height(), MainLayout::Weather::Shown);
    // The geometry is set by hand from the computed layout, so the test needs no display of the
    // row's size and the form is never shown.
    Form1->SpeedButton10->setGeometry(l.SpeedButton10);
    Form1->Button21->setGeometry(l.Button21);
    Form1->Button22->setGeometry(l.Button22);
    Form1->Raspisanie1->setGeometry(l.Raspisanie1);
    Form1->Raspisanie3->setGeometry(l.Raspisanie3);
    bool plainWouldBeCut = false;
    for (QPushButton *b : { Form1->SpeedButton10, Form1->Button21, Form1->Button22,
                            Form1->Raspisanie1, Form1->Raspisanie3 }) {
        // The members are plain QPushButton pointers; the cast proves that the object behind each
        // is a CaptionButton, whose captionRect() and captionFont() are needed below.
        auto *caption = dynamic_cast<CaptionButton *>(b);
        QVERIFY2(caption, qPrintable(b->objectName()));
        QCOMPARE(b->font().pointSize(), b == Form1->SpeedButton10 ? points + 4 : points);
        const QRect room = caption->captionRect();
        QVERIFY(b->rect().contains(room));
        // Measured with the button's own font on one line, unlike the check below, which uses the
        // font the caption is drawn with. One button that would be cut is enough to set the flag.
        plainWouldBeCut =
            plainWouldBeCut || QFontMetrics(b->font()).horizontalAdvance(b->text()) > room.width();
        const QFontMetrics metrics(caption->captionFont());
        // The rectangle returned may be larger than room: a long word widens it and further
        // wrapped lines make it taller. That is what the comparison below detects.
        QRect need = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, b->text());
        // A single line is measured by its ink, because the line height includes room for
        // ascenders and descenders the text may not have. With a line spacing of 40, a need of 41
        // still counts as one line and is replaced by the ink height, while two lines, about 80,
        // keep their full height.
        if (need.height() <= metrics.lineSpacing() + 1)
            need.setHeight(metrics.tightBoundingRect(b->text()).height());
        QVERIFY2(need.width() <= room.width() && need.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                                .arg(b->objectName(), b->text())
                                .arg(need.width())
                                .arg(need.height())
                                .arg(room.width())
                                .arg(room.height())));
    }
    // The row that shows the fault: drawn plainly, some caption would be cut.
    if (crowded)
        QVERIFY(plainWouldBeCut);
}

// Lines of the file are joined without a separator, so "пожаловать." and "Занятия" touch in the
// expected text, and the last line end leaves nothing behind. An empty byte array means that no
// file is written.
void MainScreenTest::scrollingLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two lines joined")
        << cp1251(QStringLiteral("Добро пожаловать.\r\nЗанятия с 9:00\r\n"))
        << QStringLiteral("Добро пожаловать.Занятия с 9:00");
    QTest::newRow("missing file") << QByteArray()
                                  << QStringLiteral("Отсутствует файл бегущей строки");
}

void MainScreenTest::scrollingLine()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    if (!file.isEmpty())
        QVERIFY(writeBytes(path("text.txt"), file));
    // The text file has to exist before this call, because the start reads it.
    QVERIFY(startWith("[file]\r\nspeedScrollingText=3\r\n"));
    ScrollingText *line = Form1->ScrollingLine;
    QCOMPARE(line->text(), expected);
    // The text is kept in the runtime settings as well as in the widget; both must agree, also
    // when it is the replacement for a missing file.
    QCOMPARE(runtimeSettings().ScrollingTextContent, expected);
    // The step is the value of speedScrollingText from the settings above, taken over unchanged.
    QCOMPARE(line->step(), 3);
    QCOMPARE(line->textOffset(), -8);
    QCOMPARE(line->font().family(), "Times New Roman");
    QCOMPARE(line->font().pointSize(), 35);
    QVERIFY(line->font().bold());
    QCOMPARE(line->backgroundColor(), Themes::windowColor());
    QCOMPARE(line->textColor(), Themes::windowTextColor());
    QVERIFY(line->isRunning());
    QCOMPARE(line->parentWidget(), Form1);
}

// An empty column means that the file is not written, so the start meets a missing file there
// instead of a damaged one.
void MainScreenTest::badInputStartsWithDefaults_data()
{
    QTest::addColumn<QByteArray>("locator");
    QTest::addColumn<QByteArray>("main");
    QByteArray garbage;
    // Gives the same bytes on each run: 11, 48, 85 and so on. As 37 is odd, the sequence passes
    // through all 256 byte values before it repeats, so the 4096 bytes hold each value 16 times,
    // zero bytes and line ends included.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 37 + 11) % 256));
    QTest::newRow("garbage settings files") << garbage << garbage;
    QTest::newRow("numbers that are not numbers")
        << QByteArray()
        << QByteArray("[ini]\r\nfile=1\r\n[time]\r\nimage=abc\r\nreadsetting=1e3\r\n"
                      "[font]\r\nsize=big\r\nsizesite=-\r\n[file]\r\nspeedScrollingText=x\r\n");
    QTest::newRow("locator into a missing folder")
        << QByteArray("[ini]\r\nfile=1\r\n[file]\r\nfiledir=/nonexistent/folder/vitrina.ini\r\n")
        << QByteArray();
    // 2147483647 is the largest 32-bit signed integer, so any multiplication or addition on it in
    // that type would overflow.
    QTest::newRow("huge numbers")
        << QByteArray()
        << QByteArray("[ini]\r\nfile=1\r\n[time]\r\nimage=2147483647\r\npage=2147483647\r\n"
                      "readsetting=2147483647\r\n[font]\r\nsize=2147483647\r\n"
                      "sizesite=99999\r\n[file]\r\nspeedScrollingText=2147483647\r\n");
    QTest::newRow("text file is a folder")
        << QByteArray() << QByteArray("[ini]\r\nfile=1\r\n[file]\r\nScrollingText=.\r\n");
}

// Checks limits rather than exact defaults, since the rows damage different keys: a caption is
// there, font sizes are positive, and the step and the timer interval are not negative, as they
// could be after an overflow.
void MainScreenTest::badInputStartsWithDefaults()
{
    QFETCH(QByteArray, locator);
    QFETCH(QByteArray, main);
    if (!locator.isEmpty())
        QVERIFY(writeBytes(path("filesetting.ini"), locator));
    if (!main.isEmpty())
        QVERIFY(writeBytes(path("vitrina.ini"), main));
    start();
    QVERIFY(Form1);
    QVERIFY(Form1->SpeedButton10->text().endsWith("  "));
    QVERIFY(Form1->SpeedButton10->font().pointSize() > 0);
    QVERIFY(Form1->Button21->font().pointSize() > 0);
    QVERIFY(Form1->ScrollingLine->step() >= 0);
    QVERIFY(!Form1->ScrollingLine->text().isEmpty());
    QVERIFY(Form1->Timer9->interval() >= 0);
    // The screen can be drawn.
    Form1->resize(1280, 1024);
    // Renders the form into a pixmap without showing it, so the painting code runs with the odd
    // values too.
    QVERIFY(!Form1->grab().isNull());
}

// "blocker" is an ordinary file, so no folder can exist below it. Unlike removed write
// permissions, this also stops a test run as root. The folder has to be set before start(), which
// then finds neither settings nor text file and shows the fallbacks for reading.
void MainScreenTest::readOnlyProgramFolder()
{
    // A program folder that cannot hold files: every write fails, start-up goes on.
    QVERIFY(writeBytes(path("blocker"), "x"));
    Platform::setProgramFolder(path("blocker/sub"));
    start();
    QCOMPARE(Form1->SpeedButton10->text(), "САЙТ  ");
    QCOMPARE(Form1->ScrollingLine->text(), "Отсутствует файл бегущей строки");
    QVERIFY(!QFile::exists(path("blocker/sub/filesetting.ini")));
}

// A known theme is set first so that there is a definite current one. The second start asks for a
// name that does not exist; the theme in force stays, and the scrolling line takes its colour from
// it.
void MainScreenTest::unknownThemeKeepsCurrent()
{
    QVERIFY(startWith("[style]\r\nstyletest=Light\r\n"));
    QCOMPARE(Themes::current(), "Light");
    QVERIFY(startWith("[style]\r\nstyletest=No Such Theme\r\n"));
    QCOMPARE(Themes::current(), "Light");
    QCOMPARE(Form1->ScrollingLine->backgroundColor(), Themes::windowColor("Light"));
}

// The dialog is recorded by the time keyClick returns, so no waiting is needed. The recorder's
// answer without onModal does not let the program end, hence the form is still visible.
void MainScreenTest::altF4AsksForPasswordAndNeverClosesDirectly()
{
    start();
    Form1->showFullScreen();
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(Form1, Qt::Key_F4, Qt::AltModifier);
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.shown.first(), static_cast<QDialog *>(PasswordDlg));
    QVERIFY(Form1->isVisible());
}

// close() is refused at once and returns false, while the password dialog comes later from the
// event loop. That is why the test polls here and the Alt+F4 test does not.
void MainScreenTest::closeRequestAsksForPassword()
{
    start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QVERIFY(!Form1->close());
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.shown.size(), 1, 2000);
    QCOMPARE(m_dialogs.shown.first(), static_cast<QDialog *>(PasswordDlg));
    QVERIFY(Form1->isVisible());
}

void MainScreenTest::rightPasswordEndsTheProgram()
{
    start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // No password is typed: the handler stands for the dialog and returns Accepted, so only the
    // main screen's reaction to an accepted dialog is tested.
    m_dialogs.onModal = [](QDialog *) { return int(QDialog::Accepted); };
    QTest::keyClick(Form1, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(!Form1->isVisible());
}

// The window must be active before keys are sent, so the test waits for that and not just for
// exposure.
void MainScreenTest::ctrlF3ShowsTheGate()
{
    start();
    Form1->show();
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(Form1, Qt::Key_F3, Qt::ControlModifier);
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.shown.first(), static_cast<QDialog *>(Form4));
    // F3 alone and Ctrl+Shift+F3 are other keys.
    QTest::keyClick(Form1, Qt::Key_F3);
    QTest::keyClick(Form1, Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_dialogs.shown.size(), 1);
}

// The folder is looked up asynchronously, so the message can be read only once
// sectionCheckPending() is false. The strip's Timer1 has to run again afterwards, or a touch on a
// button with nothing to show would leave the pictures standing still.
void MainScreenTest::videoButtonWithoutFolder()
{
    QVERIFY(startWith("[dir]\r\nDirvideo=/nonexistent/video/\r\n"));
    QVERIFY(Form1->Timer1->isActive());
    QTest::mouseClick(Form1->Button21, Qt::LeftButton);
    QTRY_VERIFY(!Form1->sectionCheckPending());
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text, "Доступных видеоматериалов нет!");
    QVERIFY(m_dialogs.shown.isEmpty());
    QVERIFY(Form1->Timer1->isActive());
}

void MainScreenTest::videoButtonWithFolder()
{
    // An empty "video" folder in the program folder is enough for the player to open with the
    // default settings.
    QVERIFY(QDir(m_dir->path()).mkdir("video"));
    start();
    bool stripStoppedWhilePlayerShown = false;
    // The state of the strip has to be sampled inside the handler, while the player counts as
    // open; once the click has been dealt with, the timer is running again.
    m_dialogs.onModal = [&](QDialog *) {
        stripStoppedWhilePlayerShown = !Form1->Timer1->isActive();
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(Form1->Button21, Qt::LeftButton);
    QTRY_VERIFY(!Form1->sectionCheckPending());
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.shown.first(), static_cast<QDialog *>(Form6));
    QVERIFY(stripStoppedWhilePlayerShown);
    // Closing the player starts the strip again.
    QVERIFY(Form1->Timer1->isActive());
}

// Each row names the touches in order and the one window that may open. The rows cover a folder
// section overtaken by another, the same button touched twice, and a folder section overtaken by
// one that needs no folder.
void MainScreenTest::sectionTouchesOvertake_data()
{
    QTest::addColumn<QStringList>("touches");
    QTest::addColumn<QString>("opened");
    QTest::newRow("video, then photo: the photo screen, the strip going on")
        << QStringList { "video", "photo" } << "photo";
    QTest::newRow("photo, then video: the video player")
        << QStringList { "photo", "video" } << "video";
    QTest::newRow("video twice: the player once") << QStringList { "video", "video" } << "video";
    QTest::newRow("video, then the calendar: only the calendar, the strip going on")
        << QStringList { "video", "calendar" } << "calendar";
    QTest::newRow("photo, then the schedule: only the schedule")
        << QStringList { "photo", "schedule" } << "schedule";
}

// The photo and video buttons open when their folder has answered; a touch meanwhile of
// another section is what the visitor wants, the earlier touch is forgotten.
void MainScreenTest::sectionTouchesOvertake()
{
    QFETCH(QStringList, touches);
    QFETCH(QString, opened);
    // Both folders exist, so an earlier touch that was not forgotten would open its window and
    // spoil the comparison of the list.
    QVERIFY(QDir(m_dir->path()).mkdir("video"));
    QVERIFY(QDir(m_dir->path()).mkdir("photo"));
    start();
    // Filled after start(), because the windows and buttons are created there.
    const QHash<QString, QPushButton *> buttons {
        { "photo", Form1->Button22 },
        { "video", Form1->Button21 },
        { "calendar", Form1->Raspisanie1 },
        { "schedule", Form1->Raspisanie3 },
    };
    const QHash<QString, QDialog *> windows {
        { "photo", Form5 },
        { "video", Form6 },
        { "calendar", FormCalendar },
        { "schedule", MyRaspisanie },
    };
    QVERIFY(Form1->Timer1->isActive());
    // The clicks follow each other with no wait for the folder check in between, so the second one
    // meets the first still undecided.
    for (const QString &touch : touches)
        QTest::mouseClick(buttons.value(touch), Qt::LeftButton);
    QTRY_VERIFY(!Form1->sectionCheckPending());
    // Comparing the whole list shows both that the right window opened and that no other did,
    // before or after it.
    QCOMPARE(m_dialogs.shown, QList<QDialog *> { windows.value(opened) });
    QVERIFY(m_dialogs.messages.isEmpty());
    // The strip a touch of the video button stopped runs again once that touch is forgotten.
    QVERIFY(Form1->Timer1->isActive());
}

void MainScreenTest::sectionAnswerUnderAnotherWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("photo button") << "photo";
    QTest::newRow("video button") << "video";
}

// A window opened over the screen before the folder answered (by a key, say) stays on top:
// the section does not open over it.
void MainScreenTest::sectionAnswerUnderAnotherWindow()
{
    QFETCH(QString, button);
    QVERIFY(QDir(m_dir->path()).mkdir("video"));
    QVERIFY(QDir(m_dir->path()).mkdir("photo"));
    start();
    QTest::mouseClick(button == "photo" ? Form1->Button22 : Form1->Button21, Qt::LeftButton);
    QDialog over;
    over.setWindowModality(Qt::ApplicationModal);
    // show() and not exec(): the window has to block the main screen while the test itself goes on
    // and lets the folder's answer come in.
    over.show();
    QTRY_VERIFY(!Form1->sectionCheckPending());
    // The touch is dropped without a message and not kept for later, and the strip, which the
    // video button stops, has to be running again.
    QVERIFY(m_dialogs.shown.isEmpty());
    QVERIFY(m_dialogs.messages.isEmpty());
    QVERIFY(Form1->Timer1->isActive());
    over.hide();
}

void MainScreenTest::scheduleButtonAppliesViewSwitch_data()
{
    QTest::addColumn<QByteArray>("view");
    QTest::addColumn<bool>("visible");
    QTest::newRow("on") << QByteArray("1") << true;
    QTest::newRow("off") << QByteArray("0") << false;
}

// The View key of [Schedule] decides whether FlowPanel2 and Label1 are shown in the schedule
// window. The window opens within the click, with no folder check, so the list of shown dialogs
// can be compared at once.
void MainScreenTest::scheduleButtonAppliesViewSwitch()
{
    QFETCH(QByteArray, view);
    QFETCH(bool, visible);
    QVERIFY(startWith("[Schedule]\r\nView=" + view + "\r\n"));
    m_dialogs.onModal = [visible](QDialog *d) {
        auto *viewer = qobject_cast<TMyRaspisanie *>(d);
        return viewer && viewer->FlowPanel2->isVisible() == visible
                && viewer->Label1->isVisible() == visible
            ? 1
            : 0;
    };
    QTest::mouseClick(Form1->Raspisanie3, Qt::LeftButton);
    QCOMPARE(m_dialogs.shown.size(), 1);
    // isVisibleTo() tells whether the widget would be seen if the window were shown. isVisible()
    // would be false for both rows once the window is closed.
    QCOMPARE(MyRaspisanie->FlowPanel2->isVisibleTo(MyRaspisanie), visible);
    QCOMPARE(MyRaspisanie->Label1->isVisibleTo(MyRaspisanie), visible);
}

void MainScreenTest::siteViewOpensAndCloses()
{
    QVERIFY(
        writeBytes(path("site.html"), "<html><body style='background:#123456'>site</body></html>"));
    // The setting is a plain file path; further down the browser's address is expected to be the
    // file URL made from it.
    QVERIFY(startWith("[site]\r\nsite=" + path("site.html") + "\r\n"));
    Form1->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    QTest::mouseClick(Form1->SpeedButton10, Qt::LeftButton);
    QCOMPARE(Form1->screenState(), TForm1::ScreenState::SiteView);
    QVERIFY(Form1->SiteBrowser);
    // In a window of its own over the main screen, below the buttons: the main screen
    // never holds the browser engine (it would compose through OpenGL from then on).
    QVERIFY(Form1->SiteBrowser->window() != Form1);
    // A local site is looked into off the screen's thread; its window shows with the view.
    QTRY_VERIFY(Form1->SiteBrowser->isVisible());
    // Compared in global coordinates, because the two widgets belong to different windows. The
    // view starts 109 pixels down and reaches the lower edge: 109 + 915 = 1024.
    QCOMPARE(QRect(Form1->SiteBrowser->mapToGlobal(QPoint(0, 0)), Form1->SiteBrowser->size()),
             QRect(Form1->mapToGlobal(QPoint(0, 109)), QSize(1280, 915)));
    QVERIFY(!Form1->Timer1->isActive());
    QVERIFY(Form1->Timer8->isActive());
    // The site view swaps the controls: the section buttons and the clock panels disappear, and
    // the close button and the SpeedButtons 1 to 3 take their place.
    for (QWidget *w : std::initializer_list<QWidget *> {
             Form1->SpeedButton10, Form1->Raspisanie1, Form1->Raspisanie3, Form1->Panel3,
             Form1->Panel1, Form1->Button21, Form1->Button22 })
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    for (QWidget *w : std::initializer_list<QWidget *> { Form1->Button26, Form1->SpeedButton1,
                                                         Form1->SpeedButton2, Form1->SpeedButton3 })
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    QTRY_COMPARE_WITH_TIMEOUT(Form1->SiteBrowser->url(), QUrl::fromLocalFile(path("site.html")),
                              10000);
    // The covered scrolling line makes no frames while the site view is open.
    QVERIFY(!Form1->ScrollingLine->isVisible());
    QVERIFY(!Form1->ScrollingLine->isAnimating());

    // QPointers turn null when their object is deleted. They are checked right after the click, so
    // closing has to delete the view and its window at once and not leave that to the event loop.
    QPointer<DocumentView> browser = Form1->SiteBrowser.data();
    QPointer<QWidget> siteWindow = browser->window();
    QTest::mouseClick(Form1->Button26, Qt::LeftButton);
    QVERIFY(browser.isNull());
    QVERIFY(siteWindow.isNull());
    QCOMPARE(Form1->screenState(), TForm1::ScreenState::Normal);
    QVERIFY(Form1->Timer1->isActive());
    QVERIFY(Form1->SpeedButton10->isVisible());
    QVERIFY(!Form1->Button26->isVisible());
    QVERIFY(Form1->ScrollingLine->isVisible());
    QVERIFY(Form1->ScrollingLine->isAnimating());
    // The close button leaves the idle timer running; a second close is harmless.
    QVERIFY(Form1->Timer8->isActive());
    // Called directly, since the button is hidden by now and cannot be touched.
    Form1->Button26Click();
    QCOMPARE(Form1->screenState(), TForm1::ScreenState::Normal);
}

// page is in seconds: 30 gives a limit of 30000 ms. At 29999 the view stays, at 30000 it closes,
// so reaching the limit is enough. The timer's handler is called directly instead of waiting for
// it to fire.
void MainScreenTest::siteViewIdleReturn()
{
    QVERIFY(startWith("[time]\r\npage=30\r\n[site]\r\nsite=about:blank\r\n"));
    Form1->show();
    Form1->SpeedButton10Click();
    QVERIFY(Form1->SiteBrowser);

    m_idleMs = 29999;
    Form1->Timer8Timer();
    QCOMPARE(Form1->screenState(), TForm1::ScreenState::SiteView);
    QVERIFY(Form1->Timer8->isActive());

    m_idleMs = 30000;
    Form1->Timer8Timer();
    QCOMPARE(Form1->screenState(), TForm1::ScreenState::Normal);
    // Unlike the close button, the return through idleness stops the idle timer.
    QVERIFY(!Form1->Timer8->isActive());
    QVERIFY(Form1->Timer1->isActive());
    QVERIFY(Form1->Raspisanie3->isVisible());
}

// Each field type comes twice: touched directly, and hidden with its picker opened by script.
// Browsers allow showPicker() only after a user action, so the script variant calls it from the
// click handler of a button.
void MainScreenTest::siteViewPickersLeaveTheScreenUsable_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("byScript");
    QTest::newRow("colour field touched") << "color" << false;
    QTest::newRow("hidden colour field by showPicker()") << "color" << true;
    QTest::newRow("date field touched") << "date" << false;
    QTest::newRow("hidden date field by showPicker()") << "date" << true;
    QTest::newRow("time field touched") << "time" << false;
    QTest::newRow("hidden time field by showPicker()") << "time" << true;
    QTest::newRow("file field touched") << "file" << false;
    QTest::newRow("hidden file field by showPicker()") << "file" << true;
}

void MainScreenTest::siteViewPickersLeaveTheScreenUsable()
{
    QFETCH(QString, type);
    QFETCH(bool, byScript);
    // The whole page is the field, or a button that opens a hidden one.
    const QByteArray field = "<input id='f' type='" + type.toLatin1()
        + "' style='position:absolute;"
        + (byScript ? QByteArray("left:-100px;width:1px")
                    : QByteArray("left:0;top:0;width:100%;height:100%"))
        + "'>";
    // The page reports a touch by changing its title to "touched", which the test can read from
    // outside. The try block keeps an exception from showPicker() from skipping that line.
    QVERIFY(writeBytes(
        path("site.html"),
        "<html><head><title>Site</title></head><body>" + field
            + "<button style='position:absolute;left:0;top:0;width:100%;height:100%'"
              " onclick=\"try { document.getElementById('f').showPicker(); } catch (e) {}"
              " document.title = 'touched'\"></button>"
              "<script>document.getElementById('f').onclick = () =>"
              " document.title = 'touched';</script></body></html>"));
    if (!byScript) {
        // The button goes; the field fills the page.
        QByteArray html = readBytes(path("site.html"));
        // Cuts from the start of "<button" to the end of "</button>"; the 9 is the length of the
        // closing tag, which indexOf() does not include.
        html.replace(html.indexOf("<button"),
                     html.indexOf("</button>") + 9 - html.indexOf("<button"), "");
        QVERIFY(writeBytes(path("site.html"), html));
    }
    QVERIFY(startWith("[site]\r\nsite=" + path("site.html") + "\r\n"));
    Form1->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QWindow *screen = Form1->windowHandle();
    // Sends the click to the main screen's native window instead of the widget, so it takes the
    // route of a real touch and a modal window left open would block it. The position is mapped
    // within the widget's own window, so this works only for widgets that live in Form1's window.
    const auto touch = [screen](QWidget *w) {
        QTest::mouseClick(screen, Qt::LeftButton, {}, w->mapTo(w->window(), w->rect().center()));
    };

    touch(Form1->SpeedButton10);
    QCOMPARE(Form1->screenState(), TForm1::ScreenState::SiteView);
    // For a local file the engine view is not there immediately after the touch, so wait for it
    // before using the pointer.
    QTRY_VERIFY(Form1->SiteBrowser->browserView());
    QWebEngineView *view = Form1->SiteBrowser->browserView()->view();
    QTRY_COMPARE_WITH_TIMEOUT(view->page()->title(), QStringLiteral("Site"), 10000);
    // Qt WebEngine takes mouse input in an inner widget, reachable as the view's focus proxy; the
    // clicks on the page have to go there.
    QWidget *surface = view->focusProxy();
    QVERIFY(surface);
    // The title arrives before the page takes input; on a busy machine a first touch can
    // fall on a page not yet laid out, so touch again (once a second) until it answers.
    QElapsedTimer sinceTouch;
    const auto touchedPage = [&] {
        if (view->page()->title() == QStringLiteral("touched"))
            return true;
        // The timer is invalid until first started, so the first poll touches at once; later polls
        // touch again only when a second has passed since the last touch.
        if (!sinceTouch.isValid() || sinceTouch.hasExpired(1000)) {
            QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
            sinceTouch.start();
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(touchedPage(), 20000);
    // A picker must leave neither a modal window, which would block the kiosk's buttons, nor a
    // dialog below the view.
    QCOMPARE(QGuiApplication::modalWindow(), nullptr);
    QVERIFY(view->findChildren<QDialog *>().isEmpty());

    // "ЗАКРЫТЬ", a section button and Ctrl+F3 all still answer.
    touch(Form1->Button26);
    QCOMPARE(Form1->screenState(), TForm1::ScreenState::Normal);
    touch(Form1->Raspisanie3);
    // The list grows through the rest of the test: the schedule here, then Form4, then the
    // password dialog.
    QCOMPARE(m_dialogs.shown, QList<QDialog *>({ MyRaspisanie }));
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(screen, Qt::Key_F3, Qt::ControlModifier);
    QCOMPARE(m_dialogs.shown, QList<QDialog *>({ MyRaspisanie, Form4 }));

    // A window manager's close request, taking the window system's way (which a window
    // blocked by a modal one drops), reaches the exit dialog.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the close request needs an X server (run under xvfb-run)");
    QVERIFY(sendCloseRequest(Form1->winId()));
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.shown,
                              QList<QDialog *>({ MyRaspisanie, Form4, PasswordDlg }), 5000);
    QVERIFY(Form1->isVisible());
}

// The site view is a separate window, so Ctrl+F3 pressed there goes to the browser and must not
// open Form4, in contrast to the same keys on the main screen.
void MainScreenTest::ctrlF3IgnoredWhileBrowserHasFocus()
{
    QVERIFY(startWith("[site]\r\nsite=about:blank\r\n"));
    Form1->showFullScreen();
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->SpeedButton10Click();
    QWidget *siteWindow = Form1->SiteBrowser->window();
    siteWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(siteWindow));
    // With about:blank there is no local file to look up first, so browserView() is used right
    // after opening, without the wait the picker test needs.
    Form1->SiteBrowser->browserView()->view()->setFocus();
    // The focus goes to a widget somewhere inside the view and not to the view itself, hence the
    // check by ancestor. It arrives only after the window has become active, so poll for it.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget()
                                 && Form1->SiteBrowser->isAncestorOf(QApplication::focusWidget()),
                             5000);
    QWidget *focus = QApplication::focusWidget();

    // Sent to the widget that really has the focus, as a key from the keyboard would be.
    QTest::keyClick(focus, Qt::Key_F3, Qt::ControlModifier);
    QVERIFY(m_dialogs.shown.isEmpty());
}

TABLO_BROWSER_TEST_MAIN(MainScreenTest)

#include "tst_mainscreen.moc"
