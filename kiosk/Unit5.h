#pragma once

#include "placeholderwindow.h"

// Photo viewer.
class TForm5 : public PlaceholderWindow
{
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
};
