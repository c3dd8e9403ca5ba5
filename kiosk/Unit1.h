#pragma once

#include "components/photostrip.h"
#include "components/picshow.h"
#include "components/swiperecognizer.h"
#include "components/weatherpanel.h"
#include "model/filereader.h"
#include "model/mainlayout.h"
#include "model/pendinganswers.h"
#include "model/rereadsettings.h"
#include "model/startupsettings.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DocumentView;
class SiteView;
class IniStore;
class QFileSystemWatcher;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class ScrollingText;
namespace Weather {
class Load;
struct Forecast;
} // namespace Weather

// The main screen: date, clock, the site button and four section buttons, the weather
// panel, the photo strip and the scrolling line; the site view with its browser.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    enum class ScreenState { Normal, SiteView };
    ScreenState screenState() const;

    // Controls, named as the screen names them.
    QLabel *Panel3 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Panel1 = nullptr;
    QPushButton *SpeedButton10 = nullptr;
    QPushButton *Button21 = nullptr;
    QPushButton *Button22 = nullptr;
    QPushButton *Raspisanie1 = nullptr;
    QPushButton *Raspisanie3 = nullptr;
    WeatherPanel *Panel4 = nullptr;
    QFrame *Panel2 = nullptr;
    PicShow *PicShow1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *StaticText2 = nullptr;
    ScrollingText *ScrollingLine = nullptr;
    QPushButton *Button26 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QPointer<DocumentView> SiteBrowser; // inside SiteWindow while the site view is open
    QPointer<SiteView> SiteWindow;

    QTimer *Timer1 = nullptr; // photo strip advance
    QTimer *Timer2 = nullptr; // clock
    QTimer *Timer4 = nullptr; // weather reload
    QTimer *Timer8 = nullptr; // idle return from the site view
    QTimer *Timer9 = nullptr; // settings re-read
    // Pictures copied into the photo folder get their photo-screen tiles stored once the
    // copying has been quiet for a while; the strip's list is left as it is.
    QFileSystemWatcher *PhotoFolderWatcher = nullptr;
    QTimer *PhotoStoreTimer = nullptr;

    // Kept for the whole run.
    std::unique_ptr<IniStore> LocatorIni;
    std::unique_ptr<IniStore> MainSettingsIni;
    std::unique_ptr<IniStore> ScheduleIni;

    // The photo strip's list, order and decoding; PicShow1 shows what it picks.
    PhotoStrip *photoStrip() const { return Strip; }
    // Hands the strip a new list (the photo folder's, read elsewhere); the swipes start over.
    void setPhotoList(const QStringList &list);
    // The photo screen has listed the folder afresh: the strip's swipes start over.
    void restartPhotoStrip();
    // On while the picture fills the whole window.
    bool EnlargedView = false;

    // Handlers.
    void SpeedButton10Click();
    void Button26Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Button21Click();
    void Button22Click();
    void Raspisanie1Click();
    void Raspisanie3Click();
    // True while the photo or video button waits for its folder's answer; the button opens
    // its window (or says that the folder is missing) when it comes.
    bool sectionCheckPending() const;
    // Ctrl+F3 and Alt+F4 while the main window itself has the keyboard focus.
    void FormKeyDown(QKeyEvent *event);
    void Timer1Timer();
    void Timer2Timer();
    void Timer4Timer();
    void Timer8Timer();
    void Timer9Timer();
    void RebuildPhotoList();
    void PhotoStoreTimerTimer();
    void PicShow1DblClick();
    void FormGesture(SwipeRecognizer::Direction direction);
    // One-finger swipes on the window and on Panel2.
    SwipeRecognizer *Gestures = nullptr;

    // Weather panel. The feed is loaded without blocking the screen (WeatherLoad) and applied
    // when it arrives; until then the panel keeps what it shows.
    void loadWeater();
    bool isWeatherLoading() const;
    Weather::Load *WeatherLoad = nullptr;

    // Timer intervals as the screen sets them: 0 or less stops the timer; any other value
    // restarts its countdown.
    static void setTimerInterval(QTimer *timer, int milliseconds);

    // The settings window's style boxes as the last re-read found them.
    RereadSettings::CheckBoxes FontCheckBoxes;

    // Colours and fonts that follow the theme and the settings.
    void applyThemeColors();

    // True while a file read of this screen is on its way (the re-read, the photo list, the
    // scrolling text); the screen keeps what it shows meanwhile.
    bool isReading() const { return m_pendingReads > 0; }

signals:
    // A re-read's files have arrived (or run out their bound) and been taken in.
    void rereadApplied();

public:
protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void createControls();
    void applyLayout(MainLayout::Weather weather);
    void applyButtonFonts();
    void startScrollingLine(const QString &missingText, const QDeadlineTimer *startBound = nullptr);
    void showScrollingLine(const std::optional<QString> &text, const QString &missingText);
    void applyReread(const std::optional<RereadSettings::Files> &files);
    enum class PhotoTiles { Keep, Store };
    // Reads the photo folder's pictures into the strip, off this thread.
    void listPhotoFolder(PhotoTiles tiles, const QDeadlineTimer *startBound = nullptr);

    // Reads through the file reader and applies the answer (nullopt: not within the bound)
    // on this thread. With startBound it waits until then; a read still on its way is
    // applied when it arrives.
    template<typename T>
    void readThenApply(const QString &key, std::function<T()> work,
                       std::function<void(std::optional<T>)> apply,
                       const QDeadlineTimer *startBound = nullptr)
    {
        FileReader &reader = FileReader::instance();
        if (startBound) {
            if (std::optional<T> answer = reader.wait<T>(key, work, *startBound)) {
                apply(std::move(answer));
                return;
            }
        }
        ++m_pendingReads;
        reader.request<T>(key, std::move(work), this,
                          [this, apply = std::move(apply)](std::optional<T> answer) {
                              --m_pendingReads;
                              apply(std::move(answer));
                          });
    }
    int m_pendingReads = 0;
    void closeSiteView();
    void requestExit();
    bool focusInSiteBrowser() const;
    void applyForecasts(const std::optional<QList<Weather::Forecast>> &forecasts);
    void hideWeather();
    void showWeatherBand();
    // The strip's picture and captions at their places in and under Panel2.
    void placeStrip();
    void enterEnlargedView();
    void leaveEnlargedView();
    void showStripPicture(const QString &path, int effect, const QImage &picture);
    void setStripCaptions(const QString &text, PhotoStrip::Captions captions);
    void runStripTransition();
    // Stops the advance; a picture it is still decoding is not shown.
    void stopStrip();
    // Hands the pictures to the tile store's background filling at the photo screen's tile
    // size: at start-up, at each re-read and when pictures are copied in, not at every
    // rebuild of the strip's list (that happens at each tick while it holds fewer than two).
    void storePhotoTiles(const QStringList &paths);
    void startTimer1();

    // The photo and video buttons' folder checks: answered(true) when folder is there,
    // false when it is missing or did not answer within the reader's bound. A later touch of
    // either button, another section, a window over the screen or the site view drop it.
    void checkSectionFolder(const QString &folder,
                            std::function<void(std::optional<bool>)> answered);
    void dropSectionChecks();
    // The strip stopped by a touch of the video button runs again unless the player opened.
    void releaseStripForVideo();
    PendingAnswers m_sectionChecks;
    bool m_stripHeldForVideo = false;

    PhotoStrip *Strip = nullptr;
    // The window's controls from bottom to top as they were before the enlarged view.
    QList<QPointer<QWidget>> m_stackingBeforeEnlarged;

    bool m_exitConfirmed = false;

public:
    // What the settings window's Save applies, each from the run-time settings.
    // Captions of the site and close buttons; the five buttons' font and sizes with the
    // window's style set (the section buttons take the site button's size).
    void applySavedButtons(const FontStyleSet &styles);
    // The scrolling line shows text from the right edge again, stepping speed per frame.
    void restartScrollingText(const QString &text, int speed);
    // The strip's list built anew from the folder, pictures only.
    void setPhotoFolder(const QString &folder);
    // The settings re-read (Timer9) every so many milliseconds, counted from now; 0 or less
    // stops it.
    void setRereadInterval(int milliseconds);
};
