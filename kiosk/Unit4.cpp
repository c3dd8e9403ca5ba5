#include "Unit4.h"

TForm4::TForm4(QWidget *parent)
    : PlaceholderWindow(QStringLiteral("Доступ к настройкам"), parent)
{
}
