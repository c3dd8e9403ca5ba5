/*
 * Exercises the calendar code from pure calculation up to changes in dateini.ini. The first tests
 * cover the month grid, date keys, captions, tile positions, colour values and plain text taken
 * from HTML, with no files involved. The later ones build a small ini file in a temporary folder,
 * run the reader, the default-content writer or the editor on it, and check the result mostly
 * through a reader opened afterwards from the same path, so that they judge what reached the disk.
 * Date keys such as "8.3.2027" tie the parts together, being at once what a grid cell yields and
 * the name of an entry's section.
 */
#include "common/inistore.h"
#include "model/calendar.h"
#include "model/calendarwriter.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Calendar;
using namespace TestSupport;

namespace {

// The grid's rows 1-6 as text, one string per row, "." for an empty cell.
QStringList rows(const MonthGrid &grid)
{
    QStringList list;
    // Row 0 of the grid holds the weekday names, so the days start at row 1. Six rows of seven
    // columns are 42 cells, whatever the length of the month.
    for (int r = 1; r <= 6; ++r) {
        QStringList cells;
        for (int c = 0; c < 7; ++c) {
            // A blank cell has to become a visible mark, or the joined string would not show in
            // which column the first day stands.
            const QString t = grid.cellText(r, c);
            cells.append(t.isEmpty() ? QStringLiteral(".") : t);
        }
        list.append(cells.join(QLatin1Char(' ')));
    }
    return list;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot whose name ends in
// _data is not a test itself: it fills the table for the slot of the same name without the suffix,
// which then runs once per row. QFETCH finds a column by its name and type, so both have to agree
// with addColumn.
class CalendarTest : public QObject
{
    Q_OBJECT

private slots:
    void monthGrid_data();
    void monthGrid();
    void headerRowAndKeys();
    void dateKey_data();
    void dateKey();
    void headerTexts_data();
    void headerTexts();
    void todayLine();
    void tilePlacement_data();
    void tilePlacement();
    void colourRead_data();
    void colourRead();
    void colourWrite_data();
    void colourWrite();
    void appearanceDefaultsAndBadColours();
    void entriesAndKinds();
    void dataFolder();
    void htmlToPlainText_data();
    void htmlToPlainText();
    void htmlToPlainTextLongUnclosedBlocks_data();
    void htmlToPlainTextLongUnclosedBlocks();
    void defaultContentFreshFile_data();
    void defaultContentFreshFile();
    void defaultContentKeepsOperatorCalendar();
    void defaultContentLeavesMarkedFileAlone();
    void defaultContentOnBadFiles_data();
    void defaultContentOnBadFiles();

    // The editors' reads and writes.
    void entryList_data();
    void entryList();
    void typedLinesRoundTrip_data();
    void typedLinesRoundTrip();
    void addCommitsThePendingEntry();
    void addForAnExistingDateChangesItsKind();
    void saveForgetsThePendingEntry();
    void commitPendingAndRemove();
    void selectedEntryDefaults();
    void editorLookDefaults();
    void fontSizeCheck_data();
    void fontSizeCheck();
    void lookSavedInItsOrder();
    void failedWritesLeaveTheFile();
};

// Weekdays count from Monday as 0 to Sunday as 6. The expected grid is written out in full, six
// strings of seven cells, so a shift by one column or a missing last row shows up directly.
void CalendarTest::monthGrid_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("firstWeekday");
    QTest::addColumn<QStringList>("rows");

    // Six blank cells and 30 days make 36 cells, one more than five rows hold. Day 30 has index 6
    // + 29 = 35, which is row 6, column 0.
    QTest::newRow("starts on Sunday: day 1 in column 6 (June 2025)")
        << 2025 << 6 << 6
        << QStringList { ". . . . . . 1",        "2 3 4 5 6 7 8",        "9 10 11 12 13 14 15",
                         "16 17 18 19 20 21 22", "23 24 25 26 27 28 29", "30 . . . . . ." };
    QTest::newRow("starts on Monday: day 1 in column 0 (December 2025)")
        << 2025 << 12 << 0
        << QStringList { "1 2 3 4 5 6 7",        "8 9 10 11 12 13 14", "15 16 17 18 19 20 21",
                         "22 23 24 25 26 27 28", "29 30 31 . . . .",   ". . . . . . ." };
    // 28 days from column 0 take exactly four rows. The two empty rows still belong to the grid.
    QTest::newRow("February of a common year starting Monday fills rows 1-4 (2027)")
        << 2027 << 2 << 0
        << QStringList { "1 2 3 4 5 6 7",        "8 9 10 11 12 13 14", "15 16 17 18 19 20 21",
                         "22 23 24 25 26 27 28", ". . . . . . .",      ". . . . . . ." };
    // Day 29 has index 3 + 28 = 31, which is row 5, column 3.
    QTest::newRow("February of a leap year has the 29th (2024, starts Thursday)")
        << 2024 << 2 << 3
        << QStringList { ". . . 1 2 3 4",        "5 6 7 8 9 10 11",   "12 13 14 15 16 17 18",
                         "19 20 21 22 23 24 25", "26 27 28 29 . . .", ". . . . . . ." };
    // A year divisible by 100 is a leap year only if 400 divides it too. A plain test for division
    // by 4 would put a 29 at the start of row 5.
    QTest::newRow("2100 is no leap year")
        << 2100 << 2 << 0
        << QStringList { "1 2 3 4 5 6 7",        "8 9 10 11 12 13 14", "15 16 17 18 19 20 21",
                         "22 23 24 25 26 27 28", ". . . . . . .",      ". . . . . . ." };
    // Five blanks and 31 days are again 36 cells, with day 31 at index 5 + 30 = 35, alone in row
    // 6.
    QTest::newRow("31 days from Saturday need row 6 (March 2025)")
        << 2025 << 3 << 5
        << QStringList { ". . . . . 1 2",        "3 4 5 6 7 8 9",        "10 11 12 13 14 15 16",
                         "17 18 19 20 21 22 23", "24 25 26 27 28 29 30", "31 . . . . . ." };
}

void CalendarTest::monthGrid()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, firstWeekday);
    // The fetched variable hides the helper of the same name, hence the leading :: in the call
    // below.
    QFETCH(QStringList, rows);
    const MonthGrid grid { year, month };
    QCOMPARE(grid.firstWeekday(), firstWeekday);
    QCOMPARE(::rows(grid), rows);
    // The cell of each day holds that day.
    for (int d = 1; d <= grid.dayCount(); ++d) {
        // The point holds the column in x and the row in y, while dayAt takes the row first.
        // Swapping the two would go unnoticed only for cells on the diagonal.
        const QPoint cell = grid.cellOfDay(d);
        QCOMPARE(grid.dayAt(cell.y(), cell.x()), d);
    }
}

// Row 0 and the blank cells go through the same cellText and cellKey calls as the days do, so a
// caller may ask for any of these cells without checking first whether it holds a day.
void CalendarTest::headerRowAndKeys()
{
    const MonthGrid grid { 2017, 3 };
    QStringList header;
    for (int c = 0; c < 7; ++c)
        header.append(grid.cellText(0, c));
    QCOMPARE(header, QStringList({ "Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс" }));
    // 8 March 2017 was a Wednesday in row 2.
    QCOMPARE(grid.cellKey(2, 2), QStringLiteral("8.3.2017"));
    // Header and empty cells give keys that match no entry.
    QCOMPARE(grid.cellKey(0, 2), QStringLiteral("Ср.3.2017"));
    // 1 March 2017 is a Wednesday, so column 0 of row 1 is blank. The key then begins with the
    // dot, as the day part is empty.
    QCOMPARE(grid.cellKey(1, 0), QStringLiteral(".3.2017"));
    // dayAt answers 0 for "no day", both for the weekday row and for row 7, which lies just below
    // the grid.
    QCOMPARE(grid.dayAt(0, 3), 0);
    QCOMPARE(grid.dayAt(7, 0), 0);
}

// Day and month are written without leading zeros. Entries are looked up by this text, so
// "08.03.2017" would be a different key.
void CalendarTest::dateKey_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("key");
    QTest::newRow("single digits") << QDate(2017, 3, 8) << "8.3.2017";
    QTest::newRow("two digits") << QDate(2017, 12, 31) << "31.12.2017";
    QTest::newRow("first of January") << QDate(2027, 1, 1) << "1.1.2027";
    QTest::newRow("tenth of October") << QDate(2026, 10, 10) << "10.10.2026";
}

void CalendarTest::dateKey()
{
    QFETCH(QDate, date);
    QFETCH(QString, key);
    // The key never follows the machine's date format.
    const QLocale saved;
    // The two locales write short dates differently from each other, with slashes and the month
    // first in one, with dots and the day first in the other. A key formed through the default
    // locale would therefore fail at least one of the two comparisons.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(Calendar::dateKey(date), key);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(Calendar::dateKey(date), key);
    QLocale::setDefault(saved);
    // The overload with three numbers takes day, month, year, the order in which they stand in the
    // key.
    QCOMPARE(Calendar::dateKey(date.day(), date.month(), date.year()), key);
}

void CalendarTest::headerTexts_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("wide");
    QTest::addColumn<QString>("narrow");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("next");
    // The wide header has four spaces between month and year, the narrow one has a single space.
    // The captions for the neighbouring months carry no year, so December is followed by a plain
    // "Январь".
    QTest::newRow("December") << 2026 << 12 << "Декабрь    2026 года."
                              << "Декабрь 2026 года."
                              << "Ноябрь"
                              << "Январь";
    QTest::newRow("January") << 2027 << 1 << "Январь    2027 года."
                             << "Январь 2027 года."
                             << "Декабрь"
                             << "Февраль";
    QTest::newRow("June") << 2026 << 6 << "Июнь    2026 года."
                          << "Июнь 2026 года."
                          << "Май"
                          << "Июль";
}

void CalendarTest::headerTexts()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, wide);
    QFETCH(QString, narrow);
    QFETCH(QString, previous);
    QFETCH(QString, next);
    const MonthGrid grid { year, month };
    QCOMPARE(monthHeader(grid, HeaderSeparator::Wide), wide);
    QCOMPARE(monthHeader(grid, HeaderSeparator::Narrow), narrow);
    QCOMPARE(previousCaption(grid), previous);
    QCOMPARE(nextCaption(grid), next);
}

void CalendarTest::todayLine()
{
    // Here day and month are padded to two digits, unlike in the date key: 8 March 2027 is
    // "08.03.2027" in this line but "8.3.2027" as a key.
    QCOMPARE(Calendar::todayLine(QDate(2027, 3, 8)), QStringLiteral("Сегодня: 08.03.2027 года."));
    QCOMPARE(Calendar::todayLine(QDate(2026, 12, 14)), QStringLiteral("Сегодня: 14.12.2026 года."));
    // Stepping wraps over the year both ways.
    QCOMPARE((MonthGrid { 2026, 12 }.next().year), 2027);
    // The inner parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    QCOMPARE((MonthGrid { 2026, 12 }.next().month), 1);
    QCOMPARE((MonthGrid { 2027, 1 }.previous().year), 2026);
    QCOMPARE((MonthGrid { 2027, 1 }.previous().month), 12);
}

void CalendarTest::tilePlacement_data()
{
    // The grid of a 1280 x 1024 screen: cells 177 x 118, at 5, 90.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("topLeft");
    // The step from one cell to the next is the cell size plus a gap of 4: 177 + 4 = 181 across
    // and 118 + 4 = 122 down. Column c thus starts at x = 5 + c * 181 and row r at y = 90 + r *
    // 122, with row 0 taken by the weekday names.
    const int p = 181;
    const int q = 122;
    // The tile opens towards the free side of the grid. Beside columns 0 to 2 it starts one step
    // further right, and for rows 1 to 3 one step further down: column 0, row 1 gives x = 5 + 181
    // = 186 and y = 90 + 244 = 334.
    QTest::newRow("top left quadrant: right of and below the cell")
        << 0 << 1 << QPoint(5 + p, 90 + 2 * q);
    QTest::newRow("column 2 row 3 still right and below")
        << 2 << 3 << QPoint(5 + 3 * p, 90 + 4 * q);
    // To stand on the left, the tile's width of 330 is taken off the cell's left edge: x = 5 +
    // 1086 - 330 = 761. Row 2 still places it below, at y = 90 + 366 = 456.
    QTest::newRow("top right quadrant: left of and below")
        << 6 << 2 << QPoint(5 + 6 * p - 330, 90 + 3 * q);
    // Row 4 is the first row with the tile above. Its height of 200 is taken off the cell's top
    // edge: y = 90 + 488 - 200 = 378.
    QTest::newRow("bottom left quadrant: right of and above")
        << 1 << 4 << QPoint(5 + 2 * p, 90 + 4 * q - 200);
    QTest::newRow("bottom right quadrant: left of and above")
        << 5 << 6 << QPoint(5 + 5 * p - 330, 90 + 6 * q - 200);
    // Right edge on the cell's left edge, bottom edge on its top edge.
    QTest::newRow("Thursday in row 5: left of and above")
        << 3 << 5 << QPoint(5 + 3 * p - 330, 90 + 5 * q - 200);
}

void CalendarTest::tilePlacement()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QPoint, topLeft);
    // The arguments are column, row, cell width, cell height and then the left and top of the
    // grid. All are plain integers, so the compiler would not notice a wrong order.
    QCOMPARE(tilePosition(column, row, 177, 118, 5, 90), topLeft);
}

// Colour values keep red in the lowest byte and blue in the third, the reverse of the usual RGB
// notation: clAqua, which is green plus blue, is 0xFFFF00. A top byte of 0xFF marks a system
// colour, whose number is in the low byte.
void CalendarTest::colourRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("value");
    QTest::newRow("claqua") << "claqua" << true << 0xFFFF00u;
    QTest::newRow("CLAQUA") << "CLAQUA" << true << 0xFFFF00u;
    QTest::newRow("clAqua") << "clAqua" << true << 0xFFFF00u;
    QTest::newRow("clred") << "clred" << true << 0x0000FFu;
    QTest::newRow("$0000FF00 is green") << "$0000FF00" << true << 0x00FF00u;
    QTest::newRow("lower-case hex") << "$00ff00" << true << 0x00FF00u;
    QTest::newRow("decimal") << "255" << true << 0x0000FFu;
    QTest::newRow("system colour by name") << "clBtnFace" << true << 0xFF00000Fu;
    // The same bits as clBtnFace read as a signed 32-bit number: 4294967296 - 16777201 =
    // 4278190095 = 0xFF00000F.
    QTest::newRow("system colour negative decimal") << "-16777201" << true << 0xFF00000Fu;
    QTest::newRow("clNone") << "clnone" << true << 0x1FFFFFFFu;
    QTest::newRow("clDefault") << "clDefault" << true << 0x20000000u;
    QTest::newRow("padded") << "  clGreen " << true << 0x008000u;
    QTest::newRow("unknown name") << "clPink" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("bad hex") << "$GG" << false << 0u;
    // Nine hex digits need 33 bits. The text is refused rather than cut down to its lower 32 bits,
    // which would pass for a valid value.
    QTest::newRow("too large") << "$1FFFFFFFF" << false << 0u;
    QTest::newRow("garbage") << "\x01\x02zz" << false << 0u;
}

void CalendarTest::colourRead()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(quint32, value);
    const std::optional<quint32> read = colourFromText(text);
    // QCOMPARE leaves the function when it fails, so the value is dereferenced below only if it
    // was expected and is there.
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, value);
}

// Each value is given with its text and its screen colour. For the screen the red and blue bytes
// change places and full opacity is added: 0x123456 has red 0x56, green 0x34 and blue 0x12, which
// gives 0xFF563412.
void CalendarTest::colourWrite_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("argb");
    QTest::newRow("named") << 0xFFFF00u << "clAqua" << 0xFF00FFFFu;
    QTest::newRow("red is in the low byte") << 0x0000FFu << "clRed" << 0xFFFF0000u;
    QTest::newRow("navy") << 0x800000u << "clNavy" << 0xFF000080u;
    QTest::newRow("unnamed") << 0x123456u << "$00123456" << 0xFF563412u;
    QTest::newRow("unnamed upper-case digits") << 0x00ABCDEFu << "$00ABCDEF" << 0xFFEFCDABu;
    QTest::newRow("system colour named") << 0xFF00000Du << "clHighlight" << 0xFF0078D7u;
    // A system colour without a name is written as eight hex digits, which keeps its top byte, and
    // is drawn as opaque black. This differs from clNone in the next row, whose alpha is 0.
    QTest::newRow("system colour 25 has no name") << 0xFF000019u << "$FF000019" << 0xFF000000u;
    QTest::newRow("no colour") << 0x1FFFFFFFu << "clNone" << 0x00000000u;
}

void CalendarTest::colourWrite()
{
    QFETCH(quint32, value);
    QFETCH(QString, text);
    QFETCH(quint32, argb);
    // The written form is the canonical one: a known colour gets its name with the usual capitals,
    // any other a $ and eight upper-case digits. The fallback in the last check is no row's value,
    // so a text that cannot be read back fails there.
    QCOMPARE(colourToText(value), text);
    QCOMPARE(colourToArgb(value), argb);
    // What is written reads back as the same value.
    QCOMPARE(colourFromText(text).value_or(0xDEADBEEF), value);
}

void CalendarTest::appearanceDefaultsAndBadColours()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("dateini.ini");

    // A missing file: the viewer's defaults.
    CalendarAppearance a = CalendarAppearance::read(IniSnapshot(path));
    QCOMPARE(a.fontSize, 14);
    QCOMPARE(a.fontName, QStringLiteral("Times New Roman"));
    QCOMPARE(colourToText(a.DownBorderColor), QStringLiteral("clNavy"));
    QCOMPARE(colourToText(a.DownTextColor), QStringLiteral("clMaroon"));
    QCOMPARE(colourToText(a.holiday), QStringLiteral("clBlue"));
    QCOMPARE(colourToText(a.event), QStringLiteral("clGreen"));
    QCOMPARE(colourToText(a.output), QStringLiteral("clRed"));
    // With no setting in the file only Sunday counts as a day off.
    QVERIFY(!a.saturday);
    QVERIFY(a.sunday);

    // Each line bends one rule. Key and colour names are in unusual letter case, 2 stands where 0
    // or 1 is usual, and one colour and the font size are unreadable. An unreadable value costs
    // only its own default, and the keys around it are still used.
    QVERIFY(writeBytes(path,
                       "[ini]\r\nsaturday=2\r\nSUNDAY=0\r\nevent=clPink\r\n"
                       "holiday=$0000FF00\r\noutput=CLYELLOW\r\nfontsize=abc\r\n"));
    a = CalendarAppearance::read(IniSnapshot(path));
    QVERIFY(a.saturday);
    QVERIFY(!a.sunday);
    // Neither a name nor a number: the key's default.
    QCOMPARE(colourToText(a.event), QStringLiteral("clGreen"));
    // The hex number $0000FF00 equals clLime, so writing it back gives the name instead of the
    // digits.
    QCOMPARE(colourToText(a.holiday), QStringLiteral("clLime"));
    QCOMPARE(colourToText(a.output), QStringLiteral("clYellow"));
    QCOMPARE(a.fontSize, 14);
}

void CalendarTest::entriesAndKinds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("dateini.ini");
    // The bytes are in the Windows-1251 code page, so the Russian text compared further down also
    // shows that the reader decodes it.
    QVERIFY(writeBytes(
        path,
        cp1251(QStringLiteral("[ini]\r\nfile=1\r\n"
                              "[8.3.2017]\r\neventday=3\r\nevent=<body> <p align=\"center\"> "
                              "8 Марта </p> </body>\r\n"
                              "[08.03.2017]\r\neventday=2\r\n"
                              "[1.4.2017]\r\n"
                              "[2.4.2017]\r\neventday=7\r\nimage=/x/y.png\r\nfile=/x/z.pdf\r\n"
                              "[3.4.2017]\r\neventday=zwei\r\n"))));
    const IniSnapshot file(path);
    const CalendarEntries entries = CalendarEntries::read(file);
    QVERIFY(entries.contains("8.3.2017"));
    QCOMPARE(entries.kind("8.3.2017"), 3);
    // A key written with a leading zero is an entry no reader ever forms.
    QVERIFY(entries.contains("08.03.2017"));
    QCOMPARE(Calendar::dateKey(QDate(2017, 3, 8)), QStringLiteral("8.3.2017"));
    // An entry without a kind, or with one that is no number, counts as kind 1. A number outside
    // the known kinds is kept as it is: 7 stays 7.
    QCOMPARE(entries.kind("1.4.2017"), 1);
    QCOMPARE(entries.kind("3.4.2017"), 1);
    QCOMPARE(entries.kind("2.4.2017"), 7);

    CalendarAppearance look;
    // Kind 1 takes the event colour, 2 the output colour and 3 the holiday colour. Kind 7 has none
    // of these and yields 0.
    QCOMPARE(kindColour(look, 1), look.event);
    QCOMPARE(kindColour(look, 2), look.output);
    QCOMPARE(kindColour(look, 3), look.holiday);
    QCOMPARE(kindColour(look, 7), 0u);

    const CalendarEntry holiday = readEntry(file, "8.3.2017", "/data");
    QCOMPARE(holiday.event, QStringLiteral("<body> <p align=\"center\"> 8 Марта </p> </body>"));
    QCOMPARE(holiday.image, QStringLiteral("/data/image/event.png"));
    QCOMPARE(holiday.file, QString());
    const CalendarEntry other = readEntry(file, "2.4.2017", "/data");
    QCOMPARE(other.image, QStringLiteral("/x/y.png"));
    QCOMPARE(other.file, QStringLiteral("/x/z.pdf"));
}

void CalendarTest::dataFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Nothing creates this file in the test, so the folder has to come from the path alone.
    const QString settings = dir.filePath("vitrina.ini");
    // The folder of the settings file, whether it exists or not.
    QCOMPARE(CalendarDataFolder(settings, "/prog"), QDir::toNativeSeparators(dir.path()));
    // A path naming a folder: the program folder.
    QCOMPARE(CalendarDataFolder(dir.path(), "/prog"), QStringLiteral("/prog"));
    QCOMPARE(filePath("/data"), QStringLiteral("/data/dateini.ini"));
    // A path written the Windows way still finds its folder.
    QCOMPARE(localPath("C:\\kiosk\\image\\a.png"), QStringLiteral("C:/kiosk/image/a.png"));
}

void CalendarTest::htmlToPlainText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    // entryHtml turns typed text into the stored form, and the conversion has to undo it. The
    // Windows line end comes back as a single "\n".
    QTest::newRow("editor form") << entryHtml("Концерт\r\nв 15:00") << "Концерт\nв 15:00";
    QTest::newRow("default entry") << "<body> <p align=\"center\"> Новый год </p> </body>"
                                   << "Новый год";
    // Runs of spaces shrink to one and the ends are trimmed. The "<" that comes from an entity is
    // text by then and must not be taken for the start of a tag.
    QTest::newRow("entities and spaces") << "<p>  A &amp;  B &lt;3&gt; </p>"
                                         << "A & B <3>";
    // Script and style blocks vanish together with their content, whereas other tags vanish alone
    // and leave their text.
    QTest::newRow("script dropped") << "<body><script>alert(1)</script>Текст</body>"
                                    << "Текст";
    QTest::newRow("line break kept") << "<p>один<br>два</p>"
                                     << "один\nдва";
    QTest::newRow("empty") << ""
                           << "";
    // Typed text is text: what looks like markup or an entity comes back as typed.
    QTest::newRow("typed markup characters") << entryHtml("a < b & c > d") << "a < b & c > d";
    QTest::newRow("typed tags") << entryHtml("<b>Жирный</b> <br> <script>x</script>")
                                << "<b>Жирный</b> <br> <script>x</script>";
    QTest::newRow("typed entities") << entryHtml("&lt;3 &amp; &nbsp;") << "&lt;3 &amp; &nbsp;";
    // A block needs its own closing tag, in any letter case; an opening without one is a tag.
    QTest::newRow("unclosed script") << "<script>x"
                                     << "x";
    // The script has no closing tag, so only its opening goes and the "a" stays. The style block
    // is complete and takes the "b" with it.
    QTest::newRow("unclosed script, closed style") << "<script>a<style>b</style>c"
                                                   << "ac";
    QTest::newRow("closing tag in capitals") << "<STYLE type=x>b</Style >c"
                                             << "c";
    // The block runs from the first opening to the first closing tag, so the second opening is
    // merely part of its content.
    QTest::newRow("second opening inside the block") << "<script>a<script>b</script>c"
                                                     << "c";
    // Once the style block is taken out, "<script c" remains. It has no ">" and therefore is no
    // tag, so it stays as text.
    QTest::newRow("style opening inside a script tag") << "<script <style>b</style>c"
                                                       << "<script c";
    // U+2028 and U+0085 count as line separators in Unicode, but here they act as spaces. Only the
    // <br> starts a new line.
    QTest::newRow("other vertical spaces within a line")
        << QString::fromUtf16(u"a\u2028\u0085 b<br>c") << "a b\nc";
    QTest::newRow("many short lines") << QString("<p> a \t b </p>\r\n").repeated(1000) + "z"
                                      << QString("a b\n").repeated(1000) + "z";
}

// A hand-edited value full of opening tags without closing tags, hundreds of kilobytes long,
// is read in one pass: searching the rest of the text from every opening took minutes here
// and tripped the test's time-out.
void CalendarTest::htmlToPlainTextLongUnclosedBlocks_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");

    // At 8 to 17 characters a piece this gives texts of 1.6 to 3.4 million characters, large
    // enough for quadratic work to show as a hang.
    const int n = 200000;
    QTest::newRow("style openings")
        << QString("<style>a").repeated(n) + "</p>" << QString("a").repeated(n);
    QTest::newRow("script openings, then a closed style")
        << QString("<script>").repeated(n) + "<style>x</style>end"
        << "end";
    // A closing tag of the other kind must not end a script block. Both tags are dropped singly
    // and the "a" between them stays.
    QTest::newRow("script openings with closing tags of style")
        << QString("<script>a</style>").repeated(n) << QString("a").repeated(n);
}

void CalendarTest::htmlToPlainTextLongUnclosedBlocks()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QCOMPARE(HtmlToPlainText(html), plain);
}

void CalendarTest::htmlToPlainText()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QCOMPARE(HtmlToPlainText(html), plain);
}

void CalendarTest::defaultContentFreshFile_data()
{
    QTest::addColumn<QByteArray>("before");
    // A null array means that no file is created at all, while the empty one in the next row is
    // not null and produces a file of zero bytes.
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("only the marker, not 1") << QByteArray("[ini]\r\nfile=0\r\n");
}

void CalendarTest::defaultContentFreshFile()
{
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("dateini.ini");
    if (!before.isNull())
        QVERIFY(writeBytes(path, before));

    {
        // The store goes out of scope before the file is opened again below, so the checks do not
        // depend on anything it holds in memory.
        IniStore file(path);
        QVERIFY(writeDefaultContent(file, "/prog"));
    }
    const IniSnapshot file(path);
    QCOMPARE(file.sections(),
             QStringList({ "ini", "31.12.2017", "23.2.2017", "8.3.2017", "9.5.2017" }));
    // The marker key comes first, followed by the look keys in a fixed order. The row that starts
    // with "file=0" gives the same list, because its marker is changed in place.
    QCOMPARE(file.keys("ini"),
             QStringList({ "file", "fontsize", "fontname", "DownBorderColor", "DownColor",
                           "DownTextColor", "HoverBorderColor", "HoverColor", "HoverTextColor",
                           "TextColor", "Saturday", "Sunday", "output", "holiday", "event" }));
    // The written look differs from what the reader assumes for missing keys: here DownBorderColor
    // is claqua and holiday is clRed, while an absent file reads as clNavy and clBlue. The two
    // sets of defaults must not be merged without thought.
    QCOMPARE(file.readString("ini", "DownBorderColor", ""), QStringLiteral("claqua"));
    QCOMPARE(file.readString("ini", "HoverBorderColor", ""), QStringLiteral("clNavy"));
    QCOMPARE(file.readString("ini", "holiday", ""), QStringLiteral("clRed"));
    QCOMPARE(file.readString("ini", "Sunday", ""), QStringLiteral("1"));
    QCOMPARE(file.readString("23.2.2017", "event", ""),
             QStringLiteral("<body> <p align=\"center\"> День защитника отечества </p> </body>"));
    QCOMPARE(file.readString("23.2.2017", "image", ""),
             QStringLiteral("/prog/image/23 февраля.PNG"));
    QCOMPARE(file.readString("9.5.2017", "image", ""), QStringLiteral("/prog/image/9 мая.jpg"));
    QCOMPARE(file.readInteger("31.12.2017", "eventday", 0), 3);
    // The key exists with an empty value. Reading it with "x" as the default tells an empty value
    // from a missing key.
    QVERIFY(file.valueExists("8.3.2017", "file"));
    QCOMPARE(file.readString("8.3.2017", "file", "x"), QString());
}

void CalendarTest::defaultContentKeepsOperatorCalendar()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("dateini.ini");
    // An operator's calendar whose marker was lost: its look and its own 8 March stay.
    QVERIFY(writeBytes(
        path,
        cp1251(QStringLiteral("[ini]\r\nevent=clPurple\r\nholiday=$00123456\r\nSunday=0\r\n"
                              "[8.3.2017]\r\nevent=Свой текст\r\neventday=1\r\n"
                              "[1.9.2026]\r\nevent=День знаний\r\n"))));
    {
        IniStore file(path);
        QVERIFY(writeDefaultContent(file, "/prog"));
    }
    const IniSnapshot file(path);
    // The marker is set at the end of the run, so the next start will leave this file alone.
    QCOMPARE(file.readInteger("ini", "file", 0), 1);
    QCOMPARE(file.readString("ini", "event", ""), QStringLiteral("clPurple"));
    QCOMPARE(file.readString("ini", "holiday", ""), QStringLiteral("$00123456"));
    QCOMPARE(file.readString("ini", "Sunday", ""), QStringLiteral("0"));
    // Missing look keys are added.
    QCOMPARE(file.readString("ini", "fontname", ""), QStringLiteral("Times New Roman"));
    QCOMPARE(file.readString("ini", "output", ""), QStringLiteral("clRed"));
    // The operator's entry is untouched; the missing holidays are added after it.
    QCOMPARE(file.readString("8.3.2017", "event", ""), QStringLiteral("Свой текст"));
    QCOMPARE(file.readInteger("8.3.2017", "eventday", 0), 1);
    // The look section is completed key by key, but an entry that already exists is skipped as a
    // whole: it gains neither a picture nor a link.
    QVERIFY(!file.valueExists("8.3.2017", "image"));
    QCOMPARE(file.readString("1.9.2026", "event", ""), QStringLiteral("День знаний"));
    // The sections already present keep their places and the three missing holidays follow in
    // their usual order. 8 March is not added a second time.
    QCOMPARE(file.sections(),
             QStringList({ "ini", "8.3.2017", "1.9.2026", "31.12.2017", "23.2.2017", "9.5.2017" }));
}

void CalendarTest::defaultContentLeavesMarkedFileAlone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("dateini.ini");
    // With file=1 the call reports success without touching the file, although nearly all look
    // keys and the holidays are absent. Comparing bytes also rules out a rewrite with the same
    // meaning.
    const QByteArray before = "[ini]\r\nfile=1\r\nevent=clPurple\r\n";
    QVERIFY(writeBytes(path, before));
    IniStore file(path);
    QVERIFY(writeDefaultContent(file, "/prog"));
    QCOMPARE(readBytes(path), before);
}

void CalendarTest::defaultContentOnBadFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("written");
    QTest::newRow("binary garbage gets the default content") << "garbage" << true;
    QTest::newRow("100 MB is left alone") << "huge" << false;
    QTest::newRow("a folder in its place") << "folder" << false;
}

void CalendarTest::defaultContentOnBadFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("dateini.ini");
    if (kind == "garbage") {
        QByteArray bytes;
        // 7919 is odd, so its multiples run through all 256 byte values before repeating: 4096
        // bytes are 16 such rounds, zero bytes and line ends included.
        for (int i = 0; i < 4096; ++i)
            bytes.append(char((i * 7919) % 256));
        QVERIFY(writeBytes(path, bytes));
    } else if (kind == "huge") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Resizing gives the file its length without the test having to build 100 MB in memory.
        QVERIFY(f.resize(100LL * 1024 * 1024));
    } else {
        QVERIFY(QDir(dir.path()).mkdir("dateini.ini"));
    }
    const qint64 sizeBefore = QFileInfo(path).size();
    IniStore file(path);
    QCOMPARE(writeDefaultContent(file, "/prog"), written);
    const IniSnapshot after(path);
    // The marker can be read back exactly when the writer reported success, so the return value
    // and the state on disk agree.
    QCOMPARE(after.readInteger("ini", "file", 0) == 1, written);
    // The font size is 14 in all three cases, from the file where it was written and from the
    // reader's own default where it was not.
    QCOMPARE(CalendarAppearance::read(after).fontSize, 14);
    if (kind == "huge")
        QCOMPARE(QFileInfo(path).size(), sizeBefore);
    if (kind == "folder")
        QVERIFY(QFileInfo(path).isDir());
}

namespace {

// The stored form of a text typed in the editor, with %1 for the text and <br> for its line
// breaks. No space stands before </p>, unlike in the entries written as default content.
const QString Wrapper = QStringLiteral("<body> <p align=\"center\"> %1</p> </body>");

// dateini.ini in a fresh folder with the given text.
QString calendarFile(QTemporaryDir &dir, const QByteArray &text)
{
    QString path = dir.filePath(QStringLiteral("dateini.ini"));
    // An empty path tells the caller that the file could not be written. The folder and the file
    // are removed when the caller's dir is destroyed, so dir has to live as long as the path is in
    // use.
    if (!writeBytes(path, text))
        return {};
    return path;
}

} // namespace

void CalendarTest::entryList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("ini first") << QByteArray("[ini]\nfile=1\n[8.3.2027]\neventday=3\n[1.1.2027]\n")
                               << QStringList { "8.3.2027", "1.1.2027" };
    // The look section is recognised by its name in any letter case, not by its position, so the
    // entry in front of it is not lost.
    QTest::newRow("ini in the middle is left out, the first section listed")
        << QByteArray("[8.3.2027]\neventday=3\n[INI]\nfile=1\n[1.1.2027]\n")
        << QStringList { "8.3.2027", "1.1.2027" };
    QTest::newRow("no ini: every section listed")
        << QByteArray("[8.3.2027]\n[9.3.2027]\n") << QStringList { "8.3.2027", "9.3.2027" };
    QTest::newRow("a date twice in the file is listed once")
        << QByteArray("[ini]\n[8.3.2027]\neventday=3\n[8.3.2027]\neventday=1\n")
        << QStringList { "8.3.2027" };
    // Keys are listed exactly as stored. Normalising them would turn both into "8.3.2027", and
    // neither could then be found in the file for editing or erasing.
    QTest::newRow("leading zeros shown as stored")
        << QByteArray("[ini]\n[08.03.2027]\n[8.03.2027]\n")
        << QStringList { "08.03.2027", "8.03.2027" };
    QTest::newRow("no sections") << QByteArray("file=1\n") << QStringList {};
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end. The 12 counts the bytes before the terminator.
    QTest::newRow("garbage") << QByteArray("\x00\x01\xff[[[]]]=\n\x02", 12) << QStringList {};
}

void CalendarTest::entryList()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, keys);
    QTemporaryDir dir;
    const QString path = calendarFile(dir, file);
    QVERIFY(!path.isEmpty());
    QCOMPARE(CalendarWriter::entryKeys(IniStore(path)), keys);
}

void CalendarTest::typedLinesRoundTrip_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("two lines keep their break")
        << "Новый\nгод" << Wrapper.arg("Новый<br>год") << "Новый\nгод";
    // "\r\n" makes one break, not two, and a lone "\r" makes one as well. All of them come back as
    // "\n".
    QTest::newRow("carriage returns too")
        << "Концерт\r\nв 15:00\rзал 2" << Wrapper.arg("Концерт<br>в 15:00<br>зал 2")
        << "Концерт\nв 15:00\nзал 2";
    QTest::newRow("one line") << "День победы" << Wrapper.arg("День победы") << "День победы";
    // Empty input is not wrapped. Otherwise the file would hold markup around nothing instead of
    // an empty value.
    QTest::newRow("an empty box stores an empty text") << ""
                                                       << ""
                                                       << "";
}

void CalendarTest::typedLinesRoundTrip()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, readBack);
    const QString wrapped = CalendarWriter::wrappedText(typed);
    QCOMPARE(wrapped, stored);
    QCOMPARE(HtmlToPlainText(wrapped), readBack);

    // Through the file: the value stays one line.
    QTemporaryDir dir;
    const QString path = calendarFile(dir, "[ini]\nfile=1\n");
    // The editor is handed the address of the store, so the store is declared first and outlives
    // it.
    IniStore file(path);
    CalendarWriter::Editor editor;
    editor.setFile(&file);
    // The entry is not in the file yet, so saving also has to create its section. The three
    // strings are text, picture and linked file, in this order.
    QVERIFY(editor.save("9.5.2027", { typed, QString(), QString() }));
    // The default "missing" tells a stored empty text from a key that was never written, which
    // matters for the row with the empty box.
    QCOMPARE(IniStore(path).readString("9.5.2027", "event", "missing"), stored);
    QCOMPARE(HtmlToPlainText(IniSnapshot(path).readString("9.5.2027", "event", {})), readBack);
}

// add works in two steps. It writes a new section holding only the kind and remembers its key as
// pending. The contents of the input boxes, passed along with the next add, then belong to that
// pending entry and are stored there before the new section is made.
void CalendarTest::addCommitsThePendingEntry()
{
    QTemporaryDir dir;
    const QString path = calendarFile(dir, "[ini]\nfile=1\n");
    IniStore file(path);
    CalendarWriter::Editor editor;
    editor.setFile(&file);

    // Nothing is pending at the first add, so the three texts have no entry to go to and are
    // dropped.
    QVERIFY(editor.add(QDate(2027, 3, 8), CalendarEntryKind::Holiday, { "ignored", "p", "f" }));
    QCOMPARE(editor.CurrentEntryKey(), "8.3.2027");
    IniSnapshot afterA(path);
    QCOMPARE(afterA.keys("8.3.2027"), QStringList { "eventday" });
    QCOMPARE(afterA.readInteger("8.3.2027", "eventday", 0), 3);

    // These texts end up in 8 March, the entry added before, while 9 March gets just its kind.
    QVERIFY(editor.add(QDate(2027, 3, 9), CalendarEntryKind::DayOff,
                       { "Текст A", "/pics/a.png", "/docs/a.html" }));
    QCOMPARE(editor.CurrentEntryKey(), "9.3.2027");
    IniSnapshot afterB(path);
    QCOMPARE(afterB.sections(), (QStringList { "ini", "8.3.2027", "9.3.2027" }));
    QCOMPARE(afterB.readString("8.3.2027", "event", {}), Wrapper.arg("Текст A"));
    QCOMPARE(afterB.readString("8.3.2027", "image", {}), "/pics/a.png");
    QCOMPARE(afterB.readString("8.3.2027", "file", {}), "/docs/a.html");
    QCOMPARE(afterB.readInteger("8.3.2027", "eventday", 0), 3);
    QCOMPARE(afterB.keys("9.3.2027"), QStringList { "eventday" });
    QCOMPARE(afterB.readInteger("9.3.2027", "eventday", 0), 2);
}

void CalendarTest::addForAnExistingDateChangesItsKind()
{
    QTemporaryDir dir;
    const QString path = calendarFile(
        dir, "[ini]\nfile=1\n[8.3.2027]\neventday=3\nevent=<p>old</p>\n[9.3.2027]\neventday=1\n");
    IniStore file(path);
    CalendarWriter::Editor editor;
    editor.setFile(&file);
    // Adding a date that is already listed overwrites its kind, 3 by 1, and leaves its text and
    // its place in the file. The date becomes the pending entry, just as a new one would.
    QVERIFY(editor.add(QDate(2027, 3, 8), CalendarEntryKind::Event, {}));
    IniSnapshot after(path);
    QCOMPARE(after.sections(), (QStringList { "ini", "8.3.2027", "9.3.2027" }));
    QCOMPARE(after.readInteger("8.3.2027", "eventday", 0), 1);
    QCOMPARE(after.readString("8.3.2027", "event", {}), "<p>old</p>");
    QCOMPARE(editor.CurrentEntryKey(), "8.3.2027");
}

void CalendarTest::saveForgetsThePendingEntry()
{
    QTemporaryDir dir;
    const QString path =
        calendarFile(dir, "[ini]\nfile=1\n[1.3.2027]\neventday=1\nevent=x\nimage=/a.png\n");
    IniStore file(path);
    CalendarWriter::Editor editor;
    editor.setFile(&file);
    // This makes 2 March pending, so the save of another entry below has something to forget.
    QVERIFY(editor.add(QDate(2027, 3, 2), CalendarEntryKind::Holiday, {}));
    QVERIFY(editor.save("1.3.2027", { "Новое", " ", "" }));
    QVERIFY(editor.CurrentEntryKey().isEmpty());
    IniSnapshot after(path);
    QCOMPARE(after.readString("1.3.2027", "event", {}), Wrapper.arg("Новое"));
    // The remembered blank picture is stored blank: the viewer shows no picture.
    QCOMPARE(after.readString("1.3.2027", "image", "missing"), " ");
    // Saving writes text, picture and link but not the kind, which still is the 1 from the file.
    QCOMPARE(after.readInteger("1.3.2027", "eventday", 0), 1);
    // The forgotten entry stays in the file with the kind it got from add. Only the intention to
    // fill it is gone, and the saved text does not leak into it.
    QCOMPARE(after.keys("2.3.2027"), QStringList { "eventday" });
}

void CalendarTest::commitPendingAndRemove()
{
    QTemporaryDir dir;
    const QString path = calendarFile(dir, "[ini]\nfile=1\n[08.03.2027]\neventday=3\n");
    IniStore file(path);
    CalendarWriter::Editor editor;
    editor.setFile(&file);
    // Having nothing to commit counts as success, so a caller can commit unconditionally. The text
    // passed must not create a section.
    QVERIFY(editor.commitPending({ "nothing pending", "", "" }));
    QCOMPARE(IniSnapshot(path).sections(), (QStringList { "ini", "08.03.2027" }));

    QVERIFY(editor.add(QDate(2027, 4, 1), CalendarEntryKind::Event, {}));
    QVERIFY(editor.commitPending({ "Апрель", "/p.png", "" }));
    // A successful commit clears the pending key, so a later add will not write into 1 April
    // again.
    QVERIFY(editor.CurrentEntryKey().isEmpty());
    QCOMPARE(IniSnapshot(path).readString("1.4.2027", "event", {}), Wrapper.arg("Апрель"));

    // A key with leading zeros is erased as it is stored.
    QVERIFY(editor.remove("08.03.2027"));
    QCOMPARE(IniSnapshot(path).sections(), (QStringList { "ini", "1.4.2027" }));
}

void CalendarTest::selectedEntryDefaults()
{
    QTemporaryDir dir;
    const QString path =
        calendarFile(dir,
                     "[ini]\nfile=1\n[1.3.2027]\neventday=2\n[2.3.2027]\nevent=<p>x</p>\n"
                     "image=/i.png\nfile=/f.html\n");
    IniStore file(path);
    const CalendarWriter::SelectedEntry bare = CalendarWriter::readEntry(file, "1.3.2027");
    // An entry without a text is shown with a prompt in its place. The prompt comes from the
    // reading side only, the file does not contain it.
    QCOMPARE(bare.event, "Здесь должен быть Ваш текст");
    // A missing picture reads as a single space, so hasImage is what tells whether the entry has
    // one. That space is also what a later save stores if nothing is changed.
    QCOMPARE(bare.image, " ");
    QVERIFY(!bare.hasImage);
    QCOMPARE(bare.file, "");
    const CalendarWriter::SelectedEntry full = CalendarWriter::readEntry(file, "2.3.2027");
    QCOMPARE(full.event, "<p>x</p>");
    QCOMPARE(full.image, "/i.png");
    QCOMPARE(full.file, "/f.html");
}

void CalendarTest::editorLookDefaults()
{
    QTemporaryDir dir;
    const QString path = calendarFile(dir, "[ini]\nfile=1\nevent=clLime\nSaturday=1\n");
    const CalendarWriter::EditorLook look = CalendarWriter::EditorLook::read(IniStore(path));
    QCOMPARE(look.fontSize, "14");
    QCOMPARE(look.fontName, "Times New Roman");
    // The order is that of the look keys in the file, from DownBorderColor to TextColor and then
    // output, holiday and event. The last one is clLime from the file, the other nine are
    // defaults, kept as text in their own spelling, such as "claqua".
    const std::array<QString, CalendarWriter::ColourCount> expected {
        "clNavy",  "claqua",  "clMaroon", "clBlack", "clAqua",
        "clBlack", "clBlack", "clred",    "clred",   "clLime",
    };
    QCOMPARE(look.colours, expected);
    QVERIFY(look.saturday);
    QVERIFY(look.sunday);
}

void CalendarTest::fontSizeCheck_data()
{
    QTest::addColumn<QString>("text");
    // The least size accepted is 1, so 0 is free to stand for a refusal.
    QTest::addColumn<int>("size"); // 0: refused

    QTest::newRow("14") << "14" << 14;
    QTest::newRow("1, the least") << "1" << 1;
    QTest::newRow("200, the most") << "200" << 200;
    // Spaces around the number are ignored, but anything else beside the digits refuses the whole
    // text, as the rows for a fraction and for "12px" show.
    QTest::newRow("spaces around") << " 16 " << 16;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("201") << "201" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("a fraction") << "12.5" << 0;
    QTest::newRow("letters") << "12px" << 0;
    QTest::newRow("empty") << "" << 0;
    // Too large for a 32-bit int. It must be refused and not wrap round to some number within the
    // range.
    QTest::newRow("huge") << "99999999999" << 0;
}

void CalendarTest::fontSizeCheck()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QCOMPARE(CalendarWriter::fontSize(text).value_or(0), size);
}

void CalendarTest::lookSavedInItsOrder()
{
    QTemporaryDir dir;
    const QString path = calendarFile(dir, "[ini]\nfile=1\n[1.1.2027]\neventday=1\n");
    IniStore file(path);
    // The colours go to their keys purely by position: index 6 is TextColor, 8 is holiday and 9 is
    // event. A change in the order of the keys has to be made in this array's users as well.
    std::array<quint32, CalendarWriter::ColourCount> colours {
        0x800000, 0xFFFF00,   0x000080, 0x000000, 0xFFFF00,
        0x000000, 0xFF000008, 0x0000FF, 0x123456, 0xFF0000,
    };
    QVERIFY(CalendarWriter::saveLook(file, "18", "Liberation Sans", colours));
    const IniSnapshot after(path);
    // Saturday and Sunday are missing from the list because saving the look does not write them.
    // They have their own call, writeDayOff.
    QCOMPARE(after.keys("ini"),
             (QStringList { "file", "fontsize", "fontname", "DownBorderColor", "DownColor",
                            "DownTextColor", "HoverBorderColor", "HoverColor", "HoverTextColor",
                            "TextColor", "output", "holiday", "event" }));
    QCOMPARE(after.readString("ini", "fontsize", {}), "18");
    QCOMPARE(after.readString("ini", "TextColor", {}), "clWindowText");
    QCOMPARE(after.readString("ini", "holiday", {}), "$00123456");
    QCOMPARE(after.readString("ini", "event", {}), "clBlue");
}

void CalendarTest::failedWritesLeaveTheFile()
{
    QTemporaryDir dir;
    // The ini file lies one level down, so its folder can be removed during the test while the
    // temporary folder itself remains.
    QVERIFY(QDir(dir.path()).mkdir("share"));
    const QString path = dir.filePath("share/dateini.ini");
    const QByteArray text = "[ini]\nfile=1\n[1.1.2027]\neventday=1\n";
    QVERIFY(writeBytes(path, text));
    IniStore file(path);
    CalendarWriter::Editor editor;
    editor.setFile(&file);
    // This write still succeeds and leaves 1 February pending, which the failing calls below must
    // not lose.
    QVERIFY(editor.add(QDate(2027, 2, 1), CalendarEntryKind::Event, {}));
    QVERIFY(QDir(dir.filePath("share")).removeRecursively());

    // The folder is gone: every write says so and the pending entry stays pending.
    QVERIFY(!editor.add(QDate(2027, 2, 2), CalendarEntryKind::Event, { "t", "", "" }));
    // The failed add has not moved on to 2 February. The editor still points at the entry whose
    // text was not saved, so the commit can be tried again.
    QCOMPARE(editor.CurrentEntryKey(), "1.2.2027");
    QVERIFY(!editor.commitPending({ "t", "", "" }));
    QVERIFY(!editor.save("1.1.2027", { "t", "", "" }));
    // Nothing is left to erase: the entry is not in any file.
    QVERIFY(editor.remove("1.1.2027"));
    QVERIFY(!CalendarWriter::writeColour(file, "event", 0xFF));
    QVERIFY(!CalendarWriter::writeDayOff(file, "Saturday", true));
    QVERIFY(!CalendarWriter::saveLook(file, "14", "x", {}));
    // None of the failed calls has brought back the folder or left a partial file.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(CalendarWriter::writeFailedText("/srv/dateini.ini"),
             "Изменения не сохранены: не удалось записать файл /srv/dateini.ini.");
}

// Starts the tests with a QCoreApplication, so no display is needed. The include that follows
// brings in the code moc generates for the class, as a Q_OBJECT class defined in a .cpp file
// requires.
QTEST_GUILESS_MAIN(CalendarTest)
#include "tst_calendar.moc"
