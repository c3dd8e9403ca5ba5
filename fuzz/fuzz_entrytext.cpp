// The calendar entry's text conversions: typed text stored as HTML by the editors reads back
// as the same lines (white space collapsed as a page shows it), and any stored HTML turns
// into plain text without stalling.
#include "fuzzsupport.h"
#include "model/calendar.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // Any stored value, as a hand-edited file may hold it.
    Calendar::HtmlToPlainText(input);

    // Each typed line comes back as a line of its own, its blanks collapsed and trimmed.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n|\u2028|\u2029"));
    // [ \t\f\v] within a line; PCRE's \v is every vertical space, so for one pass over the
    // whole input (cheaper than a pass per line) the class lists those that break no line.
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\x{0B}\\x{0C}\\x{85}]+"));
    QStringList lines = QString(input).replace(blanks, QStringLiteral(" ")).split(lineBreak);
    for (QString &line : lines)
        line = line.trimmed();
    const QString expected = lines.join(QLatin1Char('\n')).trimmed();
    const QString back = Calendar::HtmlToPlainText(Calendar::entryHtml(input));
    if (back != expected)
        std::fprintf(stderr, "typed:    %s\nread back: %s\n", qPrintable(expected),
                     qPrintable(back));
    FUZZ_CHECK(back == expected, "typed text read back otherwise");
    return 0;
}
