/*
 * Turns the feed's XML into checked Forecast values and those values into the Russian texts and
 * picture path of a slot. parseFeed first collects raw attributes while it walks the document,
 * then passes each raw element to toForecast, which checks date and codes and copies the remaining
 * texts. The text functions index the word tables with these codes unchecked, so they rely on a
 * Forecast that came through toForecast. Nothing here keeps state between calls.
 */
#include "model/weatherfeed.h"

#include "model/startupsettings.h"

#include <QHash>
#include <QXmlStreamReader>

namespace Weather {

const QStringList DayPartNames = {
    QStringLiteral("ночью"),
    QStringLiteral("утром"),
    QStringLiteral("денем"),
    QStringLiteral("вечером"),
};

const QStringList WindDirectionNames = {
    QStringLiteral("северный"), QStringLiteral("СВ"),    QStringLiteral("восточный"),
    QStringLiteral("ЮВ"),       QStringLiteral("южный"), QStringLiteral("ЮЗ"),
    QStringLiteral("западный"), QStringLiteral("СЗ"),
};

const QStringList MonthNamesGenitive = {
    QStringLiteral("января"),  QStringLiteral("февраля"), QStringLiteral("марта"),
    QStringLiteral("апреля"),  QStringLiteral("мая"),     QStringLiteral("июня"),
    QStringLiteral("июля"),    QStringLiteral("августа"), QStringLiteral("сентября"),
    QStringLiteral("октября"), QStringLiteral("ноября"),  QStringLiteral("декабря"),
};

// The position is the code, so the repeated word and the entry without text must stay: dropping
// the second "снег" (7) would move "гроза" from 8 to 7. Both cloudiness and precipitation are
// looked up here.
const QStringList PhenomenonNames = {
    QStringLiteral("ясно"),        QStringLiteral("малооблачно"),
    QStringLiteral("облачно"),     QStringLiteral("пасмурно"),
    QStringLiteral("дождь"),       QStringLiteral("ливень"),
    QStringLiteral("снег"),        QStringLiteral("снег"),
    QStringLiteral("гроза"),       QString(),
    QStringLiteral("без осадков"),
};

namespace {

// The attributes of one forecast element and of its first child element of each name.
struct RawForecast
{
    QXmlStreamAttributes attributes;
    QHash<QString, QXmlStreamAttributes> children;
};

// Keeps a missing attribute apart from one that is present but empty: the first gives nothing, the
// second an empty text.
std::optional<QString> attribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    if (!attributes.hasAttribute(name))
        return std::nullopt;
    return attributes.value(name).toString();
}

std::optional<QString> childAttribute(const RawForecast &raw, const QString &child,
                                      const QString &name)
{
    const auto it = raw.children.constFind(child);
    if (it == raw.children.constEnd())
        return std::nullopt;
    return attribute(*it, name);
}

// An integer code that names an entry of its word table.
std::optional<int> code(const std::optional<QString> &text, qsizetype tableSize)
{
    if (!text)
        return std::nullopt;
    const std::optional<int> value = StartupSettings::toDecimal(*text);
    // The table size is the first rejected value: with the four day parts 3 passes and 4 gives
    // nothing. This check is what lets the text functions call at() without one of their own.
    if (!value || *value < 0 || *value >= tableSize)
        return std::nullopt;
    return value;
}

std::optional<Forecast> toForecast(const RawForecast &raw)
{
    Forecast f;
    const auto day = StartupSettings::toDecimal(
        attribute(raw.attributes, QStringLiteral("day")).value_or(QString()));
    const auto month = StartupSettings::toDecimal(
        attribute(raw.attributes, QStringLiteral("month")).value_or(QString()));
    const auto year = StartupSettings::toDecimal(
        attribute(raw.attributes, QStringLiteral("year")).value_or(QString()));
    if (!day || !month || !year)
        return std::nullopt;
    // QDate takes year, month, day. A date that does not exist, such as 31 April, comes out
    // invalid and drops the forecast.
    f.date = QDate(*year, *month, *day);
    if (!f.date.isValid())
        return std::nullopt;

    // The text is kept beside its code because picturePath needs the feed's own spelling, while
    // the words are looked up by number.
    const auto tod = attribute(raw.attributes, QStringLiteral("tod"));
    const auto todCode = code(tod, DayPartNames.size());
    const auto cloudiness =
        childAttribute(raw, QStringLiteral("PHENOMENA"), QStringLiteral("cloudiness"));
    const auto cloudinessCode = code(cloudiness, PhenomenonNames.size());
    const auto precipitationCode =
        code(childAttribute(raw, QStringLiteral("PHENOMENA"), QStringLiteral("precipitation")),
             PhenomenonNames.size());
    const auto directionCode =
        code(childAttribute(raw, QStringLiteral("WIND"), QStringLiteral("direction")),
             WindDirectionNames.size());
    // Has to stand before the assignments below, which dereference these optionals. A present code
    // also proves that its text is present, so tod and cloudiness need no test of their own.
    if (!todCode || !cloudinessCode || !precipitationCode || !directionCode)
        return std::nullopt;
    f.todText = *tod;
    f.tod = *todCode;
    f.cloudinessText = *cloudiness;
    f.cloudiness = *cloudinessCode;
    f.precipitation = *precipitationCode;
    f.windDirection = *directionCode;

    // Pairs each child element and attribute with the member of f that receives it. The values
    // stay text and are not checked as numbers; only a missing one rejects the forecast.
    struct Field
    {
        const char *element;
        const char *name;
        QString *target;
    };
    const Field fields[] = {
        { "TEMPERATURE", "min", &f.temperatureMin },
        { "TEMPERATURE", "max", &f.temperatureMax },
        { "HEAT", "min", &f.heatMin },
        { "HEAT", "max", &f.heatMax },
        { "WIND", "min", &f.windMin },
        { "WIND", "max", &f.windMax },
        { "RELWET", "min", &f.relwetMin },
        { "RELWET", "max", &f.relwetMax },
        { "PRESSURE", "min", &f.pressureMin },
        { "PRESSURE", "max", &f.pressureMax },
    };
    for (const Field &field : fields) {
        const auto value =
            childAttribute(raw, QLatin1String(field.element), QLatin1String(field.name));
        if (!value)
            return std::nullopt;
        *field.target = *value;
    }
    return f;
}

} // namespace

std::optional<QList<Forecast>> parseFeed(const QByteArray &xml)
{
    // Only four levels matter: document element, REPORT, TOWN, forecasts and their
    // children. The first REPORT and the first TOWN in it count.
    QXmlStreamReader reader(xml);
    // Conversion waits until the loop has ended, so that an XML error late in the document still
    // rejects everything before it.
    QList<RawForecast> raws;
    int depth = 0;
    int reportDepth = 0; // 0: not inside the REPORT that counts
    int townDepth = 0;
    bool reportSeen = false;
    bool townSeen = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Counted before the tests, so the document element is 1, REPORT 2, TOWN 3, a forecast
            // 4 and its children 5. Deeper elements are counted but not read.
            ++depth;
            const QStringView name = reader.name();
            if (depth == 2 && !reportSeen && name == QLatin1String("REPORT")) {
                reportSeen = true;
                reportDepth = depth;
            } else if (depth == 3 && reportDepth && !townSeen && name == QLatin1String("TOWN")) {
                townSeen = true;
                townDepth = depth;
            } else if (depth == 4 && townDepth) {
                // The element's name is not tested: whatever lies directly in TOWN becomes a
                // forecast.
                raws.append(RawForecast { reader.attributes(), {} });
            } else if (depth == 5 && townDepth) {
                // The list cannot be empty here, since the parent at depth 4 was appended when it
                // opened in the same TOWN.
                RawForecast &raw = raws.last();
                const QString child = name.toString();
                if (!raw.children.contains(child))
                    raw.children.insert(child, reader.attributes());
            }
        } else if (reader.isEndElement()) {
            // Compared before depth is lowered, while it is still the level of the closing
            // element. The seen flags stay set, so a second TOWN or REPORT is passed over.
            if (depth == townDepth)
                townDepth = 0;
            if (depth == reportDepth)
                reportDepth = 0;
            --depth;
        }
    }
    // The loop also ends on an error, for instance a document cut off halfway, so the error has to
    // be asked for separately.
    if (reader.hasError() || raws.isEmpty())
        return std::nullopt;

    QList<Forecast> forecasts;
    for (const RawForecast &raw : std::as_const(raws)) {
        std::optional<Forecast> f = toForecast(raw);
        // One unusable forecast rejects the whole feed, even one beyond MaxSlots, which is not
        // applied here.
        if (!f)
            return std::nullopt;
        forecasts.append(*f);
    }
    return forecasts;
}

QString feedUrl(const QString &base, const QString &cityCode)
{
    // No separator is added, so base has to bring its own: "x/" and "12" give "x/12.xml".
    return base + cityCode + QStringLiteral(".xml");
}

// Works on the text, not on a number: "15" becomes "+15", "-3" stays, and "00" becomes "+00"
// because only an exact "0" counts as zero.
QString SignedValue(const QString &text)
{
    if (text == QLatin1String("0"))
        return QStringLiteral(" 0");
    if (text.contains(u'-'))
        return text;
    return u'+' + text;
}

QString dateText(const Forecast &f)
{
    // Months count from 1 and the table from 0: 6 June reads index 5, "июня". The date must be
    // valid, or the index falls outside the table.
    return QString::number(f.date.day()) + u' ' + MonthNamesGenitive.at(f.date.month() - 1);
}

QString todText(const Forecast &f, const QDate &today)
{
    const QString prefix = f.date == today ? QStringLiteral("Сегодня ") : QStringLiteral("Завтра ");
    return prefix + DayPartNames.at(f.tod);
}

QString temperatureText(const Forecast &f)
{
    return SignedValue(f.temperatureMin) + QStringLiteral(".. ") + SignedValue(f.temperatureMax);
}

QString heatText(const Forecast &f)
{
    return QStringLiteral("Real  ") + SignedValue(f.heatMin) + QStringLiteral(".. ")
        + SignedValue(f.heatMax);
}

QString windText(const Forecast &f)
{
    return QStringLiteral("Ветер \"") + WindDirectionNames.at(f.windDirection)
        + QStringLiteral("\", ") + f.windMin + QStringLiteral(".. ") + f.windMax
        + QStringLiteral(" м/с");
}

QString relwetText(const Forecast &f)
{
    return QStringLiteral("Влажность ") + f.relwetMin + QStringLiteral(".. ") + f.relwetMax
        + QStringLiteral(" %");
}

QString pressureText(const Forecast &f)
{
    return QStringLiteral("Давление ") + f.pressureMin + QStringLiteral(" - ") + f.pressureMax
        + QStringLiteral(" мм рт. ст.");
}

QString cloudinessText(const Forecast &f)
{
    return PhenomenonNames.at(f.cloudiness);
}

QString precipitationText(const Forecast &f)
{
    return PhenomenonNames.at(f.precipitation);
}

QString picturePath(const Forecast &f)
{
    // The two texts are joined with nothing between them: tod "1" and cloudiness "3" give
    // "cloudiness/13.png".
    return QStringLiteral("cloudiness/") + f.todText + f.cloudinessText + QStringLiteral(".png");
}

} // namespace Weather
