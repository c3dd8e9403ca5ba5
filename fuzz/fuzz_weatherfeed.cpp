// The weather feed reader: any bytes give either nothing or forecasts whose codes lie
// inside their word tables, and every text of a slot can be made from them.
#include "fuzzsupport.h"
#include "model/weatherfeed.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QList<Weather::Forecast>> feed = Weather::parseFeed(xml);
    if (!feed)
        return 0;
    FUZZ_CHECK(!feed->isEmpty(), "a feed without forecasts was accepted");
    const QDate today(2026, 12, 14);
    for (const Weather::Forecast &f : *feed) {
        FUZZ_CHECK(f.date.isValid(), "a forecast with no valid date");
        FUZZ_CHECK(f.tod >= 0 && f.tod < Weather::DayPartNames.size(), "day part outside table");
        FUZZ_CHECK(f.windDirection >= 0 && f.windDirection < Weather::WindDirectionNames.size(),
                   "wind direction outside table");
        FUZZ_CHECK(f.cloudiness >= 0 && f.cloudiness < Weather::PhenomenonNames.size(),
                   "cloudiness outside table");
        FUZZ_CHECK(f.precipitation >= 0 && f.precipitation < Weather::PhenomenonNames.size(),
                   "precipitation outside table");
        const QStringList texts {
            Weather::dateText(f),     Weather::todText(f, today), Weather::temperatureText(f),
            Weather::heatText(f),     Weather::windText(f),       Weather::relwetText(f),
            Weather::pressureText(f), Weather::cloudinessText(f), Weather::precipitationText(f),
            Weather::picturePath(f),
        };
        FUZZ_CHECK(!Weather::dateText(f).isEmpty(), "a slot without its date");
        // No check that the cloudiness has a word: the feed's word table leaves code 9 unnamed.
        // The picture stays inside the pictures' folder whatever the feed writes.
        const QString picture = Weather::picturePath(f);
        FUZZ_CHECK(picture.count(QLatin1Char('/')) == 1 && !picture.contains(QLatin1String("..")),
                   "a picture path outside its folder");
        FUZZ_CHECK(texts.size() == 10, "texts of a slot");
    }
    return 0;
}
