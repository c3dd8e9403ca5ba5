#pragma once

#include <QFrame>

// A panel that places its children left to right, top to bottom, in the order they were
// created. What does not fit lies below its edge: a finger moves it into view (kinetic
// scrolling), and a mark at the edge shows that there is more.
class FlowPanel : public QFrame
{
public:
    enum class Bevel { None, Raised };
    // border: room kept free inside the bevel; spacing: between neighbours.
    FlowPanel(QWidget *parent, Bevel bevel, int border, int spacing);

    void relayout();

    // How far the children are moved up; 0 .. maximumScroll().
    int scrollOffset() const { return m_offset; }
    int maximumScroll() const;
    void setScrollOffset(int offset);
    // The marks that more lies below or above; shown only while it does.
    QWidget *moreBelow() const { return m_moreBelow; }
    QWidget *moreAbove() const { return m_moreAbove; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeChildren();
    void placeMarks();

    int m_spacing = 0;
    int m_offset = 0;
    int m_contentHeight = 0;
    QWidget *m_moreBelow = nullptr;
    QWidget *m_moreAbove = nullptr;
};
