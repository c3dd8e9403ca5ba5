#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The named visual themes. Applying one restyles the whole program at once (Fusion style,
// a palette and a style sheet). The program itself reads only two colours of a theme.
namespace Themes {

// "Windows" first, then the 29 named themes in their fixed order.
QStringList names();
bool exists(const QString &name);

// Applies the theme to the running application; an unknown name changes nothing and
// returns false.
bool apply(const QString &name);
QString current();

// Colours of the active theme.
QColor windowColor();
QColor windowTextColor();

// Colours of a named theme without applying it; invalid colours for an unknown name.
QColor windowColor(const QString &name);
QColor windowTextColor(const QString &name);

// The contrast ratio of two colours by their relative luminance, 1 (the same) to 21 (black
// on white); body text wants 4.5, a glyph 3.
qreal contrastRatio(const QColor &a, const QColor &b);
// White or near-black, whichever stands out more against background: glyphs drawn over a
// theme's colours are readable in every theme.
QColor contrastingColor(const QColor &background);

} // namespace Themes
