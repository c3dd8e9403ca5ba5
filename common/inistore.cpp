#include "common/inistore.h"

#include "common/inidocument.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <atomic>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <time.h>
#endif

namespace {

std::atomic<qint64> g_timeStampStepNs { 0 };

// What stat() says about a file; a change in any field means the file changed.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // status change: moves with every write and cannot be set back
    quint64 inode = 0;
    quint64 device = 0;

    bool operator==(const FileStamp &) const = default;
    qint64 latestNs() const { return std::max(modifiedNs, changedNs); }
};

#ifdef Q_OS_UNIX
qint64 toNs(const struct timespec &ts)
{
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
#endif

FileStamp statFile(const QString &path)
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.inode = st.st_ino;
    stamp.device = st.st_dev;
#if defined(Q_OS_DARWIN)
    stamp.modifiedNs = toNs(st.st_mtimespec);
    stamp.changedNs = toNs(st.st_ctimespec);
#else
    stamp.modifiedNs = toNs(st.st_mtim);
    stamp.changedNs = toNs(st.st_ctim);
#endif
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
#endif
    if (const qint64 step = g_timeStampStepNs.load()) {
        stamp.modifiedNs -= stamp.modifiedNs % step;
        stamp.changedNs -= stamp.changedNs % step;
    }
    return stamp;
}

// The clock file systems stamp files with. Linux takes file times from the coarse clock,
// so a write made after a reading of it never gets an earlier time.
qint64 fileClockNs()
{
#if defined(Q_OS_LINUX)
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return toNs(ts);
#elif defined(Q_OS_UNIX)
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return toNs(ts);
#else
    return QDateTime::currentMSecsSinceEpoch() * 1000000;
#endif
}

// How long after a file time a later write may still get the very same time. A file
// system that keeps whole milliseconds or less (FAT keeps two seconds, and Qt reports
// milliseconds on Windows) shows it in the time itself.
qint64 sameTimeWindowNs(qint64 fileTimeNs)
{
    if (const qint64 step = g_timeStampStepNs.load())
        return step;
    if (fileTimeNs % 1000000 == 0)
        return 2000000000;
#if defined(Q_OS_LINUX)
    return 1000000;
#else
    return 20000000;
#endif
}

// Far beyond any settings file (a schedule of 40 sections of 40 groups is some 100 kB). A
// settings path pointed at a film by mistake must not take the memory at every start.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

// The file's content; ok is false when the file could not be read or is too large to be
// a settings file.
QByteArray readFileBytes(const QString &path, bool *ok = nullptr)
{
    if (ok)
        *ok = false;
    if (path.isEmpty())
        return {};
    // Only a plain file is opened: a named pipe or a device in the file's place would keep
    // the opening waiting for ever.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return {};
    QByteArray bytes = file.readAll();
    if (ok)
        *ok = file.error() == QFileDevice::NoError;
    return bytes;
}

} // namespace

void IniStoreTesting::setTimeStampStep(qint64 stepNs)
{
    g_timeStampStepNs.store(stepNs);
}

struct IniStore::Private
{
    QString path;
    IniDocument doc;
    QByteArray bytes; // what doc was parsed from or last written as
    FileStamp stamp; // the file as it was when bytes were read or written
    qint64 verifiedNs = 0; // file clock when bytes were last known to be the file's content
    bool loaded = false;
    // The file is there but its content could not be read (or is far too large for a
    // settings file): a write would replace it with the few keys written, so writes are
    // refused until it can be read again.
    bool unreadable = false;
    bool batch = false;
    bool batchDirty = false;

    void refresh();
    void adopt(const FileStamp &st, qint64 now, QByteArray content);
    bool changed();
    bool save();
};

void IniStore::Private::adopt(const FileStamp &st, qint64 now, QByteArray content)
{
    unreadable = false;
    doc = IniDocument::fromBytes(content);
    bytes = std::move(content);
    stamp = st;
    verifiedNs = now;
    loaded = true;
}

// Brings the kept document up to date with the file. An unchanged stamp proves the file
// unchanged only when its times lie before the moment its content was last seen: a rewrite
// of the same size within the same tick of the file clock (and on the same inode, which a
// rename may reuse) leaves every field as it was, so then the bytes are compared instead.
void IniStore::Private::refresh()
{
    if (batch && loaded)
        return;
    const qint64 now = fileClockNs();
    const FileStamp st = statFile(path);
    if (loaded && st == stamp && !unreadable) {
        if (!st.exists || st.latestNs() + sameTimeWindowNs(st.latestNs()) < verifiedNs)
            return;
        bool ok = false;
        QByteArray current = readFileBytes(path, &ok);
        if (ok && current == bytes) {
            verifiedNs = now;
            return;
        }
        adopt(st, now, std::move(current));
        unreadable = !ok && !QFileInfo(path).isDir();
        return;
    }
    bool ok = !st.exists;
    adopt(st, now, st.exists ? readFileBytes(path, &ok) : QByteArray());
    // A folder in the file's place holds no keys to lose; writing there fails anyway.
    unreadable = !ok && !QFileInfo(path).isDir();
}

bool IniStore::Private::changed()
{
    if (batch) {
        batchDirty = true;
        return true;
    }
    return save();
}

bool IniStore::Private::save()
{
    if (path.isEmpty() || unreadable) {
        loaded = false;
        return false;
    }
    QByteArray out = doc.toBytes();
    // Taken before the rename, so the next refresh looks at the bytes once: whatever
    // happens to the file between the rename and the stat below is not missed.
    const qint64 before = fileClockNs();
    QSaveFile file(path);
    // commit() ignores an error of its own final flush and renames the short file over
    // the old one (QTBUG-75077; seen with a full disk or a file size limit), so flush first.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush()
        || file.error() != QFileDevice::NoError || !file.commit()) {
        // The kept document holds a change the disk does not: drop it.
        loaded = false;
        return false;
    }
    stamp = statFile(path);
    bytes = std::move(out);
    verifiedNs = before;
    // Gone already: only the disk can say what is there now.
    if (!stamp.exists)
        loaded = false;
    return true;
}

IniStore::IniStore(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
}

IniStore::~IniStore() = default;

QString IniStore::path() const
{
    return d->path;
}

bool IniStore::isReadable() const
{
    d->refresh();
    return !d->unreadable;
}

const IniDocument &IniStore::document() const
{
    d->refresh();
    return d->doc;
}

bool IniStore::writeString(const QString &section, const QString &key, const QString &value)
{
    if (!IniDocument::isWritableSectionName(section) || !IniDocument::isWritableKeyName(key))
        return false;
    d->refresh();
    if (d->unreadable)
        return false;
    if (!d->doc.setValue(section, key, value))
        return true; // the file already holds that value
    return d->changed();
}

bool IniStore::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniStore::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniStore::deleteKey(const QString &section, const QString &key)
{
    d->refresh();
    if (d->unreadable)
        return false;
    if (!d->doc.removeKey(section, key))
        return true;
    return d->changed();
}

bool IniStore::eraseSection(const QString &section)
{
    d->refresh();
    if (d->unreadable)
        return false;
    if (!d->doc.removeSection(section))
        return true;
    return d->changed();
}

void IniStore::beginBatch()
{
    if (d->batch)
        return;
    d->refresh();
    d->batch = true;
    d->batchDirty = false;
}

bool IniStore::commitBatch()
{
    if (!d->batch)
        return true;
    d->batch = false;
    if (!d->batchDirty)
        return true;
    d->batchDirty = false;
    return d->save();
}

IniReader::~IniReader() = default;

QString IniReader::readString(const QString &section, const QString &key, const QString &def) const
{
    return document().value(section, key).value_or(def);
}

int IniReader::readInteger(const QString &section, const QString &key, int def) const
{
    const std::optional<QString> text = document().value(section, key);
    if (!text)
        return def;
    return IniDocument::toInteger(*text).value_or(def);
}

bool IniReader::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniReader::sectionExists(const QString &section) const
{
    return document().hasSection(section);
}

bool IniReader::valueExists(const QString &section, const QString &key) const
{
    return document().value(section, key).has_value();
}

bool IniReader::isSettingsText() const
{
    return document().isText();
}

QStringList IniReader::sections() const
{
    return document().sections();
}

QStringList IniReader::keys(const QString &section) const
{
    return document().keys(section);
}

IniSnapshot::IniSnapshot(const QString &path) : m_path(path)
{
    bool ok = false;
    const QByteArray bytes = readFileBytes(path, &ok);
    const QFileInfo info(path);
    // A missing file and a folder in its place hold no keys; anything else that could not
    // be read hides them.
    m_readable = ok || !info.exists() || info.isDir();
    m_doc = std::make_unique<IniDocument>(IniDocument::fromBytes(bytes));
}

bool IniSnapshot::isReadable() const
{
    return m_readable;
}

IniSnapshot::~IniSnapshot() = default;

QString IniSnapshot::path() const
{
    return m_path;
}

const IniDocument &IniSnapshot::document() const
{
    return *m_doc;
}
