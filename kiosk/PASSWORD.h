#pragma once

#include "passwordprompt.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Exit password dialog, shown by the main screen on Alt+F4. Its result is Accepted only
// when the right password was entered; the main screen then closes and the program ends.
class TPasswordDlg : public PasswordPrompt
{
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *Password = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void FormShow() override;
    void OKBtnClick();
};
