/*
 * Shows one picture and animates the change to the next. execute() renders the old and the new
 * picture into two view-sized frames and starts a timer; its ticks raise the progress, and
 * paintEvent() paints from both frames until finishTransition() drops them. Between transitions
 * the shown picture comes from a pixmap that is rebuilt at the next paint after it was cleared. A
 * newly loaded or set picture stays off screen until execute().
 */
#include "components/picshow.h"

#include "components/transitions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

// ---------------------------------------------------------------------------------------

PicShow::PicShow(QWidget *parent) : QWidget(parent)
{
    // Qt does not clear the widget before painting, so paintEvent() has to cover every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PicShow::~PicShow() = default;

void PicShow::setStyle(int style)
{
    m_style = qBound(1, style, StyleCount);
}

QString PicShow::styleName(int style)
{
    if (style < 1 || style > StyleCount)
        return {};
    return Transitions::name(style);
}

void PicShow::setTransitionStep(int percent)
{
    // At least 1, since a step of 0 would never bring the progress to 100.
    m_step = qBound(1, percent, 100);
}

void PicShow::setFrameDelay(int milliseconds)
{
    m_delay = qMax(1, milliseconds);
    if (m_timer.isActive())
        m_timer.start(m_delay, this);
}

void PicShow::setPlacement(Placement placement)
{
    if (placement == m_placement)
        return;
    // The snapshots were laid out for the old placement, so their transition ends first.
    finishTransition();
    m_placement = placement;
    m_shownCache = QPixmap();
    update();
}

void PicShow::setBackgroundColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    update();
}

QColor PicShow::backgroundColor() const
{
    return palette().color(QPalette::Window);
}

bool PicShow::loadFromFile(const QString &path, const QSize &bound)
{
    const QImage image = Pictures::decodeWithin(path, bound);
    if (image.isNull())
        return false;
    m_picture = image;
    return true;
}

void PicShow::setPicture(const QImage &picture)
{
    m_picture = picture;
}

bool PicShow::execute()
{
    if (m_busy)
        return false;
    // Rendered before m_shown is overwritten, as this frame needs the old picture.
    m_fromFrame = frameOf(m_shown);
    m_shown = m_picture;
    m_shownCache = QPixmap();
    // Copied so that setStyle() during the run affects the next transition, not this one.
    m_transitionStyle = m_style;
    m_progress = 0;
    // Without an area there is nothing to animate: the picture counts as shown at once, and
    // transitionFinished() is emitted before execute() returns.
    if (size().isEmpty()) {
        m_fromFrame = QImage();
        update();
        emit transitionFinished();
        return true;
    }
    m_toFrame = frameOf(m_shown);
    m_busy = true;
    m_timer.start(m_delay, this);
    update();
    return true;
}

void PicShow::finishTransition()
{
    if (!m_busy)
        return;
    m_timer.stop();
    // Cleared before the signal, so a directly connected slot can call execute() again.
    m_busy = false;
    m_progress = 100;
    m_fromFrame = QImage();
    m_toFrame = QImage();
    update();
    emit transitionFinished();
}

void PicShow::clear()
{
    finishTransition();
    m_picture = QImage();
    m_shown = QImage();
    m_shownCache = QPixmap();
    update();
}

QImage PicShow::renderTransition(int style, const QImage &from, const QImage &to, qreal progress,
                                 const QColor &background)
{
    QImage out(to.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(background);
    QPainter p(&out);
    Transitions::paint(p, style, from, to, progress, background);
    return out;
}

QRect PicShow::pictureRect(const QSize &pictureSize) const
{
    switch (m_placement) {
    case Placement::TopLeft:
        return QRect(QPoint(0, 0), pictureSize);
    case Placement::Fit:
    case Placement::Shrink: {
        QSize s = pictureSize;
        // In an 800x600 view a 400x200 picture becomes 800x400 at (0, 100) with Fit, but stays
        // 400x200 at (200, 200) with Shrink.
        if (m_placement == Placement::Fit || s.width() > width() || s.height() > height())
            s = pictureSize.scaled(size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    }
    }
    return {};
}

QImage PicShow::frameOf(const QImage &picture) const
{
    // A QImage of no size is null and cannot be painted on, hence at least one pixel.
    QImage frame(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    frame.fill(backgroundColor());
    if (!picture.isNull()) {
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(pictureRect(picture.size()), picture);
    }
    return frame;
}

void PicShow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_busy) {
        Transitions::paint(p, m_transitionStyle, m_fromFrame, m_toFrame, m_progress / 100.0,
                           backgroundColor());
        return;
    }
    if (m_shownCache.isNull() || m_shownCache.size() != size())
        m_shownCache = QPixmap::fromImage(frameOf(m_shown));
    p.drawPixmap(0, 0, m_shownCache);
}

void PicShow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    advanceFrame();
}

void PicShow::advanceFrame()
{
    if (!m_busy)
        return;
    // With step 6 the 16th tick reaches 96 and the 17th is capped from 102 to 100, which ends the
    // run.
    m_progress = qMin(100, m_progress + m_step);
    if (m_progress >= 100)
        finishTransition();
    else
        update();
}

void PicShow::resizeEvent(QResizeEvent *event)
{
    // The snapshots were taken at the old size.
    finishTransition();
    m_shownCache = QPixmap();
    QWidget::resizeEvent(event);
}

void PicShow::changeEvent(QEvent *event)
{
    // The background follows the palette.
    if (event->type() == QEvent::PaletteChange)
        m_shownCache = QPixmap();
    QWidget::changeEvent(event);
}

void PicShow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
