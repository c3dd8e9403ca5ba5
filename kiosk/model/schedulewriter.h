#pragma once

#include "model/schedule.h"

#include <QList>
#include <QString>
#include <QStringList>

class IniReader;
class IniStore;

// The editing side of the class schedule: what the settings window's schedule and bell tabs
// read when they open, and every write they make. Each write is one batch of the store, so a
// section, a group list or a bell list lands in the file whole or not at all.
namespace ScheduleEditor {

// The editors count in 8 bits: no more pages, rows or pairs than this.
constexpr int MaxRows = 255;

// Break column of the day's last pair.
QString endOfDayText();

// Sections as the section editor fills its pages: "countrazdel" (default 1, 0 read as 1),
// per section "razdel" (default empty), "countgroup" (default 1) rows of "Group" + k and
// "Dir" + k (default empty). Counters are taken as 8 bits.
QList<ScheduleSection> readSections(const IniReader &schedule);

// "countrazdel" = count.
bool writeSectionCount(IniStore &schedule, int count);

// The whole section under section.number, after "countrazdel" = sectionCount: the section is
// erased, then "Razdel", "Countgroup" and "Group" + k, "Dir" + k for every group in order.
// A section without groups keeps its name and "Countgroup" = 0.
bool saveSection(IniStore &schedule, int sectionCount, const ScheduleSection &section);

// Removes section `removed` (1-based): `following` are the sections that came after it, as
// shown, and each moves down by one number, name and groups. "countrazdel" = removed - 1 +
// following.size(); the old last section is gone.
bool removeSection(IniStore &schedule, int removed, const QList<ScheduleSection> &following);

// Deletes group `number` of the section from the file: the later groups move down by one,
// "Countgroup" = the groups left. Only what the file holds moves; rows added or edited on
// screen and not saved stay out of it. Nothing happens for a group beyond the counter
// ("countgroup", default 1) or a section the file lacks.
bool deleteGroup(IniStore &schedule, int section, int number);

// Bell list as the bell editor fills it: "Count" (default 8), starts (default i+8 ":15:00"),
// ends (default i+9 ":15:00"). At most MaxRows.
QList<BellPair> readBellPairs(const IniReader &main);
// True when the file holds a start for the pair after the last one (left by earlier saves).
bool hasStartAfter(const IniReader &main, int count);

// Break column for each pair: whole minutes from its end to the next start, the last pair
// "Окончание занятий". A time that does not parse gives "?".
QStringList breakTexts(const QList<BellPair> &pairs);

// The checks of the bell editor's save, in the order their messages are shown: warnings
// ("00:00:00") are shown and the check goes on; an error stops it and nothing is written.
struct BellCheck
{
    QStringList warnings;
    QString error; // empty when the list may be written

    bool ok() const { return error.isEmpty(); }
    // Every message in the order the operator sees them.
    QStringList messages() const;
};
BellCheck checkBellPairs(const QList<BellPair> &pairs);

// "Count" = pairs.size(), then start and end of every pair in order. Keys of pairs above
// stay in the file.
bool saveBellPairs(IniStore &main, const QList<BellPair> &pairs);

// Deletes pair `number` from the file: the later pairs move down by one, "Count" = the pairs
// left. A missing time moves as missing (the readers' default); nothing happens for a pair
// beyond the counter ("Count", default 8).
bool deletePair(IniStore &main, int number);

// Warnings for a schedule beyond what the schedule screen shows; empty within its limits.
QString sectionsWarning(int sections);
QString groupsWarning(int groups);
QString pairsWarning(int pairs);

// A write that did not reach the file.
QString writeFailedText(const QString &path);

} // namespace ScheduleEditor
