#pragma once

#include "passwordprompt.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

// Settings access gate: asks for the access password and, when it is right, opens the
// window its caller names (the settings window from the main screen, the calendar settings
// from the calendar viewer). Kept between openings, so the entry field keeps its text.
class TForm4 : public PasswordPrompt
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    // Shows the gate modally for the given window and returns when both are closed:
    // Accepted when the password was right and target has been shown and closed again.
    int showFor(QDialog *target);

    // The window a right password opens; named by the caller before each showing.
    QPointer<QDialog> Target;

    QLabel *Label2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    void FormShow() override;
    void Button1Click();
    void Button2Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
