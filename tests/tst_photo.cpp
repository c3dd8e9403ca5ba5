/*
 * Exercises picture decoding, the tiles kept in memory and on disk, the PicShow view and the swipe
 * recognizer. Small solid-colour or two-colour pictures are written to temporary folders, so that
 * a tile's colour tells whether it was decoded, kept in memory or read from the store. Background
 * work is requested, awaited with a time limit while events are processed, and only then checked.
 * The tile cache and the store belong to the whole process, so tests start by emptying or
 * replacing them and put them back at the end. View and gesture tests drive widgets directly with
 * frames, mouse events and touch events.
 */
#include "components/backgroundworker_p.h"
#include "components/picshow.h"
#include "components/swiperecognizer.h"
#include "model/photolist.h"
#include "testsupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPointingDevice>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Creates an empty file. The check inside returns from this helper only: a failure is recorded,
// but the calling test goes on to its next line.
void touch(const QString &path)
{
    QVERIFY(TestSupport::writeBytes(path, {}));
}

// Two pictures that differ everywhere and have structure in both directions, so that
// effects which move a picture and effects which uncover it give different frames.
QImage fromPicture(const QSize &size)
{
    // The format matches what PhotoTest::frame() converts to. QImage's comparison takes the format
    // into account, so a grabbed frame can equal this picture only if both agree.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        // Red grows from left to right and blue from top to bottom. At 160x120, the pixel in
        // column 80 and row 60 gets red 255 * 80 / 160 = 127 and blue 255 * 60 / 120 = 127. The
        // divisions are harmless for an empty size, since the loops then do not run.
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(255 * x / size.width(), 40, 255 * y / size.height()));
    }
    return image;
}

QImage toPicture(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        // Blue is a chessboard of 4x4 blocks: columns 0 to 3 of the first row give 0, columns 4 to
        // 7 give (1 + 0) % 2 * 255 = 255. Green climbs by 7 a column and 3 a row and wraps at 256,
        // so neighbouring rows and columns differ too.
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(200, (x * 7 + y * 3) % 256, ((x / 4 + y / 4) % 2) * 255));
    }
    return image;
}

// A picture whose left half is red and right half blue.
QImage halves(const QSize &size)
{
    // The whole picture is blue first and the left half is painted over. At 400x300, columns 0 to
    // 199 are red. With an odd width the division rounds down and the extra column stays blue.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter p(&image);
    p.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return image;
}

bool isRed(QRgb c)
{
    // The limits leave room for what JPEG compression and smooth scaling do to pure red. A blend
    // from the border of the two halves, such as 128 red and 128 blue, counts as neither red nor
    // blue.
    return qRed(c) > 180 && qBlue(c) < 80;
}

bool isBlue(QRgb c)
{
    return qBlue(c) > 180 && qRed(c) < 80;
}

// Solid BMP files of one size have one byte size, so a rewrite in another colour with the
// old modification time put back is invisible to the kept tiles: what comes back shows
// whether a tile was kept.
struct BmpFolder
{
    QTemporaryDir dir;

    // Gives back the full path, or an empty string when saving failed. Tests look for that empty
    // string in their lists before relying on the files.
    QString write(const QString &name, const QColor &color, const QSize &size = QSize(40, 30))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        return image.save(path, "BMP") ? path : QString();
    }

    // Names are the prefix and a running number, p0.bmp, p1.bmp and so on. Another prefix keeps a
    // second set apart in the same folder, while the same prefix would overwrite the first set. A
    // file that could not be written leaves an empty string in its place, so the list still has
    // count entries.
    QStringList writeAll(int count, const QColor &color, const QString &prefix = "p",
                         const QSize &size = QSize(40, 30))
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths.append(write(prefix + QString::number(i) + ".bmp", color, size));
        return paths;
    }

    // The old modification time put back, or (later) one a minute ahead.
    enum class Time { Kept, Later };
    // Replaces a file's colour and keeps its size in pixels. The old time and size have to be read
    // first, because saving overwrites both the file and its time. Adding a minute for Later makes
    // the times differ even where a file system stores them coarsely or the rewrite follows within
    // the same second.
    bool rewrite(const QString &path, const QColor &color, Time time)
    {
        const QDateTime old = QFileInfo(path).lastModified();
        const QSize size = QImageReader(path).size();
        if (write(QFileInfo(path).fileName(), color, size).isEmpty())
            return false;
        QFile file(path);
        // Opening for reading and writing leaves the new content alone, where opening for writing
        // only would empty the file. The time can be set only while the file is open.
        return file.open(QIODevice::ReadWrite)
            && file.setFileTime(time == Time::Kept ? old : old.addSecs(60),
                                QFileDevice::FileModificationTime);
    }
};

// Not the opposite of noneKept(): with one tile of four kept, both are false. For an empty list
// both are true, so a test has to make sure that it has paths to ask about.
bool allKept(const QStringList &paths, const QSize &size)
{
    return std::all_of(paths.begin(), paths.end(),
                       [&](const QString &path) { return Pictures::isTileKept(path, size); });
}

bool noneKept(const QStringList &paths, const QSize &size)
{
    return std::none_of(paths.begin(), paths.end(),
                        [&](const QString &path) { return Pictures::isTileKept(path, size); });
}

// Milliseconds. The waits poll and end as soon as the work is over, so this bounds a failing run
// and does not slow a passing one. It serves the store's background writing as well as the
// prefetch.
constexpr int PrefetchTimeout = 10000;

// A tile store of the test's own, with nothing kept in memory; the store as it was comes
// back afterwards, once the background writing into this one is over.
struct StoreFolder
{
    QTemporaryDir dir;
    // Members are initialised before the constructor's body runs, so this and the limit below
    // still see the store as it was. Reading them in the body after the switch would remember the
    // test's own folder.
    const QString previous = Pictures::tileStoreFolder();
    const qint64 previousLimit = Pictures::tileStoreLimit();

    // Emptying the memory first matters: a tile kept from an earlier test would answer a request
    // before the new store is asked. The limit is left as it is; tests that need another one set
    // it themselves.
    StoreFolder()
    {
        Pictures::clearTileCache();
        Pictures::setTileStoreFolder(path());
    }
    ~StoreFolder()
    {
        // The order counts. Writing is stopped and waited for while the test's folder is still
        // set; only then do the old folder and limit return. The temporary folder itself is a
        // member and is removed after this body, so a last write does not meet a folder that is
        // already gone.
        Pictures::cancelStoringTiles();
        if (!QTest::qWaitFor([] { return !Pictures::isStoringTiles(); }, PrefetchTimeout))
            qWarning("The tile store was still being written");
        Pictures::setTileStoreFolder(previous);
        Pictures::setTileStoreLimit(previousLimit);
        Pictures::clearTileCache();
    }
    // A folder below the temporary one, not created here. A test that puts files into it before
    // anything was stored has to make it first, as damagedStoredTileIsReplaced() does.
    QString path() const { return dir.filePath(QStringLiteral("tiles")); }
};

// Encodes in memory, so that a test can cut the bytes short or write them under the name of a
// store entry. A picture that cannot be encoded gives an empty array.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Changes only the time: the file is opened for reading, so its content stays. Tests use it to
// make entries look hours or days old without waiting.
bool setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// The scheduling policies of this process's threads of that name.
QList<int> schedulingPoliciesOf(const QString &threadName)
{
    // Each thread of the process has its own folder under /proc/self/task, holding its name in
    // comm and its state in stat. Several threads can share a name, as Qt's pooled ones do, hence
    // a list.
    QList<int> policies;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const QString dir = QStringLiteral("/proc/self/task/") + task;
        // The line break at the end of comm has to go before comparing. Linux keeps at most 15
        // bytes of a thread's name; "tileStoreFiller" and "Thread (pooled)" are exactly that long,
        // so a longer name would never match here.
        if (TestSupport::readBytes(dir + QStringLiteral("/comm")).trimmed() != threadName.toUtf8())
            continue;
        // The fields after the name in parentheses; the policy is the 41st field of all.
        const QByteArray stat = TestSupport::readBytes(dir + QStringLiteral("/stat"));
        // The name may itself hold spaces and parentheses, as "Thread (pooled)" does, so the split
        // starts after the last closing one and the space behind it. The first piece is then field
        // 3, which puts field 41 at index 41 - 3 = 38.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // An empty or shortened line, as may be read when a thread ends during the scan, gives too
        // few fields and is passed over.
        if (fields.size() > 38)
            policies.append(fields.at(38).toInt());
    }
    return policies;
}

// The scheduling policy of this process's thread of that name; -1 when there is none.
int schedulingPolicyOf(const QString &threadName)
{
    // The first match is enough for a name that one thread carries. The -1 lets a polling test
    // wait through the time before the thread exists, as no policy has that number.
    const QList<int> policies = schedulingPoliciesOf(threadName);
    return policies.isEmpty() ? -1 : policies.first();
}

// The filling at the program's own priority, the idle class, until the guard goes; then
// stopped and at normal priority again.
auto atIdlePriority()
{
    // The priority can be changed only while nothing is being stored; a refusal is reported as a
    // warning and the test goes on.
    if (!Pictures::Internal::setStoringPriority(QThread::IdlePriority))
        qWarning("The tile store was still being written");
    // The caller has to keep the result in a named variable, or the priority is put back at once.
    // Declared after the StoreFolder, the guard goes first, so the store's own wait at the end no
    // longer depends on a thread of the idle class.
    return qScopeGuard([] {
        Pictures::cancelStoringTiles();
        Pictures::Internal::setStoringPriority(QThread::NormalPriority);
    });
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot whose name ends in
// _data fills the table for the slot without that ending. The class holds no state of its own:
// what tests could pass on to each other lies in the tile cache and store behind Pictures. A new
// test that uses them should clear the cache first and use a StoreFolder when it depends on what
// is on disk.
class PhotoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Decoding.
    void decodeWithin_data();
    void decodeWithin();
    void decodeStretchedIsExactSize();
    void undecodableGivesNull_data();
    void undecodableGivesNull();
    void namedPipeIsNotOpened_data();
    void namedPipeIsNotOpened();
    void exifOrientationIsUpright();
    void pageDecodingKeepsOrder();
    void pageOfRepeatedPicturesKeepsEachOnce();
    void pageDecodingKeepsTilesUntilFilesChange();
    void prefetchedTilesAreKept_data();
    void prefetchedTilesAreKept();
    void prefetchOfNothingNew();
    void prefetchRenewsChangedFile();
    void prefetchSkipsUndecodableFiles();
    void newerPrefetchReplacesQueued();
    void stoppingPrefetch_data();
    void stoppingPrefetch();
    void prefetcherDestroyedWhileRunning();

    // The tile store on disk.
    void storedTileTakesThePlaceOfDecoding();
    void storedTileNames();
    void damagedStoredTileIsReplaced_data();
    void damagedStoredTileIsReplaced();
    void unusableStoreStillDecodes_data();
    void unusableStoreStillDecodes();
    void backgroundFillingStoresEveryPicture();
    void fillingTrimsTilesOfPicturesGoneFirst();
    void fillingRunsAtIdlePriority();
    void sharedThreadsStartedByFillingStayNormal();
    void fillerDestroyedWhileRunning();

    // The picture view.
    void styleNumbersAndNames();
    void everyStyleStartsAtOldAndEndsAtNew();
    void everyStyleIsDistinct();
    void everyStyleOnExtremeSizes_data();
    void everyStyleOnExtremeSizes();
    void framesPerTransition_data();
    void framesPerTransition();
    void transitionRequestedWhileRunningIsNotStarted();
    void finishTransitionAtOnce();
    void placement_data();
    void placement();
    void loadFailureKeepsPicture();
    void doubleClick();

    // One-finger swipes.
    void mouseSwipe_data();
    void mouseSwipe();
    void swipeLimitedToDirections();
    void swipeBelongsToInnermostWatched();
    void touchSwipe_data();
    void touchSwipe();

private:
    QImage frame(PicShow &view);
};

void PhotoTest::initTestCase()
{
    // The program fills the store at the idle class, which a loaded machine starves for
    // longer than any bound here; the tests of that priority ask for it themselves.
    QVERIFY(Pictures::Internal::setStoringPriority(QThread::NormalPriority));
}

// The source is 400x300. Into 200x200 the smaller factor is 200 / 400 = 0.5, giving 200x150; into
// 100x300 it is 0.25, giving 100x75. A larger bound does not enlarge, and an invalid QSize() means
// no bound at all.
void PhotoTest::decodeWithin_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("bound");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("jpg larger than bound") << "jpg" << QSize(200, 200) << QSize(200, 150);
    QTest::newRow("png larger than bound") << "png" << QSize(100, 300) << QSize(100, 75);
    QTest::newRow("bmp smaller than bound") << "bmp" << QSize(1000, 1000) << QSize(400, 300);
    QTest::newRow("no bound") << "jpg" << QSize() << QSize(400, 300);
}

void PhotoTest::decodeWithin()
{
    QFETCH(QString, format);
    QFETCH(QSize, bound);
    QFETCH(QSize, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("p." + format);
    QVERIFY(halves(QSize(400, 300)).save(path));
    const QImage image = Pictures::decodeWithin(path, bound);
    QCOMPARE(image.size(), expected);
    // Sampled a few pixels in from each side, far from the middle where scaling and JPEG mix the
    // colours. This also shows that the picture was not mirrored.
    QVERIFY(isRed(image.pixel(2, image.height() / 2)));
    QVERIFY(isBlue(image.pixel(image.width() - 3, image.height() / 2)));
}

void PhotoTest::decodeStretchedIsExactSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    QVERIFY(halves(QSize(400, 300)).save(path));
    // The proportions are given up on purpose: 400x300 becomes 30x50. The border between the
    // colours then lies at column 15, well away from the samples at 3 and 27.
    const QImage image = Pictures::decodeStretched(path, QSize(30, 50));
    QCOMPARE(image.size(), QSize(30, 50));
    QVERIFY(isRed(image.pixel(3, 25)));
    QVERIFY(isBlue(image.pixel(27, 25)));
}

void PhotoTest::undecodableGivesNull_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("text named jpg") << QByteArray("not a picture") << true;
    QTest::newRow("empty file") << QByteArray() << true;
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    QTest::newRow("truncated jpeg header")
        << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10) << true;
    QTest::newRow("missing file") << QByteArray() << false;
}

// Each row goes through both decoders and the view's own loading. The first two report failure
// with a null image, loadFromFile() with false.
void PhotoTest::undecodableGivesNull()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.jpg");
    if (exists)
        QVERIFY(TestSupport::writeBytes(path, content));
    QVERIFY(Pictures::decodeWithin(path, QSize(100, 100)).isNull());
    QVERIFY(Pictures::decodeStretched(path, QSize(100, 100)).isNull());
    PicShow view;
    QVERIFY(!view.loadFromFile(path, QSize(100, 100)));
}

// Selects the way by which namedPipeIsNotOpened() reaches the decoder. Each of them has to
// recognise the pipe before opening it.
enum class Decoding { Within, Stretched, Page, Prefetch };

void PhotoTest::namedPipeIsNotOpened_data()
{
    QTest::addColumn<Decoding>("decoding");
    QTest::newRow("strip and enlarged view") << Decoding::Within;
    QTest::newRow("one tile") << Decoding::Stretched;
    QTest::newRow("page of tiles") << Decoding::Page;
    QTest::newRow("prefetch") << Decoding::Prefetch;
}

// A named pipe called like a picture: opened for reading, it waits for a writer that never
// comes, and the decoding with it.
void PhotoTest::namedPipeIsNotOpened()
{
#ifndef Q_OS_UNIX
    QSKIP("named pipes of this kind are Unix's");
#else
    QFETCH(Decoding, decoding);
    // With a store of its own and nothing in memory, no tile from elsewhere can answer in place of
    // decoding.
    StoreFolder store;
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.jpg");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString good = dir.filePath("good.png");
    QVERIFY(halves(QSize(40, 30)).save(good));
    const QSize size(20, 10);

    // A decoder stuck on the pipe is let go after two seconds, so that the test can end.
    std::mutex mutex;
    // The condition variable is used with a predicate on done, so a notification that comes before
    // the wait begins, or a wake-up without one, does no harm.
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> released { false };
    std::thread release([&] {
        std::unique_lock lock(mutex);
        // The usual end: the decoding returns, done is set and the helper thread leaves without
        // touching the pipe.
        if (finished.wait_for(lock, std::chrono::seconds(2), [&] { return done; }))
            return;
        while (!finished.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; })) {
            // Opening a pipe for writing without blocking fails while nobody has it open for
            // reading. Success therefore proves that a decoder is stuck on it, and closing at once
            // gives that reader an end of file. The loop goes on until done, since a decoder may
            // open the pipe more than once.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                released = true;
                ::close(fd);
            }
        }
    });
    QList<QImage> decoded;
    // The result is only noted here. A failing check returns from the test at once, and destroying
    // a std::thread that was not joined ends the whole program, so all checks wait until after the
    // join.
    bool prefetchEnded = true;
    switch (decoding) {
    case Decoding::Within:
        decoded = { Pictures::decodeWithin(pipe, size) };
        break;
    case Decoding::Stretched:
        decoded = { Pictures::decodeStretched(pipe, size) };
        break;
    // A good picture follows the pipe here and in the prefetch, to show that the refused file does
    // not hold up or spoil the next one.
    case Decoding::Page:
        decoded = Pictures::decodeStretchedAll({ pipe, good }, size);
        break;
    case Decoding::Prefetch:
        Pictures::prefetchStretched({ pipe, good }, size);
        prefetchEnded = QTest::qWaitFor([] { return !Pictures::isPrefetching(); }, PrefetchTimeout);
        break;
    }
    {
        // The flag changes under the mutex, so the helper thread cannot miss it between testing it
        // and going to sleep. The block ends the lock before the notification, so the woken thread
        // need not wait for it.
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    // After this the helper thread is gone: released has its final value, and the local variables
    // it refers to may be destroyed.
    release.join();
    QVERIFY2(!released, "the pipe was opened for reading");
    QVERIFY(prefetchEnded);
    // A prefetch hands nothing back to its caller, so its result is looked up among the kept
    // tiles.
    if (decoding == Decoding::Prefetch) {
        QVERIFY(Pictures::isTileKept(good, size));
    } else {
        QVERIFY(decoded.value(0).isNull());
        if (decoding == Decoding::Page)
            QCOMPARE(decoded.value(1).size(), size);
    }
#endif
}

void PhotoTest::exifOrientationIsUpright()
{
    // A phone photo: stored 60x40 with red on the left, tagged "rotate 90 degrees clockwise".
    const QString path = QStringLiteral(TABLO_TEST_DATA "/photo/rotated90.jpg");
    // Checks the test file itself first. The reader reports the stored size and the tag without
    // applying it, so a replaced file that is already upright would fail here and not make the
    // rest meaningless.
    QImageReader raw(path);
    QCOMPARE(raw.size(), QSize(60, 40));
    QCOMPARE(raw.transformation(), QImageIOHandler::TransformationRotate90);

    // Upright, the red half is on top.
    const QImage full = Pictures::decodeWithin(path, QSize());
    QCOMPARE(full.size(), QSize(40, 60));
    QVERIFY(isRed(full.pixel(20, 5)));
    QVERIFY(isBlue(full.pixel(20, 55)));
    // The bound applies to the upright picture.
    const QImage bounded = Pictures::decodeWithin(path, QSize(20, 20));
    // Upright, the picture is 40x60, and fitting it into 20x20 gives the factor 20 / 60, so the
    // width is 40 / 3, about 13. Measuring before the turn would be no help to a caller that
    // reserved space for an upright picture.
    QCOMPARE(bounded.size(), QSize(13, 20));
    QVERIFY(isRed(bounded.pixel(6, 2)));
    // The border between the colours now lies at row 10 of 20; rows 2 and 17 are clear of it.
    const QImage tile = Pictures::decodeStretched(path, QSize(30, 20));
    QCOMPARE(tile.size(), QSize(30, 20));
    QVERIFY(isRed(tile.pixel(15, 2)));
    QVERIFY(isBlue(tile.pixel(15, 17)));
}

// After both insertions the list is pictures 0, 1, 2, the bad file, picture 3, the empty path,
// then pictures 4, 5, 6. Nine paths must give nine results, with a null image holding the place of
// each failure, or every later tile would move to the wrong picture.
void PhotoTest::pageDecodingKeepsOrder()
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 7; ++i) {
        QImage image(40, 30, QImage::Format_RGB32);
        // Hues from 0 to 300 in steps of 50 are all different, so two tiles that changed places
        // would be noticed.
        image.fill(QColor::fromHsv(i * 50, 255, 255));
        paths.append(dir.filePath(QStringLiteral("%1.png").arg(i)));
        QVERIFY(image.save(paths.last()));
    }
    touch(dir.filePath("bad.png"));
    paths.insert(3, dir.filePath("bad.png"));
    paths.insert(5, QString());
    const QList<QImage> tiles = Pictures::decodeStretchedAll(paths, QSize(20, 10));
    QCOMPARE(tiles.size(), paths.size());
    // The single decoder serves as the reference. It gives a null image for the two bad paths, so
    // the same comparison covers them.
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(tiles.at(i), Pictures::decodeStretched(paths.at(i), QSize(20, 10)));
    QVERIFY(tiles.at(3).isNull());
    QVERIFY(tiles.at(5).isNull());
    QVERIFY(Pictures::decodeStretchedAll({}, QSize(20, 10)).isEmpty());
}

void PhotoTest::pageOfRepeatedPicturesKeepsEachOnce()
{
    // A folder of five fills a page of 16 with repeats: five pictures, five kept.
    StoreFolder store;
    BmpFolder folder;
    const QSize tile(20, 10);
    const QStringList five = folder.writeAll(5, Qt::red);
    QStringList page;
    // 16 is three times five and one more: picture 0 appears four times, the others three times
    // each.
    for (int i = 0; i < 16; ++i)
        page.append(five.at(i % 5));
    const QList<QImage> tiles = Pictures::decodeStretchedAll(page, tile);
    QCOMPARE(tiles.size(), 16);
    for (const QImage &picture : tiles)
        QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::red));
    // The tiles have the same size and come from files of the same kind, so one of them gives the
    // size of all. Counting bytes shows repeats that a comparison of colours could not.
    const qint64 one = tiles.at(0).sizeInBytes();
    QCOMPARE(Pictures::tileCacheBytes(), 5 * one);
    Pictures::decodeStretchedAll(page, tile);
    QCOMPARE(Pictures::tileCacheBytes(), 5 * one);
}

void PhotoTest::pageDecodingKeepsTilesUntilFilesChange()
{
    // BMP files of one size have one byte size, so a rewrite with the old modification time
    // put back is invisible to the kept tiles: what comes back shows whether it was kept.
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QColor &color) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        return image.save(path, "BMP") ? path : QString();
    };
    const auto rewriteKeepingTime = [&](const QString &name, const QColor &color) {
        const QDateTime time = QFileInfo(dir.filePath(name)).lastModified();
        const QString path = write(name, color);
        QFile file(path);
        return file.open(QIODevice::ReadWrite)
            && file.setFileTime(time, QFileDevice::FileModificationTime);
    };
    const QSize tile(20, 10);
    const qint64 limit = Pictures::tileCacheLimit();
    Pictures::clearTileCache();
    // Room for two tiles: 20 * 10 pixels of 4 bytes are 800 bytes each, 1600 in all. The third
    // tile therefore has to push one out.
    Pictures::setTileCacheLimit(2 * QImage(tile, QImage::Format_RGB32).sizeInBytes());

    const QStringList paths { write("0.bmp", Qt::red), write("1.bmp", Qt::red),
                              write("2.bmp", Qt::red) };
    QVERIFY(!paths.contains(QString()));
    // Two calls fix the order of age. Picture 0 is kept first, then 1 and 2 arrive and push it
    // out. After both rewrites to blue, picture 0 comes back blue from the file and picture 2
    // still red from memory.
    Pictures::decodeStretchedAll(paths.mid(0, 1), tile);
    Pictures::decodeStretchedAll(paths.mid(1, 2), tile);
    QVERIFY(rewriteKeepingTime("0.bmp", Qt::blue));
    QVERIFY(rewriteKeepingTime("2.bmp", Qt::blue));
    const QList<QImage> again = Pictures::decodeStretchedAll(paths, tile);
    // The oldest tile made room for newer ones and is decoded afresh; a kept one is reused.
    QCOMPARE(again.at(0).pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(again.at(2).pixelColor(5, 5), QColor(Qt::red));

    // A file really changed on disk (new time) is decoded afresh.
    QVERIFY(!write("2.bmp", Qt::green).isEmpty());
    QFile touched(paths.at(2));
    QVERIFY(touched.open(QIODevice::ReadWrite));
    // A minute ahead, so that the time differs from the kept one even when writing took less than
    // the file system's time step.
    QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                QFileDevice::FileModificationTime));
    touched.close();
    QCOMPARE(Pictures::decodeStretchedAll(paths.mid(2, 1), tile).at(0).pixelColor(5, 5),
             QColor(Qt::green));

    Pictures::setTileCacheLimit(limit);
    Pictures::clearTileCache();
}

void PhotoTest::prefetchedTilesAreKept_data()
{
    // The two rows share their steps and differ only in the time given to the rewritten file. With
    // the old time the change goes unseen and red shows; with a later one the kept tile no longer
    // matches and blue shows.
    QTest::addColumn<BmpFolder::Time>("time");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("rewritten with the old time: the kept tile")
        << BmpFolder::Time::Kept << QColor(Qt::red);
    QTest::newRow("changed on disk: decoded afresh") << BmpFolder::Time::Later << QColor(Qt::blue);
}

void PhotoTest::prefetchedTilesAreKept()
{
    QFETCH(BmpFolder::Time, time);
    QFETCH(QColor, shown);
    BmpFolder folder;
    const QSize tile(20, 10);
    Pictures::clearTileCache();
    const QStringList paths = folder.writeAll(4, Qt::red);
    QVERIFY(!paths.contains(QString()));

    Pictures::prefetchStretched(paths, tile);
    QVERIFY(Pictures::isPrefetching());
    // Polling processes events as well, which lets results posted to this thread arrive. A plain
    // sleep would not do that.
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isPrefetching(), PrefetchTimeout);
    QVERIFY(allKept(paths, tile));
    // The size is part of what identifies a tile: one pixel more in width is another tile, and
    // nobody asked for it.
    QVERIFY(noneKept(paths, QSize(21, 10)));

    for (const QString &path : paths)
        QVERIFY(folder.rewrite(path, Qt::blue, time));
    const QList<QImage> page = Pictures::decodeStretchedAll(paths, tile);
    QCOMPARE(page.size(), paths.size());
    for (const QImage &picture : page) {
        QCOMPARE(picture.size(), tile);
        QCOMPARE(picture.pixelColor(5, 5), shown);
    }
    Pictures::clearTileCache();
}

void PhotoTest::prefetchOfNothingNew()
{
    BmpFolder folder;
    const QSize tile(20, 10);
    Pictures::clearTileCache();
    const QStringList paths = folder.writeAll(3, Qt::red);
    Pictures::decodeStretchedAll(paths, tile);

    // Kept already, repeated, empty: the background only looks at the files (never the
    // caller: they may be on a share that hangs), and keeps the tiles it has.
    QList<qint64> keys;
    // A cacheKey() stays the same for copies of one image, while a newly decoded image gets
    // another even if its pixels are equal. Comparing keys below thus shows that the very same
    // tiles were kept, which the colour could not tell.
    for (const QString &path : paths)
        keys.append(Pictures::decodeStretchedAll({ path }, tile).at(0).cacheKey());
    const qint64 bytes = Pictures::tileCacheBytes();
    Pictures::prefetchStretched(paths + paths + QStringList { QString() }, tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isPrefetching(), PrefetchTimeout);
    QCOMPARE(Pictures::tileCacheBytes(), bytes);
    for (qsizetype i = 0; i < paths.size(); ++i)
        QCOMPARE(Pictures::decodeStretchedAll({ paths.at(i) }, tile).at(0).cacheKey(), keys.at(i));
    Pictures::prefetchStretched({}, tile);
    QVERIFY(!Pictures::isPrefetching());
    // These files are new, so the width of zero is the only reason why nothing starts.
    Pictures::prefetchStretched(folder.writeAll(2, Qt::red, "q"), QSize(0, 10));
    QVERIFY(!Pictures::isPrefetching());
    Pictures::clearTileCache();
}

void PhotoTest::prefetchRenewsChangedFile()
{
    BmpFolder folder;
    const QSize tile(20, 10);
    Pictures::clearTileCache();
    const QString path = folder.write("0.bmp", Qt::red);
    Pictures::decodeStretchedAll({ path }, tile);
    QVERIFY(folder.rewrite(path, Qt::blue, BmpFolder::Time::Later));
    // The later time alone makes the kept red tile invalid; asking about it is enough to notice.
    QVERIFY(!Pictures::isTileKept(path, tile));

    Pictures::prefetchStretched({ path }, tile);
    QVERIFY(Pictures::isPrefetching());
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isPrefetching(), PrefetchTimeout);
    QVERIFY(Pictures::isTileKept(path, tile));
    // The colour names the source of the final tile. Red would be the outdated tile and green a
    // fresh decoding; only blue can have been kept by the prefetch.
    QVERIFY(folder.rewrite(path, Qt::green, BmpFolder::Time::Kept));
    QCOMPARE(Pictures::decodeStretchedAll({ path }, tile).at(0).pixelColor(5, 5), QColor(Qt::blue));
    Pictures::clearTileCache();
}

void PhotoTest::prefetchSkipsUndecodableFiles()
{
    BmpFolder folder;
    const QSize tile(20, 10);
    Pictures::clearTileCache();
    const QString broken = folder.dir.filePath("broken.bmp");
    // The content begins with the BMP signature, so the file looks like a picture until its header
    // is read.
    QVERIFY(TestSupport::writeBytes(broken, "BM not a picture"));
    const QString missing = folder.dir.filePath("missing.bmp");
    const QString good = folder.write("good.bmp", Qt::red);

    // The bad files come first, so the good one is kept only if a failure does not end the
    // request.
    Pictures::prefetchStretched({ broken, missing, good }, tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isPrefetching(), PrefetchTimeout);
    QVERIFY(Pictures::isTileKept(good, tile));
    QVERIFY(!Pictures::isTileKept(broken, tile));
    QVERIFY(!Pictures::isTileKept(missing, tile));
    QVERIFY(Pictures::decodeStretchedAll({ broken }, tile).at(0).isNull());
    Pictures::clearTileCache();
}

void PhotoTest::newerPrefetchReplacesQueued()
{
    BmpFolder folder;
    const QSize tile(20, 10);
    Pictures::clearTileCache();
    const QStringList first = folder.writeAll(6, Qt::red, "a");
    const QStringList second = folder.writeAll(6, Qt::red, "b");
    Pictures::prefetchStretched(first, tile);
    // Asked before any event is processed. Only the second list is checked: some of the first may
    // have been finished before it was replaced, and both outcomes are right.
    Pictures::prefetchStretched(second, tile);
    QVERIFY(Pictures::isPrefetching());
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isPrefetching(), PrefetchTimeout);
    QVERIFY(allKept(second, tile));

    // A page shown before its prefetch is over is decoded as ever, stops the prefetch (the
    // cores are the page's) and stays kept.
    const QStringList third = folder.writeAll(4, Qt::red, "c");
    Pictures::prefetchStretched(third, tile);
    // The end has to be visible as soon as the page is returned, without processing events, hence
    // the plain check below and no wait.
    const QList<QImage> page = Pictures::decodeStretchedAll(third, tile);
    QVERIFY(!Pictures::isPrefetching());
    for (const QImage &picture : page)
        QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::red));
    // Whatever the stopped prefetch still hands over comes before this one's end.
    const QString marker = folder.write("marker.bmp", Qt::red);
    Pictures::prefetchStretched({ marker }, tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isPrefetching(), PrefetchTimeout);
    // With the old time put back, the blue files go unnoticed as long as the tiles are kept; red
    // in the last loop shows that the page's tiles outlived the stopped prefetch.
    for (const QString &path : third)
        QVERIFY(folder.rewrite(path, Qt::blue, BmpFolder::Time::Kept));
    for (const QImage &picture : Pictures::decodeStretchedAll(third, tile))
        QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::red));
    Pictures::clearTileCache();
}

void PhotoTest::stoppingPrefetch_data()
{
    QTest::addColumn<bool>("clear");
    QTest::newRow("cache cleared: nothing of it is kept") << true;
    QTest::newRow("cancelled") << false;
}

void PhotoTest::stoppingPrefetch()
{
    QFETCH(bool, clear);
    BmpFolder folder;
    const QSize tile(120, 90);
    Pictures::clearTileCache();
    // Twelve pictures of 800x600 are work enough that stopping is likely to come while some are
    // still waiting. The marker is small and has its own name, so it can be told from them.
    const QStringList paths = folder.writeAll(12, Qt::red, "p", QSize(800, 600));
    const QString marker = folder.write("marker.bmp", Qt::red);

    Pictures::prefetchStretched(paths, tile);
    QVERIFY(Pictures::isPrefetching());
    if (clear)
        Pictures::clearTileCache();
    else
        Pictures::cancelPrefetch();
    QVERIFY(!Pictures::isPrefetching());

    // The thread works in order: once the next request is over, everything of the stopped
    // one has been handed over.
    Pictures::prefetchStretched({ marker }, tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isPrefetching(), PrefetchTimeout);
    QVERIFY(Pictures::isTileKept(marker, tile));
    // Only clearing promises an empty cache. After a mere cancel, tiles finished before it may
    // stay, so nothing is claimed about them.
    if (clear)
        QVERIFY(noneKept(paths, tile));
    Pictures::clearTileCache();
}

void PhotoTest::prefetcherDestroyedWhileRunning()
{
    // As at the end of the program: the application object deletes its children.
    BmpFolder folder;
    const QSize tile(120, 90);
    Pictures::clearTileCache();
    const QStringList paths = folder.writeAll(12, Qt::red, "p", QSize(800, 600));
    Pictures::prefetchStretched(paths, tile);
    QVERIFY(Pictures::isPrefetching());
    // Found by its object name, which the program and this test have to share. It is a child of
    // the application object, and that is what ends it when the program closes.
    QObject *prefetcher = qApp->findChild<QObject *>("tilePrefetcher");
    QVERIFY(prefetcher);
    delete prefetcher;
    QVERIFY(!Pictures::isPrefetching());
    // Delivers whatever the deleted object's thread had already posted. None of it may crash or
    // add a tile, although some decoding may have been finished.
    QCoreApplication::sendPostedEvents();
    QVERIFY(noneKept(paths, tile));

    // The next request starts afresh.
    Pictures::prefetchStretched(paths.mid(0, 2), tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isPrefetching(), PrefetchTimeout);
    QVERIFY(allKept(paths.mid(0, 2), tile));
    Pictures::clearTileCache();
}

void PhotoTest::storedTileTakesThePlaceOfDecoding()
{
    StoreFolder store;
    BmpFolder folder;
    const QSize tile(20, 10);
    const QString path = folder.write("0.bmp", Qt::red);
    // The first request finds neither memory nor store filled, so it has to decode the file. This
    // tile is the reference for what is written to disk.
    const QImage decoded = Pictures::decodeStretchedAll({ path }, tile).at(0);
    QCOMPARE(decoded.pixelColor(5, 5), QColor(Qt::red));
    // Written after the page, in the background.
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), PrefetchTimeout);
    const QString entry = Pictures::storedTilePath(path, tile);
    QVERIFY(entry.startsWith(store.path() + QLatin1Char('/')));
    // Lossless: the stored tile is exactly the decoded one.
    QCOMPARE(QImage(entry), decoded);

    // What the store holds is what a page shows, with nothing kept in memory (as after a
    // restart): a stored tile of another colour shows that the picture was not decoded.
    QImage green(tile, QImage::Format_RGB32);
    green.fill(Qt::green);
    QVERIFY(green.save(entry, "PNG"));
    Pictures::clearTileCache();
    QCOMPARE(Pictures::decodeStretchedAll({ path }, tile).at(0).pixelColor(5, 5),
             QColor(Qt::green));
    // Emptying the cache stops this first request, as stoppingPrefetch() shows, and the second one
    // starts with nothing in memory. The stored green tile has to show after such an interruption
    // too.
    Pictures::prefetchStretched({ path }, QSize(20, 10));
    Pictures::clearTileCache();
    Pictures::prefetchStretched({ path }, tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isPrefetching(), PrefetchTimeout);
    QCOMPARE(Pictures::decodeStretchedAll({ path }, tile).at(0).pixelColor(5, 5),
             QColor(Qt::green));

    // The picture changed on disk: its tile has another entry and is decoded afresh.
    QVERIFY(folder.rewrite(path, Qt::blue, BmpFolder::Time::Later));
    // The modification time goes into the name of the entry. An outdated tile is therefore not
    // found, instead of being found and then rejected.
    QVERIFY(Pictures::storedTilePath(path, tile) != entry);
    Pictures::clearTileCache();
    QCOMPARE(Pictures::decodeStretchedAll({ path }, tile).at(0).pixelColor(5, 5), QColor(Qt::blue));
}

void PhotoTest::storedTileNames()
{
    StoreFolder store;
    BmpFolder folder;
    const QString path = folder.write("0.bmp", Qt::red);
    const QString entry = Pictures::storedTilePath(path, QSize(20, 10));
    // The fixed shape is what lets the store tell its own files from others in the folder;
    // fillingTrimsTilesOfPicturesGoneFirst() makes up names of the same form.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{40}\\.png$"))
                .match(QFileInfo(entry).fileName())
                .hasMatch());
    // The same picture by another way of writing its path is the same entry.
    QCOMPARE(Pictures::storedTilePath(folder.dir.path() + "/./0.bmp", QSize(20, 10)), entry);
    QVERIFY(Pictures::storedTilePath(path, QSize(21, 10)) != entry);
    QVERIFY(Pictures::storedTilePath(folder.write("1.bmp", Qt::red), QSize(20, 10)) != entry);
    // An empty answer means that no entry can exist: a missing file, a folder, a size without
    // width and, further down, no store folder. Callers have to test for it before using the path.
    QVERIFY(Pictures::storedTilePath(folder.dir.filePath("missing.bmp"), QSize(20, 10)).isEmpty());
    QVERIFY(Pictures::storedTilePath(folder.dir.path(), QSize(20, 10)).isEmpty());
    QVERIFY(Pictures::storedTilePath(path, QSize(0, 10)).isEmpty());
    Pictures::setTileStoreFolder(QString());
    QVERIFY(Pictures::storedTilePath(path, QSize(20, 10)).isEmpty());
}

// The stored tiles are green and the picture is red, so a wrongly accepted tile is noticed. The
// cut-off one keeps its beginning and may look valid until its end is missing; the one of 21x10 is
// a sound picture and can be rejected only by its size.
void PhotoTest::damagedStoredTileIsReplaced_data()
{
    const QSize tile(20, 10);
    QImage other(21, 10, QImage::Format_RGB32);
    other.fill(Qt::green);
    QImage green(tile, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QByteArray whole = pngBytes(green);
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("not a picture") << QByteArray("not a picture at all");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut off") << whole.left(whole.size() / 2);
    QTest::newRow("of another size") << pngBytes(other);
}

void PhotoTest::damagedStoredTileIsReplaced()
{
    QFETCH(QByteArray, stored);
    StoreFolder store;
    BmpFolder folder;
    const QSize tile(20, 10);
    const QString path = folder.write("0.bmp", Qt::red);
    const QImage decoded = Pictures::decodeStretched(path, tile);
    const QString entry = Pictures::storedTilePath(path, tile);
    // Nothing has created the store folder at this point, and writing the damaged entry into it
    // needs one.
    QVERIFY(QDir().mkpath(store.path()));
    QVERIFY(TestSupport::writeBytes(entry, stored));

    QCOMPARE(Pictures::decodeStretchedAll({ path }, tile).at(0), decoded);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), PrefetchTimeout);
    // The background writing has replaced the bad entry under the same name, so the next start
    // does not have to decode the picture again.
    QCOMPARE(QImage(entry), decoded);
}

void PhotoTest::unusableStoreStillDecodes_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("a file where the folder would be") << QStringLiteral("blocker");
    QTest::newRow("below a file") << QStringLiteral("blocker/tiles");
}

void PhotoTest::unusableStoreStillDecodes()
{
    QFETCH(QString, where);
    StoreFolder store;
    BmpFolder folder;
    const QSize tile(20, 10);
    const QString blocker = store.dir.filePath(QStringLiteral("blocker"));
    QVERIFY(TestSupport::writeBytes(blocker, "x"));
    // Replaces the folder set by the helper, whose destructor still puts back the one from before
    // the test. In both rows a plain file stands where a folder is needed, so creating the store
    // has to fail.
    Pictures::setTileStoreFolder(store.dir.filePath(where));
    const QStringList paths = folder.writeAll(3, Qt::red);

    const QList<QImage> page = Pictures::decodeStretchedAll(paths, tile);
    QCOMPARE(page.size(), paths.size());
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(page.at(i), Pictures::decodeStretched(paths.at(i), tile));
    Pictures::storeTilesInBackground(paths, tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), PrefetchTimeout);
    // With the memory emptied and no usable store, the second page can come only from the pictures
    // themselves.
    Pictures::clearTileCache();
    QCOMPARE(Pictures::decodeStretchedAll(paths, tile), page);
    // A store that fails must leave things as they are: the file in its way keeps its content, and
    // nothing new appears beside it.
    QCOMPARE(TestSupport::readBytes(blocker), QByteArray("x"));
    QCOMPARE(QDir(store.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList { "blocker" });
}

void PhotoTest::backgroundFillingStoresEveryPicture()
{
    StoreFolder store;
    BmpFolder folder;
    const QSize tile(20, 10);
    const QStringList paths = folder.writeAll(5, Qt::red);
    const QString broken = folder.dir.filePath("broken.bmp");
    QVERIFY(TestSupport::writeBytes(broken, "BM not a picture"));
    const QString missing = folder.dir.filePath("missing.bmp");

    Pictures::storeTilesInBackground(paths + QStringList { broken, missing }, tile);
    QVERIFY(Pictures::isStoringTiles());
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), PrefetchTimeout);
    for (const QString &path : paths)
        QCOMPARE(QImage(Pictures::storedTilePath(path, tile)),
                 Pictures::decodeStretched(path, tile));
    QVERIFY(!QFileInfo::exists(Pictures::storedTilePath(broken, tile)));
    // Five files for five good pictures: the broken and the missing one leave no entry, and no
    // half-written file stays behind.
    QCOMPARE(QDir(store.path()).entryList(QDir::Files).size(), paths.size());
    // Stored, not kept in memory.
    QVERIFY(noneKept(paths, tile));

    // A newer request replaces one still running; a request of nothing stops it.
    const QStringList big = folder.writeAll(12, Qt::red, "b", QSize(800, 600));
    const QStringList next = folder.writeAll(2, Qt::red, "n");
    Pictures::storeTilesInBackground(big, tile);
    Pictures::storeTilesInBackground(next, tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), PrefetchTimeout);
    for (const QString &path : next)
        QVERIFY(QFileInfo::exists(Pictures::storedTilePath(path, tile)));
    // The other tile size matters: entries of the big pictures may exist already at the first
    // size, while at 30x10 there is still work to be stopped.
    Pictures::storeTilesInBackground(big, QSize(30, 10));
    QVERIFY(Pictures::isStoringTiles());
    Pictures::storeTilesInBackground({}, tile);
    QVERIFY(!Pictures::isStoringTiles());
}

void PhotoTest::fillingTrimsTilesOfPicturesGoneFirst()
{
    StoreFolder store;
    BmpFolder folder;
    const QSize tile(20, 10);
    const QStringList paths = folder.writeAll(4, Qt::red);
    Pictures::storeTilesInBackground(paths, tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), PrefetchTimeout);
    qint64 current = 0;
    // The sum of the four entries' real sizes, from which the limits below are worked out. PNG
    // sizes depend on the encoder, so fixed numbers would not do.
    for (const QString &path : paths)
        current += QFileInfo(Pictures::storedTilePath(path, tile)).size();

    // One of the list's tiles written three days ago, the tiles of pictures gone an hour ago
    // and two days ago, what crashed writings left, and a file not of the store.
    const QDateTime now = QDateTime::currentDateTime();
    const QString used = Pictures::storedTilePath(paths.at(1), tile);
    QVERIFY(setModified(used, now.addDays(-3)));
    const QString dir = store.path() + QLatin1Char('/');
    const QString hourOld = dir + QString(40, QLatin1Char('a')) + ".png";
    const QString daysOld = dir + QString(40, QLatin1Char('b')) + ".png";
    // A leftover carries extra characters behind the .png of an entry. Age decides its fate: one
    // two hours old is removed, while a fresh one may belong to a writing still under way and
    // stays.
    const QString oldLeftover = dir + QString(40, QLatin1Char('c')) + ".png.Ab12Cd";
    const QString newLeftover = dir + QString(40, QLatin1Char('d')) + ".png.Ef34Gh";
    const QString foreign = dir + "notes.txt";
    // 100 bytes each. The two made-up entries bring the store to current + 200; with only one of
    // them it would still be current + 100, over the limit of current + 50, so both have to go.
    for (const QString &file : { hourOld, daysOld, oldLeftover, newLeftover, foreign })
        QVERIFY(TestSupport::writeBytes(file, QByteArray(100, 'x')));
    QVERIFY(setModified(hourOld, now.addSecs(-3600)));
    QVERIFY(setModified(daysOld, now.addDays(-2)));
    QVERIFY(setModified(oldLeftover, now.addSecs(-2 * 3600)));
    QVERIFY(setModified(foreign, now.addDays(-30)));

    // Room for the list's tiles and a little more, not for one more entry: the oldest tile
    // stays, being the list's.
    Pictures::setTileStoreLimit(current + 50);
    Pictures::storeTilesInBackground(paths, tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), PrefetchTimeout);
    for (const QString &path : paths)
        QVERIFY2(QFileInfo::exists(Pictures::storedTilePath(path, tile)), qPrintable(path));
    QVERIFY(QFileInfo::exists(used));
    QVERIFY(!QFileInfo::exists(hourOld));
    QVERIFY(!QFileInfo::exists(daysOld));
    QVERIFY(!QFileInfo::exists(oldLeftover));
    QVERIFY(QFileInfo::exists(newLeftover));
    QVERIFY(QFileInfo::exists(foreign));

    // A list bigger than the store: stored as far as it fits, and nothing is written again
    // by the next filling.
    QVERIFY(QDir(store.path()).removeRecursively());
    const qint64 entrySize = current / paths.size();
    // The four pictures are equal in size and colour, so their entries are taken to be equal in
    // size. Two fit exactly and a third would exceed the limit; the list's order decides which
    // two.
    Pictures::setTileStoreLimit(2 * entrySize);
    Pictures::storeTilesInBackground(paths, tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), PrefetchTimeout);
    const QList<bool> fitting { true, true, false, false };
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(QFileInfo::exists(Pictures::storedTilePath(paths.at(i), tile)), fitting.at(i));
    const QString first = Pictures::storedTilePath(paths.at(0), tile);
    // The changed time is a mark: writing the entry again would give it the present time. If the
    // fillings kept replacing what does not fit, each one would do all the work anew.
    QVERIFY(setModified(first, now.addDays(-1)));
    Pictures::storeTilesInBackground(paths, tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), PrefetchTimeout);
    QCOMPARE(QFileInfo(first).lastModified(), now.addDays(-1));
    QCOMPARE(QDir(store.path()).entryList(QDir::Files).size(), 2);

    // With no room at all the store is emptied of its entries, and the pictures are
    // decoded as ever.
    Pictures::setTileStoreLimit(0);
    Pictures::storeTilesInBackground(paths.mid(0, 1), tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), PrefetchTimeout);
    QVERIFY(!QFileInfo::exists(Pictures::storedTilePath(paths.at(0), tile)));
    QCOMPARE(Pictures::decodeStretchedAll(paths.mid(0, 1), tile).at(0).pixelColor(5, 5),
             QColor(Qt::red));
}

void PhotoTest::fillingRunsAtIdlePriority()
{
#ifndef Q_OS_LINUX
    QSKIP("The scheduling class is read from /proc");
#else
    StoreFolder store;
    BmpFolder folder;
    const auto normal = atIdlePriority();
    // Polled because the thread starts some time after this call. Until then schedulingPolicyOf()
    // gives -1, which does not match.
    Pictures::storeTilesInBackground(folder.writeAll(2, Qt::red), QSize(20, 10));
    // SCHED_IDLE: the thread only gets a core nothing else wants.
    QTRY_COMPARE_WITH_TIMEOUT(schedulingPolicyOf(QStringLiteral("tileStoreFiller")), 5,
                              PrefetchTimeout);
#endif
}

void PhotoTest::sharedThreadsStartedByFillingStayNormal()
{
#ifndef Q_OS_LINUX
    QSKIP("The scheduling class is read from /proc");
#else
    // Qt's shared threads (here busy with the smooth scaling of big BMPs) must not be of the
    // idle class, whoever started them: the user-interface thread's image work runs on them
    // too. Run alone, this test has the filling start them.
    StoreFolder store;
    BmpFolder folder;
    const auto normal = atIdlePriority();
    // Large sources and a large target make the scaling heavy enough for Qt to split it among its
    // shared threads. The small pictures of the other tests would not.
    Pictures::storeTilesInBackground(folder.writeAll(3, Qt::red, "p", QSize(2000, 1500)),
                                     QSize(944, 500));
    // The idle class may not finish on a loaded machine: its first scaling is enough.
    QTRY_VERIFY_WITH_TIMEOUT(
        !Pictures::isStoringTiles()
            || !schedulingPoliciesOf(QStringLiteral("Thread (pooled)")).isEmpty(),
        PrefetchTimeout);
    // Read again after the wait, as the filling may have ended without a shared thread. Then there
    // is nothing to judge and the test is skipped, not passed.
    const QList<int> policies = schedulingPoliciesOf(QStringLiteral("Thread (pooled)"));
    if (policies.isEmpty())
        QSKIP("Qt did not use its shared threads for this scaling");
    for (int policy : policies)
        QVERIFY2(policy != 5, "a shared thread is of the idle class");
#endif
}

void PhotoTest::fillerDestroyedWhileRunning()
{
    // As at the end of the program: the application object deletes its children.
    StoreFolder store;
    BmpFolder folder;
    const QSize tile(120, 90);
    const QStringList paths = folder.writeAll(12, Qt::red, "p", QSize(800, 600));
    Pictures::storeTilesInBackground(paths, tile);
    QVERIFY(Pictures::isStoringTiles());
    // Like the prefetcher, the filler is a child of the application object and is found by name.
    // Deleting it has to end the request at once, without waiting for events.
    QObject *filler = qApp->findChild<QObject *>("tileStoreFiller");
    QVERIFY(filler);
    delete filler;
    QVERIFY(!Pictures::isStoringTiles());
    QCoreApplication::sendPostedEvents();

    // The next request starts afresh.
    Pictures::storeTilesInBackground(paths.mid(0, 2), tile);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), PrefetchTimeout);
    for (const QString &path : paths.mid(0, 2))
        QVERIFY(QFileInfo::exists(Pictures::storedTilePath(path, tile)));
}

void PhotoTest::styleNumbersAndNames()
{
    QSet<QString> names;
    for (int style = 1; style <= PicShow::StyleCount; ++style) {
        const QString name = PicShow::styleName(style);
        QVERIFY2(!name.isEmpty(), qPrintable(QString::number(style)));
        names.insert(name);
    }
    // A set drops repeats, so equal counts mean that no two styles share a name. Numbers start at
    // 1, and 0 has no name.
    QCOMPARE(names.size(), PicShow::StyleCount);
    QCOMPARE(PicShow::StyleCount, StripOrder::TransitionCount);
    // Fixed pairs hold the numbering in place. Exchanging two styles would leave the names unique
    // and complete, and only these lines would notice.
    QCOMPARE(PicShow::styleName(14), "Unroll from left");
    QCOMPARE(PicShow::styleName(15), "Unroll from right");
    QCOMPARE(PicShow::styleName(20), "Slide in from bottom");
    QCOMPARE(PicShow::styleName(21), "Slide in from top");
    QCOMPARE(PicShow::styleName(52), "Expand out from centre");
    QCOMPARE(PicShow::styleName(130), "Push left");
    QVERIFY(PicShow::styleName(0).isEmpty());
    // Lies past the last style: if StyleCount reached 177, the loop above would already have
    // demanded a name for it.
    QVERIFY(PicShow::styleName(177).isEmpty());
}

void PhotoTest::everyStyleStartsAtOldAndEndsAtNew()
{
    const QSize size(160, 120);
    const QImage from = fromPicture(size);
    const QImage to = toPicture(size);
    for (int style = 1; style <= PicShow::StyleCount; ++style) {
        // Kept in a variable because the checks take a plain character pointer, which has to stay
        // valid through them.
        const QByteArray name = PicShow::styleName(style).toUtf8();
        // The ends must be exact to the pixel, or the view would jump when an effect begins or
        // when it gives way to the picture itself. Halfway the frame must equal neither, which
        // catches an effect that does nothing or finishes early.
        QVERIFY2(PicShow::renderTransition(style, from, to, 1.0) == to, name);
        QVERIFY2(PicShow::renderTransition(style, from, to, 0.0) == from, name);
        const QImage middle = PicShow::renderTransition(style, from, to, 0.5);
        QVERIFY2(middle != from && middle != to, name);
    }
}

void PhotoTest::everyStyleOnExtremeSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("one pixel") << QSize(1, 1);
    QTest::newRow("one pixel high") << QSize(600, 1);
    QTest::newRow("one pixel wide") << QSize(1, 600);
    QTest::newRow("two by three") << QSize(2, 3);
    QTest::newRow("very wide strip") << QSize(4000, 7);
}

void PhotoTest::everyStyleOnExtremeSizes()
{
    // A tiny or oddly shaped picture (an icon, a scanned strip) goes through every frame of
    // every effect without a crash. The view shows the picture itself once the effect ends.
    QFETCH(QSize, size);
    const QImage from = fromPicture(size);
    const QImage to = toPicture(size);
    for (int style = 1; style <= PicShow::StyleCount; ++style) {
        const QByteArray name = PicShow::styleName(style).toUtf8();
        // Steps of 6 per cent give 0, 6 and so on up to 96, the 17 values that a strip's
        // transition passes through before its end.
        for (int percent = 0; percent <= 100; percent += 6)
            QVERIFY2(PicShow::renderTransition(style, from, to, percent / 100.0).size() == size,
                     name);
    }
}

void PhotoTest::everyStyleIsDistinct()
{
    const QSize size(160, 120);
    const QImage from = fromPicture(size);
    const QImage to = toPicture(size);
    QHash<QByteArray, int> seen;
    for (int style = 1; style <= PicShow::StyleCount; ++style) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // Two effects may look alike at one moment, such as when both have uncovered half the
        // picture. Only styles with the same frames at all three moments count as equal.
        for (qreal t : { 0.3, 0.55, 0.8 }) {
            const QImage f = PicShow::renderTransition(style, from, to, t);
            // The frame's raw bytes go in, including any padding at the ends of rows. At 32 bits a
            // pixel there is none, so equal pictures give equal hashes.
            hash.addData(
                QByteArrayView(reinterpret_cast<const char *>(f.constBits()), f.sizeInBytes()));
        }
        const QByteArray key = hash.result();
        QVERIFY2(
            !seen.contains(key),
            qPrintable(QStringLiteral("%1 looks like %2")
                           .arg(PicShow::styleName(style), PicShow::styleName(seen.value(key)))));
        seen.insert(key, style);
    }
}

void PhotoTest::framesPerTransition_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("frames");
    // The number of frames is 100 / step rounded up. Sixteen steps of 6 reach 96, and the
    // seventeenth ends at 100, not at 102.
    QTest::newRow("strip: 6 per cent") << 6 << 17;
    QTest::newRow("viewer: 4 per cent") << 4 << 25;
    QTest::newRow("whole at once") << 100 << 1;
}

void PhotoTest::framesPerTransition()
{
    QFETCH(int, step);
    QFETCH(int, frames);
    PicShow view;
    view.resize(40, 30);
    view.setTransitionStep(step);
    view.setPicture(toPicture(QSize(40, 30)));
    QSignalSpy finished(&view, &PicShow::transitionFinished);
    QVERIFY(view.execute());
    // All frames but the last, so with one frame the loop does not run. Nothing here lets the
    // event loop run; the view moves on only through these calls, and each adds exactly one step.
    for (int i = 1; i < frames; ++i) {
        view.advanceFrame();
        QVERIFY(view.isBusy());
        QCOMPARE(view.progress(), i * step);
    }
    view.advanceFrame();
    QVERIFY(!view.isBusy());
    QCOMPARE(view.progress(), 100);
    QCOMPARE(finished.count(), 1);
}

void PhotoTest::transitionRequestedWhileRunningIsNotStarted()
{
    PicShow view;
    view.resize(40, 30);
    const QImage first = toPicture(QSize(40, 30));
    const QImage second = fromPicture(QSize(40, 30));
    view.setPicture(first);
    view.setStyle(52);
    QVERIFY(view.execute());
    view.advanceFrame();
    const int progress = view.progress();

    // The new picture and style are accepted while the old transition runs, but they only wait.
    // The refused execute() must not change the progress or exchange the target halfway.
    view.setPicture(second);
    view.setStyle(130);
    QVERIFY(!view.execute());
    QVERIFY(view.isBusy());
    QCOMPARE(view.progress(), progress);
    QCOMPARE(view.shownPicture(), first);
    view.finishTransition();
    QCOMPARE(view.shownPicture(), first);
    QCOMPARE(frame(view), first);

    // Once it has finished, the next request runs.
    QVERIFY(view.execute());
    view.finishTransition();
    QCOMPARE(frame(view), second);
}

void PhotoTest::finishTransitionAtOnce()
{
    PicShow view;
    view.resize(40, 30);
    view.setPicture(toPicture(QSize(40, 30)));
    QSignalSpy finished(&view, &PicShow::transitionFinished);
    QVERIFY(view.execute());
    QVERIFY(view.isBusy());
    view.finishTransition();
    QVERIFY(!view.isBusy());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(frame(view), toPicture(QSize(40, 30)));
    // Nothing running: nothing more happens.
    view.finishTransition();
    QCOMPARE(finished.count(), 1);
}

QImage PhotoTest::frame(PicShow &view)
{
    // Grabbing draws the widget without showing it on the screen. The conversion gives the same
    // format as fromPicture() and toPicture(), without which equal pixels would still compare as
    // different images.
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The view is 200x200. Fit takes the smaller factor: 50x25 grows four times to 200x100 and is
// centred at (200 - 100) / 2 = 50 from the top; 400x800 shrinks to 100x200. Shrink leaves 50x20
// alone and centres it at 75 and 90. TopLeft does not scale and cuts off what reaches past the
// edge.
void PhotoTest::placement_data()
{
    QTest::addColumn<int>("placement");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("expected");
    const int topLeft = int(PicShow::Placement::TopLeft);
    const int fit = int(PicShow::Placement::Fit);
    const int shrink = int(PicShow::Placement::Shrink);
    QTest::newRow("strip: own size at the corner")
        << topLeft << QSize(60, 40) << QRect(0, 0, 60, 40);
    QTest::newRow("strip: larger picture is cut")
        << topLeft << QSize(300, 100) << QRect(0, 0, 200, 100);
    QTest::newRow("enlarged: small picture grows")
        << fit << QSize(50, 25) << QRect(0, 50, 200, 100);
    QTest::newRow("enlarged: large picture shrinks")
        << fit << QSize(400, 800) << QRect(50, 0, 100, 200);
    QTest::newRow("viewer: small picture keeps its size")
        << shrink << QSize(50, 20) << QRect(75, 90, 50, 20);
    QTest::newRow("viewer: large picture shrinks")
        << shrink << QSize(800, 400) << QRect(0, 50, 200, 100);
}

void PhotoTest::placement()
{
    QFETCH(int, placement);
    QFETCH(QSize, picture);
    QFETCH(QRect, expected);
    PicShow view;
    view.resize(200, 200);
    view.setBackgroundColor(Qt::black);
    view.setPlacement(PicShow::Placement(placement));
    QImage white(picture, QImage::Format_RGB32);
    white.fill(Qt::white);
    view.setPicture(white);
    QVERIFY(view.execute());
    view.finishTransition();
    const QImage f = frame(view);
    QRect found;
    for (int y = 0; y < f.height(); ++y) {
        for (int x = 0; x < f.width(); ++x) {
            // The union with a single pixel grows the rectangle to the box around everything
            // bright, starting from a null one that adds nothing. A white picture on black makes
            // this box the picture's place; the limit in the middle settles edge pixels blended by
            // scaling.
            if (qRed(f.pixel(x, y)) > 128)
                found |= QRect(x, y, 1, 1);
        }
    }
    QCOMPARE(found, expected);
}

void PhotoTest::loadFailureKeepsPicture()
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.png");
    QVERIFY(halves(QSize(40, 30)).save(good));
    touch(dir.filePath("bad.png"));
    PicShow view;
    QVERIFY(view.loadFromFile(good));
    const QImage loaded = view.picture();
    // The empty file cannot be decoded, and the view reports that with false before giving up what
    // it has. The comparison would fail if the picture were cleared first.
    QVERIFY(!view.loadFromFile(dir.filePath("bad.png")));
    QCOMPARE(view.picture(), loaded);
}

void PhotoTest::doubleClick()
{
    PicShow view;
    view.resize(100, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy spy(&view, &PicShow::doubleClicked);
    // The double click reaches the widget as a run of presses and releases, and the signal has to
    // come once for all of them.
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(spy.count(), 1);
}

// The rows bound the rule from both sides: 40 pixels are too few and 150 are enough; 150 against
// 60 has a clear direction, 120 against 110 has none. Directions are flags, which leaves 0 free to
// mean no swipe.
void PhotoTest::mouseSwipe_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<int>("direction"); // 0: none
    using D = SwipeRecognizer::Direction;
    QTest::newRow("left") << QPoint(-200, 0) << int(D::Left);
    QTest::newRow("right") << QPoint(200, 10) << int(D::Right);
    QTest::newRow("up") << QPoint(5, -150) << int(D::Up);
    QTest::newRow("down") << QPoint(-20, 150) << int(D::Down);
    QTest::newRow("slanted but mostly left") << QPoint(-150, 60) << int(D::Left);
    QTest::newRow("too short") << QPoint(-40, 0) << 0;
    QTest::newRow("diagonal") << QPoint(-120, -110) << 0;
    QTest::newRow("a tap") << QPoint(0, 0) << 0;
}

void PhotoTest::mouseSwipe()
{
    QFETCH(QPoint, move);
    QFETCH(int, direction);
    QWidget window;
    window.resize(500, 500);
    auto *child = new QWidget(&window); // a child that leaves the mouse alone
    child->setGeometry(100, 100, 300, 300);
    SwipeRecognizer recognizer;
    using D = SwipeRecognizer::Direction;
    recognizer.watch(&window, D::Left | D::Right | D::Up | D::Down);
    QSignalSpy spy(&recognizer, &SwipeRecognizer::swiped);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Positions are relative to the child, which ignores the mouse, so the events pass on to the
    // watched window. Some moves end outside the child, as with 150 - 200 = -50, and the swipe
    // must still count.
    const QPoint start(150, 250);
    QTest::mousePress(child, Qt::LeftButton, {}, start);
    QTest::mouseMove(child, start + move / 2);
    QTest::mouseRelease(child, Qt::LeftButton, {}, start + move);
    if (direction == 0) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(int(spy.at(0).at(0).value<D>()), direction);
    // The signal names the watched window, not the child under the finger.
    QCOMPARE(spy.at(0).at(1).value<QWidget *>(), &window);
}

void PhotoTest::swipeLimitedToDirections()
{
    QWidget window;
    window.resize(400, 400);
    SwipeRecognizer recognizer;
    using D = SwipeRecognizer::Direction;
    recognizer.watch(&window, D::Left | D::Right);
    QSignalSpy spy(&recognizer, &SwipeRecognizer::swiped);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A long upward drag, refused only because the window was watched for left and right. The
    // sideways one after it shows that the refused attempt leaves nothing behind.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(200, 300));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(200, 100));
    QCOMPARE(spy.count(), 0);
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(100, 200));
    QCOMPARE(spy.count(), 1);
    // Another button does not drag.
    QTest::mousePress(&window, Qt::RightButton, {}, QPoint(300, 200));
    QTest::mouseRelease(&window, Qt::RightButton, {}, QPoint(100, 200));
    QCOMPARE(spy.count(), 1);
}

void PhotoTest::swipeBelongsToInnermostWatched()
{
    QWidget window;
    window.resize(500, 500);
    auto *panel = new QWidget(&window);
    panel->setGeometry(50, 50, 400, 400);
    SwipeRecognizer recognizer;
    using D = SwipeRecognizer::Direction;
    recognizer.watch(&window, D::Left | D::Right | D::Up | D::Down);
    recognizer.watch(panel, D::Left | D::Right);
    QSignalSpy spy(&recognizer, &SwipeRecognizer::swiped);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The press passes from the panel to the window: one swipe, the panel's.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(100, 200));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).value<QWidget *>(), panel);
    // The panel knows no upward swipe.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(200, 300));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(200, 100));
    QCOMPARE(spy.count(), 1);
    // Outside the panel the window's swipes count.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(20, 400));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(20, 200));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<D>(), D::Up);
}

void PhotoTest::touchSwipe_data()
{
    QTest::addColumn<bool>("widgetTakesTouch");
    QTest::newRow("touch turned into mouse events") << false;
    QTest::newRow("touch events") << true;
}

void PhotoTest::touchSwipe()
{
    QFETCH(bool, widgetTakesTouch);
    QWidget window;
    window.resize(400, 400);
    // Without this attribute Qt turns the touch of one finger into mouse events, which is the
    // first row. Both ways must give one swipe, not two and not none.
    window.setAttribute(Qt::WA_AcceptTouchEvents, widgetTakesTouch);
    SwipeRecognizer recognizer;
    using D = SwipeRecognizer::Direction;
    recognizer.watch(&window, D::Left | D::Right | D::Up | D::Down);
    QSignalSpy spy(&recognizer, &SwipeRecognizer::swiped);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Static, so that both rows of the table share one device and do not register a second with
    // the application.
    static QPointingDevice *screen =
        QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    // Each statement sends one event: the temporary sequence is delivered when it is destroyed at
    // the end of the line.
    QTest::touchEvent(&window, screen).press(0, QPoint(300, 200));
    QTest::touchEvent(&window, screen).move(0, QPoint(200, 205));
    QTest::touchEvent(&window, screen).release(0, QPoint(100, 210));
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<D>(), D::Left);

    // The two-finger part makes sense only with real touch events, since the mouse events made
    // from touch follow a single point.
    if (!widgetTakesTouch)
        return;
    // Two fingers are not a one-finger swipe.
    QTest::touchEvent(&window, screen).press(0, QPoint(300, 100)).press(1, QPoint(300, 300));
    QTest::touchEvent(&window, screen).move(0, QPoint(200, 100)).move(1, QPoint(200, 300));
    QTest::touchEvent(&window, screen).release(0, QPoint(100, 100)).release(1, QPoint(100, 300));
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
}

// The widgets need a full application object, and the prefetcher and the filler are looked up
// among its children, so a main function without a user interface would not do here.
QTEST_MAIN(PhotoTest)
#include "tst_photo.moc"
