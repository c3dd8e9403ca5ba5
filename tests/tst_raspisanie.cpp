/*
 * Drives the timetable window through its Sections, Groups and Document states and checks what is
 * built, shown, hidden and destroyed on the way. A test first writes the timetable and bell files
 * into a temporary directory, then shows the window and waits until it has stopped loading,
 * because the files are read at the showing and a later write would go unnoticed until the next
 * one. From there it clicks buttons or calls the timer handlers directly. Time of day and idle
 * time come from two fields of the test object, so a test moves either by assigning to it.
 */
#include "Raspisanie.h"
#include "components/browserview.h"
#include "components/dialogs.h"
#include "components/documentview.h"
#include "components/pdfview.h"
#include "model/clock.h"
#include "model/filereader.h"
#include "model/idle.h"
#include "model/runtimesettings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScroller>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

using namespace TestSupport;

namespace {

// One section of a generated timetable file. Its position in the list plus one becomes the number
// of its ini section, and the groups are numbered from 1 in the same way.
struct Section
{
    QString name;
    QStringList groups;
};

QStringList texts(const QList<QPushButton *> &buttons)
{
    QStringList list;
    for (const QPushButton *b : buttons)
        list.append(b->text());
    return list;
}

// Buttons of a group panel in the order they were built.
QList<QPushButton *> buttonsOf(const QWidget *panel)
{
    // Direct children only, so a button nested deeper inside the panel would not be counted as one
    // of its group buttons.
    return panel->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
}

// Bell times of count pairs, from 8:00, each 40 minutes with a 5-minute break.
QByteArray bells(int count)
{
    QByteArray text = "[Raspisanie]\r\nCount=" + QByteArray::number(count) + "\r\n";
    QByteArray starts = "[RaspisanieStart]\r\n";
    QByteArray stops = "[RaspisanieStop]\r\n";
    for (int i = 0; i < count; ++i) {
        // The step is 45 minutes: pair 10 has i = 9, starts 405 minutes after 8:00, at 14:45, and
        // ends at 15:25. QTime wraps at midnight, so 21 pairs (23:00 to 23:40) is the largest
        // count whose times stay within one day.
        const QTime start = QTime(8, 0).addSecs(i * 45 * 60);
        starts += QByteArray::number(i + 1) + "=" + start.toString("H:mm:ss").toLatin1() + "\r\n";
        stops += QByteArray::number(i + 1) + "="
            + start.addSecs(40 * 60).toString("H:mm:ss").toLatin1() + "\r\n";
    }
    return text + starts + stops;
}

// Every caption on the screen that shows more than its place holds: a label's text wider or
// taller than its contents, a button's caption beyond its caption area, a label or a pair of
// the bell list beyond the edge of what holds it.
QStringList cutTexts(TMyRaspisanie &v)
{
    // Collects every fault instead of stopping at the first, so that one failed run names all the
    // captions that do not fit. An empty list means that everything fits.
    QStringList faults;
    auto describe = [](const QWidget *w, const QString &text, const QRect &need,
                       const QRect &room) {
        return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
            .arg(w->objectName(), text)
            .arg(need.width())
            .arg(need.height())
            .arg(room.width())
            .arg(room.height());
    };
    for (QLabel *label : v.findChildren<QLabel *>()) {
        // Visibility is judged relative to the window, so the texts of panels hidden in the
        // current screen state are skipped. An empty label cannot be cut.
        if (!label->isVisibleTo(&v) || label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        // A wrapping label may grow in height within its width, while any other label is measured
        // as one line. Measuring with the wrong flag would report a wrapped text as too wide, or
        // miss a single line that runs out of its label.
        const int flags =
            int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
        const QFontMetrics metrics(label->font());
        QRect need = metrics.boundingRect(room, flags, label->text());
        // A single line is cut where its letters are, not where its leading is.
        if (need.height() <= metrics.lineSpacing() + 1)
            need.setHeight(metrics.tightBoundingRect(label->text()).height());
        // Width can still overflow with wrapping on: a single word longer than the line has no
        // place to break.
        if (need.width() > room.width() || need.height() > room.height())
            faults.append(describe(label, label->text(), need, room));
        // A text may fit its own label and still be clipped, because a child widget is not drawn
        // outside its parent.
        if (!label->parentWidget()->rect().contains(label->geometry()))
            faults.append(label->text() + " lies beyond its parent's edge");
    }
    for (QPushButton *button : v.findChildren<QPushButton *>()) {
        // Buttons of another class have no caption area to measure and are passed over.
        auto *caption = dynamic_cast<TMyRaspisanie::CaptionButton *>(button);
        if (!caption || !button->isVisibleTo(&v) || button->text().isEmpty())
            continue;
        const QRect room = caption->captionRect();
        const QFontMetrics metrics(caption->captionFont());
        QRect need = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, button->text());
        if (need.height() <= metrics.lineSpacing() + 1)
            need.setHeight(metrics.tightBoundingRect(button->text()).height());
        // The last condition covers a caption area that is itself partly outside the button: the
        // text would fit the area and still be cut.
        if (need.width() > room.width() || need.height() > room.height()
            || !button->rect().contains(room))
            faults.append(describe(button, button->text(), need, room));
    }
    // Unlike the two loops above, this one does not look at visibility, so the pairs are checked
    // in the Document state too, where the bell list is hidden. Each pair panel must hold a label,
    // since the fault text is taken from it without a null check.
    const QRect bells = v.FlowPanel2->contentsRect();
    for (QFrame *pair : v.pairPanels()) {
        if (!bells.contains(pair->geometry()))
            faults.append(pair->findChild<QLabel *>()->text() + " is cut by the bell list's edge");
    }
    return faults;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after every one of
// them and every data row. A slot ending in _data is not a test but fills the rows for the slot of
// the same name.
class RaspisanieTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutAt1280x1024();
    void sectionsStateBuildsButtons();
    void bellListFromTheMainSettingsFile();
    void missingFilesShowDefaults();
    void groupsStateAndBack();
    void documentStateAndClose();
    void pdfDocumentShownNatively();
    void neighboursCycle_data();
    void neighboursCycle();
    void sectionWithoutGroupCounter();
    void groupWithoutDocument_data();
    void groupWithoutDocument();
    void sectionWithoutNameStillOpens();
    void viewSwitchOffKeepsBellListHidden();
    void clockAndCountdown();
    void idleReturn_data();
    void idleReturn();
    void filesAreReadAtEachShowing();
    void answersTakenWhenTheyArrive();
    void repeatedShowingsLeaveNothingBehind();
    void capacities();
    void textFitsAtEverySize_data();
    void textFitsAtEverySize();
    void bellListShowsEveryPair_data();
    void bellListShowsEveryPair();
    void panelsBeyondTwentyScrollByTouch_data();
    void panelsBeyondTwentyScrollByTouch();
    void pdfIsPainted();
    void modalShowingThroughTheSeam();

private:
    // The extra bytes are appended unconverted after the generated sections, so they can open ini
    // sections that the list does not describe. The section counter still counts the list alone,
    // and a test that adds sections has to raise it afterwards.
    void writeSchedule(const QList<Section> &sections, const QByteArray &extra = QByteArray());
    void writeMain(const QByteArray &bytes);
    // The path depends on the group's name alone, so two groups with the same name would share one
    // file.
    QString document(const QString &group) const { return m_dir->filePath(group + ".html"); }
    void showViewer();
    QPushButton *sectionButton(int s) const;
    QPushButton *groupButton(int s, int k) const;
    void click(QPushButton *button);

    // Not reset in cleanup(): the next init() replaces it, which removes the old directory. Being
    // declared before the viewer, it is also destroyed after it, so the files outlast the window
    // that reads them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TMyRaspisanie> m_viewer;
    // The installed clock source returns this field at each call, so an assignment takes effect at
    // the next timer tick or direct call of a handler.
    QDateTime m_now;
    quint32 m_idleMs = 0;
};

// Brings the process-wide settings and sources to a known state before the viewer is constructed,
// so that nothing set by an earlier test reaches the new window.
void RaspisanieTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The settings object is shared by the whole process. Without this reset, an idle timeout or a
    // switched-off bell list from one test would carry over into the next.
    runtimeSettings() = RuntimeSettings();
    runtimeSettings().SettingsFilePath = m_dir->filePath("vitrina.ini");
    runtimeSettings().ButtonFontSize = 18;
    runtimeSettings().ButtonFontStyles = QStringLiteral("[fsBold]");
    // Ten minutes and five seconds past nine: 4 min 55 s before the default first bell at 9:15:00.
    // Several expected texts are derived from this moment.
    m_now = QDateTime(QDate(2026, 12, 14), QTime(9, 10, 5));
    Clock::setSource([this] { return m_now; });
    m_idleMs = 0;
    Idle::setMillisecondsSource([this] { return m_idleMs; });
    m_viewer = std::make_unique<TMyRaspisanie>();
}

void RaspisanieTest::cleanup()
{
    // The viewer goes first, while the sources its timers read are still installed. The lambdas
    // capture this object, so they are taken out afterwards and do not stay behind with a pointer
    // to it.
    m_viewer.reset();
    Clock::setSource({});
    Idle::setMillisecondsSource({});
}

// A failed QVERIFY in here returns from this helper only: the failure is recorded, but the calling
// test goes on with whatever was written.
void RaspisanieTest::writeSchedule(const QList<Section> &sections, const QByteArray &extra)
{
    QString text = QStringLiteral("[ini]\r\nfile=1\r\ncountrazdel=%1\r\n").arg(sections.size());
    for (int s = 0; s < sections.size(); ++s) {
        // The values are put in one after another, so a section name containing a marker such as
        // %1 would swallow the value that follows it. The names used in the tests have none.
        text += QStringLiteral("[%1]\r\nRazdel=%2\r\nCountgroup=%3\r\n")
                    .arg(s + 1)
                    .arg(sections[s].name)
                    .arg(sections[s].groups.size());
        for (int k = 0; k < sections[s].groups.size(); ++k) {
            const QString group = sections[s].groups[k];
            // The first arg() fills both places of %1. The second takes two strings and replaces
            // them in one pass, so a percent sign in the group's name or path is not mistaken for
            // a marker.
            text +=
                QStringLiteral("Group%1=%2\r\nDir%1=%3\r\n").arg(k + 1).arg(group, document(group));
            // Every listed group gets a real page of its own with its name as the content, so
            // opening it leads to an existing file.
            QVERIFY(writeBytes(document(group),
                               "<html><body style='background:#fff'>" + group.toUtf8()
                                   + "</body></html>"));
        }
    }
    QVERIFY(writeBytes(m_dir->filePath("raspisanie.ini"), cp1251(text) + extra));
}

void RaspisanieTest::writeMain(const QByteArray &bytes)
{
    QVERIFY(writeBytes(runtimeSettings().SettingsFilePath, bytes));
}

// As the main screen does before its modal showing; the tests show the window directly.
void RaspisanieTest::showViewer()
{
    // Set before show(), in the order the main screen uses. A test that wants the bell list off
    // therefore has to change the setting before it calls this helper.
    m_viewer->setBellsShown(runtimeSettings().ScheduleViewEnabled);
    m_viewer->show();
    // The files arrive from the reader's thread.
    QTRY_VERIFY(!m_viewer->isLoading());
}

// Returns null when no such button has been built, for instance after closing. The idle test
// relies on the button's deletion, click() on the null being caught.
QPushButton *RaspisanieTest::sectionButton(int s) const
{
    return m_viewer->FlowPanel1->findChild<QPushButton *>(QStringLiteral("NewPage%1").arg(s));
}

// The names MyButton1, MyButton2 and so on start again in every section, so the search has to
// begin at the panel of the right one. A missing panel gives null as well.
QPushButton *RaspisanieTest::groupButton(int s, int k) const
{
    const QWidget *panel = m_viewer->groupPanel(s);
    return panel ? panel->findChild<QPushButton *>(QStringLiteral("MyButton%1").arg(k)) : nullptr;
}

// The event goes straight to the button, so the visibility check stands in for what a visitor
// could touch. It does not tell whether the button is scrolled out of its panel: isVisible()
// remains true there.
void RaspisanieTest::click(QPushButton *button)
{
    QVERIFY(button);
    QVERIFY2(button->isVisible(), qPrintable(button->objectName() + " is not visible"));
    QTest::mouseClick(button, Qt::LeftButton);
}

void RaspisanieTest::layoutAt1280x1024()
{
    // The kiosk's own locale: its short date fits the date panel at the designed size.
    const QLocale previous;
    // The default locale belongs to the whole process. The guard below puts it back even when a
    // failing QCOMPARE leaves the function early.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([previous] { QLocale::setDefault(previous); });
    writeSchedule({ { "A", { "a1" } } });
    showViewer();
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    TMyRaspisanie &v = *m_viewer;
    QCOMPARE(v.geometry(), QRect(0, 0, 1280, 1024));
    // The top row adds up from left to right: 6 + 304 = 310, a gap of 5 to 315, 315 + 734 = 1049,
    // a gap of 5 to 1054, and 1054 + 216 = 1270. That is also the right edge of the large panel, 6
    // + 1264.
    QCOMPARE(v.Panel1->geometry(), QRect(6, 3, 304, 80));
    QCOMPARE(v.Panel2->geometry(), QRect(6, 86, 304, 80));
    QCOMPARE(v.Label1->geometry(), QRect(315, 146, 734, 40));
    QCOMPARE(v.SpeedButton1->geometry(), QRect(1054, 3, 216, 166));
    // Three buttons share the top right corner, so the screen state must decide which of them is
    // seen. Moving one means moving all three.
    QCOMPARE(v.SpeedButton2->geometry(), v.SpeedButton1->geometry());
    QCOMPARE(v.Button26->geometry(), v.SpeedButton1->geometry());
    QCOMPARE(v.FlowPanel2->geometry(), QRect(315, 3, 734, 143));
    QCOMPARE(v.FlowPanel1->geometry(), QRect(6, 196, 1264, 823));
    QCOMPARE(v.Panel4->geometry(), QRect(6, 3, 1039, 166));
    // These two positions are relative to Panel4, with equal margins: 4 on the left, and 724 + 311
    // = 1035 leaves 4 of its 1039 pixels on the right.
    QCOMPARE(v.Button27->geometry(), QRect(4, 4, 311, 158));
    QCOMPARE(v.Button28->geometry(), QRect(724, 4, 311, 158));
    QCOMPARE(v.groupPanel(1)->geometry(), v.FlowPanel1->geometry());

    // The clock panels have their size in pixels, the buttons below in points. QFont returns -1
    // from the getter of the unit that was not used, so the checks cannot be exchanged.
    QCOMPARE(v.Panel1->font().pixelSize(), 60);
    QCOMPARE(v.Panel2->font().pixelSize(), 75);
    for (QWidget *w : std::initializer_list<QWidget *> { v.SpeedButton1, v.SpeedButton2, v.Button26,
                                                         v.Button27, v.Button28, v.Label1 }) {
        QCOMPARE(w->font().pointSize(), 18);
        QVERIFY(w->font().bold());
    }
    QCOMPARE(v.Panel4->font().pointSize(), 26);
    QCOMPARE(v.SpeedButton1->text(), "Главное меню");
    QCOMPARE(v.SpeedButton2->text(), "Назад");
    QCOMPARE(v.Button26->text(), "ЗАКРЫТЬ");
    QVERIFY(v.Timer1->isActive());
    QVERIFY(v.Timer2->isActive());
    QVERIFY(v.Timer3->isActive());
}

void RaspisanieTest::sectionsStateBuildsButtons()
{
    writeSchedule({ { "Колледж информатики", { "ИС-21", "ИС-22" } },
                    { "B", { "b1", "b2", "b3", "b4", "b5" } } });
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    QCOMPARE(v.screenState(), TMyRaspisanie::ScreenState::Sections);

    QCOMPARE(texts(v.sectionButtons()), QStringList({ "Колледж информатики", "B" }));
    for (int s = 1; s <= 2; ++s) {
        QPushButton *button = sectionButton(s);
        QVERIFY(button);
        // The tag property numbers sections and groups from 1, while the lists returned by the
        // viewer are indexed from 0, hence s - 1 further down.
        QCOMPARE(button->property("tag").toInt(), s);
        QCOMPARE(button->size(), QSize(304, 154));
        QCOMPARE(button->font().pointSize(), 18);
        QVERIFY(button->isVisible());
        QCOMPARE(v.groupPanels()[s - 1]->property("tag").toInt(), s);
        // All group panels are built at the showing and wait hidden, so touching a section only
        // has to reveal one.
        QVERIFY(!v.groupPanels()[s - 1]->isVisible());
    }
    QCOMPARE(texts(buttonsOf(v.groupPanel(1))), QStringList({ "ИС-21", "ИС-22" }));
    QCOMPARE(texts(buttonsOf(v.groupPanel(2))), QStringList({ "b1", "b2", "b3", "b4", "b5" }));
    for (int k = 1; k <= 5; ++k) {
        QPushButton *button = groupButton(2, k);
        QVERIFY(button);
        QCOMPARE(button->property("tag").toInt(), k);
        QCOMPARE(button->size(), QSize(304, 154));
    }
    // Four a row inside the bevel and border, 6 px apart, then the next row.
    QCOMPARE(groupButton(2, 1)->pos(), QPoint(11, 11));
    // The step is the button's width plus the gap, 304 + 6 = 310. The fourth starts at 11 + 930 =
    // 941 and ends at 1245 inside the 1264 pixels, a fifth would end at 1555 and so moves down by
    // 154 + 6 = 160.
    QCOMPARE(groupButton(2, 4)->pos(), QPoint(11 + 3 * 310, 11));
    QCOMPARE(groupButton(2, 5)->pos(), QPoint(11, 11 + 160));

    QVERIFY(v.SpeedButton1->isVisible());
    QVERIFY(!v.SpeedButton2->isVisible());
    QVERIFY(!v.Button26->isVisible());
    QVERIFY(!v.Panel4->isVisible());
    // The document view does not exist until a group is opened.
    QVERIFY(!v.Chromium1);
}

void RaspisanieTest::bellListFromTheMainSettingsFile()
{
    writeSchedule({ { "A", { "a1" } } });
    // The second start is written with a leading zero and the others without, to show that the
    // times are displayed as they stand in the file.
    writeMain(
        "[Raspisanie]\r\nCount=3\r\n[RaspisanieStart]\r\n1=9:00:00\r\n2=09:55:00\r\n3=11:00:00\r\n"
        "[RaspisanieStop]\r\n1=9:45:00\r\n2=10:40:00\r\n3=11:45:00\r\n");
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    QCOMPARE(v.ListBox1, QStringList({ "9:00:00", "09:55:00", "11:00:00" }));
    QCOMPARE(v.ListBox2, QStringList({ "9:45:00", "10:40:00", "11:45:00" }));
    // A break runs from the end of one pair to the start of the next: 9:45 to 9:55 gives 10, 10:40
    // to 11:00 gives 20. The last pair has no successor, so its entry is empty and its line
    // announces the end of lessons.
    QCOMPARE(v.ListBox3, QStringList({ "10", "20", "" }));
    QCOMPARE(v.pairPanels().size(), 3);
    QStringList lines;
    for (QFrame *pair : v.pairPanels()) {
        // Two panels need 728 of the bell list's 734 pixels, so the third pair starts a new row.
        QCOMPARE(pair->size(), QSize(364, 30));
        auto *text = pair->findChild<QLabel *>();
        QCOMPARE(text->pos(), QPoint(3, 3));
        QCOMPARE(text->font().pointSize(), 14);
        lines.append(text->text());
    }
    QCOMPARE(lines,
             QStringList({ "1) 9:00:00 - 9:45:00, перерыв 10 минут.",
                           "2) 09:55:00 - 10:40:00, перерыв 20 минут.",
                           "3) 11:00:00 - 11:45:00. Окончание занятий." }));
    // Two a row.
    QCOMPARE(v.pairPanels()[1]->pos(), QPoint(364, 0));
    QCOMPARE(v.pairPanels()[2]->pos(), QPoint(0, 30));
    QVERIFY(v.FlowPanel2->isVisible());
}

// Neither ini file is written here. The viewer still builds one section and one group, both with
// empty captions, and the default bell table of eight pairs.
void RaspisanieTest::missingFilesShowDefaults()
{
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    QCOMPARE(texts(v.sectionButtons()), QStringList({ "" }));
    QCOMPARE(texts(buttonsOf(v.groupPanel(1))), QStringList({ "" }));
    QCOMPARE(v.pairPanels().size(), 8);
    QCOMPARE(v.pairPanels()[0]->findChild<QLabel *>()->text(),
             "1) 9:15:00 - 10:00:00, перерыв 15 минут.");
    QCOMPARE(v.pairPanels()[7]->findChild<QLabel *>()->text(),
             "8) 16:15:00 - 17:00:00. Окончание занятий.");
}

void RaspisanieTest::groupsStateAndBack()
{
    writeSchedule({ { "A", { "a1" } }, { "B", { "b1", "b2" } } });
    showViewer();
    TMyRaspisanie &v = *m_viewer;

    // Section 2 rather than 1, so that a viewer which always opened the first panel would fail.
    click(sectionButton(2));
    QCOMPARE(v.screenState(), TMyRaspisanie::ScreenState::Groups);
    QCOMPARE(int(v.CurrentSection), 2);
    QVERIFY(v.groupPanel(2)->isVisible());
    QVERIFY(!v.groupPanel(1)->isVisible());
    QVERIFY(v.SpeedButton2->isVisible());
    QVERIFY(groupButton(2, 2)->isVisible());
    // The bell list and the countdown stay in the Groups state.
    QVERIFY(v.FlowPanel2->isVisible());
    QVERIFY(v.Label1->isVisible());

    click(v.SpeedButton2);
    QCOMPARE(v.screenState(), TMyRaspisanie::ScreenState::Sections);
    QVERIFY(!v.groupPanel(2)->isVisible());
    QVERIFY(!v.SpeedButton2->isVisible());
    QVERIFY(v.SpeedButton1->isVisible());

    // Opening another section after going back shows that the remembered section number is
    // replaced and not kept from the first visit.
    click(sectionButton(1));
    QCOMPARE(int(v.CurrentSection), 1);
    QVERIFY(v.groupPanel(1)->isVisible());
}

void RaspisanieTest::documentStateAndClose()
{
    writeSchedule({ { "A", { "a1" } }, { "B", { "b1", "b2", "b3" } } });
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    click(sectionButton(2));
    click(groupButton(2, 2));

    QCOMPARE(v.screenState(), TMyRaspisanie::ScreenState::Document);
    QVERIFY(v.Chromium1);
    QCOMPARE(v.Chromium1->objectName(), "Chromium1");
    // The view takes all the space below the top row: 174 + 850 = 1024, the full height of the
    // window.
    QCOMPARE(v.Chromium1->geometry(), QRect(0, 174, 1280, 850));
    QCOMPARE(v.Chromium1->palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(v.Chromium1->isVisible());
    // CurrentGroup counts from 1 but the name and document lists start at 0, so group b3 is found
    // at index 2.
    QCOMPARE(v.CurrentGroup, 2);
    QCOMPARE(v.GroupCount, 3);
    // Only the first GroupCount entries are compared, so the test makes no demand on the length of
    // the list.
    QCOMPARE(v.GroupNameList.mid(0, 3), QStringList({ "b1", "b2", "b3" }));
    QCOMPARE(v.GroupDocumentList[2], document("b3"));
    QVERIFY(v.Panel4->isVisible());
    QCOMPARE(v.Panel4->text(), "b2");
    QCOMPARE(v.Button27->text(), "b1");
    QCOMPARE(v.Button28->text(), "b3");
    QVERIFY(v.Button26->isVisible());
    for (QWidget *w :
         std::initializer_list<QWidget *> { v.FlowPanel1, v.FlowPanel2, v.Label1, v.SpeedButton2,
                                            v.SpeedButton1, v.Panel1, v.Panel2 })
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    // Loading is asynchronous: the header and the neighbour captions change with the click, the
    // address follows later and has to be waited for.
    QTRY_COMPARE_WITH_TIMEOUT(v.Chromium1->url(), QUrl::fromLocalFile(document("b2")), 5000);

    // "ЗАКРЫТЬ": back among the section's groups, the view gone.
    click(v.Button26);
    // Checked right after the click without a wait: the closing itself must remove the view, and
    // no browser may linger as a hidden child.
    QVERIFY(!v.Chromium1);
    QVERIFY(v.findChildren<BrowserView *>().isEmpty());
    QCOMPARE(v.screenState(), TMyRaspisanie::ScreenState::Groups);
    QVERIFY(v.groupPanel(2)->isVisible());
    QVERIFY(!v.Panel4->isVisible());
    QVERIFY(!v.Button26->isVisible());
    for (QWidget *w : std::initializer_list<QWidget *> { v.Panel1, v.Panel2, v.FlowPanel1,
                                                         v.FlowPanel2, v.Label1, v.SpeedButton2 })
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));

    // And on to the sections.
    click(v.SpeedButton2);
    QCOMPARE(v.screenState(), TMyRaspisanie::ScreenState::Sections);
}

// A PDF timetable goes to the native view (by its content: the file here is named .html),
// without starting the browser; stepping to an HTML group brings the browser back.
void RaspisanieTest::pdfDocumentShownNatively()
{
    // Writes both groups as HTML first. The block below then overwrites a2 with a PDF under the
    // same .html name, so the extension would mislead a viewer that went by it.
    writeSchedule({ { "A", { "a1", "a2" } } });
    {
        // The inner braces end the painter and then the writer, which completes the file. It has
        // to be whole on disk before the viewer is shown and reads it.
        QPdfWriter writer(document("a2"));
        // At 72 dots per inch one painter unit is one point, so the rectangle's coordinates can be
        // read as page points.
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.fillRect(QRect(100, 40, 400, 80), Qt::black);
    }
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    click(sectionButton(1));
    click(groupButton(1, 2));

    QVERIFY(v.Chromium1);
    QCOMPARE(v.Chromium1->geometry(), QRect(0, 174, 1280, 850));
    // What the file is, is read off the interface thread: the view comes with the answer.
    QTRY_VERIFY(v.Chromium1->pdfView());
    PdfView *pdf = v.Chromium1->pdfView();
    QVERIFY(v.findChildren<BrowserView *>().isEmpty());
    // Read off the interface thread: there shortly.
    QTRY_COMPARE_WITH_TIMEOUT(pdf->pageCount(), 1, 5000);
    QCOMPARE(pdf->palette().color(QPalette::Window), QColor(Qt::black));
    QTRY_VERIFY_WITH_TIMEOUT(pdf->isPageSharp(0), 5000);
    // The page fills the width of the view, with at most 20 of the 1280 pixels left over for
    // margins or a scroll bar.
    QVERIFY(pdf->pageRect(0).width() >= 1280 - 20);
    QCOMPARE(v.Chromium1->url(), QUrl::fromLocalFile(document("a2")));

    // From a2, the last of two groups, "next" wraps to a1, which is HTML: the native view has to
    // give way to a browser inside the same document view.
    click(v.Button28);
    QCOMPARE(v.Panel4->text(), "a1");
    QTRY_VERIFY(v.Chromium1->browserView());
    QVERIFY(!v.Chromium1->pdfView());
    QTRY_COMPARE_WITH_TIMEOUT(v.Chromium1->url(), QUrl::fromLocalFile(document("a1")), 5000);

    // "Previous" from the first group wraps back to the PDF, so the switch is tested in both
    // directions.
    click(v.Button27);
    QTRY_VERIFY(v.Chromium1->pdfView());
    QVERIFY(v.findChildren<BrowserView *>().isEmpty());

    click(v.Button26);
    QVERIFY(!v.Chromium1);
    QVERIFY(v.findChildren<PdfView *>().isEmpty());
}

void RaspisanieTest::neighboursCycle_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("opened");
    // After opening, then after each press: header, previous caption, next caption.
    QTest::addColumn<QString>("presses"); // "<" previous, ">" next
    // Each of the three lists is one longer than the presses, because its first entry describes
    // the screen before anything is pressed.
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("previous");
    QTest::addColumn<QStringList>("next");

    QTest::newRow("one group: all three the same")
        << QStringList { "g1" } << 1 << "><" << QStringList { "g1", "g1", "g1" }
        << QStringList { "g1", "g1", "g1" } << QStringList { "g1", "g1", "g1" };
    QTest::newRow("two groups: the other both ways")
        << QStringList { "g1", "g2" } << 1 << ">>" << QStringList { "g1", "g2", "g1" }
        << QStringList { "g2", "g1", "g2" } << QStringList { "g2", "g1", "g2" };
    // Opened at g3, the neighbours are g2 and g4. The first press leads to g4, whose next is
    // already g1, and the second wraps to g1, whose previous is g4.
    QTest::newRow("several, next wraps from the last")
        << QStringList { "g1", "g2", "g3", "g4" } << 3 << ">>" << QStringList { "g3", "g4", "g1" }
        << QStringList { "g2", "g3", "g4" } << QStringList { "g4", "g1", "g2" };
    QTest::newRow("several, previous wraps from the first")
        << QStringList { "g1", "g2", "g3", "g4" } << 2 << "<<" << QStringList { "g2", "g1", "g4" }
        << QStringList { "g1", "g4", "g3" } << QStringList { "g3", "g2", "g1" };
}

void RaspisanieTest::neighboursCycle()
{
    QFETCH(QStringList, groups);
    QFETCH(int, opened);
    QFETCH(QString, presses);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, previous);
    QFETCH(QStringList, next);

    // The section under test is the second, with an unrelated first one, so that names taken from
    // the wrong section would show up at once.
    writeSchedule({ { "A", { "other" } }, { "B", groups } });
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    click(sectionButton(2));
    click(groupButton(2, opened));
    // Kept only to compare addresses after the loop. Stepping between groups must reuse this view
    // and not replace it.
    DocumentView *view = v.Chromium1;
    for (int step = 0; step <= presses.size(); ++step) {
        if (step > 0)
            click(presses[step - 1] == '<' ? v.Button27 : v.Button28);
        QCOMPARE(v.Panel4->text(), headers[step]);
        QCOMPARE(v.Button27->text(), previous[step]);
        QCOMPARE(v.Button28->text(), next[step]);
        QCOMPARE(v.GroupNameList[v.CurrentGroup - 1], headers[step]);
    }
    // The same view shows the new group's document.
    QCOMPARE(v.Chromium1.data(), view);
    // The loop does not wait for the pages in between, so the last one asked for must win even
    // when earlier loads were overtaken.
    QTRY_COMPARE_WITH_TIMEOUT(v.Chromium1->url(), QUrl::fromLocalFile(document(headers.last())),
                              5000);
}

void RaspisanieTest::groupWithoutDocument_data()
{
    QTest::addColumn<bool>("stepped"); // reached by "next" from a group with a document
    QTest::newRow("touched in the groups") << false;
    QTest::newRow("stepped to from a shown document") << true;
}

void RaspisanieTest::groupWithoutDocument()
{
    QFETCH(bool, stepped);
    writeSchedule({ { "A", { "g1", "g2" } } });
    const QString file = m_dir->filePath("raspisanie.ini");
    // Leaves the group's Dir2 key with an empty value. The path is searched as UTF-8 bytes in a
    // cp1251 file, which matches as long as the path is plain ASCII.
    QVERIFY(writeBytes(file, readBytes(file).replace(document("g2").toUtf8(), "")));
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    click(sectionButton(1));
    click(groupButton(1, stepped ? 1 : 2));
    if (stepped) {
        // Group g1 has to be really on screen before the step. Otherwise the later check that its
        // document is gone would pass without proving anything.
        QTRY_COMPARE_WITH_TIMEOUT(v.Chromium1->url(), QUrl::fromLocalFile(document("g1")), 5000);
        click(v.Button28);
    }
    QCOMPARE(v.Panel4->text(), "g2");
    QVERIFY(v.Chromium1);
    // Never the other group's document under this group's caption: an empty view that says
    // why.
    QTRY_VERIFY_WITH_TIMEOUT(v.Chromium1->url() != QUrl::fromLocalFile(document("g1")), 5000);
    // This pointer is used again after the next step, so the viewer must hide the notice while the
    // document view lives, not delete it.
    const auto *notice = v.Chromium1->findChild<QLabel *>(QStringLiteral("BrowserNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->geometry(), v.Chromium1->rect());
    QVERIFY(!notice->text().isEmpty());

    // A group with a document shows it again, without the notice.
    click(v.Button28);
    // g2 is the last of two groups, so "next" wraps round to g1.
    QCOMPARE(v.Panel4->text(), "g1");
    QTRY_COMPARE_WITH_TIMEOUT(v.Chromium1->url(), QUrl::fromLocalFile(document("g1")), 5000);
    QVERIFY(!notice->isVisible());
}

void RaspisanieTest::sectionWithoutGroupCounter()
{
    // Section 2 has no "Countgroup": its buttons take the default 1, the opening reads 0.
    writeSchedule({ { "A", { "a1", "a2" } } },
                  QByteArray("[2]\r\nRazdel=B\r\nGroup1=b1\r\nDir1=/nowhere/b1.html\r\n"));
    const QString file = m_dir->filePath("raspisanie.ini");
    // writeSchedule() counted only the listed section. Without the raised counter, the viewer
    // would not build the appended one.
    QVERIFY(writeBytes(file, readBytes(file).replace("countrazdel=1", "countrazdel=2")));
    showViewer();
    TMyRaspisanie &v = *m_viewer;

    // First a group of section 1, so that its names are remembered.
    click(sectionButton(1));
    click(groupButton(1, 2));
    QCOMPARE(v.Panel4->text(), "a2");
    click(v.Button26);
    click(v.SpeedButton2);

    click(sectionButton(2));
    QCOMPARE(texts(buttonsOf(v.groupPanel(2))), QStringList({ "b1" }));
    click(groupButton(2, 1));
    // The counter read at opening is 0 although one button was built. The viewer therefore cannot
    // rely on it to fill in the touched group's name and document.
    QCOMPARE(v.GroupCount, 0);
    // Its own group, not section 1's first group.
    QCOMPARE(v.Panel4->text(), "b1");
    QCOMPARE(v.GroupDocumentList[0], "/nowhere/b1.html");
    QVERIFY(!v.GroupNameList.contains("a2"));
    // No cycle: the neighbour buttons are not offered and do nothing.
    QVERIFY(!v.Button27->isVisible());
    QVERIFY(!v.Button28->isVisible());
    // Called directly because click() refuses hidden buttons. With a count of 0 there is no
    // neighbour to step to, so the handlers must leave the group as it is.
    v.Button27Click();
    v.Button28Click();
    QCOMPARE(v.CurrentGroup, 1);
    QCOMPARE(v.Panel4->text(), "b1");
}

void RaspisanieTest::sectionWithoutNameStillOpens()
{
    writeSchedule({ { "A", { "a1" } } },
                  "[3]\r\nCountgroup=1\r\nGroup1=c1\r\nDir1=/nowhere/c1.html\r\n");
    const QString file = m_dir->filePath("raspisanie.ini");
    QVERIFY(writeBytes(file, readBytes(file).replace("countrazdel=1", "countrazdel=3")));
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    // Section 2 is absent from the file and section 3 has no name, yet both keep their places.
    // Skipping them would shift the numbers, and the third button would no longer open section 3.
    QCOMPARE(texts(v.sectionButtons()), QStringList({ "A", "", "" }));
    click(sectionButton(3));
    QCOMPARE(texts(buttonsOf(v.groupPanel(3))), QStringList({ "c1" }));
    click(groupButton(3, 1));
    QCOMPARE(v.Panel4->text(), "c1");
}

void RaspisanieTest::viewSwitchOffKeepsBellListHidden()
{
    // Has to come before showViewer(), which hands this setting to the window.
    runtimeSettings().ScheduleViewEnabled = false;
    writeSchedule({ { "A", { "a1" } } });
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    QVERIFY(!v.FlowPanel2->isVisible());
    QVERIFY(!v.Label1->isVisible());
    click(sectionButton(1));
    QVERIFY(!v.FlowPanel2->isVisible());
    click(groupButton(1, 1));
    click(v.Button26);
    QVERIFY(!v.FlowPanel2->isVisible());
    QVERIFY(!v.Label1->isVisible());
    // Still computed (the viewer's default bells: the first pair at 9:15:00).
    v.Timer2Timer();
    // From 9:10:05 to 9:15:00 is 4 minutes 55 seconds. The label is updated even while hidden.
    QCOMPARE(v.Label1->text(), "1 занятие начнется через 4 минут 55 секунд.");
}

void RaspisanieTest::clockAndCountdown()
{
    writeSchedule({ { "A", { "a1" } } });
    writeMain("[Raspisanie]\r\nCount=2\r\n[RaspisanieStart]\r\n1=9:00:00\r\n2=10:00:00\r\n"
              "[RaspisanieStop]\r\n1=9:45:00\r\n2=10:45:00\r\n");
    showViewer();
    TMyRaspisanie &v = *m_viewer;

    m_now = QDateTime(QDate(2026, 12, 14), QTime(8, 31, 20));
    // Timer1Timer sets date and time, Timer2Timer the countdown. Direct calls spare the test a
    // wait, and a real tick in between does no harm because it reads the same fixed time.
    v.Timer1Timer();
    v.Timer2Timer();
    QCOMPARE(v.Panel2->text(), "08:31:20");
    QCOMPARE(v.Panel1->text(), QLocale().toString(QDate(2026, 12, 14), QLocale::ShortFormat));
    // 9:00:00 less 8:31:20 is 28 minutes 40 seconds.
    QCOMPARE(v.Label1->text(), "1 занятие начнется через 28 минут 40 секунд.");

    m_now = QDateTime(QDate(2026, 12, 14), QTime(9, 44, 59));
    v.Timer2Timer();
    QCOMPARE(v.Label1->text(), "1 занятие закончится через 0 час 0 минут 1 секунд.");
    // At the exact end no rule holds: the text of the previous second stays.
    m_now = QDateTime(QDate(2026, 12, 14), QTime(9, 45, 0));
    v.Timer2Timer();
    QCOMPARE(v.Label1->text(), "1 занятие закончится через 0 час 0 минут 1 секунд.");
    m_now = QDateTime(QDate(2026, 12, 14), QTime(10, 45, 1));
    v.Timer2Timer();
    QCOMPARE(v.Label1->text(), "На сегодня занятия закончились, встретимся завтра!");
    m_now = QDateTime(QDate(2026, 12, 15), QTime(0, 5, 0));
    // Five past midnight on the next day: the first pair is 8 hours 55 minutes ahead, and the text
    // of the evening is still expected.
    v.Timer1Timer();
    v.Timer2Timer();
    QCOMPARE(v.Label1->text(), "На сегодня занятия закончились, встретимся завтра!");
    QCOMPARE(v.Panel2->text(), "00:05:00");

    // The bell table and both timers outlive the showing.
    v.SpeedButton1Click();
    QVERIFY(!v.isVisible());
    QCOMPARE(v.ListBox1.size(), 2);
    QVERIFY(v.Timer1->isActive());
    QVERIFY(v.Timer2->isActive());
}

void RaspisanieTest::idleReturn_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("from Sections") << int(TMyRaspisanie::ScreenState::Sections);
    QTest::newRow("from Groups") << int(TMyRaspisanie::ScreenState::Groups);
    QTest::newRow("from Document") << int(TMyRaspisanie::ScreenState::Document);
}

void RaspisanieTest::idleReturn()
{
    QFETCH(int, state);
    // Given in seconds, while the idle source counts milliseconds: 30 corresponds to 30000.
    runtimeSettings().IdleTimeout = 30;
    writeSchedule({ { "A", { "a1", "a2" } } });
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    // The comparisons rely on the states being ordered Sections, Groups, Document. Reaching a
    // document needs both clicks, the first to open its section.
    if (state >= int(TMyRaspisanie::ScreenState::Groups))
        click(sectionButton(1));
    if (state >= int(TMyRaspisanie::ScreenState::Document))
        click(groupButton(1, 2));
    QCOMPARE(int(v.screenState()), state);
    // QPointer turns null when its object is deleted, so the checks after the closing can tell
    // deleted widgets from merely hidden ones. In the Sections row the view is null from the
    // start.
    QPointer<DocumentView> view = v.Chromium1;
    QPointer<QPushButton> section = sectionButton(1);
    QPointer<QWidget> groups = v.groupPanel(1);
    QPointer<QFrame> pair = v.pairPanels().first();

    // One millisecond below the limit nothing may happen. At exactly 30000 the window closes, so
    // the limit itself counts as idle.
    m_idleMs = 29999;
    v.Timer3Timer();
    QVERIFY(v.isVisible());
    QCOMPARE(int(v.screenState()), state);

    m_idleMs = 30000;
    v.Timer3Timer();
    QVERIFY(!v.isVisible());
    QVERIFY(!v.Timer3->isActive());
    QVERIFY(!view);
    QVERIFY(!v.Chromium1);
    QVERIFY(!section);
    QVERIFY(!groups);
    QVERIFY(!pair);
    QVERIFY(v.sectionButtons().isEmpty());
    QVERIFY(v.findChildren<BrowserView *>().isEmpty());

    // The next showing starts in Sections.
    m_idleMs = 0;
    // The idle time must be back at 0 by now, or the next tick of Timer3 would close the window
    // again.
    showViewer();
    QCOMPARE(v.screenState(), TMyRaspisanie::ScreenState::Sections);
    QVERIFY(v.Timer3->isActive());
    QCOMPARE(v.sectionButtons().size(), 1);
    QVERIFY(v.SpeedButton1->isVisible());
    QVERIFY(!v.SpeedButton2->isVisible());
    QVERIFY(!v.Button26->isVisible());
    QVERIFY(!v.Panel4->isVisible());
    QVERIFY(v.FlowPanel1->isVisible());
    QVERIFY(v.Panel1->isVisible());
    QVERIFY(v.FlowPanel2->isVisible());
}

void RaspisanieTest::filesAreReadAtEachShowing()
{
    writeSchedule({ { "A", { "a1" } } });
    showViewer();
    QCOMPARE(texts(m_viewer->sectionButtons()), QStringList({ "A" }));
    click(m_viewer->SpeedButton1);
    QVERIFY(!m_viewer->isVisible());

    writeSchedule({ { "X", { "x1" } }, { "Y", { "y1", "y2" } } });
    // Gives a counter but no times, which is enough for one pair panel.
    writeMain("[Raspisanie]\r\nCount=1\r\n");
    showViewer();
    QCOMPARE(texts(m_viewer->sectionButtons()), QStringList({ "X", "Y" }));
    QCOMPARE(m_viewer->groupPanels().size(), 2);
    QCOMPARE(m_viewer->pairPanels().size(), 1);
    // The search covers hidden buttons too, so the old section's button must be gone and not just
    // out of sight.
    QCOMPARE(m_viewer->FlowPanel1->findChildren<QPushButton *>().size(), 2);
}

void RaspisanieTest::answersTakenWhenTheyArrive()
{
    writeSchedule({ { "A", { "a1" } } });
    writeMain("[Raspisanie]\r\nCount=1\r\n[RaspisanieStart]\r\n1=9:00:00\r\n"
              "[RaspisanieStop]\r\n1=9:45:00\r\n");
    // Shown without showViewer(), which would wait for the files and skip the loading state
    // examined here.
    m_viewer->setBellsShown(true);
    m_viewer->show();
    // The showing does not wait for its files: the clock is set, the sections' place says
    // that they are on their way.
    QVERIFY(m_viewer->isLoading());
    QVERIFY(m_viewer->LoadingLabel->isVisible());
    QVERIFY(m_viewer->sectionButtons().isEmpty());
    QCOMPARE(m_viewer->Panel2->text(), "09:10:05");
    QTRY_VERIFY(!m_viewer->isLoading());
    QVERIFY(!m_viewer->LoadingLabel->isVisible());
    QCOMPARE(texts(m_viewer->sectionButtons()), QStringList({ "A" }));
    QCOMPARE(m_viewer->pairPanels().size(), 1);
    // The clock stands at 9:10:05 and the pair ends at 9:45:00, which leaves 34 minutes 55
    // seconds.
    QCOMPARE(m_viewer->Label1->text(), "1 занятие закончится через 0 час 34 минут 55 секунд.");

    // Closed before its answers came: they are dropped, and the next showing builds once.
    m_viewer->SpeedButton1Click();
    writeSchedule({ { "B", { "b1" } } });
    m_viewer->show();
    m_viewer->SpeedButton1Click();
    // First the reader must have finished its work, then the events it posted are delivered. Only
    // after both can an empty window prove that the late answers were dropped and not merely still
    // on their way.
    QTRY_COMPARE(FileReader::instance().busyCount(), 0);
    QCoreApplication::processEvents();
    QVERIFY(m_viewer->sectionButtons().isEmpty());
    QVERIFY(m_viewer->groupPanels().isEmpty());
    QVERIFY(m_viewer->pairPanels().isEmpty());
    showViewer();
    QCOMPARE(texts(m_viewer->sectionButtons()), QStringList({ "B" }));
    QCOMPARE(m_viewer->groupPanels().size(), 1);
}

void RaspisanieTest::repeatedShowingsLeaveNothingBehind()
{
    // A day of visitors: every showing builds its buttons, pair panels and document view
    // anew, and every closing, by the menu button or by idle, takes them away again.
    writeSchedule({ { "A", { "a1", "a2", "a3" } }, { "B", { "b1" } } });
    runtimeSettings().IdleTimeout = 30;
    // Counts all descendants, timers and helper objects included, so a leak shows up even when it
    // is not a widget.
    auto objectCount = [this] { return int(m_viewer->findChildren<QObject *>().size()); };
    // The remainders mix the paths: i = 0 opens a document and leaves by the buttons, 1 stays in
    // the groups and leaves by idle, 3 opens a document and leaves by idle. The pattern repeats
    // after six rounds, so the twelve counted ones run it twice.
    auto round = [this](int i) {
        showViewer();
        click(sectionButton(1 + i % 2));
        if (i % 3 == 0) {
            click(groupButton(1 + i % 2, 1));
            m_viewer->Button28Click();
        }
        if (i % 2 == 0) {
            // The way back leads through the states in order: an open document hides the back
            // button, so it has to be closed first.
            if (m_viewer->Chromium1)
                click(m_viewer->Button26);
            click(m_viewer->SpeedButton2);
            click(m_viewer->SpeedButton1);
        } else {
            m_idleMs = 30000;
            m_viewer->Timer3Timer();
            m_idleMs = 0;
        }
        QVERIFY(!m_viewer->isVisible());
        // Deferred deletions are not carried out by ordinary event processing started from the
        // same level. Asking for them by type clears them before the objects are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The first round is left out of the comparison, so that objects created once at first use do
    // not look like leaks. The count after it is the baseline.
    round(0);
    const int closed = objectCount();
    for (int i = 1; i <= 12; ++i)
        round(i);
    QCOMPARE(objectCount(), closed);
    QVERIFY(!m_viewer->Chromium1);
    QVERIFY(m_viewer->sectionButtons().isEmpty());
    QVERIFY(m_viewer->pairPanels().isEmpty());
}

void RaspisanieTest::capacities()
{
    QList<Section> sections;
    QStringList many;
    for (int k = 1; k <= 45; ++k)
        many.append(QStringLiteral("g%1").arg(k));
    // Forty-five sections and forty-five groups in the first of them, both above the limit of 40.
    // The other sections get one group each to keep the file small.
    for (int s = 1; s <= 45; ++s)
        sections.append({ QStringLiteral("S%1").arg(s), s == 1 ? many : QStringList { "x" } });
    writeSchedule(sections);
    writeMain("[Raspisanie]\r\nCount=25\r\n");
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    QCOMPARE(v.sectionButtons().size(), 40);
    QCOMPARE(v.groupPanels().size(), 40);
    QCOMPARE(buttonsOf(v.groupPanel(1)).size(), 40);
    // The panels stop at 20, but the list behind the countdown keeps all 25 entries.
    QCOMPARE(v.pairPanels().size(), 20);
    // The countdown still follows every pair.
    QCOMPARE(v.ListBox1.size(), 25);
    // Five rows fit the panel; the sixth is cut off by its edge.
    const QRect area = v.FlowPanel1->contentsRect();
    // Row five ends at 11 + 4 * 160 + 154 = 805 of the panel's 823 pixels. Row six would run from
    // 811 to 965.
    QVERIFY(area.contains(sectionButton(20)->geometry()));
    QVERIFY(!area.contains(sectionButton(21)->geometry()));
    QCOMPARE(sectionButton(21)->pos(), sectionButton(1)->pos() + QPoint(0, 5 * 160));

    click(sectionButton(1));
    // Button 40 stands in the tenth row, far below the edge, so its handler is called directly.
    v.MyButtonClick(groupButton(1, 40));
    // The limit also applies to the cycle: after g40 comes g1, not g41, although the file lists 45
    // groups.
    QCOMPARE(v.GroupCount, 40);
    QCOMPARE(v.Panel4->text(), "g40");
    QCOMPARE(v.Button28->text(), "g1");
    click(v.Button28);
    QCOMPARE(v.Panel4->text(), "g1");
}

void RaspisanieTest::textFitsAtEverySize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("styles");
    // Three screen sizes with two fonts each give six rows, the larger font in bold italic being
    // the harder case for width and height.
    for (const QSize screen : { QSize(1024, 768), QSize(1280, 1024), QSize(1920, 1080) }) {
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        QTest::newRow(qPrintable(size + ", 18 pt")) << screen << 18 << "[]";
        QTest::newRow(qPrintable(size + ", 28 pt bold italic"))
            << screen << 28 << "[fsBold,fsItalic]";
    }
}

void RaspisanieTest::textFitsAtEverySize()
{
    QFETCH(QSize, screen);
    QFETCH(int, points);
    QFETCH(QString, styles);
    runtimeSettings().ButtonFontSize = points;
    runtimeSettings().ButtonFontStyles = styles;
    // init() has already built a viewer with its own font settings. A new one is constructed so
    // that the values just set are in place from the start.
    m_viewer = std::make_unique<TMyRaspisanie>();
    const QString longName =
        QStringLiteral("Отделение дополнительного профессионального образования и повышения "
                       "квалификации специалистов");
    writeSchedule({ { longName, { "ИС-21", "Группа информационной безопасности ИБ-31к", "ИС-23" } },
                    { QStringLiteral("Экономический колледж"), { "Э-11" } },
                    { QStringLiteral("Колледж информатики"), { "К-1" } } });
    // The tenth pair runs from 14:45 to 15:25, so at 14:45:01 it has just begun and the countdown
    // carries a two-digit number.
    writeMain(bells(10));
    // A long countdown: two-digit pair number.
    m_now = QDateTime(QDate(2026, 12, 14), QTime(14, 45, 1));
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    // Resized after the showing, so the layout has to adapt with its buttons and bell panels
    // already built.
    v.setGeometry(QRect(QPoint(0, 0), screen));
    QCOMPARE(v.size(), screen);
    // Refreshes the date, the time and the countdown, so that real texts are measured, not those
    // left from before.
    v.Timer1Timer();
    v.Timer2Timer();
    QVERIFY(v.Label1->text().startsWith("10 занятие закончится через"));
    QStringList faults = cutTexts(v);
    QVERIFY2(faults.isEmpty(), qPrintable("Sections: " + faults.join("; ")));

    click(sectionButton(1));
    faults = cutTexts(v);
    QVERIFY2(faults.isEmpty(), qPrintable("Groups: " + faults.join("; ")));

    click(groupButton(1, 2));
    QCOMPARE(v.screenState(), TMyRaspisanie::ScreenState::Document);
    QCOMPARE(v.Panel4->text(), "Группа информационной безопасности ИБ-31к");
    faults = cutTexts(v);
    QVERIFY2(faults.isEmpty(), qPrintable("Document: " + faults.join("; ")));
    // The group's name keeps clear of the previous and next buttons.
    const QRect name = v.Panel4->contentsRect();
    QVERIFY(!name.intersects(v.Button27->geometry()));
    QVERIFY(!name.intersects(v.Button28->geometry()));
}

void RaspisanieTest::bellListShowsEveryPair_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("screen");
    // Eight pairs make four rows of 30 pixels, 120 of the list's 143. Ten would need 150 in that
    // layout, so the larger counts force the viewer to arrange the pairs differently.
    QTest::newRow("8 pairs, two a row as designed") << 8 << QSize(1280, 1024);
    QTest::newRow("10 pairs") << 10 << QSize(1280, 1024);
    QTest::newRow("20 pairs") << 20 << QSize(1280, 1024);
    QTest::newRow("20 pairs at 1024x768") << 20 << QSize(1024, 768);
    QTest::newRow("20 pairs at 1920x1080") << 20 << QSize(1920, 1080);
}

void RaspisanieTest::bellListShowsEveryPair()
{
    QFETCH(int, count);
    QFETCH(QSize, screen);
    writeSchedule({ { "A", { "a1" } } });
    writeMain(bells(count));
    showViewer();
    TMyRaspisanie &v = *m_viewer;
    v.setGeometry(QRect(QPoint(0, 0), screen));
    QCOMPARE(v.pairPanels().size(), count);
    const QRect area = v.FlowPanel2->contentsRect();
    for (int i = 0; i < count; ++i) {
        QFrame *pair = v.pairPanels()[i];
        QVERIFY2(area.contains(pair->geometry()), qPrintable(QStringLiteral("pair %1").arg(i + 1)));
        QVERIFY(pair->findChild<QLabel *>()->text().startsWith(QStringLiteral("%1) ").arg(i + 1)));
    }
    const QStringList faults = cutTexts(v);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    // The designed arrangement is required only where it fits. For more pairs the test asks just
    // that each one is whole, in order and readable.
    if (count <= 8) {
        // As designed: two a row, 30 pixels high.
        QCOMPARE(v.pairPanels()[1]->pos(), QPoint(v.pairPanels()[0]->width(), 0));
        QCOMPARE(v.pairPanels()[0]->height(), 30);
    }
}

void RaspisanieTest::panelsBeyondTwentyScrollByTouch_data()
{
    QTest::addColumn<bool>("groups");
    QTest::newRow("section buttons") << false;
    QTest::newRow("group buttons") << true;
}

void RaspisanieTest::panelsBeyondTwentyScrollByTouch()
{
    QFETCH(bool, groups);
    QList<Section> sections;
    QStringList many;
    for (int k = 1; k <= 40; ++k)
        many.append(QStringLiteral("g%1").arg(k));
    for (int s = 1; s <= 40; ++s)
        sections.append({ QStringLiteral("S%1").arg(s), s == 1 ? many : QStringList { "x" } });
    writeSchedule(sections);
    showViewer();
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    TMyRaspisanie &v = *m_viewer;
    if (groups)
        click(sectionButton(1));
    // Section and group buttons sit in the same kind of panel, so one drag procedure serves both
    // rows.
    TMyRaspisanie::FlowPanel *panel = groups ? v.groupPanel(1) : v.FlowPanel1;
    QPushButton *last = groups ? groupButton(1, 40) : sectionButton(40);
    QVERIFY(last);
    const QRect view = panel->contentsRect();

    // Rows 6 to 10 lie below the edge, and the panel says so.
    QVERIFY(!view.intersects(last->geometry()));
    QVERIFY(panel->moreBelow()->isVisible());
    QVERIFY(view.contains(panel->moreBelow()->geometry()));
    QVERIFY(!panel->moreAbove()->isVisible());

    // A finger drags the buttons up until the last row shows whole.
    for (int drag = 0; drag < 8 && !view.contains(last->geometry()); ++drag) {
        const QPoint from = view.center() + QPoint(0, view.height() / 3);
        QTest::mousePress(panel, Qt::LeftButton, {}, from);
        // Twelve moves of one eighteenth of the height each lead from a third below the centre to
        // a third above it, so the finger stays inside the panel and the movement is gradual
        // enough to count as a drag.
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(panel, from - QPoint(0, step * view.height() / 18));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, from - QPoint(0, 12 * view.height() / 18));
        // The panel may glide on after the release. Until the scroller is inactive, the button
        // positions are still changing and a press could be taken as part of the gesture.
        QTRY_VERIFY_WITH_TIMEOUT(QScroller::scroller(panel)->state() == QScroller::Inactive, 5000);
    }
    QVERIFY2(view.contains(last->geometry()),
             qPrintable(QStringLiteral("offset %1 of %2, state %3")
                            .arg(panel->scrollOffset())
                            .arg(panel->maximumScroll())
                            .arg(int(v.screenState()))));
    // Seeing the last row whole must mean the very end of the scrolling range, where the lower
    // hint disappears and the upper one stays.
    QCOMPARE(panel->scrollOffset(), panel->maximumScroll());
    QVERIFY(!panel->moreBelow()->isVisible());
    QVERIFY(panel->moreAbove()->isVisible());

    // The row that came into view answers a touch.
    click(last);
    if (groups) {
        QCOMPARE(v.screenState(), TMyRaspisanie::ScreenState::Document);
        QCOMPARE(v.Panel4->text(), "g40");
    } else {
        QVERIFY(v.groupPanel(40)->isVisible());
    }
}

void RaspisanieTest::pdfIsPainted()
{
    const QString pdf = QStringLiteral(TABLO_TEST_DATA "/../../demo/schedule/ИС-21.pdf");
    // Fails here with a clear cause when the demonstration file is absent, not later with a page
    // that was never painted.
    QVERIFY(QFile::exists(pdf));
    // Written by hand because writeSchedule() creates an HTML file for each group and points to
    // that, while this test needs the path of an existing PDF.
    QVERIFY(writeBytes(m_dir->filePath("raspisanie.ini"),
                       cp1251(QStringLiteral("[ini]\r\ncountrazdel=1\r\n[1]\r\nRazdel=A\r\n"
                                             "Countgroup=1\r\nGroup1=ИС-21\r\nDir1=%1\r\n")
                                  .arg(QDir::cleanPath(pdf)))));
    showViewer();
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    click(sectionButton(1));
    click(groupButton(1, 1));
    QVERIFY(m_viewer->Chromium1);
    const QColor background(Qt::black);
    // The viewer paints after the load has finished: look until the page differs from the
    // black background over a good part of the view, with the white paper of the document
    // (not only the viewer's grey surround) among it.
    const auto painted = [this, background] {
        if (!m_viewer->Chromium1)
            return false;
        // Takes a fresh picture at every call, since the condition is polled until it holds or the
        // time runs out.
        const QImage picture = m_viewer->Chromium1->grab().toImage();
        int differing = 0;
        int paper = 0;
        int all = 0;
        // Looks at every eighth pixel in both directions. For a view of 1280 by 850 that is 160 *
        // 107 = 17120 samples, quick enough to repeat.
        for (int y = 0; y < picture.height(); y += 8) {
            for (int x = 0; x < picture.width(); x += 8) {
                const QColor c = picture.pixelColor(x, y);
                ++all;
                differing += c != background ? 1 : 0;
                paper += c.red() > 240 && c.green() > 240 && c.blue() > 240 ? 1 : 0;
            }
        }
        // More than a tenth of the samples must differ from the background and more than a tenth
        // must be nearly white: over 1712 of 17120 each. An empty picture never passes, thanks to
        // the first condition.
        return all > 0 && differing * 10 > all && paper * 10 > all;
    };
    QTRY_VERIFY_WITH_TIMEOUT(painted(), 8000);
}

void RaspisanieTest::modalShowingThroughTheSeam()
{
    // As the main screen shows it: modally, through the dialogs seam.
    writeSchedule({ { "A", { "a1", "a2" } } });
    RecordingDialogs dialogs;
    // The seam keeps a pointer to an object on this function's stack, so it has to be withdrawn
    // before the function returns.
    Dialogs::setInstance(&dialogs);
    bool sawDocument = false;
    // Works as the visitor while the window is shown modally. QVERIFY returns without a value and
    // cannot stand in a lambda that returns an int, so the outcome travels through sawDocument and
    // the returned code.
    dialogs.onModal = [&](QDialog *dialog) {
        auto *viewer = qobject_cast<TMyRaspisanie *>(dialog);
        // Accepted is returned when the viewer is missing or did not load in time. The test
        // expects Rejected, so that path ends in a failure.
        if (!viewer || !QTest::qWaitFor([viewer] { return !viewer->isLoading(); }, 5000)
            || !sectionButton(1))
            return int(QDialog::Accepted);
        QTest::mouseClick(sectionButton(1), Qt::LeftButton);
        QTest::mouseClick(groupButton(1, 2), Qt::LeftButton);
        sawDocument = viewer->screenState() == TMyRaspisanie::ScreenState::Document
            && viewer->Chromium1 && viewer->Panel4->text() == "a2";
        return int(QDialog::Rejected);
    };
    const int result = showModal(m_viewer.get());
    // Done before the first check, because a failing QCOMPARE leaves the function at once and
    // would skip it.
    Dialogs::setInstance(nullptr);
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(sawDocument);
    // The end of a modal showing has to clean up like the other ways of closing, here with a
    // document still open.
    QVERIFY(!m_viewer->isVisible());
    QVERIFY(!m_viewer->Chromium1);
    QVERIFY(m_viewer->sectionButtons().isEmpty());
    QVERIFY(m_viewer->groupPanels().isEmpty());
    QVERIFY(m_viewer->pairPanels().isEmpty());
    QVERIFY(!m_viewer->Timer3->isActive());
}

// The test class with its Q_OBJECT macro is defined in a .cpp, so the generated moc code has to be
// included below it for its slots to be found.
TABLO_BROWSER_TEST_MAIN(RaspisanieTest)

#include "tst_raspisanie.moc"
