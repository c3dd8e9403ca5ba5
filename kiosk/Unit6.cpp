/*
 * Runs a screen that shows a folder's videos in four tiles and plays one of them, in its tile or
 * full screen. Showing the window starts a loading panel and an asynchronous listing; the answer
 * fills the tiles and creates the players, and Timer2 lifts the panel once enough time has passed
 * and the first pictures are ready or overdue. Page turns take the same route with a fresh
 * listing. ActiveTile links a started tile to the full-screen bar and to Timer1, which moves on to
 * another file when one ends or fails. Hiding the window stops the timers, destroys the players
 * and invalidates any listing still on its way.
 */
#include "Unit6.h"

#include "components/dialogs.h"
#include "components/videoplayer.h"
#include "model/filereader.h"
#include "model/idle.h"
#include "model/runtimesettings.h"
#include "model/videolist.h"
#include "videocontrols.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

using VideoControls::pictureButton;
using VideoControls::pixelFont;

TForm6::TForm6(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Video"));
    setWindowFlag(Qt::FramelessWindowHint);

    // Tiles count from 1 and slot 0 of each array stays unused, so k is the same number in the
    // handlers, the layout and the object names. The lambdas copy k, so each button keeps its own
    // tile.
    for (int k = 1; k <= TileCount; ++k) {
        const VideoTileControls tile = VideoTileControls::create(this, k);
        Play[k] = tile.play;
        Pause[k] = tile.pause;
        FullScreen[k] = tile.fullScreen;
        Filename[k] = tile.name;
        Unplayable[k] = tile.unplayable;
        connect(Play[k], &QToolButton::clicked, this, [this, k] { PlayClick(k); });
        connect(Pause[k], &QToolButton::clicked, this, [this, k] { PauseClick(k); });
        connect(FullScreen[k], &QToolButton::clicked, this, [this, k] { FullScreenClick(k); });
    }

    SpeedButton1 = pictureButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("page-back"),
                                 QSize(80, 68));
    SpeedButton2 = pictureButton(this, QStringLiteral("SpeedButton2"),
                                 QStringLiteral("page-forward"), QSize(80, 68));
    CloseForm =
        pictureButton(this, QStringLiteral("CloseForm"), QStringLiteral("close"), QSize(80, 80));

    Panel1 = new VideoBar(this);
    Panel1->hide();
    Panel2 = new VideoLoadingPanel(this);
    Panel2->hide();

    EmptyList = new QLabel(QStringLiteral("Доступных видеоматериалов нет!"), this);
    EmptyList->setObjectName(QStringLiteral("EmptyList"));
    EmptyList->setFont(pixelFont(40, QFont::Bold));
    EmptyList->setAlignment(Qt::AlignCenter);
    EmptyList->hide();

    // Intervals are in milliseconds and the timers are created stopped: FormShow starts the
    // loading and idle timers, while the watch and the volume bar's timer start on demand.
    auto timer = [this](const QString &name, int interval) {
        auto *t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(interval);
        return t;
    };
    Timer1 = timer(QStringLiteral("Timer1"), 1000);
    Timer2 = timer(QStringLiteral("Timer2"), 20);
    Timer3 = timer(QStringLiteral("Timer3"), 1000);
    Timer4 = timer(QStringLiteral("Timer4"), 2000);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm6::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm6::SpeedButton2Click);
    connect(CloseForm, &QToolButton::clicked, this, &TForm6::CloseFormClick);
    connect(Panel1->Prev, &QToolButton::clicked, this, &TForm6::PrevClick);
    connect(Panel1->Next, &QToolButton::clicked, this, &TForm6::NextClick);
    connect(Panel1->FullPlay, &QToolButton::clicked, this, &TForm6::FullPlayClick);
    connect(Panel1->FullPause, &QToolButton::clicked, this, &TForm6::FullPauseClick);
    connect(Panel1->Minimize1, &QToolButton::clicked, this, &TForm6::Minimize1Click);
    connect(Panel1->VolumeMinus, &QToolButton::clicked, this, &TForm6::VolumeMinusClick);
    connect(Panel1->VolumePlus, &QToolButton::clicked, this, &TForm6::VolumePlusClick);
    connect(Timer1, &QTimer::timeout, this, &TForm6::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm6::Timer2Timer);
    connect(Timer3, &QTimer::timeout, this, &TForm6::Timer3Timer);
    connect(Timer4, &QTimer::timeout, this, &TForm6::Timer4Timer);

    FormCreate();
}

TForm6::~TForm6()
{
    // The players are children of this window and would otherwise be deleted by the base
    // destructor, which runs after this body and so after releaseInstance.
    destroyPlayers();
    VideoPlayer::releaseInstance();
}

void TForm6::FormCreate()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The geometry has to be set first, because the positions below are worked out from the
    // resulting width and height. With the fallback of 1280 by 1024, the bar starts at y = 1024 -
    // 90 = 934.
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1280, 1024));
    const int w = width();
    const int h = height();
    CloseForm->move(w / 2 - CloseForm->width() / 2, 0);
    Panel1->setGeometry(0, h - 90, w, 90);
    Panel2->setGeometry(rect());
    Panel2->arrange();
    SpeedButton1->move(50, 0);
    SpeedButton2->move(w - 50 - SpeedButton2->width(), 0);
    EmptyList->setGeometry(0, h / 2 - 60, w, 120);
}

void TForm6::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when the window is restored
    // after being minimized. They must not count as a new opening, which would list the folder and
    // create the players again.
    if (!event->spontaneous())
        FormShow();
}

void TForm6::hideEvent(QHideEvent *event)
{
    // The same test as in showEvent keeps the pair balanced: minimizing the window does not
    // destroy players that no FormShow would create again.
    if (!event->spontaneous())
        FormClose();
    QDialog::hideEvent(event);
}

void TForm6::keyPressEvent(QKeyEvent *event)
{
    // Escape would close the dialog past CloseForm; the screen closes by its button only.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm6::FormShow()
{
    Timer3->start();
    LoadDone = 0;
    LoadingTicks = 0;
    VolumeLevel = 2;
    Panel1->VolumeBar->setValue(VolumeLevel);
    Panel2->ProgressBar1->setValue(0);
    Panel2->show();
    // Players are created later than this panel, and Qt stacks newer child widgets above older
    // ones, so Timer2Timer repeats the raise on every tick.
    Panel2->raise();
    Timer2->start();
    Panel1->hide();
    m_fullScreen = false;
    m_failedInRow = 0;
    Panel1->arrange();
    // A new number for this showing. The first opening is 1, its closing makes it 2 and the next
    // opening 3, so a late answer that still carries 1 matches nothing and is dropped.
    ++m_opening;
    // The loading screen stays until the listing has answered and the tiles are loaded.
    listFolder(ListingFor::Opening);
}

void TForm6::listFolder(ListingFor purpose)
{
    const QString folder = runtimeSettings().VideoFolder;
    m_listing = true;
    // The reading function gets its own copy of the folder name and does not touch the form. The
    // answer's handler takes m_opening's value at the time of the request and compares it with the
    // value on arrival.
    FileReader::instance().request<VideoFolderContents>(
        QStringLiteral("videofolder:") + folder, [folder] { return ReadVideoFolder(folder); }, this,
        [this, opening = m_opening, purpose](const std::optional<VideoFolderContents> &contents) {
            // An answer for an opening that has closed since is not this showing's.
            if (opening != m_opening)
                return;
            m_listing = false;
            if (purpose == ListingFor::Opening)
                openingListed(contents);
            else
                pageListed(contents, purpose == ListingFor::PageForward);
        });
}

void TForm6::setList(const VideoFolderContents &contents)
{
    // Both lists come from the same listing and must be replaced together, because isFolder looks
    // up a path from the one in the other.
    VideoList = contents.videos;
    m_folders = contents.folders;
}

bool TForm6::isFolder(int index) const
{
    return m_folders.contains(VideoList.value(index));
}

void TForm6::openingListed(const std::optional<VideoFolderContents> &contents)
{
    // A folder that did not answer in time has no tiles; the visitor is told why.
    setList(contents.value_or(VideoFolderContents()));
    // Decided at every opening: a folder that grew past four files pages again.
    const bool paging = VideoPaging::pagingNeeded(int(VideoList.size()));
    SpeedButton1->setVisible(paging);
    SpeedButton2->setVisible(paging);
    // The result must hold four entries even when there are fewer files, since at() below does not
    // accept a missing one. The indices have to be in place before createPlayers, which loads each
    // tile from them.
    const QList<int> tiles = VideoPaging::initialTiles(int(VideoList.size()));
    for (int k = 1; k <= TileCount; ++k)
        TileFileIndex[k] = tiles.at(k - 1);
    createPlayers();
    LoadDone = 1;
    if (!contents)
        showMessage(this, QStringLiteral("Отсутствует доступ к каталогу с видео"), windowTitle());
}

void TForm6::FormClose()
{
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    Timer4->stop();
    // Disowns a listing still on its way. Its handler then returns before clearing m_listing, so
    // the flag is cleared here; otherwise turnPage would stay blocked.
    ++m_opening;
    m_listing = false;
    destroyPlayers();
    for (int k = 1; k <= TileCount; ++k) {
        Unplayable[k]->hide();
        // createPlayers does not hide these buttons. A pause button left shown would make
        // PlayClick refuse the other tiles at the next opening.
        Pause[k]->hide();
        FullScreen[k]->hide();
    }
    Panel1->hide();
    EmptyList->hide();
    m_fullScreen = false;
}

void TForm6::Timer2Timer()
{
    Panel2->show();
    Panel2->raise();
    ++LoadingTicks;
    updateLoadingProgress();
    // At 20 ms a tick the panel stays for at least 100 ticks, about 2 seconds, and stops waiting
    // for first pictures after 250, about 5 seconds. The upper limit does not replace LoadDone: an
    // unanswered listing keeps the panel up.
    const bool ready = previewsReady() || LoadingTicks >= MaximumLoadingTicks;
    if (LoadDone == 1 && LoadingTicks >= MinimumLoadingTicks && ready) {
        Timer2->stop();
        Panel2->hide();
        showPlayers(true);
        LoadingTicks = 0;
    }
}

void TForm6::PlayClick(int k)
{
    VideoPlayer *p = player(k);
    if (!p)
        return;
    // One tile plays at a time.
    for (int other = 1; other <= TileCount; ++other) {
        // A shown pause button is the record of which tile is playing. isHidden reads the button's
        // own state, whether or not its parent is visible.
        if (other != k && !Pause[other]->isHidden())
            return;
    }
    Timer1->start();
    p->setVolume(VolumeLevel * 5);
    if (m_unplayable[k]) {
        // Tried again: a file that failed may be readable now; the watch moves on if not.
        markUnplayable(k, false);
        showPlayer(k, true);
        p->stop();
        p->playlistNext();
    } else {
        p->play();
    }
    // From here on the full-screen bar, the volume buttons and the watch act on this tile. It
    // stays the active one after a pause.
    ActiveTile = k;
    Pause[k]->show();
    for (int t = 1; t <= TileCount; ++t)
        Play[t]->hide();
    Panel1->FullPlay->hide();
    FullScreen[k]->show();
    Panel1->FullPause->show();
}

void TForm6::PauseClick(int k)
{
    VideoPlayer *p = player(k);
    if (!p)
        return;
    Timer1->stop();
    // The paused tile is muted, so each way back to playing sets the volume again from
    // VolumeLevel.
    p->setVolume(0);
    if (!p->isPaused())
        p->pause();
    Pause[k]->hide();
    for (int t = 1; t <= TileCount; ++t)
        Play[t]->show();
    FullScreen[k]->hide();
    Panel1->FullPlay->show();
    Panel1->FullPause->hide();
}

void TForm6::FullScreenClick(int k)
{
    VideoPlayer *p = player(k);
    if (!p)
        return;
    // Set before the other tiles are hidden: markUnplayable reads it, and a tile that fails behind
    // the film then keeps its mark hidden.
    m_fullScreen = true;
    p->setGeometry(VideoLayout::fullScreenBounds(size()));
    Unplayable[k]->setGeometry(p->geometry());
    Unplayable[k]->raise();
    for (int t = 1; t <= TileCount; ++t)
        Filename[t]->hide();
    Panel1->show();
    // Raised after the mark, so that the bar lies above both the player and the mark. The player
    // may also be newer than the bar and thus stacked over it.
    Panel1->raise();
    for (int t = 1; t <= TileCount; ++t) {
        if (t != k)
            showPlayer(t, false);
    }
    stopHiddenPreviews(k);
    Panel1->FullPlay->hide();
    Panel1->FullPause->show();
    FullScreen[k]->hide();
    Pause[k]->hide();
    // No page turn under a film in full screen.
    SpeedButton1->hide();
    SpeedButton2->hide();
    Panel1->FullFilename->setText(Filename[k]->text());
    updateVolumeText();
}

void TForm6::FullPauseClick()
{
    VideoPlayer *p = player(ActiveTile);
    if (!p)
        return;
    if (!p->isPaused())
        p->pause();
    // These two buttons also record whether the film is playing: Minimize1Click reads FullPause to
    // choose the tile's buttons.
    Panel1->FullPlay->show();
    Panel1->FullPause->hide();
    FullScreen[ActiveTile]->hide();
    Pause[ActiveTile]->hide();
}

void TForm6::FullPlayClick()
{
    const int k = ActiveTile;
    VideoPlayer *p = player(k);
    if (!p)
        return;
    p->setVolume(VolumeLevel * 5);
    p->play();
    Panel1->FullPlay->hide();
    Panel1->FullPause->show();
    Play[k]->hide();
    // Hidden under the full-screen player; they are there again after Minimize1.
    Pause[k]->show();
    FullScreen[k]->show();
    // The bar's play continues the watch a tile pause had stopped.
    Timer1->start();
}

void TForm6::Minimize1Click()
{
    const int k = ActiveTile;
    VideoPlayer *p = player(k);
    if (!p)
        return;
    m_fullScreen = false;
    p->setGeometry(VideoLayout::tileBounds(k, size()));
    Unplayable[k]->setGeometry(p->geometry());
    // Players let go by stopHiddenPreviews are empty replacements. They get their files back
    // before the loop below shows them.
    restartStoppedPreviews();
    for (int t = 1; t <= TileCount; ++t) {
        if (t != k)
            showPlayer(t, true);
        Filename[t]->show();
    }
    // isHidden gives the button's own state, not the bar's visibility, so it tells playing from
    // paused.
    const bool playing = !Panel1->FullPause->isHidden();
    Panel1->hide();
    const bool paging = VideoPaging::pagingNeeded(int(VideoList.size()));
    SpeedButton1->setVisible(paging);
    SpeedButton2->setVisible(paging);
    if (playing) {
        FullScreen[k]->show();
        Pause[k]->show();
        for (int t = 1; t <= TileCount; ++t)
            Play[t]->hide();
    } else {
        FullScreen[k]->hide();
        Pause[k]->hide();
        for (int t = 1; t <= TileCount; ++t)
            Play[t]->show();
    }
}

void TForm6::switchTile(int k, int index)
{
    // loadTile reads this index, so it is set first.
    TileFileIndex[k] = index;
    loadTile(k, true);
    Panel1->FullFilename->setText(Filename[k]->text());
    // loadTile has replaced the player, so a pointer fetched before that call would dangle. The
    // new player keeps the old one's geometry, which lets a full-screen film stay full screen, but
    // it starts hidden and muted; the lines below undo both.
    VideoPlayer *p = player(k);
    if (p && !m_unplayable[k]) {
        p->setVolume(VolumeLevel * 5);
        p->play();
    }
    showPlayer(k, true);
    if (m_fullScreen) {
        Panel1->FullPlay->hide();
        Panel1->FullPause->show();
    } else {
        // Playing in its tile: its pause button, not the play buttons.
        for (int t = 1; t <= TileCount; ++t)
            Play[t]->hide();
        Pause[k]->show();
        FullScreen[k]->show();
        Panel1->FullPlay->hide();
        Panel1->FullPause->show();
    }
}

// A step of tile k onto a folder stops there with a message; the next step goes on from it.
bool TForm6::isPlayableStep(int k, int index)
{
    if (!isFolder(index))
        return true;
    const QString path = VideoList.at(index);
    // Only the index moves: the tile keeps its loaded file and name. With a folder at index 5, the
    // next step forward is counted from 5 and not from the file still loaded.
    TileFileIndex[k] = index;
    showMessage(this,
                QStringLiteral("Отсутствует файл для воспроизведения") + VideoDisplayName(path),
                windowTitle());
    return false;
}

void TForm6::NextClick()
{
    // ActiveTile is 0 until a tile is first started, and player(0) returns null, so the step then
    // does nothing.
    const int k = ActiveTile;
    if (!player(k) || VideoList.isEmpty())
        return;
    const int index = VideoPaging::nextIndex(TileFileIndex[k], int(VideoList.size()));
    if (!isPlayableStep(k, index))
        return;
    Timer1->stop();
    switchTile(k, index);
    // The tile plays after the step, whichever tile it is: the watch goes on.
    Timer1->start();
}

void TForm6::PrevClick()
{
    const int k = ActiveTile;
    if (!player(k) || VideoList.isEmpty())
        return;
    Timer1->stop();
    const int index = VideoPaging::previousIndex(TileFileIndex[k], int(VideoList.size()));
    if (!isPlayableStep(k, index))
        return;
    switchTile(k, index);
    Timer1->start();
}

bool TForm6::watchAdvance(int k)
{
    // Unattended: folders are stepped over without a message, and a list with nothing
    // playable left stops the watch instead of cycling through it.
    const int count = int(VideoList.size());
    // m_failedInRow counts failures and skipped folders since a player last reported playing,
    // which resets it. With three files that all fail, Timer1Timer raises it to 1, 2 and 3; the
    // third time it equals the count and the watch stops.
    if (count == 0 || m_failedInRow >= count)
        return false;
    int index = TileFileIndex[k];
    // At most one pass over the list. Each folder skipped counts as a failure too, so folders and
    // broken files together can use up the limit.
    for (int tries = 0; tries < count; ++tries) {
        index = VideoPaging::nextIndex(index, count);
        if (!isFolder(index)) {
            switchTile(k, index);
            return true;
        }
        ++m_failedInRow;
    }
    return false;
}

void TForm6::Timer1Timer()
{
    const int k = ActiveTile;
    VideoPlayer *p = player(k);
    if (!p)
        return;
    // Failure is tested before the length, because a file that cannot be opened may never report
    // one and the watch would wait on it forever.
    if (m_unplayable[k] || p->hasFailed()) {
        ++m_failedInRow;
        if (!watchAdvance(k))
            Timer1->stop();
        return;
    }
    // A length of 0 before the file has started is not known yet, not an end.
    if (!p->lengthKnown())
        return;
    if (p->hasEnded() || VideoPaging::nearEnd(p->time(), p->length())) {
        if (!watchAdvance(k))
            Timer1->stop();
    }
}

void TForm6::updateVolumeText()
{
    Panel1->VolumeValue->setText(QStringLiteral("Громкость ") + QString::number(VolumeLevel * 5)
                                 + QLatin1Char('%'));
}

void TForm6::VolumeMinusClick()
{
    changeVolume(-1);
}

void TForm6::VolumePlusClick()
{
    changeVolume(+1);
}

void TForm6::changeVolume(int step)
{
    VideoPlayer *p = player(ActiveTile);
    // Levels run from 0 to 20 and each is worth 5 percent, so 8 means 40% and 20 means 100%. A
    // step beyond either end is ignored, and then the volume bar is not shown either.
    const int level = VolumeLevel + step;
    if (level < 0 || level > 20 || !p)
        return;
    Panel1->VolumeBar->show();
    VolumeLevel = level;
    updateVolumeText();
    // The player takes percent: the level shown is the level heard.
    p->setVolume(VolumeLevel * 5);
    Panel1->VolumeBar->setValue(VolumeLevel);
    // Starting a running timer begins its interval again, so the bar disappears 2 seconds after
    // the last accepted press.
    Timer4->start();
}

void TForm6::Timer4Timer()
{
    Panel1->VolumeBar->hide();
    // The timer repeats by default; stopping it here makes it fire once per showing of the bar.
    Timer4->stop();
}

void TForm6::SpeedButton1Click()
{
    turnPage(false);
}

void TForm6::SpeedButton2Click()
{
    turnPage(true);
}

// The tiles change only when pageListed receives the answer. A press during a listing, including
// the one made at opening, is dropped and not queued.
void TForm6::turnPage(bool forward)
{
    // One page turn at a time: the next press waits for this one's listing.
    if (m_listing)
        return;
    listFolder(forward ? ListingFor::PageForward : ListingFor::PageBack);
}

void TForm6::pageListed(const std::optional<VideoFolderContents> &contents, bool forward)
{
    // Gone or not answering in time: the tiles stay as they are.
    if (!contents || !contents->present) {
        showMessage(this, QStringLiteral("Отсутствует доступ к каталогу с видео"), windowTitle());
        return;
    }
    LoadingTicks = 0;
    Timer2->start();
    LoadDone = 0;
    // Hides the marks of unplayable tiles as well as the players; Timer2Timer shows whichever
    // applies once the loading ends.
    showPlayers(false);
    setList(*contents);
    const int count = int(VideoList.size());
    if (VideoPaging::pagingNeeded(count)) {
        for (int k = 1; k <= TileCount; ++k) {
            if (!Pause[k]->isHidden())
                PauseClick(k);
        }
        QList<int> tiles;
        for (int k = 1; k <= TileCount; ++k)
            tiles.append(TileFileIndex[k]);
        // The new page is worked out from the four current indices and the size of the fresh list,
        // which may differ from the one those indices were chosen for.
        tiles =
            forward ? VideoPaging::pageForward(tiles, count) : VideoPaging::pageBack(tiles, count);
        for (int k = 1; k <= TileCount; ++k) {
            TileFileIndex[k] = tiles.at(k - 1);
            Filename[k]->clear();
            loadTile(k, true);
        }
    } else {
        SpeedButton1->hide();
        SpeedButton2->hide();
    }
    LoadDone = 1;
}

void TForm6::Timer3Timer()
{
    // Checked once a second against 600 seconds. Whether a film is playing makes no difference to
    // this test.
    if (IdleSeconds() >= IdleLimitSeconds)
        CloseFormClick();
}

void TForm6::CloseFormClick()
{
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    // The main screen starts its strip again when this window has closed.
    close();
}
