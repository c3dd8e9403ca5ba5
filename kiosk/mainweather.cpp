// The main screen's weather panel: the feed fetched in the background, the panel and the
// strip's frame placed by the answer.
#include "Unit1.h"
#include "model/clock.h"
#include "model/runtimesettings.h"
#include "model/weatherfeed.h"
#include "model/weatherfetch.h"

#include <QFrame>

void TForm1::Timer4Timer()
{
    // The panel's old controls go when the new answer is applied, not before: the panel
    // does not stand empty while the feed is on its way.
    loadWeater();
}

void TForm1::IsUrlReachable(const QString &url, std::function<void(bool)> done)
{
    if (!m_weatherFetch)
        m_weatherFetch = new Weather::Fetch(this);
    m_weatherFetch->checkReachable(QUrl(url), std::move(done));
}

bool TForm1::isWeatherLoading() const
{
    return m_weatherLoading;
}

void TForm1::loadWeater()
{
    // A load still on its way is overtaken by this one.
    if (m_weatherFetch)
        m_weatherFetch->cancel();
    m_weatherLoading = true;
    const QString url = Weather::feedUrl(Weather::feedBase(), runtimeSettings().CityCode);
    IsUrlReachable(url, [this, url](bool reachable) {
        if (!reachable || !runtimeSettings().WeatherEnabled) {
            applyForecasts(nullptr);
            return;
        }
        m_weatherFetch->download(QUrl(url), [this](std::optional<QByteArray> body) {
            const auto forecasts = body ? Weather::parseFeed(*body) : std::nullopt;
            applyForecasts(forecasts ? &*forecasts : nullptr);
        });
    });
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

void TForm1::applyForecasts(const QList<Weather::Forecast> *forecasts)
{
    m_weatherLoading = false;
    // The slots are built at the size the panel takes when shown.
    Panel4->setGeometry(MainLayout::compute(width(), height(), MainLayout::Weather::Shown).Panel4);
    if (!forecasts || !Panel4->setForecasts(*forecasts, Clock::now().date())) {
        Panel4->clear();
        hideWeather();
        return;
    }
    showWeatherBand();
}
