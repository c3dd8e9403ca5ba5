/*
 * Opens its own connection to the X display, sends the window a close message and disconnects;
 * without X11 support it compiles to a stub returning false.
 */
#include "xcloserequest.h"

// Apart from the tests: Xlib's macros (None, KeyPress, Bool) would clash with Qt's names.
#ifdef TABLO_HAVE_X11
#include <X11/Xlib.h>
#endif

bool sendCloseRequest(quintptr window)
{
#ifdef TABLO_HAVE_X11
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the message goes to the client that created the window.
    const bool sent = XSendEvent(display, Window(window), False, NoEventMask, &event) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
#else
    Q_UNUSED(window);
    return false;
#endif
}
