// Transitions that show the new picture through a growing shape: blinds, squares, circles,
// rectangles, diamonds, clock sweeps, stairs, block orders, rain, bars and stars.
#include "components/transitions_p.h"

#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>
#include <numeric>

namespace Transitions::Detail {

// Divides the view into n equal blinds and opens each to the fraction t of its width or height.
// With W = 800, n = 4 and t = 0.5, each 200 wide blind shows 100, starting at its left side or,
// when centred, 50 in. At t = 1 the blinds meet and cover the view.
void paintBlinds(const Frame &frame)
{
    // The names bind to Frame's members by position, so a field added or moved there has to be
    // followed in every line of this form.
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

// Fills an n by n grid cell by cell in one of three orders, chosen by b: alternate cells, along
// the diagonal, or at random.
void paintChecker(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const int n = e.a;
    const qreal cw = W / n;
    const qreal ch = H / n;
    std::vector<int> rank(n * n);
    if (e.b == 2) {
        std::iota(rank.begin(), rank.end(), 0);
        // A shuffle from the fixed seed gives each cell a unique rank. It is redone for each
        // frame, so a varying seed would make cells jump about.
        QRandomGenerator rng(seed);
        for (int i = n * n - 1; i > 0; --i)
            std::swap(rank[i], rank[rng.bounded(i + 1)]);
    }
    QPainterPath path;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const QRectF cell(i * cw, j * ch, cw, ch);
            if (e.b == 0) {
                // Cells with an even i + j fill downwards during the first half, the others during
                // the second: at t = 0.75 the even ones are full and the odd ones half full.
                const qreal c = clamp01((i + j) % 2 == 0 ? 2 * t : 2 * t - 1);
                path.addRect(QRectF(cell.left(), cell.top(), cw, c * ch));
            } else {
                // The longest delay plus the growing time must not exceed 1, or cells would be
                // unfinished at the end. Diagonally that is 0.6 + 0.4: with n = 4 the last cell
                // (3, 3) waits until 0.6 and is at half size at t = 0.8. Random ranks stay below n
                // * n, so their delay stays below 0.7.
                const qreal delay =
                    e.b == 1 ? 0.6 * (i + j) / (2.0 * n - 2) : 0.7 * rank[i * n + j] / (n * n);
                const qreal c = clamp01((t - delay) / (e.b == 1 ? 0.4 : 0.3));
                path.addRect(scaledAround(cell, cell.center(), c));
            }
        }
    }
    revealPath(frame, path);
}

namespace {

enum class Anchors { CornersThenEdges, Edges };

// Where a shape family grows from: the centre for its first two numbers (out of it, into it),
// then the four corners (where the family has them) and the four edges.
QPointF growAnchor(const QRectF &r, int a, Anchors anchors)
{
    if (a < 2)
        return r.center();
    // For circles a = 7 gives k = 5, past the four corners, then 1, the right edge; for diamonds a
    // = 3 gives the right edge directly.
    int k = a - 2;
    if (anchors == Anchors::CornersThenEdges) {
        if (k < 4)
            return corner(r, TopLeft + k);
        k -= 4;
    }
    return edgeMiddle(r, k);
}

// The circle, rectangle and diamond families: shapeAt(s) is the family's shape at scale s
// (1 covers the view). Number 1 shrinks the old picture into the centre; the others grow the
// new one.
template<typename ShapeAt>
void growShape(const Frame &frame, ShapeAt shapeAt)
{
    // Running the scale backwards lets number 1 start with the old picture covering the view and
    // end with none of it, provided shapeAt(1) covers the view.
    if (frame.e.a == 1)
        keepOldInside(frame, shapeAt(1 - frame.t));
    else
        revealPath(frame, shapeAt(frame.t));
}

} // namespace

void paintCircle(const Frame &frame)
{
    const QPointF o = growAnchor(frame.r, frame.e.a, Anchors::CornersThenEdges);
    // Reaching the farthest corner is what makes scale 1 cover everything: in an 800 by 600 view R
    // is 500 from the centre and 1000 from a corner.
    const qreal R = farthest(frame.r, o);
    growShape(frame, [&](qreal s) {
        QPainterPath path;
        path.addEllipse(o, s * R, s * R);
        return path;
    });
}

void paintRect(const Frame &frame)
{
    const QPointF o = growAnchor(frame.r, frame.e.a, Anchors::CornersThenEdges);
    // Scaling the view itself about the anchor gives exactly the view at s = 1, wherever the
    // anchor lies.
    growShape(frame, [&](qreal s) { return rectPath(scaledAround(frame.r, o, s)); });
}

void paintDiamond(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const QPointF o = growAnchor(r, e.a, Anchors::Edges);
    // From the left or right edge it reaches twice across, from the top or bottom twice down.
    const qreal a = (e.a == 2 || e.a == 3) ? 2 * W : W;
    // A point is inside when |x| / a + |y| / b is at most s. From the centre a corner gives 1/2 +
    // 1/2 = 1; from the left edge the far corners give W / 2W + 1/2 = 1. So scale 1 just reaches
    // the last corner in both cases.
    const qreal b = e.a > 3 ? 2 * H : H;
    growShape(frame, [&](qreal s) {
        QPainterPath path;
        path.addPolygon(
            QPolygonF({ o + QPointF(-s * a, 0), o + QPointF(0, -s * b), o + QPointF(s * a, 0),
                        o + QPointF(0, s * b), o + QPointF(-s * a, 0) }));
        return path;
    });
}

void paintClock(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    QPainterPath path;
    if (e.a < 4) {
        // Qt counts angles anticlockwise from three o'clock, so these are top, right, bottom and
        // left; a negative span runs clockwise.
        static const qreal starts[] = { 90, 0, 270, 180 };
        const qreal R = farthest(r, r.center());
        path.moveTo(r.center());
        path.arcTo(QRectF(r.center() - QPointF(R, R), QSizeF(2 * R, 2 * R)), starts[e.a],
                   (e.b == 0 ? -360 : 360) * t);
    } else {
        const int c = TopLeft + e.a - 4;
        static const qreal starts[] = { 0, 180, 0, 180 };
        // Each sweep starts along the horizontal edge at its corner and swings to the vertical
        // one. From the top left it goes from 0 to -90 degrees, from the top right from 180 to
        // 270, which both end pointing down.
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
    // Start and span change together so that the wedge stays centred on the vertical: from the top
    // at t = 0.5 it runs from 225 to 315 degrees, and at t = 1 it is the whole lower half.
    path.arcTo(QRectF(o - QPointF(R, R), QSizeF(2 * R, 2 * R)), (e.a == 0 ? 270 : 90) - 90 * t,
               180 * t);
    path.closeSubpath();
    revealPath(frame, path);
}

// Shows whole cells by their step distance from the starting corner; b mirrors the column for
// right corners and the row for bottom ones.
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
            // Distances run from 0 to 2n - 2, so scaling by 2n - 1 shows nothing at t = 0 and
            // every cell at t = 1. With n = 8 and t = 0.5 the limit is 7.5, which shows distances
            // 0 to 7.
            if (ci + cj < t * (2 * n - 1))
                path.addRect(QRectF(i * W / n, j * H / n, W / n, H / n));
        }
    }
    revealPath(frame, path);
}

// Lists all 64 cells of an 8 by 8 grid in the order they appear, then shows the first part of that
// list.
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
            // This test and the next keep a ring of one row or one column from listing its cells
            // twice.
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
        // Spiral out is the same path walked from the middle.
        if (e.a == 1)
            std::reverse(order.begin(), order.end());
    } else {
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b) {
                // Odd lines run backwards, so each line begins next to where the previous one
                // ended.
                const int k = (a % 2) ? n - 1 - b : b;
                order.push_back(e.a == 2 ? QPoint(k, a) : QPoint(a, k));
            }
        }
    }
    // The small addition keeps a product a hair below a whole number from losing a block when
    // truncated.
    const int shown = int(t * order.size() + 1e-9);
    QPainterPath path;
    for (int k = 0; k < shown; ++k)
        path.addRect(QRectF(order[k].x() * W / n, order[k].y() * H / n, W / n, H / n));
    revealPath(frame, path);
}

void paintRain(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    // Columns are at least 8 wide, and a view narrower than that still gets one.
    const int n = qMax(1, int(W / 8));
    const std::vector<qreal> delay = thresholds(n, seed);
    QPainterPath path;
    for (int i = 0; i < n; ++i) {
        // Each column waits up to half the time and falls for the other half, so all finish by t =
        // 1. A threshold of 0.8 starts at t = 0.4 and ends at 0.9.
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
    // Rounding up covers the remainder: a height of 602 needs 151 bars, the last reaching past the
    // view.
    const int n = qMax(1, int(std::ceil((e.a == 0 ? H : W) / size)));
    const std::vector<qreal> limit = thresholds(n, seed);
    QPainterPath path;
    for (int i = 0; i < n; ++i) {
        // A bar appears whole as soon as t passes its threshold.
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
            // Odd points are the inner ones. At t = 1 they lie as far out as the view's corners,
            // so even the notches of the star clear the view.
            const qreal radius = t * half * (k % 2 ? 1.0 : 2.5);
            const qreal angle = -M_PI / 2 + k * M_PI / 5;
            star << c + QPointF(radius * qCos(angle), radius * qSin(angle));
        }
        path.addPolygon(star);
        path.closeSubpath();
    } else if (e.a == 1) {
        // Arms lengthen and thicken until t = 0.5, then only thicken: at t = 0.25 this one is W /
        // 2 long and H / 8 thick, at 0.5 W long and H / 2 thick.
        path.addRect(
            scaledAround(QRectF(0, H / 2 - t * H / 2, W, t * H), c, qMin<qreal>(1, 2 * t)));
        path.addRect(
            scaledAround(QRectF(W / 2 - t * W / 2, 0, t * W, H), c, qMin<qreal>(1, 2 * t)));
        // Under the default odd-even rule the middle, where both arms overlap, would be a hole.
        path.setFillRule(Qt::WindingFill);
    } else if (e.a == 2) {
        // Dividing by the root of two makes the oval pass through the view's corners at t = 1.
        path.addEllipse(c, t * W / M_SQRT2, t * H / M_SQRT2);
    } else {
        // Half the thickness of a band. W * H over the diagonal is a corner's distance from the
        // other diagonal, 480 in an 800 by 600 view, so at t = 1 each band covers the view.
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

void paintCircleGrid(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const int columns = 8;
    const int rows = 6;
    const qreal cw = W / columns;
    const qreal ch = H / rows;
    // Half a cell's diagonal, so each circle covers its own cell at t = 1. Before that neighbours
    // overlap, with 100 by 100 cells from about t = 0.71, hence the winding fill below.
    const qreal radius = t * std::hypot(cw, ch) / 2;
    QPainterPath path;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j)
            path.addEllipse(QPointF((i + 0.5) * cw, (j + 0.5) * ch), radius, radius);
    }
    path.setFillRule(Qt::WindingFill);
    revealPath(frame, path);
}

} // namespace Transitions::Detail
