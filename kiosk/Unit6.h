#pragma once

#include "placeholderwindow.h"

// Video player.
class TForm6 : public PlaceholderWindow
{
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);
};
