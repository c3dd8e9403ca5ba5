#pragma once

class QObject;

// Installs the platform's source of idle time: the desktop's idle time from the X11
// screen-saver extension where it answers, otherwise the program's own last input (an
// application-wide event filter), on Windows the system's last-input time.
namespace SystemIdle {
void install(QObject *application);
}
