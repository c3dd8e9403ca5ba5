#pragma once

#include "placeholderwindow.h"

// Settings access gate.
class TForm4 : public PlaceholderWindow
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);
};
