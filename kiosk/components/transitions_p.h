#pragma once

// What the transition painters share: the numbered table's entry, the frame being painted
// and the geometry and masking helpers. Only the transition files include this.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <vector>

namespace Transitions::Detail {

enum class Family {
    SlideIn,
    SlideOut,
    Push,
    Wipe,
    SoftWipe,
    Unroll,
    RollAway,
    Split,
    Blinds,
    Strips,
    Checker,
    Circle,
    Rect,
    Diamond,
    Fade,
    Zoom,
    Dissolve,
    Clock,
    Fan,
    Squeeze,
    Door,
    Stairs,
    Blocks,
    Rain,
    Bars,
    Shape,
    Pixelate,
    ZoomFade,
    SpinZoom,
    CircleGrid,
};

// Directions: an edge or a corner, as a unit step towards it.
enum Dir { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

struct Effect
{
    Family family;
    int a = 0;
    int b = 0;
    QString name;
};

// What every family's painter works with: the painter, both pictures at the same size, the
// progress 0 to 1 and the numbered transition's parameters.
struct Frame
{
    QPainter &p;
    const QImage &from;
    const QImage &to;
    qreal t;
    QColor background;
    QRectF r;
    qreal W;
    qreal H;
    const Effect &e;
    quint32 seed; // the same for every frame of a transition
};

inline qreal clamp01(qreal v)
{
    return qBound<qreal>(0, v, 1);
}

// The unit step towards a direction, and the direction facing it.
QPointF dirVector(int d);
int opposite(int d);

// The strip of the view from edge d inwards: start and length along the axis of d.
QRectF band(const QRectF &r, int d, qreal start, qreal length);

// The view's length along the axis of edge d, the point of corner d, the middle of edge d,
// and the distance from o to the farthest corner.
qreal along(const QRectF &r, int d);
QPointF corner(const QRectF &r, int d);
QPointF edgeMiddle(const QRectF &r, int d);
qreal farthest(const QRectF &r, const QPointF &o);

// The part of the view where u.x * x / w + u.y * y / h lies below a threshold that moves
// from the nearest corner (t = 0) to the farthest (t = 1).
QPainterPath linearReveal(const QRectF &r, const QPointF &u, qreal t);

// r scaled by s about anchor, which stays in place.
QRectF scaledAround(const QRectF &r, const QPointF &anchor, qreal s);

// A rolled-up edge: the strip src of picture, mirrored along the axis of d and squeezed into
// dst, shaded like a cylinder.
void drawRoll(QPainter &p, const QImage &picture, int d, const QRectF &src, const QRectF &dst);

// Draws to through a mask: alpha 255 where the new picture shows.
void drawMasked(QPainter &p, const QImage &to, const QImage &mask);

// Random thresholds 0..1 for n items, the same for every frame of a style.
std::vector<qreal> thresholds(int n, quint32 seed);

// The old picture, the new one showing through path.
void revealPath(const Frame &frame, const QPainterPath &path);

// The new picture, the old one still showing inside path.
void keepOldInside(const Frame &frame, const QPainterPath &path);

// A path of one rectangle.
QPainterPath rectPath(const QRectF &rect);

// Pictures that move, edges that sweep (transitionmoves.cpp).
void paintSlideIn(const Frame &frame);
void paintSlideOut(const Frame &frame);
void paintPush(const Frame &frame);
void paintWipe(const Frame &frame);
void paintSoftWipe(const Frame &frame);
void paintUnroll(const Frame &frame);
void paintRollAway(const Frame &frame);
void paintSplit(const Frame &frame);
void paintStrips(const Frame &frame);
void paintZoom(const Frame &frame);
void paintSqueeze(const Frame &frame);
void paintDoor(const Frame &frame);

// The new picture through a growing shape (transitionshapes.cpp).
void paintBlinds(const Frame &frame);
void paintChecker(const Frame &frame);
void paintCircle(const Frame &frame);
void paintRect(const Frame &frame);
void paintDiamond(const Frame &frame);
void paintClock(const Frame &frame);
void paintFan(const Frame &frame);
void paintStairs(const Frame &frame);
void paintBlocks(const Frame &frame);
void paintRain(const Frame &frame);
void paintBars(const Frame &frame);
void paintShape(const Frame &frame);
void paintCircleGrid(const Frame &frame);

// Blends through opacity, a random mask or coarse pixels (transitionblends.cpp).
void paintFade(const Frame &frame);
void paintDissolve(const Frame &frame);
void paintPixelate(const Frame &frame);
void paintZoomFade(const Frame &frame);
void paintSpinZoom(const Frame &frame);

} // namespace Transitions::Detail
