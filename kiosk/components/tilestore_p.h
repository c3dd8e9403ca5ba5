#pragma once

#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>

// The tile store's files, shared by the page fill and the background workers.
namespace Pictures::Internal {

// The store's file for the tile of file at size: empty when there is no store or no file.
QString entryPath(const QString &store, const QFileInfo &file, const QSize &size);
// The stored tile, null when it is missing, damaged or of another size.
QImage readEntry(const QString &entry, const QSize &size);
// Writes the tile whole or not at all; a failure only costs a later decoding.
void writeEntry(const QString &store, const QString &entry, const QImage &tile);
// The tile of path at size: from the store when it holds it, else decoded and stored; or,
// with unstored given, decoded and its entry named there for the caller to store later.
QImage decodeTile(const QString &path, const QSize &size, const QString &store,
                  QString *unstored = nullptr);
// Brings the store down to limit bytes: the tiles of pictures no longer listed go first, the
// oldest first, then (when the list alone is too big) the oldest of the list's. What a
// crashed writing left behind goes after an hour.
void trimStore(const QString &store, qint64 limit, const QSet<QString> &listed);

} // namespace Pictures::Internal
