#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The video screen's list of files, their names, and the arithmetic of its tiles: which file
// each tile holds after a step or a page turn, where the tiles lie, and when a file is at its
// end.

// The fourteen accepted extensions, compared case-sensitively: clip.Mp4 is not a video.
extern const QStringList VideoExtensions;

// True when the extension of the path's file name (from its last "." to the end) is one of
// VideoExtensions. Only the name counts: a folder called "x.mp4" is a video by this rule.
bool IsVideoFile(const QString &path);

// The entries of folder (files and folders, unsorted, in the order the file system yields
// them) as folder + name, every one that is not IsVideoFile removed. A folder that cannot be
// listed gives an empty list. No limit on the number of entries.
QStringList ListVideoFolder(const QString &folder);

// One look at the video folder, made off the screen's thread: whether the folder is there,
// its videos (ListVideoFolder) and which of them are folders named like videos, so that the
// screen never asks the folder again while it shows them.
struct VideoFolderContents
{
    bool present = false;
    QStringList videos;
    QStringList folders;
};
VideoFolderContents ReadVideoFolder(const QString &folder);

// "Лекция 1.mp4" -> "Лекция 1.": the file name without its folder, cut after its last ".".
QString VideoDisplayName(const QString &path);

namespace VideoPaging {

constexpr int TileCount = 4;

// Tiles 1..4 at an opening: positions 0, 1, 2, 3; a position past the list repeats the
// previous tile's position (fewer than four files repeat the last one).
QList<int> initialTiles(int count);

// One step of a tile: after the last position the first, before the first the last.
int nextIndex(int index, int count);
int previousIndex(int index, int count);

// A page turn moves every tile by four positions, wrapping around the list.
QList<int> pageForward(const QList<int> &tiles, int count);
QList<int> pageBack(const QList<int> &tiles, int count);

// The page buttons are shown only when the list holds more than one page.
inline bool pagingNeeded(int count)
{
    return count > TileCount;
}

// The end-of-file rule: the current position, in whole seconds, is within two whole seconds
// of the length.
inline bool nearEnd(qint64 timeMs, qint64 lengthMs)
{
    return timeMs / 1000 >= lengthMs / 1000 - 2;
}

} // namespace VideoPaging

namespace VideoLayout {

// Where player k (1..4) lies in a window of the given size: two rows of two, each tile
// leaving room under it for its buttons.
QRect tileBounds(int k, const QSize &window);

// The player in full screen: everything but the control bar at the bottom.
inline QRect fullScreenBounds(const QSize &window)
{
    return QRect(0, 0, window.width(), window.height() - 95);
}

} // namespace VideoLayout
