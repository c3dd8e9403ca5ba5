#include "pictures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Pictures {

namespace {

// The reader's sizes are those of the stored picture; an EXIF rotation by 90 degrees swaps
// them after decoding, and the scaled size applies before that rotation.
bool rotatesQuarter(const QImageReader &reader)
{
    return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

// Only a plain file is opened: a named pipe or a device called like a picture would keep
// the reading waiting, for ever.
bool isPlainFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace

QImage decodeWithin(const QString &path, const QSize &bound)
{
    if (!isPlainFile(path))
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        // A format that does not tell its size up front: decode, then shrink.
        QImage image = reader.read();
        if (!image.isNull() && bound.isValid()
            && (image.width() > bound.width() || image.height() > bound.height()))
            image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    const bool swapped = rotatesQuarter(reader);
    const QSize upright = swapped ? stored.transposed() : stored;
    if (bound.isValid() && (upright.width() > bound.width() || upright.height() > bound.height())) {
        const QSize target = upright.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(swapped ? target.transposed() : target);
    }
    return reader.read();
}

QImage decodeStretched(const QString &path, const QSize &size)
{
    if (size.isEmpty() || !isPlainFile(path))
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.size().isValid()) {
        const QImage image = reader.read();
        return image.isNull() ? image
                              : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    reader.setScaledSize(rotatesQuarter(reader) ? size.transposed() : size);
    return reader.read();
}

namespace {

// ---------------------------------------------------------------------------------------
// The tile store on disk

struct StoreSettings
{
    std::mutex mutex;
    std::optional<QString> folder; // unset: the default, found at first use
    qint64 limit = 256 * 1024 * 1024; // about 1,500 tiles of a 1280x1024 screen
};

StoreSettings &storeSettings()
{
    static StoreSettings settings;
    return settings;
}

// An entry's name: 40 hexadecimal digits and ".png". What the store's writing may leave
// behind after a crash is an entry's name and a temporary suffix; nothing else in the folder
// is ever touched.
const QRegularExpression &entryName()
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{40}\\.png$"));
    return re;
}

const QRegularExpression &leftoverName()
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{40}\\.png\\..+$"));
    return re;
}

QString entryPath(const QString &store, const QFileInfo &file, const QSize &size)
{
    if (store.isEmpty() || size.isEmpty() || !file.isFile())
        return {};
    // A picture replaced or edited has another size or time, so another entry; the old one
    // is never read again and goes when the store is trimmed.
    QByteArray key = "tile 1\n";
    key += file.absoluteFilePath().toUtf8();
    key += '\n' + QByteArray::number(file.size());
    key += '\n' + QByteArray::number(file.lastModified().toMSecsSinceEpoch());
    key += '\n' + QByteArray::number(file.metadataChangeTime().toMSecsSinceEpoch());
    key += '\n' + QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
    return store + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".png");
}

QImage readEntry(const QString &entry, const QSize &size)
{
    QImageReader reader(entry, "png");
    reader.setAutoTransform(false);
    if (reader.size() != size)
        return {};
    return reader.read();
}

void writeEntry(const QString &store, const QString &entry, const QImage &tile)
{
    if (!QDir().mkpath(store))
        return;
    QSaveFile file(entry);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QImageWriter writer(&file, "png");
    // The fastest compression: the tile is read back often and written once.
    writer.setQuality(80);
    // A failed last flush is not seen by commit(), which would then put a cut-off file in
    // place: check it first.
    if (!writer.write(tile) || !file.flush()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

// The tile of path at size: from the store when it holds it, else decoded and stored; or,
// with unstored given, decoded and its entry named there for the caller to store later.
QImage decodeTile(const QString &path, const QSize &size, const QString &store,
                  QString *unstored = nullptr)
{
    const QString entry = entryPath(store, QFileInfo(path), size);
    if (!entry.isEmpty()) {
        const QImage stored = readEntry(entry, size);
        if (!stored.isNull())
            return stored;
    }
    const QImage tile = decodeStretched(path, size);
    if (!tile.isNull() && !entry.isEmpty()) {
        if (unstored)
            *unstored = entry;
        else
            writeEntry(store, entry, tile);
    }
    return tile;
}

// Brings the store down to limit bytes: the tiles of pictures no longer listed go first, the
// oldest first, then (when the list alone is too big) the oldest of the list's. What a
// crashed writing left behind goes after an hour.
void trimStore(const QString &store, qint64 limit, const QSet<QString> &listed)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QFileInfoList files = QDir(store).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                                                    QDir::Time | QDir::Reversed);
    qint64 total = 0;
    QFileInfoList entries;
    for (const QFileInfo &file : std::as_const(files)) {
        const QString name = file.fileName();
        if (entryName().match(name).hasMatch()) {
            total += file.size();
            entries.append(file);
        } else if (leftoverName().match(name).hasMatch()
                   && file.lastModified().secsTo(now) > 3600) {
            QFile::remove(file.filePath());
        }
    }
    for (const bool ofTheList : { false, true }) {
        for (const QFileInfo &file : std::as_const(entries)) {
            if (total <= limit)
                return;
            if (listed.contains(file.fileName()) == ofTheList && QFile::remove(file.filePath()))
                total -= file.size();
        }
    }
}

// Decoded tiles by file and size. The file's size and modification time tell whether the
// kept picture is still the file's.
class TileCache
{
public:
    struct Key
    {
        QString path;
        QSize size;
        bool operator==(const Key &) const = default;
    };

    std::optional<QImage> find(const Key &key, const QFileInfo &file)
    {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const Entry &e) { return e.key == key; });
        if (it == m_entries.end())
            return std::nullopt;
        if (it->fileSize != file.size() || it->modified != file.lastModified()) {
            m_bytes -= it->image.sizeInBytes();
            m_entries.erase(it);
            return std::nullopt;
        }
        // Most recently used at the front.
        std::rotate(m_entries.begin(), it, std::next(it));
        return m_entries.front().image;
    }

    // True when key is kept and still the file's; the order of use stays as it is.
    bool holds(const Key &key, const QFileInfo &file) const
    {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const Entry &e) { return e.key == key; });
        return it != m_entries.end() && it->fileSize == file.size()
            && it->modified == file.lastModified();
    }

    void remove(const Key &key)
    {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const Entry &e) { return e.key == key; });
        if (it == m_entries.end())
            return;
        m_bytes -= it->image.sizeInBytes();
        m_entries.erase(it);
    }

    void insert(const Key &key, const QFileInfo &file, const QImage &image)
    {
        insert(key, file.size(), file.lastModified(), image);
    }

    void insert(const Key &key, qint64 fileSize, const QDateTime &modified, const QImage &image)
    {
        if (image.isNull() || image.sizeInBytes() > m_limit)
            return;
        remove(key);
        m_entries.insert(m_entries.begin(), { key, fileSize, modified, image });
        m_bytes += image.sizeInBytes();
        trim();
    }

    void clear()
    {
        m_entries.clear();
        m_bytes = 0;
    }
    qint64 limit() const { return m_limit; }
    qint64 bytes() const { return m_bytes; }
    void setLimit(qint64 bytes)
    {
        m_limit = qMax<qint64>(0, bytes);
        trim();
    }

private:
    void trim()
    {
        while (m_bytes > m_limit && !m_entries.empty()) {
            m_bytes -= m_entries.back().image.sizeInBytes();
            m_entries.pop_back();
        }
    }

    struct Entry
    {
        Key key;
        qint64 fileSize = 0;
        QDateTime modified;
        QImage image;
    };
    std::vector<Entry> m_entries;
    qint64 m_bytes = 0;
    // About 240 tiles of a 1280x1024 screen: every photo of a usual folder.
    qint64 m_limit = 64 * 1024 * 1024;
};

TileCache &tileCache()
{
    static TileCache cache;
    return cache;
}

// One background thread, owned by an object of the user-interface thread to which it hands
// its results as queued calls. The object is a child of the application object: destroying
// it stops the thread and waits for the work in hand, so nothing runs on once the
// application is gone. A subclass stops the thread first thing in its destructor.
class BackgroundWorker : public QObject
{
public:
    BackgroundWorker(const QString &name, QThread::Priority priority, QObject *parent)
        : QObject(parent), m_priority(priority)
    {
        setObjectName(name);
    }

    ~BackgroundWorker() override { stopThread(); }

protected:
    // Changes what the thread is to do (under the lock) and wakes it; it starts with the
    // first work.
    template<typename F>
    void post(F &&change)
    {
        locked(std::forward<F>(change));
        if (!m_thread) {
            m_thread = QThread::create([this] { run(); });
            m_thread->setObjectName(objectName());
            m_thread->start(m_priority);
        }
        m_wake.notify_one();
    }

    template<typename F>
    void locked(F &&change)
    {
        std::lock_guard lock(m_mutex);
        change();
    }

    // On the thread: waits for ready() (called under the lock), then takes the work with
    // take() under the lock. False when the thread is to end instead.
    template<typename Ready, typename Take>
    bool waitFor(Ready &&ready, Take &&take)
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_stop || ready(); });
        if (m_stop)
            return false;
        take();
        return true;
    }

    bool stopping() const { return m_stop; }

    void stopThread()
    {
        locked([this] { m_stop = true; });
        m_wake.notify_all();
        if (m_thread) {
            m_thread->wait();
            delete m_thread;
            m_thread = nullptr;
        }
    }

    // Calls f on the user-interface thread.
    template<typename F>
    void deliver(F &&f)
    {
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
    }

    virtual void run() = 0;

private:
    const QThread::Priority m_priority;
    QThread *m_thread = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop { false }; // set under m_mutex, so the wait cannot miss it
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

    void request(const QStringList &paths, const QSize &size)
    {
        const quint64 id = ++m_latest;
        m_busy = true;
        post([&] { m_pending = Batch { paths, size, tileStoreFolder(), id, m_epoch }; });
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
        // A tile the page fill decoded meanwhile, still the file's, stays; one the file has
        // changed since is replaced.
        const TileCache::Key key { path, size };
        if (epoch != m_epoch || tileCache().holds(key, QFileInfo(path)))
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

// Decodes pictures within a bound for the user-interface thread, one after the other, and
// hands each back there.
class Decoder : public BackgroundWorker
{
public:
    explicit Decoder(QObject *parent)
        : BackgroundWorker(QStringLiteral("pictureDecoder"), QThread::InheritPriority, parent)
    { }

    ~Decoder() override { stopThread(); }

    void request(const QString &path, const QSize &bound, QObject *context,
                 std::function<void(const QImage &)> done)
    {
        post([&] { m_queue.push_back({ path, bound, context, std::move(done) }); });
    }

private:
    struct Request
    {
        QString path;
        QSize bound;
        QPointer<QObject> context;
        std::function<void(const QImage &)> done;
    };

    void run() override
    {
        Request r;
        while (waitFor([this] { return !m_queue.empty(); },
                       [&] {
                           r = std::move(m_queue.front());
                           m_queue.pop_front();
                       })) {
            const QImage image = decodeWithin(r.path, r.bound);
            deliver([context = r.context, done = std::move(r.done), image] {
                if (context)
                    done(image);
            });
        }
    }

    std::deque<Request> m_queue; // under the lock
};

enum class Create { IfMissing, No };

template<typename Worker>
QPointer<Worker> &instanceOf()
{
    static QPointer<Worker> instance;
    return instance;
}

// The workers end before the application object takes Qt's shared thread pool down, which
// their scaling may still be using; its children go only after that.
void stopWorkers()
{
    delete instanceOf<Prefetcher>().data();
    delete instanceOf<StoreFiller>().data();
    delete instanceOf<Decoder>().data();
}

template<typename Worker>
Worker *worker(Create create)
{
    QPointer<Worker> &instance = instanceOf<Worker>();
    if (!instance && create == Create::IfMissing && QCoreApplication::instance()) {
        instance = new Worker(QCoreApplication::instance());
        qAddPostRoutine(stopWorkers);
    }
    return instance;
}

Prefetcher *prefetcher(Create create)
{
    return worker<Prefetcher>(create);
}

StoreFiller *storeFiller(Create create)
{
    return worker<StoreFiller>(create);
}

Decoder *decoder(Create create)
{
    return worker<Decoder>(create);
}

} // namespace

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
    std::atomic<size_t> next { 0 };
    auto work = [&] {
        for (size_t m = next++; m < missing.size(); m = next++)
            images[missing[m]] =
                decodeTile(paths.at(missing[m]), size, store, &unstored[missing[m]]);
    };
    const int workers = qMin(qMax(1, QThread::idealThreadCount()), int(missing.size()));
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w)
        threads.emplace_back(work);
    work();
    for (std::thread &t : threads)
        t.join();

    QList<QPair<QString, QImage>> toStore;
    for (qsizetype i : missing) {
        tileCache().insert({ paths.at(i), size }, files[i], images[i]);
        if (!unstored[i].isEmpty())
            toStore.append({ unstored[i], images[i] });
    }
    if (!toStore.isEmpty()) {
        if (StoreFiller *f = storeFiller(Create::IfMissing))
            f->write(store, toStore);
    }
    for (const auto &[tile, first] : repeats)
        images[tile] = images[first];
    return QList<QImage>(images.begin(), images.end());
}

qint64 tileCacheLimit()
{
    return tileCache().limit();
}

qint64 tileCacheBytes()
{
    return tileCache().bytes();
}

void setTileCacheLimit(qint64 bytes)
{
    tileCache().setLimit(bytes);
}

void clearTileCache()
{
    if (Prefetcher *p = prefetcher(Create::No))
        p->forget();
    tileCache().clear();
}

void prefetchStretched(const QStringList &paths, const QSize &size)
{
    QStringList missing;
    if (!size.isEmpty()) {
        for (const QString &path : paths) {
            if (!path.isEmpty() && !missing.contains(path)
                && !tileCache().holds({ path, size }, QFileInfo(path)))
                missing.append(path);
        }
    }
    if (missing.isEmpty()) {
        cancelPrefetch();
        return;
    }
    if (Prefetcher *p = prefetcher(Create::IfMissing))
        p->request(missing, size);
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

bool isTileKept(const QString &path, const QSize &size)
{
    return tileCache().holds({ path, size }, QFileInfo(path));
}

void decodeWithinInBackground(const QString &path, const QSize &bound, QObject *context,
                              std::function<void(const QImage &)> done)
{
    if (Decoder *d = decoder(Create::IfMissing))
        d->request(path, bound, context, std::move(done));
}

QString tileStoreFolder()
{
    StoreSettings &s = storeSettings();
    std::lock_guard lock(s.mutex);
    if (!s.folder) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        s.folder = cache.isEmpty() ? QString() : cache + QStringLiteral("/tiles");
    }
    return *s.folder;
}

void setTileStoreFolder(const QString &folder)
{
    StoreSettings &s = storeSettings();
    std::lock_guard lock(s.mutex);
    s.folder = folder;
}

qint64 tileStoreLimit()
{
    StoreSettings &s = storeSettings();
    std::lock_guard lock(s.mutex);
    return s.limit;
}

void setTileStoreLimit(qint64 bytes)
{
    StoreSettings &s = storeSettings();
    std::lock_guard lock(s.mutex);
    s.limit = qMax<qint64>(0, bytes);
}

QString storedTilePath(const QString &path, const QSize &size)
{
    return entryPath(tileStoreFolder(), QFileInfo(path), size);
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

} // namespace Pictures
