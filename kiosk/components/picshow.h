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

// Picture decoding for the photo strip and the photo viewer. Pictures are turned upright
// by their EXIF orientation, and decoded straight at the size they are shown at: the JPEG
// decoder then works at a reduced scale instead of decoding the full picture and shrinking it.
namespace Pictures {

// The picture at most bound in size, proportions kept, never enlarged. Null when the file
// cannot be decoded.
QImage decodeWithin(const QString &path, const QSize &bound);
// The picture stretched to exactly size (proportions not kept). Null when it cannot be decoded.
QImage decodeStretched(const QString &path, const QSize &size);
// decodeStretched for many files, on all cores; the results in the order of paths. Decoded
// pictures are kept (up to tileCacheLimit() bytes, least recently used dropped first), so a
// page shown again, or the next opening of the photo screen, does not decode them again; a
// file changed on disk is decoded afresh. Pictures to decode stop a running prefetch.
QList<QImage> decodeStretchedAll(const QStringList &paths, const QSize &size);
qint64 tileCacheLimit();
void setTileCacheLimit(qint64 bytes);
// Empties the kept pictures; a running prefetch is stopped and what it still delivers is
// dropped.
void clearTileCache();

// Decodes, on a background thread, the pictures of paths at size that are not kept yet, and
// keeps them as decodeStretchedAll would, so that showing them later finds them at once.
// Never waits for the background work: a request replaces one that is still queued or
// running (what that one has decoded so far is still kept). The kept pictures are handed over
// on the user-interface thread; call it from there, with the application object alive.
void prefetchStretched(const QStringList &paths, const QSize &size);
// True from a prefetch request until its pictures are kept (or it was stopped).
bool isPrefetching();
// Stops the prefetch: the queued request is dropped, the running one ends after its
// current file.
void cancelPrefetch();
// True when the picture of path at size is kept and still the file's.
bool isTileKept(const QString &path, const QSize &size);

} // namespace Pictures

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

    static constexpr int StyleCount = 176;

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
