/*
 * Painting happens in two steps: the style draws an empty button, then the arrow and the caption
 * go on top. captionRect works out the room left beside the arrow, captionFont fits the text to
 * that room, and paintEvent uses both, so the measured and the drawn area agree. Nothing is
 * cached; a new size, text or font counts at the next paint.
 */
#include "components/captionbutton.h"

#include "components/textfit.h"

#include <QPolygon>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

CaptionButton::CaptionButton(const QString &text, QWidget *parent, Arrow arrow)
    : QPushButton(text, parent), m_arrow(arrow)
{
    setFocusPolicy(Qt::NoFocus);
    // Inside a dialog a push button is auto-default, and Enter could press it.
    setAutoDefault(false);
}

int CaptionButton::arrowSize() const
{
    // A third of the height, at most 28: a button 60 high gets 20, and the triangle is twice that
    // tall.
    return m_arrow == Arrow::None ? 0 : qMin(height() / 3, 28);
}

QRect CaptionButton::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QRect area = style()
                     ->subElementRect(QStyle::SE_PushButtonContents, &option, this)
                     .adjusted(6, 2, -6, -2);
    // Both sides give way equally, so the caption stays centred on the button. With size 20 each
    // side loses 36: 8 before the arrow, 20 for it, 8 after.
    if (m_arrow != Arrow::None)
        area.adjust(arrowSize() + 16, 0, -(arrowSize() + 16), 0);
    return area;
}

QFont CaptionButton::captionFont() const
{
    return TextFit::fitted(text(), font(), captionRect().size(), TextFit::Wrap::Yes);
}

void CaptionButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Without its text the style draws only the button itself; the caption would otherwise appear
    // twice.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_PushButtonContents, &option, this)
                               .adjusted(6, 2, -6, -2);
    const bool pressed = option.state & (QStyle::State_Sunken | QStyle::State_On);
    const QPalette::ColorRole role = pressed ? QPalette::HighlightedText : QPalette::ButtonText;
    if (m_arrow != Arrow::None) {
        const int size = arrowSize();
        const int y = contents.center().y();
        const int x = m_arrow == Arrow::Back ? contents.left() + 8 : contents.right() - 8 - size;
        QPolygon triangle;
        if (m_arrow == Arrow::Back)
            triangle << QPoint(x, y) << QPoint(x + size, y - size) << QPoint(x + size, y + size);
        else
            triangle << QPoint(x + size, y) << QPoint(x, y - size) << QPoint(x, y + size);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, role));
        painter.drawPolygon(triangle);
    }
    painter.setFont(captionFont());
    style()->drawItemText(&painter, captionRect(), Qt::AlignCenter | Qt::TextWordWrap,
                          option.palette, isEnabled(), caption, role);
}
