// Bell times and the lesson countdown: the bell list read from any settings text, its
// breaks, and the countdown at any moment of the day. A parsed time written back as
// h:mm:ss parses to the same time.
#include "fuzzsupport.h"
#include "model/schedule.h"

#include <QDateTime>
#include <QSet>

#include <bitset>
#include <cstddef>
#include <cstdint>

namespace {

// A bell time read back as a time of day, and written back as h:mm:ss read as the same time.
// Both depend on the text alone, and most texts come back in every input (the defaults of up
// to 255 pairs): each text and each second of the day is checked once per process. Checked
// for every pair of every input, these checks took about a third of the run.
void checkTime(const QString &text)
{
    static QSet<QString> checkedTexts;
    static std::bitset<86400> writtenBack;
    if (checkedTexts.contains(text))
        return;
    const std::optional<QTime> time = Schedule::parseTime(text);
    if (time) {
        FUZZ_CHECK(time->isValid(), "a time of day that is no time");
        const size_t second = size_t(time->msecsSinceStartOfDay() / 1000);
        const bool whole = time->msec() == 0;
        if (!whole || !writtenBack.test(second)) {
            const std::optional<QTime> again =
                Schedule::parseTime(time->toString(QStringLiteral("h:mm:ss")));
            FUZZ_CHECK(again == time, "a time written back reads otherwise");
            if (whole)
                writtenBack.set(second);
        }
    }
    // Bounded, so that a long run does not grow without end.
    if (checkedTexts.size() < 100000)
        checkedTexts.insert(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    // The first four bytes pick the moment; the rest is the main settings file.
    const quint32 raw =
        quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16 | quint32(data[3]) << 24;
    const QDateTime now(QDate(2026, 12, 14), QTime::fromMSecsSinceStartOfDay(int(raw % 86400000)));
    const MemoryIni main(QByteArray(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4)));

    const QList<BellPair> pairs = Schedule::readBellPairs(main);
    FUZZ_CHECK(pairs.size() <= Schedule::MaxCountdownPairs, "more pairs than the list shows");
    QStringList starts;
    QStringList ends;
    for (const BellPair &pair : pairs) {
        starts.append(pair.start);
        ends.append(pair.end);
        for (const QString &text : { pair.start, pair.end })
            checkTime(text);
    }
    const QStringList breaks = Schedule::breakTexts(pairs);
    FUZZ_CHECK(breaks.size() == pairs.size(), "one break text a pair");
    for (qsizetype i = 0; i < pairs.size(); ++i)
        ComposeBellLine(int(i + 1), pairs[i].start, pairs[i].end, breaks[i]);

    const std::optional<QString> countdown = ComposeCountdownText(now, starts, ends);
    if (countdown)
        FUZZ_CHECK(!countdown->isEmpty(), "an empty countdown");
    return 0;
}
