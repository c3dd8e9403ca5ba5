#pragma once

#include <QPushButton>

// A touch button whose caption wraps onto more lines, or takes a smaller font, rather than
// being cut off (long section names, the main screen's buttons in large fonts on a small
// screen); the schedule's previous and next buttons carry an arrow, since with two groups
// both show the same name. The button keeps the font it is given; only the drawing shrinks.
class CaptionButton : public QPushButton
{
public:
    enum class Arrow { None, Back, Forward };
    CaptionButton(const QString &text, QWidget *parent, Arrow arrow = Arrow::None);

    // The font the caption is drawn in: the button's own where the caption fits.
    QFont captionFont() const;
    // Where the caption is drawn.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int arrowSize() const;
    Arrow m_arrow;
};
