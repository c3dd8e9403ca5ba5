/*
 * Starts the kiosk: prepares the process, creates the windows, shows Form1 full screen and runs
 * the event loop until it ends.
 */
#include "Unit1.h"
#include "components/browserview.h"
#include "components/frontkeeper.h"
#include "components/systemidle.h"
#include "components/videoplayer.h"
#include "windows.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    VideoPlayer::prepareProcess();
    BrowserView::prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tablo"));
    SystemIdle::install(&app);

    createWindows();
    Form1->showFullScreen();
    // A window manager's minimising or another program's window never leaves it hidden.
    new FrontKeeper(Form1);
    const int result = app.exec();
    // Must run while app still exists, because widgets need a live QApplication.
    destroyWindows();
    return result;
}
