#include "Unit6.h"

TForm6::TForm6(QWidget *parent)
    : PlaceholderWindow(QStringLiteral("Видеоматериалы"), parent)
{
}
