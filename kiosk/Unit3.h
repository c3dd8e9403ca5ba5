#pragma once

#include "placeholderwindow.h"

// Settings window.
class TForm3 : public PlaceholderWindow
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
};
