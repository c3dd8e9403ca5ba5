/*
 * Prepares bell times, group slots and a panel size as plain values, keeping no state between
 * calls. Bell pairs become parallel lists that share one index, and the display lines are built
 * from those lists. Group data goes into a fixed number of slots, so a group's number alone finds
 * its entry. The panel size comes from a measuring function of the caller, tried on each candidate
 * size.
 */
#include "model/schedulescreen.h"

ScheduleScreen::BellTable ScheduleScreen::bellTable(const QList<BellPair> &pairs)
{
    BellTable table;
    for (const BellPair &pair : pairs) {
        table.starts.append(pair.start);
        table.ends.append(pair.end);
    }
    table.breaks = Schedule::breakTexts(pairs);
    // Only the lines stop at MaxPairs; the starts and ends above keep every pair passed in.
    for (int i = 0; i < qMin(int(pairs.size()), Schedule::MaxPairs); ++i)
        table.lines.append(ComposeBellLine(i + 1, table.starts[i], table.ends[i], table.breaks[i]));
    return table;
}

ScheduleScreen::GroupCycle ScheduleScreen::readGroupCycle(const IniReader &schedule, int section,
                                                          int opened)
{
    GroupCycle cycle;
    cycle.count = Schedule::readGroupCount(schedule, section);
    for (int j = 0; j < Schedule::MaxGroups; ++j) {
        cycle.names.append(QString());
        cycle.documents.append(QString());
    }
    for (const ScheduleGroup &group : Schedule::readGroups(schedule, section, cycle.count)) {
        cycle.names[group.number - 1] = group.name;
        cycle.documents[group.number - 1] = group.document;
    }
    // Never a name remembered from another section.
    if (opened > cycle.count && opened >= 1 && opened <= Schedule::MaxGroups) {
        const ScheduleGroup group = Schedule::readGroup(schedule, section, opened);
        cycle.names[opened - 1] = group.name;
        cycle.documents[opened - 1] = group.document;
    }
    return cycle;
}

QSize ScheduleScreen::pairPanelSize(int count, const QSize &area, const QSize &designed,
                                    const std::function<int(const QSize &)> &pixelsIn)
{
    // Rounds up to whole rows of two: 7 pairs need (7 + 1) / 2 = 4 rows.
    if (count <= 0 || (count + 1) / 2 * designed.height() <= area.height())
        return designed;
    QSize best = designed;
    int bestPixels = -1;
    for (int columns = 2; columns <= 4; ++columns) {
        const int rows = (count + columns - 1) / columns;
        const QSize size(area.width() / columns - 3, qMin(designed.height(), area.height() / rows));
        const int pixels = pixelsIn(size);
        // Strictly greater, so when two layouts give equal text the one with fewer columns stays.
        if (pixels > bestPixels) {
            bestPixels = pixels;
            best = size;
        }
    }
    return best;
}
