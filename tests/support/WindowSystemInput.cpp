/*
 * Puts pointer, button and key events into the X server over a connection separate from Qt's, then
 * runs Qt's event loop so that the program receives them. The input functions queue requests on
 * that connection and finish in Settle, which flushes them to the server before it pumps events.
 * Without a display nothing is sent.
 */
#include "support/WindowSystemInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace testsupport::xinput {
namespace {

// A connection of the test's own: the program's input arrives through the
// server as if another client (a mouse, a keyboard) had made it.
Display* Connection() {
    // Opened on first use and kept for the life of the process. A failed open is not tried again:
    // the null stays, and callers test for it.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

void Sync() {
    // Xlib buffers requests; XSync sends them and waits until the server has processed them, so
    // the wait in Settle does not start with input still unsent.
    if (Display* d = Connection()) XSync(d, False);
}

}  // namespace

bool Available() {
    Display* d = Connection();
    int event = 0, error = 0, major = 0, minor = 0;
    return d && XTestQueryExtension(d, &event, &error, &major, &minor);
}

void Settle(int ms) {
    Sync();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the pause keeps the loop from
        // spinning.
        QTest::qSleep(2);
    }
    QCoreApplication::processEvents();
}

void MoveTo(QPoint global) {
    Display* d = Connection();
    if (!d) return;
    XTestFakeMotionEvent(d, DefaultScreen(d), global.x(), global.y(), CurrentTime);
    Settle(30);
}

void Press(int button) {
    if (Display* d = Connection()) XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
    Settle(30);
}

void Release(int button) {
    if (Display* d = Connection()) XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
    Settle(30);
}

void Click(QPoint global, int button) {
    MoveTo(global);
    Press(button);
    Release(button);
    Settle();
}

void DoubleClick(QPoint global, int button) {
    MoveTo(global);
    Display* d = Connection();
    if (!d) return;
    // Two clicks well inside the double-click time.
    for (int i = 0; i < 2; ++i) {
        // No Settle between the clicks: the four events leave together, so slow event handling in
        // the program cannot stretch the gap.
        XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
        XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
    }
    Settle();
}

void ClickOn(QWidget* widget, QPoint at, int button) { Click(widget->mapToGlobal(at), button); }

void Key(unsigned long keysym, bool shift, bool control) {
    Display* d = Connection();
    if (!d) return;
    const KeyCode code = XKeysymToKeycode(d, keysym);
    const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L), controlCode = XKeysymToKeycode(d, XK_Control_L);
    // Modifiers go down before the key and come up after it, in reverse order. One left down would
    // stay held in the server and alter later input.
    if (shift) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
    if (control) XTestFakeKeyEvent(d, controlCode, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (control) XTestFakeKeyEvent(d, controlCode, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
    Settle();
}

void RequestClose(QWidget* window) {
    Display* d = Connection();
    if (!d || !window) return;
    // What a window manager sends when its close box is clicked.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window->window()->winId());
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window, which is
    // the program's Qt connection.
    XSendEvent(d, event.xclient.window, False, NoEventMask, &event);
    Settle(200);
}

}  // namespace testsupport::xinput
