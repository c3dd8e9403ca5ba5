/*
 * Reads sections, groups and bell times, turns the stored times into breaks and a countdown, and
 * computes where the parts of the screen lie. Counters from the files are brought into range
 * before a loop or a reserve uses them. Bell times stay text after reading; parseTime decides
 * whether one can be calculated with, and both the breaks and the countdown then use it as
 * milliseconds since midnight. A bad time therefore costs only the results that need it, not the
 * whole list.
 */
#include "model/schedule.h"

#include "common/inistore.h"
#include "model/mainlayout.h"
#include "model/runtimesettings.h"
#include "model/startupsettings.h"

#include <QRegularExpression>

namespace {

QString sectionName(int section)
{
    return QString::number(section);
}

QString numbered(const char *key, int k)
{
    return QLatin1String(key) + QString::number(k);
}

// Milliseconds since midnight of a stored time, on the day of the moment it is compared with.
std::optional<qint64> msecsOfDay(const QString &text)
{
    const std::optional<QTime> time = Schedule::parseTime(text);
    if (!time)
        return std::nullopt;
    return time->msecsSinceStartOfDay();
}

} // namespace

QString Schedule::filePath(const RuntimeSettings &state)
{
    return StartupSettings::settingsFolder(state) + QLatin1Char('/')
        + StartupSettings::ScheduleFileName;
}

QList<ScheduleSection> Schedule::readSections(const IniReader &schedule)
{
    // An 8-bit counter: 256 sections read as 0, and 0 reads as 1.
    int count =
        quint8(schedule.readInteger(QStringLiteral("ini"), QStringLiteral("countrazdel"), 1));
    if (count == 0)
        count = 1;
    // The cap comes after the 8-bit narrowing: a stored 257 gives 1 section, a stored 200 gives
    // 40.
    count = qMin(count, MaxSections);

    QList<ScheduleSection> sections;
    sections.reserve(count);
    for (int s = 1; s <= count; ++s) {
        const QString section = sectionName(s);
        ScheduleSection entry;
        entry.number = s;
        entry.name = schedule.readString(section, QStringLiteral("razdel"), QString());
        // Limited without the 8-bit narrowing: a stored 260 gives 40 groups here, but 4 in
        // readGroupCount.
        const int groups =
            qBound(0, schedule.readInteger(section, QStringLiteral("countgroup"), 1), MaxGroups);
        entry.groups = readGroups(schedule, s, groups);
        sections.append(entry);
    }
    return sections;
}

int Schedule::readGroupCount(const IniReader &schedule, int section)
{
    const int count =
        quint8(schedule.readInteger(sectionName(section), QStringLiteral("Countgroup"), 0));
    return qMin(count, MaxGroups);
}

ScheduleGroup Schedule::readGroup(const IniReader &schedule, int section, int number)
{
    const QString name = sectionName(section);
    ScheduleGroup group;
    group.number = number;
    group.name = schedule.readString(name, numbered("Group", number), QString());
    group.document = schedule.readString(name, numbered("Dir", number), QString());
    return group;
}

QList<ScheduleGroup> Schedule::readGroups(const IniReader &schedule, int section, int count)
{
    QList<ScheduleGroup> groups;
    // Limited again because count comes from the caller; a negative one gives an empty list.
    count = qBound(0, count, MaxGroups);
    groups.reserve(count);
    for (int k = 1; k <= count; ++k)
        groups.append(readGroup(schedule, section, k));
    return groups;
}

QList<BellPair> Schedule::readBellPairs(const IniReader &main)
{
    // The lower bound keeps a negative count away from reserve and gives an empty list.
    const int count =
        qBound(0, main.readInteger(QStringLiteral("Raspisanie"), QStringLiteral("count"), 8),
               MaxCountdownPairs);
    QList<BellPair> pairs;
    pairs.reserve(count);
    for (int i = 1; i <= count; ++i) {
        BellPair pair;
        pair.number = i;
        // Without stored times, pair 1 runs from 9:15:00 to 10:00:00 and pair 2 from 10:15:00 to
        // 11:00:00.
        pair.start = main.readString(QStringLiteral("RaspisanieStart"), QString::number(i),
                                     QString::number(i + 8) + QStringLiteral(":15:00"));
        pair.end = main.readString(QStringLiteral("RaspisanieStop"), QString::number(i),
                                   QString::number(i + 9) + QStringLiteral(":00:00"));
        pairs.append(pair);
    }
    return pairs;
}

std::optional<QTime> Schedule::parseTime(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int h = match.captured(1).toInt();
    const int m = match.captured(2).toInt();
    const int s = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    // The pattern limits only the number of digits, so the ranges are checked here: "9:5" becomes
    // 9:05:00, while "24:00" gives nothing.
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    return QTime(h, m, s);
}

QStringList Schedule::breakTexts(const QList<BellPair> &pairs)
{
    QStringList breaks;
    breaks.reserve(pairs.size());
    // Stops one short because each step looks at the following pair. An end of 9:45:00 and a next
    // start of 10:00:00 are 900000 ms apart, which gives "15".
    for (int i = 0; i + 1 < pairs.size(); ++i) {
        const std::optional<qint64> end = msecsOfDay(pairs[i].end);
        const std::optional<qint64> next = msecsOfDay(pairs[i + 1].start);
        breaks.append(end && next ? QString::number(qAbs(*next - *end) / 60000)
                                  : QStringLiteral("?"));
    }
    // Keeps the result as long as pairs, so both can be walked with one index.
    if (!pairs.isEmpty())
        breaks.append(QString());
    return breaks;
}

int Schedule::previousGroup(int current, int count)
{
    if (count <= 0)
        return 0;
    // A current group outside 1..count, such as 0, leads to the last one; nextGroup leads to the
    // first instead.
    return current <= 1 || current > count ? count : current - 1;
}

int Schedule::nextGroup(int current, int count)
{
    if (count <= 0)
        return 0;
    return current >= count || current < 1 ? 1 : current + 1;
}

ScheduleLayout ScheduleLayout::compute(int w, int h)
{
    ScheduleLayout l;
    // Rectangles are built from edges the way the screen was designed: right and bottom
    // edges are exclusive (left + width).
    auto fromEdges = [](int left, int top, int right, int bottom) {
        return QRect(left, top, right - left, bottom - top);
    };
    // The date panel takes its width from the main screen's layout, so a change there moves
    // everything placed to the right of panel1Right.
    const int dateWidth = MainLayout::compute(w, h, MainLayout::Weather::Hidden).Panel3.width();
    l.Panel1 = QRect(6, 3, dateWidth, 80);
    const int panel1Right = l.Panel1.x() + l.Panel1.width();
    l.Panel2 = QRect(l.Panel1.x(), l.Panel1.y() + l.Panel1.height() + 3, dateWidth, 80);
    const int panel2Bottom = l.Panel2.y() + l.Panel2.height();
    // The fixed heights give panel2Bottom 166 and labelTop 146, so the countdown ends at 186, 20
    // below the clock panel, and the section buttons start at 196.
    const int labelTop = panel2Bottom - Label1Height + 20;

    const int buttonHeight = panel2Bottom;
    const int buttonWidth = buttonHeight + 50;
    l.SpeedButton1 = QRect(w - buttonWidth - 10, l.Panel1.y(), buttonWidth, buttonHeight);
    const int buttonRight = l.SpeedButton1.x() + buttonWidth;

    l.FlowPanel2 = fromEdges(panel1Right + 5, l.Panel1.y(), l.SpeedButton1.x() - 5, labelTop);
    l.Label1 = QRect(panel1Right + 5, labelTop, l.FlowPanel2.width(), Label1Height);
    l.FlowPanel1 = fromEdges(l.Panel2.x(), labelTop + Label1Height + 10, buttonRight, h - 5);

    // Starts at the same corner as Panel1 and so overlaps the panels there. For w = 1920 it spans
    // 6 to 1685, 9 short of SpeedButton1 at 1694.
    l.Panel4 = QRect(l.Panel2.x(), l.SpeedButton1.y(), w - buttonWidth - 25, buttonHeight);
    const int sideWidth = l.Panel4.width() / 3 - 35;
    // Both buttons are placed relative to Panel4, not to the window. A Panel4 width of 1679 makes
    // each 524 wide, with 623 left between them.
    l.Button27 = QRect(4, 4, sideWidth, l.Panel4.height() - 8);
    l.Button28 = QRect(l.Panel4.width() - 4 - sideWidth, 4, sideWidth, l.Panel4.height() - 8);
    const int viewTop = l.Panel4.y() + l.Panel4.height() + 5;
    l.Chromium1 = QRect(0, viewTop, w, h - viewTop);

    // Dividing by 4 and 5 sets four buttons a row and five rows; the subtracted pixels leave room
    // for the gaps.
    l.SectionButton = QSize(l.FlowPanel1.width() / 4 - 12, l.FlowPanel1.height() / 5 - 10);
    l.PairPanel = QSize(l.FlowPanel2.width() / 2 - 3, 30);
    return l;
}

QString ComposeBellLine(int pair, const QString &start, const QString &end,
                        const QString &breakText)
{
    QString line =
        QString::number(pair) + QStringLiteral(") ") + start + QStringLiteral(" - ") + end;
    // breakTexts leaves the text empty only for the last pair and gives "?" for a break it cannot
    // compute, so an unreadable time is not announced as the end of the day.
    if (breakText.isEmpty())
        return line + QStringLiteral(". Окончание занятий.");
    return line + QStringLiteral(", перерыв ") + breakText + QStringLiteral(" минут.");
}

std::optional<QString> ComposeCountdownText(const QDateTime &now, const QStringList &starts,
                                            const QStringList &ends)
{
    // With lists of different length, only pairs that have both a start and an end count.
    const int count = int(qMin(starts.size(), ends.size()));
    if (count == 0)
        return std::nullopt;
    const qint64 t = now.time().msecsSinceStartOfDay();
    const QString seconds = QString::number(60 - now.time().second());
    auto minutesUntil = [t](qint64 moment) { return QString::number(qAbs(moment - t) / 60000); };
    // At 8:50:20 with a start at 9:00:00, the 580000 ms left give 9 minutes, and the seconds part
    // is 60 - 20 = 40.
    auto startsIn = [&](int pair, qint64 moment) {
        return QString::number(pair) + QStringLiteral(" занятие начнется через ")
            + minutesUntil(moment) + QStringLiteral(" минут ") + seconds
            + QStringLiteral(" секунд.");
    };

    const std::optional<qint64> firstStart = msecsOfDay(starts.first());
    const std::optional<qint64> lastEnd = msecsOfDay(ends.at(count - 1));
    // The order of the checks decides which text wins: the approaching first lesson, then lesson
    // i, then the end of the day, then the break after lesson i.
    for (int i = 0; i < count; ++i) {
        // Whole minutes are compared: 29 minutes 59 seconds ahead counts, exactly 30 minutes does
        // not. Earlier than that, with times in order, no check applies and the label keeps its
        // text.
        if (firstStart && t < *firstStart && qAbs(*firstStart - t) / 60000 < 30)
            return startsIn(1, *firstStart);

        const std::optional<qint64> start = msecsOfDay(starts.at(i));
        const std::optional<qint64> end = msecsOfDay(ends.at(i));
        // Both bounds are exclusive. At 9:10:00 with an end at 10:30:00, left is 4800000 ms, shown
        // as 1 hour and 20 minutes.
        if (start && end && *start < t && t < *end) {
            const qint64 left = *end - t;
            return QString::number(i + 1) + QStringLiteral(" занятие закончится через ")
                + QString::number(left / 3600000) + QStringLiteral(" час ")
                + QString::number(left / 60000 % 60) + QStringLiteral(" минут ") + seconds
                + QStringLiteral(" секунд.");
        }

        // Needs a readable last end; without one this text never appears.
        if (lastEnd && t > *lastEnd)
            return QStringLiteral("На сегодня занятия закончились, встретимся завтра!");

        // The break belongs to the pair that follows: after pair 1 (i = 0) the text names pair 2,
        // hence i + 2. An empty or unreadable next start gives no text here.
        if (end && t > *end && i + 1 < count && !starts.at(i + 1).isEmpty()) {
            const std::optional<qint64> next = msecsOfDay(starts.at(i + 1));
            if (next && t < *next)
                return startsIn(i + 2, *next);
        }
    }
    return std::nullopt;
}
