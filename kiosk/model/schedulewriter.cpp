/*
 * Reads section and bell lists into structs, checks bell times, and writes the lists back through
 * an IniStore. Saves and deletes run inside inOneBatch, whose lambda gathers the result of its
 * writes before the commit. Deleting a group or a pair shifts the later entries in the file down
 * one slot and then drops the last slot, while removing a section rewrites the later ones from the
 * list the caller passes. The bell check touches no file, so the caller has to run it before
 * saving and stop on an error.
 */
#include "model/schedulewriter.h"

#include "common/inistore.h"

#include <QDir>

namespace {

const QString IniSection = QStringLiteral("ini");
const QString BellCount = QStringLiteral("Raspisanie");
const QString BellStart = QStringLiteral("RaspisanieStart");
const QString BellStop = QStringLiteral("RaspisanieStop");

QString numbered(const char *key, int k)
{
    return QLatin1String(key) + QString::number(k);
}

// Writes of one operation land together: the batch is committed whatever happened, and a
// refused write inside it (an unreadable file) fails the whole operation.
template<typename Writes>
bool inOneBatch(IniStore &store, Writes writes)
{
    store.beginBatch();
    const bool written = writes();
    const bool committed = store.commitBatch();
    return written && committed;
}

// The value of key `from` goes to key `to`; a missing value stays missing.
bool moveValue(IniStore &store, const QString &section, const QString &from, const QString &to)
{
    // An existence test is needed because a read with an empty default cannot tell a missing key
    // from an empty one. Deleting the target keeps its old value from surviving as if it had been
    // moved there.
    if (!store.valueExists(section, from))
        return store.deleteKey(section, to);
    return store.writeString(section, to, store.readString(section, from, QString()));
}

bool writeSectionBody(IniStore &schedule, const ScheduleSection &section)
{
    const QString name = QString::number(section.number);
    // Erasing first drops the keys of groups that are no longer in the list: going from 5 groups
    // to 3 would otherwise leave Group4, Group5 and their Dir keys behind.
    bool ok = schedule.eraseSection(name);
    // The call stands before "&& ok" here and in the writes below, so an earlier failure does not
    // short-circuit the later writes but still makes the result false.
    ok = schedule.writeString(name, QStringLiteral("Razdel"), section.name) && ok;
    ok =
        schedule.writeInteger(name, QStringLiteral("Countgroup"), int(section.groups.size())) && ok;
    for (int k = 1; k <= section.groups.size(); ++k) {
        const ScheduleGroup &group = section.groups[k - 1];
        ok = schedule.writeString(name, numbered("Group", k), group.name) && ok;
        ok = schedule.writeString(name, numbered("Dir", k), group.document) && ok;
    }
    return ok;
}

bool writePair(IniStore &main, int number, const BellPair &pair)
{
    const QString key = QString::number(number);
    bool ok = main.writeString(BellStart, key, pair.start);
    ok = main.writeString(BellStop, key, pair.end) && ok;
    return ok;
}

} // namespace

QString ScheduleEditor::endOfDayText()
{
    return QStringLiteral("Окончание занятий");
}

QList<ScheduleSection> ScheduleEditor::readSections(const IniReader &schedule)
{
    // The cast wraps instead of clamping: 257 becomes 1, -1 becomes 255, and 256 becomes 0, which
    // the next test turns into 1.
    int count = quint8(schedule.readInteger(IniSection, QStringLiteral("countrazdel"), 1));
    if (count == 0)
        count = 1;
    QList<ScheduleSection> sections;
    sections.reserve(count);
    for (int s = 1; s <= count; ++s) {
        const QString name = QString::number(s);
        ScheduleSection section;
        section.number = s;
        section.name = schedule.readString(name, QStringLiteral("razdel"), QString());
        // Unlike the section counter, a 0 is kept here, so a section may come back with no groups.
        const int groups = quint8(schedule.readInteger(name, QStringLiteral("countgroup"), 1));
        for (int k = 1; k <= groups; ++k) {
            ScheduleGroup group;
            group.number = k;
            group.name = schedule.readString(name, numbered("Group", k), QString());
            group.document = schedule.readString(name, numbered("Dir", k), QString());
            section.groups.append(group);
        }
        sections.append(section);
    }
    return sections;
}

bool ScheduleEditor::writeSectionCount(IniStore &schedule, int count)
{
    return schedule.writeInteger(IniSection, QStringLiteral("countrazdel"), count);
}

bool ScheduleEditor::saveSection(IniStore &schedule, int sectionCount,
                                 const ScheduleSection &section)
{
    return inOneBatch(schedule, [&] {
        bool ok = writeSectionCount(schedule, sectionCount);
        return writeSectionBody(schedule, section) && ok;
    });
}

bool ScheduleEditor::removeSection(IniStore &schedule, int removed,
                                   const QList<ScheduleSection> &following)
{
    return inOneBatch(schedule, [&] {
        // Example with sections 1 to 4 and removed = 2: the counter becomes 2 - 1 + 2 = 3, old 3
        // is written as 2 and old 4 as 3, and number 4 ends up erased.
        bool ok = schedule.eraseSection(QString::number(removed));
        ok = writeSectionCount(schedule, removed - 1 + int(following.size())) && ok;
        for (int j = 0; j < following.size(); ++j) {
            // The old number can be erased before the move because the content comes from
            // `following` and not from the file. The next pass fills this number again, except
            // after the last one, where it stays gone.
            ok = schedule.eraseSection(QString::number(removed + j + 1)) && ok;
            ScheduleSection moved = following[j];
            moved.number = removed + j;
            ok = writeSectionBody(schedule, moved) && ok;
        }
        return ok;
    });
}

bool ScheduleEditor::deleteGroup(IniStore &schedule, int section, int number)
{
    const QString name = QString::number(section);
    // Without this test the default counter of 1 would let group 1 of a missing section through,
    // and the counter write below would go to a section that is not there.
    if (!schedule.sectionExists(name))
        return true;
    // Clamped to 0..MaxRows, so a negative counter reads as 0 and every number is then out of
    // range.
    const int count =
        qBound(0, schedule.readInteger(name, QStringLiteral("countgroup"), 1), MaxRows);
    if (number < 1 || number > count)
        return true;
    return inOneBatch(schedule, [&] {
        bool ok = true;
        // Must run upwards, so that each slot is copied before it is overwritten. With count 4 and
        // number 2, group 3 goes to 2 and 4 goes to 3.
        for (int k = number; k < count; ++k) {
            ok = moveValue(schedule, name, numbered("Group", k + 1), numbered("Group", k)) && ok;
            ok = moveValue(schedule, name, numbered("Dir", k + 1), numbered("Dir", k)) && ok;
        }
        // After the shift the last slot still holds a copy of what moved down. When the last group
        // itself is deleted the loop does not run, and these two lines do the whole removal.
        ok = schedule.deleteKey(name, numbered("Group", count)) && ok;
        ok = schedule.deleteKey(name, numbered("Dir", count)) && ok;
        ok = schedule.writeInteger(name, QStringLiteral("Countgroup"), count - 1) && ok;
        return ok;
    });
}

QList<BellPair> ScheduleEditor::readBellPairs(const IniReader &main)
{
    // The clamp also keeps a negative counter from reaching reserve() and the loop.
    const int count = qBound(0, main.readInteger(BellCount, QStringLiteral("Count"), 8), MaxRows);
    QList<BellPair> pairs;
    pairs.reserve(count);
    for (int i = 1; i <= count; ++i) {
        BellPair pair;
        pair.number = i;
        // The defaults give pairs of one hour in a row: pair 1 runs from 9:15:00 to 10:15:00, pair
        // 2 from 10:15:00 to 11:15:00.
        pair.start = main.readString(BellStart, QString::number(i),
                                     QString::number(i + 8) + QStringLiteral(":15:00"));
        pair.end = main.readString(BellStop, QString::number(i),
                                   QString::number(i + 9) + QStringLiteral(":15:00"));
        pairs.append(pair);
    }
    return pairs;
}

bool ScheduleEditor::hasStartAfter(const IniReader &main, int count)
{
    return !main.readString(BellStart, QString::number(count + 1), QString()).isEmpty();
}

QStringList ScheduleEditor::breakTexts(const QList<BellPair> &pairs)
{
    QStringList breaks = Schedule::breakTexts(pairs);
    // last() must not be called on an empty list, so no pairs give no texts.
    if (!breaks.isEmpty())
        breaks.last() = endOfDayText();
    return breaks;
}

QStringList ScheduleEditor::BellCheck::messages() const
{
    QStringList all = warnings;
    if (!error.isEmpty())
        all.append(error);
    return all;
}

// Works in two passes: each pair on its own first, then each pair against the next. The second
// pass indexes both time lists freely, because the first returns early unless every row has parsed
// and added one entry to each.
ScheduleEditor::BellCheck ScheduleEditor::checkBellPairs(const QList<BellPair> &pairs)
{
    const QString midnight = QStringLiteral("00:00:00");
    BellCheck check;
    QList<QTime> starts;
    QList<QTime> ends;
    for (int i = 0; i < pairs.size(); ++i) {
        const QString n = QString::number(i + 1);
        // Compares the text and not the time, so "0:00:00" gives no warning. This happens before
        // parsing, so a row can give both a warning and an error.
        if (pairs[i].start == midnight || pairs[i].end == midnight)
            check.warnings.append(QStringLiteral("Проверьте значения времени в строке ") + n
                                  + QStringLiteral("."));
        const std::optional<QTime> start = Schedule::parseTime(pairs[i].start);
        const std::optional<QTime> end = Schedule::parseTime(pairs[i].end);
        if (!start || !end) {
            check.error = QStringLiteral("Не верное время в строке ") + n + QStringLiteral(".");
            return check;
        }
        // Equal times pass; only an end earlier than its start is refused.
        if (*end < *start) {
            check.error = QStringLiteral("Не верно задан временной диапазон.\n\rПроверьте начало "
                                         "и конец . ")
                + n + QStringLiteral(" пары.");
            return check;
        }
        starts.append(*start);
        ends.append(*end);
    }
    for (int i = 0; i + 1 < pairs.size(); ++i) {
        // A pair may start at the very moment the previous one ends: an end of 10:00:00 followed
        // by a start of 10:00:00 is accepted. For i = 0 the message names pairs 1 and 2.
        if (ends[i] > starts[i + 1]) {
            check.error =
                QStringLiteral("Не верно задан временной диапазон.\n\rПроверьте окончение ")
                + QString::number(i + 1) + QStringLiteral(" пары") + QStringLiteral("и начало . ")
                + QString::number(i + 2) + QStringLiteral(" пары.");
            return check;
        }
    }
    return check;
}

bool ScheduleEditor::saveBellPairs(IniStore &main, const QList<BellPair> &pairs)
{
    return inOneBatch(main, [&] {
        bool ok = main.writeInteger(BellCount, QStringLiteral("Count"), int(pairs.size()));
        // List position decides the key, i + 1; the number field of a pair is not used.
        for (int i = 0; i < pairs.size(); ++i)
            ok = writePair(main, i + 1, pairs[i]) && ok;
        return ok;
    });
}

bool ScheduleEditor::deletePair(IniStore &main, int number)
{
    const int count = qBound(0, main.readInteger(BellCount, QStringLiteral("Count"), 8), MaxRows);
    if (number < 1 || number > count)
        return true;
    return inOneBatch(main, [&] {
        bool ok = true;
        // Runs upwards for the same reason as in deleteGroup. With count 8 and number 7, only pair
        // 8 moves to 7, and then key 8 is deleted from both time sections.
        for (int i = number; i < count; ++i) {
            ok = moveValue(main, BellStart, QString::number(i + 1), QString::number(i)) && ok;
            ok = moveValue(main, BellStop, QString::number(i + 1), QString::number(i)) && ok;
        }
        ok = main.deleteKey(BellStart, QString::number(count)) && ok;
        ok = main.deleteKey(BellStop, QString::number(count)) && ok;
        ok = main.writeInteger(BellCount, QStringLiteral("Count"), count - 1) && ok;
        return ok;
    });
}

QString ScheduleEditor::sectionsWarning(int sections)
{
    if (sections <= Schedule::MaxSections)
        return {};
    // One arg() call fills both places, since it replaces every occurrence of the lowest-numbered
    // marker.
    return QStringLiteral("Экран расписания показывает не более %1 разделов: "
                          "разделы после %1-го на нём не видны.")
        .arg(Schedule::MaxSections);
}

QString ScheduleEditor::groupsWarning(int groups)
{
    if (groups <= Schedule::MaxGroups)
        return {};
    return QStringLiteral("Экран расписания показывает не более %1 групп раздела: "
                          "группы после %1-й на нём не видны.")
        .arg(Schedule::MaxGroups);
}

QString ScheduleEditor::pairsWarning(int pairs)
{
    if (pairs <= Schedule::MaxPairs)
        return {};
    return QStringLiteral("Экран расписания показывает не более %1 пар: "
                          "пары после %1-й на нём не видны.")
        .arg(Schedule::MaxPairs);
}

QString ScheduleEditor::writeFailedText(const QString &path)
{
    return QStringLiteral("Изменения не сохранены: не удалось записать файл ")
        + QDir::toNativeSeparators(path) + QStringLiteral(".");
}
