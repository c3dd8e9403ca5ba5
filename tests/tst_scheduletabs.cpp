/*
 * Drives the schedule and bell editing tabs with real mouse and key events, then checks both what
 * the widgets show and what the INI files hold. Before each test init() builds a fixed-size window
 * around fresh tabs and a new temporary folder; the test writes its input files, calls
 * openWindow(), which waits for the asynchronous load, and works through the small input helpers.
 * File checks go through an IniSnapshot made after the action, while dialogs and messages land in
 * the shared recorder. Two later tests carry the edits on into the schedule screen, and cleanup()
 * closes the tabs before their window goes.
 */
#include "Raspisanie.h"
#include "Unit1.h"
#include "Unit3.h"
#include "belltab.h"
#include "common/inistore.h"
#include "components/dialogs.h"
#include "components/maskedit.h"
#include "components/themes.h"
#include "kiosktestsupport.h"
#include "model/clock.h"
#include "model/idle.h"
#include "model/runtimesettings.h"
#include "scheduletab.h"
#include "testsupport.h"
#include "windows.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

namespace {

// A cell without an item yields an empty string rather than being skipped, so the result has one
// entry per row and a comparison also checks the row count.
QStringList column(const QTableWidget *list, int c)
{
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts.append(list->item(row, c) ? list->item(row, c)->text() : QString());
    return texts;
}

// Texts come in the order shown, which after a removal no longer matches the page numbers that
// page() takes.
QStringList tabTexts(const QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.append(tabs->tabText(i));
    return texts;
}

// Keeps the order of the list it is given; for findChildren() results that is the order of the
// parent's children.
QStringList buttonTexts(const QList<QPushButton *> &buttons)
{
    QStringList texts;
    for (const QPushButton *b : buttons)
        texts.append(b->text());
    return texts;
}

// Input for writeSchedule(). The position in the list gives the section its number in the file,
// and each document path is built from the group's name.
struct Section
{
    QString name;
    QStringList groups;
};

// Breaks between the pairs are 15, 30, 60, 15, 30, 15 and 15 minutes, and several tests compute
// their expected values from these times. There is no ninth start, so filling the list from this
// text leaves no row selected.
const QByteArray EightBells =
    "[Raspisanie]\r\nCount=8\r\n"
    "[RaspisanieStart]\r\n1=9:00:00\r\n2=10:00:00\r\n3=11:15:00\r\n4=13:00:00\r\n5=14:00:00\r\n"
    "6=15:15:00\r\n7=16:15:00\r\n8=17:15:00\r\n"
    "[RaspisanieStop]\r\n1=9:45:00\r\n2=10:45:00\r\n3=12:00:00\r\n4=13:45:00\r\n5=14:45:00\r\n"
    "6=16:00:00\r\n7=17:00:00\r\n8=18:00:00\r\n";

} // namespace

// The two tabs as the settings window holds them: a tab control of the window's size, the
// stores opened at the window's opening and released at its closing.
class ScheduleTabsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sectionFillAndPlaces();
    void closingDestroysThePages();
    void contextMenuOnlyOnATab_data();
    void contextMenuOnlyOnATab();
    void addRenameAndSaveSection();
    void removeSecondOfFourThenAdd();
    void removeWithSinglePageDoesNothing();
    void groupRowsEditing();
    void browseThroughTheSeam();
    void deleteGroupRowKeepsFileWhole();
    void bellFillAndSelection();
    void bellFillSelectsFirstRowWhenAStartFollows();
    void bellEditAndSave();
    void bellNewRowRefused();
    void bellDeleteThirdOfEight();
    void beyondTheScreenWarns();
    void garbageFileShowsWhatItCan();
    void vanishedFolderTellsTheOperator();
    void editsReachTheScheduleScreen();
    void settingsWindowEditsReachTheScheduleScreen();
    void readmePictures();

private:
    // Both paths depend on m_dir, so they are valid only after init() has made the folder.
    QString schedulePath() const { return m_dir->filePath("raspisanie.ini"); }
    QString mainPath() const { return m_dir->filePath("vitrina.ini"); }
    void writeSchedule(const QList<Section> &sections);
    void openWindow();
    void closeWindow();
    void rightClick(QWidget *widget, const QPoint &pos);
    void chooseMenuItem(QAction *item);
    void clickTab(int index);
    void selectRow(QTableWidget *list, int row);
    void typeInto(QLineEdit *edit, const QString &text);
    // Takes the creation number, counted from 1, not the tab position. After the second of four
    // sections is removed, page(2).page is null, and the next section added is page(5) although it
    // sits at position 3.
    ScheduleTab::Page page(int n) const { return m_schedule->page(n); }

    // Declared first and so destroyed last, after the stores whose files lie in it. Assigning a
    // new folder in init() deletes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Dialogs keeps a pointer to this object, so init() resets it by assignment and its address
    // stays the same.
    RecordingDialogs m_dialogs;
    // Owns both tabs through addTab(). The two raw pointers below dangle once the window is reset,
    // until init() sets them again.
    std::unique_ptr<QTabWidget> m_window;
    ScheduleTab *m_schedule = nullptr;
    BellTab *m_bells = nullptr;
    // Besides holding the store, a non-null pointer here is what closeWindow() takes as the sign
    // that the window is open.
    std::unique_ptr<IniStore> m_scheduleIni;
    std::unique_ptr<IniStore> m_mainIni;
};

// Qt Test calls this before each test function and again for each data row, so no row sees the
// pages or files of another.
void ScheduleTabsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The settings are global to the process; starting from default values keeps one test's
    // changes out of the next.
    runtimeSettings() = RuntimeSettings();
    runtimeSettings().SettingsFilePath = mainPath();
    // The assignment also drops the previous test's onModal handler, whose captured references to
    // local variables would no longer be valid.
    m_dialogs = RecordingDialogs();
    Dialogs::setInstance(&m_dialogs);

    m_window = std::make_unique<QTabWidget>();
    m_window->setWindowTitle("Настройки");
    // The height matters beyond looks: openWindow() passes it to the schedule tab, which sizes the
    // group list from it, 527 - 140 = 387 pixels.
    m_window->setFixedSize(898, 527);
    m_schedule = new ScheduleTab;
    m_bells = new BellTab;
    // Two blank pages fill the first positions, so the tabs under test sit third and fourth.
    m_window->addTab(new QWidget, "Основные настройки");
    m_window->addTab(new QWidget, "Календарь");
    m_window->addTab(m_schedule, "Расписание занятий");
    m_window->addTab(m_bells, "Расписание звонков");
    m_window->setCurrentWidget(m_schedule);
    m_window->show();
    // rightClick() sends its events to the native window, which has to exist and be on screen by
    // then.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Runs after failed tests too, so it has to cope with any state a test stops in: already closed,
// or with the window already gone.
void ScheduleTabsTest::cleanup()
{
    // The tabs must still exist for their close() calls, so this comes before the window that owns
    // them is deleted.
    closeWindow();
    m_window.reset();
    Dialogs::setInstance(nullptr);
    // Drops the fixed clock and idle time that editsReachTheScheduleScreen() installs, which would
    // otherwise stay in force for the tests after it.
    Clock::setSource({});
    Idle::setMillisecondsSource({});
}

// Numbers sections and groups from 1 and writes counters that match the lists. A section A with
// one group a becomes [1] with Razdel=A, Countgroup=1, Group1=a and
// Dir1=/srv/tablo/raspisanie/a.pdf. An empty group list still gets its Countgroup=0, which reads
// differently from a missing counter.
void ScheduleTabsTest::writeSchedule(const QList<Section> &sections)
{
    QString text = QStringLiteral("[ini]\r\nfile=1\r\ncountrazdel=%1\r\n").arg(sections.size());
    for (int s = 0; s < sections.size(); ++s) {
        // The arguments are filled in one after another, so a section name must not itself contain
        // a percent sign followed by a digit: the next arg() call would replace it.
        text += QStringLiteral("[%1]\r\nRazdel=%2\r\nCountgroup=%3\r\n")
                    .arg(s + 1)
                    .arg(sections[s].name)
                    .arg(sections[s].groups.size());
        // Each marker occurs twice in the text and one arg() call replaces both, so the key number
        // and the group name are passed only once.
        for (int k = 0; k < sections[s].groups.size(); ++k)
            text += QStringLiteral("Group%1=%2\r\nDir%1=/srv/tablo/raspisanie/%2.pdf\r\n")
                        .arg(k + 1)
                        .arg(sections[s].groups[k]);
    }
    // A failing check inside a helper marks the test as failed but returns only from the helper;
    // the calling test runs on.
    QVERIFY(writeBytes(schedulePath(), cp1251(text)));
}

// The input files have to be written before this call, because the tabs read them here. It may be
// called again after closeWindow() to see what a reopened window shows.
void ScheduleTabsTest::openWindow()
{
    m_scheduleIni = std::make_unique<IniStore>(schedulePath());
    m_mainIni = std::make_unique<IniStore>(mainPath());
    m_schedule->open(schedulePath(), m_window->height());
    m_bells->open(mainPath());
    // The tabs read their files through the reader.
    QTRY_VERIFY(!m_schedule->isLoading() && !m_bells->isLoading());
}

// Does nothing when already closed, so tests may call it midway and cleanup() can still call it
// without asking.
void ScheduleTabsTest::closeWindow()
{
    if (!m_scheduleIni)
        return;
    // Both tabs close while the stores still exist; the stores are released only afterwards.
    m_schedule->close();
    m_bells->close();
    // Resetting this pointer also marks the window as closed for the next call.
    m_scheduleIni.reset();
    m_mainIni.reset();
}

// Through the window, as the platform delivers it, so that the press also raises the
// context menu request.
void ScheduleTabsTest::rightClick(QWidget *widget, const QPoint &pos)
{
    // The native window expects coordinates relative to the top-level widget, so the point is
    // mapped from the widget to it. The event then reaches whichever child lies under that point.
    QWidget *top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, widget->mapTo(top, pos));
}

// Expects a right click on a tab to have just been made. It clicks the centre of the item's
// rectangle rather than triggering the action, so an item that cannot be reached in the menu would
// fail the test.
void ScheduleTabsTest::chooseMenuItem(QAction *item)
{
    QMenu *menu = m_schedule->PopupMenu1;
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    // An open popup takes the mouse, so the next click of the test must wait until the menu is
    // gone.
    QTRY_VERIFY(!menu->isVisible());
}

// The index is the tab position. When a removal has left a gap in the numbers it differs from the
// page number: position 1 can hold page(3).
void ScheduleTabsTest::clickTab(int index)
{
    QTabBar *bar = m_schedule->PageControl3->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(m_schedule->PageControl3->currentIndex(), index);
}

// Rows count from 0, so row 1 is the one numbered 2 on screen. The tab holding the list must be
// the current one, otherwise the visibility check fails before the click.
void ScheduleTabsTest::selectRow(QTableWidget *list, int row)
{
    QVERIFY(list->isVisible());
    const QRect cell = list->visualRect(list->model()->index(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    // selectedRows() counts only rows selected in all their columns, so this also proves that a
    // click on one cell selects the whole row.
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), row);
}

// Replaces the whole content through key events, so the edit's own change handling runs as it does
// for an operator. A disabled edit is refused, because keys sent to it would be lost and the later
// comparison would mislead.
void ScheduleTabsTest::typeInto(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit->isEnabled());
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // In a masked time field the separators survive the deletion; moving to the start makes the
    // first digit typed land in the first place of the mask.
    QTest::keyClick(edit, Qt::Key_Home);
    // Key by key with the character's text, so that Cyrillic letters type as well.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Pins down the exact positions, captions and column widths of a section page, so any layout
// change in the tab has to be repeated here.
void ScheduleTabsTest::sectionFillAndPlaces()
{
    writeSchedule({ { "Колледж информатики", { "ИС-21", "ИС-22" } }, { "Заочное", { "З-1" } } });
    openWindow();
    ScheduleTab &tab = *m_schedule;
    QCOMPARE(int(tab.PageCounter), 2);
    QCOMPARE(tabTexts(tab.PageControl3), QStringList({ "Колледж информатики", "Заочное" }));
    QCOMPARE(tab.PageControl3->font().family(), "Tahoma");
    QCOMPARE(tab.PageControl3->font().pointSize(), 8);

    const ScheduleTab::Page p = page(1);
    QVERIFY(p.page && p.list && p.editDir && p.browse && p.editGroup && p.add && p.save && p.del
            && p.editName);
    // The tag on a page and on its controls carries the page's creation number, here 1. The casts
    // give the braced list a single element type.
    for (QWidget *w : { p.page, static_cast<QWidget *>(p.list), static_cast<QWidget *>(p.save),
                        static_cast<QWidget *>(p.editName) })
        QCOMPARE(w->property("tag").toInt(), 1);
    // The height follows the window height passed to open(): 527 - 140 = 387.
    QCOMPARE(p.list->geometry(), QRect(20, 60, 460, 527 - 140));
    QCOMPARE(p.editDir->geometry().topLeft(), QPoint(500, 80));
    QCOMPARE(p.editDir->width(), 300);
    QCOMPARE(p.browse->geometry(), QRect(820, 80, 60, 20));
    QCOMPARE(p.editGroup->geometry().topLeft(), QPoint(500, 120));
    QCOMPARE(p.add->geometry(), QRect(500, 160, 120, 40));
    QCOMPARE(p.save->geometry(), QRect(500, 220, 120, 40));
    QCOMPARE(p.del->geometry(), QRect(500, 280, 120, 40));
    QCOMPARE(p.editName->geometry().topLeft(), QPoint(20, 20));
    QCOMPARE(p.editName->text(), "Колледж информатики");
    QCOMPARE(p.browse->text(), "Обзор");
    QCOMPARE(p.add->text(), "Добавить");
    QCOMPARE(p.save->text(), "Сохранить\nизменения");
    QCOMPARE(p.del->text(), "Удалить");
    const QStringList labels = { "NewLabelListBox1", "NewLabelDir1", "NewLabelGroup1",
                                 "NewLabelNamePage1" };
    const QStringList captions = { "Список групп", "Файл расписания (pdf, html)",
                                   "Наименовани группы", "Наименование подразделения" };
    const QList<QPoint> places = { { 35, 45 }, { 550, 65 }, { 550, 105 }, { 70, 5 } };
    // The three lists run in parallel with the object names. The labels are not part of the Page
    // structure, so they are found by name, and a missing one is reported by that name before it
    // is used.
    for (int i = 0; i < labels.size(); ++i) {
        auto *label = p.page->findChild<QLabel *>(labels[i]);
        QVERIFY2(label, qPrintable(labels[i]));
        QCOMPARE(label->text(), captions[i]);
        QCOMPARE(label->pos(), places[i]);
    }
    QCOMPARE(p.list->horizontalHeaderItem(0)->text(), "№");
    QCOMPARE(p.list->horizontalHeaderItem(1)->text(), "Группа");
    QCOMPARE(p.list->horizontalHeaderItem(2)->text(), "Файл");
    QCOMPARE(p.list->columnWidth(0), 30);
    QCOMPARE(p.list->columnWidth(1), 150);
    QCOMPARE(p.list->columnWidth(2), 270);
    QCOMPARE(column(p.list, 0), QStringList({ "1", "2" }));
    QCOMPARE(column(p.list, 1), QStringList({ "ИС-21", "ИС-22" }));
    QCOMPARE(column(p.list, 2),
             QStringList({ "/srv/tablo/raspisanie/ИС-21.pdf", "/srv/tablo/raspisanie/ИС-22.pdf" }));
    // With no row selected there is nothing to edit, so both fields start disabled.
    QVERIFY(!p.editDir->isEnabled());
    QVERIFY(!p.editGroup->isEnabled());
    QCOMPARE(column(page(2).list, 1), QStringList({ "З-1" }));
    // Every control lies inside its page.
    const QRect inside(QPoint(0, 0), p.page->size());
    // Only direct children are taken, since their geometry is in the page's coordinates; widgets
    // deeper down are placed relative to their own parents.
    for (QWidget *w : p.page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(inside.contains(w->geometry()), qPrintable(w->objectName()));
}

// Opens the same tab twice to show that nothing survives a closing and that the numbering starts
// again: page(1) is valid in both rounds.
void ScheduleTabsTest::closingDestroysThePages()
{
    writeSchedule({ { "A", { "a" } }, { "B", { "b" } }, { "C", { "c" } } });
    for (int opening = 0; opening < 2; ++opening) {
        openWindow();
        QCOMPARE(m_schedule->PageControl3->count(), 3);
        // A QPointer turns null when its object is deleted, so the check after closing tells real
        // destruction from a page merely taken out of the tab control.
        QPointer<QWidget> first = page(1).page;
        closeWindow();
        QVERIFY(!first);
        QCOMPARE(m_schedule->PageControl3->count(), 0);
        // Would find a page that left the tab control but still hangs somewhere under the schedule
        // tab.
        QVERIFY(!m_schedule->findChild<QWidget *>("NewPageSetting1"));
    }
    // A missing counter gives one page with one empty row.
    QVERIFY(writeBytes(schedulePath(), "[ini]\r\nfile=1\r\n"));
    openWindow();
    QCOMPARE(tabTexts(m_schedule->PageControl3), QStringList({ "" }));
    QCOMPARE(column(page(1).list, 1), QStringList({ "" }));
}

void ScheduleTabsTest::contextMenuOnlyOnATab_data()
{
    // The index column is the tab number expected after the click; rows where the menu stays shut
    // do not use it.
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("index");

    QTest::newRow("first tab") << "tab0" << true << 0;
    QTest::newRow("third tab") << "tab2" << true << 2;
    QTest::newRow("beside the last tab") << "beside" << false << 0;
    QTest::newRow("on the page") << "page" << false << 0;
    QTest::newRow("on the group list") << "list" << false << 0;
}

void ScheduleTabsTest::contextMenuOnlyOnATab()
{
    QFETCH(QString, where);
    QFETCH(bool, opens);
    QFETCH(int, index);

    writeSchedule({ { "A", { "a" } }, { "B", { "b" } }, { "C", { "c" } } });
    openWindow();
    QTabBar *bar = m_schedule->PageControl3->tabBar();
    // A value no click here could produce, as there are only three tabs. Finding 7 afterwards
    // proves that the refused click did not record any tab.
    m_schedule->PopupPageIndex = 7;
    if (where.startsWith("tab")) {
        rightClick(bar, bar->tabRect(index).center());
    } else if (where == "beside") {
        // Moving from the centre of the last tab by its whole width ends half a width past its
        // right edge. For a tab 40 wide that is 20 pixels beyond it, still at the height of the
        // tabs.
        const QRect last = bar->tabRect(bar->count() - 1);
        const QPoint beside =
            bar->mapTo(m_schedule->PageControl3, last.center()) + QPoint(last.width(), 0);
        // Guards the setup: with wider tabs the point would fall outside the control and the case
        // would prove nothing.
        QVERIFY(beside.x() < m_schedule->PageControl3->width());
        rightClick(m_schedule->PageControl3, beside);
    } else if (where == "page") {
        // Bare page area: the group list ends at x = 480 and the lowest button at y = 320.
        rightClick(page(1).page, QPoint(700, 400));
    } else {
        rightClick(page(1).list->viewport(), QPoint(200, 200));
    }
    if (opens) {
        QTRY_VERIFY(m_schedule->PopupMenu1->isVisible());
        QCOMPARE(int(m_schedule->PopupPageIndex), index);
        QCOMPARE(m_schedule->PopupMenu1->actions().size(), 2);
        QCOMPARE(m_schedule->AddSectionItem->text(), "Добавить раздел");
        QCOMPARE(m_schedule->RemoveSectionItem->text(), "Удалить Раздел");
        // Closed by hand because no item is chosen here; an open popup would otherwise remain into
        // cleanup().
        m_schedule->PopupMenu1->hide();
    } else {
        // Lets a menu request still in the queue take effect first, so that the check for a hidden
        // menu means something.
        QCoreApplication::processEvents();
        QVERIFY(!m_schedule->PopupMenu1->isVisible());
        QCOMPARE(int(m_schedule->PopupPageIndex), 7);
    }
}

// Follows a new section through its stages: adding raises the section counter in the file at once,
// while the section's own name and groups are stored only by its save button.
void ScheduleTabsTest::addRenameAndSaveSection()
{
    writeSchedule({ { "A", { "a" } }, { "B", { "b" } } });
    openWindow();
    QTabBar *bar = m_schedule->PageControl3->tabBar();
    rightClick(bar, bar->tabRect(1).center());
    chooseMenuItem(m_schedule->AddSectionItem);

    QCOMPARE(int(m_schedule->PageCounter), 3);
    QCOMPARE(tabTexts(m_schedule->PageControl3), QStringList({ "A", "B", "Новый раздел" }));
    const ScheduleTab::Page p = page(3);
    QVERIFY(p.page);
    QCOMPARE(p.list->rowCount(), 0);
    // The caption on the new tab is only a placeholder; the name field itself starts empty.
    QCOMPARE(p.editName->text(), QString());
    QCOMPARE(IniSnapshot(schedulePath()).readInteger("ini", "countrazdel", -1), 3);

    clickTab(2);
    // The name contains an equals sign and characters outside ASCII, so it checks that the file
    // keeps everything after the first equals sign and encodes the rest correctly.
    typeInto(p.editName, "Вечернее = «2»");
    QCOMPARE(m_schedule->PageControl3->tabText(2), "Вечернее = «2»");
    // Renaming alone writes nothing.
    QVERIFY(!IniSnapshot(schedulePath()).sectionExists("3"));

    // An empty group list still stores the name.
    QTest::mouseClick(p.save, Qt::LeftButton);
    {
        const IniSnapshot file(schedulePath());
        QCOMPARE(file.readString("3", "Razdel", "?"), "Вечернее = «2»");
        QCOMPARE(file.readInteger("3", "Countgroup", -1), 0);
    }
    QTest::mouseClick(p.add, Qt::LeftButton);
    QTest::mouseClick(p.add, Qt::LeftButton);
    QCOMPARE(column(p.list, 0), QStringList({ "1", "2" }));
    QCOMPARE(column(p.list, 1), QStringList({ "Новыя Группа", "Новыя Группа" }));
    QCOMPARE(column(p.list, 2), QStringList({ "Файл расписания", "Файл расписания" }));
    // The two new rows exist only on screen, so the counter still shows the earlier save of the
    // empty list.
    QCOMPARE(IniSnapshot(schedulePath()).readInteger("3", "Countgroup", -1), 0);
    QTest::mouseClick(p.save, Qt::LeftButton);
    const IniSnapshot file(schedulePath());
    QCOMPARE(file.readInteger("ini", "countrazdel", -1), 3);
    // The key order is checked as well: name, counter, then each group followed directly by its
    // document.
    QCOMPARE(file.keys("3"),
             QStringList({ "Razdel", "Countgroup", "Group1", "Dir1", "Group2", "Dir2" }));
    QCOMPARE(file.readString("3", "Group2", "?"), "Новыя Группа");
    QVERIFY(m_dialogs.messages.isEmpty());
}

// Removing S2 must close the gap in the file: S3 moves to section 2, S4 to section 3, and section
// 4 disappears. S3 has no groups on purpose, to show that a zero counter survives the move and
// S2's groups do not leak into it.
void ScheduleTabsTest::removeSecondOfFourThenAdd()
{
    writeSchedule(
        { { "S1", { "1a" } }, { "S2", { "2a", "2b" } }, { "S3", {} }, { "S4", { "4a" } } });
    openWindow();
    // A stored counter of zero gives no rows at all, unlike a missing counter, which gives one
    // empty row.
    QCOMPARE(column(page(3).list, 1), QStringList());
    QTabBar *bar = m_schedule->PageControl3->tabBar();
    rightClick(bar, bar->tabRect(1).center());
    chooseMenuItem(m_schedule->RemoveSectionItem);

    QCOMPARE(tabTexts(m_schedule->PageControl3), QStringList({ "S1", "S3", "S4" }));
    // On screen the numbers are not closed up the way the file's are: the removed page's number
    // stays vacant.
    QVERIFY(!page(2).page);
    {
        const IniSnapshot file(schedulePath());
        QCOMPARE(file.readInteger("ini", "countrazdel", -1), 3);
        QCOMPARE(file.readString("2", "Razdel", "?"), "S3");
        QCOMPARE(file.readInteger("2", "Countgroup", -1), 0);
        QCOMPARE(file.readString("3", "Razdel", "?"), "S4");
        QCOMPARE(file.readString("3", "Group1", "?"), "4a");
        QVERIFY(!file.sectionExists("4"));
    }

    // Added after a removal: the next creation number, the count of pages shown.
    rightClick(bar, bar->tabRect(0).center());
    chooseMenuItem(m_schedule->AddSectionItem);
    // The creation counter goes from 4 to 5 although only four pages are shown; the file gets the
    // number of pages, 4.
    QCOMPARE(int(m_schedule->PageCounter), 5);
    QVERIFY(page(5).page);
    QCOMPARE(m_schedule->PageControl3->indexOf(page(5).page), 3);
    QCOMPARE(IniSnapshot(schedulePath()).readInteger("ini", "countrazdel", -1), 4);

    // The removed section's page is gone also from the pages the closing destroys.
    closeWindow();
    QCOMPARE(m_schedule->PageControl3->count(), 0);
}

// The last remaining section cannot be removed. Comparing the raw bytes also catches a file
// rewritten with the same values in another form.
void ScheduleTabsTest::removeWithSinglePageDoesNothing()
{
    writeSchedule({ { "Один", { "a" } } });
    const QByteArray before = readBytes(schedulePath());
    openWindow();
    QTabBar *bar = m_schedule->PageControl3->tabBar();
    rightClick(bar, bar->tabRect(0).center());
    chooseMenuItem(m_schedule->RemoveSectionItem);
    QCOMPARE(m_schedule->PageControl3->count(), 1);
    QCOMPARE(readBytes(schedulePath()), before);
}

// Typing in the fields changes the selected row of the list at once, but the file only at the
// save. List row 1 corresponds to Group2 and Dir2.
void ScheduleTabsTest::groupRowsEditing()
{
    writeSchedule({ { "A", { "g1", "g2" } } });
    openWindow();
    const ScheduleTab::Page p = page(1);
    selectRow(p.list, 1);
    QVERIFY(p.editGroup->isEnabled());
    QVERIFY(p.editDir->isEnabled());
    QCOMPARE(p.editGroup->text(), "g2");
    QCOMPARE(p.editDir->text(), "/srv/tablo/raspisanie/g2.pdf");

    typeInto(p.editGroup, "ИС-23");
    // A web address with a space and Cyrillic letters has to come through the list and the file
    // unchanged.
    typeInto(p.editDir, "https://college.ru/ИС 23.html");
    QCOMPARE(column(p.list, 1), QStringList({ "g1", "ИС-23" }));
    QCOMPARE(column(p.list, 2),
             QStringList({ "/srv/tablo/raspisanie/g1.pdf", "https://college.ru/ИС 23.html" }));
    // Nothing is written before the save.
    QCOMPARE(IniSnapshot(schedulePath()).readString("1", "Group2", "?"), "g2");

    // Moves to another row before saving, to show that the save writes the whole list and that
    // changing the selection does not lose the edit to the row left behind.
    selectRow(p.list, 0);
    QCOMPARE(p.editGroup->text(), "g1");
    QTest::mouseClick(p.save, Qt::LeftButton);
    const IniSnapshot file(schedulePath());
    QCOMPARE(file.readString("1", "Group2", "?"), "ИС-23");
    QCOMPARE(file.readString("1", "Dir2", "?"), "https://college.ru/ИС 23.html");
    QCOMPARE(file.readInteger("1", "Countgroup", -1), 2);
}

// Covers the three outcomes of the browse button: no selection, a cancelled dialog and an accepted
// one. The file name contains spaces and Cyrillic letters, so the path must be stored without
// escaping.
void ScheduleTabsTest::browseThroughTheSeam()
{
    writeSchedule({ { "A", { "g1", "g2" } } });
    const QString document = m_dir->filePath("Расписание ИС 21.pdf");
    QVERIFY(writeBytes(document, "%PDF-1.4\n"));
    openWindow();
    const ScheduleTab::Page p = page(1);

    // No row selected: no dialog.
    QTest::mouseClick(p.browse, Qt::LeftButton);
    QVERIFY(m_dialogs.shown.isEmpty());

    selectRow(p.list, 0);
    // Set inside the handler and checked after the click, because QVERIFY returns without a value
    // and cannot be used in a lambda that returns int.
    bool nonNative = false;
    // The recorder calls this with the dialog the tab wants to show, and the returned value acts
    // as the operator's answer. It captures locals by reference, so it must not be called after
    // the test ends.
    m_dialogs.onModal = [&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return int(QDialog::Rejected);
        nonNative = files->testOption(QFileDialog::DontUseNativeDialog)
            && files->fileMode() == QFileDialog::ExistingFile;
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(p.browse, Qt::LeftButton);
    QCOMPARE(m_dialogs.shown.size(), 1);
    QVERIFY(nonNative);
    // A cancelled dialog leaves the path as it was, both in the field and in the list.
    QCOMPARE(p.editDir->text(), "/srv/tablo/raspisanie/g1.pdf");
    QCOMPARE(column(p.list, 2).first(), "/srv/tablo/raspisanie/g1.pdf");

    // Replaces the first handler; row 0 is still selected, so the second click goes to the same
    // group.
    m_dialogs.onModal = [&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        files->selectFile(document);
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(p.browse, Qt::LeftButton);
    QCOMPARE(p.editDir->text(), document);
    QCOMPARE(column(p.list, 2).first(), document);
    QTest::mouseClick(p.save, Qt::LeftButton);
    QCOMPARE(IniSnapshot(schedulePath()).readString("1", "Dir1", "?"), document);
}

// Deleting a row writes to the file immediately, while other edits on the page wait. The file goes
// from g1, g2, g3, g4 to g1, g3, g4, and the screen shows g1, g3, g4 new and the added row.
void ScheduleTabsTest::deleteGroupRowKeepsFileWhole()
{
    writeSchedule({ { "A", { "g1", "g2", "g3", "g4" } }, { "B", { "b1", "b2" } } });
    openWindow();
    // The tab is brought to the front first, so that the click goes to the page on display.
    clickTab(1);
    const ScheduleTab::Page b = page(2);
    // Unselected: nothing happens.
    QTest::mouseClick(b.del, Qt::LeftButton);
    QCOMPARE(b.list->rowCount(), 2);

    clickTab(0);
    const ScheduleTab::Page p = page(1);
    // Unsaved edits: row 4 renamed, a row added.
    selectRow(p.list, 3);
    typeInto(p.editGroup, "g4 new");
    QTest::mouseClick(p.add, Qt::LeftButton);
    selectRow(p.list, 1);
    QTest::mouseClick(p.del, Qt::LeftButton);
    // The number column is counted afresh after the removal, leaving no gap where row 2 was.
    QCOMPARE(column(p.list, 0), QStringList({ "1", "2", "3", "4" }));
    QCOMPARE(column(p.list, 1), QStringList({ "g1", "g3", "g4 new", "Новыя Группа" }));
    // No row stays selected after the deletion, so the fields are emptied and locked; otherwise
    // typing would have no row to go to.
    QCOMPARE(p.editGroup->text(), QString());
    QCOMPARE(p.editDir->text(), QString());
    QVERIFY(!p.editGroup->isEnabled());
    QVERIFY(!p.editDir->isEnabled());

    const IniSnapshot file(schedulePath());
    QCOMPARE(file.readInteger("1", "Countgroup", -1), 3);
    // The result counts from 0, so at(1) is Group2, which g3 has moved into.
    QCOMPARE(Schedule::readGroups(file, 1, 3).at(1).name, "g3");
    // Only what was saved moves; the unsaved edits wait for the save.
    QCOMPARE(Schedule::readGroups(file, 1, 3).at(2).name, "g4");
    // The old last entry is removed from the file, not just hidden by the lower counter.
    QVERIFY(!file.valueExists("1", "Group4"));
    QTest::mouseClick(p.save, Qt::LeftButton);
    QCOMPARE(IniSnapshot(schedulePath()).readString("1", "Group4", "?"), "Новыя Группа");
    // This snapshot was taken after the deletion and before the save, so it shows that deleting
    // from section 1 left section 2 alone.
    QCOMPARE(file.readInteger("2", "Countgroup", -1), 2);
}

// The break column is the gap to the next pair's start: 9:45 to 9:55 gives 10 and 10:40 to 11:00
// gives 20. The last pair has no next start and shows the end of classes instead.
void ScheduleTabsTest::bellFillAndSelection()
{
    QVERIFY(writeBytes(mainPath(),
                       "[Raspisanie]\r\nCount=3\r\n[RaspisanieStart]\r\n1=9:00:00\r\n"
                       "2=09:55:00\r\n3=11:00:00\r\n[RaspisanieStop]\r\n1=9:45:00\r\n"
                       "2=10:40:00\r\n3=11:45:00\r\n"));
    openWindow();
    BellTab &t = *m_bells;
    QCOMPARE(t.ListView1->geometry(), QRect(48, 44, 369, 233));
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers.append(t.ListView1->horizontalHeaderItem(c)->text());
    QCOMPARE(headers, QStringList({ "Пара", "Начало ", "Конец", "Перерыв" }));
    QCOMPARE(column(t.ListView1, 0), QStringList({ "1", "2", "3" }));
    // The list shows times exactly as the file spells them, so 9:00:00 stays without a leading
    // zero; the edit fields pad it.
    QCOMPARE(column(t.ListView1, 1), QStringList({ "9:00:00", "09:55:00", "11:00:00" }));
    QCOMPARE(column(t.ListView1, 2), QStringList({ "9:45:00", "10:40:00", "11:45:00" }));
    QCOMPARE(column(t.ListView1, 3), QStringList({ "10", "20", "Окончание занятий" }));
    QCOMPARE(t.Label43->text(), "1");
    QCOMPARE(t.Label43->pos(), QPoint(73, 302));
    QCOMPARE(t.MaskEdit1->pos(), QPoint(138, 300));
    QCOMPARE(t.MaskEdit2->pos(), QPoint(232, 300));
    QCOMPARE(t.SpeedButton6->geometry(), QRect(432, 88, 97, 41));
    QCOMPARE(t.SpeedButton8->pos(), QPoint(432, 143));
    QCOMPARE(t.SpeedButton9->pos(), QPoint(432, 200));
    QCOMPARE(t.SpeedButton6->text(), "Добавить");
    QCOMPARE(t.SpeedButton8->text(), "Удалить");
    QCOMPARE(t.SpeedButton9->text(), "Сохранить");
    QCOMPARE(t.Label40->text(), "Пара");
    QCOMPARE(t.Label41->text(), "Начало");
    QCOMPARE(t.Label42->text(), "Конец");
    QCOMPARE(QList<int>({ t.Label40->x(), t.Label41->x(), t.Label42->x() }),
             QList<int>({ 66, 138, 250 }));
    // The check box of the settings window goes at (48, 327): nothing of the tab lies there.
    for (QWidget *w : t.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(!w->geometry().contains(QPoint(52, 331)), qPrintable(w->objectName()));

    // No start after the last pair: nothing selected.
    QVERIFY(t.ListView1->selectionModel()->selectedRows().isEmpty());
    QVERIFY(!t.MaskEdit1->isEnabled());
    QVERIFY(!t.MaskEdit2->isEnabled());
    QVERIFY(!t.SpeedButton8->isEnabled());

    // The checks above work on a tab in the background, but selectRow() needs the list to be
    // visible.
    m_window->setCurrentWidget(m_bells);
    selectRow(t.ListView1, 1);
    QCOMPARE(t.Label43->text(), "2");
    QCOMPARE(t.MaskEdit1->timeText(), "09:55:00");
    QCOMPARE(t.MaskEdit2->timeText(), "10:40:00");
    QVERIFY(t.MaskEdit1->isEnabled());
    QVERIFY(t.SpeedButton8->isEnabled());
    selectRow(t.ListView1, 0);
    // A one-digit hour shows with its leading zero.
    QCOMPARE(t.MaskEdit1->timeText(), "09:00:00");
    QCOMPARE(t.MaskEdit2->timeText(), "09:45:00");
}

// Filling the list looks one start beyond the counter, and finding one there selects the first row
// without any click. Between the two pairs, 9:15 to 9:30 gives a break of 15.
void ScheduleTabsTest::bellFillSelectsFirstRowWhenAStartFollows()
{
    // Pair 3's start was left above the counter by an earlier save of three pairs.
    QVERIFY(writeBytes(mainPath(),
                       "[Raspisanie]\r\nCount=2\r\n[RaspisanieStart]\r\n1=8:30:00\r\n"
                       "2=09:30:00\r\n3=11:00:00\r\n[RaspisanieStop]\r\n1=9:15:00\r\n"
                       "2=10:15:00\r\n3=11:45:00\r\n"));
    openWindow();
    BellTab &t = *m_bells;
    QCOMPARE(t.ListView1->rowCount(), 2);
    // The leftover third start is not used for a break: pair 2 still counts as the last one.
    QCOMPARE(column(t.ListView1, 3), QStringList({ "15", "Окончание занятий" }));
    QCOMPARE(t.ListView1->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(t.MaskEdit1->timeText(), "08:30:00");
    QCOMPARE(t.MaskEdit2->timeText(), "09:15:00");

    // No file: eight pairs with the editor's defaults.
    closeWindow();
    // The file is deleted only after closing. The reference t stays valid, because closeWindow()
    // closes the tab without destroying it.
    QVERIFY(QFile::remove(mainPath()));
    openWindow();
    QCOMPARE(t.ListView1->rowCount(), 8);
    QCOMPARE(t.ListView1->item(0, 1)->text(), "9:15:00");
    QCOMPARE(t.ListView1->item(0, 2)->text(), "10:15:00");
    QCOMPARE(t.ListView1->item(0, 3)->text(), "0");
}

void ScheduleTabsTest::bellEditAndSave()
{
    QVERIFY(writeBytes(mainPath(), EightBells));
    openWindow();
    m_window->setCurrentWidget(m_bells);
    BellTab &t = *m_bells;
    selectRow(t.ListView1, 1);
    // Only digits are typed; the mask supplies the colons, so 095000 becomes 09:50:00.
    typeInto(t.MaskEdit1, "095000");
    QCOMPARE(t.MaskEdit1->timeText(), "09:50:00");
    QCOMPARE(t.ListView1->item(1, 1)->text(), "09:50:00");
    // Four digits leave the seconds blank, and the list shows the unfinished time as it stands
    // until the save rejects it.
    typeInto(t.MaskEdit2, "1035");
    QCOMPARE(t.ListView1->item(1, 2)->text(), "10:35:  ");

    // A half-typed end stops the save with the row's number; nothing is written.
    const QByteArray before = readBytes(mainPath());
    QTest::mouseClick(t.SpeedButton9, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages[0].text, "Не верное время в строке 2.");
    QCOMPARE(readBytes(mainPath()), before);

    typeInto(t.MaskEdit2, "103500");
    // Forgets the first save's message, so the next check speaks only of the second save.
    m_dialogs.messages.clear();
    QTest::mouseClick(t.SpeedButton9, Qt::LeftButton);
    QVERIFY(m_dialogs.messages.isEmpty());
    // Pair 1 ends at 9:45 and pair 2 now starts at 9:50, which gives 5; from 10:35 to the third
    // start at 11:15 it is 40.
    QCOMPARE(t.ListView1->item(0, 3)->text(), "5");
    QCOMPARE(t.ListView1->item(1, 3)->text(), "40");
    const IniSnapshot file(mainPath());
    QCOMPARE(file.readInteger("Raspisanie", "Count", -1), 8);
    QCOMPARE(file.readString("RaspisanieStart", "2", "?"), "09:50:00");
    QCOMPARE(file.readString("RaspisanieStop", "2", "?"), "10:35:00");
    // A row nobody touched keeps its original spelling, although the edit fields would show a
    // leading zero.
    QCOMPARE(file.readString("RaspisanieStart", "1", "?"), "9:00:00");
}

// A new row runs from 00:00:00 to 00:00:00 and breaks two rules at once: its end is not later than
// its start, and it starts before pair 8 ends at 18:00. One save reports both, in this order, and
// writes nothing.
void ScheduleTabsTest::bellNewRowRefused()
{
    QVERIFY(writeBytes(mainPath(), EightBells));
    openWindow();
    m_window->setCurrentWidget(m_bells);
    BellTab &t = *m_bells;
    QTest::mouseClick(t.SpeedButton6, Qt::LeftButton);
    QCOMPARE(t.ListView1->rowCount(), 9);
    QCOMPARE(QStringList({ t.ListView1->item(8, 0)->text(), t.ListView1->item(8, 1)->text(),
                           t.ListView1->item(8, 2)->text(), t.ListView1->item(8, 3)->text() }),
             QStringList({ "9", "00:00:00", "00:00:00", "0" }));
    const QByteArray before = readBytes(mainPath());
    QTest::mouseClick(t.SpeedButton9, Qt::LeftButton);
    QStringList texts;
    for (const RecordingDialogs::Message &m : m_dialogs.messages)
        texts.append(m.text);
    QCOMPARE(texts,
             QStringList({ "Проверьте значения времени в строке 9.",
                           "Не верно задан временной диапазон.\n\rПроверьте окончение 8 "
                           "парыи начало . 9 пары." }));
    QCOMPARE(readBytes(mainPath()), before);
}

// Deleting pair 3 makes pair 2, ending at 10:45, the neighbour of the old pair 4 at 13:00, so the
// break becomes 135 minutes. The deletion reaches the file without a press of the save button.
void ScheduleTabsTest::bellDeleteThirdOfEight()
{
    QVERIFY(writeBytes(mainPath(), EightBells));
    openWindow();
    m_window->setCurrentWidget(m_bells);
    BellTab &t = *m_bells;
    selectRow(t.ListView1, 2);
    QTest::mouseClick(t.SpeedButton8, Qt::LeftButton);
    QCOMPARE(t.ListView1->rowCount(), 7);
    QCOMPARE(column(t.ListView1, 0), QStringList({ "1", "2", "3", "4", "5", "6", "7" }));
    QCOMPARE(t.ListView1->item(2, 1)->text(), "13:00:00");
    QCOMPARE(t.ListView1->item(1, 3)->text(), "135");
    // An emptied time field still shows its separators, so blank means spaces around the colons
    // and not an empty string.
    QCOMPARE(t.MaskEdit1->timeText(), "  :  :  ");
    QVERIFY(!t.MaskEdit1->isEnabled());
    QVERIFY(!t.SpeedButton8->isEnabled());

    const IniSnapshot file(mainPath());
    QCOMPARE(file.readInteger("Raspisanie", "Count", -1), 7);
    // Read back through the same Schedule function the model offers, so that the file is checked
    // as bell pairs and not only as keys.
    const QList<BellPair> viewer = Schedule::readBellPairs(file);
    QCOMPARE(viewer.size(), 7);
    QCOMPARE(viewer[2].start, "13:00:00");
    QCOMPARE(viewer[6].end, "18:00:00");
    QVERIFY(!file.valueExists("RaspisanieStart", "8"));

    // A deleted list saved empty writes only the counter.
    for (int i = 0; i < 7; ++i) {
        // Each deletion clears the selection and disables the delete button, so the first row has
        // to be selected again every time.
        selectRow(t.ListView1, 0);
        QTest::mouseClick(t.SpeedButton8, Qt::LeftButton);
    }
    QTest::mouseClick(t.SpeedButton9, Qt::LeftButton);
    const IniSnapshot empty(mainPath());
    QCOMPARE(empty.readInteger("Raspisanie", "Count", -1), 0);
    QVERIFY(empty.keys("RaspisanieStart").isEmpty());
    QVERIFY(m_dialogs.messages.isEmpty());
}

// Checks the three limits, 40 sections, 40 groups and 20 pairs, each exceeded by one. Passing a
// limit gives a single message, and for sections and groups the test also confirms that the larger
// number is stored.
void ScheduleTabsTest::beyondTheScreenWarns()
{
    QList<Section> forty;
    for (int s = 1; s <= 40; ++s)
        forty.append({ "S" + QString::number(s), { "g" } });
    writeSchedule(forty);
    openWindow();
    QTabBar *bar = m_schedule->PageControl3->tabBar();
    rightClick(bar, bar->tabRect(0).center());
    chooseMenuItem(m_schedule->AddSectionItem);
    QCOMPARE(m_schedule->PageControl3->count(), 41);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(m_dialogs.messages[0].text.contains("40 разделов"));
    // Nothing refused.
    QCOMPARE(IniSnapshot(schedulePath()).readInteger("ini", "countrazdel", -1), 41);

    m_dialogs.messages.clear();
    const ScheduleTab::Page p = page(1);
    // The page starts with one group, so 40 additions make 41. The messages were cleared before
    // them, so the one found after the save is the only one for the whole series.
    for (int k = 0; k < 40; ++k)
        QTest::mouseClick(p.add, Qt::LeftButton);
    QTest::mouseClick(p.save, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(m_dialogs.messages[0].text.contains("40 групп"));
    QCOMPARE(IniSnapshot(schedulePath()).readInteger("1", "Countgroup", -1), 41);

    m_dialogs.messages.clear();
    QByteArray bells = "[Raspisanie]\r\nCount=21\r\n[RaspisanieStart]\r\n";
    // Pair i runs from i:00 to i:30, which keeps all 21 pairs in order within one day, so the
    // count is the only thing the save can object to.
    for (int i = 1; i <= 21; ++i)
        bells += QByteArray::number(i) + "=" + QByteArray::number(i) + ":00:00\r\n";
    bells += "[RaspisanieStop]\r\n";
    for (int i = 1; i <= 21; ++i)
        bells += QByteArray::number(i) + "=" + QByteArray::number(i) + ":30:00\r\n";
    QVERIFY(writeBytes(mainPath(), bells));
    // The new bell file takes effect only on reopening, since the open tab has already read its
    // data.
    closeWindow();
    openWindow();
    QCOMPARE(m_bells->ListView1->rowCount(), 21);
    QTest::mouseClick(m_bells->SpeedButton9, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(m_dialogs.messages[0].text.contains("20 пар"));
}

// Whatever the bytes parse to, at least one page must appear and must be editable and saveable.
// The number of pages is left open, as it depends on what the parser makes of the noise.
void ScheduleTabsTest::garbageFileShowsWhatItCan()
{
    QByteArray garbage;
    // Because 7919 is odd, each run of 256 bytes contains every byte value exactly once, starting
    // 13, 252. The content is the same on each run and includes zero bytes, line ends and
    // brackets.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    QVERIFY(writeBytes(schedulePath(), garbage));
    openWindow();
    QVERIFY(m_schedule->PageControl3->count() >= 1);
    const ScheduleTab::Page p = page(1);
    typeInto(p.editName, "Новое");
    QTest::mouseClick(p.save, Qt::LeftButton);
    QVERIFY(m_dialogs.messages.isEmpty());
    const IniSnapshot file(schedulePath());
    QCOMPARE(file.readString("1", "Razdel", "?"), "Новое");
}

// Removes the folder under an open window, so every write after that fails. Each attempt must give
// one message naming the file, and a failed deletion must leave the rows or pages on screen.
void ScheduleTabsTest::vanishedFolderTellsTheOperator()
{
    const QString folder = m_dir->filePath("share");
    QVERIFY(QDir().mkpath(folder));
    runtimeSettings().SettingsFilePath = folder + "/vitrina.ini";
    // Opened by hand instead of through openWindow(), whose paths are fixed to the main temporary
    // folder. Setting the same members lets cleanup() close everything as usual.
    m_scheduleIni = std::make_unique<IniStore>(folder + "/raspisanie.ini");
    m_mainIni = std::make_unique<IniStore>(folder + "/vitrina.ini");
    // These writes create the two files, so both tabs load from a folder that really exists before
    // it disappears.
    QVERIFY(m_scheduleIni->writeString("ini", "countrazdel", "2"));
    QVERIFY(m_mainIni->writeString("Raspisanie", "Count", "2"));
    m_schedule->open(m_scheduleIni->path(), m_window->height());
    m_bells->open(m_mainIni->path());
    QTRY_VERIFY(!m_schedule->isLoading() && !m_bells->isLoading());
    QCOMPARE(m_schedule->PageControl3->count(), 2);
    QVERIFY(QDir(folder).removeRecursively());

    const QString failed =
        "Изменения не сохранены: не удалось записать файл " + folder + "/raspisanie.ini.";
    const ScheduleTab::Page p = page(1);
    QTest::mouseClick(p.save, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages[0].text, failed);

    QTabBar *bar = m_schedule->PageControl3->tabBar();
    rightClick(bar, bar->tabRect(1).center());
    chooseMenuItem(m_schedule->RemoveSectionItem);
    QCOMPARE(m_dialogs.messages.size(), 2);
    QCOMPARE(m_dialogs.messages[1].text, failed);
    // What the file still holds stays on screen.
    QCOMPARE(m_schedule->PageControl3->count(), 2);

    m_window->setCurrentWidget(m_bells);
    QTest::mouseClick(m_bells->SpeedButton9, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), 3);
    QCOMPARE(m_dialogs.messages[2].text,
             "Изменения не сохранены: не удалось записать файл " + folder + "/vitrina.ini.");
    selectRow(m_bells->ListView1, 0);
    QTest::mouseClick(m_bells->SpeedButton8, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), 4);
    QCOMPARE(m_bells->ListView1->rowCount(), 2);
    // The failed writes must not have brought the folder back.
    QVERIFY(!QFileInfo::exists(folder));
}

// Edits both files through the tabs, then opens a schedule screen on them and checks that it shows
// the result. Of eight bells, seven remain, from 08:30 to 17:00.
void ScheduleTabsTest::editsReachTheScheduleScreen()
{
    writeSchedule({ { "Колледж", { "ИС-21", "ИС-22" } }, { "Лишний", { "x" } } });
    QVERIFY(writeBytes(mainPath(), EightBells));
    const QString document = m_dir->filePath("ИС 23.html");
    QVERIFY(writeBytes(document, "<html><body>ИС-23</body></html>"));
    openWindow();

    // Sections: rename the first, add a group with a browsed document, save; remove the
    // second; add a third and save it under a name.
    ScheduleTab::Page p = page(1);
    typeInto(p.editName, "Колледж информатики");
    QTest::mouseClick(p.add, Qt::LeftButton);
    selectRow(p.list, 2);
    typeInto(p.editGroup, "ИС-23");
    m_dialogs.onModal = [&](QDialog *dialog) {
        qobject_cast<QFileDialog *>(dialog)->selectFile(document);
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(p.browse, Qt::LeftButton);
    QTest::mouseClick(p.save, Qt::LeftButton);
    QTabBar *bar = m_schedule->PageControl3->tabBar();
    rightClick(bar, bar->tabRect(1).center());
    chooseMenuItem(m_schedule->RemoveSectionItem);
    rightClick(bar, bar->tabRect(0).center());
    chooseMenuItem(m_schedule->AddSectionItem);
    // After the removal and the addition the new section stands at tab position 1, while its
    // creation number is 3; in the file it becomes section 2.
    clickTab(1);
    const ScheduleTab::Page added = page(3);
    typeInto(added.editName, "Заочное");
    QTest::mouseClick(added.add, Qt::LeftButton);
    QTest::mouseClick(added.save, Qt::LeftButton);

    // Bells: delete pair 8, move pair 1, save.
    m_window->setCurrentWidget(m_bells);
    // Pair 8 is deleted first and pair 1 changed afterwards, because the deletion clears the
    // selection.
    selectRow(m_bells->ListView1, 7);
    QTest::mouseClick(m_bells->SpeedButton8, Qt::LeftButton);
    selectRow(m_bells->ListView1, 0);
    typeInto(m_bells->MaskEdit1, "083000");
    QTest::mouseClick(m_bells->SpeedButton9, Qt::LeftButton);
    QVERIFY(m_dialogs.messages.isEmpty());

    // The editing side is closed before the viewer opens, so what the viewer shows can have come
    // only from the files.
    closeWindow();
    m_window->hide();

    // A fixed moment half an hour before the first bell and an idle time of zero keep the result
    // independent of when and how long the test runs.
    Clock::setSource([] { return QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0)); });
    Idle::setMillisecondsSource([] { return 0u; });
    TMyRaspisanie viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // The viewer loads asynchronously as well; its buttons and lists are complete only once this
    // is over.
    QTRY_VERIFY(!viewer.isLoading());
    QCOMPARE(buttonTexts(viewer.sectionButtons()),
             QStringList({ "Колледж информатики", "Заочное" }));
    QCOMPARE(
        buttonTexts(viewer.groupPanel(1)->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)),
        QStringList({ "ИС-21", "ИС-22", "ИС-23" }));
    QCOMPARE(
        buttonTexts(viewer.groupPanel(2)->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)),
        QStringList({ "Новыя Группа" }));
    // The viewer's lists hold one time per pair, so their first and last entries show the changed
    // start and that pair 8 is gone.
    QCOMPARE(viewer.ListBox1.size(), 7);
    QCOMPARE(viewer.ListBox1.first(), "08:30:00");
    QCOMPARE(viewer.ListBox2.last(), "17:00:00");

    // The browsed document is the one the group's button opens.
    QCOMPARE(Schedule::readGroup(IniSnapshot(schedulePath()), 1, 3).document, document);
    viewer.SpeedButton1Click();
}

// The same path through the program's own windows: the settings window opens its stores
// and fills the tabs, closes, and the main screen's button opens the schedule screen.
void ScheduleTabsTest::settingsWindowEditsReachTheScheduleScreen()
{
    // This test uses the program's own windows, so the one from init() is discarded. From here on
    // m_schedule and m_bells must not be used; cleanup() copes with the missing window.
    closeWindow();
    m_window.reset();
    std::unique_ptr<QTemporaryDir> program;
    QVERIFY(TestSupport::startInFreshProgramFolder(program, m_dialogs));
    const QString main = program->filePath("vitrina.ini");
    // filesetting.ini leads the program to its main settings file, here in the same temporary
    // folder.
    QVERIFY(writeBytes(program->filePath("filesetting.ini"),
                       "[ini]\r\nfile=1\r\n[file]\r\nfiledir=" + QFile::encodeName(main) + "\r\n"));
    // The bell text can simply be appended, since it begins with its own section header.
    QVERIFY(writeBytes(main, "[ini]\r\nfile=1\r\n[Schedule]\r\nView=1\r\n" + EightBells));
    QVERIFY(writeBytes(program->filePath("raspisanie.ini"),
                       cp1251("[ini]\r\nfile=1\r\ncountrazdel=2\r\n[1]\r\nRazdel=Колледж\r\n"
                              "Countgroup=2\r\nGroup1=ИС-21\r\nDir1=a.pdf\r\nGroup2=ИС-22\r\n"
                              "Dir2=b.pdf\r\n[2]\r\nRazdel=Заочное\r\nCountgroup=1\r\n"
                              "Group1=З-1\r\nDir1=c.pdf\r\n")));
    createWindows();
    // Destroys the windows even when a failing check returns early. It is declared after the
    // folder, so the windows go before the folder is deleted.
    auto windowsGo = qScopeGuard([] { destroyWindows(); });
    Form1->setGeometry(0, 0, 1280, 1024);
    Form1->show();

    // Filled by the handler while the schedule screen is open and compared after it has closed.
    QStringList sections;
    QStringList groups;
    QStringList starts;
    // Plays the operator for both modal windows and tells them apart by pointer. For the settings
    // window it edits both tabs and closes it; for the schedule screen it only collects what is
    // shown.
    m_dialogs.onModal = [&](QDialog *dialog) {
        if (dialog == Form3) {
            ScheduleTab &tab = *Form3->ScheduleTab1;
            Form3->PageControl1->setCurrentWidget(Form3->TabSheet3);
            const ScheduleTab::Page p = tab.page(1);
            typeInto(p.editName, "Колледж информатики");
            QTest::mouseClick(p.add, Qt::LeftButton);
            // Row 1 is ИС-22, so deleting it leaves ИС-21 and the newly added group, which the
            // save then stores.
            selectRow(p.list, 1);
            QTest::mouseClick(p.del, Qt::LeftButton);
            QTest::mouseClick(p.save, Qt::LeftButton);
            Form3->PageControl1->setCurrentWidget(Form3->TabSheet4);
            BellTab &bells = *Form3->BellTab1;
            selectRow(bells.ListView1, 0);
            // With the first pair gone, the old second one, starting at 10:00, becomes row 0; it
            // is then moved to 09:55 and must be the first start in the viewer.
            QTest::mouseClick(bells.SpeedButton8, Qt::LeftButton);
            selectRow(bells.ListView1, 0);
            typeInto(bells.MaskEdit1, "095500");
            QTest::mouseClick(bells.SpeedButton9, Qt::LeftButton);
            Form3->close();
        } else if (dialog == MyRaspisanie) {
            // The wait is limited: if loading never finishes, the lists stay empty and the
            // comparisons at the end fail instead of the test hanging.
            if (QTest::qWaitFor([] { return !MyRaspisanie->isLoading(); }, 5000)) {
                sections = buttonTexts(MyRaspisanie->sectionButtons());
                groups = buttonTexts(MyRaspisanie->groupPanel(1)->findChildren<QPushButton *>(
                    Qt::FindDirectChildrenOnly));
                starts = MyRaspisanie->ListBox1;
            }
            MyRaspisanie->SpeedButton1Click();
        }
        return int(QDialog::Rejected);
    };
    showModal(Form3);
    QVERIFY(!Form3->isVisible());
    // Closing the settings window must also have closed its schedule tab, which destroys the
    // section pages.
    QCOMPARE(Form3->ScheduleTab1->PageControl3->count(), 0);
    QVERIFY(m_dialogs.messages.isEmpty());

    Form1->Raspisanie3Click();
    QCOMPARE(sections, QStringList({ "Колледж информатики", "Заочное" }));
    QCOMPARE(groups, QStringList({ "ИС-21", "Новыя Группа" }));
    QCOMPARE(starts,
             QStringList({ "09:55:00", "11:15:00", "13:00:00", "14:00:00", "15:15:00", "16:15:00",
                           "17:15:00" }));
}

// The README's pictures of both tabs, in the kiosk's default theme and the settings window's
// font; only when TABLO_SCREENSHOT_DIR names a folder.
void ScheduleTabsTest::readmePictures()
{
    const QString shots = qEnvironmentVariable("TABLO_SCREENSHOT_DIR");
    // The check comes before any setup, so an ordinary test run skips this without touching files
    // or the theme.
    if (shots.isEmpty())
        QSKIP("TABLO_SCREENSHOT_DIR is not set");
    writeSchedule({ { "Колледж информатики", { "ИС-21", "ИС-22", "ИС-31", "ИС-32", "ПР-11" } },
                    { "Экономический колледж", { "ЭК-11", "ЭК-21" } },
                    { "Заочное отделение", { "З-1" } } });
    QVERIFY(writeBytes(mainPath(), EightBells));
    Themes::apply("TabletDark");
    QCoreApplication::processEvents();
    // The settings window's own check box, where the window places it.
    auto *view = new QCheckBox("Отображать расписание на странице расписание занятий", m_bells);
    // The same spot that bellFillAndSelection() checks to be free of the tab's own widgets.
    view->move(48, 327);
    view->setChecked(true);
    QFont font(QStringLiteral("Tahoma"));
    // A size in pixels rather than points keeps the pictures independent of the screen's
    // resolution setting.
    font.setPixelSize(11);
    m_window->setFont(font);
    openWindow();
    // A selected row fills and enables the fields, so the picture shows the editor in use.
    selectRow(page(1).list, 2);
    // grab() renders the widget itself, without the window frame. Saving fails when the folder
    // does not exist, and the test then fails too.
    QVERIFY(m_window->grab().save(shots + "/schedule-editor.png"));
    m_window->setCurrentWidget(m_bells);
    selectRow(m_bells->ListView1, 2);
    QVERIFY(m_window->grab().save(shots + "/bell-editor.png"));
}

// The test class with Q_OBJECT is defined in a source file and not in a header, so its moc code
// has to be included after the class, as the next line does.
TABLO_BROWSER_TEST_MAIN(ScheduleTabsTest)
#include "tst_scheduletabs.moc"
