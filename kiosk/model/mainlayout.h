#pragma once

#include <QPoint>
#include <QRect>

// Geometry of the main screen for a window of width w and height h.
struct MainLayout
{
    enum class Weather { Shown, Hidden };

    QRect Panel3; // date
    QRect Panel1; // clock
    QRect SpeedButton10; // site button
    QRect Button21; // video
    QRect Button22; // photo
    QRect Raspisanie1; // calendar
    QRect Raspisanie3; // schedule
    QRect Panel4; // weather (empty when hidden)
    QRect Panel2; // frame of the photo strip
    QRect PicShow1; // photo strip picture, inside Panel2
    QPoint Label2; // caption under the strip
    QPoint StaticText2; // caption of the enlarged view
    QRect ScrollingLine;
    QRect Button26; // closes the site view
    QRect SpeedButton1; // back
    QRect SpeedButton2; // home
    QRect SpeedButton3; // forward
    QRect SiteBrowser;

    static MainLayout compute(int w, int h, Weather weather);
};
