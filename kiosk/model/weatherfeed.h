#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The weather informer's XML feed: the reader, the word tables and the texts of a forecast
// slot. No window and no network here.
namespace Weather {

// Texts shown exactly as listed.
extern const QStringList DayPartNames; // tod 0 to 3
extern const QStringList WindDirectionNames; // direction 0 to 7
extern const QStringList MonthNamesGenitive; // month 1 to 12, index 0 is January
extern const QStringList PhenomenonNames; // cloudiness 0 to 3 and precipitation 4 to 10

// The panel has room for this many slots; later forecasts of a feed are not shown.
constexpr int MaxSlots = 4;

// One forecast element of the feed. Texts are kept as written in the feed where they are
// shown as written; codes are checked against their word tables.
struct Forecast
{
    QDate date;
    QString todText; // as written: the picture name is built from it
    int tod = 0;
    QString cloudinessText; // as written
    int cloudiness = 0;
    int precipitation = 0;
    QString temperatureMin;
    QString temperatureMax;
    QString heatMin;
    QString heatMax;
    int windDirection = 0;
    QString windMin;
    QString windMax;
    QString relwetMin;
    QString relwetMax;
    QString pressureMin;
    QString pressureMax;
};

// Document element / REPORT / TOWN / every child of TOWN in document order. Empty when the
// feed cannot be used: not well-formed XML, no REPORT or TOWN, no forecast, a date that is
// not a valid day-month-year date, a code that is missing, not an integer or outside its
// word table, or any other attribute that is read missing.
std::optional<QList<Forecast>> parseFeed(const QByteArray &xml);

// The feed's address: base + city code + ".xml".
QString feedUrl(const QString &base, const QString &cityCode);

// "0" gets a blank in front, a text holding "-" stays, any other text gets "+".
QString SignedValue(const QString &text);

// Texts of one slot.
QString dateText(const Forecast &f); // 6 июня
QString todText(const Forecast &f, const QDate &today); // Сегодня утром / Завтра утром
QString temperatureText(const Forecast &f); // +15.. +18
QString heatText(const Forecast &f); // Real  +13.. +16
QString windText(const Forecast &f); // Ветер "ЮЗ", 1.. 3 м/с
QString relwetText(const Forecast &f); // Влажность 60.. 70 %
QString pressureText(const Forecast &f); // Давление 745 - 747 мм рт. ст.
QString cloudinessText(const Forecast &f);
QString precipitationText(const Forecast &f);
// Picture file of the slot, relative to the working folder: cloudiness/<tod><cloudiness>.png
QString picturePath(const Forecast &f);

} // namespace Weather
