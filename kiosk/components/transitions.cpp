#include "transitions.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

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

const char *const dirNames[] = { "left",     "right",     "top",         "bottom",
                                 "top left", "top right", "bottom left", "bottom right" };
const char *const motionNames[] = { "left",    "right",    "up",        "down",
                                    "up left", "up right", "down left", "down right" };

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

struct Effect
{
    Family family;
    int a = 0;
    int b = 0;
    QString name;
};

std::vector<Effect> buildEffects()
{
    std::vector<Effect> e;
    auto add = [&e](Family f, int a, int b, const QString &name) {
        e.push_back({ f, a, b, name });
    };
    const auto str = [](const char *s) { return QString::fromLatin1(s); };

    for (int d = 0; d < 8; ++d)
        add(Family::SlideIn, d, 0, "Slide in from " + str(dirNames[d]));
    for (int d = 0; d < 8; ++d)
        add(Family::SlideOut, d, 0, "Slide out to " + str(dirNames[d]));
    for (int d = 0; d < 8; ++d)
        add(Family::Push, d, 0, "Push " + str(motionNames[d]));
    for (int d = 0; d < 8; ++d)
        add(Family::Wipe, d, 0, "Wipe from " + str(dirNames[d]));
    for (int d = 0; d < 8; ++d)
        add(Family::SoftWipe, d, 0, "Soft wipe from " + str(dirNames[d]));
    for (int d = 0; d < 4; ++d)
        add(Family::Unroll, d, 0, "Unroll from " + str(dirNames[d]));
    for (int d = 0; d < 4; ++d)
        add(Family::RollAway, d, 0, "Roll away to " + str(dirNames[d]));
    const char *const splits[] = { "Split open horizontally", "Split close horizontally",
                                   "Split open vertically",   "Split close vertically",
                                   "Quarters slide out",      "Quarters slide in" };
    for (int a = 0; a < 6; ++a)
        add(Family::Split, a, 0, str(splits[a]));
    const int blindCounts[] = { 4, 8, 16, 32 };
    for (int orient = 0; orient < 2; ++orient) {
        for (int c = 0; c < 4; ++c) {
            for (int centre = 0; centre < 2; ++centre) {
                add(Family::Blinds, orient, c * 2 + centre,
                    QStringLiteral("%1 blinds%2 (%3)")
                        .arg(orient == 0 ? "Vertical" : "Horizontal", centre ? " from centre" : "")
                        .arg(blindCounts[c]));
            }
        }
    }
    for (int orient = 0; orient < 2; ++orient) {
        for (int c = 0; c < 4; ++c) {
            add(Family::Strips, orient, blindCounts[c],
                QStringLiteral("Interleaved %1 strips (%2)")
                    .arg(orient == 0 ? "horizontal" : "vertical")
                    .arg(blindCounts[c]));
        }
    }
    const char *const checkerNames[] = { "Checkerboard", "Diagonal squares", "Random squares" };
    for (int order = 0; order < 3; ++order) {
        for (int n : { 4, 8, 16 })
            add(Family::Checker, n, order,
                QStringLiteral("%1 %2x%2").arg(str(checkerNames[order])).arg(n));
    }
    add(Family::Circle, 0, 0, "Circle out from centre");
    add(Family::Circle, 1, 0, "Circle in to centre");
    for (int d = 0; d < 4; ++d)
        add(Family::Circle, 2 + d, 0, "Circle from " + str(dirNames[TopLeft + d]) + " corner");
    for (int d = 0; d < 4; ++d)
        add(Family::Circle, 6 + d, 0, "Circle from " + str(dirNames[d]) + " edge");
    add(Family::Rect, 0, 0, "Expand out from centre");
    add(Family::Rect, 1, 0, "Contract in to centre");
    for (int d = 0; d < 4; ++d)
        add(Family::Rect, 2 + d, 0, "Expand from " + str(dirNames[TopLeft + d]) + " corner");
    for (int d = 0; d < 4; ++d)
        add(Family::Rect, 6 + d, 0, "Expand from " + str(dirNames[d]) + " edge");
    add(Family::Diamond, 0, 0, "Diamond out from centre");
    add(Family::Diamond, 1, 0, "Diamond in to centre");
    for (int d = 0; d < 4; ++d)
        add(Family::Diamond, 2 + d, 0, "Diamond from " + str(dirNames[d]) + " edge");
    add(Family::Fade, 0, 0, "Cross fade");
    add(Family::Fade, 1, 0, "Fade through background");
    add(Family::Zoom, 0, 0, "Zoom in from centre");
    for (int d = 0; d < 4; ++d)
        add(Family::Zoom, 1 + d, 0, "Zoom in from " + str(dirNames[TopLeft + d]) + " corner");
    add(Family::Zoom, 5, 0, "Zoom out to centre");
    for (int d = 0; d < 4; ++d)
        add(Family::Zoom, 6 + d, 0, "Stretch in from " + str(dirNames[d]));
    for (int block : { 4, 8, 16, 32, 64 })
        add(Family::Dissolve, block, 0, QStringLiteral("Dissolve (%1 px)").arg(block));
    const char *const clockStarts[] = { "top", "right", "bottom", "left" };
    for (int s = 0; s < 4; ++s) {
        add(Family::Clock, s, 0,
            QStringLiteral("Clock wipe from %1, clockwise").arg(str(clockStarts[s])));
        add(Family::Clock, s, 1,
            QStringLiteral("Clock wipe from %1, anticlockwise").arg(str(clockStarts[s])));
    }
    for (int d = 0; d < 4; ++d)
        add(Family::Clock, 4 + d, 0, "Sweep from " + str(dirNames[TopLeft + d]) + " corner");
    add(Family::Fan, 0, 0, "Fan out from top");
    add(Family::Fan, 1, 0, "Fan out from bottom");
    for (int d = 0; d < 4; ++d)
        add(Family::Squeeze, d, 0, "Squeeze to " + str(dirNames[d]));
    add(Family::Door, 0, 0, "Doors open horizontally");
    add(Family::Door, 1, 0, "Doors open vertically");
    add(Family::Door, 2, 0, "Doors close horizontally");
    add(Family::Door, 3, 0, "Doors close vertically");
    for (int n : { 8, 16 }) {
        for (int d = 0; d < 4; ++d)
            add(Family::Stairs, n, d,
                QStringLiteral("Stairs from %1 (%2)").arg(str(dirNames[TopLeft + d])).arg(n));
    }
    add(Family::Blocks, 0, 0, "Spiral in");
    add(Family::Blocks, 1, 0, "Spiral out");
    add(Family::Blocks, 2, 0, "Snake rows");
    add(Family::Blocks, 3, 0, "Snake columns");
    add(Family::Rain, 0, 0, "Rain down");
    add(Family::Rain, 1, 0, "Rain up");
    add(Family::Bars, 0, 0, "Random horizontal bars");
    add(Family::Bars, 1, 0, "Random vertical bars");
    add(Family::Shape, 0, 0, "Star out from centre");
    add(Family::Shape, 1, 0, "Cross out from centre");
    add(Family::Shape, 2, 0, "Oval out from centre");
    add(Family::Shape, 3, 0, "Diagonal cross out from centre");
    add(Family::Pixelate, 0, 0, "Pixelate");
    add(Family::ZoomFade, 0, 0, "Zoom and fade in");
    add(Family::SpinZoom, 0, 0, "Spin in");
    add(Family::CircleGrid, 0, 0, "Circles");

    // The numbers the program selects by name.
    const std::pair<int, const char *> fixed[] = {
        { 14, "Unroll from left" },       { 15, "Unroll from right" },
        { 20, "Slide in from bottom" },   { 21, "Slide in from top" },
        { 52, "Expand out from centre" }, { 130, "Push left" },
    };
    for (const auto &[number, name] : fixed) {
        const auto it = std::find_if(
            e.begin(), e.end(), [&](const Effect &x) { return x.name == QLatin1String(name); });
        std::iter_swap(e.begin() + (number - 1), it);
    }
    Q_ASSERT(int(e.size()) == Transitions::Count);
    return e;
}

const std::vector<Effect> &effects()
{
    static const std::vector<Effect> table = buildEffects();
    return table;
}

qreal clamp01(qreal v)
{
    return qBound<qreal>(0, v, 1);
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

void paintSlideIn(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const QPointF v = dirVector(e.a);
    p.drawImage(0, 0, from);
    p.drawImage(QPointF(v.x() * W * (1 - t), v.y() * H * (1 - t)), to);
}

void paintSlideOut(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const QPointF v = dirVector(e.a);
    p.drawImage(0, 0, to);
    p.drawImage(QPointF(v.x() * W * t, v.y() * H * t), from);
}

void paintPush(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const QPointF v = dirVector(e.a);
    p.drawImage(QPointF(v.x() * W * t, v.y() * H * t), from);
    p.drawImage(QPointF(v.x() * W * (t - 1), v.y() * H * (t - 1)), to);
}

void paintWipe(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    revealPath(frame, linearReveal(r, -dirVector(e.a), t));
}

void paintSoftWipe(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const QPointF u = -dirVector(e.a);
    const QPointF n(u.x() / W, u.y() / H);
    const qreal n2 = QPointF::dotProduct(n, n);
    qreal lo = 1e9;
    qreal hi = -1e9;
    for (const QPointF &c : { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight() }) {
        const qreal f = QPointF::dotProduct(n, c);
        lo = qMin(lo, f);
        hi = qMax(hi, f);
    }
    const qreal soft = 0.3 * (hi - lo);
    const qreal limit = lo + t * (hi - lo + soft);
    QImage mask(to.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter mp(&mask);
    QLinearGradient g(n * ((limit - soft) / n2), n * (limit / n2));
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, Qt::transparent);
    mp.fillRect(mask.rect(), g);
    mp.end();
    p.drawImage(0, 0, from);
    drawMasked(p, to, mask);
}

void paintUnroll(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const qreal length = along(r, e.a);
    const qreal done = t * length;
    const qreal roll = 0.08 * length * qSin(M_PI * t);
    p.drawImage(0, 0, from);
    p.save();
    p.setClipRect(band(r, e.a, 0, done));
    p.drawImage(0, 0, to);
    p.restore();
    drawRoll(p, to, e.a, band(r, e.a, done, 2 * roll), band(r, e.a, done, roll));
}

void paintRollAway(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const qreal length = along(r, e.a);
    const qreal left = (1 - t) * length;
    const qreal roll = qMin(left, 0.08 * length * qSin(M_PI * t));
    p.drawImage(0, 0, to);
    p.save();
    p.setClipRect(band(r, e.a, 0, left - roll));
    p.drawImage(0, 0, from);
    p.restore();
    drawRoll(p, from, e.a, band(r, e.a, left - roll, 2 * roll), band(r, e.a, left - roll, roll));
}

void paintSplit(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    switch (e.a) {
    case 0:
        revealPath(frame, rectPath(QRectF(W / 2 - t * W / 2, 0, t * W, H)));
        break;
    case 1:
        revealPath(
            frame,
            rectPath(band(r, Left, 0, t * W / 2)).united(rectPath(band(r, Right, 0, t * W / 2))));
        break;
    case 2:
        revealPath(frame, rectPath(QRectF(0, H / 2 - t * H / 2, W, t * H)));
        break;
    case 3:
        revealPath(
            frame,
            rectPath(band(r, Top, 0, t * H / 2)).united(rectPath(band(r, Bottom, 0, t * H / 2))));
        break;
    default: {
        const bool out = e.a == 4;
        p.drawImage(0, 0, out ? to : from);
        const QImage &moving = out ? from : to;
        const qreal s = out ? t : 1 - t;
        for (int q = 0; q < 4; ++q) {
            const qreal sx = (q % 2) ? 1 : -1;
            const qreal sy = (q / 2) ? 1 : -1;
            const QRectF part((q % 2) * W / 2, (q / 2) * H / 2, W / 2, H / 2);
            p.drawImage(part.translated(sx * s * W / 2, sy * s * H / 2), moving, part);
        }
    }
    }
}

void paintBlinds(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    static const int counts[] = { 4, 8, 16, 32 };
    const int n = counts[e.b / 2];
    const bool centre = e.b % 2;
    QPainterPath path;
    for (int i = 0; i < n; ++i) {
        if (e.a == 0) {
            const qreal w = W / n;
            path.addRect(QRectF(i * w + (centre ? (1 - t) * w / 2 : 0), 0, t * w, H));
        } else {
            const qreal h = H / n;
            path.addRect(QRectF(0, i * h + (centre ? (1 - t) * h / 2 : 0), W, t * h));
        }
    }
    revealPath(frame, path);
}

void paintStrips(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const int n = e.b;
    p.drawImage(0, 0, from);
    for (int i = 0; i < n; ++i) {
        const qreal sign = (i % 2) ? 1 : -1;
        if (e.a == 0) {
            const QRectF row(0, i * H / n, W, H / n);
            p.drawImage(row.translated(sign * (1 - t) * W, 0), to, row);
        } else {
            const QRectF column(i * W / n, 0, W / n, H);
            p.drawImage(column.translated(0, sign * (1 - t) * H), to, column);
        }
    }
}

void paintChecker(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const int n = e.a;
    const qreal cw = W / n;
    const qreal ch = H / n;
    std::vector<int> rank(n * n);
    if (e.b == 2) {
        std::iota(rank.begin(), rank.end(), 0);
        QRandomGenerator rng(seed);
        for (int i = n * n - 1; i > 0; --i)
            std::swap(rank[i], rank[rng.bounded(i + 1)]);
    }
    QPainterPath path;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const QRectF cell(i * cw, j * ch, cw, ch);
            if (e.b == 0) {
                const qreal c = clamp01((i + j) % 2 == 0 ? 2 * t : 2 * t - 1);
                path.addRect(QRectF(cell.left(), cell.top(), cw, c * ch));
            } else {
                const qreal delay =
                    e.b == 1 ? 0.6 * (i + j) / (2.0 * n - 2) : 0.7 * rank[i * n + j] / (n * n);
                const qreal c = clamp01((t - delay) / (e.b == 1 ? 0.4 : 0.3));
                path.addRect(scaledAround(cell, cell.center(), c));
            }
        }
    }
    revealPath(frame, path);
}

void paintCircle(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    QPointF o = r.center();
    if (e.a >= 2 && e.a < 6)
        o = corner(r, TopLeft + e.a - 2);
    else if (e.a >= 6)
        o = edgeMiddle(r, e.a - 6);
    const qreal R = farthest(r, o);
    QPainterPath path;
    if (e.a == 1) {
        path.addEllipse(o, (1 - t) * R, (1 - t) * R);
        keepOldInside(frame, path);
    } else {
        path.addEllipse(o, t * R, t * R);
        revealPath(frame, path);
    }
}

void paintRect(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    if (e.a == 0) {
        revealPath(frame, rectPath(scaledAround(r, r.center(), t)));
    } else if (e.a == 1) {
        keepOldInside(frame, rectPath(scaledAround(r, r.center(), 1 - t)));
    } else if (e.a < 6) {
        revealPath(frame, rectPath(scaledAround(r, corner(r, TopLeft + e.a - 2), t)));
    } else {
        revealPath(frame, rectPath(scaledAround(r, edgeMiddle(r, e.a - 6), t)));
    }
}

void paintDiamond(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    auto diamond = [](const QPointF &c, qreal a, qreal b) {
        QPainterPath path;
        path.addPolygon(QPolygonF({ c + QPointF(-a, 0), c + QPointF(0, -b), c + QPointF(a, 0),
                                    c + QPointF(0, b), c + QPointF(-a, 0) }));
        return path;
    };
    if (e.a == 0)
        revealPath(frame, diamond(r.center(), t * W, t * H));
    else if (e.a == 1)
        keepOldInside(frame, diamond(r.center(), (1 - t) * W, (1 - t) * H));
    else
        revealPath(frame,
                   diamond(edgeMiddle(r, e.a - 2), t * (e.a - 2 < 2 ? 2 * W : W),
                           t * (e.a - 2 < 2 ? H : 2 * H)));
}

void paintFade(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    if (e.a == 0) {
        p.drawImage(0, 0, from);
        p.setOpacity(t);
        p.drawImage(0, 0, to);
        p.setOpacity(1);
    } else {
        p.fillRect(r, background);
        p.setOpacity(t < 0.5 ? 1 - 2 * t : 2 * t - 1);
        p.drawImage(0, 0, t < 0.5 ? from : to);
        p.setOpacity(1);
    }
}

void paintZoom(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    if (e.a == 0) {
        p.drawImage(0, 0, from);
        p.drawImage(scaledAround(r, r.center(), t), to);
    } else if (e.a < 5) {
        p.drawImage(0, 0, from);
        p.drawImage(scaledAround(r, corner(r, TopLeft + e.a - 1), t), to);
    } else if (e.a == 5) {
        p.drawImage(0, 0, to);
        p.drawImage(scaledAround(r, r.center(), 1 - t), from);
    } else {
        p.drawImage(0, 0, from);
        p.drawImage(band(r, e.a - 6, 0, t * along(r, e.a - 6)), to);
    }
}

void paintDissolve(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const int block = e.a;
    const int gw = qMax(1, int(std::ceil(W / block)));
    const int gh = qMax(1, int(std::ceil(H / block)));
    const std::vector<qreal> limit = thresholds(gw * gh, seed);
    QImage cells(gw, gh, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < gh; ++y) {
        auto *line = reinterpret_cast<QRgb *>(cells.scanLine(y));
        for (int x = 0; x < gw; ++x)
            line[x] = limit[y * gw + x] < t ? 0xff000000u : 0u;
    }
    QImage mask(to.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter mp(&mask);
    mp.drawImage(QRectF(0, 0, gw * block, gh * block), cells);
    mp.end();
    p.drawImage(0, 0, from);
    drawMasked(p, to, mask);
}

void paintClock(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    QPainterPath path;
    if (e.a < 4) {
        static const qreal starts[] = { 90, 0, 270, 180 };
        const qreal R = farthest(r, r.center());
        path.moveTo(r.center());
        path.arcTo(QRectF(r.center() - QPointF(R, R), QSizeF(2 * R, 2 * R)), starts[e.a],
                   (e.b == 0 ? -360 : 360) * t);
    } else {
        const int c = TopLeft + e.a - 4;
        static const qreal starts[] = { 0, 180, 0, 180 };
        static const qreal spans[] = { -90, 90, 90, -90 };
        const QPointF o = corner(r, c);
        const qreal R = farthest(r, o);
        path.moveTo(o);
        path.arcTo(QRectF(o - QPointF(R, R), QSizeF(2 * R, 2 * R)), starts[c - TopLeft],
                   spans[c - TopLeft] * t);
    }
    path.closeSubpath();
    revealPath(frame, path);
}

void paintFan(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const QPointF o = e.a == 0 ? QPointF(W / 2, 0) : QPointF(W / 2, H);
    const qreal R = farthest(r, o);
    QPainterPath path;
    path.moveTo(o);
    path.arcTo(QRectF(o - QPointF(R, R), QSizeF(2 * R, 2 * R)), (e.a == 0 ? 270 : 90) - 90 * t,
               180 * t);
    path.closeSubpath();
    revealPath(frame, path);
}

void paintSqueeze(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const qreal length = along(r, e.a);
    p.drawImage(band(r, e.a, 0, (1 - t) * length), from);
    p.drawImage(band(r, opposite(e.a), 0, t * length), to);
}

void paintDoor(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const bool horizontal = e.a % 2 == 0;
    const bool open = e.a < 2;
    p.drawImage(0, 0, open ? to : from);
    const QImage &moving = open ? from : to;
    const qreal s = open ? t : 1 - t;
    const QRectF first = horizontal ? QRectF(0, 0, W / 2, H) : QRectF(0, 0, W, H / 2);
    const QRectF second = horizontal ? QRectF(W / 2, 0, W / 2, H) : QRectF(0, H / 2, W, H / 2);
    const QPointF shift = horizontal ? QPointF(s * W / 2, 0) : QPointF(0, s * H / 2);
    p.drawImage(first.translated(-shift), moving, first);
    p.drawImage(second.translated(shift), moving, second);
}

void paintStairs(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const int n = e.a;
    const int c = e.b;
    QPainterPath path;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int ci = (c == 1 || c == 3) ? n - 1 - i : i;
            const int cj = (c == 2 || c == 3) ? n - 1 - j : j;
            if (ci + cj < t * (2 * n - 1))
                path.addRect(QRectF(i * W / n, j * H / n, W / n, H / n));
        }
    }
    revealPath(frame, path);
}

void paintBlocks(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const int n = 8;
    std::vector<QPoint> order;
    if (e.a < 2) {
        int left = 0, top = 0, right = n - 1, bottom = n - 1;
        while (left <= right && top <= bottom) {
            for (int x = left; x <= right; ++x)
                order.emplace_back(x, top);
            for (int y = top + 1; y <= bottom; ++y)
                order.emplace_back(right, y);
            if (top < bottom) {
                for (int x = right - 1; x >= left; --x)
                    order.emplace_back(x, bottom);
            }
            if (left < right) {
                for (int y = bottom - 1; y > top; --y)
                    order.emplace_back(left, y);
            }
            ++left, ++top, --right, --bottom;
        }
        if (e.a == 1)
            std::reverse(order.begin(), order.end());
    } else {
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b) {
                const int k = (a % 2) ? n - 1 - b : b;
                order.push_back(e.a == 2 ? QPoint(k, a) : QPoint(a, k));
            }
        }
    }
    const int shown = int(t * order.size() + 1e-9);
    QPainterPath path;
    for (int k = 0; k < shown; ++k)
        path.addRect(QRectF(order[k].x() * W / n, order[k].y() * H / n, W / n, H / n));
    revealPath(frame, path);
}

void paintRain(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const int n = qMax(1, int(W / 8));
    const std::vector<qreal> delay = thresholds(n, seed);
    QPainterPath path;
    for (int i = 0; i < n; ++i) {
        const qreal c = clamp01((t - 0.5 * delay[i]) / 0.5);
        path.addRect(band(QRectF(i * W / n, 0, W / n, H), e.a == 0 ? Top : Bottom, 0, c * H)
                         .translated(i * W / n, 0));
    }
    revealPath(frame, path);
}

void paintBars(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const qreal size = 4;
    const int n = qMax(1, int(std::ceil((e.a == 0 ? H : W) / size)));
    const std::vector<qreal> limit = thresholds(n, seed);
    QPainterPath path;
    for (int i = 0; i < n; ++i) {
        if (limit[i] < t)
            path.addRect(e.a == 0 ? QRectF(0, i * size, W, size) : QRectF(i * size, 0, size, H));
    }
    revealPath(frame, path);
}

void paintShape(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const QPointF c = r.center();
    const qreal half = farthest(r, c);
    QPainterPath path;
    if (e.a == 0) {
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
            const qreal radius = t * half * (k % 2 ? 1.0 : 2.5);
            const qreal angle = -M_PI / 2 + k * M_PI / 5;
            star << c + QPointF(radius * qCos(angle), radius * qSin(angle));
        }
        path.addPolygon(star);
        path.closeSubpath();
    } else if (e.a == 1) {
        path.addRect(
            scaledAround(QRectF(0, H / 2 - t * H / 2, W, t * H), c, qMin<qreal>(1, 2 * t)));
        path.addRect(
            scaledAround(QRectF(W / 2 - t * W / 2, 0, t * W, H), c, qMin<qreal>(1, 2 * t)));
        path.setFillRule(Qt::WindingFill);
    } else if (e.a == 2) {
        path.addEllipse(c, t * W / M_SQRT2, t * H / M_SQRT2);
    } else {
        const qreal thickness = t * W * H / QLineF(r.topLeft(), r.bottomRight()).length();
        for (const QLineF &diagonal :
             { QLineF(r.topLeft(), r.bottomRight()), QLineF(r.topRight(), r.bottomLeft()) }) {
            const QPointF n =
                QPointF(-diagonal.dy(), diagonal.dx()) / diagonal.length() * thickness;
            const QPointF d = (diagonal.p2() - diagonal.p1()) * t / 2;
            path.addPolygon(QPolygonF({ c - d + n, c + d + n, c + d - n, c - d - n, c - d + n }));
        }
        path.setFillRule(Qt::WindingFill);
    }
    revealPath(frame, path);
}

void paintPixelate(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const bool second = t >= 0.5;
    const qreal coarse = second ? 2 * (1 - t) : 2 * t;
    const int block = qMax(1, int(coarse * 32));
    const QImage &source = second ? to : from;
    if (block <= 1) {
        p.drawImage(0, 0, source);
    } else {
        const QImage small = source.scaled(qMax(1, int(W / block)), qMax(1, int(H / block)),
                                           Qt::IgnoreAspectRatio, Qt::FastTransformation);
        p.drawImage(r, small);
    }
}

void paintZoomFade(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    p.drawImage(0, 0, from);
    p.setOpacity(t);
    p.drawImage(scaledAround(r, r.center(), 0.5 + 0.5 * t), to);
    p.setOpacity(1);
}

void paintSpinZoom(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    p.drawImage(0, 0, from);
    // Under a pixel there is nothing to see, and the raster engine fails on a large picture
    // turned and scaled to almost nothing.
    if (t * qMin(W, H) < 1)
        return;
    p.save();
    p.translate(r.center());
    p.rotate((1 - t) * 180);
    p.scale(t, t);
    p.drawImage(QPointF(-W / 2, -H / 2), to);
    p.restore();
}

void paintCircleGrid(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const int columns = 8;
    const int rows = 6;
    const qreal cw = W / columns;
    const qreal ch = H / rows;
    const qreal radius = t * std::hypot(cw, ch) / 2;
    QPainterPath path;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j)
            path.addEllipse(QPointF((i + 0.5) * cw, (j + 0.5) * ch), radius, radius);
    }
    path.setFillRule(Qt::WindingFill);
    revealPath(frame, path);
}

using Painter = void (*)(const Frame &);

// One painter per family, in the order of Family.
constexpr Painter painters[] = {
    paintSlideIn,  paintSlideOut, paintPush,     paintWipe,     paintSoftWipe, paintUnroll,
    paintRollAway, paintSplit,    paintBlinds,   paintStrips,   paintChecker,  paintCircle,
    paintRect,     paintDiamond,  paintFade,     paintZoom,     paintDissolve, paintClock,
    paintFan,      paintSqueeze,  paintDoor,     paintStairs,   paintBlocks,   paintRain,
    paintBars,     paintShape,    paintPixelate, paintZoomFade, paintSpinZoom, paintCircleGrid,
};
static_assert(std::size(painters) == size_t(Family::CircleGrid) + 1);

} // namespace

namespace Transitions {

QString name(int style)
{
    if (style < 1 || style > Count)
        return {};
    return effects().at(style - 1).name;
}

void paint(QPainter &p, int style, const QImage &from, const QImage &to, qreal t,
           const QColor &background)
{
    const QRectF r(0, 0, to.width(), to.height());
    const Effect &e = effects().at(qBound(1, style, Count) - 1);
    const Frame frame { p, from,      to,         clamp01(t), background,
                        r, r.width(), r.height(), e,          quint32(style) * 2654435761u };
    painters[int(e.family)](frame);
}

} // namespace Transitions
