#pragma once

// Plumbing the test executables share: files as bytes, the kiosk's 8-bit code page, and the
// main() of widget tests that may start the browser engine.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QtTest>

namespace TestSupport {

// Replaces the file with bytes; false when it cannot be written whole.
[[nodiscard]] inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Text as the kiosk PC keeps its settings and text files: Windows-1251.
inline QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

} // namespace TestSupport

// main() for a widget test that may create the browser engine; only for tests that link
// the components.
#ifdef TABLO_TEST_WITH_COMPONENTS
#include "components/browserview.h"

#include <QApplication>

// The main() of a widget test that may show the browser engine.
#define TABLO_BROWSER_TEST_MAIN(TestObject)                                                        \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        BrowserView::prepareProcess();                                                             \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

#endif // TABLO_TEST_WITH_COMPONENTS
