#pragma once

#include "placeholderwindow.h"

class QLabel;

// Schedule viewer.
class TMyRaspisanie : public PlaceholderWindow
{
    Q_OBJECT
public:
    explicit TMyRaspisanie(QWidget *parent = nullptr);

    QWidget *FlowPanel2 = nullptr; // bell list
    QLabel *Label1 = nullptr;      // lesson countdown
};
