#pragma once

// Set-up the window tests share; for tests that link the kiosk's windows.

#include "components/dialogs.h"
#include "model/platform.h"
#include "model/runtimesettings.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace TestSupport {

// Starts a test in a fresh, empty program folder that is also the current folder, with
// default run-time settings and messages and modal showings recorded into dialogs.
// False when no folder could be made.
[[nodiscard]] inline bool startInFreshProgramFolder(std::unique_ptr<QTemporaryDir> &dir,
                                                    RecordingDialogs &dialogs)
{
    dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        return false;
    Platform::setProgramFolder(dir->path());
    QDir::setCurrent(dir->path());
    runtimeSettings() = RuntimeSettings();
    dialogs = RecordingDialogs();
    Dialogs::setInstance(&dialogs);
    return true;
}

} // namespace TestSupport
