#include "model/weatherfetch.h"

#include "installationsettings.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

namespace Weather {

namespace {

QString &baseOverride()
{
    static QString base;
    return base;
}

int &timeoutValue()
{
    static int timeout = 4000;
    return timeout;
}

// A feed is a few kilobytes; a server that streams without end is cut off.
constexpr qint64 MaxFeedBytes = 4 * 1024 * 1024;

bool isHttp(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

QString feedBase()
{
    if (!baseOverride().isEmpty())
        return baseOverride();
    QString fromEnvironment = qEnvironmentVariable("TABLO_WEATHER_FEED_BASE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QString::fromUtf8(InstallationSettings::WeatherFeedBase);
}

void setFeedBase(const QString &base)
{
    baseOverride() = base;
}

int requestTimeout()
{
    return timeoutValue();
}

void setRequestTimeout(int milliseconds)
{
    timeoutValue() = qMax(1, milliseconds);
}

Fetch::Fetch(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // The system's proxy settings, as a browser on the same machine would use them.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

Fetch::~Fetch()
{
    cancel();
}

QNetworkReply *Fetch::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeout());
    QNetworkReply *reply = m_manager->get(request);
    // The transfer time-out restarts with every byte; this one bounds the whole request.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(requestTimeout());
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MaxFeedBytes)
            reply->abort();
    });
    return reply;
}

void Fetch::checkReachable(const QUrl &url, std::function<void(bool)> done)
{
    if (!url.isValid()) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(false); });
        return;
    }
    QNetworkReply *reply = get(url);
    auto answered = std::make_shared<bool>(false);
    auto answer = [this, reply, done = std::move(done), answered](bool reachable) {
        if (*answered)
            return;
        *answered = true;
        reply->disconnect(this);
        // Deleting the reply drops the connection; aborting from inside its own signal
        // would report the error twice.
        reply->deleteLater();
        done(reachable);
    };
    // The status line is enough: the body is not waited for.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, answer, url] {
        if (isHttp(url) && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            answer(true);
    });
    connect(reply, &QNetworkReply::finished, this, [reply, answer = std::move(answer), url] {
        const bool reachable = isHttp(url)
            ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
            : reply->error() == QNetworkReply::NoError;
        answer(reachable);
    });
}

void Fetch::download(const QUrl &url, std::function<void(std::optional<QByteArray>)> done)
{
    if (!url.isValid()) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    QNetworkReply *reply = get(url);
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        reply->disconnect(this);
        reply->deleteLater();
        // An error status (an HTML error page, say) is a failed download too.
        if (reply->error() != QNetworkReply::NoError) {
            done(std::nullopt);
            return;
        }
        done(reply->readAll());
    });
}

void Fetch::cancel()
{
    const auto replies = m_manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

bool Fetch::isBusy() const
{
    const auto replies = m_manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (const QNetworkReply *reply : replies) {
        if (reply->isRunning())
            return true;
    }
    return false;
}

} // namespace Weather
