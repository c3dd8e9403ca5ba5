/*
 * Tests a watchdog that checks the running programs for one name and opens a command when the name
 * is absent. The first group calls the process list and interval functions directly, in part
 * against real processes. The second group drives TForm1 with FakeProcesses and RecordingBoxes in
 * place of the system, so a test sets the process list and reads back what was opened or shown.
 * The last group copies the built program and a helper into temporary installations and judges
 * them by the helper's start log, its process state and a picture of the screen. init() and
 * cleanup() bracket every data row, and cleanup() must end leftover processes before their folders
 * go.
 */
#include "common/inistore.h"
#include "messages.h"
#include "processes.h"
#include "startform.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <limits>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace std::chrono_literals;
using namespace TestSupport;

namespace {

#ifdef Q_OS_WIN
// The name a first start writes for both the search and the command. It carries the suffix here
// because the search compares whole names: "Tablo.exe" does not match "Tablo".
const QString DefaultProgram = QStringLiteral("Tablo.exe");
#else
const QString DefaultProgram = QStringLiteral("Tablo");
#endif
// The one text expected for an empty field as well as for an interval that is not a plain number,
// such as "10s".
const QString MissingText = QStringLiteral("Не указаны обязательные параметры");
// The helper's file name as the real watchdog looks for it; 11 characters, so the
// name in /proc/PID/stat (15 at most) is the same.
const QString HelperName = QStringLiteral("TabloHelper");

using Names = std::optional<QStringList>;

// Stands in for the system: a settable process list; records what is opened.
class FakeProcesses : public Processes
{
public:
    // None of the names the window tests watch for is in this default list, so a form that
    // searches it finds its program missing. An empty optional means the list could not be read,
    // which is different from a list with no entries.
    std::optional<QStringList> names = QStringList { "systemd", "bash", "Xorg" };
    int snapshots = 0;
    QStringList opened;

    std::optional<QStringList> snapshot() override
    {
        // Counts searches even when there is no list to return, so a test can tell "looked and
        // opened nothing" from "did not look".
        ++snapshots;
        return names;
    }
    // Only records the command. The order of the entries is the order of the openings, and nothing
    // is really started.
    void open(const QString &command) override { opened.append(command); }
};

// Keeps messages instead of showing them. A real modal box would hold up the simulated click that
// caused it until somebody closed it.
class RecordingBoxes : public MessageBoxes
{
public:
    struct Message
    {
        // Kept to check which window a message belongs to; it is compared as a pointer and not
        // owned here.
        QWidget *owner;
        QString text;
    };
    QList<Message> messages;
    void message(QWidget *owner, const QString &text) override { messages.append({ owner, text }); }
};

// Builds a start.ini with the marker file=1, which makes a start count as configured. The three
// values are filled in by one arg() call, so a "%2" inside the first value would not be replaced
// by the second.
QByteArray configuredIni(const QString &find, const QString &start, const QString &interval)
{
    return QStringLiteral("[process]\nfind=%1\nstart=%2\n[time]\ninterval=%3\n[ini]\nfile=1\n")
        .arg(find, start, interval)
        .toUtf8();
}

// One line of the helper's starts.log.
struct HelperStart
{
    // Stays 0 when the first field of the log line is not a number, because toLongLong() gives 0
    // on failure.
    qint64 pid = 0;
    QString workingFolder;
};

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a slot X from X_data. A new test
// therefore has to be declared among these slots, while helpers belong in the plain private part.
class WatchdogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The process list and the interval, without the system.
    void searchComparesWholeNamesWithCase_data();
    void searchComparesWholeNamesWithCase();
    void intervalText_data();
    void intervalText();
    void intervalMilliseconds_data();
    void intervalMilliseconds();
    void statLine_data();
    void statLine();
    void exeLink_data();
    void exeLink();
    void openTargets_data();
    void openTargets();
    void snapshotListsRunningProgramsOnly();
    void startedName_data();
    void startedName();
    void snapshotKnowsProgramsByTheLinkTheyWereStartedBy();

    // The window, against a stand-in system.
    void windowControls();
    void unconfiguredStartWritesDefaults_data();
    void unconfiguredStartWritesDefaults();
    void configuredStartChecksOnce_data();
    void configuredStartChecksOnce();
    void startButtonNeedsEveryField_data();
    void startButtonNeedsEveryField();
    void startButtonSavesAndWatches();
    void stopButtonEndsWatchingAndAllowsNewValues();
    void everyTickRereadsTheFields();
    void tickDuringPausesRunsAfterThem();
    void stopDropsAWaitingStart();

    // The real program against the helper.
    void startsTheMissingProgram();
    void leavesARunningProgramAndBringsItBack();
    void letterCaseCountsAndIntervalZeroChecksOnce();
    void unconfiguredProgramShowsWindowAndWritesDefaults();

private:
    // Lies in the folder that init() creates afresh, so each data row begins without a start.ini
    // and two forms made in the same test share one.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("start.ini")); }
    // Returns a form that has not run FormCreate() yet. The caller sets the process list first
    // where it matters, because a configured FormCreate() searches at once.
    std::unique_ptr<TForm1> makeForm(FakeProcesses **fake);

    // A temporary installation: watchdog/start with its start.ini, work/TabloHelper.
    QString prepareInstallation(const QByteArray &startIni);
    QProcess *launchWatchdog(const QString &root);
    QProcess *launchHelper(const QString &root);
    QList<HelperStart> helperStarts(const QString &root) const;
    bool isRunning(qint64 pid) const;
    QImage topLeftPicture() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // Registered as the message box instance by init() and withdrawn by cleanup(), so messages
    // from the window tests end up here.
    RecordingBoxes m_boxes;

    // These three lists hold what one test has launched until cleanup() releases it. The objects
    // sit behind unique_ptr, so the raw QProcess pointers handed to tests stay valid when a vector
    // grows.
    std::vector<std::unique_ptr<QTemporaryDir>> m_installations;
    std::vector<std::unique_ptr<QProcess>> m_watchdogs;
    std::vector<std::unique_ptr<QProcess>> m_helpers;
};

void WatchdogTest::initTestCase()
{
#ifdef Q_OS_LINUX
    // Programs the watchdog starts detached become this test's children, so the test can
    // collect them after killing them and leaves nothing behind.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
}

// Runs before each data row, not just once per test function, so rows cannot see each other's
// files or messages.
void WatchdogTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_boxes.messages.clear();
    MessageBoxes::setInstance(&m_boxes);
}

// Runs after a failed test too, so everything started has to be reachable from the member lists or
// from the helper's log. The order is: stop the watchdogs, stop the test's own helpers, stop the
// helpers that the watchdogs started, delete the folders.
void WatchdogTest::cleanup()
{
    MessageBoxes::setInstance(nullptr);
    // The watchdogs first, so that none of them starts a helper again.
    for (const auto &process : m_watchdogs) {
        process->kill();
        process->waitForFinished(5000);
    }
    // Numbers of the helpers run through QProcess. QProcess collects those itself, so the
    // waitpid() calls below must leave them out.
    QList<qint64> ownHelpers;
    for (const auto &process : m_helpers) {
        // Has to be read before the kill: processId() gives 0 once the process has finished.
        ownHelpers.append(process->processId());
        process->kill();
        process->waitForFinished(5000);
    }
    m_watchdogs.clear();
    m_helpers.clear();
#ifdef Q_OS_LINUX
    // Helpers opened by a watchdog have no QProcess here; the start log is the only record of
    // their process numbers. That is why the installations must still exist at this point.
    for (const auto &installation : m_installations) {
        const QString helper = installation->filePath(QStringLiteral("work/") + HelperName);
        for (const HelperStart &start : helperStarts(installation->path())) {
            if (ownHelpers.contains(start.pid))
                continue;
            // Only the helper of this installation: its number may have been reused. The
            // waits collect this test's own children (and return at once for others).
            const pid_t pid = pid_t(start.pid);
            // A blocking wait is used only after a successful kill, when the process is certain to
            // end. In the other branch WNOHANG collects a helper that has already ended and does
            // not hang on a number that now belongs to something else.
            if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == helper
                && ::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
            else
                ::waitpid(pid, nullptr, WNOHANG);
        }
    }
#endif
    // Destroying the QTemporaryDir objects removes the folders together with the start logs, so
    // this comes after the last use of helperStarts().
    m_installations.clear();
    m_dir.reset();
}

// ---------------------------------------------------------------------------------------
// The process list and the interval

void WatchdogTest::searchComparesWholeNamesWithCase_data()
{
    // Each row gives the running names, the name from the setting and whether the search should
    // succeed.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("watched");
    QTest::addColumn<bool>("found");

    const QStringList usual { "systemd", "bash", "Tablo", "Xorg" };
    QTest::newRow("exact name among others") << usual << "Tablo" << true;
    QTest::newRow("first entry") << QStringList { "Tablo", "bash" } << "Tablo" << true;
    QTest::newRow("last entry") << QStringList { "bash", "Xorg", "Tablo" } << "Tablo" << true;
    QTest::newRow("twice") << QStringList { "Tablo", "Tablo" } << "Tablo" << true;
    QTest::newRow("letter case differs") << usual << "tablo" << false;
    QTest::newRow("running name in other case") << QStringList { "TABLO" } << "Tablo" << false;
    // No suffix is added or removed before the comparison, so a setting carried over from Windows
    // does not find the Linux program.
    QTest::newRow("Windows name against a Linux program") << usual << "Tablo.exe" << false;
    QTest::newRow("longer running name") << QStringList { "Tablo2" } << "Tablo" << false;
    QTest::newRow("shorter running name") << QStringList { "Tabl" } << "Tablo" << false;
    QTest::newRow("blank after the setting") << usual << "Tablo " << false;
    // The setting is compared as it stands and not reduced to its file name, so "/opt/tablo/Tablo"
    // does not match the entry "Tablo".
    QTest::newRow("folder in the setting") << usual << "/opt/tablo/Tablo" << false;
    QTest::newRow("empty list") << QStringList {} << "Tablo" << false;
    // An empty setting must count as not found rather than match as a part of some name.
    QTest::newRow("empty setting") << usual << "" << false;
    QTest::newRow("Cyrillic name") << QStringList { "bash", "Табло" } << "Табло" << true;
    QTest::newRow("Cyrillic name in other case") << QStringList { "Табло" } << "табло" << false;
}

void WatchdogTest::searchComparesWholeNamesWithCase()
{
    QFETCH(QStringList, names);
    QFETCH(QString, watched);
    QFETCH(bool, found);
    QCOMPARE(ProcessList::contains(names, watched), found);
}

void WatchdogTest::intervalText_data()
{
    QTest::addColumn<QString>("text");
    // An empty optional stands for text that is not an interval. It must stay distinct from 0,
    // which is a valid number and means a single check.
    QTest::addColumn<std::optional<int>>("seconds");

    QTest::newRow("ten") << "10" << std::optional<int>(10);
    QTest::newRow("zero") << "0" << std::optional<int>(0);
    QTest::newRow("negative") << "-5" << std::optional<int>(-5);
    QTest::newRow("plus sign") << "+7" << std::optional<int>(7);
    // Blanks around the number are accepted, while the blank inside "1 0" further down makes the
    // text invalid.
    QTest::newRow("blanks around") << " 3 " << std::optional<int>(3);
    QTest::newRow("leading zeros") << "007" << std::optional<int>(7);
    QTest::newRow("empty") << "" << std::optional<int>();
    QTest::newRow("word") << "abc" << std::optional<int>();
    QTest::newRow("unit after the number") << "10s" << std::optional<int>();
    QTest::newRow("fraction") << "1.5" << std::optional<int>();
    QTest::newRow("blank inside") << "1 0" << std::optional<int>();
    // Only decimal notation counts. "0x10" must give neither 16 nor 0; a 0 here would silently
    // turn watching into a single check.
    QTest::newRow("0x hexadecimal") << "0x10" << std::optional<int>();
    QTest::newRow("$ hexadecimal") << "$A" << std::optional<int>();
    QTest::newRow("sign alone") << "-" << std::optional<int>();
    // 99999999999 is above 2147483647, the largest 32-bit value, so it is refused rather than
    // wrapped or cut down.
    QTest::newRow("beyond 32 bits") << "99999999999" << std::optional<int>();
    // These are the digits one and zero in another script. Unicode classes them as digits, yet
    // only 0 to 9 are accepted, so the text is not read as 10.
    QTest::newRow("Arabic-Indic digits") << "\u0661\u0660" << std::optional<int>();
}

void WatchdogTest::intervalText()
{
    QFETCH(QString, text);
    QFETCH(std::optional<int>, seconds);
    QCOMPARE(ProcessList::intervalSeconds(text), seconds);
}

void WatchdogTest::intervalMilliseconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("ten seconds") << 10 << 10000;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -5 << -5000;
    // 2147483 * 1000 = 2147483000 still fits below 2147483647. One second more gives 2147484000,
    // which does not, so the next row expects the largest int instead of an overflowed negative
    // value.
    QTest::newRow("largest that fits") << 2147483 << 2147483000;
    QTest::newRow("too long for a timer") << 2147484 << std::numeric_limits<int>::max();
    QTest::newRow("far too long") << std::numeric_limits<int>::max()
                                  << std::numeric_limits<int>::max();
    // The lower end is held in the same way: the product stays at the smallest int and does not
    // wrap round to a positive interval.
    QTest::newRow("far too negative")
        << std::numeric_limits<int>::min() << std::numeric_limits<int>::min();
}

void WatchdogTest::intervalMilliseconds()
{
    QFETCH(int, seconds);
    QFETCH(int, milliseconds);
    QCOMPARE(ProcessList::intervalMilliseconds(seconds), milliseconds);
}

// Rows are shortened lines in the form of /proc/PID/stat: number, name in parentheses, state
// letter, further fields. For invalid rows the name and state columns are only fillers that
// statLine() does not compare.
void WatchdogTest::statLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<char>("state");
    QTest::addColumn<bool>("ended");

    QTest::newRow("sleeping shell")
        << QByteArray("1234 (bash) S 1 1234 1234 0 -1") << true << "bash" << 'S' << false;
    QTest::newRow("running") << QByteArray("7 (Tablo) R 1 7") << true << "Tablo" << 'R' << false;
    // The name may contain blanks, so splitting the line at blanks would give "(tmux:" as the name
    // and "server)" as the state.
    QTest::newRow("blank in the name")
        << QByteArray("88 (tmux: server) S 1") << true << "tmux: server" << 'S' << false;
    // The name runs from the first "(" to the last ")". Stopping at the first ")" would give
    // "we(i" and take the state from the wrong place.
    QTest::newRow("parentheses in the name")
        << QByteArray("77 (we(i)rd) x) D 1") << true << "we(i)rd) x" << 'D' << false;
    // A zombie still has a stat line with its old name. It parses as valid but counts as ended,
    // otherwise a crashed program would look as if it were running.
    QTest::newRow("zombie") << QByteArray("99 (Tablo) Z 1 99") << true << "Tablo" << 'Z' << true;
    QTest::newRow("dead") << QByteArray("99 (Tablo) X 1 99") << true << "Tablo" << 'X' << true;
    QTest::newRow("no parentheses") << QByteArray("99 Tablo S 1") << false << "" << '\0' << false;
    QTest::newRow("no state") << QByteArray("99 (Tablo)") << false << "" << '\0' << false;
    QTest::newRow("empty") << QByteArray() << false << "" << '\0' << false;
}

void WatchdogTest::statLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    QFETCH(char, state);
    QFETCH(bool, ended);

    const std::optional<ProcessList::StatFields> fields = ProcessList::parseStat(line);
    // Validity is compared before the early return, so a line that wrongly fails to parse is still
    // reported.
    QCOMPARE(fields.has_value(), valid);
    if (!fields)
        return;
    QCOMPARE(fields->name, name);
    QCOMPARE(fields->state, state);
    QCOMPARE(ProcessList::hasEnded(fields->state), ended);
}

// Targets are what the /proc/PID/exe link points to; the expected value is the file name alone.
void WatchdogTest::exeLink_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("name");
    QTest::newRow("installed program") << "/opt/tablo/Tablo"
                                       << "Tablo";
    // Linux adds " (deleted)" to the link target when the file behind a running process has been
    // removed or replaced. Without cutting it off, a program updated in place would seem to be
    // missing.
    QTest::newRow("replaced while running") << "/opt/tablo/Tablo (deleted)"
                                            << "Tablo";
    QTest::newRow("blank in the name") << "/home/u/my kiosk"
                                       << "my kiosk";
    // Only the ending added by the system may be cut; parentheses elsewhere in the path belong to
    // it.
    QTest::newRow("parentheses in the folder") << "/opt/x (y)/Tablo"
                                               << "Tablo";
    QTest::newRow("unreadable link") << ""
                                     << "";
}

void WatchdogTest::exeLink()
{
    QFETCH(QString, target);
    QFETCH(QString, name);
    QCOMPARE(ProcessList::imageNameFromLink(target), name);
}

// Covers how a command is sorted into a program to run, a document to hand over, or nothing to
// open. The expected target is a path for programs and a URL for documents.
void WatchdogTest::openTargets_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<ProcessList::OpenTarget::Kind>("kind");
    // @ stands for the working folder.
    QTest::addColumn<QString>("target");

    using Kind = ProcessList::OpenTarget::Kind;
    QTest::newRow("program in the working folder") << "prog" << Kind::Program << "@/prog";
    // A backslash is taken as a folder separator, so a command in Windows notation finds the same
    // file as "bin/prog2".
    QTest::newRow("program below, backslash") << "bin\\prog2" << Kind::Program << "@/bin/prog2";
    QTest::newRow("program below, slash") << "bin/prog2" << Kind::Program << "@/bin/prog2";
    QTest::newRow("absolute program") << "@/bin/prog2" << Kind::Program << "@/bin/prog2";
    QTest::newRow("document") << "schedule.pdf" << Kind::Document << "file://@/schedule.pdf";
    QTest::newRow("folder") << "bin" << Kind::Document << "file://@/bin";
    QTest::newRow("web address") << "https://tablo-kiosk.example/" << Kind::Document
                                 << "https://tablo-kiosk.example/";
    // Nothing named "sh" is in the working folder, so the search goes on to PATH. Where it is
    // installed differs between systems, hence only the ending "/sh" is given.
    QTest::newRow("program from PATH") << "sh" << Kind::Program << "/sh";
    QTest::newRow("missing program") << "no-such-program-here" << Kind::Nothing << "";
    QTest::newRow("missing path") << "bin/no-such-program" << Kind::Nothing << "";
    QTest::newRow("empty") << "" << Kind::Nothing << "";
}

void WatchdogTest::openTargets()
{
    QFETCH(QString, command);
    QFETCH(ProcessList::OpenTarget::Kind, kind);
    QFETCH(QString, target);

    const QString folder = m_dir->path();
    // Works for every row because init() has made a new folder; mkdir() would fail on a folder
    // that already has "bin".
    QVERIFY(QDir(folder).mkdir(QStringLiteral("bin")));
    const auto executable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &name : { QStringLiteral("prog"), QStringLiteral("bin/prog2") }) {
        QVERIFY(writeBytes(m_dir->filePath(name), "#!/bin/sh\n"));
        // The execute permission is what tells the two programs from schedule.pdf, since the
        // content of the files is not what decides here.
        QVERIFY(QFile::setPermissions(m_dir->filePath(name), executable));
    }
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("schedule.pdf")), "%PDF-1.4\n"));

    // The folder is known only at run time, so the rows carry "@" and both the command and the
    // expected target are completed here.
    command.replace(u'@', folder);
    target.replace(u'@', folder);
    const ProcessList::OpenTarget result = ProcessList::classifyCommand(command, folder);
    QCOMPARE(result.kind, kind);
    // A program target outside the working folder can only be the PATH row, and it is compared by
    // its ending. All other rows are compared in full.
    if (kind == ProcessList::OpenTarget::Kind::Program && !target.startsWith(folder))
        QVERIFY2(result.target.endsWith(target), qPrintable(result.target));
    else
        QCOMPARE(result.target, target);
}

// Uses the real process list. This test program itself is the one entry that is certain to be
// running, so its own file name must be found.
void WatchdogTest::snapshotListsRunningProgramsOnly()
{
    const std::unique_ptr<Processes> system = Processes::createSystem();
    const std::optional<QStringList> names = system->snapshot();
    QVERIFY(names.has_value());
    QVERIFY(names->contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    // Processes whose name cannot be determined must be left out instead of adding empty entries.
    QVERIFY(!names->contains(QString()));

#ifdef Q_OS_LINUX
    // A child that has ended but is not collected yet shows only its command name.
    const pid_t child = fork();
    // The forked child sets its name and leaves through _exit(), which skips the exit handlers and
    // destructors that belong to the parent's copy of the test.
    if (child == 0) {
        prctl(PR_SET_NAME, "endedkiosk");
        _exit(0);
    }
    QVERIFY(child > 0);
    const QString stat = QStringLiteral("/proc/%1/stat").arg(child);
    QElapsedTimer waited;
    waited.start();
    std::optional<ProcessList::StatFields> fields;
    // The child needs a moment to rename itself and end. Polling goes on until the state is Z, at
    // most 5 seconds; an earlier snapshot could see a process that is still running.
    do {
        fields = ProcessList::parseStat(readBytes(stat));
    } while ((!fields || fields->state != 'Z') && !waited.hasExpired(5000));
    QVERIFY(fields && fields->name == QLatin1String("endedkiosk") && fields->state == 'Z');
    // Taken before waitpid(), since collecting the child removes its entry and the check below
    // would then hold without testing anything.
    const std::optional<QStringList> withEnded = system->snapshot();
    ::waitpid(child, nullptr, 0);
    QVERIFY(withEnded.has_value());
    QVERIFY(!withEnded->contains(QStringLiteral("endedkiosk")));
#endif
}

// Covers the name a program was started by, worked out from its command line and checked against
// its command name. A null result means that the command line gives no dependable name.
void WatchdogTest::startedName_data()
{
    QTest::addColumn<QByteArray>("cmdline");
    QTest::addColumn<QString>("commandName");
    QTest::addColumn<QString>("expected");

    // Arguments are separated by NUL bytes, so the length is given explicitly; without it
    // QByteArray would stop at the first NUL. Here it is 16 for the path, 1 for the NUL, 3 for
    // "--x" and 1 for the last NUL, 21 in all.
    QTest::newRow("path and arguments") << QByteArray("/opt/kiosk/Tablo\0--x\0", 21) << "Tablo"
                                        << "Tablo";
    QTest::newRow("bare name") << QByteArray("Tablo\0", 6) << "Tablo"
                               << "Tablo";
    QTest::newRow("relative path") << QByteArray("./bin/Tablo\0", 12) << "Tablo"
                                   << "Tablo";
    QTest::newRow("without a final NUL") << QByteArray("/usr/bin/Tablo") << "Tablo"
                                         << "Tablo";
    QTest::newRow("blanks in the name") << QByteArray("/k/My Kiosk\0", 12) << "My Kiosk"
                                        << "My Kiosk";
    // The command name holds 15 characters at most, while "TabloKioskScreen" has 16. A command
    // name that equals the first 15 characters therefore counts as a match, and the full name is
    // returned.
    QTest::newRow("longer than the command name")
        << QByteArray("/usr/bin/TabloKioskScreen\0", 26) << "TabloKioskScree"
        << "TabloKioskScreen";
    QTest::newRow("kernel thread") << QByteArray() << "kworker/0:1" << QString();
    // A rewritten command line is one text with blanks; its last "/" can be anywhere.
    QTest::newRow("rewritten command line")
        << QByteArray("QtWebEngineProcess --type=zygote --home=/home/k/Tablo") << "QtWebEngineProc"
        << QString();
    // The command name no longer agrees with the file name in the command line, so the command
    // line is not used.
    QTest::newRow("renamed by the program")
        << QByteArray("/usr/bin/Tablo\0", 15) << "worker" << QString();
}

// Compares the result for each row; a null QString equals an empty one here.
void WatchdogTest::startedName()
{
    QFETCH(QByteArray, cmdline);
    QFETCH(QString, commandName);
    QFETCH(QString, expected);

    QCOMPARE(ProcessList::startedName(cmdline, commandName), expected);
}

// A kiosk installed as a link (/usr/bin/Tablo to /opt/tablo/Tablo-2) shows in ps under the
// link's name: a watchdog that knew only the file behind the link would start a second
// kiosk at every check.
void WatchdogTest::snapshotKnowsProgramsByTheLinkTheyWereStartedBy()
{
#ifdef Q_OS_LINUX
    const QString link = m_dir->filePath(QStringLiteral("KioskByLink"));
    // The second argument is the link that is created, pointing to the helper. Starting the link
    // puts its path into the command line, while /proc/PID/exe leads to the helper's own file.
    QVERIFY(QFile::link(QStringLiteral(WATCHDOG_HELPER), link));
    QProcess program;
    program.start(link, {});
    QVERIFY(program.waitForStarted(5000));
    // A failing QVERIFY returns from the function at once, so the kill is placed in a guard that
    // runs on every way out.
    auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(5000);
    });

    const std::unique_ptr<Processes> system = Processes::createSystem();
    // The started process may not show its new name in the very first look.
    std::optional<QStringList> names;
    // The assignment inside the condition keeps the last list, and the check after it looks at the
    // same snapshot in which the link's name was found.
    QTRY_VERIFY_WITH_TIMEOUT((names = system->snapshot()).has_value()
                                 && names->contains(QStringLiteral("KioskByLink")),
                             5000);
    // The file's own name still counts.
    QVERIFY(names->contains(QFileInfo(QStringLiteral(WATCHDOG_HELPER)).fileName()));
#else
    QSKIP("a Linux process list");
#endif
}

// ---------------------------------------------------------------------------------------
// The window

std::unique_ptr<TForm1> WatchdogTest::makeForm(FakeProcesses **fake)
{
    // Ownership passes to the form, and the raw pointer is taken before the move. The caller may
    // use it only while the form exists.
    auto processes = std::make_unique<FakeProcesses>();
    *fake = processes.get();
    auto form = std::make_unique<TForm1>(std::move(processes), iniPath());
    // Removes the length of the pauses but not the pauses themselves: an opening still waits for
    // the event loop, which is why tests see isWaiting() right after a check and then use QTRY
    // macros.
    form->setWaits(0ms, 0ms);
    return form;
}

// Fixes the look of a first start: without a start.ini FormCreate() leaves the form to be shown,
// with no watching active.
void WatchdogTest::windowControls()
{
    FakeProcesses *fake = nullptr;
    const std::unique_ptr<TForm1> form = makeForm(&fake);
    form->FormCreate();
    QVERIFY(!form->runsHidden());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QCOMPARE(form->windowTitle(), QStringLiteral("Start Process"));
    QVERIFY(!form->windowIcon().isNull());
    QCOMPARE(form->size(), QSize(169, 217));
    // Equal limits mean that the user cannot resize the window, so the fixed positions below
    // remain right.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->pos(), QPoint(0, 0));

    QCOMPARE(form->Label1->text(), QStringLiteral("Искомый процес (имя с учетом регистра букв)"));
    QVERIFY(form->Label1->wordWrap());
    QCOMPARE(form->Label1->geometry(), QRect(22, 8, 118, 26));
    QCOMPARE(form->Edit1->geometry(), QRect(21, 43, 121, 21));
    QCOMPARE(form->Label2->text(), QStringLiteral("Запускаемая программа"));
    QCOMPARE(form->Label2->pos(), QPoint(21, 70));
    QCOMPARE(form->Edit2->geometry(), QRect(21, 86, 121, 21));
    QCOMPARE(form->Label3->text(), QStringLiteral("Интервал сканирования"));
    QCOMPARE(form->Label3->pos(), QPoint(21, 114));
    QCOMPARE(form->Edit3->geometry(), QRect(21, 131, 121, 21));
    QCOMPARE(form->Label4->text(), QStringLiteral("сек."));
    QCOMPARE(form->Label4->pos(), QPoint(148, 134));
    QCOMPARE(form->Button1->text(), QStringLiteral("Поехали"));
    QCOMPARE(form->Button1->geometry(), QRect(21, 179, 121, 25));
    QCOMPARE(form->Button2->text(), QStringLiteral("Стоп"));
    // The two buttons cover almost the same place, one pixel apart, so only one of them may be on
    // show at a time.
    QCOMPARE(form->Button2->geometry(), QRect(22, 179, 121, 25));
    QVERIFY(form->Button1->isVisible());
    QVERIFY(!form->Button2->isVisible());
    // The list is filled by a check but is not meant to be seen, even when the window is.
    QVERIFY(!form->ListBox1->isVisible());
    QVERIFY(!form->Timer1->isActive());

    // Every text fits its place.
    for (QLabel *label : { form->Label1, form->Label2, form->Label3, form->Label4 }) {
        // Measures the text wrapped to the label's width with ample height. A word too long to
        // wrap makes the rectangle wider than the label, so the width is checked as well as the
        // height.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000),
                                                               Qt::TextWordWrap, label->text());
        QVERIFY2(needed.height() <= label->height() && needed.width() <= label->width(),
                 qPrintable(label->text()));
        // right() is the last column inside the label, so being below the width keeps it within
        // the window: a label at x 148 in a window 169 wide has at most 21 pixels.
        QVERIFY2(label->geometry().right() < form->width(), qPrintable(label->text()));
    }
}

// Only the marker file=1 makes a start configured. Each row gives a file without that marker, or
// no file at all.
void WatchdogTest::unconfiguredStartWritesDefaults_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("marker empty, as written by the last start")
        << QByteArray("[process]\nfind=Tablo\nstart=Tablo\n[time]\ninterval=10\n[ini]\nfile=\n");
    // Values set by hand do not survive an unconfigured start: Kiosk with interval 3 is
    // overwritten by the defaults and is not kept as a suggestion.
    QTest::newRow("marker 0, own values are replaced")
        << QByteArray("[process]\nfind=Kiosk\nstart=/opt/k/Kiosk\n[time]\ninterval=3\n"
                      "[ini]\nfile=0\n");
    QTest::newRow("marker true is not 1")
        << QByteArray("[process]\nfind=Kiosk\n[ini]\nfile=true\n");
}

void WatchdogTest::unconfiguredStartWritesDefaults()
{
    QFETCH(QByteArray, before);
    if (!before.isEmpty())
        QVERIFY(writeBytes(iniPath(), before));

    FakeProcesses *fake = nullptr;
    const std::unique_ptr<TForm1> form = makeForm(&fake);
    form->FormCreate();

    QVERIFY(!form->runsHidden());
    // The defaults go to the file only; the fields stay empty until the user fills them in.
    QCOMPARE(form->Edit1->text(), QString());
    QCOMPARE(form->Edit2->text(), QString());
    QCOMPARE(form->Edit3->text(), QString());
    QVERIFY(!form->Timer1->isActive());
    // An unconfigured start must not even look at the process list, let alone open anything.
    QCOMPARE(fake->snapshots, 0);
    QVERIFY(fake->opened.isEmpty());

    const IniSnapshot ini(iniPath());
    const QString absent = QStringLiteral("<absent>");
    QCOMPARE(ini.readString("process", "find", absent), DefaultProgram);
    QCOMPARE(ini.readString("process", "start", absent), DefaultProgram);
    QCOMPARE(ini.readString("time", "interval", absent), QStringLiteral("10"));
    // The marker must be written but empty. Existence is checked separately, and the "<absent>"
    // fallback shows that the empty text was read from the file. With the marker left empty, the
    // next start is unconfigured again.
    QVERIFY(ini.valueExists("ini", "file"));
    QCOMPARE(ini.readString("ini", "file", absent), QString());
}

// Rows combine the interval text with a process list. "missing" still contains "kiosk" in lower
// case, so these rows also depend on the comparison being case-sensitive.
void WatchdogTest::configuredStartChecksOnce_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<Names>("names");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("watching");
    QTest::addColumn<int>("timerInterval");
    QTest::addColumn<QString>("shownInterval");

    const Names running = QStringList { "bash", "Kiosk", "Xorg" };
    const Names missing = QStringList { "bash", "kiosk", "Xorg" };
    QTest::newRow("running: nothing opened, watching")
        << "3" << running << false << true << 3000 << "3";
    QTest::newRow("missing: opened, then watching")
        << "3" << missing << true << true << 3000 << "3";
    // When the list cannot be read, the program may well be running. Nothing is opened, as that
    // could start a second copy, and the watching goes on to the next tick.
    QTest::newRow("no process list: nothing opened, watching")
        << "3" << Names() << false << true << 3000 << "3";
    QTest::newRow("interval 0: the one check only") << "0" << missing << true << false << 0 << "0";
    // Like 0, a negative interval allows the first check but no timer. The 0 in the timer column
    // is a filler, as the interval is compared only when watching is expected.
    QTest::newRow("negative interval: the one check only")
        << "-4" << missing << true << false << 0 << "-4";
    // Text that is not a number falls back to 10 seconds, and the field shows the value used
    // rather than the text in the file.
    QTest::newRow("interval not a number: ten seconds")
        << "soon" << running << false << true << 10000 << "10";
    QTest::newRow("hexadecimal interval: ten seconds")
        << "0x10" << running << false << true << 10000 << "10";
    QTest::newRow("empty interval: ten seconds") << "" << running << false << true << 10000 << "10";
}

void WatchdogTest::configuredStartChecksOnce()
{
    QFETCH(QString, interval);
    QFETCH(Names, names);
    QFETCH(bool, opens);
    QFETCH(bool, watching);
    QFETCH(int, timerInterval);
    QFETCH(QString, shownInterval);

    const QByteArray before = configuredIni("Kiosk", "./kiosk-start", interval);
    QVERIFY(writeBytes(iniPath(), before));
    FakeProcesses *fake = nullptr;
    const std::unique_ptr<TForm1> form = makeForm(&fake);
    // Must come before FormCreate(), which takes its only snapshot during the call.
    fake->names = names;
    form->FormCreate();

    QVERIFY(form->runsHidden());
    QCOMPARE(form->Edit1->text(), QStringLiteral("Kiosk"));
    QCOMPARE(form->Edit2->text(), QStringLiteral("./kiosk-start"));
    QCOMPARE(form->Edit3->text(), shownInterval);
    QCOMPARE(fake->snapshots, 1);
    // With no process list there is nothing to say about the list box, so its count is compared
    // only when names exist.
    if (names)
        QCOMPARE(form->ListBox1->count(), names->size());
    // The watching starts after the pauses around an opening.
    QCOMPARE(form->isWaiting(), opens);
    // If the timer were already running here, a tick could fall into the pauses around the
    // opening.
    if (opens)
        QVERIFY(!form->Timer1->isActive());
    QTRY_VERIFY(!form->isWaiting());

    QCOMPARE(fake->opened, opens ? QStringList { "./kiosk-start" } : QStringList {});
    QCOMPARE(form->Timer1->isActive(), watching);
    if (watching)
        QCOMPARE(form->Timer1->interval(), timerInterval);
    // Still the single check from FormCreate(): the shortest interval among the watching rows is 3
    // seconds, so no tick has been due yet.
    QCOMPARE(fake->snapshots, 1);
    // A configured start only reads the file. Even an interval such as "soon" stays there as
    // written, although the field shows 10.
    QCOMPARE(readBytes(iniPath()), before);
}

// One unusable field is enough to refuse the start. The last two rows fill every field but give
// intervals that are not decimal numbers.
void WatchdogTest::startButtonNeedsEveryField_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("interval");
    QTest::newRow("no name") << ""
                             << "Tablo"
                             << "10";
    QTest::newRow("no program") << "Tablo"
                                << ""
                                << "10";
    QTest::newRow("no interval") << "Tablo"
                                 << "Tablo"
                                 << "";
    QTest::newRow("all empty") << ""
                               << ""
                               << "";
    QTest::newRow("interval with a unit") << "Tablo"
                                          << "Tablo"
                                          << "10s";
    QTest::newRow("interval in hexadecimal") << "Tablo"
                                             << "Tablo"
                                             << "$A";
}

void WatchdogTest::startButtonNeedsEveryField()
{
    QFETCH(QString, find);
    QFETCH(QString, start);
    QFETCH(QString, interval);

    FakeProcesses *fake = nullptr;
    const std::unique_ptr<TForm1> form = makeForm(&fake);
    form->FormCreate();
    form->show();
    // Read after FormCreate(), which has just written the defaults, so the later comparison shows
    // only what the click changed.
    const QByteArray before = readBytes(iniPath());
    form->Edit1->setText(find);
    form->Edit2->setText(start);
    form->Edit3->setText(interval);
    QTest::mouseClick(form->Button1, Qt::LeftButton);

    QCOMPARE(m_boxes.messages.size(), 1);
    QCOMPARE(m_boxes.messages.first().text, MissingText);
    // The message must belong to this window, so that a modal box would appear in front of it and
    // block the right one.
    QCOMPARE(m_boxes.messages.first().owner, form.get());
    QCOMPARE(readBytes(iniPath()), before);
    QVERIFY(!form->Timer1->isActive());
    // A refused start leaves the window as it was, ready for the user to correct the fields.
    QVERIFY(form->Edit1->isEnabled());
    QVERIFY(!form->Button2->isVisible());
}

void WatchdogTest::startButtonSavesAndWatches()
{
    FakeProcesses *fake = nullptr;
    const std::unique_ptr<TForm1> form = makeForm(&fake);
    form->FormCreate();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // keyClicks() adds to what a field already holds. It gives exactly these texts because an
    // unconfigured start leaves the fields empty.
    QTest::keyClicks(form->Edit1, QStringLiteral("Kiosk"));
    QTest::keyClicks(form->Edit2, QStringLiteral("/opt/kiosk/Kiosk"));
    QTest::keyClicks(form->Edit3, QStringLiteral("7"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);

    QVERIFY(m_boxes.messages.isEmpty());
    const IniSnapshot ini(iniPath());
    QCOMPARE(ini.readString("process", "find", {}), QStringLiteral("Kiosk"));
    QCOMPARE(ini.readString("process", "start", {}), QStringLiteral("/opt/kiosk/Kiosk"));
    QCOMPARE(ini.readString("time", "interval", {}), QStringLiteral("7"));
    QCOMPARE(ini.readString("ini", "file", {}), QStringLiteral("1"));

    QCOMPARE(form->WatchedImageName, QStringLiteral("Kiosk"));
    QCOMPARE(form->StartCommand, QStringLiteral("/opt/kiosk/Kiosk"));
    // Kept in milliseconds, while the field and the file hold seconds: 7 becomes 7000.
    QCOMPARE(form->CheckInterval, 7000);
    QVERIFY(form->Timer1->isActive());
    QCOMPARE(form->Timer1->interval(), 7000);
    // The first check comes one interval later.
    QCOMPARE(fake->snapshots, 0);

    QVERIFY(!form->Edit1->isEnabled());
    QVERIFY(!form->Edit2->isEnabled());
    QVERIFY(!form->Edit3->isEnabled());
    QVERIFY(form->Button2->isVisible());
    // Asks which child would receive a click at the middle of Button1, point (81, 191). Button2
    // starts one pixel further right and covers this point, so the user hits the stop button
    // there.
    QCOMPARE(form->childAt(form->Button1->geometry().center()), form->Button2);
    QVERIFY(form->isVisible());

    // The next start runs hidden with these values.
    FakeProcesses *nextFake = nullptr;
    const std::unique_ptr<TForm1> next = makeForm(&nextFake);
    // The program is listed as running, so this start has nothing to open and watching begins
    // without a pause.
    nextFake->names = QStringList { "Kiosk" };
    next->FormCreate();
    QVERIFY(next->runsHidden());
    QCOMPARE(next->Timer1->interval(), 7000);
}

// Goes through start, stop and start again on one form, which shows that stopping restores the
// state the start button expects.
void WatchdogTest::stopButtonEndsWatchingAndAllowsNewValues()
{
    FakeProcesses *fake = nullptr;
    const std::unique_ptr<TForm1> form = makeForm(&fake);
    form->FormCreate();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->Edit1->setText(QStringLiteral("Kiosk"));
    form->Edit2->setText(QStringLiteral("Kiosk"));
    form->Edit3->setText(QStringLiteral("5"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(form->Timer1->isActive());

    QTest::mouseClick(form->Button2, Qt::LeftButton);
    // Stopping takes effect within the click; no further tick may search for the old name.
    QVERIFY(!form->Timer1->isActive());
    QVERIFY(!form->Button2->isVisible());
    QVERIFY(form->Button1->isVisible());
    QCOMPARE(form->childAt(form->Button1->geometry().center()), form->Button1);
    QVERIFY(form->Edit1->isEnabled());
    QVERIFY(form->Edit2->isEnabled());
    QVERIFY(form->Edit3->isEnabled());

    // The start command is left alone, so the second start works with a mixture of old and new
    // field values.
    form->Edit1->setText(QStringLiteral("Other"));
    form->Edit3->setText(QStringLiteral("2"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(form->Timer1->isActive());
    // The timer takes the new interval, 2 seconds instead of the earlier 5.
    QCOMPARE(form->Timer1->interval(), 2000);
    QCOMPARE(IniSnapshot(iniPath()).readString("process", "find", {}), QStringLiteral("Other"));
    // Neither start has searched yet: the first check after a click is due one interval later, and
    // none has passed.
    QCOMPARE(fake->snapshots, 0);
}

// Calls Timer1Timer() directly instead of waiting for the timer. The intervals of 5 and 9 seconds
// are long enough that real ticks stay out of the way.
void WatchdogTest::everyTickRereadsTheFields()
{
    QVERIFY(writeBytes(iniPath(), configuredIni("Kiosk", "kiosk-a", "5")));
    FakeProcesses *fake = nullptr;
    const std::unique_ptr<TForm1> form = makeForm(&fake);
    fake->names = QStringList { "bash", "Kiosk" };
    form->FormCreate();
    QVERIFY(fake->opened.isEmpty());

    form->Edit1->setText(QStringLiteral("Other"));
    form->Edit2->setText(QStringLiteral("other-start"));
    form->Edit3->setText(QStringLiteral("9"));
    form->Timer1Timer();
    // The tick takes its values from the fields, not from start.ini, which still says Kiosk.
    QCOMPARE(form->WatchedImageName, QStringLiteral("Other"));
    QCOMPARE(form->StartCommand, QStringLiteral("other-start"));
    QCOMPARE(form->CheckInterval, 9000);
    QCOMPARE(form->Timer1->interval(), 9000);
    // "Other" is not in the list, so this tick has to open the new command and not "kiosk-a".
    QVERIFY(!form->ProcessFound);
    QTRY_COMPARE(fake->opened, QStringList { "other-start" });
    // The pause after the start is still running when the start is seen; a tick that
    // fell into it would only be deferred.
    QTRY_VERIFY(!form->isWaiting());

    // Back to a name that is in the list: this check finds it, opens nothing and needs no pause.
    form->Edit1->setText(QStringLiteral("Kiosk"));
    form->Timer1Timer();
    QVERIFY(form->ProcessFound);
    QVERIFY(!form->isWaiting());
    QCOMPARE(fake->opened.size(), 1);

    // An interval of 0 in the field ends the watching after this check.
    form->Edit3->setText(QStringLiteral("0"));
    form->Timer1Timer();
    QVERIFY(!form->Timer1->isActive());
    // One check from FormCreate() and one from each of the three ticks. The tick that ends the
    // watching still searches first.
    QCOMPARE(fake->snapshots, 4);
}

// A tick that arrives during the pauses around an opening is put off, not lost and not run in
// between, so two openings cannot overlap.
void WatchdogTest::tickDuringPausesRunsAfterThem()
{
    // At 3600 seconds the timer itself stays silent during the test, so each tick counted below is
    // one made by hand.
    QVERIFY(writeBytes(iniPath(), configuredIni("Kiosk", "kiosk-start", "3600")));
    FakeProcesses *fake = nullptr;
    const std::unique_ptr<TForm1> form = makeForm(&fake);
    fake->names = QStringList { "bash" };
    form->FormCreate();
    QTRY_VERIFY(!form->isWaiting());
    QCOMPARE(fake->opened.size(), 1);

    form->Timer1Timer();
    QVERIFY(form->isWaiting());
    // A tick in the pauses neither searches nor opens now...
    form->Timer1Timer();
    // Two so far: the check in FormCreate() and the first manual tick. The second tick has not
    // searched yet.
    QCOMPARE(fake->snapshots, 2);
    QCOMPARE(fake->opened.size(), 1);
    // ...but right after them: two more openings, one after the other.
    QTRY_COMPARE(fake->opened.size(), 3);
    QTRY_VERIFY(!form->isWaiting());
    // The deferred tick made a search of its own and did not reuse the earlier result, which gives
    // three in all.
    QCOMPARE(fake->snapshots, 3);
}

void WatchdogTest::stopDropsAWaitingStart()
{
    FakeProcesses *fake = nullptr;
    const std::unique_ptr<TForm1> form = makeForm(&fake);
    // Replaces the zero waits of makeForm() so that the start is still pending when the stop
    // button is clicked.
    form->setWaits(20ms, 20ms);
    fake->names = QStringList { "bash" };
    form->FormCreate();
    form->show();
    form->Edit1->setText(QStringLiteral("Kiosk"));
    form->Edit2->setText(QStringLiteral("kiosk-start"));
    form->Edit3->setText(QStringLiteral("3600"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // Stands in for the first tick, which would otherwise come an hour later. The name is missing
    // from the list, so an opening is now waiting.
    form->Timer1Timer();
    QVERIFY(form->isWaiting());

    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QVERIFY(!form->isWaiting());
    bool later = false;
    // 100 ms is longer than both pauses together, 20 + 20 ms. A start that had survived the stop
    // would have been recorded by then.
    QTimer::singleShot(100, this, [&later] { later = true; });
    // Waits with the event loop running, without which a leftover timer could not fire and the
    // check below would prove nothing.
    QTRY_VERIFY(later);
    QVERIFY(fake->opened.isEmpty());
}

// ---------------------------------------------------------------------------------------
// The real program

QString WatchdogTest::prepareInstallation(const QByteArray &startIni)
{
    // Returns the root folder, or an empty string if a step failed, which callers check before
    // launching. With an empty startIni no start.ini is written, and the program starts
    // unconfigured.
    auto dir = std::make_unique<QTemporaryDir>();
    QString root = dir->path();
    // Stored before anything can fail. A local QTemporaryDir would delete the folder on return,
    // and this way a half-built installation is removed as well.
    m_installations.push_back(std::move(dir));
    const QDir rootDir(root);
    if (!rootDir.mkdir(QStringLiteral("watchdog")) || !rootDir.mkdir(QStringLiteral("work")))
        return {};
    // Copies rather than links: /proc/PID/exe of a copy names this installation, which is how
    // cleanup() recognises its helpers. QFile::copy() also takes over the permissions, so the
    // copies can be run.
    if (!QFile::copy(QStringLiteral(START_PROGRAM), root + QStringLiteral("/watchdog/start"))
        || !QFile::copy(QStringLiteral(WATCHDOG_HELPER), root + "/work/" + HelperName))
        return {};
    if (!startIni.isEmpty() && !writeBytes(root + QStringLiteral("/watchdog/start.ini"), startIni))
        return {};
    return root;
}

// Starts the program and returns without waiting; callers use waitForStarted(). The pointer
// belongs to m_watchdogs and is valid until cleanup().
QProcess *WatchdogTest::launchWatchdog(const QString &root)
{
    auto process = std::make_unique<QProcess>();
    // Passes the program's error output on to that of the test, so its warnings appear next to the
    // test results.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper's relative path is resolved against this folder, not the watchdog's own.
    process->setWorkingDirectory(root + QStringLiteral("/work"));
    process->start(root + QStringLiteral("/watchdog/start"), {});
    QProcess *raw = process.get();
    m_watchdogs.push_back(std::move(process));
    return raw;
}

// Runs a helper that the test itself controls, in the same folder a watchdog would use, so that
// both kinds of start are logged in one file.
QProcess *WatchdogTest::launchHelper(const QString &root)
{
    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(root + QStringLiteral("/work"));
    process->start(root + "/work/" + HelperName, {});
    QProcess *raw = process.get();
    m_helpers.push_back(std::move(process));
    return raw;
}

// Reads the log anew on each call, so tests can poll it until a start appears. Until a helper has
// run, the list is empty.
QList<HelperStart> WatchdogTest::helperStarts(const QString &root) const
{
    QList<HelperStart> starts;
    const QByteArray log = readBytes(root + QStringLiteral("/work/starts.log"));
    for (const QByteArray &line : log.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Skips lines without exactly one tab. One of these is the empty piece that split() gives
        // after the last line end.
        if (fields.size() == 2)
            starts.append({ fields.at(0).toLongLong(), QString::fromUtf8(fields.at(1)) });
    }
    return starts;
}

// A process that is gone has no stat file to parse, and one that has ended but is not yet
// collected has a state that hasEnded() recognises; both give false. This reads /proc and so
// depends on Linux.
bool WatchdogTest::isRunning(qint64 pid) const
{
    const std::optional<ProcessList::StatFields> stat =
        ProcessList::parseStat(readBytes(QStringLiteral("/proc/%1/stat").arg(pid)));
    return stat && !ProcessList::hasEnded(stat->state);
}

QImage WatchdogTest::topLeftPicture() const
{
    // Window 0 stands for the whole screen. The area is the size and place of the watchdog's
    // window, so a difference between two pictures shows that something appeared there.
    return QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 169, 217).toImage();
}

void WatchdogTest::startsTheMissingProgram()
{
    const QString root = prepareInstallation(configuredIni(HelperName, HelperName, "1"));
    QVERIFY(!root.isEmpty());
    // Taken before the launch, as the comparison at the end needs the corner as it was without the
    // watchdog.
    const QImage screenBefore = topLeftPicture();
    QElapsedTimer sinceLaunch;
    // Started before the launch, so the measured time includes the program's own start-up and
    // cannot be shorter than the pause. The limit of 950 ms leaves a little room for timer
    // inaccuracy.
    sinceLaunch.start();
    QProcess *watchdog = launchWatchdog(root);
    QVERIFY(watchdog->waitForStarted());

    QTRY_COMPARE_WITH_TIMEOUT(helperStarts(root).size(), 1, 5000);
    // The one-second pause before opening.
    QVERIFY2(sinceLaunch.elapsed() >= 950, qPrintable(QString::number(sinceLaunch.elapsed())));
    const HelperStart started = helperStarts(root).first();
    // The helper must inherit the folder the watchdog was started in, "work", and not the
    // "watchdog" folder where the program file lies.
    QCOMPARE(started.workingFolder, QDir(root).filePath(QStringLiteral("work")));
    QVERIFY(isRunning(started.pid));
    // Configured: the watchdog shows no window.
    QCOMPARE(watchdog->state(), QProcess::Running);
    QCOMPARE(topLeftPicture(), screenBefore);
}

void WatchdogTest::leavesARunningProgramAndBringsItBack()
{
    const QString root = prepareInstallation(configuredIni(HelperName, HelperName, "1"));
    QVERIFY(!root.isEmpty());
    QProcess *helper = launchHelper(root);
    // The helper must have logged its start first; otherwise the watchdog's check could come
    // before it and open a second one.
    QTRY_COMPARE_WITH_TIMEOUT(helperStarts(root).size(), 1, 5000);

    QProcess *watchdog = launchWatchdog(root);
    QVERIFY(watchdog->waitForStarted());
    // Checks at start-up and every second find it: no second one for a few ticks.
    QElapsedTimer watched;
    watched.start();
    // Ends early if a second start appears, otherwise after 2.5 seconds, which is enough for the
    // start-up check and some ticks. The comparison after it tells which of the two happened.
    QTRY_VERIFY_WITH_TIMEOUT(helperStarts(root).size() > 1 || watched.hasExpired(2500), 5000);
    QCOMPARE(helperStarts(root).size(), 1);
    QCOMPARE(watchdog->state(), QProcess::Running);

    helper->kill();
    // Waits for the end so that the time measured from here begins with the program really gone.
    QVERIFY(helper->waitForFinished());
    QElapsedTimer sinceKill;
    sinceKill.start();
    // Back within the interval plus the one-second pause, plus about a second to spare.
    QTRY_COMPARE_WITH_TIMEOUT(helperStarts(root).size(), 2, 3000);
    qInfo("back after %lld ms (interval 1000 ms)", sinceKill.elapsed());
    // Even if a tick comes right after the kill, the one-second pause still lies before the
    // opening.
    QVERIFY(sinceKill.elapsed() >= 950);
    QVERIFY(isRunning(helperStarts(root).last().pid));
}

// The watched name is "tablohelper" while the process is called "TabloHelper", so no check finds
// it and every check opens another one. The number of starts thus shows how many checks were made.
void WatchdogTest::letterCaseCountsAndIntervalZeroChecksOnce()
{
    const QString watched = HelperName.toLower();
    QVERIFY(watched != HelperName);
    const QString once = prepareInstallation(configuredIni(watched, HelperName, "0"));
    const QString everyTick = prepareInstallation(configuredIni(watched, HelperName, "1"));
    QVERIFY(!once.isEmpty() && !everyTick.isEmpty());

    // The interval-0 watchdog runs ahead, so any second start of its own would come
    // before the second start of the other one.
    QVERIFY(launchWatchdog(once)->waitForStarted());
    // Waiting for this first start before launching the other watchdog is what gives this one its
    // lead.
    QTRY_COMPARE_WITH_TIMEOUT(helperStarts(once).size(), 1, 5000);
    QVERIFY(launchWatchdog(everyTick)->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(helperStarts(everyTick).size(), 1, 5000);
    QElapsedTimer sinceFirst;
    sinceFirst.start();

    // Start-up: 1 s, open, 5 s; then a tick after 1 s finds no "tablohelper": 1 s, open.
    QTRY_COMPARE_WITH_TIMEOUT(helperStarts(everyTick).size(), 2, 12000);
    qInfo("second start after %lld ms", sinceFirst.elapsed());
    // The expected distance is 5 s after the opening, 1 s to the tick and 1 s before the next
    // opening, 7 s in all. Polling may notice the first start late, so 6.5 s is accepted.
    QVERIFY(sinceFirst.elapsed() >= 6500);
    const QList<HelperStart> starts = helperStarts(everyTick);
    // Both helpers must be alive: the second was opened beside a running first one, not in place
    // of one that had ended.
    QVERIFY(isRunning(starts.at(0).pid));
    QVERIFY(isRunning(starts.at(1).pid));

    // The other watchdog has been up for longer than this whole cycle, so a repeated check would
    // have shown in its log by now.
    QCOMPARE(helperStarts(once).size(), 1);
}

void WatchdogTest::unconfiguredProgramShowsWindowAndWritesDefaults()
{
    const QString root = prepareInstallation({});
    QVERIFY(!root.isEmpty());
    // The file is expected beside the program, although the program is started with "work" as its
    // current folder.
    const QString ini = root + QStringLiteral("/watchdog/start.ini");
    const QImage screenBefore = topLeftPicture();
    QProcess *watchdog = launchWatchdog(root);
    QVERIFY(watchdog->waitForStarted());

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ini), 5000);
    // Built only after the file exists, since the values below are read from this one snapshot.
    const IniSnapshot written(ini);
    QCOMPARE(written.readString("process", "find", {}), DefaultProgram);
    QCOMPARE(written.readString("process", "start", {}), DefaultProgram);
    QCOMPARE(written.readString("time", "interval", {}), QStringLiteral("10"));
    QVERIFY(written.valueExists("ini", "file"));
    QCOMPARE(written.readString("ini", "file", QStringLiteral("<absent>")), QString());
    // Its window appears at the top left corner.
    QTRY_VERIFY_WITH_TIMEOUT(topLeftPicture() != screenBefore, 5000);
    QCOMPARE(watchdog->state(), QProcess::Running);
    // The defaults are not acted on in the start that writes them, so no helper has been opened.
    QVERIFY(helperStarts(root).isEmpty());
}

// Supplies main() with the application object that the widgets and the screen picture need, and
// runs the slots of the class.
QTEST_MAIN(WatchdogTest)

#include "tst_watchdog.moc"
