#pragma once

#include <QDialog>

class CalendarEditor;

// Calendar settings window: the calendar editor over dateini.ini in the folder the calendar
// viewer resolved last, opened from the viewer (Ctrl+F3 and the password). The window shows
// at once; the editor reads the file through the reader and writes it through the write
// queue, from showing to closing.
class TFormCalendarSetting : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCalendarSetting(QWidget *parent = nullptr);
    ~TFormCalendarSetting() override;

    CalendarEditor *Editor = nullptr;
    // The file of the current showing; empty while closed.
    QString file() const { return m_file; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void FormShow();
    void FormClose();

    QString m_file;
    bool m_shown = false;
};
