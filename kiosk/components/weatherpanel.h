#pragma once

#include <QDate>
#include <QFrame>
#include <QList>

namespace Weather {
struct Forecast;
} // namespace Weather

// The main screen's weather panel: up to four forecast slots, each with its date, time of
// day, temperatures, wind, humidity, pressure and cloudiness picture, and the weather
// service's name below them. The window only places it.
class WeatherPanel : public QFrame
{
    Q_OBJECT
public:
    explicit WeatherPanel(QWidget *parent = nullptr);

    // Builds the slots of forecasts (the first four) at the panel's present size; today
    // names the time of day. Every picture is checked first: when one is missing nothing
    // is built and false is returned.
    bool setForecasts(const QList<Weather::Forecast> &forecasts, const QDate &today);
    // Removes what a previous feed built.
    void clear();
};
