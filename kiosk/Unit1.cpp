/*
 * Builds the main window and runs its two modes: the normal screen with clock, section buttons and
 * a picture strip, and a site view that takes the place of most of those controls. Timer1 drives
 * the strip, whose signals come back here to set the picture and captions and to leave the
 * enlarged view. The site view stops the strip, and an idle check on Timer8 or a button closes it
 * again. SiteBrowser and EnlargedView are the shared state that tells the handlers which mode they
 * are in. Photo folders are read through readThenApply, so their results arrive later and are
 * checked against the current folder.
 */
#include "Unit1.h"

#include "common/inistore.h"
#include "components/captionbutton.h"
#include "components/documentview.h"
#include "components/pictures.h"
#include "components/scrollingtext.h"
#include "components/themes.h"
#include "installationsettings.h"
#include "model/clock.h"
#include "model/idle.h"
#include "model/mainscreen.h"
#include "model/photolist.h"
#include "model/runtimesettings.h"
#include "model/weatherload.h"
#include "siteview.h"

#include <QApplication>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

// Sizes are in pixels, not points, so the text keeps its proportion to the pixel-based layout
// whatever the screen's DPI.
QFont pixelFont(const QString &family, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// An icon drawn in the theme's button text colour, so that it reads on every theme.
QIcon tintedIcon(const QString &resource, const QColor &color, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and whatever alpha they had would show up in the tint
    // below.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(resource).render(&painter);
    // SourceIn keeps the alpha already drawn and replaces the colour: a half-transparent edge
    // pixel of the drawing stays half transparent but takes the given colour, and the empty area
    // stays empty.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    // The painter has to let go of the image before it is converted.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

// A panel whose text sits on its bottom edge: the baseline one descent above the bottom, so
// that the caption in the panel's top corner stays clear of it.
class BottomTextPanel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The frame only: QLabel would draw the text at its alignment as well.
        QFrame::paintEvent(event); // NOLINT(bugprone-parent-virtual-call)
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QFontMetrics metrics(font());
        const QRect area = contentsRect();
        // With a contents bottom of 99 and a descent of 13 the baseline is 86, so the tails of
        // letters end at the panel's lower edge.
        const int baseline = area.bottom() - metrics.descent();
        // Centred by hand, as drawText at a point knows no alignment: 400 wide with a text of 300
        // starts 50 from the left. A text wider than the panel gives a negative offset and is cut
        // equally on both sides.
        const int x = area.left() + (area.width() - metrics.horizontalAdvance(text())) / 2;
        painter.drawText(x, baseline, text());
    }
};

// Captions are plain labels without a layout: they take the size of their text.
void setStripCaption(QLabel *label, const QString &text)
{
    label->setText(text);
    label->adjustSize();
}

} // namespace

// The controls, their connections and the timers must exist before FormCreate runs.
TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    createControls();
    FormCreate();
}

TForm1::~TForm1() = default;

// Every control gets this window, or a control inside it, as parent, and Qt deletes them with it;
// that is why the destructor has nothing to do.
void TForm1::createControls()
{
    // Their captions give way (wrap, then a smaller drawing) where a large font meets a small
    // screen; the font the settings give stays the button's own.
    auto sectionButton = [this](const char *name) {
        auto *button = new CaptionButton(QString(), this);
        button->setObjectName(QLatin1String(name));
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    auto panel = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        label->setAutoFillBackground(true);
        return label;
    };

    Panel3 = new BottomTextPanel(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel3->setAutoFillBackground(true);
    Panel3->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    Panel3->setFont(pixelFont(QStringLiteral("Times New Roman"), 60));
    // A child of Panel3, not of the window: it moves, hides and shows with that panel and needs no
    // place in applyLayout.
    Label1 = new QLabel(QString::fromUtf8(InstallationSettings::SupplierCaption), Panel3);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(pixelFont(QStringLiteral("Times New Roman"), 19));
    Label1->move(108, 2);
    Label1->adjustSize();
    Panel1 = panel("Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFont(pixelFont(QStringLiteral("Times New Roman"), 75));

    SpeedButton10 = sectionButton("SpeedButton10");
    Button21 = sectionButton("Button21");
    Button22 = sectionButton("Button22");
    Raspisanie1 = sectionButton("Raspisanie1");
    Raspisanie3 = sectionButton("Raspisanie3");

    Panel4 = new WeatherPanel(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    WeatherLoad = new Weather::Load(this);
    connect(WeatherLoad, &Weather::Load::finished, this, &TForm1::applyForecasts);
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(2);
    PicShow1 = new PicShow(this);
    PicShow1->setObjectName(QStringLiteral("PicShow1"));
    // 6 % of the transition per 40 ms frame: about 0.7 s.
    PicShow1->setTransitionStep(6);
    PicShow1->setFrameDelay(40);
    // In the strip a picture is shown whole inside the frame: scaled down, never up.
    PicShow1->setPlacement(PicShow::Placement::Shrink);

    Label2 = new QLabel(QStringLiteral("Фото"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(pixelFont(QStringLiteral("Times New Roman"), 19));
    StaticText2 = new QLabel(this);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    StaticText2->setFont(pixelFont(QStringLiteral("Times New Roman"), 24));
    StaticText2->hide();

    Button26 = sectionButton("Button26");
    // This button and the three tool buttons below belong to the site view; SpeedButton10Click
    // shows them and closeSiteView hides them.
    Button26->hide();
    auto toolButton = [this](const char *name) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(56, 56));
        button->hide();
        return button;
    };
    SpeedButton1 = toolButton("SpeedButton1");
    SpeedButton2 = toolButton("SpeedButton2");
    SpeedButton3 = toolButton("SpeedButton3");

    connect(SpeedButton10, &QPushButton::clicked, this, &TForm1::SpeedButton10Click);
    connect(Button26, &QPushButton::clicked, this, &TForm1::Button26Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(Button21, &QPushButton::clicked, this, &TForm1::Button21Click);
    connect(Button22, &QPushButton::clicked, this, &TForm1::Button22Click);
    connect(Raspisanie1, &QPushButton::clicked, this, &TForm1::Raspisanie1Click);
    connect(Raspisanie3, &QPushButton::clicked, this, &TForm1::Raspisanie3Click);
    connect(PicShow1, &PicShow::doubleClicked, this, &TForm1::PicShow1DblClick);

    Strip = new PhotoStrip(this);
    connect(Strip, &PhotoStrip::advanceStarted, this, &TForm1::leaveEnlargedView);
    connect(Strip, &PhotoStrip::pictureReady, this, &TForm1::showStripPicture);
    // The slide interval is read from the settings anew after each advance, so a changed value
    // takes effect from the next picture on, and the wait is counted from the end of the advance.
    connect(Strip, &PhotoStrip::advanced, this,
            [this] { setTimerInterval(Timer1, runtimeSettings().SlideInterval); });
    connect(Strip, &PhotoStrip::captionChanged, this, &TForm1::setStripCaptions);

    using Swipe = SwipeRecognizer::Direction;
    Gestures = new SwipeRecognizer(this);
    Gestures->watch(this, Swipe::Left | Swipe::Right | Swipe::Up | Swipe::Down);
    // The frame around a small picture is as much the strip as the picture.
    Gestures->watch(Panel2, Swipe::Left | Swipe::Right | Swipe::Up | Swipe::Down);
    connect(Gestures, &SwipeRecognizer::swiped, this,
            [this](SwipeRecognizer::Direction direction, QWidget *) { FormGesture(direction); });

    // Sets up a timer without starting it; the interval given here is what a later start() without
    // argument uses.
    auto timer = [this](const char *name, int interval, void (TForm1::*handler)()) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        connect(t, &QTimer::timeout, this, handler);
        return t;
    };
    Timer1 = timer("Timer1", 1000, &TForm1::Timer1Timer);
    Timer2 = timer("Timer2", 1000, &TForm1::Timer2Timer);
    Timer4 = timer("Timer4", 3600000, &TForm1::Timer4Timer);
    Timer8 = timer("Timer8", 1000, &TForm1::Timer8Timer);
    Timer9 = timer("Timer9", 1800000, &TForm1::Timer9Timer);
    PhotoStoreTimer = timer("PhotoStoreTimer", 3000, &TForm1::PhotoStoreTimerTimer);
    // Together with the restart on every directory change this gathers a burst: changes at 0, 1
    // and 2 seconds give one timeout at 5 seconds, not three.
    PhotoStoreTimer->setSingleShot(true);
    PhotoFolderWatcher = new QFileSystemWatcher(this);
    // QTimer::start has several overloads; this picks the one without arguments, which keeps the
    // interval and restarts a running timer.
    connect(PhotoFolderWatcher, &QFileSystemWatcher::directoryChanged, PhotoStoreTimer,
            qOverload<>(&QTimer::start));
}

// Positions are computed from the current window size, so this has to run again when the size or
// the weather panel's visibility changes.
void TForm1::applyLayout(MainLayout::Weather weather)
{
    const MainLayout l = MainLayout::compute(width(), height(), weather);
    Panel3->setGeometry(l.Panel3);
    Panel1->setGeometry(l.Panel1);
    SpeedButton10->setGeometry(l.SpeedButton10);
    Button21->setGeometry(l.Button21);
    Button22->setGeometry(l.Button22);
    Raspisanie1->setGeometry(l.Raspisanie1);
    Raspisanie3->setGeometry(l.Raspisanie3);
    Panel4->setVisible(weather == MainLayout::Weather::Shown);
    if (weather == MainLayout::Weather::Shown)
        Panel4->setGeometry(l.Panel4);
    Panel2->setGeometry(l.Panel2);
    PicShow1->setGeometry(l.PicShow1);
    Label2->move(l.Label2);
    Label2->adjustSize();
    StaticText2->move(l.StaticText2);
    Button26->setGeometry(l.Button26);
    SpeedButton1->setGeometry(l.SpeedButton1);
    SpeedButton2->setGeometry(l.SpeedButton2);
    SpeedButton3->setGeometry(l.SpeedButton3);
}

void TForm1::applyThemeColors()
{
    // The icons are pixmaps with the colour baked in, so a theme change needs them drawn again; a
    // repaint alone would keep the old colour.
    const QColor window = Themes::windowColor();
    const QColor text = Themes::windowTextColor();
    PicShow1->setBackgroundColor(window);
    if (ScrollingLine)
        ScrollingLine->setColors(window, text);
    // The application palette: a new theme reaches this window's own palette only later.
    const QColor iconColor = QApplication::palette().color(QPalette::ButtonText);
    SpeedButton1->setIcon(tintedIcon(QStringLiteral(":/icons/back.svg"), iconColor, 56));
    SpeedButton2->setIcon(tintedIcon(QStringLiteral(":/icons/home.svg"), iconColor, 56));
    SpeedButton3->setIcon(tintedIcon(QStringLiteral(":/icons/forward.svg"), iconColor, 56));
}

TForm1::ScreenState TForm1::screenState() const
{
    // The mode is derived from the browser's existence and not stored, so it cannot disagree with
    // it.
    return SiteBrowser ? ScreenState::SiteView : ScreenState::Normal;
}

void TForm1::SpeedButton10Click()
{
    stopStrip();
    for (QWidget *w : std::initializer_list<QWidget *> { SpeedButton10, Raspisanie1, Raspisanie3,
                                                         Panel3, Panel1, Button21, Button22 })
        w->hide();
    // Deleting a null pointer does nothing, so the first opening needs no check; an earlier view
    // is gone before the new one is built.
    delete SiteWindow;
    SiteWindow = new SiteView(
        this, MainLayout::compute(width(), height(), MainLayout::Weather::Hidden).SiteBrowser,
        Themes::windowColor(), runtimeSettings().SiteAddress);
    SiteBrowser = SiteWindow->browser();
    // Covered by the browser anyway: hidden, the line stops its frames.
    ScrollingLine->hide();
    for (QWidget *w :
         std::initializer_list<QWidget *> { Button26, SpeedButton1, SpeedButton2, SpeedButton3 }) {
        // The buttons are older than the browser, and newer siblings are stacked on top, so
        // showing them is not enough.
        w->show();
        w->raise();
    }
    Timer8->start();
}

void TForm1::closeSiteView()
{
    for (QWidget *w :
         std::initializer_list<QWidget *> { Button26, SpeedButton1, SpeedButton2, SpeedButton3 })
        w->hide();
    // Button26Click leaves Timer8 running, so an idle tick can come here with the site already
    // closed. The scrolling line is then left as it is.
    if (SiteWindow)
        ScrollingLine->show();
    delete SiteWindow;
    for (QWidget *w : std::initializer_list<QWidget *> { SpeedButton10, Raspisanie1, Raspisanie3,
                                                         Panel3, Panel1, Button21, Button22 })
        w->show();
    // Has to follow the deletion: startTimer1 returns at once while SiteBrowser is set, and the
    // strip would stay stopped.
    startTimer1();
}

void TForm1::Button26Click()
{
    closeSiteView();
}

void TForm1::SpeedButton1Click()
{
    if (SiteBrowser)
        SiteBrowser->back();
}

void TForm1::SpeedButton2Click()
{
    if (SiteBrowser)
        SiteBrowser->load(runtimeSettings().SiteAddress);
}

void TForm1::SpeedButton3Click()
{
    if (SiteBrowser)
        SiteBrowser->forward();
}

void TForm1::Timer1Timer()
{
    Strip->advance(size());
}

void TForm1::stopStrip()
{
    // stop() keeps the interval, from which startTimer1 later resumes.
    Timer1->stop();
    Strip->stop();
}

void TForm1::Timer2Timer()
{
    // Time and date come from one reading of the clock, so around midnight they cannot belong to
    // different days.
    const MainScreen::ClockTexts texts = MainScreen::clockTexts(Clock::now(), QLocale());
    Panel1->setText(texts.time);
    Panel3->setText(texts.date);
}

void TForm1::Timer8Timer()
{
    // A negative setting is raised to 0 before the unsigned conversion; -1 would otherwise become
    // 4294967295 and the view would not close. With 60, an idle time of 59 keeps the view open and
    // 60 closes it; with 0 the first tick closes it.
    if (IdleSeconds() < quint32(qMax(0, runtimeSettings().IdleTimeout)))
        return;
    closeSiteView();
    Timer8->stop();
}

void TForm1::setTimerInterval(QTimer *timer, int milliseconds)
{
    // A QTimer of interval 0 would fire at every turn of the event loop.
    if (milliseconds <= 0) {
        timer->stop();
        // stop() alone would keep the old interval. The stored 0 is the mark by which startTimer1
        // knows that the advance is off.
        timer->setInterval(0);
        return;
    }
    timer->start(milliseconds);
}

void TForm1::placeStrip()
{
    // The picture and the captions follow the frame at once: a picture left at the old place
    // would cover the weather panel until the next advance.
    const QRect frame = Panel2->geometry();
    // An enlarged picture fills the window and keeps doing so; leaveEnlargedView takes its place
    // from Panel2 again, with the same inset of 10 pixels on each side.
    if (!EnlargedView)
        PicShow1->setGeometry(frame.adjusted(10, 10, -10, -10));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a frame at 100 with
    // height 300 has bottom 399, and the caption starts at 405, five pixels below it.
    Label2->move(frame.left() + 50, frame.bottom() + 1 + 5);
    StaticText2->move(frame.left() + 40, height() - 60);
}

void TForm1::RebuildPhotoList()
{
    listPhotoFolder(PhotoTiles::Keep);
}

void TForm1::listPhotoFolder(PhotoTiles tiles, const QDeadlineTimer *startBound)
{
    // Copied into both lambdas: the result stays tied to the folder that was asked for, even if
    // the setting changes before it arrives.
    const QString folder = runtimeSettings().PhotoFolder;
    Strip->setFolder(folder);
    readThenApply<PhotoFiles::FolderPictures>(
        QStringLiteral("pictures:") + folder, [folder] { return PhotoFiles::readFolder(folder); },
        [this, folder, tiles](std::optional<PhotoFiles::FolderPictures> read) {
            // Overtaken by another folder meanwhile.
            if (Strip->folder() != folder)
                return;
            // A folder that does not answer gives no pictures, like a missing one.
            Strip->setList(read ? read->pictures : QStringList());
            if (tiles == PhotoTiles::Store)
                storePhotoTiles(Strip->list());
            const QStringList watched = PhotoFolderWatcher->directories();
            // A read without an answer says nothing about the folder, so the watch stays as it
            // was. If exactly this folder is watched already, nothing is done; otherwise old paths
            // go first, so that one folder at most is watched.
            if (read && watched != QStringList { folder }) {
                if (!watched.isEmpty())
                    PhotoFolderWatcher->removePaths(watched);
                // QFileSystemWatcher cannot watch a path that does not exist. A missing folder is
                // taken up by a later listing that finds it.
                if (read->present)
                    PhotoFolderWatcher->addPath(folder);
            }
        },
        startBound);
}

// Runs once the folder has been quiet for the timer's interval. It prepares tiles only; the
// strip's own list is not changed here.
void TForm1::PhotoStoreTimerTimer()
{
    const QString folder = runtimeSettings().PhotoFolder;
    readThenApply<QStringList>(
        QStringLiteral("store:") + folder, [folder] { return PhotoFiles::build(folder); },
        [this](std::optional<QStringList> paths) {
            if (paths)
                storePhotoTiles(*paths);
        });
}

void TForm1::storePhotoTiles(const QStringList &paths)
{
    // The tile size depends on the screen the window is on, with the primary screen as fallback.
    // Without any screen there is no size to compute, and nothing is stored.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        Pictures::storeTilesInBackground(paths, ViewerPaging::tileSize(screen->size()));
}

// start() counts the full interval anew, so after a swipe the new picture gets its whole time.
void TForm1::startTimer1()
{
    // The strip stays stopped under the site view: its advance would bring the site button
    // and the scrolling line back over the page. Closing the view starts it.
    if (SiteBrowser)
        return;
    // An interval of 0 means the advance is off.
    if (Timer1->interval() > 0)
        Timer1->start();
}

void TForm1::setPhotoList(const QStringList &list)
{
    Strip->setList(list);
}

void TForm1::restartPhotoStrip()
{
    Strip->setIndex(-1);
}

void TForm1::showStripPicture(const QString &, int effect, const QImage &picture)
{
    // Style and picture are handed over before the transition is started, since execute() takes
    // neither as an argument.
    PicShow1->setStyle(effect);
    PicShow1->setPicture(picture);
    runStripTransition();
}

void TForm1::setStripCaptions(const QString &text, PhotoStrip::Captions captions)
{
    setStripCaption(Label2, text);
    if (captions == PhotoStrip::Captions::StripAndEnlarged)
        setStripCaption(StaticText2, text);
}

void TForm1::runStripTransition()
{
    // A transition still running is not interrupted; the new picture is not shown then.
    if (PicShow1->isBusy())
        return;
    PicShow1->execute();
}

void TForm1::enterEnlargedView()
{
    // Leaving puts every control back at its place in the stacking.
    m_stackingBeforeEnlarged.clear();
    // Qt keeps child widgets in stacking order, bottom first, and raise() and lower() reorder this
    // list. It must therefore be recorded before any of the calls below. Separate windows such as
    // dialogs are skipped, as they are not stacked among the controls.
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow())
            m_stackingBeforeEnlarged.append(w);
    }
    ScrollingLine->hide();
    ScrollingLine->lower();
    PicShow1->setPlacement(PicShow::Placement::Fit);
    PicShow1->setBackgroundColor(Themes::windowColor());
    PicShow1->setGeometry(rect());
    PicShow1->raise();
    SpeedButton10->hide();
    Button22->hide();
    Label2->hide();
    // The strip's caption may have changed without this one, see setStripCaptions, so it is copied
    // on entering.
    setStripCaption(StaticText2, Label2->text());
    StaticText2->show();
    // Raised after the picture, which would cover it otherwise.
    StaticText2->raise();
    EnlargedView = true;
}

// Also runs at the start of each strip advance, enlarged or not. Outside the enlarged view the
// calls merely set the normal state again, and the stacking is left alone.
void TForm1::leaveEnlargedView()
{
    StaticText2->hide();
    PicShow1->setPlacement(PicShow::Placement::Shrink);
    PicShow1->setBackgroundColor(Themes::windowColor());
    PicShow1->setGeometry(Panel2->geometry().adjusted(10, 10, -10, -10));
    SpeedButton10->show();
    Button22->show();
    Label2->show();
    if (EnlargedView) {
        // Raising from the bottom up rebuilds the order: for A, B, C each raise puts its widget on
        // top, and the last leaves A, B, C. A control deleted meanwhile reads as null and is
        // skipped.
        for (const QPointer<QWidget> &w : std::as_const(m_stackingBeforeEnlarged)) {
            if (w)
                w->raise();
        }
        m_stackingBeforeEnlarged.clear();
    }
    ScrollingLine->show();
    EnlargedView = false;
}

void TForm1::PicShow1DblClick()
{
    if (EnlargedView)
        leaveEnlargedView();
    else
        enterEnlargedView();
}

void TForm1::FormGesture(SwipeRecognizer::Direction direction)
{
    // Stopped first, so that no timed advance falls into the swipe. startTimer1 below resumes the
    // timer, unless the advance is off or the site view is open.
    stopStrip();
    Strip->swipe(direction, size());
    startTimer1();
}
