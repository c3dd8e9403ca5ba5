#pragma once

// Camera-sized pictures for the picture benchmarks, generated so that every file differs.

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>

namespace BenchPhotos {

inline const QSize PhotoSize(6000, 4000);

// Smooth: drawn shapes only. Typical: the light sensor noise of a phone photo (a few MB a
// file). Grainy: heavy noise, the worst case for the decoder's entropy decoding.
enum class Detail { Smooth, Typical, Grainy };

// A camera-sized picture that differs from file to file: sky and scattered shapes.
inline QImage makePhoto(int number, Detail detail)
{
    QRandomGenerator rng(quint32(number) * 7919u + 1u);
    QImage image(PhotoSize, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, PhotoSize.height());
    sky.setColorAt(0, QColor::fromHsv(rng.bounded(360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(rng.bounded(360), 160, 90));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 400; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv(rng.bounded(360), rng.bounded(256), rng.bounded(256), 160));
        const int r = 20 + rng.bounded(400);
        p.drawEllipse(QPoint(rng.bounded(PhotoSize.width()), rng.bounded(PhotoSize.height())), r,
                      r / 2 + 10);
    }
    // Sensor grain in every pixel: much more for the decoder's entropy decoding to do, at
    // any scale.
    if (detail != Detail::Smooth) {
        QImage grain(509, 509, QImage::Format_RGB32);
        for (int y = 0; y < grain.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(grain.scanLine(y));
            for (int x = 0; x < grain.width(); ++x)
                line[x] = rng.generate() | 0xff000000u;
        }
        p.setOpacity(detail == Detail::Grainy ? 0.3 : 0.06);
        p.drawTiledPixmap(image.rect(), QPixmap::fromImage(grain));
        p.setOpacity(1);
    }
    p.setPen(QPen(Qt::white, 3));
    p.setFont(QFont(QStringLiteral("Times New Roman"), 300));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Фото %1").arg(number + 1));
    p.end();
    return image;
}

} // namespace BenchPhotos
