/*
 * Builds and runs the tab that edits the timetable's sections, one page of controls per section.
 * open() passes the path to m_file, whose answer reaches fill(), and fill() makes the pages;
 * handlers then find a page's controls again through page(). Typed text and added groups stay in
 * the table until the page is saved, while adding or removing a section and deleting a group go
 * through write() at once. Two numberings run side by side: the creation number names a page for
 * life, and the tab's position plus one is its section number in the file.
 */
#include "scheduletab.h"

#include "common/inistore.h"
#include "components/dialogs.h"
#include "components/fileopening.h"
#include "components/maskedit.h"
#include "model/schedulewriter.h"

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString named(const char *prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

// Gives a control both marks of its page: page() finds it by the object name, and
// RemoveSectionClick() gets from a tab widget back to its number through the "tag" property. A
// control made without this call would come back null from page(). Returning the same pointer lets
// it wrap the new expression.
template<typename W>
W *tagged(W *widget, const char *prefix, int n)
{
    widget->setObjectName(named(prefix, n));
    widget->setProperty("tag", n);
    return widget;
}

// A cell that was never filled has no item, so the null item reads as empty text.
QString cellText(const QTableWidget *list, int row, int column)
{
    const QTableWidgetItem *item = list->item(row, column);
    return item ? item->text() : QString();
}

// Changes the item in place when there is one; the cells of a freshly inserted row have none, so a
// new item is made and the table owns it.
void setCell(QTableWidget *list, int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = list->item(row, column))
        item->setText(text);
    else
        list->setItem(row, column, new QTableWidgetItem(text));
}

void appendRow(QTableWidget *list, int number, const QString &name, const QString &document)
{
    const int row = list->rowCount();
    list->insertRow(row);
    setCell(list, row, 0, QString::number(number));
    setCell(list, row, 1, name);
    setCell(list, row, 2, document);
}

} // namespace

// Makes only the empty tab control and its menu; pages come later, from fill() or
// AddSectionClick().
ScheduleTab::ScheduleTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScheduleTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    PageControl3 = new QTabWidget(this);
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    PageControl3->setFont(QFont(QStringLiteral("Tahoma"), 8));
    PageControl3->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(PageControl3);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AddSectionItem = PopupMenu1->addAction(QStringLiteral("Добавить раздел"));
    RemoveSectionItem = PopupMenu1->addAction(QStringLiteral("Удалить Раздел"));

    connect(PageControl3, &QWidget::customContextMenuRequested, this,
            &ScheduleTab::PageControl3ContextPopup);
    connect(AddSectionItem, &QAction::triggered, this, &ScheduleTab::AddSectionClick);
    connect(RemoveSectionItem, &QAction::triggered, this, &ScheduleTab::RemoveSectionClick);
}

ScheduleTab::~ScheduleTab() = default;

void ScheduleTab::open(const QString &path, int hostHeight, std::shared_ptr<const IniSnapshot> file)
{
    // Stored before the file is opened, because createPage() sizes the group list from it and the
    // answer may fill the tab within the call below.
    m_hostHeight = hostHeight;
    // The pages already show a file: they stay with it.
    if (PageControl3->count() > 0)
        return;
    m_file.open(path, std::move(file),
                [this](const std::shared_ptr<const IniSnapshot> &answer) { fill(*answer); });
}

void ScheduleTab::openUnreadable(const QString &path)
{
    m_file.openUnreadable(path);
}

// Each page takes the section's own number as its creation number. PageCounter starts at the count
// of sections, so the next added page gets the number after it: with 3 sections read, the first
// addition is number 4.
void ScheduleTab::fill(const IniSnapshot &file)
{
    const QList<ScheduleSection> sections = ScheduleEditor::readSections(file);
    PageCounter = quint8(sections.size());
    for (const ScheduleSection &section : sections)
        createPage(section.number, section.name, section.name, section.groups);
}

void ScheduleTab::close()
{
    m_file.close();
    // A number whose page was removed earlier gives a null pointer, and deleting null does
    // nothing. Deleting a page's widget also takes its tab out of the control.
    for (int n = 1; n <= PageCounter; ++n)
        delete page(n).page;
    // Pages made after the counter wrapped carry numbers below it; none may outlive the window.
    while (PageControl3->count() > 0)
        delete PageControl3->widget(0);
    PopupMenu1->hide();
}

// The failure text is built from the path before the operation is waited for. The event loop runs
// during that wait, so callers must expect pages, selection and path to have changed when this
// returns.
bool ScheduleTab::write(std::function<bool(IniStore &)> operation)
{
    return m_file.write(std::move(operation), ScheduleEditor::writeFailedText(m_file.path()));
}

// Finds the page by its full object name, then looks for the controls inside that page alone.
// Callers test only the page pointer before using the other members. The result is a set of plain
// pointers that does not follow later deletions, so it has to be fetched again after a wait.
ScheduleTab::Page ScheduleTab::page(int n) const
{
    Page p;
    p.page = PageControl3->findChild<QWidget *>(named("NewPageSetting", n));
    if (!p.page)
        return p;
    p.list = p.page->findChild<QTableWidget *>(named("NewlistBox", n));
    p.editDir = p.page->findChild<KeyReleaseEdit *>(named("NewEditDir", n));
    p.browse = p.page->findChild<QPushButton *>(named("NewspeedButton", n));
    p.editGroup = p.page->findChild<KeyReleaseEdit *>(named("NewEditGroup", n));
    p.add = p.page->findChild<QPushButton *>(named("NewspeedButtonAdd", n));
    p.save = p.page->findChild<QPushButton *>(named("NewspeedButtonSave", n));
    p.del = p.page->findChild<QPushButton *>(named("NewspeedButtonDel", n));
    p.editName = p.page->findChild<KeyReleaseEdit *>(named("NewEditNamePage", n));
    return p;
}

void ScheduleTab::createPage(int n, const QString &caption, const QString &sectionName,
                             const QList<ScheduleGroup> &groups)
{
    // Made without a parent; addTab() below takes ownership, and only from then on can page() find
    // it. The other controls are children of this widget and go with it.
    auto *pageWidget = tagged(new QWidget, "NewPageSetting", n);
    // The page's own right clicks open nothing; only the tabs carry the menu.
    pageWidget->setContextMenuPolicy(Qt::PreventContextMenu);

    auto *list = tagged(new QTableWidget(0, 3, pageWidget), "NewlistBox", n);
    // With the default host height of 527 the list is 387 high.
    list->setGeometry(20, 60, 460, m_hostHeight - 140);
    list->setHorizontalHeaderLabels(
        { QStringLiteral("№"), QStringLiteral("Группа"), QStringLiteral("Файл") });
    list->setColumnWidth(0, 30);
    list->setColumnWidth(1, 150);
    list->setColumnWidth(2, 270);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(20);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not edited in place: the two edits beside the list change the selected row.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    for (const ScheduleGroup &group : groups)
        appendRow(list, group.number, group.name, group.document);
    // The list's right edge, 480, from which the right-hand column is laid out: the edits start at
    // 500 and the browse button at 500 + 300 + 20 = 820.
    const int right = 20 + 460;

    auto *labelList =
        tagged(new QLabel(QStringLiteral("Список групп"), pageWidget), "NewLabelListBox", n);
    labelList->move(35, 45);
    labelList->adjustSize();

    auto *editDir = tagged(new KeyReleaseEdit(pageWidget), "NewEditDir", n);
    editDir->setGeometry(right + 20, 80, 300, 21);
    // Disabled until a row is selected, since there is no group to edit before that.
    editDir->setEnabled(false);
    auto *labelDir = tagged(new QLabel(QStringLiteral("Файл расписания (pdf, html)"), pageWidget),
                            "NewLabelDir", n);
    labelDir->move(editDir->x() + 50, 65);
    labelDir->adjustSize();

    auto *browse =
        tagged(new QPushButton(QStringLiteral("Обзор"), pageWidget), "NewspeedButton", n);
    browse->setGeometry(editDir->x() + editDir->width() + 20, 80, 60, 20);

    auto *editGroup = tagged(new KeyReleaseEdit(pageWidget), "NewEditGroup", n);
    editGroup->setGeometry(right + 20, 120, 300, 21);
    editGroup->setEnabled(false);
    auto *labelGroup =
        tagged(new QLabel(QStringLiteral("Наименовани группы"), pageWidget), "NewLabelGroup", n);
    labelGroup->move(editGroup->x() + 50, 105);
    labelGroup->adjustSize();

    auto *add =
        tagged(new QPushButton(QStringLiteral("Добавить"), pageWidget), "NewspeedButtonAdd", n);
    add->setGeometry(right + 20, 160, 120, 40);
    // The caption is "Сохранить" over "изменения".
    auto *save = tagged(new QPushButton(QStringLiteral("Сохранить\nизменения"), pageWidget),
                        "NewspeedButtonSave", n);
    save->setGeometry(add->x(), add->y() + add->height() + 20, 120, 40);
    auto *del =
        tagged(new QPushButton(QStringLiteral("Удалить"), pageWidget), "NewspeedButtonDel", n);
    del->setGeometry(add->x(), save->y() + save->height() + 20, 120, 40);

    auto *editName = tagged(new KeyReleaseEdit(pageWidget), "NewEditNamePage", n);
    editName->setGeometry(list->x(), 20, 300, 21);
    // A new section's tab shows a placeholder caption while this edit holds the name from the
    // file, so the two can differ until a key is released here.
    editName->setText(sectionName);
    auto *labelName = tagged(new QLabel(QStringLiteral("Наименование подразделения"), pageWidget),
                             "NewLabelNamePage", n);
    labelName->move(editName->x() + 50, 5);
    labelName->adjustSize();

    PageControl3->addTab(pageWidget, caption);

    // The handlers capture the creation number, not the tab position, because positions shift when
    // an earlier section is removed. Each handler looks its controls up anew.
    connect(list, &QTableWidget::itemSelectionChanged, this,
            [this, n] { NewlistBoxSelectItem(n); });
    connect(editDir, &KeyReleaseEdit::keyReleased, this, [this, n] { NewEditKeyUp(n); });
    connect(editGroup, &KeyReleaseEdit::keyReleased, this, [this, n] { NewEditKeyUp(n); });
    connect(editName, &KeyReleaseEdit::keyReleased, this, [this, n] { NewEditNamePageKeyUp(n); });
    connect(browse, &QPushButton::clicked, this, [this, n] { NewspeedButtonClick(n); });
    connect(add, &QPushButton::clicked, this, [this, n] { NewspeedButtonAddClick(n); });
    connect(save, &QPushButton::clicked, this, [this, n] { NewspeedButtonSaveClick(n); });
    connect(del, &QPushButton::clicked, this, [this, n] { NewspeedButtonDelClick(n); });
}

// Takes the names from the controls, unsaved edits included. Numbers come from positions, not from
// the first column: the third tab is section 3 and its first row group 1, whatever the page's
// creation number is.
ScheduleSection ScheduleTab::sectionOf(const Page &p) const
{
    ScheduleSection section;
    section.number = PageControl3->indexOf(p.page) + 1;
    section.name = p.editName->text();
    for (int row = 0; row < p.list->rowCount(); ++row) {
        ScheduleGroup group;
        group.number = row + 1;
        group.name = cellText(p.list, row, 1);
        group.document = cellText(p.list, row, 2);
        section.groups.append(group);
    }
    return section;
}

// The list selects whole rows, one at a time, so the first index is the only one; -1 means nothing
// is selected.
int ScheduleTab::selectedRow(const Page &p) const
{
    const QModelIndexList rows = p.list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// An empty text means there is nothing to tell, so callers pass the editor's answer on unchecked.
void ScheduleTab::warn(const QString &text)
{
    if (!text.isEmpty())
        showMessage(window(), text);
}

void ScheduleTab::PageControl3ContextPopup(const QPoint &pos)
{
    QTabBar *tabs = PageControl3->tabBar();
    // The position arrives in the tab control's coordinates and has to be mapped to the tab bar's.
    // A click beside the tabs gives -1 and opens no menu.
    const int index = tabs->tabAt(tabs->mapFrom(PageControl3, pos));
    if (index < 0)
        return;
    // Kept for RemoveSectionClick(), which acts on the tab that was clicked, not on the current
    // one.
    PopupPageIndex = quint8(index);
    PopupMenu1->popup(PageControl3->mapToGlobal(pos));
}

void ScheduleTab::AddSectionClick()
{
    if (!m_file.isOpen())
        return;
    // The counter is 8 bits wide and goes from 255 to 0. When a page still holds the number, the
    // click adds nothing, but the counter has moved on, so the next click tries the next number.
    ++PageCounter;
    const int n = PageCounter;
    if (page(n).page)
        return;
    // The new section's name as the file holds it (normally none) is read in the same turn
    // as the count is written.
    auto name = std::make_shared<QString>();
    // The count comes from the tabs, not from the counter, which never goes down: with 3 sections
    // opened and one removed, the new page gets creation number 4 while the count written is 3.
    const int count = PageControl3->count() + 1;
    // Captures by value and a shared string, because an operation that did not answer in time may
    // still run after this handler has returned.
    write([n, count, name](IniStore &file) {
        *name = file.readString(QString::number(n), QStringLiteral("razdel"), QString());
        return ScheduleEditor::writeSectionCount(file, count);
    });
    // A count the file refused is told; the page is there all the same.
    if (m_file.path().isEmpty())
        return;
    createPage(n, QStringLiteral("Новый раздел"), *name, {});
    warn(ScheduleEditor::sectionsWarning(PageControl3->count()));
}

void ScheduleTab::RemoveSectionClick()
{
    // The last remaining section cannot be removed, and an index left from an earlier menu may lie
    // past the end.
    if (m_file.path().isEmpty() || PageControl3->count() < 2
        || PopupPageIndex >= PageControl3->count())
        return;
    // Section numbers start at 1, so this is also the index of the first tab after the removed
    // one. With three tabs and the second clicked, the index is 1, removed is 2, and following
    // holds the third page, still numbered 3.
    const int removed = PopupPageIndex + 1;
    QList<ScheduleSection> following;
    for (int i = removed; i < PageControl3->count(); ++i) {
        const int n = PageControl3->widget(i)->property("tag").toInt();
        following.append(sectionOf(page(n)));
    }
    // Nothing leaves the screen that the file still holds.
    if (!write([removed, following](IniStore &file) {
            return ScheduleEditor::removeSection(file, removed, following);
        }))
        return;
    delete PageControl3->widget(removed - 1);
}

void ScheduleTab::NewEditNamePageKeyUp(int n)
{
    const Page p = page(n);
    if (p.page)
        PageControl3->setTabText(PageControl3->indexOf(p.page), p.editName->text());
}

void ScheduleTab::NewlistBoxSelectItem(int n)
{
    const Page p = page(n);
    if (!p.page)
        return;
    // Disabled first, so that losing the selection leaves both edits locked; their old text stays.
    p.editGroup->setEnabled(false);
    p.editDir->setEnabled(false);
    const int row = selectedRow(p);
    if (row < 0)
        return;
    p.editGroup->setText(cellText(p.list, row, 1));
    p.editDir->setText(cellText(p.list, row, 2));
    p.editGroup->setEnabled(true);
    p.editDir->setEnabled(true);
}

// Serves both edits of a page and copies both into the selected row at every key. Only the table
// changes; the file gets the text when the page is saved.
void ScheduleTab::NewEditKeyUp(int n)
{
    const Page p = page(n);
    if (!p.page)
        return;
    const int row = selectedRow(p);
    if (row < 0)
        return;
    setCell(p.list, row, 1, p.editGroup->text());
    setCell(p.list, row, 2, p.editDir->text());
}

void ScheduleTab::NewspeedButtonClick(int n)
{
    const Page p = page(n);
    if (!p.page || selectedRow(p) < 0)
        return;
    // Opens beside the group's current file; the seam never enters a folder that hangs.
    const QString picked = pickPaths(window(),
                                     { QString(), QStringLiteral("FilePicker"),
                                       QFileDialog::ExistingFile, QString(), p.editDir->text() })
                               .value(0);
    if (picked.isEmpty())
        return;
    // Asked again, because the selection may have changed while the picker was open.
    const int row = selectedRow(p);
    if (row < 0)
        return;
    const QString path = QDir::toNativeSeparators(picked);
    p.editDir->setText(path);
    // The cell is set here directly, and the group's name is left as it is.
    setCell(p.list, row, 2, path);
}

void ScheduleTab::NewspeedButtonAddClick(int n)
{
    const Page p = page(n);
    // The row counter is 8 bits wide.
    if (!p.page || p.list->rowCount() >= ScheduleEditor::MaxRows)
        return;
    // The new row holds placeholder texts and reaches the file only when the page is saved.
    appendRow(p.list, p.list->rowCount() + 1, QStringLiteral("Новыя Группа"),
              QStringLiteral("Файл расписания"));
}

void ScheduleTab::NewspeedButtonSaveClick(int n)
{
    const Page p = page(n);
    if (!p.page || m_file.path().isEmpty())
        return;
    // A copy taken before the write, so that edits made during the wait do not mix into what is
    // saved.
    const ScheduleSection section = sectionOf(p);
    const int count = PageControl3->count();
    if (!write([count, section](IniStore &file) {
            return ScheduleEditor::saveSection(file, count, section);
        }))
        return;
    warn(ScheduleEditor::groupsWarning(int(section.groups.size())));
}

void ScheduleTab::NewspeedButtonDelClick(int n)
{
    if (!page(n).page || m_file.path().isEmpty())
        return;
    const int row = selectedRow(page(n));
    if (row < 0)
        return;
    const int section = PageControl3->indexOf(page(n).page) + 1;
    // Rows count from 0 and groups in the file from 1: the second row is group 2.
    if (!write([section, row](IniStore &file) {
            return ScheduleEditor::deleteGroup(file, section, row + 1);
        }))
        return;
    // Looked up again, because the page may have been destroyed while the write was waited for.
    const Page p = page(n);
    if (!p.page)
        return;
    p.list->removeRow(row);
    // Removing a row can leave a neighbour selected, and typing would then change that group.
    p.list->clearSelection();
    // Closes the gap in the first column: after the second of three rows goes, the old 3 becomes
    // 2.
    for (int r = 0; r < p.list->rowCount(); ++r)
        setCell(p.list, r, 0, QString::number(r + 1));
    p.editGroup->clear();
    p.editDir->clear();
    p.editGroup->setEnabled(false);
    p.editDir->setEnabled(false);
}
