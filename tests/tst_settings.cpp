/*
 * Drives the settings window Form3 through real key and mouse events and checks its fields, the
 * ini files on disk, the shared runtime settings and the main screen. A test writes its files and
 * builds the windows with start, then passes a callback to open, which shows Form3 modally and
 * runs the callback while it is shown. Values captured inside the callback are usually compared
 * after the window has closed. File pickers and messages go through a recording double, so nothing
 * waits for a person. The last test runs the built program itself under an X server.
 */
#include "Raspisanie.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "belltab.h"
#include "common/inistore.h"
#include "common/passwordcheck.h"
#include "components/dialogs.h"
#include "components/photostrip.h"
#include "components/scrollingtext.h"
#include "components/themes.h"
#include "installationsettings.h"
#include "kiosktestsupport.h"
#include "model/generalsettings.h"
#include "model/idle.h"
#include "model/runtimesettings.h"
#include "scheduletab.h"
#include "testsupport.h"
#include "windows.h"
#include "xdotoolsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using TestSupport::cp1251;
using TestSupport::readBytes;
using TestSupport::writeBytes;

namespace {

// A main settings file as an operator's installation has it.
QByteArray fullSettings()
{
    // The values differ from what the window shows for missing keys (image 7 against 5, page 25
    // against 20, readsetting 15 against 30), so a field that was not loaded shows up in a
    // comparison. Order and line ends matter too: closeLeavesFileAsItWas compares the file byte
    // for byte.
    return cp1251(QStringLiteral("[time]\r\nimage=7\r\npage=25\r\nreadsetting=15\r\n"
                                 "[dir]\r\nDirimage=/srv/photo/\r\nDirvideo=/srv/video/\r\n"
                                 "[file]\r\nScrollingText=news.txt\r\nspeedScrollingText=3\r\n"
                                 "[site]\r\nsite=http://school.example/\r\n"
                                 "[style]\r\nstyletest=Light\r\n"
                                 "[font]\r\nstyle=DejaVu Sans\r\nsize=16\r\nsizesite=22\r\n"
                                 "StyleFont=[fsItalic]\r\n"
                                 "[Check]\r\nfsBold=false\r\nfsItalic=true\r\nfsUnderline=false\r\n"
                                 "[ini]\r\nfile=1\r\n"
                                 "[Name]\r\nButtonSite=Наш САЙТ\r\nButtonCalendar=События\r\n"
                                 "ButtonPhoto=Фото\r\nButtonSchedule=Уроки\r\nButtonVideo=Видео\r\n"
                                 "[weather]\r\nread=0\r\nsity=26062\r\n"
                                 "[Schedule]\r\nView=0\r\n"));
}

// Sends a press and a release for every character straight to the widget, so handlers that run on
// key release run once per character, as they do for an operator. The text is inserted at the
// cursor or replaces the selection; nothing is cleared first.
void typeInto(QWidget *edit, const QString &keys)
{
    // QTest::keyClicks takes Latin-1 only; Cyrillic goes as key events with text.
    for (const QChar c : keys)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Empties the field before typing, so an empty text leaves an empty field; the "idle time empty"
// row depends on that. Using setText instead would skip the key events, and with them the write of
// the city code that follows a key release in Edit1.
void replaceText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeInto(edit, text);
}

} // namespace

// Qt Test calls init and cleanup around every test function and every data row, so a row starts
// with its own folder and windows. Functions ending in _data feed the function of the same name.
class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAndTabs();
    void scheduleTabsFilledWhileOpen();
    void openingFillsFields_data();
    void openingFillsFields();
    void styleListOnceAfterTwoOpenings();
    void storesHeldWhileOpen();
    void styleBoxes_data();
    void styleBoxes();
    void cityTable();
    void citySelection();
    void scrollingTextCount_data();
    void scrollingTextCount();
    void folderPickers();
    void settingsFileLocation();
    void passwordChange();
    void plainPasswordRewrittenAtSave();
    void closeLeavesFileAsItWas();
    void saveWritesInOrder();
    void saveAppliesToMainScreen();

    // Faults that are mended.
    void wrongTimingOnOpening();
    void wrongNumberOnSave_data();
    void wrongNumberOnSave();
    void settingsFileIsAFolder();
    void settingsFileCannotBeWritten();
    void scrollingFileGoneAtSave();
    void locatorCannotBeWritten();
    void otherTabsSeeTheStores();
    void unknownStyleName();
    void hugeCaption();

    // The real program under the X server.
    void realProgram();

private:
    // An empty settings argument leaves vitrina.ini unwritten, and an empty locator stands for a
    // filesetting.ini that points to vitrina.ini in the test folder.
    void start(const QByteArray &settings = fullSettings(), const QByteArray &locator = {});
    // Shows the settings window as the gate does; act runs while it is shown.
    void open(const std::function<void()> &act);
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Owns the program folder; QTemporaryDir removes the folder from disk when it is destroyed.
    // path() resolves names against it and therefore needs init to have succeeded.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Messages add up over the openings within one test function, so a check on their number
    // counts the whole test and not just the last opening.
    RecordingDialogs m_dialogs;
    // Answers file and folder pickers; rejects them when unset.
    std::function<int(QFileDialog *)> m_onPicker;
    // Pickers shown; each is gone once its showing has ended.
    QList<QFileDialog *> m_pickers;
};

// If the check in here fails, Qt Test skips the test function but still calls cleanup.
void SettingsTest::init()
{
    QVERIFY(TestSupport::startInFreshProgramFolder(m_dir, m_dialogs));
    // A fixed idle source keeps the result independent of how long the machine running the tests
    // has really gone without input.
    Idle::setMillisecondsSource([] { return quint32(0); });
    m_onPicker = {};
    m_pickers.clear();
}

void SettingsTest::cleanup()
{
    // The windows go first, while the recorder is still installed, so anything they ask for while
    // closing still meets it and not a real dialog.
    destroyWindows();
    Dialogs::setInstance(nullptr);
    Idle::setMillisecondsSource({});
}

// Can be called again within a test for a second, independent setup. A failing QVERIFY in here
// returns from start alone: the test is marked as failed, but the caller runs on.
void SettingsTest::start(const QByteArray &settings, const QByteArray &locator)
{
    // encodeName turns the path into the bytes the file system uses, so a temporary folder with an
    // unusual name still resolves.
    QVERIFY(writeBytes(path("filesetting.ini"),
                       locator.isEmpty() ? "[ini]\r\nfile=1\r\n[file]\r\nfiledir="
                               + QFile::encodeName(path("vitrina.ini")) + "\r\n"
                                         : locator));
    if (!settings.isEmpty())
        QVERIFY(writeBytes(path("vitrina.ini"), settings));
    // The scrolling-text files of the settings above.
    QVERIFY(writeBytes(path("news.txt"), "News"));
    // The window shows text.txt as the scrolling-text file when the settings have no ScrollingText
    // key, so tests with bare settings need this file for Save to finish without a message.
    QVERIFY(writeBytes(path("text.txt"), "Text"));
    // The old windows and the old runtime state go before new windows are built; otherwise values
    // from an earlier start in the same test would leak into this one. The files above are already
    // on disk, so the windows are built over the test's own content.
    destroyWindows();
    runtimeSettings() = RuntimeSettings();
    createWindows();
    Form1->setGeometry(0, 0, 1280, 1024);
    Form1->show();
}

// Returns once Form3 is closed, so act has to end by closing it. A failing QVERIFY inside act
// leaves only act, and the lines after it, the close included, are then skipped.
void SettingsTest::open(const std::function<void()> &act)
{
    // The handler copies act but stays installed after open returns, until the next open or
    // another assignment replaces it.
    m_dialogs.onModal = [this, act](QDialog *dialog) {
        // This handler is entered again while act is still running: act clicks a picker button,
        // the program shows a QFileDialog, and the nested call lands here. The code returned
        // decides whether the program takes the selection, after which the click returns to act.
        if (auto *picker = qobject_cast<QFileDialog *>(dialog)) {
            m_pickers.append(picker);
            return m_onPicker ? m_onPicker(picker) : int(QDialog::Rejected);
        }
        // Dialogs other than Form3 and file pickers are left untouched and simply hand back their
        // current result.
        if (dialog == Form3)
            act();
        return dialog->result();
    };
    showModal(Form3);
}

// ---------------------------------------------------------------------------------------

// The schedule and bell tabs show the files at each opening and drop their pages at closing.
void SettingsTest::scheduleTabsFilledWhileOpen()
{
    // The count and the two start and stop times give two bell rows, and countrazdel=2 below gives
    // two schedule pages. Neither section is in fullSettings, so appending them creates no
    // duplicates.
    start(fullSettings()
          + "[Raspisanie]\r\nCount=2\r\n"
            "[RaspisanieStart]\r\n1=08:30:00\r\n2=10:10:00\r\n"
            "[RaspisanieStop]\r\n1=10:00:00\r\n2=11:40:00\r\n");
    QVERIFY(writeBytes(path("raspisanie.ini"),
                       "[ini]\r\nfile=1\r\ncountrazdel=2\r\n"
                       "[1]\r\nrazdel=First\r\nCountgroup=0\r\n"
                       "[2]\r\nrazdel=Second\r\nCountgroup=0\r\n"));
    // The starting values are impossible results, so the comparisons below fail if the callback
    // never runs.
    int pages = -1;
    int pairs = -1;
    bool checkBoxShown = false;
    open([&] {
        pages = Form3->ScheduleTab1->PageControl3->count();
        pairs = Form3->BellTab1->ListView1->rowCount();
        // isVisible is false for a control on a tab that is not in front, so the bell tab has to
        // be selected before its check box is asked.
        Form3->PageControl1->setCurrentWidget(Form3->TabSheet4);
        checkBoxShown = Form3->CheckBox6->isVisible();
        Form3->close();
    });
    QCOMPARE(pages, 2);
    QCOMPARE(pairs, 2);
    QVERIFY(checkBoxShown);
    QCOMPARE(Form3->ScheduleTab1->PageControl3->count(), 0);
}

void SettingsTest::windowAndTabs()
{
    start();
    QRect shownAt;
    QList<QWidget *> chain;
    open([&] {
        // The position is taken while the window is shown; it is compared with the centre of the
        // main screen after closing.
        shownAt = Form3->frameGeometry();
        // The Tab key from the first field on; a combo box's own field counts as the box.
        Form3->activateWindow();
        // Tab moves the focus only in an active window, and activation is asynchronous under a
        // window manager, hence the wait.
        QVERIFY(QTest::qWaitForWindowActive(Form3));
        Form3->Edit2->setFocus();
        // 29 is the length of the reading list below; a control added to the tab order has to
        // change both.
        for (int i = 0; i < 29; ++i) {
            QWidget *w = QApplication::focusWidget();
            if (w && qobject_cast<QComboBox *>(w->parentWidget()))
                w = w->parentWidget();
            chain << w;
            // The key goes to the widget that really has the focus, because w may have been
            // swapped for the combo box around it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Every control of the tab lies inside the window and is big enough for a finger.
        for (QWidget *c : Form3->TabSheet1->findChildren<QWidget *>()) {
            // Hidden children, labels, unnamed widgets and Qt's own helpers with the qt_ prefix
            // are not touch targets, so the size and position rules do not apply to them.
            if (!c->isVisible() || qobject_cast<QLabel *>(c) || c->objectName().isEmpty()
                || c->objectName().startsWith(u"qt_"))
                continue;
            // mapTo converts the position into window coordinates, since a control inside a nested
            // container reports its position relative to that container.
            const QRect r(c->mapTo(Form3, QPoint(0, 0)), c->size());
            QVERIFY2(Form3->rect().contains(r), qPrintable(c->objectName()));
            QVERIFY2(c->height() >= 30, qPrintable(c->objectName()));
        }
        Form3->close();
    });
    QCOMPARE(Form3->windowTitle(), "Настройки");
    QCOMPARE(Form3->size(), QSize(898, 527));
    // Equal minimum and maximum sizes mean that the operator cannot resize the window, which the
    // fixed positions rely on.
    QCOMPARE(Form3->minimumSize(), Form3->maximumSize());
    QCOMPARE(shownAt.center(), Form1->screen()->geometry().center());
    QCOMPARE(Form3->PageControl1->count(), 4);
    QStringList tabs;
    for (int i = 0; i < 4; ++i)
        tabs << Form3->PageControl1->tabText(i);
    QCOMPARE(tabs,
             QStringList({ "Основные настройки", "Календарь", "Расписание занятий",
                           "Расписание звонков" }));
    QCOMPARE(Form3->PageControl1->widget(1), Form3->TabSheet2);
    QCOMPARE(Form3->PageControl1->widget(2), Form3->TabSheet3);
    QCOMPARE(Form3->PageControl1->widget(3), Form3->TabSheet4);
    QCOMPARE(Form3->PageControl1->currentWidget(), Form3->TabSheet1);
    QVERIFY(Form3->TabSheet4->isAncestorOf(Form3->CheckBox6));
    QCOMPARE(Form3->CheckBox6->pos(), QPoint(48, 327));
    QCOMPARE(Form3->CheckBox6->text(), "Отображать расписание на странице расписание занятий");
    // realProgram counts Tab presses against this order: Edit49 is 19th, so 18 presses reach it
    // from Edit2, and Button11 is 28th, so 9 more reach Save. Moving a control here breaks those
    // counts.
    const QList<QWidget *> reading = {
        Form3->Edit2,     Form3->Edit3,     Form3->Edit4,     Form3->Edit5,     Form3->Edit6,
        Form3->Edit22,    Form3->Edit23,    Form3->ComboBox1, Form3->Button14,  Form3->ComboBox2,
        Form3->Edit46,    Form3->CheckBox1, Form3->CheckBox2, Form3->CheckBox3, Form3->Edit11,
        Form3->Edit47,    Form3->Edit55,    Form3->Edit53,    Form3->Edit49,    Form3->Edit51,
        Form3->Button13,  Form3->Button25,  Form3->Button26,  Form3->CheckBox5, Form3->CheckBox4,
        Form3->ComboBox4, Form3->Edit1,     Form3->Button11,  Form3->Button12,
    };
    QCOMPARE(chain.mid(0, reading.size()), reading);
    QCOMPARE(Form3->Button11->text(), "Сохранить");
    QCOMPARE(Form3->Button12->text(), "Закрыть");
    QCOMPARE(Form3->Edit22->echoMode(), QLineEdit::Password);
    QCOMPARE(Form3->Edit23->echoMode(), QLineEdit::Password);
    QVERIFY(Form3->Edit24->isReadOnly());
}

void SettingsTest::openingFillsFields_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("fields"); // Edit2..6, 11, 49, 51, 55, 24, 48, 52, 53, 46, 47
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QList<bool>>("boxes"); // CheckBox1..4, 6

    // The last two boxes, CheckBox4 and CheckBox6, follow read=0 and View=0 and load unticked; the
    // first three follow the [Check] keys, where just fsItalic is true.
    QTest::newRow("an installation's file")
        << fullSettings() << QStringList { "Наш САЙТ",    "События",     "Фото",
                                           "Уроки",       "Видео",       "http://school.example/",
                                           "7",           "25",          "15",
                                           "/srv/photo/", "/srv/video/", "news.txt",
                                           "3",           "16",          "22" }
        << "Light"
        << "DejaVu Sans" << QList<bool> { false, true, false, false, false };
    // Missing keys do not all load alike. Most text fields show a placeholder, style, font and
    // font sizes show the read-error text, the three font boxes stay unticked, and CheckBox4 and
    // CheckBox6 come up ticked.
    QTest::newRow("no file: the window's own placeholders")
        << QByteArray("[ini]\r\nfile=1\r\n")
        << QStringList { "САЙТ",
                         "Календарь событий",
                         "Фотоматериалы",
                         "Расписание занятий",
                         "Видеоматериалы",
                         "Сайт",
                         "5",
                         "20",
                         "30",
                         "Папка с фото",
                         "Папка с видео",
                         "text.txt",
                         "1",
                         "Ошибка при чтении!",
                         "Ошибка при чтении!" }
        << "Ошибка при чтении!"
        << "Ошибка при чтении!" << QList<bool> { false, false, false, true, true };
    // The comparison is case-sensitive: True and TRUE count as not ticked, while the lower-case
    // true of fsUnderline ticks its box. A hand-edited file therefore has to use lower case.
    QTest::newRow("\"True\" with a capital loads unticked")
        << QByteArray(
               "[Check]\r\nfsBold=True\r\nfsItalic=TRUE\r\nfsUnderline=true\r\n[ini]\r\nfile=1\r\n")
        << QStringList { "САЙТ",
                         "Календарь событий",
                         "Фотоматериалы",
                         "Расписание занятий",
                         "Видеоматериалы",
                         "Сайт",
                         "5",
                         "20",
                         "30",
                         "Папка с фото",
                         "Папка с видео",
                         "text.txt",
                         "1",
                         "Ошибка при чтении!",
                         "Ошибка при чтении!" }
        << "Ошибка при чтении!"
        << "Ошибка при чтении!" << QList<bool> { false, false, true, true, true };
}

void SettingsTest::openingFillsFields()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, fields);
    QFETCH(QString, style);
    QFETCH(QString, font);
    QFETCH(QList<bool>, boxes);
    start(settings);
    // Whatever was typed last time is gone at the next opening.
    open([&] {
        // The first opening leaves an edited caption and a half-typed password and closes without
        // Save, so the second opening has something stale to overwrite.
        replaceText(Form3->Edit2, "abc");
        typeInto(Form3->Edit22, "x");
        Form3->close();
    });
    QStringList shown;
    QList<bool> ticked;
    QString shownStyle, shownFont, password;
    // Starts as true so that the check below fails if the second opening never fills it.
    bool locationEnabled = true;
    open([&] {
        for (QLineEdit *e :
             { Form3->Edit2, Form3->Edit3, Form3->Edit4, Form3->Edit5, Form3->Edit6, Form3->Edit11,
               Form3->Edit49, Form3->Edit51, Form3->Edit55, Form3->Edit24, Form3->Edit48,
               Form3->Edit52, Form3->Edit53, Form3->Edit46, Form3->Edit47 })
            shown << e->text();
        shownStyle = Form3->ComboBox1->currentText();
        shownFont = Form3->ComboBox2->currentText();
        for (QCheckBox *c : { Form3->CheckBox1, Form3->CheckBox2, Form3->CheckBox3,
                              Form3->CheckBox4, Form3->CheckBox6 })
            ticked << c->isChecked();
        // Joining the two password fields lets a single comparison with the empty string cover
        // both.
        password = Form3->Edit22->text() + Form3->Edit23->text();
        locationEnabled = Form3->Edit54->isEnabled() || Form3->Button27->isEnabled();
        Form3->close();
    });
    QCOMPARE(shown, fields);
    QCOMPARE(shownStyle, style);
    QCOMPARE(shownFont, font);
    QCOMPARE(ticked, boxes);
    QCOMPARE(password, "");
    QVERIFY(!locationEnabled);
    QCOMPARE(Form3->Edit54->text(), path("vitrina.ini"));
    QVERIFY(m_dialogs.messages.isEmpty());
}

// Filling the style list at an opening must replace the earlier entries. If it appended instead,
// the second opening would show 60 entries and not 30.
void SettingsTest::styleListOnceAfterTwoOpenings()
{
    start();
    QStringList items;
    for (int i = 0; i < 2; ++i) {
        open([&] {
            // Cleared at each opening, so the checks see the list as the second opening left it.
            items.clear();
            for (int k = 0; k < Form3->ComboBox1->count(); ++k)
                items << Form3->ComboBox1->itemText(k);
            Form3->close();
        });
    }
    QCOMPARE(items.size(), 30);
    QCOMPARE(items.first(), "Windows");
    // removeDuplicates returns how many entries it dropped, so 0 means that the names are
    // distinct.
    QCOMPARE(items.removeDuplicates(), 0);
    QVERIFY(items.contains("TabletDark"));
    QVERIFY(Form3->ComboBox2->count() > 0);
    QCOMPARE(Form3->ComboBox1->currentText(), "Light");
}

// The main screen's re-read while the window is open replaces none of the window's stores.
void SettingsTest::storesHeldWhileOpen()
{
    start();
    // Plain addresses, because the window keeps ownership of the stores.
    QList<const IniStore *> before, after;
    QStringList paths;
    open([&] {
        before = { Form3->FileSettingIni.get(), Form3->MainSettingsIni.get(),
                   Form3->ScheduleIni.get(), Form3->CalendarIni.get() };
        // A missing store becomes an empty path, which fails the comparison with a readable
        // message and avoids a crash on a null pointer.
        for (const IniStore *s : before)
            paths << (s ? QDir::cleanPath(s->path()) : QString());
        // Calling the timer's handler directly runs the re-read at once; with readsetting=15 the
        // timer itself would need 15 minutes.
        Form1->Timer9Timer();
        after = { Form3->FileSettingIni.get(), Form3->MainSettingsIni.get(),
                  Form3->ScheduleIni.get(), Form3->CalendarIni.get() };
        Form3->close();
    });
    // The stores are destroyed by now, so these addresses may be compared but no longer
    // dereferenced.
    QCOMPARE(after, before);
    QCOMPARE(paths,
             QStringList({ path("filesetting.ini"), path("vitrina.ini"), path("raspisanie.ini"),
                           path("dateini.ini") }));
    QVERIFY(!Form3->FileSettingIni && !Form3->MainSettingsIni && !Form3->ScheduleIni
            && !Form3->CalendarIni);
}

void SettingsTest::styleBoxes_data()
{
    QTest::addColumn<QList<int>>("clicks"); // 1 bold, 2 italic, 3 underline
    QTest::addColumn<QString>("styles");
    QTest::addColumn<QByteArray>("checks");

    // The file's italic box starts ticked.
    QTest::newRow("bold and underline ticked, italic unticked")
        << QList<int> { 1, 3, 2 } << "[fsBold,fsUnderline]"
        << QByteArray("fsBold=true\r\nfsItalic=false\r\nfsUnderline=true");
    QTest::newRow("all unticked") << QList<int> { 2 } << "[]"
                                  << QByteArray(
                                         "fsBold=false\r\nfsItalic=false\r\nfsUnderline=false");
    // Underline is clicked before bold, yet the set is expected as bold, italic, underline: its
    // text follows a fixed order and not the order of the clicks.
    QTest::newRow("all three") << QList<int> { 3, 1 } << "[fsBold,fsItalic,fsUnderline]"
                               << QByteArray("fsBold=true\r\nfsItalic=true\r\nfsUnderline=true");
}

void SettingsTest::styleBoxes()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QString, styles);
    QFETCH(QByteArray, checks);
    start();
    QString loaded;
    open([&] {
        // Ticking italic while loading added it to the set.
        loaded = runtimeSettings().ButtonFontStyles;
        QCheckBox *boxes[] = { Form3->CheckBox1, Form3->CheckBox2, Form3->CheckBox3 };
        // The click numbers start at 1 and the array at 0. The point near the left edge hits the
        // box itself; the default centre of a wide check box can fall outside the part that reacts
        // to a click.
        for (int c : clicks)
            QTest::mouseClick(boxes[c - 1], Qt::LeftButton, {}, QPoint(8, 15));
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        Form3->close();
    });
    QCOMPARE(loaded, "[fsItalic]");
    QCOMPARE(runtimeSettings().ButtonFontStyles, styles);
    const QByteArray file = readBytes(path("vitrina.ini"));
    QVERIFY2(file.contains("StyleFont=" + styles.toLatin1() + "\r\n"), file);
    // Searches for the section header and its three keys as one block, so their order and the
    // absence of other keys between them are checked as well.
    QVERIFY2(file.contains("[Check]\r\n" + checks + "\r\n"), file);
    QVERIFY(m_dialogs.messages.isEmpty());
}

// The table order matters, because cityIndex returns a position that the city combo box uses as
// its row. An unknown or empty code gives -1.
void SettingsTest::cityTable()
{
    const auto &table = GeneralSettings::cityTable();
    QCOMPARE(table.size(), 89);
    QCOMPARE(QString::fromUtf8(table.first().name), "Москва");
    QCOMPARE(QString::fromUtf8(table.at(44).name), "Назрань");
    QCOMPARE(QString::fromUtf8(table.at(44).code), "99946");
    QCOMPARE(QString::fromUtf8(table.last().name), "Ярославль");
    QCOMPARE(QString::fromUtf8(table.last().code), "27331");
    QCOMPARE(GeneralSettings::cityIndex("99990"), 21);
    QCOMPARE(GeneralSettings::cityIndex("12345"), -1);
    QCOMPARE(GeneralSettings::cityIndex(""), -1);
}

void SettingsTest::citySelection()
{
    start();
    // Set apart from the sity=26062 in the file on purpose: the opening then has to show 99990,
    // which proves that the field is filled from the runtime settings and not from the file.
    runtimeSettings().CityCode = QStringLiteral("99990");
    QString selectedAtOpening, codeAtOpening, afterChoosing, afterUnknown;
    QByteArray fileAfterTyping;
    open([&] {
        selectedAtOpening = Form3->ComboBox4->currentText();
        codeAtOpening = Form3->Edit1->text();
        // Choosing a row puts its code in the field; nothing written yet.
        Form3->ComboBox4->setFocus();
        Form3->ComboBox4->showPopup();
        // The popup may appear with a delay, and a key sent before the list is visible would not
        // choose a row.
        QTRY_VERIFY(Form3->ComboBox4->view()->isVisible());
        QAbstractItemView *view = Form3->ComboBox4->view();
        // Row 1 is С-Петербург with code 26062. Moving the current index chooses nothing yet; the
        // Return key below confirms it.
        view->setCurrentIndex(view->model()->index(1, 0));
        QTest::keyClick(view, Qt::Key_Return);
        afterChoosing = Form3->Edit1->text();
        // Each key release writes the code at once, off the screen's thread.
        Form3->Edit1->setFocus();
        Form3->Edit1->selectAll();
        QTest::keyClicks(Form3->Edit1, "12345");
        // Five keys cause writes of 1, 12, 123 and so on, done in the background, so the test
        // polls the file until the full code has arrived.
        QTRY_VERIFY(readBytes(path("vitrina.ini")).contains("sity=12345\r\n"));
        fileAfterTyping = readBytes(path("vitrina.ini"));
        // 12345 is not in the table, and an unknown code leaves the combo box on the row chosen
        // before.
        afterUnknown = Form3->ComboBox4->currentText();
        QTest::mouseClick(Form3->Button12, Qt::LeftButton);
    });
    QCOMPARE(selectedAtOpening, "Йошкар-Ола");
    QCOMPARE(codeAtOpening, "99990");
    QCOMPARE(afterChoosing, "26062");
    QVERIFY2(fileAfterTyping.contains("sity=12345\r\n"), fileAfterTyping);
    QCOMPARE(afterUnknown, "С-Петербург");
    // Close does not take it back; CityCode changes only on Save.
    QVERIFY(readBytes(path("vitrina.ini")).contains("sity=12345\r\n"));
    QCOMPARE(runtimeSettings().CityCode, "99990");

    QString reopened;
    open([&] {
        // The file holds 12345 at this point, but without a Save the runtime code is still 99990,
        // and that is what the reopened window shows.
        reopened = Form3->Edit1->text();
        QCOMPARE(Form3->ComboBox4->currentIndex(), 21);
        replaceText(Form3->Edit1, "27611");
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        Form3->close();
    });
    QCOMPARE(reopened, "99990");
    QCOMPARE(runtimeSettings().CityCode, "27611");
}

void SettingsTest::scrollingTextCount_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<bool>("warned");
    // The two rows sit on either side of the limit: 1489 characters are accepted without a message
    // and 1490 bring the warning.
    QTest::newRow("1489 characters") << 1489 << false;
    QTest::newRow("1490 characters") << 1490 << true;
}

void SettingsTest::scrollingTextCount()
{
    QFETCH(int, characters);
    QFETCH(bool, warned);
    start();
    // Three lines; their line ends are not counted.
    const QString text = QString(characters, u'ж');
    const QString file = path("long.txt");
    QVERIFY(writeBytes(
        file, cp1251(text.left(500) + "\r\n" + text.mid(500, 500) + "\n" + text.mid(1000))));
    QString label, field, filter;
    // Selecting the file and returning Accepted stands for the operator's choice; the program then
    // reads the selection from the picker as usual.
    m_onPicker = [&](QFileDialog *picker) {
        filter = picker->nameFilters().join(u';');
        picker->selectFile(file);
        return int(QDialog::Accepted);
    };
    open([&] {
        QTest::mouseClick(Form3->Button26, Qt::LeftButton);
        label = Form3->Label30->text();
        field = Form3->Edit52->text();
        Form3->close();
    });
    QCOMPARE(m_pickers.size(), 1);
    QCOMPARE(filter, "*.txt");
    QCOMPARE(field, file);
    QCOMPARE(label, QString::number(characters) + " символов");
    // The warning does not undo the choice: the field and the label are checked in the same way
    // for both rows.
    QCOMPARE(m_dialogs.messages.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(
            m_dialogs.messages.first().text,
            "Файл содержит более 1489 символов, удалите лишние символы в файле бегущей строки");
    // Nothing is stored by the count.
    QVERIFY(!readBytes(path("vitrina.ini")).contains("long.txt"));
}

void SettingsTest::folderPickers()
{
    start();
    const QString photos = path("photos");
    QVERIFY(QDir().mkpath(photos));
    QString cancelled, picked, title, video;
    bool dirsOnly = false;
    open([&] {
        // A rejected picker must leave the folder field as it was, so the value from the file is
        // expected afterwards.
        m_onPicker = [](QFileDialog *) { return int(QDialog::Rejected); };
        QTest::mouseClick(Form3->Button13, Qt::LeftButton);
        cancelled = Form3->Edit24->text();
        m_onPicker = [&](QFileDialog *picker) {
            title = picker->windowTitle();
            // Directory mode keeps the operator from choosing a single file, and the Qt dialog is
            // asked for in place of the platform's own.
            dirsOnly = picker->fileMode() == QFileDialog::Directory
                && picker->testOption(QFileDialog::DontUseNativeDialog);
            // The picker is moved to the parent folder first, so that photos is an entry in the
            // listing that can be selected.
            picker->setDirectory(m_dir->path());
            picker->selectFile(photos);
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(Form3->Button13, Qt::LeftButton);
        picked = Form3->Edit24->text();
        // The same handler answers the video picker and overwrites title, which is why title now
        // holds the video caption.
        QTest::mouseClick(Form3->Button25, Qt::LeftButton);
        video = title;
        Form3->close();
    });
    QCOMPARE(cancelled, "/srv/photo/");
    // The program adds the closing slash to the folder, so file names can be appended to the
    // stored value directly.
    QCOMPARE(picked, photos + "/");
    QVERIFY(dirsOnly);
    QCOMPARE(video, "Выбор каталога с видео");
    QCOMPARE(Form3->Edit48->text(), photos + "/");
    QCOMPARE(m_pickers.size(), 3);
}

// Choosing another settings file changes filesetting.ini and the runtime path, but the open window
// keeps its stores. Save therefore still writes to vitrina.ini and other.ini is not created; the
// message asks for a restart.
void SettingsTest::settingsFileLocation()
{
    start();
    const QString other = path("other.ini");
    QString title;
    bool enabledBefore = true, enabledAfter = false;
    open([&] {
        enabledBefore = Form3->Button27->isEnabled();
        // The path field and its button are disabled until this box is ticked; a click on a
        // disabled button would be ignored and no picker would appear.
        QTest::mouseClick(Form3->CheckBox5, Qt::LeftButton, {}, QPoint(8, 15));
        enabledAfter = Form3->Button27->isEnabled() && Form3->Edit54->isEnabled();
        m_onPicker = [&](QFileDialog *picker) {
            title = picker->windowTitle();
            picker->selectFile(other);
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(Form3->Button27, Qt::LeftButton);
        // The window keeps working on the file it opened.
        replaceText(Form3->Edit2, "Новый");
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        Form3->close();
    });
    QVERIFY(!enabledBefore);
    QVERIFY(enabledAfter);
    QCOMPARE(title, "Укажите файл настроек");
    QCOMPARE(Form3->Edit54->text(), other);
    QCOMPARE(runtimeSettings().SettingsFilePath, other);
    QVERIFY(IniStore(path("filesetting.ini")).readString("file", "filedir", "") == other);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text,
             "Для применения настроек сохраните\nи перезапустите программу!!!");
    QCOMPARE(IniStore(path("vitrina.ini")).readString("Name", "ButtonSite", ""), "Новый");
    QVERIFY(!QFile::exists(other));
    // CheckBox5 keeps its state between openings.
    QVERIFY(Form3->CheckBox5->isChecked());
}

void SettingsTest::passwordChange()
{
    start();
    // A wrong current password: the field says so, nothing is stored.
    open([&] {
        // Runs three attempts in a row over the same files: a wrong current password, the new one
        // alone, then the right pair. The first two must leave the passwd key absent.
        typeInto(Form3->Edit22, "1111");
        typeInto(Form3->Edit23, "Новый1");
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        QCOMPARE(Form3->Edit22->text(), "Неверный пароль");
        QCOMPARE(Form3->Edit22->echoMode(), QLineEdit::Password);
        Form3->close();
    });
    QVERIFY(!IniStore(path("filesetting.ini")).valueExists("passwd", "passwd"));
    QVERIFY(PasswordCheck::matches("5730", runtimeSettings().AccessPassword));

    // Only one field filled: nothing happens.
    open([&] {
        typeInto(Form3->Edit23, "Новый1");
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        Form3->close();
    });
    QVERIFY(!IniStore(path("filesetting.ini")).valueExists("passwd", "passwd"));

    open([&] {
        typeInto(Form3->Edit22, "5730");
        typeInto(Form3->Edit23, "Новый1");
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        Form3->close();
    });
    QVERIFY(m_dialogs.messages.isEmpty());
    const QString stored = IniStore(path("filesetting.ini")).readString("passwd", "passwd", "");
    QVERIFY2(stored.startsWith("$argon2id$"), qPrintable(stored));
    QVERIFY(PasswordCheck::matches("Новый1", stored));
    // The new password is searched for in both cp1251 and UTF-8 bytes, since a plain copy could
    // have been written in either encoding.
    QVERIFY(!readBytes(path("filesetting.ini")).contains(cp1251("Новый1")));
    QVERIFY(!readBytes(path("filesetting.ini")).contains("Новый1"));

    // The gate takes the new password at once, and the old one no more.
    QList<QDialog *> opened;
    // Replaces the handler set by open, opens the gate with Ctrl+F3 and types the entry. A dialog
    // other than Form4 means that the gate let the user through; it is noted and dismissed at
    // once.
    auto gate = [&](const QString &entry) {
        m_dialogs.onModal = [&, entry](QDialog *dialog) {
            if (dialog != Form4) {
                opened << dialog;
                return int(QDialog::Rejected);
            }
            Form4->Edit1->selectAll();
            typeInto(Form4->Edit1, entry);
            QTest::mouseClick(Form4->Button1, Qt::LeftButton);
            // A refused password leaves the gate on screen, so it is dismissed with Button2. After
            // an accepted one the gate is already hidden and the click is skipped.
            if (Form4->isVisible())
                QTest::mouseClick(Form4->Button2, Qt::LeftButton);
            return Form4->result();
        };
        QTest::keyClick(Form1, Qt::Key_F3, Qt::ControlModifier);
    };
    gate("5730");
    QVERIFY(opened.isEmpty());
    gate("Новый1");
    QCOMPARE(opened, QList<QDialog *>({ Form3 }));
}

// An installation may hold its password as plain text. Save replaces it with a hash even though no
// password was typed, and the same password stays valid.
void SettingsTest::plainPasswordRewrittenAtSave()
{
    start(fullSettings(), "[ini]\r\nfile=1\r\n[passwd]\r\npasswd=Old42\r\n");
    open([&] {
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        Form3->close();
    });
    const QString stored = IniStore(path("filesetting.ini")).readString("passwd", "passwd", "");
    QVERIFY2(PasswordCheck::isHashed(stored), qPrintable(stored));
    QVERIFY(PasswordCheck::matches("Old42", stored));
    QVERIFY(PasswordCheck::matches("Old42", runtimeSettings().AccessPassword));
    QVERIFY(!readBytes(path("filesetting.ini")).contains("Old42"));
}

void SettingsTest::closeLeavesFileAsItWas()
{
    start();
    const QByteArray before = readBytes(path("vitrina.ini"));
    QString caption, reread, site;
    open([&] {
        replaceText(Form3->Edit2, "Другой");
        replaceText(Form3->Edit49, "9");
        QTest::mouseClick(Form3->CheckBox1, Qt::LeftButton, {}, QPoint(8, 15));
        // Selecting the style changes nothing by itself; Button14 applies it and writes it to the
        // file at once, so a later Close cannot take it back.
        Form3->ComboBox1->setCurrentIndex(Form3->ComboBox1->findText("Carbon"));
        QTest::mouseClick(Form3->Button14, Qt::LeftButton);
        replaceText(Form3->Edit1, "27595");
        // Close reads the fields again from the file, so the typed caption, interval and bold tick
        // are gone before the next line looks.
        QTest::mouseClick(Form3->Button12, Qt::LeftButton);
        caption = Form3->Edit2->text();
    });
    QVERIFY(!Form3->isVisible());
    QCOMPARE(caption, "Наш САЙТ");
    QCOMPARE(Form3->Edit49->text(), "7");
    QVERIFY(!Form3->CheckBox1->isChecked());
    // Only the city code and the style reached the file, each in place.
    QByteArray expected = before;
    // Replacing the values inside the old bytes shows that the writes keep the position of the
    // keys, the other sections, the encoding and the line ends.
    expected.replace("styletest=Light", "styletest=Carbon");
    expected.replace("sity=26062", "sity=27595");
    QCOMPARE(readBytes(path("vitrina.ini")), expected);
    QCOMPARE(Themes::current(), "Carbon");
    // The theme belongs to the application and outlives the windows, so it is set to a known one
    // before the rest of the test.
    Themes::apply("TabletDark");

    // Close's own defaults for missing keys.
    start(QByteArray("[ini]\r\nfile=1\r\n"));
    open([&] { QTest::mouseClick(Form3->Button12, Qt::LeftButton); });
    // Close and opening fill missing keys differently: here readsetting comes out as 20, whereas
    // an opening shows 30, and the site field gets the installation's address in place of the
    // placeholder.
    QCOMPARE(Form3->Edit55->text(), "20");
    QCOMPARE(Form3->Edit11->text(), QString::fromUtf8(InstallationSettings::SiteAddress));
    QCOMPARE(readBytes(path("vitrina.ini")), QByteArray("[ini]\r\nfile=1\r\n"));
}

void SettingsTest::saveWritesInOrder()
{
    start(QByteArray("[ini]\r\nfile=1\r\n"));
    open([&] {
        // Without keys in the file these fields and the two combo boxes hold the read-error text.
        // Save refuses a font size that is not a number from 1 to 200, so they need real values
        // first.
        replaceText(Form3->Edit46, "12");
        replaceText(Form3->Edit47, "14");
        Form3->ComboBox1->setEditText("Light");
        Form3->ComboBox2->setEditText("DejaVu Sans");
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        Form3->close();
    });
    QVERIFY(m_dialogs.messages.isEmpty());
    // New sections follow in the order Save first writes them, and [ini] stays on top because it
    // was there before. Within [time], readsetting comes before page. Changing the order of the
    // writes in Save changes this text.
    const QByteArray expected = cp1251(
        QStringLiteral("[ini]\r\nfile=1\r\n"
                       "[time]\r\nimage=5\r\nreadsetting=30\r\npage=20\r\n"
                       "[dir]\r\nDirimage=Папка с фото\r\nDirvideo=Папка с видео\r\n"
                       "[file]\r\nScrollingText=text.txt\r\nspeedScrollingText=1\r\n"
                       "[style]\r\nstyletest=Light\r\n"
                       "[font]\r\nstyle=DejaVu Sans\r\nsize=12\r\nsizesite=14\r\nStyleFont=[]\r\n"
                       "[Name]\r\nButtonSite=САЙТ\r\nButtonCalendar=Календарь "
                       "событий\r\nButtonPhoto=Фотоматериалы\r\n"
                       "ButtonSchedule=Расписание занятий\r\nButtonVideo=Видеоматериалы\r\n"
                       "[weather]\r\nsity=27611\r\nread=1\r\n"
                       "[site]\r\nsite=Сайт\r\n"
                       "[Check]\r\nfsBold=false\r\nfsItalic=false\r\nfsUnderline=false\r\n"
                       "[Schedule]\r\nView=1\r\n"));
    QCOMPARE(QString::fromUtf8(readBytes(path("vitrina.ini"))), QString::fromUtf8(expected));
}

void SettingsTest::saveAppliesToMainScreen()
{
    start();
    // The photo folder holds pictures, a sub-folder and a text file: only pictures go.
    const QString photos = path("photos") + "/";
    QVERIFY(QDir().mkpath(photos + "sub"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(photos + "a.jpg"));
    QVERIFY(picture.save(photos + "b.png"));
    QVERIFY(writeBytes(photos + "notes.txt", "x"));
    QVERIFY(writeBytes(path("news.txt"), cp1251("Добро пожаловать.\r\nЗанятия с 9:00")));
    // A non-zero count makes the reset to 0 on Save visible below.
    MyRaspisanie->GroupCount = 5;
    m_onPicker = [&](QFileDialog *picker) {
        picker->setDirectory(m_dir->path());
        picker->selectFile(path("photos"));
        return int(QDialog::Accepted);
    };
    open([&] {
        QTest::mouseClick(Form3->Button13, Qt::LeftButton);
        QCOMPARE(Form3->Edit24->text(), photos);
        replaceText(Form3->Edit2, "Школа");
        replaceText(Form3->Edit46, "13");
        replaceText(Form3->Edit47, "21");
        replaceText(Form3->Edit49, "9");
        replaceText(Form3->Edit55, "2");
        replaceText(Form3->Edit53, "4");
        // Italic is already ticked by the file, so this click makes the set bold plus italic.
        QTest::mouseClick(Form3->CheckBox1, Qt::LeftButton, {}, QPoint(8, 15));
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        // Save leaves the window open.
        QVERIFY(Form3->isVisible());
        Form3->close();
    });
    QVERIFY(m_dialogs.messages.isEmpty());
    const RuntimeSettings &s = runtimeSettings();
    // The main screen adds two spaces after a caption; they are not part of the stored setting.
    QCOMPARE(Form1->SpeedButton10->text(), "Школа  ");
    QCOMPARE(Form1->Button26->text(), "ЗАКРЫТЬ  ");
    // The two font sizes go to different buttons: sizesite, 21, to SpeedButton10 and Button22, and
    // size, 13, to Button26. Family and styles are shared.
    QCOMPARE(Form1->SpeedButton10->font().pointSize(), 21);
    QCOMPARE(Form1->Button22->font().pointSize(), 21);
    QCOMPARE(Form1->Button26->font().pointSize(), 13);
    for (QPushButton *b : { Form1->SpeedButton10, Form1->Button21, Form1->Button26 }) {
        QVERIFY(b->font().bold());
        QVERIFY(b->font().italic());
        QVERIFY(!b->font().underline());
        QCOMPARE(b->font().family(), "DejaVu Sans");
    }
    // The slide interval is entered in seconds and the re-read interval in minutes, while both are
    // kept in milliseconds: 9 becomes 9000 and 2 becomes 2 x 60 x 1000 = 120000.
    QCOMPARE(s.SlideInterval, 9000);
    QCOMPARE(s.RereadInterval, 120000);
    QCOMPARE(Form1->Timer9->interval(), 120000);
    QVERIFY(Form1->Timer9->isActive());
    QCOMPARE(MyRaspisanie->GroupCount, 0);
    // The lines of the file are joined without anything between them, so the full stop is followed
    // directly by the next word.
    QCOMPARE(s.ScrollingTextContent, "Добро пожаловать.Занятия с 9:00");
    QCOMPARE(Form1->ScrollingLine->text(), s.ScrollingTextContent);
    QCOMPARE(Form1->ScrollingLine->step(), 4);
    // The strip lists the new folder off the screen's thread: the list follows shortly.
    const auto sortedList = [] {
        // Sorted because the order in which a folder is listed is not something the test should
        // depend on.
        QStringList list = Form1->photoStrip()->list();
        list.sort();
        return list;
    };
    QTRY_COMPARE_WITH_TIMEOUT(sortedList(), QStringList({ photos + "a.jpg", photos + "b.png" }),
                              5000);
    QCOMPARE(s.StyleName, "Light");
    QCOMPARE(s.ButtonFontStyles, "[fsBold,fsItalic]");
}

// ---------------------------------------------------------------------------------------
// Mended faults

void SettingsTest::wrongTimingOnOpening()
{
    QByteArray settings = fullSettings();
    // One unreadable number must not stop the opening: the other fields still fill and the other
    // timings still take effect, here 7 seconds as 7000 and 15 minutes as 900000.
    settings.replace("page=25", "page=2x");
    start(settings);
    // A marker value that is not in the file; finding 33 afterwards shows that the bad entry left
    // the earlier timeout alone.
    runtimeSettings().IdleTimeout = 33;
    QStringList shown;
    open([&] {
        shown << Form3->Edit51->text() << Form3->Edit6->text() << Form3->Edit55->text()
              << Form3->ComboBox2->currentText() << Form3->Edit1->text()
              << QString::number(Form3->ComboBox1->count());
        Form3->close();
    });
    // Every field filled, the wrong value shown as stored, the others refreshed.
    QCOMPARE(shown, QStringList({ "2x", "Видео", "15", "DejaVu Sans", "26062", "30" }));
    QCOMPARE(runtimeSettings().IdleTimeout, 33);
    QCOMPARE(runtimeSettings().SlideInterval, 7000);
    QCOMPARE(runtimeSettings().RereadInterval, 900000);
    QCOMPARE(m_dialogs.messages.size(), 1);
    const QString text = m_dialogs.messages.first().text;
    QVERIFY2(text.contains("«Время ожидания до открытия основного окна программы» (2x)"),
             qPrintable(text));
}

// The field column is the object name used by findChild, and named is a part of the expected
// message. Several rows sit one step outside a limit: -1 below 0, 10081 above 10080, 256 above 255
// and 0 below 1.
void SettingsTest::wrongNumberOnSave_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("named");

    // The upper limits of the two intervals are the same span in different units: 604800 seconds
    // and 10080 minutes are both seven days.
    QTest::newRow("slide interval not a number")
        << "Edit49"
        << "5 с"
        << "Интервал между слайдами» должно быть целое число от 0 до 604800";
    QTest::newRow("slide interval negative") << "Edit49"
                                             << "-1"
                                             << "Интервал между слайдами»";
    QTest::newRow("re-read too long")
        << "Edit55"
        << "10081"
        << "Интервал считывания настроек» должно быть целое число от 0 до 10080";
    QTest::newRow("idle time empty") << "Edit51"
                                     << ""
                                     << "Время ожидания до открытия основного окна программы»";
    QTest::newRow("speed above 255")
        << "Edit53"
        << "256"
        << "Скорость бегущей строки» должно быть целое число от 0 до 255";
    QTest::newRow("font size 0") << "Edit46"
                                 << "0"
                                 << "«Размер шрифта» должно быть целое число от 1 до 200";
    QTest::newRow("site font size a fraction") << "Edit47"
                                               << "12.5"
                                               << "«Размер шрифта кнопки сайта»";
    // Too large for a 32-bit integer, so it has to be refused as a number and must not wrap round
    // to a value inside the range.
    QTest::newRow("beyond 32 bits") << "Edit49"
                                    << "99999999999"
                                    << "Интервал между слайдами»";
}

void SettingsTest::wrongNumberOnSave()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, named);
    start();
    const QByteArray before = readBytes(path("vitrina.ini"));
    const RuntimeSettings stateBefore = runtimeSettings();
    QString caption = Form1->SpeedButton10->text();
    QWidget *focused = nullptr;
    open([&] {
        // Everything except the field under test is valid, the password pair included. If Save
        // stored anything before checking the numbers, the caption or the password would give it
        // away.
        replaceText(Form3->Edit2, "Изменено");
        typeInto(Form3->Edit22, "5730");
        typeInto(Form3->Edit23, "neu");
        replaceText(Form3->findChild<QLineEdit *>(field), value);
        // Moves the focus off the field first, so finding it there afterwards shows that Save put
        // it back on the wrong entry.
        Form3->Button11->setFocus();
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        focused = Form3->focusWidget();
        Form3->close();
    });
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY2(m_dialogs.messages.first().text.contains(named),
             qPrintable(m_dialogs.messages.first().text));
    QCOMPARE(focused, Form3->findChild<QLineEdit *>(field));
    QCOMPARE(readBytes(path("vitrina.ini")), before);
    QCOMPARE(Form1->SpeedButton10->text(), caption);
    QCOMPARE(runtimeSettings().SlideInterval, stateBefore.SlideInterval);
    QVERIFY(!IniStore(path("filesetting.ini")).valueExists("passwd", "passwd"));
}

void SettingsTest::settingsFileIsAFolder()
{
    const QString folder = path("settings.d");
    QVERIFY(QDir().mkpath(folder));
    start(fullSettings(),
          "[ini]\r\nfile=1\r\n[file]\r\nfiledir=" + QFile::encodeName(folder) + "\r\n");
    bool store = true;
    open([&] {
        store = Form3->MainSettingsIni != nullptr;
        QCOMPARE(Form3->Edit2->text(), "САЙТ");
        // With no store behind the window, a key in the city field has nowhere to write. It must
        // pass quietly; the two messages come from the opening and from Save.
        typeInto(Form3->Edit1, "1");
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        Form3->close();
    });
    QVERIFY(!store);
    QCOMPARE(m_dialogs.messages.size(), 2);
    QCOMPARE(m_dialogs.messages.at(0).text, "Не доступен файл настроек, проверьте доступ к файлу!");
    QCOMPARE(m_dialogs.messages.at(1).text,
             "Настройки не сохранены: файл настроек недоступен для записи!");
    QVERIFY(QFileInfo(folder).isDir());
    // The folder must also stay empty, so a failed Save may leave no temporary file in it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void SettingsTest::settingsFileCannotBeWritten()
{
    // A file that exists but that nobody may replace, not even root.
    const QByteArray readOnly = "/proc/version";
    start(fullSettings(), "[ini]\r\nfile=1\r\n[file]\r\nfiledir=" + readOnly + "\r\n");
    const QByteArray before = readBytes(readOnly);
    open([&] {
        QCOMPARE(Form3->Edit2->text(), "САЙТ");
        replaceText(Form3->Edit2, "Новый");
        // The file has no font sizes, and the read-error text would stop Save at the number check.
        // Valid sizes let it get as far as the write.
        replaceText(Form3->Edit46, "12");
        replaceText(Form3->Edit47, "12");
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        Form3->close();
    });
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text,
             "Настройки не сохранены: файл настроек недоступен для записи!");
    QCOMPARE(readBytes(readOnly), before);
    // A failed write also keeps the new caption off the main screen, so the screen does not show
    // settings that were not stored.
    QVERIFY(Form1->SpeedButton10->text() != "Новый  ");
}

void SettingsTest::scrollingFileGoneAtSave()
{
    start();
    QVERIFY(writeBytes(path("news.txt"), "Old text"));
    QVERIFY(writeBytes(path("vanishing.txt"), "New text"));
    open([&] {
        m_onPicker = [&](QFileDialog *picker) {
            picker->selectFile(path("vanishing.txt"));
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(Form3->Button26, Qt::LeftButton);
        // The file has to exist when it is picked, because the picker's choice is read at once,
        // and has to be gone when Save reads it again.
        QVERIFY(QFile::remove(path("vanishing.txt")));
        replaceText(Form3->Edit2, "Новый");
        typeInto(Form3->Edit22, "5730");
        typeInto(Form3->Edit23, "neu");
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        Form3->close();
    });
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(m_dialogs.messages.first().text.contains("vanishing.txt"));
    // Nothing lost: the keys stored, the rest applied, the line keeps its text.
    const IniStore main(path("vitrina.ini"));
    QCOMPARE(main.readString("file", "ScrollingText", ""), path("vanishing.txt"));
    QCOMPARE(main.readString("Name", "ButtonSite", ""), "Новый");
    QCOMPARE(Form1->SpeedButton10->text(), "Новый  ");
    // The password change belongs to the same Save and has to succeed although the scrolling text
    // could not be read.
    QVERIFY(PasswordCheck::matches("neu", runtimeSettings().AccessPassword));
    QVERIFY(Form1->ScrollingLine->text() != "New text");
}

// filesetting.ini that cannot be replaced: the password and the settings-file location say
// they were not stored, and the old password keeps working.
void SettingsTest::locatorCannotBeWritten()
{
    start();
    // A folder under the name of the file blocks the write for any user. It is put there after
    // start, so the windows were built with a readable filesetting.ini.
    QVERIFY(QFile::remove(path("filesetting.ini")));
    QVERIFY(QDir().mkpath(path("filesetting.ini")));
    open([&] {
        typeInto(Form3->Edit22, "5730");
        typeInto(Form3->Edit23, "neu");
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        // Ticking the box enables Button27. The message about the location is expected although
        // the picker is rejected.
        QTest::mouseClick(Form3->CheckBox5, Qt::LeftButton, {}, QPoint(8, 15));
        m_onPicker = [](QFileDialog *) { return int(QDialog::Rejected); };
        QTest::mouseClick(Form3->Button27, Qt::LeftButton);
        Form3->close();
    });
    QCOMPARE(m_dialogs.messages.size(), 2);
    QCOMPARE(m_dialogs.messages.at(0).text,
             "Пароль не изменен: файл filesetting.ini недоступен для записи!");
    QVERIFY(m_dialogs.messages.at(1).text.startsWith("Расположение файла настроек не сохранено"));
    QVERIFY(PasswordCheck::matches("5730", runtimeSettings().AccessPassword));
    QVERIFY(!PasswordCheck::matches("neu", runtimeSettings().AccessPassword));
    QVERIFY(QFileInfo(path("filesetting.ini")).isDir());
    // The rest of Save went through.
    QCOMPARE(IniStore(path("vitrina.ini")).readString("Name", "ButtonSite", ""), "Наш САЙТ");
    QCOMPARE(Form1->SpeedButton10->text(), "Наш САЙТ  ");
}

// The calendar, schedule and bell tabs fill themselves at the end of the opening and drop
// what they built before the stores go.
void SettingsTest::otherTabsSeeTheStores()
{
    start();
    QStringList log;
    // Counts how many of the four stores exist at the moment of the call, so 4 means that all are
    // open and 0 that all are released.
    auto stores = [] {
        return QString::number(int(bool(Form3->FileSettingIni)) + int(bool(Form3->MainSettingsIni))
                               + int(bool(Form3->ScheduleIni)) + int(bool(Form3->CalendarIni)));
    };
    connect(Form3, &TForm3::tabsOpening, Form3, [&] { log << "opening " + stores(); });
    connect(Form3, &TForm3::tabsClosing, Form3, [&] { log << "closing " + stores(); });
    open([&] {
        log << "shown";
        QTest::mouseClick(Form3->Button12, Qt::LeftButton);
        log << "closed " + stores();
    });
    // The order is the contract for the other tabs: they are told to fill before the window is
    // shown, and told to drop their pages while the stores can still be used.
    QCOMPARE(log, QStringList({ "opening 4", "shown", "closing 4", "closed 0" }));
}

void SettingsTest::unknownStyleName()
{
    start();
    Themes::apply("TabletDark");
    open([&] {
        Form3->ComboBox1->setEditText("Aero Glass");
        QTest::mouseClick(Form3->Button14, Qt::LeftButton);
        Form3->close();
    });
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.first().text,
             "Стиль оформления «Aero Glass» не найден, оформление не изменено.");
    QCOMPARE(Themes::current(), "TabletDark");
    // The typed name is stored although no such style exists; just the applied theme stays as it
    // was.
    QCOMPARE(IniStore(path("vitrina.ini")).readString("style", "styletest", ""), "Aero Glass");
}

void SettingsTest::hugeCaption()
{
    start();
    const QString caption(100000, u'Ш');
    open([&] {
        // QLineEdit cuts its text at 32767 characters unless told otherwise, so 100000 characters
        // survive only while Edit3 has a larger limit. Setting the text directly spares 100000 key
        // events; the one typed character shows that the field still takes input.
        Form3->Edit3->setText(caption);
        Form3->Edit3->setFocus();
        QTest::keyClick(Form3->Edit3, Qt::Key_End);
        typeInto(Form3->Edit3, "!");
        QTest::mouseClick(Form3->Button11, Qt::LeftButton);
        Form3->close();
    });
    QVERIFY(m_dialogs.messages.isEmpty());
    QVERIFY(readBytes(path("vitrina.ini"))
                .contains("ButtonCalendar=" + cp1251(caption + "!") + "\r\n"));
}

// ---------------------------------------------------------------------------------------
// The real program under the X server.

using XDo::clickAt;
using XDo::keysTo;
using XDo::typeTo;
using XDo::windowOf;

// Works on a separate process, so it can look at nothing but window titles, pixels of the screen,
// the exit code and the ini file. start is not called: the program begins in a folder without
// settings files.
void SettingsTest::realProgram()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
#ifdef TABLO_PROGRAM
    const QString program = QStringLiteral(TABLO_PROGRAM);
#else
    const QString program;
#endif
    QVERIFY(QFileInfo::exists(program));
    // The scrolling line's file is there, so Save has nothing to report.
    QVERIFY(writeBytes(path("text.txt"), "Welcome"));

    // A program folder of its own: the kiosk writes its settings next to itself.
    XDo::Kiosk kiosk;
    QVERIFY(kiosk.startIn(program, m_dir->path()));
    const qint64 pid = kiosk.processId();
    QString main;
    // The assignment sits inside the condition so that every retry asks for the window again;
    // windowOf gives an empty string until it exists.
    QTRY_VERIFY_WITH_TIMEOUT(!(main = windowOf(pid, "Tablo")).isEmpty(), 10000);
    // The site button as the screen shows it.
    const QRect siteButton(310, 3, 320, 163);
    auto siteButtonShot = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(0).copy(siteButton).toImage();
    };
    QImage before;
    // A shot taken before the button is drawn would be one flat colour. The middle of the area,
    // 160, 80, has to differ from its corner before the picture counts as the starting state.
    QTRY_VERIFY_WITH_TIMEOUT(!(before = siteButtonShot()).isNull()
                                 && before.pixel(160, 80) != before.pixel(0, 0),
                             10000);

    // Ctrl+F3, the password, the settings window.
    keysTo(main, { "ctrl+F3" });
    QString gate;
    QTRY_VERIFY_WITH_TIMEOUT(!(gate = windowOf(pid, "Доступ к настройкам")).isEmpty(), 10000);
    keysTo(gate, { "ctrl+a" });
    typeTo(gate, "5730");
    // OK is at 176, 19 in the gate, 75 x 25.
    clickAt(gate, QPoint(210, 30));
    QString settings;
    QTRY_VERIFY_WITH_TIMEOUT(!(settings = windowOf(pid, "Настройки")).isEmpty(), 10000);

    // The site button's caption is the first field; the slide interval the 19th in the tab
    // order. Tab from the first field to reach it.
    keysTo(settings, { "ctrl+a" });
    typeTo(settings, "School 42");
    QStringList tabs;
    // Edit49 is the 19th stop in the order that windowAndTabs checks, which makes 18 steps from
    // the first.
    for (int i = 0; i < 18; ++i)
        tabs << "Tab";
    keysTo(settings, tabs);
    keysTo(settings, { "ctrl+a" });
    typeTo(settings, "12");
    // Save with Alt-free keys: Tab to "Сохранить" and press space.
    QStringList toSave;
    // Save is the 28th stop, 9 after Edit49.
    for (int i = 0; i < 9; ++i)
        toSave << "Tab";
    keysTo(settings, toSave);
    keysTo(settings, { "space" });
    // The main screen shows the new caption at once: its site button looks different. Save
    // works off the screen's thread and takes no keys until then.
    QTRY_VERIFY_WITH_TIMEOUT(siteButtonShot() != before, 5000);
    // Close is the stop after Save. Reaching it by keys needs the wait above, since keys sent
    // while Save is working would be lost.
    keysTo(settings, { "Tab", "space" });
    QTRY_VERIFY_WITH_TIMEOUT(windowOf(pid, "Настройки").isEmpty(), 10000);

    // Exit with the password; the file keeps the values.
    keysTo(main, { "alt+F4" });
    QString dialog;
    QTRY_VERIFY_WITH_TIMEOUT(!(dialog = windowOf(pid, "Пароль")).isEmpty(), 10000);
    typeTo(dialog, "5730");
    keysTo(dialog, { "Return" });
    // The settings are read only after the process has ended, so no write can still be under way.
    QVERIFY(kiosk.waitForFinished(10000));
    QCOMPARE(kiosk.exitCode(), 0);
    QCOMPARE(IniStore(path("vitrina.ini")).readString("Name", "ButtonSite", ""), "School 42");
    QCOMPARE(IniStore(path("vitrina.ini")).readString("time", "image", ""), "12");
}

// Supplies the main function. Because the Q_OBJECT class is declared in a .cpp file, the moc
// output has to be included here for its slots to be found.
TABLO_BROWSER_TEST_MAIN(SettingsTest)

#include "tst_settings.moc"
