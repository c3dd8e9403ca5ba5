#include "Unit1.h"

#include "PASSWORD.h"
#include "Raspisanie.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "MyCalendar.h"
#include "browserview.h"
#include "clock.h"
#include "dialogs.h"
#include "idle.h"
#include "inistore.h"
#include "installationsettings.h"
#include "platform.h"
#include "runtimesettings.h"
#include "scrollingtext.h"
#include "startupsettings.h"
#include "themes.h"
#include "windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>

using namespace StartupSettings;

namespace {

QFont pixelFont(const QString &family, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

int pointSize(const QString &text, int fallback)
{
    return qMax(1, toDecimal(text).value_or(fallback));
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

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    createControls();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::createControls()
{
    auto sectionButton = [this](const char *name) {
        auto *button = new QPushButton(this);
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

    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(2);
    PicShow1 = new QWidget(this);
    PicShow1->setObjectName(QStringLiteral("PicShow1"));
    PicShow1->setAutoFillBackground(true);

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
}

void TForm1::FormCreate()
{
    RuntimeSettings &s = runtimeSettings();

    // 1
    setWindowTitle(QStringLiteral("Tablo"));

    // 2
    LocatorIni = std::make_unique<IniStore>(Platform::inProgramFolder(LocatorFileName));
    readLocator(*LocatorIni, s);

    // 3
    MainSettingsIni = std::make_unique<IniStore>(s.SettingsFilePath);
    const SectionCaptions captions = readMainSettings(*MainSettingsIni, s);
    Raspisanie1->setText(captions.calendar);
    Button22->setText(captions.photo);
    Raspisanie3->setText(captions.schedule);
    Button21->setText(captions.video);

    // 4: an unknown name keeps the theme in force.
    Themes::apply(s.StyleName);

    // 5
    Timer9->start();
    TransitionCounter = 0;
    LastRandomIndex = 1;
    PhotoIndex = 0;

    // 6 to 8. The weather panel stays hidden until it has a forecast to show.
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1280, 1024);
    setGeometry(screen);
    applyLayout(MainLayout::Weather::Hidden);
    Timer9->setInterval(qMax(0, s.RereadInterval));

    // 9
    SpeedButton10->setText(s.SiteButtonCaption + QStringLiteral("  "));
    Button26->setText(QStringLiteral("ЗАКРЫТЬ  "));
    applyButtonFonts();

    // 10
    ScrollingLine = new ScrollingText(this);
    ScrollingLine->setObjectName(QStringLiteral("ScrollingLine"));
    ScrollingLine->setFont(QFont(QStringLiteral("Times New Roman"), 35, QFont::Bold));
    ScrollingLine->setGeometry(MainLayout::compute(width(), height(), MainLayout::Weather::Hidden).ScrollingLine);
    ScrollingLine->setTextOffset(-8);
    startScrollingLine(QStringLiteral("Отсутствует файл бегущей строки"));

    // 11
    if (!hasMarker(*MainSettingsIni)) {
        writeMainDefaults(*MainSettingsIni);
        Themes::apply(s.StyleName);
    }
    applyThemeColors();

    // 12
    RebuildPhotoList();

    // 13
    ScheduleIni = std::make_unique<IniStore>(settingsFolder(s) + QDir::separator() + ScheduleFileName);
    if (!hasMarker(*ScheduleIni))
        writeScheduleDefaults(*ScheduleIni);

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
    const FontStyleSet styles = fontStylesFromText(s.ButtonFontStyles);
    auto font = [&](const QString &size, int fallback) {
        QFont f(s.ButtonFontName);
        f.setPointSize(pointSize(size, fallback));
        f.setBold(styles.bold);
        f.setItalic(styles.italic);
        f.setUnderline(styles.underline);
        f.setStrikeOut(styles.strikeOut);
        return f;
    };
    SpeedButton10->setFont(font(s.SiteButtonFontSize, 20));
    const QFont sectionFont = font(s.ButtonFontSize, 18);
    for (QPushButton *b : {Raspisanie1, Raspisanie3, Button21, Button22, Button26})
        b->setFont(sectionFont);
}

void TForm1::startScrollingLine(const QString &missingText)
{
    RuntimeSettings &s = runtimeSettings();
    const std::optional<QString> text = readScrollingText(s.ScrollingTextFile);
    s.ScrollingTextContent = text.value_or(missingText);
    ScrollingLine->stop();
    ScrollingLine->setStep(qBound(0, toDecimal(s.ScrollingTextSpeed).value_or(1), 255));
    ScrollingLine->setText(s.ScrollingTextContent);
    ScrollingLine->start();
}

void TForm1::applyThemeColors()
{
    const QColor window = Themes::windowColor();
    const QColor text = Themes::windowTextColor();
    QPalette strip = PicShow1->palette();
    strip.setColor(QPalette::Window, window);
    PicShow1->setPalette(strip);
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
    Timer1->stop();
    for (QWidget *w : std::initializer_list<QWidget *>{SpeedButton10, Raspisanie1, Raspisanie3,
                                                       Panel3, Panel1, Button21, Button22})
        w->hide();
    delete SiteBrowser;
    SiteBrowser = new BrowserView(this);
    SiteBrowser->setObjectName(QStringLiteral("SiteBrowser"));
    SiteBrowser->setGeometry(MainLayout::compute(width(), height(), MainLayout::Weather::Hidden).SiteBrowser);
    SiteBrowser->setBackgroundColor(Themes::windowColor());
    SiteBrowser->show();
    SiteBrowser->raise();
    SiteBrowser->load(runtimeSettings().SiteAddress);
    for (QWidget *w : std::initializer_list<QWidget *>{Button26, SpeedButton1, SpeedButton2, SpeedButton3}) {
        w->show();
        w->raise();
    }
    Timer8->start();
}

void TForm1::closeSiteView()
{
    for (QWidget *w : std::initializer_list<QWidget *>{Button26, SpeedButton1, SpeedButton2, SpeedButton3})
        w->hide();
    delete SiteBrowser;
    for (QWidget *w : std::initializer_list<QWidget *>{SpeedButton10, Raspisanie1, Raspisanie3,
                                                       Panel3, Panel1, Button21, Button22})
        w->show();
    Timer1->start();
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

void TForm1::Button21Click()
{
    if (!QFileInfo(runtimeSettings().VideoFolder).isDir()) {
        showMessage(this, QStringLiteral("Доступных видеоматериалов нет!"), windowTitle());
        return;
    }
    Timer1->stop();
    showModal(Form6);
}

void TForm1::Button22Click()
{
    showModal(Form5);
}

void TForm1::Raspisanie1Click()
{
    showModal(FormCalendar);
}

void TForm1::Raspisanie3Click()
{
    const bool view = runtimeSettings().ScheduleViewEnabled;
    MyRaspisanie->FlowPanel2->setVisible(view);
    MyRaspisanie->Label1->setVisible(view);
    showModal(MyRaspisanie);
}

void TForm1::Timer1Timer()
{
    // The strip's advance comes with the photo strip.
}

void TForm1::Timer2Timer()
{
    const QDateTime now = Clock::now();
    const QLocale locale;
    // The long time format names the time zone; the clock does not show it.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    Panel1->setText(locale.toString(now.time(), format.trimmed()));
    Panel3->setText(locale.toString(now.date(), QLocale::ShortFormat));
}

void TForm1::Timer4Timer()
{
    // The weather reload comes with the weather panel.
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
    // The periodic re-read comes with the main screen's timers.
}

void TForm1::RebuildPhotoList()
{
    // The photo list comes with the photo strip.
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
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (event->key() == Qt::Key_F3 && mods == Qt::ControlModifier) {
        showModal(Form4);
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
