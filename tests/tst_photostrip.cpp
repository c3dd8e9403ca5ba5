// The photo strip without its window: what it picks, which transition it asks for, what it
// captions and how it falls back; the main screen's own tests show it on the screen.
#include "components/photostrip.h"
#include "components/pictures.h"
#include "model/photolist.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Swipe = SwipeRecognizer::Direction;

// Writes a real picture the decoder can read. The 4:3 size matters: the swipe test derives its
// expected 32x24 from it. The hue follows the number, and the remainder keeps it within the 0 to
// 359 that QColor accepts.
void writePicture(const QString &path, int number)
{
    QImage image(QSize(64, 48), QImage::Format_RGB32);
    image.fill(QColor::fromHsv((number * 37) % 360, 200, 220));
    QVERIFY(image.save(path));
}

} // namespace

// The tests share one pattern: give a strip its folder and list, attach the spies, make one move,
// check what changed at once, then wait until the strip is no longer loading and check what was
// signalled. The waiting macros run the event loop, which lets background results arrive.
class PhotoStripTest : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test and each data row, and cleanup() after it, so every run
    // starts with its own three pictures and no scripted draws.
    void init();
    void cleanup();

    void swipe_data();
    void swipe();
    void swipeOverEmptyList();
    void swipeWithFolderGone_data();
    void swipeWithFolderGone();
    void unreadablePictureRebuildsTheList();
    void advanceShowsThePickWithItsTransition();
    void stoppedAdvanceShowsNothing();
    void advanceRebuildsShortList();
    void showNextAfterTheViewer();
    void laterMoveDropsTheEarlierPicture();

private:
    QString photo(const QString &name) const { return m_dir->filePath(name); }
    // Replaced in init(); destroying the old QTemporaryDir also deletes its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    // Numbers the random source hands out next, from the front. A test fills it before calling
    // advance().
    QList<int> m_draws;
};

void PhotoStripTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Ends with a slash, which QTemporaryDir's path does not have; the list and the captions are
    // built from this form.
    m_folder = m_dir->path() + QLatin1Char('/');
    for (int i = 0; i < 3; ++i)
        writePicture(photo(QStringLiteral("IMG_%1.jpg").arg(i)), i);
    m_draws.clear();
    // Without scripted draws the answer is 0, which differs from the strip's initial last pick of
    // 1 and is therefore accepted at once. The remainder keeps a scripted number below n.
    PhotoRandom::setSource(
        [this](int n) { return m_draws.isEmpty() ? 0 : m_draws.takeFirst() % n; });
}

void PhotoStripTest::cleanup()
{
    // The source captures this, so it must not stay set once the test is over.
    PhotoRandom::setSource({});
}

void PhotoStripTest::swipe_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("effect");
    // Left and down go forward, right and up go back. The transition depends on the direction
    // alone: 15 for left, 14 for right, 20 for up and 21 for down.
    QTest::newRow("left from the first goes to the second") << 0 << int(Swipe::Left) << 1 << 15;
    QTest::newRow("down from the last wraps to the first") << 2 << int(Swipe::Down) << 0 << 21;
    QTest::newRow("right from the first wraps to the last") << 0 << int(Swipe::Right) << 2 << 14;
    QTest::newRow("up goes back one") << 2 << int(Swipe::Up) << 1 << 20;
    // -1 means that no picture has been shown yet. Forward then starts at 0, and back at the last
    // one, 2.
    QTest::newRow("left with nothing shown yet starts at the first")
        << -1 << int(Swipe::Left) << 0 << 15;
    QTest::newRow("right with nothing shown yet starts at the last")
        << -1 << int(Swipe::Right) << 2 << 14;
}

void PhotoStripTest::swipe()
{
    QFETCH(int, from);
    QFETCH(int, direction);
    QFETCH(int, to);
    QFETCH(int, effect);
    PhotoStrip strip;
    strip.setFolder(m_folder);
    strip.setList(PhotoFiles::readFolder(m_folder).pictures);
    QCOMPARE(strip.list().size(), 3);
    strip.setIndex(from);
    // Attached after the setup, so the spies count only what the swipe causes.
    QSignalSpy shown(&strip, &PhotoStrip::pictureReady);
    QSignalSpy captions(&strip, &PhotoStrip::captionChanged);
    strip.swipe(Swipe(direction), QSize(32, 32));
    // Picked at once, decoded in the background: the strip keeps its picture meanwhile.
    QCOMPARE(strip.index(), to);
    QVERIFY(strip.isLoading());
    QCOMPARE(shown.size(), 0);
    // Returns as soon as loading ends; five seconds is only the limit for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!strip.isLoading(), 5000);
    QCOMPARE(shown.size(), 1);
    // pictureReady carries the path, the transition and the decoded image, in that order.
    QCOMPARE(shown.at(0).at(0).toString(), strip.list().at(to));
    QCOMPARE(shown.at(0).at(1).toInt(), effect);
    // Decoded within the bound, proportions kept.
    QCOMPARE(shown.at(0).at(2).value<QImage>().size(), QSize(32, 24));
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions.at(0).at(0).toString(), PhotoFiles::shortName(strip.list().at(to)));
    QCOMPARE(captions.at(0).at(1).value<PhotoStrip::Captions>(),
             PhotoStrip::Captions::StripAndEnlarged);
    // A swipe is no pick of the advance.
    QCOMPARE(strip.lastRandomIndex(), 1);
    QCOMPARE(strip.transitionCounter(), 0);
}

void PhotoStripTest::swipeOverEmptyList()
{
    PhotoStrip strip;
    // This folder is never created, so the list read from it is empty.
    strip.setFolder(m_dir->filePath(QStringLiteral("empty/")));
    strip.setList(PhotoFiles::readFolder(strip.folder()).pictures);
    QSignalSpy shown(&strip, &PhotoStrip::pictureReady);
    QSignalSpy captions(&strip, &PhotoStrip::captionChanged);
    strip.swipe(Swipe::Left, QSize(32, 32));
    QCOMPARE(shown.size(), 0);
    // Checked without waiting: with nothing to decode, the caption comes from within swipe()
    // itself. The text is compared in full, including the space at its end.
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions.at(0).at(0).toString(), "Для просмотра не выбраны фотоматериалы. ");
    QCOMPARE(captions.at(0).at(1).value<PhotoStrip::Captions>(), PhotoStrip::Captions::Strip);
}

void PhotoStripTest::swipeWithFolderGone_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("tail");
    // The two directions have messages of their own that differ in the final full stop. They are
    // compared character by character, so a change to the strip's wording has to be made here too.
    QTest::newRow("forward ends with a full stop")
        << int(Swipe::Left) << ", проверьте наличие доступа к каталогу с фоторгафиями.";
    QTest::newRow("back has none")
        << int(Swipe::Right) << ", проверьте наличие доступа к каталогу с фоторгафиями";
}

void PhotoStripTest::swipeWithFolderGone()
{
    QFETCH(int, direction);
    QFETCH(QString, tail);
    PhotoStrip strip;
    strip.setFolder(m_folder);
    strip.setList(PhotoFiles::readFolder(m_folder).pictures);
    strip.setIndex(0);
    // Removed only after the list was read: the strip can still pick a picture, and the failure
    // shows when it is decoded.
    QVERIFY(m_dir->remove());
    QSignalSpy shown(&strip, &PhotoStrip::pictureReady);
    QSignalSpy captions(&strip, &PhotoStrip::captionChanged);
    strip.swipe(Swipe(direction), QSize(32, 32));
    QTRY_VERIFY_WITH_TIMEOUT(!strip.isLoading(), 5000);
    QCOMPARE(shown.size(), 0);
    QCOMPARE(captions.size(), 1);
    // The index has moved although nothing could be shown: to 1 for left and to 2 for right. The
    // message names that picture without its extension, such as IMG_1.
    const QString path = strip.list().at(strip.index());
    QCOMPARE(captions.at(0).at(0).toString(),
             "Не удается загрузить фото " + PhotoFiles::plainName(path, m_folder) + tail);
    // The list stays: the folder may come back.
    QCOMPARE(strip.list().size(), 3);
}

void PhotoStripTest::unreadablePictureRebuildsTheList()
{
    PhotoStrip strip;
    strip.setFolder(m_folder);
    // Here the folder is readable and only the listed file is missing. That makes the list
    // outdated, so the strip reads the folder again, unlike when the whole folder is gone.
    strip.setList({ photo(QStringLiteral("gone.jpg")) });
    QSignalSpy shown(&strip, &PhotoStrip::pictureReady);
    strip.swipe(Swipe::Left, QSize(32, 32));
    QTRY_VERIFY_WITH_TIMEOUT(!strip.isLoading(), 5000);
    QCOMPARE(shown.size(), 0);
    QCOMPARE(strip.list().size(), 3);
    // Back to "nothing shown yet", because the old index says nothing about the new list. The next
    // swipe forward starts at the first picture.
    QCOMPARE(strip.index(), -1);
}

void PhotoStripTest::advanceShowsThePickWithItsTransition()
{
    PhotoStrip strip;
    strip.setFolder(m_folder);
    strip.setList(PhotoFiles::readFolder(m_folder).pictures);
    // The last pick (1 at the start) is drawn again.
    m_draws = { 1, 2 };
    QSignalSpy started(&strip, &PhotoStrip::advanceStarted);
    QSignalSpy shown(&strip, &PhotoStrip::pictureReady);
    QSignalSpy advanced(&strip, &PhotoStrip::advanced);
    QSignalSpy captions(&strip, &PhotoStrip::captionChanged);
    strip.advance(QSize(32, 32));
    QCOMPARE(started.size(), 1);
    QVERIFY(strip.isLoading());
    QCOMPARE(strip.index(), 2);
    QCOMPARE(strip.lastRandomIndex(), 2);
    QCOMPARE(strip.transitionCounter(), 2);
    // A tick while it is decoded does nothing.
    strip.advance(QSize(32, 32));
    QCOMPARE(strip.transitionCounter(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!strip.isLoading(), 5000);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), strip.list().at(2));
    QCOMPARE(shown.at(0).at(1).toInt(), 2);
    QCOMPARE(advanced.size(), 1);
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions.at(0).at(0).toString(), PhotoFiles::shortName(strip.list().at(2)));
}

void PhotoStripTest::stoppedAdvanceShowsNothing()
{
    PhotoStrip strip;
    strip.setFolder(m_folder);
    strip.setList(PhotoFiles::readFolder(m_folder).pictures);
    QSignalSpy shown(&strip, &PhotoStrip::pictureReady);
    strip.advance(QSize(32, 32));
    QVERIFY(strip.isLoading());
    // Loading ends at once, but the decode already requested is not taken back; its answer has to
    // be ignored when it arrives.
    strip.stop();
    QVERIFY(!strip.isLoading());
    // The decoder serves its requests in order: once a later one is answered, the stopped
    // advance's picture has come back too, and was dropped.
    QObject context;
    bool drained = false;
    // The empty path will do because only the answer matters, not the image. Without this wait the
    // last check would pass simply because nothing had arrived yet.
    Pictures::decodeWithinInBackground(QString(), QSize(1, 1), &context,
                                       [&drained](const QImage &) { drained = true; });
    QTRY_VERIFY_WITH_TIMEOUT(drained, 5000);
    QCOMPARE(shown.size(), 0);
}

void PhotoStripTest::advanceRebuildsShortList()
{
    PhotoStrip strip;
    strip.setFolder(m_folder);
    // One picture is too few for an automatic pick, so no advance starts. The strip reads the
    // folder again instead and finds all three.
    strip.setList({ photo(QStringLiteral("IMG_0.jpg")) });
    QSignalSpy started(&strip, &PhotoStrip::advanceStarted);
    strip.advance(QSize(32, 32));
    QCOMPARE(started.size(), 0);
    // Read in the background: the tick does not wait for the folder.
    QTRY_COMPARE(strip.list().size(), 3);
    // The failed pick still uses up one transition number.
    QCOMPARE(strip.transitionCounter(), 1);
}

void PhotoStripTest::showNextAfterTheViewer()
{
    PhotoStrip strip;
    strip.setFolder(m_folder);
    strip.setList(PhotoFiles::readFolder(m_folder).pictures);
    strip.setIndex(0);
    QSignalSpy shown(&strip, &PhotoStrip::pictureReady);
    QSignalSpy captions(&strip, &PhotoStrip::captionChanged);
    strip.showNext(QSize(32, 32));
    QCOMPARE(strip.index(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!strip.isLoading(), 5000);
    QCOMPARE(shown.size(), 1);
    // A fixed transition of its own, not taken from the counter or a swipe direction. The caption
    // differs as well: the plain name "IMG_1" instead of "IMG_1.", and for the strip only.
    QCOMPARE(shown.at(0).at(1).toInt(), 130);
    QCOMPARE(captions.at(0).at(0).toString(), PhotoFiles::plainName(strip.list().at(1), m_folder));
    QCOMPARE(captions.at(0).at(1).value<PhotoStrip::Captions>(), PhotoStrip::Captions::Strip);
}

void PhotoStripTest::laterMoveDropsTheEarlierPicture()
{
    PhotoStrip strip;
    strip.setFolder(m_folder);
    strip.setList(PhotoFiles::readFolder(m_folder).pictures);
    strip.setIndex(0);
    QSignalSpy shown(&strip, &PhotoStrip::pictureReady);
    QSignalSpy captions(&strip, &PhotoStrip::captionChanged);
    strip.swipe(Swipe::Left, QSize(32, 32));
    // The second swipe starts from the index the first has already moved, not from the picture on
    // show: 0 to 1, then 1 to 2.
    strip.swipe(Swipe::Left, QSize(32, 32));
    QCOMPARE(strip.index(), 2);
    // The advance waits for the swipe's picture rather than overtaking it.
    strip.advance(QSize(32, 32));
    // Still 0, so the advance returned before it drew a number or picked a picture.
    QCOMPARE(strip.transitionCounter(), 0);
    QCOMPARE(strip.index(), 2);
    // Answered in order: the first swipe's picture came back before the second's, and was
    // dropped.
    QTRY_VERIFY_WITH_TIMEOUT(!strip.isLoading(), 5000);
    // Two decodes were requested but one picture and one caption are signalled, both for the last
    // move.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), strip.list().at(2));
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions.at(0).at(0).toString(), PhotoFiles::shortName(strip.list().at(2)));
}

// Unlike the guiless main, QTEST_MAIN creates a GUI application object, so a platform plugin has
// to be available when this test runs.
QTEST_MAIN(PhotoStripTest)
#include "tst_photostrip.moc"
