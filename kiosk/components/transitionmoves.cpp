// Transitions that move the pictures or sweep an edge across: slides, pushes, wipes,
// rolls, splits, interleaved strips, zooms, squeezes and doors.
#include "components/transitions_p.h"

#include <QLinearGradient>

namespace Transitions::Detail {

// The new picture comes in from side e.a over the old one. From the left on a view 1280 wide, it
// is at x = -960 at t = 0.25 and at 0 when t = 1.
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
    // One full view behind the old picture, so on a straight push the two touch: going left at t =
    // 0.25, the old one is at -0.25 W and the new one at 0.75 W.
    p.drawImage(QPointF(v.x() * W * (t - 1), v.y() * H * (t - 1)), to);
}

void paintWipe(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    // Negated because linearReveal starts at the low end of its vector: for Left that is (1, 0),
    // so the wipe starts at the left edge.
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
    // Runs past hi by the soft width, so the whole gradient has left the view at t = 1; without
    // that the far side would stay see-through. From the left, at t = 0.5, the edge blends between
    // 0.35 W and 0.65 W.
    const qreal limit = lo + t * (hi - lo + soft);
    QImage mask(to.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter mp(&mask);
    // The point n * (k / n2) has the dot product k with n, which puts the gradient's ends on the
    // lines for limit - soft and limit.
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
    // Zero at both ends of the transition and widest, 8 % of the length, at t = 0.5.
    const qreal roll = 0.08 * length * qSin(M_PI * t);
    p.drawImage(0, 0, from);
    p.save();
    p.setClipRect(band(r, e.a, 0, done));
    p.drawImage(0, 0, to);
    p.restore();
    // The roll shows the next stretch of the picture, twice its own width: with length 1000 and t
    // = 0.5, 500 to 660 is squeezed into 500 to 580.
    drawRoll(p, to, e.a, band(r, e.a, done, 2 * roll), band(r, e.a, done, roll));
}

void paintRollAway(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const qreal length = along(r, e.a);
    const qreal left = (1 - t) * length;
    // Never more than what is left, so the flat part cannot get a negative length.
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
    // Value 4 sends the old picture's quarters out towards the corners; the others bring the new
    // picture's quarters in.
    default: {
        const bool out = e.a == 4;
        p.drawImage(0, 0, out ? to : from);
        const QImage &moving = out ? from : to;
        const qreal s = out ? t : 1 - t;
        for (int q = 0; q < 4; ++q) {
            // Quarter q: column q % 2, row q / 2.
            const int column = q % 2;
            const int row = q / 2;
            const qreal sx = column ? 1 : -1;
            const qreal sy = row ? 1 : -1;
            const QRectF part(column * W / 2, row * H / 2, W / 2, H / 2);
            // Half a view of travel on each axis takes a quarter just out of sight at s = 1.
            p.drawImage(part.translated(sx * s * W / 2, sy * s * H / 2), moving, part);
        }
    }
    }
}

void paintStrips(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const int n = e.b;
    p.drawImage(0, 0, from);
    for (int i = 0; i < n; ++i) {
        // Neighbouring strips come from opposite sides, the first from the left or the top.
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

void paintZoom(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    if (e.a == 0) {
        p.drawImage(0, 0, from);
        p.drawImage(scaledAround(r, r.center(), t), to);
    } else if (e.a < 5) {
        p.drawImage(0, 0, from);
        // Values 1 to 4 pick a corner, which needs the four corner directions to be consecutive
        // from TopLeft.
        p.drawImage(scaledAround(r, corner(r, TopLeft + e.a - 1), t), to);
    } else if (e.a == 5) {
        p.drawImage(0, 0, to);
        p.drawImage(scaledAround(r, r.center(), 1 - t), from);
    } else {
        p.drawImage(0, 0, from);
        // From 6 on, the whole picture is stretched out from edge e.a - 6, not uncovered.
        p.drawImage(band(r, e.a - 6, 0, t * along(r, e.a - 6)), to);
    }
}

// The two lengths add up to the whole view, so no gap opens between the pictures; at t = 0.25 the
// old one still fills three quarters, at edge e.a.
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
    // Values 0 and 1 open the old picture's leaves, 2 and 3 close the new one's; even values move
    // sideways.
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

} // namespace Transitions::Detail
