// The calendar file's readers: colours (a value written back reads as the same value),
// the look, the entries keyed by date, and the month grid's date keys.
#include "fuzzsupport.h"
#include "model/calendar.h"

#include <bitset>
#include <cstddef>
#include <cstdint>

namespace {

void checkColourText(const QString &text)
{
    const std::optional<quint32> colour = Calendar::colourFromText(text);
    if (!colour)
        return;
    const QString written = Calendar::colourToText(*colour);
    FUZZ_CHECK(Calendar::colourFromText(written) == colour,
               "a colour written back reads otherwise");
    const quint32 argb = Calendar::colourToArgb(*colour);
    FUZZ_CHECK(*colour == Calendar::clNone ? argb == 0 : (argb >> 24) == 0xFF,
               "a colour shown half transparent");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const MemoryIni file(bytes);

    // Each line of the input as a colour text, then the same bytes as the calendar file.
    for (const QByteArray &line : bytes.split('\n'))
        checkColourText(QString::fromUtf8(line));

    const Calendar::CalendarAppearance look = Calendar::CalendarAppearance::read(file);
    for (const quint32 colour : { look.DownBorderColor, look.DownColor, look.DownTextColor,
                                  look.HoverBorderColor, look.HoverColor, look.HoverTextColor,
                                  look.TextColor, look.output, look.holiday, look.event })
        checkColourText(Calendar::colourToText(colour));

    const Calendar::CalendarEntries entries = Calendar::CalendarEntries::read(file);
    FUZZ_CHECK(entries.size() <= file.sections().size(), "more entries than sections");
    for (const QString &key : file.sections()) {
        FUZZ_CHECK(entries.contains(key), "a section of the file is no entry");
        const CalendarEntry entry = Calendar::readEntry(file, key, QStringLiteral("/k"));
        FUZZ_CHECK(entry.key == key, "an entry under another key");
        // "image=" written empty stays empty (the tile shows no picture); only a missing
        // key takes the default picture.
        if (!file.valueExists(key, QStringLiteral("image")))
            FUZZ_CHECK(!entry.image.isEmpty(), "an entry without its default picture");
        Calendar::kindColour(look, entries.kind(key));
    }

    // The grid's keys for every day of a month named by the first bytes match the file's
    // date keys, so an entry written for a day is found on that day. The grid depends on the
    // month alone, so each month is checked once per process: checked for every input, its
    // 31 days took half of the run.
    static std::bitset<9999 * 12> gridChecked;
    if (size >= 3) {
        const int year = 1 + (data[0] | data[1] << 8) % 9999;
        const int month = 1 + data[2] % 12;
        const size_t index = size_t((year - 1) * 12 + month - 1);
        if (gridChecked.test(index))
            return 0;
        gridChecked.set(index);
        const Calendar::MonthGrid grid { year, month };
        for (int day = 1; day <= grid.dayCount(); ++day) {
            const QPoint cell = grid.cellOfDay(day);
            FUZZ_CHECK(grid.dayAt(cell.y(), cell.x()) == day, "a day not in its own cell");
            FUZZ_CHECK(grid.cellKey(cell.y(), cell.x())
                           == Calendar::dateKey(QDate(year, month, day)),
                       "a cell's key is not its date key");
        }
    }
    return 0;
}
