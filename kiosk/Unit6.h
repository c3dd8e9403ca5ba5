#pragma once

#include "videocontrols.h"

#include <QDialog>
#include <QStringList>

#include <array>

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
    VideoBar *Panel1 = nullptr; // full-screen bar
    QToolButton *Prev = nullptr;
    QToolButton *Next = nullptr;
    QToolButton *FullPlay = nullptr;
    QToolButton *FullPause = nullptr;
    QToolButton *Minimize1 = nullptr;
    QToolButton *VolumeMinus = nullptr;
    QToolButton *VolumePlus = nullptr;
    QLabel *VolumeValue = nullptr;
    QProgressBar *VolumeBar = nullptr;
    QLabel *FullFilename = nullptr;
    VideoLoadingPanel *Panel2 = nullptr; // loading screen
    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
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
    void createPlayers();
    void destroyPlayers();
    void loadTile(int k, bool switching);
    void switchTile(int k, int index);
    bool isPlayableStep(int k, int index);
    bool watchAdvance(int k);
    void showPlayers(bool shown);
    void showPlayer(int k, bool shown);
    void markUnplayable(int k, bool unplayable);
    void turnPage(bool forward);
    void updateVolumeText();
    void changeVolume(int step);
    void updateLoadingProgress();
    bool previewsReady() const;

    std::array<VideoPlayer *, TileCount + 1> m_players {};
    std::array<bool, TileCount + 1> m_unplayable {};
    bool m_fullScreen = false;
    int m_failedInRow = 0;
};
