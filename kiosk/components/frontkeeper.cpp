#include "frontkeeper.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

FrontKeeper::FrontKeeper(QWidget *window) : QObject(window), m_window(window)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(DelayMs);
    connect(m_timer, &QTimer::timeout, this, &FrontKeeper::restore);
    window->installEventFilter(this);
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
    if (m_window && !QCoreApplication::closingDown())
        m_timer->start();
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
    return m_window->isMinimized() || !isExposed()
        || QGuiApplication::applicationState() != Qt::ApplicationActive;
}

void FrontKeeper::restore()
{
    if (!needsRestore())
        return;
    // A window the manager unmapped ("show desktop") cannot be activated; mapped anew, it
    // is the manager's to show again.
    if (!isExposed())
        m_window->hide();
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen
                             | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // The manager may not grant it at the first asking.
    m_timer->start(DelayMs * 3);
}
