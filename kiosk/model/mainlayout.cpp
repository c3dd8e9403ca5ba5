/*
 * Computes the main screen's rectangles from fixed margins and the window size, each placed from
 * those before it, so the order of assignments matters. QRect's right() and bottom() are the last
 * pixel inside, hence the + 1 before each gap: Panel3 ends at row 82 and Panel1 starts at 86.
 */
#include "model/mainlayout.h"

MainLayout MainLayout::compute(int w, int h, Weather weather)
{
    MainLayout l;
    l.Panel3 = QRect(6, 3, 304, 80);
    l.Panel1 = QRect(l.Panel3.left(), l.Panel3.bottom() + 1 + 3, 304, 80);

    // Three equal columns share what the left panels leave: a width of 1920 gives 1610 / 3 - 3 =
    // 533.
    const int sectionWidth = (w - 310) / 3 - 3;
    l.SpeedButton10 = QRect(l.Panel3.right() + 1, 3, sectionWidth, 163);
    l.Button21 = QRect(l.SpeedButton10.right() + 1 + 3, 3, sectionWidth, 80);
    l.Button22 = QRect(l.Button21.right() + 1 + 3, 3, sectionWidth, 80);
    l.Raspisanie1 = QRect(l.Button21.left(), l.Button21.bottom() + 1 + 3, sectionWidth, 80);
    l.Raspisanie3 = QRect(l.Raspisanie1.right() + 1 + 3, l.Raspisanie1.top(), sectionWidth, 80);

    const int bandHeight = h - 250;
    if (weather == Weather::Shown) {
        l.Panel4 = QRect(l.Panel1.left(), 169, l.Panel1.width(), bandHeight);
        // Ends at the same right edge as without weather: 1915 for a width of 1920.
        l.Panel2 = QRect(l.Panel4.right() + 1, 169, w - l.Panel4.width() - 10, bandHeight);
    } else {
        l.Panel2 = QRect(l.Panel1.left(), 169, w - 10, bandHeight);
    }
    l.PicShow1 = l.Panel2.adjusted(10, 10, -10, -10);
    l.Label2 = QPoint(l.Panel2.left() + 50, l.Panel2.bottom() + 1 + 5);
    l.StaticText2 = QPoint(l.Panel2.left() + 40, h - 60);
    l.ScrollingLine = QRect(2, h - 57, w - 2, 47);

    l.Button26 = QRect(w - 435, 3, 425, 96);
    l.SpeedButton1 = QRect(40, 13, 80, 80);
    l.SpeedButton2 = QRect(160, 13, 80, 80);
    l.SpeedButton3 = QRect(280, 13, 80, 80);
    const int browserTop = l.Button26.bottom() + 1 + 10;
    l.SiteBrowser = QRect(0, browserTop, w, h - browserTop);
    return l;
}
