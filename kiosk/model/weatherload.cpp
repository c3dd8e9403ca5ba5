/*
 * Chains two requests, a reachability test and then the download, whose body goes through
 * parseFeed. Success and failure alike leave through finish().
 */
#include "model/weatherload.h"

#include "model/weatherfetch.h"

#include <utility>

namespace Weather {

Load::Load(QObject *parent) : QObject(parent), m_fetch(new Fetch(this))
{ }

Load::~Load() = default;

void Load::IsUrlReachable(const QUrl &url, std::function<void(bool)> done)
{
    m_fetch->checkReachable(url, std::move(done));
}

void Load::start(const QUrl &url, std::function<bool()> wanted)
{
    // The load still on its way is overtaken: its callbacks are dropped with its requests.
    m_fetch->cancel();
    m_loading = true;
    IsUrlReachable(url, [this, url, wanted = std::move(wanted)](bool reachable) {
        if (!reachable || !wanted()) {
            finish(std::nullopt);
            return;
        }
        m_fetch->download(url, [this](const std::optional<QByteArray> &body) {
            finish(body ? parseFeed(*body) : std::nullopt);
        });
    });
}

void Load::finish(const std::optional<QList<Forecast>> &forecasts)
{
    // Cleared before the signal: a directly connected slot may call start() again, and clearing
    // afterwards would mark that new load as ended.
    m_loading = false;
    emit finished(forecasts);
}

} // namespace Weather
