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
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\f\\v]+"));
    QStringList lines = input.split(lineBreak);
    for (QString &line : lines) {
        line.replace(blanks, QStringLiteral(" "));
        line = line.trimmed();
    }
    const QString expected = lines.join(QLatin1Char('\n')).trimmed();
    const QString back = Calendar::HtmlToPlainText(Calendar::entryHtml(input));
    if (back != expected)
        std::fprintf(stderr, "typed:    %s\nread back: %s\n", qPrintable(expected),
                     qPrintable(back));
    FUZZ_CHECK(back == expected, "typed text read back otherwise");
    return 0;
}
