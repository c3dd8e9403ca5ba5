#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace Weather {

// Base address of the feed: the installation setting, unless the environment variable
// TABLO_WEATHER_FEED_BASE names another one (a developer's and the demo's aid).
QString feedBase();
// Tests point the feed at their own server; an empty text restores the default.
void setFeedBase(const QString &base);

// Upper bound of each request, so that a server that never answers cannot hold the panel.
int requestTimeout();
void setRequestTimeout(int milliseconds);

// The network side of the weather panel. Nothing here blocks: each request is bounded by
// requestTimeout() and answers through its callback on the caller's thread, from the event
// loop.
class Fetch : public QObject
{
    Q_OBJECT
public:
    explicit Fetch(QObject *parent = nullptr);
    ~Fetch() override;

    // True once the server answers with any HTTP status, error statuses included (for a
    // local file: once it can be read); false on no connection, no answer within the bound,
    // or any other failure.
    void checkReachable(const QUrl &url, std::function<void(bool)> done);
    // The body of a successful answer; nothing on an error status, a failure or no answer
    // within the bound.
    void download(const QUrl &url, std::function<void(std::optional<QByteArray>)> done);
    // Abandons the requests in flight; their callbacks are not called.
    void cancel();
    bool isBusy() const;

private:
    QNetworkReply *get(const QUrl &url);

    QNetworkAccessManager *m_manager = nullptr;
};

} // namespace Weather
