/*
 * Works out the program folder and builds paths in it. A folder set at run time goes before the
 * one derived from the executable's location, and both are trimmed the same way before a name is
 * joined to them.
 */
#include "model/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
QString &overridden()
{
    static QString folder;
    return folder;
}

QString withoutTrailingSeparator(const QString &folder)
{
    QString f = QDir::toNativeSeparators(folder);
    // Stops at one character, so the root "/" is not trimmed to nothing.
    while (f.size() > 1 && f.endsWith(QDir::separator()))
        f.chop(1);
    return f;
}
} // namespace

QString Platform::programFolder()
{
    if (!overridden().isEmpty())
        return overridden();
    // Read once: the folder is an installation setting, not something that changes in a run.
    static const QString installed = programFolderFor(QCoreApplication::applicationDirPath());
    return installed;
}

void Platform::setProgramFolder(const QString &folder)
{
    // An empty folder stays empty, which withdraws the override.
    overridden() = withoutTrailingSeparator(folder);
}

QString Platform::inProgramFolder(const QString &name)
{
    return programFolder() + QDir::separator() + name;
}

QString Platform::programFolderFor(const QString &executableFolder)
{
    QFile file(QDir(executableFolder).filePath(QStringLiteral("programfolder")));
    QString named;
    // A short file: anything longer is not a path.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        named = QString::fromUtf8(file.readLine(4096)).trimmed();
    if (named.isEmpty())
        return withoutTrailingSeparator(executableFolder);
    // For an executable in /opt/app/bin, a first line of "../data" gives /opt/app/data; an
    // absolute path ignores executableFolder.
    return withoutTrailingSeparator(
        QDir::cleanPath(QDir(executableFolder).absoluteFilePath(named)));
}
