#pragma once

#include <QByteArray>
#include <QString>

// What a document address names on disk, read from the file itself: operators name PDF files
// without the extension and save web pages as ".pdf", so the name alone is not trusted.
namespace DocumentFile {

// True when the name alone says PDF (*.pdf, any case): no need to look into the file.
bool hasPdfName(const QString &path);

// True when the local file is to be shown as a PDF: its first kilobyte holds the "%PDF-"
// header (readers accept leading bytes before it), or it is named *.pdf, so that an empty or
// broken PDF gets the PDF view's message rather than the browser's blank page.
// It reads the file, which may hang on a share: never on the user-interface thread.
bool isPdf(const QString &path);

// True when a file that starts as a PDF lacks its closing "%%EOF" marker: it was cut short,
// typically while still being copied onto the share.
bool isCutShort(const QString &path);
// The same for the whole file's bytes.
bool isCutShort(const QByteArray &bytes);

} // namespace DocumentFile
