#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace Pictures::Internal {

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

    // What is kept for key, without looking at the file: on a share that does not answer
    // that look would hold the user-interface thread. The caller compares the file's size
    // and time where it may wait.
    struct Kept
    {
        qint64 fileSize = 0;
        QDateTime modified;
        QImage image;
    };
    std::optional<Kept> peek(const Key &key) const
    {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const Entry &e) { return e.key == key; });
        if (it == m_entries.end())
            return std::nullopt;
        return Kept { it->fileSize, it->modified, it->image };
    }

    // True when key is kept for the file of that size and time; nothing is looked at.
    bool holds(const Key &key, qint64 fileSize, const QDateTime &modified) const
    {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const Entry &e) { return e.key == key; });
        return it != m_entries.end() && it->fileSize == fileSize && it->modified == modified;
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

// The one cache of the program; user-interface thread only.
TileCache &tileCache();

} // namespace Pictures::Internal
