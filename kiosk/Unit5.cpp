#include "Unit5.h"

TForm5::TForm5(QWidget *parent)
    : PlaceholderWindow(QStringLiteral("Фотоматериалы"), parent)
{
}
