#pragma once

#include "model/schedule.h"

#include <QWidget>

class IniStore;
class KeyReleaseEdit;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The settings window's tab "Расписание занятий": one page per section of raspisanie.ini,
// built when the window opens and destroyed when it closes. Each page edits a section's name
// and its groups; additions and removals of sections, group deletions and saves go to the
// file at once, each operation as one whole write.
class ScheduleTab : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleTab(QWidget *parent = nullptr);
    ~ScheduleTab() override;

    // The settings window's opening: the section fill from its open store, kept until
    // close(). hostHeight is the height of the window's tab control (the group lists take
    // it less 140).
    void open(IniStore &scheduleIni, int hostHeight = DefaultHostHeight);
    // The window's closing: destroys the pages built since open().
    void close();

    static constexpr int DefaultHostHeight = 527;

    // Controls of one page, found through the creation number in their names and tags.
    struct Page
    {
        QWidget *page = nullptr; // "NewPageSetting" + n
        QTableWidget *list = nullptr; // "NewlistBox" + n
        KeyReleaseEdit *editDir = nullptr;
        QPushButton *browse = nullptr;
        KeyReleaseEdit *editGroup = nullptr;
        QPushButton *add = nullptr;
        QPushButton *save = nullptr;
        QPushButton *del = nullptr;
        KeyReleaseEdit *editName = nullptr;
    };
    // The page with creation number n, all null when there is none.
    Page page(int n) const;

    QTabWidget *PageControl3 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *AddSectionItem = nullptr; // "Добавить раздел"
    QAction *RemoveSectionItem = nullptr; // "Удалить Раздел"

    quint8 PageCounter = 0;
    quint8 PopupPageIndex = 0;

    // Handlers.
    void PageControl3ContextPopup(const QPoint &pos);
    void AddSectionClick();
    void RemoveSectionClick();
    void NewEditNamePageKeyUp(int n);
    void NewlistBoxSelectItem(int n);
    void NewEditKeyUp(int n);
    void NewspeedButtonClick(int n);
    void NewspeedButtonAddClick(int n);
    void NewspeedButtonSaveClick(int n);
    void NewspeedButtonDelClick(int n);

private:
    void createPage(int n, const QString &caption, const QString &sectionName,
                    const QList<ScheduleGroup> &groups);
    // The section as the page shows it, numbered by its position.
    ScheduleSection sectionOf(const Page &p) const;
    int selectedRow(const Page &p) const;
    void tellWriteFailed();
    void warn(const QString &text);

    IniStore *m_schedule = nullptr;
    int m_hostHeight = DefaultHostHeight;
};
