#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>
#include <vector>

// The parsed text of one INI file. Every original line is kept, so comments, blank lines
// and lines of unknown shape come back unchanged when the file is written again.
//
// Section and key names match without regard to letter case; the first matching section
// and, in it, the first matching key count. Values are never shortened.
class IniDocument
{
public:
    enum class Encoding {
        Windows1251, // 8-bit Cyrillic code page, no byte-order mark
        Utf8Bom,
        Utf16LeBom,
        Utf16Le, // as saved by some editors without the mark; written back the same way
    };
    enum class LineEnd {
        CrLf,
        Lf,
    };

    IniDocument() = default;

    // Detects the encoding from the byte-order mark and splits the text at CR LF, LF or CR.
    static IniDocument fromBytes(const QByteArray &bytes);
    // The file's bytes in the document's encoding and line-end style. An 8-bit document
    // holding a character the code page lacks is written as UTF-8 with a byte-order mark
    // instead, and stays UTF-8 from then on.
    QByteArray toBytes();

    Encoding encoding() const { return m_encoding; }
    // False when the bytes held control characters or could not be decoded: whatever the
    // file is, it is not a settings file, though its lines are read as well as they can be.
    bool isText() const { return m_text; }
    LineEnd lineEnd() const { return m_lineEnd; }
    int lineCount() const { return int(m_lines.size()); }

    std::optional<QString> value(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;
    // Names as first written in the file, in file order, each once.
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Each returns true when the document changed. setValue() also returns false, changing
    // nothing, for a name that cannot be written (see isWritableSectionName() and
    // isWritableKeyName()). Line breaks in a value are written as blanks; a value with
    // leading or trailing blanks, or enclosed in quotes itself, is written in double quotes
    // so that it reads back as written.
    bool setValue(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);
    bool removeSection(const QString &section);

    // Not empty after trimming, no line break, no "]" in a section name, no "=" in a key
    // name, and a key name not starting with "[" or ";".
    static bool isWritableSectionName(const QString &section);
    static bool isWritableKeyName(const QString &key);

    // Integer text as the original platform's StrToIntDef takes it: optional sign, then
    // decimal digits, or hexadecimal digits after "$", "0x" or "0X". Decimal text outside
    // the 32-bit range and hexadecimal text above FFFFFFFF are rejected; hexadecimal text
    // from 80000000 to FFFFFFFF wraps to a negative number, as it did there.
    static std::optional<int> toInteger(const QString &text);

    // Text codecs shared by the settings files: the 8-bit code page (ICU through
    // QStringDecoder, with a built-in table where ICU is missing) and BOM detection.
    static QString decodeWindows1251(const QByteArray &bytes);
    // Empty optional when the text holds a character the code page cannot encode.
    static std::optional<QByteArray> encodeWindows1251(const QString &text);
    // The built-in table, exposed so tests can hold it against ICU.
    static QString decodeWindows1251Table(const QByteArray &bytes);
    static QString decodeText(const QByteArray &bytes, Encoding *detected = nullptr);

    // Number of fromBytes() calls in this process; lets tests see when a store re-parses.
    static qint64 parseCount();

private:
    enum class LineKind {
        Other,
        Section,
        Key,
    };
    struct Line
    {
        QString text; // as in the file, without the line end
        LineKind kind = LineKind::Other;
        QString name; // section or key name, trimmed, as written
        QString folded; // name in case-folded form for matching
        QString value; // key lines: the value as read
    };
    // Seedless qHash: the seeded one falls back to SipHash on common builds and costs ten
    // times as much, and settings files have no adversary to guard against.
    struct NameHash
    {
        size_t operator()(const QString &name) const { return qHash(QStringView(name), 0); }
    };
    using NameIndex = std::unordered_map<QString, int, NameHash>;

    struct SectionInfo
    {
        int header = -1; // line index of "[name]"
        int end = 0; // one past the section's last line
        int lastKey = -1; // line index of the section's last key line, -1 when none
        NameIndex keys; // folded key name -> line of its first occurrence
        QStringList keyOrder; // key names as first written, in file order
    };

    static Line parseLine(const QString &text);
    static QString keyLineText(const QString &key, const QString &value);
    static QString fold(const QString &name);

    const SectionInfo *findSection(const QString &folded) const;
    void ensureIndex() const;
    void invalidateIndex() { m_indexValid = false; }

    std::vector<Line> m_lines;
    Encoding m_encoding = Encoding::Windows1251;
    LineEnd m_lineEnd = LineEnd::CrLf;
    bool m_text = true;

    // Lookup index, rebuilt on demand after a change.
    mutable bool m_indexValid = false;
    mutable std::vector<SectionInfo> m_sections; // every section line in file order
    mutable NameIndex m_firstSection; // folded name -> index in m_sections
};

// Internal to the store, for tests: rounds the file times the store sees down to a
// multiple of stepNs (0 turns it off), as a file system with coarse time stamps does.
namespace IniStoreTesting {
void setTimeStampStep(qint64 stepNs);
} // namespace IniStoreTesting
