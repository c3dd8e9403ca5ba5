// Transitions that blend: fades, dissolves, pixelation, zoom with fade and spin.
#include "components/transitions_p.h"

#include <cmath>

namespace Transitions::Detail {

// With e.a 0 the new picture fades in over the old one; any other value fades the old one out to
// the background colour and then the new one in.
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
        // Opacity falls from 1 to 0 at t = 0.5 and climbs back: at t = 0.25 the old picture is
        // half visible, at 0.75 the new one.
        p.setOpacity(t < 0.5 ? 1 - 2 * t : 2 * t - 1);
        p.drawImage(0, 0, t < 0.5 ? from : to);
        p.setOpacity(1);
    }
}

void paintDissolve(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const int block = e.a;
    const int gw = qMax(1, int(std::ceil(W / block)));
    const int gh = qMax(1, int(std::ceil(H / block)));
    // The seed gives the same thresholds in every frame, so a cell once switched to the new
    // picture stays switched as t grows.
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

void paintPixelate(const Frame &frame)
{
    [[maybe_unused]] const auto &[p, from, to, t, background, r, W, H, e, seed] = frame;
    const bool second = t >= 0.5;
    // Blocks grow to 32 pixels at t = 0.5, where the pictures change over, then shrink again: t =
    // 0.25 and 0.75 both give 16.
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
    // Grows from half size to full: at t = 0.5 it is at three quarters, with half opacity.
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
    // The origin goes to the centre first, so the turn and the scaling happen around it; at t =
    // 0.5 the picture is half size and still turned by 90 degrees.
    p.translate(r.center());
    p.rotate((1 - t) * 180);
    p.scale(t, t);
    p.drawImage(QPointF(-W / 2, -H / 2), to);
    p.restore();
}

} // namespace Transitions::Detail
