#pragma once

#include "schedule.h"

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

// After a group row was deleted: `remaining` are the rows left, written as groups 1..R of the
// section with "Countgroup" = R; keys of groups R+1..`previousCount` are removed. The section
// name is left as the file has it.
bool writeGroupsAfterDelete(IniStore &schedule, int section, const QList<ScheduleGroup> &remaining,
                            int previousCount);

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

// After pair `deleted` (1-based) was removed: `remaining` are the pairs left, as shown.
// "Count" = remaining.size(), the pairs from `deleted` on are written under their new numbers
// and the old last pair's keys (remaining.size() + 1) are removed.
bool writeBellsAfterDelete(IniStore &main, int deleted, const QList<BellPair> &remaining);

// Warnings for a schedule beyond what the schedule screen shows; empty within its limits.
QString sectionsWarning(int sections);
QString groupsWarning(int groups);
QString pairsWarning(int pairs);

// A write that did not reach the file.
QString writeFailedText(const QString &path);

} // namespace ScheduleEditor
