#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

// Picture decoding for the photo strip and the photo viewer. Pictures are turned upright
// by their EXIF orientation, and decoded straight at the size they are shown at: the JPEG
// decoder then works at a reduced scale instead of decoding the full picture and shrinking it.
//
// The viewer's tiles are kept twice: decoded in memory for the pages of this run, and as
// small lossless files in the tile store on disk, so that a restart of the program finds
// them too. The JPEG decoder has to read a whole camera file even at a reduced scale, which
// costs tens of milliseconds a photo; a stored tile is read in about one.
namespace Pictures {

// The picture at most bound in size, proportions kept, never enlarged. Null when the file
// cannot be decoded.
QImage decodeWithin(const QString &path, const QSize &bound);
// The picture stretched to exactly size (proportions not kept). Null when it cannot be decoded.
QImage decodeStretched(const QString &path, const QSize &size);
// decodeStretched for many files, on all cores; the results in the order of paths. Decoded
// pictures are kept (up to tileCacheLimit() bytes, least recently used dropped first), so a
// page shown again, or the next opening of the photo screen, does not decode them again; a
// file changed on disk is decoded afresh. A tile not kept in memory is taken from the tile
// store when it holds it, and stored after decoding otherwise. Pictures to decode stop a
// running prefetch.
QList<QImage> decodeStretchedAll(const QStringList &paths, const QSize &size);
// decodeStretchedAll for a screen that must never wait on its files: the files are looked at
// and decoded on the reader's threads (FileReader: its bound; the same page asked for again
// while it is stuck joins it), never on the calling thread, and kept as decodeStretchedAll
// keeps them. done gets the pictures in the order of paths, or std::nullopt when they did not
// come within the bound, always later on context's thread (not at all when context is gone).
void decodeStretchedAllLater(const QStringList &paths, const QSize &size, QObject *context,
                             std::function<void(std::optional<QList<QImage>>)> done);
qint64 tileCacheLimit();
void setTileCacheLimit(qint64 bytes);
// The bytes of the pictures kept now.
qint64 tileCacheBytes();
// Empties the kept pictures; a running prefetch is stopped and what it still delivers is
// dropped. The tile store is left as it is.
void clearTileCache();

// Decodes, on a background thread, the pictures of paths at size that are not kept yet, and
// keeps them as decodeStretchedAll would, so that showing them later finds them at once.
// Never waits, neither for the background work nor for the files (whether a kept picture is
// still its file's is looked at on that thread): a request replaces one that is still queued
// or running (what that one has decoded so far is still kept). The kept pictures are handed
// over on the user-interface thread; call it from there, with the application object alive.
void prefetchStretched(const QStringList &paths, const QSize &size);
// True from a prefetch request until its pictures are kept (or it was stopped).
bool isPrefetching();
// Stops the prefetch: the queued request is dropped, the running one ends after its
// current file.
void cancelPrefetch();
// True when the picture of path at size is kept and still the file's.
bool isTileKept(const QString &path, const QSize &size);

// Decodes path as decodeWithin does, on a background thread, and calls done with the picture
// (null when the file cannot be decoded) on the user-interface thread, unless context is
// gone by then. Requests are served one after the other, in order. Call it from the
// user-interface thread, with the application object alive.
void decodeWithinInBackground(const QString &path, const QSize &bound, QObject *context,
                              std::function<void(const QImage &)> done);

// Runs work on the thread of decodeWithinInBackground, in order with its decodings, and calls
// the function work returns on the user-interface thread, unless context is gone by then.
// For the files a decoding needs looked at first (its folder): they are looked at there too.
void runInDecoderOrder(QObject *context, std::function<std::function<void()>()> work);

// The tile store: a folder of its own (by default "tiles" in the user's cache folder of the
// program). An empty folder turns the store off. Its files are written whole or not at all;
// one that is damaged or of another size is decoded afresh and written again. Anything the
// store cannot do (no folder, no space, no rights) only costs the decoding it would save.
QString tileStoreFolder();
void setTileStoreFolder(const QString &folder);
// The store is trimmed to this many bytes after each filling: the tiles of pictures no longer
// in the list go first, the oldest first. A list bigger than the store is stored as far as
// it fits.
qint64 tileStoreLimit();
void setTileStoreLimit(qint64 bytes);
// The store's file for the tile of path at size, whether it is there or not: named after
// the picture's path, size and times, so a changed picture has another. Empty when there is
// no store or the picture is not there.
QString storedTilePath(const QString &path, const QSize &size);
// Stores, on one background thread at the lowest priority, the tiles of paths at size that
// are not stored yet, then trims the store. Meant for the whole photo folder at start-up, so
// that even the first page a visitor opens is read, not decoded. A request replaces one that
// is queued or running; the application object owns the thread, as for the prefetch.
void storeTilesInBackground(const QStringList &paths, const QSize &size);
// True from such a request until its tiles are stored and the store is trimmed (or it was
// replaced or stopped).
bool isStoringTiles();
// Stops the filling after the current file.
void cancelStoringTiles();

} // namespace Pictures
