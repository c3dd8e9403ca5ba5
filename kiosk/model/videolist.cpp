/*
 * Finds the videos of a folder by extension, makes captions for them, and works out which video
 * each tile shows and where the tile sits. A folder is listed through PhotoFiles and then
 * filtered, and its paths form the list that the paging functions index from 0. Paging takes the
 * current indexes and the video count and returns new indexes, so the caller holds the state.
 */
#include "model/videolist.h"

#include "model/photolist.h"

#include <QFileInfo>

// Matching is case-sensitive, which is why each extension stands here twice; a mixed form such as
// ".Mp4" is not matched. A new extension needs both spellings.
const QStringList VideoExtensions = {
    QStringLiteral(".avi"),  QStringLiteral(".mkv"),  QStringLiteral(".mov"),
    QStringLiteral(".mpeg"), QStringLiteral(".mp4"),  QStringLiteral(".mpg"),
    QStringLiteral(".m3u"),  QStringLiteral(".AVI"),  QStringLiteral(".MKV"),
    QStringLiteral(".MOV"),  QStringLiteral(".MPEG"), QStringLiteral(".MP4"),
    QStringLiteral(".MPG"),  QStringLiteral(".M3U"),
};

namespace {

QString fileNameOf(const QString &path)
{
    // Both separators: a folder written on Windows may still use backslashes.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // Without a separator both searches give -1, so the cut starts at 0 and the whole text is the
    // name.
    return path.mid(cut + 1);
}

} // namespace

bool IsVideoFile(const QString &path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot is looked for in the name alone, so a dot in a folder name cannot pass for an
    // extension.
    return dot >= 0 && VideoExtensions.contains(name.mid(dot));
}

QStringList ListVideoFolder(const QString &folder)
{
    const std::optional<QStringList> names = PhotoFiles::listFolder(folder);
    if (!names)
        return {};
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')) && !prefix.endsWith(QLatin1Char('\\')))
        prefix += QLatin1Char('/');
    QStringList paths;
    paths.reserve(names->size());
    for (const QString &name : *names)
        paths.append(prefix + name);
    // Goes from the end so that removing an entry does not shift those still to be checked.
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        if (!IsVideoFile(paths.at(i)))
            paths.removeAt(i);
    }
    return paths;
}

VideoFolderContents ReadVideoFolder(const QString &folder)
{
    VideoFolderContents contents;
    contents.present = QFileInfo(folder).isDir();
    if (!contents.present)
        return contents;
    contents.videos = ListVideoFolder(folder);
    for (const QString &path : std::as_const(contents.videos)) {
        // Filtering goes by name only, so a folder called "trip.mp4" is in the videos as well; it
        // is listed here in addition and not taken out.
        if (QFileInfo(path).isDir())
            contents.folders.append(path);
    }
    return contents;
}

QString VideoDisplayName(const QString &path)
{
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The cut falls after the last dot, which stays: "trip.mp4" gives "trip.".
    return dot < 0 ? name : name.left(dot + 1);
}

namespace VideoPaging {

QList<int> initialTiles(int count)
{
    QList<int> tiles;
    for (int k = 0; k < TileCount; ++k) {
        int index = k;
        // Tiles beyond the list repeat the one before: with 2 videos they show 0, 1, 1 and so on.
        // With none, all hold 0, so check the count before using an index.
        if (k > 0 && index >= count)
            index = tiles.at(k - 1);
        tiles.append(index);
    }
    return tiles;
}

int nextIndex(int index, int count)
{
    return index >= count - 1 ? 0 : index + 1;
}

int previousIndex(int index, int count)
{
    if (count <= 0)
        return 0;
    // Index 0 wraps to the last video: with 5 videos it becomes 5 and then 4. An index left too
    // high by a shrunken list is pulled back the same way.
    if (index <= 0 || index > count)
        index = count;
    return index - 1;
}

namespace {

QList<int> moveAll(const QList<int> &tiles, int by, int count)
{
    QList<int> moved;
    // The second addition and remainder are needed because % keeps the sign in C++: index 1 moved
    // by -4 among 7 gives -3, then 4. A count of 0 would divide by zero, hence the test.
    for (int index : tiles)
        moved.append(count > 0 ? ((index + by) % count + count) % count : 0);
    return moved;
}

} // namespace

QList<int> pageForward(const QList<int> &tiles, int count)
{
    return moveAll(tiles, TileCount, count);
}

QList<int> pageBack(const QList<int> &tiles, int count)
{
    return moveAll(tiles, -TileCount, count);
}

} // namespace VideoPaging

namespace VideoLayout {

QRect tileBounds(int k, const QSize &window)
{
    // For a window of 1000 × 800 the first tile is 440 × 280 at (50, 80), the lower row starts at
    // 80 + 280 + 75 = 435, and the right column at 50 + 440 + 20 = 510.
    const QRect first(50, 80, window.width() / 2 - 60, window.height() / 2 - 120);
    // The gap under each tile holds its buttons.
    const int below = first.y() + first.height() + 75;
    const int right = first.x() + first.width() + 20;
    // Tiles are numbered from 1 and run down the columns: 2 is below 1, 3 is to the right of 1,
    // and 4 is below 3. Any other number gets the place of tile 1.
    switch (k) {
    case 2:
        return first.translated(0, below - first.y());
    case 3:
        return first.translated(right - first.x(), 0);
    case 4:
        return QRect(right, below, first.width(), first.height());
    default:
        return first;
    }
}

} // namespace VideoLayout
