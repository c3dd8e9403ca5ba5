#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class IniDocument;

// The reads shared by both kinds of store. Names match without regard to letter case and
// the first matching section and key count.
class IniReader
{
public:
    virtual ~IniReader();

    virtual QString path() const = 0;

    // Value after the first "=", trimmed, one pair of enclosing quotes removed.
    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Decimal, "0x" or "$" hexadecimal; anything else gives def.
    int readInteger(const QString &section, const QString &key, int def) const;
    // An integer read that is true when non-zero; "true" is not an integer and gives def.
    bool readBool(const QString &section, const QString &key, bool def) const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    // False when the file is there but its content could not be read, or is far larger than
    // a settings file: it then reads as empty, though its keys are unknown rather than missing.
    virtual bool isReadable() const = 0;
    // False for a readable file whose content is not settings text (binary garbage).
    bool isSettingsText() const;

protected:
    // The file's content as the reads should see it.
    virtual const IniDocument &document() const = 0;
};

// Key-by-key access to an INI file. Names match without regard to letter case and the
// first matching section and key count. Every write reaches the disk at once and lands
// whole (temporary file, then rename); a write that cannot be made returns false and
// leaves the old file as it was. A file that is there but cannot be read, or is far larger
// than a settings file, reads as empty and is never written.
//
// The parsed file is kept between calls and parsed again only when the file on disk has
// changed (another store, another program), so reading many keys costs one parse.
class IniStore : public IniReader
{
public:
    explicit IniStore(const QString &path);
    ~IniStore() override;
    IniStore(const IniStore &) = delete;
    IniStore &operator=(const IniStore &) = delete;

    QString path() const override;
    bool isReadable() const override;

    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

    // Between beginBatch() and commitBatch() writes change only the kept copy; commitBatch()
    // writes the file once. Used where several keys must appear together or not at all.
    void beginBatch();
    bool commitBatch();

protected:
    const IniDocument &document() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Read-only copy of a whole INI file taken once, answering reads with the same rules.
class IniSnapshot : public IniReader
{
public:
    explicit IniSnapshot(const QString &path);
    ~IniSnapshot() override;
    IniSnapshot(const IniSnapshot &) = delete;
    IniSnapshot &operator=(const IniSnapshot &) = delete;

    QString path() const override;
    bool isReadable() const override;

protected:
    const IniDocument &document() const override;

private:
    QString m_path;
    std::unique_ptr<IniDocument> m_doc;
    bool m_readable = true;
};
