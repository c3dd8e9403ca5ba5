#pragma once

#include <QString>

// Where the program's files are. The program folder is the folder of the running
// executable, unless a file named `programfolder` beside the executable names another
// (an installed package keeps its programs read-only and its settings elsewhere); tests
// point it at a temporary folder.
namespace Platform {
QString programFolder();
void setProgramFolder(const QString &folder);
// P + separator + name, as the settings files store it.
QString inProgramFolder(const QString &name);
// The program folder of an executable in executableFolder: the first line of its
// `programfolder` file (relative paths taken from executableFolder), else executableFolder.
QString programFolderFor(const QString &executableFolder);
} // namespace Platform
