#pragma once

#include <QtGlobal>

// Asks the X window to close as a window manager does (WM_PROTOCOLS / WM_DELETE_WINDOW), so
// that the request takes the window system's way into the program, where a window blocked by
// a modal one drops it. False where there is no X display or no X library.
bool sendCloseRequest(quintptr window);
