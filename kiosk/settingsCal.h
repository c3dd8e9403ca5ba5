#pragma once

#include "placeholderwindow.h"

// Calendar settings.
class TFormCalendarSetting : public PlaceholderWindow
{
    Q_OBJECT
public:
    explicit TFormCalendarSetting(QWidget *parent = nullptr);
};
