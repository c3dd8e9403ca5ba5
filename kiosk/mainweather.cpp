// The main screen's weather panel: its place beside the strip, set by the load's answer.
#include "Unit1.h"
#include "model/clock.h"
#include "model/runtimesettings.h"
#include "model/weatherfeed.h"
#include "model/weatherfetch.h"
#include "model/weatherload.h"

#include <QFrame>

void TForm1::Timer4Timer()
{
    // The panel's old controls go when the new answer is applied, not before: the panel
    // does not stand empty while the feed is on its way.
    loadWeater();
}

bool TForm1::isWeatherLoading() const
{
    return WeatherLoad->isLoading();
}

void TForm1::loadWeater()
{
    WeatherLoad->start(QUrl(Weather::feedUrl(Weather::feedBase(), runtimeSettings().CityCode)),
                       [] { return runtimeSettings().WeatherEnabled; });
}

void TForm1::hideWeather()
{
    Panel4->hide();
    Panel2->setGeometry(MainLayout::compute(width(), height(), MainLayout::Weather::Hidden).Panel2);
    placeStrip();
}

void TForm1::showWeatherBand()
{
    const MainLayout l = MainLayout::compute(width(), height(), MainLayout::Weather::Shown);
    Panel4->setGeometry(l.Panel4);
    Panel2->setGeometry(l.Panel2);
    Panel4->show();
    placeStrip();
}

void TForm1::applyForecasts(const std::optional<QList<Weather::Forecast>> &forecasts)
{
    // The slots are built at the size the panel takes when shown.
    Panel4->setGeometry(MainLayout::compute(width(), height(), MainLayout::Weather::Shown).Panel4);
    if (!forecasts || !Panel4->setForecasts(*forecasts, Clock::now().date())) {
        Panel4->clear();
        hideWeather();
        return;
    }
    showWeatherBand();
}
