#include "components/videoplayer.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include <vlc/vlc.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

libvlc_instance_t *sharedInstance = nullptr;
QStringList instanceArguments;

// Players of closed screens whose libVLC objects are still being stopped and released.
struct Releasing
{
    std::mutex mutex;
    std::condition_variable done;
    int pending = 0;
} releasing;

const libvlc_event_type_t PlayerEvents[] = {
    libvlc_MediaPlayerOpening,       libvlc_MediaPlayerPlaying,
    libvlc_MediaPlayerPaused,        libvlc_MediaPlayerStopped,
    libvlc_MediaPlayerEndReached,    libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerLengthChanged, libvlc_MediaPlayerTimeChanged,
    libvlc_MediaPlayerVout,
};

} // namespace

QStringList VideoPlayer::defaultInstanceArguments()
{
    QStringList arguments = { QStringLiteral("--ignore-config"), QStringLiteral("--quiet"),
                              QStringLiteral("--no-video-title-show"), QStringLiteral("--no-osd"),
                              QStringLiteral("--no-stats") };
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Qt owns Xlib in this process; libVLC talks XCB only. That output scales the picture
        // to the tile or to the screen above the bar on the processor: bilinear costs a
        // fraction of the default bicubic and looks the same at these sizes.
        arguments << QStringLiteral("--no-xlib") << QStringLiteral("--vout=xcb_x11")
                  << QStringLiteral("--swscale-mode=0");
        // With nothing to play sound on, libVLC's ALSA output lists every device ALSA's
        // configuration names, and ALSA prints errors for each: some 2,000 lines on stderr
        // (the journal) at every opening of the video screen, for nothing heard.
        if (!canPlaySound())
            arguments << QStringLiteral("--aout=adummy");
    } else {
        arguments << QStringLiteral("--vout=vdummy") << QStringLiteral("--aout=adummy");
    }
    return arguments;
}

bool VideoPlayer::listsSoundCard(const QByteArray &asoundCards)
{
    // "/proc/asound/cards": " 0 [PCH            ]: HDA-Intel - HDA Intel PCH" and a second
    // line per card; "--- no soundcards ---" without one.
    static const QRegularExpression card(QStringLiteral("^\\s*\\d+\\s*\\["),
                                         QRegularExpression::MultilineOption);
    return card.match(QString::fromLatin1(asoundCards)).hasMatch();
}

bool VideoPlayer::canPlaySound()
{
#ifdef Q_OS_LINUX
    // A sound server of the session (PulseAudio, or PipeWire speaking its protocol) plays
    // on whatever it has, Bluetooth and network sinks too.
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native")))
        return true;
    // A proc file: read whole at once, it never hangs.
    QFile cards(QStringLiteral("/proc/asound/cards"));
    return cards.open(QIODevice::ReadOnly) && listsSoundCard(cards.readAll());
#else
    return true;
#endif
}

void VideoPlayer::setInstanceArguments(const QStringList &arguments)
{
    instanceArguments = arguments;
}

libvlc_instance_t *VideoPlayer::instance()
{
    if (sharedInstance)
        return sharedInstance;
    const QStringList arguments =
        instanceArguments.isEmpty() ? defaultInstanceArguments() : instanceArguments;
    std::vector<QByteArray> bytes;
    bytes.reserve(arguments.size());
    for (const QString &argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<const char *> argv;
    argv.reserve(bytes.size());
    for (const QByteArray &b : bytes)
        argv.push_back(b.constData());
    sharedInstance = libvlc_new(int(argv.size()), argv.data());
    return sharedInstance;
}

void VideoPlayer::returnFreedMemory()
{
#ifdef __GLIBC__
    // The decoders' frames were freed in the arenas of threads that are gone; glibc keeps
    // them mapped unless asked, and a kiosk opens the screen thousands of times.
    malloc_trim(0);
#endif
}

void VideoPlayer::prepareProcess()
{
#ifdef __GLIBC__
    // One arena per core: the threads still allocate side by side. glibc fixes the limit
    // once the process has more than eight arenas, hence before any thread.
    mallopt(M_ARENA_MAX, 2);
#endif
}

void VideoPlayer::releaseInstance()
{
    if (sharedInstance) {
        libvlc_release(sharedInstance);
        sharedInstance = nullptr;
    }
}

VideoPlayer::VideoPlayer(QWidget *parent) : QWidget(parent)
{
    // libVLC draws into a window of its own; Qt must not paint over it.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_OpaquePaintEvent);

    libvlc_instance_t *vlc = instance();
    if (!vlc) {
        m_failed = true;
        return;
    }
    m_player = libvlc_media_player_new(vlc);
    m_list = libvlc_media_list_new(vlc);
    m_listPlayer = libvlc_media_list_player_new(vlc);
    if (!m_player || !m_list || !m_listPlayer) {
        m_failed = true;
        return;
    }
    libvlc_media_list_player_set_media_player(m_listPlayer, m_player);
    libvlc_media_list_player_set_media_list(m_listPlayer, m_list);
    // Touches and clicks on the picture go to the window, not to libVLC.
    libvlc_video_set_mouse_input(m_player, 0);
    libvlc_video_set_key_input(m_player, 0);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        libvlc_media_player_set_xwindow(m_player, uint32_t(winId()));
    }
#ifdef Q_OS_WIN
    libvlc_media_player_set_hwnd(m_player, reinterpret_cast<void *>(winId()));
#endif
    attachEvents(true);
}

VideoPlayer::~VideoPlayer()
{
    // Detaching waits for a report that is being delivered; after it no libVLC thread
    // reaches this object, and reports already queued die with it.
    if (m_player)
        attachEvents(false);
    if (!m_player && !m_list && !m_listPlayer)
        return;
    // Stopping waits for libVLC's input thread, and that thread for the file: on a share
    // that stopped answering, for as long as it hangs. The surface goes at once; what
    // libVLC made is stopped and released on a thread of its own that ends when it returns.
    {
        std::lock_guard lock(releasing.mutex);
        ++releasing.pending;
    }
    std::thread([listPlayer = m_listPlayer, list = m_list, player = m_player] {
        if (listPlayer) {
            libvlc_media_list_player_stop(listPlayer);
            libvlc_media_list_player_release(listPlayer);
        }
        if (list)
            libvlc_media_list_release(list);
        if (player) {
            libvlc_media_player_stop(player);
            libvlc_media_player_release(player);
        }
        std::lock_guard lock(releasing.mutex);
        if (--releasing.pending == 0) {
            returnFreedMemory();
            releasing.done.notify_all();
        }
    }).detach();
}

bool VideoPlayer::waitForReleases(int milliseconds)
{
    std::unique_lock lock(releasing.mutex);
    return releasing.done.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                   [] { return releasing.pending == 0; });
}

int VideoPlayer::releasesPending()
{
    std::lock_guard lock(releasing.mutex);
    return releasing.pending;
}

void VideoPlayer::paintEvent(QPaintEvent *)
{
    // Around the picture (libVLC keeps the film's proportions) the surface is black.
    QPainter(this).fillRect(rect(), Qt::black);
}

void VideoPlayer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A native window mapped afresh holds what lay under it until it is painted.
    QTimer::singleShot(0, this, qOverload<>(&QWidget::repaint));
}

void VideoPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QTimer::singleShot(0, this, qOverload<>(&QWidget::repaint));
}

void VideoPlayer::attachEvents(bool attach)
{
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player);
    for (libvlc_event_type_t type : PlayerEvents) {
        if (attach)
            libvlc_event_attach(events, type, &VideoPlayer::onEvent, this);
        else
            libvlc_event_detach(events, type, &VideoPlayer::onEvent, this);
    }
}

void VideoPlayer::onEvent(const libvlc_event_t *event, void *data)
{
    // A libVLC thread: nothing here touches the widget.
    auto *self = static_cast<VideoPlayer *>(data);
    const int type = event->type;
    qint64 value = 0;
    if (type == libvlc_MediaPlayerLengthChanged)
        value = event->u.media_player_length_changed.new_length;
    else if (type == libvlc_MediaPlayerTimeChanged)
        value = event->u.media_player_time_changed.new_time;
    else if (type == libvlc_MediaPlayerVout)
        value = event->u.media_player_vout.new_count;
    QMetaObject::invokeMethod(
        self, [self, type, value] { self->handleEvent(type, value); }, Qt::QueuedConnection);
}

void VideoPlayer::handleEvent(int type, qint64 value)
{
    switch (type) {
    case libvlc_MediaPlayerOpening:
        m_ended = false;
        m_failed = false;
        m_started = false;
        m_lengthSeen = false;
        m_hadPicture = false;
        break;
    case libvlc_MediaPlayerPlaying:
        m_ended = false;
        m_started = true;
        libvlc_audio_set_volume(m_player, m_volume);
        if (m_pauseWhenPlaying) {
            m_pauseWhenPlaying = false;
            libvlc_media_player_set_pause(m_player, 1);
        }
        emit stateChanged();
        break;
    case libvlc_MediaPlayerPaused:
    case libvlc_MediaPlayerStopped:
        emit stateChanged();
        break;
    case libvlc_MediaPlayerEndReached:
        m_ended = true;
        if (!m_hadPicture && !m_lengthSeen && !m_playingList) {
            // Ran through without a picture or a length: a file libVLC opened as something
            // it is not (text read as an MPEG stream), not a film.
            m_failed = true;
            m_holdFirstPicture = false;
            emit failed();
        }
        emit ended();
        break;
    case libvlc_MediaPlayerVout:
        m_hadPicture = m_hadPicture || value > 0;
        break;
    case libvlc_MediaPlayerEncounteredError:
        m_failed = true;
        m_holdFirstPicture = false;
        emit failed();
        break;
    case libvlc_MediaPlayerLengthChanged:
        m_lengthSeen = m_lengthSeen || value > 0;
        break;
    case libvlc_MediaPlayerTimeChanged:
        // The first position after the picture came: the first frame is on the screen.
        // A file with sound only holds at its start as well.
        if (m_holdFirstPicture && value > 0
            && (libvlc_media_player_has_vout(m_player) > 0 || value >= 500)) {
            m_holdFirstPicture = false;
            libvlc_media_player_set_pause(m_player, 1);
        }
        break;
    default:
        break;
    }
}

void VideoPlayer::setVolume(int percent)
{
    m_volume = qBound(0, percent, 100);
    if (m_player)
        libvlc_audio_set_volume(m_player, m_volume);
}

int VideoPlayer::outputVolume() const
{
    return m_player ? libvlc_audio_get_volume(m_player) : -1;
}

qint64 VideoPlayer::time() const
{
    return m_player ? qMax<qint64>(0, libvlc_media_player_get_time(m_player)) : 0;
}

qint64 VideoPlayer::length() const
{
    return m_player ? qMax<qint64>(0, libvlc_media_player_get_length(m_player)) : 0;
}

bool VideoPlayer::lengthKnown() const
{
    // A length of 0 counts only once the file runs without one.
    return m_lengthSeen || length() > 0 || m_ended || m_failed || (m_started && time() > 0);
}

void VideoPlayer::addTarget(const QString &path)
{
    if (!m_list)
        return;
    libvlc_media_t *media = libvlc_media_new_path(instance(), QFile::encodeName(path).constData());
    if (!media)
        return;
    libvlc_media_list_lock(m_list);
    const bool first = libvlc_media_list_count(m_list) == 0;
    libvlc_media_list_add_media(m_list, media);
    m_lastIsList = path.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive);
    libvlc_media_list_unlock(m_list);
    libvlc_media_release(media);
    if (first && m_autoPlay)
        play();
}

int VideoPlayer::playlistCount() const
{
    if (!m_list)
        return 0;
    libvlc_media_list_lock(m_list);
    const int count = libvlc_media_list_count(m_list);
    libvlc_media_list_unlock(m_list);
    return count;
}

void VideoPlayer::playlistNext()
{
    const int count = playlistCount();
    if (count > 0) {
        m_failed = false;
        m_ended = false;
        m_playingList = m_lastIsList;
        m_showingPreview = false;
        libvlc_media_list_player_play_item_at_index(m_listPlayer, count - 1);
    }
}

void VideoPlayer::play()
{
    if (!m_listPlayer)
        return;
    m_holdFirstPicture = false;
    m_pauseWhenPlaying = false;
    m_showingPreview = false;
    if (playlistCount() == 1)
        m_playingList = m_lastIsList;
    if (m_ended) {
        // Played to its end: from the start again.
        m_ended = false;
        libvlc_media_list_player_play_item_at_index(m_listPlayer, qMax(0, playlistCount() - 1));
        return;
    }
    libvlc_media_list_player_play(m_listPlayer);
}

void VideoPlayer::pause()
{
    if (!m_listPlayer)
        return;
    m_holdFirstPicture = false;
    m_showingPreview = false;
    switch (libvlc_media_player_get_state(m_player)) {
    case libvlc_Opening:
    case libvlc_Buffering:
        // Still starting: libVLC would ignore the toggle (or stop); it applies once playing.
        m_pauseWhenPlaying = !m_pauseWhenPlaying;
        break;
    case libvlc_Playing:
        libvlc_media_player_set_pause(m_player, 1);
        break;
    case libvlc_Paused:
        libvlc_media_player_set_pause(m_player, 0);
        break;
    default:
        break;
    }
}

bool VideoPlayer::isPaused() const
{
    if (!m_player)
        return false;
    const libvlc_state_t state = libvlc_media_player_get_state(m_player);
    return state == libvlc_Paused || m_pauseWhenPlaying;
}

void VideoPlayer::stop()
{
    if (!m_listPlayer)
        return;
    m_holdFirstPicture = false;
    m_pauseWhenPlaying = false;
    m_showingPreview = false;
    libvlc_media_list_player_stop(m_listPlayer);
    m_ended = false;
    m_started = false;
    m_lengthSeen = false;
}

void VideoPlayer::preview()
{
    if (!m_listPlayer)
        return;
    if (playlistCount() == 1)
        m_playingList = m_lastIsList;
    m_pauseWhenPlaying = false;
    libvlc_media_list_player_play(m_listPlayer);
    m_holdFirstPicture = true;
    m_showingPreview = true;
}

bool VideoPlayer::isPlaying() const
{
    return m_player && !m_pauseWhenPlaying && !m_holdFirstPicture
        && libvlc_media_player_get_state(m_player) == libvlc_Playing;
}
