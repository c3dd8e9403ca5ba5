#include "processes.h"
#include "startform.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("start"));

    TForm1 form(Processes::createSystem(),
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("start.ini")));
    form.FormCreate();
    // Configured: no window and no taskbar entry for the whole run.
    if (!form.runsHidden())
        form.show();
    return app.exec();
}
