#include "components/textfit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QtMath>

namespace TextFit {

namespace {

int flagsFor(Wrap wrap)
{
    return Qt::AlignCenter | (wrap == Wrap::Yes ? Qt::TextWordWrap : Qt::TextSingleLine);
}

int pixelSizeOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

QFont withPixelSize(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    return font;
}

QSize textSize(const QString &text, const QFont &font, int width, Wrap wrap)
{
    // A very tall box: only the width limits the lines.
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, qMax(1, width), 1 << 20), flagsFor(wrap), text)
        .size();
}

} // namespace

bool fits(const QString &text, const QFont &font, const QSize &area, Wrap wrap)
{
    if (area.width() <= 0 || area.height() <= 0)
        return text.isEmpty();
    const QSize size = textSize(text, font, area.width(), wrap);
    // One line is cut only where its letters are: the line's leading may lie beyond the edge.
    const QFontMetrics metrics(font);
    const int height = size.height() <= metrics.lineSpacing() + 1
        ? metrics.tightBoundingRect(text).height()
        : size.height();
    return size.width() <= area.width() && height <= area.height();
}

QFont fitted(const QString &text, const QFont &font, const QSize &area, Wrap wrap)
{
    if (fits(text, font, area, wrap))
        return font;
    // The largest size that fits, found by halving the range of sizes.
    int low = MinimumPixelSize;
    int high = pixelSizeOf(font) - 1;
    if (high < low)
        return withPixelSize(font, low);
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fits(text, withPixelSize(font, middle), area, wrap))
            low = middle;
        else
            high = middle - 1;
    }
    return withPixelSize(font, low);
}

void fitLabel(QLabel *label, const QFont &base)
{
    const QSize area = label->contentsRect().size();
    // Wrapping is worth it only where a second line of the full size has room.
    const bool spareLines = area.height() >= 2 * QFontMetrics(base).lineSpacing();
    const Wrap wrap = spareLines ? Wrap::Yes : Wrap::No;
    label->setWordWrap(spareLines);
    label->setFont(fitted(label->text(), base, area, wrap));
}

QList<QFont> fittedColumn(const QStringList &lines, const QList<QFont> &fonts, const QSize &area,
                          const QRect &taken)
{
    auto fitsAt = [&](qreal factor, QList<QFont> *result) {
        QList<QFont> scaled;
        int height = 0;
        for (int i = 0; i < lines.size(); ++i) {
            QFont font = fonts.value(i);
            if (factor < 1)
                font =
                    withPixelSize(font, qMax(MinimumPixelSize, qFloor(pixelSizeOf(font) * factor)));
            const QSize size = textSize(lines.at(i), font, area.width(), Wrap::No);
            if (size.width() > area.width())
                return false;
            if (taken.isValid() && QRect(QPoint(0, height), size).intersects(taken))
                return false;
            height += size.height();
            scaled.append(font);
        }
        if (height > area.height())
            return false;
        if (result)
            *result = scaled;
        return true;
    };
    QList<QFont> result;
    for (qreal factor = 1; factor > 0.2; factor -= 0.02) {
        if (fitsAt(factor, &result))
            return result;
    }
    fitsAt(0.2, &result);
    // Nothing fits even at the smallest sizes: the smallest sizes, all the same.
    if (result.isEmpty()) {
        for (const QFont &font : fonts)
            result.append(withPixelSize(font, MinimumPixelSize));
    }
    return result;
}

} // namespace TextFit
