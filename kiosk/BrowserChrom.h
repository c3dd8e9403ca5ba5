#pragma once

#include "placeholderwindow.h"

// Web page viewer.
class TFormBrowser : public PlaceholderWindow
{
    Q_OBJECT
public:
    explicit TFormBrowser(QWidget *parent = nullptr);
};
