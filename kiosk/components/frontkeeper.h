#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

class QTimer;

// Keeps the kiosk's main window in front under a window manager: minimised (a window menu,
// "show desktop"), unmapped by the manager, or left behind when another program's window
// takes the focus, it comes back full screen, raised and active on its own, and so do the
// program's own windows over it (the site view, a screen shown from it) that the manager hid;
// the focus goes back to the program's window that held it.
// A window the program itself hides or closes stays so.
class FrontKeeper : public QObject
{
    Q_OBJECT
public:
    explicit FrontKeeper(QWidget *window);

    // How long the program may be out of front before it comes back; a moment, so that a
    // focus passing between windows does not start a tug of war.
    static constexpr int DelayMs = 300;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRestore();
    void restore();
    bool needsRestore() const;
    bool isExposed() const;

    QPointer<QWidget> m_window;
    QTimer *m_timer = nullptr;
    QPointer<QWindow> m_lastFocus;
    // The window the last restore gave the focus to, until the next look.
    QPointer<QWidget> m_focusTarget;
};
