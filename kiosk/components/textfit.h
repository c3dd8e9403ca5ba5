#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;

// Text that fits its place at every screen size and every font size the settings allow: a
// text keeps its font where it fits, wraps at word boundaries where its place has lines to
// spare, and otherwise is drawn in the largest smaller font that fits. Every screen fits its
// captions through here, so they all give way in the same manner.
namespace TextFit {

enum class Wrap { No, Yes };

// Below this the text would no longer be read from a step away; a text that does not fit
// even so is drawn at this size.
constexpr int MinimumPixelSize = 8;

// Whether text, drawn in font, stays inside area (on one line, or on as many lines as the
// height holds when wrap allows).
bool fits(const QString &text, const QFont &font, const QSize &area, Wrap wrap);

// font itself when the text fits, otherwise the same font in the largest pixel size that does.
QFont fitted(const QString &text, const QFont &font, const QSize &area, Wrap wrap);

// For a label whose place is fixed: its text inside its contents rectangle, from base down,
// wrapped where the label's height holds more than one line of base.
void fitLabel(QLabel *label, const QFont &base);

// Lines stacked one under the other in area, each on one line: the fonts, all shrunk by the
// same factor (so the lines keep their proportions), at which every line is as wide as area
// at most, the stack is as tall as area at most, and no line reaches into taken (a corner of
// the area that something else holds, in the area's coordinates). fonts as given when they fit.
QList<QFont> fittedColumn(const QStringList &lines, const QList<QFont> &fonts, const QSize &area,
                          const QRect &taken = QRect());

} // namespace TextFit
