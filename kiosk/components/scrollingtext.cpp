#include "scrollingtext.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QtMath>

ScrollingText::ScrollingText(QWidget *parent) : QWidget(parent)
{
    // paintEvent covers every pixel, so Qt need not clear or paint the parent below.
    setAttribute(Qt::WA_OpaquePaintEvent);
    layoutText();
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
    if (!m_cacheValid
        || (!m_cache.isEmpty() && m_cache.first().devicePixelRatio() != devicePixelRatioF()))
        renderText();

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

    for (qsizetype i = 0; i < m_cache.size(); ++i) {
        const QPixmap &tile = m_cache.at(i);
        const qreal ratio = tile.devicePixelRatio();
        const QRect tileRect(m_position + int(i) * TileWidth, 0, qRound(tile.width() / ratio),
                             height());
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

    m_layout.clearLayout();
    m_layout.setText(shown);
    m_layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    QTextLine line = m_layout.createLine();
    if (line.isValid())
        line.setLineWidth(0);
    m_layout.endLayout();

    m_textWidth = line.isValid() ? qCeil(line.naturalTextWidth()) : 0;
    m_cacheValid = false;
}

void ScrollingText::renderText()
{
    m_cache.clear();
    m_cacheValid = true;
    m_cacheHeight = height();
    ++m_renderCount;
    if (m_textWidth <= 0 || height() <= 0)
        return;

    const qreal ratio = devicePixelRatioF();
    const QPointF origin(0, m_textOffset);
    for (int left = 0; left < m_textWidth; left += TileWidth) {
        const int tileWidth = qMin(TileWidth, m_textWidth - left);
        QPixmap tile(QSize(qCeil(tileWidth * ratio), qCeil(height() * ratio)));
        tile.setDevicePixelRatio(ratio);
        tile.fill(m_background);
        QPainter painter(&tile);
        painter.setPen(m_foreground);
        // Whole-pixel shifts keep each glyph identical on both sides of a tile seam.
        m_layout.draw(&painter, origin - QPointF(left, 0));
        painter.end();
        m_cache.append(tile);
    }
}

void ScrollingText::updateTimer()
{
    const bool wanted = m_running && isVisible() && m_step > 0 && m_textWidth > 0;
    if (wanted && !m_timer.isActive())
        m_timer.start(FrameIntervalMs, Qt::PreciseTimer, this);
    else if (!wanted)
        m_timer.stop();
}
