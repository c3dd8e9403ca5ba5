#include "components/systemidle.h"

#include "model/idle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Time since the program's own last keyboard, mouse or touch event.
class InputWatcher : public QObject
{
public:
    explicit InputWatcher(QObject *parent) : QObject(parent) { m_sinceInput.start(); }

    quint32 idleMilliseconds() const { return quint32(m_sinceInput.elapsed()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
            m_sinceInput.restart();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_sinceInput;
};

} // namespace

#ifdef TABLO_HAVE_XSS
// Xlib's macros (KeyPress, ...) clash with Qt's names: included after all Qt code above.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {
// The desktop's idle time, or nothing when there is no X display with the extension.
class X11Idle
{
public:
    X11Idle()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        m_display = XOpenDisplay(nullptr);
        int eventBase = 0;
        int errorBase = 0;
        if (m_display && !XScreenSaverQueryExtension(m_display, &eventBase, &errorBase)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
        if (m_display)
            m_info = XScreenSaverAllocInfo();
    }
    ~X11Idle()
    {
        if (m_info)
            XFree(m_info);
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool available() const { return m_display && m_info; }
    quint32 idleMilliseconds() const
    {
        XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), m_info);
        return quint32(m_info->idle);
    }

private:
    Display *m_display = nullptr;
    XScreenSaverInfo *m_info = nullptr;
};
} // namespace
#endif

void SystemIdle::install(QObject *application)
{
    auto *watcher = new InputWatcher(application);
    application->installEventFilter(watcher);
#if defined(Q_OS_WIN)
    Q_UNUSED(watcher);
    Idle::setMillisecondsSource([] {
        LASTINPUTINFO info { sizeof(LASTINPUTINFO), 0 };
        if (!GetLastInputInfo(&info))
            return quint32(0);
        return quint32(GetTickCount() - info.dwTime);
    });
#elif defined(TABLO_HAVE_XSS)
    static X11Idle x11;
    if (x11.available()) {
        // The desktop's idle time also covers input to other programs; the program's own
        // input is still counted so that synthetic events keep the screens alive as well.
        Idle::setMillisecondsSource(
            [watcher] { return qMin(x11.idleMilliseconds(), watcher->idleMilliseconds()); });
        return;
    }
    Idle::setMillisecondsSource([watcher] { return watcher->idleMilliseconds(); });
#else
    Idle::setMillisecondsSource([watcher] { return watcher->idleMilliseconds(); });
#endif
}
