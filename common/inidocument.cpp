/*
 * Turns the bytes of an INI file into a list of classified lines and back, and answers lookups and
 * edits by section and key in between. Reading decodes the bytes, cuts the text at line breaks and
 * passes each piece to parseLine(); writing joins the stored line texts and encodes them again.
 * Lookups go through an index of line numbers that ensureIndex() builds on first need. An edit
 * that adds or removes lines must therefore either patch that index, as setValue() does, or mark
 * it stale, as the two remove methods do. Writing can change the document too, because toBytes()
 * may switch its encoding.
 */
#include "common/inidocument.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <atomic>
#include <bitset>
#include <limits>
#include <memory>

namespace {

std::atomic<qint64> g_parseCount { 0 };

// Both marks are used as char arrays that count up to their terminating NUL, so startsWith()
// compares three and two bytes. The sliced(3) and sliced(2) in decodeText() must match these
// lengths.
const char Utf8Bom[] = "\xEF\xBB\xBF";
const char Utf16LeBom[] = "\xFF\xFE";
const char CodePageName[] = "windows-1251";

// Bytes 0x80..0xFF of Windows-1251. 0x98 has no character; like ICU we map it to U+0098
// so that every byte survives a round trip.
const char16_t Windows1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

bool icuHasCodePage()
{
    // Asked once per process. Both directions must be present, otherwise reading could go through
    // ICU and writing through the table, or the other way round.
    static const bool available =
        QStringDecoder(CodePageName).isValid() && QStringEncoder(CodePageName).isValid();
    return available;
}

// The characters the code page can hold above ASCII, taken from the decoder in use so that
// the check and the conversion always agree.
const std::bitset<65536> &encodableAboveAscii()
{
    // Built once, on first use, even when several threads arrive together. There is one bit for
    // each possible UTF-16 code unit, so test() with any QChar stays in range.
    static const std::unique_ptr<std::bitset<65536>> set = [] {
        auto bits = std::make_unique<std::bitset<65536>>();
        QByteArray high;
        for (int b = 0x80; b <= 0xFF; ++b)
            high.append(char(b));
        const QString decoded = IniDocument::decodeWindows1251(high);
        // Byte 0xC0 decodes to U+0410 and sets bit 0x410. Bytes the decoder cannot map come out as
        // the replacement character and are left out, so that character itself does not count as
        // encodable.
        for (QChar c : decoded) {
            if (c != QChar::ReplacementCharacter)
                bits->set(c.unicode());
        }
        return bits;
    }();
    return *set;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Only blanks and tabs count, as on the original platform; a no-break space is data.
QStringView trimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    // The result is a view into the caller's characters and must not outlive them. For a string of
    // blanks alone the first loop runs to the end, the second stops at once and the view is empty.
    return s.sliced(begin, end - begin);
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool enclosedInQuotes(QStringView s)
{
    // The length check keeps a single quote character from counting as both opening and closing
    // one. Both ends must be the same kind, so "a' is not enclosed.
    return s.size() >= 2 && isQuote(s.front()) && s.front() == s.back();
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

// Gives 0 to 15, or -1 for anything that is not an ASCII hexadecimal digit; 'c' gives 99 - 97 + 10
// = 12.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

qint64 IniDocument::parseCount()
{
    return g_parseCount.load();
}

// Must trim and fold exactly as parseLine() does for the names it stores, or lookups would miss.
// With both alike, " Main " finds the line "[MAIN]".
QString IniDocument::fold(const QString &name)
{
    return trimBlanks(name).toString().toCaseFolded();
}

QString IniDocument::decodeWindows1251Table(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (char ch : bytes) {
        // Plain char may be signed, and 0xC0 would then be -64 and index before the table. As
        // unsigned it gives index 0xC0 - 0x80 = 64, which holds U+0410.
        const auto b = static_cast<unsigned char>(ch);
        *dst++ = b < 0x80 ? QChar(b) : QChar(Windows1251High[b - 0x80]);
    }
    return out;
}

QString IniDocument::decodeWindows1251(const QByteArray &bytes)
{
    if (!icuHasCodePage())
        return decodeWindows1251Table(bytes);
    QStringDecoder decoder(CodePageName);
    return decoder.decode(bytes);
}

std::optional<QByteArray> IniDocument::encodeWindows1251(const QString &text)
{
    const std::bitset<65536> &encodable = encodableAboveAscii();
    bool ascii = true;
    // The whole text is checked before anything is converted, so a caller gets either every
    // character or nothing. Characters beyond U+FFFF are refused here, since their surrogate
    // halves are not in the set.
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            continue;
        ascii = false;
        if (!encodable.test(c.unicode()))
            return std::nullopt;
    }
    // ASCII has the same byte values in Latin-1 and in the code page, so no converter is needed.
    if (ascii)
        return text.toLatin1();
    if (icuHasCodePage()) {
        QStringEncoder encoder(CodePageName);
        QByteArray out = encoder.encode(text);
        if (encoder.hasError())
            return std::nullopt;
        return out;
    }
    // One byte is written for each character, which fills the uninitialised array exactly. This
    // relies on the check above: without ICU the set comes from this same table, so the search
    // below finds a match.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            *dst++ = char(c.unicode());
            continue;
        }
        // U+0410 is found at i = 64 and written as 0x80 + 64 = 0xC0.
        for (int i = 0; i < 128; ++i) {
            if (Windows1251High[i] == c.unicode()) {
                *dst++ = char(0x80 + i);
                break;
            }
        }
    }
    return out;
}

namespace {

// UTF-16LE saved without its mark: settings text begins with a character below U+0100 ("[",
// ";", a letter, a blank), so its second byte is NUL, which 8-bit text never holds; the
// first characters are not NUL either.
bool looksLikeUtf16LeWithoutMark(const QByteArray &bytes)
{
    // UTF-16 text has an even number of bytes, and "[" is stored as 5B 00. Empty input and a
    // single byte are turned away here before at() is reached.
    if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes.at(0) == 0 || bytes.at(1) != 0)
        return false;
    // At most the first 64 characters, 128 bytes, are looked at; a NUL character further on does
    // not change the answer.
    const qsizetype units = std::min<qsizetype>(bytes.size() / 2, 64);
    for (qsizetype i = 0; i < units; ++i) {
        if (bytes.at(2 * i) == 0 && bytes.at(2 * i + 1) == 0)
            return false;
    }
    return true;
}

} // namespace

QString IniDocument::decodeText(const QByteArray &bytes, Encoding *detected)
{
    Encoding encoding = Encoding::Windows1251;
    QString text;
    // Marks are tested before the guess, and the code page is what remains when nothing else
    // matches. UTF-8 text without its mark therefore is read as Windows-1251.
    if (bytes.startsWith(Utf16LeBom)) {
        encoding = Encoding::Utf16LeBom;
        QStringDecoder decoder(QStringConverter::Utf16LE);
        text = decoder.decode(QByteArrayView(bytes).sliced(2));
    } else if (bytes.startsWith(Utf8Bom)) {
        encoding = Encoding::Utf8Bom;
        text = QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    } else if (looksLikeUtf16LeWithoutMark(bytes)) {
        encoding = Encoding::Utf16Le;
        QStringDecoder decoder(QStringConverter::Utf16LE);
        text = decoder.decode(bytes);
    } else {
        text = decodeWindows1251(bytes);
    }
    if (detected)
        *detected = encoding;
    return text;
}

std::optional<int> IniDocument::toInteger(const QString &text)
{
    QStringView s(text);
    bool negative = false;
    // The sign comes before the hexadecimal prefix, so "-$10" gives -16. Blanks are not skipped,
    // so " 5" is rejected.
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.sliced(1);
    }
    bool hex = false;
    if (s.startsWith(u'$')) {
        hex = true;
        s = s.sliced(1);
    } else if (s.startsWith(u"0x") || s.startsWith(u"0X")) {
        hex = true;
        s = s.sliced(2);
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", is not a number.
    if (s.isEmpty())
        return std::nullopt;

    quint64 magnitude = 0;
    // A negative decimal may be one larger in magnitude, so "-2147483648" passes while
    // "2147483648" does not.
    const quint64 limit =
        hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : quint64(std::numeric_limits<int>::max()));
    for (QChar c : s) {
        int digit = hex ? hexDigit(c) : (c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1);
        if (digit < 0)
            return std::nullopt;
        // Testing the limit after each digit keeps the magnitude below 2^32 before the next
        // multiplication, so 64 bits suffice however long the text is.
        magnitude = magnitude * (hex ? 16 : 10) + quint64(digit);
        if (magnitude > limit)
            return std::nullopt;
    }
    // Negating as unsigned avoids signed overflow for 2147483648. The same step turns "-$FFFFFFFF"
    // into 1, while "$FFFFFFFF" becomes -1.
    quint32 bits = quint32(magnitude);
    if (negative)
        bits = 0u - bits;
    return int(bits);
}

IniDocument::Line IniDocument::parseLine(const QString &text)
{
    Line line;
    line.text = text;
    const QStringView t = trimBlanks(text);
    // Blank and comment lines keep the kind Other: they are written back from their text, but the
    // index passes over them.
    if (t.isEmpty() || t.front() == u';')
        return line;
    if (t.front() == u'[') {
        // The name ends at the first "]", and what follows stays only in the text: "[a] ; note" is
        // section "a". A line without "]" falls through and may still be a key, so "[x=1" gives
        // the key "[x".
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = trimBlanks(t.sliced(1, close - 1)).toString();
            line.folded = line.name.toCaseFolded();
            return line;
        }
    }
    // The first "=" divides the line, so "a=b=c" has the value "b=c". A line without "=", or
    // starting with it, is no key line.
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return line;
    const QStringView key = trimBlanks(t.first(eq));
    if (key.isEmpty())
        return line;
    QStringView value = trimBlanks(t.sliced(eq + 1));
    // Only one pair of quotes is removed, after trimming, so blanks inside them survive. A ";"
    // after the "=" belongs to the value and starts no comment.
    if (enclosedInQuotes(value))
        value = value.sliced(1, value.size() - 2);
    line.kind = LineKind::Key;
    line.name = key.toString();
    line.folded = line.name.toCaseFolded();
    line.value = value.toString();
    return line;
}

QString IniDocument::keyLineText(const QString &key, const QString &value)
{
    QString v = value;
    // The pair is replaced first, so that it becomes one blank and not two.
    v.replace(QLatin1StringView("\r\n"), QLatin1StringView(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    // These are the values parseLine() would otherwise alter: it trims outer blanks and strips one
    // pair of quotes. A value of "a" with its quotes is written as ""a"", and reading takes off
    // just the outer pair.
    const bool quote =
        !v.isEmpty() && (isBlank(v.front()) || isBlank(v.back()) || enclosedInQuotes(v));
    QString line = key;
    line += u'=';
    if (quote) {
        line += u'"';
        line += v;
        line += u'"';
    } else {
        line += v;
    }
    return line;
}

bool IniDocument::isWritableSectionName(const QString &section)
{
    // parseLine() ends a section name at the first "]", so a name "a]b" would read back as "a" and
    // not be found again.
    return !trimBlanks(section).isEmpty() && !hasLineBreak(section) && !section.contains(u']');
}

bool IniDocument::isWritableKeyName(const QString &key)
{
    const QStringView k = trimBlanks(key);
    // An "=" would move the rest of the name into the value, and a leading "[" or ";" could make
    // the line read back as a section or a comment.
    return !k.isEmpty() && !hasLineBreak(key) && !key.contains(u'=') && k.front() != u'['
        && k.front() != u';';
}

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    ++g_parseCount;
    IniDocument doc;
    const QString text = decodeText(bytes, &doc.m_encoding);
    // Control characters (NUL first of all) and undecodable bytes are not settings text.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f' && u != u'\v'
             && u != 0x1A)
            || u == 0xFFFD) {
            doc.m_text = false;
            break;
        }
    }

    qsizetype crlf = 0;
    qsizetype lf = 0;
    qsizetype cr = 0;
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    // Only a first estimate: text with lone CR breaks has more lines than this, and the vector
    // then grows.
    doc.m_lines.reserve(size_t(text.count(u'\n') + 1));
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        if (c != u'\r' && c != u'\n')
            continue;
        doc.m_lines.push_back(parseLine(text.sliced(start, i - start)));
        if (c == u'\n') {
            ++lf;
        } else if (i + 1 < n && p[i + 1] == u'\n') {
            ++crlf;
            // Steps over the LF of the pair, which would otherwise end a second, empty line. In
            // "a", CR, LF, "b" the CR is at 1, i moves to 2 and the next line starts at 3.
            ++i;
        } else {
            ++cr;
        }
        start = i + 1;
    }
    // A last line without a break still counts, while text ending in a break gets no extra empty
    // line.
    if (start < n)
        doc.m_lines.push_back(parseLine(text.sliced(start)));
    // LF is kept only when every break was a plain LF. Mixed breaks, lone CRs or no break at all
    // give CR LF, which toBytes() then puts after every line, the last included.
    doc.m_lineEnd = (lf > 0 && crlf == 0 && cr == 0) ? LineEnd::Lf : LineEnd::CrLf;
    return doc;
}

QByteArray IniDocument::toBytes()
{
    const QLatin1StringView eol =
        m_lineEnd == LineEnd::Lf ? QLatin1StringView("\n") : QLatin1StringView("\r\n");
    qsizetype size = 0;
    for (const Line &line : m_lines)
        size += line.text.size() + eol.size();
    QString text;
    text.reserve(size);
    for (const Line &line : m_lines) {
        text += line.text;
        text += eol;
    }

    if (m_encoding == Encoding::Windows1251) {
        std::optional<QByteArray> bytes = encodeWindows1251(text);
        // 8-bit bytes that the reader would take for another encoding (a NUL second, as in
        // UTF-16) are written as UTF-8 too, so that the file reads back as it was written.
        if (bytes && !bytes->startsWith(Utf8Bom) && !bytes->startsWith(Utf16LeBom)
            && !looksLikeUtf16LeWithoutMark(*bytes))
            return *bytes;
        // Keep every character rather than the code page.
        m_encoding = Encoding::Utf8Bom;
    }
    if (m_encoding == Encoding::Utf16LeBom || m_encoding == Encoding::Utf16Le) {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        // The encoder adds no mark by itself, so it is put in front below where needed. Text
        // starting with U+0410 begins with the bytes 10 04, whose second byte is not NUL; such a
        // document gains the mark and keeps it for later writes.
        QByteArray bytes = encoder.encode(text);
        // Without its mark the text must still look like UTF-16 to the reader.
        if (m_encoding == Encoding::Utf16Le && !bytes.isEmpty()
            && (bytes.startsWith(Utf16LeBom) || !looksLikeUtf16LeWithoutMark(bytes)))
            m_encoding = Encoding::Utf16LeBom;
        return m_encoding == Encoding::Utf16LeBom ? QByteArray(Utf16LeBom) + bytes : bytes;
    }
    return QByteArray(Utf8Bom) + text.toUtf8();
}

// Const, yet it fills mutable members, so even plain lookups need a lock when threads share one
// document.
void IniDocument::ensureIndex() const
{
    if (m_indexValid)
        return;
    m_sections.clear();
    m_firstSection.clear();
    SectionInfo *current = nullptr;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line &line = m_lines[size_t(i)];
        if (line.kind == LineKind::Section) {
            // The open section is closed before emplace_back(), which may move the elements and
            // leave the pointer dangling; it is taken anew right after.
            if (current)
                current->end = i;
            m_sections.emplace_back();
            current = &m_sections.back();
            current->header = i;
            // try_emplace() keeps the entry already there, so a name leads to its first section. A
            // later duplicate still has its own place in m_sections.
            m_firstSection.try_emplace(line.folded, int(m_sections.size()) - 1);
        } else if (line.kind == LineKind::Key && current) {
            // Keys above the first section line belong to no section and are never found.
            if (current->keys.try_emplace(line.folded, i).second)
                current->keyOrder.append(line.name);
            // Moves on for duplicate keys as well, so setValue() adds a new key below all of them.
            current->lastKey = i;
        }
    }
    if (current)
        current->end = int(m_lines.size());
    m_indexValid = true;
}

// Expects a name already passed through fold(). The pointer leads into m_sections and is good only
// until sections are added or the index is rebuilt.
const IniDocument::SectionInfo *IniDocument::findSection(const QString &folded) const
{
    ensureIndex();
    const auto it = m_firstSection.find(folded);
    return it == m_firstSection.end() ? nullptr : &m_sections[size_t(it->second)];
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const SectionInfo *s = findSection(fold(section));
    if (!s)
        return std::nullopt;
    const auto it = s->keys.find(fold(key));
    if (it == s->keys.end())
        return std::nullopt;
    // A key with nothing after its "=" gives an empty string here, which callers can tell from the
    // empty optional of a missing key.
    return m_lines[size_t(it->second)].value;
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(fold(section)) != nullptr;
}

QStringList IniDocument::sections() const
{
    ensureIndex();
    QStringList names;
    for (int i = 0; i < int(m_sections.size()); ++i) {
        const Line &header = m_lines[size_t(m_sections[size_t(i)].header)];
        // With [A], [B], [a] in the file, the third header folds to the name registered for
        // section 0, not 2, and is skipped. The at() finds an entry for every header because
        // ensureIndex() registered each one.
        if (m_firstSection.at(header.folded) == i)
            names.append(header.name);
    }
    return names;
}

QStringList IniDocument::keys(const QString &section) const
{
    const SectionInfo *s = findSection(fold(section));
    return s ? s->keyOrder : QStringList();
}

bool IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    if (!isWritableSectionName(section) || !isWritableKeyName(key))
        return false;
    const QString keyName = trimBlanks(key).toString();
    const QString foldedKey = keyName.toCaseFolded();
    // This lookup also makes the index valid, which all the patching below depends on.
    const SectionInfo *found = findSection(fold(section));
    if (!found) {
        // A new section at the end: the index grows by one entry, nothing moves.
        const int header = int(m_lines.size());
        // Going through parseLine() fills in the name and folded form just as for a line read from
        // a file.
        m_lines.push_back(parseLine(u'[' + trimBlanks(section).toString() + u']'));
        m_lines.push_back(parseLine(keyLineText(keyName, value)));
        SectionInfo info;
        info.header = header;
        info.end = header + 2;
        info.lastKey = header + 1;
        info.keys.emplace(foldedKey, header + 1);
        info.keyOrder.append(keyName);
        m_sections.push_back(std::move(info));
        m_firstSection.emplace(m_lines[size_t(header)].folded, int(m_sections.size()) - 1);
        return true;
    }
    const auto it = found->keys.find(foldedKey);
    if (it != found->keys.end()) {
        Line &line = m_lines[size_t(it->second)];
        // The key keeps the spelling it has in the file, whatever case the caller used.
        Line updated = parseLine(keyLineText(line.name, value));
        // An equal value keeps the line as it was written, blanks and quotes included.
        if (updated.value == line.value)
            return false;
        line = std::move(updated); // same name, same line: the index stays valid
        return true;
    }
    const size_t index = size_t(found - m_sections.data());
    // New keys go right after the last key, so blank lines and comments at the section's end stay
    // below them. With header 3, last key 5 and end 8, the new line is 6, this end becomes 9 and
    // the next header moves from 8 to 9.
    const int at = (found->lastKey >= 0 ? found->lastKey : found->header) + 1;
    m_lines.insert(m_lines.begin() + at, parseLine(keyLineText(keyName, value)));
    // Shift what follows instead of rebuilding, so that filling a section key by key
    // stays linear.
    for (size_t i = index + 1; i < m_sections.size(); ++i) {
        SectionInfo &later = m_sections[i];
        ++later.header;
        ++later.end;
        if (later.lastKey >= 0)
            ++later.lastKey;
        for (auto &entry : later.keys)
            ++entry.second;
    }
    // The section's other keys all lie above the new line and need no shift. m_firstSection holds
    // section numbers, not line numbers, so it stays as it is.
    SectionInfo &info = m_sections[index];
    ++info.end;
    info.lastKey = at;
    info.keys.emplace(foldedKey, at);
    info.keyOrder.append(keyName);
    return true;
}

bool IniDocument::removeKey(const QString &section, const QString &key)
{
    // Only the first section of that name is searched, the one value() reads; a later section with
    // the same name keeps its keys.
    const SectionInfo *s = findSection(fold(section));
    if (!s)
        return false;
    const QString folded = fold(key);
    bool removed = false;
    // Later duplicates of the key go too, so that none of them comes to light.
    for (int i = s->end - 1; i > s->header; --i) {
        const Line &line = m_lines[size_t(i)];
        if (line.kind == LineKind::Key && line.folded == folded) {
            // Going from the bottom up, an erased line moves only lines already visited, so i and
            // the old section bounds stay usable until the loop ends.
            m_lines.erase(m_lines.begin() + i);
            removed = true;
        }
    }
    if (removed)
        invalidateIndex();
    return removed;
}

bool IniDocument::removeSection(const QString &section)
{
    ensureIndex();
    const QString folded = fold(section);
    bool removed = false;
    // Every section of that name goes, so that a later duplicate does not take its place.
    for (auto it = m_sections.crbegin(); it != m_sections.crend(); ++it) {
        if (m_lines[size_t(it->header)].folded != folded)
            continue;
        // Takes the header and everything up to the next section, comments included. Walking from
        // the last section back keeps the earlier line numbers true: with sections at 0 to 3 and 7
        // to 9, the later one goes first and the other has not moved.
        m_lines.erase(m_lines.begin() + it->header, m_lines.begin() + it->end);
        removed = true;
    }
    // Marked stale only after the loop, which still reads the old bounds; the next lookup rebuilds
    // the index.
    if (removed)
        invalidateIndex();
    return removed;
}
