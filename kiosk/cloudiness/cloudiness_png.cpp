// Build step: renders the weather panel's cloudiness drawings (SVG) into the PNG files the
// panel loads. Usage: cloudiness_png OUTPUT_FOLDER FILE.svg...
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Draws each SVG at its own default size and stops at the first failure, leaving the PNG files
// already written. Returns 2 for missing arguments, 1 for a file that cannot be read or written.
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: cloudiness_png OUTPUT_FOLDER FILE.svg...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const QString source = QString::fromLocal8Bit(argv[i]);
        QSvgRenderer renderer(source);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "cloudiness_png: cannot read %s\n", argv[i]);
            return 1;
        }
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the drawing paints
        // nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        // Just the last suffix is replaced: "a.b.svg" becomes "a.b.png".
        const QString target = folder + QLatin1Char('/') + QFileInfo(source).completeBaseName()
            + QStringLiteral(".png");
        if (!image.save(target, "PNG")) {
            std::fprintf(stderr, "cloudiness_png: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
