#pragma once

#include "model/videolist.h"
#include "videocontrols.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;
class VideoPlayer;

// The video screen: the files of the video folder as four tiles, each a small player with its
// buttons and name; one tile at a time plays, in its tile or full screen with a control bar
// (previous, next, pause, volume). Pages of four files; closes itself after ten minutes
// without input.
class TForm6 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);
    ~TForm6() override;

    static constexpr int TileCount = 4;
    static constexpr quint32 IdleLimitSeconds = 600;
    static constexpr int MinimumLoadingTicks = 100;
    // The loading screen waits for the tiles' first pictures at most this long (ticks).
    static constexpr int MaximumLoadingTicks = 250;

    // Controls, named as the screen names them; tile controls are indexed by tile 1..4.
    std::array<QToolButton *, TileCount + 1> Play {};
    std::array<QToolButton *, TileCount + 1> Pause {};
    std::array<QToolButton *, TileCount + 1> FullScreen {};
    std::array<QLabel *, TileCount + 1> Filename {};
    // The mark over a tile whose file cannot be played.
    std::array<QLabel *, TileCount + 1> Unplayable {};
    QToolButton *SpeedButton1 = nullptr; // page back
    QToolButton *SpeedButton2 = nullptr; // page forward
    QToolButton *CloseForm = nullptr;
    // The full-screen bar and the loading screen own their controls (Panel1->Prev,
    // Panel2->ProgressBar1, ...).
    VideoBar *Panel1 = nullptr;
    VideoLoadingPanel *Panel2 = nullptr;
    QLabel *EmptyList = nullptr;
    QTimer *Timer1 = nullptr; // end-of-file watch
    QTimer *Timer2 = nullptr; // loading screen
    QTimer *Timer3 = nullptr; // idle close
    QTimer *Timer4 = nullptr; // hides the volume bar

    QStringList VideoList;
    std::array<int, TileCount + 1> TileFileIndex {};
    int ActiveTile = 0;
    int VolumeLevel = 2;
    int LoadingTicks = 0;
    int LoadDone = 0;

    // Player k (1..4); null while the window is closed or the list is empty.
    VideoPlayer *player(int k) const;
    // True while the folder's listing is on its way (the reader has not answered yet).
    bool isListing() const { return m_listing; }

    // Handlers.
    void PlayClick(int k);
    void PauseClick(int k);
    void FullScreenClick(int k);
    void FullPlayClick();
    void FullPauseClick();
    void Minimize1Click();
    void NextClick();
    void PrevClick();
    void VolumeMinusClick();
    void VolumePlusClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void CloseFormClick();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    // The folder is listed through the reader; the answer comes back on this thread.
    enum class ListingFor { Opening, PageBack, PageForward };
    void listFolder(ListingFor purpose);
    void openingListed(const std::optional<VideoFolderContents> &contents);
    void pageListed(const std::optional<VideoFolderContents> &contents, bool forward);
    void setList(const VideoFolderContents &contents);
    bool isFolder(int index) const;
    void switchTile(int k, int index);
    bool isPlayableStep(int k, int index);
    bool watchAdvance(int k);
    void turnPage(bool forward);
    void updateVolumeText();
    void changeVolume(int step);

    // The four players (Unit6players.cpp).
    void createPlayers();
    void destroyPlayers();
    VideoPlayer *makePlayer(int k, const QRect &bounds);
    void loadTile(int k, bool switching);
    void showPlayers(bool shown);
    void stopHiddenPreviews(int shown);
    void restartStoppedPreviews();
    void showPlayer(int k, bool shown);
    void markUnplayable(int k, bool unplayable);
    void updateLoadingProgress();
    bool previewsReady() const;

    std::array<VideoPlayer *, TileCount + 1> m_players {};
    std::array<bool, TileCount + 1> m_unplayable {};
    // Tiles whose first picture was let go while a film plays full screen over them.
    std::array<bool, TileCount + 1> m_previewStopped {};
    bool m_fullScreen = false;
    int m_failedInRow = 0;
    // Entries of VideoList that are folders named like videos.
    QStringList m_folders;
    bool m_listing = false;
    // Counts openings and closings: a listing that answers after its opening has closed is
    // dropped.
    quint64 m_opening = 0;
};
