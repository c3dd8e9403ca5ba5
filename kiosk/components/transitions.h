#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;

// The picture view's numbered transitions: slides, pushes, wipes, blinds, shapes, fades,
// dissolves and the rest, 1 to Count. Each family has one painter; a number picks the
// family and its parameters (direction, count, order).
namespace Transitions {

constexpr int Count = 176;

// The name of a transition number; empty outside 1 .. Count.
QString name(int style);

// Paints one frame of style at progress t (0 to 1, clamped) from one picture to the next;
// both pictures have the painted area's size.
void paint(QPainter &p, int style, const QImage &from, const QImage &to, qreal t,
           const QColor &background);

} // namespace Transitions
