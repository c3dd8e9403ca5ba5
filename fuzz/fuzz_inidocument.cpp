// The INI document: parse -> serialise -> parse gives the same sections, keys and values,
// and a value set through the writer reads back as written.
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>

namespace {

// Labels a differing value on stderr as "[section] key".
QString describe(const QString &section, const QString &key)
{
    return QLatin1Char('[') + section + QLatin1String("] ") + key;
}

// Compares names as ordered lists first, so a reordered, lost or added section or key stops the
// run before values are looked up by name.
void checkSameContent(const IniDocument &before, const IniDocument &after)
{
    const QStringList sections = before.sections();
    FUZZ_CHECK(sections == after.sections(), "sections changed by a round trip");
    for (const QString &section : sections) {
        const QStringList keys = before.keys(section);
        FUZZ_CHECK(keys == after.keys(section), "keys changed by a round trip");
        for (const QString &key : keys) {
            const bool same = before.value(section, key) == after.value(section, key);
            // Printed before the check, because a failed check aborts and its fixed message
            // doesn't name the key.
            if (!same)
                std::fprintf(stderr, "%s\n", qPrintable(describe(section, key)));
            FUZZ_CHECK(same, "value changed by a round trip");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray rest(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first three lines name an edit: section, key, value (as UTF-8). The rest is the file.
    const QString section = QString::fromUtf8(takeLine(rest));
    // Short input leaves later parts empty: "a\nb" gives section "a", key "b", an empty value and
    // an empty file.
    const QString key = QString::fromUtf8(takeLine(rest));
    const QString value = QString::fromUtf8(takeLine(rest));

    IniDocument doc = IniDocument::fromBytes(rest);
    // This round trip has to come before setValue(), which alters doc.
    const IniDocument again = IniDocument::fromBytes(doc.toBytes());
    checkSameContent(doc, again);

    const bool changed = doc.setValue(section, key, value);
    if (IniDocument::isWritableSectionName(section) && IniDocument::isWritableKeyName(key)) {
        QString expected = value;
        // The pair goes first so that one line break becomes one space. An input line "x\r\n"
        // arrives here as "x\r" and is expected back as "x ", trailing blank included.
        expected.replace(QLatin1String("\r\n"), QLatin1String(" "));
        expected.replace(QLatin1Char('\r'), QLatin1Char(' '));
        expected.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Checked in memory before serialising, which tells a fault in setValue() from one in
        // toBytes() or fromBytes().
        FUZZ_CHECK(doc.value(section, key) == expected, "a written value reads back otherwise");
        const IniDocument written = IniDocument::fromBytes(doc.toBytes());
        FUZZ_CHECK(written.value(section, key) == expected, "a written value is lost on disk");
        checkSameContent(doc, written);
    } else {
        FUZZ_CHECK(!changed, "a name that cannot be written changed the document");
    }
    return 0;
}
