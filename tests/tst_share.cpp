#include "MyCalendar.h"
#include "Raspisanie.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit5.h"
#include "Unit6.h"
#include "belltab.h"
#include "calendareditor.h"
#include "common/inistore.h"
#include "components/daygrid.h"
#include "components/entrytile.h"
#include "components/maskedit.h"
#include "components/phototile.h"
#include "components/picshow.h"
#include "components/pictures.h"
#include "components/scrollingtext.h"
#include "components/videoplayer.h"
#include "kiosktestsupport.h"
#include "model/clock.h"
#include "model/filereader.h"
#include "model/idle.h"
#include "model/mainlayout.h"
#include "model/photolist.h"
#include "model/runtimesettings.h"
#include "model/weatherfetch.h"
#include "model/writequeue.h"
#include "scheduletab.h"
#include "settingsCal.h"
#include "testsupport.h"
#include "windows.h"
#include "xdotoolsupport.h"

#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <unistd.h>

namespace {

QString programUnderTest()
{
    return QStringLiteral(TABLO_PROGRAM);
}

// Settings files are Windows-1251; the tests write them from UTF-8 text.
[[nodiscard]] bool writeSettings(const QString &path, const QByteArray &utf8)
{
    return TestSupport::writeBytes(path, TestSupport::cp1251(QString::fromUtf8(utf8)));
}

// A school server's share that stops answering on command: a FUSE file system of the tests'
// own (hangfs.py) mirrors a folder and, once told to hang, blocks every request until it is
// released. Everything is undone at the end, also when a test fails half-way: the share is
// released, the helper unmounts it, and a helper that does not end is killed (which makes
// every request still waiting fail) and the mount is taken away lazily.
class HangingShare
{
public:
    HangingShare() = default;
    HangingShare(const HangingShare &) = delete;
    HangingShare &operator=(const HangingShare &) = delete;
    ~HangingShare() { stop(); }

    // Empty once mounted; otherwise why not, for the test's skip message.
    QString start()
    {
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            return QStringLiteral("/dev/fuse is missing or not usable here: no FUSE share");
        if (QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty())
            return QStringLiteral("fusermount3 is missing (Debian package fuse3)");
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              { QStringLiteral("-c"), QStringLiteral("import fusepy") })
            != 0)
            return QStringLiteral("Debian's python3-fusepy is missing");
        if (!m_dir.isValid() || !QDir().mkpath(backing()) || !QDir().mkpath(path()))
            return QStringLiteral("no temporary folder");
        m_fs.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_fs.start(QStringLiteral("/usr/bin/python3"),
                   { QStringLiteral(HANGFS_SCRIPT), backing(), path() });
        if (!m_fs.waitForStarted(5000))
            return QStringLiteral("the FUSE helper did not start");
        if (!QTest::qWaitFor([this] { return isMounted(); }, 10000)) {
            stop();
            return QStringLiteral("the FUSE share could not be mounted here");
        }
        return {};
    }

    // The mount point, and the folder behind it that the tests change directly.
    QString path() const { return m_dir.filePath(QStringLiteral("share")); }
    QString backing() const { return m_dir.filePath(QStringLiteral("backing")); }

    bool hang() { return tell("hang"); }
    bool release() { return tell("release"); }

    bool isMounted() const
    {
        QFile mounts(QStringLiteral("/proc/self/mountinfo"));
        if (!mounts.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : mounts.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() > 4 && QString::fromUtf8(fields.at(4)) == path())
                return true;
        }
        return false;
    }

    void stop()
    {
        if (m_fs.state() != QProcess::NotRunning) {
            release();
            m_fs.closeWriteChannel();
            if (!m_fs.waitForFinished(5000)) {
                m_fs.kill();
                m_fs.waitForFinished(5000);
            }
        }
        if (isMounted()) {
            QProcess unmount;
            unmount.start(QStringLiteral("fusermount3"),
                          { QStringLiteral("-u"), QStringLiteral("-z"), path() });
            if (!unmount.waitForFinished(5000))
                unmount.kill();
        }
    }

private:
    bool tell(const char *word)
    {
        if (m_fs.state() != QProcess::Running)
            return false;
        QByteArray said = m_fs.readAllStandardOutput();
        said.clear();
        m_fs.write(QByteArray(word) + '\n');
        // The helper says the word back once the gate has moved.
        return QTest::qWaitFor(
            [&] {
                m_fs.waitForReadyRead(10);
                said += m_fs.readAllStandardOutput();
                return said.contains(word);
            },
            5000);
    }

    QTemporaryDir m_dir;
    QProcess m_fs;
};

// The longest time between two ticks of a fast user-interface timer: what a visitor sees as
// a stalled clock. Measured from start() to longest().
class TickGaps
{
public:
    TickGaps()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_longest = 0;
        m_ticks = 0;
        m_since.start();
        m_timer.start();
    }

    qint64 longest()
    {
        tick();
        return m_longest;
    }
    int ticks() const { return m_ticks; }

private:
    void tick()
    {
        m_longest = std::max(m_longest, m_since.restart());
        ++m_ticks;
    }

    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

// The bound the kiosk runs with: a stall of that length is what the screens must not show.
constexpr int RealBoundMs = 3000;
// Well under the bound, well over a busy machine's timer jitter.
constexpr qint64 NoStallMs = 1000;

[[nodiscard]] bool writePicture(const QString &path, QColor colour)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path);
}

// Threads that carry the program's own name: libVLC's (Qt names its threads, the reader's
// are Qt's pooled ones).
int unnamedThreads()
{
    QFile self(QStringLiteral("/proc/self/comm"));
    if (!self.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = self.readAll().trimmed();
    const QDir tasks(QStringLiteral("/proc/self/task"));
    int count = 0;
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++count;
    }
    return count;
}

// The calendar on the share with its settings window over it. At the end the share answers
// again and the calendar is let go before the windows go.
struct CalendarSettingsOnShare
{
    HangingShare share;
    std::unique_ptr<TFormCalendar> viewer;
    std::unique_ptr<TFormCalendarSetting> settings;

    CalendarSettingsOnShare() = default;
    CalendarSettingsOnShare(const CalendarSettingsOnShare &) = delete;
    CalendarSettingsOnShare &operator=(const CalendarSettingsOnShare &) = delete;
    ~CalendarSettingsOnShare()
    {
        share.release();
        FormCalendar = nullptr;
    }
};

} // namespace

class ShareTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The reader service on its own.
    void readerAnswers();
    void readerJoinsStuckRequests();
    void readerWaitIsBounded();
    void readerDropsAnswerForGoneReceiver();
    void writesOfOneFileKeepTheirOrder();

    // The main screen against a share that hangs.
    void rereadDuringHangKeepsScreen();
    void startUpWithHungShareKeepsDefaultsInMemory();
    void screensOpenWithTheirMessagesDuringHang();
    void sectionButtonsDuringHang_data();
    void sectionButtonsDuringHang();
    void stripAdvanceGoesOnDuringHang();
    void stripMovesGoOnDuringHang_data();
    void stripMovesGoOnDuringHang();
    void photoScreenGoesOnDuringHang_data();
    void photoScreenGoesOnDuringHang();
    void photoTilesComeAfterHang();
    void calendarOpensAndTicksWhileShareHangs();
    void calendarTileWaitsForNoHungPicture();
    void settingsWindowDuringHang();
    void settingsTabsDuringHang_data();
    void settingsTabsDuringHang();
    void calendarSettingsWindowDuringHang();
    void calendarPreviewWaitsForNoHungPicture();
    void videoScreenOpensOnHungFolder();
    void pickersNeverWaitOnHungShare_data();
    void pickersNeverWaitOnHungShare();
    void videoPlayingFromHungShareLetsGo_data();
    void videoPlayingFromHungShareLetsGo();

    // The real program.
    void kioskStartsAndTicksWhileShareHangs();

private:
    // The main screen with its photo folder on the share (pictures a, b, c), the strip's
    // advance left to the test; empty when it could not be set up.
    QString startWithPhotosOn(HangingShare &share);
    // The calendar on dateini.ini and two entry pictures on the share, opened while it
    // answers, with its file read (null when it could not be); why the share is missing.
    QString openCalendarOnShare(HangingShare &share, std::unique_ptr<TFormCalendar> &viewer);
    // The calendar as above with its settings window, which takes its folder from it.
    QString openCalendarSettingsOnShare(CalendarSettingsOnShare &fixture);
    // The settings window's files on the share: the locator names vitrina.ini there, with
    // two bell pairs, raspisanie.ini with one section and dateini.ini with one entry; the
    // windows are created anew. Empty when it could not be set up.
    QString settingsFilesOn(HangingShare &share);

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingDialogs m_dialogs;
};

void ShareTest::init()
{
    QVERIFY(TestSupport::startInFreshProgramFolder(m_dir, m_dialogs));
    FileReader::instance().setBound(400);
    Clock::setSource({});
    Idle::setMillisecondsSource([] { return 0u; });
    // Nothing listens there: the weather panel stays hidden at once.
    Weather::setFeedBase(QStringLiteral("http://127.0.0.1:1/xml/"));
}

void ShareTest::cleanup()
{
    FileReader::instance().setBound(0);
    Clock::setSource({});
    Dialogs::setInstance(nullptr);
    Idle::setMillisecondsSource({});
    Weather::setFeedBase(QString());
}

void ShareTest::readerAnswers()
{
    QObject receiver;
    std::optional<QString> answer;
    bool called = false;
    FileReader::instance().request<QString>(
        QStringLiteral("answers"), [] { return QStringLiteral("content"); }, &receiver,
        [&](std::optional<QString> a) {
            called = true;
            answer = std::move(a);
        });
    // Never at once: the answer comes through the event loop.
    QVERIFY(!called);
    QTRY_VERIFY(called);
    QCOMPARE(answer, QStringLiteral("content"));
}

void ShareTest::readerJoinsStuckRequests()
{
    FileReader &reader = FileReader::instance();
    const int busyBefore = reader.busyCount();
    QSemaphore gate;
    std::atomic<int> started { 0 };
    QObject receiver;
    QList<std::optional<int>> answers;
    auto stuck = [&] {
        ++started;
        gate.acquire();
        return 7;
    };
    for (int i = 0; i < 5; ++i)
        reader.request<int>(QStringLiteral("stuck"), stuck, &receiver,
                            [&](std::optional<int> a) { answers << a; });
    // Each one runs out its bound as "cannot be read"; one thread does the work.
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 5, 5000);
    for (const auto &a : std::as_const(answers))
        QVERIFY(!a);
    QCOMPARE(started.load(), 1);
    QCOMPARE(reader.busyCount(), busyBefore + 1);
    QVERIFY(reader.isPending<int>(QStringLiteral("stuck")));

    // A request while it is still stuck joins it and gets its answer when it comes.
    std::optional<int> late;
    bool lateCalled = false;
    reader.request<int>(
        QStringLiteral("stuck"), [&] { return ++started, 8; }, &receiver,
        [&](std::optional<int> a) {
            lateCalled = true;
            late = a;
        });
    gate.release();
    QTRY_VERIFY(lateCalled);
    QCOMPARE(late, 7);
    QCOMPARE(started.load(), 1);
    QTRY_COMPARE(reader.busyCount(), busyBefore);
    QVERIFY(!reader.isPending<int>(QStringLiteral("stuck")));

    // Returned, the next request runs the work afresh.
    late.reset();
    reader.request<int>(
        QStringLiteral("stuck"), [&] { return ++started, 8; }, &receiver,
        [&](std::optional<int> a) { late = a; });
    QTRY_COMPARE(late, 8);
    QCOMPARE(started.load(), 2);
}

void ShareTest::readerWaitIsBounded()
{
    FileReader &reader = FileReader::instance();
    QCOMPARE(reader.wait<int>(QStringLiteral("quick"), [] { return 3; }), 3);

    QSemaphore gate;
    QElapsedTimer timer;
    timer.start();
    const auto answer = reader.wait<int>(QStringLiteral("slow"), [&] {
        gate.acquire();
        return 4;
    });
    QVERIFY(!answer);
    QVERIFY(reader.isPending<int>(QStringLiteral("slow")));
    // A deadline already passed does not wait at all; the work is joined, not restarted.
    QVERIFY(!reader.wait<int>(
        QStringLiteral("slow"), [] { return 5; }, QDeadlineTimer(0)));
    std::optional<int> later;
    QObject receiver;
    reader.request<int>(
        QStringLiteral("slow"), [] { return 6; }, &receiver,
        [&](std::optional<int> a) { later = a; });
    gate.release();
    QTRY_COMPARE(later, 4);
    // The installation's bound is back after 0.
    reader.setBound(0);
    QCOMPARE(reader.bound(), 3000);
}

void ShareTest::readerDropsAnswerForGoneReceiver()
{
    FileReader &reader = FileReader::instance();
    bool called = false;
    auto receiver = std::make_unique<QObject>();
    reader.request<int>(
        QStringLiteral("gone"), [] { return 1; }, receiver.get(),
        [&](std::optional<int>) { called = true; });
    receiver.reset();
    QTRY_VERIFY(!reader.isPending<int>(QStringLiteral("gone")));
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

// Writes of one file run one at a time in the order asked, also behind a stuck one: none can
// undo a later one. Answers past the bound come as "not written"; the writes still land.
void ShareTest::writesOfOneFileKeepTheirOrder()
{
    WriteQueue &queue = WriteQueue::instance();
    const QString file = QStringLiteral("/shared/order.ini");
    QSemaphore gate;
    QMutex mutex;
    QList<int> done;
    int running = 0;
    int mostAtOnce = 0;
    QObject receiver;
    QList<std::optional<int>> answers;
    for (int i = 0; i < 4; ++i) {
        queue.request<int>(
            file,
            [&, i] {
                {
                    QMutexLocker lock(&mutex);
                    mostAtOnce = std::max(mostAtOnce, ++running);
                }
                if (i == 0)
                    gate.acquire();
                QMutexLocker lock(&mutex);
                --running;
                done << i;
                return i;
            },
            &receiver, [&](std::optional<int> a) { answers << a; });
    }
    QCOMPARE(queue.pendingCount(file), 4);
    // The first is stuck: every answer runs out its bound as "not written".
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 4, 5000);
    for (const auto &a : std::as_const(answers))
        QVERIFY(!a);
    QCOMPARE(queue.pendingCount(file), 4);
    // Another file is not held up by it.
    std::optional<int> other;
    queue.request<int>(
        QStringLiteral("/shared/other.ini"), [] { return 9; }, &receiver,
        [&](std::optional<int> a) { other = a; });
    QTRY_COMPARE(other, 9);

    gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(queue.pendingCount(file), 0, 5000);
    QCOMPARE(done, QList<int>({ 0, 1, 2, 3 }));
    QCOMPARE(mostAtOnce, 1);
    QCOMPARE(answers.size(), 4);
}

void ShareTest::rereadDuringHangKeepsScreen()
{
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));

    // The main settings file lives on the share; the program folder does not.
    const QString backed = share.backing() + QStringLiteral("/vitrina.ini");
    QVERIFY(writeSettings(Platform::inProgramFolder(QStringLiteral("filesetting.ini")),
                          "[file]\nfiledir=" + share.path().toUtf8()
                              + "/vitrina.ini\n[ini]\nfile=1\n"));
    QVERIFY(writeSettings(backed,
                          "[ini]\nfile=1\n[Name]\nButtonSite=Школа\n[time]\nreadsetting=2\n"
                          "[style]\nstyletest=TabletDark\n"));
    auto form = std::make_unique<TForm1>();
    form->show();
    QCOMPARE(form->SpeedButton10->text(), "Школа  ");
    QCOMPARE(form->Timer9->interval(), 120000);

    // The share stops answering; the operator's next change waits behind it.
    QVERIFY(share.hang());
    QVERIFY(writeSettings(backed,
                          "[ini]\nfile=1\n[Name]\nButtonSite=Колледж\n[time]\n"
                          "readsetting=3\n[style]\nstyletest=TabletDark\n"));
    const int busyBefore = FileReader::instance().busyCount();
    form->Timer9Timer();
    // The screen goes on at once: its clock ticks while the re-read waits.
    int ticks = 0;
    connect(form->Timer2, &QTimer::timeout, form.get(), [&] { ++ticks; });
    form->Timer2->start(20);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isReading(), 5000);
    QVERIFY(ticks > 0);
    // Not in time: unread, the screen keeps what it shows and looks again in five minutes.
    QCOMPARE(form->SpeedButton10->text(), "Школа  ");
    QCOMPARE(form->Timer9->interval(), 300000);

    // Ticks of the re-read while it is still stuck join it: one thread, whatever the count.
    for (int i = 0; i < 4; ++i)
        form->Timer9Timer();
    QCOMPARE(FileReader::instance().busyCount(), busyBefore + 1);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isReading(), 5000);
    QCOMPARE(form->SpeedButton10->text(), "Школа  ");

    // The share answers again: the next re-read takes the change.
    QVERIFY(share.release());
    QTRY_COMPARE_WITH_TIMEOUT(FileReader::instance().busyCount(), busyBefore, 5000);
    form->Timer9Timer();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isReading(), 5000);
    QCOMPARE(form->SpeedButton10->text(), "Колледж  ");
    QCOMPARE(form->Timer9->interval(), 180000);
}

void ShareTest::startUpWithHungShareKeepsDefaultsInMemory()
{
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));

    // A main settings file without its marker: read, it would get the defaults written.
    const QString backed = share.backing() + QStringLiteral("/vitrina.ini");
    const QByteArray content = "[Name]\nButtonSite=Школа\n";
    QVERIFY(writeSettings(Platform::inProgramFolder(QStringLiteral("filesetting.ini")),
                          "[file]\nfiledir=" + share.path().toUtf8()
                              + "/vitrina.ini\n[ini]\nfile=1\n"));
    QVERIFY(writeSettings(backed, content));
    QVERIFY(share.hang());

    QElapsedTimer started;
    started.start();
    auto form = std::make_unique<TForm1>();
    form->show();
    const qint64 startMs = started.elapsed();
    // The start-up's defaults, held in memory; unread, the re-read looks in five minutes.
    QCOMPARE(form->SpeedButton10->text(), "САЙТ  ");
    QCOMPARE(form->Timer9->interval(), 300000);
    QVERIFY2(startMs < 5000, qPrintable(QString::number(startMs)));

    // Answering again, the file is as it was: no defaults were written over it.
    QVERIFY(share.release());
    QTRY_VERIFY_WITH_TIMEOUT(!form->isReading() && FileReader::instance().busyCount() == 0, 5000);
    QCoreApplication::processEvents();
    QCOMPARE(TestSupport::readBytes(backed), TestSupport::cp1251(QString::fromUtf8(content)));
    QVERIFY(!QFileInfo::exists(share.backing() + QStringLiteral("/raspisanie.ini")));
}

void ShareTest::screensOpenWithTheirMessagesDuringHang()
{
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));

    // Settings, schedule and photos on the share.
    const QString photos = share.backing() + QStringLiteral("/photo");
    QVERIFY(QDir().mkpath(photos));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(photos + QStringLiteral("/a.png")));
    QVERIFY(picture.save(photos + QStringLiteral("/b.png")));
    QVERIFY(writeSettings(Platform::inProgramFolder(QStringLiteral("filesetting.ini")),
                          "[file]\nfiledir=" + share.path().toUtf8()
                              + "/vitrina.ini\n[ini]\nfile=1\n"));
    QVERIFY(writeSettings(share.backing() + QStringLiteral("/vitrina.ini"),
                          "[ini]\nfile=1\n[dir]\nDirimage=" + share.path().toUtf8()
                              + "/photo/\n[Schedule]\nView=1\n"));
    QVERIFY(writeSettings(share.backing() + QStringLiteral("/raspisanie.ini"),
                          "[ini]\nfile=1\ncountrazdel=1\n[1]\nRazdel=Корпус\nCountgroup=1\n"
                          "group1=Группа1\nDir1=Нет файла\n"));
    destroyWindows();
    runtimeSettings() = RuntimeSettings();
    createWindows();
    auto windowsGo = qScopeGuard([] { destroyWindows(); });
    // The advance is driven by nothing here: only the openings touch the share.
    Form1->Timer1->stop();
    QCOMPARE(Form1->photoStrip()->list().size(), 2);

    QStringList sections;
    bool loadingWhenShown = false;
    QStringList clockWhileLoading;
    m_dialogs.onModal = [&](QDialog *dialog) {
        if (dialog == MyRaspisanie) {
            // The last showing's buttons are gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The screen is up before its files answer, and its clock goes on while they
            // are on their way.
            loadingWhenShown = MyRaspisanie->isLoading();
            const QMetaObject::Connection tick =
                connect(MyRaspisanie->Timer1, &QTimer::timeout, MyRaspisanie, [&] {
                    if (MyRaspisanie->isLoading())
                        clockWhileLoading << MyRaspisanie->Panel2->text();
                });
            (void)QTest::qWaitFor([] { return !MyRaspisanie->isLoading(); }, 10000);
            disconnect(tick);
            const auto buttons = dialog->findChildren<QPushButton *>(
                QRegularExpression(QStringLiteral("^NewPage\\d+$")));
            for (const QPushButton *b : buttons)
                sections << b->text();
        } else if (dialog == Form5) {
            // The photo screen says what it says from its own event loop.
            (void)QTest::qWaitFor([] { return !Form5->isVisible(); }, 1000);
        }
        return 0;
    };
    auto openBoth = [&] {
        sections.clear();
        Form1->Raspisanie3Click();
        Form1->Button22Click();
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->sectionCheckPending(), 5000);
    };
    openBoth();
    QCOMPARE(sections, QStringList { "Корпус" });
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(m_dialogs.shown, (QList<QDialog *> { MyRaspisanie, Form5 }));

    // Hung: both open, the schedule screen at once and, after the bound, as for an
    // unreadable file (its one unnamed section); the photo screen with its message. The
    // schedule screen's bound is long enough here for its clock to tick twice meanwhile.
    QVERIFY(share.hang());
    clockWhileLoading.clear();
    FileReader::instance().setBound(2500);
    sections.clear();
    Form1->Raspisanie3Click();
    FileReader::instance().setBound(400);
    QVERIFY(loadingWhenShown);
    QCOMPARE(sections, QStringList { QString() });
    QVERIFY2(clockWhileLoading.size() >= 2, qPrintable(clockWhileLoading.join(u' ')));
    QCOMPARE(clockWhileLoading.removeDuplicates(), 0);
    m_dialogs.shown.clear();
    Form1->Button22Click();
    QTRY_VERIFY_WITH_TIMEOUT(!Form1->sectionCheckPending(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.messages.size(), 1, 5000);
    QCOMPARE(m_dialogs.messages.at(0).text, "Отсутствует доступ к каталогу с фото");
    QCOMPARE(m_dialogs.shown, QList<QDialog *> { Form5 });
    // The strip's next picture after the photo screen does not come either: past the bound it
    // asks for access.
    QTRY_VERIFY_WITH_TIMEOUT(Form1->Label2->text().contains(QStringLiteral("проверьте доступ")),
                             5000);

    // Answering again, everything is back.
    QVERIFY(share.release());
    QTRY_COMPARE_WITH_TIMEOUT(FileReader::instance().busyCount(), 0, 5000);
    QCoreApplication::processEvents();
    m_dialogs.shown.clear();
    openBoth();
    QCOMPARE(sections, QStringList { "Корпус" });
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.shown, (QList<QDialog *> { MyRaspisanie, Form5 }));
}

void ShareTest::sectionButtonsDuringHang_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("opens");
    // Not answering in time, the photo screen opens and says that it has no access; a video
    // folder that does not answer has no films to show.
    QTest::newRow("photo button") << "photo"
                                  << "Отсутствует доступ к каталогу с фото" << true;
    QTest::newRow("video button") << "video"
                                  << "Доступных видеоматериалов нет!" << false;
}

void ShareTest::sectionButtonsDuringHang()
{
    QFETCH(QString, button);
    QFETCH(QString, message);
    QFETCH(bool, opens);
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    auto windowsGo = qScopeGuard([] { destroyWindows(); });
    QVERIFY(!startWithPhotosOn(share).isEmpty());
    QVERIFY(QDir().mkpath(share.backing() + QStringLiteral("/video")));
    runtimeSettings().VideoFolder = share.path() + QStringLiteral("/video/");
    FileReader::instance().setBound(RealBoundMs);
    QPushButton *touched = button == "photo" ? Form1->Button22 : Form1->Button21;
    QDialog *screen = button == "photo" ? static_cast<QDialog *>(Form5) : Form6;
    // The strip runs as on the kiosk (its advance is far off, only its timer is looked at).
    Form1->Timer1->setInterval(3600 * 1000);
    Form1->Timer1->start();

    // Hung: the touch returns at once and the screen goes on while the folder is asked for;
    // past the bound the folder cannot be read. Touching again meanwhile joins the same
    // look at the folder, and says it once.
    QVERIFY(share.hang());
    auto releaseFirst = qScopeGuard([&] { share.release(); });
    QStringList clock;
    const QMetaObject::Connection tick =
        connect(Form1->Timer2, &QTimer::timeout, Form1, [&] { clock << Form1->Panel1->text(); });
    // An opened screen runs until it puts itself away after its message.
    m_dialogs.onModal = [](QDialog *dialog) {
        (void)QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, RealBoundMs + 3000);
        return 0;
    };
    TickGaps gaps;
    gaps.start();
    QTest::mouseClick(touched, Qt::LeftButton);
    QVERIFY(Form1->sectionCheckPending());
    QTest::mouseClick(touched, Qt::LeftButton);
    QVERIFY(m_dialogs.messages.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!Form1->sectionCheckPending(), RealBoundMs + 3000);
    // The photo screen asks for the folder in its turn.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.messages.size(), 1, RealBoundMs + 3000);
    const qint64 longest = gaps.longest();
    disconnect(tick);
    qInfo("%s button during a hang: longest gap between ticks %lld ms, clock %s",
          qPrintable(button), longest, qPrintable(clock.join(u' ')));
    QVERIFY2(longest < NoStallMs, qPrintable(QString::number(longest)));
    QVERIFY2(clock.size() >= 2, qPrintable(clock.join(u' ')));
    QCOMPARE(clock.removeDuplicates(), 0);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.at(0).text, message);
    QCOMPARE(m_dialogs.shown, opens ? QList<QDialog *> { screen } : QList<QDialog *>());
    // One stuck look at the folder however often it was touched; the photo screen's listing
    // of its names is the one other.
    QCOMPARE(FileReader::instance().busyCount(), opens ? 2 : 1);
    // Nothing else changes: the strip runs on.
    QVERIFY(Form1->Timer1->isActive());

    // Answering again, the touch opens the screen.
    QVERIFY(share.release());
    m_dialogs.shown.clear();
    m_dialogs.onModal = nullptr;
    QTRY_COMPARE_WITH_TIMEOUT(FileReader::instance().busyCount(), 0, 5000);
    QTest::mouseClick(touched, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!Form1->sectionCheckPending(), 5000);
    QCOMPARE(m_dialogs.shown, QList<QDialog *> { screen });
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(Form1->Timer1->isActive());
}

namespace {

// dateini.ini and two entry pictures on the share; 14 March 2027 on the clock.
[[nodiscard]] bool calendarOnShare(const HangingShare &share)
{
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    if (!picture.save(share.backing() + QStringLiteral("/ten.png"))
        || !picture.save(share.backing() + QStringLiteral("/eleven.png")))
        return false;
    const QByteArray shared = share.path().toUtf8();
    runtimeSettings().SettingsFilePath = share.path() + QStringLiteral("/vitrina.ini");
    Clock::setSource([] { return QDateTime(QDate(2027, 3, 14), QTime(10, 0)); });
    return writeSettings(share.backing() + QStringLiteral("/dateini.ini"),
                         "[ini]\nfile=1\nevent=clGreen\n"
                         "[10.3.2027]\nevent=<p>Десятое</p>\nimage="
                             + shared
                             + "/ten.png\n"
                               "[11.3.2027]\nevent=<p>Одиннадцатое</p>\nimage="
                             + shared + "/eleven.png\n");
}

void touchDay(TFormCalendar &viewer, int day)
{
    const QPoint cell = viewer.ShownMonth.cellOfDay(day);
    QTest::mouseClick(viewer.StringGrid1, Qt::LeftButton, {},
                      viewer.StringGrid1->cellRect(cell.y(), cell.x()).center());
}

} // namespace

QString ShareTest::openCalendarOnShare(HangingShare &share, std::unique_ptr<TFormCalendar> &viewer)
{
    if (QString why = share.start(); !why.isEmpty())
        return why;
    if (!calendarOnShare(share))
        return {};
    // Long enough that a pause of the whole bound cannot pass for a busy machine.
    FileReader::instance().setBound(1500);
    viewer = std::make_unique<TFormCalendar>();
    viewer->show();
    if (!QTest::qWaitFor([&] { return !viewer->isReadingFile(); }, 5000))
        viewer.reset();
    return {};
}

QString ShareTest::openCalendarSettingsOnShare(CalendarSettingsOnShare &fixture)
{
    if (QString why = openCalendarOnShare(fixture.share, fixture.viewer); !why.isEmpty())
        return why;
    if (fixture.viewer) {
        FormCalendar = fixture.viewer.get();
        fixture.settings = std::make_unique<TFormCalendarSetting>();
    }
    return {};
}

void ShareTest::calendarOpensAndTicksWhileShareHangs()
{
    HangingShare share;
    std::unique_ptr<TFormCalendar> viewer;
    if (const QString why = openCalendarOnShare(share, viewer); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(viewer);
    FileReader &reader = FileReader::instance();
    touchDay(*viewer, 10);
    QVERIFY(viewer->AdvMetroTile1->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(viewer->AdvMetroTile1->hasPicture(), 5000);
    viewer->hide();

    QVERIFY(share.hang());
    const int busyBefore = reader.busyCount();
    TickGaps ticker;
    ticker.start();
    viewer->show();
    // The grid is there at once; the file is still on its way.
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isReadingFile());
    QCOMPARE(viewer->StaticText1->text(), QStringLiteral("Март    2027 года."));
    QCOMPARE(viewer->StringGrid1->text(1, 0), QStringLiteral("1"));
    // Touches and steps answer meanwhile: no entries yet, so no tile.
    touchDay(*viewer, 10);
    QVERIFY(!viewer->AdvMetroTile1->isVisible());
    QTest::mouseClick(viewer->SpeedButton1, Qt::LeftButton);
    QCOMPARE(viewer->StaticText1->text(), QStringLiteral("Апрель 2027 года."));
    QTest::mouseClick(viewer->StaticText2, Qt::LeftButton);
    // Not in time: the calendar as for a missing file, and the screen's timers kept going.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->isReadingFile(), 5000);
    QVERIFY(viewer->isVisible());
    touchDay(*viewer, 10);
    QVERIFY(!viewer->AdvMetroTile1->isVisible());
    QVERIFY(ticker.ticks() > 0);
    QVERIFY2(ticker.longest() < reader.bound(), qPrintable(QString::number(ticker.longest())));

    // The idle timer asks again each second; asking joins the stuck read.
    for (int i = 0; i < 3; ++i) {
        viewer->Timer2Timer();
        QVERIFY(viewer->isReadingFile());
    }
    QCOMPARE(reader.busyCount(), busyBefore + 1);

    // Answering again, the open calendar takes its file: colours and tiles follow.
    QVERIFY(share.release());
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->isReadingFile(), 5000);
    touchDay(*viewer, 10);
    QVERIFY(viewer->AdvMetroTile1->isVisible());
    QCOMPARE(viewer->AdvMetroTile1->plainText().trimmed(), QStringLiteral("Десятое"));
    QTRY_VERIFY_WITH_TIMEOUT(viewer->AdvMetroTile1->hasPicture(), 5000);
    QVERIFY2(ticker.longest() < reader.bound(), qPrintable(QString::number(ticker.longest())));
}

void ShareTest::calendarTileWaitsForNoHungPicture()
{
    HangingShare share;
    std::unique_ptr<TFormCalendar> viewer;
    if (const QString why = openCalendarOnShare(share, viewer); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(viewer);
    FileReader &reader = FileReader::instance();

    // The picture's share stops answering after the file was read.
    QVERIFY(share.hang());
    TickGaps ticker;
    ticker.start();
    touchDay(*viewer, 11);
    // The tile is there at once with its text and colours; the picture is on its way.
    EntryTile *tile = viewer->AdvMetroTile1;
    QVERIFY(tile->isVisible());
    QCOMPARE(tile->plainText().trimmed(), QStringLiteral("Одиннадцатое"));
    QVERIFY(viewer->isLoadingPicture());
    QVERIFY(!tile->hasPicture());
    // Not in time: the tile stays, without picture.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->isLoadingPicture(), 5000);
    QVERIFY(tile->isVisible());
    QVERIFY(!tile->hasPicture());
    tile->grab();
    // Another entry's hung picture moves the tile just as quickly.
    touchDay(*viewer, 10);
    QVERIFY(tile->isVisible());
    QCOMPARE(tile->plainText().trimmed(), QStringLiteral("Десятое"));
    QVERIFY(ticker.ticks() > 0);
    QVERIFY2(ticker.longest() < reader.bound(), qPrintable(QString::number(ticker.longest())));

    // Answering again, the picture comes (a touch asks again if its bound ran out).
    QVERIFY(share.release());
    touchDay(*viewer, 10);
    QTRY_VERIFY_WITH_TIMEOUT(tile->hasPicture(), 5000);
    QVERIFY(!viewer->isLoadingPicture());
    const QColor corner = tile->grab().toImage().pixelColor(8, 8);
    QVERIFY2(corner.red() > 150 && corner.green() < 90, qPrintable(corner.name()));
}

// The settings window on a share that hangs: its opening and its Save wait with the event
// loop running, so the main screen's clock goes on; a write that does not answer in time is
// reported and the window keeps what was typed; answering again, Save reaches the file.
void ShareTest::settingsWindowDuringHang()
{
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));

    const QString shared = share.path() + QStringLiteral("/vitrina.ini");
    const QString backed = share.backing() + QStringLiteral("/vitrina.ini");
    const QString news = Platform::inProgramFolder(QStringLiteral("news.txt"));
    QVERIFY(TestSupport::writeBytes(news, "News"));
    QVERIFY(writeSettings(Platform::inProgramFolder(QStringLiteral("filesetting.ini")),
                          "[file]\nfiledir=" + shared.toUtf8() + "\n[ini]\nfile=1\n"));
    QVERIFY(writeSettings(backed,
                          "[ini]\nfile=1\n[Name]\nButtonSite=Школа\n[time]\nimage=7\n"
                          "[file]\nScrollingText="
                              + news.toUtf8() + "\n[font]\nsize=12\nsizesite=12\n"));
    destroyWindows();
    runtimeSettings() = RuntimeSettings();
    createWindows();
    auto windowsGo = qScopeGuard([&] {
        share.release();
        destroyWindows();
    });
    Form1->Timer1->stop();
    int ticks = 0;
    connect(Form1->Timer2, &QTimer::timeout, Form1, [&] { ++ticks; });
    Form1->Timer2->start(20);

    std::function<void()> act;
    m_dialogs.onModal = [&](QDialog *dialog) {
        if (dialog == Form3)
            act();
        return 0;
    };
    auto type = [](QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };

    // Opened while the share answers; then it hangs and Save cannot write.
    QStringList typed;
    int ticksDuringSave = 0;
    act = [&] {
        QCOMPARE(Form3->Edit2->text(), "Школа");
        QVERIFY(share.hang());
        type(Form3->Edit2, QStringLiteral("Колледж"));
        type(Form3->Edit49, QStringLiteral("9"));
        const int before = ticks;
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        ticksDuringSave = ticks - before;
        typed << Form3->Edit2->text() << Form3->Edit49->text();
        QVERIFY(Form3->isVisible());

        // Answering again, the stuck write lands in its turn and the next Save reaches the
        // file and the main screen.
        QVERIFY(share.release());
        QTRY_COMPARE_WITH_TIMEOUT(WriteQueue::instance().pendingCount(shared), 0, 5000);
        // The installation's bound: on a busy machine a short one could pass while answering.
        FileReader::instance().setBound(0);
        type(Form3->Edit3, QStringLiteral("События"));
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        FileReader::instance().setBound(400);
        Form3->close();
    };
    showModal(Form3);
    QVERIFY2(ticksDuringSave > 3, qPrintable(QString::number(ticksDuringSave)));
    QCOMPARE(typed, QStringList({ "Колледж", "9" }));
    QStringList said;
    for (const auto &m : std::as_const(m_dialogs.messages))
        said << m.text;
    QVERIFY2(said.size() == 1, qPrintable(said.join(QStringLiteral(" | "))));
    QVERIFY2(m_dialogs.messages.at(0).text.contains(QStringLiteral("не отвечает")),
             qPrintable(m_dialogs.messages.at(0).text));
    const IniSnapshot file(backed);
    QCOMPARE(file.readString("Name", "ButtonSite", QString()), "Колледж");
    QCOMPARE(file.readString("Name", "ButtonCalendar", QString()), "События");
    QCOMPARE(file.readString("time", "image", QString()), "9");
    QCOMPARE(Form1->SpeedButton10->text(), "Колледж  ");
    QCOMPARE(runtimeSettings().SlideInterval, 9000);

    // Opened while the share hangs: the clock goes on, the operator is told, and Save
    // writes nothing over the file it could not read.
    QVERIFY(share.hang());
    m_dialogs.messages.clear();
    const QByteArray before = TestSupport::readBytes(backed);
    int ticksAtOpening = ticks;
    bool store = true;
    QString shownCaption;
    act = [&] {
        ticksAtOpening = ticks - ticksAtOpening;
        store = Form3->MainSettingsIni != nullptr;
        shownCaption = Form3->Edit2->text();
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        QTest::mouseClick(Form3->Button12, Qt::LeftButton);
    };
    showModal(Form3);
    QVERIFY(!Form3->isVisible());
    QVERIFY2(ticksAtOpening > 3, qPrintable(QString::number(ticksAtOpening)));
    QVERIFY(!store);
    QCOMPARE(shownCaption, "САЙТ");
    QCOMPARE(m_dialogs.messages.size(), 2);
    QVERIFY(m_dialogs.messages.at(0).text.contains(QStringLiteral("не отвечает")));
    QCOMPARE(m_dialogs.messages.at(1).text,
             "Настройки не сохранены: файл настроек недоступен для записи!");
    QVERIFY(share.release());
    QTRY_COMPARE_WITH_TIMEOUT(FileReader::instance().busyCount(), 0, 5000);
    QCOMPARE(TestSupport::readBytes(backed), before);
}

QString ShareTest::settingsFilesOn(HangingShare &share)
{
    QString shared = share.path() + QStringLiteral("/vitrina.ini");
    if (!writeSettings(Platform::inProgramFolder(QStringLiteral("filesetting.ini")),
                       "[file]\nfiledir=" + shared.toUtf8() + "\n[ini]\nfile=1\n")
        || !writeSettings(share.backing() + QStringLiteral("/vitrina.ini"),
                          "[ini]\nfile=1\n[Raspisanie]\nCount=2\n[RaspisanieStart]\n"
                          "1=08:30:00\n2=10:10:00\n[RaspisanieStop]\n1=10:00:00\n2=11:40:00\n")
        || !writeSettings(share.backing() + QStringLiteral("/raspisanie.ini"),
                          "[ini]\nfile=1\ncountrazdel=1\n[1]\nRazdel=Колледж\nCountgroup=1\n"
                          "Group1=ИС-21\nDir1=a.pdf\n")
        || !writeSettings(share.backing() + QStringLiteral("/dateini.ini"),
                          "[ini]\nfile=1\n[10.3.2027]\neventday=1\nevent=<p>Десятое</p>\n"))
        return {};
    Clock::setSource([] { return QDateTime(QDate(2027, 3, 14), QTime(10, 0)); });
    destroyWindows();
    runtimeSettings() = RuntimeSettings();
    createWindows();
    Form1->Timer1->stop();
    return shared;
}

namespace {

enum class SettingsTab { Schedule, Bells, Calendar };

} // namespace

Q_DECLARE_METATYPE(SettingsTab)

void ShareTest::settingsTabsDuringHang_data()
{
    QTest::addColumn<SettingsTab>("tab");
    QTest::addColumn<QString>("file");
    QTest::newRow("schedule tab: a section saved") << SettingsTab::Schedule << "raspisanie.ini";
    QTest::newRow("bell tab: a pair deleted") << SettingsTab::Bells << "vitrina.ini";
    QTest::newRow("calendar tab: an entry added") << SettingsTab::Calendar << "dateini.ini";
}

// The settings window's schedule, bell and calendar tabs on a share that hangs: a write waits
// with the event loop running, is reported when it does not answer in time and lands in its
// turn once the share answers; opened during the hang, a tab says its file does not answer and
// writes nothing over it.
void ShareTest::settingsTabsDuringHang()
{
    QFETCH(SettingsTab, tab);
    QFETCH(QString, file);
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(!settingsFilesOn(share).isEmpty());
    auto windowsGo = qScopeGuard([&] {
        share.release();
        destroyWindows();
    });
    const QString backed = share.backing() + u'/' + file;
    const QString shared = share.path() + u'/' + file;
    // Long enough that a pause of the whole bound cannot pass for a busy machine.
    FileReader::instance().setBound(1500);

    QWidget *page = tab == SettingsTab::Schedule ? Form3->TabSheet3
        : tab == SettingsTab::Bells              ? Form3->TabSheet4
                                                 : Form3->TabSheet2;
    // The operator's change on the tab: one write of its file.
    auto change = [&] {
        Form3->PageControl1->setCurrentWidget(page);
        switch (tab) {
        case SettingsTab::Schedule: {
            const ScheduleTab::Page p = Form3->ScheduleTab1->page(1);
            p.editName->setText(QStringLiteral("Корпус"));
            QTest::mouseClick(p.save, Qt::LeftButton);
            break;
        }
        case SettingsTab::Bells:
            Form3->BellTab1->ListView1->selectRow(1);
            QTest::mouseClick(Form3->BellTab1->SpeedButton8, Qt::LeftButton);
            break;
        case SettingsTab::Calendar:
            Form3->CalendarTab1->dateField->setDate(QDate(2027, 3, 20));
            Form3->CalendarTab1->kindChosen(CalendarEntryKind::Event);
            break;
        }
    };
    auto landed = [&] {
        const IniSnapshot ini(backed);
        switch (tab) {
        case SettingsTab::Schedule:
            return ini.readString("1", "Razdel", QString()) == QStringLiteral("Корпус");
        case SettingsTab::Bells:
            return ini.readString("Raspisanie", "Count", QString()) == QStringLiteral("1");
        case SettingsTab::Calendar:
            return ini.readString("20.3.2027", "eventday", QString()) == QStringLiteral("1");
        }
        return false;
    };
    QWidget *editor = tab == SettingsTab::Schedule ? static_cast<QWidget *>(Form3->ScheduleTab1)
        : tab == SettingsTab::Bells                ? static_cast<QWidget *>(Form3->BellTab1)
                                                   : static_cast<QWidget *>(Form3->CalendarTab1);
    // What would write the file on a tab that has no file: a section added, an empty bell
    // list saved, an entry added.
    auto writeAnyway = [&] {
        switch (tab) {
        case SettingsTab::Schedule:
            Form3->ScheduleTab1->AddSectionClick();
            break;
        case SettingsTab::Bells:
            Form3->BellTab1->SpeedButton9Click();
            break;
        case SettingsTab::Calendar:
            Form3->CalendarTab1->kindChosen(CalendarEntryKind::Event);
            break;
        }
    };
    auto unreadable = [&] {
        return tab == SettingsTab::Schedule ? Form3->ScheduleTab1->isUnreadable()
            : tab == SettingsTab::Bells     ? Form3->BellTab1->isUnreadable()
                                            : Form3->CalendarTab1->isUnreadable();
    };

    std::function<void()> act;
    m_dialogs.onModal = [&](QDialog *dialog) {
        if (dialog == Form3)
            act();
        return 0;
    };

    // Opened while the share answers; the change is made while it hangs.
    TickGaps ticker;
    bool enabledAfter = false;
    act = [&] {
        QVERIFY(!unreadable());
        QVERIFY(share.hang());
        ticker.start();
        change();
        enabledAfter = editor->isEnabled();
        QVERIFY(share.release());
        QTRY_COMPARE_WITH_TIMEOUT(WriteQueue::instance().pendingCount(shared), 0, 5000);
        Form3->close();
    };
    showModal(Form3);
    const qint64 longest = ticker.longest();
    // The calendar's pending entry is written as the window closes.
    QTRY_COMPARE_WITH_TIMEOUT(WriteQueue::instance().pendingCount(shared), 0, 5000);
    qInfo("%s: longest gap between ticks while the write waited: %lld ms", QTest::currentDataTag(),
          longest);
    QVERIFY(ticker.ticks() > 10);
    QVERIFY2(longest < NoStallMs, qPrintable(QString::number(longest)));
    QVERIFY(enabledAfter);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY2(m_dialogs.messages.at(0).text.contains(QStringLiteral("не ответил")),
             qPrintable(m_dialogs.messages.at(0).text));
    QVERIFY(landed());

    // Opened while the share hangs: the tab says so and saves nothing over the file.
    m_dialogs.messages.clear();
    const QByteArray before = TestSupport::readBytes(backed);
    QVERIFY(share.hang());
    bool saidSo = false;
    bool input = true;
    act = [&] {
        saidSo = unreadable();
        input = editor->isEnabled();
        writeAnyway();
        Form3->close();
    };
    ticker.start();
    showModal(Form3);
    const qint64 atOpening = ticker.longest();
    qInfo("%s: longest gap between ticks at an opening during the hang: %lld ms",
          QTest::currentDataTag(), atOpening);
    QVERIFY2(atOpening < NoStallMs, qPrintable(QString::number(atOpening)));
    QVERIFY(saidSo);
    QVERIFY(!input);
    QVERIFY(share.release());
    QTRY_COMPARE_WITH_TIMEOUT(FileReader::instance().busyCount(), 0, 5000);
    QCOMPARE(WriteQueue::instance().pendingCount(shared), 0);
    QCOMPARE(TestSupport::readBytes(backed), before);
}

// The calendar settings window on a share that hangs: it shows at once saying it is loading,
// past the bound that the file does not answer (nothing to save), and answering again it
// opens with the file; a change made while the share hangs is reported and lands afterwards.
void ShareTest::calendarSettingsWindowDuringHang()
{
    CalendarSettingsOnShare fixture;
    if (const QString why = openCalendarSettingsOnShare(fixture); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(fixture.settings);
    HangingShare &share = fixture.share;
    const std::unique_ptr<TFormCalendarSetting> &settings = fixture.settings;
    CalendarEditor *editor = settings->Editor;
    const QString backed = share.backing() + QStringLiteral("/dateini.ini");
    const QByteArray before = TestSupport::readBytes(backed);

    QVERIFY(share.hang());
    TickGaps ticker;
    ticker.start();
    settings->show();
    QVERIFY(settings->isVisible());
    QVERIFY(editor->isLoading());
    QVERIFY(!editor->isEnabled());
    if (const QString shots = qEnvironmentVariable("TABLO_SCREENSHOT_DIR"); !shots.isEmpty())
        QVERIFY(settings->grab().save(shots + QStringLiteral("/calendar-settings-loading.png")));
    QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoading(), 5000);
    QVERIFY(editor->isUnreadable());
    QVERIFY(!editor->isEnabled());
    QCOMPARE(editor->ListBox1->count(), 0);
    if (const QString shots = qEnvironmentVariable("TABLO_SCREENSHOT_DIR"); !shots.isEmpty())
        QVERIFY(settings->grab().save(shots + QStringLiteral("/calendar-settings-no-answer.png")));
    const qint64 atOpening = ticker.longest();
    qInfo("longest gap between ticks at an opening during the hang: %lld ms", atOpening);
    QVERIFY(ticker.ticks() > 10);
    QVERIFY2(atOpening < NoStallMs, qPrintable(QString::number(atOpening)));
    settings->hide();
    QVERIFY(share.release());
    QTRY_COMPARE_WITH_TIMEOUT(WriteQueue::instance().pendingCount(settings->file()), 0, 5000);
    QCOMPARE(TestSupport::readBytes(backed), before);
    QVERIFY(m_dialogs.messages.isEmpty());

    // Answering again: the window opens with the file; a look saved during a hang waits
    // with the screen going on, is reported, and lands once the share answers.
    settings->show();
    QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoading(), 5000);
    QVERIFY(!editor->isUnreadable());
    QVERIFY(editor->isEnabled());
    QCOMPARE(editor->ListBox1->count(), 2);
    const QString path = settings->file();
    QVERIFY(share.hang());
    ticker.start();
    editor->fontSizeField->setText(QStringLiteral("22"));
    QTest::mouseClick(editor->saveLookButton, Qt::LeftButton);
    const qint64 atSave = ticker.longest();
    qInfo("longest gap between ticks while a save waited: %lld ms", atSave);
    QVERIFY2(atSave < NoStallMs, qPrintable(QString::number(atSave)));
    QVERIFY(editor->isEnabled());
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY2(m_dialogs.messages.at(0).text.contains(QStringLiteral("не ответил")),
             qPrintable(m_dialogs.messages.at(0).text));
    QVERIFY(share.release());
    QTRY_COMPARE_WITH_TIMEOUT(WriteQueue::instance().pendingCount(path), 0, 5000);
    QCOMPARE(IniSnapshot(backed).readString("ini", "fontsize", QString()), "22");
    settings->hide();
}

// The calendar editor's preview decodes its picture off the screen's thread: selecting an
// entry whose picture hangs shows its text at once, the picture not at all past the bound,
// and answering again the picture as the calendar's tile shows it.
void ShareTest::calendarPreviewWaitsForNoHungPicture()
{
    CalendarSettingsOnShare fixture;
    if (const QString why = openCalendarSettingsOnShare(fixture); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(fixture.settings);
    HangingShare &share = fixture.share;
    const std::unique_ptr<TFormCalendarSetting> &settings = fixture.settings;
    CalendarEditor *editor = settings->Editor;
    settings->show();
    QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoading(), 5000);
    QCOMPARE(editor->ListBox1->count(), 2);

    QVERIFY(share.hang());
    TickGaps ticker;
    ticker.start();
    editor->ListBox1->setCurrentRow(1);
    QCOMPARE(editor->RichEdit1->toPlainText(), QStringLiteral("Одиннадцатое"));
    QVERIFY(editor->isLoadingPicture());
    QVERIFY(!editor->AdvMetroTile1->hasPicture());
    QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoadingPicture(), 5000);
    QVERIFY(!editor->AdvMetroTile1->hasPicture());
    editor->ListBox1->setCurrentRow(0);
    QCOMPARE(editor->RichEdit1->toPlainText(), QStringLiteral("Десятое"));
    const qint64 longest = ticker.longest();
    qInfo("longest gap between ticks while the preview's picture hung: %lld ms", longest);
    QVERIFY(ticker.ticks() > 10);
    QVERIFY2(longest < NoStallMs, qPrintable(QString::number(longest)));
    QVERIFY(m_dialogs.messages.isEmpty());

    // Answering again, the picture comes, looking as the preview decoded on the screen's own
    // thread looked.
    QVERIFY(share.release());
    editor->ListBox1->setCurrentRow(1);
    QTRY_VERIFY_WITH_TIMEOUT(editor->AdvMetroTile1->hasPicture(), 5000);
    const QImage shown = editor->AdvMetroTile1->grab().toImage();
    QVERIFY(editor->AdvMetroTile1->setPicture(share.path() + QStringLiteral("/eleven.png")));
    QCOMPARE(shown, editor->AdvMetroTile1->grab().toImage());
    settings->hide();
}

QString ShareTest::startWithPhotosOn(HangingShare &share)
{
    const QString photos = share.backing() + QStringLiteral("/photo");
    if (!QDir().mkpath(photos) || !writePicture(photos + QStringLiteral("/a.png"), Qt::red)
        || !writePicture(photos + QStringLiteral("/b.png"), Qt::green)
        || !writePicture(photos + QStringLiteral("/c.png"), Qt::blue))
        return {};
    if (!writeSettings(Platform::inProgramFolder(QStringLiteral("vitrina.ini")),
                       "[ini]\nfile=1\n[dir]\nDirimage=" + share.path().toUtf8() + "/photo/\n"))
        return {};
    // Tiles come from the share itself, not from memory or the local store.
    Pictures::clearTileCache();
    Pictures::setTileStoreFolder(QString());
    destroyWindows();
    runtimeSettings() = RuntimeSettings();
    createWindows();
    Form1->Timer1->stop();
    if (Form1->photoStrip()->list().size() != 3)
        return {};
    return share.path() + QStringLiteral("/photo/");
}

void ShareTest::stripAdvanceGoesOnDuringHang()
{
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    auto windowsGo = qScopeGuard([] { destroyWindows(); });
    const QString folder = startWithPhotosOn(share);
    QVERIFY(!folder.isEmpty());
    FileReader::instance().setBound(RealBoundMs);
    PhotoStrip *strip = Form1->photoStrip();

    // Answering: the advance shows its picture.
    Form1->Timer1Timer();
    QTRY_VERIFY_WITH_TIMEOUT(!strip->isLoading(), 5000);
    Form1->PicShow1->finishTransition();
    const QImage shown = Form1->PicShow1->shownPicture();
    QVERIFY(!shown.isNull());
    const QString caption = Form1->Label2->text();

    // Hung: the clock's timer keeps its pace while the advance waits; once the bound has
    // passed the caption asks for access, and the strip keeps its picture.
    QVERIFY(share.hang());
    auto releaseFirst = qScopeGuard([&] { share.release(); });
    TickGaps gaps;
    gaps.start();
    QTimer advance;
    QObject::connect(&advance, &QTimer::timeout, Form1, [] { Form1->Timer1Timer(); });
    advance.start(100);
    Form1->Timer1Timer();
    QTRY_VERIFY_WITH_TIMEOUT(Form1->Label2->text().startsWith(QStringLiteral("Не удается")),
                             RealBoundMs + 3000);
    const int index = strip->index();
    QCOMPARE(Form1->Label2->text(),
             QStringLiteral("Не удается загрузить фото ")
                 + PhotoFiles::plainName(strip->list().at(index), folder)
                 + QStringLiteral(", проверьте наличие доступа к каталогу с фоторгафиями"));
    const qint64 longest = gaps.longest();
    qInfo("strip advance during a hang: longest gap between ticks %lld ms (%d ticks)", longest,
          gaps.ticks());
    QVERIFY2(longest < NoStallMs, qPrintable(QString::number(longest)));
    QCOMPARE(Form1->PicShow1->shownPicture(), shown);
    QVERIFY(caption != Form1->Label2->text());
    // One thread waits on the share, however many ticks came.
    QVERIFY(FileReader::instance().busyCount() <= 2);

    // Answering again: the next picture comes, named in the caption.
    QVERIFY(share.release());
    QTRY_VERIFY_WITH_TIMEOUT(Form1->PicShow1->picture() != shown
                                 && !Form1->Label2->text().startsWith(QStringLiteral("Не удается")),
                             5000);
    advance.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!strip->isLoading(), 5000);
    QCOMPARE(Form1->Label2->text(), PhotoFiles::shortName(strip->list().at(strip->index())));
}

void ShareTest::stripMovesGoOnDuringHang_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("tail");
    QTest::newRow("swipe") << "swipe"
                           << ", проверьте наличие доступа к каталогу с фоторгафиями.";
    QTest::newRow("picture after the photo screen closes")
        << "after photo screen"
        << ", проверьте доступ к каталогу с фото.";
}

void ShareTest::stripMovesGoOnDuringHang()
{
    QFETCH(QString, move);
    QFETCH(QString, tail);
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    auto windowsGo = qScopeGuard([] { destroyWindows(); });
    const QString folder = startWithPhotosOn(share);
    QVERIFY(!folder.isEmpty());
    FileReader::instance().setBound(RealBoundMs);
    PhotoStrip *strip = Form1->photoStrip();
    // The swipes start the advance again: it stays out of the way for the test's time.
    Form1->Timer1->setInterval(3600 * 1000);

    // Answering: a swipe shows its picture (the last; the photo screen starts the strip over
    // at the first).
    Form1->FormGesture(SwipeRecognizer::Direction::Right);
    QTRY_VERIFY_WITH_TIMEOUT(!strip->isLoading(), 5000);
    Form1->PicShow1->finishTransition();
    const QImage shown = Form1->PicShow1->shownPicture();
    QVERIFY(!shown.isNull());
    QCOMPARE(Form1->Label2->text(), PhotoFiles::shortName(strip->list().at(strip->index())));

    // Hung: the clock's timer keeps its pace while the picture is on its way; past the bound
    // the caption asks for access, and the strip keeps its picture.
    auto releaseFirst = qScopeGuard([&] { share.release(); });
    TickGaps gaps;
    if (move == "swipe") {
        QVERIFY(share.hang());
        gaps.start();
        Form1->FormGesture(SwipeRecognizer::Direction::Left);
    } else {
        // The photo button found the folder; it stops answering while the photo screen is open.
        bool hung = false;
        m_dialogs.onModal = [&](QDialog *) {
            hung = share.hang();
            gaps.start();
            return 0;
        };
        Form1->Button22Click();
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->sectionCheckPending(), 5000);
        QVERIFY(hung);
    }
    const int index = strip->index();
    QTRY_VERIFY_WITH_TIMEOUT(Form1->Label2->text().startsWith(QStringLiteral("Не удается")),
                             RealBoundMs + 3000);
    const qint64 longest = gaps.longest();
    qInfo("strip, %s during a hang: longest gap between ticks %lld ms (%d ticks)", qPrintable(move),
          longest, gaps.ticks());
    QVERIFY2(longest < NoStallMs, qPrintable(QString::number(longest)));
    QCOMPARE(Form1->Label2->text(),
             QStringLiteral("Не удается загрузить фото ")
                 + PhotoFiles::plainName(strip->list().at(index), folder) + tail);
    QCOMPARE(Form1->PicShow1->shownPicture(), shown);
    QVERIFY(strip->isLoading());
    // Ticks of the advance meanwhile pile up nothing: one thread waits on the share.
    Form1->Timer1Timer();
    Form1->Timer1Timer();
    QVERIFY(FileReader::instance().busyCount() <= 2);

    // Answering again: the picture that was asked for comes, named in the caption.
    QVERIFY(share.release());
    QTRY_VERIFY_WITH_TIMEOUT(!strip->isLoading(), 5000);
    QCOMPARE(strip->index(), index);
    Form1->PicShow1->finishTransition();
    QVERIFY(Form1->PicShow1->shownPicture() != shown);
    QCOMPARE(Form1->Label2->text(),
             move == "swipe" ? PhotoFiles::shortName(strip->list().at(index))
                             : PhotoFiles::plainName(strip->list().at(index), folder));
    QCOMPARE(m_dialogs.messages.size(), 0);
}

void ShareTest::photoScreenGoesOnDuringHang_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("opening") << "open";
    QTest::newRow("next page") << "next";
    QTest::newRow("previous page") << "previous";
    QTest::newRow("swipe to the next page") << "swipe";
}

void ShareTest::photoScreenGoesOnDuringHang()
{
    QFETCH(QString, action);
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    auto windowsGo = qScopeGuard([] { destroyWindows(); });
    QVERIFY(!startWithPhotosOn(share).isEmpty());
    FileReader::instance().setBound(RealBoundMs);
    if (action != "open") {
        Form5->show();
        QTRY_COMPARE_WITH_TIMEOUT(Form5->ViewerPhotoList.size(), 3, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form5->tile(1)->picture().isNull(), 5000);
    }

    // Hung: the screen says it has no access once the bound has passed, and closes; the
    // user-interface thread never waits that long meanwhile.
    QVERIFY(share.hang());
    auto releaseFirst = qScopeGuard([&] { share.release(); });
    TickGaps gaps;
    gaps.start();
    bool waitsEmpty = true;
    if (action == "open") {
        Form5->show();
        // Tiles wait empty for the listing.
        waitsEmpty = Form5->isVisible() && Form5->tile(1) && Form5->tile(1)->photoIndex() == -1
            && !Form5->tile(1)->isBroken();
    } else if (action == "next") {
        Form5->SpeedButton1Click();
    } else if (action == "previous") {
        Form5->SpeedButton2Click();
    } else {
        Form5->FormGesture(SwipeRecognizer::Direction::Left);
    }
    const bool saidAtOnce = !m_dialogs.messages.isEmpty();
    QTRY_VERIFY_WITH_TIMEOUT(!Form5->isVisible(), RealBoundMs + 3000);
    const qint64 longest = gaps.longest();
    qInfo("photo screen, %s during a hang: longest gap between ticks %lld ms", qPrintable(action),
          longest);
    QVERIFY2(longest < NoStallMs, qPrintable(QString::number(longest)));
    QVERIFY(waitsEmpty);
    QVERIFY(!saidAtOnce);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.at(0).text, "Отсутствует доступ к каталогу с фото");
    QVERIFY(!Form5->tile(1));

    // Answering again, the screen opens with its pictures.
    QVERIFY(share.release());
    Form5->show();
    QTRY_COMPARE_WITH_TIMEOUT(Form5->ViewerPhotoList.size(), 3, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!Form5->tile(1)->picture().isNull(), 5000);
    QCOMPARE(m_dialogs.messages.size(), 1);
    Form5->SpeedButton3Click();
}

void ShareTest::photoTilesComeAfterHang()
{
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    auto windowsGo = qScopeGuard([] { destroyWindows(); });
    const QString folder = startWithPhotosOn(share);
    QVERIFY(!folder.isEmpty());
    FileReader::instance().setBound(RealBoundMs);
    // The folder answers, its pictures do not: the list names pictures on the share while the
    // photo folder itself is a local one.
    const QString local = m_dir->filePath(QStringLiteral("localphoto/"));
    QVERIFY(QDir().mkpath(local));
    QVERIFY(writePicture(local + QStringLiteral("l.png"), Qt::yellow));
    runtimeSettings().PhotoFolder = local;
    Form5->show();
    QTRY_VERIFY_WITH_TIMEOUT(!Form5->tile(1)->picture().isNull(), 5000);
    const QStringList shared = { folder + QStringLiteral("a.png"), folder + QStringLiteral("b.png"),
                                 folder + QStringLiteral("c.png") };
    Form5->ViewerPhotoList = shared;
    Form5->PageCursor = 0;

    QVERIFY(share.hang());
    auto releaseFirst = qScopeGuard([&] { share.release(); });
    TickGaps gaps;
    gaps.start();
    Form5->SpeedButton1Click();
    // The page is turned once the folder has answered; its pictures are on their way.
    QTRY_VERIFY_WITH_TIMEOUT(Form5->tile(1)->isPending(), 5000);
    QCOMPARE(Form5->tile(1)->photoIndex(), 0);
    QCOMPARE(Form5->tile(2)->photoIndex(), 1);
    QVERIFY(!Form5->tile(1)->isBroken());
    // Past the bound, they cannot be shown.
    QTRY_VERIFY_WITH_TIMEOUT(Form5->tile(1)->isBroken(), RealBoundMs + 3000);
    QVERIFY(Form5->tile(2)->isBroken());
    const qint64 pageLongest = gaps.longest();
    qInfo("photo screen, a page's tiles during a hang: longest gap between ticks %lld ms",
          pageLongest);
    QVERIFY2(pageLongest < NoStallMs, qPrintable(QString::number(pageLongest)));

    // The enlarged view of a picture that does not come: the view opens with its mark.
    gaps.start();
    QTest::mouseDClick(Form5->tile(2), Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_VERIFY_WITH_TIMEOUT(Form5->Panel1->isVisible(), RealBoundMs + 3000);
    QVERIFY(Form5->BrokenNotice->isVisible());
    QCOMPARE(Form5->NameImage->text(), "b.");
    const qint64 longest = gaps.longest();
    qInfo("photo screen, enlarged photo during a hang: longest gap between ticks %lld ms", longest);
    QVERIFY2(longest < NoStallMs, qPrintable(QString::number(longest)));
    QVERIFY(m_dialogs.messages.isEmpty());
    QVERIFY(Form5->isVisible());

    // Answering again: the next photo shows enlarged, and the page's tiles come back.
    QVERIFY(share.release());
    Form5->Panel1Gesture(SwipeRecognizer::Direction::Left);
    QTRY_VERIFY_WITH_TIMEOUT(!Form5->BrokenNotice->isVisible(), 5000);
    QCOMPARE(Form5->NameImage->text(), "c.");
    QCOMPARE(Form5->PicShow1->picture().pixelColor(0, 0), QColor(Qt::blue));
    Form5->ImageMinimizeClick();
    Form5->PageCursor = 0;
    Form5->SpeedButton1Click();
    QTRY_VERIFY_WITH_TIMEOUT(!Form5->tile(1)->picture().isNull(), 5000);
    QCOMPARE(Form5->tile(1)->picture().pixelColor(5, 5), QColor(Qt::red));
    QVERIFY(m_dialogs.messages.isEmpty());
    Form5->SpeedButton3Click();
}

void ShareTest::pickersNeverWaitOnHungShare_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("start folder on the share") << "start folder";
    QTest::newRow("file on the share") << "file";
    QTest::newRow("last picker went into the share") << "last picker";
    QTest::newRow("share listed beside the start folder") << "listed beside";
}

void ShareTest::pickersNeverWaitOnHungShare()
{
    QFETCH(QString, situation);
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(QDir().mkpath(share.backing() + QStringLiteral("/photo")));
    QVERIFY(TestSupport::writeBytes(share.backing() + QStringLiteral("/news.txt"), "News"));
    const QString local = Platform::programFolder();
    const QString beside = QFileInfo(share.path()).path();
    destroyWindows();
    runtimeSettings() = RuntimeSettings();
    createWindows();
    auto windowsGo = qScopeGuard([&] {
        share.release();
        destroyWindows();
    });
    Form1->Timer1->stop();

    TickGaps gaps;
    qint64 longest = -1;
    QString pickerFolder;
    int pickers = 0;
    std::function<void()> act;
    std::function<int(QFileDialog *)> onPicker;
    m_dialogs.onModal = [&](QDialog *dialog) {
        if (auto *picker = qobject_cast<QFileDialog *>(dialog)) {
            ++pickers;
            pickerFolder = picker->directory().absolutePath();
            return onPicker ? onPicker(picker) : int(QDialog::Rejected);
        }
        if (dialog == Form3)
            act();
        return 0;
    };
    act = [&] {
        if (situation == "last picker") {
            // While the share answers the operator goes into it and picks its folder.
            onPicker = [&](QFileDialog *picker) {
                // Its listing taken in before the share hangs (one that hangs in between
                // is a known limit, see docs/architecture.md).
                auto *model = picker->findChild<QFileSystemModel *>();
                QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
                picker->setDirectory(share.path());
                [&] { QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 5000); }();
                picker->selectFile(share.path() + QStringLiteral("/photo"));
                return int(QDialog::Accepted);
            };
            Form3->Edit24->setText(local);
            QTest::mouseClick(Form3->Button13, Qt::LeftButton);
            QCOMPARE(Form3->Edit24->text(), share.path() + QStringLiteral("/photo/"));
            onPicker = nullptr;
        }
        if (situation == "listed beside") {
            // The picker stays open while its listing is stuck on the share beside.
            onPicker = [&](QFileDialog *) {
                const int ticks = gaps.ticks();
                [&] { QTRY_VERIFY_WITH_TIMEOUT(gaps.ticks() >= ticks + 25, 5000); }();
                return int(QDialog::Rejected);
            };
        }
        Form3->Edit24->setText(situation == "start folder"
                                   ? share.path() + QStringLiteral("/photo/")
                                   : situation == "listed beside" ? beside + QStringLiteral("/")
                                                                  : local);
        Form3->Edit52->setText(situation == "file" ? share.path() + QStringLiteral("/news.txt")
                                                   : QString());
        QVERIFY(share.hang());
        m_dialogs.messages.clear();
        pickers = 0;
        gaps.start();
        QTest::mouseClick(situation == "file" ? Form3->Button26 : Form3->Button13, Qt::LeftButton);
        longest = gaps.longest();
        Form3->close();
    };
    showModal(Form3);

    qInfo("picker, %s during a hang: longest gap between ticks %lld ms", qPrintable(situation),
          longest);
    QCOMPARE(pickers, 1);
    QVERIFY2(longest >= 0 && longest < NoStallMs, qPrintable(QString::number(longest)));
    const bool onShare = situation == "start folder" || situation == "file";
    // A start on the hung share: the picker opens in the program folder, and the operator is
    // told why.
    QCOMPARE(pickerFolder, onShare ? local : situation == "listed beside" ? beside : local);
    QVERIFY(!m_dialogs.messages.isEmpty() == onShare);
    if (onShare)
        QVERIFY2(m_dialogs.messages.at(0).text.startsWith(QStringLiteral("Папка «"))
                     && m_dialogs.messages.at(0).text.contains(QStringLiteral("не отвечает")),
                 qPrintable(m_dialogs.messages.at(0).text));
}

void ShareTest::videoScreenOpensOnHungFolder()
{
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(QDir().mkpath(share.backing() + QStringLiteral("/video")));
    QVERIFY(TestSupport::writeBytes(share.backing() + QStringLiteral("/video/a.mp4"), {}));
    runtimeSettings().VideoFolder = share.path() + QStringLiteral("/video/");
    // Long enough for a few of the loading screen's ticks on a busy machine.
    FileReader::instance().setBound(3000);
    TForm6 form;

    // The folder hangs after the main screen found it: the screen opens at once, and its
    // loading screen's timer goes on ticking while the listing waits.
    QVERIFY(share.hang());
    form.show();
    QVERIFY(form.isListing());
    QVERIFY(form.Panel2->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(form.LoadingTicks >= 5, 2000);
    QVERIFY(form.isListing());
    QVERIFY(m_dialogs.messages.isEmpty());
    // Past the bound: the folder's message, no tiles, and the close button.
    QTRY_VERIFY_WITH_TIMEOUT(!form.isListing(), 5000);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.at(0).text,
             QStringLiteral("Отсутствует доступ к каталогу с видео"));
    QVERIFY(form.VideoList.isEmpty());
    QVERIFY(!form.player(1));
    QTRY_VERIFY_WITH_TIMEOUT(!form.Panel2->isVisible(), 5000);
    QVERIFY(form.CloseForm->isVisible());
    QTest::mouseClick(form.CloseForm, Qt::LeftButton);
    QVERIFY(!form.isVisible());

    // Answering again, the next opening lists the folder.
    QVERIFY(share.release());
    QTRY_COMPARE_WITH_TIMEOUT(FileReader::instance().busyCount(), 0, 5000);
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(!form.isListing(), 5000);
    QCOMPARE(form.VideoList, QStringList { runtimeSettings().VideoFolder + "a.mp4" });
    QCOMPARE(form.Filename[1]->text(), QStringLiteral("a."));
    QCOMPARE(m_dialogs.messages.size(), 1);
    form.CloseFormClick();
}

void ShareTest::videoPlayingFromHungShareLetsGo_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("closing the screen") << "close";
    QTest::newRow("next film in full screen, then closing") << "next";
}

void ShareTest::videoPlayingFromHungShareLetsGo()
{
    QFETCH(QString, action);
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    // Films big enough that libVLC keeps reading while they play (Motion JPEG).
    const QString folder = share.backing() + QStringLiteral("/video/");
    QVERIFY(QDir().mkpath(folder));
    for (const char *name : { "a.avi", "b.avi" }) {
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                                   { "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=duration=20:size=640x360:rate=25", "-c:v", "mjpeg",
                                     "-q:v", "2", folder + QLatin1String(name) }),
                 0);
    }
    runtimeSettings().VideoFolder = share.path() + QStringLiteral("/video/");
    FileReader::instance().setBound(RealBoundMs);
    VideoPlayer::instance();
    const int threadsBefore = unnamedThreads();
    auto form = std::make_unique<TForm6>();
    form->show();
    QTRY_VERIFY_WITH_TIMEOUT(!form->Panel2->isVisible(), 15000);
    QCOMPARE(form->VideoList.size(), 2);
    QTest::mouseClick(form->Play[1], Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(form->player(1)->time() > 500, 5000);
    if (action == "next")
        QTest::mouseClick(form->FullScreen[1], Qt::LeftButton);

    // Hung: once the film stands still, libVLC waits in a read of the share.
    QVERIFY(share.hang());
    auto releaseFirst = qScopeGuard([&] { share.release(); });
    qint64 shown = -1;
    QElapsedTimer still;
    const auto standsStill = [&] {
        const qint64 now = form->player(1)->time();
        if (now != shown || !still.isValid()) {
            shown = now;
            still.start();
        }
        return still.elapsed() > 1000;
    };
    QTRY_VERIFY_WITH_TIMEOUT(standsStill(), 10000);

    TickGaps gaps;
    gaps.start();
    if (action == "next") {
        QTest::mouseClick(form->Panel1->Next, Qt::LeftButton);
        QCOMPARE(form->TileFileIndex[1], 1);
        QCOMPARE(form->Panel1->FullFilename->text(), QStringLiteral("b."));
    }
    QTest::mouseClick(form->CloseForm, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(!form->player(1));
    // The screen's thread goes on while libVLC waits for the share.
    QTRY_VERIFY(gaps.ticks() >= 25);
    const qint64 longest = gaps.longest();
    const int waiting = VideoPlayer::releasesPending();
    qInfo("video, %s while the share hangs: longest gap between ticks %lld ms, %d players "
          "waiting for the share",
          qPrintable(action), longest, waiting);
    QVERIFY2(longest < NoStallMs, qPrintable(QString::number(longest)));
    QVERIFY(waiting >= 1);
    form.reset();

    // Answering again, nothing is left behind: every player released, no libVLC thread.
    QVERIFY(share.release());
    QVERIFY(VideoPlayer::waitForReleases(10000));
    QTRY_COMPARE_WITH_TIMEOUT(unnamedThreads(), threadsBefore, 5000);
}

void ShareTest::kioskStartsAndTicksWhileShareHangs()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    HangingShare share;
    if (const QString why = share.start(); !why.isEmpty())
        QSKIP(qPrintable(why));

    // The kiosk's settings on the share, which hangs before the kiosk starts.
    QVERIFY(writeSettings(m_dir->filePath(QStringLiteral("filesetting.ini")),
                          "[file]\nfiledir=" + share.path().toUtf8()
                              + "/vitrina.ini\n[ini]\nfile=1\n"));
    QVERIFY(writeSettings(share.backing() + QStringLiteral("/vitrina.ini"),
                          "[ini]\nfile=1\n[Name]\nButtonSite=Школа\n"));
    QVERIFY(share.hang());

    XDo::Kiosk kiosk;
    // Released before the kiosk is ended: a process waiting on a hung share cannot end.
    auto releaseFirst = qScopeGuard([&] { share.release(); });
    QVERIFY(kiosk.startIn(programUnderTest(), m_dir->path()));
    const qint64 pid = kiosk.processId();
    // Within the bound (3 s) and the program's own start.
    QTRY_VERIFY_WITH_TIMEOUT(!XDo::windowOf(pid, QStringLiteral("Tablo")).isEmpty(), 8000);

    // The clock's panel changes every second while the share hangs.
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect clock = MainLayout::compute(screen->size().width(), screen->size().height(),
                                            MainLayout::Weather::Hidden)
                            .Panel1;
    auto grab = [&] {
        return screen->grabWindow(0, clock.x(), clock.y(), clock.width(), clock.height()).toImage();
    };
    QImage shown = grab();
    for (int change = 0; change < 3; ++change) {
        QTRY_VERIFY_WITH_TIMEOUT(grab() != shown, 2500);
        shown = grab();
    }
    QCOMPARE(kiosk.state(), QProcess::Running);

    // Answering again, the kiosk still answers a key: Alt+F4 asks for the password.
    QVERIFY(share.release());
    const QString main = XDo::windowOf(pid, QStringLiteral("Tablo"));
    XDo::keysTo(main, { QStringLiteral("alt+F4") });
    QTRY_VERIFY_WITH_TIMEOUT(!XDo::windowOf(pid, QStringLiteral("Пароль")).isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(grab() != shown, 2500);
}

TABLO_BROWSER_TEST_MAIN(ShareTest)

#include "tst_share.moc"
