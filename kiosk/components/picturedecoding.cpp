#include "components/pictures.h"

#include <QFileInfo>
#include <QImageReader>

namespace Pictures {

namespace {

// The reader's sizes are those of the stored picture; an EXIF rotation by 90 degrees swaps
// them after decoding, and the scaled size applies before that rotation.
bool rotatesQuarter(const QImageReader &reader)
{
    return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

// Only a plain file is opened: a named pipe or a device called like a picture would keep
// the reading waiting, for ever.
bool isPlainFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace

QImage decodeWithin(const QString &path, const QSize &bound)
{
    if (!isPlainFile(path))
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        // A format that does not tell its size up front: decode, then shrink.
        QImage image = reader.read();
        if (!image.isNull() && bound.isValid()
            && (image.width() > bound.width() || image.height() > bound.height()))
            image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    const bool swapped = rotatesQuarter(reader);
    const QSize upright = swapped ? stored.transposed() : stored;
    if (bound.isValid() && (upright.width() > bound.width() || upright.height() > bound.height())) {
        const QSize target = upright.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(swapped ? target.transposed() : target);
    }
    return reader.read();
}

QImage decodeStretched(const QString &path, const QSize &size)
{
    if (size.isEmpty() || !isPlainFile(path))
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.size().isValid()) {
        const QImage image = reader.read();
        return image.isNull() ? image
                              : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    reader.setScaledSize(rotatesQuarter(reader) ? size.transposed() : size);
    return reader.read();
}

} // namespace Pictures
