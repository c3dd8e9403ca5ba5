#pragma once

#include "placeholderwindow.h"

// Calendar viewer.
class TFormCalendar : public PlaceholderWindow
{
    Q_OBJECT
public:
    explicit TFormCalendar(QWidget *parent = nullptr);
};
