#pragma once

#include "components/swiperecognizer.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

// The main screen's photo strip without its view: the list of the photo folder, the order
// of the automatic advance (random, never the same picture twice in a row, the transitions
// in turn), the swipes' moves and the background decoding of the next picture. It tells
// the view what to show through its signals; the view never picks.
class PhotoStrip : public QObject
{
    Q_OBJECT
public:
    // Which captions a text is for: the strip's own, or the enlarged view's as well.
    enum class Captions { Strip, StripAndEnlarged };
    Q_ENUM(Captions)

    explicit PhotoStrip(QObject *parent = nullptr);
    ~PhotoStrip() override;

    // The folder the list is read from; rebuild() reads it.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // Reads the folder's pictures afresh (a folder that cannot be listed gives none); the
    // swipes start over.
    void rebuild();
    const QStringList &list() const { return m_list; }
    // Hands over a list read elsewhere; the swipes start over.
    void setList(const QStringList &list);

    // The picture shown last (-1: none yet, the swipes start from the ends).
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // The automatic advance's last pick, which the next pick avoids.
    int lastRandomIndex() const { return m_lastRandomIndex; }
    void setLastRandomIndex(int index) { m_lastRandomIndex = index; }
    // Counts the advance's transitions; the next picture's transition follows from it.
    int transitionCounter() const { return m_transitionCounter; }
    void setTransitionCounter(int counter) { m_transitionCounter = counter; }
    // The state of a fresh start: first transition, no pick, no picture shown.
    void reset();

    // One tick of the automatic advance: picks a picture, then looks for the folder and
    // decodes the picture, at most bound in size, in the background; pictureReady() follows
    // once it is decoded. A list of fewer than two pictures is read afresh in the background
    // instead; while the last pick is still on its way the tick does nothing. It never waits
    // for the folder: past the reader's bound the caption asks for access meanwhile.
    void advance(const QSize &bound);
    // A swipe: the next (left, down) or previous (right, up) picture at once, with the
    // direction's slide.
    void swipe(SwipeRecognizer::Direction direction, const QSize &bound);
    // After the photo screen closed: the next picture at once, with its own transition.
    void showNext(const QSize &bound);
    // Drops a picture still being decoded: it is not shown.
    void stop();
    // True while the advance's picture is decoded in the background.
    bool isLoading() const { return m_loading; }

signals:
    // The advance has picked a picture and begun decoding it.
    void advanceStarted();
    // Show picture (from path) with the transition effect.
    void pictureReady(const QString &path, int effect, const QImage &picture);
    // The advance's picture was handed over; its interval starts again.
    void advanced();
    void captionChanged(const QString &text, PhotoStrip::Captions captions);

private:
    bool folderPresent() const;
    QString missingText(const QString &path, const QString &tail) const;
    // What the advance found in the background.
    struct Advance
    {
        QString folder;
        bool folderPresent = false;
        QImage picture;
        // The folder's pictures afresh, when the picture could not be decoded.
        QStringList relisted;
    };
    void deliverAdvanced(quint64 load, const QString &path, int effect, int lastPick,
                         const Advance &answer);
    // rebuild() without waiting: the list is replaced when the folder has answered.
    void rebuildInBackground();

    QString m_folder;
    // Full paths of the folder's pictures.
    QStringList m_list;
    int m_index = 0;
    int m_lastRandomIndex = 1;
    int m_transitionCounter = 0;
    // Each advance's decoding has a number; a stop makes the one in flight stale.
    quint64 m_load = 0;
    bool m_loading = false;
};
