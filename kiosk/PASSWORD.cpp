#include "PASSWORD.h"

TPasswordDlg::TPasswordDlg(QWidget *parent)
    : PlaceholderWindow(QStringLiteral("Пароль"), parent)
{
}
