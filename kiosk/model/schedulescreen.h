#pragma once

#include "model/schedule.h"

#include <QSize>
#include <QStringList>

#include <functional>

// What the schedule screen shows of its two files, worked out without widgets: the bell
// table and its lines, the group cycle of an opened section, the size of the bell list's
// panels.
namespace ScheduleScreen {

// The bell table: start, end and break texts per pair (for the countdown), and the lines of
// the bell list, at most Schedule::MaxPairs.
struct BellTable
{
    QStringList starts;
    QStringList ends;
    QStringList breaks;
    QStringList lines;
};
BellTable bellTable(const QList<BellPair> &pairs);

// The groups of a section as the previous and next buttons step through them: count from
// "Countgroup" (default 0), names and documents in slots 1..Schedule::MaxGroups (entry k-1
// holds group k). The opened group always has its own name and document, also where the
// counter does not reach it (a section without "Countgroup": its buttons took the default 1).
struct GroupCycle
{
    int count = 0;
    QStringList names;
    QStringList documents;
};
GroupCycle readGroupCycle(const IniReader &schedule, int section, int opened);

// Size of one bell-list panel in an area: two a row at the designed size while every row
// fits; otherwise the column count (2 to 4) whose panels give the largest text, rows
// shrinking rather than being cut. pixelsIn(size) is the text's pixel size in a panel of
// that size.
QSize pairPanelSize(int count, const QSize &area, const QSize &designed,
                    const std::function<int(const QSize &)> &pixelsIn);

} // namespace ScheduleScreen
