#pragma once

#include "mainlayout.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class BrowserView;
class IniStore;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class ScrollingText;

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
    QFrame *Panel4 = nullptr;
    QFrame *Panel2 = nullptr;
    QWidget *PicShow1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *StaticText2 = nullptr;
    ScrollingText *ScrollingLine = nullptr;
    QPushButton *Button26 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QPointer<BrowserView> SiteBrowser;

    QTimer *Timer1 = nullptr; // photo strip advance
    QTimer *Timer2 = nullptr; // clock
    QTimer *Timer4 = nullptr; // weather reload
    QTimer *Timer8 = nullptr; // idle return from the site view
    QTimer *Timer9 = nullptr; // settings re-read

    // Kept for the whole run.
    std::unique_ptr<IniStore> LocatorIni;
    std::unique_ptr<IniStore> MainSettingsIni;
    std::unique_ptr<IniStore> ScheduleIni;

    int TransitionCounter = 0;
    int LastRandomIndex = 1;
    int PhotoIndex = 0;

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
    void Timer1Timer();
    void Timer2Timer();
    void Timer4Timer();
    void Timer8Timer();
    void Timer9Timer();
    void RebuildPhotoList();

    // Colours and fonts that follow the theme and the settings.
    void applyThemeColors();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void createControls();
    void applyLayout(MainLayout::Weather weather);
    void applyButtonFonts();
    void startScrollingLine(const QString &missingText);
    void closeSiteView();
    void requestExit();
    bool focusInSiteBrowser() const;

    bool m_exitConfirmed = false;
};
