#include "components/pictures.h"

#include "components/backgroundworker_p.h"
#include "components/tilecache_p.h"
#include "components/tilestore_p.h"

#include "model/filereader.h"

#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Calls each(i) for every i below count, on this thread and on as many of pool's threads as
// make one a core, each taking the next index when done, so that none idles while another
// still holds two. A pool thread that is not free in time is run here instead.
template<typename Each>
void forEachOnEveryCore(QThreadPool *pool, size_t count, Each each)
{
    std::atomic<size_t> next { 0 };
    const auto work = [&] {
        for (size_t i = next++; i < count; i = next++)
            each(i);
    };
    const size_t threads = std::min<size_t>(std::max(1, pool->maxThreadCount()), count);
    QList<QFuture<void>> others;
    for (size_t t = 1; t < threads; ++t)
        others.append(QtConcurrent::run(pool, work));
    work();
    for (QFuture<void> &other : others)
        other.waitForFinished();
}

} // namespace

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
    // scale: the cores share the files instead.
    // Decoded tiles are stored afterwards in the background: the page is not kept waiting
    // for the writing.
    const QString store = tileStoreFolder();
    std::vector<QString> unstored(paths.size());
    forEachOnEveryCore(QThreadPool::globalInstance(), missing.size(), [&](size_t m) {
        images[missing[m]] = decodeTile(paths.at(missing[m]), size, store, &unstored[missing[m]]);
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

namespace {

// One tile of a page, as the reader's thread found it.
struct PageTile
{
    qint64 fileSize = 0;
    QDateTime modified;
    QImage image;
    // Decoded afresh (not the kept one); its store entry when it is to be written.
    bool decoded = false;
    QString unstored;
};
using Page = std::vector<PageTile>;

// The page's decoding shares the cores here rather than in Qt's shared pool: a file on a share
// that hangs ties up these threads, never the ones Qt's own image work waits for. Never
// destroyed, so that a stuck thread cannot hold the program's end.
QThreadPool *pagePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return p;
    }();
    return pool;
}

} // namespace

void decodeStretchedAllLater(const QStringList &paths, const QSize &size, QObject *context,
                             std::function<void(std::optional<QList<QImage>>)> done)
{
    // Each file once, whatever the number of tiles it fills.
    QStringList files;
    for (const QString &path : paths) {
        if (!files.contains(path))
            files.append(path);
    }
    QHash<QString, TileCache::Kept> kept;
    for (const QString &path : std::as_const(files)) {
        if (auto k = tileCache().peek({ path, size }))
            kept.emplace(path, std::move(*k));
    }
    if (kept.size() < files.size())
        cancelPrefetch();

    const QString store = tileStoreFolder();
    std::function<Page()> work = [files, size, kept, store] {
        Page page(files.size());
        forEachOnEveryCore(pagePool(), size_t(files.size()), [&](size_t i) {
            const QString &path = files.at(i);
            PageTile &tile = page[i];
            const QFileInfo file(path);
            tile.fileSize = file.size();
            tile.modified = file.lastModified();
            const auto k = kept.constFind(path);
            if (k != kept.cend() && k->fileSize == tile.fileSize && k->modified == tile.modified) {
                tile.image = k->image;
            } else {
                tile.image = decodeTile(path, size, store, &tile.unstored);
                tile.decoded = true;
            }
        });
        return page;
    };
    auto apply = [paths, files, size, store](const Page &page) {
        QList<QPair<QString, QImage>> toStore;
        for (qsizetype i = 0; i < files.size(); ++i) {
            const PageTile &tile = page.at(i);
            if (!tile.decoded)
                continue;
            tileCache().insert({ files.at(i), size }, tile.fileSize, tile.modified, tile.image);
            if (!tile.unstored.isEmpty() && !tile.image.isNull())
                toStore.append({ tile.unstored, tile.image });
        }
        writeTilesInBackground(store, toStore);
        QList<QImage> images;
        images.reserve(paths.size());
        for (const QString &path : paths)
            images.append(page.at(files.indexOf(path)).image);
        return images;
    };

    const QString key = QStringLiteral("page:%1x%2:").arg(size.width()).arg(size.height())
        + paths.join(QLatin1Char('\n'));
    FileReader::instance().request<Page>(
        key, std::move(work), context, [apply, done = std::move(done)](std::optional<Page> page) {
            done(page ? std::optional(apply(*page)) : std::nullopt);
        });
}

void clearTileCache()
{
    forgetPrefetched();
    tileCache().clear();
}

} // namespace Pictures
