/*
 * Shows a fixed 7 by 7 table of strings and tracks one selected cell below the header row. Mouse
 * and key presses both end in select, which stores the cell through setSelectedCell and then emits
 * cellSelected; owners calling setSelectedCell directly get no signal. Setters store their value
 * and request a repaint, and paintEvent draws the whole table from that state. Hit testing and
 * painting share cellRect, so they cannot drift apart.
 */
#include "components/daygrid.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The gradient runs from the colour towards black, gently.
QLinearGradient gradient(const QRect &r, const QColor &start, qreal depth)
{
    // Depth is the share of brightness lost at the bottom: with 0.18, a channel of 200 ends at
    // 164.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, start);
    const QColor end = QColor::fromRgbF(start.redF() * (1 - depth), start.greenF() * (1 - depth),
                                        start.blueF() * (1 - depth));
    g.setColorAt(1, end);
    return g;
}

} // namespace

DayGrid::DayGrid(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent must cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The list holds Rows * Columns entries from here on; paintEvent indexes it without checking.
    for (int i = 0; i < Rows * Columns; ++i)
        m_texts.append(QString());
}

void DayGrid::setCellSize(int width, int height)
{
    m_columnWidth = qMax(1, width);
    m_rowHeight = qMax(1, height);
    update();
}

QRect DayGrid::cellRect(int row, int column) const
{
    // Cells repeat every width plus LineWidth: at width 100, column 2 starts at x = 208. No line
    // precedes the first row or column.
    return QRect(column * (m_columnWidth + LineWidth), row * (m_rowHeight + LineWidth),
                 m_columnWidth, m_rowHeight);
}

QPoint DayGrid::cellAt(const QPoint &pos) const
{
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            // A line counts with the cell to its left or above, so a touch on it still hits: at
            // width 100, x = 102 gives column 0 and x = 104 column 1.
            if (cellRect(r, c).adjusted(0, 0, LineWidth, LineWidth).contains(pos))
                return QPoint(c, r);
        }
    }
    return QPoint(-1, -1);
}

void DayGrid::setTexts(const QStringList &texts)
{
    // Missing entries become empty and surplus ones are dropped, which keeps the list at its fixed
    // length.
    for (int i = 0; i < Rows * Columns; ++i)
        m_texts[i] = i < texts.size() ? texts.at(i) : QString();
    update();
}

QString DayGrid::text(int row, int column) const
{
    if (row < 0 || row >= Rows || column < 0 || column >= Columns)
        return QString();
    return m_texts.at(row * Columns + column);
}

void DayGrid::setHeaderColor(const QColor &color)
{
    m_headerColor = color;
    update();
}

void DayGrid::setFillProvider(std::function<std::optional<QColor>(int, int)> provider)
{
    // The provider runs during painting, once for each cell below the header, so it should be
    // quick. If its answers change later, the owner has to call update() for them to show.
    m_fill = std::move(provider);
    update();
}

void DayGrid::setSelectedCell(int row, int column)
{
    // Clamping starts at row 1, so the header can never be selected.
    m_row = qBound(1, row, Rows - 1);
    m_column = qBound(0, column, Columns - 1);
    update();
}

void DayGrid::select(int row, int column)
{
    setSelectedCell(row, column);
    emit cellSelected(m_row, m_column);
}

void DayGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint cell = cellAt(event->position().toPoint());
    // The header row is fixed.
    if (cell.y() >= 1)
        select(cell.y(), cell.x());
}

void DayGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        // Ignored keys travel on to the parent widget, so shortcuts there keep working.
        event->ignore();
        return;
    }
    int row = m_row;
    int column = m_column;
    switch (event->key()) {
    case Qt::Key_Left:
        --column;
        break;
    case Qt::Key_Right:
        ++column;
        break;
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    default:
        event->ignore();
        return;
    }
    // Checked before select, whose clamping would turn a step over the edge into another signal
    // for the same cell. Left in column 0 does nothing; it does not wrap to the row above.
    if (row >= 1 && row < Rows && column >= 0 && column < Columns)
        select(row, column);
}

void DayGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The lines are never drawn as such: they are this colour showing between the cells.
    painter.fillRect(rect(), QColor(0x2B, 0x36, 0x45));
    const QColor highlight = palette().color(QPalette::Highlight);
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            const QRect cell = cellRect(r, c);
            const QString text = m_texts.at(r * Columns + c);
            const bool selected = r == m_row && c == m_column;
            QColor textColor = Qt::black;
            if (r == 0) {
                painter.fillRect(cell, gradient(cell, m_headerColor, 0.18));
            } else if (selected) {
                painter.fillRect(cell, gradient(cell, highlight.lighter(125), 0.25));
                textColor = palette().color(QPalette::HighlightedText);
            } else {
                const QColor base = text.isEmpty() ? QColor(0xE4, 0xE8, 0xEE) : Qt::white;
                painter.fillRect(cell, gradient(cell, base, 0.10));
            }
            painter.setPen(textColor);
            const int flags = r == 0 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignTop);
            const QRect textRect = r == 0 ? cell : cell.adjusted(10, 6, -6, -6);
            painter.drawText(textRect, flags, text);

            if (r == 0 || !m_fill)
                continue;
            if (const std::optional<QColor> fill = m_fill(r, c)) {
                // This covers the selection's gradient too, so on a filled cell the selection
                // shows only in the text colour.
                painter.fillRect(cell, gradient(cell, fill->lighter(115), 0.20));
                painter.setPen(textColor);
                painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, text);
            }
        }
    }
}
