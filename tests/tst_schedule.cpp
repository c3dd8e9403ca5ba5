/*
 * Checks how sections, groups and bell times are read from ini files and turned into countdown
 * texts, bell lines, break lengths, group neighbours and panel sizes. A slot ending in _data fills
 * a table, and the slot of the same name runs once for each row, fetching the columns by name.
 * Tests that need a file write raw bytes into a temporary directory, wrap the path in an
 * IniSnapshot and hand that to the readers; the others pass literals straight to the functions. A
 * failed check leaves the slot at once, so sizes are compared before lists are indexed.
 */
#include "common/inistore.h"
#include "model/runtimesettings.h"
#include "model/schedule.h"
#include "model/schedulescreen.h"
#include "model/startupsettings.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Schedule;

namespace {

// The first two pairs of the first-run bells, and all eight.
const QStringList TwoStarts = { "9:00:00", "10:00:00" };
// Starts and ends are matched by index, so a list must keep the length and order of its partner:
// the start 9:00:00 belongs to the end 9:45:00.
const QStringList TwoEnds = { "9:45:00", "10:45:00" };
const QStringList FirstRunStarts = { "9:00:00",  "10:00:00", "11:15:00", "13:00:00",
                                     "14:00:00", "15:15:00", "16:15:00", "17:15:00" };
const QStringList FirstRunEnds = { "9:45:00",  "10:45:00", "12:00:00", "13:45:00",
                                   "14:45:00", "16:00:00", "17:00:00", "18:00:00" };

// The date is the same for every row, so rows such as "past midnight" and "next morning" differ
// from the others in the time of day alone.
QDateTime at(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2026, 12, 14), QTime(h, m, s, ms));
}

// Reduces groups to their names in order, so that a whole list is compared in one check and a
// failure shows which entry differs. An unnamed group stays in the list as an empty string and
// keeps its position.
QStringList names(const QList<ScheduleGroup> &groups)
{
    QStringList list;
    for (const ScheduleGroup &g : groups)
        list.append(g.name);
    return list;
}

} // namespace

// QtTest finds the tests through the private slots, so a function moved out of that section
// silently stops running. The helper write() is declared under plain private so that it is not
// taken for a test.
class ScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    // A name reserved by QtTest: it runs before each test function and, for a test with a table,
    // before each row.
    void init();

    void countdown_data();
    void countdown();

    void bellLine_data();
    void bellLine();
    void breaks_data();
    void breaks();
    void parseTime_data();
    void parseTime();

    void sections_data();
    void sections();
    void sectionsFromMissingFile();
    void sectionsCapacities_data();
    void sectionsCapacities();
    void cyrillicNamesIn1251();
    void groupCountOnOpening_data();
    void groupCountOnOpening();
    void groupsOnOpening();

    void bellPairs_data();
    void bellPairs();

    void firstRunContentAsTheViewerReadsIt();

    void neighbours_data();
    void neighbours();

    void screenBellTable();
    void screenGroupCycle();
    void screenPairPanelSize_data();
    void screenPairPanelSize();

private:
    // Stores the bytes unchanged and returns the path. The file name is fixed, so a second call
    // within one test replaces the first file.
    QString write(const QByteArray &bytes);

    // Owns the directory of the current test or row; the directory and its files are deleted when
    // the pointer is replaced or the test object goes away.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ScheduleTest::init()
{
    // Replacing the pointer destroys the previous directory, so no row can read a file left by the
    // one before it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString ScheduleTest::write(const QByteArray &bytes)
{
    QString path = m_dir->filePath("file.ini");
    // QVERIFY contains a plain return and does not compile in a function that returns a value, so
    // the failure is recorded through qFail. Execution goes on and the path is returned even then;
    // the test is still marked as failed.
    if (!TestSupport::writeBytes(path, bytes))
        QTest::qFail("the test file cannot be written", __FILE__, __LINE__);
    return path;
}

void ScheduleTest::countdown_data()
{
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("ends");
    QTest::addColumn<QDateTime>("now");
    // Null: the label keeps its text.
    QTest::addColumn<QString>("expected");

    // A default-constructed QString is null, which sets it apart from an empty text; countdown()
    // tells the two kinds of row apart by isNull().
    const QString unchanged;
    // 30 minutes 1 second remain here, and 29 minutes 59 seconds in the 8:30:01 row below. The two
    // rows enclose the limit within which the first pair is announced.
    QTest::newRow("8:29:59 is thirty minutes before: unchanged")
        << TwoStarts << TwoEnds << at(8, 29, 59) << unchanged;
    QTest::newRow("8:31:20 first pair starts in 28 minutes")
        << TwoStarts << TwoEnds << at(8, 31, 20) << "1 занятие начнется через 28 минут 40 секунд.";
    // Exactly 28 minutes 39.1 seconds remain, yet 40 seconds are expected: the milliseconds of the
    // current time are dropped before subtracting.
    QTest::newRow("8:31:20.900 milliseconds do not round up")
        << TwoStarts << TwoEnds << at(8, 31, 20, 900)
        << "1 занятие начнется через 28 минут 40 секунд.";
    // During a pair the text counts to its end and has an hours part even when that is 0: from
    // 9:10:05 to 9:45:00 is 34 minutes 55 seconds.
    QTest::newRow("9:10:05 first pair ends in 0 h 34 min")
        << TwoStarts << TwoEnds << at(9, 10, 5)
        << "1 занятие закончится через 0 час 34 минут 55 секунд.";
    // Exactly 10 minutes remain. The expected text keeps the 10 and writes the seconds as 60, not
    // 0; the other rows with a whole number of minutes follow the same form.
    QTest::newRow("9:50:00 second 0 shows as 60")
        << TwoStarts << TwoEnds << at(9, 50, 0) << "2 занятие начнется через 10 минут 60 секунд.";
    // At the exact second of a boundary neither the pair nor the break counts, so no text is
    // composed and the label keeps what it had. The rows for exact starts and for the end of the
    // last pair hold the same rule.
    QTest::newRow("exact end of pair 1: unchanged")
        << TwoStarts << TwoEnds << at(9, 45, 0) << unchanged;
    QTest::newRow("exact start of pair 2: unchanged")
        << TwoStarts << TwoEnds << at(10, 0, 0) << unchanged;
    QTest::newRow("exact start of pair 1: unchanged")
        << TwoStarts << TwoEnds << at(9, 0, 0) << unchanged;
    QTest::newRow("during the last pair") << FirstRunStarts << FirstRunEnds << at(17, 59, 59)
                                          << "8 занятие закончится через 0 час 0 минут 1 секунд.";
    QTest::newRow("exact end of the last pair: unchanged")
        << FirstRunStarts << FirstRunEnds << at(18, 0, 0) << unchanged;
    // The closing text begins one second after the last end, since 18:00:00 itself still gives no
    // text.
    QTest::newRow("after the last pair") << FirstRunStarts << FirstRunEnds << at(18, 0, 1)
                                         << "На сегодня занятия закончились, встретимся завтра!";
    QTest::newRow("late evening") << FirstRunStarts << FirstRunEnds << at(23, 59, 59)
                                  << "На сегодня занятия закончились, встретимся завтра!";
    // The first pair is 8 hours 50 minutes away, outside its thirty-minute limit, and the new day
    // is not over yet, so neither kind of text applies.
    QTest::newRow("past midnight: unchanged")
        << FirstRunStarts << FirstRunEnds << at(0, 10, 0) << unchanged;
    QTest::newRow("next morning, 8:30:01 counts again")
        << FirstRunStarts << FirstRunEnds << at(8, 30, 1)
        << "1 занятие начнется через 29 минут 59 секунд.";
    QTest::newRow("long pair shows hours")
        << QStringList { "9:00:00" } << QStringList { "11:00:00" } << at(9, 0, 30)
        << "1 занятие закончится через 1 час 59 минут 30 секунд.";
    // The thirty-minute limit belongs to the first pair alone. A break is counted in minutes
    // without an hours part, so the 1 hour 55 minutes from 10:05:00 to 12:00:00 appear as 115
    // minutes.
    QTest::newRow("break countdown has no 30-minute limit")
        << QStringList { "9:00:00", "12:00:00" } << QStringList { "10:00:00", "13:00:00" }
        << at(10, 5, 0) << "2 занятие начнется через 115 минут 60 секунд.";
    QTest::newRow("two-digit hours from the editor")
        << QStringList { "09:00:00", "10:00:00" } << QStringList { "09:45:00", "10:45:00" }
        << at(8, 45, 0) << "1 занятие начнется через 15 минут 60 секунд.";
    // A time without seconds counts as second 0, so 9:45 is one second after 9:44:59.
    QTest::newRow("times without seconds")
        << QStringList { "9:00" } << QStringList { "9:45" } << at(9, 44, 59)
        << "1 занятие закончится через 0 час 0 минут 1 секунд.";
    // 9:50:00 falls in the break after pair 1, but there is no readable start to count towards.
    // The result is no text, not an error and not the closing text; the next row expects the same
    // for a start in the wrong format.
    QTest::newRow("empty start of the next pair: unchanged")
        << QStringList { "9:00:00", "" } << TwoEnds << at(9, 50, 0) << unchanged;
    QTest::newRow("next start does not parse: unchanged")
        << QStringList { "9:00:00", "10-00" } << TwoEnds << at(9, 50, 0) << unchanged;
    // 10:20:00 lies after the start of pair 2, but without a readable end there is nothing to
    // count down to.
    QTest::newRow("pair with an unparsed end takes no part")
        << TwoStarts << QStringList { "9:45:00", "ten" } << at(10, 20, 0) << unchanged;
    // The closing text depends on the end of the last pair. It does not fall back to the 9:45:00
    // of pair 1, even at 20:00:00.
    QTest::newRow("last end unparsed: never over")
        << TwoStarts << QStringList { "9:45:00", "ten" } << at(20, 0, 0) << unchanged;
    // An unreadable pair does not stop the search or shift the numbering: the text still says pair
    // 2, with 35 minutes left until 10:45:00.
    QTest::newRow("first start unparsed: later pairs still count")
        << QStringList { "nine", "10:00:00" } << TwoEnds << at(10, 10, 0)
        << "2 занятие закончится через 0 час 35 минут 60 секунд.";
    QTest::newRow("no pairs: unchanged")
        << QStringList {} << QStringList {} << at(9, 0, 1) << unchanged;
}

void ScheduleTest::countdown()
{
    QFETCH(QStringList, starts);
    QFETCH(QStringList, ends);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    const std::optional<QString> text = ComposeCountdownText(now, starts, ends);
    // The null check must come first: a null and an empty QString compare equal, so QCOMPARE alone
    // could not tell "no text" from an empty text.
    if (expected.isNull()) {
        QVERIFY2(!text, qPrintable(text.value_or(QString())));
    } else {
        // Guards the dereference below, because a failed check returns from the slot.
        QVERIFY(text);
        QCOMPARE(*text, expected);
    }
}

void ScheduleTest::bellLine_data()
{
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("breakText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first pair with a break") << 1 << "9:00:00"
                                             << "9:45:00"
                                             << "15"
                                             << "1) 9:00:00 - 9:45:00, перерыв 15 минут.";
    // An empty break text marks the last pair and selects the closing words. A break of zero
    // length arrives as "0", which is not empty, and so keeps the ordinary form in the next row.
    QTest::newRow("last pair ends the day") << 8 << "17:15:00"
                                            << "18:00:00"
                                            << ""
                                            << "8) 17:15:00 - 18:00:00. Окончание занятий.";
    QTest::newRow("no break") << 2 << "10:00:00"
                              << "10:45:00"
                              << "0"
                              << "2) 10:00:00 - 10:45:00, перерыв 0 минут.";
    // The times and the break are copied as text without parsing, so an unreadable "ten" and the
    // "?" made for it reach the line unchanged.
    QTest::newRow("unparsed time shows as written") << 12 << "9:00:00"
                                                    << "ten"
                                                    << "?"
                                                    << "12) 9:00:00 - ten, перерыв ? минут.";
}

void ScheduleTest::bellLine()
{
    QFETCH(int, pair);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, breakText);
    QFETCH(QString, expected);
    QCOMPARE(ComposeBellLine(pair, start, end, breakText), expected);
}

// Entry i is the break after pair i, measured from its end to the start of the next pair. The last
// pair has no next one, so its entry is an empty string and the result is as long as the list of
// pairs.
void ScheduleTest::breaks_data()
{
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("ends");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("first-run bells")
        << FirstRunStarts << FirstRunEnds
        << QStringList { "15", "30", "60", "15", "30", "15", "15", "" };
    QTest::newRow("one pair") << QStringList { "9:00:00" } << QStringList { "9:45:00" }
                              << QStringList { "" };
    QTest::newRow("none") << QStringList {} << QStringList {} << QStringList {};
    // From 9:45:30 to 10:00:00 is 14 minutes 30 seconds; whole minutes are kept and the rest is
    // cut off, giving 14.
    QTest::newRow("partial minute truncated")
        << QStringList { "9:00:00", "10:00:00" } << QStringList { "9:45:30", "10:45:00" }
        << QStringList { "14", "" };
    // The second pair starts at 9:40:00, five minutes before the first ends at 9:45:00. The
    // distance is taken without its sign, so the result is 5 and not -5.
    QTest::newRow("overlap counts as its length")
        << QStringList { "9:00:00", "9:40:00" } << QStringList { "9:45:00", "10:45:00" }
        << QStringList { "5", "" };
    QTest::newRow("back to back") << QStringList { "9:00:00", "9:45:00" }
                                  << QStringList { "9:45:00", "10:45:00" }
                                  << QStringList { "0", "" };
    // An unreadable start spoils only the break before it. The end of pair 2 can be read, so the
    // break after it is still 10:45:00 to 11:00:00, or 15.
    QTest::newRow("unparsed time")
        << QStringList { "9:00:00", "ten", "11:00:00" }
        << QStringList { "9:45:00", "10:45:00", "12:00:00" } << QStringList { "?", "15", "" };
}

void ScheduleTest::breaks()
{
    QFETCH(QStringList, starts);
    QFETCH(QStringList, ends);
    QFETCH(QStringList, expected);
    QList<BellPair> pairs;
    // Indexing ends by the position in starts means that a row must give both lists the same
    // length.
    for (int i = 0; i < starts.size(); ++i)
        pairs.append({ i + 1, starts[i], ends[i] });
    QCOMPARE(breakTexts(pairs), expected);
}

void ScheduleTest::parseTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("expected"); // invalid: does not parse
    QTest::newRow("first-run form") << "9:00:00" << QTime(9, 0, 0);
    QTest::newRow("editor form") << "09:05:07" << QTime(9, 5, 7);
    QTest::newRow("no seconds") << "13:45" << QTime(13, 45, 0);
    // Midnight is a valid QTime, unlike the default-constructed QTime() that marks text which does
    // not parse; the row makes sure 0:00:00 is not taken for a failure.
    QTest::newRow("midnight") << "0:00:00" << QTime(0, 0, 0);
    QTest::newRow("last second") << "23:59:59" << QTime(23, 59, 59);
    QTest::newRow("hour 24") << "24:00:00" << QTime();
    QTest::newRow("minute 60") << "9:60:00" << QTime();
    QTest::newRow("second 60") << "9:00:60" << QTime();
    QTest::newRow("empty") << "" << QTime();
    QTest::newRow("hour only") << "9" << QTime();
    QTest::newRow("dashes") << "10-00-00" << QTime();
    QTest::newRow("words") << "ten" << QTime();
    QTest::newRow("negative") << "-1:00:00" << QTime();
    QTest::newRow("trailing junk") << "9:00:00x" << QTime();
    QTest::newRow("three digits") << "100:00:00" << QTime();
}

void ScheduleTest::parseTime()
{
    QFETCH(QString, text);
    QFETCH(QTime, expected);
    // The namespace is needed here: inside the class the plain name parseTime finds the test slot,
    // which hides the function under test.
    const std::optional<QTime> time = Schedule::parseTime(text);
    QCOMPARE(time.has_value(), expected.isValid());
    if (time)
        QCOMPARE(*time, expected);
}

void ScheduleTest::sections_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("sectionNames");
    QTest::addColumn<QStringList>("groupsOfSection1");

    // A section counter of 0 is raised to 1, so the list is not empty. The second section in the
    // file proves that the counter decides, not the sections present.
    QTest::newRow("countrazdel 0 reads as one section")
        << QByteArray(
               "[ini]\ncountrazdel=0\n[1]\nRazdel=A\nCountgroup=1\nGroup1=g\n[2]\nRazdel=B\n")
        << QStringList { "A" } << QStringList { "g" };
    // Section 1 has no Countgroup either. readSections then takes 1, which gives one group with an
    // empty name, while readGroupCount takes 0 for the same gap.
    QTest::newRow("missing countrazdel reads as one section")
        << QByteArray("[1]\nRazdel=A\n[2]\nRazdel=B\n") << QStringList { "A" }
        << QStringList { "" };
    // Section 2 is absent from the file but keeps its place, so the third entry is still section
    // 3.
    QTest::newRow("section without razdel has an empty name")
        << QByteArray("[ini]\ncountrazdel=3\n[1]\nRazdel=A\n[3]\nRazdel=C\n")
        << QStringList { "A", "", "C" } << QStringList { "" };
    QTest::newRow("gaps read as empty") << QByteArray(
        "[ini]\ncountrazdel=1\n[1]\nRazdel=A\nCountgroup=4\nGroup1=g1\nGroup2=g2\nGroup4=g4\n")
                                        << QStringList { "A" }
                                        << QStringList { "g1", "g2", "", "g4" };
    QTest::newRow("keys beyond the counter are ignored") << QByteArray(
        "[ini]\ncountrazdel=1\n[1]\nRazdel=A\nCountgroup=1\nGroup1=g1\nGroup2=g2\n[2]\nRazdel=B\n")
                                                         << QStringList { "A" }
                                                         << QStringList { "g1" };
    QTest::newRow("names in any letter case are one key")
        << QByteArray("[INI]\nCountRazdel=1\n[1]\nrazdel=lower\nCOUNTGROUP=2\ngroup1=x\nGROUP2=y\n")
        << QStringList { "lower" } << QStringList { "x", "y" };
    QTest::newRow("first of two spellings wins")
        << QByteArray("[ini]\ncountrazdel=1\n[1]\nRazdel=first\nrazdel=second\nCountgroup=0\n")
        << QStringList { "first" } << QStringList {};
    // A negative group count gives no groups. It is not wrapped to 8 bits as the section counter
    // is: -3 would then become 253 and fill the section up to its limit.
    QTest::newRow("negative group count shows none")
        << QByteArray("[ini]\ncountrazdel=1\n[1]\nCountgroup=-3\nGroup1=g\n") << QStringList { "" }
        << QStringList {};
    QTest::newRow("counter that is not a number takes the default")
        << QByteArray("[ini]\ncountrazdel=two\n[1]\nRazdel=A\nCountgroup=many\nGroup1=g\n")
        << QStringList { "A" } << QStringList { "g" };
}

void ScheduleTest::sections()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, sectionNames);
    QFETCH(QStringList, groupsOfSection1);
    const QList<ScheduleSection> list = readSections(IniSnapshot(write(file)));
    QStringList got;
    for (int i = 0; i < list.size(); ++i) {
        // Numbers start at 1 and follow the position in the list, even across gaps, so they can be
        // used to form the section names and the GroupN and DirN keys again.
        QCOMPARE(list[i].number, i + 1);
        got.append(list[i].name);
    }
    QCOMPARE(got, sectionNames);
    QCOMPARE(names(list.first().groups), groupsOfSection1);
    for (int k = 0; k < list.first().groups.size(); ++k)
        QCOMPARE(list.first().groups[k].number, k + 1);
}

void ScheduleTest::sectionsFromMissingFile()
{
    // One unnamed section with one unnamed group.
    const QList<ScheduleSection> list = readSections(IniSnapshot(m_dir->filePath("none.ini")));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].name, QString());
    QCOMPARE(list[0].groups.size(), 1);
    QCOMPARE(list[0].groups[0].name, QString());
    QCOMPARE(list[0].groups[0].document, QString());
}

// The section counter is cut to 8 bits, then 0 becomes 1, then the result is limited to 40. So 256
// gives 0 and then 1, 257 gives 1, and -1 gives 255 and then 40.
void ScheduleTest::sectionsCapacities_data()
{
    QTest::addColumn<int>("countrazdel");
    QTest::addColumn<int>("countgroup");
    QTest::addColumn<int>("sections");
    QTest::addColumn<int>("groups");
    QTest::newRow("at the limits") << 40 << 40 << 40 << 40;
    QTest::newRow("beyond the limits") << 41 << 41 << 40 << 40;
    QTest::newRow("far beyond") << 200 << 100000 << 40 << 40;
    QTest::newRow("256 sections wrap to 0, read as 1") << 256 << 3 << 1 << 3;
    QTest::newRow("257 sections wrap to 1") << 257 << 3 << 1 << 3;
    QTest::newRow("-1 sections wrap to 255") << -1 << 3 << 40 << 3;
}

void ScheduleTest::sectionsCapacities()
{
    QFETCH(int, countrazdel);
    QFETCH(int, countgroup);
    QFETCH(int, sections);
    QFETCH(int, groups);
    QByteArray file = "[ini]\ncountrazdel=" + QByteArray::number(countrazdel) + "\n";
    // The file holds 45 sections, more than the limit, so a result of 40 comes from the reader and
    // not from the file running out.
    for (int s = 1; s <= 45; ++s)
        file +=
            "[" + QByteArray::number(s) + "]\nCountgroup=" + QByteArray::number(countgroup) + "\n";
    const QList<ScheduleSection> list = readSections(IniSnapshot(write(file)));
    QCOMPARE(list.size(), sections);
    // Checking the last section shows that the group limit holds up to the end of the list as well
    // as in section 1.
    QCOMPARE(list.last().groups.size(), groups);
}

void ScheduleTest::cyrillicNamesIn1251()
{
    // The file bytes are in code page 1251 while the expected texts below are ordinary literals,
    // so the test passes only if the reader decodes that code page, for names and document paths
    // alike.
    const QByteArray file = TestSupport::cp1251(QStringLiteral(
        "[ini]\r\ncountrazdel=1\r\n[1]\r\nRazdel=Колледж информатики\r\nCountgroup=1\r\n"
        "Group1=ИС-21\r\nDir1=/школа/ИС-21.pdf\r\n"));
    const QList<ScheduleSection> list = readSections(IniSnapshot(write(file)));
    QCOMPARE(list[0].name, "Колледж информатики");
    QCOMPARE(list[0].groups[0].name, "ИС-21");
    QCOMPARE(list[0].groups[0].document, "/школа/ИС-21.pdf");
}

// This counter treats bad input differently from readSections: a missing or non-numeric value
// gives 0 instead of 1. Values are cut to 8 bits before the limit of 40 applies, so 259 gives 3
// while 100 gives 40.
void ScheduleTest::groupCountOnOpening_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing key reads 0") << QByteArray("[1]\nRazdel=A\n") << 0;
    QTest::newRow("missing file section reads 0") << QByteArray("[2]\nCountgroup=5\n") << 0;
    QTest::newRow("value") << QByteArray("[1]\nCountgroup=5\n") << 5;
    QTest::newRow("other letter case") << QByteArray("[1]\ncountgroup=7\n") << 7;
    QTest::newRow("8 bits: 256 is 0") << QByteArray("[1]\nCountgroup=256\n") << 0;
    QTest::newRow("8 bits: 259 is 3") << QByteArray("[1]\nCountgroup=259\n") << 3;
    QTest::newRow("beyond capacity") << QByteArray("[1]\nCountgroup=100\n") << 40;
    QTest::newRow("not a number") << QByteArray("[1]\nCountgroup=x\n") << 0;
}

void ScheduleTest::groupCountOnOpening()
{
    QFETCH(QByteArray, file);
    QFETCH(int, expected);
    QCOMPARE(readGroupCount(IniSnapshot(write(file)), 1), expected);
}

void ScheduleTest::groupsOnOpening()
{
    // Names and documents are looked up independently and in any order: group 2 has only a Dir
    // key, group 3 only a Group key, and neither lack removes the group. Group 4 lies beyond the
    // counter of 3.
    const IniSnapshot file(
        write("[2]\nCountgroup=3\nGroup1=a\nDir1=/a.pdf\nGroup3=c\nDir2=http://x/b.html\n"
              "Group4=d\nDir4=/d.pdf\n"));
    const QList<ScheduleGroup> groups = readGroups(file, 2, readGroupCount(file, 2));
    QCOMPARE(names(groups), QStringList({ "a", "", "c" }));
    QCOMPARE(groups[0].document, "/a.pdf");
    QCOMPARE(groups[1].document, "http://x/b.html");
    QCOMPARE(groups[2].document, QString());
    // One group by number reads past the counter.
    const ScheduleGroup fourth = readGroup(file, 2, 4);
    QCOMPARE(fourth.number, 4);
    QCOMPARE(fourth.name, "d");
    QCOMPARE(fourth.document, "/d.pdf");
}

void ScheduleTest::bellPairs_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("ends");

    // An empty file gives eight pairs, pair n starting at 15 minutes past hour 8 + n and ending at
    // the full hour 9 + n. These defaults are not the first-run bells, which start at 9:00:00.
    QTest::newRow("missing keys take the viewer's defaults")
        << QByteArray() << QStringList { "9:15:00",  "10:15:00", "11:15:00", "12:15:00",
                                         "13:15:00", "14:15:00", "15:15:00", "16:15:00" }
        << QStringList { "10:00:00", "11:00:00", "12:00:00", "13:00:00",
                         "14:00:00", "15:00:00", "16:00:00", "17:00:00" };
    // Defaults are filled in key by key: pair 3 gets its own 11:15:00 and 12:00:00, while its
    // neighbours keep the times from the file.
    QTest::newRow("pair 3 of 4 missing in the middle")
        << QByteArray(
               "[Raspisanie]\nCount=4\n[RaspisanieStart]\n1=9:00:00\n2=10:00:00\n4=13:00:00\n"
               "[RaspisanieStop]\n1=9:45:00\n2=10:45:00\n4=13:45:00\n")
        << QStringList { "9:00:00", "10:00:00", "11:15:00", "13:00:00" }
        << QStringList { "9:45:00", "10:45:00", "12:00:00", "13:45:00" };
    QTest::newRow("keys above the count are ignored")
        << QByteArray("[raspisanie]\ncount=1\n[RaspisanieStart]\n1=09:00:00\n2=10:00:00\n"
                      "[RaspisanieStop]\n1=09:45:00\n2=10:45:00\n")
        << QStringList { "09:00:00" } << QStringList { "09:45:00" };
    QTest::newRow("count 0") << QByteArray("[Raspisanie]\nCount=0\n") << QStringList {}
                             << QStringList {};
    QTest::newRow("negative count")
        << QByteArray("[Raspisanie]\nCount=-5\n") << QStringList {} << QStringList {};
    // A key that is present with an empty value stays empty; the default applies only to a missing
    // key. Nothing is parsed here, so bad times go on to the countdown and break functions, which
    // cope with them.
    QTest::newRow("values kept as written")
        << QByteArray("[Raspisanie]\nCount=1\n[RaspisanieStart]\n1=ten\n[RaspisanieStop]\n1=\n")
        << QStringList { "ten" } << QStringList { "" };
}

void ScheduleTest::bellPairs()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, starts);
    QFETCH(QStringList, ends);
    const QList<BellPair> pairs = readBellPairs(IniSnapshot(write(file)));
    QStringList gotStarts;
    QStringList gotEnds;
    for (int i = 0; i < pairs.size(); ++i) {
        QCOMPARE(pairs[i].number, i + 1);
        gotStarts.append(pairs[i].start);
        gotEnds.append(pairs[i].end);
    }
    QCOMPARE(gotStarts, starts);
    QCOMPARE(gotEnds, ends);
}

// Runs the written defaults through the readers, so a change on either side that breaks the
// agreement shows up here. Sections and groups go to the schedule file, the bells to the main
// settings file.
void ScheduleTest::firstRunContentAsTheViewerReadsIt()
{
    RuntimeSettings state;
    state.SettingsFilePath = m_dir->filePath("vitrina.ini");
    // The schedule file is derived from the settings path: same directory, its own file name. The
    // state must therefore hold the settings path before filePath() is called.
    QCOMPARE(Schedule::filePath(state), m_dir->filePath("raspisanie.ini"));

    IniStore schedule(Schedule::filePath(state));
    QVERIFY(StartupSettings::writeScheduleDefaults(schedule));
    IniStore main(state.SettingsFilePath);
    QVERIFY(StartupSettings::writeMainDefaults(main));

    const QList<ScheduleSection> sections = readSections(IniSnapshot(schedule.path()));
    QCOMPARE(sections.size(), 1);
    QCOMPARE(sections[0].name, "Раздел1");
    QCOMPARE(sections[0].groups.size(), 8);
    QCOMPARE(sections[0].groups[7].name, "Группа8");
    // The placeholder is an ordinary address.
    QCOMPARE(sections[0].groups[7].document, "Нет файла");

    const QList<BellPair> pairs = readBellPairs(IniSnapshot(main.path()));
    QCOMPARE(pairs.size(), 8);
    const QStringList breaks = breakTexts(pairs);
    QCOMPARE(ComposeBellLine(1, pairs[0].start, pairs[0].end, breaks[0]),
             "1) 9:00:00 - 9:45:00, перерыв 15 минут.");
    QCOMPARE(ComposeBellLine(8, pairs[7].start, pairs[7].end, breaks[7]),
             "8) 17:15:00 - 18:00:00. Окончание занятий.");
}

// Group numbers start at 1 and wrap at both ends. A count of 0 yields 0, meaning no group, and a
// current number above the count, such as 7 of 5, goes back to the last group or on to the first.
void ScheduleTest::neighbours_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("next");
    QTest::newRow("one group: itself both ways") << 1 << 1 << 1 << 1;
    QTest::newRow("two groups, first: the other both ways") << 1 << 2 << 2 << 2;
    QTest::newRow("two groups, second: the other both ways") << 2 << 2 << 1 << 1;
    QTest::newRow("several, first wraps back to last") << 1 << 5 << 5 << 2;
    QTest::newRow("several, middle") << 3 << 5 << 2 << 4;
    QTest::newRow("several, last wraps on to first") << 5 << 5 << 4 << 1;
    QTest::newRow("no cycle with zero groups") << 1 << 0 << 0 << 0;
    QTest::newRow("button beyond the counter steps into the cycle") << 7 << 5 << 5 << 1;
}

void ScheduleTest::neighbours()
{
    QFETCH(int, current);
    QFETCH(int, count);
    QFETCH(int, previous);
    QFETCH(int, next);
    QCOMPARE(previousGroup(current, count), previous);
    QCOMPARE(nextGroup(current, count), next);
}

void ScheduleTest::screenBellTable()
{
    QList<BellPair> pairs;
    // Pair i runs from i:00:00 to i:30:00, so each break is 30 minutes, and 22 pairs exceed the
    // list's limit while the times still stay within one day.
    for (int i = 1; i <= 22; ++i)
        pairs.append({ i, QStringLiteral("%1:00:00").arg(i), QStringLiteral("%1:30:00").arg(i) });
    const ScheduleScreen::BellTable table = ScheduleScreen::bellTable(pairs);
    // The countdown follows every pair; the list shows what fits the screen.
    QCOMPARE(table.starts.size(), 22);
    QCOMPARE(table.ends.last(), "22:30:00");
    QCOMPARE(table.breaks.first(), "30");
    QCOMPARE(table.breaks.last(), QString());
    QCOMPARE(table.lines.size(), Schedule::MaxPairs);
    QCOMPARE(table.lines.first(), "1) 1:00:00 - 1:30:00, перерыв 30 минут.");

    const ScheduleScreen::BellTable one =
        ScheduleScreen::bellTable({ { 1, "9:00:00", "9:45:00" } });
    // A single pair is also the last one, so its line ends the day instead of naming a break.
    QCOMPARE(one.lines, QStringList({ "1) 9:00:00 - 9:45:00. Окончание занятий." }));
    QVERIFY(ScheduleScreen::bellTable({}).lines.isEmpty());
}

void ScheduleTest::screenGroupCycle()
{
    const QString path = write("[1]\r\nCountgroup=2\r\nGroup1=a\r\nDir1=a.pdf\r\nGroup2=b\r\n"
                               "Dir2=b.pdf\r\nGroup3=c\r\n"
                               "[2]\r\nGroup1=x\r\nDir1=x.pdf\r\n");
    const IniSnapshot file(path);
    const ScheduleScreen::GroupCycle first = ScheduleScreen::readGroupCycle(file, 1, 2);
    QCOMPARE(first.count, 2);
    // The lists always have MaxGroups entries whatever the counter says, with empty strings in the
    // unused places. Group 3 exists in the file but lies beyond the counter of 2, so its place
    // stays empty.
    QCOMPARE(first.names.size(), Schedule::MaxGroups);
    QCOMPARE(first.names.mid(0, 3), QStringList({ "a", "b", "" }));
    QCOMPARE(first.documents.mid(0, 2), QStringList({ "a.pdf", "b.pdf" }));
    // No counter: no cycle, but the opened group shows its own name and document.
    const ScheduleScreen::GroupCycle second = ScheduleScreen::readGroupCycle(file, 2, 1);
    QCOMPARE(second.count, 0);
    QCOMPARE(second.names.first(), "x");
    QCOMPARE(second.documents.first(), "x.pdf");
    // Group 41 is past the last place; opening it must neither lengthen the lists nor write
    // outside them.
    QCOMPARE(ScheduleScreen::readGroupCycle(file, 2, 41).names.size(), Schedule::MaxGroups);
}

void ScheduleTest::screenPairPanelSize_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("expected");

    // An area of 600 x 300 and panels designed 290 x 60: five rows of two fit.
    QTest::newRow("no pairs") << 0 << QSize(290, 60);
    // Two panels of 290 fit across 600 and five of 60 fit down 300, so ten pairs need no change of
    // size.
    QTest::newRow("ten pairs, as designed") << 10 << QSize(290, 60);
    // Twelve: two columns of six rows of 50 give the largest text; twenty: two columns of
    // rows only 30 high lose to three columns of rows 42 high.
    QTest::newRow("twelve pairs") << 12 << QSize(297, 50);
    // Two columns need ten rows of 30, and the text size is min(15, 29) = 15. Three columns need
    // seven rows of 300 / 7 = 42, and min(21, 19) = 19 wins. The expected width 197 is a third of
    // 600 less 3, just as 297 above is half of 600 less 3.
    QTest::newRow("twenty pairs") << 20 << QSize(197, 42);
}

void ScheduleTest::screenPairPanelSize()
{
    QFETCH(int, count);
    QFETCH(QSize, expected);
    // The text's size grows with the panel's height, and with its width up to 250.
    const auto pixels = [](const QSize &size) {
        // Stands in for real font measurement, so the layout choice can be tested with plain
        // numbers: a panel of 297 x 50 gives min(25, 29) = 25.
        return qMin(size.height() / 2, size.width() / 10);
    };
    QCOMPARE(ScheduleScreen::pairPanelSize(count, QSize(600, 300), QSize(290, 60), pixels),
             expected);
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included after it because a class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(ScheduleTest)

#include "tst_schedule.moc"
