#include "components/frontkeeper.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#ifdef TABLO_HAVE_XSS
#include <X11/Xlib.h>
#endif

namespace {

// The program's other windows on screen: the site view over the main screen, a screen shown
// from it, a dialog. The manager hides them with the main window ("show desktop") or alone.
QList<QWidget *> ownWindowsShown(const QWidget *main)
{
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == main || !w->isVisible() || w->testAttribute(Qt::WA_DontShowOnScreen))
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        shown << w;
    }
    return shown;
}

bool isUnmapped(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && !handle->isExposed();
}

// Maps the window anew without changing what the program believes of it: a modal screen hidden
// and shown again by Qt would end its modal loop. Mapping a window the manager iconified or
// unmapped asks the manager to show it again.
void mapAgain(QWidget *window)
{
#ifdef TABLO_HAVE_XSS
    if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (Display *display = x11->display()) {
            XMapRaised(display, static_cast<Window>(window->winId()));
            XFlush(display);
            return;
        }
    }
#endif
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
}

} // namespace

FrontKeeper::FrontKeeper(QWidget *window) : QObject(window), m_window(window)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(DelayMs);
    connect(m_timer, &QTimer::timeout, this, &FrontKeeper::restore);
    window->installEventFilter(this);
    // The program's window that held the focus last gets it back; asking for the main window
    // while a window over it is mapped again would pass the focus back and forth between them.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (focus)
            m_lastFocus = focus;
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    scheduleRestore();
            });
}

bool FrontKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (m_window->isMinimized())
                scheduleRestore();
            break;
        case QEvent::Hide:
            // The manager's unmapping; the program's own hide() or close() is not spontaneous.
            if (event->spontaneous())
                scheduleRestore();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FrontKeeper::scheduleRestore()
{
    // The retries' longer interval must not slow the answer to the next time it is put away.
    if (m_window && !QCoreApplication::closingDown())
        m_timer->start(DelayMs);
}

bool FrontKeeper::isExposed() const
{
    const QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    return handle && handle->isExposed();
}

bool FrontKeeper::needsRestore() const
{
    // A closed window (the exit password given) stays closed.
    if (!m_window || !m_window->isVisible() || QCoreApplication::closingDown())
        return false;
    if (m_window->isMinimized() || !isExposed()
        || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return true;
    const QList<QWidget *> own = ownWindowsShown(m_window);
    return std::any_of(own.cbegin(), own.cend(), isUnmapped);
}

void FrontKeeper::restore()
{
    if (!needsRestore()) {
        // The manager may have given the focus to the main window it mapped again after the
        // program asked for the one over it: asked once more, never again after that.
        const QWindow *focus = QGuiApplication::focusWindow();
        if (m_focusTarget && m_focusTarget->isVisible() && focus
            && focus != m_focusTarget->windowHandle())
            m_focusTarget->activateWindow();
        m_focusTarget = nullptr;
        return;
    }
    // A window the manager unmapped ("show desktop") cannot be activated; mapped anew, it
    // is the manager's to show again.
    if (!isExposed())
        m_window->hide();
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized)
                             | Qt::WindowFullScreen);
    m_window->show();
    m_window->raise();
    // The windows over it come back with it, in front of it.
    QWidget *focus = m_window;
    for (QWidget *own : ownWindowsShown(m_window)) {
        if (isUnmapped(own) || own->isMinimized())
            mapAgain(own);
        if (own->windowHandle() && own->windowHandle() == m_lastFocus)
            focus = own;
    }
    // One request, once every window is asked for: Qt activates a window only once it is mapped.
    focus->activateWindow();
    m_focusTarget = focus;
    // The manager may not grant it at the first asking.
    m_timer->start(DelayMs * 3);
}
