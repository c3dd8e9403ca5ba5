#include "BrowserChrom.h"
#include "MyCalendar.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "calendareditor.h"
#include "common/inistore.h"
#include "components/daygrid.h"
#include "components/dialogs.h"
#include "components/entrytile.h"
#include "kiosktestsupport.h"
#include "model/calendar.h"
#include "model/clock.h"
#include "model/idle.h"
#include "model/runtimesettings.h"
#include "model/writequeue.h"
#include "settingsCal.h"
#include "testsupport.h"
#include "windows.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

// Lets a Variant travel through a QTest data table, which stores its cells as QVariant. It has to
// stand outside any namespace and ahead of the addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(CalendarEditor::Variant)

namespace {

// The form in which the editor stores typed text; arg() puts the text in place of %1. "Текст B"
// becomes <body> <p align="center"> Текст B</p> </body>, with a space before the text and none
// after it. The entry in the fixture below does have a trailing space, so reading must cope with
// both.
const QString Wrapper = QStringLiteral("<body> <p align=\"center\"> %1</p> </body>");

// Two entries and the look, as the viewer's start-up leaves an operator's file.
const QString TwoEntries = "[ini]\r\nfile=1\r\nevent=clGreen\r\nholiday=clBlue\r\noutput=clRed\r\n"
                           "Saturday=0\r\nSunday=1\r\n"
                           "[8.3.2027]\r\neventday=3\r\n"
                           "event=<body> <p align=\"center\"> 8 Марта </p> </body>\r\n"
                           "image=/pics/mar8.jpg\r\nfile=\r\n"
                           "[10.3.2027]\r\neventday=1\r\n";

// The viewer reads its file off the screen's thread: its colours follow the opening.
void showViewer()
{
    // On a timeout the macro returns from this helper alone: the failure is recorded, but the
    // calling test runs on to its next statement.
    FormCalendar->show();
    QTRY_VERIFY_WITH_TIMEOUT(!FormCalendar->isReadingFile(), 5000);
}

} // namespace

// Both editors inside the real program's windows: the calendar settings window over the open
// calendar viewer, and the settings window's tab "Календарь".
class CalendarEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each data row, not once per test function, so
    // the two variants of a test share no files or windows.
    void init();
    void cleanup();

    // Qt Test pairs slots by name: it calls the one ending in _data to fill the table, then runs
    // the test once per row. Renaming one of the pair without the other leaves the test without
    // its rows.
    void layoutOfBothWindows_data();
    void layoutOfBothWindows();
    void dateFromTheDropDownCalendar_data();
    void dateFromTheDropDownCalendar();
    void addMenuOnlyOnLeftRelease_data();
    void addMenuOnlyOnLeftRelease();
    void addTypeAddCommitsTheFirst_data();
    void addTypeAddCommitsTheFirst();
    void pendingEntryKeepsItsText_data();
    void pendingEntryKeepsItsText();
    void addForAListedDateListsItOnce_data();
    void addForAListedDateListsItOnce();
    void twoTypedLinesRoundTrip_data();
    void twoTypedLinesRoundTrip();
    void emptyBoxStoresEmptyEvent_data();
    void emptyBoxStoresEmptyEvent();
    void selectingShowsTheEntry_data();
    void selectingShowsTheEntry();
    void saveWithoutPictureWritesTheRememberedOne_data();
    void saveWithoutPictureWritesTheRememberedOne();
    void pictureChosenThroughTheSeam_data();
    void pictureChosenThroughTheSeam();
    void deleteEntry_data();
    void deleteEntry();
    void previewOpensThePageViewer_data();
    void previewOpensThePageViewer();
    void lookSavedInItsOrder_data();
    void lookSavedInItsOrder();
    void wrongFontSizeRefused_data();
    void wrongFontSizeRefused();
    void cellColoursRecolourTheOpenViewer();
    void saturdayReachesTheViewerAtItsNextShowing();
    void badFiles_data();
    void badFiles();
    void endToEndThroughTheGate();
    void readmePictures();

private:
    // Names a file in the temporary folder of the current row; m_dir must have been filled by
    // init().
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString calendarPath() const { return path("dateini.ini"); }
    // The helpers from here on are plain private methods, because Qt Test would run a private slot
    // without arguments as a test.
    void start(const QString &calendar);
    CalendarEditor *open(CalendarEditor::Variant variant);
    void close(CalendarEditor::Variant variant);
    void chooseKind(CalendarEditor *e, QAction *kind);
    void selectEntry(CalendarEditor *e, const QString &key);
    void type(QWidget *widget, const QString &text);
    void pickColour(QComboBox *box, const QString &name);
    QColor pixelOfDay(int day) const;
    void addVariants();

    std::unique_ptr<QTemporaryDir> m_dir;
    // Stands in for the screen's dialogs: messages collects the texts, shown the windows, and
    // onModal decides how a modal dialog ends. Several tests compare the exact number of messages,
    // so a stray one makes them fail.
    RecordingDialogs m_dialogs;
    // The time the clock source hands out. The source reads this member at each call, so a test
    // could move the time by assigning to it.
    QDateTime m_now;
};

// Prepares the folder and dialogs first, then pins down the outside influences: the date, the idle
// time and the page address left by an earlier test.
void CalendarEditorTest::init()
{
    QVERIFY(startInFreshProgramFolder(m_dir, m_dialogs));
    // 14 March 2027, a Sunday.
    m_now = QDateTime(QDate(2027, 3, 14), QTime(10, 0, 0));
    Clock::setSource([this] { return m_now; });
    // A constant keeps the idle time from depending on how long the test takes or on the real
    // mouse.
    Idle::setMillisecondsSource([] { return quint32(0); });
    // A global that outlives the windows. Cleared here so that previewOpensThePageViewer() finds
    // an address its own click has put there.
    BrowserPageAddress.clear();
}

// The windows go first, while the dialogs, clock and idle sources they were built with are still
// in place. The clock source holds a pointer to this object, so it is taken out as well.
void CalendarEditorTest::cleanup()
{
    destroyWindows();
    Dialogs::setInstance(nullptr);
    Clock::setSource({});
    Idle::setMillisecondsSource({});
}

// Writes the program's settings file, which names vitrina.ini in the same folder; the calendar
// file the tests use lies beside it. A null string writes no calendar at all, while an empty but
// non-null one would write an empty file.
void CalendarEditorTest::start(const QString &calendar)
{
    QVERIFY(writeBytes(
        path("filesetting.ini"),
        "[ini]\r\nfile=1\r\n[file]\r\nfiledir=" + QFile::encodeName(path("vitrina.ini")) + "\r\n"));
    if (!calendar.isNull())
        QVERIFY(writeBytes(calendarPath(), cp1251(calendar)));
    // The order counts: old windows go before the global settings are reset, and the new ones are
    // built after both files are on disk, so nothing of an earlier start is carried over.
    destroyWindows();
    runtimeSettings() = RuntimeSettings();
    createWindows();
    // A fixed size makes the geometry checks and pixel probes independent of the screen.
    Form1->setGeometry(0, 0, 1280, 1024);
}

// Shows the editor's window and returns the editor, or nullptr if the settings window is still
// loading after five seconds. It waits with qWaitFor() because the QTRY macros expand to a bare
// return, which does not compile in a function that returns a value.
CalendarEditor *CalendarEditorTest::open(CalendarEditor::Variant variant)
{
    if (variant == CalendarEditor::Variant::SettingsWindow) {
        // A viewer already on the screen is left as it is, so cellColoursRecolourTheOpenViewer()
        // can watch the same showing across several editor sessions.
        if (!FormCalendar->isVisible())
            showViewer();
        FormCalendarSetting->show();
        FormCalendarSetting->activateWindow();
        // The window reads its file through the reader.
        if (!QTest::qWaitFor([] { return !FormCalendarSetting->Editor->isLoading(); }, 5000))
            return nullptr;
        return FormCalendarSetting->Editor;
    }
    Form3->show();
    Form3->PageControl1->setCurrentWidget(Form3->TabSheet2);
    return Form3->CalendarTab1;
}

// Hides the window and returns once nothing is queued for its file, so a snapshot taken afterwards
// sees the entry written on closing.
void CalendarEditorTest::close(CalendarEditor::Variant variant)
{
    QString file;
    if (variant == CalendarEditor::Variant::SettingsWindow) {
        // The file name is read before hiding, so it is the one the window was working on when its
        // last write was queued.
        file = FormCalendarSetting->file();
        FormCalendarSetting->hide();
    } else {
        // Without a calendar file object the name is empty, and the wait below then asks about an
        // empty name.
        file = Form3->CalendarIni ? Form3->CalendarIni->path() : QString();
        Form3->hide();
    }
    // A pending entry is written in its turn as the window closes.
    QTRY_COMPARE(WriteQueue::instance().pendingCount(file), 0);
}

// The column name must match the one in QFETCH, and the type the one declared at the top; QFETCH
// looks the value up by both.
void CalendarEditorTest::addVariants()
{
    QTest::addColumn<CalendarEditor::Variant>("variant");
    QTest::newRow("calendar settings window") << CalendarEditor::Variant::SettingsWindow;
    QTest::newRow("settings window, tab Календарь") << CalendarEditor::Variant::SettingsTab;
}

// Releases the left button on "Добавить" and clicks the kind in the menu that opens.
void CalendarEditorTest::chooseKind(CalendarEditor *e, QAction *kind)
{
    // The click sends press and release and comes back while the menu is open. A menu run in a
    // blocking loop would hold the test here.
    QTest::mouseClick(e->SpeedButton1, Qt::LeftButton);
    QMenu *menu = e->PopupMenu1;
    QTRY_VERIFY(menu->isVisible());
    // Clicks the place where the item is drawn rather than triggering the action, so the menu
    // closes the way it does for an operator. Waiting for it to vanish keeps the open popup from
    // taking the next click.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(kind).center());
    QTRY_VERIFY(!menu->isVisible());
}

// Selects by a real click, so the editor's own handlers run. Because a failed check returns from
// this helper alone, later checks in the caller may fail too; the first message is the one to
// read.
void CalendarEditorTest::selectEntry(CalendarEditor *e, const QString &key)
{
    // The match must be exact: "8.3.2027" is also part of "28.3.2027". The count check catches a
    // date listed twice and protects the first() calls that follow.
    const QList<QListWidgetItem *> items = e->ListBox1->findItems(key, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    // Item rectangles are in viewport coordinates and the viewport is what receives the mouse, so
    // the click goes there and not to the list itself.
    QTest::mouseClick(e->ListBox1->viewport(), Qt::LeftButton, {},
                      e->ListBox1->visualItemRect(items.first()).center());
    QCOMPARE(e->ListBox1->currentItem(), items.first());
}

// Keys as typed: Cyrillic goes as key events with text, "\n" as Enter.
void CalendarEditorTest::type(QWidget *widget, const QString &text)
{
    widget->setFocus();
    // Sends one event per character, so the widget's change handlers run at each step:
    // "Новый\nгод" makes nine clicks, the sixth being Enter. Text goes in at the cursor; callers
    // who want to replace what is there select it first.
    for (const QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Steps through the picker with the arrow keys, as an operator does, to the named colour.
void CalendarEditorTest::pickColour(QComboBox *box, const QString &name)
{
    // findText() gives -1 for a name the picker lacks; checking here stops the helper before it
    // starts pressing keys towards nowhere.
    const int target = box->findText(name);
    QVERIFY(target >= 0);
    box->setFocus();
    // The picker passes through each colour on the way, and each stop is a change the editor
    // reacts to. From index 4 to 7 that is three Down presses and three changes. The guard ends
    // the loop after 100 presses if the keys do not move the picker.
    for (int guard = 0; box->currentIndex() != target && guard < 100; ++guard)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(box->currentText(), name);
}

// True when red, green and blue each differ by less than 40; alpha is ignored. (0,128,0) and
// (30,100,39) are near, while (0,128,0) and (255,255,0) are not, since red differs by 255.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
        && qAbs(a.blue() - b.blue()) < 40;
}

// The colour at the top right corner of a day's cell in the open viewer.
QColor CalendarEditorTest::pixelOfDay(int day) const
{
    // The cell comes as a point, and cellRect() takes its y before its x. Swapping them would
    // probe another day.
    const QPoint cell = FormCalendar->ShownMonth.cellOfDay(day);
    // Renders the grid as it would be painted now, so windows lying over the viewer do not spoil
    // the probe. Positions and image pixels agree at a device pixel ratio of 1.
    const QImage image = FormCalendar->StringGrid1->grab().toImage();
    const QRect r = FormCalendar->StringGrid1->cellRect(cell.y(), cell.x());
    // right() is the last column inside the rectangle: for a cell at x 0 and 100 wide it is 99, so
    // the probe is at 96, one row below the top.
    return image.pixelColor(r.right() - 3, r.top() + 1);
}

// ---------------------------------------------------------------------------------------

void CalendarEditorTest::layoutOfBothWindows_data()
{
    addVariants();
}

// The branch holds what differs between the two homes: object names, geometry, the picture field
// and the starting date. What follows the branch must hold for both.
void CalendarEditorTest::layoutOfBothWindows()
{
    QFETCH(CalendarEditor::Variant, variant);
    start(TwoEntries);
    CalendarEditor *e = open(variant);
    const bool window = variant == CalendarEditor::Variant::SettingsWindow;
    if (window) {
        QCOMPARE(FormCalendarSetting->windowTitle(), "FormCalendarSetting");
        QCOMPARE(FormCalendarSetting->size(), QSize(974, 483));
        QCOMPARE(e->dateField->objectName(), "DateEdit1");
        QCOMPARE(e->dateField->geometry(), QRect(8, 16, 166, 21));
        QCOMPARE(e->ListBox1->geometry(), QRect(8, 56, 169, 329));
        QCOMPARE(e->saveEntryButton->objectName(), "SpeedButton4");
        QCOMPARE(e->AdvMetroTile1->geometry(), QRect(288, 238, 330, 200));
        QCOMPARE(e->saveLookButton->objectName(), "Button3");
        // The settings window has no picture field and the pointer is null there, which is why
        // other tests touch it under a check for the tab.
        QVERIFY(!e->pictureField);
        // Shown with today's date.
        QCOMPARE(e->dateField->date(), QDate(2027, 3, 14));
    } else {
        QCOMPARE(Form3->PageControl1->tabText(Form3->PageControl1->currentIndex()), "Календарь");
        QCOMPARE(e->dateField->objectName(), "DateTimePicker1");
        QCOMPARE(e->dateField->geometry(), QRect(3, 18, 121, 21));
        QCOMPARE(e->ListBox1->geometry(), QRect(3, 45, 110, 407));
        QCOMPARE(e->saveEntryButton->objectName(), "SpeedButton3");
        QCOMPARE(e->pictureField->objectName(), "Edit136");
        QCOMPARE(e->pictureField->geometry(), QRect(240, 252, 330, 21));
        QCOMPARE(e->AdvMetroTile1->geometry(), QRect(240, 274, 330, 200));
        QCOMPARE(e->saveLookButton->objectName(), "SpeedButton7");
        // The tab starts from this fixed date, not from the test clock as the window does. Tests
        // that need a certain date therefore set it themselves.
        QCOMPARE(e->dateField->date(), QDate(2017, 2, 3));
    }
    QCOMPARE(e->SpeedButton1->text(), "Добавить");
    QCOMPARE(e->SpeedButton2->text(), "Удалить");
    QCOMPARE(e->SpeedButton5->text(), "Картинка");
    QCOMPARE(e->saveEntryButton->text(), "Сохранить\nизменения");
    // Saving stays disabled until an entry is selected, since there is nothing to save into yet.
    QVERIFY(!e->saveEntryButton->isEnabled());
    // The file has three sections, and [ini] is not an entry, which leaves two lines in the list.
    QCOMPARE(e->ListBox1->count(), 2);
    QCOMPARE(e->ListBox1->item(0)->text(), "8.3.2027");
    // Every widget lies inside the window.
    for (QWidget *w : e->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Windows and menus are skipped because their position is not measured inside the editor.
        if (w->isWindow() || qobject_cast<QMenu *>(w))
            continue;
        QVERIFY2(e->rect().contains(w->geometry()),
                 qPrintable(w->objectName() + w->property("text").toString()));
    }
    // Picker 9 shows the event colour from the file. Picker 0 has no value there, so it shows its
    // default, as does the font size below with 14.
    QCOMPARE(e->ColorBox[9]->currentText(), "clGreen");
    QCOMPARE(e->ColorBox[0]->currentText(), "clNavy");
    QVERIFY(e->ColorBox[0]->findText("clWindowText") >= 0);
    QVERIFY(e->ColorBox[0]->findText("clMoneyGreen") >= 0);
    QCOMPARE(e->fontSizeField->text(), "14");
    // The fixture has Saturday=0 and Sunday=1, so the two boxes must differ; swapped boxes would
    // be noticed.
    QVERIFY(!e->CheckBox12->isChecked());
    QVERIFY(e->CheckBox22->isChecked());
}

void CalendarEditorTest::dateFromTheDropDownCalendar_data()
{
    addVariants();
}

void CalendarEditorTest::dateFromTheDropDownCalendar()
{
    QFETCH(CalendarEditor::Variant, variant);
    start(TwoEntries);
    CalendarEditor *e = open(variant);
    const QDate shown = e->dateField->date();
    QDateEdit *field = e->dateField;
    // Eight pixels from the right edge is where the field draws its drop-down arrow; a click
    // further left would just place the cursor.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 8, field->height() / 2));
    QCalendarWidget *calendar = field->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->windowTitle(), "Выберите дату");
    // This is the object name Qt itself gives the grid of days inside QCalendarWidget. The null
    // check matters because the name is internal to Qt.
    QWidget *days = calendar->findChild<QWidget *>("qt_calendar_calendarview");
    QVERIFY(days);
    // Right moves the choice by one day and Enter accepts it: 14 March becomes 15 March in the
    // window, and 3 February becomes 4 February in the tab.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(field->date(), shown.addDays(1));
    chooseKind(e, e->Myevent);
    // The chosen date must also reach the entry being added, not just the text of the field.
    QCOMPARE(e->CurrentEntryKey(), Calendar::dateKey(shown.addDays(1)));
}

void CalendarEditorTest::addMenuOnlyOnLeftRelease_data()
{
    addVariants();
}

// Splits the click into press and release to show that the release opens the menu. The file is
// compared byte for byte, since opening and closing the menu without a choice must write nothing.
void CalendarEditorTest::addMenuOnlyOnLeftRelease()
{
    QFETCH(CalendarEditor::Variant, variant);
    start(TwoEntries);
    CalendarEditor *e = open(variant);
    const QByteArray before = readBytes(calendarPath());
    QTest::mouseClick(e->SpeedButton1, Qt::RightButton);
    QTest::mouseClick(e->SpeedButton1, Qt::MiddleButton);
    QVERIFY(!e->PopupMenu1->isVisible());
    QTest::mousePress(e->SpeedButton1, Qt::LeftButton);
    QVERIFY(!e->PopupMenu1->isVisible());
    QTest::mouseRelease(e->SpeedButton1, Qt::LeftButton);
    QTRY_VERIFY(e->PopupMenu1->isVisible());
    // Just below the button, from its bottom-left corner down.
    QCOMPARE(e->PopupMenu1->pos(),
             e->SpeedButton1->mapToGlobal(QPoint(0, e->SpeedButton1->height())));
    QCOMPARE(e->PopupMenu1->actions().size(), 3);
    QCOMPARE(e->PopupMenu1->actions().at(0)->text(), "Праздник");
    QCOMPARE(e->PopupMenu1->actions().at(1)->text(), "Событие");
    QCOMPARE(e->PopupMenu1->actions().at(2)->text(), "Выходной");
    e->PopupMenu1->close();
    QCOMPARE(readBytes(calendarPath()), before);
}

void CalendarEditorTest::addTypeAddCommitsTheFirst_data()
{
    addVariants();
}

// Adding works in two steps. Choosing a kind writes eventday at once and makes that date the
// pending entry; its text, picture and file follow when the next add commits it. The test stops
// between the steps to look at the file.
void CalendarEditorTest::addTypeAddCommitsTheFirst()
{
    QFETCH(CalendarEditor::Variant, variant);
    start(TwoEntries);
    CalendarEditor *e = open(variant);
    const bool tab = variant == CalendarEditor::Variant::SettingsTab;
    if (tab)
        e->pictureField->setText("/pics/tab.png");

    e->dateField->setDate(QDate(2027, 3, 20));
    chooseKind(e, e->Myholiday);
    QCOMPARE(e->CurrentEntryKey(), "20.3.2027");
    // Just the kind is on disk at this point; a text key here would mean the entry had been
    // committed too early.
    QCOMPARE(IniSnapshot(calendarPath()).keys("20.3.2027"), QStringList { "eventday" });
    type(e->RichEdit1, "Праздник A");
    e->dateField->setDate(QDate(2027, 3, 21));
    chooseKind(e, e->Myevent);

    const IniSnapshot file(calendarPath());
    // The number stored for a kind is not its place in the menu: these tests see Myholiday store
    // 3, Myevent 1 and Myoutput 2.
    QCOMPARE(file.readInteger("20.3.2027", "eventday", 0), 3);
    QCOMPARE(file.readString("20.3.2027", "event", {}), Wrapper.arg("Праздник A"));
    // The window writes the default picture of a new entry; the tab its picture field.
    QCOMPARE(file.readString("20.3.2027", "image", {}),
             tab ? QString("/pics/tab.png") : Calendar::defaultPicture(m_dir->path()));
    // The fallback "missing" tells a key that is absent from one that is there with an empty
    // value.
    QCOMPARE(file.readString("20.3.2027", "file", "missing"), "");
    QCOMPARE(file.keys("21.3.2027"), QStringList { "eventday" });
    QCOMPARE(file.readInteger("21.3.2027", "eventday", 0), 1);
    QCOMPARE(e->CurrentEntryKey(), "21.3.2027");
    const QStringList listed { "8.3.2027", "10.3.2027", "20.3.2027", "21.3.2027" };
    QStringList shown;
    // New dates go to the end of the list in the order they were added, after those from the file.
    for (int i = 0; i < e->ListBox1->count(); ++i)
        shown << e->ListBox1->item(i)->text();
    QCOMPARE(shown, listed);
    // The box, the preview and the selection stay.
    QCOMPARE(e->RichEdit1->toPlainText(), "Праздник A");
    // Adding does not select the new line, so a later save cannot be meant for a list entry the
    // operator did not pick.
    QCOMPARE(e->ListBox1->currentRow(), -1);
}

void CalendarEditorTest::pendingEntryKeepsItsText_data()
{
    addVariants();
}

// Guards against mixing two entries: the boxes are reused when another line is selected, so the
// pending text must be taken before they are refilled. B is checked after closing, which leaves
// open when exactly it is written.
void CalendarEditorTest::pendingEntryKeepsItsText()
{
    QFETCH(CalendarEditor::Variant, variant);
    start(TwoEntries);
    CalendarEditor *e = open(variant);
    e->dateField->setDate(QDate(2027, 3, 25));
    chooseKind(e, e->Myoutput);
    type(e->RichEdit1, "Текст B");
    // Selecting A and saving it: B keeps its kind and the text typed for it.
    selectEntry(e, "10.3.2027");
    QCOMPARE(e->RichEdit1->toPlainText(), "Здесь должен быть Ваш текст");
    // Moves the cursor to the end, so the mark is appended to the placeholder; saving then stores
    // the placeholder as real text.
    QTest::keyClick(e->RichEdit1, Qt::Key_End);
    type(e->RichEdit1, "!");
    QTest::mouseClick(e->saveEntryButton, Qt::LeftButton);
    close(variant);

    const IniSnapshot file(calendarPath());
    QCOMPARE(file.readInteger("25.3.2027", "eventday", 0), 2);
    QCOMPARE(file.readString("25.3.2027", "event", {}), Wrapper.arg("Текст B"));
    QCOMPARE(file.readString("10.3.2027", "event", {}),
             Wrapper.arg("Здесь должен быть Ваш текст!"));
    QCOMPARE(file.readInteger("10.3.2027", "eventday", 0), 1);

    // Closing with an entry pending writes what the boxes hold, as the next add would.
    e = open(variant);
    e->dateField->setDate(QDate(2027, 3, 26));
    chooseKind(e, e->Myevent);
    // The box may still hold text from the first half of the test, so it is selected and replaced
    // by the typing.
    e->RichEdit1->selectAll();
    type(e->RichEdit1, "Текст C");
    close(variant);
    QCOMPARE(IniSnapshot(calendarPath()).readString("26.3.2027", "event", {}),
             Wrapper.arg("Текст C"));
    // Closing also ends the pending state, so a later add or close has nothing left to commit a
    // second time.
    QVERIFY(e->CurrentEntryKey().isEmpty());
    QVERIFY(m_dialogs.messages.isEmpty());
}

void CalendarEditorTest::addForAListedDateListsItOnce_data()
{
    addVariants();
}

// 8.3.2027 is a holiday in the fixture, stored as 3. Adding the same date as an event changes that
// to 1 in place: no second line in the list, no second section, and the sections keep their order.
void CalendarEditorTest::addForAListedDateListsItOnce()
{
    QFETCH(CalendarEditor::Variant, variant);
    start(TwoEntries);
    CalendarEditor *e = open(variant);
    e->dateField->setDate(QDate(2027, 3, 8));
    chooseKind(e, e->Myevent);
    QCOMPARE(e->ListBox1->count(), 2);
    const IniSnapshot file(calendarPath());
    QCOMPARE(file.readInteger("8.3.2027", "eventday", 0), 1);
    QCOMPARE(file.sections(), (QStringList { "ini", "8.3.2027", "10.3.2027" }));
}

void CalendarEditorTest::twoTypedLinesRoundTrip_data()
{
    addVariants();
}

void CalendarEditorTest::twoTypedLinesRoundTrip()
{
    QFETCH(CalendarEditor::Variant, variant);
    start(TwoEntries);
    CalendarEditor *e = open(variant);
    selectEntry(e, "10.3.2027");
    QVERIFY(e->saveEntryButton->isEnabled());
    e->RichEdit1->selectAll();
    // Enter in the box becomes <br> in the file, because an ini value must stay on one line, and
    // turns into a line break again in the box and on the tile.
    type(e->RichEdit1, "Новый\nгод");
    QTest::mouseClick(e->saveEntryButton, Qt::LeftButton);
    QVERIFY(!e->saveEntryButton->isEnabled());
    QCOMPARE(IniSnapshot(calendarPath()).readString("10.3.2027", "event", {}),
             Wrapper.arg("Новый<br>год"));
    // One line in the file.
    QVERIFY(readBytes(calendarPath()).contains(cp1251("Новый<br>год</p> </body>\r\n")));
    QCOMPARE(e->AdvMetroTile1->plainText(), "Новый\nгод");

    // Going to another entry and back makes the editor fill the box from what was saved, not from
    // what was typed.
    selectEntry(e, "8.3.2027");
    QCOMPARE(e->RichEdit1->toPlainText(), "8 Марта");
    selectEntry(e, "10.3.2027");
    QCOMPARE(e->RichEdit1->toPlainText(), "Новый\nгод");
}

void CalendarEditorTest::emptyBoxStoresEmptyEvent_data()
{
    addVariants();
}

// An emptied box is stored as an empty value and not as the wrapper around nothing, and the key
// stays in the section. The kind must survive, since a save rewrites the entry's other values.
void CalendarEditorTest::emptyBoxStoresEmptyEvent()
{
    QFETCH(CalendarEditor::Variant, variant);
    start(TwoEntries);
    CalendarEditor *e = open(variant);
    selectEntry(e, "8.3.2027");
    e->RichEdit1->selectAll();
    QTest::keyClick(e->RichEdit1, Qt::Key_Delete);
    QTest::mouseClick(e->saveEntryButton, Qt::LeftButton);
    const IniSnapshot file(calendarPath());
    QVERIFY(file.valueExists("8.3.2027", "event"));
    QCOMPARE(file.readString("8.3.2027", "event", "missing"), "");
    QCOMPARE(file.readInteger("8.3.2027", "eventday", 0), 3);
}

void CalendarEditorTest::selectingShowsTheEntry_data()
{
    addVariants();
}

void CalendarEditorTest::selectingShowsTheEntry()
{
    QFETCH(CalendarEditor::Variant, variant);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(path("mar8.png")));
    QString calendar = TwoEntries;
    calendar.replace("/pics/mar8.jpg", path("mar8.png"));
    // The pattern needs the line end straight after the equals sign, so file=1 in [ini] is left
    // alone and the entry's own empty line is the one that gets the page.
    calendar.replace("file=\r\n", "file=" + path("page.html") + "\r\n");
    start(calendar);
    CalendarEditor *e = open(variant);
    const bool tab = variant == CalendarEditor::Variant::SettingsTab;

    selectEntry(e, "8.3.2027");
    QCOMPARE(e->RichEdit1->toPlainText(), "8 Марта");
    // The tile keeps the stored markup unchanged, trailing space included, while the box shows the
    // bare text.
    QCOMPARE(e->AdvMetroTile1->text(), "<body> <p align=\"center\"> 8 Марта </p> </body>");
    QTRY_VERIFY(e->AdvMetroTile1->hasPicture());
    QCOMPARE(e->fileField->text(), path("page.html"));
    QCOMPARE(e->rememberedPicture(), path("mar8.png"));
    if (tab)
        QCOMPARE(e->pictureField->text(), path("mar8.png"));

    // No event: the placeholder on the box and the tile; no image: no picture.
    selectEntry(e, "10.3.2027");
    QCOMPARE(e->RichEdit1->toPlainText(), "Здесь должен быть Ваш текст");
    QCOMPARE(e->AdvMetroTile1->plainText(), "Здесь должен быть Ваш текст");
    // The picture is decoded off the screen's thread.
    QTRY_VERIFY(!e->isLoadingPicture());
    // Checked after the loading has ended, as the picture of the previous entry could otherwise
    // still be there or a late one arrive.
    QVERIFY(!e->AdvMetroTile1->hasPicture());
    QCOMPARE(e->fileField->text(), "");
    if (tab)
        QCOMPARE(e->pictureField->text(), "");
    QVERIFY(e->saveEntryButton->isEnabled());
    // An entry chosen from the list is being edited, not added, so it does not count as pending.
    QVERIFY(e->CurrentEntryKey().isEmpty());
}

void CalendarEditorTest::saveWithoutPictureWritesTheRememberedOne_data()
{
    addVariants();
}

void CalendarEditorTest::saveWithoutPictureWritesTheRememberedOne()
{
    QFETCH(CalendarEditor::Variant, variant);
    start(TwoEntries);
    CalendarEditor *e = open(variant);
    // An entry without a picture is saved with a blank one: the viewer then shows none,
    // not its default picture.
    selectEntry(e, "10.3.2027");
    QTest::mouseClick(e->saveEntryButton, Qt::LeftButton);
    IniSnapshot file(calendarPath());
    QVERIFY(file.valueExists("10.3.2027", "image"));
    // The stored value may consist of blanks, so it is trimmed before comparing; the fallback text
    // would survive trimming and fail the check if the key were absent.
    QCOMPARE(file.readString("10.3.2027", "image", "missing").trimmed(), "");

    // A second save of an entry writes the same picture.
    selectEntry(e, "8.3.2027");
    QTest::mouseClick(e->saveEntryButton, Qt::LeftButton);
    e->RichEdit1->setFocus();
    // The first save disables the button, as the line-break test shows; typing a character enables
    // it again, so the second click really saves.
    type(e->RichEdit1, "x");
    QTest::mouseClick(e->saveEntryButton, Qt::LeftButton);
    QCOMPARE(IniSnapshot(calendarPath()).readString("8.3.2027", "image", {}), "/pics/mar8.jpg");
}

void CalendarEditorTest::pictureChosenThroughTheSeam_data()
{
    addVariants();
}

// Uses one dialog handler for the whole test. The sequence is a good picture, then a page, then a
// file that is no picture, and the save between them shows which of the choices reach the file.
void CalendarEditorTest::pictureChosenThroughTheSeam()
{
    QFETCH(CalendarEditor::Variant, variant);
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(path("red.png")));
    QVERIFY(writeBytes(path("broken.png"), "not a picture"));
    QVERIFY(writeBytes(path("page.html"), "<html><body>x</body></html>"));
    start(TwoEntries);
    CalendarEditor *e = open(variant);
    const bool tab = variant == CalendarEditor::Variant::SettingsTab;
    selectEntry(e, "10.3.2027");
    // Saving first switches the button off; without that, the check after choosing the picture
    // would prove nothing.
    QTest::mouseClick(e->saveEntryButton, Qt::LeftButton);
    QVERIFY(!e->saveEntryButton->isEnabled());

    // The handler captures this variable by reference, so assigning to it later changes what the
    // next file dialog selects.
    QString chosen = path("red.png");
    bool nonNative = false;
    m_dialogs.onModal = [&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return int(QDialog::Rejected);
        // Selecting a file from code relies on Qt's own dialog, so the option is recorded in the
        // handler and checked after the click.
        nonNative = files->testOption(QFileDialog::DontUseNativeDialog);
        files->selectFile(chosen);
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(e->SpeedButton5, Qt::LeftButton);
    QVERIFY(nonNative);
    QTRY_VERIFY(e->AdvMetroTile1->hasPicture());
    QCOMPARE(e->rememberedPicture(), chosen);
    if (tab)
        QCOMPARE(e->pictureField->text(), chosen);
    // Choosing a picture does not enable the save.
    QVERIFY(!e->saveEntryButton->isEnabled());

    chosen = path("page.html");
    QTest::mouseClick(e->fileButton, Qt::LeftButton);
    QCOMPARE(e->fileField->text(), chosen);
    // Unlike a picture, a chosen page does enable the save, and that save also writes the picture
    // chosen earlier.
    QVERIFY(e->saveEntryButton->isEnabled());
    QTest::mouseClick(e->saveEntryButton, Qt::LeftButton);
    const IniSnapshot file(calendarPath());
    QCOMPARE(file.readString("10.3.2027", "image", {}), path("red.png"));
    QCOMPARE(file.readString("10.3.2027", "file", {}), path("page.html"));

    // A picture that cannot be decoded leaves the preview empty, without a message.
    chosen = path("broken.png");
    QTest::mouseClick(e->SpeedButton5, Qt::LeftButton);
    // Waits for the decoding to finish rather than for a picture, because here none will come.
    QTRY_VERIFY(!e->isLoadingPicture());
    QVERIFY(!e->AdvMetroTile1->hasPicture());
    QVERIFY(m_dialogs.messages.isEmpty());
}

void CalendarEditorTest::deleteEntry_data()
{
    addVariants();
}

void CalendarEditorTest::deleteEntry()
{
    QFETCH(CalendarEditor::Variant, variant);
    // Adds a date written with leading zeros, which the editor itself would write as 9.3.2027.
    const QString calendar = TwoEntries + "[09.03.2027]\r\neventday=2\r\n";
    start(calendar);
    CalendarEditor *e = open(variant);
    const bool tab = variant == CalendarEditor::Variant::SettingsTab;
    // Nothing selected: nothing happens.
    const QByteArray before = readBytes(calendarPath());
    // With no line selected the button must not fall back to the first entry or touch the file.
    QTest::mouseClick(e->SpeedButton2, Qt::LeftButton);
    QCOMPARE(readBytes(calendarPath()), before);

    selectEntry(e, "8.3.2027");
    QTest::mouseClick(e->SpeedButton2, Qt::LeftButton);
    QCOMPARE(IniSnapshot(calendarPath()).sections(),
             (QStringList { "ini", "10.3.2027", "09.03.2027" }));
    QCOMPARE(e->ListBox1->count(), 2);
    QCOMPARE(e->ListBox1->currentRow(), -1);
    // After deleting, the box is empty and does not show the placeholder, which belongs to a
    // selected entry without a text.
    QCOMPARE(e->RichEdit1->toPlainText(), "");
    QCOMPARE(e->AdvMetroTile1->text(), "");
    QTRY_VERIFY(!e->isLoadingPicture());
    QVERIFY(!e->AdvMetroTile1->hasPicture());
    QCOMPARE(e->fileField->text(), "");
    QCOMPARE(e->rememberedPicture(), "");
    if (tab)
        QCOMPARE(e->pictureField->text(), "");

    // A key with leading zeros is listed as stored and can be deleted.
    selectEntry(e, "09.03.2027");
    // The section is removed under the key exactly as stored; a key rebuilt from the date would be
    // 9.3.2027 and match nothing.
    QTest::mouseClick(e->SpeedButton2, Qt::LeftButton);
    QCOMPARE(IniSnapshot(calendarPath()).sections(), (QStringList { "ini", "10.3.2027" }));
}

void CalendarEditorTest::previewOpensThePageViewer_data()
{
    addVariants();
}

void CalendarEditorTest::previewOpensThePageViewer()
{
    QFETCH(CalendarEditor::Variant, variant);
    start(TwoEntries);
    CalendarEditor *e = open(variant);
    // With no page in the file field the click on the preview must not open the browser window.
    // The second click differs from this one just in the filled field.
    QTest::mouseClick(e->AdvMetroTile1, Qt::LeftButton);
    QVERIFY(!m_dialogs.shown.contains(FormBrowser));
    e->fileField->setText(path("page.html"));
    QTest::mouseClick(e->AdvMetroTile1, Qt::LeftButton);
    QCOMPARE(BrowserPageAddress, path("page.html"));
    QVERIFY(m_dialogs.shown.contains(FormBrowser));
}

void CalendarEditorTest::lookSavedInItsOrder_data()
{
    addVariants();
}

void CalendarEditorTest::lookSavedInItsOrder()
{
    QFETCH(CalendarEditor::Variant, variant);
    // The file holds no look, so the colours saved below come from the defaults, apart from the
    // one picked here.
    start("[ini]\r\nfile=1\r\n[1.3.2027]\r\neventday=1\r\n");
    CalendarEditor *e = open(variant);
    // Tile colours reach the preview only.
    const QByteArray before = readBytes(calendarPath());
    // Picker 6 is the tile's text colour. Tile colours wait for the save button, whereas pickers 7
    // to 9, the cell colours, are written as soon as they change.
    pickColour(e->ColorBox[6], "clMaroon");
    QCOMPARE(e->AdvMetroTile1->colours().text, QColor(128, 0, 0));
    QCOMPARE(readBytes(calendarPath()), before);

    e->fontSizeField->selectAll();
    type(e->fontSizeField, "18");
    // The font box is editable, so the typing goes to its inner line edit. The preview follows the
    // name before anything is saved.
    e->fontNameBox->lineEdit()->selectAll();
    type(e->fontNameBox->lineEdit(), "Liberation Sans");
    QCOMPARE(e->AdvMetroTile1->font().family(), "Liberation Sans");
    QTest::mouseClick(e->saveLookButton, Qt::LeftButton);
    const IniSnapshot file(calendarPath());
    // The key already in the file keeps its place and the new ones follow in the order they are
    // written, so this list fixes the write order too.
    QCOMPARE(file.keys("ini"),
             (QStringList { "file", "fontsize", "fontname", "DownBorderColor", "DownColor",
                            "DownTextColor", "HoverBorderColor", "HoverColor", "HoverTextColor",
                            "TextColor", "output", "holiday", "event" }));
    QCOMPARE(file.readString("ini", "fontsize", {}), "18");
    QCOMPARE(file.readString("ini", "fontname", {}), "Liberation Sans");
    QCOMPARE(file.readString("ini", "DownBorderColor", {}), "clNavy");
    QCOMPARE(file.readString("ini", "DownColor", {}), "clAqua");
    QCOMPARE(file.readString("ini", "TextColor", {}), "clMaroon");
    QCOMPARE(file.readString("ini", "event", {}), "clBlue");
    QCOMPARE(e->AdvMetroTile1->font().pointSize(), 18);
    QVERIFY(m_dialogs.messages.isEmpty());
}

void CalendarEditorTest::wrongFontSizeRefused_data()
{
    addVariants();
}

// One bad field refuses the whole save: the file stays the same to the byte and the preview keeps
// size 16.
void CalendarEditorTest::wrongFontSizeRefused()
{
    QFETCH(CalendarEditor::Variant, variant);
    start("[ini]\r\nfile=1\r\nfontsize=16\r\n");
    CalendarEditor *e = open(variant);
    QCOMPARE(e->AdvMetroTile1->font().pointSize(), 16);
    e->fontSizeField->selectAll();
    // A comma fraction is a likely way to type a size, but the field takes whole numbers; the
    // message must quote the text as typed.
    type(e->fontSizeField, "12,5");
    const QByteArray before = readBytes(calendarPath());
    QTest::mouseClick(e->saveLookButton, Qt::LeftButton);
    QCOMPARE(readBytes(calendarPath()), before);
    QVERIFY(!m_dialogs.messages.isEmpty());
    QCOMPARE(m_dialogs.messages.last().text,
             "Размер шрифта «12,5» не принят: введите целое число от 1 до 200. "
             "Вид календаря не сохранён.");
    QCOMPARE(e->AdvMetroTile1->font().pointSize(), 16);
    // Coming back to the field does not repeat the message for the same text.
    const int messages = m_dialogs.messages.size();
    // Leaves the field and comes back as by a mouse click, which runs its focus handling without
    // changing the text.
    e->fontSizeField->clearFocus();
    e->fontSizeField->setFocus(Qt::MouseFocusReason);
    QCOMPARE(m_dialogs.messages.size(), messages);
}

void CalendarEditorTest::cellColoursRecolourTheOpenViewer()
{
    start(TwoEntries);
    // Both windows reach the viewer: the settings window's tab sets the same colours.
    const struct
    {
        // A row names the editor, the picker to change, a day whose cell shows that colour, and
        // the ini key that must change. Day 14 has no entry but is a Sunday, which the fixture
        // marks as a day off, so it shows the output colour.
        CalendarEditor::Variant variant;
        int picker;
        const char *colour;
        int day;
        const char *key;
    } rows[] = {
        { CalendarEditor::Variant::SettingsWindow, 9, "clYellow", 10, "event" },
        { CalendarEditor::Variant::SettingsWindow, 8, "clFuchsia", 8, "holiday" },
        { CalendarEditor::Variant::SettingsWindow, 7, "clTeal", 14, "output" },
        { CalendarEditor::Variant::SettingsTab, 9, "clLime", 10, "event" },
    };
    // Opened once before the loop; open() then finds it visible and does not show it again, so a
    // new colour can come from live recolouring alone.
    showViewer();
    for (const auto &row : rows) {
        CalendarEditor *e = open(row.variant);
        const QColor before = pixelOfDay(row.day);
        pickColour(e->ColorBox[row.picker], row.colour);
        // The name is looked up and dereferenced without a check, so the table may hold just names
        // the calendar knows.
        const QColor expected =
            QColor::fromRgba(Calendar::colourToArgb(*Calendar::colourFromText(row.colour)));
        // The colour must differ beforehand, or the next check would pass without any change. Row
        // four works on the yellow that row one left: lime has red 0 against 255.
        QVERIFY2(!near(before, expected), row.colour);
        // At once, while the editor is still open.
        QVERIFY2(near(pixelOfDay(row.day), expected), qPrintable(pixelOfDay(row.day).name()));
        QCOMPARE(IniSnapshot(calendarPath()).readString("ini", row.key, {}), row.colour);
        close(row.variant);
    }
    QVERIFY(m_dialogs.messages.isEmpty());
}

void CalendarEditorTest::saturdayReachesTheViewerAtItsNextShowing()
{
    start(TwoEntries);
    showViewer();
    CalendarEditor *e = open(CalendarEditor::Variant::SettingsWindow);
    const QColor before = pixelOfDay(13); // a Saturday
    QTest::mouseClick(e->CheckBox12, Qt::LeftButton);
    QCOMPARE(IniSnapshot(calendarPath()).readString("ini", "Saturday", {}), "1");
    // The box is saved at once, yet the open viewer keeps its cell; the comparison is exact
    // because the same cell is painted twice without a change.
    QCOMPARE(pixelOfDay(13), before);
    QTest::mouseClick(e->CheckBox22, Qt::LeftButton);
    QCOMPARE(IniSnapshot(calendarPath()).readString("ini", "Sunday", {}), "0");
    close(CalendarEditor::Variant::SettingsWindow);
    FormCalendar->hide();
    showViewer();
    // Red is the file's output colour: day 13 gains it with Saturday switched on, and day 14, a
    // Sunday, loses it.
    QVERIFY2(near(pixelOfDay(13), Qt::red), qPrintable(pixelOfDay(13).name()));
    QVERIFY2(!near(pixelOfDay(14), Qt::red), qPrintable(pixelOfDay(14).name()));
}

void CalendarEditorTest::badFiles_data()
{
    QTest::addColumn<CalendarEditor::Variant>("variant");
    QTest::addColumn<QString>("bad");
    // Two kinds of damage times two homes give four rows, each with its own name in the test
    // report.
    for (const char *bad : { "vanished folder", "garbage" }) {
        QTest::addRow("%s, calendar settings window", bad)
            << CalendarEditor::Variant::SettingsWindow << QString(bad);
        QTest::addRow("%s, tab", bad) << CalendarEditor::Variant::SettingsTab << QString(bad);
    }
}

void CalendarEditorTest::badFiles()
{
    QFETCH(CalendarEditor::Variant, variant);
    QFETCH(QString, bad);
    // The settings live in a folder of their own, which can vanish.
    QVERIFY(QDir(m_dir->path()).mkdir("share"));
    // This repeats the steps of start() by hand, because the settings must point into the
    // subfolder and not into the program folder.
    const QString share = path("share");
    QVERIFY(writeBytes(path("filesetting.ini"),
                       "[ini]\r\nfile=1\r\n[file]\r\nfiledir="
                           + QFile::encodeName(share + "/vitrina.ini") + "\r\n"));
    const QString calendar = share + "/dateini.ini";
    QVERIFY(writeBytes(calendar, cp1251(TwoEntries)));
    destroyWindows();
    runtimeSettings() = RuntimeSettings();
    createWindows();
    QByteArray garbage;
    // The same bytes on each run: the first two are 13 and (7919 + 13) % 256 = 252. Since 7919 is
    // odd, all 256 values occur, zeros and line ends among them.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    // The damage is done after the windows were built from a good file and before the editor is
    // opened.
    if (bad == "garbage")
        QVERIFY(writeBytes(calendar, garbage));
    CalendarEditor *e = open(variant);
    e->dateField->setDate(QDate(2027, 3, 30));

    if (bad == "garbage") {
        // What can be read is shown; the editor goes on working on the file.
        QCOMPARE(e->fontSizeField->text(), "14");
        chooseKind(e, e->Myevent);
        type(e->RichEdit1, "После мусора");
        close(variant);
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(IniSnapshot(calendar).readInteger("30.3.2027", "eventday", 0), 1);
        QCOMPARE(IniSnapshot(calendar).readString("30.3.2027", "event", {}),
                 Wrapper.arg("После мусора"));
        return;
    }

    QCOMPARE(e->ListBox1->count(), 2);
    // The folder goes after the editor has read its entries, so the list is full while each write
    // from now on has no place to go.
    QVERIFY(QDir(share).removeRecursively());
    const QString failed = "Изменения не сохранены: не удалось записать файл "
        + QDir::toNativeSeparators(calendar) + ".";
    chooseKind(e, e->Myevent);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.last().text, failed);
    // A failed add must not leave a line in the list for an entry that is not in the file.
    QCOMPARE(e->ListBox1->count(), 2);
    pickColour(e->ColorBox[9], "clLime");
    // The picker passes other colours on its way to clLime and may report a failure at each, so
    // the number is not fixed here. It is taken afresh below, where one action means one message.
    QVERIFY(m_dialogs.messages.size() >= 2);
    int messages = m_dialogs.messages.size();
    QTest::mouseClick(e->CheckBox12, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), ++messages);
    // The box goes back to its old state when the write fails, so it keeps showing what was last
    // stored.
    QVERIFY(!e->CheckBox12->isChecked());
    QTest::mouseClick(e->saveLookButton, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), ++messages);
    selectEntry(e, "8.3.2027");
    QTest::mouseClick(e->saveEntryButton, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), ++messages);
    QCOMPARE(m_dialogs.messages.last().text, failed);
    // Deleting from a file that is gone leaves nothing to erase: the line goes quietly.
    QTest::mouseClick(e->SpeedButton2, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages.size(), messages);
    QCOMPARE(e->ListBox1->count(), 1);
    close(variant);
    // Neither the failed writes nor the closing may bring the file back.
    QVERIFY(!QFile::exists(calendar));
}

// The whole way: the calendar viewer, Ctrl+F3, the password, the calendar settings window,
// an event for today with a text and a picture, closed; the viewer shown again has today's
// cell coloured and the tile shows the text over the picture.
void CalendarEditorTest::endToEndThroughTheGate()
{
    QImage picture(330, 200, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    QVERIFY(picture.save(path("blue.png")));
    start(TwoEntries);

    // Set in the innermost step of the handler. The check after the key press thus proves that the
    // gate let the operator through and the editor was really used.
    bool edited = false;
    QDate shownDate;
    QString settingsFile;
    // Called for each modal dialog in turn, and again from within itself: the click on the picture
    // button opens the file dialog while the settings window is still being handled.
    m_dialogs.onModal = [&](QDialog *dialog) {
        if (dialog == Form4) {
            type(Form4->Edit1, "5730");
            QTest::mouseClick(Form4->Button1, Qt::LeftButton);
            // Passes on the result Form4 reached by itself, so the gate's own decision is tested
            // and not one made up here.
            return dialog->result();
        }
        if (dialog == FormCalendarSetting) {
            CalendarEditor *e = FormCalendarSetting->Editor;
            settingsFile = FormCalendarSetting->file();
            // The window reads its file through the reader.
            if (!QTest::qWaitFor([e] { return !e->isLoading(); }, 5000))
                return int(QDialog::Rejected);
            // The date is carried out and compared later, because the QCOMPARE macro returns
            // without a value and cannot be used in this lambda.
            shownDate = e->dateField->date();
            chooseKind(e, e->Myevent);
            type(e->RichEdit1, "День открытых дверей");
            QTest::mouseClick(e->SpeedButton5, Qt::LeftButton);
            edited = true;
            // Rejected stands for simply closing the window; the pending entry has to be saved all
            // the same.
            return int(QDialog::Rejected);
        }
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(path("blue.png"));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    showViewer();
    // Comes back after the whole chain of dialogs has ended, so the results can be checked
    // straight away.
    QTest::keyClick(FormCalendar, Qt::Key_F3, Qt::ControlModifier);
    QVERIFY(edited);
    // The pending entry is written in its turn as the window closes.
    QTRY_COMPARE(WriteQueue::instance().pendingCount(settingsFile), 0);
    QCOMPARE(shownDate, QDate(2027, 3, 14));
    QVERIFY(!FormCalendarSetting->isVisible());
    QVERIFY(m_dialogs.messages.isEmpty());

    FormCalendar->hide();
    showViewer();
    // clGreen, the file's event colour.
    QVERIFY2(near(pixelOfDay(14), QColor(0, 128, 0)), qPrintable(pixelOfDay(14).name()));
    const QPoint cell = FormCalendar->ShownMonth.cellOfDay(14);
    QTest::mouseClick(FormCalendar->StringGrid1, Qt::LeftButton, {},
                      FormCalendar->StringGrid1->cellRect(cell.y(), cell.x()).center());
    EntryTile *tile = FormCalendar->AdvMetroTile1;
    QVERIFY(tile->isVisible());
    QCOMPARE(tile->plainText(), "День открытых дверей");
    QTRY_VERIFY_WITH_TIMEOUT(tile->hasPicture(), 5000);
    const QImage shown = tile->grab().toImage();
    // Probes near the lower left corner, away from the text. PNG keeps colours exactly, so the
    // blue is compared without tolerance.
    QCOMPARE(shown.pixelColor(20, shown.height() - 20), QColor(0, 0, 255));
}

// Makes pictures rather than checks: it saves a shot of each editor window into the folder named
// by the environment variable and is skipped when that is not set.
void CalendarEditorTest::readmePictures()
{
    const QString out = qEnvironmentVariable("TABLO_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("TABLO_SCREENSHOT_DIR is not set");
    QImage picture(330, 200, QImage::Format_RGB32);
    picture.fill(QColor(255, 236, 179));
    QVERIFY(picture.save(path("spring.png")));
    start(TwoEntries
          + "[20.3.2027]\r\neventday=1\r\nevent=<body> <p align=\"center\"> "
            "Весенний концерт<br>актовый зал, 15:00</p> </body>\r\nimage="
          + path("spring.png") + "\r\n");
    for (const auto variant :
         { CalendarEditor::Variant::SettingsWindow, CalendarEditor::Variant::SettingsTab }) {
        CalendarEditor *e = open(variant);
        selectEntry(e, "20.3.2027");
        QWidget *window = e->window();
        window->raise();
        // The pointer away from the tile, which would show its hover colours.
        QTest::mouseMove(window, QPoint(2, window->height() - 2));
        // Lets the events caused by moving the pointer run, so the tile is repainted in its normal
        // colours before the shot.
        QCoreApplication::processEvents();
        const QString name = variant == CalendarEditor::Variant::SettingsWindow
            ? "calendar-settings.png"
            : "settings-calendar-tab.png";
        QVERIFY(window->grab().save(QDir(out).filePath(name)));
        close(variant);
    }
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated
// code has to be included below for the slots to be found.
TABLO_BROWSER_TEST_MAIN(CalendarEditorTest)
#include "tst_calendareditor.moc"
