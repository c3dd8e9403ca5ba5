#pragma once

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>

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

// What a file picker shows; pickPaths() opens it.
struct FilePicker
{
    QString title;
    QString objectName; // tests find the picker by it
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
    QString nameFilter;
    // A folder to open in, or a file to select in its folder.
    QString start;
};

// Opens Qt's own file picker (not the platform's) through showModal and returns what was
// chosen, empty when cancelled. Qt's picker reads the folders it opens in on this thread, so
// the start folder is looked at through the file reader first, the event loop running
// meanwhile (input waits): a folder that does not answer within the reader's bound is not
// entered, the picker opens in the program folder and the operator is told. What the picker
// lists inside is read on its model's own thread; a picker whose listing is stuck on a hung
// share is put away rather than destroyed (destroying it would wait for that thread) and
// goes once its folders answer again.
QStringList pickPaths(QWidget *owner, const FilePicker &picker);

// The folder a picker opens in: start's folder (start itself when it is a folder) when it
// answers within the reader's bound, else fallback. answered is false when the folder did
// not answer in time (a missing folder answers).
QString pickerFolder(const QString &start, const QString &fallback, bool *answered = nullptr);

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
