#pragma once

#include <QStringList>
#include <QWidget>

struct libvlc_instance_t;
struct libvlc_media_list_t;
struct libvlc_media_list_player_t;
struct libvlc_media_player_t;
struct libvlc_event_t;

// A video surface over libVLC: a native child window that one media player draws into, with
// a playlist (a media list player) that files are added to. .m3u files play their items.
//
// All players share one libVLC instance for the program. libVLC reports on its own threads;
// those reports are handed to the user-interface thread. Destroying a player takes its
// surface away at once and stops and releases everything it made (player, list, media) on a
// thread that ends when libVLC has returned.
class VideoPlayer : public QWidget
{
    Q_OBJECT
public:
    explicit VideoPlayer(QWidget *parent = nullptr);
    ~VideoPlayer() override;

    // The arguments of the program's libVLC instance; only before the first player exists.
    // Empty: the program's defaults (X11 video output, or none without an X11 display).
    static void setInstanceArguments(const QStringList &arguments);
    // The program's defaults: X11 video output, or none without an X11 display; no sound
    // output where nothing can play sound.
    static QStringList defaultInstanceArguments();
    // Whether the machine has something to play sound on: a sound server of the session or
    // a sound card (Linux; elsewhere always).
    static bool canPlaySound();
    // Whether the text of /proc/asound/cards lists a card.
    static bool listsSoundCard(const QByteArray &asoundCards);
    // The program's instance, made at the first call; null when libVLC cannot start.
    static libvlc_instance_t *instance();
    // Hands memory freed by destroyed players back to the system.
    static void returnFreedMemory();
    // Call first thing in main(), before any thread starts: libVLC's decoding threads would
    // otherwise each get a memory arena of their own, which keeps what every opening of the
    // video screen leaves scattered in it (RSS +60 % over the first twenty openings).
    static void prepareProcess();
    // Destroyed players are stopped and released on threads of their own (a file on a share
    // that hangs holds libVLC's stop): waits up to the given time for all of them to end.
    static bool waitForReleases(int milliseconds);
    static int releasesPending();
    // Releases the instance (the program's end); no player may be left.
    static void releaseInstance();

    // Starts playing when a file is added to an empty playlist.
    void setAutoPlay(bool on) { m_autoPlay = on; }
    bool autoPlay() const { return m_autoPlay; }

    // Sound level in percent, 0..100; kept and applied again whenever playback starts.
    void setVolume(int percent);
    int volume() const { return m_volume; }
    // The level the audio output itself reports (-1 when there is none yet).
    int outputVolume() const;

    // Position and length of the current file in milliseconds (0 when unknown).
    qint64 time() const;
    qint64 length() const;
    // False while the length may still arrive: a file that has not started yet reports 0.
    bool lengthKnown() const;

    // Appends a file to the playlist.
    void addTarget(const QString &path);
    // Plays the file added last.
    void playlistNext();
    void play();
    // Toggles between paused and playing.
    void pause();
    void stop();
    // Plays the current file muted up to its first picture and holds it there.
    void preview();
    // True from preview() until the file is played, stopped or changed: the player shows
    // nothing but its first picture, which preview() can bring back at any time.
    bool isShowingPreview() const { return m_showingPreview; }

    // Playing and not about to pause (a held first picture counts as paused).
    bool isPlaying() const;
    bool isPaused() const;
    // True until the first picture of preview() is shown (or the file failed).
    bool previewPending() const { return m_holdFirstPicture; }
    bool hasFailed() const { return m_failed; }
    bool hasEnded() const { return m_ended; }
    int playlistCount() const;

signals:
    // Playback has started, paused or stopped, on the user-interface thread.
    void stateChanged();
    // The current file cannot be played.
    void failed();
    // The current file played to its end.
    void ended();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static void onEvent(const libvlc_event_t *event, void *data);
    void handleEvent(int type, qint64 value);
    void attachEvents(bool attach);

    libvlc_media_player_t *m_player = nullptr;
    libvlc_media_list_t *m_list = nullptr;
    libvlc_media_list_player_t *m_listPlayer = nullptr;
    bool m_autoPlay = false;
    int m_volume = 100;
    bool m_failed = false;
    bool m_ended = false;
    bool m_lengthSeen = false;
    bool m_started = false;
    bool m_hadPicture = false;
    // A playlist file ends at once while the list player goes on with its items.
    bool m_lastIsList = false;
    bool m_playingList = false;
    bool m_holdFirstPicture = false;
    bool m_pauseWhenPlaying = false;
    bool m_showingPreview = false;
};
