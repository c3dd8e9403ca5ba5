// The video screen's four players: made at each opening (or none for an empty list),
// loaded with their tiles' files, shown, hidden or marked as unplayable, and destroyed at
// closing; and how far their first pictures are for the loading screen.
#include "Unit6.h"

#include "components/videoplayer.h"
#include "model/videolist.h"
#include "videocontrols.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

using VideoControls::oneLine;

VideoPlayer *TForm6::player(int k) const
{
    return k >= 1 && k <= TileCount ? m_players[k] : nullptr;
}

void TForm6::createPlayers()
{
    const bool empty = VideoList.isEmpty();
    EmptyList->setVisible(empty);
    for (int k = 1; k <= TileCount; ++k) {
        const QRect bounds = VideoLayout::tileBounds(k, size());
        VideoTileControls { Play[k], Pause[k], FullScreen[k], Filename[k], Unplayable[k] }.place(
            bounds, k);
        m_unplayable[k] = false;
        m_previewStopped[k] = false;
        Play[k]->setVisible(!empty);
        Filename[k]->setVisible(!empty);
        Filename[k]->clear();
        if (empty)
            continue;
        makePlayer(k, bounds);
        loadTile(k, false);
    }
}

VideoPlayer *TForm6::makePlayer(int k, const QRect &bounds)
{
    auto *p = new VideoPlayer(this);
    p->setObjectName(QStringLiteral("VLCPlugin") + QString::number(k));
    p->setGeometry(bounds);
    p->hide();
    if (k == 1)
        p->setAutoPlay(false);
    connect(p, &VideoPlayer::failed, this, [this, k] { markUnplayable(k, true); });
    connect(p, &VideoPlayer::stateChanged, this, [this, p] {
        if (p->isPlaying())
            m_failedInRow = 0;
    });
    m_players[k] = p;
    return p;
}

void TForm6::destroyPlayers()
{
    // Each player's libVLC objects are released on a thread of their own: a film on a share
    // that stopped answering does not hold the closing.
    for (int k = 1; k <= TileCount; ++k) {
        delete m_players[k];
        m_players[k] = nullptr;
        m_previewStopped[k] = false;
    }
}

void TForm6::loadTile(int k, bool switching)
{
    VideoPlayer *p = m_players[k];
    const QString path = VideoList.value(TileFileIndex[k]);
    Filename[k]->setText(oneLine(VideoDisplayName(path)));
    markUnplayable(k, false);
    if (!p)
        return;
    if (switching) {
        // Another file, another player: stopping this one would wait for its file, which on a
        // share that stopped answering is as long as it hangs.
        const QRect bounds = p->geometry();
        delete p;
        p = makePlayer(k, bounds);
    }
    // A folder named like a video would play the folder's contents.
    if (isFolder(TileFileIndex[k])) {
        markUnplayable(k, true);
        return;
    }
    p->addTarget(path);
    p->setVolume(0);
    // A muted first picture until the visitor starts the tile.
    p->preview();
}

void TForm6::markUnplayable(int k, bool unplayable)
{
    m_unplayable[k] = unplayable;
    if (unplayable) {
        Unplayable[k]->setGeometry(m_players[k] ? m_players[k]->geometry()
                                                : VideoLayout::tileBounds(k, size()));
        Unplayable[k]->setVisible(!Panel2->isVisible() && (!m_fullScreen || k == ActiveTile));
        Unplayable[k]->raise();
        if (m_players[k])
            m_players[k]->hide();
    } else {
        Unplayable[k]->hide();
    }
}

void TForm6::showPlayer(int k, bool shown)
{
    VideoPlayer *p = m_players[k];
    if (!p)
        return;
    if (m_unplayable[k]) {
        p->hide();
        Unplayable[k]->setGeometry(p->geometry());
        Unplayable[k]->setVisible(shown);
        return;
    }
    Unplayable[k]->hide();
    p->setVisible(shown);
}

void TForm6::stopHiddenPreviews(int shown)
{
    // A paused output draws its picture again several times a second, hidden or not: under
    // a film in full screen the three held first pictures of 1080p films cost a seventh of
    // the process. Their players are let go (replaced, not stopped: stopping waits for the
    // file) and the pictures made again on the way back.
    for (int k = 1; k <= TileCount; ++k) {
        VideoPlayer *p = m_players[k];
        if (k != shown && p && !m_unplayable[k] && p->isShowingPreview()) {
            const QRect bounds = p->geometry();
            delete p;
            makePlayer(k, bounds);
            m_previewStopped[k] = true;
        }
    }
}

void TForm6::restartStoppedPreviews()
{
    for (int k = 1; k <= TileCount; ++k) {
        if (m_previewStopped[k] && m_players[k])
            loadTile(k, false);
        m_previewStopped[k] = false;
    }
}

void TForm6::showPlayers(bool shown)
{
    for (int k = 1; k <= TileCount; ++k)
        showPlayer(k, shown);
}

bool TForm6::previewsReady() const
{
    for (int k = 1; k <= TileCount; ++k) {
        if (m_players[k] && !m_unplayable[k] && m_players[k]->previewPending())
            return false;
    }
    return true;
}

void TForm6::updateLoadingProgress()
{
    // Half the bar is the minimum showing time, half the tiles whose first picture is ready.
    int ready = 0;
    for (int k = 1; k <= TileCount; ++k) {
        if (!m_players[k] || m_unplayable[k] || !m_players[k]->previewPending())
            ++ready;
    }
    const int timePart = qMin(LoadingTicks, MinimumLoadingTicks) * 50 / MinimumLoadingTicks;
    const int tilesPart = LoadDone ? ready * 50 / TileCount : 0;
    Panel2->ProgressBar1->setValue(timePart + tilesPart);
}
