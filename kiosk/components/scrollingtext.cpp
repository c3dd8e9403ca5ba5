#include "components/scrollingtext.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QtMath>

#include <algorithm>

ScrollingText::ScrollingText(QWidget *parent) : QWidget(parent)
{
    // paintEvent covers every pixel, so Qt need not clear or paint the parent below.
    setAttribute(Qt::WA_OpaquePaintEvent);
    layoutText();
}

int ScrollingText::cachedTiles() const
{
    return int(std::count_if(m_cache.cbegin(), m_cache.cend(),
                             [](const QPixmap &tile) { return !tile.isNull(); }));
}

void ScrollingText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The position stays: only start() sends the line back to the right edge.
    layoutText();
    updateTimer();
    update();
}

void ScrollingText::setStep(int pixelsPerFrame)
{
    m_step = qMax(0, pixelsPerFrame);
    updateTimer();
}

void ScrollingText::setColors(const QColor &background, const QColor &foreground)
{
    if (background == m_background && foreground == m_foreground)
        return;
    m_background = background;
    m_foreground = foreground;
    m_cacheValid = false;
    update();
}

void ScrollingText::setTextOffset(int pixels)
{
    if (pixels == m_textOffset)
        return;
    m_textOffset = pixels;
    m_cacheValid = false;
    update();
}

void ScrollingText::start()
{
    m_running = true;
    m_position = width();
    updateTimer();
    update();
}

void ScrollingText::stop()
{
    m_running = false;
    updateTimer();
}

void ScrollingText::advanceFrame()
{
    if (m_step == 0)
        return;
    m_position -= m_step;
    // Start again once the right end of the text has passed the left edge.
    if (m_position + m_textWidth <= 0)
        m_position = width();
    update();
}

void ScrollingText::paintEvent(QPaintEvent *event)
{
    // Setters only mark the cache stale, so a burst of them costs one render, and none
    // while the line is hidden. A move to a screen of another pixel ratio renders anew.
    if (!m_cacheValid || m_cacheRatio != devicePixelRatioF())
        resetCache();
    keepTilesInView();

    QPainter painter(this);
    const QRect dirty = event->rect();
    const QRect textRect(m_position, 0, m_textWidth, height());

    // Background left and right of the text; the tiles carry their own.
    const QRect before(QPoint(dirty.left(), dirty.top()),
                       QPoint(qMin(dirty.right(), textRect.left() - 1), dirty.bottom()));
    const QRect after(QPoint(qMax(dirty.left(), textRect.right() + 1), dirty.top()),
                      QPoint(dirty.right(), dirty.bottom()));
    if (before.isValid())
        painter.fillRect(before, m_background);
    if (after.isValid())
        painter.fillRect(after, m_background);

    for (int i = m_firstKept; i <= m_lastKept; ++i) {
        const QPixmap &tile = m_cache.at(i);
        const qreal ratio = tile.devicePixelRatio();
        const QRect tileRect(m_position + i * TileWidth, 0, qRound(tile.width() / ratio), height());
        const QRect target = tileRect.intersected(dirty);
        if (target.isEmpty())
            continue;
        const QRectF source(QPointF(target.topLeft() - tileRect.topLeft()) * ratio,
                            QSizeF(target.size()) * ratio);
        painter.drawPixmap(target, tile, source);
    }
}

void ScrollingText::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        advanceFrame();
    else
        QWidget::timerEvent(event);
}

void ScrollingText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void ScrollingText::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void ScrollingText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        layoutText();
        updateTimer();
        update();
    }
    QWidget::changeEvent(event);
}

void ScrollingText::resizeEvent(QResizeEvent *event)
{
    // A hidden widget gets a resize event on every grab; only a real change of height counts.
    if (height() != m_cacheHeight)
        m_cacheValid = false;
    QWidget::resizeEvent(event);
}

// Shapes the text once; the width decides when the line wraps, the layout is what the
// tiles are drawn from.
void ScrollingText::layoutText()
{
    QString shown = m_text;
    // One line cannot show a break; a stray one must not swallow the rest of the text.
    for (QChar &c : shown) {
        if (c == QChar::LineFeed || c == QChar::CarriageReturn || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QChar::Space;
    }

    // The text engine measures in 26.6 fixed point, so widths end near 33 million pixels:
    // a text file of megabytes would wrap round to nonsense. Such a text is cut to what
    // fits (days of scrolling); a line never needs more.
    constexpr qreal MaxWidth = 30000000;
    const qsizetype maxLength = qsizetype(MaxWidth) / qMax(1, fontMetrics().maxWidth());
    auto cut = [&shown](qsizetype length) {
        if (length > 0 && shown.at(length - 1).isHighSurrogate())
            --length;
        shown.truncate(length);
    };
    if (shown.size() > maxLength)
        cut(maxLength);

    m_layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    m_layout.setTextOption(option);
    for (;;) {
        m_layout.clearLayout();
        m_layout.setText(shown);
        m_layout.beginLayout();
        QTextLine line = m_layout.createLine();
        if (line.isValid())
            line.setLineWidth(0);
        m_layout.endLayout();
        const qreal width = line.isValid() ? line.naturalTextWidth() : 0;
        // Glyphs wider than the font's widest (taken from fallback fonts) can still overflow.
        if ((width >= 0 && width <= MaxWidth) || shown.size() < 2) {
            m_textWidth = width >= 0 && width <= MaxWidth ? qCeil(width) : 0;
            break;
        }
        cut(shown.size() / 2);
    }
    m_cacheValid = false;
}

void ScrollingText::resetCache()
{
    m_cache.clear();
    m_firstKept = 0;
    m_lastKept = -1;
    m_cacheValid = true;
    m_cacheHeight = height();
    m_cacheRatio = devicePixelRatioF();
    ++m_renderCount;
    if (m_textWidth <= 0 || height() <= 0)
        return;
    m_cache.resize((m_textWidth + TileWidth - 1) / TileWidth);
}

// Only the tiles the line shows are kept: a text file of some megabytes is hundreds of
// thousands of pixels wide, far too much to hold rendered. A tile is drawn when it comes
// into view, once per TileWidth pixels of movement.
void ScrollingText::keepTilesInView()
{
    int first = 0;
    int last = -1;
    const qint64 left = qMax<qint64>(0, -qint64(m_position));
    const qint64 right = qMin<qint64>(m_textWidth, qint64(width()) - m_position);
    if (!m_cache.isEmpty() && left < right) {
        first = int(left / TileWidth);
        last = int((right - 1) / TileWidth);
    }
    for (int i = m_firstKept; i <= m_lastKept; ++i) {
        if (i < first || i > last)
            m_cache[i] = QPixmap();
    }
    for (int i = first; i <= last; ++i) {
        if (m_cache.at(i).isNull())
            m_cache[i] = renderTile(i);
    }
    m_firstKept = first;
    m_lastKept = last;
}

QPixmap ScrollingText::renderTile(int index) const
{
    const int left = index * TileWidth;
    const int tileWidth = qMin(TileWidth, m_textWidth - left);
    const qreal ratio = m_cacheRatio;
    QPixmap tile(QSize(qCeil(tileWidth * ratio), qCeil(height() * ratio)));
    tile.setDevicePixelRatio(ratio);
    tile.fill(m_background);
    QPainter painter(&tile);
    painter.setPen(m_foreground);
    // Whole-pixel shifts keep each glyph identical on both sides of a tile seam.
    m_layout.draw(&painter, QPointF(0, m_textOffset) - QPointF(left, 0));
    painter.end();
    return tile;
}

void ScrollingText::updateTimer()
{
    const bool wanted = m_running && isVisible() && m_step > 0 && m_textWidth > 0;
    if (wanted && !m_timer.isActive())
        m_timer.start(FrameIntervalMs, Qt::PreciseTimer, this);
    else if (!wanted)
        m_timer.stop();
}
