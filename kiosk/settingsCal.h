#pragma once

#include <QDialog>

#include <memory>

class CalendarEditor;
class IniStore;

// Calendar settings window: the calendar editor over dateini.ini in the folder the calendar
// viewer resolved last, opened from the viewer (Ctrl+F3 and the password). The file is held
// from showing to closing.
class TFormCalendarSetting : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCalendarSetting(QWidget *parent = nullptr);
    ~TFormCalendarSetting() override;

    CalendarEditor *Editor = nullptr;
    // The file of the current showing; null while closed.
    IniStore *file() const { return m_file.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void FormShow();
    void FormClose();

    std::unique_ptr<IniStore> m_file;
    bool m_shown = false;
};
