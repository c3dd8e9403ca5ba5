#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QWidget;

// Recognises one-finger swipes on the widgets it watches: a touch that moves, or a drag with
// the left mouse button. Qt's own swipe gesture needs three fingers. A touch reaches a widget
// that does not take touch events as mouse events, so the mouse path covers both; a widget
// that takes touch events is served through them.
//
// A press that a child leaves unhandled travels up through the watched widgets; the swipe
// belongs to the innermost watched widget that saw it.
class SwipeRecognizer : public QObject
{
    Q_OBJECT
public:
    // The direction the finger moved in.
    enum class Direction { Left = 1, Right = 2, Up = 4, Down = 8 };
    Q_DECLARE_FLAGS(Directions, Direction)

    explicit SwipeRecognizer(QObject *parent = nullptr);

    // Watches widget for swipes in the given directions; others are ignored.
    void watch(QWidget *widget, Directions directions);

    // Shortest movement that counts as a swipe, in pixels.
    static constexpr int MinimumDistance = 60;

signals:
    void swiped(SwipeRecognizer::Direction direction, QWidget *source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin(QWidget *widget, const QPointF &globalPos, quint64 timestamp);
    void end(const QPointF &globalPos);

    QHash<QObject *, Directions> m_watched;
    QPointer<QWidget> m_source;
    QPointF m_origin;
    quint64 m_timestamp = 0;
    bool m_tracking = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SwipeRecognizer::Directions)
