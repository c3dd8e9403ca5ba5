#include "components/pictures.h"
#include "components/tilestore_p.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <mutex>
#include <optional>

namespace Pictures {

namespace {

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

} // namespace

namespace Internal {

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

QImage decodeTile(const QString &path, const QSize &size, const QString &store, QString *unstored)
{
    const QString entry = entryPath(store, QFileInfo(path), size);
    if (!entry.isEmpty()) {
        QImage stored = readEntry(entry, size);
        if (!stored.isNull())
            return stored;
    }
    QImage tile = decodeStretched(path, size);
    if (!tile.isNull() && !entry.isEmpty()) {
        if (unstored)
            *unstored = entry;
        else
            writeEntry(store, entry, tile);
    }
    return tile;
}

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

} // namespace Internal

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
    return Internal::entryPath(tileStoreFolder(), QFileInfo(path), size);
}

} // namespace Pictures
