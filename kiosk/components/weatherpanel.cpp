#include "weatherpanel.h"

#include "installationsettings.h"
#include "weatherfeed.h"

#include <QLabel>
#include <QPixmap>

WeatherPanel::WeatherPanel(QWidget *parent) : QFrame(parent)
{ }

void WeatherPanel::clear()
{
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

bool WeatherPanel::setForecasts(const QList<Weather::Forecast> &forecasts, const QDate &today)
{
    // Nothing from a previous feed survives a reload.
    clear();

    QList<QPixmap> pictures;
    const QList<Weather::Forecast> shown = forecasts.mid(0, Weather::MaxSlots);
    for (const Weather::Forecast &f : shown) {
        QPixmap picture(Weather::picturePath(f));
        if (picture.isNull())
            return false;
        pictures.append(picture);
    }

    setFrameStyle(QFrame::Panel | QFrame::Raised);
    const QString family = QStringLiteral("Times New Roman");
    auto caption = [&](QWidget *parent, const QString &name, int points, const QString &text) {
        auto *label = new QLabel(text, parent);
        label->setObjectName(name);
        label->setFont(QFont(family, points));
        label->adjustSize();
        return label;
    };
    auto below = [](QLabel *label, const QLabel *above) {
        label->move(above->x(), above->y() + above->height());
    };

    QFrame *previous = nullptr;
    for (int i = 0; i < pictures.size(); ++i) {
        const Weather::Forecast &f = shown.at(i);
        const QString n = QString::number(i);
        auto *slot = new QFrame(this);
        slot->setObjectName(QStringLiteral("Mypanel") + n);
        slot->setFrameStyle(QFrame::Panel | QFrame::Raised);
        const int top = previous ? previous->y() + previous->height() + 1 : 5;
        slot->setGeometry(5, top, width() - 10, height() / 4 - 8);
        previous = slot;

        QLabel *date = caption(slot, QStringLiteral("Labeldate") + n, 20, Weather::dateText(f));
        date->move(10, 5);
        QLabel *last = date;
        const struct
        {
            const char *name;
            int points;
            QString text;
        } column[] = {
            { "Labeltod", 11, Weather::todText(f, today) },
            { "Labeltemperature", 25, Weather::temperatureText(f) },
            { "Labelheat", 11, Weather::heatText(f) },
            { "Labelwind", 11, Weather::windText(f) },
            { "labelrelwet", 11, Weather::relwetText(f) },
            { "labelpressure", 11, Weather::pressureText(f) },
        };
        for (const auto &line : column) {
            QLabel *label = caption(slot, QLatin1String(line.name) + n, line.points, line.text);
            below(label, last);
            last = label;
        }

        auto *image = new QLabel(slot);
        image->setObjectName(QStringLiteral("imagecloudiness") + n);
        image->setPixmap(pictures.at(i));
        image->setGeometry(slot->width() - 92 - 10, 3, pictures.at(i).width(),
                           pictures.at(i).height());
        QLabel *cloudiness =
            caption(slot, QStringLiteral("labelcloudiness") + n, 11, Weather::cloudinessText(f));
        cloudiness->move(image->x() + 20, image->y() + image->height());
        QLabel *precipitation = caption(slot, QStringLiteral("labelprecipitation") + n, 11,
                                        Weather::precipitationText(f));
        precipitation->move(image->x() + 20, cloudiness->y() + cloudiness->height());
        slot->show();
    }

    QLabel *attribution = caption(this, QStringLiteral("labelweekday0"), 12,
                                  QString::fromUtf8(InstallationSettings::WeatherAttribution));
    const int top = previous ? previous->y() + previous->height() + 5 : 5;
    attribution->move(width() / 2 - attribution->width() / 2, top);
    attribution->show();
    return true;
}
