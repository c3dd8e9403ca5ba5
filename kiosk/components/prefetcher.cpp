#include "components/backgroundworker_p.h"
#include "components/pictures.h"
#include "components/tilecache_p.h"
#include "components/tilestore_p.h"

#include <QHash>

#include <optional>

namespace Pictures {

using namespace Internal;

namespace {

// A file's size and time, which tell whether a kept tile is still the file's.
struct Stamp
{
    qint64 fileSize = 0;
    QDateTime modified;
};

// Decodes requested tiles on one background thread, leaving the other cores to the
// user-interface thread. The tiles are handed back there; the cache is only touched there.
class Prefetcher : public BackgroundWorker
{
public:
    explicit Prefetcher(QObject *parent)
        : BackgroundWorker(QStringLiteral("tilePrefetcher"), QThread::InheritPriority, parent)
    { }

    ~Prefetcher() override { stopThread(); }

    // kept: the size and time of the files whose tiles are kept now; those still the same
    // are not decoded again.
    void request(const QStringList &paths, const QSize &size, const QHash<QString, Stamp> &kept)
    {
        const quint64 id = ++m_latest;
        m_busy = true;
        post([&] { m_pending = Batch { paths, size, tileStoreFolder(), id, m_epoch, kept }; });
    }

    void cancel()
    {
        ++m_latest;
        locked([this] { m_pending.reset(); });
        m_busy = false;
    }

    // Tiles decoded before now are no longer wanted.
    void forget()
    {
        ++m_epoch;
        cancel();
    }

    bool busy() const { return m_busy; }

private:
    struct Batch
    {
        QStringList paths;
        QSize size;
        QString store;
        quint64 id = 0;
        quint64 epoch = 0;
        QHash<QString, Stamp> kept;
    };

    void run() override
    {
        Batch batch;
        while (waitFor([this] { return m_pending.has_value(); },
                       [&] {
                           batch = std::move(*m_pending);
                           m_pending.reset();
                       })) {
            for (const QString &path : std::as_const(batch.paths)) {
                // A newer request, a stop or the end of the program: the rest is not wanted.
                if (stopping() || m_latest != batch.id)
                    break;
                // Taken before decoding: a file rewritten meanwhile then no longer matches.
                const QFileInfo file(path);
                const qint64 fileSize = file.size();
                const QDateTime modified = file.lastModified();
                if (const auto kept = batch.kept.constFind(path); kept != batch.kept.cend()
                    && kept->fileSize == fileSize && kept->modified == modified)
                    continue;
                const QImage image = decodeTile(path, batch.size, batch.store);
                if (image.isNull())
                    continue;
                deliver(
                    [this, path, size = batch.size, fileSize, modified, image,
                     epoch = batch.epoch] { keep(path, size, fileSize, modified, image, epoch); });
            }
            deliver([this, id = batch.id] {
                if (id == m_latest)
                    m_busy = false;
            });
        }
    }

    void keep(const QString &path, const QSize &size, qint64 fileSize, const QDateTime &modified,
              const QImage &image, quint64 epoch)
    {
        // A tile the page fill decoded meanwhile from the same file stays; another one is
        // replaced. The file is not looked at here: it may be on a share that hangs.
        const TileCache::Key key { path, size };
        if (epoch != m_epoch || tileCache().holds(key, fileSize, modified))
            return;
        tileCache().remove(key);
        tileCache().insert(key, fileSize, modified, image);
    }

    std::optional<Batch> m_pending; // under the lock
    std::atomic<quint64> m_latest { 0 };
    // User-interface thread only.
    quint64 m_epoch = 0;
    bool m_busy = false;
};

Prefetcher *prefetcher(Create create)
{
    return worker<Prefetcher>(create);
}

} // namespace

void Internal::forgetPrefetched()
{
    if (Prefetcher *p = prefetcher(Create::No))
        p->forget();
}

void prefetchStretched(const QStringList &paths, const QSize &size)
{
    // Whether a kept tile is still its file's is looked at on the prefetch's thread, never
    // here: the files may be on a share that does not answer.
    QStringList wanted;
    QHash<QString, Stamp> kept;
    if (!size.isEmpty()) {
        for (const QString &path : paths) {
            if (path.isEmpty() || wanted.contains(path))
                continue;
            wanted.append(path);
            if (const auto k = tileCache().peek({ path, size }))
                kept.insert(path, { k->fileSize, k->modified });
        }
    }
    if (wanted.isEmpty()) {
        cancelPrefetch();
        return;
    }
    if (Prefetcher *p = prefetcher(Create::IfMissing))
        p->request(wanted, size, kept);
}

bool isPrefetching()
{
    const Prefetcher *p = prefetcher(Create::No);
    return p && p->busy();
}

void cancelPrefetch()
{
    if (Prefetcher *p = prefetcher(Create::No))
        p->cancel();
}

} // namespace Pictures
