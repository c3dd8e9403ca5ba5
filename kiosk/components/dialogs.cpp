#include "components/dialogs.h"

#include "components/dialogframe.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class RealDialogs : public Dialogs
{
public:
    void message(QWidget *owner, const QString &text, const QString &title) override
    {
        // A box of our own rather than QMessageBox: it needs the frame and title line that
        // no window manager draws on the kiosk.
        QDialog box(owner);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.setWindowTitle(title);
        box.setWindowModality(Qt::ApplicationModal);
        // Read on a touch screen at arm's length; the OK button is a finger's size.
        QFont font = box.font();
        font.setPixelSize(22);
        box.setFont(font);
        QWidget *client = DialogFrame::install(&box);
        auto *layout = new QVBoxLayout(client);
        layout->setContentsMargins(24, 20, 24, 16);
        layout->setSpacing(16);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto *label = new QLabel(text, client);
        label->setObjectName(QStringLiteral("MessageText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(text.size() > 60);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        auto *ok = new QPushButton(QStringLiteral("OK"), client);
        ok->setObjectName(QStringLiteral("OK"));
        ok->setMinimumSize(160, 56);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        layout->addWidget(ok, 0, Qt::AlignHCenter);
        client->adjustSize();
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
