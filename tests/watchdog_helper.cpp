// Stands in for the kiosk program in the watchdog tests. At start it appends one line,
// "PID<TAB>WORKING FOLDER", to starts.log beside its executable, then idles until it is
// killed; after a minute it ends by itself, so a failed test leaves nothing behind.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile log(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("starts.log")));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    // One write per line, so helpers started together never mix their lines.
    log.write(QByteArray::number(QCoreApplication::applicationPid()) + '\t'
              + QDir::currentPath().toUtf8() + '\n');
    log.close();
    QTimer::singleShot(60 * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
