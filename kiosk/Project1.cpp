#include "Unit1.h"
#include "systemidle.h"
#include "windows.h"

#include <QApplication>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

int main(int argc, char *argv[])
{
#ifdef Q_OS_UNIX
    // The browser engine refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tablo"));
    SystemIdle::install(&app);

    createWindows();
    Form1->showFullScreen();
    const int result = app.exec();
    destroyWindows();
    return result;
}
