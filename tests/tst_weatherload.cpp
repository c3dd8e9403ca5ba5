// The weather panel's load without a window: the reachability test, the download and the
// reading of the feed against a real server, and a load overtaken by the next.
#include "model/weatherfetch.h"
#include "model/weatherload.h"
#include "weatherfeedsupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Weather;

namespace {

// The server answers on the test's own thread, which a loaded machine may hold for seconds.
constexpr int AnswerBound = 10000;
constexpr int SilentBound = 500;

using Answer = std::optional<QList<Forecast>>;

} // namespace

class WeatherLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void answers_data();
    void answers();
    void newLoadOvertakesTheOneUnderWay();

private:
    QUrl url(const QString &city) const { return QUrl(feedUrl(m_server.base(), city)); }

    FeedServer m_server;
};

void WeatherLoadTest::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.answers.insert("/xml/valid.xml", { 200, feed(validForecasts()) });
    m_server.answers.insert("/xml/error.xml", { 500, feed(validForecasts()) });
    m_server.answers.insert("/xml/malformed.xml",
                            { 200, feed(validForecasts()).replace("</TOWN>", "") });
    setRequestTimeout(AnswerBound);
}

void WeatherLoadTest::cleanup()
{
    setRequestTimeout(AnswerBound);
}

void WeatherLoadTest::answers_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<int>("forecasts"); // -1: none
    QTest::addColumn<bool>("downloaded");

    QTest::newRow("feed read") << "valid" << true << 4 << true;
    QTest::newRow("switched off once the server answered") << "valid" << false << -1 << false;
    QTest::newRow("error page with a feed in it") << "error" << true << -1 << true;
    QTest::newRow("unknown city") << "unknown" << true << -1 << true;
    QTest::newRow("malformed feed") << "malformed" << true << -1 << true;
    QTest::newRow("server silent past the bound") << "silent" << true << -1 << false;
    QTest::newRow("nobody listening") << "" << true << -1 << false;
}

void WeatherLoadTest::answers()
{
    QFETCH(QString, city);
    QFETCH(bool, wanted);
    QFETCH(int, forecasts);
    QFETCH(bool, downloaded);
    if (city == "silent")
        setRequestTimeout(SilentBound);
    const QUrl where = city.isEmpty() ? QUrl("http://127.0.0.1:1/xml/none.xml") : url(city);
    m_server.requests.clear();

    Load load;
    QSignalSpy finished(&load, &Load::finished);
    int asked = 0;
    load.start(where, [&] {
        ++asked;
        return wanted;
    });
    QVERIFY(load.isLoading());
    QVERIFY(finished.wait(2 * AnswerBound));
    QVERIFY(!load.isLoading());
    QCOMPARE(finished.size(), 1);
    const auto answer = finished.at(0).at(0).value<Answer>();
    QCOMPARE(answer ? int(answer->size()) : -1, forecasts);
    // Asked only once the server has answered at all.
    QCOMPARE(asked, city.isEmpty() || city == "silent" ? 0 : 1);
    // The reachability test, then the download: one request each to the server.
    if (!city.isEmpty())
        QCOMPARE(m_server.requests.count("/xml/" + city + ".xml"), downloaded ? 2 : 1);
}

void WeatherLoadTest::newLoadOvertakesTheOneUnderWay()
{
    setRequestTimeout(60000);
    m_server.requests.clear();
    Load load;
    QSignalSpy finished(&load, &Load::finished);
    load.start(url("silent"), [] { return true; });
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.count("/xml/silent.xml"), 1, AnswerBound);
    load.start(url("valid"), [] { return true; });
    QVERIFY(load.isLoading());
    QVERIFY(finished.wait(2 * AnswerBound));
    // Only the second load answers; the silent one is dropped, not reported as a failure.
    QCOMPARE(finished.size(), 1);
    const auto answer = finished.at(0).at(0).value<Answer>();
    QVERIFY(answer);
    QCOMPARE(answer->size(), 4);
    QVERIFY(!finished.wait(SilentBound));
}

QTEST_GUILESS_MAIN(WeatherLoadTest)

#include "tst_weatherload.moc"
