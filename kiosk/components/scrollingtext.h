#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QTextLayout>
#include <QWidget>

// A line of text that scrolls from right to left: it enters at the right edge, leaves at
// the left and starts again. The text is rendered once into a cached pixmap; each frame
// moves it by step() pixels and repaints only this widget's own rectangle.
class ScrollingText : public QWidget
{
    Q_OBJECT
public:
    explicit ScrollingText(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // A negative step counts as 0: the line stands still.
    void setStep(int pixelsPerFrame);
    int step() const { return m_step; }
    void setColors(const QColor &background, const QColor &foreground);
    QColor backgroundColor() const { return m_background; }
    QColor textColor() const { return m_foreground; }
    // Vertical offset of the text from the widget's top edge (may be negative).
    void setTextOffset(int pixels);
    int textOffset() const { return m_textOffset; }

    // Starts scrolling from the right edge again.
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // True while the frame timer runs: started, visible and something to move.
    bool isAnimating() const { return m_timer.isActive(); }

    // X position of the text's left edge in widget coordinates.
    int position() const { return m_position; }
    int textWidth() const { return m_textWidth; }
    // One frame of movement; the frame timer calls it, tests may call it directly.
    void advanceFrame();
    static constexpr int FrameIntervalMs = 16;

    // How often the text has been rendered into the cache; frames must not add to it.
    int renderCount() const { return m_renderCount; }
    // Tiles of the rendered text held in memory.
    int cachedTiles() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutText();
    void resetCache();
    void keepTilesInView();
    QPixmap renderTile(int index) const;
    void updateTimer();

    // The cache is cut into tiles so that no single pixmap outgrows what a paint device
    // or a texture can hold; a long line is tens of thousands of pixels wide. Only the
    // tiles in view are rendered; the others are null.
    static constexpr int TileWidth = 4096;

    QString m_text;
    QTextLayout m_layout;
    QList<QPixmap> m_cache;
    int m_firstKept = 0;
    int m_lastKept = -1;
    bool m_cacheValid = false;
    int m_cacheHeight = -1;
    qreal m_cacheRatio = 1.0;
    QColor m_background = Qt::black;
    QColor m_foreground = Qt::white;
    QBasicTimer m_timer;
    int m_step = 1;
    int m_textOffset = 0;
    int m_textWidth = 0;
    int m_position = 0;
    int m_renderCount = 0;
    bool m_running = false;
};
