// The main screen's two ways out of the kiosk: Ctrl+F3 (the settings gate) and Alt+F4 or a
// close request (the exit password).
#include "PASSWORD.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "components/dialogs.h"
#include "components/documentview.h"
#include "model/mainscreen.h"
#include "windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

bool TForm1::focusInSiteBrowser() const
{
    const QWidget *focus = QApplication::focusWidget();
    return SiteBrowser && focus && (focus == SiteBrowser || SiteBrowser->isAncestorOf(focus));
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    FormKeyDown(event);
}

void TForm1::FormKeyDown(QKeyEvent *event)
{
    // Keys typed into the site's page are the page's.
    if (focusInSiteBrowser()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (MainScreen::keyAction(event->key(), event->modifiers())) {
    case MainScreen::KeyAction::SettingsGate:
        Form4->showFor(Form3);
        return;
    case MainScreen::KeyAction::Exit:
        // Swallowed: only the exit password closes the main window.
        requestExit();
        return;
    case MainScreen::KeyAction::None:
        break;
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