// Windows: procedure chain, Qt input as Win32 messages, timers,
// pre-translation, close and quit, titles.
#include "platform/window.h"

#include "support/PointerOnScreen.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One message as a window procedure received it. Comparing all three fields lets whole sequences
// be checked with a single EXPECT_EQ.
struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen& o) const { return msg == o.msg && wParam == o.wParam && lParam == o.lParam; }
};

// GoogleTest prints mismatched messages through this. The stream is set back to decimal after the
// id, since std::hex would otherwise stick to later output.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{msg 0x" << std::hex << s.msg << std::dec << ", w " << s.wParam << ", l " << s.lParam << "}";
}

// Picks out the messages the tests compare. The mouse range covers moves, every button's down, up
// and double click, and the wheel; the key range includes WM_CHAR, which lies between WM_KEYDOWN
// and WM_SYSKEYUP.
bool IsInput(UINT m) {
    return (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) || (m >= WM_KEYDOWN && m <= WM_SYSKEYUP) || m == WM_TIMER ||
           m == WM_CLOSE;
}

// A window that records the input messages its own procedure receives.
class RecordingWindow : public Window {
public:
    // Only what IsInput accepts, with parameters, for exact comparison.
    std::vector<Seen> seen;
    // The id of every message, for checks on sizing, painting and private messages.
    std::vector<UINT> all;
    std::vector<POINT> mousePoints;  // each mouse message's point, as pre-translated
    BOOL consumeLeftArrow = FALSE;

    // Called before a message is dispatched. Returning TRUE takes the message, so no window
    // procedure sees it.
    BOOL PreTranslateMessage(MSG* m) override {
        if (m->message >= WM_MOUSEMOVE && m->message <= WM_MOUSEWHEEL) mousePoints.push_back(m->pt);
        return consumeLeftArrow && m->message == WM_KEYDOWN && m->wParam == VK_LEFT;
    }

protected:
    // Records first and delegates afterwards, so a message is noted even if its default handling
    // destroys the window.
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        all.push_back(msg);
        if (IsInput(msg)) seen.push_back({msg, w, l});
        return Window::WindowProc(msg, w, l);
    }
};

// Turns a position and size into the edges RECT holds: Rect(60, 40, 10, 10) ends at 70, 50.
RECT Rect(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// Gives each test a visible top-level window with a child covering all of it, so input sent to the
// child can also be watched from its parent.
struct Fixture : testing::Test {
    void SetUp() override {
        platform::EnsureApplication();
        ASSERT_TRUE(top.Create(nullptr, Rect(0, 0, 200, 150), WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        ASSERT_TRUE(child.Create(&top, Rect(0, 0, 200, 150), WS_CHILD | WS_VISIBLE, 1));
        // Drops input recorded while the windows were being created. The list of all ids is kept,
        // so tests that look there clear it first or count ids that creation does not send.
        child.seen.clear();
        top.seen.clear();
    }
    RecordingWindow top;
    // Declared after the top window, so it is destroyed before its parent.
    RecordingWindow child;
};

// ---- the procedure chain --------------------------------------------------

std::vector<UINT> g_subclassSeen;
// The procedure that the installed subclass hands messages on to. It is global because a WNDPROC
// is a plain function pointer and cannot capture state; both subclass functions below share it.
WNDPROC g_previous = nullptr;

// Notes every message, answers WM_USER + 1 itself and forwards the rest, covering both things a
// replacement procedure can do.
LRESULT Subclass(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    g_subclassSeen.push_back(msg);
    if (msg == WM_USER + 1) return 42;  // stopped here
    return CallWindowProc(g_previous, hwnd, msg, w, l);
}

TEST_F(Fixture, ReplacedProcedureSeesEveryMessageFirstAndCanCallThrough) {
    HWND h = child.GetSafeHwnd();
    // The list is global and still holds whatever an earlier test left in it.
    g_subclassSeen.clear();
    // SetWindowLongPtr returns the value it replaces, here the old procedure, which the subclass
    // needs in order to call through.
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    ASSERT_NE(g_previous, nullptr);
    SetWindowLongPtr(h, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 1234);

    // The 42 comes from the subclass, which returns before calling the window's own procedure.
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 42);
    SendMessage(h, WM_KEYDOWN, VK_UP, 1);
    QTest::mouseClick(child.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    // The subclass saw all three; the window's own procedure only what was passed on.
    EXPECT_EQ(std::count(g_subclassSeen.begin(), g_subclassSeen.end(), WM_USER + 1), 1);
    EXPECT_EQ(std::count(g_subclassSeen.begin(), g_subclassSeen.end(), WM_LBUTTONDOWN), 1);
    EXPECT_EQ(std::count(child.all.begin(), child.all.end(), WM_USER + 1), 0);
    // Three input messages got through: the key-down, then the button's down and up from the one
    // click.
    ASSERT_EQ(child.seen.size(), 3u);
    EXPECT_EQ(child.seen[0].msg, WM_KEYDOWN);
    EXPECT_EQ(child.seen[1].msg, WM_LBUTTONDOWN);

    // Putting the previous procedure back ends the subclass's view.
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    g_subclassSeen.clear();
    // Repeats the earlier key message; the subclass list stays empty now that the old procedure is
    // back.
    SendMessage(h, WM_KEYDOWN, VK_UP, 1);
    EXPECT_TRUE(g_subclassSeen.empty());
}

// ---- Qt input as Win32 messages -----------------------------------------------

// A mouse message's point is where its event happened on screen, not where
// the pointer is when the message is made (the pointer stays elsewhere
// while the events are sent).
TEST_F(Fixture, MouseMessagesCarryTheirEventsScreenPoint) {
    QWidget* w = child.GetWidget();
    // Parks the pointer at (150, 120), a spot no case uses, so a point read from the pointer
    // instead of the event could not match.
    QCursor::setPos(w->mapToGlobal(QPoint(150, 120)));
    struct Case {
        const char* name;
        QPoint at;
        std::function<void(QPoint)> act;
    };
    const std::vector<Case> cases = {
        {"press and release", QPoint(10, 20), [&](QPoint p) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p); }},
        {"right press and release", QPoint(31, 7), [&](QPoint p) { QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, p); }},
        {"move", QPoint(44, 55), [&](QPoint p) {
             // Built by hand so that the event carries its own local and global positions while
             // the real pointer stays put.
             QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(w, &e);
         }},
        {"wheel", QPoint(60, 9), [&](QPoint p) {
             QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(w, &e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        child.mousePoints.clear();
        c.act(c.at);
        const QPoint screen = w->mapToGlobal(c.at);
        // Without this an empty list would pass, as the loop below would check nothing.
        ASSERT_FALSE(child.mousePoints.empty());
        for (const POINT& p : child.mousePoints) {
            EXPECT_EQ(p.x, screen.x());
            EXPECT_EQ(p.y, screen.y());
        }
    }
}

// Sends a wheel event at once, without the event queue. The delta is Qt's angle in eighths of a
// degree, so 120 is one notch of 15 degrees, the same unit Win32 uses.
void SendWheel(QWidget* w, QPoint pos, int delta, Qt::KeyboardModifiers mods) {
    QWheelEvent e(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Sends only the double-click event; the caller supplies the press and release before it and the
// release after it.
void SendDoubleClick(QWidget* w, QPoint pos) {
    QMouseEvent e(QEvent::MouseButtonDblClick, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Runs each kind of Qt input against the exact list of messages it must produce, parameters and
// order included.
TEST_F(Fixture, QtInputArrivesAsWin32Messages) {
    QWidget* w = child.GetWidget();
    // x goes in the low word and y in the high word: 20 * 65536 + 10 = 1310730.
    const LPARAM at = MAKELPARAM(10, 20);
    const LPARAM keyDown = 1;  // repeat count 1, first press
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<Seen> expected;
    };
    // The masks on a button message show the state after the event, so a release leaves out its
    // own button: MK_LBUTTON | MK_SHIFT on the way down, MK_SHIFT on the way up. A wheel message
    // keeps its signed delta in the high word. The key-up value 0xC0000001 is a repeat count of 1
    // with bits 30 and 31 set, for a key that was down and is now released.
    const std::vector<Case> cases = {
        {"shift left click",
         [&] { QTest::mouseClick(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20)); },
         {{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at}, {WM_LBUTTONUP, MK_SHIFT, at}}},
        {"control right click",
         [&] { QTest::mouseClick(w, Qt::RightButton, Qt::ControlModifier, QPoint(10, 20)); },
         {{WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, at}, {WM_RBUTTONUP, MK_CONTROL, at}}},
        {"middle click",
         [&] { QTest::mouseClick(w, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 20)); },
         {{WM_MBUTTONDOWN, MK_MBUTTON, at}, {WM_MBUTTONUP, 0, at}}},
        {"double click: down, up, double click, up",
         [&] {
             QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
             // Stands in for the second press, so Win32 code sees WM_LBUTTONDBLCLK in place of a
             // second WM_LBUTTONDOWN.
             SendDoubleClick(w, QPoint(10, 20));
             QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
         },
         {{WM_LBUTTONDOWN, MK_LBUTTON, at},
          {WM_LBUTTONUP, 0, at},
          {WM_LBUTTONDBLCLK, MK_LBUTTON, at},
          {WM_LBUTTONUP, 0, at}}},
        {"move",
         [&] {
             // The window system delivers the motion later; only the last
             // move, seen, is compared.
             ASSERT_TRUE(testsupport::PointerTo(w, QPoint(10, 20)));
             child.seen.erase(child.seen.begin(), child.seen.end() - 1);
         },
         {{WM_MOUSEMOVE, 0, at}}},
        {"wheel away, one notch, screen coordinates",
         [&] { SendWheel(w, QPoint(10, 20), 120, Qt::NoModifier); },
         {{WM_MOUSEWHEEL, MAKEWPARAM(0, 120),
           MAKELPARAM(w->mapToGlobal(QPoint(10, 20)).x(), w->mapToGlobal(QPoint(10, 20)).y())}}},
        {"wheel towards, control",
         [&] { SendWheel(w, QPoint(10, 20), -120, Qt::ControlModifier); },
         {{WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -120),
           MAKELPARAM(w->mapToGlobal(QPoint(10, 20)).x(), w->mapToGlobal(QPoint(10, 20)).y())}}},
        {"letter: key down, character, key up",
         [&] { QTest::keyClick(w, Qt::Key_A); },
         {{WM_KEYDOWN, 'A', keyDown}, {WM_CHAR, 'a', keyDown}, {WM_KEYUP, 'A', LPARAM(0xC0000001u)}}},
        {"arrow: no character",
         [&] { QTest::keyClick(w, Qt::Key_Left); },
         {{WM_KEYDOWN, VK_LEFT, keyDown}, {WM_KEYUP, VK_LEFT, LPARAM(0xC0000001u)}}},
        {"escape gives its character",
         [&] { QTest::keyClick(w, Qt::Key_Escape); },
         {{WM_KEYDOWN, VK_ESCAPE, keyDown}, {WM_CHAR, 0x1B, keyDown}, {WM_KEYUP, VK_ESCAPE, LPARAM(0xC0000001u)}}},
        {"F1",
         [&] { QTest::keyClick(w, Qt::Key_F1); },
         {{WM_KEYDOWN, VK_F1, keyDown}, {WM_KEYUP, VK_F1, LPARAM(0xC0000001u)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        child.seen.clear();
        c.act();
        // Key-up lParam bits below 16 hold the repeat count, 16-23 the scan
        // code, which depends on the platform: compare without it.
        for (Seen& s : child.seen)
            if (s.msg >= WM_KEYDOWN && s.msg <= WM_CHAR) s.lParam &= ~LPARAM(0x00FF0000);
        EXPECT_EQ(child.seen, c.expected);
    }
}

TEST_F(Fixture, SizePaintAndCloseArriveAsMessages) {
    // Creation already produced messages, so the list is emptied before looking for the WM_SIZE of
    // this move.
    child.all.clear();
    child.MoveWindow(0, 0, 120, 90);
    QApplication::processEvents();
    RECT rc;
    child.GetClientRect(&rc);
    // A client rectangle starts at 0, 0, so its right and bottom edges equal the width and height
    // just set.
    EXPECT_EQ(rc.right, 120);
    EXPECT_EQ(rc.bottom, 90);
    EXPECT_NE(std::find(child.all.begin(), child.all.end(), WM_SIZE), child.all.end());
    // Cleared again so that the WM_PAINT found below comes from the repaint and not from the
    // resize.
    child.all.clear();
    // repaint() paints before it returns, so no event processing is needed here.
    child.GetWidget()->repaint();
    EXPECT_NE(std::find(child.all.begin(), child.all.end(), WM_PAINT), child.all.end());
    // Closing a top-level window asks its procedure; the default destroys it.
    top.GetWidget()->close();
    // Destroying the top-level window takes its child with it, and both handles stop being valid.
    EXPECT_FALSE(IsWindow(child.GetSafeHwnd()));
    EXPECT_EQ(top.GetSafeHwnd(), nullptr);
}

TEST_F(Fixture, PaintHandlersDrawThroughThePaintDC) {
    struct Painted : Window {
        int paints = 0;
        // The PaintDC lives only for the length of this call, and its painter draws on the widget
        // being painted.
        void OnPaint() override {
            ++paints;
            PaintDC dc(this);
            dc.painter()->fillRect(0, 0, 10, 10, Qt::blue);
        }
    } w;
    ASSERT_TRUE(w.Create(&top, Rect(0, 0, 40, 40), WS_CHILD | WS_VISIBLE));
    // grab() renders the widget into a pixmap by running its paint handling, so the result does
    // not depend on what the screen shows.
    const QImage image = w.GetWidget()->grab().toImage();
    // A lower bound, because a visible window may be painted at other times as well.
    EXPECT_GE(w.paints, 1);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::blue));
    // A WM_PAINT sent by hand paints nowhere and does not fail.
    SendMessage(w.GetSafeHwnd(), WM_PAINT, 0, 0);
    EXPECT_GE(w.paints, 2);
}

// Key state is sampled inside the handler. The test sends events without touching a keyboard, so
// the modifiers have to come from the event being handled.
TEST_F(Fixture, KeyStateFollowsTheMessageBeingHandled) {
    struct Probe : RecordingWindow {
        SHORT shift = 0, control = 0;
        void OnKeyDown(UINT, UINT, UINT) override {
            shift = GetKeyState(VK_SHIFT);
            control = GetKeyState(VK_CONTROL);
        }
    } probe;
    ASSERT_TRUE(probe.Create(&top, Rect(0, 0, 50, 50), WS_CHILD | WS_VISIBLE));
    QTest::keyClick(probe.GetWidget(), Qt::Key_Up, Qt::ControlModifier);
    // The high bit of the returned value means the key is down.
    EXPECT_NE(probe.control & 0x8000, 0);
    EXPECT_EQ(probe.shift & 0x8000, 0);
    QTest::keyClick(probe.GetWidget(), Qt::Key_Up, Qt::ShiftModifier);
    // Control was held for the previous key only, so it must not linger into this one.
    EXPECT_EQ(probe.control & 0x8000, 0);
    EXPECT_NE(probe.shift & 0x8000, 0);
}

// Covers the character mapping of virtual keys with and without modifiers. Control with a letter
// gives the letter's place in the alphabet, so Ctrl+A is 1; arrows and function keys give no
// character.
TEST(ToAscii, UsKeyboardCharacters) {
    struct Case {
        UINT vk;
        bool shift, control;
        int expected;  // -1: no character
    };
    const Case cases[] = {
        {'A', false, false, 'a'}, {'A', true, false, 'A'},       {'A', false, true, 1},
        {'1', true, false, '!'},  {'0', false, false, '0'},      {VK_SPACE, false, false, ' '},
        {VK_RETURN, false, false, '\r'}, {VK_ESCAPE, false, false, 0x1B}, {VK_OEM_2, true, false, '?'},
        {VK_LEFT, false, false, -1}, {VK_F1, false, false, -1}, {VK_NUMPAD0 + 7, false, false, '7'},
    };
    for (const Case& c : cases) {
        // One byte per virtual key, with the high bit 0x80 meaning down. Starting from all zeros
        // leaves just the modifiers the case asks for.
        BYTE state[256] = {};
        if (c.shift) state[VK_SHIFT] = 0x80;
        if (c.control) state[VK_CONTROL] = 0x80;
        WORD ch = 0;
        int n = ToAscii(c.vk, 0, state, &ch, 0);
        SCOPED_TRACE(c.vk);
        // The return value is the number of characters produced, so 0 is the expected result for
        // keys without one, and the output word is not looked at.
        if (c.expected < 0) {
            EXPECT_EQ(n, 0);
        } else {
            EXPECT_EQ(n, 1);
            EXPECT_EQ(ch, c.expected);
        }
    }
}

// ---- pre-translation -----------------------------------------------------

TEST_F(Fixture, ParentPreTranslationTakesKeysBeforeTheChild) {
    // Set on the parent alone. The child's own pre-translation lets the key pass, so the parent
    // must be asked next for the arrow to be taken.
    top.consumeLeftArrow = TRUE;
    QTest::keyClick(child.GetWidget(), Qt::Key_Left);
    QTest::keyClick(child.GetWidget(), Qt::Key_B);
    // Only the ids matter here, so the parameters are dropped before comparing.
    std::vector<UINT> msgs;
    for (const Seen& s : child.seen) msgs.push_back(s.msg);
    // The arrow's key-down was taken; its key-up and the letter came through.
    EXPECT_EQ(msgs, (std::vector<UINT>{WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

TEST_F(Fixture, PostedMessagesDieWithTheirWindow) {
    auto first = std::make_unique<RecordingWindow>();
    ASSERT_TRUE(first->Create(&top, Rect(0, 0, 10, 10), WS_CHILD));
    // Only queued at this point; it would be delivered when events are processed.
    EXPECT_TRUE(first->PostMessage(WM_USER + 3, 1, 2));
    first.reset();  // destroyed before the message is dispatched
    // A new window, quite possibly at the dead one's address.
    RecordingWindow second;
    ASSERT_TRUE(second.Create(&top, Rect(0, 0, 10, 10), WS_CHILD));
    // This message proves that the queue really ran. Without it, a count of zero for the first
    // message would show nothing.
    EXPECT_TRUE(second.PostMessage(WM_USER + 4, 0, 0));
    QApplication::processEvents();
    EXPECT_EQ(std::count(second.all.begin(), second.all.end(), WM_USER + 3), 0);
    EXPECT_EQ(std::count(second.all.begin(), second.all.end(), WM_USER + 4), 1);
}

// ---- timers -------------------------------------------------------------------

LRESULT CountingSubclass(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    // Stores the timer id from wParam rather than the message id, as only ticks are of interest.
    if (msg == WM_TIMER) g_subclassSeen.push_back(static_cast<UINT>(w));
    return CallWindowProc(g_previous, hwnd, msg, w, l);
}

TEST_F(Fixture, TimersArriveThroughTheWholeChainUntilKilled) {
    HWND h = child.GetSafeHwnd();
    g_subclassSeen.clear();
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingSubclass)));
    // Asks for a tick every 5 ms under id 2; the id comes back as the sign of success.
    EXPECT_EQ(SetTimer(h, 2, 5), 2u);
    // Processes events until three ticks have arrived, giving up after 5 seconds so that a dead
    // timer fails the test instead of hanging it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.seen.size() >= 3; }, 5000));
    EXPECT_TRUE(KillTimer(h, 2));
    // The timer is already gone, so a second kill reports FALSE.
    EXPECT_FALSE(KillTimer(h, 2));
    const size_t afterKill = child.seen.size();
    // Ten periods of 5 ms, long enough for a timer still running to show itself.
    QTest::qWait(50);
    EXPECT_EQ(child.seen.size(), afterKill);
    for (const Seen& s : child.seen) {
        EXPECT_EQ(s.msg, WM_TIMER);
        EXPECT_EQ(s.wParam, 2u);
    }
    // The replaced procedure saw each tick before the window did.
    EXPECT_EQ(g_subclassSeen.size(), afterKill);
    // Puts the window's own procedure back, so its destruction no longer runs through the subclass
    // and the global pointer.
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
}

// ---- quit and close -----------------------------------------------------------

TEST_F(Fixture, QuitEndsOnlyTheInnermostLoop) {
    int outer = -1, inner = -1;
    // Fires inside the outer loop and starts a nested one. The inner timer posts 7, which ends
    // only the nested loop; control then returns to this callback, whose 3 ends the outer loop.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { PostQuitMessage(7); });
        inner = RunMessageLoop();
        PostQuitMessage(3);
    });
    outer = RunMessageLoop();
    EXPECT_EQ(inner, 7);
    EXPECT_EQ(outer, 3);
    // A quit posted with no loop running waits for the next loop.
    PostQuitMessage(5);
    // Processing events in between must not use up the pending quit.
    QApplication::processEvents();
    // Returns at once with the 5 posted before this loop existed.
    EXPECT_EQ(RunMessageLoop(), 5);
    // The application goes on: timers still tick.
    child.seen.clear();
    // An earlier quit must not leave the application stopped, so a 1 ms timer has to reach the
    // child still.
    child.SetTimer(9, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !child.seen.empty(); }, 5000));
    child.KillTimer(9);
}

// ---- sends from another thread ---------------------------------------------

TEST_F(Fixture, SendFromAnotherThreadWaitsForTheGuiThreadsResult) {
    // Notes which thread runs its procedure and answers with twice wParam, so 21 must come back as
    // 42.
    struct Answering : RecordingWindow {
        std::thread::id handledOn;
        LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
            if (msg == WM_USER + 7) {
                handledOn = std::this_thread::get_id();
                return static_cast<LRESULT>(w * 2);
            }
            return RecordingWindow::WindowProc(msg, w, l);
        }
    } target;
    ASSERT_TRUE(target.Create(nullptr, Rect(0, 0, 10, 10), WS_OVERLAPPEDWINDOW));
    // Both are written by the worker while this thread may be reading them, hence atomic.
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    HWND h = target.GetSafeHwnd();
    std::thread worker([&] {
        // Blocks the worker until the window's thread has handled the message and produced a
        // result.
        result = SendMessage(h, WM_USER + 7, 21, 0);
        done = true;
    });
    // This thread has to keep processing events while it waits. Joining first would deadlock: the
    // worker would wait for the message to be handled, and this thread for the worker.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    // The procedure ran on the thread that created the window, not on the sender's.
    EXPECT_EQ(target.handledOn, std::this_thread::get_id());
}

// ---- titles -------------------------------------------------------------------

TEST_F(Fixture, TitledTopLevelWindowsAreFoundAndReported) {
    std::vector<std::pair<HWND, std::string>> reports;
    // The observer captures a local list by reference, so it has to be removed by its id before
    // the test returns.
    const int observer = platform::AddTitleObserver([&](HWND h, const std::string& t) { reports.emplace_back(h, t); });
    top.SetWindowText("Vexalin V3.5");
    child.SetWindowText("not a top-level window");
    EXPECT_EQ(FindWindow(nullptr, "Vexalin V3.5"), top.GetSafeHwnd());
    EXPECT_EQ(FindWindow(nullptr, "not a top-level window"), nullptr);
    // A search matches the whole title, not a leading part of it.
    EXPECT_EQ(FindWindow(nullptr, "Vexalin"), nullptr);
    // Kept because the window gives up its handle when destroyed, yet the last report is still
    // compared with it.
    HWND h = top.GetSafeHwnd();
    top.DestroyWindow();
    EXPECT_EQ(FindWindow(nullptr, "Vexalin V3.5"), nullptr);
    platform::RemoveTitleObserver(observer);
    // Two reports: the title being set, and an empty title when the window is destroyed. The
    // child's title is not reported, as it is not a top-level window.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::make_pair(h, std::string("Vexalin V3.5")));
    EXPECT_EQ(reports[1], std::make_pair(h, std::string()));
}

}  // namespace

// ---- The desktop's session bus -------------------------------------------------

namespace {

// One arrangement of the environment, the runtime folder and the path, with the answer expected
// from NoSessionBus.
struct BusCase {
    const char* name;
    bool address;         // an address in the environment
    const char* runtime;  // what the runtime folder holds as "bus": "", "socket" or "file"
    const char* launcher; // dbus-launch on the path: "", "program" or "text" (not executable)
    bool none;
};

// Writes the same script either way and changes only its mode: 0755 can be run, 0644 cannot. The
// script exits with 1, so a case that counts it as a launcher shows that being executable is
// enough.
void PutLauncher(const std::string& folder, bool executable) {
    const std::string path = folder + "/dbus-launch";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("#!/bin/sh\nexit 1\n", f);
    std::fclose(f);
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

// Leaves a real socket file at the path. Binding creates it, and closing the descriptor does not
// remove it.
void PutBusSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a small fixed array; strictly less leaves room for the terminating zero that
    // strcpy writes.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

}  // namespace

// A bus counts as reachable through any one of three things: an address, a socket named bus in the
// runtime folder, or a launcher that can run. The last two cases put a file of the right name in
// place but of the wrong kind, which must not count.
TEST(SessionBus, IsMissingOnlyWhenNoneCanBeReachedOrStarted) {
    const BusCase cases[] = {
        {"address given", true, "", "", false},
        {"socket in the runtime folder", false, "socket", "", false},
        {"launcher on the path", false, "", "program", false},
        {"nothing", false, "", "", true},
        {"a plain file named bus", false, "file", "", true},
        {"a launcher that cannot run", false, "", "text", true},
    };
    for (const BusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New empty folders for each case, so nothing carries over from the one before.
        testsupport::TempFolder runtime, bin;
        testsupport::ScopedEnv env;
        // Nothing exists at this address, yet the case expects a bus: a given address is accepted
        // without being tried.
        if (c.address) env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime / "elsewhere");
        else env.Unset("DBUS_SESSION_BUS_ADDRESS");
        env.Set("XDG_RUNTIME_DIR", runtime.path());
        // The path is reduced to this one folder, so a dbus-launch installed on the machine cannot
        // change the result.
        env.Set("PATH", bin.path());
        // Compared as std::string, since comparing the char pointers would compare addresses.
        if (std::string(c.runtime) == "socket") PutBusSocket(runtime / "bus");
        if (std::string(c.runtime) == "file") std::fclose(std::fopen((runtime / "bus").c_str(), "w"));
        // An empty string starts with the terminating zero, which is false, so no launcher is
        // written.
        if (*c.launcher) PutLauncher(bin.path(), std::string(c.launcher) == "program");
        EXPECT_EQ(platform::NoSessionBus(), c.none);
    }
}
