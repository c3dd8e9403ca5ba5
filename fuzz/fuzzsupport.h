#pragma once

#include "common/inidocument.h"
#include "common/inistore.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// A finding stops the run with a message; libFuzzer keeps the input as a crash artifact.
#define FUZZ_CHECK(condition, message)                                                             \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "finding: %s (%s)\n", message, #condition);                       \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// The readers take an IniReader; this one answers from bytes in memory, so a run never
// touches the disk.
class MemoryIni : public IniReader
{
public:
    explicit MemoryIni(const QByteArray &bytes) : m_doc(IniDocument::fromBytes(bytes)) { }

    QString path() const override { return QStringLiteral("memory.ini"); }
    bool isReadable() const override { return true; }

protected:
    const IniDocument &document() const override { return m_doc; }

private:
    IniDocument m_doc;
};

// Takes one line (up to "\n") off the front of data; the rest stays for the next call.
inline QByteArray takeLine(QByteArray &data)
{
    const qsizetype end = data.indexOf('\n');
    const QByteArray line = end < 0 ? data : data.first(end);
    data = end < 0 ? QByteArray() : data.sliced(end + 1);
    return line;
}
