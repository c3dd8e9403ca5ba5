#pragma once

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Every operator message box and every modal showing goes through here, so that tests can
// answer them without blocking. The program uses the real dialogs; a test installs its own.
class Dialogs
{
public:
    virtual ~Dialogs();

    // A plain message box with one OK button. owner may be null (no owner window).
    virtual void message(QWidget *owner, const QString &text, const QString &title) = 0;
    // Shows the dialog modally and returns its result code when it closes.
    virtual int execModal(QDialog *dialog) = 0;

    static Dialogs &instance();
    // Installs another implementation (tests); null restores the real one. Not owned.
    static void setInstance(Dialogs *dialogs);
};

// Convenience wrappers over Dialogs::instance().
void showMessage(QWidget *owner, const QString &text, const QString &title = QString());
int showModal(QDialog *dialog);

// A Dialogs for tests: records every message and every modal showing and answers at once.
// The handler, when set, runs while the dialog is shown (visible, not modal) and its return
// value is the dialog's result.
class RecordingDialogs : public Dialogs
{
public:
    struct Message
    {
        QString text;
        QString title;
        QWidget *owner = nullptr;
    };
    void message(QWidget *owner, const QString &text, const QString &title) override;
    int execModal(QDialog *dialog) override;

    QList<Message> messages;
    QList<QDialog *> shown;
    std::function<int(QDialog *)> onModal;
};
