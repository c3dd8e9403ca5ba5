/*
 * Checks that sections, groups and bell times written through ScheduleEditor come back intact from
 * disk, and that refused writes leave the file as it was. The usual path is that an IniStore on a
 * file in a temporary folder takes the change, then a new IniSnapshot or the raw bytes show what
 * landed. Several tests read the result with both ScheduleEditor and Schedule, since the two must
 * agree on the same file. The tests share only constants and m_dir, which init() replaces before
 * each run, so they do not depend on order. The failure tests also alter the process's file size
 * limit or file permissions, so the order of steps matters there.
 */
#include "common/inidocument.h"
#include "common/inistore.h"
#include "model/schedule.h"
#include "model/schedulewriter.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

// Numbers the groups from 1 and derives each document from the group name: "ИС-21" in first place
// becomes group 1 with "/docs/ИС-21.pdf". An empty list gives a section without groups.
ScheduleSection section(int number, const QString &name, const QStringList &groups)
{
    ScheduleSection s;
    s.number = number;
    s.name = name;
    for (int k = 0; k < groups.size(); ++k)
        s.groups.append({ k + 1, groups[k], QStringLiteral("/docs/") + groups[k] + ".pdf" });
    return s;
}

// Reduces groups to their names in order, so one QCOMPARE checks count, order and content
// together.
QStringList groupNames(const QList<ScheduleGroup> &groups)
{
    QStringList names;
    for (const ScheduleGroup &g : groups)
        names.append(g.name);
    return names;
}

QStringList sectionNames(const QList<ScheduleSection> &sections)
{
    QStringList names;
    for (const ScheduleSection &s : sections)
        names.append(s.name);
    return names;
}

// Takes (start, end) texts and numbers the pairs from 1. The texts are not parsed, so
// bellCheck_data can pass malformed times through it.
QList<BellPair> bells(const QList<QPair<QString, QString>> &times)
{
    QList<BellPair> pairs;
    for (int i = 0; i < times.size(); ++i)
        pairs.append({ i + 1, times[i].first, times[i].second });
    return pairs;
}

// Valid, ordered times with breaks between them. Other tests depend on single entries: pair 3 must
// start at 11:15:00, pair 4 at 13:00:00, and pair 8 must run from 17:15:00 to 18:00:00.
const QList<BellPair> FirstRunBells = bells({ { "9:00:00", "9:45:00" },
                                              { "10:00:00", "10:45:00" },
                                              { "11:15:00", "12:00:00" },
                                              { "13:00:00", "13:45:00" },
                                              { "14:00:00", "14:45:00" },
                                              { "15:15:00", "16:00:00" },
                                              { "16:15:00", "17:00:00" },
                                              { "17:15:00", "18:00:00" } });

} // namespace

// Qt Test runs the private slots as tests, except init() and the slots ending in _data, which
// supply rows to the test of the same name. Helpers such as path() must therefore stay out of the
// slots section.
class ScheduleWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void sectionsRoundTrip_data();
    void sectionsRoundTrip();
    void valuesSurviveWhole_data();
    void valuesSurviveWhole();
    void emptySectionKeepsItsName();
    void removeSecondOfFour();
    void removeLastSection();
    void deleteSecondGroupOfFour();
    void deleteGroupBeyondTheFile_data();
    void deleteGroupBeyondTheFile();
    void editorDefaults();
    void bellCheck_data();
    void bellCheck();
    void saveBellsAndEmptyList();
    void deleteThirdPairOfEight();
    void deletePairMovesAGapAsAGap();
    void capacityWarnings();
    void failedWriteKeepsFileWhole();
    void vanishedFolderFailsEveryWrite();
    void readOnlyFileFailsAndStaysWhole();

private:
    // Only builds the name and creates nothing, so a test that needs existing content has to write
    // it before opening a store. Valid once init() has run.
    QString path() const { return m_dir->filePath("raspisanie.ini"); }
    // Owns the folder on disk: replacing or destroying the object deletes the folder with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test function and every data row, so each row starts with an empty folder. If
// the check fails, Qt Test does not run the test body.
void ScheduleWriterTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void ScheduleWriterTest::sectionsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QByteArray>("prefix"); // what the file must still start with

    QTest::newRow("Windows-1251 file") << cp1251("[ini]\r\nfile=1\r\n") << QByteArray("[ini]");
    QTest::newRow("UTF-8 file with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF[ini]\r\nfile=1\r\n") << QByteArray("\xEF\xBB\xBF[ini]");
    // An empty "initial" means that no file is written at all, so the first save has to create it.
    QTest::newRow("no file yet") << QByteArray() << QByteArray("[ini]");
}

// Saves three sections one after another, then checks the raw bytes for encoding and key order
// before checking the parsed values. The byte check catches a layout change that both readers
// would accept.
void ScheduleWriterTest::sectionsRoundTrip()
{
    QFETCH(QByteArray, initial);
    QFETCH(QByteArray, prefix);
    if (!initial.isEmpty())
        QVERIFY(writeBytes(path(), initial));

    // All characters used here, « » and Ё included, exist in Windows-1251, so the same data fits
    // every row's encoding.
    const QList<ScheduleSection> written = {
        section(1, "Колледж информатики", { "ИС-21", "ИС-22" }),
        section(2, "Экономическое отделение", { "Э-11" }),
        section(3, "Заочное «Ёлка»", { "З-1", "З-2", "З-3" }),
    };
    IniStore store(path());
    // The total of 3 is passed from the first save on, although sections 2 and 3 are not in the
    // file yet at that point.
    for (const ScheduleSection &s : written)
        QVERIFY(ScheduleEditor::saveSection(store, 3, s));

    const QByteArray bytes = readBytes(path());
    QVERIFY(bytes.startsWith(prefix));
    IniDocument::Encoding encoding;
    IniDocument::decodeText(bytes, &encoding);
    // Only a byte-order mark selects UTF-8 here. The newly created file, like the existing one
    // without a mark, is expected in Windows-1251.
    QCOMPARE(encoding,
             prefix.startsWith("\xEF") ? IniDocument::Encoding::Utf8Bom
                                       : IniDocument::Encoding::Windows1251);
    // The keys in the order of a whole-section save.
    QVERIFY(bytes.contains(
        prefix.startsWith("\xEF")
            ? QStringLiteral("[2]\r\nRazdel=Экономическое отделение\r\n"
                             "Countgroup=1\r\nGroup1=Э-11\r\nDir1=/docs/Э-11.pdf\r\n")
                  .toUtf8()
            : cp1251("[2]\r\nRazdel=Экономическое отделение\r\n"
                     "Countgroup=1\r\nGroup1=Э-11\r\nDir1=/docs/Э-11.pdf\r\n")));

    // Both readers see what was written.
    const IniSnapshot snapshot(path());
    const QList<ScheduleSection> editor = ScheduleEditor::readSections(snapshot);
    const QList<ScheduleSection> viewer = Schedule::readSections(snapshot);
    QCOMPARE(editor.size(), 3);
    QCOMPARE(viewer.size(), 3);
    // The list index is one below the section number: s = 0 is section 1.
    for (int s = 0; s < 3; ++s) {
        QCOMPARE(editor[s].name, written[s].name);
        QCOMPARE(viewer[s].name, written[s].name);
        QCOMPARE(groupNames(viewer[s].groups), groupNames(written[s].groups));
        for (int k = 0; k < written[s].groups.size(); ++k)
            QCOMPARE(editor[s].groups[k].document, written[s].groups[k].document);
    }
    // A key the editor does not know must survive the saves. Where no file existed the key is
    // absent, so the "?" default comes back.
    QCOMPARE(snapshot.readString("ini", "file", "?"), initial.isEmpty() ? "?" : "1");
}

void ScheduleWriterTest::valuesSurviveWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("document");

    QTest::newRow("spaces and Cyrillic in the path") << "Отделение 1"
                                                     << "/home/Учебная часть/Расписание ИС 21.pdf";
    // The 3 characters of "/d/" plus 9997 repeats give a path of exactly 10,000 characters.
    QTest::newRow("10,000 characters") << "A"
                                       << "/d/" + QString(9997, QChar(u'ф'));
    // The value itself holds the separator, so a reader must split the line at the first '=' only.
    QTest::newRow("'=' in the name") << "Группы = 1 курс"
                                     << "a=b.pdf";
    // Outer quotes are part of the value here; a reader that strips one enclosing pair would lose
    // them unless the writer allows for it.
    QTest::newRow("quotes around the name") << "\"Колледж\""
                                            << "\"x.pdf\"";
    QTest::newRow("quote inside the name") << "Колледж \"Эталон\""
                                           << "https://x.ru/?a=1&b=\"2\"";
    // Leading and trailing blanks count as content, although INI readers commonly trim them.
    QTest::newRow("blanks around the name") << "  Раздел  "
                                            << " x.pdf ";
}

void ScheduleWriterTest::valuesSurviveWhole()
{
    QFETCH(QString, name);
    QFETCH(QString, document);

    IniStore store(path());
    ScheduleSection s = section(1, name, { "Г1" });
    // Replaces the path that section() derived from the group name with the one under test.
    s.groups[0].document = document;
    QVERIFY(ScheduleEditor::saveSection(store, 1, s));

    const IniSnapshot snapshot(path());
    const QList<ScheduleSection> read = ScheduleEditor::readSections(snapshot);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].name, name);
    QCOMPARE(read[0].groups.size(), 1);
    QCOMPARE(read[0].groups[0].document, document);
    QCOMPARE(Schedule::readSections(snapshot)[0].name, name);
}

// Saves the same section twice, the second time without groups, to show that a save replaces the
// old group keys instead of merging with them.
void ScheduleWriterTest::emptySectionKeepsItsName()
{
    IniStore store(path());
    QVERIFY(ScheduleEditor::saveSection(store, 1, section(1, "Старое", { "a", "b" })));
    QVERIFY(ScheduleEditor::saveSection(store, 1, section(1, "Новое имя", {})));

    const IniSnapshot snapshot(path());
    // The exact key list proves that Group1, Dir1, Group2 and Dir2 from the first save are gone,
    // not merely hidden by the counter.
    QCOMPARE(snapshot.keys("1"), QStringList({ "Razdel", "Countgroup" }));
    // The lower-case key finds "Razdel", so lookup ignores case. The "?" default tells a missing
    // key from an empty value.
    QCOMPARE(snapshot.readString("1", "razdel", "?"), "Новое имя");
    // The default of -1 separates a stored 0 from a missing counter.
    QCOMPARE(snapshot.readInteger("1", "countgroup", -1), 0);
    // The viewer shows the renamed section without groups.
    const QList<ScheduleSection> viewer = Schedule::readSections(snapshot);
    QCOMPARE(viewer[0].name, "Новое имя");
    QVERIFY(viewer[0].groups.isEmpty());
}

// Removing a section renumbers those behind it: old 3 becomes 2, old 4 becomes 3, and [4]
// disappears.
void ScheduleWriterTest::removeSecondOfFour()
{
    IniStore store(path());
    const QList<ScheduleSection> four = {
        section(1, "Первый", { "1a", "1b" }),
        section(2, "Второй", { "2a", "2b", "2c" }),
        section(3, "Третий", { "3a" }),
        section(4, "Четвёртый", { "4a", "4b" }),
    };
    for (const ScheduleSection &s : four)
        QVERIFY(ScheduleEditor::saveSection(store, 4, s));
    // An additional key in the last section must not keep [4] alive once its groups have moved to
    // [3].
    QVERIFY(store.writeString("4", "Comment", "kept only while section 4 is there"));

    // The page after the removed one was emptied on screen (and renamed) without a save.
    ScheduleSection third = section(3, "Третий, пустой", {});
    // The list holds the pages behind the removed one, still under their old numbers 3 and 4.
    // Their content comes from this list and not from the file, which is why the unsaved rename
    // and the emptied groups appear in the result.
    QVERIFY(ScheduleEditor::removeSection(store, 2, { third, four[3] }));

    const IniSnapshot snapshot(path());
    QCOMPARE(snapshot.readInteger("ini", "countrazdel", -1), 3);
    // Compares the complete list in file order, so a leftover or misplaced section fails as well.
    QCOMPARE(snapshot.sections(), QStringList({ "ini", "1", "2", "3" }));
    const QList<ScheduleSection> viewer = Schedule::readSections(snapshot);
    QCOMPARE(sectionNames(viewer), QStringList({ "Первый", "Третий, пустой", "Четвёртый" }));
    QCOMPARE(groupNames(viewer[0].groups), QStringList({ "1a", "1b" }));
    QVERIFY(viewer[1].groups.isEmpty());
    QCOMPARE(groupNames(viewer[2].groups), QStringList({ "4a", "4b" }));
    // Nothing of the old section 2 is left under the new number.
    QCOMPARE(snapshot.keys("2"), QStringList({ "Razdel", "Countgroup" }));
    QVERIFY(!snapshot.sectionExists("4"));
}

// Nothing follows the last section, so the list of later pages is empty: only [2] is dropped and
// the counter goes from 2 to 1.
void ScheduleWriterTest::removeLastSection()
{
    IniStore store(path());
    QVERIFY(ScheduleEditor::saveSection(store, 2, section(1, "A", { "a" })));
    QVERIFY(ScheduleEditor::saveSection(store, 2, section(2, "B", { "b" })));
    QVERIFY(ScheduleEditor::removeSection(store, 2, {}));
    const IniSnapshot snapshot(path());
    QCOMPARE(snapshot.readInteger("ini", "countrazdel", -1), 1);
    QCOMPARE(snapshot.sections(), QStringList({ "ini", "1" }));
}

// Works from the stored keys alone: g3 moves from 3 to 2, g4 from 4 to 3, each name together with
// its Dir value, and the counter drops from 4 to 3.
void ScheduleWriterTest::deleteSecondGroupOfFour()
{
    IniStore store(path());
    QVERIFY(
        ScheduleEditor::saveSection(store, 2, section(1, "Отделение", { "g1", "g2", "g3", "g4" })));
    QVERIFY(ScheduleEditor::saveSection(store, 2, section(2, "Другое", { "b1", "b2" })));
    QVERIFY(ScheduleEditor::deleteGroup(store, 1, 2));

    const IniSnapshot snapshot(path());
    QCOMPARE(snapshot.readInteger("1", "Countgroup", -1), 3);
    QCOMPARE(snapshot.readString("1", "Group2", "?"), "g3");
    QCOMPARE(snapshot.readString("1", "Dir2", "?"), "/docs/g3.pdf");
    QCOMPARE(snapshot.readString("1", "Group3", "?"), "g4");
    QCOMPARE(snapshot.readString("1", "Dir3", "?"), "/docs/g4.pdf");
    // The keys of the old last place must be erased. Otherwise g4 would stand in the file twice,
    // as Group3 and Group4.
    QVERIFY(!snapshot.valueExists("1", "Group4"));
    QVERIFY(!snapshot.valueExists("1", "Dir4"));
    QCOMPARE(snapshot.readString("1", "Razdel", "?"), "Отделение");
    // The neighbouring section must keep its own count of 2.
    QCOMPARE(snapshot.readInteger("2", "Countgroup", -1), 2);
    // The viewer opens the remaining three groups, none empty.
    QCOMPARE(Schedule::readGroupCount(snapshot, 1), 3);
    QCOMPARE(groupNames(Schedule::readGroups(snapshot, 1, 3)), QStringList({ "g1", "g3", "g4" }));
}

void ScheduleWriterTest::deleteGroupBeyondTheFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("number");

    // The counter promises two sections but only [1] exists, as when a page was added on screen
    // and its content not yet saved.
    const QByteArray two = "[ini]\r\ncountrazdel=2\r\n[1]\r\nRazdel=A\r\nCountgroup=2\r\n"
                           "Group1=a\r\nDir1=x\r\nGroup2=b\r\nDir2=y\r\n";
    QTest::newRow("a row added on screen, not saved") << two << 1 << 3;
    // Section 2 is within the counter but has no section in the file, so there is nothing to
    // delete from it.
    QTest::newRow("a page added on screen, not saved") << two << 2 << 1;
    QTest::newRow("row 0") << two << 1 << 0;
}

// Deleting something the file does not hold counts as success and must leave the file identical
// byte for byte, not rewritten in another layout.
void ScheduleWriterTest::deleteGroupBeyondTheFile()
{
    QFETCH(QByteArray, file);
    // QFETCH declares a local variable of this name, which hides the section() helper for the rest
    // of this test.
    QFETCH(int, section);
    QFETCH(int, number);
    QVERIFY(writeBytes(path(), file));
    IniStore store(path());
    QVERIFY(ScheduleEditor::deleteGroup(store, section, number));
    QCOMPARE(readBytes(path()), file);
}

void ScheduleWriterTest::editorDefaults()
{
    QVERIFY(writeBytes(path(),
                       "[ini]\r\ncountrazdel=0\r\n[1]\r\nrazdel=X\r\n"
                       "[Raspisanie]\r\nCount=3\r\n[RaspisanieStart]\r\n1=9:00:00\r\n"
                       "[RaspisanieStop]\r\n1=9:45:00\r\n3=12:00:00\r\n"));
    const IniSnapshot snapshot(path());
    const QList<ScheduleSection> sections = ScheduleEditor::readSections(snapshot);
    // The counter says 0, yet the editor still offers one page and fills it from [1].
    QCOMPARE(sections.size(), 1);
    QCOMPARE(sections[0].name, "X");
    // "countgroup" missing: one empty row.
    QCOMPARE(sections[0].groups.size(), 1);
    QCOMPARE(sections[0].groups[0].name, QString());

    // A gap in the keys shows the editor's defaults and keeps the later pairs.
    const QList<BellPair> pairs = ScheduleEditor::readBellPairs(snapshot);
    // Pair 2 has neither key and pair 3 only an end. Defaults follow the pair number: pair 2 gets
    // 10:15 to 11:15 and pair 3 a start of 11:15, while the stored end of 12:00:00 is kept.
    QCOMPARE(pairs.size(), 3);
    QCOMPARE(pairs[1].start, "10:15:00");
    QCOMPARE(pairs[1].end, "11:15:00");
    QCOMPARE(pairs[2].start, "11:15:00");
    QCOMPARE(pairs[2].end, "12:00:00");
    // Breaks in minutes: 9:45 to 10:15 gives 30, 11:15 to 11:15 gives 0, and the last pair gets
    // the closing text because nothing follows it.
    QCOMPARE(ScheduleEditor::breakTexts(pairs), QStringList({ "30", "0", "Окончание занятий" }));
    // The only start key in the file is 1, so there is none after 3 but one after 0.
    QVERIFY(!ScheduleEditor::hasStartAfter(snapshot, 3));
    QVERIFY(ScheduleEditor::hasStartAfter(snapshot, 0));

    // No file at all: eight pairs, ending a quarter past the next hour.
    const QList<BellPair> defaults =
        ScheduleEditor::readBellPairs(IniSnapshot(m_dir->filePath("none.ini")));
    QCOMPARE(defaults.size(), 8);
    QCOMPARE(defaults[0].start, "9:15:00");
    QCOMPARE(defaults[0].end, "10:15:00");
}

// Each row gives the pairs, the messages expected in order, and whether the check passes. Messages
// are compared whole, so a wording change in checkBellPairs needs the same change here.
void ScheduleWriterTest::bellCheck_data()
{
    QTest::addColumn<QList<BellPair>>("pairs");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("ok");

    const QString range = "Не верно задан временной диапазон.\n\r";
    QTest::newRow("empty list") << QList<BellPair>() << QStringList() << true;
    QTest::newRow("first-run bells") << FirstRunBells << QStringList() << true;
    QTest::newRow("single row, no adjacency check")
        << bells({ { "10:00:00", "10:45:00" } }) << QStringList() << true;
    // Equal start and end are accepted; only an end earlier than the start is an error.
    QTest::newRow("equal start and end")
        << bells({ { "10:00:00", "10:00:00" } }) << QStringList() << true;
    // A pair may begin at the very minute the previous one ends, 09:45:00 here.
    QTest::newRow("touching pairs")
        << bells({ { "09:00:00", "09:45:00" }, { "09:45:00", "10:30:00" } }) << QStringList()
        << true;
    QTest::newRow("end before start")
        << bells({ { "09:00:00", "09:45:00" }, { "11:00:00", "10:30:00" } })
        << QStringList({ range + "Проверьте начало и конец . 2 пары." }) << false;
    // Pair 1 ends at 09:50, after pair 2 starts at 09:45, so the message names both rows.
    QTest::newRow("overlapping pairs")
        << bells({ { "09:00:00", "09:50:00" }, { "09:45:00", "10:30:00" } })
        << QStringList({ range + "Проверьте окончение 1 парыи начало . 2 пары." }) << false;
    QTest::newRow("half-typed time")
        << bells({ { "09:00:00", "09:45:00" }, { "1 :  :00", "10:30:00" } })
        << QStringList({ "Не верное время в строке 2." }) << false;
    // The last valid hour is 23, so 24:00:00 is rejected as a time and not taken as midnight.
    QTest::newRow("hour 24") << bells({ { "24:00:00", "24:30:00" } })
                             << QStringList({ "Не верное время в строке 1." }) << false;
    QTest::newRow("empty fields") << bells({ { "  :  :  ", "  :  :  " } })
                                  << QStringList({ "Не верное время в строке 1." }) << false;
    // A warning alone leaves ok() true, so a non-empty message list does not mean failure.
    QTest::newRow("midnight warns and passes")
        << bells({ { "00:00:00", "00:45:00" } })
        << QStringList({ "Проверьте значения времени в строке 1." }) << true;
    // 00:00:00 to 00:00:00 is a valid range and brings only a warning; the failure comes from pair
    // 1 ending at 09:45, later than midnight.
    QTest::newRow("new row after a day's pair: warning, then adjacency")
        << bells({ { "09:00:00", "09:45:00" }, { "00:00:00", "00:00:00" } })
        << QStringList({ "Проверьте значения времени в строке 2.",
                         range + "Проверьте окончение 1 парыи начало . 2 пары." })
        << false;
    // Rows 1 and 2 touch at 00:00:00, so neither adds a range error. The unreadable start in row 3
    // is what makes the check fail.
    QTest::newRow("warnings of every row come before a later error")
        << bells({ { "00:00:00", "00:00:00" }, { "00:00:00", "01:00:00" }, { "x", "1:00:00" } })
        << QStringList({ "Проверьте значения времени в строке 1.",
                         "Проверьте значения времени в строке 2.", "Не верное время в строке 3." })
        << false;
}

void ScheduleWriterTest::bellCheck()
{
    QFETCH(QList<BellPair>, pairs);
    QFETCH(QStringList, messages);
    QFETCH(bool, ok);

    const ScheduleEditor::BellCheck check = ScheduleEditor::checkBellPairs(pairs);
    QCOMPARE(check.messages(), messages);
    QCOMPARE(check.ok(), ok);
}

// Saves eight pairs, then two over them, then an empty list to a new file, to show that the
// counter decides how many pairs the viewer reads.
void ScheduleWriterTest::saveBellsAndEmptyList()
{
    const QString main = m_dir->filePath("vitrina.ini");
    IniStore store(main);
    QVERIFY(ScheduleEditor::saveBellPairs(store, FirstRunBells));
    {
        const IniSnapshot snapshot(main);
        QCOMPARE(snapshot.readInteger("Raspisanie", "count", -1), 8);
        const QList<BellPair> viewer = Schedule::readBellPairs(snapshot);
        QCOMPARE(viewer.size(), 8);
        QCOMPARE(viewer[7].start, "17:15:00");
        QCOMPARE(viewer[7].end, "18:00:00");
    }
    // Two pairs saved: keys of pairs 3..8 stay, the counter hides them.
    QVERIFY(ScheduleEditor::saveBellPairs(
        store, bells({ { "08:00:00", "08:40:00" }, { "08:50:00", "09:30:00" } })));
    {
        const IniSnapshot snapshot(main);
        QCOMPARE(Schedule::readBellPairs(snapshot).size(), 2);
        // Still the first-run value of pair 3, which shows that a shorter save does not erase the
        // later keys.
        QCOMPARE(snapshot.readString("RaspisanieStart", "3", "?"), "11:15:00");
    }

    const QString fresh = m_dir->filePath("fresh.ini");
    IniStore empty(fresh);
    QVERIFY(ScheduleEditor::saveBellPairs(empty, {}));
    const IniSnapshot snapshot(fresh);
    // Saving no pairs still creates the file, but with the counter's section alone and no empty
    // start or stop sections.
    QCOMPARE(snapshot.sections(), QStringList({ "Raspisanie" }));
    QCOMPARE(snapshot.readInteger("Raspisanie", "Count", -1), 0);
}

// Later pairs move down by one: pair 4 at 13:00:00 becomes 3 and pair 8 at 17:15:00 becomes 7.
void ScheduleWriterTest::deleteThirdPairOfEight()
{
    const QString main = m_dir->filePath("vitrina.ini");
    IniStore store(main);
    QVERIFY(ScheduleEditor::saveBellPairs(store, FirstRunBells));
    QVERIFY(ScheduleEditor::deletePair(store, 3));

    const IniSnapshot snapshot(main);
    QCOMPARE(snapshot.readInteger("Raspisanie", "Count", -1), 7);
    // Seven keys on each side show that the old key 8 was removed and not just left beyond the
    // counter.
    QCOMPARE(snapshot.keys("RaspisanieStart").size(), 7);
    QCOMPARE(snapshot.keys("RaspisanieStop").size(), 7);
    const QList<BellPair> viewer = Schedule::readBellPairs(snapshot);
    QCOMPARE(viewer.size(), 7);
    QCOMPARE(viewer[1].end, "10:45:00");
    QCOMPARE(viewer[2].start, "13:00:00");
    QCOMPARE(viewer[6].start, "17:15:00");
    QCOMPARE(viewer[6].end, "18:00:00");
    QVERIFY(ScheduleEditor::checkBellPairs(viewer).ok());

    // A pair beyond the counter (a row added on screen) is not in the file: nothing changes.
    const QByteArray before = readBytes(main);
    // The counter is 7 by now, so 8 lies beyond it although it was a valid number before the first
    // deletion.
    QVERIFY(ScheduleEditor::deletePair(store, 8));
    QCOMPARE(readBytes(main), before);
}

// Pair 3 has an end but no start. When it moves to place 2, the start key 2 of its predecessor
// must be erased, or the pair would wrongly begin at 9:00:00.
void ScheduleWriterTest::deletePairMovesAGapAsAGap()
{
    const QString main = m_dir->filePath("vitrina.ini");
    QVERIFY(writeBytes(main,
                       "[Raspisanie]\r\nCount=3\r\n[RaspisanieStart]\r\n1=8:00:00\r\n"
                       "2=9:00:00\r\n[RaspisanieStop]\r\n1=8:45:00\r\n2=9:45:00\r\n"
                       "3=10:45:00\r\n"));
    IniStore store(main);
    QVERIFY(ScheduleEditor::deletePair(store, 1));
    const IniSnapshot snapshot(main);
    QCOMPARE(snapshot.readInteger("Raspisanie", "Count", -1), 2);
    QCOMPARE(snapshot.keys("RaspisanieStart"), QStringList({ "1" }));
    QCOMPARE(snapshot.readString("RaspisanieStart", "1", "?"), "9:00:00");
    QCOMPARE(snapshot.readString("RaspisanieStop", "2", "?"), "10:45:00");
    // Pair 2 had no start and still has none: both readers show their default.
    QCOMPARE(Schedule::readBellPairs(snapshot)[1].start, "10:15:00");
}

// Each limit is inclusive: 40 sections, 40 groups and 20 pairs give an empty text, and one more
// gives a warning naming the limit.
void ScheduleWriterTest::capacityWarnings()
{
    QCOMPARE(ScheduleEditor::sectionsWarning(40), QString());
    QVERIFY(ScheduleEditor::sectionsWarning(41).contains("40 разделов"));
    QCOMPARE(ScheduleEditor::groupsWarning(40), QString());
    QVERIFY(ScheduleEditor::groupsWarning(41).contains("40 групп"));
    QCOMPARE(ScheduleEditor::pairsWarning(20), QString());
    QVERIFY(ScheduleEditor::pairsWarning(21).contains("20 пар"));
}

void ScheduleWriterTest::failedWriteKeepsFileWhole()
{
    // Root ignores permissions, but not the file size limit: the whole-section write is
    // refused by the system half way.
    IniStore store(path());
    for (int s = 1; s <= 3; ++s)
        QVERIFY(ScheduleEditor::saveSection(
            store, 3, section(s, "Раздел " + QString::number(s), { "a", "b" })));
    const QByteArray before = readBytes(path());

    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error instead, so this must come before the limit is lowered.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Lowers only the soft limit, so it can be raised again afterwards without root rights. The 64
    // spare bytes are far fewer than the 30 groups below need.
    limited.rlim_cur = before.size() + 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ScheduleSection big = section(2, "Большой", {});
    for (int k = 1; k <= 30; ++k)
        big.groups.append({ k, "Группа " + QString::number(k), "/docs/" + QString::number(k) });
    // The results are kept in variables because a failing QVERIFY returns at once and would leave
    // the limit and the signal handler changed for the tests that follow.
    const bool saved2 = ScheduleEditor::saveSection(store, 3, big);
    // The large section is also in the list of later pages, so the removal has to write it too and
    // hits the same limit.
    const bool removed = ScheduleEditor::removeSection(store, 1, { big, section(3, "C", { "c" }) });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    QVERIFY(!saved2);
    QVERIFY(!removed);
    QCOMPARE(readBytes(path()), before);
    // A failed write must not leave a second, partly written file beside the real one.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "raspisanie.ini" }));
    // The store forgets what did not reach the disk.
    QCOMPARE(store.readString("2", "Razdel", "?"), "Раздел 2");
}

// Opens both stores while the folder exists and then deletes it, as when a network share drops
// out. Later writes must report failure.
void ScheduleWriterTest::vanishedFolderFailsEveryWrite()
{
    const QString folder = m_dir->filePath("share");
    QVERIFY(QDir().mkpath(folder));
    IniStore schedule(folder + "/raspisanie.ini");
    IniStore main(folder + "/vitrina.ini");
    QVERIFY(ScheduleEditor::saveSection(schedule, 1, section(1, "A", { "a" })));
    QVERIFY(QDir(folder).removeRecursively());

    QVERIFY(!ScheduleEditor::writeSectionCount(schedule, 2));
    QVERIFY(!ScheduleEditor::saveSection(schedule, 1, section(1, "A", { "a" })));
    QVERIFY(!ScheduleEditor::removeSection(schedule, 1, { section(2, "B", {}) }));
    // A file that is gone holds no group to delete, and none is made.
    QVERIFY(ScheduleEditor::deleteGroup(schedule, 1, 1));
    QVERIFY(!ScheduleEditor::saveBellPairs(main, FirstRunBells));
    // Unlike deleteGroup above, deletePair reports failure when its file does not exist.
    QVERIFY(!ScheduleEditor::deletePair(main, 1));
    // None of the failed writes may bring the folder back.
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(ScheduleEditor::writeFailedText("/srv/share/raspisanie.ini")
                .endsWith("/srv/share/raspisanie.ini."));
}

void ScheduleWriterTest::readOnlyFileFailsAndStaysWhole()
{
    // Root writes every file: the store then works in a child running as an ordinary user.
    const QString folder = m_dir->filePath("readonly");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/raspisanie.ini";
    {
        IniStore store(file);
        QVERIFY(ScheduleEditor::saveSection(store, 2, section(1, "Раздел", { "a", "b" })));
        QVERIFY(ScheduleEditor::saveSection(store, 2, section(2, "Второй", { "c" })));
    }
    const QByteArray before = readBytes(file);
    // The file ends up readable by all and writable by none, and the folder can be entered but
    // takes no new files, so neither writing in place nor replacing the file can succeed.
    const QFileDevice::Permissions readable =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions open =
        readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(file, readable));
    QVERIFY(QFile::setPermissions(folder, open));
    // QTemporaryDir creates its folder for the owner alone; without this the child, under another
    // user, could not reach the file even to read it.
    QVERIFY(QFile::setPermissions(m_dir->path(), open | QFileDevice::WriteOwner));

    // Empties the output buffers before the process is copied, so pending text does not exist in
    // both parent and child.
    std::fflush(nullptr);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    // The child must never return into the test runner, so it uses no Qt Test checks: it collects
    // failures as bits and leaves through _exit.
    if (child == 0) {
        constexpr uid_t Nobody = 65534;
        // The group is changed first, because the right to do so is lost with the user id. An
        // ordinary user skips both calls. Exit code 100 cannot be mistaken for a result, as the
        // bits below add up to 15 at most.
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(100);
        IniStore store(file);
        int failures = 0;
        if (ScheduleEditor::readSections(store).size() != 2)
            failures |= 1;
        if (ScheduleEditor::saveSection(store, 2, section(1, "Новое", {})))
            failures |= 2;
        // Evaluation stops at the first call that reports success, so bit 4 means at least one of
        // the three did.
        if (ScheduleEditor::removeSection(store, 1, { section(2, "Второй", { "c" }) })
            || ScheduleEditor::deleteGroup(store, 1, 1)
            || ScheduleEditor::writeSectionCount(store, 3))
            failures |= 4;
        // Comes after the refused writes on purpose: the store must have returned to the content
        // on disk.
        if (store.readString("1", "Razdel", "?") != "Раздел")
            failures |= 8;
        _exit(failures);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // A child killed by a signal fails here; its exit code has a meaning only after a normal exit.
    QVERIFY(WIFEXITED(status));
    // 1: not read, 2: save reported done, 4: another write reported done, 8: the store kept
    // a change the file lacks.
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readBytes(file), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({ "raspisanie.ini" }));
    // Deleting a file needs write permission on its folder, so without this an ordinary user could
    // not clean up the temporary folder.
    QVERIFY(QFile::setPermissions(folder, open | QFileDevice::WriteOwner));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ScheduleWriterTest)
#include "tst_schedulewriter.moc"
