#include "PASSWORD.h"

#include "dialogs.h"
#include "passwordcheck.h"
#include "runtimesettings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// What the field shows at each opening; a visitor who presses Enter at once enters it.
const QString SixAsterisks = QStringLiteral("******");

} // namespace

TPasswordDlg::TPasswordDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Пароль"));
    // Where Tahoma is missing, a font of Arial's metrics keeps the prompt inside the window.
    QFont font;
    font.setFamilies(
        { QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial") });
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(233, 93);

    Label1 = new QLabel(QStringLiteral("Введите пароль для закрытия программы"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 9);
    Label1->adjustSize();

    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setGeometry(8, 27, 217, 21);
    Password->setEchoMode(QLineEdit::Password);
    // The mark is an asterisk whatever the theme's style would draw.
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(70, 59, 75, 25);
    OKBtn->setDefault(true);

    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(150, 59, 75, 25);
    CancelBtn->setAutoDefault(false);

    setTabOrder(Password, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    // Esc rejects as well, through QDialog's own key handling.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPasswordDlg::showEvent(QShowEvent *event)
{
    // Centred on the screen, not on the main window that owns the dialog.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->geometry().center() - rect().center());
    QDialog::showEvent(event);
    FormShow();
    m_selectOnActivation = true;
}

void TPasswordDlg::changeEvent(QEvent *event)
{
    // Focus changes on the way to activation can drop the selection; the entry starts
    // selected, so that typing replaces it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_selectOnActivation) {
        m_selectOnActivation = false;
        Password->selectAll();
    }
    QDialog::changeEvent(event);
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
