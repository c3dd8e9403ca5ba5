#pragma once

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

class IniReader;
struct RuntimeSettings;

// The class schedule as the schedule screen reads it: raspisanie.ini (sections, groups and
// their documents) and the bell keys of the main settings file.

struct ScheduleGroup
{
    int number = 0; // 1-based position in its section
    QString name;
    QString document; // a local path or a web address, handed to the browser unchanged
};

struct ScheduleSection
{
    int number = 0; // 1-based position
    QString name;
    QList<ScheduleGroup> groups;
};

struct BellPair
{
    int number = 0; // 1-based
    QString start; // time of day as stored
    QString end;
};

namespace Schedule {

// What the schedule screen holds; a file beyond these shows no more.
constexpr int MaxSections = 40;
constexpr int MaxGroups = 40;
constexpr int MaxPairs = 20;
// The bell editor counts pairs in 8 bits; the countdown follows at most that many.
constexpr int MaxCountdownPairs = 255;

// raspisanie.ini in the folder of the main settings file.
QString filePath(const RuntimeSettings &state);

// Section buttons: "countrazdel" (default 1) taken as 8 bits, 0 read as 1; per section
// "razdel" (default empty), "countgroup" (default 1) and "Group" + k, "Dir" + k (default
// empty). Only keys up to the counters are read; capped at the screen's capacities.
QList<ScheduleSection> readSections(const IniReader &schedule);

// Opening a group: "Countgroup" of the section (default 0) taken as 8 bits, capped at
// MaxGroups.
int readGroupCount(const IniReader &schedule, int section);
// Groups 1..count of the section, names and documents defaulting to empty.
QList<ScheduleGroup> readGroups(const IniReader &schedule, int section, int count);
// One group by number, whatever the counter says (defaults empty).
ScheduleGroup readGroup(const IniReader &schedule, int section, int number);

// Bell list from the main settings file: [Raspisanie] count (default 8), starts in
// [RaspisanieStart] (default i+8 ":15:00"), ends in [RaspisanieStop] (default i+9
// ":00:00"). At most MaxCountdownPairs.
QList<BellPair> readBellPairs(const IniReader &main);

// A stored time of day: hours 0-23, minutes and optional seconds separated by ':'.
std::optional<QTime> parseTime(const QString &text);

// Break after each pair in whole minutes (absolute, truncated) up to the next start; the
// last pair gets an empty text. A time that does not parse gives "?".
QStringList breakTexts(const QList<BellPair> &pairs);

// Previous and next group in the cycle 1..count; 0 when there is no cycle (count 0).
int previousGroup(int current, int count);
int nextGroup(int current, int count);

} // namespace Schedule

// Geometry of the schedule screen for a window of width w and height h.
struct ScheduleLayout
{
    static constexpr int Label1Height = 40;

    QRect Panel1; // date
    QRect Panel2; // clock
    QRect Label1; // countdown
    QRect SpeedButton1; // "Главное меню"; "Назад" and "ЗАКРЫТЬ" lie on it
    QRect FlowPanel2; // bell list
    QRect FlowPanel1; // section buttons; the group panels lie on it
    QRect Panel4; // document header
    QRect Button27; // previous group, inside Panel4
    QRect Button28; // next group, inside Panel4
    QRect Chromium1; // document view
    QSize SectionButton; // section and group buttons: four a row, five rows
    QSize PairPanel; // two a row

    static ScheduleLayout compute(int w, int h);
};

// One line of the bell list, e.g. "1) 9:00:00 - 9:45:00, перерыв 15 минут."; an empty
// break text marks the day's last pair.
QString ComposeBellLine(int pair, const QString &start, const QString &end,
                        const QString &breakText);

// The lesson countdown at the moment now, or nothing when the label keeps its current text.
// Every time is taken on now's date; a time that does not parse takes no part.
std::optional<QString> ComposeCountdownText(const QDateTime &now, const QStringList &starts,
                                            const QStringList &ends);
