/*
 * Drives the calendar window and its page viewer as a kiosk visitor would, and checks what they
 * show, when they close and how they bear damaged files. A test writes dateini.ini into a
 * temporary program folder, opens the calendar, waits for its background reading to end, then
 * clicks or touches and compares texts, geometry and painted pixels. Time is faked: the clock and
 * the idle counter read members of the test object, so time-outs are checked by moving those
 * values and calling the timer handlers directly. Modal dialogs go through a replaceable object
 * whose onModal handler runs while the dialog counts as open. The date, the file and the idle
 * limit must therefore be set before the window is shown.
 */
#include "BrowserChrom.h"
#include "MyCalendar.h"
#include "Unit4.h"
#include "common/inistore.h"
#include "components/browserview.h"
#include "components/daygrid.h"
#include "components/dialogs.h"
#include "components/documentview.h"
#include "components/entrytile.h"
#include "kiosktestsupport.h"
#include "model/calendar.h"
#include "model/clock.h"
#include "model/filereader.h"
#include "model/idle.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "settingsCal.h"
#include "testsupport.h"
#include "windows.h"

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

// The shape of an event's text in the data file; %1 takes the visible words. The tile should show
// just those words, so tests compare the trimmed plain text with the argument alone.
const QString Html = QStringLiteral("<body> <p align=\"center\"> %1 </p> </body>");

// Bitwise CRC-32 in its reflected form, as PNG chunks need it: start with all ones, shift right,
// and invert at the end. A decoder that checks the sum would otherwise reject the header for a bad
// checksum before it looked at the size.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast to an unsigned byte matters where char is signed: a byte such as 0x89 would
        // otherwise widen to 0xFFFFFF89 and flip the upper 24 bits too.
        crc ^= quint8(byte);
        // The subtraction turns the lowest bit into a mask: 1 gives 0xFFFFFFFF, so the polynomial
        // is applied, and 0 gives 0, so the step is a plain shift. It needs no branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims the given size, with no picture data behind it.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // The chunk's type is kept together with its data because the PNG checksum covers both, but
    // not the length in front of them.
    QByteArray ihdr("IHDR");
    for (quint32 v : { width, height }) {
        // PNG numbers are stored with the highest byte first. A width of 30000 is 0x7530, so the
        // four passes append 00, 00, 75 and 30.
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.append(char((v >> shift) & 0xFF));
    }
    // The length is given explicitly because the literal holds zero bytes; without it the append
    // would stop at the first of them and the chunk would come out short.
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    const quint32 crc = crc32Of(ihdr);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The chunk length counts the data without its type: two 4-byte numbers and five single bytes
    // make 13, which is 0x0d. It must be changed together with the fields above.
    png.append("\x00\x00\x00\x0d", 4);
    png.append(ihdr);
    for (int shift = 24; shift >= 0; shift -= 8)
        png.append(char((crc >> shift) & 0xFF));
    return png;
}

} // namespace

// Qt Test runs the private slots in order of declaration, with init() and cleanup() around each
// test and around each row of a data-driven one. A slot ending in _data supplies the rows for the
// slot of the same name. The plain private methods are helpers and are not run as tests. Because a
// Q_OBJECT class is defined in a .cpp, its .moc has to be included at the end.
class CalendarViewerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutAt1280x1024();
    void opensOnTodayWithTheTileHidden();
    void entryShowsItsTile();
    void tilePlacementThursdayRow5();
    void tenSecondRule();
    void emptyEventIsColouredWithoutTile();
    void emptyCellHidesTileAndAddress();
    void cellColours();
    void stepping_data();
    void stepping();
    void todayFromAnotherMonth();
    void touchPressesGridAndTile();
    void idleClose();
    void idleCloseNotWhileThePageIsOpen();
    void browserSecondClosingIsHarmless();
    void browserOpensFreshEachTime();
    void pdfExtraPageIsPainted();
    void freshInstallationShowsPictures();
    void badDataFile_data();
    void badDataFile();
    void badEntries_data();
    void badEntries();
    void hungPictureLeavesTheTileWithoutIt();
    void tileTextLoadsNothing();
    void tileColoursFollowItsState();
    void ctrlF3GoesThroughTheGate();
    void pageViewerIsModalOverTheCalendar();

private:
    // With withLook the body follows a ready [ini] section, so it must begin with a section of its
    // own. Without it the caller has to supply the [ini] keys.
    void writeCalendar(const QString &body, bool withLook = true);
    void createViewer();
    void show();
    void clickCell(int row, int column);
    void clickDay(int day);
    QColor pixelOf(int row, int column) const;
    // Moves the fake clock without running a timer; a test calls the timer's handler afterwards to
    // let the window notice the new time.
    void setNow(const QDateTime &now) { m_now = now; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFormCalendar> m_viewer;
    std::unique_ptr<TFormBrowser> m_browser;
    // Records the dialogs that were shown and runs the onModal handler a test has set. It is
    // handed out by address, so cleanup() takes it back from Dialogs.
    RecordingDialogs m_dialogs;
    // What the program takes for the current time. The clock's source reads it at every call, so a
    // new value counts at once.
    QDateTime m_now;
    // Milliseconds since the last input, as the program sees them. Real clicks in a test do not
    // reset it; a test sets it by hand.
    quint32 m_idleMs = 0;
};

// Runs before every test and every data row, so that none of them inherits a date, an idle count
// or a page address from the one before.
void CalendarViewerTest::init()
{
    QVERIFY(startInFreshProgramFolder(m_dir, m_dialogs));
    runtimeSettings().SettingsFilePath = m_dir->filePath("vitrina.ini");
    // In seconds. The tests of the idle rule build on this 20: the page closes after 20 s and the
    // calendar after twice that, 40 s.
    runtimeSettings().IdleTimeout = 20;
    // 14 March 2027, a Sunday; March 2027 starts on a Monday.
    m_now = QDateTime(QDate(2027, 3, 14), QTime(10, 0, 0));
    // The source holds this object and reads the member later, rather than copying today's value;
    // that is what makes setNow() work after the window is open.
    Clock::setSource([this] { return m_now; });
    m_idleMs = 0;
    Idle::setMillisecondsSource([this] { return m_idleMs; });
    BrowserPageAddress.clear();
    // The screen's pointer in a corner, clear of where tiles appear: a tile shown under it
    // would take its hover colours while the tests wait for the file.
    QCursor::setPos(QPoint(0, 1023));
}

// Order counts here: the global pointers are cleared before the windows they point to are
// destroyed, and the dialogs object, clock and idle source stay in place until the windows are
// gone, in case closing code still asks for them.
void CalendarViewerTest::cleanup()
{
    FormCalendar = nullptr;
    FormBrowser = nullptr;
    m_viewer.reset();
    m_browser.reset();
    Dialogs::setInstance(nullptr);
    Clock::setSource({});
    Idle::setMillisecondsSource({});
}

// Writes the file in the Windows-1251 encoding with CRLF line ends. The default look gives the
// kinds of day distinct colours, green, blue and red, so a pixel tells which rule coloured a cell.
// Saturday=0 and Sunday=1 make Sunday the day off while Saturday stays plain.
void CalendarViewerTest::writeCalendar(const QString &body, bool withLook)
{
    const QString look = withLook ? QStringLiteral("[ini]\r\nfile=1\r\nevent=clGreen\r\n"
                                                   "holiday=clBlue\r\noutput=clRed\r\n"
                                                   "Saturday=0\r\nSunday=1\r\n")
                                  : QString();
    // A failed QVERIFY leaves just this helper: the failure is recorded, but the calling test goes
    // on with its next line. The same holds for the other helpers that check something.
    QVERIFY(writeBytes(m_dir->filePath("dateini.ini"), cp1251(look + body)));
}

// Builds both windows without showing them and publishes them through the program's global
// pointers. Tests call it directly when they need the windows' state before the opening, or the
// page viewer alone; otherwise show() does it.
void CalendarViewerTest::createViewer()
{
    m_browser = std::make_unique<TFormBrowser>();
    m_viewer = std::make_unique<TFormCalendar>();
    FormBrowser = m_browser.get();
    FormCalendar = m_viewer.get();
}

void CalendarViewerTest::show()
{
    // An existing window is used again, so a test may hide the calendar, rewrite the file and call
    // show() once more while its pointers to the window's children stay valid.
    if (!m_viewer)
        createViewer();
    m_viewer->show();
    QVERIFY(m_viewer->isVisible());
    // The file is read off the screen's thread: its entries and look follow the opening.
    QTRY_VERIFY_WITH_TIMEOUT(!m_viewer->isReadingFile(), 5000);
}

// Row 0 holds the weekday names and column 0 is Monday, so the first week of a month is row 1. The
// click goes through the grid's own mouse handling.
void CalendarViewerTest::clickCell(int row, int column)
{
    QTest::mouseClick(m_viewer->StringGrid1, Qt::LeftButton, {},
                      m_viewer->StringGrid1->cellRect(row, column).center());
}

// Asks the window where the day lies in the month now shown, so it follows the stepping buttons.
// The point carries the column in x and the row in y, hence the swapped order of the arguments.
void CalendarViewerTest::clickDay(int day)
{
    const QPoint cell = m_viewer->ShownMonth.cellOfDay(day);
    clickCell(cell.y(), cell.x());
}

// The colour at the top right corner of a cell, clear of its number.
QColor CalendarViewerTest::pixelOf(int row, int column) const
{
    // Grabbing repaints the grid, so colour changes not yet on the screen are seen too. The cell's
    // coordinates are used as image coordinates, which needs a scale of one image pixel per widget
    // pixel.
    const QImage image = m_viewer->StringGrid1->grab().toImage();
    const QRect cell = m_viewer->StringGrid1->cellRect(row, column);
    return image.pixelColor(cell.right() - 3, cell.top() + 1);
}

void CalendarViewerTest::layoutAt1280x1024()
{
    writeCalendar(QString());
    show();
    TFormCalendar &v = *m_viewer;
    QCOMPARE(v.geometry(), QRect(0, 0, 1280, 1024));
    QCOMPARE(v.SpeedButton2->geometry(), QRect(5, 5, 250, 80));
    // The heading fills what the three buttons leave: it starts at 5 + 250 = 255 and is 1280 - 765
    // = 515 wide, so it ends at 770, where the next button begins (1280 - 510).
    QCOMPARE(v.StaticText1->geometry(), QRect(255, 5, 1280 - 765, 80));
    QCOMPARE(v.SpeedButton1->geometry(), QRect(1280 - 510, 5, 250, 80));
    QCOMPARE(v.SpeedButton3->geometry(), QRect(1280 - 255, 5, 250, 80));
    QCOMPARE(v.SpeedButton3->text(), QStringLiteral("Закрыть"));
    // The grid ends at 90 + 859 = 949, five pixels above the bottom line's start at 1024 - 70 =
    // 954.
    QCOMPARE(v.StringGrid1->geometry(), QRect(5, 90, 1270, 859));
    QCOMPARE(v.StringGrid1->columnWidth(), 177);
    QCOMPARE(v.StringGrid1->rowHeight(), 118);
    // Rows and columns count from 0, so this is the second of each. It starts four pixels past one
    // full cell: 177 + 4 = 181 across and 118 + 4 = 122 down.
    QCOMPARE(v.StringGrid1->cellRect(1, 1), QRect(181, 122, 177, 118));
    QCOMPARE(v.StaticText2->geometry(), QRect(5, 1024 - 70, 1270, 70));
    QCOMPARE(v.AdvMetroTile1->size(), QSize(330, 200));
    QVERIFY(v.StaticText1->font().pixelSize() <= 60);
    // The font size has an upper limit but no fixed value, since it depends on the month's name;
    // the text itself must still fit the label's width.
    QVERIFY(QFontMetrics(v.StaticText1->font()).horizontalAdvance(v.StaticText1->text())
            <= v.StaticText1->width());
    QCOMPARE(v.StringGrid1->font().pixelSize(), 27);
}

void CalendarViewerTest::opensOnTodayWithTheTileHidden()
{
    writeCalendar(QString());
    show();
    TFormCalendar &v = *m_viewer;
    // The spaces are part of the expected text: there are four after this month's name, while the
    // headings for February and April have one.
    QCOMPARE(v.StaticText1->text(), QStringLiteral("Март    2027 года."));
    QCOMPARE(v.SpeedButton2->text(), QStringLiteral("Февраль"));
    QCOMPARE(v.SpeedButton1->text(), QStringLiteral("Апрель"));
    QCOMPARE(v.StaticText2->text(), QStringLiteral("Сегодня: 14.03.2027 года."));
    QCOMPARE(v.StringGrid1->text(0, 0), QStringLiteral("Пн"));
    QCOMPARE(v.StringGrid1->text(0, 6), QStringLiteral("Вс"));
    QCOMPARE(v.StringGrid1->text(1, 0), QStringLiteral("1"));
    // The 14th: Sunday of row 2.
    QCOMPARE(v.StringGrid1->selectedRow(), 2);
    QCOMPARE(v.StringGrid1->selectedColumn(), 6);
    QVERIFY(!v.AdvMetroTile1->isVisible());
    // The idle timer runs from the opening on, while the tile's timer waits until a tile is shown.
    QVERIFY(v.Timer2->isActive());
    QVERIFY(!v.Timer1->isActive());
}

void CalendarViewerTest::entryShowsItsTile()
{
    QVERIFY(writeBytes(m_dir->filePath("pic.png"), QByteArray()));
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    QVERIFY(picture.save(m_dir->filePath("pic.png")));
    // The prepend puts the section and the "event=" key in front of the finished HTML. The page
    // file is never created here, because the test compares its address and does not open it.
    writeCalendar(Html.arg("Концерт").prepend(QStringLiteral("[10.3.2027]\r\neventday=1\r\nevent="))
                  + QStringLiteral("\r\nimage=%1\r\nfile=%2\r\n")
                        .arg(m_dir->filePath("pic.png"), m_dir->filePath("page.html")));
    show();
    clickDay(10);
    TFormCalendar &v = *m_viewer;
    QVERIFY(v.AdvMetroTile1->isVisible());
    QCOMPARE(v.AdvMetroTile1->plainText().trimmed(), QStringLiteral("Концерт"));
    // The picture is decoded off the screen's thread and follows the tile.
    QTRY_VERIFY_WITH_TIMEOUT(v.AdvMetroTile1->hasPicture(), 5000);
    QCOMPARE(BrowserPageAddress, m_dir->filePath("page.html"));
    QVERIFY(v.Timer1->isActive());
    // Wednesday of row 2: right of the cell and below it.
    const QRect cell = v.StringGrid1->cellRect(2, 2).translated(v.StringGrid1->pos());
    // QRect::right() and bottom() name the last pixel inside, so + 1 gives the cell's outer edge;
    // the 4 is the gap between cell and tile.
    QCOMPARE(v.AdvMetroTile1->pos(), QPoint(cell.right() + 1 + 4, cell.bottom() + 1 + 4));
    // The picture is the tile's background: its red shows at the corner.
    const QImage tile = v.AdvMetroTile1->grab().toImage();
    const QColor corner = tile.pixelColor(8, 8);
    QVERIFY2(corner.red() > 150 && corner.green() < 90, qPrintable(corner.name()));
}

void CalendarViewerTest::tilePlacementThursdayRow5()
{
    // April 2027 starts on a Thursday: the 29th is the Thursday of row 5.
    writeCalendar(QStringLiteral("[29.4.2027]\r\nevent=") + Html.arg("Выпускной") + "\r\n");
    show();
    // The window opens on March, so one step forward is needed before the entry's cell exists.
    QTest::mouseClick(m_viewer->SpeedButton1, Qt::LeftButton);
    QCOMPARE(m_viewer->StringGrid1->text(5, 3), QStringLiteral("29"));
    clickCell(5, 3);
    const QRect cell =
        m_viewer->StringGrid1->cellRect(5, 3).translated(m_viewer->StringGrid1->pos());
    const QRect tile = m_viewer->AdvMetroTile1->geometry();
    QVERIFY(m_viewer->AdvMetroTile1->isVisible());
    // A cell low and to the right gets its tile to the left and above. Here the tile touches the
    // cell's corner exactly, without the four-pixel gap used to the right and below.
    QCOMPARE(tile.right() + 1, cell.left());
    QCOMPARE(tile.bottom() + 1, cell.top());
}

// The tile's ten seconds count from the touch that made it appear. A touch on another entry
// changes its content but does not extend them; a new count begins when the tile has been hidden
// in between.
void CalendarViewerTest::tenSecondRule()
{
    writeCalendar(QStringLiteral("[3.3.2027]\r\nevent=") + Html.arg("Первое")
                  + QStringLiteral("\r\n[25.3.2027]\r\nevent=") + Html.arg("Второе")
                  + QStringLiteral("\r\nfile=/x/second.html\r\n"));
    show();
    TFormCalendar &v = *m_viewer;
    const QDateTime start = m_now;
    clickDay(3);
    QVERIFY(v.AdvMetroTile1->isVisible());
    setNow(start.addSecs(6));
    // The 25th lies in the week from the 22nd to the 28th, grid row 4. The first entry names no
    // page, so the address compared below can come from this touch alone.
    clickDay(25);
    QCOMPARE(v.AdvMetroTile1->plainText().trimmed(), QStringLiteral("Второе"));
    QCOMPARE(BrowserPageAddress, QStringLiteral("/x/second.html"));
    // Row 5 (the 25th, a Thursday) puts the tile above the cell.
    QCOMPARE(v.AdvMetroTile1->geometry().bottom() + 1,
             v.StringGrid1->pos().y() + v.StringGrid1->cellRect(4, 3).top());
    QVERIFY(v.Timer1->isActive());
    // 9.9 s after the first touch, but 3.9 s after the second. The tile stays here and goes at 10
    // s, which shows that the second touch did not restart the count.
    setNow(start.addMSecs(9900));
    v.Timer1Timer();
    QVERIFY(v.AdvMetroTile1->isVisible());
    setNow(start.addSecs(10));
    v.Timer1Timer();
    QVERIFY(!v.AdvMetroTile1->isVisible());
    QVERIFY(!v.Timer1->isActive());

    // A touch after the tile hid starts a fresh ten seconds.
    clickDay(3);
    // The fresh count began at start + 10 s, when the day was touched with the clock standing
    // there. So 19 is nine seconds in and 20 is the limit.
    setNow(start.addSecs(19));
    v.Timer1Timer();
    QVERIFY(v.AdvMetroTile1->isVisible());
    setNow(start.addSecs(20));
    v.Timer1Timer();
    QVERIFY(!v.AdvMetroTile1->isVisible());
}

void CalendarViewerTest::emptyEventIsColouredWithoutTile()
{
    // The first day has a text and a page, the second a kind of day and nothing else. Touching
    // them in this order shows that an entry without text takes away a tile that is already up.
    writeCalendar(QStringLiteral("[3.3.2027]\r\nevent=") + Html.arg("Первое")
                  + QStringLiteral("\r\nfile=/x/a.html\r\n[4.3.2027]\r\neventday=3\r\n"));
    show();
    clickDay(3);
    QVERIFY(m_viewer->AdvMetroTile1->isVisible());
    clickDay(4);
    QVERIFY(!m_viewer->AdvMetroTile1->isVisible());
    // The 4th is the Thursday of the first week. Its kind 3 takes the holiday colour, which the
    // test file sets to blue.
    const QColor c = pixelOf(1, 3);
    QVERIFY2(c.blue() > 200 && c.red() < 60 && c.green() < 60, qPrintable(c.name()));
}

void CalendarViewerTest::emptyCellHidesTileAndAddress()
{
    writeCalendar(QStringLiteral("[31.3.2027]\r\nevent=") + Html.arg("Конец")
                  + QStringLiteral("\r\nfile=/x/end.html\r\n"));
    show();
    clickDay(31);
    QVERIFY(m_viewer->AdvMetroTile1->isVisible());
    QCOMPARE(BrowserPageAddress, QStringLiteral("/x/end.html"));
    // Row 6 of March 2027 holds nothing after Wednesday the 31st.
    clickCell(5, 6);
    QCOMPARE(m_viewer->StringGrid1->text(5, 6), QString());
    // Another empty cell is touched while the tile is already hidden: the state must stay cleared,
    // with no timer running and no page address kept from the 31st.
    clickCell(5, 4);
    QVERIFY(!m_viewer->AdvMetroTile1->isVisible());
    QVERIFY(!m_viewer->Timer1->isActive());
    QVERIFY(BrowserPageAddress.isEmpty());
    // The tile opens nothing now.
    m_viewer->AdvMetroTile1Click();
    // Calling the tile's click handler directly skips the fact that a hidden tile cannot be
    // clicked; with an empty address it must show no dialog.
    QVERIFY(m_dialogs.shown.isEmpty());
}

void CalendarViewerTest::cellColours()
{
    // A holiday on a day-off Sunday shows the holiday colour; an unknown kind is black;
    // a leading zero is never an entry day; Saturdays stay plain while Saturday is 0.
    writeCalendar(QStringLiteral("[7.3.2027]\r\neventday=3\r\n[9.3.2027]\r\neventday=9\r\n"
                                 "[08.03.2027]\r\neventday=3\r\n[10.3.2027]\r\neventday=2\r\n"));
    show();
    // Move the selection off the cells that are looked at.
    clickCell(3, 2);
    // Compares channel by channel with a tolerance below 40, so shading or smoothing in the
    // painted cell does not fail the test while blue, red and black stay apart.
    auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
            && qAbs(a.blue() - b.blue()) < 40;
    };
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    QVERIFY2(near(pixelOf(1, 6), blue), qPrintable(pixelOf(1, 6).name())); // 7th, Sunday
    QVERIFY2(near(pixelOf(2, 6), red), qPrintable(pixelOf(2, 6).name())); // 14th, Sunday
    QVERIFY2(near(pixelOf(2, 1), Qt::black), qPrintable(pixelOf(2, 1).name())); // 9th
    QVERIFY2(near(pixelOf(2, 2), red), qPrintable(pixelOf(2, 2).name())); // 10th, day off
    // The section for this day is written 08.03.2027, but entries are looked up as 8.3.2027, so
    // the cell keeps its light background instead of the holiday blue.
    const QColor monday8 = pixelOf(2, 0);
    QVERIFY2(monday8.red() > 200 && monday8.green() > 200 && monday8.blue() > 200,
             qPrintable(monday8.name()));
    const QColor saturday = pixelOf(2, 5);
    QVERIFY2(saturday.red() > 200 && saturday.green() > 200, qPrintable(saturday.name()));

    // The editors' colours apply at the next paint.
    m_viewer->setDayCellColours(0x008000, 0x00FFFF, 0x008000);
    // The colour numbers hold blue, green and red from the highest byte down. 0x00FFFF is
    // therefore green 255 and red 255, the yellow expected on the Sunday without an entry, and
    // 0x008000 is green 128 for the holiday.
    QVERIFY2(near(pixelOf(1, 6), QColor(0, 128, 0)), qPrintable(pixelOf(1, 6).name()));
    QVERIFY2(near(pixelOf(2, 6), QColor(255, 255, 0)), qPrintable(pixelOf(2, 6).name()));
}

// The rows cover the turn of the year in both directions and a step within one year. At the turn
// the year in the heading must change, and the names on the buttons must wrap between December and
// January.
void CalendarViewerTest::stepping_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("firstCell");
    QTest::newRow("next from December") << QDate(2026, 12, 14) << true << "Январь 2027 года."
                                        << "Декабрь"
                                        << "Февраль"
                                        << "";
    QTest::newRow("previous from January") << QDate(2027, 1, 20) << false << "Декабрь 2026 года."
                                           << "Ноябрь"
                                           << "Январь"
                                           << "";
    QTest::newRow("next from March") << QDate(2027, 3, 14) << true << "Апрель 2027 года."
                                     << "Март"
                                     << "Май"
                                     << "";
}

void CalendarViewerTest::stepping()
{
    QFETCH(QDate, today);
    QFETCH(bool, forward);
    QFETCH(QString, header);
    QFETCH(QString, previous);
    QFETCH(QString, next);
    setNow(QDateTime(today, QTime(12, 0)));
    // The entry's section is named with the program's own key function, so it matches the look-up
    // for whatever date the row gives.
    writeCalendar(QStringLiteral("[%1]\r\nevent=").arg(Calendar::dateKey(today))
                  + Html.arg("Сегодня"));
    show();
    clickDay(today.day());
    QVERIFY(m_viewer->AdvMetroTile1->isVisible());
    const int row = m_viewer->StringGrid1->selectedRow();
    const int column = m_viewer->StringGrid1->selectedColumn();
    // Taken with a tile open and its timer running, so the step also has to close the one and stop
    // the other.
    QTest::mouseClick(forward ? m_viewer->SpeedButton1 : m_viewer->SpeedButton2, Qt::LeftButton);
    QCOMPARE(m_viewer->StaticText1->text(), header);
    QCOMPARE(m_viewer->SpeedButton2->text(), previous);
    QCOMPARE(m_viewer->SpeedButton1->text(), next);
    QVERIFY(!m_viewer->AdvMetroTile1->isVisible());
    QVERIFY(!m_viewer->Timer1->isActive());
    // The selection keeps its place in the grid.
    QCOMPARE(m_viewer->StringGrid1->selectedRow(), row);
    QCOMPARE(m_viewer->StringGrid1->selectedColumn(), column);
    // Counted from the first of the month, so a short neighbouring month cannot clip the day. For
    // 14 December 2026 this gives 1 January 2027, a Friday: day 5 of the week, column 4.
    const QDate first = forward ? QDate(today.year(), today.month(), 1).addMonths(1)
                                : QDate(today.year(), today.month(), 1).addMonths(-1);
    const QPoint cell = m_viewer->ShownMonth.cellOfDay(1);
    QCOMPARE(cell.x(), first.dayOfWeek() - 1);
    QCOMPARE(m_viewer->StringGrid1->text(cell.y(), cell.x()), QStringLiteral("1"));
}

void CalendarViewerTest::todayFromAnotherMonth()
{
    // February has no 30th, so this date shows that the way back to today finds the right cell
    // instead of relying on the place kept while stepping.
    setNow(QDateTime(QDate(2027, 3, 30), QTime(12, 0)));
    writeCalendar(QString());
    show();
    QTest::mouseClick(m_viewer->SpeedButton2, Qt::LeftButton);
    QCOMPARE(m_viewer->StaticText1->text(), QStringLiteral("Февраль 2027 года."));
    QTest::mouseClick(m_viewer->StaticText2, Qt::LeftButton);
    QCOMPARE(m_viewer->StaticText1->text(), QStringLiteral("Март    2027 года."));
    QCOMPARE(m_viewer->SpeedButton1->text(), QStringLiteral("Апрель"));
    QCOMPARE(m_viewer->SpeedButton2->text(), QStringLiteral("Февраль"));
    const int row = m_viewer->StringGrid1->selectedRow();
    const int column = m_viewer->StringGrid1->selectedColumn();
    QCOMPARE(m_viewer->StringGrid1->text(row, column), QStringLiteral("30"));
    // March 2027 starts on a Monday, so the 29th opens row 5 and the 30th is its Tuesday, column
    // 1.
    QCOMPARE(row, 5);
    QCOMPARE(column, 1);
}

void CalendarViewerTest::touchPressesGridAndTile()
{
    writeCalendar(QStringLiteral("[10.3.2027]\r\nevent=") + Html.arg("Касание")
                  + QStringLiteral("\r\nfile=%1\r\n").arg(m_dir->filePath("page.html")));
    QVERIFY(writeBytes(m_dir->filePath("page.html"), "<html><body>x</body></html>"));
    show();
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    QPointingDevice *touch = QTest::createTouchDevice();
    const QPoint cell = m_viewer->StringGrid1->cellRect(2, 2).center();
    // A touch sequence is sent when the temporary object is destroyed at the end of the statement.
    // Press and release are therefore two statements and arrive as two events.
    QTest::touchEvent(m_viewer->StringGrid1, touch).press(0, cell);
    QTest::touchEvent(m_viewer->StringGrid1, touch).release(0, cell);
    QTRY_VERIFY_WITH_TIMEOUT(m_viewer->AdvMetroTile1->isVisible(), 2000);
    // Set from inside the dialog handler, which runs while the page viewer is being shown.
    // Comparing the pointer makes sure that it is this dialog and no other.
    bool opened = false;
    m_dialogs.onModal = [&](QDialog *dialog) {
        opened = dialog == m_browser.get();
        return int(QDialog::Rejected);
    };
    const QPoint centre = m_viewer->AdvMetroTile1->rect().center();
    QTest::touchEvent(m_viewer->AdvMetroTile1, touch).press(0, centre);
    QTest::touchEvent(m_viewer->AdvMetroTile1, touch).release(0, centre);
    QTRY_VERIFY_WITH_TIMEOUT(opened, 2000);
}

void CalendarViewerTest::idleClose()
{
    writeCalendar(QString());
    show();
    // One millisecond short of twice the 20 s time-out. The limit itself already closes the
    // window, as the next step at 40000 shows.
    m_idleMs = 39999;
    m_viewer->Timer2Timer();
    QVERIFY(m_viewer->isVisible());
    m_idleMs = 40000;
    m_viewer->Timer2Timer();
    QVERIFY(!m_viewer->isVisible());
    QVERIFY(!m_viewer->Timer2->isActive());

    // Twice a longer page time-out.
    runtimeSettings().IdleTimeout = 45;
    show();
    m_idleMs = 89000;
    m_viewer->Timer2Timer();
    QVERIFY(m_viewer->isVisible());
    m_idleMs = 90000;
    m_viewer->Timer2Timer();
    QVERIFY(!m_viewer->isVisible());
}

void CalendarViewerTest::idleCloseNotWhileThePageIsOpen()
{
    QVERIFY(writeBytes(m_dir->filePath("page.html"), "<html><body>x</body></html>"));
    writeCalendar(QStringLiteral("[10.3.2027]\r\nevent=") + Html.arg("Страница")
                  + QStringLiteral("\r\nfile=%1\r\n").arg(m_dir->filePath("page.html")));
    show();
    clickDay(10);
    // The handler stores its findings for checking after the click, because Qt Test's macros leave
    // with a bare return and cannot be used in a lambda that returns an int.
    bool stoppedWhileOpen = false;
    bool viewerStayed = false;
    bool browserClosedItself = false;
    m_dialogs.onModal = [&](QDialog *dialog) {
        if (dialog != m_browser.get())
            return int(QDialog::Rejected);
        // Two things must hold while the page is open: the calendar's idle timer stands still, and
        // the page view exists.
        stoppedWhileOpen = !m_viewer->Timer2->isActive() && m_browser->Chromium1;
        // Past the calendar's 40 s, but its idle timer does not run under the page.
        m_idleMs = 19000;
        m_browser->Timer1Timer();
        viewerStayed = m_browser->isVisible() && m_viewer->isVisible();
        // The page viewer's own limit is the plain 20 s. Its handler closes the window and stops
        // its timer while the calendar stays open underneath.
        m_idleMs = 20000;
        m_browser->Timer1Timer();
        browserClosedItself = !m_browser->isVisible() && !m_browser->Timer1->isActive();
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(m_viewer->AdvMetroTile1, Qt::LeftButton);
    QCOMPARE(m_dialogs.shown.size(), 1);
    QVERIFY(stoppedWhileOpen);
    QVERIFY(viewerStayed);
    QVERIFY(browserClosedItself);
    // Closing also drops the page view, so a page does not go on running behind the calendar.
    QVERIFY(!m_browser->Chromium1);
    // Back on the calendar its idle timer runs again and closes it in its turn.
    QVERIFY(m_viewer->isVisible());
    QVERIFY(m_viewer->Timer2->isActive());
    m_idleMs = 40000;
    m_viewer->Timer2Timer();
    QVERIFY(!m_viewer->isVisible());
}

// After the close button the page viewer's idle timer is still running, so it can fire once more
// when both windows are already closed. That late tick restarts the calendar's timer, and the test
// follows the chain until both timers are stopped.
void CalendarViewerTest::browserSecondClosingIsHarmless()
{
    QVERIFY(writeBytes(m_dir->filePath("page.html"), "<html><body>x</body></html>"));
    writeCalendar(QStringLiteral("[10.3.2027]\r\nevent=") + Html.arg("Страница")
                  + QStringLiteral("\r\nfile=%1\r\n").arg(m_dir->filePath("page.html")));
    show();
    clickDay(10);
    QCOMPARE(m_browser->SpeedButton1->text(), QStringLiteral("Закрыть"));
    m_dialogs.onModal = [&](QDialog *dialog) {
        if (dialog == m_browser.get()) {
            // The inner lambda returns nothing, so the comparison macros may be used in it. A
            // failure leaves the inner lambda alone, and the click below still closes the page.
            [&] {
                QCOMPARE(m_browser->SpeedButton1->geometry(), QRect(0, 0, 1280, 90));
                QCOMPARE(m_browser->SpeedButton1->font().pixelSize(), 40);
                QVERIFY(m_browser->Chromium1);
                // The bar is 90 high, followed by a gap of 5, so the page starts at 95 and fills
                // the remaining 1024 - 95 = 929 pixels.
                QCOMPARE(m_browser->Chromium1->geometry(), QRect(0, 95, 1280, 1024 - 95));
                // Black in the gap between the bar and the page.
                const QImage gap = m_browser->grab(QRect(0, 90, 1280, 5)).toImage();
                QCOMPARE(gap.pixelColor(640, 2), QColor(Qt::black));
            }();
            QTest::mouseClick(m_browser->SpeedButton1, Qt::LeftButton);
        }
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(m_viewer->AdvMetroTile1, Qt::LeftButton);
    QVERIFY(!m_browser->isVisible());
    QVERIFY(!m_browser->Chromium1);
    QVERIFY(m_viewer->Timer2->isActive());
    // "Закрыть" leaves the idle rule running; the visitor leaves the calendar too.
    QVERIFY(m_browser->Timer1->isActive());
    QTest::mouseClick(m_viewer->SpeedButton3, Qt::LeftButton);
    QVERIFY(!m_viewer->isVisible());
    QVERIFY(!m_viewer->Timer2->isActive());
    // The second closing restarts the calendar's idle timer, which then only stops itself.
    m_idleMs = 20000;
    m_browser->Timer1Timer();
    QVERIFY(!m_browser->Timer1->isActive());
    QVERIFY(m_viewer->Timer2->isActive());
    QVERIFY(!m_browser->Chromium1);
    // The calendar is hidden, but its restarted timer still needs one tick past 40 s to stop
    // itself; that tick must not bring a window back.
    m_idleMs = 40000;
    m_viewer->Timer2Timer();
    QVERIFY(!m_viewer->Timer2->isActive());
    QVERIFY(!m_viewer->isVisible());
    QVERIFY(!m_browser->isVisible());
    // And the calendar opens as before.
    m_idleMs = 0;
    // The idle count was set back to 0 first: left at 40000, it would already meet the calendar's
    // limit and the next tick would close the window just opened.
    show();
    QVERIFY(m_viewer->Timer2->isActive());
}

// The page view is destroyed when the window hides and made anew when it shows. A visitor
// therefore cannot go back to pages that the one before had opened.
void CalendarViewerTest::browserOpensFreshEachTime()
{
    QVERIFY(writeBytes(m_dir->filePath("a.html"),
                       "<html><body><a id=l href='b.html'>b</a></body></html>"));
    QVERIFY(writeBytes(m_dir->filePath("b.html"), "<html><body>b</body></html>"));
    createViewer();
    BrowserPageAddress = m_dir->filePath("a.html");
    m_browser->show();
    QVERIFY(m_browser->Chromium1);
    // The spy is attached after show(), which is early enough because the end of a load is
    // reported through the event loop, and that runs next in the waiting macro.
    QSignalSpy loaded(m_browser->Chromium1.data(), &DocumentView::loadFinished);
    QTRY_VERIFY_WITH_TIMEOUT(loaded.size() >= 1, 15000);
    m_browser->Chromium1->load(m_dir->filePath("b.html"));
    // Waits for two history entries, so the first view really has something to go back to; without
    // them the single entry found after reopening would prove little.
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->Chromium1->browserView()->view()->history()->count() == 2,
                             15000);
    m_browser->hide();
    QVERIFY(!m_browser->Chromium1);

    BrowserPageAddress = m_dir->filePath("b.html");
    m_browser->show();
    QVERIFY(m_browser->Chromium1);
    QSignalSpy again(m_browser->Chromium1.data(), &DocumentView::loadFinished);
    QTRY_VERIFY_WITH_TIMEOUT(again.size() >= 1, 15000);
    QVERIFY(m_browser->Chromium1->url().toLocalFile().endsWith("b.html"));
    QCOMPARE(m_browser->Chromium1->browserView()->view()->history()->count(), 1);
    QVERIFY(!m_browser->Chromium1->browserView()->view()->history()->canGoBack());
    m_browser->hide();
}

// Opens the page viewer alone, without showing the calendar; the address in the global variable is
// all it needs.
void CalendarViewerTest::pdfExtraPageIsPainted()
{
    const QString pdf = QStringLiteral(TABLO_TEST_DATA "/../../demo/calendar/program.pdf");
    QVERIFY(QFile::exists(pdf));
    createViewer();
    // The path is joined from a build-time folder and two steps upwards; cleaning folds those
    // steps away before the viewer gets it.
    BrowserPageAddress = QDir::cleanPath(pdf);
    m_browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_browser.get()));
    QVERIFY(m_browser->Chromium1);
    // A PDF is shown by the native page view, never by the browser's viewer.
    QVERIFY(m_browser->Chromium1->pdfView());
    QVERIFY(!m_browser->Chromium1->browserView());
    // The page paints after its load: look until a good part of the view is white paper.
    const auto painted = [this] {
        // The lambda is called again and again while events are processed, so the view is looked
        // up each time and its absence counts as not painted yet.
        if (!m_browser->Chromium1)
            return false;
        const QImage picture = m_browser->Chromium1->grab().toImage();
        int paper = 0;
        int all = 0;
        // Every eighth pixel in both directions is enough: a view of 1280 x 929 gives 160 x 117 =
        // 18720 samples, of which more than a tenth, over 1872, must be nearly white. A view that
        // is still dark or grey does not pass.
        for (int y = 0; y < picture.height(); y += 8) {
            for (int x = 0; x < picture.width(); x += 8) {
                const QColor c = picture.pixelColor(x, y);
                ++all;
                paper += c.red() > 240 && c.green() > 240 && c.blue() > 240 ? 1 : 0;
            }
        }
        return all > 0 && paper * 10 > all;
    };
    QTRY_VERIFY_WITH_TIMEOUT(painted(), 10000);
    m_browser->hide();
}

void CalendarViewerTest::freshInstallationShowsPictures()
{
    // A fresh program folder with the pictures the build makes: the default content is
    // written when the window is created, and the 2017 holidays carry their pictures.
    const QDir images(QStringLiteral(TABLO_IMAGE_DIR));
    QVERIFY(QDir(m_dir->path()).mkdir("image"));
    for (const QString &name : images.entryList(QDir::Files))
        QVERIFY(QFile::copy(images.filePath(name), m_dir->filePath("image/" + name)));
    QVERIFY(QFile::exists(m_dir->filePath("image/8 марта.jpg")));
    QVERIFY(QFile::exists(m_dir->filePath("image/event.png")));
    // Set before the window is created, since it opens on the current month and the entry looked
    // for is in March 2017.
    setNow(QDateTime(QDate(2017, 3, 1), QTime(9, 0)));
    createViewer();
    // Read before the window is shown: the default file must already be complete when the
    // constructor returns. The helper writeCalendar() is left out on purpose, as it would put a
    // file there first.
    const IniSnapshot file(m_dir->filePath("dateini.ini"));
    QCOMPARE(file.readInteger("ini", "file", 0), 1);
    show();
    clickDay(8);
    QVERIFY(m_viewer->AdvMetroTile1->isVisible());
    QCOMPARE(m_viewer->AdvMetroTile1->plainText().trimmed(), QStringLiteral("8 Марта"));
    QTRY_VERIFY_WITH_TIMEOUT(m_viewer->AdvMetroTile1->hasPicture(), 5000);
    // The default look: holidays in red.
    clickCell(5, 0);
    // 8 March 2017 is the Wednesday of row 2. The selection was first moved to the Monday of row
    // 5, so the pixel shows the day's own colour.
    const QColor c = pixelOf(2, 2);
    QVERIFY2(c.red() > 200 && c.green() < 60 && c.blue() < 60, qPrintable(c.name()));
}

// Each row names a state of the data file that badDataFile() then sets up. The window has to open,
// step and close in all of them, and a readable entry must survive in the read-only one.
void CalendarViewerTest::badDataFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("binary garbage") << "garbage";
    QTest::newRow("empty") << "empty";
    QTest::newRow("100 MB") << "huge";
    QTest::newRow("read-only") << "readonly";
    QTest::newRow("a FIFO in its place") << "fifo";
}

void CalendarViewerTest::badDataFile()
{
    QFETCH(QString, kind);
    const QString path = m_dir->filePath("dateini.ini");
    if (kind == "garbage") {
        // Made by a formula, so the bytes are the same in each run. The factor is odd, so 256
        // steps pass through every byte value once, beginning with 13 and 252; in 8192 bytes every
        // value, zero included, occurs 32 times.
        QByteArray bytes;
        for (int i = 0; i < 8192; ++i)
            bytes.append(char((i * 7919 + 13) % 256));
        QVERIFY(writeBytes(path, bytes));
    } else if (kind == "empty") {
        QVERIFY(writeBytes(path, QByteArray()));
    } else if (kind == "huge") {
        // Growing an empty file gives the size without writing 100 MB from the test; the contents
        // read as zeros.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(100LL * 1024 * 1024));
    } else if (kind == "readonly") {
        // The file is written first and loses its write permission afterwards; in the other order
        // the helper could not fill it.
        writeCalendar(QStringLiteral("[5.3.2027]\r\nevent=") + Html.arg("Только чтение"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    } else {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }
    // The helper waits at most 5 s for the reading to end, so this line also checks that the FIFO,
    // which has no writer, does not hold the window up.
    show();
    QCOMPARE(m_viewer->StaticText1->text(), QStringLiteral("Март    2027 года."));
    clickDay(5);
    // The read-only file is the one kind that contains an entry for the 5th, so it alone may show
    // a tile.
    QCOMPARE(m_viewer->AdvMetroTile1->isVisible(), kind == "readonly");
    // Still answering: steps and closes.
    QTest::mouseClick(m_viewer->SpeedButton1, Qt::LeftButton);
    QCOMPARE(m_viewer->StaticText1->text(), QStringLiteral("Апрель 2027 года."));
    QTest::mouseClick(m_viewer->SpeedButton3, Qt::LeftButton);
    QVERIFY(!m_viewer->isVisible());
}

// Each row damages one part of an entry and names the text that the tile must show all the same.
// For the picture, "missing" means that no file is written at the path the entry names; an empty
// file column means that the entry has no page.
void CalendarViewerTest::badEntries_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shownText");
    QTest::newRow("missing picture") << "missing" << Html.arg("Нет картинки") << ""
                                     << "Нет картинки";
    QTest::newRow("0-byte picture") << "empty" << Html.arg("Пусто") << ""
                                    << "Пусто";
    QTest::newRow("truncated picture") << "truncated" << Html.arg("Обрезано") << ""
                                       << "Обрезано";
    QTest::newRow("30000 x 30000 PNG") << "huge" << Html.arg("Огромная") << ""
                                       << "Огромная";
    // Only what a tile can ever show is laid out, so that the touch does not stall.
    QTest::newRow("100,000 characters") << "missing" << QString(100000, QChar(u'ж')) << ""
                                        << QString(3000, QChar(u'ж')) + QStringLiteral("…");
    // The script element must vanish with its contents, neither run nor shown as text; the words
    // after it remain.
    QTest::newRow("script") << "missing"
                            << "<script>document.write('x')</script>Текст"
                            << ""
                            << "Текст";
    QTest::newRow("extra page is a folder") << "missing" << Html.arg("Папка") << "folder"
                                            << "Папка";
    QTest::newRow("extra page is missing") << "missing" << Html.arg("Нет файла") << "missing"
                                           << "Нет файла";
}

void CalendarViewerTest::badEntries()
{
    QFETCH(QString, picture);
    QFETCH(QString, event);
    QFETCH(QString, file);
    QFETCH(QString, shownText);
    const QString picturePath = m_dir->filePath("p.png");
    if (picture == "empty") {
        QVERIFY(writeBytes(picturePath, QByteArray()));
    } else if (picture == "truncated") {
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(image.save(&buffer, "PNG"));
        // The first third keeps the PNG's start, so the file is recognised as a picture, and then
        // breaks off before the data is complete.
        QVERIFY(writeBytes(picturePath, bytes.left(bytes.size() / 3)));
    } else if (picture == "huge") {
        // The file is a few dozen bytes long, but at four bytes a pixel the claimed size would
        // need 3.6 billion bytes. The tile has to give up on it instead of allocating that.
        QVERIFY(writeBytes(picturePath, pngHeaderOnly(30000, 30000)));
    }
    // Stays empty for the rows about pictures and text, and the part that opens the page is then
    // skipped.
    QString filePath;
    if (file == "folder") {
        QVERIFY(QDir(m_dir->path()).mkdir("pages"));
        filePath = m_dir->filePath("pages");
    } else if (file == "missing") {
        filePath = m_dir->filePath("nothing.html");
    }
    writeCalendar(QStringLiteral("[5.3.2027]\r\nevent=%1\r\nimage=%2\r\nfile=%3\r\n")
                      .arg(event, picturePath, filePath));
    show();
    clickDay(5);
    QVERIFY(m_viewer->AdvMetroTile1->isVisible());
    // The decoding has answered, and left the tile without picture.
    QTRY_VERIFY_WITH_TIMEOUT(!m_viewer->isLoadingPicture(), 5000);
    // Checked after the wait above, because a tile also has no picture while the decoding is still
    // going on.
    QVERIFY(!m_viewer->AdvMetroTile1->hasPicture());
    QCOMPARE(m_viewer->AdvMetroTile1->plainText().trimmed(), shownText);
    m_viewer->AdvMetroTile1->grab(); // paints without trouble
    if (!filePath.isEmpty()) {
        bool opened = false;
        // The page viewer must open with a page view even for a folder or a file that does not
        // exist. The handler then closes it with its own button, so the calendar can be checked
        // afterwards.
        m_dialogs.onModal = [&](QDialog *dialog) {
            opened = dialog == m_browser.get() && m_browser->Chromium1;
            QTest::mouseClick(m_browser->SpeedButton1, Qt::LeftButton);
            return int(QDialog::Rejected);
        };
        QTest::mouseClick(m_viewer->AdvMetroTile1, Qt::LeftButton);
        QVERIFY(opened);
        QVERIFY(m_viewer->isVisible());
        QVERIFY(!m_browser->isVisible());
    }
}

void CalendarViewerTest::hungPictureLeavesTheTileWithoutIt()
{
    // A FIFO that nobody writes stands for a picture on a share that stopped answering:
    // opening it blocks until a writer comes.
    const QString stuck = m_dir->filePath("stuck.png");
    QVERIFY(::mkfifo(QFile::encodeName(stuck).constData(), 0600) == 0);
    writeCalendar(QStringLiteral("[10.3.2027]\r\nevent=") + Html.arg("Застряло")
                  + QStringLiteral("\r\nimage=%1\r\n").arg(stuck));
    show();
    FileReader &reader = FileReader::instance();
    // Lowered after show(), so the reading of the calendar file is not subject to the short limit.
    // The reader is shared by the whole program, which is why the guard below puts the bound back.
    reader.setBound(300);
    // A writer that comes and goes ends the stuck read, also when the test fails.
    auto release = qScopeGuard([&] {
        // Opening a FIFO for writing without blocking fails when nobody is reading it, so the
        // guard cannot hang. If the read is stuck, opening and closing give it an end of file.
        const int fd = ::open(QFile::encodeName(stuck).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        reader.setBound(0);
    });
    // Taken as the base for the later counts, since the shared reader may still be busy with
    // something from before.
    const int busyBefore = reader.busyCount();

    clickDay(10);
    // The tile is there at once, with its text; its picture is on its way.
    EntryTile *tile = m_viewer->AdvMetroTile1;
    QVERIFY(tile->isVisible());
    QCOMPARE(tile->plainText().trimmed(), QStringLiteral("Застряло"));
    // Asked straight after the click with no waiting in between, so the tile was shown without
    // waiting for the picture.
    QVERIFY(m_viewer->isLoadingPicture());
    QVERIFY(!tile->hasPicture());
    // Past the bound: the tile stays, without picture.
    QTRY_VERIFY_WITH_TIMEOUT(!m_viewer->isLoadingPicture(), 5000);
    QVERIFY(tile->isVisible());
    QVERIFY(!tile->hasPicture());
    // Touched again while the read is still stuck: joined, not a second thread.
    clickDay(10);
    QVERIFY(m_viewer->isLoadingPicture());
    QCOMPARE(reader.busyCount(), busyBefore + 1);
    // The read ends with nothing to decode: still no picture, and the thread is free.
    release.dismiss();
    const int fd = ::open(QFile::encodeName(stuck).constData(), O_WRONLY | O_NONBLOCK);
    // A valid descriptor also proves that the reading thread still had the FIFO open, for
    // otherwise this open would have failed.
    QVERIFY(fd >= 0);
    ::close(fd);
    reader.setBound(0);
    QTRY_COMPARE_WITH_TIMEOUT(reader.busyCount(), busyBefore, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_viewer->isLoadingPicture(), 5000);
    QVERIFY(tile->isVisible());
    QVERIFY(!tile->hasPicture());
}

// Uses a tile on its own, without calendar or file. The picture is 900 pixels tall, so the height
// of the laid-out text tells whether it was loaded: below 300 means no, above 800 means yes.
void CalendarViewerTest::tileTextLoadsNothing()
{
    // Neither a local picture nor one from the network reaches the tile's text.
    QImage tall(100, 900, QImage::Format_RGB32);
    tall.fill(Qt::red);
    QVERIFY(tall.save(m_dir->filePath("tall.png")));
    EntryTile tile;
    tile.resize(330, 200);
    tile.setText(QStringLiteral("<p>a<img src=\"%1\">b<img src=\"http://127.0.0.1:9/x.png\"></p>")
                     .arg(QUrl::fromLocalFile(m_dir->filePath("tall.png")).toString()));
    QVERIFY2(tile.textSize().height() < 300, qPrintable(QString::number(tile.textSize().height())));
    tile.grab();
    // A plain QTextDocument would have loaded the local one.
    QTextDocument plain;
    plain.setHtml(QStringLiteral("<p>a<img src=\"%1\">b</p>")
                      .arg(QUrl::fromLocalFile(m_dir->filePath("tall.png")).toString()));
    plain.setTextWidth(310);
    QVERIFY(plain.size().height() > 800);
}

void CalendarViewerTest::tileColoursFollowItsState()
{
    // The look of the file reaches the tile: border and text colours per state.
    writeCalendar(QStringLiteral("[10.3.2027]\r\nevent=") + Html.arg("Цвета"));
    // The old contents are read as an argument before the writing starts, so the file can be put
    // back under its own name with a second [ini] section added at its end.
    QVERIFY(writeBytes(m_dir->filePath("dateini.ini"),
                       readBytes(m_dir->filePath("dateini.ini"))
                           + "[ini]\r\nDownBorderColor=clRed\r\nTextColor=$00FF0000\r\n"
                             "fontsize=20\r\nfontname=Liberation Sans\r\n"));
    show();
    EntryTile *tile = m_viewer->AdvMetroTile1;
    // Keys of a second [ini] section are not read: the first section counts.
    QCOMPARE(tile->colours().downBorder, QColor(0, 0, 128));
    QCOMPARE(tile->colours().text, QColor(0, 0, 0));
    // Hidden so that the next show() is a new opening and reads the file again. The window is not
    // rebuilt, so the tile pointer stays valid.
    m_viewer->hide();

    // Without the ready look the file holds the entry alone, and the section put in front of it
    // becomes the first and only [ini].
    writeCalendar(QStringLiteral("[10.3.2027]\r\nevent=") + Html.arg("Цвета"), false);
    QVERIFY(writeBytes(m_dir->filePath("dateini.ini"),
                       "[ini]\r\nfile=1\r\nDownBorderColor=clRed\r\nDownColor=clYellow\r\n"
                       "TextColor=$00FF0000\r\nfontsize=20\r\n"
                           + readBytes(m_dir->filePath("dateini.ini"))));
    show();
    QCOMPARE(tile->colours().downBorder, QColor(255, 0, 0));
    // $00FF0000 has its highest colour byte in the blue place, so it means pure blue and not red.
    QCOMPARE(tile->colours().text, QColor(0, 0, 255));
    QCOMPARE(tile->font().pointSize(), 20);
    clickDay(10);
    QVERIFY(tile->isVisible());
    QCOMPARE(tile->state(), EntryTile::State::Normal);
    QSignalSpy clicked(tile, &EntryTile::clicked);
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center());
    QCOMPARE(tile->state(), EntryTile::State::Down);
    const QImage pressed = tile->grab().toImage();
    // One pixel in from the left edge and halfway down, which lies on the border; it must be
    // painted in the pressed state's border colour.
    QCOMPARE(pressed.pixelColor(1, tile->height() / 2), QColor(255, 0, 0));
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center());
    QCOMPARE(clicked.size(), 1);
    // Released outside: no click.
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center());
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(-20, -20));
    QCOMPARE(clicked.size(), 1);
}

// The key must not open the settings directly. It shows the gate dialog, which carries the
// settings window as its target.
void CalendarViewerTest::ctrlF3GoesThroughTheGate()
{
    writeCalendar(QString());
    show();
    TForm4 gate;
    TFormCalendarSetting settings;
    Form4 = &gate;
    FormCalendarSetting = &settings;
    QDialog *target = nullptr;
    m_dialogs.onModal = [&](QDialog *dialog) {
        // The target is read while the gate is open. Rejecting the gate must end the matter there,
        // so a single dialog is recorded.
        if (dialog == &gate)
            target = gate.Target;
        return int(QDialog::Rejected);
    };
    QTest::keyClick(m_viewer.get(), Qt::Key_F3, Qt::ControlModifier);
    // The two dialogs live on this function's stack, so the globals are cleared before the
    // comparisons, which may return early and would leave them pointing at destroyed objects.
    Form4 = nullptr;
    FormCalendarSetting = nullptr;
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(target, static_cast<QDialog *>(&settings));
    QVERIFY(m_viewer->isVisible());
}

// Shows dialogs truly modally (a nested event loop), running the handler from inside it.
class ExecDialogs : public RecordingDialogs
{
public:
    int execModal(QDialog *dialog) override
    {
        shown.append(dialog);
        // The handler is queued and not called, so it runs when exec() below has started its loop
        // and the dialog is really modal. Tied to the dialog, it is dropped if the dialog is
        // destroyed first. The handler's own return value is not used; the result is that of
        // exec().
        if (onModal)
            QTimer::singleShot(0, dialog, [this, dialog] { onModal(dialog); });
        return dialog->exec();
    }
};

void CalendarViewerTest::pageViewerIsModalOverTheCalendar()
{
    // The page is created with the window: a modal window that gets its first page child
    // while shown is made anew by Qt and loses its modality, leaving the calendar under it
    // as the modal window and "Закрыть" dead to real input.
    QVERIFY(writeBytes(m_dir->filePath("page.html"), "<html><body>x</body></html>"));
    writeCalendar(QStringLiteral("[10.3.2027]\r\nevent=") + Html.arg("Страница")
                  + QStringLiteral("\r\nfile=%1\r\n").arg(m_dir->filePath("page.html")));
    createViewer();
    // Takes the place of the recording object for this test alone. It is a local, so the other one
    // is put back before the checks that may leave the function.
    ExecDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    QWindow *modalUnderPage = nullptr;
    QWindow *pageWindow = nullptr;
    dialogs.onModal = [&](QDialog *dialog) {
        // The dialogs nest: the click on the tile starts the page viewer's own loop, which runs
        // the other branch and returns when that rejects. After that the calendar is closed as
        // well, which ends the outer showModal().
        if (dialog == m_viewer.get()) {
            (void)QTest::qWaitFor([this] { return !m_viewer->isReadingFile(); }, 5000);
            clickDay(10);
            QTest::mouseClick(m_viewer->AdvMetroTile1, Qt::LeftButton);
            m_viewer->reject();
        } else if (dialog == m_browser.get()) {
            // Both values are taken while the page is open, as there is no modal window left once
            // the loops have ended. They must be the same window; if the calendar's were found
            // here, the page would not get real input.
            modalUnderPage = QGuiApplication::modalWindow();
            pageWindow = m_browser->windowHandle();
            m_browser->reject();
        }
        return 0;
    };
    showModal(m_viewer.get());
    Dialogs::setInstance(&m_dialogs);
    QVERIFY(pageWindow);
    QCOMPARE(modalUnderPage, pageWindow);
    QVERIFY(!m_browser->isVisible());
    QVERIFY(!m_viewer->isVisible());
}

TABLO_BROWSER_TEST_MAIN(CalendarViewerTest)
#include "tst_calendarviewer.moc"
