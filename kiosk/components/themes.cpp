/*
 * Gives the application its look: a fixed table of colour rows, a style for touch-friendly
 * buttons, and the functions that select and query a theme. apply() looks up the row, puts the
 * style in place if needed, expands the row's eight colours into a full palette and remembers the
 * name. The style holds no colours of its own and reads them from the palette at drawing time. The
 * colour queries without a name depend on the name apply() stored, and fall back to the
 * application's palette before that. The contrast helpers work on colours alone and need no theme.
 */
#include "components/themes.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>
#include <memory>

namespace {

// One row per theme; every other palette role is derived from these colours. Foreground
// and background pairs keep a contrast ratio of at least 4.5:1.
struct Theme
{
    // Also the lookup key: after a row is renamed, apply() returns false for the old name.
    const char *name;
    // The table fills these members by position, and as they share one type, swapping two of them
    // compiles and silently swaps colours. The values carry no alpha byte; QColor's QRgb
    // constructor ignores alpha, so they still come out opaque.
    QRgb window;
    QRgb windowText;
    QRgb base;
    QRgb text;
    QRgb button;
    QRgb buttonText;
    QRgb highlight;
    QRgb highlightedText;
};

// Window, window text, base, text, button, button text, highlight, highlighted text.
// clang-format off
constexpr Theme AllThemes[] = {
    { "Windows", 0xf0f0f0, 0x000000, 0xffffff, 0x000000, 0xe1e1e1, 0x000000, 0x0067c0, 0xffffff },
    { "Amakrits", 0x2b2926, 0xece3d3, 0x211f1c, 0xece3d3, 0x3d3a35, 0xf3ead9, 0xa45a22, 0xffffff },
    { "Amethyst Kamri", 0xebe6f2, 0x2a1b3d, 0xffffff, 0x2a1b3d, 0xd9cde9, 0x2a1b3d, 0x7b4bab, 0xffffff },
    { "Aqua Graphite", 0x393c41, 0xe6e9ec, 0x2c2f33, 0xe6e9ec, 0x4a4e55, 0xf2f5f7, 0x13799a, 0xffffff },
    { "Aqua Light Slate", 0xdde4e9, 0x1c2a33, 0xf7fafb, 0x1c2a33, 0xc6d3dc, 0x1c2a33, 0x137c99, 0xffffff },
    { "Auric", 0x2e2a23, 0xf0dfa8, 0x24211b, 0xf0dfa8, 0x403a2f, 0xf5e6b8, 0xc9a227, 0x1a1608 },
    { "Carbon", 0x1d1e20, 0xdcdcdc, 0x141516, 0xdcdcdc, 0x2e3033, 0xe8e8e8, 0x3a78b0, 0xffffff },
    { "Charcoal Dark Slate", 0x2f343a, 0xe4e8ec, 0x262a2f, 0xe4e8ec, 0x3d444c, 0xeef1f4, 0x56799c, 0xffffff },
    { "Cobalt XEMedia", 0x1b2a44, 0xe3eaf5, 0x14203a, 0xe3eaf5, 0x283c5e, 0xeef3fb, 0x2f6fd0, 0xffffff },
    { "Cyan Dusk", 0x25313b, 0xd8f1f6, 0x1d272f, 0xd8f1f6, 0x32424f, 0xe4f7fa, 0x22b8d1, 0x08191e },
    { "Cyan Night", 0x12191f, 0xcdeef3, 0x0c1216, 0xcdeef3, 0x1d2931, 0xd9f3f7, 0x00a8c3, 0x03141a },
    { "Emerald Light Slate", 0xdde3e6, 0x1c2b29, 0xf7f9fa, 0x1c2b29, 0xc8d3d6, 0x1c2b29, 0x167a4e, 0xffffff },
    { "Glossy", 0x1b1b1d, 0xf0f0f0, 0x121214, 0xf0f0f0, 0x34353a, 0xffffff, 0x2a6fc0, 0xffffff },
    { "Golden Graphite", 0x3a3a3b, 0xf2e3b3, 0x2e2e2f, 0xf2e3b3, 0x4b4b4d, 0xf6e9c2, 0xd4a73a, 0x1c1a14 },
    { "Iceberg Classico", 0xe8f1f7, 0x15324a, 0xffffff, 0x15324a, 0xd0e3ef, 0x15324a, 0x2a72a8, 0xffffff },
    { "Lavender Classico", 0xede9f5, 0x2d2542, 0xffffff, 0x2d2542, 0xdad1ea, 0x2d2542, 0x6e52a3, 0xffffff },
    { "Light", 0xf3f4f6, 0x1b1d21, 0xffffff, 0x1b1d21, 0xdde2e8, 0x1b1d21, 0x2563d9, 0xffffff },
    { "Luna", 0xece9d8, 0x000000, 0xffffff, 0x000000, 0xf4f2e8, 0x000000, 0x316ac5, 0xffffff },
    { "Metropolis UI Black", 0x000000, 0xffffff, 0x0d0d0d, 0xffffff, 0x1f1f1f, 0xffffff, 0x1477b0, 0xffffff },
    { "Metropolis UI Blue", 0x123a63, 0xffffff, 0x0d2c4c, 0xffffff, 0x1c4f82, 0xffffff, 0x5ab4f5, 0x06182a },
    { "Metropolis UI Dark", 0x262626, 0xf0f0f0, 0x1c1c1c, 0xf0f0f0, 0x383838, 0xffffff, 0x1677b8, 0xffffff },
    { "Metropolis UI Green", 0x0f3f1f, 0xffffff, 0x0a3017, 0xffffff, 0x19592d, 0xffffff, 0x5cc46a, 0x07200d },
    { "Obsidian", 0x111116, 0xe0e0e8, 0x0a0a0e, 0xe0e0e8, 0x24242c, 0xececf2, 0x6456c8, 0xffffff },
    { "Ruby Graphite", 0x35363a, 0xf0e6e8, 0x2a2b2e, 0xf0e6e8, 0x46474c, 0xf6eef0, 0xb0182e, 0xffffff },
    { "Sapphire Kamri", 0xe4eaf4, 0x102448, 0xffffff, 0x102448, 0xcdd8ec, 0x102448, 0x1f4fa8, 0xffffff },
    { "Silver", 0xd9dce0, 0x1a1a1a, 0xf5f6f7, 0x1a1a1a, 0xc4c8ce, 0x1a1a1a, 0x476a9e, 0xffffff },
    { "Slate Classico", 0xd4dbe2, 0x1f2a36, 0xf3f5f7, 0x1f2a36, 0xbdc8d3, 0x1f2a36, 0x48637f, 0xffffff },
    { "Smokey Quartz Kamri", 0xe3dfda, 0x2e2823, 0xfaf8f6, 0x2e2823, 0xcfc8bf, 0x2e2823, 0x74604c, 0xffffff },
    { "TabletDark", 0x1c1f24, 0xf2f4f7, 0x14171b, 0xf2f4f7, 0x353c47, 0xffffff, 0x1f6fd1, 0xffffff },
    { "Turquoise Gray", 0x43484c, 0xeef4f4, 0x363a3d, 0xeef4f4, 0x535a5f, 0xf4f9f9, 0x0f7f77, 0xffffff },
};
// clang-format on

// Touch screens: large rounded flat buttons, a pressed state that cannot be missed and no
// dotted focus frame. Drawn by a style rather than a style sheet: a style sheet that is set
// again on a theme change throws away the fonts the windows gave their buttons. Colours come
// from the palette, so switching the palette is all a theme change needs.
class TouchStyle : public QProxyStyle
{
public:
    // The proxy style takes ownership of the Fusion style and passes it whatever is not overridden
    // below.
    TouchStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        switch (element) {
        // Drawing nothing here is what removes the focus frame.
        case PE_FrameFocusRect:
            return;
        case PE_PanelButtonCommand:
        case PE_PanelButtonTool:
        case PE_PanelButtonBevel:
            drawButtonPanel(option, painter);
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // A pressed panel is filled with the highlight colour, against which the normal button
        // text may be unreadable: "Windows" would show black on 0x0067c0 instead of white.
        if ((element == CE_PushButtonLabel || element == CE_ToolButtonLabel) && isPressed(option)) {
            // The label of a pressed button is drawn in the highlighted text colour.
            std::unique_ptr<QStyleOption> copy;
            if (auto *b = qstyleoption_cast<const QStyleOptionButton *>(option))
                copy = std::make_unique<QStyleOptionButton>(*b);
            else if (auto *t = qstyleoption_cast<const QStyleOptionToolButton *>(option))
                copy = std::make_unique<QStyleOptionToolButton>(*t);
            if (copy) {
                // The option passed in is const, so the colour is changed in the copy. Styles draw
                // button labels with the ButtonText role, so replacing that role is enough to
                // recolour the text.
                copy->palette.setColor(QPalette::ButtonText,
                                       option->palette.color(QPalette::HighlightedText));
                QProxyStyle::drawControl(element, copy.get(), painter, widget);
                return;
            }
        }
        // Also the way out for a label whose option is neither of the two button types; it keeps
        // its normal colour.
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Zero switches off the underlined shortcut letters and the icons on dialog buttons.
        if (hint == SH_UnderlineShortcut || hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    // State_Sunken is set while a button is held down, State_On while a checkable one is checked,
    // so a toggle keeps the pressed look after the finger is lifted. The panel and the label both
    // ask here, which keeps fill and text colour in step.
    static bool isPressed(const QStyleOption *option)
    {
        return option->state & (State_Sunken | State_On);
    }

    static void drawButtonPanel(const QStyleOption *option, QPainter *painter)
    {
        const QPalette &pal = option->palette;
        const bool pressed = isPressed(option);
        const QColor fill = pressed ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button);
        const QColor border = pressed ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
        // The painter belongs to the caller, so pen, brush and render hint must be put back
        // afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(border, 1));
        painter->setBrush(fill);
        // The inset of half a pixel centres the one-pixel pen on whole pixels and keeps it inside
        // the rectangle: a width of 100 is outlined from 0.5 to 99.5, covering 0 to 100.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter->restore();
    }
};

// Exact, case-sensitive search. The result points into the static table, so it stays valid and
// must not be deleted; null means there is no such theme.
const Theme *findTheme(const QString &name)
{
    for (const Theme &theme : AllThemes) {
        if (name == QLatin1String(theme.name))
            return &theme;
    }
    return nullptr;
}

// Moves each channel from one colour towards the other: amount 0 gives from, 1 gives to. Taking
// 0xe1 (225) a quarter of the way to white gives 225 + 30 * 0.25 = 232.5, rounded to 233. The
// result is opaque.
QColor mix(const QColor &from, const QColor &to, qreal amount)
{
    const auto channel = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

QPalette paletteFor(const Theme &theme)
{
    const QColor window(theme.window);
    const QColor windowText(theme.windowText);
    const QColor base(theme.base);
    const QColor text(theme.text);
    const QColor button(theme.button);
    const QColor buttonText(theme.buttonText);
    const QColor highlight(theme.highlight);
    const QColor highlightedText(theme.highlightedText);
    // Lightness is the mean of the largest and smallest channel. For 0x393c41 that is (65 + 57) /
    // 2 = 61 of 255, about 0.24, so the theme counts as dark.
    const bool dark = window.lightnessF() < 0.5;

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, windowText);
    palette.setColor(QPalette::Base, base);
    // Mixing towards the text darkens the alternate rows of a light theme and lightens those of a
    // dark one, so one rule serves both: 0xffffff with black text becomes 0xf2f2f2.
    palette.setColor(QPalette::AlternateBase, mix(base, text, 0.05));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, mix(text, base, 0.45));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, buttonText);
    palette.setColor(QPalette::BrightText, dark ? QColor(0xff, 0x6b, 0x6b) : QColor(0xc0, 0, 0));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    // Fusion draws bevels and frames from these; a frame sits between button and its text.
    palette.setColor(QPalette::Light, mix(button, Qt::white, 0.25));
    palette.setColor(QPalette::Midlight, mix(button, Qt::white, 0.12));
    palette.setColor(QPalette::Mid, mix(button, buttonText, 0.25));
    palette.setColor(QPalette::Dark, mix(button, Qt::black, 0.35));
    palette.setColor(QPalette::Shadow, mix(button, Qt::black, 0.6));
    // On a dark window the highlight colour itself may be too dim for text, so it is lightened.
    // For "Carbon", 0x3a78b0 becomes (147, 181, 212).
    const QColor link = dark ? mix(highlight, Qt::white, 0.45) : highlight;
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::LinkVisited, mix(link, windowText, 0.3));

    // setColor() without a group writes the active, inactive and disabled groups alike, so these
    // overrides must come after the calls above or they would be overwritten. Each colour fades
    // towards the background it is drawn on.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, mix(windowText, window, 0.55));
    palette.setColor(QPalette::Disabled, QPalette::Text, mix(text, base, 0.55));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, mix(buttonText, button, 0.55));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, mix(highlight, window, 0.5));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText,
                     mix(highlightedText, window, 0.4));
    return palette;
}

// Name of the theme last applied, empty until apply() first succeeds. It is returned by reference
// so that apply() can assign to it; there is no lock around it.
QString &currentName()
{
    static QString name;
    return name;
}

} // namespace

namespace Themes {

// The names come in table order, not sorted.
QStringList names()
{
    QStringList result;
    for (const Theme &theme : AllThemes)
        result.append(QString::fromLatin1(theme.name));
    return result;
}

bool exists(const QString &name)
{
    return findTheme(name) != nullptr;
}

bool apply(const QString &name)
{
    // Style, palette and style sheet belong to QApplication; a console application has none.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    // Looked up before anything is changed, so an unknown name leaves style, palette and current
    // name as they were.
    const Theme *theme = findTheme(name);
    if (!theme)
        return false;

    // Replacing the style repolishes every widget, so do it only when ours is not already in
    // place. QApplication owns the style and deletes it when another replaces it.
    static QPointer<QStyle> style;
    // The guarded pointer turns null when the style is deleted, so a replaced style is never
    // compared through a dangling pointer and a new one is created.
    if (!style || QApplication::style() != style) {
        style = new TouchStyle;
        QApplication::setStyle(style);
    }
    // Set after the style, because changing the application style can reset the palette.
    QApplication::setPalette(paletteFor(*theme));
    currentName() = name;
    return true;
}

QString current()
{
    return currentName();
}

QColor windowColor()
{
    // Read from the theme table rather than the live palette, so a palette set elsewhere does not
    // show here once a theme has been applied.
    if (const Theme *theme = findTheme(currentName()))
        return QColor(theme->window);
    // Without a GUI application there is no palette to ask, and the result is an invalid QColor.
    return qGuiApp ? QGuiApplication::palette().color(QPalette::Window) : QColor();
}

QColor windowTextColor()
{
    if (const Theme *theme = findTheme(currentName()))
        return QColor(theme->windowText);
    return qGuiApp ? QGuiApplication::palette().color(QPalette::WindowText) : QColor();
}

// Answers for a theme without applying it and needs no application object. An unknown name gives
// an invalid QColor, which callers can test with isValid().
QColor windowColor(const QString &name)
{
    const Theme *theme = findTheme(name);
    return theme ? QColor(theme->window) : QColor();
}

QColor windowTextColor(const QString &name)
{
    const Theme *theme = findTheme(name);
    return theme ? QColor(theme->windowText) : QColor();
}

// Contrast ratio as WCAG defines it, from 1 for equal colours to 21 for black on white: (1 + 0.05)
// / (0 + 0.05). The order of the arguments does not matter, and alpha is ignored.
qreal contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Undoes the sRGB gamma curve, since the weights below apply to linear light.
        const auto channel = [](qreal v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Picks white or near-black, whichever stands out more; a tie goes to white. On 0x808080 white
// reaches about 3.9 and the dark colour about 4.4, so the dark one is returned.
QColor contrastingColor(const QColor &background)
{
    const QColor light(Qt::white);
    const QColor dark(0x1a, 0x1a, 0x1a);
    return contrastRatio(light, background) >= contrastRatio(dark, background) ? light : dark;
}

} // namespace Themes
