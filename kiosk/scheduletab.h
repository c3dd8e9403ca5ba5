#pragma once

#include "components/fileopening.h"
#include "model/schedule.h"

#include <QWidget>

#include <functional>
#include <memory>

class IniSnapshot;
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

    // The settings window's opening: the section fill from raspisanie.ini at path, whose
    // writes go there until close(). The file is read through the reader: meanwhile the tab
    // says it is loading and takes no input; a file that does not answer within the bound is
    // shown as such and nothing is saved over it. With file (read already, as the window's
    // opening does) the pages are there at once. hostHeight is the height of the window's tab
    // control (the group lists take it less 140).
    void open(const QString &path, int hostHeight = DefaultHostHeight,
              std::shared_ptr<const IniSnapshot> file = nullptr);
    // The window's opening did not get the file in time: the tab says so and saves nothing.
    void openUnreadable(const QString &path);
    // The window's closing: destroys the pages built since open().
    void close();

    bool isLoading() const { return m_file.isLoading(); }
    // Open on a file that did not answer: the tab takes no input.
    bool isUnreadable() const { return m_file.isUnreadable(); }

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
    void fill(const IniSnapshot &file);
    // One operation on the file, on its write thread after the ones before, waited for with
    // the event loop running. False (and the operator told) when it failed, or when the
    // window closed meanwhile; an operation that did not answer in time is told and counted
    // as done: it lands in its turn once the share answers.
    bool write(std::function<bool(IniStore &)> operation);
    void createPage(int n, const QString &caption, const QString &sectionName,
                    const QList<ScheduleGroup> &groups);
    // The section as the page shows it, numbered by its position.
    ScheduleSection sectionOf(const Page &p) const;
    int selectedRow(const Page &p) const;
    void warn(const QString &text);

    int m_hostHeight = DefaultHostHeight;
    FileOpening m_file { this };
};
