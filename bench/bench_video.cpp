// The video screen's cost against VLC's own player, in the same run:
//  1. CPU of one 1080p30 H.264 file played full screen by the video screen, against `cvlc`
//     playing the same file scaled to the same size (ratio; goal at most 1.2);
//  2. CPU of four 360p players playing side by side, against four `cvlc` processes
//     (1. and 2. in rounds, alternating with cvlc; medians of the ratios);
//     the screen at rest, its tiles holding their first pictures, against 1.;
//  3. opening and closing the video screen 200 times: resident memory after the last cycle
//     against after the first (goal at most 1.05), and the thread count against the count
//     before the first opening.
// Run under an X server that lets another user in (cvlc refuses to run as root, so it runs
// as nobody when this runs as root):
//     xvfb-run -a -s "-screen 0 1920x1080x24 -ac" build/bench/bench_video [cycles] [memory]
// Without cvlc the two ratios are skipped; with "memory" only the openings are measured.
#include "Unit6.h"
#include "benchtiming.h"
#include "components/dialogs.h"
#include "components/videoplayer.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "model/videolist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace BenchTiming;

namespace {

constexpr int WarmUpMs = 1500;
constexpr int MeasureMs = 5000;
constexpr QSize HdFilm(1920, 1080);
constexpr QSize SmallFilm(640, 360);
constexpr int Rounds = 5;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

bool makeClip(const QString &path, const QSize &size, int rate, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 { "-v", "error", "-y", "-f", "lavfi", "-i",
                   QStringLiteral("testsrc2=duration=%1:size=%2x%3:rate=%4")
                       .arg(seconds)
                       .arg(size.width())
                       .arg(size.height())
                       .arg(rate),
                   "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", path });
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
}

QStringList threadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLocal8Bit(comm.readAll().trimmed());
    }
    names.sort();
    return names;
}

// Lets the event loop run for ms without spinning (the process's own CPU is measured).
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Percent of one core used by the processes over the measuring time, after a warm-up.
double measure(const QList<qint64> &pids)
{
    spin(WarmUpMs);
    double before = 0;
    for (qint64 pid : pids)
        before += processCpuSeconds(pid);
    QElapsedTimer t;
    t.start();
    spin(MeasureMs);
    double after = 0;
    for (qint64 pid : pids)
        after += processCpuSeconds(pid);
    const double seconds = t.elapsed() / 1000.0;
    return 100.0 * (after - before) / seconds;
}

// cvlc's own defaults, or (ours) the arguments of the program's instance: same output, same
// scaler. cvlc draws into a window of this process of the player's own bounds, as ours does,
// so that it scales each picture to the same size: libswscale picks its routines by the
// output's width (on this machine the one for widths that are a multiple of 16 costs a third
// more), and without a window manager cvlc's own window takes the film's size whatever
// --width, --height or --fullscreen say.
enum class CvlcArguments { Own, Ours };

double cvlcPercent(const QString &cvlc, const QStringList &files, const QList<QRect> &bounds,
                   CvlcArguments which)
{
    QWidget screen;
    screen.setGeometry(QGuiApplication::primaryScreen()->geometry());
    screen.setStyleSheet(QStringLiteral("background: black"));
    QList<QWidget *> surfaces;
    for (const QRect &rect : bounds) {
        auto *surface = new QWidget(&screen);
        surface->setAttribute(Qt::WA_NativeWindow);
        surface->setGeometry(rect);
        surfaces << surface;
    }
    screen.show();
    spin(100);
    QList<QProcess *> processes;
    QList<qint64> pids;
    for (int i = 0; i < files.size(); ++i) {
        auto *p = new QProcess;
        QStringList args = { "--aout=adummy", "--input-repeat=100" };
        if (which == CvlcArguments::Ours)
            args << VideoPlayer::defaultInstanceArguments();
        else
            args << "--no-xlib"
                 << "--vout=xcb_x11"
                 << "--quiet"
                 << "--no-video-title-show"
                 << "--no-osd"
                 << "--ignore-config";
        args << QStringLiteral("--drawable-xid=%1").arg(surfaces.at(i)->winId());
        args << files.at(i);
        QString program = cvlc;
        if (geteuid() == 0) {
            // VLC refuses root.
            args.prepend(cvlc);
            args = QStringList { "--reuid=nobody", "--regid=nogroup", "--clear-groups" } + args;
            program = QStringLiteral("setpriv");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", "/tmp");
        p->setProcessEnvironment(env);
        p->start(program, args);
        if (!p->waitForStarted())
            return -1;
        processes.append(p);
        pids.append(p->processId());
    }
    const double percent = measure(pids);
    for (QProcess *p : processes) {
        p->kill();
        p->waitForFinished();
        delete p;
    }
    return percent;
}

void loadFully(TForm6 *form)
{
    // The loading screen's ticks without their 20 ms each; the first pictures come as they come.
    form->Timer2->stop();
    QElapsedTimer t;
    t.start();
    while (form->Panel2->isVisible() && t.elapsed() < 10000) {
        form->Timer2Timer();
        if (form->LoadingTicks >= TForm6::MinimumLoadingTicks)
            spin(5);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    VideoPlayer::prepareProcess();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int cycles = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const bool memoryOnly = argc > 2 && QByteArray(argv[2]) == "memory";
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir().mkpath(dir.filePath("video"))
        || !QDir().mkpath(dir.filePath("tiles")))
        return 1;
    chmod(qPrintable(dir.path()), 0755);
    const QString hd = dir.filePath("video/hd.mp4");
    if (!memoryOnly && !makeClip(hd, HdFilm, 30, 12))
        return 1;
    QStringList small;
    for (int i = 0; i < 4; ++i) {
        small << dir.filePath(QStringLiteral("tiles/t%1.mp4").arg(i));
        if (!makeClip(small.last(), SmallFilm, 25, 12))
            return 1;
    }
    Platform::setProgramFolder(dir.path());
    RecordingDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    runtimeSettings().VideoFolder = dir.filePath("video/");
    {
        // Qt connects to the session bus at the first window of any program, on a thread of
        // its own that stays: shown before the count, so that it is not counted as the screen's.
        QWidget first;
        first.show();
        spin(300);
    }
    const int threadsAtStart = threadCount();
    const QStringList namesAtStart = threadNames();

    auto form = std::make_unique<TForm6>();
    QElapsedTimer made;
    made.start();
    VideoPlayer::instance();
    out << QStringLiteral("libVLC instance made in %1 ms; threads %2 before it, %3 with it")
               .arg(made.elapsed())
               .arg(threadsAtStart)
               .arg(threadCount())
        << Qt::endl;
    const QString cvlc = QStandardPaths::findExecutable("cvlc");

    // 1. and 2., alternating with cvlc in rounds: the machine's own noise reaches both sides.
    if (!memoryOnly) {
        const auto fullScreen = [&] {
            form->show();
            loadFully(form.get());
            form->PlayClick(1);
            form->FullScreenClick(1);
            const double percent = measure({ qint64(getpid()) });
            form->CloseFormClick();
            VideoPlayer::waitForReleases(10000);
            return percent;
        };
        QList<QRect> tileBounds;
        for (int i = 0; i < 4; ++i)
            tileBounds << QRect((i % 2) * 640, (i / 2) * 480, 580, 392);
        const auto fourTiles = [&] {
            QWidget window;
            window.setGeometry(0, 0, 1280, 1024);
            window.show();
            QList<VideoPlayer *> players;
            for (int i = 0; i < 4; ++i) {
                auto *p = new VideoPlayer(&window);
                p->setGeometry(tileBounds.at(i));
                p->show();
                p->addTarget(small.at(i));
                p->setVolume(0);
                p->play();
                players << p;
            }
            const double percent = measure({ qint64(getpid()) });
            qDeleteAll(players);
            VideoPlayer::waitForReleases(10000);
            return percent;
        };
        QList<double> fullRatios;
        QList<double> ownRatios;
        QList<double> fourRatios;
        for (int round = 1; round <= Rounds; ++round) {
            const double ours = fullScreen();
            out << QStringLiteral("round %1, 1080p30 full screen: Tablo %2 % of a core")
                       .arg(round)
                       .arg(ours, 0, 'f', 1);
            if (!cvlc.isEmpty()) {
                const QList<QRect> fullBounds = { VideoLayout::fullScreenBounds(form->size()) };
                const double theirs = cvlcPercent(cvlc, { hd }, fullBounds, CvlcArguments::Ours);
                const double own = cvlcPercent(cvlc, { hd }, fullBounds, CvlcArguments::Own);
                fullRatios << ratio(ours, theirs);
                ownRatios << ratio(ours, own);
                out << QStringLiteral(", cvlc %1 %, ratio %2; cvlc with its own defaults"
                                      " (bicubic) %3 %, ratio %4")
                           .arg(theirs, 0, 'f', 1)
                           .arg(fullRatios.last(), 0, 'f', 2)
                           .arg(own, 0, 'f', 1)
                           .arg(ownRatios.last(), 0, 'f', 2);
            }
            out << Qt::endl;
            const double four = fourTiles();
            out << QStringLiteral("round %1, four 360p tiles: Tablo %2 % of a core")
                       .arg(round)
                       .arg(four, 0, 'f', 1);
            if (!cvlc.isEmpty()) {
                const double theirs = cvlcPercent(cvlc, small, tileBounds, CvlcArguments::Ours);
                fourRatios << ratio(four, theirs);
                out << QStringLiteral(", four cvlc %1 %, ratio %2")
                           .arg(theirs, 0, 'f', 1)
                           .arg(fourRatios.last(), 0, 'f', 2);
            }
            out << Qt::endl;
        }
        if (!fullRatios.isEmpty()) {
            out << QStringLiteral("median of %1 rounds: 1080p30 full screen ratio %2 (goal <= 1.2),"
                                  " against cvlc's own defaults %3; four 360p tiles ratio %4")
                       .arg(Rounds)
                       .arg(median(fullRatios), 0, 'f', 2)
                       .arg(median(ownRatios), 0, 'f', 2)
                       .arg(median(fourRatios), 0, 'f', 2)
                << Qt::endl;
        }

        // The screen at rest: its four tiles hold the 1080p film's first picture, nothing
        // plays; against one film in full screen.
        QList<double> rest;
        QList<double> playing;
        for (int round = 0; round < Rounds; ++round) {
            playing << fullScreen();
            form->show();
            loadFully(form.get());
            rest << measure({ qint64(getpid()) });
            form->CloseFormClick();
            VideoPlayer::waitForReleases(10000);
        }
        out << QStringLiteral("at rest with four 1080p first pictures: Tablo %1 % of a core, ratio"
                              " %2 to one film in full screen (medians of %3 rounds)")
                   .arg(median(rest), 0, 'f', 1)
                   .arg(ratio(median(rest), median(playing)), 0, 'f', 2)
                   .arg(Rounds)
            << Qt::endl;
    }

    // 3. Opening and closing, with a tile played each time.
    QFile::remove(hd);
    for (const QString &file : small)
        QFile::copy(file, dir.filePath("video/" + QFileInfo(file).fileName()));
    qint64 firstRss = 0;
    QElapsedTimer total;
    total.start();
    QStringList curve;
    qint64 openMs = 0;
    qint64 loadMs = 0;
    qint64 closeMs = 0;
    for (int i = 0; i < cycles; ++i) {
        QElapsedTimer phase;
        phase.start();
        form->show();
        openMs += phase.restart();
        loadFully(form.get());
        loadMs += phase.elapsed();
        form->PlayClick(1 + i % 4);
        spin(50);
        phase.restart();
        form->CloseFormClick();
        closeMs += phase.elapsed();
        // The players' libVLC objects go on threads of their own.
        VideoPlayer::waitForReleases(10000);
        QCoreApplication::processEvents();
        if (i == 0)
            firstRss = residentKb();
        if ((i + 1) % qMax(1, cycles / 8) == 0)
            curve << QStringLiteral("%1: %2").arg(i + 1).arg(residentKb() / 1024);
    }
    out << "RSS in MiB after openings " << curve.join(QStringLiteral(", ")) << Qt::endl;
    out << QStringLiteral("per opening: show %1 ms, first pictures %2 ms, closing %3 ms")
               .arg(openMs / cycles)
               .arg(loadMs / cycles)
               .arg(closeMs / cycles)
        << Qt::endl;
    // libVLC's last threads end a moment after the players are gone. Qt's pooled threads
    // (the file reader's, the pictures') idle for half a minute after their work and are
    // counted apart.
    const auto ownThreads = [] {
        QStringList names = threadNames();
        names.removeAll(QStringLiteral("Thread (pooled)"));
        return int(names.size());
    };
    const int ownAtStart = int(namesAtStart.size() - namesAtStart.count("Thread (pooled)"));
    QElapsedTimer settle;
    settle.start();
    while (ownThreads() > ownAtStart && settle.elapsed() < 3000)
        spin(50);
    const qint64 lastRss = residentKb();
    out << QStringLiteral("%1 openings in %2 s: RSS after the first %3 KiB, after the last %4 KiB,"
                          " ratio %5 (goal <= 1.05); threads before the first opening %6, after"
                          " the last closing %7 (%8 and %9 without Qt's idle pooled ones)")
               .arg(cycles)
               .arg(total.elapsed() / 1000.0, 0, 'f', 1)
               .arg(firstRss)
               .arg(lastRss)
               .arg(double(lastRss) / double(firstRss), 0, 'f', 3)
               .arg(threadsAtStart)
               .arg(threadCount())
               .arg(ownAtStart)
               .arg(ownThreads())
        << Qt::endl;
    QStringList added = threadNames();
    for (const QString &name : namesAtStart)
        added.removeOne(name);
    out << "threads added since the start: " << added.join(QStringLiteral(", ")) << Qt::endl;
    form.reset();
    return 0;
}
