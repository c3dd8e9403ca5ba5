#include "PASSWORD.h"

#include "common/passwordcheck.h"
#include "components/dialogframe.h"
#include "components/dialogs.h"
#include "model/runtimesettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// What the field shows at each opening; a visitor who presses Enter at once enters it.
const QString SixAsterisks = QStringLiteral("******");

} // namespace

TPasswordDlg::TPasswordDlg(QWidget *parent) : PasswordPrompt(parent)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Пароль"));
    // Its own frame and title line: without a window manager nothing else draws them.
    QWidget *client = DialogFrame::install(this);
    client->setFixedSize(233, 93);

    Label1 = new QLabel(QStringLiteral("Введите пароль для закрытия программы"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 9);
    Label1->adjustSize();

    Password = new QLineEdit(client);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setGeometry(8, 27, 217, 21);
    Password->setEchoMode(QLineEdit::Password);
    // The mark is an asterisk whatever the theme's style would draw.
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    setEntry(Password);

    OKBtn = new QPushButton(QStringLiteral("OK"), client);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(70, 59, 75, 25);
    OKBtn->setDefault(true);

    CancelBtn = new QPushButton(QStringLiteral("Cancel"), client);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(150, 59, 75, 25);
    CancelBtn->setAutoDefault(false);

    setTabOrder(Password, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    // Esc rejects as well, through QDialog's own key handling.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPasswordDlg::FormShow()
{
    Password->setText(SixAsterisks);
    Password->selectAll();
    Password->setFocus(Qt::OtherFocusReason);
}

void TPasswordDlg::OKBtnClick()
{
    // Read at each check: a password changed in the settings window counts at once.
    if (PasswordCheck::matches(Password->text(), runtimeSettings().AccessPassword)) {
        accept();
        return;
    }
    showMessage(nullptr, QStringLiteral("Неверный пароль"), QStringLiteral("Ошибка"));
    reject();
}
