#pragma once

#include "model/weatherfeed.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace Weather {

class Fetch;

// The weather panel's load: the reachability test, then the download and the reading of the
// feed, each bounded by the fetch's time-out. The panel shows what finished() hands it; a
// new start() overtakes a load under way, whose answer is then never given.
class Load : public QObject
{
    Q_OBJECT
public:
    explicit Load(QObject *parent = nullptr);
    ~Load() override;

    // Loads the feed at url. wanted is asked once the server has answered, so that a weather
    // switched off meanwhile is not shown.
    void start(const QUrl &url, std::function<bool()> wanted);
    // True from start() until finished() has been emitted.
    bool isLoading() const { return m_loading; }

    // True when an HTTP request for the URL gets any status, error statuses included.
    void IsUrlReachable(const QUrl &url, std::function<void(bool)> done);

signals:
    // The forecasts read from the feed; nothing when the server is unreachable, the weather
    // is not wanted, or the feed cannot be read.
    void finished(const std::optional<QList<Weather::Forecast>> &forecasts);

private:
    void finish(const std::optional<QList<Forecast>> &forecasts);

    Fetch *m_fetch = nullptr;
    bool m_loading = false;
};

} // namespace Weather
