/*
 * Checks the video window TForm6 and the functions behind it for listing, naming, paging and
 * layout, with clips made by ffmpeg and played through libVLC. initTestCase() prepares the sound
 * set-up, the clips and one window which the tests share, while init() gives the test at hand an
 * empty video folder and default settings. A window test copies clips into the folder, calls
 * open() and waitLoaded(), then presses buttons and looks at the players. Tiles are numbered 1 to
 * 4, and TileFileIndex leads from a tile to its place in VideoList. The order of that list is not
 * taken for granted, so several tests look a name or tile up first.
 */
#include "Unit6.h"
#include "components/dialogs.h"
#include "components/videoplayer.h"
#include "model/idle.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "model/videolist.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// A short clip made by ffmpeg: a moving test pattern, with a tone when asked.
bool makeClip(const QString &path, int seconds, bool withSound = false,
              const QString &size = QStringLiteral("320x180"))
{
    // The picture comes from ffmpeg's own lavfi source, so no input file is needed. An existing
    // target is overwritten because of -y, which keeps ffmpeg from stopping to ask.
    QStringList args = {
        QStringLiteral("-v"),
        QStringLiteral("error"),
        QStringLiteral("-y"),
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral("testsrc=duration=%1:size=%2:rate=25").arg(seconds).arg(size)
    };
    // A second input brings the tone. Without it the clip has no audio track at all.
    if (withSound)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)
             << QStringLiteral("-c:a") << QStringLiteral("aac");
    // The container is named outright, so it does not depend on the ending of the path.
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
         << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
         << QStringLiteral("-f") << QStringLiteral("mp4") << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // False when ffmpeg cannot be started, takes longer than a minute or ends with an error; the
    // callers then fail at their QVERIFY.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Threads of the process but Qt's pooled ones: those (the file reader's among them) stay idle
// for half a minute after their last work and are not the players' to end.
int threadCount()
{
    // Linux lists a process's threads here, one folder for each. Where the list is empty the count
    // is -1, which no real count can be.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (ids.isEmpty())
        return -1;
    int count = 0;
    for (const QString &id : ids) {
        // A thread may end between the listing and this open; the open then fails and the thread
        // is not counted. The name in comm ends with a line break, hence the trimming. Linux keeps
        // 15 characters of a thread's name, which is just the length of "Thread (pooled)".
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() != "Thread (pooled)")
            ++count;
    }
    return count;
}

} // namespace

// The slots run in the order of their declaration and share one window, so a test starts from what
// cleanup() leaves: a hidden window whose next show() is a new opening.
class VideoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // The list, names and arithmetic.
    void isVideoFile_data();
    void isVideoFile();
    void displayName_data();
    void displayName();
    void listKeepsOnlyVideos();
    void readFolderNamesItsFolders();
    void stepsWrap_data();
    void stepsWrap();
    void pagingFiveFiles();
    void tileBoundsOnTheScreen();
    void nearEnd_data();
    void nearEnd();

    // The window.
    void windowLayout();
    void twoFilesRepeatInTheLastTiles();
    void playAndPauseOneTileAtATime();
    void fullScreenAndBack();
    void fullScreenLetsGoOfHiddenFirstPictures();
    void nextAndPreviousWrap();
    void folderAmongTheFilesGivesItsMessage();
    void volumeLimitsAndBar();
    void volumeReachesTheOutput();
    void pagingFiveFilesOnScreen();
    void pagingWithoutFolder();
    void endOfFileAdvances();
    void lengthNotKnownYetIsNoEnd();
    void idleCloses();
    void emptyFolder();
    void brokenFilesAreMarkedAndSkipped();
    void playlistPlaysItsItems();
    void playingTileChangesOnScreen();
    void closingLeavesNoThreads();
    void badInputStaysResponsive();
    void fourKFilePlaysAndStaysResponsive();
    void soundCardsListed_data();
    void soundCardsListed();

private:
    // Together with waitLoaded() this gives the two stages of an opening: first the folder is
    // listed and the tiles get their files, then the first pictures arrive and the loading screen
    // goes.
    void open();
    void waitLoaded();
    // For the two page buttons. It waits for the new listing but not for the pictures, so a test
    // can look at the state in between.
    void turnPage(QToolButton *button);
    // The clip must have been made beforehand in m_clips, and the new name may contain a subfolder
    // that already exists.
    void copyClip(const QString &name, const QString &clip = QStringLiteral("clip3.mp4"));
    QString video(const QString &name) const { return m_video + name; }
    QList<int> tiles() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // Lives as long as the test object: the clips are encoded once and then copied into the folder
    // of a test.
    QTemporaryDir m_clips;
    // Ends with a separator, which video() relies on when it just puts the name behind it.
    QString m_video;
    RecordingDialogs m_dialogs;
    quint32 m_idleMs = 0;
    // One window for all tests, created in initTestCase() after libVLC's arguments are set.
    std::unique_ptr<TForm6> m_form;
    // Holds the ALSA settings that HOME points to. As the last member it is destroyed before
    // m_form would be, but cleanupTestCase() has let the window go by then.
    QTemporaryDir m_home;
};

// The order matters: the sound settings and the player's arguments have to be in place before a
// player is created, and the clips before a test copies them.
void VideoTest::initTestCase()
{
    // No sound card here: ALSA writes into a null device, so the volume still goes round.
    QVERIFY(m_home.isValid());
    // ALSA reads this file from the folder named by HOME.
    QFile asoundrc(m_home.filePath(QStringLiteral(".asoundrc")));
    QVERIFY(asoundrc.open(QIODevice::WriteOnly));
    asoundrc.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n");
    // Closing writes the buffered text to disk before ALSA can look for it.
    asoundrc.close();
    qputenv("HOME", m_home.path().toLocal8Bit());
    // The machine's own VLC settings are ignored, so that a test gives the same result elsewhere.
    // Sound goes to alsa by name, since that is where the null device sits.
    VideoPlayer::setInstanceArguments(
        { QStringLiteral("--ignore-config"), QStringLiteral("--quiet"),
          QStringLiteral("--no-video-title-show"), QStringLiteral("--no-osd"),
          QStringLiteral("--no-xlib"), QStringLiteral("--vout=xcb_x11"),
          QStringLiteral("--aout=alsa") });

    QVERIFY(m_clips.isValid());
    QVERIFY(makeClip(m_clips.filePath(QStringLiteral("clip3.mp4")), 3));
    QVERIFY(makeClip(m_clips.filePath(QStringLiteral("sound2.mp4")), 2, true));
    m_form = std::make_unique<TForm6>();
}

// Releases the window and its players while the folder behind HOME still exists.
void VideoTest::cleanupTestCase()
{
    m_form.reset();
}

void VideoTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Points the program at the fresh folder, so that nothing is looked up beside the test binary.
    Platform::setProgramFolder(m_dir->path());
    m_video = m_dir->path() + QStringLiteral("/video/");
    QVERIFY(QDir().mkpath(m_video));
    // The settings are one object for the whole process; a fresh one clears what an earlier test
    // put in before the folder is set.
    runtimeSettings() = RuntimeSettings();
    runtimeSettings().VideoFolder = m_video;
    // Empties the recorded messages, because several tests count them from zero.
    m_dialogs = RecordingDialogs();
    Dialogs::setInstance(&m_dialogs);
    m_idleMs = 0;
    Idle::setMillisecondsSource([this] { return m_idleMs; });
}

// Runs after a failed test too. Without the hide the window would stay visible, the next show()
// would do nothing, and the next test would see the old listing. The pointer is checked because
// initTestCase() may have failed before the window was made.
void VideoTest::cleanup()
{
    if (m_form)
        m_form->hide();
    Dialogs::setInstance(nullptr);
    Idle::setMillisecondsSource({});
}

void VideoTest::open()
{
    m_form->show();
    // Looked at before the event loop runs again, so the loading screen must be up by the time
    // show() returns.
    QVERIFY(m_form->Panel2->isVisible());
    // The folder is listed off the screen's thread; the loading screen waits for it.
    QTRY_VERIFY(!m_form->isListing());
}

void VideoTest::turnPage(QToolButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!m_form->isListing());
}

// To be called after open() or turnPage(). Timer2 runs for as long as the loading screen is up, so
// its stop marks the end of loading. Ten seconds leave a slow machine time to decode four first
// pictures.
void VideoTest::waitLoaded()
{
    QTRY_VERIFY(!m_form->isListing());
    // The loading screen ends by itself once the tiles show their first pictures.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Timer2->isActive(), 10000);
    QVERIFY(!m_form->Panel2->isVisible());
}

void VideoTest::copyClip(const QString &name, const QString &clip)
{
    // QFile::copy does not overwrite, so a name can be used once in a test.
    QVERIFY(QFile::copy(m_clips.filePath(clip), video(name)));
}

QList<int> VideoTest::tiles() const
{
    // The array is used from 1, in step with the tile numbers.
    return { m_form->TileFileIndex[1], m_form->TileFileIndex[2], m_form->TileFileIndex[3],
             m_form->TileFileIndex[4] };
}

// An ending counts in lower case or in upper case, but not mixed: .mp4 and .AVI pass, .Mp4 does
// not. It is taken after the last dot of the file's own name, so a dot in the folder's name does
// not help.
void VideoTest::isVideoFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("video");
    QTest::newRow("lower mp4") << "/v/a.mp4" << true;
    QTest::newRow("upper AVI") << "/v/b.AVI" << true;
    QTest::newRow("mixed case Mp4") << "/v/c.Mp4" << false;
    QTest::newRow("playlist m3u") << "/v/list.m3u" << true;
    QTest::newRow("upper MPEG") << "/v/x.MPEG" << true;
    QTest::newRow("text") << "/v/d.txt" << false;
    QTest::newRow("no extension") << "/v/mp4" << false;
    QTest::newRow("extension only in the folder") << "/v.mp4/readme" << false;
    QTest::newRow("windows folder") << "C:\\video\\a.mkv" << true;
    QTest::newRow("two dots, last counts") << "/v/a.mp4.txt" << false;
    QTest::newRow("m3u8 is not m3u") << "/v/a.m3u8" << false;
}

void VideoTest::isVideoFile()
{
    QFETCH(QString, path);
    QFETCH(bool, video);
    QCOMPARE(IsVideoFile(path), video);
    // Pins the number of endings, so that one added or dropped by accident shows up here.
    QCOMPARE(VideoExtensions.size(), 14);
}

// The folder and whatever follows the last dot are cut off, but the dot itself stays: "/v/a.b.mp4"
// becomes "a.b.". A name without a dot is kept whole. Backslashes separate folders just as slashes
// do.
void VideoTest::displayName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("clip.avi") << "/v/clip.avi"
                              << "clip.";
    QTest::newRow("several dots") << "/v/a.b.mp4"
                                  << "a.b.";
    QTest::newRow("cyrillic with space") << "/v/Лекция 1.mp4"
                                         << "Лекция 1.";
    QTest::newRow("no dot") << "/v/clip"
                            << "clip";
    QTest::newRow("windows separators") << "C:\\video\\урок.MKV"
                                        << "урок.";
}

void VideoTest::displayName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(VideoDisplayName(path), name);
}

void VideoTest::listKeepsOnlyVideos()
{
    // Empty files will do, since the listing goes by name and does not look inside.
    for (const char *name : { "a.mp4", "b.AVI", "c.Mp4", "d.txt" }) {
        QFile f(video(QString::fromLatin1(name)));
        // Opening for writing is what creates the file; it is closed when f goes out of scope.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir().mkdir(video(QStringLiteral("e"))));
    QStringList list = ListVideoFolder(m_video);
    // Sorted before the comparison, because the order of the listing is not part of what is
    // promised.
    list.sort();
    QCOMPARE(list, QStringList({ video("a.mp4"), video("b.AVI") }));

    // A folder without its separator, a missing folder.
    QCOMPARE(ListVideoFolder(m_dir->path() + QStringLiteral("/video")).size(), 2);
    QVERIFY(ListVideoFolder(m_dir->path() + QStringLiteral("/none/")).isEmpty());

    // No limit on the number of entries.
    for (int i = 0; i < 300; ++i) {
        QFile f(video(QStringLiteral("n%1.mkv").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The two from before plus 300 new ones.
    QCOMPARE(ListVideoFolder(m_video).size(), 302);
}

void VideoTest::readFolderNamesItsFolders()
{
    copyClip(QStringLiteral("a.mp4"));
    // A folder with a video's name is kept in the list and named in folders as well, which lets a
    // caller tell it from a file. The folder "e" turns up in neither.
    QVERIFY(QDir().mkdir(video(QStringLiteral("x.mp4"))));
    QVERIFY(QDir().mkdir(video(QStringLiteral("e"))));
    VideoFolderContents contents = ReadVideoFolder(m_video);
    QVERIFY(contents.present);
    contents.videos.sort();
    QCOMPARE(contents.videos, QStringList({ video("a.mp4"), video("x.mp4") }));
    QCOMPARE(contents.folders, QStringList({ video("x.mp4") }));

    // Missing, or a file in its place: not there, nothing listed.
    for (const QString &folder : { m_dir->path() + QStringLiteral("/none/"), video("a.mp4") }) {
        // Both cases give present as false, so a caller can tell a missing folder from an empty
        // one.
        contents = ReadVideoFolder(folder);
        QVERIFY2(!contents.present, qPrintable(folder));
        QVERIFY(contents.videos.isEmpty());
        QVERIFY(contents.folders.isEmpty());
    }
}

void VideoTest::stepsWrap_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");
    QTest::newRow("first of three") << 0 << 3 << 1 << 2;
    QTest::newRow("last of three") << 2 << 3 << 0 << 1;
    QTest::newRow("only file") << 0 << 1 << 0 << 0;
    // An index beyond the end, as after files were deleted, starts over: next is 0, not (7 + 1) %
    // 3 = 2, and previous is the last one, 2.
    QTest::newRow("past a shrunk list") << 7 << 3 << 0 << 2;
}

void VideoTest::stepsWrap()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, next);
    QFETCH(int, previous);
    QCOMPARE(VideoPaging::nextIndex(index, count), next);
    QCOMPARE(VideoPaging::previousIndex(index, count), previous);
}

void VideoTest::pagingFiveFiles()
{
    // A page moves every tile on by four and wraps at the number of files: 0 + 4 = 4, then 1 + 4 =
    // 5 wraps to 0, and so on up to 2.
    const QList<int> forward = VideoPaging::pageForward({ 0, 1, 2, 3 }, 5);
    QCOMPARE(forward, QList<int>({ 4, 0, 1, 2 }));
    QCOMPARE(VideoPaging::pageBack(forward, 5), QList<int>({ 0, 1, 2, 3 }));
    // Going back from the first page wraps to the end: 0 - 4 + 9 = 5, and so on up to 8.
    QCOMPARE(VideoPaging::pageBack({ 0, 1, 2, 3 }, 9), QList<int>({ 5, 6, 7, 8 }));
    // With fewer files than tiles the last file repeats: tile k gets index k - 1, but at most 1
    // here.
    QCOMPARE(VideoPaging::initialTiles(2), QList<int>({ 0, 1, 1, 1 }));
    QCOMPARE(VideoPaging::initialTiles(7), QList<int>({ 0, 1, 2, 3 }));
    // Four files fill the four tiles, so paging begins with the fifth.
    QVERIFY(!VideoPaging::pagingNeeded(4));
    QVERIFY(VideoPaging::pagingNeeded(5));
}

// The tiles are numbered down the columns: 1 and 2 on the left, 3 and 4 on the right. Across, 50 +
// 580 + 20 + 580 + 50 gives the 1280 pixels. In full screen the film leaves 95 pixels at the
// bottom for the bar: 1024 - 95 = 929.
void VideoTest::tileBoundsOnTheScreen()
{
    const QSize screen(1280, 1024);
    QCOMPARE(VideoLayout::tileBounds(1, screen), QRect(50, 80, 580, 392));
    QCOMPARE(VideoLayout::tileBounds(2, screen), QRect(50, 547, 580, 392));
    QCOMPARE(VideoLayout::tileBounds(3, screen), QRect(650, 80, 580, 392));
    QCOMPARE(VideoLayout::tileBounds(4, screen), QRect(650, 547, 580, 392));
    QCOMPARE(VideoLayout::fullScreenBounds(screen), QRect(0, 0, 1280, 929));
}

void VideoTest::nearEnd_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("end");
    QTest::newRow("start of ten seconds") << qint64(0) << qint64(10000) << false;
    // Both times are cut to whole seconds first: 10 - 7 = 3, which is more than two, so this is
    // not the end yet.
    QTest::newRow("7.9 of 10 s") << qint64(7900) << qint64(10000) << false;
    QTest::newRow("8.0 of 10 s") << qint64(8000) << qint64(10000) << true;
    // 10900 ms counts as 10 s, and 10 - 8 = 2 means the end, although 2.9 s are left.
    QTest::newRow("8 of 10.9 s, whole seconds") << qint64(8000) << qint64(10900) << true;
    // A length of 0 looks like the end at any time, so a caller has to know that the length is
    // real before asking; lengthNotKnownYetIsNoEnd() covers that.
    QTest::newRow("parsed length 0") << qint64(0) << qint64(0) << true;
}

void VideoTest::nearEnd()
{
    QFETCH(qint64, time);
    QFETCH(qint64, length);
    QFETCH(bool, end);
    QCOMPARE(VideoPaging::nearEnd(time, length), end);
}

// Compares the widgets with the screen's real size, so it holds on any screen, while
// tileBoundsOnTheScreen() checks the bare numbers for one size.
void VideoTest::windowLayout()
{
    copyClip(QStringLiteral("a.mp4"));
    open();
    const QSize s = m_form->size();
    QCOMPARE(s, QGuiApplication::primaryScreen()->size());
    QCOMPARE(m_form->CloseForm->geometry(), QRect(s.width() / 2 - 40, 0, 80, 80));
    QCOMPARE(m_form->Panel1->geometry(), QRect(0, s.height() - 90, s.width(), 90));
    QCOMPARE(m_form->Panel2->geometry(), m_form->rect());
    QCOMPARE(m_form->Panel2->ProgressBar1->size(), QSize(600, 130));
    QCOMPARE(m_form->Panel2->ProgressBar1->geometry().center(), m_form->Panel2->rect().center());
    // QRect::right() is the last column inside the rectangle, so one is added to get the edge: the
    // button ends 50 pixels before the side of the window.
    QCOMPARE(m_form->SpeedButton2->geometry().right() + 1, s.width() - 50);
    for (int k = 1; k <= 4; ++k) {
        const QRect tile = VideoLayout::tileBounds(k, s);
        QCOMPARE(m_form->player(k)->geometry(), tile);
        // QRect::bottom() is the last row of the tile, so + 2 leaves one free row between the film
        // and its button.
        QCOMPARE(m_form->Play[k]->geometry(), QRect(tile.left(), tile.bottom() + 2, 75, 75));
        // The play button is 75 pixels wide and one more stays free.
        QCOMPARE(m_form->FullScreen[k]->x(), tile.left() + 76);
        // A long name has to be cut or bounded so that it does not run under the neighbouring
        // tile.
        QVERIFY(m_form->Filename[k]->geometry().right() <= tile.right());
    }
    // The bar's row: previous, play/pause, next, minimise, volume.
    QCOMPARE(m_form->Panel1->FullPause->x(), 85);
    QCOMPARE(m_form->Panel1->Next->x(), 165);
    QCOMPARE(m_form->Panel1->Minimize1->x(), 256);
    QCOMPARE(m_form->Panel1->VolumeMinus->pos(), QPoint(356, 25));
    QCOMPARE(m_form->Panel1->VolumePlus->pos(), QPoint(416, 25));
    // The loading bar moves while the screen shows, and is full at its end.
    const int before = m_form->Panel2->ProgressBar1->value();
    QTRY_VERIFY(m_form->Panel2->ProgressBar1->value() > before);
    waitLoaded();
    QCOMPARE(m_form->Panel2->ProgressBar1->value(), 100);
    for (int k = 1; k <= 4; ++k)
        QVERIFY(m_form->player(k)->isVisible());
}

// Out of five entries two are videos; the rest are a mixed-case ending, a text file and a folder.
void VideoTest::twoFilesRepeatInTheLastTiles()
{
    copyClip(QStringLiteral("a.mp4"));
    copyClip(QStringLiteral("b.AVI"));
    copyClip(QStringLiteral("c.Mp4"));
    copyClip(QStringLiteral("d.txt"));
    QVERIFY(QDir().mkdir(video(QStringLiteral("e"))));
    open();
    QCOMPARE(m_form->VideoList.size(), 2);
    QCOMPARE(tiles(), QList<int>({ 0, 1, 1, 1 }));
    // The name is looked up through the list because either file may come first.
    const QString second = VideoDisplayName(m_form->VideoList.at(1));
    QCOMPARE(m_form->Filename[3]->text(), second);
    QCOMPARE(m_form->Filename[4]->text(), second);
    QVERIFY(QStringList({ "a.", "b." }).contains(m_form->Filename[1]->text()));
    QVERIFY(m_form->SpeedButton1->isHidden());
    QVERIFY(m_form->SpeedButton2->isHidden());
    // The names and indices above are already right while the loading screen is up; the players'
    // states are settled after it.
    waitLoaded();
    for (int k = 1; k <= 4; ++k) {
        QVERIFY(m_form->Play[k]->isVisible());
        QVERIFY(!m_form->Unplayable[k]->isVisible());
        // Each tile holds its first picture, muted, until it is started.
        QVERIFY(!m_form->player(k)->isPlaying());
    }
}

// One film at a time: while a tile plays, the play buttons of all four tiles are gone, and pausing
// brings them back.
void VideoTest::playAndPauseOneTileAtATime()
{
    copyClip(QStringLiteral("a.mp4"));
    copyClip(QStringLiteral("b.mp4"));
    open();
    waitLoaded();
    QTest::mouseClick(m_form->Play[2], Qt::LeftButton);
    QTRY_VERIFY(m_form->player(2)->isPlaying());
    QCOMPARE(m_form->ActiveTile, 2);
    QVERIFY(m_form->Timer1->isActive());
    QVERIFY(m_form->Pause[2]->isVisible());
    QVERIFY(m_form->FullScreen[2]->isVisible());
    for (int k = 1; k <= 4; ++k)
        QVERIFY(!m_form->Play[k]->isVisible());
    // Another tile cannot be started while one plays, not even by its handler.
    m_form->PlayClick(1);
    // The handler is called directly because a hidden button cannot be pressed. ActiveTile must
    // not change either, or the pause button would act on the wrong tile.
    QVERIFY(!m_form->player(1)->isPlaying());
    QCOMPARE(m_form->ActiveTile, 2);

    QTest::mouseClick(m_form->Pause[2], Qt::LeftButton);
    QTRY_VERIFY(m_form->player(2)->isPaused());
    QVERIFY(!m_form->Timer1->isActive());
    // A paused tile is muted as well, so its sound cannot mix with that of the next one.
    QCOMPARE(m_form->player(2)->volume(), 0);
    for (int k = 1; k <= 4; ++k)
        QVERIFY(m_form->Play[k]->isVisible());
    QVERIFY(!m_form->FullScreen[2]->isVisible());

    // Now another one may play; the tile pressed last is the active one.
    QTest::mouseClick(m_form->Play[1], Qt::LeftButton);
    // Changes with the press itself, before playing has begun, so it is checked without waiting.
    QCOMPARE(m_form->ActiveTile, 1);
    QTRY_VERIFY(m_form->player(1)->isPlaying());
    QVERIFY(m_form->player(2)->isPaused());
}

// Tile 3 is used so that neither the first tile nor the first file can pass by default.
void VideoTest::fullScreenAndBack()
{
    copyClip(QStringLiteral("a.mp4"));
    copyClip(QStringLiteral("b.mp4"));
    copyClip(QStringLiteral("c.mp4"));
    open();
    waitLoaded();
    QTest::mouseClick(m_form->Play[3], Qt::LeftButton);
    QTest::mouseClick(m_form->FullScreen[3], Qt::LeftButton);
    const QSize s = m_form->size();
    // The same 95 pixels for the bar as in VideoLayout::fullScreenBounds().
    QCOMPARE(m_form->player(3)->geometry(), QRect(0, 0, s.width(), s.height() - 95));
    QVERIFY(m_form->Panel1->isVisible());
    for (int k : { 1, 2, 4 })
        QVERIFY(!m_form->player(k)->isVisible());
    for (int k = 1; k <= 4; ++k)
        QVERIFY(!m_form->Filename[k]->isVisible());
    QCOMPARE(m_form->Panel1->FullFilename->text(), m_form->Filename[3]->text());
    // Level 2 at 5 % a step, the value with which an opening starts.
    QCOMPARE(m_form->Panel1->VolumeValue->text(), QStringLiteral("Громкость 10%"));
    QVERIFY(m_form->Panel1->FullPause->isVisible());
    QVERIFY(!m_form->Panel1->FullPlay->isVisible());

    QTest::mouseClick(m_form->Panel1->FullPause, Qt::LeftButton);
    QVERIFY(m_form->Panel1->FullPlay->isVisible());
    QTRY_VERIFY(m_form->player(3)->isPaused());
    QTest::mouseClick(m_form->Panel1->FullPlay, Qt::LeftButton);
    QTRY_VERIFY(m_form->player(3)->isPlaying());

    // Back while playing: the tile's pause and full-screen buttons.
    QTest::mouseClick(m_form->Panel1->Minimize1, Qt::LeftButton);
    QCOMPARE(m_form->player(3)->geometry(), VideoLayout::tileBounds(3, s));
    QVERIFY(!m_form->Panel1->isVisible());
    for (int k = 1; k <= 4; ++k) {
        QVERIFY(m_form->player(k)->isVisible());
        QVERIFY(m_form->Filename[k]->isVisible());
        QVERIFY(!m_form->Play[k]->isVisible());
    }
    QVERIFY(m_form->Pause[3]->isVisible());
    QVERIFY(m_form->FullScreen[3]->isVisible());

    // Back while paused: the play buttons.
    QTest::mouseClick(m_form->FullScreen[3], Qt::LeftButton);
    QTest::mouseClick(m_form->Panel1->FullPause, Qt::LeftButton);
    QTest::mouseClick(m_form->Panel1->Minimize1, Qt::LeftButton);
    for (int k = 1; k <= 4; ++k)
        QVERIFY(m_form->Play[k]->isVisible());
    QVERIFY(!m_form->FullScreen[3]->isVisible());
}

// Tells two kinds of resting tile apart: a held first picture can be made again and is released
// under a full-screen film, while a film paused midway would lose its position and is kept.
void VideoTest::fullScreenLetsGoOfHiddenFirstPictures()
{
    // The paused and the full-screen films outlast the test: a busy machine must not see them
    // end, or be moved on by the end-of-file watch, before the last look.
    QVERIFY(makeClip(m_clips.filePath(QStringLiteral("long.mp4")), 60));
    copyClip(QStringLiteral("a.mp4"));
    copyClip(QStringLiteral("b.mp4"), QStringLiteral("long.mp4"));
    copyClip(QStringLiteral("c.mp4"), QStringLiteral("long.mp4"));
    open();
    waitLoaded();
    // Tile 2 paused in the middle of its film, tiles 1 and 4 hold their first pictures.
    QTest::mouseClick(m_form->Play[2], Qt::LeftButton);
    // Waiting until the film has moved makes this a pause in the middle and not a held first
    // picture.
    QTRY_VERIFY(m_form->player(2)->time() > 0);
    QTest::mouseClick(m_form->Pause[2], Qt::LeftButton);
    QTRY_VERIFY(m_form->player(2)->isPaused());
    // The address is kept for comparison: a player made anew for the tile would have lost the
    // position.
    VideoPlayer *const paused = m_form->player(2);
    for (int k : { 1, 4 })
        QVERIFY(m_form->player(k)->isShowingPreview());

    // Under the film in full screen the held pictures are let go; the paused film's player stays.
    QTest::mouseClick(m_form->Play[3], Qt::LeftButton);
    QTest::mouseClick(m_form->FullScreen[3], Qt::LeftButton);
    QTRY_VERIFY(m_form->player(3)->isPlaying());
    for (int k : { 1, 4 }) {
        QVERIFY(!m_form->player(k)->isShowingPreview());
        // Neither paused nor playing means that playback has stopped. The release runs on its own,
        // so this needs a wait, while the preview flag changes at once.
        QTRY_VERIFY(!m_form->player(k)->isPaused() && !m_form->player(k)->isPlaying());
    }
    QCOMPARE(m_form->player(2), paused);

    // Back to the tiles: the first pictures are there again, on the screen.
    QTest::mouseClick(m_form->Panel1->Minimize1, Qt::LeftButton);
    for (int k : { 1, 4 }) {
        QVERIFY(m_form->player(k)->isShowingPreview());
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->player(k)->previewPending(), 5000);
        QVERIFY(!m_form->player(k)->isPlaying());
    }
    QCOMPARE(m_form->player(2), paused);
    QVERIFY(m_form->player(3)->isPlaying());
    // The screen itself is grabbed, which needs a real X server; on other platforms the states
    // above have to do.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect tile = m_form->player(1)->geometry();
        // Looks at every eighth pixel in both directions and counts those brighter than 40 of 255.
        // On a tile of 580 by 392 that is 73 * 49 = 3577 samples, of which more than 20 have to be
        // bright, so a few stray pixels do not pass for a picture.
        const auto bright = [&] {
            const QImage image =
                screen->grabWindow(0, tile.x(), tile.y(), tile.width(), tile.height()).toImage();
            int count = 0;
            for (int y = 0; y < image.height(); y += 8)
                for (int x = 0; x < image.width(); x += 8)
                    count += qGray(image.pixel(x, y)) > 40;
            return count;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(bright() > 20, "tile 1 shows no picture", 3000);
    }
}

void VideoTest::nextAndPreviousWrap()
{
    copyClip(QStringLiteral("a.mp4"));
    copyClip(QStringLiteral("b.mp4"));
    copyClip(QStringLiteral("c.mp4"));
    open();
    waitLoaded();
    QTest::mouseClick(m_form->Play[1], Qt::LeftButton);
    QTest::mouseClick(m_form->FullScreen[1], Qt::LeftButton);
    // Goes through VideoList, so the test does not depend on which file was listed first.
    const auto name = [this](int index) { return VideoDisplayName(m_form->VideoList.at(index)); };

    // From index 0 back to 2, the last of three; the two presses of Next then go to 0 and to 1.
    QTest::mouseClick(m_form->Panel1->Prev, Qt::LeftButton);
    QCOMPARE(m_form->TileFileIndex[1], 2);
    QCOMPARE(m_form->Panel1->FullFilename->text(), name(2));
    QCOMPARE(m_form->Filename[1]->text(), name(2));
    // The watch for the end of the file must go on after a change by hand, or the new film would
    // not be followed by another.
    QVERIFY(m_form->Timer1->isActive());
    QTRY_VERIFY(m_form->player(1)->isPlaying());

    QTest::mouseClick(m_form->Panel1->Next, Qt::LeftButton);
    QCOMPARE(m_form->TileFileIndex[1], 0);
    QTest::mouseClick(m_form->Panel1->Next, Qt::LeftButton);
    QCOMPARE(m_form->TileFileIndex[1], 1);
    QCOMPARE(m_form->Panel1->FullFilename->text(), name(1));
    QTRY_VERIFY(m_form->player(1)->isPlaying());
    // Stepping among good files wraps without telling the visitor anything.
    QVERIFY(m_dialogs.messages.isEmpty());
}

void VideoTest::folderAmongTheFilesGivesItsMessage()
{
    copyClip(QStringLiteral("a.mp4"));
    QVERIFY(QDir().mkdir(video(QStringLiteral("x.mp4"))));
    open();
    QCOMPARE(m_form->VideoList.size(), 2);
    waitLoaded();
    // The folder's tile is marked, never handed to the player.
    const int folderTile = m_form->VideoList.at(0).endsWith("x.mp4") ? 1 : 2;
    // The two entries sit in tiles 1 and 2, so 3 minus the one gives the other.
    const int fileTile = 3 - folderTile;
    QVERIFY(m_form->Unplayable[folderTile]->isVisible());
    QTest::mouseClick(m_form->Play[fileTile], Qt::LeftButton);
    QTest::mouseClick(m_form->FullScreen[fileTile], Qt::LeftButton);
    const int before = m_form->TileFileIndex[fileTile];
    // Pressed by hand, the step reaches the folder and gives its message. The tile's index moves
    // on to the folder, while the name in the bar stays with the film that was shown.
    QTest::mouseClick(m_form->Panel1->Next, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.at(0).text,
             QStringLiteral("Отсутствует файл для воспроизведения") + QStringLiteral("x."));
    QVERIFY(m_form->TileFileIndex[fileTile] != before);
    QCOMPARE(m_form->Panel1->FullFilename->text(), QStringLiteral("a."));

    // Unattended, the watch steps over the folder without a message.
    m_form->TileFileIndex[fileTile] = before;
    // With two entries a step back from the file leads to the folder as well, hence the second
    // message. The watch Timer1 is at rest afterwards.
    QTest::mouseClick(m_form->Panel1->Prev, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), 2);
    QVERIFY(!m_form->Timer1->isActive());
}

void VideoTest::volumeLimitsAndBar()
{
    copyClip(QStringLiteral("a.mp4"));
    open();
    waitLoaded();
    // Before any tile is active the buttons do nothing.
    const int active = m_form->ActiveTile;
    // Zero is no tile. The field is set by hand, as the shared window may still hold the tile of
    // an earlier test, and is put back afterwards.
    m_form->ActiveTile = 0;
    m_form->VolumePlusClick();
    QCOMPARE(m_form->VolumeLevel, 2);
    m_form->ActiveTile = active;

    QTest::mouseClick(m_form->Play[1], Qt::LeftButton);
    QTest::mouseClick(m_form->FullScreen[1], Qt::LeftButton);
    QVERIFY(!m_form->Panel1->VolumeBar->isVisible());
    QTest::mouseClick(m_form->Panel1->VolumeMinus, Qt::LeftButton);
    // One level is 5 %, so level 1 shows 5 % and the player gets 5.
    QCOMPARE(m_form->VolumeLevel, 1);
    QCOMPARE(m_form->Panel1->VolumeValue->text(), QStringLiteral("Громкость 5%"));
    QVERIFY(m_form->Panel1->VolumeBar->isVisible());
    QCOMPARE(m_form->Panel1->VolumeBar->value(), 1);
    QVERIFY(m_form->Timer4->isActive());
    QCOMPARE(m_form->player(1)->volume(), 5);
    QTest::mouseClick(m_form->Panel1->VolumeMinus, Qt::LeftButton);
    QCOMPARE(m_form->Panel1->VolumeValue->text(), QStringLiteral("Громкость 0%"));
    // Called directly to save the wait: it hides the bar and stops its own timer.
    m_form->Timer4Timer();
    QVERIFY(!m_form->Panel1->VolumeBar->isVisible());
    QVERIFY(!m_form->Timer4->isActive());
    // At 0 % a press changes nothing and the bar stays away.
    QTest::mouseClick(m_form->Panel1->VolumeMinus, Qt::LeftButton);
    QCOMPARE(m_form->VolumeLevel, 0);
    QVERIFY(!m_form->Panel1->VolumeBar->isVisible());
    QVERIFY(!m_form->Timer4->isActive());

    // 25 presses from level 0 run past the top; the level must stop at 20, which is 100 %.
    for (int i = 0; i < 25; ++i)
        QTest::mouseClick(m_form->Panel1->VolumePlus, Qt::LeftButton);
    QCOMPARE(m_form->VolumeLevel, 20);
    QCOMPARE(m_form->Panel1->VolumeValue->text(), QStringLiteral("Громкость 100%"));
    QCOMPARE(m_form->Panel1->VolumeBar->value(), 20);
    QCOMPARE(m_form->player(1)->volume(), 100);
    m_form->Timer4Timer();
    // At the upper limit a press changes nothing, so the bar does not come up, just as at 0 %.
    QTest::mouseClick(m_form->Panel1->VolumePlus, Qt::LeftButton);
    QVERIFY(!m_form->Panel1->VolumeBar->isVisible());

    // Every opening starts again at 10 %.
    m_form->CloseFormClick();
    // The same window object opens again, so the level has to be set back by the opening and not
    // by the constructor.
    open();
    QCOMPARE(m_form->VolumeLevel, 2);
}

// Reads the volume back from the sound output, not just the value the player was given. That takes
// the clip with a tone, as the other one has no audio track.
void VideoTest::volumeReachesTheOutput()
{
    copyClip(QStringLiteral("s.mp4"), QStringLiteral("sound2.mp4"));
    open();
    waitLoaded();
    QTest::mouseClick(m_form->Play[1], Qt::LeftButton);
    QTRY_COMPARE(m_form->player(1)->outputVolume(), 10);
    QTest::mouseClick(m_form->FullScreen[1], Qt::LeftButton);
    QTest::mouseClick(m_form->Panel1->VolumePlus, Qt::LeftButton);
    // Level 3 after one press: 3 * 5.
    QTRY_COMPARE(m_form->player(1)->outputVolume(), 15);
    QTest::mouseClick(m_form->Panel1->FullPause, Qt::LeftButton);
    QTest::mouseClick(m_form->Panel1->Minimize1, Qt::LeftButton);
    QTest::mouseClick(m_form->Pause[1], Qt::LeftButton);
    // Pausing in the tile view has to reach the output too, not just the player's own number.
    QTRY_COMPARE(m_form->player(1)->outputVolume(), 0);
}

void VideoTest::pagingFiveFilesOnScreen()
{
    for (const char *name : { "a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4" })
        copyClip(QString::fromLatin1(name));
    open();
    waitLoaded();
    QVERIFY(m_form->SpeedButton1->isVisible());
    QVERIFY(m_form->SpeedButton2->isVisible());
    QTest::mouseClick(m_form->Play[2], Qt::LeftButton);
    // No page turn under a film in full screen.
    QTest::mouseClick(m_form->FullScreen[2], Qt::LeftButton);
    QVERIFY(!m_form->SpeedButton1->isVisible());
    QVERIFY(!m_form->SpeedButton2->isVisible());
    QTest::mouseClick(m_form->Panel1->Minimize1, Qt::LeftButton);
    QVERIFY(m_form->SpeedButton2->isVisible());
    // The film in tile 2 is still playing here, so the page turn has to pause it by itself.
    turnPage(m_form->SpeedButton2);
    QCOMPARE(tiles(), QList<int>({ 4, 0, 1, 2 }));
    // A page turn pauses the playing tile and shows the loading screen again.
    QVERIFY(m_form->Play[1]->isVisible() || m_form->Panel2->isVisible());
    QVERIFY(m_form->Pause[2]->isHidden());
    QVERIFY(m_form->Timer2->isActive());
    // Tile 1 now holds the fifth file, index 4; the names change with the listing, before the new
    // pictures are there.
    QCOMPARE(m_form->Filename[1]->text(), VideoDisplayName(m_form->VideoList.at(4)));
    waitLoaded();
    turnPage(m_form->SpeedButton1);
    QCOMPARE(tiles(), QList<int>({ 0, 1, 2, 3 }));
    waitLoaded();
    QVERIFY(m_form->SpeedButton1->isVisible());
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(m_form->Filename[k]->text(), VideoDisplayName(m_form->VideoList.at(k - 1)));

    // Files gone down to four: the page buttons go.
    QVERIFY(QFile::remove(video(QStringLiteral("e.mp4"))));
    // A page turn lists the folder again, which is how the window notices the missing file. With
    // four left, a step of four would come round to the same tiles anyway.
    turnPage(m_form->SpeedButton2);
    QVERIFY(m_form->SpeedButton2->isHidden());
    QCOMPARE(tiles(), QList<int>({ 0, 1, 2, 3 }));
    waitLoaded();
    // A fifth file again: the next opening pages again.
    copyClip(QStringLiteral("f.mp4"));
    // The page buttons are gone by now, so a new opening is what brings the fifth file in.
    m_form->CloseFormClick();
    open();
    QVERIFY(m_form->SpeedButton1->isVisible());
    QVERIFY(m_form->SpeedButton2->isVisible());
}

// The folder disappears while the window is open. The page turn then gives its message and leaves
// the tiles, their players and the screen as they were, with no loading screen.
void VideoTest::pagingWithoutFolder()
{
    for (const char *name : { "a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4" })
        copyClip(QString::fromLatin1(name));
    open();
    waitLoaded();
    QVERIFY(QDir(m_video).removeRecursively());
    turnPage(m_form->SpeedButton2);
    // One message for one press, although all four tiles would need new files.
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.at(0).text,
             QStringLiteral("Отсутствует доступ к каталогу с видео"));
    QCOMPARE(tiles(), QList<int>({ 0, 1, 2, 3 }));
    QVERIFY(!m_form->Timer2->isActive());
    QVERIFY(m_form->player(1)->isVisible());
}

void VideoTest::endOfFileAdvances()
{
    copyClip(QStringLiteral("a.mp4"));
    copyClip(QStringLiteral("b.mp4"));
    open();
    waitLoaded();
    QTest::mouseClick(m_form->Play[1], Qt::LeftButton);
    // The starting index; with two files the other one is 1 minus it.
    const int first = m_form->TileFileIndex[1];
    // Three seconds long: within two whole seconds of the end after one second.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->TileFileIndex[1] != first, 6000);
    QCOMPARE(m_form->Filename[1]->text(), VideoDisplayName(m_form->VideoList.at(1 - first)));
    // The new file has to start by itself, and the tile keeps its pause button, as nobody has
    // pressed anything.
    QTRY_VERIFY(m_form->player(1)->isPlaying());
    QVERIFY(m_form->Pause[1]->isVisible());
}

void VideoTest::lengthNotKnownYetIsNoEnd()
{
    copyClip(QStringLiteral("a.mp4"));
    copyClip(QStringLiteral("b.mp4"));
    open();
    waitLoaded();
    // The watch would otherwise run by itself during the test; it is called once by hand further
    // down.
    m_form->Timer1->stop();
    // A fresh file: playing starts from nothing, with its length still unknown.
    m_form->ActiveTile = 1;
    // Stopping brings the length back to 0, and nearEnd(0, 0) is true. The watch must therefore
    // ask lengthKnown() first, or it would step past a file that has barely begun.
    m_form->player(1)->stop();
    QCOMPARE(m_form->player(1)->length(), 0);
    QVERIFY(!m_form->player(1)->lengthKnown());
    const int first = m_form->TileFileIndex[1];
    m_form->Timer1Timer();
    QCOMPARE(m_form->TileFileIndex[1], first);
    m_form->player(1)->play();
    QTRY_VERIFY(m_form->player(1)->lengthKnown());
    // The clip is three seconds long; the looser limit allows for a length that is not exactly
    // 3000 ms.
    QVERIFY(m_form->player(1)->length() > 2000);
}

void VideoTest::idleCloses()
{
    copyClip(QStringLiteral("a.mp4"));
    open();
    waitLoaded();
    // A playing film does not hold the close back: what counts is the time without a touch.
    QTest::mouseClick(m_form->Play[1], Qt::LeftButton);
    QVERIFY(m_form->Timer3->isActive());
    m_idleMs = 599999;
    m_form->Timer3Timer();
    QVERIFY(m_form->isVisible());
    // Ten minutes, the limit included; one millisecond less leaves the window open.
    m_idleMs = 600000;
    m_form->Timer3Timer();
    QVERIFY(!m_form->isVisible());
    // Closing gives up the players, so player() returns null until the next opening. The timers
    // must stop too, since the window object lives on.
    QVERIFY(!m_form->player(1));
    for (QTimer *t : { m_form->Timer1, m_form->Timer2, m_form->Timer3 })
        QVERIFY(!t->isActive());
}

void VideoTest::emptyFolder()
{
    // The mixed-case ending is not a video, so the folder has a file in it and the list is still
    // empty.
    copyClip(QStringLiteral("c.Mp4"));
    open();
    QVERIFY(m_form->VideoList.isEmpty());
    // The loading screen has to end even when there is no first picture to wait for.
    waitLoaded();
    QVERIFY(m_form->EmptyList->isVisible());
    QCOMPARE(m_form->EmptyList->text(), QStringLiteral("Доступных видеоматериалов нет!"));
    QVERIFY(m_form->CloseForm->isVisible());
    for (int k = 1; k <= 4; ++k) {
        // Without files no players are made, so code that goes over the tiles must expect null.
        QVERIFY(!m_form->player(k));
        QVERIFY(!m_form->Play[k]->isVisible());
    }
    QTest::mouseClick(m_form->CloseForm, Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
}

void VideoTest::brokenFilesAreMarkedAndSkipped()
{
    {
        // The inner block closes the file before the window reads the folder; in the next one this
        // also writes out the buffered text.
        QFile empty(video(QStringLiteral("a-empty.mp4")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    {
        QFile text(video(QStringLiteral("b-text.mkv")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray("not a video at all\n").repeated(200));
    }
    copyClip(QStringLiteral("c-good.mp4"));
    open();
    waitLoaded();
    // Finds the tile by its name, as the order of the listing is open. Three different files fill
    // tiles 1 to 3, and the fourth tile repeats the third file.
    QMap<QString, int> tileOf;
    for (int k = 1; k <= 3; ++k)
        tileOf[m_form->Filename[k]->text()] = k;
    QCOMPARE(tileOf.size(), 3);
    for (const QString &bad : { QStringLiteral("a-empty."), QStringLiteral("b-text.") }) {
        const int k = tileOf.value(bad);
        QTRY_VERIFY2(m_form->Unplayable[k]->isVisible(), qPrintable(bad));
        QVERIFY(m_form->Filename[k]->isVisible());
        // The player is hidden so that the mark can be seen in its place.
        QVERIFY(!m_form->player(k)->isVisible());
    }
    QVERIFY(!m_form->Unplayable[tileOf.value("c-good.")]->isVisible());

    // Started, a broken file hands over to the next playable one.
    const int k = tileOf.value(QStringLiteral("a-empty."));
    QTest::mouseClick(m_form->Play[k], Qt::LeftButton);
    // Depending on the order of the list the text file may come next, so the tile may have to pass
    // two broken files before it reaches the good one.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Filename[k]->text() == QStringLiteral("c-good."), 8000);
    QTRY_VERIFY(m_form->player(k)->isPlaying());
    QVERIFY(!m_form->Unplayable[k]->isVisible());
}

// The clip lies in a subfolder, which the listing does not enter, so the playlist is the one
// entry. Its line is a relative path, to be resolved from the playlist's own folder, with Cyrillic
// letters in UTF-8.
void VideoTest::playlistPlaysItsItems()
{
    QVERIFY(QDir().mkdir(video(QStringLiteral("Подборка"))));
    copyClip(QStringLiteral("Подборка/Опыт.mp4"));
    {
        QFile list(video(QStringLiteral("Подборка.m3u")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("#EXTM3U\n#EXTINF:3,Опыт\nПодборка/Опыт.mp4\n");
    }
    open();
    QCOMPARE(m_form->VideoList, QStringList({ video(QStringLiteral("Подборка.m3u")) }));
    waitLoaded();
    QCOMPARE(m_form->Filename[1]->text(), QStringLiteral("Подборка."));
    QVERIFY(!m_form->Unplayable[1]->isVisible());
    QVERIFY(m_form->player(1)->isVisible());
    QTest::mouseClick(m_form->Play[1], Qt::LeftButton);
    QTRY_VERIFY(m_form->player(1)->isPlaying());
    // The length of the clip in the list, about three seconds, and not that of the playlist file,
    // which has none.
    QVERIFY(m_form->player(1)->length() > 2000);
    QVERIFY(!m_form->Unplayable[1]->isVisible());
}

void VideoTest::playingTileChangesOnScreen()
{
    copyClip(QStringLiteral("a.mp4"));
    open();
    waitLoaded();
    QScreen *screen = QGuiApplication::primaryScreen();
    // The window fills the screen, so the tile's place in the window serves as its place on the
    // screen.
    const QRect tile = m_form->player(1)->geometry();
    const auto grab = [&] {
        return screen->grabWindow(0, tile.x(), tile.y(), tile.width(), tile.height()).toImage();
    };
    // Every eighth pixel in both directions, counted when brighter than 40, as in
    // fullScreenLetsGoOfHiddenFirstPictures().
    const auto bright = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                count += qGray(image.pixel(x, y)) > 40;
        return count;
    };
    // The first picture is there before the tile starts (a moment after the loading screen
    // went, the paused picture is drawn again): not a black tile.
    QTRY_VERIFY2_WITH_TIMEOUT(bright(grab()) > 20, "the tile shows no picture", 3000);
    // The test pattern moves, so one differing pixel after the start is enough to show that frames
    // arrive on the screen.
    const QImage still = grab();
    QTest::mouseClick(m_form->Play[1], Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        screen->grabWindow(0, tile.x(), tile.y(), tile.width(), tile.height()).toImage() != still,
        5000);
}

void VideoTest::closingLeavesNoThreads()
{
    copyClip(QStringLiteral("a.mp4"));
    copyClip(QStringLiteral("b.mp4"));
    // The instance exists already (earlier tests); its own threads are counted in.
    open();
    waitLoaded();
    m_form->CloseFormClick();
    // Closing returns at once; the players' libVLC objects are released on threads of their own.
    QVERIFY(VideoPlayer::waitForReleases(5000));
    // Counted after a full opening and closing, so the threads libVLC keeps for good belong to the
    // baseline. Pending releases have to finish first, or their threads would raise it and hide a
    // leak.
    const int before = threadCount();
    for (int i = 0; i < 3; ++i) {
        open();
        waitLoaded();
        QTest::mouseClick(m_form->Play[1], Qt::LeftButton);
        QTRY_VERIFY(m_form->player(1)->isPlaying());
        // Shows that the count does see the players' threads; without this the comparison after
        // closing could pass for nothing.
        QVERIFY(threadCount() > before);
        m_form->CloseFormClick();
        QVERIFY(!m_form->player(1));
        // No more than before: a pooled thread counted then may have ended since.
        QTRY_VERIFY(threadCount() <= before);
        QCOMPARE(VideoPlayer::releasesPending(), 0);
    }
}

void VideoTest::badInputStaysResponsive()
{
    // Names with quotes, Cyrillic letters and a line break have to get through the listing, the
    // labels and libVLC unchanged as paths.
    copyClip(QStringLiteral("quote \"it\".mp4"));
    copyClip(QStringLiteral("Лекция 1.mp4"));
    copyClip(QStringLiteral("two\nlines.mp4"));
    QVERIFY(QDir().mkdir(video(QStringLiteral("x.mp4"))));
    {
        QFile truncated(video(QStringLiteral("truncated.mp4")));
        QFile whole(m_clips.filePath(QStringLiteral("clip3.mp4")));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QVERIFY(truncated.open(QIODevice::WriteOnly));
        // A third of an mp4 file: ffmpeg writes the index behind the data by default, so it is
        // missing here.
        truncated.write(whole.read(whole.size() / 3));
    }
    {
        QFile list(video(QStringLiteral("list.m3u")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Names a file that does not exist and then the playlist itself, which could send a player
        // round in a circle.
        list.write("#EXTM3U\n/none/missing.mp4\n" + video("list.m3u").toUtf8() + "\n");
    }
    for (int i = 0; i < 5000; ++i) {
        QFile f(video(QStringLiteral("f%1.txt").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    open();
    // Three odd names, the folder, the cut file and the playlist. The 5000 text files add work for
    // the listing but no entries.
    QCOMPARE(m_form->VideoList.size(), 6);
    // Within the loading screen's longest time.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Timer2->isActive(), TForm6::MaximumLoadingTicks * 20 + 2000);
    // A line break in a file name must not make the label two lines high.
    for (int k = 1; k <= 4; ++k)
        QVERIFY(!m_form->Filename[k]->text().contains(QLatin1Char('\n')));
    // Every page of it, and playing whatever comes first.
    QTest::mouseClick(m_form->Play[1], Qt::LeftButton);
    // Six entries are more than four, so the page button is there. The turn comes while tile 1 may
    // still be starting.
    turnPage(m_form->SpeedButton2);
    waitLoaded();
    QTest::mouseClick(m_form->Play[2], Qt::LeftButton);
    // Closing straight after a start, with the player possibly still opening its file, has to work
    // at once.
    QTest::mouseClick(m_form->CloseForm, Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
}

void VideoTest::fourKFilePlaysAndStaysResponsive()
{
    // Two seconds of a 4K pattern: small on disk, heavy to decode.
    QVERIFY(makeClip(video(QStringLiteral("uhd.mp4")), 2, false, QStringLiteral("3840x2160")));
    open();
    waitLoaded();
    // Good until the window closes: neither the change to full screen nor the way back replaces
    // the player.
    VideoPlayer *p = m_form->player(1);
    QVERIFY(p);
    QVERIFY(!m_form->Unplayable[1]->isVisible());

    // The interface's own timers keep their pace while it decodes.
    int ticks = 0;
    // Declared after the counter it adds to, so it is destroyed first. Its ticks come from the
    // event loop, which a decoder working on this thread would hold up.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    QTest::mouseClick(m_form->Play[1], Qt::LeftButton);
    // The film lasts two seconds, so a slow check may find it already over; that counts as having
    // played.
    QTRY_VERIFY_WITH_TIMEOUT(p->isPlaying() || p->hasEnded(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(p->time() > 0 || p->hasEnded(), 10000);
    QVERIFY(!p->hasFailed());
    // Ten ticks of 20 ms, or 0.2 s of a running event loop.
    QTRY_VERIFY(ticks >= 10);

    // Full screen and back, then closing, each at once.
    QTest::mouseClick(m_form->FullScreen[1], Qt::LeftButton);
    // Checked straight after the press, without a wait: the layout must not depend on the decoder.
    QCOMPARE(p->geometry(), VideoLayout::fullScreenBounds(m_form->size()));
    QTest::mouseClick(m_form->Panel1->Minimize1, Qt::LeftButton);
    QCOMPARE(p->geometry(), VideoLayout::tileBounds(1, m_form->size()));
    QTest::mouseClick(m_form->CloseForm, Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    // From here on p must not be used any more.
    QVERIFY(!m_form->player(1));
}

// Without a sound card (and no sound server) the player plays silently instead of letting
// ALSA print its errors at every opening.
void VideoTest::soundCardsListed_data()
{
    // The rows have the form of Linux's list of sound cards: a number, a name in brackets and a
    // description, with a second line of details.
    QTest::addColumn<QByteArray>("cards");
    QTest::addColumn<bool>("listed");
    QTest::newRow("none") << QByteArray("--- no soundcards ---\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one") << QByteArray(" 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
                                       "                      HDA Intel PCH at 0xf7f10000 irq 32\n")
                         << true;
    QTest::newRow("HDMI and USB") << QByteArray(
        " 0 [HDMI           ]: HDA-Intel - HDA ATI HDMI\n"
        "                      HDA ATI HDMI at 0xfe960000 irq 40\n"
        " 1 [Device         ]: USB-Audio - USB Audio Device\n"
        "                      C-Media USB Audio Device at usb-0000:00:14.0-2\n")
                                  << true;
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end. It has brackets and a number, but not the number in front of the brackets at the start
    // of a line.
    QTest::newRow("garbage") << QByteArray("\x00\x01[ ]: 7 cards\n", 15) << false;
}

void VideoTest::soundCardsListed()
{
    QFETCH(QByteArray, cards);
    QFETCH(bool, listed);
    QCOMPARE(VideoPlayer::listsSoundCard(cards), listed);
}

QTEST_MAIN(VideoTest)

#include "tst_video.moc"
