#include "platform.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overridden()
{
    static QString folder;
    return folder;
}
} // namespace

QString Platform::programFolder()
{
    if (!overridden().isEmpty())
        return overridden();
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

void Platform::setProgramFolder(const QString &folder)
{
    QString f = QDir::toNativeSeparators(folder);
    while (f.size() > 1 && f.endsWith(QDir::separator()))
        f.chop(1);
    overridden() = f;
}

QString Platform::inProgramFolder(const QString &name)
{
    return programFolder() + QDir::separator() + name;
}
