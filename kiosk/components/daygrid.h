#pragma once

#include <QColor>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// A grid of text cells with a fixed header row, separated by thick lines, one cell selected
// at a time (touch, click, arrow keys). Each cell is drawn the ordinary way (gradient, the
// selection, the text near its left edge) and then, when the owner gives it a fill colour,
// filled with that colour and its text centred.
class DayGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Columns = 7;
    static constexpr int Rows = 7;
    static constexpr int LineWidth = 4;

    explicit DayGrid(QWidget *parent = nullptr);

    void setCellSize(int width, int height);
    int columnWidth() const { return m_columnWidth; }
    int rowHeight() const { return m_rowHeight; }
    QRect cellRect(int row, int column) const;
    // The cell under a point, or (-1, -1).
    QPoint cellAt(const QPoint &pos) const; // x = column, y = row

    // texts[row * Columns + column]
    void setTexts(const QStringList &texts);
    QString text(int row, int column) const;

    void setHeaderColor(const QColor &color);
    // The fill over a cell's ordinary drawing, or nothing.
    void setFillProvider(std::function<std::optional<QColor>(int row, int column)> provider);

    // Selects without telling the owner (the owner sets it itself).
    void setSelectedCell(int row, int column);
    int selectedRow() const { return m_row; }
    int selectedColumn() const { return m_column; }

signals:
    // A visitor selected a cell (touch, click or arrow key).
    void cellSelected(int row, int column);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void select(int row, int column);

    int m_columnWidth = 100;
    int m_rowHeight = 60;
    QStringList m_texts;
    QColor m_headerColor = QColor(240, 251, 255);
    std::function<std::optional<QColor>(int, int)> m_fill;
    int m_row = 1;
    int m_column = 0;
};
