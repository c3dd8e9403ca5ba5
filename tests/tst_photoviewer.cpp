/*
 * Drives the program's main window and photo viewer through Qt Test, against a temporary photo
 * folder filled with small coloured pictures. A test writes files, has the windows created by
 * start(), triggers timer slots, gestures, clicks or mouse events, waits until background work
 * reports that it has ended, and then compares indices, captions, geometry and pixels. Dialogs,
 * idle time and random numbers come from test doubles installed before each test, so message
 * boxes, timeouts and picks can be scripted. Files usually have to be in place before start(),
 * because the strip's list is read at start-up, while changes to the runtime settings belong after
 * it, because start() resets them. The strip's slide timer is stopped there, and its ticks are
 * called by hand.
 */
#include "Unit1.h"
#include "Unit5.h"
#include "components/backgroundworker_p.h"
#include "components/dialogs.h"
#include "components/phototile.h"
#include "components/picshow.h"
#include "components/scrollingtext.h"
#include "components/themes.h"
#include "model/filereader.h"
#include "model/idle.h"
#include "model/photolist.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "testsupport.h"
#include "windows.h"

#include <algorithm>

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

using namespace TestSupport;

namespace {

// A small picture of one colour per number, so that tiles and views can be told apart.
void writePicture(const QString &path, int number, const QSize &size = QSize(64, 48))
{
    // QImage::save picks the format from the file's ending, so the same helper writes PNG, JPEG
    // and BMP files. A failing QVERIFY marks the test as failed but returns from this helper only;
    // the calling test carries on to its next line.
    QImage image(size, QImage::Format_RGB32);
    // Numbers below 360 get different hues because 37 and 360 share no factor: 1 gives 37, 2 gives
    // 74, 16 gives 592 % 360 = 232 and 99 gives 3663 % 360 = 63. Tests rely on this when they
    // compare pictures to tell photos apart.
    image.fill(QColor::fromHsv((number * 37) % 360, 200, 220));
    QVERIFY(image.save(path));
}

using Swipe = SwipeRecognizer::Direction;

// The bounding box of the pixels of picture near colour (empty: none).
QRect areaOf(const QImage &picture, const QColor &colour)
{
    // Starts as a null rectangle, which a union leaves out, so the first matching pixel sets the
    // box and later ones widen it. The lines are read as QRgb values, so the picture has to be in
    // a format of 32 bits per pixel.
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = line[x];
            // The three channel differences are added up. For the colour (230, 20, 20), a pixel of
            // (225, 30, 28) differs by 5 + 10 + 8 = 23 and counts, while one more step in a
            // channel would rule it out. The margin absorbs small rounding from scaling and
            // painting.
            if (qAbs(qRed(p) - colour.red()) + qAbs(qGreen(p) - colour.green())
                    + qAbs(qBlue(p) - colour.blue())
                < 24)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The widget's window as it shows, in the window's own pixels.
QImage grabWindow(QWidget *window)
{
    // The conversion gives areaOf the 32-bit pixels it reads, whatever format the grabbed pixmap
    // has.
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// One advance of the strip, waiting (at most five seconds) for its picture, which is
// decoded in the background and handed over as an event.
[[nodiscard]] bool advanceStrip()
{
    // The tick is called directly. When it picks nothing, as with a single picture in the folder,
    // isLoading() is false straight away and the result is true, so true means that nothing is
    // pending and not that a picture has been shown.
    Form1->Timer1Timer();
    QTimer bound;
    bound.setSingleShot(true);
    // The timer does more than measure the time: WaitForMoreEvents sleeps until an event comes,
    // and the timeout is the event that wakes the loop when no picture ever arrives.
    bound.start(5000);
    while (Form1->photoStrip()->isLoading() && bound.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !Form1->photoStrip()->isLoading();
}

// A tile store of the test's own, with nothing kept in memory; the store as it was comes back
// afterwards.
struct StoreFolder
{
    // Member initialisers run before the constructor's body, so this holds the folder as it was
    // before setTileStoreFolder replaces it.
    const QString previous = Pictures::tileStoreFolder();
    explicit StoreFolder(const QString &folder)
    {
        Pictures::setTileStoreFolder(folder);
        Pictures::clearTileCache();
    }
    // Both background jobs are cancelled first, then the writer gets up to ten seconds to end, and
    // only then does the folder change. Switching earlier could leave a writer at work on a store
    // that the test has already given up. A destructor cannot report through QVERIFY, hence the
    // warning.
    ~StoreFolder()
    {
        Pictures::cancelPrefetch();
        Pictures::cancelStoringTiles();
        if (!QTest::qWaitFor([] { return !Pictures::isStoringTiles(); }, 10000))
            qWarning("The tile store was still being written");
        Pictures::setTileStoreFolder(previous);
        Pictures::clearTileCache();
    }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before and
// cleanup() after each of them. A slot ending in _data supplies the rows for its namesake, and
// every row gets its own init() and cleanup(), so rows share no folder, windows or scripted draws.
class PhotoViewerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The main screen's strip.
    void startUpListAndEmptyStrip();
    void singlePictureNeverAdvancesButSwipeShowsIt();
    void twoPicturesFirstAdvanceShowsTheFirstThenAlternate();
    void advanceCyclesTransitions();
    void advanceDecodesInBackground();
    void stoppedAdvanceShowsNothing_data();
    void stoppedAdvanceShowsNothing();
    void stripDecodesAtMostScreenSize();
    void unreadablePictureRebuildsTheList();
    void vanishedFolderOnAdvance();
    void slideIntervalZeroStopsAfterNextPicture();
    void swipes_data();
    void swipes();
    void swipeOnEmptyList();
    void swipeWithVanishedFolder_data();
    void swipeWithVanishedFolder();
    void swipeUnreadablePicture();
    void dragsOnWindowAndPanel2();
    void stripPictureStaysInsideTheStrip_data();
    void stripPictureStaysInsideTheStrip();
    void swipeAnywhereOnTheStrip_data();
    void swipeAnywhereOnTheStrip();
    void leavingEnlargedViewRestoresStacking();
    void enlargedViewByDoubleTap();
    void doubleTapWhileDecodingNamesTheNewPicture();
    void photoButtonWithoutFolder();
    void photoButtonAfterViewer();
    void photoButtonEmptyList();
    void photoButtonFolderGoneDuringViewer();
    void longRunKeepsObjectCount();

    // The photo viewer.
    void viewerGeometry();
    void glyphsStandOutInEveryTheme();
    void fivePicturesFillTilesCyclically();
    void fortyPicturesPaging();
    void swipesPageTheTiles();
    void viewerListsOnlyPictures();
    void emptyFolderShowsEmptyTiles();
    void undecodablePictureIsMarked();
    void enlargeTile();
    void swipesInEnlargedView();
    void leaveEnlargedView();
    void vanishedPhotoWhenSwiping();
    void vanishedPhotoWhenEnlarging();
    void doubleTapAfterFolderHasGone();
    void folderGoneWhileEnlarged();
    void idleRules();
    void folderGoneWhenPaging();
    void listingFailsAtOpening();
    void wheelMovesFourPixels();
    void closeButtonDestroysTiles();
    void repeatedOpeningsLeaveNothingBehind();
    void pageTurnFindsPrefetchedTiles_data();
    void pageTurnFindsPrefetchedTiles();
    void prefetchStoppedWithTheViewer_data();
    void prefetchStoppedWithTheViewer();
    void startUpStoresTheViewersTiles();
    void picturesCopiedInAreStored();

private:
    // Has to be called after the photos are written and before any use of Form1 or Form5; init()
    // creates no windows.
    void start();
    void makePhotos(int count);
    QString photo(const QString &name) const { return m_photo + name; }
    QList<int> tileIndices() const;
    QList<int> range(int from, int to) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends with a separator, so photo() can append a bare file name. It is also compared as it
    // stands with the directory that the main window watches.
    QString m_photo;
    // Dialogs keeps a pointer to this member from init() to cleanup(). It collects messages and
    // shown dialogs, and a test can set onModal to act while a dialog would be open.
    RecordingDialogs m_dialogs;
    // The idle time reported to the program. Changing it takes effect at the next call of the
    // viewer's timer slot, so no test has to wait for real idleness.
    quint32 m_idleMs = 0;
    // The coming random numbers, taken from the front. Once the list is empty each further draw is
    // 0.
    QList<int> m_draws;
};

// Runs once, before the first init(). If the priority cannot be set, Qt Test skips the tests,
// which would otherwise run into their time limits.
void PhotoViewerTest::initTestCase()
{
    // The program fills the tile store at the idle class, which a loaded machine starves for
    // longer than any bound here.
    QVERIFY(Pictures::Internal::setStoringPriority(QThread::NormalPriority));
}

// Prepares the surroundings but no windows: the program folder, the current directory and the
// doubles have to stand before start() creates windows that may use them. Assigning the new
// temporary folder destroys the previous test's folder object, which removes its files.
void PhotoViewerTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Platform::setProgramFolder(m_dir->path());
    QDir::setCurrent(m_dir->path());
    m_photo = m_dir->path() + QDir::separator() + "photo" + QDir::separator();
    QVERIFY(QDir().mkpath(m_photo));
    // Assigning a fresh object drops the messages, shown dialogs and onModal handler of the
    // previous test. The address stays the same, so the pointer handed to setInstance refers to
    // the clean recorder.
    m_dialogs = RecordingDialogs();
    Dialogs::setInstance(&m_dialogs);
    m_idleMs = 0;
    Idle::setMillisecondsSource([this] { return m_idleMs; });
    m_draws.clear();
    // The modulo keeps a scripted number inside the range asked for: with two pictures a draw of 1
    // stays 1, and a draw of 3 would become 1. Numbers already below n pass unchanged, so tests
    // can write the index they want.
    PhotoRandom::setSource([this](int n) {
        const int r = m_draws.isEmpty() ? 0 : m_draws.takeFirst();
        return r % n;
    });
}

void PhotoViewerTest::cleanup()
{
    // The windows go first, while the recorder and both sources are still installed, so that
    // whatever they do on closing still meets the test's doubles. The sources capture this object
    // and are withdrawn afterwards. Qt Test calls cleanup() after a failed test too, so nothing
    // leaks into the next one.
    destroyWindows();
    Dialogs::setInstance(nullptr);
    Idle::setMillisecondsSource({});
    PhotoRandom::setSource({});
}

void PhotoViewerTest::startUpStoresTheViewersTiles()
{
    // A local object, so its destructor stops the writing and restores the old store before
    // cleanup() destroys the windows and before the next init() removes the temporary folder.
    StoreFolder store(m_dir->filePath(QStringLiteral("tiles")));
    makePhotos(20);
    start();
    // The whole folder, at the viewer's tile size, in the background.
    QVERIFY(Pictures::isStoringTiles());
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), 10000);
    // The stored file is looked up by photo path and tile size together. The viewer's real tile is
    // compared with this size further down, so a changed layout fails there instead of quietly
    // checking files that the viewer would not read.
    const QSize tile(304, 216);
    QCOMPARE(Form1->photoStrip()->list().size(), 20);
    for (const QString &path : std::as_const(Form1->photoStrip()->list()))
        QVERIFY2(QFileInfo::exists(Pictures::storedTilePath(path, tile)), qPrintable(path));

    // The viewer's first page is read from the store: a stored tile of another colour shows.
    const QString marked = Form1->photoStrip()->list().at(3);
    QImage black(tile, QImage::Format_RGB32);
    black.fill(Qt::black);
    // Overwrites one stored tile with black. The source photo keeps its colour, so a black tile in
    // the viewer can only have come from the store, whereas decoding the photo again would show
    // the colour.
    QVERIFY(black.save(Pictures::storedTilePath(marked, tile), "PNG"));
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(Form5->tile(1)->size(), tile);
    const int index = Form5->ViewerPhotoList.indexOf(marked);
    QVERIFY(index >= 0 && index < TForm5::TileCount);
    // tileIndices() counts from 0 and tiles from 1, hence the added 1. The marked photo has to be
    // on the first page, index 0 to 15, for a tile to show it.
    const int n = tileIndices().indexOf(index) + 1;
    QVERIFY(n >= 1);
    QCOMPARE(Form5->tile(n)->picture().pixelColor(5, 5), QColor(Qt::black));
    // Looks at the neighbouring tile, with tile 16 wrapping round to tile 1. Twenty photos fill
    // sixteen tiles without a repeat, so the neighbour shows another photo and must not be black.
    QVERIFY(Form5->tile(n % TForm5::TileCount + 1)->picture().pixelColor(5, 5)
            != QColor(Qt::black));
    Form5->SpeedButton3Click();
}

// Follows a picture from its arrival in the watched folder to its stored tile. The change starts a
// single-shot timer, the timer's slot lists the folder in the background, and the storing follows
// the listing.
void PhotoViewerTest::picturesCopiedInAreStored()
{
    StoreFolder store(m_dir->filePath(QStringLiteral("tiles")));
    const QSize tile(304, 216);
    makePhotos(3);
    start();
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isStoringTiles(), 10000);
    QCOMPARE(Form1->PhotoFolderWatcher->directories(), QStringList { m_photo });

    // Once the copying has been quiet, the new pictures are stored; the strip's list stays.
    const QString added = photo(QStringLiteral("new.png"));
    writePicture(added, 7);
    QTRY_VERIFY_WITH_TIMEOUT(Form1->PhotoStoreTimer->isActive(), 10000);
    QVERIFY(Form1->PhotoStoreTimer->isSingleShot());
    QVERIFY(!QFileInfo::exists(Pictures::storedTilePath(added, tile)));
    // The quiet period is not waited out: the timer is stopped and its slot called by hand.
    // Stopping it first prevents a second run of the slot in the middle of the checks below.
    Form1->PhotoStoreTimer->stop();
    Form1->PhotoStoreTimerTimer();
    // The folder is listed on the reader's thread, then the tiles are stored.
    QTRY_VERIFY_WITH_TIMEOUT(!Form1->isReading() && !Pictures::isStoringTiles(), 10000);
    QVERIFY(QFileInfo::exists(Pictures::storedTilePath(added, tile)));
    // The folder now holds four pictures, but the strip still has the three it was started with,
    // so a running slide show is not disturbed by the copying.
    QCOMPARE(Form1->photoStrip()->list().size(), 3);

    // The watch follows the photo folder the settings name; a missing one is not watched.
    const QString other = m_dir->filePath(QStringLiteral("other/"));
    QVERIFY(QDir().mkpath(other));
    // The setting alone moves nothing here; RebuildPhotoList is what makes the watcher follow it.
    // The new watch is set up in the background, so the comparison is retried until it holds.
    runtimeSettings().PhotoFolder = other;
    Form1->RebuildPhotoList();
    QTRY_COMPARE(Form1->PhotoFolderWatcher->directories(), QStringList { other });
    runtimeSettings().PhotoFolder = m_dir->filePath(QStringLiteral("missing/"));
    Form1->RebuildPhotoList();
    QTRY_VERIFY(Form1->PhotoFolderWatcher->directories().isEmpty());
}

// Can be called again within a test: windows that are still there are destroyed first. The
// settings go back to their defaults before createWindows(), so the windows start from known
// values and anything a test changed earlier is lost.
void PhotoViewerTest::start()
{
    destroyWindows();
    runtimeSettings() = RuntimeSettings();
    createWindows();
    // The tests drive the strip's advance themselves.
    Form1->Timer1->stop();
}

// Photo i gets colour i and a name padded to two digits, p00.png, p01.png and so on, so that
// sorting by name keeps the numeric order for up to a hundred files.
void PhotoViewerTest::makePhotos(int count)
{
    for (int i = 0; i < count; ++i)
        writePicture(photo(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'))), i);
}

// Gives one entry per tile, in tile order: the index into the viewer's photo list, -1 for a tile
// that has no photo, and -2 where the tile itself does not exist, as after closing. The -2 keeps a
// closed viewer distinct from an empty page.
QList<int> PhotoViewerTest::tileIndices() const
{
    QList<int> indices;
    for (int n = 1; n <= TForm5::TileCount; ++n)
        indices.append(Form5->tile(n) ? Form5->tile(n)->photoIndex() : -2);
    return indices;
}

// Both ends are included: range(0, 15) gives the sixteen indices of a full page, and a start above
// the end gives an empty list.
QList<int> PhotoViewerTest::range(int from, int to) const
{
    QList<int> l;
    for (int i = from; i <= to; ++i)
        l.append(i);
    return l;
}

// ---------------------------------------------------------------------------------------
// The strip

void PhotoViewerTest::startUpListAndEmptyStrip()
{
    // Each file first gets one byte, then IMG_1.JPG is overwritten with a real picture. The list
    // holds that file alone: notes.txt has another kind of ending, and the mixed-case Jpg is not
    // accepted either.
    for (const char *name : { "IMG_1.JPG", "IMG_2.Jpg", "notes.txt" })
        QVERIFY(writeBytes(photo(name), "x"));
    writePicture(photo("IMG_1.JPG"), 1);
    start();
    QCOMPARE(Form1->photoStrip()->list(), QStringList { photo("IMG_1.JPG") });
    // An index of -1 means that no picture has been chosen yet. The last random index starts at 1
    // and not at -1, so a first draw of 1 counts as a repetition; the tests that script draws have
    // to allow for that.
    QCOMPARE(Form1->photoStrip()->index(), -1);
    QCOMPARE(Form1->photoStrip()->transitionCounter(), 0);
    QCOMPARE(Form1->photoStrip()->lastRandomIndex(), 1);
    QCOMPARE(Form1->Timer1->interval(), 1000);
    QVERIFY(Form1->PicShow1->shownPicture().isNull());
    QCOMPARE(Form1->Label2->text(), "Фото");
    QCOMPARE(Form1->PicShow1->transitionStep(), 6);
    QCOMPARE(Form1->PicShow1->frameDelay(), 40);
}

// With one listed picture the ticks run but pick nothing, since there is no other picture to
// change to. A swipe has no such condition and shows the single entry.
void PhotoViewerTest::singlePictureNeverAdvancesButSwipeShowsIt()
{
    writePicture(photo("IMG_1.JPG"), 1);
    QVERIFY(writeBytes(photo("IMG_2.Jpg"), "x"));
    start();
    for (int i = 0; i < 3; ++i)
        QVERIFY(advanceStrip());
    // The counter goes up at each tick although nothing is shown, so it counts attempts and not
    // pictures.
    QCOMPARE(Form1->photoStrip()->transitionCounter(), 3);
    QVERIFY(Form1->PicShow1->shownPicture().isNull());
    QCOMPARE(Form1->Label2->text(), "Фото");
    QCOMPARE(Form1->Timer1->interval(), 1000);
    // The ticks' readings of the folder are in: a later one would start the swipes over.
    QTRY_VERIFY(!FileReader::instance().isPending<PhotoFiles::FolderPictures>(
        QStringLiteral("pictures:") + m_photo));

    Form1->FormGesture(Swipe::Left);
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QVERIFY(!Form1->PicShow1->shownPicture().isNull());
    // shortName keeps the dot before the ending, while plainName, used after the viewer closes,
    // drops it. The two kinds of caption are compared exactly.
    QCOMPARE(Form1->Label2->text(), "IMG_1.");
    QCOMPARE(Form1->photoStrip()->index(), 0);
}

// Splits one advance into its two halves. The tick changes the index and the counter at once,
// whereas picture, caption and transition wait for the decoded image to come back as an event.
void PhotoViewerTest::advanceDecodesInBackground()
{
    writePicture(photo("a.jpg"), 1, QSize(320, 200));
    writePicture(photo("b.jpg"), 2, QSize(200, 100));
    start();
    const QString caption = Form1->Label2->text();
    m_draws = { 0 };
    Form1->Timer1Timer();
    // Picked, not shown yet: the screen goes on while the picture is decoded.
    QVERIFY(Form1->photoStrip()->isLoading());
    QCOMPARE(Form1->photoStrip()->index(), 0);
    QCOMPARE(Form1->photoStrip()->transitionCounter(), 1);
    QVERIFY(Form1->PicShow1->shownPicture().isNull());
    QCOMPARE(Form1->Label2->text(), caption);
    // A tick before it arrives picks nothing new.
    m_draws = { 1 };
    Form1->Timer1Timer();
    QCOMPARE(Form1->photoStrip()->transitionCounter(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!Form1->photoStrip()->isLoading(), 5000);
    // The size identifies the picture: a.jpg is 320 x 200 and b.jpg is 200 x 100.
    QCOMPARE(Form1->PicShow1->picture().size(), QSize(320, 200));
    QVERIFY(Form1->PicShow1->isBusy());
    QCOMPARE(Form1->Label2->text(), PhotoFiles::shortName(photo("a.jpg")));
}

void PhotoViewerTest::stoppedAdvanceShowsNothing_data()
{
    QTest::addColumn<QString>("stop");
    QTest::newRow("a swipe shows its own picture") << "swipe";
    QTest::newRow("the video player opens") << "video";
    QTest::newRow("the photo button") << "photo";
}

// Starts an advance that has a.jpg on its way and then interrupts it in one of three ways. The
// late result must change neither picture nor caption. Since a.jpg is the only file of 320 x 200,
// the size alone shows whether it slipped through.
void PhotoViewerTest::stoppedAdvanceShowsNothing()
{
    QFETCH(QString, stop);
    writePicture(photo("a.jpg"), 1, QSize(320, 200));
    writePicture(photo("b.jpg"), 2, QSize(200, 100));
    writePicture(photo("c.jpg"), 3, QSize(100, 100));
    QVERIFY(QDir().mkpath(m_dir->filePath("video")));
    start();
    runtimeSettings().VideoFolder = m_dir->filePath("video/");
    Form1->photoStrip()->setIndex(1);
    m_draws = { 0 };
    bool advancingBehindViewer = false;
    if (stop == "photo") {
        // The strip advances behind the viewer until it closes.
        m_dialogs.onModal = [&](QDialog *) {
            Form1->Timer1Timer();
            advancingBehindViewer = Form1->photoStrip()->isLoading();
            return int(QDialog::Rejected);
        };
    } else {
        Form1->Timer1Timer();
        QVERIFY(Form1->photoStrip()->isLoading());
    }
    if (stop == "swipe")
        Form1->FormGesture(Swipe::Left);
    else if (stop == "video")
        Form1->Button21Click();
    else
        Form1->Button22Click();
    // The buttons first check their folder in the background, so the effect of a click is not
    // there yet when the click handler returns. Looking at the strip before this check has ended
    // would look too early.
    QTRY_VERIFY(!Form1->sectionCheckPending());
    QCOMPARE(advancingBehindViewer, stop == "photo");
    // A swipe's or the photo button's own picture comes when it is decoded.
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    const QImage shown = Form1->PicShow1->picture();
    const QString caption = Form1->Label2->text();

    // Pictures are handed back in order: once a later one is back, the stopped advance's
    // picture has arrived too, and was dropped.
    bool later = false;
    // Used as a marker in the queue. Without it the test could compare before the dropped picture
    // had even arrived, and would pass without having checked anything.
    Pictures::decodeWithinInBackground(photo("c.jpg"), QSize(100, 100), Form1,
                                       [&later](const QImage &) { later = true; });
    QTRY_VERIFY_WITH_TIMEOUT(later, 5000);
    QCOMPARE(Form1->PicShow1->picture(), shown);
    QCOMPARE(Form1->Label2->text(), caption);
    QVERIFY(Form1->PicShow1->picture().size() != QSize(320, 200));
}

// Follows the automatic pick with two photos. A draw equal to the last index is thrown away and
// repeated, so the same picture does not come twice in a row.
void PhotoViewerTest::twoPicturesFirstAdvanceShowsTheFirstThenAlternate()
{
    writePicture(photo("a.jpg"), 1, QSize(320, 200));
    writePicture(photo("b.jpg"), 2, QSize(200, 100));
    start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QStringList list = Form1->photoStrip()->list();
    QCOMPARE(list.size(), 2);

    // LastRandomIndex starts at 1: a draw of 1 is drawn again.
    m_draws = { 1, 1, 0 };
    QVERIFY(advanceStrip());
    QCOMPARE(Form1->photoStrip()->index(), 0);
    QCOMPARE(Form1->photoStrip()->lastRandomIndex(), 0);
    QCOMPARE(Form1->photoStrip()->transitionCounter(), 3);
    QCOMPARE(Form1->PicShow1->style(), 3);
    QVERIFY(Form1->PicShow1->isBusy());
    QCOMPARE(Form1->Label2->text(), PhotoFiles::shortName(list.at(0)));
    // Before the first picture the timer ticks each second; a shown picture switches it to the
    // slide interval from the settings and starts it again.
    QCOMPARE(Form1->Timer1->interval(), runtimeSettings().SlideInterval);
    QVERIFY(Form1->Timer1->isActive());
    Form1->PicShow1->finishTransition();
    // In the strip the view fills the frame's inner area, 10 px inside it.
    const QSize firstSize = Form1->PicShow1->shownPicture().size();
    QCOMPARE(Form1->PicShow1->geometry(), Form1->Panel2->geometry().adjusted(10, 10, -10, -10));

    // The last index is now 0, so both zeros are refused and 1 is taken. Three more draws bring
    // the counter from 3 to 6.
    m_draws = { 0, 0, 1 };
    QVERIFY(advanceStrip());
    QCOMPARE(Form1->photoStrip()->index(), 1);
    QCOMPARE(Form1->photoStrip()->lastRandomIndex(), 1);
    QCOMPARE(Form1->photoStrip()->transitionCounter(), 6);
    QCOMPARE(Form1->Label2->text(), PhotoFiles::shortName(list.at(1)));
    Form1->PicShow1->finishTransition();
    QVERIFY(Form1->PicShow1->shownPicture().size() != firstSize);
}

void PhotoViewerTest::advanceCyclesTransitions()
{
    makePhotos(3);
    start();
    // Near the end of the cycle: the next ticks give 174 and 175, after which the numbering starts
    // again at 1 and not at 0. The expected styles show the wrap.
    Form1->photoStrip()->setTransitionCounter(173);
    QList<int> styles;
    for (int i = 0; i < 4; ++i) {
        // Draws 0, 2, 0, 2 in turn. None equals the index before it, the starting value 1
        // included, so each tick needs a single draw and moves the counter by exactly one.
        m_draws = { i % 2 == 0 ? 0 : 2 };
        QVERIFY(advanceStrip());
        styles.append(Form1->PicShow1->style());
        Form1->PicShow1->finishTransition();
    }
    QCOMPARE(styles, (QList<int> { 174, 175, 1, 2 }));
}

// Pictures are reduced while decoding to fit 1280 x 1024 with their aspect kept. 3000 x 2000 is
// limited by its width and becomes 1280 x 853, and 500 x 2048 is limited by its height and becomes
// 250 x 1024.
void PhotoViewerTest::stripDecodesAtMostScreenSize()
{
    writePicture(photo("big.jpg"), 1, QSize(3000, 2000));
    writePicture(photo("tall.png"), 2, QSize(500, 2048));
    start();
    Form1->FormGesture(Swipe::Left);
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    Form1->PicShow1->finishTransition();
    const QSize first = Form1->PicShow1->shownPicture().size();
    Form1->FormGesture(Swipe::Left);
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    Form1->PicShow1->finishTransition();
    const QSize second = Form1->PicShow1->shownPicture().size();
    // Compared as sets, so the test does not depend on which of the two files the strip lists
    // first.
    QCOMPARE(QSet<QSize>({ first, second }), QSet<QSize>({ QSize(1280, 853), QSize(250, 1024) }));
    // Decoded for the enlarged view; the strip keeps to its frame.
    QCOMPARE(Form1->PicShow1->geometry(), Form1->Panel2->geometry().adjusted(10, 10, -10, -10));
}

void PhotoViewerTest::unreadablePictureRebuildsTheList()
{
    writePicture(photo("a.jpg"), 1);
    QVERIFY(writeBytes(photo("b.jpg"), "not a picture"));
    start();
    const int bad = Form1->photoStrip()->list().indexOf(photo("b.jpg"));
    // The starting value 1 could equal the index of the broken file, and the draw would then be
    // refused. With -1 no index counts as a repetition, so the broken file is picked at the first
    // draw.
    Form1->photoStrip()->setLastRandomIndex(-1);
    m_draws = { bad };
    Form1->setPhotoList(Form1->photoStrip()->list()
                        + QStringList { photo("c.jpg") }); // a stale entry the rebuild drops
    QVERIFY(advanceStrip());
    QCOMPARE(Form1->photoStrip()->index(), -1);
    // The list had been given a third, non-existent entry. Being back at two shows that the folder
    // was read again and not merely that the index was reset.
    QCOMPARE(Form1->photoStrip()->list().size(), 2);
    QVERIFY(Form1->PicShow1->shownPicture().isNull());
    QCOMPARE(Form1->Label2->text(), "Фото");
    QCOMPARE(Form1->Timer1->interval(), 1000);
    QVERIFY(m_dialogs.messages.isEmpty());
}

// Tells a vanished folder from a broken file: here the list is kept and the caption explains the
// failure, whereas an unreadable file in an existing folder leads to a new list and the plain
// caption. The failed pick is not remembered either, so the last random index stays 1. No message
// box interrupts the unattended screen.
void PhotoViewerTest::vanishedFolderOnAdvance()
{
    writePicture(photo("IMG_0001.jpg"), 1);
    writePicture(photo("IMG_0002.jpg"), 2);
    start();
    const QStringList list = Form1->photoStrip()->list();
    QVERIFY(QDir(m_photo).removeRecursively());
    m_draws = { 0 };
    QVERIFY(advanceStrip());
    QCOMPARE(Form1->Label2->text(),
             "Не удается загрузить фото " + PhotoFiles::plainName(list.at(0), m_photo)
                 + ", проверьте наличие доступа к каталогу с фоторгафиями");
    QCOMPARE(Form1->photoStrip()->list(), list);
    QCOMPARE(Form1->photoStrip()->lastRandomIndex(), 1);
    QVERIFY(m_dialogs.messages.isEmpty());
}

void PhotoViewerTest::slideIntervalZeroStopsAfterNextPicture()
{
    makePhotos(3);
    start();
    runtimeSettings().SlideInterval = 0;
    // start() has stopped this timer, so it is started again here; otherwise the later check that
    // it is inactive would hold without the advance having done anything.
    Form1->Timer1->start();
    m_draws = { 0 };
    QVERIFY(advanceStrip());
    QVERIFY(!Form1->PicShow1->shownPicture().isNull());
    QVERIFY(!Form1->Timer1->isActive());
    // A swipe shows a picture but does not start the advance again.
    Form1->FormGesture(Swipe::Left);
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QVERIFY(!Form1->Timer1->isActive());
}

void PhotoViewerTest::longRunKeepsObjectCount()
{
    // Hours of the strip: thousands of advances, swipes and double taps, each transition
    // finished at once, build nothing that stays behind.
    makePhotos(4);
    start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Counts the top-level widgets together with their descendants, so an object left behind
    // anywhere below a window raises the number. Objects without such a window above them are not
    // seen.
    auto objectCount = [] {
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            count += 1 + int(w->findChildren<QObject *>().size());
        return count;
    };
    auto run = [this](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            // Two different numbers per round: if the first equals the last index and is refused,
            // the second cannot equal it as well, so each advance finds a picture without falling
            // back on the default draw of 0.
            m_draws = { i % 4, (i + 1) % 4 };
            QVERIFY(advanceStrip());
            Form1->PicShow1->finishTransition();
            if (i % 10 == 0) {
                Form1->FormGesture(i % 20 == 0 ? Swipe::Left : Swipe::Up);
                QTRY_VERIFY(!Form1->photoStrip()->isLoading());
                Form1->PicShow1->finishTransition();
                // Enlarges the picture on every tenth round. The advance of the following round
                // leaves that view again, so the run covers both ways through the layout change.
                Form1->PicShow1DblClick();
            }
            if (i % 100 == 0) {
                QCoreApplication::processEvents();
                // processEvents() does not carry out a deleteLater() that was requested at the
                // same event loop level. Sending the deferred deletions explicitly frees those
                // objects, which would otherwise be counted as left over.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The first 200 rounds let objects that are created once, on first use, come into being. The
    // count is taken after that, so the 3000 further rounds have to add nothing at all.
    run(200);
    const int before = objectCount();
    run(3000);
    QCOMPARE(objectCount(), before);
    QVERIFY(!Form1->PicShow1->shownPicture().isNull());
    QVERIFY(!Form1->PicShow1->isBusy());
}

// The rows assume a list of three pictures, indices 0 to 2. Left and down go forward, right and up
// go back, both wrapping round at the ends, and each direction has its own transition style.
void PhotoViewerTest::swipes_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("effect");
    QTest::newRow("left goes to the next") << int(Swipe::Left) << 0 << 1 << 15;
    QTest::newRow("left on the last shows the first") << int(Swipe::Left) << 2 << 0 << 15;
    QTest::newRow("down goes to the next") << int(Swipe::Down) << 1 << 2 << 21;
    QTest::newRow("right on the first shows the last") << int(Swipe::Right) << 0 << 2 << 14;
    QTest::newRow("right before the first shows the last") << int(Swipe::Right) << -1 << 2 << 14;
    QTest::newRow("up goes to the previous") << int(Swipe::Up) << 2 << 1 << 20;
    QTest::newRow("left before the first shows the first") << int(Swipe::Left) << -1 << 0 << 15;
    // An index can outlive a list that has become shorter. Going back from 9 in a list of three
    // gives the last entry, 2, and not 8.
    QTest::newRow("index beyond a refilled list") << int(Swipe::Right) << 9 << 2 << 14;
}

void PhotoViewerTest::swipes()
{
    QFETCH(int, direction);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, effect);
    makePhotos(3);
    start();
    Form1->photoStrip()->setIndex(from);
    Form1->FormGesture(Swipe(direction));
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QCOMPARE(Form1->photoStrip()->index(), to);
    QCOMPARE(Form1->PicShow1->style(), effect);
    QVERIFY(Form1->PicShow1->isBusy());
    const QString name = PhotoFiles::shortName(Form1->photoStrip()->list().at(to));
    QCOMPARE(Form1->Label2->text(), name);
    QCOMPARE(Form1->StaticText2->text(), name);
    // start() left the timer stopped, so an active timer shows that the swipe restarted the wait
    // for the next automatic picture.
    QVERIFY(Form1->Timer1->isActive());
    // Swipes leave the automatic pick alone.
    QCOMPARE(Form1->photoStrip()->lastRandomIndex(), 1);
    QCOMPARE(Form1->photoStrip()->transitionCounter(), 0);
}

// The photo folder exists but holds no files. The swipe then changes the caption alone, and the
// timer is started again so that the strip runs on.
void PhotoViewerTest::swipeOnEmptyList()
{
    start();
    QVERIFY(Form1->photoStrip()->list().isEmpty());
    Form1->FormGesture(Swipe::Up);
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QCOMPARE(Form1->Label2->text(), "Для просмотра не выбраны фотоматериалы. ");
    QVERIFY(Form1->Timer1->isActive());
}

// The sentence ends with a full stop for left and down and without one for right and up. The
// captions are compared exactly, so the expected ending belongs to each row.
void PhotoViewerTest::swipeWithVanishedFolder_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("ending");
    QTest::newRow("left") << int(Swipe::Left)
                          << ", проверьте наличие доступа к каталогу с фоторгафиями.";
    QTest::newRow("down") << int(Swipe::Down)
                          << ", проверьте наличие доступа к каталогу с фоторгафиями.";
    QTest::newRow("right") << int(Swipe::Right)
                           << ", проверьте наличие доступа к каталогу с фоторгафиями";
    QTest::newRow("up") << int(Swipe::Up)
                        << ", проверьте наличие доступа к каталогу с фоторгафиями";
}

// The picture is listed at start-up and its folder is removed before the swipe. The caption names
// the picture without path or ending, and the list keeps its entry, so the strip can go on once
// the folder is back.
void PhotoViewerTest::swipeWithVanishedFolder()
{
    QFETCH(int, direction);
    QFETCH(QString, ending);
    writePicture(photo("Выпуск 2015.jpg"), 1);
    start();
    QVERIFY(QDir(m_photo).removeRecursively());
    Form1->FormGesture(Swipe(direction));
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    const QString text = "Не удается загрузить фото Выпуск 2015" + ending;
    QCOMPARE(Form1->Label2->text(), text);
    QCOMPARE(Form1->StaticText2->text(), text);
    QVERIFY(Form1->Timer1->isActive());
    QCOMPARE(Form1->photoStrip()->list().size(), 1);
}

// The broken file is listed because its name fits, and fails only at decoding. The folder still
// exists, so the list is read again and the index returns to -1 instead of staying on the broken
// entry.
void PhotoViewerTest::swipeUnreadablePicture()
{
    QVERIFY(writeBytes(photo("broken.png"), "garbage"));
    start();
    Form1->FormGesture(Swipe::Left);
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    // Rebuilt, nothing shown, no message; the strip runs on.
    QCOMPARE(Form1->photoStrip()->index(), -1);
    QVERIFY(Form1->PicShow1->shownPicture().isNull());
    QCOMPARE(Form1->Label2->text(), "Фото");
    QVERIFY(Form1->Timer1->isActive());
    QVERIFY(m_dialogs.messages.isEmpty());
}

void PhotoViewerTest::dragsOnWindowAndPanel2()
{
    makePhotos(3);
    start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Plays a drag as press, one move to the midpoint and release, in the coordinates of the given
    // widget, so the gesture goes through the real mouse handling and not through FormGesture.
    auto drag = [](QWidget *w, QPoint from, QPoint to) {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, (from + to) / 2);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    };
    // Over the picture (the window's): up goes to the previous picture with effect 20.
    QWidget *picture = Form1->PicShow1;
    // 300 pixels upwards from index -1: with nothing shown yet, going back lands on the last of
    // three pictures, index 2.
    drag(picture, QPoint(600, 600), QPoint(600, 300));
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QCOMPARE(Form1->photoStrip()->index(), 2);
    QCOMPARE(Form1->PicShow1->style(), 20);
    Form1->PicShow1->finishTransition();
    // Panel2's frame around the picture counts for all four.
    const QPoint border(3, Form1->Panel2->height() / 2);
    drag(Form1->Panel2, border + QPoint(0, -200), border + QPoint(0, 200));
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QCOMPARE(Form1->photoStrip()->index(), 0);
    QCOMPARE(Form1->PicShow1->style(), 21);
    Form1->PicShow1->finishTransition();
    drag(Form1->Panel2, border + QPoint(0, 200), border + QPoint(0, -200));
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QCOMPARE(Form1->photoStrip()->index(), 2);
    Form1->PicShow1->finishTransition();
    // Four pixels above the lower edge is on the frame as well. The drag goes 200 pixels to the
    // left and takes the index from 2 to 0.
    const QPoint bottom(Form1->Panel2->width() / 2, Form1->Panel2->height() - 4);
    drag(Form1->Panel2, bottom + QPoint(200, 0), bottom);
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QCOMPARE(Form1->photoStrip()->index(), 0);
    QCOMPARE(Form1->PicShow1->style(), 15);
}

void PhotoViewerTest::stripPictureStaysInsideTheStrip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("camera photo larger than the strip") << QSize(1600, 1200);
    QTest::newRow("wide panorama") << QSize(3000, 500);
    QTest::newRow("tall picture") << QSize(300, 2000);
    QTest::newRow("small picture keeps its size") << QSize(120, 90);
}

void PhotoViewerTest::stripPictureStaysInsideTheStrip()
{
    QFETCH(QSize, size);
    const QColor red(230, 20, 20);
    QImage image(size, QImage::Format_RGB32);
    // A plain red area lets areaOf find the picture in a grab of the whole window. The second file
    // has hue 74 and lies far outside the colour margin.
    image.fill(red);
    QVERIFY(image.save(photo("a.png")));
    writePicture(photo("b.png"), 2, QSize(40, 30));
    start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QRect inside = Form1->Panel2->geometry().adjusted(10, 10, -10, -10);
    // A picture larger than the inner area in either direction is shrunk to fit it with its aspect
    // kept; a smaller one, such as 120 x 90, keeps its size. The enlarged view further down scales
    // without this condition and enlarges small pictures too.
    const QSize expected = size.width() > inside.width() || size.height() > inside.height()
        ? size.scaled(inside.size(), Qt::KeepAspectRatio)
        : size;

    // Half-way through the transition and at its end, nothing of the picture leaves the strip.
    Form1->FormGesture(Swipe::Left);
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QVERIFY(Form1->PicShow1->isBusy());
    for (int i = 0; i < 8; ++i)
        Form1->PicShow1->advanceFrame();
    const QRect during = areaOf(grabWindow(Form1), red);
    QVERIFY(!during.isEmpty());
    QVERIFY2(inside.contains(during),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(during.x())
                            .arg(during.y())
                            .arg(during.width())
                            .arg(during.height())));
    Form1->PicShow1->finishTransition();
    const QRect shown = areaOf(grabWindow(Form1), red);
    QVERIFY(inside.contains(shown));
    // Whole, aspect kept, never enlarged, centred (a pixel of rounding either way).
    QVERIFY(qAbs(shown.width() - expected.width()) <= 1);
    QVERIFY(qAbs(shown.height() - expected.height()) <= 1);
    QVERIFY(qAbs(shown.center().x() - inside.center().x()) <= 1);
    QVERIFY(qAbs(shown.center().y() - inside.center().y()) <= 1);
    // The captions under the strip stay clear.
    QVERIFY(!shown.intersects(Form1->Label2->geometry()));
    QVERIFY(!shown.intersects(Form1->ScrollingLine->geometry()));

    // The enlarged view still fills the window with the largest fitting size.
    Form1->PicShow1DblClick();
    const QRect enlarged = areaOf(grabWindow(Form1), red);
    const QSize fitted = size.scaled(Form1->size(), Qt::KeepAspectRatio);
    QVERIFY(qAbs(enlarged.width() - fitted.width()) <= 1);
    QVERIFY(qAbs(enlarged.height() - fitted.height()) <= 1);
    Form1->PicShow1DblClick();
    // The exact comparison, without the pixel of tolerance used above, shows that the second
    // double tap returns to the very same placement.
    QCOMPARE(areaOf(grabWindow(Form1), red), shown);
}

void PhotoViewerTest::swipeAnywhereOnTheStrip_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("effect");
    // A picture of 64 x 48 in the middle covers neither x = 700 nor x = 4. The first three offsets
    // therefore lie beside it, the last two on the frame, which is 10 pixels wide.
    QTest::addColumn<QPoint>("offset"); // from the strip's top left corner
    QTest::newRow("up beside the picture") << int(Swipe::Up) << 20 << QPoint(700, 500);
    QTest::newRow("down beside the picture") << int(Swipe::Down) << 21 << QPoint(700, 300);
    QTest::newRow("left beside the picture") << int(Swipe::Left) << 15 << QPoint(700, 400);
    QTest::newRow("up on the frame") << int(Swipe::Up) << 20 << QPoint(4, 500);
    QTest::newRow("down on the frame") << int(Swipe::Down) << 21 << QPoint(4, 300);
}

void PhotoViewerTest::swipeAnywhereOnTheStrip()
{
    QFETCH(int, direction);
    QFETCH(int, effect);
    QFETCH(QPoint, offset);
    makePhotos(3);
    start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // A small picture (64 x 48) in the middle of the strip.
    Form1->photoStrip()->setIndex(0);
    Form1->FormGesture(Swipe::Left);
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    Form1->PicShow1->finishTransition();
    QCOMPARE(Form1->photoStrip()->index(), 1);

    const QPoint from = Form1->Panel2->geometry().topLeft() + offset;
    QVERIFY(Form1->Panel2->geometry().contains(from));
    const QPoint step = Swipe(direction) == Swipe::Up ? QPoint(0, -150)
        : Swipe(direction) == Swipe::Down             ? QPoint(0, 150)
                                                      : QPoint(-150, 0);
    // The events go to the widget that really lies at that point, the way a touch would arrive,
    // and the position is converted into that widget's coordinates. A fixed target would miss a
    // child that covers the strip and swallows the gesture.
    QWidget *target = Form1->childAt(from);
    QVERIFY(target);
    const QPoint at = target->mapFrom(Form1, from);
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    QTest::mouseMove(target, at + step / 2);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at + step);
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QCOMPARE(Form1->PicShow1->style(), effect);
    QCOMPARE(Form1->photoStrip()->index(), Swipe(direction) == Swipe::Up ? 0 : 2);
}

void PhotoViewerTest::leavingEnlargedViewRestoresStacking()
{
    writePicture(photo("a.png"), 1, QSize(300, 2000));
    writePicture(photo("b.png"), 2, QSize(300, 2000));
    start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Qt keeps the children of a widget in stacking order, with later ones drawn above earlier
    // ones, and raise() or lower() moves a child within that list. The names in this order
    // therefore show which widget covers which.
    auto stacking = [] {
        QStringList order;
        for (QObject *child : Form1->children()) {
            if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
                order.append(w->objectName());
        }
        return order;
    };
    auto above = [](const QStringList &order, const char *upper, const char *lower) {
        return order.indexOf(QLatin1String(upper)) > order.indexOf(QLatin1String(lower));
    };
    m_draws = { 0 };
    QVERIFY(advanceStrip());
    Form1->PicShow1->finishTransition();
    const QStringList before = stacking();
    QVERIFY(above(before, "Label2", "PicShow1"));
    QVERIFY(above(before, "ScrollingLine", "PicShow1"));

    // Left by a double tap.
    Form1->PicShow1DblClick();
    QVERIFY(above(stacking(), "PicShow1", "Label2"));
    Form1->PicShow1DblClick();
    // Compares the complete order and not only the labels, since putting back a single raised
    // widget could still leave others swapped.
    QCOMPARE(stacking(), before);

    // Left by the next advance.
    Form1->PicShow1DblClick();
    // The last random index is 0, so this draw is accepted at once and the tick both leaves the
    // enlarged view and shows the second picture.
    m_draws = { 1 };
    QVERIFY(advanceStrip());
    Form1->PicShow1->finishTransition();
    QCOMPARE(stacking(), before);
    // The tall picture leaves its caption in sight.
    QVERIFY(Form1->Label2->isVisible());
    QVERIFY(!Form1->PicShow1->geometry().intersects(Form1->Label2->geometry()));
}

void PhotoViewerTest::enlargedViewByDoubleTap()
{
    makePhotos(3);
    start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    m_draws = { 0 };
    QVERIFY(advanceStrip());
    Form1->PicShow1->finishTransition();
    // Remembered so that both ways back, the automatic advance and the second double tap, can be
    // held to the same rectangle and caption.
    const QRect strip = Form1->PicShow1->geometry();
    const QString caption = Form1->Label2->text();

    QTest::mouseDClick(Form1->PicShow1, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(Form1->EnlargedView);
    QCOMPARE(Form1->PicShow1->geometry(), Form1->rect());
    // The enlarged view uses Fit over the whole window, the strip uses Shrink. The value is
    // checked in both directions, because a forgotten switch back would enlarge small pictures in
    // the strip.
    QCOMPARE(Form1->PicShow1->placement(), PicShow::Placement::Fit);
    QVERIFY(Form1->StaticText2->isVisible());
    QCOMPARE(Form1->StaticText2->text(), caption);
    for (QWidget *w : std::initializer_list<QWidget *> { Form1->Label2, Form1->SpeedButton10,
                                                         Form1->Button22, Form1->ScrollingLine })
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));

    // A swipe keeps the layout and names the new picture in the enlarged caption.
    Form1->FormGesture(Swipe::Left);
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QVERIFY(Form1->EnlargedView);
    QCOMPARE(Form1->PicShow1->geometry(), Form1->rect());
    QCOMPARE(Form1->StaticText2->text(), PhotoFiles::shortName(Form1->photoStrip()->list().at(1)));
    Form1->PicShow1->finishTransition();

    // The next automatic advance returns to the strip.
    m_draws = { 2 };
    QVERIFY(advanceStrip());
    QVERIFY(!Form1->EnlargedView);
    QCOMPARE(Form1->PicShow1->geometry(), strip);
    QCOMPARE(Form1->PicShow1->placement(), PicShow::Placement::Shrink);
    QVERIFY(!Form1->StaticText2->isVisible());
    for (QWidget *w : std::initializer_list<QWidget *> { Form1->Label2, Form1->SpeedButton10,
                                                         Form1->Button22, Form1->ScrollingLine })
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    Form1->PicShow1->finishTransition();

    // Double tap on and off.
    Form1->PicShow1DblClick();
    QVERIFY(Form1->EnlargedView);
    Form1->PicShow1DblClick();
    QVERIFY(!Form1->EnlargedView);
    QCOMPARE(Form1->PicShow1->geometry(), strip);
    QVERIFY(Form1->Label2->isVisible());
}

void PhotoViewerTest::doubleTapWhileDecodingNamesTheNewPicture()
{
    writePicture(photo("a.jpg"), 1, QSize(320, 200));
    writePicture(photo("b.jpg"), 2, QSize(200, 100));
    start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    m_draws = { 0 };
    QVERIFY(advanceStrip());
    Form1->PicShow1->finishTransition();

    // The tick has left the enlarged view; the visitor enlarges the old picture before the
    // new one is back. The new one then comes enlarged, and the enlarged caption names it.
    m_draws = { 1 };
    Form1->Timer1Timer();
    QVERIFY(Form1->photoStrip()->isLoading());
    Form1->PicShow1DblClick();
    QVERIFY(Form1->EnlargedView);
    QTRY_VERIFY_WITH_TIMEOUT(!Form1->photoStrip()->isLoading(), 5000);
    Form1->PicShow1->finishTransition();
    QCOMPARE(Form1->PicShow1->shownPicture().size(), QSize(200, 100));
    QCOMPARE(Form1->StaticText2->text(), PhotoFiles::shortName(Form1->photoStrip()->list().at(1)));
    QVERIFY(Form1->StaticText2->isVisible());
}

// The folder check comes before the viewer: when the folder has gone there is one message and no
// dialog is shown at all.
void PhotoViewerTest::photoButtonWithoutFolder()
{
    start();
    QVERIFY(QDir(m_photo).removeRecursively());
    Form1->Button22Click();
    QTRY_VERIFY(!Form1->sectionCheckPending());
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text, "Доступных фото нет!!!");
    QVERIFY(m_dialogs.shown.isEmpty());
}

// Follows the photo button through a complete visit: the viewer's own listing resets the strip's
// index from 1 to -1, and after the closing the strip shows the first entry with transition 130
// and a caption without the trailing dot.
void PhotoViewerTest::photoButtonAfterViewer()
{
    writePicture(photo("IMG_0001.jpg"), 1);
    writePicture(photo("IMG_0002.jpg"), 2);
    start();
    Form1->photoStrip()->setIndex(1);
    bool listed = false;
    m_dialogs.onModal = [&](QDialog *dialog) {
        // The viewer lists the folder: the strip starts again from the first entry.
        (void)QTest::qWaitFor([] { return !Form5->isLoading(); }, 5000);
        listed = dialog == Form5 && Form1->photoStrip()->index() == -1
            && Form5->ViewerPhotoList.size() == 2;
        return int(QDialog::Rejected);
    };
    Form1->Button22Click();
    QTRY_VERIFY(!Form1->sectionCheckPending());
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QVERIFY(listed);
    QCOMPARE(m_dialogs.shown, QList<QDialog *> { Form5 });
    QCOMPARE(Form1->photoStrip()->index(), 0);
    QCOMPARE(Form1->PicShow1->style(), 130);
    QCOMPARE(Form1->Label2->text(),
             PhotoFiles::plainName(Form1->photoStrip()->list().at(0), m_photo));
    QVERIFY(!Form1->Label2->text().endsWith('.'));
    QVERIFY(Form1->Timer1->isActive());
}

// An existing but empty folder is no obstacle: the viewer opens, and afterwards the caption stays
// as it was and the timer runs.
void PhotoViewerTest::photoButtonEmptyList()
{
    start();
    Form1->Button22Click();
    QTRY_VERIFY(!Form1->sectionCheckPending());
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(Form1->Label2->text(), "Фото");
    QVERIFY(Form1->Timer1->isActive());
    QVERIFY(m_dialogs.messages.isEmpty());
}

void PhotoViewerTest::photoButtonFolderGoneDuringViewer()
{
    writePicture(photo("IMG_0001.jpg"), 1);
    start();
    // Removes the folder between the successful check at the button and the strip's return. The
    // strip still knows the name from its list and reports it in the caption, with a wording that
    // belongs to this case.
    m_dialogs.onModal = [&](QDialog *) {
        QDir(m_photo).removeRecursively();
        return int(QDialog::Rejected);
    };
    Form1->Button22Click();
    QTRY_VERIFY(!Form1->sectionCheckPending());
    QTRY_VERIFY(!Form1->photoStrip()->isLoading());
    QCOMPARE(Form1->Label2->text(),
             "Не удается загрузить фото IMG_0001, проверьте доступ к каталогу с фото.");
    QVERIFY(Form1->Timer1->isActive());
}

// ---------------------------------------------------------------------------------------
// The viewer

void PhotoViewerTest::glyphsStandOutInEveryTheme()
{
    // Looks at the three viewer buttons in each of the thirty themes, as pixels and not as colour
    // settings, so a glyph that blends into the background is noticed whatever the cause.
    makePhotos(1);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    const QString before = Themes::current();
    const QStringList names = Themes::names();
    QCOMPARE(names.size(), 30);
    for (const QString &name : names) {
        QVERIFY(Themes::apply(name));
        QCoreApplication::processEvents();
        const QColor background = Themes::windowColor(name);
        for (QToolButton *button :
             { Form5->SpeedButton1, Form5->SpeedButton2, Form5->SpeedButton3 }) {
            // The button as a visitor sees it, over the window's background.
            const QImage shot = Form5->grab(button->geometry()).toImage();
            // The corner pixel lies outside the glyph and must show the window's colour. That
            // makes the window colour the right partner for the contrast measured below.
            QCOMPARE(QColor(shot.pixel(1, 1)), background);
            int readable = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x)
                    readable +=
                        Themes::contrastRatio(shot.pixelColor(x, y), background) >= 3 ? 1 : 0;
            }
            // A stroke of six pixels along the glyph, not a faint edge.
            QVERIFY2(readable >= 300,
                     qPrintable(QStringLiteral("%1 in %2: %3 readable pixels")
                                    .arg(button->objectName(), name)
                                    .arg(readable)));
        }
    }
    // The theme belongs to the whole program and not to one window, so the one found at the
    // beginning is put back for the tests that follow.
    Themes::apply(before.isEmpty() ? QStringLiteral("TabletDark") : before);
}

void PhotoViewerTest::viewerGeometry()
{
    makePhotos(16);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    QCOMPARE(Form5->windowTitle(), "Photo");
    QVERIFY(Form5->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(Form5->geometry(), QRect(0, 0, 1280, 1024));
    QCOMPARE(Form5->SpeedButton2->geometry(), QRect(40, 10, 80, 68));
    QCOMPARE(Form5->SpeedButton3->geometry(), QRect(606, 10, 68, 68));
    QCOMPARE(Form5->SpeedButton1->geometry(), QRect(1160, 10, 80, 68));
    QCOMPARE(Form5->ScrollBox1->geometry(), QRect(0, 83, 1280, 936));
    {
        // Arrow buttons of 15 pixels.
        QScrollBar *bar = Form5->ScrollBox1->verticalScrollBar();
        // The style is asked directly for the size of the arrow buttons, with a made-up bar 300
        // pixels high. The real bar may have nothing to scroll, since the last row of tiles ends
        // at 705 + 216 = 921 inside an area 936 high.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = 0;
        option.maximum = 100;
        option.pageStep = 10;
        option.rect = QRect(0, 0, bar->sizeHint().width(), 300);
        for (const auto control : { QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine })
            QCOMPARE(
                bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar).size(),
                QSize(15, 15));
    }
    // Tiles are numbered down the columns: (n - 1) / 4 is the column and (n - 1) % 4 the row. Tile
    // 6 gives column 1 and row 1 and thus sits at 328, 243. Columns are 316 apart, 304 of tile and
    // 12 of gap; rows are 231 apart, 216 and 15.
    const int lefts[] = { 12, 328, 644, 960 };
    const int tops[] = { 12, 243, 474, 705 };
    for (int n = 1; n <= 16; ++n) {
        TPhotoTile *t = Form5->tile(n);
        QVERIFY(t);
        QCOMPARE(t->objectName(), QStringLiteral("MyImage%1").arg(n));
        QCOMPARE(t->geometry(), QRect(lefts[(n - 1) / 4], tops[(n - 1) % 4], 304, 216));
        // Decoded straight at tile size.
        QCOMPARE(t->picture().size(), QSize(304, 216));
    }
    QVERIFY(Form5->Timer1->isActive());
    QCOMPARE(Form5->Timer1->interval(), 1000);
    QCOMPARE(Form5->PicShow1->transitionStep(), 4);
    QCOMPARE(Form5->PicShow1->frameDelay(), 40);
    QVERIFY(Form5->Panel1->isHidden());
}

// With fewer photos than tiles the list starts over: sixteen tiles and five photos end with index
// 15 % 5 = 0. The page cursor names the photo that comes next, 16 % 5 = 1.
void PhotoViewerTest::fivePicturesFillTilesCyclically()
{
    makePhotos(5);
    start();
    Form1->photoStrip()->setIndex(3);
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), (QList<int> { 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0 }));
    QCOMPARE(Form5->PageCursor, 1);
    // The strip stood at 3, so the -1 comes from the viewer's opening, which lists the folder
    // anew.
    QCOMPARE(Form1->photoStrip()->index(), -1);
    // Tiles showing the same photo show the same picture.
    QCOMPARE(Form5->tile(1)->picture(), Form5->tile(6)->picture());
    QVERIFY(Form5->tile(1)->picture() != Form5->tile(2)->picture());
}

// After a turn forward the cursor stands on the photo after the page: 16, then 32. After a turn
// back it stands one before the page's first photo: page 1 to 16 leaves 0, and page 24 to 39
// leaves 23. A turn back therefore does not repeat the page seen before, which began at 0.
void PhotoViewerTest::fortyPicturesPaging()
{
    makePhotos(40);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), range(0, 15));
    QCOMPARE(Form5->PageCursor, 16);
    Form5->SpeedButton1Click();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), range(16, 31));
    QCOMPARE(Form5->PageCursor, 32);
    Form5->SpeedButton2Click();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), range(1, 16));
    QCOMPARE(Form5->PageCursor, 0);
    Form5->SpeedButton2Click();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), range(24, 39));
    QCOMPARE(Form5->PageCursor, 23);
    // Each tile shows the picture it names.
    const QImage expected =
        Pictures::decodeStretched(Form5->ViewerPhotoList.at(24), QSize(304, 216));
    QCOMPARE(Form5->tile(1)->picture(), expected);
}

void PhotoViewerTest::swipesPageTheTiles()
{
    makePhotos(40);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    // Press and release without a move in between: the distance between the two points is enough
    // for the recogniser.
    auto drag = [](QWidget *w, QPoint from, QPoint to) {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    };
    drag(Form5->tile(6), QPoint(250, 100), QPoint(50, 100));
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), range(16, 31));
    drag(Form5->tile(6), QPoint(50, 100), QPoint(250, 100));
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), range(1, 16));
    // On the window outside the tile area too: the page cursor stands at 0 now.
    drag(Form5, QPoint(900, 40), QPoint(700, 40));
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), range(0, 15));
    // Up and down do not page.
    drag(Form5->tile(6), QPoint(100, 200), QPoint(100, 20));
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), range(0, 15));
}

void PhotoViewerTest::viewerListsOnlyPictures()
{
    for (const char *name : { "a.Jpg", "b.gif", "c", "d.JPG", "e.jpeg" })
        QVERIFY(writeBytes(photo(name), "x"));
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    // The name decides and not the content: d.JPG and e.jpeg hold a single byte and are listed,
    // while the mixed-case Jpg, the gif and the file without an ending are left out. Sets are
    // used, so the order does not matter.
    QCOMPARE(QSet<QString>(Form5->ViewerPhotoList.begin(), Form5->ViewerPhotoList.end()),
             QSet<QString>({ photo("d.JPG"), photo("e.jpeg") }));
}

void PhotoViewerTest::emptyFolderShowsEmptyTiles()
{
    QVERIFY(writeBytes(photo("notes.txt"), "x"));
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    QVERIFY(Form5->ViewerPhotoList.isEmpty());
    QCOMPARE(tileIndices(), QList<int>(16, -1));
    // The empty page says so, over the tile area, in a colour that differs from the page's.
    QVERIFY(Form5->EmptyNotice->isVisible());
    QCOMPARE(Form5->EmptyNotice->text(), "Доступных фото нет!!!");
    QVERIFY(Form5->ScrollBox1->geometry().contains(Form5->EmptyNotice->geometry()));
    const QImage page = Form5->grab(Form5->ScrollBox1->geometry()).toImage();
    const QColor paper = page.pixelColor(2, 2);
    // The bounding box of the background colour has to cover the whole grab, so the page's colour
    // reaches all four edges and no tile or frame cuts it off.
    QVERIFY(areaOf(page, paper).size() == page.size());
    QColor text = Form5->EmptyNotice->palette().color(QPalette::WindowText);
    QVERIFY(!areaOf(page, text).isEmpty());
    // Lightness runs from 0 to 255, so a difference above 100 asks for text that is clearly
    // lighter or darker than the page, and not merely of another hue.
    QVERIFY(qAbs(text.lightness() - paper.lightness()) > 100);

    // Paging, swiping and double tapping on an empty page must change nothing. With no photos
    // there is no index to wrap round, which is where a calculation by the list's length would
    // break down.
    Form5->SpeedButton1Click();
    QTRY_VERIFY(!Form5->isLoading());
    Form5->SpeedButton2Click();
    QTRY_VERIFY(!Form5->isLoading());
    Form5->FormGesture(Swipe::Left);
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), QList<int>(16, -1));
    Form5->MyImageDblClick(Form5->tile(1));
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(Form5->Panel1->isHidden());
    QVERIFY(Form5->isVisible());
    QVERIFY(m_dialogs.messages.isEmpty());
    Form5->SpeedButton3Click();

    // A folder with pictures has no notice.
    writePicture(photo("a.png"), 1);
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(!Form5->EmptyNotice->isVisible());
}

void PhotoViewerTest::undecodablePictureIsMarked()
{
    writePicture(photo("a.png"), 1);
    QVERIFY(writeBytes(photo("b.png"), "garbage"));
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    const int bad = Form5->ViewerPhotoList.indexOf(photo("b.png"));
    TPhotoTile *broken = Form5->tile(bad + 1);
    // The two files sit at indices 0 and 1 in either order. With the broken one at 1, 2 - 1 gives
    // tile 1 for the good one; with it at 0 the result is tile 2.
    TPhotoTile *good = Form5->tile(2 - bad);
    QCOMPARE(broken->photoIndex(), bad);
    QVERIFY(broken->picture().isNull());
    QVERIFY(broken->isBroken());
    QVERIFY(!good->picture().isNull());
    QVERIFY(!good->isBroken());
    // The tile shows its mark: the red cross over the grey and the white text, not the page.
    const QImage mark = broken->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect cross = areaOf(mark, QColor(220, 60, 60));
    // For a tile of 304 x 216 the cross has to be wider than 273 and higher than 194 pixels, thus
    // reaching nearly from corner to corner. The text has to be wider than 101 pixels, with its
    // middle less than 27 pixels from the tile's.
    QVERIFY(cross.width() > mark.width() * 9 / 10);
    QVERIFY(cross.height() > mark.height() * 9 / 10);
    const QRect text = areaOf(mark, Qt::white);
    QVERIFY(text.width() > mark.width() / 3);
    QVERIFY(qAbs(text.center().y() - mark.height() / 2) < mark.height() / 8);

    // Enlarged, the view says the same; the next photo takes the mark away.
    Form5->MyImageDblClick(broken);
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(Form5->Panel1->isVisible());
    QVERIFY(Form5->BrokenNotice->isVisible());
    QCOMPARE(Form5->BrokenNotice->text(), TPhotoTile::brokenText());
    QVERIFY(Form5->Panel1->rect().contains(Form5->BrokenNotice->geometry()));
    Form5->PicShow1->finishTransition();
    const QImage view = Form5->Panel1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!areaOf(view, Qt::white).isEmpty());
    // With two photos a swipe to the left reaches the good one and a swipe back the broken one.
    // The notice therefore has to follow each photo and not merely the opening of the view.
    Form5->Panel1Gesture(Swipe::Left);
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(!Form5->BrokenNotice->isVisible());
    Form5->Panel1Gesture(Swipe::Right);
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(Form5->BrokenNotice->isVisible());
    Form5->ImageMinimizeClick();
    QVERIFY(!Form5->BrokenNotice->isVisible());
}

void PhotoViewerTest::enlargeTile()
{
    writePicture(photo("Выпуск 2015.jpg"), 1, QSize(400, 300));
    writePicture(photo("b.jpg"), 2);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    // Two photos repeat over the tiles, so tile 3 shows index 0 and tile 4 index 1. The tap on
    // tile 4 further down would change the photo if it were not ignored.
    TPhotoTile *t = Form5->tile(3);
    const int index = t->photoIndex();
    QTest::mouseDClick(t, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(Form5->CurrentPhotoIndex, index);
    QVERIFY(Form5->Panel1->isVisible());
    QVERIFY(Form5->PicShow1->isVisible());
    QCOMPARE(Form5->Panel1->geometry(), QRect(0, 0, 1280, 1024));
    QCOMPARE(Form5->PicShow1->geometry(), QRect(0, 0, 1280, 1024));
    // The close button keeps 20 pixels to the right edge: 1280 - 161 - 20 = 1099.
    QCOMPARE(Form5->imageminimize->geometry(), QRect(1280 - 161 - 20, 5, 161, 73));
    QCOMPARE(Form5->imageminimize->text(), "ЗАКРЫТЬ");
    QCOMPARE(Form5->PicShow1->style(), 52);
    QVERIFY(Form5->PicShow1->isBusy());
    QCOMPARE(Form5->NameImage->text(), PhotoFiles::shortName(Form5->ViewerPhotoList.at(index)));
    // Centred with two separate integer divisions, repeated here in the same form, so that odd
    // widths round the same way and the comparison can be exact.
    QCOMPARE(Form5->NameImage->x(), Form5->PicShow1->width() / 2 - Form5->NameImage->width() / 2);
    QCOMPARE(Form5->PicShow1->placement(), PicShow::Placement::Shrink);

    // While a photo is enlarged a tile does nothing.
    Form5->PicShow1->finishTransition();
    const QImage shown = Form5->PicShow1->shownPicture();
    Form5->MyImageDblClick(Form5->tile(4));
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(Form5->CurrentPhotoIndex, index);
    QCOMPARE(Form5->PicShow1->shownPicture(), shown);
    // Nor do the page swipes.
    const QList<int> tiles = tileIndices();
    Form5->FormGesture(Swipe::Left);
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), tiles);
}

void PhotoViewerTest::swipesInEnlargedView()
{
    makePhotos(3);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    // Three photos fill the first tiles in order, so the tile numbered last + 1 shows the last
    // photo. Starting there makes the first swipe to the left wrap round to 0, and the swipe to
    // the right wrap back.
    const int last = Form5->ViewerPhotoList.size() - 1;
    Form5->MyImageDblClick(Form5->tile(last + 1));
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(Form5->CurrentPhotoIndex, last);
    Form5->PicShow1->finishTransition();

    Form5->Panel1Gesture(Swipe::Left);
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(Form5->CurrentPhotoIndex, 0);
    QCOMPARE(Form5->PicShow1->style(), 15);
    QCOMPARE(Form5->NameImage->text(), PhotoFiles::shortName(Form5->ViewerPhotoList.at(0)));
    Form5->PicShow1->finishTransition();

    Form5->Panel1Gesture(Swipe::Right);
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(Form5->CurrentPhotoIndex, last);
    QCOMPARE(Form5->PicShow1->style(), 14);
    Form5->PicShow1->finishTransition();

    // Through the recogniser on the enlarged view.
    Form5->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    // A real drag of 300 pixels to the left over the picture. It has to arrive at the enlarged
    // view's own recogniser and lead from the last photo to the first.
    QTest::mousePress(Form5->PicShow1, Qt::LeftButton, {}, QPoint(800, 500));
    QTest::mouseRelease(Form5->PicShow1, Qt::LeftButton, {}, QPoint(500, 500));
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(Form5->CurrentPhotoIndex, 0);
    QCOMPARE(Form5->PicShow1->style(), 15);
}

// The close button and a double tap on the picture both lead back to the tiles. The view is opened
// a second time in between, which also shows that leaving it does not block the next enlargement.
void PhotoViewerTest::leaveEnlargedView()
{
    makePhotos(2);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    Form5->MyImageDblClick(Form5->tile(1));
    QTRY_VERIFY(!Form5->isLoading());
    Form5->ImageMinimizeClick();
    QVERIFY(Form5->Panel1->isHidden());
    QVERIFY(Form5->PicShow1->isHidden());
    QCOMPARE(Form5->Panel1->size(), QSize(100, 100));

    Form5->MyImageDblClick(Form5->tile(2));
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(Form5->Panel1->isVisible());
    QTest::mouseDClick(Form5->PicShow1, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(Form5->Panel1->isHidden());
    QVERIFY(Form5->PicShow1->isHidden());
}

void PhotoViewerTest::vanishedPhotoWhenSwiping()
{
    makePhotos(4);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    Form5->SpeedButton1Click();
    QTRY_VERIFY(!Form5->isLoading());
    Form5->MyImageDblClick(Form5->tile(1));
    QTRY_VERIFY(!Form5->isLoading());
    // The neighbour is computed with the same wrap as the viewer's, so the deleted file is the one
    // the swipe asks for, also when the current photo is the last of the four.
    const int next = ViewerPaging::wrapNext(Form5->CurrentPhotoIndex, 4);
    QVERIFY(QFile::remove(Form5->ViewerPhotoList.at(next)));
    Form1->photoStrip()->setIndex(2);

    Form5->Panel1Gesture(Swipe::Left);
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text, "Отсутствует доступ к фото");
    QVERIFY(Form5->Panel1->isHidden());
    QCOMPARE(Form5->ViewerPhotoList.size(), 3);
    // The strip's index was set to 2 just before, so -1 shows that losing the photo led to a new
    // listing that reached the strip too.
    QCOMPARE(Form1->photoStrip()->index(), -1);
    // Refilled from the first photo.
    QCOMPARE(tileIndices(), (QList<int> { 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0 }));
    QCOMPARE(Form5->PageCursor, 1);
    QVERIFY(Form5->isVisible());
}

void PhotoViewerTest::vanishedPhotoWhenEnlarging()
{
    makePhotos(2);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    Form5->SpeedButton1Click();
    QTRY_VERIFY(!Form5->isLoading());
    const QList<int> before = tileIndices();
    // The file behind tile 1 is taken from the tile's own index, because the page has been turned
    // and the tile number no longer needs to match the position in the list.
    QVERIFY(QFile::remove(Form5->ViewerPhotoList.at(Form5->tile(1)->photoIndex())));
    Form5->MyImageDblClick(Form5->tile(1));
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text, "Отсутствует доступ к фото");
    QVERIFY(Form5->Panel1->isHidden());
    QCOMPARE(Form5->ViewerPhotoList.size(), 1);
    // One photo left: the tiles are not refilled.
    QCOMPARE(tileIndices(), before);
}

void PhotoViewerTest::doubleTapAfterFolderHasGone()
{
    makePhotos(3);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    QVERIFY(QDir(m_photo).removeRecursively());
    // The tile tapped is destroyed by the closing it leads to.
    QTest::mouseDClick(Form5->tile(2), Qt::LeftButton, {}, QPoint(30, 30));
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text, "Отсутствует доступ к каталогу с фото");
    QVERIFY(!Form5->isVisible());
    QVERIFY(!Form5->tile(2));
    QVERIFY(Form5->Panel1->isHidden());
}

// Losing the folder closes the whole viewer, while losing one photo only leaves the enlarged view.
// The second half opens the viewer again, because a leftover enlarged state would make it ignore
// taps on the tiles.
void PhotoViewerTest::folderGoneWhileEnlarged()
{
    makePhotos(3);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    Form5->MyImageDblClick(Form5->tile(1));
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(!Form5->Panel1->isHidden());
    QVERIFY(QDir(m_photo).removeRecursively());

    // The swiped-to photo has gone with its folder: the listing fails and the viewer closes.
    Form5->Panel1Gesture(Swipe::Left);
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text, "Отсутствует доступ к каталогу с фото");
    QVERIFY(!Form5->isVisible());
    QVERIFY(Form5->Panel1->isHidden());
    QVERIFY(Form5->PicShow1->isHidden());

    // The next opening starts among the tiles, and a tile enlarges again.
    QVERIFY(QDir().mkpath(m_photo));
    makePhotos(3);
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(Form5->Panel1->isHidden());
    Form5->MyImageDblClick(Form5->tile(2));
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(!Form5->Panel1->isHidden());
    QCOMPARE(Form5->CurrentPhotoIndex, Form5->tile(2)->photoIndex());
}

// The timer slot is called with chosen idle times on both sides of each limit: at 1999 ms the
// close button stays and at 2000 it is hidden, at 119999 the viewer stays and at 120000 it closes.
// A shorter idle time brings the button back.
void PhotoViewerTest::idleRules()
{
    makePhotos(2);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    Form5->MyImageDblClick(Form5->tile(1));
    QTRY_VERIFY(!Form5->isLoading());
    m_idleMs = 0;
    Form5->Timer1Timer();
    QVERIFY(!Form5->imageminimize->isHidden());
    m_idleMs = 1999;
    Form5->Timer1Timer();
    QVERIFY(!Form5->imageminimize->isHidden());
    m_idleMs = 2000;
    Form5->Timer1Timer();
    QVERIFY(Form5->imageminimize->isHidden());
    m_idleMs = 500;
    Form5->Timer1Timer();
    QVERIFY(!Form5->imageminimize->isHidden());
    m_idleMs = 119999;
    Form5->Timer1Timer();
    QVERIFY(Form5->isVisible());
    QVERIFY(Form5->Panel1->isVisible());

    // Two minutes close the viewer, from the enlarged view too; IdleTimeout plays no part.
    runtimeSettings().IdleTimeout = 1000;
    m_idleMs = 120000;
    Form5->Timer1Timer();
    QVERIFY(!Form5->isVisible());
    QVERIFY(Form5->Panel1->isHidden());
    QVERIFY(!Form5->Timer1->isActive());
    QVERIFY(!Form5->tile(1));
}

// Turning the page reads the folder, so its loss is noticed there. The viewer reports it once and
// closes, taking its tiles and its timer with it.
void PhotoViewerTest::folderGoneWhenPaging()
{
    makePhotos(20);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(QDir(m_photo).removeRecursively());
    Form5->SpeedButton2Click();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text, "Отсутствует доступ к каталогу с фото");
    QVERIFY(!Form5->isVisible());
    QVERIFY(!Form5->tile(1));
    QVERIFY(!Form5->Timer1->isActive());
}

void PhotoViewerTest::listingFailsAtOpening()
{
    start();
    QVERIFY(QDir(m_photo).removeRecursively());
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    // The failed listing is known only after show() has returned, so the viewer appears for a
    // moment and then closes by itself. That closing may come after the loading has ended, hence
    // the separate wait.
    QTRY_VERIFY_WITH_TIMEOUT(!Form5->isVisible(), 1000);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text, "Отсутствует доступ к каталогу с фото");
    QVERIFY(!Form5->tile(1));
}

void PhotoViewerTest::wheelMovesFourPixels()
{
    makePhotos(16);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    // A short tile area, so that it can scroll.
    Form5->ScrollBox1->resize(1280, 300);
    QScrollBar *bar = Form5->ScrollBox1->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 100, 1000);
    bar->setValue(50);
    QWidget *viewport = Form5->ScrollBox1->viewport();
    auto wheel = [&](int delta) {
        // The pixel delta stays empty and the angle delta carries the movement; 120 is one notch
        // of an ordinary wheel. The scroll area receives the event through its viewport.
        QWheelEvent event(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    wheel(-120);
    QCOMPARE(bar->value(), 54);
    wheel(-120);
    QCOMPARE(bar->value(), 58);
    wheel(120);
    QCOMPARE(bar->value(), 54);
    // A fine-grained wheel counts event by event too.
    wheel(-15);
    QCOMPARE(bar->value(), 58);
}

void PhotoViewerTest::closeButtonDestroysTiles()
{
    makePhotos(3);
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(Form5->tile(16));
    // Clicks the button itself, so the connection to the closing is covered as well. Afterwards
    // the tiles are gone and the timer is off, so a hidden viewer does no further work.
    QTest::mouseClick(Form5->SpeedButton3, Qt::LeftButton);
    QVERIFY(!Form5->isVisible());
    QVERIFY(!Form5->tile(1));
    QVERIFY(!Form5->Timer1->isActive());
    // Shown again, it lists the folder afresh.
    writePicture(photo("p03.png"), 3);
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(Form5->ViewerPhotoList.size(), 4);
    // Four photos divide sixteen tiles evenly, so the cursor is 16 % 4 = 0. With the old three it
    // would have been 1, which shows that the added file was counted.
    QCOMPARE(Form5->PageCursor, 0);
    QVERIFY(Form5->tile(16));
}

void PhotoViewerTest::repeatedOpeningsLeaveNothingBehind()
{
    // Every opening builds sixteen tiles and every closing, by the cross or by idle, takes
    // them away, also from the enlarged view.
    makePhotos(5);
    start();
    auto objectCount = [] {
        // Closing may leave tiles waiting for deletion. They are removed before the count, so what
        // remains has really been left behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            count += 1 + int(w->findChildren<QObject *>().size());
        return count;
    };
    // The weather's first download (to a closed port here) has ended: its objects go with it.
    QTRY_VERIFY(!Form1->isWeatherLoading());
    const int closed = objectCount();
    for (int i = 0; i < 30; ++i) {
        Form5->show();
        QTRY_VERIFY(!Form5->isLoading());
        QVERIFY(Form5->tile(16));
        Form5->SpeedButton1Click();
        QTRY_VERIFY(!Form5->isLoading());
        if (i % 2 == 0) {
            Form5->SpeedButton3Click();
        } else {
            Form5->MyImageDblClick(Form5->tile(1 + i % 16));
            QTRY_VERIFY(!Form5->isLoading());
            // Even rounds close by the cross from among the tiles, odd ones by two minutes of
            // idleness from the enlarged view. The idle time goes back to 0 so that a later timer
            // tick does not close the next opening at once.
            m_idleMs = 120000;
            Form5->Timer1Timer();
            m_idleMs = 0;
        }
        QVERIFY(!Form5->isVisible());
        QVERIFY(Form5->Panel1->isHidden());
    }
    QCOMPARE(objectCount(), closed);
}

// Both rows start from the first page, 0 to 15, with the cursor at 16. The page before it wraps
// round the end of the list: 25 to 39 are fifteen photos, and index 0 fills the sixteenth tile.
void PhotoViewerTest::pageTurnFindsPrefetchedTiles_data()
{
    QTest::addColumn<bool>("next");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("next page") << true << range(16, 31);
    QTest::newRow("previous page") << false << range(25, 39) + QList<int> { 0 };
}

void PhotoViewerTest::pageTurnFindsPrefetchedTiles()
{
    QFETCH(bool, next);
    QFETCH(QList<int>, shown);
    // BMP files of one size: a rewrite with the old modification time put back is invisible
    // to the kept tiles, so the tile shows whether the turn found it kept.
    for (int i = 0; i < 40; ++i)
        writePicture(photo(QStringLiteral("p%1.bmp").arg(i, 2, 10, QLatin1Char('0'))), i);
    Pictures::clearTileCache();
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), range(0, 15));
    const QSize tile = Form5->tile(1)->size();
    // True once every listed photo has a kept tile of this size. The indices must lie within the
    // viewer's list, since at() does not tolerate others.
    const auto allKept = [&](const QList<int> &indices) {
        return std::ranges::all_of(indices, [&](int index) {
            return Pictures::isTileKept(Form5->ViewerPhotoList.at(index), tile);
        });
    };
    // The prefetch may be over before the page's own decode is seen as done: wait for its
    // result, not for its running.
    QTRY_VERIFY_WITH_TIMEOUT(allKept(shown), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isPrefetching(), 10000);

    const QString first = Form5->ViewerPhotoList.at(shown.first());
    const QImage kept = Pictures::decodeStretched(first, tile);
    const QDateTime time = QFileInfo(first).lastModified();
    // Number 99 has hue 63, which none of the numbers 0 to 39 produces, so the rewritten file
    // differs from the first version as well as from the other photos.
    writePicture(first, 99);
    QFile file(first);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    file.close();
    // decodeStretched reads the file and not the kept tile, so it sees the new colour. Without
    // this check an unsuccessful rewrite would let the comparison after the page turn pass for the
    // wrong reason.
    QVERIFY(Pictures::decodeStretched(first, tile) != kept);

    if (next)
        Form5->SpeedButton1Click();
    else
        Form5->SpeedButton2Click();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), shown);
    // The old colour can only come from the tile prepared before the rewrite. Tile 2 was not
    // touched and is compared with a fresh decode, so the rest of the page is known to be right
    // too.
    QCOMPARE(Form5->tile(1)->picture(), kept);
    QCOMPARE(Form5->tile(2)->picture(),
             Pictures::decodeStretched(Form5->ViewerPhotoList.at(shown.at(1)), tile));
    // And the pages next to this one are kept, or on their way.
    const int count = Form5->ViewerPhotoList.size();
    // ViewerPaging computes both neighbouring pages from the cursor and the length alone, without
    // turning the page, so the test asks for the same indices that a real turn would show.
    QTRY_VERIFY_WITH_TIMEOUT(allKept(ViewerPaging::forward(Form5->PageCursor, count).tiles), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(allKept(ViewerPaging::backward(Form5->PageCursor, count).tiles),
                             10000);
    Pictures::clearTileCache();
}

void PhotoViewerTest::prefetchStoppedWithTheViewer_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("closed") << 0;
    QTest::newRow("destroyed") << 1;
    QTest::newRow("kept tiles cleared") << 2;
}

void PhotoViewerTest::prefetchStoppedWithTheViewer()
{
    QFETCH(int, how);
    for (int i = 0; i < 40; ++i)
        writePicture(photo(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))), i,
                     QSize(1200, 900));
    Pictures::clearTileCache();
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QVERIFY(Pictures::isPrefetching());
    if (how == 0)
        Form5->SpeedButton3Click();
    else if (how == 1)
        destroyWindows();
    else
        Pictures::clearTileCache();
    // Checked without waiting: each of the three ways has to stop the prefetch before it returns.
    // Results that were already posted are delivered next and must do no harm, even when the
    // windows they were meant for have been destroyed.
    QVERIFY(!Pictures::isPrefetching());
    QCoreApplication::sendPostedEvents();

    // Whatever was left over does not get in the way of the next opening.
    start();
    Form5->show();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), range(0, 15));
    Form5->SpeedButton1Click();
    QTRY_VERIFY(!Form5->isLoading());
    QCOMPARE(tileIndices(), range(16, 31));
    // Turning the page after the interruption has to give the right picture and not merely the
    // right index; a tile left half prepared would show here.
    QCOMPARE(Form5->tile(1)->picture(),
             Pictures::decodeStretched(Form5->ViewerPhotoList.at(16), Form5->tile(1)->size()));
    QTRY_VERIFY_WITH_TIMEOUT(!Pictures::isPrefetching(), 10000);
    // The windows go before the kept tiles, so no viewer is open that could start filling the
    // cache again for the next test.
    destroyWindows();
    Pictures::clearTileCache();
}

// Provides main() with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in a source file and not in a header, so the generated moc code has to be included below it.
QTEST_MAIN(PhotoViewerTest)
#include "tst_photoviewer.moc"
