#include "passwordprompt.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

PasswordPrompt::PasswordPrompt(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    // Where Tahoma is missing, a font of Arial's metrics keeps the prompt inside the window.
    QFont font;
    font.setFamilies(
        { QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial") });
    font.setPixelSize(11);
    setFont(font);
}

void PasswordPrompt::showEvent(QShowEvent *event)
{
    // Centred on the screen, not on the main window that owns the dialog.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->geometry().center() - rect().center());
    QDialog::showEvent(event);
    FormShow();
    m_selectOnActivation = true;
}

void PasswordPrompt::changeEvent(QEvent *event)
{
    // Focus changes on the way to activation can drop the selection; the entry starts
    // selected, so that typing replaces it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_selectOnActivation) {
        m_selectOnActivation = false;
        if (m_entry)
            m_entry->selectAll();
    }
    QDialog::changeEvent(event);
}
