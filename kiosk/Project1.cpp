#include "Unit1.h"
#include "browserview.h"
#include "systemidle.h"
#include "windows.h"

#include <QApplication>


int main(int argc, char *argv[])
{
    BrowserView::prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tablo"));
    SystemIdle::install(&app);

    createWindows();
    Form1->showFullScreen();
    const int result = app.exec();
    destroyWindows();
    return result;
}
