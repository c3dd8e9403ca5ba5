/*
 * Flows child widgets into rows and scrolls them by moving the children themselves. relayout()
 * measures the content first, then switches the finger scroller on or off, then bounds the offset,
 * because both later steps depend on the measured height. Drags come back through event() as
 * scroll events that read and set the same offset. The two edge marks are children as well, but
 * stay out of the flow. A resize of the panel lays it out again; a child added or resized later
 * needs a call to relayout().
 */
#include "components/flowpanel.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>

namespace {

// The mark at a scrolling panel's edge that more lies beyond it: a pill with a double chevron
// in the theme's highlight colours, over the buttons but never in a finger's way.
class ScrollMark : public QWidget
{
public:
    enum class Direction { Up, Down };
    ScrollMark(QWidget *parent, Direction direction) : QWidget(parent), m_direction(direction)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(96, 30);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::HighlightedText), 1.5));
        p.setBrush(palette().color(QPalette::Highlight));
        // Inset by one pixel, so that the 1.5 pixel outline, which straddles the path, is not cut
        // at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0, height() / 2.0);
        p.setPen(QPen(palette().color(QPalette::HighlightedText), 3, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const qreal cx = width() / 2.0;
        // dir mirrors the drawing. At a height of 30, Down centres the chevrons at 10 and 18 with
        // their tips below; Up centres them at 20 and 12 with their tips above.
        const qreal dir = m_direction == Direction::Down ? 1 : -1;
        for (const qreal cy : { height() / 2.0 - dir * 5, height() / 2.0 + dir * 3 }) {
            QPolygonF chevron;
            chevron << QPointF(cx - 12, cy - dir * 4) << QPointF(cx, cy + dir * 4)
                    << QPointF(cx + 12, cy - dir * 4);
            p.drawPolyline(chevron);
        }
    }

private:
    Direction m_direction;
};

} // namespace

FlowPanel::FlowPanel(QWidget *parent, Bevel bevel, int border, int spacing)
    : QFrame(parent), m_spacing(spacing)
{
    if (bevel == Bevel::Raised)
        setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The frame's own width lives in the same margins.
    const int margin = frameWidth() + border;
    setContentsMargins(margin, margin, margin, margin);
    m_moreBelow = new ScrollMark(this, ScrollMark::Direction::Down);
    m_moreBelow->setObjectName(QStringLiteral("MoreBelow"));
    m_moreAbove = new ScrollMark(this, ScrollMark::Direction::Up);
    m_moreAbove->setObjectName(QStringLiteral("MoreAbove"));
}

void FlowPanel::relayout()
{
    placeChildren();
    const bool scrolls = maximumScroll() > 0;
    // Only a panel with more than it shows takes the finger's drags; a plain panel's buttons
    // get their touches straight away.
    if (scrolls && !QScroller::hasScroller(this)) {
        QScroller::grabGesture(this, QScroller::LeftMouseButtonGesture);
        QScrollerProperties properties = QScroller::scroller(this)->scrollerProperties();
        properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                                   QScrollerProperties::OvershootAlwaysOff);
        properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                                   QScrollerProperties::OvershootAlwaysOff);
        QScroller::scroller(this)->setScrollerProperties(properties);
    } else if (!scrolls && QScroller::hasScroller(this)) {
        QScroller::ungrabGesture(this);
    }
    // Needed even when nothing was scrolled: content that became shorter pulls the offset back to
    // its new limit, and the marks get their new places.
    setScrollOffset(m_offset);
}

int FlowPanel::maximumScroll() const
{
    // Content 500 high in an area of 300 scrolls by at most 200; content that fits gives 0, which
    // also means that no scroller is kept.
    return qMax(0, m_contentHeight - contentsRect().height());
}

void FlowPanel::setScrollOffset(int offset)
{
    offset = qBound(0, offset, maximumScroll());
    if (offset != m_offset) {
        m_offset = offset;
        placeChildren();
    }
    placeMarks();
}

void FlowPanel::placeChildren()
{
    const QRect area = contentsRect();
    int x = area.left();
    int y = area.top();
    int rowHeight = 0;
    // Hidden children are not skipped and keep their room. The list follows the stacking order
    // too, so raising a child would move it to the end of the flow.
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow() || widget == m_moreBelow || widget == m_moreAbove)
            continue;
        // The first test keeps a child wider than the panel in the row it starts, instead of
        // leaving an empty row above it. With a width of 300, a spacing of 10 and children 140
        // wide, the second ends at 290 and the third, starting at 300, wraps.
        if (x > area.left() && x + widget->width() > area.left() + area.width()) {
            x = area.left();
            y += rowHeight + m_spacing;
            rowHeight = 0;
        }
        widget->move(x, y - m_offset);
        // A row moved partly out of view is cut at the contents' edge, not drawn over the
        // panel's border.
        const QRect shown = area.translated(-widget->pos()).intersected(widget->rect());
        // The mask is in the child's own coordinates: a child 50 high that starts 20 above the
        // area keeps its rows 20 to 49. An empty region would remove the mask altogether, so a
        // child wholly out of view gets a single pixel instead.
        if (shown == widget->rect())
            widget->clearMask();
        else
            widget->setMask(shown.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(shown));
        x += widget->width() + m_spacing;
        rowHeight = qMax(rowHeight, widget->height());
    }
    // y never includes the offset, so scrolling does not change the measured height or the limit
    // taken from it.
    m_contentHeight = y + rowHeight - area.top();
}

void FlowPanel::placeMarks()
{
    const QRect area = contentsRect();
    const int x = area.center().x() - m_moreBelow->width() / 2;
    m_moreBelow->move(x, area.bottom() - m_moreBelow->height() - 4);
    m_moreAbove->move(x, area.top() + 4);
    m_moreBelow->setVisible(m_offset < maximumScroll());
    m_moreAbove->setVisible(m_offset > 0);
    // Children created after the marks would otherwise lie over them.
    m_moreBelow->raise();
    m_moreAbove->raise();
}

bool FlowPanel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ScrollPrepare: {
        auto *prepare = static_cast<QScrollPrepareEvent *>(event);
        if (maximumScroll() <= 0) {
            prepare->ignore();
            return true;
        }
        prepare->setViewportSize(contentsRect().size());
        // The range holds scroll positions, not the content's size; its zero width keeps the panel
        // from moving sideways.
        prepare->setContentPosRange(QRectF(0, 0, 0, maximumScroll()));
        prepare->setContentPos(QPointF(0, m_offset));
        prepare->accept();
        return true;
    }
    case QEvent::Scroll:
        setScrollOffset(qRound(static_cast<QScrollEvent *>(event)->contentPos().y()));
        return true;
    default:
        return QFrame::event(event);
    }
}

void FlowPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    relayout();
}
