#include "pictures.h"

#include "backgroundworker_p.h"
#include "tilecache_p.h"
#include "tilestore_p.h"

#include <QFileInfo>
#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <optional>
#include <vector>

namespace Pictures {

using namespace Internal;

QList<QImage> decodeStretchedAll(const QStringList &paths, const QSize &size)
{
    std::vector<QImage> images(paths.size());
    std::vector<QFileInfo> files;
    std::vector<qsizetype> missing;
    // A folder of fewer pictures than tiles repeats them on a page: each is decoded once.
    QHash<QString, qsizetype> firstMissing;
    std::vector<std::pair<qsizetype, qsizetype>> repeats; // (tile, tile it repeats)
    files.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        files.emplace_back(paths.at(i));
        if (const auto first = firstMissing.constFind(paths.at(i)); first != firstMissing.cend()) {
            repeats.emplace_back(i, *first);
        } else if (std::optional<QImage> kept =
                       tileCache().find({ paths.at(i), size }, files.back())) {
            images[i] = *kept;
        } else {
            firstMissing.insert(paths.at(i), i);
            missing.push_back(i);
        }
    }

    // The page takes every core; a prefetch would only slow it down, often decoding the same
    // files. What it has decoded so far is still kept; the caller asks anew afterwards.
    if (!missing.empty())
        cancelPrefetch();

    // Decoding is mostly the JPEG decoder's entropy decoding, which does not shrink with the
    // scale: the cores of Qt's shared pool share the files instead (this thread takes part).
    // Decoded tiles are stored afterwards in the background: the page is not kept waiting
    // for the writing.
    const QString store = tileStoreFolder();
    std::vector<QString> unstored(paths.size());
    QtConcurrent::blockingMap(missing, [&](qsizetype i) {
        images[i] = decodeTile(paths.at(i), size, store, &unstored[i]);
    });

    QList<QPair<QString, QImage>> toStore;
    for (qsizetype i : missing) {
        tileCache().insert({ paths.at(i), size }, files[i], images[i]);
        if (!unstored[i].isEmpty())
            toStore.append({ unstored[i], images[i] });
    }
    writeTilesInBackground(store, toStore);
    for (const auto &[tile, first] : repeats)
        images[tile] = images[first];
    return QList<QImage>(images.begin(), images.end());
}

void clearTileCache()
{
    forgetPrefetched();
    tileCache().clear();
}

} // namespace Pictures
