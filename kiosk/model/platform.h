#pragma once

#include <QString>

// Where the program's files are. The program folder is the folder of the running
// executable; tests point it at a temporary folder.
namespace Platform {
QString programFolder();
void setProgramFolder(const QString &folder);
// P + separator + name, as the settings files store it.
QString inProgramFolder(const QString &name);
} // namespace Platform
