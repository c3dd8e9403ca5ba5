/*
 * Builds a table that gives each transition number a family, two parameters and a display name,
 * and paints a frame by looking a number up in it. buildEffects() lays the entries out family by
 * family, then swaps a few to fixed numbers; effects() keeps the result for the life of the
 * process. name() and paint() read the table at style - 1, and paint() packs the pictures,
 * progress and entry into a Frame for the family's painter. What the two parameters mean is agreed
 * between the loops here and each painter, so one side can't change without the other.
 */
#include "components/transitions.h"

#include "components/transitions_p.h"

#include <algorithm>
#include <iterator>
#include <vector>

using namespace Transitions::Detail;

namespace {

// Indexed by Dir, edges first and corners from TopLeft (4) on: a loop to 4 names the edges, and
// dirNames[TopLeft + d] the corners.
const char *const dirNames[] = { "left",     "right",     "top",         "bottom",
                                 "top left", "top right", "bottom left", "bottom right" };
// Same index order as dirNames, worded as movement: index 2 is "top" there and "up" here.
const char *const motionNames[] = { "left",    "right",    "up",        "down",
                                    "up left", "up right", "down left", "down right" };

// The numbered table: each number's family, parameters and name.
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
    // paintBlinds() repeats this list, because it receives only an index into it; the strips below
    // pass the count itself.
    const int blindCounts[] = { 4, 8, 16, 32 };
    for (int orient = 0; orient < 2; ++orient) {
        for (int c = 0; c < 4; ++c) {
            for (int centre = 0; centre < 2; ++centre) {
                // b packs the index of the count and the centre flag: c = 2 with centre = 1 gives
                // 5, which paintBlinds() splits into 5 / 2 = 2 (16 blinds) and 5 % 2 = 1 (from the
                // centre).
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
        // Here a is the number of cells per side and b the order they fill in. Both %2 markers
        // take the same number, so n = 8 gives "Checkerboard 8x8".
        for (int n : { 4, 8, 16 })
            add(Family::Checker, n, order,
                QStringLiteral("%1 %2x%2").arg(str(checkerNames[order])).arg(n));
    }
    // growAnchor() decodes a: 0 and 1 are the centre, 2 to 5 the corners, 6 to 9 the edges. The
    // rectangles below use the same layout.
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
    // Diamonds have no corner entries, so their edges start at 2 instead of 6.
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
    // Clockwise from the top, which is not the order of Dir; paintClock() lists its start angles
    // in this same order.
    const char *const clockStarts[] = { "top", "right", "bottom", "left" };
    for (int s = 0; s < 4; ++s) {
        add(Family::Clock, s, 0,
            QStringLiteral("Clock wipe from %1, clockwise").arg(str(clockStarts[s])));
        add(Family::Clock, s, 1,
            QStringLiteral("Clock wipe from %1, anticlockwise").arg(str(clockStarts[s])));
    }
    // Values of a from 4 up select the corner branch of paintClock(), which doesn't read b.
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
    // a is the number of steps per side, b the corner counted from TopLeft.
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
    // Swapping keeps every effect in the table and changes just two numbers at a time. "Push left"
    // is built as number 17, for example; it trades places with number 130, so "Dissolve (64 px)"
    // becomes 17.
    for (const auto &[number, name] : fixed) {
        const QLatin1String wanted(name); // clang 14 cannot capture a structured binding
        const auto it =
            std::find_if(e.begin(), e.end(), [&](const Effect &x) { return x.name == wanted; });
        // The name must match a built entry letter for letter, since the search result is used
        // directly. Numbers start at 1, hence the - 1.
        std::iter_swap(e.begin() + (number - 1), it);
    }
    // Checked in debug builds: the header's Count has to follow any entry added or removed above.
    Q_ASSERT(int(e.size()) == Transitions::Count);
    return e;
}

const std::vector<Effect> &effects()
{
    // Built on the first call and shared from then on, so the references handed out stay valid
    // between frames.
    static const std::vector<Effect> table = buildEffects();
    return table;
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
// This catches a missing or extra painter but not two in the wrong order, as paint() indexes the
// array by the family's value.
static_assert(std::size(painters) == size_t(Family::CircleGrid) + 1);

} // namespace

namespace Transitions {

QString name(int style)
{
    if (style < 1 || style > Count)
        return {};
    return effects().at(style - 1).name;
}

// Unlike name(), which returns an empty string for a number out of range, this clamps it and
// paints the first or last effect.
void paint(QPainter &p, int style, const QImage &from, const QImage &to, qreal t,
           const QColor &background)
{
    const QRectF r(0, 0, to.width(), to.height());
    const Effect &e = effects().at(qBound(1, style, Count) - 1);
    // Frame keeps references to the painter, pictures and entry, so it must not outlive this call.
    // The seed depends on the style alone (the unsigned product simply wraps), which makes random
    // patterns identical from frame to frame.
    const Frame frame { p, from,      to,         clamp01(t), background,
                        r, r.width(), r.height(), e,          quint32(style) * 2654435761u };
    painters[int(e.family)](frame);
}

} // namespace Transitions
