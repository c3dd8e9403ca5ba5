#pragma once

#include <QDialog>

// A window whose content is still to be built: it shows its caption and a close button,
// so that a visitor who opens it can always get back to the main screen.
class PlaceholderWindow : public QDialog
{
    Q_OBJECT
public:
    PlaceholderWindow(const QString &caption, QWidget *parent);
};
