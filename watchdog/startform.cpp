/*
 * Checks at intervals whether a named process is running and opens a command when it is missing.
 * FormCreate() must be called after construction: it either begins watching with the stored
 * settings or writes defaults and leaves the start to Button1Click(). Each tick goes from
 * Timer1Timer() through Search() to openAfterWaits(), and waitFinished() then runs at the end of
 * each of two pauses, one before and one after the opening. The pauses are timer-driven, so the
 * event loop keeps running; m_wait holds the current phase and m_tickPending a tick that fell into
 * it.
 */
#include "startform.h"

#include "common/inistore.h"
#include "messages.h"
#include "processes.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace {

#ifdef Q_OS_WIN
const QString DefaultProgram = QStringLiteral("Tablo.exe");
#else
const QString DefaultProgram = QStringLiteral("Tablo");
#endif
const QString DefaultInterval = QStringLiteral("10");
// The same default as the text above, used when the stored text is not an integer. The two must be
// changed together.
constexpr int DefaultIntervalSeconds = 10;

const QString ProcessSection = QStringLiteral("process");
const QString FindKey = QStringLiteral("find");
const QString StartKey = QStringLiteral("start");
const QString TimeSection = QStringLiteral("time");
const QString IntervalKey = QStringLiteral("interval");
const QString IniSection = QStringLiteral("ini");
const QString FileKey = QStringLiteral("file");

// A circular arrow around a dot: the program that brings another one back.
QIcon watchdogIcon()
{
    QIcon icon;
    for (const int size : { 16, 32, 64 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // All shapes are given on a 64 by 64 grid; at size 16 the factor is 0.25 and the 60-unit
        // square becomes 15 pixels wide.
        p.scale(size / 64.0, size / 64.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1e, 0x6f, 0xc8));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles count in sixteenths of a degree, anticlockwise from three o'clock. The arc runs
        // from 100 to 390 degrees, leaving a gap at the upper right, and the arrow head sits at
        // its 100-degree end.
        p.drawArc(QRectF(14, 14, 36, 36), 100 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(26, 6);
        head.lineTo(38, 14);
        head.lineTo(26, 22);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(head);
        p.drawEllipse(QPointF(32, 32), 5, 5);
        // The painter must let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

const QString Label1Text = QStringLiteral("Искомый процес (имя с учетом регистра букв)");
const QString Label2Text = QStringLiteral("Запускаемая программа");
const QString Label3Text = QStringLiteral("Интервал сканирования");
const QString Label4Text = QStringLiteral("сек.");

// The window keeps its small fixed layout; its texts need the narrow dialog font it was
// drawn for, or a smaller size of the font at hand.
QFont layoutFont(QFont font)
{
    font.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("Arial"),
                       QStringLiteral("Liberation Sans"), font.family() });
    // Takes the largest size from 11 down to 8 pixels at which the texts fit, and stays at 8 if
    // none does. The limits repeat the constructor's geometry: 118 by 26 for Label1, 169 - 148 =
    // 21 for Label4, 169 - 21 = 148 for the other two. Moving a label means changing them here
    // too.
    for (int pixels = 11; pixels >= 8; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        // The height of 1000 lets the text wrap freely, so the result is the height it really
        // needs at width 118.
        const QRect label1 =
            metrics.boundingRect(QRect(0, 0, 118, 1000), Qt::TextWordWrap, Label1Text);
        if (label1.height() <= 26 && metrics.horizontalAdvance(Label4Text) <= 169 - 148
            && metrics.horizontalAdvance(Label2Text) <= 169 - 21
            && metrics.horizontalAdvance(Label3Text) <= 169 - 21)
            break;
    }
    return font;
}

} // namespace

TForm1::TForm1(std::unique_ptr<Processes> processes, const QString &settingsPath, QWidget *parent)
    : QWidget(parent)
    , StartIni(std::make_unique<IniStore>(settingsPath))
    , m_processes(std::move(processes))
{
    setWindowTitle(QStringLiteral("Start Process"));
    setWindowIcon(watchdogIcon());
    // Set before the labels exist, so that they inherit it and adjustSize() measures with it.
    setFont(layoutFont(font()));
    setFixedSize(169, 217);
    move(0, 0);

    Label1 = new QLabel(Label1Text, this);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(22, 8, 118, 26);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(21, 43, 121, 21);
    Label2 = new QLabel(Label2Text, this);
    Label2->move(21, 70);
    Label2->adjustSize();
    Edit2 = new QLineEdit(this);
    Edit2->setGeometry(21, 86, 121, 21);
    Label3 = new QLabel(Label3Text, this);
    Label3->move(21, 114);
    Label3->adjustSize();
    Edit3 = new QLineEdit(this);
    Edit3->setGeometry(21, 131, 121, 21);
    Label4 = new QLabel(Label4Text, this);
    Label4->move(148, 134);
    Label4->adjustSize();
    Button1 = new QPushButton(QStringLiteral("Поехали"), this);
    Button1->setGeometry(21, 179, 121, 25);
    Button2 = new QPushButton(QStringLiteral("Стоп"), this);
    // Lies over Button1 and, when shown and raised, covers it, so the two act as one switch.
    Button2->setGeometry(22, 179, 121, 25);
    Button2->hide();
    ListBox1 = new QListWidget(this);
    ListBox1->hide();

    Timer1 = new QTimer(this);
    m_waitTimer = new QTimer(this);
    // Single shot, because waitFinished() starts the second pause itself.
    m_waitTimer->setSingleShot(true);
    m_waitTimer->setTimerType(Qt::PreciseTimer);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(m_waitTimer, &QTimer::timeout, this, &TForm1::waitFinished);
}

// Defined here, where IniStore and Processes are complete types, as their unique_ptr members need
// for deletion.
TForm1::~TForm1() = default;

void TForm1::setWaits(std::chrono::milliseconds beforeOpen, std::chrono::milliseconds afterOpen)
{
    // Each value is read when its pause begins, so a pause already running keeps its length.
    m_beforeOpen = beforeOpen;
    m_afterOpen = afterOpen;
}

bool TForm1::isWaiting() const
{
    return m_wait != Wait::None;
}

void TForm1::FormCreate()
{
    WatchedImageName = StartIni->readString(ProcessSection, FindKey, DefaultProgram);
    StartCommand = StartIni->readString(ProcessSection, StartKey, DefaultProgram);
    const int seconds = ProcessList::intervalSeconds(
                            StartIni->readString(TimeSection, IntervalKey, DefaultInterval))
                            .value_or(DefaultIntervalSeconds);
    const QString marker = StartIni->readString(IniSection, FileKey, QString());

    if (marker != QLatin1String("1")) {
        // The marker stays unset: the window comes back at every start until the
        // operator presses the start button.
        StartIni->beginBatch();
        StartIni->writeString(ProcessSection, FindKey, DefaultProgram);
        StartIni->writeString(ProcessSection, StartKey, DefaultProgram);
        StartIni->writeString(TimeSection, IntervalKey, DefaultInterval);
        StartIni->writeString(IniSection, FileKey, QString());
        StartIni->commitBatch();
        m_runsHidden = false;
        return;
    }

    m_runsHidden = true;
    // The fields are filled even though the window stays hidden, because Timer1Timer() reads the
    // settings back from them at each tick.
    Edit1->setText(WatchedImageName);
    Edit2->setText(StartCommand);
    Edit3->setText(QString::number(seconds));
    CheckInterval = ProcessList::intervalMilliseconds(seconds);
    // A negative interval stays in CheckInterval, where startTimer1() treats it as off; the timer
    // itself gets 0.
    Timer1->setInterval(qMax(CheckInterval, 0));

    // Without a process list nothing is started: a broken list must never start a
    // second kiosk.
    if (Search() && !ProcessFound)
        openAfterWaits(AfterWaits::StartTimer);
    else
        startTimer1();
}

void TForm1::Button1Click()
{
    const QString missing = QStringLiteral("Не указаны обязательные параметры");
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
        showMessage(this, missing);
        return;
    }
    const std::optional<int> seconds = ProcessList::intervalSeconds(Edit3->text());
    // Zero and negative integers pass; the settings are then saved, but startTimer1() leaves the
    // timer stopped.
    if (!seconds) {
        showMessage(this, missing);
        return;
    }

    StartIni->beginBatch();
    StartIni->writeString(ProcessSection, FindKey, Edit1->text());
    StartIni->writeString(ProcessSection, StartKey, Edit2->text());
    StartIni->writeString(TimeSection, IntervalKey, Edit3->text());
    // With this marker the next FormCreate() starts watching without a window.
    StartIni->writeString(IniSection, FileKey, QStringLiteral("1"));
    StartIni->commitBatch();

    WatchedImageName = Edit1->text();
    StartCommand = Edit2->text();
    CheckInterval = ProcessList::intervalMilliseconds(*seconds);
    // The first check comes one interval from now.
    startTimer1();

    // Locked while watching, since a tick would otherwise pick up an edit that was never saved.
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    Edit3->setEnabled(false);
    Button2->show();
    Button2->raise();
}

void TForm1::Button2Click()
{
    Timer1->stop();
    // Stopping also drops a start that is still waiting to happen.
    m_waitTimer->stop();
    // The stopped timer will not call waitFinished() any more, so the phase is reset here. Left
    // set, it would make every later tick merely pending.
    m_wait = Wait::None;
    m_tickPending = false;
    Button2->hide();
    Edit1->setEnabled(true);
    Edit2->setEnabled(true);
    Edit3->setEnabled(true);
}

void TForm1::Timer1Timer()
{
    // Ticks never overlap: one that falls into the pauses of the last runs after them.
    if (m_wait != Wait::None) {
        // A flag, not a count: with a 2 s interval and pauses of 1 and 5 s, the ticks at 2 and 4 s
        // become one check after the pauses.
        m_tickPending = true;
        return;
    }

    WatchedImageName = Edit1->text();
    StartCommand = Edit2->text();
    if (const std::optional<int> seconds = ProcessList::intervalSeconds(Edit3->text()))
        CheckInterval = ProcessList::intervalMilliseconds(*seconds);
    // Restarted before the search, so the next tick comes even when this one returns early. Text
    // that is not an integer has left the previous interval in force.
    startTimer1();

    if (!Search() || ProcessFound)
        return;
    openAfterWaits(AfterWaits::RunPendingTick);
}

bool TForm1::Search()
{
    ListBox1->clear();
    // Reset before the snapshot, so a failure leaves no old result behind. False alone does not
    // mean the program is missing; callers must test the return value first.
    ProcessFound = false;
    const std::optional<QStringList> names = m_processes->snapshot();
    if (!names)
        return false;
    ListBox1->addItems(*names);
    ProcessFound = ProcessList::contains(*names, WatchedImageName);
    return true;
}

void TForm1::openAfterWaits(AfterWaits then)
{
    // Both callers get here only while no pause is running, so no earlier sequence is overwritten.
    m_afterWaits = then;
    m_wait = Wait::BeforeOpen;
    m_waitTimer->start(m_beforeOpen);
}

void TForm1::waitFinished()
{
    // With the default pauses the command is opened after 1 s and the sequence ends at 6 s, which
    // gives the program time to appear in the next list.
    if (m_wait == Wait::BeforeOpen) {
        m_processes->open(StartCommand);
        m_wait = Wait::AfterOpen;
        m_waitTimer->start(m_afterOpen);
        return;
    }
    // Cleared before Timer1Timer() is called below, which would otherwise see a running pause and
    // only set the pending flag again.
    m_wait = Wait::None;
    if (m_afterWaits == AfterWaits::StartTimer) {
        // FormCreate() left the timer stopped in this case, so the first interval begins only now.
        startTimer1();
    } else if (m_tickPending) {
        m_tickPending = false;
        Timer1Timer();
    }
}

// Calling this on a running timer starts its interval anew. The explicit stop matters because a
// QTimer given 0 would fire on every pass of the event loop.
void TForm1::startTimer1()
{
    // A timer with an interval of 0 (or less) never fires.
    if (CheckInterval > 0)
        Timer1->start(CheckInterval);
    else
        Timer1->stop();
}
