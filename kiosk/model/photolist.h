#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The pictures of the photo folder: which files count as pictures, how the lists of the photo
// strip and the photo viewer are built, how pictures are captioned, and the index
// arithmetic of the strip and of the viewer's pages.

// The accepted extensions, compared case-sensitively: IMG_2.Jpg is not a picture.
extern const QStringList PictureExtensions;

// True when the extension of name (from its last "." to the end) is one of PictureExtensions.
bool IsPictureFile(const QString &name);

namespace PhotoFiles {

// Every entry name of folder, sorted by name (the file system's own order differs between
// machines; by name, visitors and staff know what comes next); nullopt when the folder cannot
// be listed (missing, not a folder, not readable).
std::optional<QStringList> listFolder(const QString &folder);

// folder + name for each name, then every non-picture removed (walking from the end).
QStringList picturePaths(const QString &folder, const QStringList &names);

// The photo strip's list: a folder that cannot be listed gives an empty list.
QStringList build(const QString &folder);

// The strip's list with whether its folder is there, read in one go off the screen's thread.
struct FolderPictures
{
    bool present = false;
    QStringList pictures;
};
FolderPictures readFolder(const QString &folder);

// "IMG_0001.jpg" -> "IMG_0001.": the file name without its folder, cut back to its last ".".
QString shortName(const QString &path);

// "IMG_0001.jpg" -> "IMG_0001": the entry without the first folder-length characters, cut
// before its first ".".
QString plainName(const QString &entry, const QString &folder);

} // namespace PhotoFiles

namespace StripOrder {

// The picture view has this many numbered transitions; the last is never used by the advance.
constexpr int TransitionCount = 176;

// The next transition number of the automatic advance: 1 to 175 in turn.
int nextTransition(int counter);

// Swipe left/down: the next entry, after the last the first. An index outside the list
// (after it was refilled shorter) counts as -1.
int nextIndex(int index, int count);
// Swipe right/up: the previous entry, before the first (and from -1, or from outside the
// list) the last.
int previousIndex(int index, int count);

// One automatic pick: advances transitionCounter once per attempt and draws with bounded(n)
// (uniform in 0 .. n-1) until the draw differs from lastRandomIndex. Returns -1, after one
// advance of the counter, when the list holds fewer than two entries.
int pickAutomatic(int count, int lastRandomIndex, int &transitionCounter,
                  const std::function<int(int)> &bounded);

} // namespace StripOrder

// The random source of the automatic advance; tests script it.
namespace PhotoRandom {
int bounded(int n);
// Replaces the source; an empty function restores the system generator.
void setSource(std::function<int(int)> source);
} // namespace PhotoRandom

// Pages of the photo viewer's 16 tiles over a list of count pictures.
namespace ViewerPaging {

constexpr int TileCount = 16;

// The size of each tile on a viewer window of the given size (the whole screen).
QSize tileSize(const QSize &window);

// Past the last index comes 0; below 0 comes the last index.
int wrapNext(int index, int count);
int wrapPrevious(int index, int count);

struct Page
{
    QList<int> tiles; // list index of tiles 1 to 16, in tile order; empty for an empty list
    int cursor = 0; // the page cursor afterwards
};

// Tiles 1 to 16 take the pictures from cursor on.
Page forward(int cursor, int count);
// The cursor goes back 16 (below 0 it becomes the last index); tiles 16 down to 1 take
// the pictures from there backwards.
Page backward(int cursor, int count);

} // namespace ViewerPaging
