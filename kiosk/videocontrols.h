#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

// The video screen's parts that are only controls and their places: the buttons and labels of
// a tile, and the bar of the full-screen view. The screen (Unit6) drives them.
namespace VideoControls {

QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal);
// A flat button showing one of the screen's own pictures (":/icons/video-<icon>.svg").
QToolButton *pictureButton(QWidget *parent, const QString &name, const QString &icon,
                           const QSize &size);
// A file name on one line: newlines in a name would break the tile's layout.
QString oneLine(const QString &text);

} // namespace VideoControls

// The controls under and over tile k (1..4): play, pause, full screen, the file's name, and
// the mark shown over a file that cannot be played.
struct VideoTileControls
{
    QToolButton *play = nullptr;
    QToolButton *pause = nullptr;
    QToolButton *fullScreen = nullptr;
    QLabel *name = nullptr;
    QLabel *unplayable = nullptr;

    static VideoTileControls create(QWidget *parent, int k);
    // Places them for the tile's picture at bounds, in their state before anything plays.
    void place(const QRect &bounds, int k) const;
};

// The bar along the bottom of the full-screen view: previous, play/pause, next, back to the
// tiles, volume − and + with the percentage, the volume bar (shown for a moment after a
// change) and the file's name.
class VideoBar : public QWidget
{
    Q_OBJECT
public:
    explicit VideoBar(QWidget *parent);

    // Places the controls along the bar's present width.
    void arrange();

    QToolButton *Prev = nullptr;
    QToolButton *Next = nullptr;
    QToolButton *FullPlay = nullptr;
    QToolButton *FullPause = nullptr;
    QToolButton *Minimize1 = nullptr;
    QToolButton *VolumeMinus = nullptr;
    QToolButton *VolumePlus = nullptr;
    QLabel *VolumeValue = nullptr;
    QProgressBar *VolumeBar = nullptr;
    QLabel *FullFilename = nullptr;
};

// The loading screen over the whole window: "Загрузка видео" over a progress bar.
class VideoLoadingPanel : public QWidget
{
    Q_OBJECT
public:
    explicit VideoLoadingPanel(QWidget *parent);

    // Centres the text and the bar in the panel's present size.
    void arrange();

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
};
