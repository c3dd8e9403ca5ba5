/*
 * Turns a list of forecasts into framed slots stacked from the panel's top, with a centred
 * attribution line under the last one. setForecasts first empties the panel through clear, then
 * loads the pictures, and builds widgets only once all of them have loaded. Everything is placed
 * by coordinates worked out from the panel's size at the time of the call, without layouts, so a
 * resized panel needs another call. In each slot the right column is placed first, because the
 * left column's fonts are fitted around the space it takes.
 */
#include "components/weatherpanel.h"

#include "components/textfit.h"
#include "installationsettings.h"
#include "model/weatherfeed.h"

#include <QLabel>
#include <QPixmap>

WeatherPanel::WeatherPanel(QWidget *parent) : QFrame(parent)
{ }

void WeatherPanel::clear()
{
    // Direct children only: deleting a slot also deletes the labels inside it, so a list that held
    // those labels too would delete them twice.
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
    auto caption = [&](QWidget *parent, const QString &name, const QFont &font,
                       const QString &text) {
        auto *label = new QLabel(text, parent);
        label->setObjectName(name);
        label->setFont(font);
        // No layout will size the label, so it takes its text's size now; the stacking further
        // down reads its height.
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
        // In a panel 400 high a slot is 400 / 4 - 8 = 92 high, so the tops fall at 5, 98, 191 and
        // 284.
        const int top = previous ? previous->y() + previous->height() + 1 : 5;
        slot->setGeometry(5, top, width() - 10, height() / 4 - 8);
        previous = slot;

        const QRect inner = slot->contentsRect().adjusted(0, 0, -4, -2);
        const int pictureLeft = slot->width() - 92 - 10;
        // The right column: the picture, smaller where the slot is low, and its two words
        // under it, kept inside the slot's edge.
        const QString words[] = { Weather::cloudinessText(f), Weather::precipitationText(f) };
        const QFont wordFont(family, 11);
        // Only the horizontal extent of this area is used. QRect::right() is left + width - 1,
        // hence the + 1 wherever an edge is turned into a width.
        const QRect wordArea(pictureLeft - 6, 0, inner.right() + 1 - (pictureLeft - 6), 0);
        // Each word starts from the font the word before it ended with, so both labels share one
        // font; the height of 1 << 16 leaves width as the only real limit.
        QFont fittedWords = wordFont;
        for (const QString &word : words)
            fittedWords = TextFit::fitted(word, fittedWords, QSize(wordArea.width(), 1 << 16),
                                          TextFit::Wrap::No);
        const char *const wordNames[] = { "labelcloudiness", "labelprecipitation" };
        QLabel *wordLabels[2];
        int wordsHeight = 0;
        for (int k = 0; k < 2; ++k) {
            wordLabels[k] = caption(slot, QLatin1String(wordNames[k]) + n, fittedWords, words[k]);
            wordsHeight += wordLabels[k]->height();
        }
        QPixmap picture = pictures.at(i);
        const int pictureRoom = inner.bottom() + 1 - 3 - wordsHeight;
        if (picture.height() > pictureRoom && pictureRoom > 8)
            picture = picture.scaledToHeight(pictureRoom, Qt::SmoothTransformation);
        auto *image = new QLabel(slot);
        image->setObjectName(QStringLiteral("imagecloudiness") + n);
        image->setPixmap(picture);
        // A scaled picture is centred in the width of the unscaled one: 60 wide reduced to 40
        // starts 10 further right.
        image->setGeometry(pictureLeft + (pictures.at(i).width() - picture.width()) / 2, 3,
                           picture.width(), picture.height());
        int wordTop = image->y() + image->height();
        // With pictureLeft 188 and the area ending at 284, a word 60 wide starts at 208 and one 90
        // wide at 194; no word starts left of 182.
        for (QLabel *word : wordLabels) {
            // From the picture's left + 20, moved left only as far as a long word needs.
            const int left =
                qMax(wordArea.left(), qMin(pictureLeft + 20, wordArea.right() + 1 - word->width()));
            word->move(left, wordTop);
            wordTop += word->height();
        }
        const int rightBottom = wordTop;

        // The left column keeps clear of the right one and of the slot's bottom edge; on a low
        // screen its lines shrink together, so that humidity and pressure still show.
        const struct
        {
            const char *name;
            int points;
            QString text;
        } column[] = {
            { "Labeldate", 20, Weather::dateText(f) },
            { "Labeltod", 11, Weather::todText(f, today) },
            { "Labeltemperature", 25, Weather::temperatureText(f) },
            { "Labelheat", 11, Weather::heatText(f) },
            { "Labelwind", 11, Weather::windText(f) },
            { "labelrelwet", 11, Weather::relwetText(f) },
            { "labelpressure", 11, Weather::pressureText(f) },
        };
        QStringList texts;
        QList<QFont> fonts;
        for (const auto &line : column) {
            texts.append(line.text);
            fonts.append(QFont(family, line.points));
        }
        // Measured from the column's own origin at (10, 5), which is why 10 and 5 are taken off
        // here and from the size below. The 4 is a gap before the words' area, which begins at
        // pictureLeft - 6.
        const QRect taken(pictureLeft - 6 - 4 - 10, 0, inner.width(), rightBottom - 5);
        fonts = TextFit::fittedColumn(texts, fonts,
                                      QSize(inner.right() + 1 - 10, inner.bottom() + 1 - 5), taken);
        QLabel *last = nullptr;
        for (int k = 0; k < int(std::size(column)); ++k) {
            QLabel *label =
                caption(slot, QLatin1String(column[k].name) + n, fonts.at(k), texts.at(k));
            if (last)
                below(label, last);
            else
                label->move(10, 5);
            last = label;
        }

        // A child added to a parent already on screen stays hidden until it is shown; the labels
        // were made before this call and appear with their slot.
        slot->show();
    }

    QLabel *attribution = caption(this, QStringLiteral("labelweekday0"), QFont(family, 12),
                                  QString::fromUtf8(InstallationSettings::WeatherAttribution));
    // An empty forecast list arrives here without a slot: the attribution then stands alone at 5
    // and the result is still true.
    const int top = previous ? previous->y() + previous->height() + 5 : 5;
    attribution->move(width() / 2 - attribution->width() / 2, top);
    attribution->show();
    return true;
}
