#include "BrowserChrom.h"

#include "MyCalendar.h"
#include "components/documentview.h"
#include "model/calendar.h"
#include "model/idle.h"
#include "model/runtimesettings.h"
#include "windows.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace {
constexpr int ButtonHeight = 90;
constexpr int ViewTop = 95;
} // namespace

TFormBrowser::TFormBrowser(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormBrowser"));
    setWindowTitle(QStringLiteral("Веб-страница"));
    // Black behind the page and in the gap under the button.
    setStyleSheet(QStringLiteral("TFormBrowser { background: black; }"));

    SpeedButton1 = new QPushButton(QStringLiteral("Закрыть"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(40);
    SpeedButton1->setFont(font);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFormBrowser::SpeedButton1Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormBrowser::Timer1Timer);

    FormCreate();
}

TFormBrowser::~TFormBrowser()
{
    delete Chromium1;
}

void TFormBrowser::FormCreate()
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1280, 1024));
    SpeedButton1->setGeometry(0, 0, width(), ButtonHeight);
}

void TFormBrowser::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // No window manager places a kiosk window: it covers the screen before it shows.
        if (QScreen *s = screen())
            setGeometry(s->geometry());
        // The page is drawn through OpenGL: when such a child first appears in a shown window,
        // Qt makes the window anew and a modal window made anew is no longer modal, so the
        // window under it would take all input. Built before showing, it is there from the start.
        if (!m_open)
            FormShow();
    }
    QDialog::setVisible(visible);
}

void TFormBrowser::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous() && m_open)
        FormClose();
}

void TFormBrowser::FormShow()
{
    m_open = true;
    if (FormCalendar)
        FormCalendar->holdIdleClose();
    SpeedButton1->setGeometry(0, 0, width(), ButtonHeight);
    delete Chromium1;
    Chromium1 = new DocumentView(this);
    Chromium1->setObjectName(QStringLiteral("Chromium1"));
    Chromium1->setGeometry(0, ViewTop, width(), height() - ViewTop);
    Chromium1->setBackgroundColor(Qt::black);
    Chromium1->show();
    Chromium1->load(Calendar::localPath(BrowserPageAddress));
    Timer1->start();
}

// Runs at every closing, also the second one of the idle rule after "Закрыть".
void TFormBrowser::FormClose()
{
    m_open = false;
    if (FormCalendar)
        FormCalendar->releaseIdleClose();
    delete Chromium1;
}

void TFormBrowser::SpeedButton1Click()
{
    // Timer1 keeps running: the idle rule closes the hidden window once more.
    reject();
}

void TFormBrowser::Timer1Timer()
{
    if (IdleSeconds() < quint32(qMax(0, runtimeSettings().IdleTimeout)))
        return;
    if (isVisible())
        reject();
    else
        FormClose();
    Timer1->stop();
}

void TFormBrowser::keyPressEvent(QKeyEvent *event)
{
    // Escape would close a dialog; visitors leave with "Закрыть" or by waiting.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
