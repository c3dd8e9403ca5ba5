// The photo folder's lists, captions, the strip's order arithmetic and the photo screen's
// paging: the model alone, without QtGui.
#include "model/photolist.h"
#include "testsupport.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates an empty file. The names alone must decide what gets listed, since these files hold no
// image data. A failed QVERIFY marks the running test as failed but returns only from this helper,
// so the caller goes on.
void touch(const QString &path)
{
    QVERIFY(TestSupport::writeBytes(path, {}));
}

// For comparisons where order does not matter. Duplicates collapse too, so a path listed twice
// would not show up here.
QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row and reads its columns with
// QFETCH.
class PhotoListTest : public QObject
{
    Q_OBJECT

private slots:
    // Which files are pictures, and the lists built from a folder.
    void isPictureFile_data();
    void isPictureFile();
    void stripListKeepsOnlyExactExtensions();
    void viewerListing();
    void missingFolder();
    void picturePathsKeepListingOrder();
    void listingIsInNameOrder();

    // Captions.
    void captions_data();
    void captions();

    // The strip's arithmetic.
    void transitionCounterCyclesOneTo175();
    void swipeIndices_data();
    void swipeIndices();
    void automaticPick_data();
    void automaticPick();

    // The viewer's pages.
    void fivePicturesFillCyclically();
    void fortyPicturesForwardAndBack();
    void emptyListHasNoTiles();
};

void PhotoListTest::isPictureFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("picture");
    QTest::newRow("upper JPG") << "IMG_1.JPG" << true;
    // The extension must be all lower or all upper case: jpg and JPG pass, Jpg does not. The match
    // is against exact spellings, not a case-insensitive one.
    QTest::newRow("mixed case Jpg") << "IMG_2.Jpg" << false;
    QTest::newRow("text") << "notes.txt" << false;
    QTest::newRow("gif") << "b.gif" << false;
    QTest::newRow("no extension") << "c" << false;
    QTest::newRow("jpeg") << "e.jpeg" << true;
    QTest::newRow("JPEG") << "e.JPEG" << true;
    QTest::newRow("png") << "x.png" << true;
    QTest::newRow("PNG") << "x.PNG" << true;
    QTest::newRow("bmp") << "x.bmp" << true;
    QTest::newRow("BMP") << "x.BMP" << true;
    QTest::newRow("Png") << "x.Png" << false;
    QTest::newRow("last extension counts") << "archive.jpg.txt" << false;
    QTest::newRow("two dots") << "Выпуск 2015.v2.jpg" << true;
    // What follows the last dot is the extension, so here it is empty and the name is refused. In
    // the next row nothing stands before the dot, and the name still counts.
    QTest::newRow("trailing dot") << "photo.jpg." << false;
    QTest::newRow("only extension") << ".jpg" << true;
    QTest::newRow("jpe") << "x.jpe" << false;
}

void PhotoListTest::isPictureFile()
{
    QFETCH(QString, name);
    QFETCH(bool, picture);
    QCOMPARE(IsPictureFile(name), picture);
}

void PhotoListTest::stripListKeepsOnlyExactExtensions()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QDir::separator();
    for (const char *name : { "IMG_1.JPG", "IMG_2.Jpg", "notes.txt" })
        touch(folder + name);
    // Entries are the folder string and the name joined as they are, so the folder has to end with
    // a separator.
    QCOMPARE(PhotoFiles::build(folder), QStringList { folder + "IMG_1.JPG" });
}

void PhotoListTest::viewerListing()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QDir::separator();
    for (const char *name : { "a.Jpg", "b.gif", "c", "d.JPG", "e.jpeg", ".hidden.png" })
        touch(folder + name);
    // A directory is listed like a file, which brings the entries to seven with the six files. It
    // stays out of the pictures because its extension is "d", although its name contains ".jpg".
    QVERIFY(QDir(folder).mkdir("album.jpg.d"));
    const std::optional<QStringList> names = PhotoFiles::listFolder(folder);
    QVERIFY(names);
    QCOMPARE(names->size(), 7);
    // The listing is unfiltered and keeps hidden files; picturePaths does the choosing. Compared
    // as sets, because the order has a test of its own.
    QCOMPARE(toSet(PhotoFiles::picturePaths(folder, *names)),
             QSet<QString>({ folder + "d.JPG", folder + "e.jpeg", folder + ".hidden.png" }));

    QTemporaryDir empty;
    // An empty folder gives a list with nothing in it, while an unreadable one gives no list at
    // all. Callers can tell the two apart only through the optional.
    const std::optional<QStringList> none = PhotoFiles::listFolder(empty.path());
    QVERIFY(none);
    QVERIFY(none->isEmpty());
}

void PhotoListTest::missingFolder()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("gone") + QDir::separator();
    QVERIFY(!PhotoFiles::listFolder(missing));
    // build() returns a plain list, so a missing folder looks the same as an empty one here.
    QVERIFY(PhotoFiles::build(missing).isEmpty());
    // A file is not a folder.
    touch(dir.filePath("file.jpg"));
    QVERIFY(!PhotoFiles::listFolder(dir.filePath("file.jpg")));
}

void PhotoListTest::picturePathsKeepListingOrder()
{
    const QStringList names = { "z.jpg", "notes.txt", "a.png", "m.BMP", "k.Jpg", "b.jpeg" };
    // No folder /p/ is needed: picturePaths works on the strings alone. It drops notes.txt and
    // k.Jpg and leaves the rest in the order given, so any sorting has to happen in listFolder.
    QCOMPARE(PhotoFiles::picturePaths("/p/", names),
             QStringList({ "/p/z.jpg", "/p/a.png", "/p/m.BMP", "/p/b.jpeg" }));
}

void PhotoListTest::listingIsInNameOrder()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QDir::separator();
    // Created out of order, so that a listing in creation order would not pass by luck.
    const QStringList created = { "IMG_3.jpg", "Zoo.png", "IMG_1.jpg", "b.bmp",
                                  "IMG_2.jpg", "a.jpeg",  "IMG_0.jpg", "c.png" };
    for (const QString &name : created)
        touch(folder + name);
    QStringList sorted = created;
    // QString's own comparison goes by character code, which puts capitals before small letters:
    // IMG_0 to IMG_3, Zoo, a, b, c. A locale-aware or case-insensitive sort would fail here.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(PhotoFiles::listFolder(folder).value_or(QStringList()), sorted);
    QCOMPARE(PhotoFiles::build(folder).first(), folder + "IMG_0.jpg");
}

void PhotoListTest::captions_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("plainName");
    QTest::newRow("plain") << "/photo/"
                           << "/photo/IMG_0001.jpg"
                           << "IMG_0001."
                           << "IMG_0001";
    QTest::newRow("cyrillic with space") << "/photo/"
                                         << "/photo/Выпуск 2015.jpg"
                                         << "Выпуск 2015."
                                         << "Выпуск 2015";
    // The two captions cut at different dots. shortName keeps everything up to and including the
    // last dot, "a.b."; plainName stops before the first one, "a".
    QTest::newRow("two dots") << "/photo/"
                              << "/photo/a.b.jpg"
                              << "a.b."
                              << "a";
    // plainName has to skip the folder before it looks for the first dot, or the dot in "/ph.oto/"
    // would end the name too early.
    QTest::newRow("dot in the folder") << "/ph.oto/"
                                       << "/ph.oto/x.PNG"
                                       << "x."
                                       << "x";
    QTest::newRow("hidden file") << "/photo/"
                                 << "/photo/.jpg"
                                 << "."
                                 << "";
}

void PhotoListTest::captions()
{
    QFETCH(QString, folder);
    QFETCH(QString, entry);
    QFETCH(QString, shortName);
    QFETCH(QString, plainName);
    QCOMPARE(PhotoFiles::shortName(entry), shortName);
    QCOMPARE(PhotoFiles::plainName(entry, folder), plainName);
}

void PhotoListTest::transitionCounterCyclesOneTo175()
{
    int counter = 0;
    QList<int> seen;
    // One step more than the cycle is long. Entry i holds i + 1 up to 175 at entry 174, and the
    // last step shows the wrap.
    for (int i = 0; i < 176; ++i) {
        counter = StripOrder::nextTransition(counter);
        seen.append(counter);
    }
    QCOMPARE(seen.first(), 1);
    QCOMPARE(seen.at(174), 175);
    // 176 is never used: after 175 comes 1.
    QCOMPARE(seen.at(175), 1);
    QVERIFY(!seen.contains(176));
    // 176 steps with 175 different values: only the 1 comes twice, so no number is skipped.
    QCOMPARE(QSet<int>(seen.begin(), seen.end()).size(), 175);
}

void PhotoListTest::swipeIndices_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");
    QTest::newRow("before the first") << -1 << 5 << 0 << 4;
    QTest::newRow("first") << 0 << 5 << 1 << 4;
    QTest::newRow("middle") << 2 << 5 << 3 << 1;
    QTest::newRow("last") << 4 << 5 << 0 << 3;
    QTest::newRow("single") << 0 << 1 << 0 << 0;
    // An index may outlive the list it was set for. Anything outside the list goes to the first
    // picture forwards and to the last one backwards, so 9 of 5 gives 0 and 4, not 10 or 8.
    QTest::newRow("beyond a list refilled shorter") << 9 << 5 << 0 << 4;
    QTest::newRow("just past the end") << 5 << 5 << 0 << 4;
}

void PhotoListTest::swipeIndices()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, next);
    QFETCH(int, previous);
    QCOMPARE(StripOrder::nextIndex(index, count), next);
    QCOMPARE(StripOrder::previousIndex(index, count), previous);
}

void PhotoListTest::automaticPick_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("lastRandomIndex");
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("counterAdvance");
    // A draw equal to the last pick is refused and drawn again, and each draw moves the transition
    // counter. With 1 as the last pick, the draws 1, 1, 0 end at picture 0 after three steps.
    QTest::newRow("two pictures: the first comes first")
        << 2 << 1 << QList<int> { 1, 1, 0 } << 0 << 3;
    QTest::newRow("two pictures then alternate") << 2 << 0 << QList<int> { 0, 1 } << 1 << 2;
    QTest::newRow("different at once") << 5 << 1 << QList<int> { 3 } << 3 << 1;
    QTest::newRow("last index beyond a shrunk list") << 3 << 7 << QList<int> { 2 } << 2 << 1;
    // With fewer than two pictures nothing is drawn and the pick is -1, yet the counter still
    // moves by one.
    QTest::newRow("single picture is never picked") << 1 << 1 << QList<int> {} << -1 << 1;
    QTest::newRow("empty list") << 0 << 1 << QList<int> {} << -1 << 1;
}

void PhotoListTest::automaticPick()
{
    QFETCH(int, count);
    QFETCH(int, lastRandomIndex);
    QFETCH(QList<int>, draws);
    QFETCH(int, picked);
    QFETCH(int, counterAdvance);
    int next = 0;
    auto bounded = [&](int n) {
        // QCOMPARE returns without a value when it fails, which does not fit a lambda returning
        // int. The inner lambda takes that return, and the draw is still handed out.
        [&] { QCOMPARE(n, count); }();
        // -99 answers a draw beyond the scripted ones. next is counted up even then, so the
        // comparison with draws.size() below catches a draw too many as well as one too few.
        return draws.value(next++, -99);
    };
    // Starts just below the wrap: three steps lead through 175 and 1 to 2, so the picking is
    // checked across the wrap as well.
    int counter = 174;
    QCOMPARE(StripOrder::pickAutomatic(count, lastRandomIndex, counter, bounded), picked);
    QCOMPARE(next, draws.size());
    int expected = 174;
    for (int i = 0; i < counterAdvance; ++i)
        expected = StripOrder::nextTransition(expected);
    QCOMPARE(counter, expected);
}

void PhotoListTest::fivePicturesFillCyclically()
{
    const ViewerPaging::Page page = ViewerPaging::forward(0, 5);
    // A page has 16 tiles however few pictures there are. Five pictures go round three times, the
    // sixteenth tile is picture 0 again, and the cursor stands at 1, the picture after it.
    QCOMPARE(page.tiles, (QList<int> { 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0 }));
    QCOMPARE(page.cursor, 1);
}

void PhotoListTest::fortyPicturesForwardAndBack()
{
    auto range = [](int from, int to) {
        QList<int> l;
        for (int i = from; i <= to; ++i)
            l.append(i);
        return l;
    };
    ViewerPaging::Page page = ViewerPaging::forward(0, 40);
    QCOMPARE(page.tiles, range(0, 15));
    QCOMPARE(page.cursor, 16);
    page = ViewerPaging::forward(page.cursor, 40);
    QCOMPARE(page.tiles, range(16, 31));
    QCOMPARE(page.cursor, 32);
    page = ViewerPaging::backward(page.cursor, 40);
    // Going back from cursor 32 ends the page at 16, which shares that one tile with the page
    // being left. After a backward page the cursor stands one before its first tile: 0 here, 23
    // below.
    QCOMPARE(page.tiles, range(1, 16));
    QCOMPARE(page.cursor, 0);
    page = ViewerPaging::backward(page.cursor, 40);
    // Going back from 0 wraps to the end of the list.
    QCOMPARE(page.tiles, range(24, 39));
    QCOMPARE(page.cursor, 23);
}

void PhotoListTest::emptyListHasNoTiles()
{
    // With no pictures to repeat, the page stays empty instead of being filled to 16 tiles, and
    // the cursor stays at 0 in both directions.
    QVERIFY(ViewerPaging::forward(0, 0).tiles.isEmpty());
    QCOMPARE(ViewerPaging::forward(0, 0).cursor, 0);
    QVERIFY(ViewerPaging::backward(0, 0).tiles.isEmpty());
    QCOMPARE(ViewerPaging::backward(0, 0).cursor, 0);
}

// The guiless main creates only a QCoreApplication, so no display is needed. The .moc include
// below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(PhotoListTest)
#include "tst_photolist.moc"
