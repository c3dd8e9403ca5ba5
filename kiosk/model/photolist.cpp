/*
 * Turns a folder into a list of picture paths and works out which entry of such a list comes next.
 * The folder functions form a chain: list the names, put the folder in front, drop what is not a
 * picture. The strip and paging functions never see the list, only an index or cursor and a count,
 * so the caller keeps the position. The one thing that can change here is the random source.
 */
#include "model/photolist.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

const QStringList PictureExtensions = {
    QStringLiteral(".jpeg"), QStringLiteral(".jpg"), QStringLiteral(".bmp"), QStringLiteral(".png"),
    QStringLiteral(".JPEG"), QStringLiteral(".JPG"), QStringLiteral(".BMP"), QStringLiteral(".PNG"),
};

bool IsPictureFile(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return PictureExtensions.contains(name.mid(dot), Qt::CaseSensitive);
}

namespace PhotoFiles {

std::optional<QStringList> listFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable())
        return std::nullopt;
    const QDir dir(folder);
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDir::Name);
}

QStringList picturePaths(const QString &folder, const QStringList &names)
{
    QStringList paths;
    paths.reserve(names.size());
    // The folder is joined as it stands, so it must end with a separator: "/photo" and "a.jpg"
    // would give "/photoa.jpg".
    for (const QString &name : names)
        paths.append(folder + name);
    // Walking backwards, a removal shifts only entries that were already checked.
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        if (!IsPictureFile(QFileInfo(paths.at(i)).fileName()))
            paths.removeAt(i);
    }
    return paths;
}

QStringList build(const QString &folder)
{
    return picturePaths(folder, listFolder(folder).value_or(QStringList()));
}

FolderPictures readFolder(const QString &folder)
{
    return { QFileInfo(folder).isDir(), build(folder) };
}

QString shortName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot + 1);
}

QString plainName(const QString &entry, const QString &folder)
{
    const QString rest = entry.mid(folder.size());
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    return dot < 0 ? rest : rest.left(dot);
}

} // namespace PhotoFiles

namespace StripOrder {

int nextTransition(int counter)
{
    ++counter;
    return counter >= TransitionCount ? 1 : counter;
}

int nextIndex(int index, int count)
{
    // An index the list no longer has (the list was refilled shorter) starts from the first.
    return index < -1 || index + 1 >= count ? 0 : index + 1;
}

int previousIndex(int index, int count)
{
    // An index equal to count needs no case of its own, since count - 1 is the last entry. An
    // empty list gives -1.
    return index <= 0 || index > count ? count - 1 : index - 1;
}

int pickAutomatic(int count, int lastRandomIndex, int &transitionCounter,
                  const std::function<int(int)> &bounded)
{
    // The loop ends only when bounded gives something other than lastRandomIndex, so a scripted
    // source must not repeat that value for ever. Each rejected draw uses up a transition number
    // too.
    for (;;) {
        transitionCounter = nextTransition(transitionCounter);
        if (count < 2)
            return -1;
        const int r = bounded(count);
        if (r != lastRandomIndex)
            return r;
    }
}

} // namespace StripOrder

namespace PhotoRandom {

namespace {
std::function<int(int)> &source()
{
    static std::function<int(int)> s;
    return s;
}
} // namespace

int bounded(int n)
{
    if (n <= 0)
        return 0;
    return source() ? source()(n) : int(QRandomGenerator::global()->bounded(n));
}

void setSource(std::function<int(int)> s)
{
    source() = std::move(s);
}

} // namespace PhotoRandom

namespace ViewerPaging {

QSize tileSize(const QSize &window)
{
    // A 1920 x 1080 window gives tiles of 464 x 230.
    return QSize(window.width() / 4 - 16, window.height() / 4 - 40);
}

int wrapNext(int index, int count)
{
    ++index;
    return index > count - 1 ? 0 : index;
}

int wrapPrevious(int index, int count)
{
    --index;
    return index < 0 ? count - 1 : index;
}

Page forward(int cursor, int count)
{
    Page page;
    page.cursor = cursor;
    if (count <= 0)
        return page;
    // A list shorter than a page repeats: count 5 and cursor 3 give 3, 4, 0, 1, 2, 3 and so on,
    // and leave the cursor at 4.
    for (int tile = 0; tile < TileCount; ++tile) {
        page.tiles.append(page.cursor);
        page.cursor = wrapNext(page.cursor, count);
    }
    return page;
}

Page backward(int cursor, int count)
{
    Page page;
    page.cursor = cursor;
    if (count <= 0)
        return page;
    // With count 40, cursor 20 becomes 4: tile 16 shows 4, tile 12 shows 0, tile 11 shows 39 and
    // tile 1 shows 29, leaving the cursor at 28.
    page.cursor -= TileCount;
    if (page.cursor < 0)
        page.cursor = count - 1;
    page.tiles.resize(TileCount);
    for (int tile = TileCount - 1; tile >= 0; --tile) {
        page.tiles[tile] = page.cursor;
        page.cursor = wrapPrevious(page.cursor, count);
    }
    return page;
}

} // namespace ViewerPaging
