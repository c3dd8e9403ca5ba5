/*
 * Turns left-button drags and one-finger touches on registered widgets into swiped signals.
 * watch() installs this object as the widget's event filter; eventFilter() hands the start
 * position to begin() and the release position to end(), which compares the two. One gesture is
 * tracked at a time, in state shared by the watched widgets. Mouse events are observed and passed
 * on, while a touch's beginning is consumed.
 */
#include "components/swiperecognizer.h"

#include <QMouseEvent>
#include <QTouchEvent>
#include <QWidget>

SwipeRecognizer::SwipeRecognizer(QObject *parent) : QObject(parent)
{ }

void SwipeRecognizer::watch(QWidget *widget, Directions directions)
{
    m_watched.insert(widget, directions);
    widget->installEventFilter(this);
    // By the time destroyed is emitted the QWidget part is gone, so the pointer serves only as a
    // hash key here.
    connect(widget, &QObject::destroyed, this, [this, widget] { m_watched.remove(widget); });
}

void SwipeRecognizer::begin(QWidget *widget, const QPointF &globalPos, quint64 timestamp)
{
    // The same press passed on from a watched child to a watched parent.
    if (m_tracking && timestamp == m_timestamp && globalPos == m_origin)
        return;
    m_source = widget;
    m_origin = globalPos;
    m_timestamp = timestamp;
    m_tracking = true;
}

void SwipeRecognizer::end(const QPointF &globalPos)
{
    if (!m_tracking)
        return;
    // Cleared before the checks, so the same release travelling on to a watched parent finds
    // nothing left to end.
    m_tracking = false;
    QWidget *source = m_source;
    // The guarded pointer is null when the widget was deleted between press and release.
    if (!source)
        return;
    const QPointF delta = globalPos - m_origin;
    const qreal dx = qAbs(delta.x());
    const qreal dy = qAbs(delta.y());
    // A clear movement along one axis: at least the minimum, and twice the other axis.
    Direction direction;
    // A delta of (-80, 30) is Left, since 80 >= 60 and 80 >= 2 * 30; (-80, 50) is too slanted and
    // gives nothing.
    if (dx >= MinimumDistance && dx >= 2 * dy)
        direction = delta.x() < 0 ? Direction::Left : Direction::Right;
    else if (dy >= MinimumDistance && dy >= 2 * dx)
        direction = delta.y() < 0 ? Direction::Up : Direction::Down;
    else
        return;
    if (!m_watched.value(source).testFlag(direction))
        return;
    emit swiped(direction, source);
}

bool SwipeRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_watched.contains(watched))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            begin(widget, mouse->globalPosition(), mouse->timestamp());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            end(mouse->globalPosition());
        break;
    }
    case QEvent::TouchBegin: {
        auto *touch = static_cast<QTouchEvent *>(event);
        if (touch->pointCount() == 1)
            begin(widget, touch->point(0).globalPosition(), touch->timestamp());
        else
            m_tracking = false;
        // Taken, so that the rest of this touch comes here too and is not turned into mouse
        // events as well.
        event->accept();
        return true;
    }
    case QEvent::TouchUpdate: {
        auto *touch = static_cast<QTouchEvent *>(event);
        // A second finger ends the tracking for good: lifting it again does not resume the swipe.
        if (touch->pointCount() != 1)
            m_tracking = false;
        break;
    }
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        if (touch->pointCount() == 1)
            end(touch->point(0).globalPosition());
        m_tracking = false;
        break;
    }
    case QEvent::TouchCancel:
        m_tracking = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
