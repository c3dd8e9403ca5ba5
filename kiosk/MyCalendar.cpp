#include "MyCalendar.h"

TFormCalendar::TFormCalendar(QWidget *parent)
    : PlaceholderWindow(QStringLiteral("Календарь событий"), parent)
{
}
