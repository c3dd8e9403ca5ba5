/*
 * Builds feed documents out of forecast records and serves them over HTTP to the code under test.
 * A ForecastXml turns itself into an element, feed() wraps a list of them into a whole document,
 * and a test stores the resulting bytes in FeedServer's answers under a path. The server works
 * through signals on its own thread, so it answers only while that thread's event loop runs. Call
 * listen() before base(), which needs the port.
 */
#pragma once

// The weather feed the tests serve: forecast elements written as the service writes them, and
// a small HTTP server on 127.0.0.1.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// One forecast element; every attribute can be replaced or removed (an empty value removes it).
struct ForecastXml
{
    QString day = QStringLiteral("6");
    QString month = QStringLiteral("6");
    QString year = QStringLiteral("2021");
    QString tod = QStringLiteral("1");
    QString cloudiness = QStringLiteral("2");
    QString precipitation = QStringLiteral("10");
    QString temperatureMin = QStringLiteral("15");
    QString temperatureMax = QStringLiteral("18");
    QString heatMin = QStringLiteral("13");
    QString heatMax = QStringLiteral("16");
    QString direction = QStringLiteral("5");
    QString windMin = QStringLiteral("1");
    QString windMax = QStringLiteral("3");
    QString relwetMin = QStringLiteral("60");
    QString relwetMax = QStringLiteral("70");
    QString pressureMin = QStringLiteral("745");
    QString pressureMax = QStringLiteral("747");

    QString toXml() const
    {
        // The leading space belongs to the attribute, so a dropped one leaves no gap. Only a null
        // QString drops it; an empty string that isn't null is written as an empty attribute.
        // Values aren't escaped, so a quote or an ampersand in one makes the feed malformed.
        auto attr = [](const char *name, const QString &value) {
            return value.isNull() ? QString()
                                  : QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), value);
        };
        // The first arg() call fills the nine lowest markers and the second the remaining %10 to
        // %17, so the temperature's min and max come from different calls. Arguments follow the
        // markers, not the order of the fields: pressure precedes temperature, and wind direction
        // comes after its min and max.
        return QStringLiteral("<FORECAST%1%2%3%4 hour=\"9\" predict=\"0\">"
                              "<PHENOMENA%5%6 rpower=\"0\" spower=\"0\"/>"
                              "<PRESSURE%7%8/><TEMPERATURE%9%10/>"
                              "<WIND%11%12%13/><RELWET%14%15/><HEAT%16%17/></FORECAST>")
            .arg(attr("day", day), attr("month", month), attr("year", year), attr("tod", tod),
                 attr("cloudiness", cloudiness), attr("precipitation", precipitation),
                 attr("min", pressureMin), attr("max", pressureMax), attr("min", temperatureMin))
            .arg(attr("max", temperatureMax), attr("min", windMin), attr("max", windMax),
                 attr("direction", direction), attr("min", relwetMin), attr("max", relwetMax),
                 attr("min", heatMin), attr("max", heatMax));
    }
};
// Lets a ForecastXml travel in a QVariant, as a column of test data does.
Q_DECLARE_METATYPE(ForecastXml)

inline QByteArray feed(const QList<ForecastXml> &forecasts)
{
    QString town;
    for (const ForecastXml &f : forecasts)
        town += f.toXml();
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MMWEATHER><REPORT type=\"frc3\">"
               "<TOWN index=\"27611\" sname=\"x\" latitude=\"55\" longitude=\"37\">%1</TOWN>"
               "</REPORT></MMWEATHER>\n")
        .arg(town)
        .toUtf8();
}

// Four forecasts, today night and morning, tomorrow day and evening.
inline QList<ForecastXml> validForecasts()
{
    // Starts as four default records, so only the differences are set: the first two keep day 6,
    // and the second equals the defaults throughout.
    QList<ForecastXml> list(4);
    list[0].tod = "0";
    list[0].cloudiness = "0";
    list[0].temperatureMin = "0";
    list[0].temperatureMax = "3";
    list[1].tod = "1";
    list[2].day = "7";
    list[2].tod = "2";
    list[2].cloudiness = "3";
    list[2].precipitation = "9";
    list[2].temperatureMin = "-2";
    list[2].temperatureMax = "-1";
    list[3].day = "7";
    list[3].tod = "3";
    list[3].cloudiness = "1";
    list[3].precipitation = "4";
    return list;
}

// A small HTTP server on 127.0.0.1: each path has its answer; "/xml/silent.xml" is
// accepted and never answered. Counts the requests it saw.
class FeedServer : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
    };
    // Keyed by the full path of the request, such as "/xml/valid.xml"; a path not listed here gets
    // a 404.
    QHash<QString, Answer> answers;
    // In order of arrival, silent requests included; it grows until a test clears it.
    QStringList requests;

    FeedServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { serve(socket); });
            }
        });
    }
    // No port is given, so the system picks a free one.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:%1/xml/").arg(m_server.serverPort());
    }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        // A request may arrive in pieces; they are gathered per socket until the blank line that
        // ends the headers.
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        pending.clear();
        const QString path = requestLine.value(1);
        requests.append(path);
        // The connection stays open, so the client's own timeout has to end the wait.
        if (path.endsWith(QLatin1String("/silent.xml")))
            return;
        const Answer answer =
            answers.value(path, Answer { 404, "<html><body>Not found</body></html>" });
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status)
            + (answer.status == 200 ? " OK" : " Error")
            + "\r\nContent-Type: text/xml\r\nContent-Length: "
            + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n"
            + answer.body;
        socket->write(reply);
        // Closes only after the reply has been written out.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // Sockets live as long as the server object, so a key is never reused for another connection;
    // deleting sockets earlier would require removing their entries.
    QHash<QTcpSocket *, QByteArray> m_pending;
};
