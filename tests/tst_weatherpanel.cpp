// The weather panel on its own: the slots it builds from forecasts and its all-or-nothing
// answer to a missing picture; the main screen's tests place it and fetch the feed.
#include "components/weatherpanel.h"
#include "installationsettings.h"
#include "model/mainlayout.h"
#include "model/weatherfeed.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The tests share one folder of pictures, which is the process's working folder from initTestCase
// to cleanupTestCase. Qt Test runs the slots in the order they are declared, and textFitsItsSlot
// overwrites 11.png with a taller picture, so a test declared after it finds that one instead of
// the 92 by 60 original.
class WeatherPanelTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void slotsPerForecast_data();
    void slotsPerForecast();
    void missingPictureBuildsNothing();
    void clearRemovesEverything();
    void textFitsItsSlot_data();
    void textFitsItsSlot();

private:
    static QList<Weather::Forecast> forecasts(int count);
    QTemporaryDir m_dir;
    QString m_previous;
};

void WeatherPanelTest::initTestCase()
{
    // The pictures are looked for in "cloudiness" under the working folder.
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("cloudiness")));
    for (const char *name : { "00", "11", "22" }) {
        QImage picture(92, 60, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(
            m_dir.filePath(QStringLiteral("cloudiness/%1.png").arg(QLatin1String(name)))));
    }
    // Read before the switch below, since afterwards currentPath() would give the temporary
    // folder.
    m_previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void WeatherPanelTest::cleanupTestCase()
{
    // Steps out of the temporary folder before m_dir deletes it, because some systems refuse to
    // remove a process's working folder.
    QDir::setCurrent(m_previous);
}

// Both texts run through 0, 1, 2 and start again, so the pictures needed are 00, 11 and 22, the
// three that initTestCase saves; a fourth forecast uses 00 once more.
QList<Weather::Forecast> WeatherPanelTest::forecasts(int count)
{
    QList<Weather::Forecast> list;
    for (int i = 0; i < count; ++i) {
        Weather::Forecast f;
        f.date = QDate(2026, 12, 14);
        f.tod = i % 3;
        f.todText = QString::number(i % 3);
        f.cloudiness = i % 3;
        f.cloudinessText = QString::number(i % 3);
        // Temperatures differ from forecast to forecast, -5 and -1 for the first, -8 and -4 for
        // the fourth, so a slot filled from the wrong forecast fails the text comparison in
        // slotsPerForecast.
        f.temperatureMin = QString::number(-5 - i);
        f.temperatureMax = QString::number(-1 - i);
        list.append(f);
    }
    return list;
}

void WeatherPanelTest::slotsPerForecast_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("slotCount");
    QTest::newRow("one forecast, one slot") << 1 << 1;
    QTest::newRow("four forecasts fill the panel") << 4 << 4;
    QTest::newRow("more than four: the first four") << 6 << 4;
}

void WeatherPanelTest::slotsPerForecast()
{
    QFETCH(int, count);
    QFETCH(int, slotCount);
    WeatherPanel panel;
    panel.resize(304, 774);
    const QList<Weather::Forecast> list = forecasts(count);
    QVERIFY(panel.setForecasts(list, QDate(2026, 12, 14)));
    // QLabel is itself a QFrame, so the name pattern is what keeps the attribution label out of
    // the count.
    const QList<QFrame *> frames = panel.findChildren<QFrame *>(QRegularExpression("^Mypanel\\d$"),
                                                                Qt::FindDirectChildrenOnly);
    QCOMPARE(frames.size(), slotCount);
    // With a height of 774 the integer division gives 193, so a slot is 185 high and the next
    // starts 186 lower: the tops are at 5, 191, 377 and 563.
    for (int i = 0; i < slotCount; ++i) {
        auto *slot = panel.findChild<QFrame *>(QStringLiteral("Mypanel%1").arg(i));
        QVERIFY(slot);
        // Stacked from the top, one pixel apart, each a quarter of the panel.
        QCOMPARE(slot->geometry(), QRect(5, 5 + i * (774 / 4 - 8 + 1), 294, 774 / 4 - 8));
        QCOMPARE(slot->findChild<QLabel *>(QStringLiteral("Labeltemperature%1").arg(i))->text(),
                 Weather::temperatureText(list.at(i)));
        QVERIFY(!slot->findChild<QLabel *>(QStringLiteral("imagecloudiness%1").arg(i))
                     ->pixmap()
                     .isNull());
    }
    auto *attribution = panel.findChild<QLabel *>(QStringLiteral("labelweekday0"));
    QVERIFY(attribution);
    QCOMPARE(attribution->text(), QString::fromUtf8(InstallationSettings::WeatherAttribution));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The caption follows the
    // slots really built: under four of them it stands at 753, under a single one at 195.
    QCOMPARE(attribution->y(), frames.last()->geometry().bottom() + 1 + 5);
}

void WeatherPanelTest::missingPictureBuildsNothing()
{
    WeatherPanel panel;
    panel.resize(304, 774);
    // This feed has to succeed: on a panel that was never filled, the final check could not show
    // that the older slots are removed.
    QVERIFY(panel.setForecasts(forecasts(2), QDate(2026, 12, 14)));
    QList<Weather::Forecast> list = forecasts(3);
    // The forecast without a picture comes last, after two whose pictures exist, so slots built
    // before the failure would be caught if they stayed.
    list[2].cloudinessText = QStringLiteral("3"); // no 23.png
    QVERIFY(!panel.setForecasts(list, QDate(2026, 12, 14)));
    // Nothing of the new feed, nor of the one before.
    QVERIFY(panel.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
}

void WeatherPanelTest::clearRemovesEverything()
{
    WeatherPanel panel;
    panel.resize(304, 774);
    QVERIFY(panel.setForecasts(forecasts(4), QDate(2026, 12, 14)));
    QVERIFY(!panel.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
    panel.clear();
    // No event loop runs between clear() and this check, so children merely marked with
    // deleteLater() would still be found.
    QVERIFY(panel.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
}

void WeatherPanelTest::textFitsItsSlot_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void WeatherPanelTest::textFitsItsSlot()
{
    QFETCH(QSize, screen);
    WeatherPanel panel;
    // The rectangle comes from the layout computed for the row's screen size, so a change in
    // MainLayout can fail this test too.
    panel.setGeometry(
        MainLayout::compute(screen.width(), screen.height(), MainLayout::Weather::Shown).Panel4);
    // The longest words and numbers the feed gives.
    QList<Weather::Forecast> list = forecasts(4);
    for (Weather::Forecast &f : list) {
        f.cloudiness = 1; // "малооблачно"
        f.cloudinessText = QStringLiteral("1");
        f.todText = QStringLiteral("1");
        f.tod = 1;
        f.precipitation = 10; // "без осадков"
        f.temperatureMin = QStringLiteral("-25");
        f.temperatureMax = QStringLiteral("-18");
        f.heatMin = QStringLiteral("-31");
        f.heatMax = QStringLiteral("-24");
        f.windDirection = 6; // "западный"
        f.windMin = QStringLiteral("12");
        f.windMax = QStringLiteral("15");
        f.relwetMin = QStringLiteral("100");
        f.relwetMax = QStringLiteral("100");
        f.pressureMin = QStringLiteral("745");
        f.pressureMax = QStringLiteral("748");
    }
    // Square, so it takes more height from the captions than the 92 by 60 picture. All four
    // forecasts have "1" for both texts, so this one file serves every slot; it must be saved
    // before setForecasts looks for it.
    QImage picture(92, 92, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QVERIFY(picture.save(m_dir.filePath(QStringLiteral("cloudiness/11.png"))));
    QVERIFY(panel.setForecasts(list, QDate(2026, 12, 14)));

    for (int i = 0; i < 4; ++i) {
        auto *slot = panel.findChild<QFrame *>(QStringLiteral("Mypanel%1").arg(i));
        QVERIFY(slot);
        // Inside the slot's frame, not touching it.
        const QRect room = slot->contentsRect().adjusted(1, 1, -1, -1);
        const QRect image =
            slot->findChild<QLabel *>(QStringLiteral("imagecloudiness%1").arg(i))->geometry();
        QVERIFY(room.contains(image));
        const QList<QLabel *> labels = slot->findChildren<QLabel *>();
        // The picture's label is among the ten.
        QCOMPARE(labels.size(), 10);
        for (const QLabel *label : labels) {
            // A label showing a pixmap has no text, so this also skips the picture, which would
            // otherwise be reported as running under itself.
            if (label->text().isEmpty())
                continue;
            const QString where = QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                                      .arg(label->objectName(), label->text())
                                      .arg(label->x())
                                      .arg(label->y())
                                      .arg(label->width())
                                      .arg(label->height());
            // QLabel cuts off text that doesn't fit without any error, so the size the font needs
            // is compared with the room inside the label. Flags of 0 let line breaks count towards
            // the height.
            const QSize text = QFontMetrics(label->font()).size(0, label->text());
            QVERIFY2(text.width() <= label->contentsRect().width()
                         && text.height() <= label->contentsRect().height(),
                     qPrintable(where + " cuts its text"));
            QVERIFY2(room.contains(label->geometry()), qPrintable(where + " leaves the slot"));
            // Nothing lies over anything else: not the picture, not another caption.
            QVERIFY2(!label->geometry().intersects(image),
                     qPrintable(where + " runs under the picture"));
            for (const QLabel *other : labels) {
                if (other != label && !other->text().isEmpty())
                    QVERIFY2(!label->geometry().intersects(other->geometry()),
                             qPrintable(where + " lies over " + other->objectName()));
            }
        }
    }
}

QTEST_MAIN(WeatherPanelTest)
#include "tst_weatherpanel.moc"
