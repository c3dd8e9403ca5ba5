#pragma once

#include <QDialog>

class QLineEdit;

// What the two password windows (exit password, settings access gate) share: a fixed-size
// dialog in the prompt's font, centred on the screen at each showing, whose entry field is
// selected again once the window has become active.
class PasswordPrompt : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordPrompt(QWidget *parent = nullptr);

    // Prepares the window for a showing; called each time it is shown.
    virtual void FormShow() = 0;

protected:
    // The field whose whole text starts selected, so that typing replaces it.
    void setEntry(QLineEdit *entry) { m_entry = entry; }

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLineEdit *m_entry = nullptr;
    bool m_selectOnActivation = false;
};
