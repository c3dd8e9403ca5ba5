#include "Unit3.h"

TForm3::TForm3(QWidget *parent)
    : PlaceholderWindow(QStringLiteral("Настройки"), parent)
{
}
