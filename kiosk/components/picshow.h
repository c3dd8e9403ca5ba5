#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "components/pictures.h"
#include "components/transitions.h"

// A picture view with numbered animated transitions. A new picture is loaded first and
// then shown with the selected transition: each frame of transitionStep() per cent,
// frameDelay() ms apart. The frames are painted from snapshots of the old and the new
// picture, on the user-interface thread.
class PicShow : public QWidget
{
    Q_OBJECT
public:
    // Where the picture sits in the view.
    enum class Placement {
        TopLeft, // at its own pixel size from the top left corner
        Fit, // scaled up or down to the largest size that fits, centred
        Shrink, // centred; scaled down to fit only when larger than the view
    };

    static constexpr int StyleCount = Transitions::Count;

    explicit PicShow(QWidget *parent = nullptr);
    ~PicShow() override;

    // The transition of the next execute(), 1 to StyleCount.
    void setStyle(int style);
    int style() const { return m_style; }
    // The name of a transition number; empty outside 1 .. StyleCount.
    static QString styleName(int style);

    void setTransitionStep(int percent);
    int transitionStep() const { return m_step; }
    void setFrameDelay(int milliseconds);
    int frameDelay() const { return m_delay; }

    void setPlacement(Placement placement);
    Placement placement() const { return m_placement; }
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const;

    // Decodes the picture to show next, at most bound in size (null bound: full size).
    // False, and nothing changes, when the file cannot be decoded.
    bool loadFromFile(const QString &path, const QSize &bound = QSize());
    // Sets the picture to show next.
    void setPicture(const QImage &picture);
    // The picture loaded last (shown, or to be shown by the next execute()).
    QImage picture() const { return m_picture; }
    // The picture on display (the target of a running transition).
    QImage shownPicture() const { return m_shown; }

    // Shows the loaded picture with the selected transition. A transition that is still
    // running is not interrupted: the request is not started and false is returned.
    bool execute();
    bool isBusy() const { return m_busy; }
    // Progress of the running transition, 0 to 100.
    int progress() const { return m_progress; }
    // One frame of the running transition; the frame timer calls it, tests may too.
    void advanceFrame();
    // Jumps to the end of a running transition.
    void finishTransition();
    // Shows nothing but the background.
    void clear();

    // One frame of style at progress (0 to 1) from one frame to the next (equal sizes).
    static QImage renderTransition(int style, const QImage &from, const QImage &to, qreal progress,
                                   const QColor &background = Qt::black);

signals:
    void doubleClicked();
    void transitionFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage frameOf(const QImage &picture) const;
    QRect pictureRect(const QSize &pictureSize) const;

    int m_style = 1;
    int m_step = 6;
    int m_delay = 40;
    Placement m_placement = Placement::TopLeft;
    QImage m_picture;
    QImage m_shown;
    // Snapshots of the running transition, at the view's size.
    QImage m_fromFrame;
    QImage m_toFrame;
    int m_transitionStyle = 1;
    // The shown picture scaled for the view, kept between paints.
    QPixmap m_shownCache;
    bool m_busy = false;
    int m_progress = 0;
    QBasicTimer m_timer;
};
