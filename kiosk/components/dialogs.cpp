#include "dialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>

namespace {

class RealDialogs : public Dialogs
{
public:
    void message(QWidget *owner, const QString &text, const QString &title) override
    {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
        // Read on a touch screen at arm's length; the OK button is a finger's size.
        QFont font = box.font();
        font.setPixelSize(22);
        box.setFont(font);
        if (QAbstractButton *ok = box.button(QMessageBox::Ok))
            ok->setMinimumSize(160, 56);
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
    messages.append({ text, title, owner });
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
