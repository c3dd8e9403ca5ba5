// Geometry and masking shared by the transition painters.
#include "components/transitions_p.h"

#include <QLinearGradient>
#include <QRandomGenerator>

namespace Transitions::Detail {

QPointF dirVector(int d)
{
    static const QPointF v[] = { { -1, 0 },  { 1, 0 },  { 0, -1 }, { 0, 1 },
                                 { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
    return v[d];
}

int opposite(int d)
{
    static const int o[] = { Right, Left, Bottom, Top, BottomRight, BottomLeft, TopRight, TopLeft };
    return o[d];
}

// The strip of the view from edge d inwards: start and length along the axis of d.
QRectF band(const QRectF &r, int d, qreal start, qreal length)
{
    switch (d) {
    case Left:
        return QRectF(start, 0, length, r.height());
    case Right:
        return QRectF(r.width() - start - length, 0, length, r.height());
    case Top:
        return QRectF(0, start, r.width(), length);
    default:
        return QRectF(0, r.height() - start - length, r.width(), length);
    }
}

qreal along(const QRectF &r, int d)
{
    return (d == Left || d == Right) ? r.width() : r.height();
}

QPointF corner(const QRectF &r, int d)
{
    switch (d) {
    case TopLeft:
        return r.topLeft();
    case TopRight:
        return QPointF(r.right(), r.top());
    case BottomLeft:
        return QPointF(r.left(), r.bottom());
    default:
        return QPointF(r.right(), r.bottom());
    }
}

QPointF edgeMiddle(const QRectF &r, int d)
{
    switch (d) {
    case Left:
        return QPointF(0, r.height() / 2);
    case Right:
        return QPointF(r.width(), r.height() / 2);
    case Top:
        return QPointF(r.width() / 2, 0);
    default:
        return QPointF(r.width() / 2, r.height());
    }
}

qreal farthest(const QRectF &r, const QPointF &o)
{
    qreal m = 0;
    for (const QPointF &c : { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight() })
        m = qMax(m, QLineF(o, c).length());
    return m;
}

// The part of the view where u.x * x / w + u.y * y / h lies below a threshold that moves
// from the nearest corner (t = 0) to the farthest (t = 1).
QPainterPath linearReveal(const QRectF &r, const QPointF &u, qreal t)
{
    auto f = [&](const QPointF &p) {
        return u.x() * p.x() / r.width() + u.y() * p.y() / r.height();
    };
    const QPolygonF corners({ r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft() });
    qreal lo = f(corners[0]);
    qreal hi = lo;
    for (const QPointF &c : corners) {
        lo = qMin(lo, f(c));
        hi = qMax(hi, f(c));
    }
    const qreal limit = lo + t * (hi - lo);
    QPolygonF out;
    for (int i = 0; i < corners.size(); ++i) {
        const QPointF a = corners[i];
        const QPointF b = corners[(i + 1) % corners.size()];
        const qreal fa = f(a) - limit;
        const qreal fb = f(b) - limit;
        if (fa <= 0)
            out << a;
        if ((fa < 0) != (fb < 0) && fa != fb)
            out << a + (b - a) * (fa / (fa - fb));
    }
    QPainterPath path;
    path.addPolygon(out);
    return path;
}

QRectF scaledAround(const QRectF &r, const QPointF &anchor, qreal s)
{
    return QRectF(anchor + (r.topLeft() - anchor) * s, anchor + (r.bottomRight() - anchor) * s);
}

// A rolled-up edge: the strip src of picture, mirrored along the axis of d and squeezed into
// dst, shaded like a cylinder.
void drawRoll(QPainter &p, const QImage &picture, int d, const QRectF &src, const QRectF &dst)
{
    if (dst.width() < 1 || dst.height() < 1)
        return;
    const bool horizontal = d == Left || d == Right;
    const QImage strip = picture.copy(src.toAlignedRect().intersected(picture.rect()))
                             .mirrored(horizontal, !horizontal);
    p.drawImage(dst, strip);
    QLinearGradient shade(horizontal ? QPointF(dst.left(), 0) : QPointF(0, dst.top()),
                          horizontal ? QPointF(dst.right(), 0) : QPointF(0, dst.bottom()));
    shade.setColorAt(0, QColor(0, 0, 0, 150));
    shade.setColorAt(0.45, QColor(255, 255, 255, 70));
    shade.setColorAt(1, QColor(0, 0, 0, 170));
    p.fillRect(dst, shade);
}

// Draws to through a mask: alpha 255 where the new picture shows.
void drawMasked(QPainter &p, const QImage &to, const QImage &mask)
{
    QImage layer = to.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter lp(&layer);
    lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    lp.drawImage(layer.rect(), mask);
    lp.end();
    p.drawImage(0, 0, layer);
}

// Random thresholds 0..1 for n items, the same for every frame of a style.
std::vector<qreal> thresholds(int n, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<qreal> v(n);
    for (qreal &x : v)
        x = rng.generateDouble();
    return v;
}

// The old picture, the new one showing through path.
void revealPath(const Frame &frame, const QPainterPath &path)
{
    frame.p.drawImage(0, 0, frame.from);
    frame.p.save();
    frame.p.setClipPath(path);
    frame.p.drawImage(0, 0, frame.to);
    frame.p.restore();
}

// The new picture, the old one still showing inside path.
void keepOldInside(const Frame &frame, const QPainterPath &path)
{
    frame.p.drawImage(0, 0, frame.to);
    frame.p.save();
    frame.p.setClipPath(path);
    frame.p.drawImage(0, 0, frame.from);
    frame.p.restore();
}

QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

} // namespace Transitions::Detail
