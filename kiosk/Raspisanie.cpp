/*
 * Runs the full-screen class schedule: section buttons lead to group buttons, and a group button
 * opens that group's document with buttons to step between groups. FormShow requests the schedule
 * file and the main settings file separately; showSections and showBells build their parts as each
 * answer arrives, in either order. FormClose deletes what they built and raises m_showing, so late
 * answers are ignored. Sections, groups and documents are layers of one window, shown and hidden
 * rather than rebuilt, and numbers kept in a widget property tie buttons to panels. Clock and
 * countdown timers run for the window's whole life, the idle timer only during a showing.
 */
#include "Raspisanie.h"

#include "common/inistore.h"
#include "components/documentview.h"
#include "components/textfit.h"
#include "model/clock.h"
#include "model/filereader.h"
#include "model/idle.h"
#include "model/runtimesettings.h"
#include "model/schedule.h"
#include "model/schedulescreen.h"
#include "model/startupsettings.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace {

const char *const TagProperty = "tag";
// Room between touch buttons, so that each reads as a button of its own; four a row and five
// rows still fit.
constexpr int ButtonSpacing = 6;

// A null object or one without the property gives 0, which MyButtonClick rejects, as its group
// numbers start at 1.
int tagOf(const QObject *object)
{
    return object ? object->property(TagProperty).toInt() : 0;
}

QFont pixelFont(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

QLabel *panel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TMyRaspisanie::TMyRaspisanie(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MyRaspisanie"));
    setWindowTitle(QStringLiteral("Расписание занятий"));

    Panel1 = panel("Panel1", this);
    Panel1->setFont(pixelFont(QStringLiteral("Times New Roman"), 60));
    Panel2 = panel("Panel2", this);
    Panel2->setFont(pixelFont(QStringLiteral("Times New Roman"), 75));

    FlowPanel2 = new FlowPanel(this, FlowPanel::Bevel::None, 0, 0);
    FlowPanel2->setObjectName(QStringLiteral("FlowPanel2"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);

    FlowPanel1 = new FlowPanel(this, FlowPanel::Bevel::Raised, 10, ButtonSpacing);
    FlowPanel1->setObjectName(QStringLiteral("FlowPanel1"));

    // Over the section buttons' place while the schedule file is on its way (a slow share).
    LoadingLabel = new QLabel(QStringLiteral("Загрузка расписания…"), this);
    LoadingLabel->setObjectName(QStringLiteral("LoadingLabel"));
    LoadingLabel->setAlignment(Qt::AlignCenter);
    // Touches pass through the label to whatever lies beneath it.
    LoadingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    LoadingLabel->hide();

    Panel4 = panel("Panel4", this);
    Panel4->setAutoFillBackground(true);
    Panel4->hide();
    // Both step buttons are children of Panel4, so they appear and disappear with it.
    Button27 = new CaptionButton(QString(), Panel4, CaptionButton::Arrow::Back);
    Button27->setObjectName(QStringLiteral("Button27"));
    Button28 = new CaptionButton(QString(), Panel4, CaptionButton::Arrow::Forward);
    Button28->setObjectName(QStringLiteral("Button28"));

    // In this order, so that "Назад" and "ЗАКРЫТЬ" lie over "Главное меню".
    SpeedButton1 = new CaptionButton(QStringLiteral("Главное меню"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new CaptionButton(QStringLiteral("Назад"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    Button26 = new CaptionButton(QStringLiteral("ЗАКРЫТЬ"), this);
    Button26->setObjectName(QStringLiteral("Button26"));

    connect(SpeedButton1, &QPushButton::clicked, this, &TMyRaspisanie::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TMyRaspisanie::SpeedButton2Click);
    connect(Button26, &QPushButton::clicked, this, &TMyRaspisanie::Button26Click);
    connect(Button27, &QPushButton::clicked, this, &TMyRaspisanie::Button27Click);
    connect(Button28, &QPushButton::clicked, this, &TMyRaspisanie::Button28Click);

    // Makes a one-second timer without starting it: FormCreate starts Timer1 and Timer2, FormShow
    // starts Timer3.
    auto timer = [this](const char *name, void (TMyRaspisanie::*handler)()) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(1000);
        connect(t, &QTimer::timeout, this, handler);
        return t;
    };
    Timer1 = timer("Timer1", &TMyRaspisanie::Timer1Timer);
    Timer2 = timer("Timer2", &TMyRaspisanie::Timer2Timer);
    Timer3 = timer("Timer3", &TMyRaspisanie::Timer3Timer);

    // Gives both lists one empty place per possible group, so they have their full length before
    // any group has been opened.
    for (int i = 0; i < Schedule::MaxGroups; ++i) {
        GroupNameList.append(QString());
        GroupDocumentList.append(QString());
    }

    FormCreate();
}

TMyRaspisanie::~TMyRaspisanie()
{
    // The browser goes before the window's other children.
    delete Chromium1;
}

// Runs once, from the constructor, after the controls exist. The two timers started here are not
// stopped by FormClose, so date, time and countdown are already current when the window opens
// again.
void TMyRaspisanie::FormCreate()
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1280, 1024));
    Button26->hide();
    SpeedButton2->hide();
    applyLayout();
    Timer1->start();
    Timer2->start();
}

void TMyRaspisanie::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Another screen, or the same one at another resolution.
    if (event->oldSize().isValid() && event->oldSize() != event->size())
        applyLayout();
}

// Places the fixed controls, then, during a showing, resizes what was built from the files. It can
// run at any stage, so whatever may not exist yet is checked or lies in a list that may be empty.
void TMyRaspisanie::applyLayout()
{
    const ScheduleLayout l = ScheduleLayout::compute(width(), height());
    Panel1->setGeometry(l.Panel1);
    Panel2->setGeometry(l.Panel2);
    Label1->setGeometry(l.Label1);
    SpeedButton1->setGeometry(l.SpeedButton1);
    FlowPanel2->setGeometry(l.FlowPanel2);
    // All three buttons share one place; which of them is seen depends on visibility and stacking
    // order.
    Button26->setGeometry(l.SpeedButton1);
    SpeedButton2->setGeometry(l.SpeedButton1);
    FlowPanel1->setGeometry(l.FlowPanel1);
    LoadingLabel->setGeometry(l.FlowPanel1);
    Panel4->setGeometry(l.Panel4);
    Button27->setGeometry(l.Button27);
    Button28->setGeometry(l.Button28);
    // The group's name lies between the previous and next buttons, never behind them.
    const int side = l.Button27.x() + l.Button27.width() + 4;
    Panel4->setContentsMargins(side, 0, side, 0);
    applyFonts();

    // Outside a showing there are no section buttons, group panels or bell lines to resize.
    if (!m_built)
        return;
    for (QPushButton *button : std::as_const(m_sectionButtons))
        button->setFixedSize(l.SectionButton);
    // Hidden group panels are resized too, since MyGroupClick only shows them and does no layout.
    for (FlowPanel *groups : std::as_const(m_groupPanels)) {
        groups->setGeometry(l.FlowPanel1);
        for (QPushButton *button : groups->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
            button->setFixedSize(l.SectionButton);
        groups->relayout();
    }
    FlowPanel1->relayout();
    // The bell lines are kept nowhere but in the labels, so their texts are collected before the
    // panels are deleted and then used to build new ones for the new size.
    QStringList lines;
    for (QFrame *pair : std::as_const(m_pairPanels))
        lines.append(pair->findChild<QLabel *>()->text());
    qDeleteAll(m_pairPanels);
    m_pairPanels.clear();
    buildBellList(lines);
    if (Chromium1)
        Chromium1->setGeometry(l.Chromium1);
}

void TMyRaspisanie::setBellsShown(bool shown)
{
    FlowPanel2->setVisible(shown);
    Label1->setVisible(shown);
}

// Builds the font from the settings at each call, so a changed setting counts at the next use.
// With a size of 12, buttonFont(8) gives 20 points; the lower bound of 1 is there because QFont
// rejects sizes of zero or less.
QFont TMyRaspisanie::buttonFont(int extraPoints) const
{
    const RuntimeSettings &s = runtimeSettings();
    const FontStyleSet styles = fontStylesFromText(s.ButtonFontStyles);
    QFont font(s.ButtonFontName);
    font.setPointSize(qMax(1, s.ButtonFontSize + extraPoints));
    font.setBold(styles.bold);
    font.setItalic(styles.italic);
    font.setUnderline(styles.underline);
    font.setStrikeOut(styles.strikeOut);
    return font;
}

// Fitting comes last, because setFont on Label1 and Panel4 has just replaced the size fitted
// earlier.
void TMyRaspisanie::applyFonts()
{
    const QFont font = buttonFont();
    for (QWidget *w : std::initializer_list<QWidget *> { Button26, Button27, Button28, SpeedButton1,
                                                         SpeedButton2, Label1, LoadingLabel })
        w->setFont(font);
    Panel4->setFont(buttonFont(8));
    fitPanels();
}

// Each fit is given the full design font rather than the label's current one, so a caption shrunk
// for a long text is not held to that size once the text is shorter.
void TMyRaspisanie::fitPanels()
{
    // Large fonts and small screens: every caption still shows whole.
    TextFit::fitLabel(Panel1, pixelFont(QStringLiteral("Times New Roman"), 60));
    TextFit::fitLabel(Panel2, pixelFont(QStringLiteral("Times New Roman"), 75));
    TextFit::fitLabel(Label1, buttonFont());
    TextFit::fitLabel(Panel4, buttonFont(8));
}

void TMyRaspisanie::setVisible(bool visible)
{
    // No window manager places a kiosk window: it covers the screen before it shows.
    if (visible && !isVisible()) {
        if (QScreen *s = screen())
            setGeometry(s->geometry());
    }
    QDialog::setVisible(visible);
}

void TMyRaspisanie::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !m_built)
        FormShow();
}

// A hide that comes from the window system leaves the built widgets in place; only the program's
// own hide ends the showing.
void TMyRaspisanie::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous() && m_built)
        FormClose();
}

void TMyRaspisanie::FormShow()
{
    m_built = true;
    // Both callbacks keep this number and compare it with m_showing on arrival. If the first
    // showing is closed, the count goes from 1 to 2, and an answer carrying 1 is dropped.
    const quint64 showing = ++m_showing;
    const RuntimeSettings &s = runtimeSettings();

    // Fonts first: the settings may have changed since the last showing.
    applyFonts();
    Button26->hide();
    SpeedButton2->hide();
    Timer3->start();

    // Both files are read off the screen's thread and shown when they arrive; meanwhile the
    // clock runs, the countdown keeps the bells it had and touches are taken. A file that
    // does not answer within the reader's bound shows as an unreadable one: no named
    // sections, the default bells.
    LoadingLabel->setGeometry(FlowPanel1->geometry());
    LoadingLabel->show();
    LoadingLabel->raise();
    requestIni(Schedule::filePath(s), this, [this, showing](auto file) {
        if (showing == m_showing)
            showSections(std::move(file));
    });
    requestIni(s.SettingsFilePath, this, [this, showing](auto file) {
        if (showing == m_showing)
            showBells(std::move(file));
    });

    // Fresh texts at once rather than a second late.
    Timer1Timer();
    Timer2Timer();
}

namespace {

// Turns a null answer into a real snapshot object, so the callers can dereference the result
// without a check.
std::shared_ptr<const IniSnapshot> orUnreadable(std::shared_ptr<const IniSnapshot> file)
{
    return file ? std::move(file) : std::make_shared<const IniSnapshot>(QString());
}

} // namespace

// Creates one button and one hidden group panel for each section, both tagged with the section's
// number. It appends to the lists without clearing them, so it may run only once per showing;
// FormClose empties them.
void TMyRaspisanie::showSections(std::shared_ptr<const IniSnapshot> file)
{
    // The schedule file's sections, one button each.
    m_scheduleFile = orUnreadable(std::move(file));
    LoadingLabel->hide();
    const QList<ScheduleSection> sections = Schedule::readSections(*m_scheduleFile);
    const ScheduleLayout l = ScheduleLayout::compute(width(), height());
    const QFont font = buttonFont();
    for (const ScheduleSection &section : sections) {
        auto *button = new CaptionButton(section.name, FlowPanel1);
        button->setObjectName(QStringLiteral("NewPage%1").arg(section.number));
        button->setProperty(TagProperty, section.number);
        button->setFixedSize(l.SectionButton);
        button->setFont(font);
        // The lambda passes the button on because the handler reads the section number from it;
        // the connection ends when the button is deleted.
        connect(button, &QPushButton::clicked, this, [this, button] { MyGroupClick(button); });
        // A child added to a parent that is already visible stays hidden until shown explicitly.
        // The group buttons need no such call, as they appear with their panel.
        button->show();
        m_sectionButtons.append(button);

        auto *groups = new FlowPanel(this, FlowPanel::Bevel::Raised, 10, ButtonSpacing);
        groups->setProperty(TagProperty, section.number);
        // The panel covers exactly the area of FlowPanel1, which stays visible underneath; the
        // filled background keeps the section buttons from showing through.
        groups->setAutoFillBackground(true);
        groups->setGeometry(l.FlowPanel1);
        groups->hide();
        m_groupPanels.append(groups);
        for (const ScheduleGroup &group : section.groups) {
            auto *groupButton = new CaptionButton(group.name, groups);
            groupButton->setObjectName(QStringLiteral("MyButton%1").arg(group.number));
            groupButton->setProperty(TagProperty, group.number);
            groupButton->setFixedSize(l.SectionButton);
            groupButton->setFont(font);
            connect(groupButton, &QPushButton::clicked, this,
                    [this, groupButton] { MyButtonClick(groupButton); });
        }
        groups->relayout();
    }
    // The new buttons get their places only now, after all of them have been added.
    FlowPanel1->relayout();
}

void TMyRaspisanie::showBells(std::shared_ptr<const IniSnapshot> file)
{
    // The bell pairs from the main settings file, one line each.
    m_mainFile = orUnreadable(std::move(file));
    const ScheduleScreen::BellTable table =
        ScheduleScreen::bellTable(Schedule::readBellPairs(*m_mainFile));
    ListBox1 = table.starts;
    ListBox2 = table.ends;
    ListBox3 = table.breaks;
    buildBellList(table.lines);
    // Brings the countdown up to date with the new times at once instead of at the next tick.
    Timer2Timer();
}

// Gives all bell lines one common panel size, chosen so that the longest line can be read, and
// appends the panels to m_pairPanels. The list must be empty beforehand, or old and new lines
// would stand together: applyLayout clears it first, and showBells finds it cleared by FormClose.
void TMyRaspisanie::buildBellList(const QStringList &lines)
{
    const RuntimeSettings &s = runtimeSettings();
    const ScheduleLayout l = ScheduleLayout::compute(width(), height());
    QFont pairFont(s.ButtonFontName);
    pairFont.setPointSize(14);
    const QSize area = FlowPanel2->contentsRect().size();
    const int count = int(lines.size());
    QString longest;
    for (const QString &line : lines) {
        // Compares drawn width, not character count, since letters differ in width; of equally
        // wide lines the first is kept.
        if (QFontMetrics(pairFont).horizontalAdvance(line)
            > QFontMetrics(pairFont).horizontalAdvance(longest))
            longest = line;
    }

    // The callback tells pairPanelSize how large the longest line could be drawn in a panel of a
    // proposed size. The 6 x 4 taken off are the label's margins in a panel that differs from the
    // design size.
    const QSize panelSize =
        ScheduleScreen::pairPanelSize(count, area, l.PairPanel, [&](const QSize &size) {
            return QFontInfo(
                       TextFit::fitted(longest, pairFont, size - QSize(6, 4), TextFit::Wrap::No))
                .pixelSize();
        });
    // At the design size the label has 3 px on every side, otherwise only 2 px above and below: a
    // panel 40 high leaves 34 px for the text in the first case and 36 in the second.
    const bool designed = panelSize == l.PairPanel;
    for (const QString &line : lines) {
        auto *pairPanel = new QFrame(FlowPanel2);
        pairPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        pairPanel->setFixedSize(panelSize);
        auto *text = new QLabel(line, pairPanel);
        if (designed) {
            text->move(3, 3);
            text->resize(panelSize.width() - 6, panelSize.height() - 6);
        } else {
            text->setGeometry(3, 2, panelSize.width() - 6, panelSize.height() - 4);
        }
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        TextFit::fitLabel(text, pairFont);
        pairPanel->show();
        m_pairPanels.append(pairPanel);
    }
    FlowPanel2->relayout();
}

void TMyRaspisanie::FormClose()
{
    m_built = false;
    // From here on, answers to this showing's requests no longer match and cannot build widgets in
    // a closed window.
    ++m_showing;
    LoadingLabel->hide();
    m_scheduleFile.reset();
    m_mainFile.reset();
    Timer3->stop();
    delete Chromium1;
    qDeleteAll(m_sectionButtons);
    m_sectionButtons.clear();
    qDeleteAll(m_groupPanels);
    m_groupPanels.clear();
    qDeleteAll(m_pairPanels);
    m_pairPanels.clear();
    Button26->hide();
    Panel4->hide();
    // Undoes what MyButtonClick hid, so that a window closed from an open document does not start
    // its next showing without these controls. SpeedButton2 is hidden again by FormShow.
    for (QWidget *w : std::initializer_list<QWidget *> { Panel1, Panel2, FlowPanel1, SpeedButton1,
                                                         SpeedButton2 })
        w->show();
}

// The document is tested first because the group panel stays visible beneath it. Visibility is
// asked relative to this window, so the answer does not depend on whether the window itself is on
// screen.
TMyRaspisanie::ScreenState TMyRaspisanie::screenState() const
{
    if (Chromium1)
        return ScreenState::Document;
    for (const FlowPanel *panel : m_groupPanels) {
        if (panel->isVisibleTo(this))
            return ScreenState::Groups;
    }
    return ScreenState::Sections;
}

TMyRaspisanie::FlowPanel *TMyRaspisanie::groupPanel(int section) const
{
    for (FlowPanel *panel : m_groupPanels) {
        if (tagOf(panel) == section)
            return panel;
    }
    return nullptr;
}

void TMyRaspisanie::SpeedButton1Click()
{
    // Hides the dialog, which leads through hideEvent to FormClose.
    reject();
}

// Lays the section's group panel over the section buttons and puts the back button over the main
// menu button. CurrentSection is stored in eight bits, so section numbers have to stay below 256.
void TMyRaspisanie::MyGroupClick(QPushButton *sender)
{
    const int section = tagOf(sender);
    if (FlowPanel *panel = groupPanel(section))
        panel->show();
    CurrentSection = quint8(section);
    SpeedButton2->show();
}

// Hiding the panel is enough to go back, since the section buttons beneath it were never hidden.
void TMyRaspisanie::SpeedButton2Click()
{
    if (FlowPanel *panel = groupPanel(CurrentSection))
        panel->hide();
    SpeedButton2->hide();
}

void TMyRaspisanie::MyButtonClick(QPushButton *sender)
{
    // The snapshot is gone once the window has closed, and without it there is nothing to read.
    if (!m_scheduleFile)
        return;
    const int k = tagOf(sender);
    // The number is used as a one-based index below: group 1 takes entry 0 of GroupDocumentList.
    if (k < 1 || k > Schedule::MaxGroups)
        return;

    // Names and documents of the whole section, for the previous and next buttons.
    ScheduleScreen::GroupCycle cycle =
        ScheduleScreen::readGroupCycle(*m_scheduleFile, CurrentSection, k);
    GroupCount = cycle.count;
    GroupNameList = std::move(cycle.names);
    GroupDocumentList = std::move(cycle.documents);

    // A fresh document view for the group.
    delete Chromium1;
    Chromium1 = new DocumentView(this);
    Chromium1->setObjectName(QStringLiteral("Chromium1"));
    Chromium1->setGeometry(ScheduleLayout::compute(width(), height()).Chromium1);
    Chromium1->setBackgroundColor(Qt::black);
    Chromium1->show();
    Chromium1->raise();
    Chromium1->load(GroupDocumentList[k - 1]);

    // The document takes the screen; the section controls go.
    for (QWidget *w : std::initializer_list<QWidget *> {
             FlowPanel1, FlowPanel2, Label1, SpeedButton2, SpeedButton1, Panel1, Panel2 })
        w->hide();
    Panel4->show();
    Panel4->raise();
    // Sets CurrentGroup, from which the step buttons count, and needs the names and GroupCount
    // stored above.
    showGroup(k);
    Button26->show();
    // Panel4 has just been raised, so the close button must be raised after it to stay on top.
    Button26->raise();
}

// Updates the current group, the title and the step buttons' captions, but loads nothing; the
// caller loads the document. A group number outside the name list gives an empty caption rather
// than an access past its end.
void TMyRaspisanie::showGroup(int group)
{
    CurrentGroup = group;
    auto name = [this](int g) {
        return g >= 1 && g <= GroupNameList.size() ? GroupNameList[g - 1] : QString();
    };
    Panel4->setText(name(group));
    TextFit::fitLabel(Panel4, buttonFont(8));
    // Without a cycle of groups there is nothing to step to.
    const bool cycle = GroupCount > 0;
    Button27->setVisible(cycle);
    Button28->setVisible(cycle);
    Button27->setText(cycle ? name(Schedule::previousGroup(group, GroupCount)) : QString());
    Button28->setText(cycle ? name(Schedule::nextGroup(group, GroupCount)) : QString());
}

void TMyRaspisanie::Button27Click()
{
    if (!Chromium1 || GroupCount <= 0)
        return;
    // Changes CurrentGroup first, and the load then uses the new value: stepping back from group 4
    // to 3 loads entry 2. The document view is reused, not created anew as in MyButtonClick.
    showGroup(Schedule::previousGroup(CurrentGroup, GroupCount));
    Chromium1->load(GroupDocumentList[CurrentGroup - 1]);
}

void TMyRaspisanie::Button28Click()
{
    if (!Chromium1 || GroupCount <= 0)
        return;
    showGroup(Schedule::nextGroup(CurrentGroup, GroupCount));
    Chromium1->load(GroupDocumentList[CurrentGroup - 1]);
}

// Returns to the group buttons, not to the sections: the group panel was left visible under the
// document, so removing the view uncovers it, and the back button is shown for the next step. The
// bells return only if the settings enable them.
void TMyRaspisanie::Button26Click()
{
    Button26->hide();
    delete Chromium1;
    Panel4->hide();
    for (QWidget *w : std::initializer_list<QWidget *> { Panel1, Panel2, FlowPanel1, SpeedButton1,
                                                         SpeedButton2 })
        w->show();
    const bool view = runtimeSettings().ScheduleViewEnabled;
    FlowPanel2->setVisible(view);
    Label1->setVisible(view);
}

void TMyRaspisanie::Timer1Timer()
{
    // Date and time come from a single reading, so they cannot disagree around midnight.
    const QDateTime now = Clock::now();
    Panel1->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
    Panel2->setText(now.toString(QStringLiteral("hh:mm:ss")));
    TextFit::fitLabel(Panel1, pixelFont(QStringLiteral("Times New Roman"), 60));
    TextFit::fitLabel(Panel2, pixelFont(QStringLiteral("Times New Roman"), 75));
}

// When there is no text to show, the label keeps its previous one. The time lists outlive
// FormClose, so the countdown goes on between showings with the bells last read.
void TMyRaspisanie::Timer2Timer()
{
    if (const std::optional<QString> text =
            ComposeCountdownText(Clock::now(), ListBox1, ListBox2)) {
        Label1->setText(*text);
        TextFit::fitLabel(Label1, buttonFont());
    }
}

void TMyRaspisanie::Timer3Timer()
{
    // A negative setting counts as 0, as converting it to unsigned would give a limit that is
    // practically never reached; with 0 the window closes at the first tick.
    if (IdleSeconds() >= quint32(qMax(0, runtimeSettings().IdleTimeout)))
        SpeedButton1Click();
}
