#include "settingsCal.h"

TFormCalendarSetting::TFormCalendarSetting(QWidget *parent)
    : PlaceholderWindow(QStringLiteral("Настройки календаря"), parent)
{ }
