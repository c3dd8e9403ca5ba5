#include "dialogs.h"

#include <QDialog>
#include <QMessageBox>

namespace {

class RealDialogs : public Dialogs
{
public:
    void message(QWidget *owner, const QString &text, const QString &title) override
    {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
        box.exec();
    }
    int execModal(QDialog *dialog) override { return dialog->exec(); }
};

RealDialogs realDialogs;
Dialogs *current = nullptr;

} // namespace

Dialogs::~Dialogs() = default;

Dialogs &Dialogs::instance()
{
    return current ? *current : realDialogs;
}

void Dialogs::setInstance(Dialogs *dialogs)
{
    current = dialogs;
}

void showMessage(QWidget *owner, const QString &text, const QString &title)
{
    Dialogs::instance().message(owner, text, title);
}

int showModal(QDialog *dialog)
{
    return Dialogs::instance().execModal(dialog);
}

void RecordingDialogs::message(QWidget *owner, const QString &text, const QString &title)
{
    messages.append({text, title, owner});
}

int RecordingDialogs::execModal(QDialog *dialog)
{
    shown.append(dialog);
    if (!onModal)
        return QDialog::Rejected;
    dialog->show();
    const int result = onModal(dialog);
    dialog->hide();
    return result;
}
