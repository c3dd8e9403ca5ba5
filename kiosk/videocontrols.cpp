/*
 * Creates the video screen's buttons, labels and bars and computes their places by plain
 * arithmetic, without layouts. Constructors and create() make the controls with their first
 * visibility; place() and arrange() position them afterwards and have to be called again when the
 * space changes. Playback and the handling of clicks are left to the caller, which reaches the
 * controls through the public pointers.
 */
#include "videocontrols.h"

#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace VideoControls {

QFont pixelFont(int pixels, QFont::Weight weight)
{
    QFont font(QStringLiteral("Times New Roman"));
    // Sized in pixels, since the places below are pixel counts too; a point size would grow with
    // the screen's DPI.
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QToolButton *pictureButton(QWidget *parent, const QString &name, const QString &icon,
                           const QSize &size)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->resize(size);
    button->setIcon(QIcon(QStringLiteral(":/icons/video-") + icon + QStringLiteral(".svg")));
    // The icon is a square 3 pixels inside the shorter side: 69 for a 75 x 75 button, 74 for one
    // of 86 x 80.
    const int side = qMin(size.width(), size.height()) - 6;
    button->setIconSize(QSize(side, side));
    return button;
}

// Swaps each control character, tabs and line breaks alike, for one space, so the length stays the
// same and a CR LF pair becomes two spaces.
QString oneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return line;
}

} // namespace VideoControls

using VideoControls::pictureButton;
using VideoControls::pixelFont;

// The parent owns the controls; the returned struct only points to them and can be copied freely.
VideoTileControls VideoTileControls::create(QWidget *parent, int k)
{
    const QString n = QString::number(k);
    VideoTileControls tile;
    tile.play =
        pictureButton(parent, QStringLiteral("Play") + n, QStringLiteral("play"), QSize(75, 75));
    tile.pause =
        pictureButton(parent, QStringLiteral("Pause") + n, QStringLiteral("pause"), QSize(75, 75));
    tile.pause->hide();
    // The first tile's name is spelled with a capital S, unlike the others ("Fullscreen2"). Object
    // names are matched by case, so a lookup has to use the same spelling.
    tile.fullScreen = pictureButton(
        parent, k == 1 ? QStringLiteral("FullScreen1") : QStringLiteral("Fullscreen") + n,
        QStringLiteral("fullscreen"), QSize(75, 75));
    tile.fullScreen->hide();
    tile.name = new QLabel(parent);
    tile.name->setObjectName(QStringLiteral("Filename") + n);
    tile.name->setFont(pixelFont(27));
    tile.name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tile.unplayable = new QLabel(QStringLiteral("Файл не воспроизводится"), parent);
    tile.unplayable->setObjectName(QStringLiteral("Unplayable") + n);
    tile.unplayable->setFont(pixelFont(27, QFont::Bold));
    tile.unplayable->setAlignment(Qt::AlignCenter);
    tile.unplayable->setStyleSheet(
        QStringLiteral("background: #202020; color: #ff8080; border: 2px dashed #ff8080;"));
    tile.unplayable->hide();
    return tile;
}

// The buttons go in a row one pixel under the picture, with pause exactly over play. For bounds at
// (10, 20) sized 400 x 300, play is at (10, 321), full screen at x = 86 and the name at x = 166,
// 244 wide, ending at the picture's right edge. The name's y is 342 for the first tile and 329 for
// the others.
void VideoTileControls::place(const QRect &bounds, int k) const
{
    play->move(bounds.x(), bounds.y() + bounds.height() + 1);
    pause->move(play->pos());
    fullScreen->move(play->x() + play->width() + 1, play->y());
    const int labelLeft = fullScreen->x() + fullScreen->width() + 5;
    name->setGeometry(labelLeft, fullScreen->y() + (k == 1 ? 33 : 20) - 12,
                      bounds.x() + bounds.width() - labelLeft, 40);
    pause->hide();
    fullScreen->hide();
    unplayable->setGeometry(bounds);
    unplayable->hide();
}

VideoBar::VideoBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    setAutoFillBackground(true);
    Prev = pictureButton(this, QStringLiteral("Prev"), QStringLiteral("previous"), QSize(80, 80));
    Next = pictureButton(this, QStringLiteral("Next"), QStringLiteral("next"), QSize(86, 80));
    FullPlay =
        pictureButton(this, QStringLiteral("FullPlay"), QStringLiteral("play"), QSize(80, 80));
    // Play starts hidden and pause visible; they share one place in arrange(), so just one should
    // show at a time.
    FullPlay->hide();
    FullPause =
        pictureButton(this, QStringLiteral("FullPause"), QStringLiteral("pause"), QSize(80, 80));
    Minimize1 =
        pictureButton(this, QStringLiteral("Minimize1"), QStringLiteral("minimize"), QSize(80, 80));
    VolumeMinus = pictureButton(this, QStringLiteral("VolumeMinus"), QStringLiteral("volume-down"),
                                QSize(55, 55));
    VolumePlus = pictureButton(this, QStringLiteral("VolumePlus"), QStringLiteral("volume-up"),
                               QSize(55, 55));
    VolumeValue = new QLabel(QStringLiteral("Громкость"), this);
    VolumeValue->setObjectName(QStringLiteral("VolumeValue"));
    VolumeValue->setFont(pixelFont(19));
    VolumeBar = new QProgressBar(this);
    VolumeBar->setObjectName(QStringLiteral("VolumeBar"));
    VolumeBar->setRange(0, 20);
    VolumeBar->setTextVisible(false);
    VolumeBar->hide();
    FullFilename = new QLabel(this);
    FullFilename->setObjectName(QStringLiteral("FullFilename"));
    FullFilename->setFont(pixelFont(27));
}

// Each place follows from the control before it, so the order of the moves matters: previous at 5,
// play and pause at 85, next at 165, minimise at 256, the volume buttons at 356 and 416.
void VideoBar::arrange()
{
    Prev->move(5, 5);
    FullPlay->move(Prev->width() + 5, 5);
    FullPause->move(Prev->width() + 5, 5);
    Next->move(FullPause->x() + FullPause->width(), 5);
    Minimize1->move(Next->x() + Next->width() + 5, 5);
    VolumeMinus->move(Minimize1->x() + Minimize1->width() + 20, 25);
    VolumePlus->move(VolumeMinus->x() + VolumeMinus->width() + 5, 25);
    // The percentage sits just above the volume buttons.
    VolumeValue->setGeometry(VolumeMinus->x() - 4, 1,
                             VolumePlus->x() + VolumePlus->width() - VolumeMinus->x() + 40, 24);
    // The volume bar and the file's name start at 491 and take the rest of the width; in a bar
    // 1280 wide they get 769 and 779 pixels. Only these two depend on the width.
    const int barLeft = VolumePlus->x() + VolumePlus->width() + 20;
    VolumeBar->setGeometry(barLeft, 5, width() - 20 - barLeft, 20);
    FullFilename->setGeometry(barLeft, Minimize1->y() + 20, width() - 10 - barLeft, 40);
}

VideoLoadingPanel::VideoLoadingPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel2"));
    // Filled with the dark palette colour, so that what lies under the panel does not show
    // through.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    setAccessibleName(QStringLiteral("ЗАГРУЗКА"));
    Label1 = new QLabel(QStringLiteral("Загрузка видео"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(pixelFont(27));
    // There is no layout to size the label, and arrange() centres it by its size.
    Label1->adjustSize();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->resize(600, 130);
}

void VideoLoadingPanel::arrange()
{
    // In a 1920 x 1080 panel the 600 x 130 bar lands at (660, 475), and the text ends at 465, 10
    // pixels above it.
    ProgressBar1->move(width() / 2 - ProgressBar1->width() / 2,
                       height() / 2 - ProgressBar1->height() / 2);
    Label1->move(width() / 2 - Label1->width() / 2,
                 height() / 2 - Label1->height() - ProgressBar1->height() / 2 - 10);
}
