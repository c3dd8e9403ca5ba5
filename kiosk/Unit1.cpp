#include "Unit1.h"

#include "MyCalendar.h"
#include "PASSWORD.h"
#include "Raspisanie.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "captionbutton.h"
#include "clock.h"
#include "dialogs.h"
#include "documentview.h"
#include "filereader.h"
#include "idle.h"
#include "inistore.h"
#include "installationsettings.h"
#include "passwordcheck.h"
#include "photolist.h"
#include "picshow.h"
#include "platform.h"
#include "rereadsettings.h"
#include "runtimesettings.h"
#include "scrollingtext.h"
#include "siteview.h"
#include "startupsettings.h"
#include "themes.h"
#include "weatherfeed.h"
#include "weatherfetch.h"
#include "windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>

#include <utility>

using namespace StartupSettings;

namespace {

QFont pixelFont(const QString &family, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The main-screen buttons' font: family and styles from the settings, the given size.
QFont buttonFont(int points)
{
    const RuntimeSettings &s = runtimeSettings();
    const FontStyleSet styles = fontStylesFromText(s.ButtonFontStyles);
    QFont font(s.ButtonFontName);
    font.setPointSize(qMax(1, points));
    font.setBold(styles.bold);
    font.setItalic(styles.italic);
    font.setUnderline(styles.underline);
    font.setStrikeOut(styles.strikeOut);
    return font;
}

// An icon drawn in the theme's button text colour, so that it reads on every theme.
QIcon tintedIcon(const QString &resource, const QColor &color, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(resource).render(&painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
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
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QFontMetrics metrics(font());
        const QRect area = contentsRect();
        const int baseline = area.bottom() - metrics.descent();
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

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    createControls();
    FormCreate();
}

TForm1::~TForm1() = default;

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
    PhotoStoreTimer->setSingleShot(true);
    PhotoFolderWatcher = new QFileSystemWatcher(this);
    connect(PhotoFolderWatcher, &QFileSystemWatcher::directoryChanged, PhotoStoreTimer,
            qOverload<>(&QTimer::start));
}

void TForm1::FormCreate()
{
    RuntimeSettings &s = runtimeSettings();

    setWindowTitle(QStringLiteral("Tablo"));

    // Every file is read through the reader, all of them together within one bound: a
    // share that does not answer leaves the defaults in memory, and nothing is written over
    // a file that was not read. Reads still on their way are applied when they arrive.
    FileReader &reader = FileReader::instance();
    const QDeadlineTimer startBound = reader.startDeadline().isForever()
        ? QDeadlineTimer(reader.bound())
        : reader.startDeadline();

    // Where the main settings file is. Unread, it hides the password: none opens.
    const QString locatorPath = Platform::inProgramFolder(LocatorFileName);
    LocatorIni = std::make_unique<IniStore>(locatorPath);
    const auto locator = reader.wait<RuntimeSettings>(
        QStringLiteral("locator:") + locatorPath,
        [locatorPath, copy = s]() mutable {
            IniStore store(locatorPath);
            readLocator(store, copy);
            return copy;
        },
        startBound);
    s.SettingsFilePath =
        locator ? locator->SettingsFilePath : Platform::inProgramFolder(MainFileName);
    s.AccessPassword = locator ? locator->AccessPassword : PasswordCheck::hiddenPassword();

    // The main settings and the section buttons' captions.
    MainSettingsIni = std::make_unique<IniStore>(s.SettingsFilePath);
    const QString mainPath = s.SettingsFilePath;
    const auto main = reader.wait<std::shared_ptr<const IniSnapshot>>(
        QStringLiteral("ini:") + mainPath,
        [mainPath] { return std::make_shared<const IniSnapshot>(mainPath); }, startBound);
    const bool mainRead = main && (*main)->isReadable();
    const IniSnapshot unread { QString() };
    const SectionCaptions captions = readMainSettings(mainRead ? **main : unread, s);
    Raspisanie1->setText(captions.calendar);
    Button22->setText(captions.photo);
    Raspisanie3->setText(captions.schedule);
    Button21->setText(captions.video);

    // An unknown theme name keeps the theme in force.
    Themes::apply(s.StyleName);

    // The re-read runs; the strip starts afresh.
    Timer9->start();
    Strip->reset();

    // Layout and weather. The strip takes the weather panel's room until a forecast has arrived:
    // the feed is fetched without blocking, so a silent server cannot hold the start-up.
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1280, 1024);
    setGeometry(screen);
    applyLayout(MainLayout::Weather::Hidden);
    loadWeater();
    // Unread settings are looked for again in five minutes, as by the re-read.
    setTimerInterval(Timer9, mainRead ? s.RereadInterval : 300000);

    // The site button's caption and the buttons' fonts.
    SpeedButton10->setText(s.SiteButtonCaption + QStringLiteral("  "));
    Button26->setText(QStringLiteral("ЗАКРЫТЬ  "));
    applyButtonFonts();

    // The scrolling line.
    ScrollingLine = new ScrollingText(this);
    ScrollingLine->setObjectName(QStringLiteral("ScrollingLine"));
    ScrollingLine->setFont(QFont(QStringLiteral("Times New Roman"), 35, QFont::Bold));
    ScrollingLine->setGeometry(
        MainLayout::compute(width(), height(), MainLayout::Weather::Hidden).ScrollingLine);
    ScrollingLine->setTextOffset(-8);
    startScrollingLine(QStringLiteral("Отсутствует файл бегущей строки"), &startBound);

    // A main settings file read without its marker gets the defaults written (the store
    // looks at the marker again and never writes over a file it cannot read).
    if (mainRead && !hasMarker(**main)) {
        reader.wait<bool>(
            QStringLiteral("write:") + mainPath,
            [mainPath] {
                IniStore store(mainPath);
                return hasMarker(store) || writeMainDefaults(store);
            },
            startBound);
        Themes::apply(s.StyleName);
    }
    applyThemeColors();

    // The strip's list. The photo screen's tiles of the list are made ready in the background, so
    // that its pages are read instead of decoded, even the first after a start.
    listPhotoFolder(PhotoTiles::Store, &startBound);

    // The schedule file, with its defaults when it has no marker.
    const QString schedulePath = settingsFolder(s) + QDir::separator() + ScheduleFileName;
    ScheduleIni = std::make_unique<IniStore>(schedulePath);
    if (mainRead) {
        reader.wait<bool>(
            QStringLiteral("write:") + schedulePath,
            [schedulePath] {
                IniStore store(schedulePath);
                return hasMarker(store) || writeScheduleDefaults(store);
            },
            startBound);
    }

    Timer1->start();
    Timer2->start();
    Timer4->start();
    Timer8->start();
    Timer2Timer();
}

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

void TForm1::applyButtonFonts()
{
    const RuntimeSettings &s = runtimeSettings();
    SpeedButton10->setFont(buttonFont(s.SiteButtonFontSize));
    const QFont sectionFont = buttonFont(s.ButtonFontSize);
    for (QPushButton *b : { Raspisanie1, Raspisanie3, Button21, Button22, Button26 })
        b->setFont(sectionFont);
}

void TForm1::startScrollingLine(const QString &missingText, const QDeadlineTimer *startBound)
{
    const QString path = runtimeSettings().ScrollingTextFile;
    readThenApply<std::optional<QString>>(
        QStringLiteral("text:") + path, [path] { return readScrollingText(path); },
        [this, missingText](std::optional<std::optional<QString>> text) {
            showScrollingLine(text ? *text : std::nullopt, missingText);
        },
        startBound);
}

void TForm1::showScrollingLine(const std::optional<QString> &text, const QString &missingText)
{
    RuntimeSettings &s = runtimeSettings();
    s.ScrollingTextContent = text.value_or(missingText);
    ScrollingLine->stop();
    ScrollingLine->setStep(qBound(0, s.ScrollingTextSpeed, 255));
    ScrollingLine->setText(s.ScrollingTextContent);
    ScrollingLine->start();
}

void TForm1::applyThemeColors()
{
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
    return SiteBrowser ? ScreenState::SiteView : ScreenState::Normal;
}

void TForm1::SpeedButton10Click()
{
    stopStrip();
    for (QWidget *w : std::initializer_list<QWidget *> { SpeedButton10, Raspisanie1, Raspisanie3,
                                                         Panel3, Panel1, Button21, Button22 })
        w->hide();
    delete SiteWindow;
    SiteWindow = new SiteView(
        this, MainLayout::compute(width(), height(), MainLayout::Weather::Hidden).SiteBrowser,
        Themes::windowColor(), runtimeSettings().SiteAddress);
    SiteBrowser = SiteWindow->browser();
    // Covered by the browser anyway: hidden, the line stops its frames.
    ScrollingLine->hide();
    for (QWidget *w :
         std::initializer_list<QWidget *> { Button26, SpeedButton1, SpeedButton2, SpeedButton3 }) {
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
    if (SiteWindow)
        ScrollingLine->show();
    delete SiteWindow;
    for (QWidget *w : std::initializer_list<QWidget *> { SpeedButton10, Raspisanie1, Raspisanie3,
                                                         Panel3, Panel1, Button21, Button22 })
        w->show();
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

namespace {

// Whether a folder is there, asked through the reader; nullopt when it does not answer in time.
std::optional<bool> folderThere(const QString &folder)
{
    return FileReader::instance().wait<bool>(QStringLiteral("isdir:") + folder,
                                             [folder] { return QFileInfo(folder).isDir(); });
}

} // namespace

void TForm1::Button21Click()
{
    // A folder that does not answer in time has no films to show either.
    if (!folderThere(runtimeSettings().VideoFolder).value_or(false)) {
        showMessage(this, QStringLiteral("Доступных видеоматериалов нет!"), windowTitle());
        return;
    }
    stopStrip();
    showModal(Form6);
    // The strip resumes when the video player has closed.
    startTimer1();
}

void TForm1::Button22Click()
{
    // Not answering in time, the photo screen opens and says that it has no access.
    if (!folderThere(runtimeSettings().PhotoFolder).value_or(true)) {
        showMessage(this, QStringLiteral("Доступных фото нет!!!"), windowTitle());
        return;
    }
    // The strip keeps advancing behind the viewer.
    showModal(Form5);

    stopStrip();
    Strip->showNext(size());
    startTimer1();
}

void TForm1::Raspisanie1Click()
{
    showModal(FormCalendar);
}

void TForm1::Raspisanie3Click()
{
    MyRaspisanie->setBellsShown(runtimeSettings().ScheduleViewEnabled);
    showModal(MyRaspisanie);
}

void TForm1::Timer1Timer()
{
    Strip->advance(size());
}

void TForm1::stopStrip()
{
    Timer1->stop();
    Strip->stop();
}

void TForm1::Timer2Timer()
{
    const QDateTime now = Clock::now();
    const QLocale locale;
    // The long time format names the time zone; the clock does not show it. Russian
    // desktops write the hour without a leading zero (9:05:07), unlike the locale data.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    if (locale.language() == QLocale::Russian)
        format = QStringLiteral("H:mm:ss");
    Panel1->setText(locale.toString(now.time(), format.trimmed()));
    Panel3->setText(locale.toString(now.date(), QLocale::ShortFormat));
}

void TForm1::Timer4Timer()
{
    // The panel's old controls go when the new answer is applied, not before: the panel
    // does not stand empty while the feed is on its way.
    loadWeater();
}

void TForm1::Timer8Timer()
{
    if (IdleSeconds() < quint32(qMax(0, runtimeSettings().IdleTimeout)))
        return;
    closeSiteView();
    Timer8->stop();
}

void TForm1::Timer9Timer()
{
    // The files are read off the screen's thread; the screen keeps what it shows until they
    // arrive. A re-read still stuck on a share is joined, not started again.
    const QString locatorPath = Platform::inProgramFolder(LocatorFileName);
    readThenApply<RereadSettings::Files>(
        QStringLiteral("reread:") + locatorPath,
        [locatorPath] { return RereadSettings::readFiles(locatorPath); },
        [this](std::optional<RereadSettings::Files> files) { applyReread(files); });
}

void TForm1::applyReread(const std::optional<RereadSettings::Files> &files)
{
    // Told when the answer has been taken in, whichever way it went.
    auto applied = qScopeGuard([this] { emit rereadApplied(); });
    RuntimeSettings &s = runtimeSettings();

    // A main settings file that has vanished or does not answer (a share that is down) is
    // looked for again in five minutes; the screen keeps what it has.
    if (!files) {
        setTimerInterval(Timer9, 300000);
        return;
    }
    s.SettingsFilePath = files->settingsFilePath;
    // A file that is there but cannot be read counts as missing: its keys are unknown.
    if (!files->main || !RereadSettings::readMainSettings(*files->main, s)) {
        setTimerInterval(Timer9, 300000);
        return;
    }
    const IniSnapshot &main = *files->main;
    MainSettingsIni = std::make_unique<IniStore>(s.SettingsFilePath);
    stopStrip();

    // The weather: switched off, the panel keeps its content until the hourly reload.
    if (s.WeatherEnabled)
        loadWeater();

    // Style boxes, theme and colours; the strip's swipes start over.
    FontCheckBoxes = RereadSettings::readCheckBoxes(main);
    Themes::apply(s.StyleName);
    applyThemeColors();
    Strip->setIndex(-1);

    // After a re-read the section buttons take the site button's size too.
    SpeedButton10->setText(s.SiteButtonCaption + QStringLiteral("  "));
    const QFont font = buttonFont(s.SiteButtonFontSize);
    for (QPushButton *b : { SpeedButton10, Raspisanie1, Raspisanie3, Button21, Button22 })
        b->setFont(font);

    // The scrolling line, read afresh.
    startScrollingLine(QStringLiteral("Нет доступа до файла бегущей строки"));

    // The strip's list and its advance. A strip stopped by [time] image = 0 runs again once the
    // setting is positive.
    listPhotoFolder(PhotoTiles::Store);
    if (Timer1->interval() <= 0 && s.SlideInterval > 0)
        Timer1->setInterval(s.SlideInterval);
    startTimer1();
    setTimerInterval(Timer9, s.RereadInterval);
}

void TForm1::setTimerInterval(QTimer *timer, int milliseconds)
{
    // A QTimer of interval 0 would fire at every turn of the event loop.
    if (milliseconds <= 0) {
        timer->stop();
        timer->setInterval(0);
        return;
    }
    timer->start(milliseconds);
}

void TForm1::IsUrlReachable(const QString &url, std::function<void(bool)> done)
{
    if (!m_weatherFetch)
        m_weatherFetch = new Weather::Fetch(this);
    m_weatherFetch->checkReachable(QUrl(url), std::move(done));
}

bool TForm1::isWeatherLoading() const
{
    return m_weatherLoading;
}

void TForm1::loadWeater()
{
    // A load still on its way is overtaken by this one.
    if (m_weatherFetch)
        m_weatherFetch->cancel();
    m_weatherLoading = true;
    const QString url = Weather::feedUrl(Weather::feedBase(), runtimeSettings().CityCode);
    IsUrlReachable(url, [this, url](bool reachable) {
        if (!reachable || !runtimeSettings().WeatherEnabled) {
            applyForecasts(nullptr);
            return;
        }
        m_weatherFetch->download(QUrl(url), [this](std::optional<QByteArray> body) {
            const auto forecasts = body ? Weather::parseFeed(*body) : std::nullopt;
            applyForecasts(forecasts ? &*forecasts : nullptr);
        });
    });
}

void TForm1::hideWeather()
{
    Panel4->hide();
    Panel2->setGeometry(MainLayout::compute(width(), height(), MainLayout::Weather::Hidden).Panel2);
    placeStrip();
}

void TForm1::showWeatherBand()
{
    const MainLayout l = MainLayout::compute(width(), height(), MainLayout::Weather::Shown);
    Panel4->setGeometry(l.Panel4);
    Panel2->setGeometry(l.Panel2);
    Panel4->show();
    placeStrip();
}

void TForm1::placeStrip()
{
    // The picture and the captions follow the frame at once: a picture left at the old place
    // would cover the weather panel until the next advance.
    const QRect frame = Panel2->geometry();
    if (!EnlargedView)
        PicShow1->setGeometry(frame.adjusted(10, 10, -10, -10));
    Label2->move(frame.left() + 50, frame.bottom() + 1 + 5);
    StaticText2->move(frame.left() + 40, height() - 60);
}

void TForm1::applyForecasts(const QList<Weather::Forecast> *forecasts)
{
    m_weatherLoading = false;
    // The slots are built at the size the panel takes when shown.
    Panel4->setGeometry(MainLayout::compute(width(), height(), MainLayout::Weather::Shown).Panel4);
    if (!forecasts || !Panel4->setForecasts(*forecasts, Clock::now().date())) {
        Panel4->clear();
        hideWeather();
        return;
    }
    showWeatherBand();
}

void TForm1::RebuildPhotoList()
{
    listPhotoFolder(PhotoTiles::Keep);
}

void TForm1::listPhotoFolder(PhotoTiles tiles, const QDeadlineTimer *startBound)
{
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
            if (read && watched != QStringList { folder }) {
                if (!watched.isEmpty())
                    PhotoFolderWatcher->removePaths(watched);
                if (read->present)
                    PhotoFolderWatcher->addPath(folder);
            }
        },
        startBound);
}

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
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        Pictures::storeTilesInBackground(paths, ViewerPaging::tileSize(screen->size()));
}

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
    setStripCaption(StaticText2, Label2->text());
    StaticText2->show();
    StaticText2->raise();
    EnlargedView = true;
}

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
    stopStrip();
    Strip->swipe(direction, size());
    startTimer1();
}

bool TForm1::focusInSiteBrowser() const
{
    const QWidget *focus = QApplication::focusWidget();
    return SiteBrowser && focus && (focus == SiteBrowser || SiteBrowser->isAncestorOf(focus));
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    if (focusInSiteBrowser()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto mods =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (event->key() == Qt::Key_F3 && mods == Qt::ControlModifier) {
        Form4->showFor(Form3);
        return;
    }
    if (event->key() == Qt::Key_F4 && mods == Qt::AltModifier) {
        // Swallowed: only the exit password closes the main window.
        requestExit();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_exitConfirmed) {
        event->accept();
        return;
    }
    // A window manager turns Alt+F4 into a close request: it asks for the password too.
    event->ignore();
    QTimer::singleShot(0, this, &TForm1::requestExit);
}

void TForm1::requestExit()
{
    if (m_exitConfirmed || !PasswordDlg || PasswordDlg->isVisible())
        return;
    if (showModal(PasswordDlg) != QDialog::Accepted)
        return;
    m_exitConfirmed = true;
    close();
}

// ---------------------------------------------------------------------------------------
// Applied by the settings window's Save.

void TForm1::applySavedButtons(const FontStyleSet &styles)
{
    const RuntimeSettings &s = runtimeSettings();
    auto font = [&](int size) {
        QFont f(s.ButtonFontName);
        f.setPointSize(qMax(1, size));
        f.setBold(styles.bold);
        f.setItalic(styles.italic);
        f.setUnderline(styles.underline);
        f.setStrikeOut(styles.strikeOut);
        return f;
    };
    Button26->setText(QStringLiteral("ЗАКРЫТЬ  "));
    Button26->setFont(font(s.ButtonFontSize));
    SpeedButton10->setText(s.SiteButtonCaption + QStringLiteral("  "));
    const QFont siteFont = font(s.SiteButtonFontSize);
    for (QPushButton *b : { SpeedButton10, Raspisanie1, Raspisanie3, Button21, Button22 })
        b->setFont(siteFont);
}

void TForm1::restartScrollingText(const QString &text, int speed)
{
    ScrollingLine->stop();
    ScrollingLine->setStep(qBound(0, speed, 255));
    ScrollingLine->setText(text);
    ScrollingLine->start();
}

void TForm1::setPhotoFolder(const QString &folder)
{
    runtimeSettings().PhotoFolder = folder;
    listPhotoFolder(PhotoTiles::Store);
}
