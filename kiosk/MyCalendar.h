#pragma once

#include "model/calendar.h"

#include <QDateTime>
#include <QDialog>

#include <memory>

class DayGrid;
class EntryTile;
class IniSnapshot;
class QLabel;
class QPushButton;
class QTimer;

// Calendar viewer: one month as a grid of days, days off, holidays and events coloured; a
// touch on an entry day shows its tile, a touch on the tile its page of extra information.
// Everything read from dateini.ini is read at each showing and dropped at closing.
class TFormCalendar : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCalendar(QWidget *parent = nullptr);
    ~TFormCalendar() override;

    // Controls, named as the screen names them.
    QPushButton *SpeedButton2 = nullptr; // previous month
    QLabel *StaticText1 = nullptr; // month header
    QPushButton *SpeedButton1 = nullptr; // next month
    QPushButton *SpeedButton3 = nullptr; // "Закрыть"
    DayGrid *StringGrid1 = nullptr;
    QLabel *StaticText2 = nullptr; // today line
    EntryTile *AdvMetroTile1 = nullptr;
    QTimer *Timer1 = nullptr; // hides the tile after 10 s
    QTimer *Timer2 = nullptr; // idle close, only while shown

    Calendar::MonthGrid ShownMonth;
    QString CalendarDataFolder;
    // The fill colours of event, day-off and holiday cells; the calendar editors change them
    // while the viewer is open.
    Calendar::CalendarAppearance appearance() const { return m_look; }
    void setDayCellColours(quint32 event, quint32 dayOff, quint32 holiday);
    // The folder the entries' pictures are taken from, as this showing found it.
    QString dataFolder() const { return CalendarDataFolder; }
    // The web page viewer over the calendar holds its idle close while it is open.
    void holdIdleClose();
    void releaseIdleClose();

    // Handlers.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void StaticText2Click();
    void StringGrid1SelectCell(int row, int column);
    void AdvMetroTile1Click();
    void Timer1Timer();
    void Timer2Timer();

    void setVisible(bool visible) override;

    // While dateini.ini of this showing is on its way the grid shows without entries; its
    // colours and tiles follow when the file answers.
    bool isReadingFile() const { return m_reading; }
    // While the shown tile's picture is being decoded; the tile shows its text meanwhile.
    bool isLoadingPicture() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void layoutControls();
    void fillGrid();
    void hideTile();
    void readFile();
    void applyLook();
    std::optional<QColor> cellFill(int row, int column) const;

    std::shared_ptr<const IniSnapshot> m_file;
    Calendar::CalendarEntries m_entries;
    Calendar::CalendarAppearance m_look;
    QDateTime m_tileDeadline;
    bool m_shown = false;
    // Answers of an earlier showing are dropped by this count.
    quint64 m_showing = 0;
    bool m_reading = false;
    bool m_fileUnread = false;
};
