#include "Unit4.h"

#include "common/passwordcheck.h"
#include "components/dialogs.h"
#include "model/runtimesettings.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm4::TForm4(QWidget *parent) : PasswordPrompt(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Доступ к настройкам"));
    setFixedSize(275, 98);

    Label2 = new QLabel(QStringLiteral("Введите пароль"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(10, 19);
    Label2->adjustSize();

    Edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(10, 35, 145, 21);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    setEntry(Edit1);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 62, 145, 16);

    // Neither button answers Enter: a QDialog would otherwise make the first one default.
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(176, 19, 75, 25);
    Button1->setAutoDefault(false);

    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(176, 50, 75, 25);
    Button2->setAutoDefault(false);

    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
}

int TForm4::showFor(QDialog *target)
{
    Target = target;
    const int result = showModal(this);
    Target = nullptr;
    return result;
}

void TForm4::keyPressEvent(QKeyEvent *event)
{
    // Esc is not bound either; the gate closes by "Отмена" or its close box only.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm4::FormShow()
{
    Label1->clear();
    Edit1->selectAll();
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm4::Button1Click()
{
    // Read at each check: a password changed in the settings window counts at once.
    if (!PasswordCheck::matches(Edit1->text(), runtimeSettings().AccessPassword)) {
        Label1->setText(QStringLiteral("Неверный пароль"));
        return;
    }
    accept();
    Edit1->setText(QStringLiteral("******"));
    // Inside the gate's own modal showing, so the caller's action returns only after the
    // target window has closed.
    if (Target)
        showModal(Target);
}

void TForm4::Button2Click()
{
    reject();
}
