/*
 * Drives a full-screen month view with a pop-up tile for days that have an entry. Each showing
 * starts in FormShow with no entries and the default look, asks the file reader for the data and
 * takes the answer in readFile's callback; FormClose drops the snapshot and the entries.
 * ShownMonth decides what the grid shows: the month buttons and the today line replace it and
 * refill the texts, while cell colours are worked out in cellFill from m_entries and m_look.
 * Timer1 hides the tile; Timer2 closes an idle window and repeats a read that got no answer.
 */
#include "MyCalendar.h"

#include "BrowserChrom.h"
#include "Unit4.h"
#include "common/inistore.h"
#include "components/daygrid.h"
#include "components/dialogs.h"
#include "components/entrytile.h"
#include "model/clock.h"
#include "model/filereader.h"
#include "model/idle.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "settingsCal.h"
#include "windows.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

using namespace Calendar;

namespace {

constexpr int TileSeconds = 10;

QFont pixelFont(int pixels)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(pixels);
    return font;
}

QColor colour(quint32 value)
{
    return QColor::fromRgba(colourToArgb(value));
}

// The month header keeps its 60 px unless a long month name and year would not fit in
// its box on a narrow screen; then it shrinks to fit rather than being cut.
void setHeaderText(QLabel *label, const QString &text)
{
    // Steps down by 2 from 60 and stops at the first size that fits with 8 px to spare; if none
    // does, the loop ends at 20 and that size is used. The label needs its final width before this
    // runs.
    int pixels = 60;
    QFont font = label->font();
    for (; pixels > 20; pixels -= 2) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= label->width() - 8)
            break;
    }
    font.setPixelSize(pixels);
    label->setFont(font);
    label->setText(text);
}

QPushButton *button(const char *name, int pixels, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(pixelFont(pixels));
    // Without focus or auto-default, a touch leaves the keyboard focus where it was and Enter does
    // not press a button of the dialog.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

QLabel *staticText(const char *name, int pixels, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(pixelFont(pixels));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TFormCalendar::TFormCalendar(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormCalendar"));
    setWindowTitle(QStringLiteral("MyCalendar"));

    SpeedButton2 = button("SpeedButton2", 53, this);
    StaticText1 = staticText("StaticText1", 60, this);
    SpeedButton1 = button("SpeedButton1", 53, this);
    SpeedButton3 = button("SpeedButton3", 40, this);
    SpeedButton3->setText(QStringLiteral("Закрыть"));
    StringGrid1 = new DayGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFont(pixelFont(27));
    StringGrid1->setHeaderColor(QColor(240, 251, 255));
    StringGrid1->setFillProvider([this](int r, int c) { return cellFill(r, c); });
    StaticText2 = staticText("StaticText2", 47, this);
    StaticText2->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so presses on the today line are picked up in eventFilter.
    StaticText2->installEventFilter(this);
    AdvMetroTile1 = new EntryTile(this);
    AdvMetroTile1->setObjectName(QStringLiteral("AdvMetroTile1"));
    AdvMetroTile1->resize(TileWidth, TileHeight);
    AdvMetroTile1->hide();

    connect(SpeedButton1, &QPushButton::clicked, this, &TFormCalendar::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFormCalendar::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFormCalendar::SpeedButton3Click);
    connect(StringGrid1, &DayGrid::cellSelected, this, &TFormCalendar::StringGrid1SelectCell);
    connect(AdvMetroTile1, &EntryTile::clicked, this, &TFormCalendar::AdvMetroTile1Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TileSeconds * 1000);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TFormCalendar::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TFormCalendar::Timer2Timer);

    // Comes last because it lays out the controls, which must all exist by then.
    FormCreate();
}

TFormCalendar::~TFormCalendar() = default;

void TFormCalendar::FormCreate()
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1280, 1024));
    layoutControls();

    // Through the reader, within what is left of the start's bound: a share that does not
    // answer does not hold the start, and the defaults land once it answers (the store writes
    // only over a file it could read).
    const QString settingsPath = runtimeSettings().SettingsFilePath;
    const QString program = Platform::programFolder();
    // The job captures copies of both paths, since it may still be running after the wait has
    // given up. On a timeout the folder of the settings file stands in until readFile brings the
    // real one.
    CalendarDataFolder = FileReader::instance()
                             .wait<QString>(
                                 QStringLiteral("calendar:") + settingsPath,
                                 [settingsPath, program] {
                                     QString folder =
                                         Calendar::CalendarDataFolder(settingsPath, program);
                                     IniStore file(filePath(folder));
                                     writeDefaultContent(file, program);
                                     return folder;
                                 },
                                 FileReader::instance().startDeadline())
                             .value_or(QDir::toNativeSeparators(QFileInfo(settingsPath).path()));
}

// On a 1280 x 1024 screen the header starts at 255 and is 515 wide, so it ends at 770, where the
// next-month button begins. The grid is 1270 x 859 and its cells are 177 x 118 (1270 / 7 = 181,
// 859 / 7 = 122, less 4 each). It ends at 949, 5 px above the today line.
void TFormCalendar::layoutControls()
{
    const int w = width();
    const int h = height();
    SpeedButton2->setGeometry(5, 5, 250, 80);
    StaticText1->setGeometry(255, 5, qMax(0, w - 765), 80);
    SpeedButton1->setGeometry(w - 510, 5, 250, 80);
    SpeedButton3->setGeometry(w - 255, 5, 250, 80);
    StringGrid1->setGeometry(5, 90, w - 10, h - 165);
    StringGrid1->setCellSize((w - 10) / 7 - 4, (h - 165) / 7 - 4);
    StaticText2->setGeometry(5, h - 70, w - 10, 70);
}

void TFormCalendar::setVisible(bool visible)
{
    // No window manager places a kiosk window: it covers the screen before it shows.
    if (visible && !isVisible()) {
        if (QScreen *s = screen()) {
            if (geometry() != s->geometry()) {
                setGeometry(s->geometry());
                layoutControls();
            }
        }
    }
    QDialog::setVisible(visible);
}

void TFormCalendar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, not from the program's own show call, and
    // must not restart the showing; m_shown keeps FormShow and FormClose strictly paired.
    if (!event->spontaneous() && !m_shown)
        FormShow();
}

void TFormCalendar::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous() && m_shown)
        FormClose();
}

void TFormCalendar::FormShow()
{
    m_shown = true;
    // Has to precede readFile, which captures the new count to recognise its own answer.
    ++m_showing;
    Timer2->start();
    // The grid shows at once, without entries and in the default look, until the file
    // answers: a share that does not answer never holds the window's opening.
    m_file = std::make_shared<const IniSnapshot>(QString());
    m_entries = CalendarEntries();
    m_look = CalendarAppearance();
    StaticText2->setText(todayLine(Clock::now().date()));
    applyLook();
    // Goes to the current month just as a touch on the today line does, which also fills the grid.
    StaticText2Click();
    readFile();
}

// Asks for the folder and the file in one job and returns at once. m_reading marks the request as
// open, so that Timer2Timer does not issue another; m_fileUnread marks one that ended without an
// answer.
void TFormCalendar::readFile()
{
    const QString settingsPath = runtimeSettings().SettingsFilePath;
    const QString program = Platform::programFolder();
    using Read = std::pair<QString, std::shared_ptr<const IniSnapshot>>;
    m_reading = true;
    FileReader::instance().request<Read>(
        QStringLiteral("calendar-file:") + settingsPath,
        [settingsPath, program] {
            const QString folder = Calendar::CalendarDataFolder(settingsPath, program);
            return Read(folder, std::make_shared<const IniSnapshot>(filePath(folder)));
        },
        this,
        [this, showing = m_showing](std::optional<Read> read) {
            // FormClose raises the count too, so an answer arriving after closing, or after
            // closing and reopening, matches neither test and changes nothing.
            if (showing != m_showing || !m_shown)
                return;
            m_reading = false;
            // Not in time: no entries for now; the idle timer asks again each second.
            m_fileUnread = !read;
            if (!read)
                return;
            CalendarDataFolder = read->first;
            m_file = read->second;
            // Each entry's kind is read once here, not at every paint of its cell.
            m_entries = CalendarEntries::read(*m_file);
            m_look = CalendarAppearance::read(*m_file);
            applyLook();
            // A repaint is enough: the day texts do not depend on the file, and the colours are
            // asked for again through cellFill.
            StringGrid1->update();
        });
}

void TFormCalendar::applyLook()
{
    QFont tileFont(m_look.fontName);
    // QFont accepts only point sizes above zero, so a stored 0 becomes 1; a stored 500 becomes
    // 200.
    tileFont.setPointSize(qBound(1, m_look.fontSize, 200));
    AdvMetroTile1->setFont(tileFont);
    EntryTile::Colours colours;
    colours.text = colour(m_look.TextColor);
    colours.hover = colour(m_look.HoverColor);
    colours.hoverBorder = colour(m_look.HoverBorderColor);
    colours.hoverText = colour(m_look.HoverTextColor);
    colours.down = colour(m_look.DownColor);
    colours.downBorder = colour(m_look.DownBorderColor);
    colours.downText = colour(m_look.DownTextColor);
    AdvMetroTile1->setColours(colours);
}

// Raising the count disowns a read still under way, and clearing both flags lets the next showing
// start its own. With m_file gone, StringGrid1SelectCell treats a cell as having no entry.
void TFormCalendar::FormClose()
{
    m_shown = false;
    ++m_showing;
    m_reading = false;
    m_fileUnread = false;
    Timer2->stop();
    hideTile();
    AdvMetroTile1->clearPicture();
    m_file.reset();
    m_entries = CalendarEntries();
}

// Changes only the look in memory; the next FormShow, or a file answer during this showing,
// replaces it.
void TFormCalendar::setDayCellColours(quint32 event, quint32 dayOff, quint32 holiday)
{
    m_look.event = event;
    m_look.output = dayOff;
    m_look.holiday = holiday;
    StringGrid1->update();
}

// Texts go in row by row, so cell (r, c) is at index r * Columns + c; setTexts relies on this
// order.
void TFormCalendar::fillGrid()
{
    QStringList texts;
    for (int r = 0; r < DayGrid::Rows; ++r) {
        for (int c = 0; c < DayGrid::Columns; ++c)
            texts.append(ShownMonth.cellText(r, c));
    }
    StringGrid1->setTexts(texts);
}

// Later rules override earlier ones: the weekend colour is set first and an entry's colour
// replaces it, so a holiday on a Sunday shows as a holiday. Columns count from 0, which puts
// Saturday at 5 and Sunday at 6. Cells without a day, and days to which no rule applies, return no
// colour.
std::optional<QColor> TFormCalendar::cellFill(int row, int column) const
{
    if (row < 1 || ShownMonth.dayAt(row, column) == 0)
        return std::nullopt;
    std::optional<QColor> fill;
    if (m_look.saturday && column == 5)
        fill = colour(m_look.output);
    if (m_look.sunday && column == 6)
        fill = colour(m_look.output);
    const QString key = ShownMonth.cellKey(row, column);
    if (m_entries.contains(key))
        fill = colour(kindColour(m_look, m_entries.kind(key)));
    return fill;
}

// Stopping the timer matters as much as hiding: StringGrid1SelectCell sets a new deadline only
// when Timer1 is idle, so a timer left running would cut the next tile's time short.
void TFormCalendar::hideTile()
{
    AdvMetroTile1->hide();
    Timer1->stop();
}

void TFormCalendar::StringGrid1SelectCell(int row, int column)
{
    const QString key = ShownMonth.cellKey(row, column);
    // A day without an entry also clears the page address, so that the address of an earlier entry
    // is not kept.
    if (!m_file || !m_entries.contains(key)) {
        hideTile();
        BrowserPageAddress.clear();
        return;
    }
    const CalendarEntry entry = readEntry(*m_file, key, CalendarDataFolder);
    AdvMetroTile1->setText(entry.event);
    if (entry.event.isEmpty()) {
        AdvMetroTile1->hide();
        return;
    }
    // The tile shows its colours and text at once and its picture once decoded off the
    // screen's thread; a second touch on the same entry keeps what is shown or on its way.
    const QString picture = localPath(entry.image);
    // Loads when the path differs, or when the same path is neither loading nor shown, so a
    // picture that failed to load is tried again at the next touch.
    if (picture != AdvMetroTile1->picturePath()
        || !(AdvMetroTile1->isLoadingPicture() || AdvMetroTile1->hasPicture()))
        AdvMetroTile1->loadPicture(picture);
    // Takes the column before the row, unlike the handler's own parameters. The grid's position is
    // passed in because the tile is a child of the window, not of the grid.
    AdvMetroTile1->move(tilePosition(column, row, StringGrid1->columnWidth(),
                                     StringGrid1->rowHeight(), StringGrid1->x(), StringGrid1->y()));
    AdvMetroTile1->show();
    AdvMetroTile1->raise();
    // A second touch moves the tile but keeps the first touch's ten seconds.
    if (!Timer1->isActive()) {
        // With a first touch at 12:00:00 and another at 12:00:06, the tile still goes at 12:00:10.
        m_tileDeadline = Clock::now().addSecs(TileSeconds);
        Timer1->start(TileSeconds * 1000);
    }
    BrowserPageAddress = entry.file;
}

bool TFormCalendar::isLoadingPicture() const
{
    return AdvMetroTile1->isLoadingPicture();
}

void TFormCalendar::AdvMetroTile1Click()
{
    if (BrowserPageAddress.isEmpty() || !FormBrowser)
        return;
    showModal(FormBrowser);
}

// The tile belongs to a day of the month being left, so it goes first. Both button captions are
// recomputed because they depend on the month now shown.
void TFormCalendar::SpeedButton1Click()
{
    hideTile();
    ShownMonth = ShownMonth.next();
    SpeedButton1->setText(nextCaption(ShownMonth));
    SpeedButton2->setText(previousCaption(ShownMonth));
    setHeaderText(StaticText1, monthHeader(ShownMonth, HeaderSeparator::Narrow));
    fillGrid();
}

void TFormCalendar::SpeedButton2Click()
{
    hideTile();
    ShownMonth = ShownMonth.previous();
    SpeedButton1->setText(nextCaption(ShownMonth));
    SpeedButton2->setText(previousCaption(ShownMonth));
    setHeaderText(StaticText1, monthHeader(ShownMonth, HeaderSeparator::Narrow));
    fillGrid();
}

void TFormCalendar::SpeedButton3Click()
{
    // Rejecting hides the window, and hideEvent then runs FormClose; a call while the window is
    // already hidden does nothing.
    if (isVisible())
        reject();
}

void TFormCalendar::StaticText2Click()
{
    hideTile();
    const QDate today = Clock::now().date();
    ShownMonth = MonthGrid { today.year(), today.month() };
    fillGrid();
    setHeaderText(StaticText1, monthHeader(ShownMonth, HeaderSeparator::Wide));
    SpeedButton1->setText(nextCaption(ShownMonth));
    SpeedButton2->setText(previousCaption(ShownMonth));
    // The point holds the column in x and the row in y, hence the swapped order in the next call.
    const QPoint cell = ShownMonth.cellOfDay(today.day());
    StringGrid1->setSelectedCell(cell.y(), cell.x());
}

void TFormCalendar::Timer1Timer()
{
    // Measured on the clock, so that the ten seconds hold whenever the timer fires.
    const qint64 left = Clock::now().msecsTo(m_tileDeadline);
    if (left > 0) {
        // A timer that fires 200 ms early is started again for 200 ms. The cap keeps one wait to
        // ten seconds even if the clock was set back and the deadline now looks an hour away.
        Timer1->start(int(qMin<qint64>(left, TileSeconds * 1000)));
        return;
    }
    hideTile();
}

void TFormCalendar::holdIdleClose()
{
    Timer2->stop();
}

void TFormCalendar::releaseIdleClose()
{
    Timer2->start();
}

void TFormCalendar::Timer2Timer()
{
    // Allows twice the configured time: a setting of 60 closes after 120 idle seconds. A negative
    // setting counts as 0, since converted to unsigned it would become a huge limit; 0 closes at
    // the first tick.
    if (IdleSeconds() >= quint32(qMax(0, 2 * runtimeSettings().IdleTimeout))) {
        SpeedButton3Click();
        Timer2->stop();
        return;
    }
    // A file that did not answer in time is asked for again; a stuck read is joined.
    if (m_fileUnread && !m_reading)
        readFile();
}

void TFormCalendar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3 && (event->modifiers() & Qt::ControlModifier)) {
        if (Form4 && FormCalendarSetting)
            Form4->showFor(FormCalendarSetting);
        // The key is consumed even when one of the two windows does not exist.
        return;
    }
    // Escape would close a dialog; visitors leave with "Закрыть" or by waiting.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

// Acts on the press, not the release, and returns true so that the label does not handle the press
// as well.
bool TFormCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StaticText2 && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        StaticText2Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
