/*
 * Hosts a calendar editor in a fixed-size dialog and ties the editor's file to the time the dialog
 * is on screen. Showing picks the data folder and opens the file, hiding closes it, and m_shown
 * keeps the two in pairs.
 */
#include "settingsCal.h"

#include "MyCalendar.h"
#include "calendareditor.h"
#include "model/calendar.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "windows.h"

#include <QShowEvent>

TFormCalendarSetting::TFormCalendarSetting(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormCalendarSetting"));
    setWindowTitle(QStringLiteral("FormCalendarSetting"));
    Editor = new CalendarEditor(CalendarEditor::Variant::SettingsWindow, this);
    Editor->setObjectName(QStringLiteral("CalendarEditor1"));
    setFixedSize(974, 483);
    // Set once, with no layout, because the window's size is fixed.
    Editor->setGeometry(rect());
}

TFormCalendarSetting::~TFormCalendarSetting() = default;

void TFormCalendarSetting::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when the window is minimised or restored,
    // and must not reopen or close the file.
    if (!event->spontaneous() && !m_shown)
        FormShow();
}

void TFormCalendarSetting::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous() && m_shown)
        FormClose();
}

void TFormCalendarSetting::FormShow()
{
    m_shown = true;
    // The folder the viewer resolved last; the viewer is always there under this window.
    const QString folder = FormCalendar
        ? FormCalendar->dataFolder()
        : Calendar::CalendarDataFolder(runtimeSettings().SettingsFilePath,
                                       Platform::programFolder());
    m_file = Calendar::filePath(folder);
    Editor->open(m_file);
}

void TFormCalendarSetting::FormClose()
{
    m_shown = false;
    Editor->close();
    m_file.clear();
}
