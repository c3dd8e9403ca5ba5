#pragma once

#include <QString>

class QWidget;

// The watchdog's one message box goes through here, so that tests can answer it without
// blocking. The program uses the real box; a test installs its own.
class MessageBoxes
{
public:
    virtual ~MessageBoxes();

    // A plain message box with one OK button, owned by owner.
    virtual void message(QWidget *owner, const QString &text) = 0;

    static MessageBoxes &instance();
    // Installs another implementation (tests); null restores the real one. Not owned.
    static void setInstance(MessageBoxes *boxes);
};

inline void showMessage(QWidget *owner, const QString &text)
{
    MessageBoxes::instance().message(owner, text);
}
