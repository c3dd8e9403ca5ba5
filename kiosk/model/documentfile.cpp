#include "model/documentfile.h"

#include <QFile>

namespace DocumentFile {

bool hasPdfName(const QString &path)
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

bool isPdf(const QString &path)
{
    if (hasPdfName(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(1024).contains("%PDF-");
}

bool isCutShort(const QString &path)
{
    QFile file(path);
    // Not a PDF at all is another fault.
    if (!file.open(QIODevice::ReadOnly) || !file.read(1024).contains("%PDF-"))
        return false;
    // Writers may add a little after the marker (line ends, padding); 1 KiB is what readers
    // search as well.
    const qint64 tail = qMin<qint64>(file.size(), 1024);
    if (!file.seek(file.size() - tail))
        return false;
    return !file.read(tail).contains("%%EOF");
}

bool isCutShort(const QByteArray &bytes)
{
    if (!bytes.left(1024).contains("%PDF-"))
        return false;
    return !bytes.right(1024).contains("%%EOF");
}

} // namespace DocumentFile
