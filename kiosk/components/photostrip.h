#pragma once

#include "components/swiperecognizer.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// The main screen's photo strip without its view: the list of the photo folder, the order
// of the automatic advance (random, never the same picture twice in a row, the transitions
// in turn), the swipes' moves and the background decoding of the pictures. It tells the view
// what to show through its signals; the view never picks.
class PhotoStrip : public QObject
{
    Q_OBJECT
public:
    // Which captions a text is for: the strip's own, or the enlarged view's as well.
    enum class Captions { Strip, StripAndEnlarged };
    Q_ENUM(Captions)

    explicit PhotoStrip(QObject *parent = nullptr);
    ~PhotoStrip() override;

    // The folder the list is read from.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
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

    // Every move below picks its picture at once, then looks for the folder and decodes the
    // picture, at most bound in size, in the background; pictureReady() follows once it is
    // decoded, and the strip keeps its picture meanwhile. None waits for the folder: past the
    // reader's bound the caption asks for access, and a picture that comes later is still
    // shown unless another move came first. A picture that cannot be decoded has the list
    // read afresh (nothing shown, nothing said).

    // One tick of the automatic advance. A list of fewer than two pictures is read afresh in
    // the background instead; while the last move is still on its way the tick does nothing.
    void advance(const QSize &bound);
    // A swipe: the next (left, down) or previous (right, up) picture, with the direction's
    // slide. It drops a move still on its way.
    void swipe(SwipeRecognizer::Direction direction, const QSize &bound);
    // After the photo screen closed: the next picture, with its own transition. It drops a
    // move still on its way.
    void showNext(const QSize &bound);
    // Drops a picture still being decoded: it is not shown.
    void stop();
    // True while a move's picture is on its way.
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
    // What a move shows, and says when its picture does not come.
    struct Move
    {
        enum class Kind { Advance, Swipe, AfterViewer };
        Kind kind = Kind::Advance;
        QString path;
        int effect = 0;
        QString shown;
        Captions shownCaptions = Captions::Strip;
        QString missing;
        Captions missingCaptions = Captions::Strip;
        // The advance's pick before this one, back in force when the folder is missing.
        int lastPick = 1;
    };
    // What the background found.
    struct Answer
    {
        QString folder;
        bool folderPresent = false;
        QImage picture;
        // The folder's pictures afresh, when the picture could not be decoded.
        QStringList relisted;
    };
    QString missingText(const QString &path, const QString &tail) const;
    void load(const Move &move, const QSize &bound);
    void deliver(quint64 load, const Move &move, const Answer &answer);
    // The list read without waiting: it is replaced when the folder has answered.
    void rebuildInBackground();

    QString m_folder;
    // Full paths of the folder's pictures.
    QStringList m_list;
    int m_index = 0;
    int m_lastRandomIndex = 1;
    int m_transitionCounter = 0;
    // Each move's decoding has a number; a later move or a stop makes the one in flight
    // stale. The decoder's thread reads the latest number to skip work nobody waits for.
    quint64 m_load = 0;
    std::shared_ptr<std::atomic<quint64>> m_latest;
    bool m_loading = false;
};
