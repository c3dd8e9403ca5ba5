#include "components/backgroundworker_p.h"
#include "components/pictures.h"
#include "components/tilestore_p.h"

#include <QSet>
#include <QThreadPool>

#include <optional>
#include <vector>

namespace Pictures {

using namespace Internal;

namespace {

// Fills the tile store on one thread at the lowest priority (on Linux the idle scheduling
// class), so it only uses a core nothing else wants: the strip's transitions and a page fill
// go first.
class StoreFiller : public BackgroundWorker
{
public:
    explicit StoreFiller(QObject *parent)
        : BackgroundWorker(QStringLiteral("tileStoreFiller"), QThread::IdlePriority, parent)
    {
        // Qt's image work (scaling, conversions) runs on its shared threads, which take the
        // scheduling of the thread that starts them: started from this one, they would do
        // that work for the whole program, the user-interface thread too, at the lowest
        // priority.
        QThreadPool *shared = QThreadPool::globalInstance();
        if (shared->threadPriority() == QThread::InheritPriority)
            shared->setThreadPriority(QThread::NormalPriority);
    }

    ~StoreFiller() override { stopThread(); }

    void request(const QStringList &paths, const QSize &size, const QString &store, qint64 limit)
    {
        const quint64 id = ++m_latest;
        m_busy = true;
        post([&] { m_pending = Batch { paths, size, store, limit, id }; });
    }

    // Tiles decoded elsewhere, written to the store here; before any other work.
    void write(const QString &store, const QList<QPair<QString, QImage>> &tiles)
    {
        if (tiles.isEmpty())
            return;
        m_unwritten += tiles.size();
        post([&] {
            for (const auto &[entry, tile] : tiles)
                m_writes.push_back({ store, entry, tile });
        });
    }

    void cancel()
    {
        ++m_latest;
        locked([this] { m_pending.reset(); });
        m_busy = false;
    }

    bool busy() const { return m_busy || m_unwritten > 0; }

    bool setPriority(QThread::Priority priority)
    {
        if (busy())
            return false;
        restartAt(priority);
        return true;
    }

private:
    struct Batch
    {
        QStringList paths;
        QSize size;
        QString store;
        qint64 limit = 0;
        quint64 id = 0;
    };

    struct Write
    {
        QString store;
        QString entry;
        QImage tile;
    };

    // False when the thread is to end.
    bool writeQueued()
    {
        std::vector<Write> writes;
        locked([&] { writes.swap(m_writes); });
        for (const Write &w : writes) {
            if (stopping())
                return false;
            writeEntry(w.store, w.entry, w.tile);
            --m_unwritten;
        }
        // Tells an event loop waiting for the writes that they are over.
        if (!writes.empty())
            deliver([] {});
        return !stopping();
    }

    void run() override
    {
        for (;;) {
            std::optional<Batch> batch;
            if (!waitFor([this] { return m_pending.has_value() || !m_writes.empty(); },
                         [&] {
                             batch = std::move(m_pending);
                             m_pending.reset();
                         }))
                return;
            if (!writeQueued())
                return;
            if (batch)
                fill(*batch);
        }
    }

    void fill(const Batch &batch)
    {
        bool complete = true;
        QSet<QString> listed;
        qint64 listedBytes = 0;
        for (const QString &path : batch.paths) {
            if (!writeQueued())
                return;
            if (m_latest != batch.id) {
                complete = false;
                break;
            }
            // A list bigger than the store is stored as far as it fits, not written anew
            // and trimmed away again at every filling.
            if (listedBytes >= batch.limit)
                break;
            const QString entry = entryPath(batch.store, QFileInfo(path), batch.size);
            if (entry.isEmpty())
                continue;
            if (!QFileInfo::exists(entry)) {
                const QImage tile = decodeStretched(path, batch.size);
                if (!tile.isNull())
                    writeEntry(batch.store, entry, tile);
            }
            const QFileInfo stored(entry);
            if (stored.exists()) {
                listed.insert(stored.fileName());
                listedBytes += stored.size();
            }
        }
        // Trimmed only after a whole pass, when the list's entries are all known.
        if (complete)
            trimStore(batch.store, batch.limit, listed);
        deliver([this, id = batch.id] {
            if (id == m_latest)
                m_busy = false;
        });
    }

    std::optional<Batch> m_pending; // under the lock
    std::vector<Write> m_writes; // under the lock
    std::atomic<qsizetype> m_unwritten { 0 };
    std::atomic<quint64> m_latest { 0 };
    bool m_busy = false; // user-interface thread only
};

StoreFiller *storeFiller(Create create)
{
    return worker<StoreFiller>(create);
}

} // namespace

void Internal::writeTilesInBackground(const QString &store,
                                      const QList<QPair<QString, QImage>> &tiles)
{
    if (tiles.isEmpty())
        return;
    if (StoreFiller *f = storeFiller(Create::IfMissing))
        f->write(store, tiles);
}

void storeTilesInBackground(const QStringList &paths, const QSize &size)
{
    const QString store = tileStoreFolder();
    if (store.isEmpty() || size.isEmpty() || paths.isEmpty()) {
        cancelStoringTiles();
        return;
    }
    if (StoreFiller *f = storeFiller(Create::IfMissing))
        f->request(paths, size, store, tileStoreLimit());
}

bool isStoringTiles()
{
    const StoreFiller *f = storeFiller(Create::No);
    return f && f->busy();
}

void cancelStoringTiles()
{
    if (StoreFiller *f = storeFiller(Create::No))
        f->cancel();
}

bool Internal::setStoringPriority(QThread::Priority priority)
{
    StoreFiller *f = storeFiller(Create::IfMissing);
    return f && f->setPriority(priority);
}

} // namespace Pictures
