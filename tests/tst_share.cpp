#include "Raspisanie.h"
#include "Unit1.h"
#include "Unit5.h"
#include "Unit6.h"
#include "clock.h"
#include "filereader.h"
#include "idle.h"
#include "kiosktestsupport.h"
#include "mainlayout.h"
#include "runtimesettings.h"
#include "scrollingtext.h"
#include "testsupport.h"
#include "weatherfetch.h"
#include "windows.h"
#include "xdotoolsupport.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSemaphore>
#include <QStandardPaths>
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

    // The main screen against a share that hangs.
    void rereadDuringHangKeepsScreen();
    void startUpWithHungShareKeepsDefaultsInMemory();
    void screensOpenWithTheirMessagesDuringHang();
    void videoScreenOpensOnHungFolder();

    // The real program.
    void kioskStartsAndTicksWhileShareHangs();

private:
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
            answer = a;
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
    m_dialogs.onModal = [&](QDialog *dialog) {
        if (dialog == MyRaspisanie) {
            // The last showing's buttons are gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    };
    openBoth();
    QCOMPARE(sections, QStringList { "Корпус" });
    QVERIFY(m_dialogs.messages.isEmpty());

    // Hung: both open, the schedule screen as for an unreadable file (its one unnamed
    // section), the photo screen with its message.
    QVERIFY(share.hang());
    openBoth();
    QCOMPARE(sections, QStringList { QString() });
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.at(0).text, "Отсутствует доступ к каталогу с фото");
    // The strip's next picture after the photo screen did not come either: it asks for access.
    QVERIFY(Form1->Label2->text().contains(QStringLiteral("проверьте доступ")));

    // Answering again, everything is back.
    QVERIFY(share.release());
    QTRY_COMPARE_WITH_TIMEOUT(FileReader::instance().busyCount(), 0, 5000);
    QCoreApplication::processEvents();
    openBoth();
    QCOMPARE(sections, QStringList { "Корпус" });
    QCOMPARE(m_dialogs.messages.size(), 1);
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
