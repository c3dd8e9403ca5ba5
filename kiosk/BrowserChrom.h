#pragma once

#include <QDialog>
#include <QPointer>

class DocumentView;
class QPushButton;
class QTimer;

// Web page viewer: the extra-information page of a calendar entry, full screen under one
// wide "Закрыть" button. The browser is created at each opening and destroyed at each
// closing, so nothing of a page (history, scroll position) survives.
class TFormBrowser : public QDialog
{
    Q_OBJECT
public:
    explicit TFormBrowser(QWidget *parent = nullptr);
    ~TFormBrowser() override;

    QPushButton *SpeedButton1 = nullptr; // "Закрыть"
    QPointer<DocumentView> Chromium1; // only while shown
    QTimer *Timer1 = nullptr; // idle rule

    void SpeedButton1Click();
    void Timer1Timer();

    void setVisible(bool visible) override;

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();

    bool m_open = false;
};
