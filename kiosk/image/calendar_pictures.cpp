// Build step: renders the calendar's own pictures (SVG) into the files that the calendar's
// default entries name, in the format their names ask for.
// Usage: calendar_pictures OUTPUT_FOLDER SOURCE.svg TARGET_NAME [SOURCE.svg TARGET_NAME]...
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: calendar_pictures OUTPUT_FOLDER SOURCE.svg TARGET...\n");
        return 2;
    }
    // The image format plugins (JPEG) load through the application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i + 1 < argc; i += 2) {
        QSvgRenderer renderer(QString::fromLocal8Bit(argv[i]));
        if (!renderer.isValid()) {
            std::fprintf(stderr, "calendar_pictures: cannot read %s\n", argv[i]);
            return 1;
        }
        QImage image(renderer.defaultSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QString target = folder + QLatin1Char('/') + QString::fromLocal8Bit(argv[i + 1]);
        const QByteArray format = QFileInfo(target).suffix().toLower().toLatin1();
        if (!image.save(target, format.constData(), 90)) {
            std::fprintf(stderr, "calendar_pictures: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
