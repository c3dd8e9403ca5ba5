#pragma once

#include "placeholderwindow.h"

// Exit password dialog: accepted only after the right password.
class TPasswordDlg : public PlaceholderWindow
{
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget *parent = nullptr);
};
