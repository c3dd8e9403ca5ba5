/*
 * Checks weather code at three levels: turning feed XML into forecasts and caption texts, fetching
 * over HTTP within a time bound, and the panel that TForm1 lays out beside its picture strip. One
 * local server, filled in initTestCase(), answers by request path, so the city code chosen in a
 * test decides which good or bad reply the form gets. init() prepares a new program folder, a
 * fixed date and the server's address before a test body runs. Panel tests write the settings file
 * before they create the form, and later steer the running form through runtimeSettings() and a
 * direct call of Timer4Timer(). Client and server share a thread, so waits must keep processing
 * events or no answer can arrive.
 */
#include "Unit1.h"
#include "components/dialogs.h"
#include "components/picshow.h"
#include "installationsettings.h"
#include "kiosktestsupport.h"
#include "model/clock.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "model/weatherfeed.h"
#include "model/weatherfetch.h"
#include "testsupport.h"
#include "weatherfeedsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Weather;

namespace {

// The first forecast of validForecasts() carries this date and the third the day after. The clock
// is pinned to it too, so the words for today and tomorrow do not depend on the day of the run.
const QDate Today(2021, 6, 6);

// The server answers on the test's own thread, which a loaded machine or a window's start-up
// may hold for seconds: an answer is given this long before it counts as lost. A silent
// server is given far less, so that its tests do not wait long.
constexpr int AnswerBound = 10000;
// A test that sets this bound need not restore it: init() puts AnswerBound back before the next
// one.
constexpr int SilentBound = 500;
// Longer than either: by then every request has its answer.
constexpr int Settled = 2 * AnswerBound;

// The strip's frame at 1280x1024 without and with the weather panel beside it.
const QRect StripAlone(6, 169, 1270, 774);
// The panel takes 304 pixels from the left: 6 + 304 = 310 and 1270 - 304 = 966. The right edge
// stays where it was, as 6 + 1270 and 310 + 966 are both 1276.
const QRect StripBesidePanel(310, 169, 966, 774);

// The weather load under way has been applied (a silent server runs out its bound first).
bool answered(const TForm1 &form)
{
    // qWaitFor() processes events while it waits, which the server needs in order to answer. It
    // returns true at once when nothing is loading, and true after a failed load as well, so
    // callers must still look at the panel to learn the outcome.
    return QTest::qWaitFor([&] { return !form.isWeatherLoading(); }, Settled);
}

// The hourly reload, applied.
bool reload(TForm1 &form)
{
    // Calls the timer's handler directly rather than waiting an hour. The new load is already
    // under way when the handler returns, so answered() waits for this load and does not see the
    // idle state before it.
    form.Timer4Timer();
    return answered(form);
}

QString cloudinessSource()
{
    // QStringLiteral needs a literal at compile time, so CLOUDINESS_DIR must expand to a quoted
    // string.
    return QStringLiteral(CLOUDINESS_DIR);
}

} // namespace

// QtTest runs the private slots as tests and pairs a function with the rows of its _data()
// namesake. init() and cleanup() run around a single row, not around a whole table, so rows cannot
// lean on state left by earlier ones.
class WeatherTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The reader.
    void readsFourForecasts();
    void slotTexts_data();
    void slotTexts();
    void signedValue_data();
    void signedValue();
    void todayOrTomorrow_data();
    void todayOrTomorrow();
    void unusableFeeds_data();
    void unusableFeeds();
    void moreThanFourForecastsAreRead();
    void feedUrl();
    void shippedPicturesAreComplete();

    // The network side against a real server.
    void reachability_data();
    void reachability();
    void silentServerIsBounded();
    void download_data();
    void download();

    // The panel.
    void panelWithFourForecasts();
    void panelHiddenOnFailure_data();
    void panelHiddenOnFailure();
    void silentServerDoesNotHoldStartUp();
    void feedFromFileUrl();
    void hourlyReloadRebuildsAndHides();
    void reloadKeepsOldPanelUntilAnswer();
    void manyReloadsLeaveNothingBehind();
    void stripPictureFollowsThePanel();

private:
    void writeSettings(const QString &city, bool weather = true);
    std::unique_ptr<TForm1> startForm();

    // Lives for the whole run: its answers stay from test to test, while its request log is
    // emptied by init() so that counts start from zero.
    FeedServer m_server;
    // The program folder of the current test. It is also the working directory, so a relative path
    // such as "feeds/local.xml" and m_dir->filePath("feeds/local.xml") name the same file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Its message list lets the panel tests assert that neither a good feed nor a failed one
    // raises a dialog.
    RecordingDialogs m_dialogs;
};

void WeatherTest::initTestCase()
{
    // A failure here makes QtTest skip the test functions altogether, so none of them runs without
    // a listening server.
    QVERIFY(m_server.listen());
    // The key is the request path, and the city code is the file name in it: city "valid" asks for
    // /xml/valid.xml. The cities "unknown" and "silent" have no entry here; the tests count on a
    // 404 for the first and on no answer for the second.
    m_server.answers.insert("/xml/valid.xml", { 200, feed(validForecasts()) });
    m_server.answers.insert(
        "/xml/error.xml", { 500, "<html><body><h1>500 Internal Server Error</h1></body></html>" });
    // Sent with status 200, so the transfer succeeds and it is the parser that has to refuse it.
    m_server.answers.insert("/xml/malformed.xml",
                            { 200, feed(validForecasts()).replace("</TOWN>", "") });
    // One incomplete forecast among four is enough to hide the whole panel, not just its slot.
    QList<ForecastXml> missing = validForecasts();
    missing[2].tod = QString();
    m_server.answers.insert("/xml/missing.xml", { 200, feed(missing) });
    // This feed gets past the parser and fails at the picture: the second forecast has tod 1, so
    // with cloudiness 5 it asks for cloudiness/15.png, while the pictures run from 00 to 33.
    QList<ForecastXml> noPicture = validForecasts();
    noPicture[1].cloudiness = "5"; // a code of the word table without a picture
    m_server.answers.insert("/xml/nopicture.xml", { 200, feed(noPicture) });
    // Fewer forecasts than slots, to check that a reload shrinks the panel.
    QList<ForecastXml> two = validForecasts().mid(0, 2);
    m_server.answers.insert("/xml/two.xml", { 200, feed(two) });
}

void WeatherTest::init()
{
    // Has to come first: the steps below use relative paths, which must land in the new folder.
    QVERIFY(TestSupport::startInFreshProgramFolder(m_dir, m_dialogs));
    QDir().mkpath("cloudiness");
    const QStringList pictures = QDir(cloudinessSource()).entryList({ "*.png" });
    // picturePath() yields paths relative to the program folder, and a picture that is not found
    // hides the panel. Without these copies the tests that expect a visible panel would fail.
    for (const QString &name : pictures)
        QVERIFY(QFile::copy(cloudinessSource() + "/" + name, "cloudiness/" + name));
    Clock::setSource([] { return QDateTime(Today, QTime(9, 5, 7)); });
    // Set before the test body creates a form, because the form sends its first request during
    // start-up.
    Weather::setFeedBase(m_server.base());
    Weather::setRequestTimeout(AnswerBound);
    m_server.requests.clear();
}

// QtTest calls this after a failed test too, so the overrides do not leak into the next one. A
// form held in a local variable is already destroyed by then.
void WeatherTest::cleanup()
{
    Dialogs::setInstance(nullptr);
    Clock::setSource({});
    // With no base set, feedBase() goes back to the environment variable and then to the
    // installation setting, as feedUrl() checks.
    Weather::setFeedBase(QString());
    Weather::setRequestTimeout(4000);
}

// Takes effect at start-up, so it must run before startForm(). It returns void because QVERIFY
// leaves the function with a plain return.
void WeatherTest::writeSettings(const QString &city, bool weather)
{
    QVERIFY(
        TestSupport::writeBytes(m_dir->filePath("vitrina.ini"),
                                "[ini]\nfile=1\n[weather]\nread=" + QByteArray(weather ? "1" : "0")
                                    + "\nsity=" + city.toUtf8() + "\n"));
}

// The weather load is still under way when this returns; callers wait with answered() before they
// look at the panel. The caller owns the form, which therefore goes away at the end of the test
// body.
std::unique_ptr<TForm1> WeatherTest::startForm()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    return form;
}

void WeatherTest::readsFourForecasts()
{
    const auto forecasts = parseFeed(feed(validForecasts()));
    QVERIFY(forecasts);
    QCOMPARE(forecasts->size(), 4);
    QCOMPARE(forecasts->at(0).date, Today);
    // The day changes between the second and the third forecast, which gives the panel test both
    // day words from one feed.
    QCOMPARE(forecasts->at(2).date, Today.addDays(1));
    QCOMPARE(forecasts->at(3).tod, 3);
    QCOMPARE(forecasts->at(2).precipitation, 9);
    // Measured figures stay text as they came, while codes such as tod and precipitation are
    // compared as numbers.
    QCOMPARE(forecasts->at(1).pressureMax, "747");
}

void WeatherTest::slotTexts_data()
{
    // QtTest stores the columns as meta-types, so ForecastXml must be registered as one for this
    // to compile.
    QTest::addColumn<ForecastXml>("in");
    QTest::addColumn<QStringList>(
        "texts"); // date, temperature, heat, wind, relwet, pressure, cloudiness, precipitation

    // A default ForecastXml already gives the texts of this first row. The later rows start again
    // from the default and change just the fields they are about.
    ForecastXml f;
    QTest::newRow("typical morning") << f
                                     << QStringList { "6 июня",
                                                      "+15.. +18",
                                                      "Real  +13.. +16",
                                                      "Ветер \"ЮЗ\", 1.. 3 м/с",
                                                      "Влажность 60.. 70 %",
                                                      "Давление 745 - 747 мм рт. ст.",
                                                      "облачно",
                                                      "без осадков" };
    // The date goes through a number, so "01" is printed as 1. A temperature of "0" gets a blank
    // in place of a sign, negative heat values stay as they are, and precipitation code 9 yields
    // an empty text.
    f = ForecastXml();
    f.day = "01";
    f.month = "12";
    f.temperatureMin = "0";
    f.temperatureMax = "3";
    f.heatMin = "-2";
    f.heatMax = "-1";
    f.direction = "0";
    f.cloudiness = "0";
    f.precipitation = "9";
    QTest::newRow("zero, frost, leading zero, north, no precipitation word")
        << f
        << QStringList { "1 декабря",
                         " 0.. +3",
                         "Real  -2.. -1",
                         "Ветер \"северный\", 1.. 3 м/с",
                         "Влажность 60.. 70 %",
                         "Давление 745 - 747 мм рт. ст.",
                         "ясно",
                         "" };
    f = ForecastXml();
    f.month = "1";
    f.direction = "7";
    f.cloudiness = "3";
    f.precipitation = "8";
    // Wind figures are passed on as text, so "07" keeps its zero where the day "01" in the row
    // above loses it.
    f.windMin = "07";
    QTest::newRow("wind figures as written") << f
                                             << QStringList { "6 января",
                                                              "+15.. +18",
                                                              "Real  +13.. +16",
                                                              "Ветер \"СЗ\", 07.. 3 м/с",
                                                              "Влажность 60.. 70 %",
                                                              "Давление 745 - 747 мм рт. ст.",
                                                              "пасмурно",
                                                              "гроза" };
}

void WeatherTest::slotTexts()
{
    QFETCH(ForecastXml, in);
    QFETCH(QStringList, texts);
    // A feed with a single forecast is valid; the reader does not insist on four.
    const auto forecasts = parseFeed(feed({ in }));
    QVERIFY(forecasts);
    // This refers into the parsed list, so forecasts must outlive the comparisons. first() needs a
    // non-empty list, which holds because a feed without forecasts gives no value at all.
    const Forecast &f = forecasts->first();
    QCOMPARE(dateText(f), texts[0]);
    QCOMPARE(temperatureText(f), texts[1]);
    QCOMPARE(heatText(f), texts[2]);
    QCOMPARE(windText(f), texts[3]);
    QCOMPARE(relwetText(f), texts[4]);
    QCOMPARE(pressureText(f), texts[5]);
    QCOMPARE(cloudinessText(f), texts[6]);
    QCOMPARE(precipitationText(f), texts[7]);
}

// The rows pin a rule that works on text, not on numbers: exactly "0" gets a blank, a string with
// a minus anywhere is returned unchanged, and the others get a plus. That is why "00" becomes
// "+00" and the empty string "+".
void WeatherTest::signedValue_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("zero gets a blank") << "0"
                                       << " 0";
    QTest::newRow("positive gets a plus") << "15"
                                          << "+15";
    QTest::newRow("negative unchanged") << "-2"
                                        << "-2";
    QTest::newRow("minus anywhere unchanged") << "1-2"
                                              << "1-2";
    QTest::newRow("double zero is not zero") << "00"
                                             << "+00";
    QTest::newRow("empty gets a plus") << ""
                                       << "+";
}

void WeatherTest::signedValue()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(SignedValue(in), out);
}

// The day word is a choice of two: the date equal to Today reads as today, and other dates read as
// tomorrow, even 5 June, which is already past. The picture name is the tod digit followed by the
// cloudiness digit, so tod 3 with cloudiness 0 gives 30.png.
void WeatherTest::todayOrTomorrow_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("tod");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("cloudiness");
    QTest::newRow("today morning") << "6"
                                   << "1"
                                   << "Сегодня утром"
                                   << "cloudiness/12.png"
                                   << "2";
    QTest::newRow("tomorrow morning") << "7"
                                      << "1"
                                      << "Завтра утром"
                                      << "cloudiness/12.png"
                                      << "2";
    QTest::newRow("any other day reads tomorrow") << "20"
                                                  << "2"
                                                  << "Завтра денем"
                                                  << "cloudiness/22.png"
                                                  << "2";
    QTest::newRow("yesterday reads tomorrow") << "5"
                                              << "0"
                                              << "Завтра ночью"
                                              << "cloudiness/02.png"
                                              << "2";
    QTest::newRow("today evening") << "6"
                                   << "3"
                                   << "Сегодня вечером"
                                   << "cloudiness/32.png"
                                   << "2";
    QTest::newRow("evening, clear sky") << "7"
                                        << "3"
                                        << "Завтра вечером"
                                        << "cloudiness/30.png"
                                        << "0";
}

void WeatherTest::todayOrTomorrow()
{
    QFETCH(QString, day);
    QFETCH(QString, tod);
    QFETCH(QString, text);
    QFETCH(QString, picture);
    QFETCH(QString, cloudiness);
    ForecastXml in;
    // Month and year keep their defaults, so day "6" falls on Today.
    in.day = day;
    in.tod = tod;
    in.cloudiness = cloudiness;
    const auto forecasts = parseFeed(feed({ in }));
    QVERIFY(forecasts);
    // The reference day is passed in, so this check does not depend on the pinned clock.
    QCOMPARE(todText(forecasts->first(), Today), text);
    QCOMPARE(picturePath(forecasts->first()), picture);
}

void WeatherTest::unusableFeeds_data()
{
    QTest::addColumn<QByteArray>("xml");
    const QByteArray valid = feed(validForecasts());
    // Spoils the second forecast and leaves the first intact, so a reader that validated just the
    // first one would be caught.
    auto with = [](auto change) {
        QList<ForecastXml> list = validForecasts();
        change(list[1]);
        return feed(list);
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("HTML error page")
        << QByteArray("<html><body><h1>500</h1><p>Error<br></body></html>");
    QTest::newRow("plain text") << QByteArray("Service unavailable");
    QTest::newRow("cut short") << valid.left(valid.size() / 2);
    // replace() edits its object in place, hence the copy; valid is still needed for the rows that
    // follow.
    QTest::newRow("unclosed TOWN") << QByteArray(valid).replace("</TOWN>", "");
    // Both parts are well-formed by themselves, but an XML document may have a single root
    // element, so the reader must go on past the first end tag to notice this.
    QTest::newRow("two document elements") << valid + "<MMWEATHER/>";
    // XML predefines five entities and nbsp is not among them. The row depends on feed() writing
    // sname="x": if that changed, replace() would do nothing and the feed would parse.
    QTest::newRow("undefined entity")
        << QByteArray(valid).replace("sname=\"x\"", "sname=\"&nbsp;\"");
    QTest::newRow("no REPORT") << QByteArray("<MMWEATHER><TOWN/></MMWEATHER>");
    QTest::newRow("REPORT without TOWN") << QByteArray("<MMWEATHER><REPORT/></MMWEATHER>");
    QTest::newRow("TOWN without forecasts")
        << QByteArray("<MMWEATHER><REPORT><TOWN/></REPORT></MMWEATHER>");
    // The forecast inside is valid; the depth of REPORT alone, two levels below the document
    // element instead of one, makes this feed unusable.
    QTest::newRow("REPORT too deep") << QByteArray("<A><B><REPORT><TOWN>")
            + validForecasts()[0].toXml().toUtf8() + "</TOWN></REPORT></B></A>";
    // Day and month are each within their usual range, but June has 30 days, so the date has to be
    // checked as a whole.
    QTest::newRow("day 31 of June") << with([](ForecastXml &f) { f.day = "31"; });
    QTest::newRow("month 13") << with([](ForecastXml &f) { f.month = "13"; });
    QTest::newRow("year missing") << with([](ForecastXml &f) { f.year = QString(); });
    QTest::newRow("day not a number") << with([](ForecastXml &f) { f.day = "sixth"; });
    QTest::newRow("tod missing") << with([](ForecastXml &f) { f.tod = QString(); });
    QTest::newRow("tod not an integer") << with([](ForecastXml &f) { f.tod = "1.5"; });
    // Valid values run from 0 to 3. This row and the next sit just outside both ends, while
    // todayOrTomorrow() covers 0 and 3 themselves.
    QTest::newRow("tod 4") << with([](ForecastXml &f) { f.tod = "4"; });
    QTest::newRow("tod negative") << with([](ForecastXml &f) { f.tod = "-1"; });
    QTest::newRow("direction missing") << with([](ForecastXml &f) { f.direction = QString(); });
    // One past the last valid code; slotTexts() accepts 0 and 7.
    QTest::newRow("direction 8") << with([](ForecastXml &f) { f.direction = "8"; });
    QTest::newRow("cloudiness missing") << with([](ForecastXml &f) { f.cloudiness = QString(); });
    // Codes are read as decimal. A conversion that detected the base from the prefix would take
    // this for 1.
    QTest::newRow("cloudiness hexadecimal") << with([](ForecastXml &f) { f.cloudiness = "0x1"; });
    QTest::newRow("precipitation empty") << with([](ForecastXml &f) { f.precipitation = ""; });
    QTest::newRow("precipitation 11") << with([](ForecastXml &f) { f.precipitation = "11"; });
    // Larger than a 32-bit int can hold (2147483647), so the conversion must report failure and
    // not wrap round to some valid code.
    QTest::newRow("precipitation huge")
        << with([](ForecastXml &f) { f.precipitation = "99999999999"; });
    QTest::newRow("temperature max missing")
        << with([](ForecastXml &f) { f.temperatureMax = QString(); });
    QTest::newRow("heat min missing") << with([](ForecastXml &f) { f.heatMin = QString(); });
    QTest::newRow("pressure missing") << with([](ForecastXml &f) { f.pressureMin = QString(); });
    QTest::newRow("humidity missing") << with([](ForecastXml &f) { f.relwetMax = QString(); });
    // Renames the start tag in all the forecasts at once. The closing slash is not affected, since
    // "</PHENOMENA" does not contain "<PHENOMENA".
    QTest::newRow("no PHENOMENA element") << QByteArray(valid).replace("<PHENOMENA", "<OTHER");
    // The length is given explicitly because the data starts with a zero byte; as a plain C string
    // it would count as empty and repeat the first row.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe<\x01>", 6);
}

void WeatherTest::unusableFeeds()
{
    QFETCH(QByteArray, xml);
    // A feed with one bad value gives no result at all, not a shorter list.
    QVERIFY(!parseFeed(xml));
}

void WeatherTest::moreThanFourForecastsAreRead()
{
    // The reader keeps them all; the panel shows the first four.
    QList<ForecastXml> six = validForecasts() + validForecasts().mid(0, 2);
    const auto forecasts = parseFeed(feed(six));
    QVERIFY(forecasts);
    QCOMPARE(forecasts->size(), 6);
    // Unknown elements and attributes are ignored, the first REPORT and TOWN count.
    QByteArray extra = feed(validForecasts());
    // Must come before the second REPORT is added, otherwise the extra element would be put in
    // front of both.
    extra.replace("<REPORT", "<SOURCE id=\"1\"/><REPORT");
    extra.replace("</REPORT>",
                  "</REPORT><REPORT><TOWN>" + validForecasts()[0].toXml().toUtf8()
                      + "</TOWN></REPORT>");
    const auto withExtra = parseFeed(extra);
    QVERIFY(withExtra);
    // Four and not five: the forecast in the added REPORT is not read.
    QCOMPARE(withExtra->size(), 4);
}

void WeatherTest::feedUrl()
{
    // Base, city and ".xml" are simply joined, so a base has to end with a slash.
    QCOMPARE(Weather::feedUrl("http://informer.example/xml/", "27611"),
             "http://informer.example/xml/27611.xml");
    // init() has set a base; it must be cleared before the environment variable gets its turn.
    Weather::setFeedBase(QString());
    qputenv("TABLO_WEATHER_FEED_BASE", "http://127.0.0.1:8/xml/");
    QCOMPARE(Weather::feedBase(), "http://127.0.0.1:8/xml/");
    // The result changes within one process, so feedBase() has to look at the variable again at
    // this call and not keep an earlier value.
    qunsetenv("TABLO_WEATHER_FEED_BASE");
    QCOMPARE(Weather::feedBase(), QString::fromUtf8(InstallationSettings::WeatherFeedBase));
}

void WeatherTest::shippedPicturesAreComplete()
{
    // Covers the 4 x 4 combinations that picturePath() can build from tod and cloudiness 0 to 3,
    // using the copies made by init().
    for (int tod = 0; tod < 4; ++tod) {
        for (int cloudiness = 0; cloudiness < 4; ++cloudiness) {
            const QImage image(QStringLiteral("cloudiness/%1%2.png").arg(tod).arg(cloudiness));
            // QImage reports a file that is absent or cannot be decoded in the same way, as a null
            // image.
            QVERIFY2(!image.isNull(),
                     qPrintable(QStringLiteral("%1%2.png").arg(tod).arg(cloudiness)));
            // The panel gives the picture a label of exactly this size.
            QCOMPARE(image.size(), QSize(92, 92));
            QVERIFY(image.hasAlphaChannel());
        }
    }
}

void WeatherTest::reachability_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("reachable");
    // Data functions run after initTestCase() but before init(), so the address is known here
    // because the server was started in the former.
    QTest::newRow("valid feed") << m_server.base() + "valid.xml" << true;
    // For this check an answer of whatever status proves that the server is there; download()
    // judges the same page as a failure.
    QTest::newRow("HTTP 500 counts as reachable") << m_server.base() + "error.xml" << true;
    QTest::newRow("HTTP 404 counts as reachable") << m_server.base() + "unknown.xml" << true;
    QTest::newRow("nothing listens") << QStringLiteral("http://127.0.0.1:1/xml/27611.xml") << false;
    QTest::newRow("not an address") << QStringLiteral("::") << false;
}

void WeatherTest::reachability()
{
    QFETCH(QString, url);
    QFETCH(bool, reachable);
    Fetch fetch;
    // Keeps "not called back yet" apart from "called back with false", which a plain bool could
    // not.
    std::optional<bool> answer;
    fetch.checkReachable(QUrl(url), [&](bool r) { answer = r; });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), Settled);
    QCOMPARE(*answer, reachable);
}

void WeatherTest::silentServerIsBounded()
{
    // The server takes the connection and never answers: both requests give up at the bound.
    Weather::setRequestTimeout(SilentBound);
    Fetch fetch;
    std::optional<bool> reachable;
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // body. A request that gives up must end with the outer set and the inner empty.
    std::optional<std::optional<QByteArray>> body;
    QElapsedTimer clock;
    clock.start();
    fetch.checkReachable(QUrl(m_server.base() + "silent.xml"), [&](bool r) { reachable = r; });
    fetch.download(QUrl(m_server.base() + "silent.xml"),
                   [&](std::optional<QByteArray> b) { body = std::move(b); });
    // Both requests were started without waiting, and no answer has been processed yet.
    QVERIFY(fetch.isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(reachable.has_value() && body.has_value(), Settled);
    QVERIFY(!*reachable);
    QVERIFY(!body->has_value());
    // Waits instead of checking once, because the server works through its events on this same
    // thread and may log the request after the client has already given up.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests.contains("/xml/silent.xml"), Settled);
    QVERIFY(!fetch.isBusy());
}

void WeatherTest::download_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::newRow("valid feed") << "valid.xml" << true;
    QTest::newRow("HTTP 500 page") << "error.xml" << false;
    QTest::newRow("HTTP 404 page") << "unknown.xml" << false;
}

void WeatherTest::download()
{
    QFETCH(QString, name);
    QFETCH(bool, ok);
    Fetch fetch;
    std::optional<std::optional<QByteArray>> body;
    // The callback runs for error pages too, but without a body, so their HTML does not reach the
    // parser.
    fetch.download(QUrl(m_server.base() + name),
                   [&](std::optional<QByteArray> b) { body = std::move(b); });
    QTRY_VERIFY_WITH_TIMEOUT(body.has_value(), Settled);
    QCOMPARE(body->has_value(), ok);
    // The comparison above has ended the test if the body's presence did not match ok, so both
    // optionals may be opened here: the first star yields the inner one, the second the bytes.
    if (ok)
        QCOMPARE(**body, m_server.answers.value("/xml/" + name).body);
}

void WeatherTest::panelWithFourForecasts()
{
    writeSettings("valid");
    auto form = startForm();
    QVERIFY(answered(*form));
    QCOMPARE(form->size(), QSize(1280, 1024));
    QVERIFY(form->Panel4->isVisible());
    QCOMPARE(form->Panel4->geometry(), QRect(6, 169, 304, 774));
    QCOMPARE(form->Panel2->geometry(), StripBesidePanel);
    // Label2 keeps 50 pixels from the strip's left edge: 310 + 50 here, 6 + 50 = 56 without the
    // panel.
    QCOMPARE(form->Label2->x(), 360);

    // Slots are 185 high with one pixel between them, so the tops step by 186 from 5.
    const int tops[] = { 5, 191, 377, 563 };
    for (int i = 0; i < 4; ++i) {
        auto *slot = form->Panel4->findChild<QFrame *>(QStringLiteral("Mypanel%1").arg(i));
        QVERIFY(slot);
        // The width leaves 5 pixels on both sides of the panel: 304 - 2 * 5 = 294.
        QCOMPARE(slot->geometry(), QRect(5, tops[i], 294, 185));
        auto *image = slot->findChild<QLabel *>(QStringLiteral("imagecloudiness%1").arg(i));
        QVERIFY(image);
        QCOMPARE(image->geometry(), QRect(294 - 92 - 10, 3, 92, 92));
        // Under the picture from its left + 20; a word too long for that ("малооблачно") moves
        // left just enough to keep 4 pixels from the slot's edge.
        const int edge = slot->contentsRect().right() - 4 + 1;
        auto *cloudiness = slot->findChild<QLabel *>(QStringLiteral("labelcloudiness%1").arg(i));
        QCOMPARE(cloudiness->pos(), QPoint(qMin(image->x() + 20, edge - cloudiness->width()), 95));
        // edge is one past the last pixel the label may use, whereas right() is the label's own
        // last pixel. A label shifted to edge - width therefore ends at edge - 1.
        QVERIFY(cloudiness->geometry().right() < edge);
        auto *precipitation =
            slot->findChild<QLabel *>(QStringLiteral("labelprecipitation%1").arg(i));
        // The height of the cloudiness label depends on the font, so it is measured and not
        // written as a number.
        QCOMPARE(precipitation->pos(),
                 QPoint(qMin(image->x() + 20, edge - precipitation->width()),
                        95 + cloudiness->height()));
        // The left column: each caption directly below the one before.
        QLabel *above = nullptr;
        for (const char *name : { "Labeldate", "Labeltod", "Labeltemperature", "Labelheat",
                                  "Labelwind", "labelrelwet", "labelpressure" }) {
            auto *label = slot->findChild<QLabel *>(QLatin1String(name) + QString::number(i));
            QVERIFY2(label, name);
            QCOMPARE(label->x(), 10);
            // The first caption starts at 5 and the others follow without a gap, again by measured
            // heights.
            QCOMPARE(label->y(), above ? above->y() + above->height() : 5);
            above = label;
        }
    }
    auto text = [&](const char *name) {
        auto *label = form->Panel4->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    QCOMPARE(text("Labeldate0"), "6 июня");
    QCOMPARE(text("Labeltod0"), "Сегодня ночью");
    QCOMPARE(text("Labeltemperature0"), " 0.. +3");
    QCOMPARE(text("Labeltod1"), "Сегодня утром");
    QCOMPARE(text("Labeldate2"), "7 июня");
    QCOMPARE(text("Labeltod2"), "Завтра денем");
    QCOMPARE(text("Labeltemperature2"), "-2.. -1");
    // Precipitation code 9 leaves the label in place with an empty text.
    QCOMPARE(text("labelprecipitation2"), "");
    QCOMPARE(text("Labelwind3"), "Ветер \"ЮЗ\", 1.. 3 м/с");
    QCOMPARE(text("labelcloudiness3"), "малооблачно");
    QCOMPARE(text("labelprecipitation3"), "дождь");
    QCOMPARE(text("labelweekday0"), QString::fromUtf8(InstallationSettings::WeatherAttribution));

    auto *attribution = form->Panel4->findChild<QLabel *>("labelweekday0");
    // The attribution belongs to the panel and not to a slot, so its position below is in panel
    // coordinates.
    QCOMPARE(attribution->parentWidget(), form->Panel4);
    // Five pixels below the last slot: 563 + 185 + 5.
    QCOMPARE(attribution->y(), 753);
    QCOMPARE(attribution->x(), 304 / 2 - attribution->width() / 2);
    QCOMPARE(attribution->font().pointSize(), 12);
    QCOMPARE(form->Panel4->findChild<QLabel *>("Labeltemperature1")->font().pointSize(), 25);
    QCOMPARE(form->Panel4->findChild<QLabel *>("Labeldate1")->font().pointSize(), 20);
    QCOMPARE(form->Panel4->findChild<QLabel *>("labelpressure1")->font().family(),
             "Times New Roman");
    QVERIFY(m_dialogs.messages.isEmpty());
}

// The rows fail at different stages, namely transfer, parsing, picture lookup and time bound, or
// are switched off by the settings, yet they must all look the same on screen.
void WeatherTest::panelHiddenOnFailure_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("weather");
    QTest::newRow("HTTP 500 page") << "error" << true;
    QTest::newRow("HTTP 404 page") << "unknown" << true;
    QTest::newRow("malformed XML") << "malformed" << true;
    QTest::newRow("attribute missing") << "missing" << true;
    QTest::newRow("picture missing") << "nopicture" << true;
    QTest::newRow("server silent") << "silent" << true;
    // The feed itself is good, so the switch alone must keep the panel hidden.
    QTest::newRow("weather switched off") << "valid" << false;
}

void WeatherTest::panelHiddenOnFailure()
{
    QFETCH(QString, city);
    QFETCH(bool, weather);
    // Must be set before startForm(), which sends the first request; with AnswerBound this row
    // would take ten seconds.
    if (city == "silent")
        Weather::setRequestTimeout(SilentBound);
    writeSettings(city, weather);
    auto form = startForm();
    QVERIFY(answered(*form));
    QVERIFY(!form->Panel4->isVisible());
    QCOMPARE(form->Panel2->geometry(), StripAlone);
    QCOMPARE(form->Label2->x(), 56);
    QVERIFY(m_dialogs.messages.isEmpty());
    // The reachability test is made even when the weather is off.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests.contains("/xml/" + city + ".xml"), Settled);
}

void WeatherTest::silentServerDoesNotHoldStartUp()
{
    // With the default bound of several seconds: start-up and the hourly reload return at
    // once while the server keeps silent, and the screen shows without weather meanwhile.
    Weather::setRequestTimeout(60000);
    // At 60 seconds the bound is longer than a single wait of Settled (20 seconds), so a passing
    // wait cannot be explained by the request having run out.
    writeSettings("silent");
    QElapsedTimer elapsed;
    elapsed.start();
    auto form = startForm();
    QVERIFY(form->isWeatherLoading());
    QVERIFY(!form->Panel4->isVisible());
    QCOMPARE(form->Panel2->geometry(), StripAlone);
    // The reload overtakes the first request only once that has reached the server: on a
    // loaded machine it may still be on its way.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.count("/xml/silent.xml"), 1, Settled);
    form->Timer4Timer();
    QVERIFY(form->isWeatherLoading());
    // The time covers start-up, the wait for the first request and the reload together. Had either
    // call blocked until its request gave up, it would be past 60 seconds.
    QVERIFY(elapsed.elapsed() < 60000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.count("/xml/silent.xml"), 2, Settled);
    // A new load overtakes the silent one.
    writeSettings("valid");
    // The running form is directed to the new city through the runtime settings, as in the other
    // reload tests.
    runtimeSettings().CityCode = "valid";
    // The silent reload still has time left on its bound, so this succeeds because
    // isWeatherLoading() follows the newest load and not the unanswered ones.
    QVERIFY(reload(*form));
    QVERIFY(form->Panel4->isVisible());
}

void WeatherTest::feedFromFileUrl()
{
    // The demo reads its sample feed from a file URL.
    QDir().mkpath("feeds");
    QVERIFY(TestSupport::writeBytes("feeds/local.xml", feed(validForecasts())));
    // fromLocalFile() turns the platform's path into a valid URL. The slash is added by hand
    // because the city is appended directly to the base.
    Weather::setFeedBase(QUrl::fromLocalFile(m_dir->filePath("feeds")).toString() + "/");
    writeSettings("local");
    auto form = startForm();
    QVERIFY(answered(*form));
    QVERIFY(form->Panel4->isVisible());
    QVERIFY(form->Panel4->findChild<QFrame *>("Mypanel3"));

    // A file that does not exist counts as a failed download and hides the panel just as an HTTP
    // error does.
    runtimeSettings().CityCode = "absent";
    QVERIFY(reload(*form));
    QVERIFY(!form->Panel4->isVisible());
}

void WeatherTest::hourlyReloadRebuildsAndHides()
{
    writeSettings("valid");
    auto form = startForm();
    QVERIFY(answered(*form));
    QVERIFY(form->Panel4->isVisible());
    // QPointer becomes null when its object is destroyed, so it can prove the deletion below; a
    // plain pointer would dangle.
    QPointer<QFrame> oldSlot = form->Panel4->findChild<QFrame *>("Mypanel0");

    // Two forecasts: the old four slots are gone, the caption follows the last slot.
    runtimeSettings().CityCode = "two";
    QVERIFY(reload(*form));
    // Checked right after reload(): the old slots must be gone by the time the new load counts as
    // applied.
    QVERIFY(oldSlot.isNull());
    QVERIFY(form->Panel4->isVisible());
    QVERIFY(form->Panel4->findChild<QFrame *>("Mypanel1"));
    QVERIFY(!form->Panel4->findChild<QFrame *>("Mypanel2"));
    // The same gap of 5 as under four slots, now below the second one: 381.
    QCOMPARE(form->Panel4->findChild<QLabel *>("labelweekday0")->y(), 191 + 185 + 5);

    // Switched off: the next reload hides the panel and widens the strip.
    runtimeSettings().WeatherEnabled = false;
    QVERIFY(reload(*form));
    QVERIFY(!form->Panel4->isVisible());
    QCOMPARE(form->Panel2->geometry(), StripAlone);

    // Back on: the panel returns and the strip narrows again.
    runtimeSettings().WeatherEnabled = true;
    runtimeSettings().CityCode = "valid";
    QVERIFY(reload(*form));
    QVERIFY(form->Panel4->isVisible());
    QCOMPARE(form->Panel2->geometry(), StripBesidePanel);
    // The timer must survive being switched off and on again, and keep its hour of 3600000 ms.
    QVERIFY(form->Timer4->isActive());
    QCOMPARE(form->Timer4->interval(), 3600000);
}

void WeatherTest::reloadKeepsOldPanelUntilAnswer()
{
    writeSettings("valid");
    auto form = startForm();
    QVERIFY(answered(*form));
    runtimeSettings().CityCode = "silent";
    // Needed before the reload: the form was started with the long bound, and the request sent
    // next has to run out quickly.
    Weather::setRequestTimeout(SilentBound);
    form->Timer4Timer();
    // While the server keeps silent the old forecast stays; the bound then hides it.
    QVERIFY(form->Panel4->isVisible());
    // The slots must be intact as well, not just the frame around them.
    QVERIFY(form->Panel4->findChild<QFrame *>("Mypanel3"));
    QVERIFY(answered(*form));
    QVERIFY(!form->Panel4->isVisible());
}

void WeatherTest::manyReloadsLeaveNothingBehind()
{
    // Weeks of hourly reloads, good and bad answers mixed, leave no controls or requests.
    writeSettings("valid");
    // An opening without its end, so parsing fails. The entry stays on the server for the rest of
    // the run, so its name must not clash with another test's.
    m_server.answers.insert("/xml/broken.xml", { 200, "<MMWEATHER><REPORT>" });
    auto form = startForm();
    QVERIFY(answered(*form));
    auto objectCount = [&form] {
        // Objects released with deleteLater() remain children until their event is handled.
        // Sending those events first keeps them out of the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(form->findChildren<QObject *>().size());
    };
    // Taken with the four-slot panel of "valid" showing. The loop ends on i = 19, and 19 % 4 = 3
    // is "valid" again, so both counts describe the same panel.
    const int before = objectCount();
    // The order makes the panel go through hiding, returning, shrinking to two slots and growing
    // back, five times over.
    const char *cities[] = { "broken", "valid", "two", "valid" };
    for (int i = 0; i < 20; ++i) {
        runtimeSettings().CityCode = QLatin1String(cities[i % 4]);
        QVERIFY(reload(*form));
    }
    QVERIFY(form->Panel4->isVisible());
    QCOMPARE(objectCount(), before);
}

void WeatherTest::stripPictureFollowsThePanel()
{
    // A photo larger than the strip, shown before the forecast has come.
    QVERIFY(QDir().mkpath(m_dir->filePath("photo")));
    const QColor red(230, 20, 20);
    // Larger than the strip in both directions even at its widest, 1270 x 774, so the picture has
    // to be fitted to it.
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(red);
    // PNG is lossless, so the colour survives exactly and redArea() can compare it for equality.
    QVERIFY(photo.save(m_dir->filePath("photo/a.png")));
    QVERIFY(photo.save(m_dir->filePath("photo/b.png")));
    writeSettings("valid");
    auto form = startForm();
    // Confirms that the picture is asked for while the forecast is still on its way.
    QVERIFY(form->isWeatherLoading());
    form->FormGesture(SwipeRecognizer::Direction::Left);
    QTRY_VERIFY(!form->photoStrip()->isLoading());
    // The colours are compared exactly below, so no transition may be blending them when the form
    // is grabbed.
    form->PicShow1->finishTransition();
    QVERIFY(!form->PicShow1->shownPicture().isNull());

    // Returns the smallest rectangle around the pixels of the photo's colour, or a null one if
    // there are none. Nothing else on the form may use this exact colour, and pixel positions
    // match form coordinates at a device pixel ratio of 1.
    auto redArea = [&form, red] {
        const QImage shown = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect box;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (QColor(shown.pixel(x, y)) == red)
                    box |= QRect(x, y, 1, 1);
            }
        }
        return box;
    };
    // The panel takes its place at once; the picture and the captions move with the strip.
    QVERIFY(answered(*form));
    QVERIFY(form->Panel4->isVisible());
    // The picture area lies 10 pixels inside the strip: x 320, width 946.
    const QRect narrow = StripBesidePanel.adjusted(10, 10, -10, -10);
    QCOMPARE(form->PicShow1->geometry(), narrow);
    QCOMPARE(form->Label2->x(), 360);
    QCOMPARE(form->StaticText2->x(), 350);
    const QRect shown = redArea();
    // contains() is false for a null rectangle, so this also proves that the picture is visible at
    // all.
    QVERIFY(narrow.contains(shown));
    QVERIFY(!shown.intersects(form->Panel4->geometry()));
    // Centring in whole pixels may be off by one when the spare space is odd.
    QVERIFY(qAbs(shown.center().x() - narrow.center().x()) <= 1);

    // Switched off at the next reload: the strip widens, the picture centred in it.
    runtimeSettings().WeatherEnabled = false;
    QVERIFY(reload(*form));
    const QRect wide = StripAlone.adjusted(10, 10, -10, -10);
    QCOMPARE(form->PicShow1->geometry(), wide);
    QCOMPARE(form->Label2->x(), 56);
    // Grabs the form anew, since the earlier rectangle describes the narrow strip.
    QVERIFY(qAbs(redArea().center().x() - wide.center().x()) <= 1);
}

// The moc output included below is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the class's meta-object would be undefined at link time.
TABLO_BROWSER_TEST_MAIN(WeatherTest)

#include "tst_weather.moc"
