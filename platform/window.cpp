// Window handles, procedures, messages, timers and the message loop.
#include "platform/window.h"

#include "platform/window_bridge.h"
#include "platform/window_gl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// The record behind a window handle.
// Qt objects go from the event loop: one may be the timer whose signal runs now.
struct DeleteLater {
    // Destroying through deleteLater lets a TIMERPROC or OnTimer call KillTimer on its own timer:
    // the QTimer and the lambda it is running stay valid until control is back in the event loop.
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Create fills this record and LiveSet owns it until DestroyWindow takes it out. A raw HWND may
// outlive the record, so code tests Live before it reads a field.
struct HWND__ {
    // Becomes null by itself when Qt deletes the widget first, for example along with its parent
    // widget, so a live handle may have no widget.
    QPointer<QWidget> widget;
    // Starts as Window::ClassProc. SetWindowLongPtr can put another procedure in front, which
    // passes messages on to the old one through CallWindowProc.
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    // The C++ object that receives the messages. ~Window sets it to null before destroying the
    // handle, and ClassProc then falls back to the default procedure.
    Window* object = nullptr;
    HWND parent = nullptr;  // parent of a child, owner of a top-level window
    UINT id = 0;
    DWORD style = 0;
    std::string title;
    std::map<UINT_PTR, std::unique_ptr<QTimer, DeleteLater>> timers;
    // Holds an entry only for timers set with a callback. A timer without one sends WM_TIMER to
    // the window procedure.
    std::map<UINT_PTR, TIMERPROC> timerProcs;
    // Set on entry to DestroyWindow, so a handler that destroys the same window again during
    // WM_DESTROY returns at once instead of tearing it down twice.
    bool destroying = false;
    std::uint64_t serial = 0;  // tells a new window from a dead one at the same address
    // The impossible size -1 by -1 makes the first call to Resized differ from it, so a new window
    // gets a WM_SIZE even when it is created 0 by 0.
    SIZE lastSize{-1, -1};
    WPARAM lastSizeKind = SIZE_RESTORED;
    POINT lastPos{INT32_MIN, INT32_MIN};
    QPainter* painter = nullptr;  // during a Qt paint
};

namespace {

constexpr const char* kHandleProperty = "malvoraHwnd";

// Guards Registry and LiveSet. It is recursive, so a thread that holds it may still call Live. Do
// not send a message from another thread while holding it: the GUI thread would wait for the lock
// while the sender waits for the GUI thread.
std::recursive_mutex& RegistryMutex() {
    static std::recursive_mutex m;
    return m;
}
// Keeps creation order, which decides the order of TopLevelWindows, of child destruction and of
// the match in FindWindow. LiveSet answers lookups. Both must gain and lose a handle under the
// same lock.
std::vector<HWND>& Registry() {
    static std::vector<HWND> windows;
    return windows;
}
// The live windows, owning their handles. Never destroyed itself: windows
// left at exit must not be torn down after Qt is gone.
std::unordered_map<HWND, std::unique_ptr<HWND__>>& LiveSet() {
    static auto* live = new std::unordered_map<HWND, std::unique_ptr<HWND__>>;
    return *live;
}

// Looks the pointer up without dereferencing it, so a stale handle can be tested. The answer holds
// only until something runs that can destroy windows, which includes any sent message; callers
// test again after such a step.
bool Live(HWND hwnd) {
    if (!hwnd) return false;
    std::lock_guard lock(RegistryMutex());
    return LiveSet().count(hwnd) != 0;
}

// Live alone is fooled when the allocator reuses an address. If a window with serial 7 dies and a
// new one with serial 8 gets its address, a message posted to 7 fails the comparison here. The
// lookup comes before the read of serial, which would otherwise touch freed memory.
bool SameWindow(HWND hwnd, std::uint64_t serial) {
    std::lock_guard lock(RegistryMutex());
    return hwnd && LiveSet().count(hwnd) != 0 && hwnd->serial == serial;
}

std::map<int, platform::TitleObserver>& TitleObservers() {
    static std::map<int, platform::TitleObserver> observers;
    return observers;
}

// Only top-level titles are announced. Since the loop runs over a copy, an observer removed by an
// earlier one in the same round is still called this once.
void NotifyTitle(HWND hwnd, const std::string& title) {
    if (hwnd->style & WS_CHILD) return;
    // A copy: an observer may add or remove observers.
    const auto observers = TitleObservers();
    for (const auto& [id, observer] : observers)
        if (observer) observer(hwnd, title);
}

// With no application object yet there is no other thread to hand work to, so the caller counts as
// the GUI thread.
bool OnGuiThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Posted messages and the quit request travel as Qt events to one object on
// the GUI thread.
constexpr QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 0x4D1);
constexpr QEvent::Type kQuitRequest = static_cast<QEvent::Type>(QEvent::User + 0x4D2);

// Carries the serial read when the message was posted, so that delivery can tell whether the
// handle still means the same window.
struct PostedMessageEvent : QEvent {
    PostedMessageEvent(const MSG& m, std::uint64_t s) : QEvent(kPostedMessage), msg(m), serial(s) {}
    MSG msg;
    std::uint64_t serial;
};

bool SameWindow(HWND hwnd, std::uint64_t serial);

void DispatchQueued(MSG& msg);

// The loops started by RunMessageLoop, innermost last. A quit request ends only the last one.
std::vector<QEventLoop*>& LoopStack() {
    static std::vector<QEventLoop*> loops;
    return loops;
}
// Stays set from PostQuitMessage until a RunMessageLoop returns, so a quit posted before any loop
// runs is not lost.
bool g_quitPending = false;
int g_quitCode = 0;

class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == kPostedMessage) {
            auto* posted = static_cast<PostedMessageEvent*>(e);
            // A message for a window that has gone is dropped, even when a
            // new window now has the same handle.
            if (SameWindow(posted->msg.hwnd, posted->serial)) DispatchQueued(posted->msg);
            return true;
        }
        if (e->type() == kQuitRequest) {
            // The flag is tested because the loop may have returned already without this event. A
            // leftover request then finds the flag cleared and does not end a later loop.
            if (g_quitPending && !LoopStack().empty()) LoopStack().back()->exit(g_quitCode);
            return true;
        }
        return QObject::event(e);
    }
};

// The application must exist first, since the dispatcher is moved to its thread. Qt delivers an
// object's events in the object's thread, so a message posted from a worker is handled on the GUI
// thread.
Dispatcher* TheDispatcher() {
    static Dispatcher* dispatcher = nullptr;
    if (!dispatcher) {
        platform::EnsureApplication();
        dispatcher = new Dispatcher;
        dispatcher->moveToThread(QCoreApplication::instance()->thread());
    }
    return dispatcher;
}

bool IsSocket(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Tries each folder in turn: with a PATH of "/usr/bin:/bin" it tests "/usr/bin/" and then "/bin/"
// followed by the program name. Empty entries are skipped, and a missing PATH means not found.
bool OnSearchPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

HWND g_capture = nullptr;
// The widget last reported through NoteMouseWidget. The QPointer turns null if that widget is
// deleted, and SetCursor then looks under the pointer instead.
QPointer<QWidget> g_cursorWidget;

}  // namespace

struct WindowAccess {
    // Detach comes first, so an object that deletes itself in PostNcDestroy has a null hwnd_ and
    // its destructor does not destroy the window again. The object must not be touched after this
    // call.
    static void Gone(Window* w) {
        w->Detach();
        w->PostNcDestroy();
    }
};

// ---- Application -----------------------------------------------------------

namespace platform {

// True only when all three ways to a bus are missing: an address in the environment, a socket
// named "bus" in the runtime folder, and a dbus-launch program that could start one.
bool NoSessionBus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsSocket(std::string(runtime) + "/bus"))
        return false;
    return !OnSearchPath("dbus-launch");
}

void EnsureApplication() {
    // Makes repeated calls harmless, and keeps an application object that the host program has
    // created itself.
    if (QCoreApplication::instance()) return;
    // QApplication keeps references to argc and argv for its whole life, so they must be static
    // and not locals of this function.
    static int argc = 1;
    static char name[] = "malvora";
    static char* argv[] = {name, nullptr};
    // The first window's show asks for the desktop's session bus (for
    // accessibility). Without one the bus library would fork the whole
    // program to look for the helper that starts one, and the show would wait
    // tens of milliseconds for that to fail: it is told at once.
    if (NoSessionBus()) ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    new QApplication(argc, argv);
    // Qt takes the numeric locale from the environment; numbers stay C.
    std::setlocale(LC_NUMERIC, "C");
}

// Ids start at 1 and are not reused, so a late RemoveTitleObserver with an old id cannot remove a
// newer observer.
int AddTitleObserver(TitleObserver observer) {
    static int next = 1;
    TitleObservers()[next] = std::move(observer);
    return next++;
}

void RemoveTitleObserver(int id) { TitleObservers().erase(id); }

QWidget* WidgetOf(HWND hwnd) { return Live(hwnd) ? hwnd->widget.data() : nullptr; }

// Reads back the handle that Create stored on the widget as a number. The Live test covers the
// span in Create where the property is set but the record is not registered yet; null comes back
// then, as for a plain Qt widget.
HWND HandleOf(const QWidget* widget) {
    if (!widget) return nullptr;
    QVariant v = widget->property(kHandleProperty);
    if (!v.isValid()) return nullptr;
    auto hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v.toULongLong()));
    return Live(hwnd) ? hwnd : nullptr;
}

std::vector<HWND> TopLevelWindows() {
    std::lock_guard lock(RegistryMutex());
    std::vector<HWND> out;
    for (HWND h : Registry())
        if (!(h->style & WS_CHILD)) out.push_back(h);
    return out;
}

}  // namespace platform

// ---- Messages --------------------------------------------------------------

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// Runs the procedure at once and returns its result. From another thread the call is repeated on
// the GUI thread while the caller blocks, which is why the lambda may capture locals by reference.
// The repeated call tests Live again, so a window that died meanwhile yields 0. A GUI thread that
// waits for the caller would deadlock here.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Live(hwnd)) return 0;
    if (!OnGuiThread()) {
        LRESULT result = 0;
        QMetaObject::invokeMethod(
            TheDispatcher(), [&] { result = SendMessage(hwnd, msg, wParam, lParam); },
            Qt::BlockingQueuedConnection);
        return result;
    }
    return CallWindowProc(hwnd->proc, hwnd, msg, wParam, lParam);
}

// Returns before the message is handled and may be called from any thread once the application
// exists. Pointers in wParam or lParam must therefore stay valid until delivery. The serial is
// read under the same lock as the lookup, so it belongs to the window found.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(RegistryMutex());
        if (!hwnd || !LiveSet().count(hwnd)) return FALSE;
        serial = hwnd->serial;
    }
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    QCoreApplication::postEvent(TheDispatcher(), new PostedMessageEvent(m, serial));
    return TRUE;
}

namespace {

// Pre-translation walks from the window up through its parents and owners.
bool PreTranslate(MSG& msg) {
    // Starts at the target, so a child gets the first say and its parents and owners follow. The
    // first object to return true stops the walk, and the message then goes no further.
    for (HWND h = msg.hwnd; Live(h); h = h->parent)
        if (h->object && h->object->PreTranslateMessage(&msg)) return true;
    return false;
}

void DispatchQueued(MSG& msg) {
    if (!Live(msg.hwnd)) return;
    if (PreTranslate(msg)) return;
    // Tested again because a PreTranslateMessage handler may have destroyed the target while
    // returning false.
    if (!Live(msg.hwnd)) return;
    // The lParam of a queued WM_TIMER is either zero or a TIMERPROC. A callback is called directly
    // and the window procedure does not see the message; the time argument is passed as 0.
    if (msg.message == WM_TIMER && msg.lParam) {
        reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, WM_TIMER, msg.wParam, 0);
        return;
    }
    SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

}  // namespace

namespace platform::bridge {
// Input from Qt: pre-translated, then sent through the procedure chain.
// Returns false when pre-translation consumed it.
bool DeliverInput(MSG& msg) {
    if (PreTranslate(msg)) return false;
    SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    return true;
}
}  // namespace platform::bridge

// The end of the procedure chain. Wheel, cursor and context menu messages climb from child to
// parent here, each parent getting them through its own procedure, until one handles them or a
// top-level window is reached.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Live(hwnd)) return 0;
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_MOUSEWHEEL:
        if (hwnd->style & WS_CHILD && Live(hwnd->parent))
            return SendMessage(hwnd->parent, msg, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        // The parent is asked before the child's own default applies. A nonzero answer means it
        // has set the cursor, so the child leaves it alone.
        if (hwnd->style & WS_CHILD && Live(hwnd->parent) &&
            SendMessage(hwnd->parent, msg, wParam, lParam))
            return TRUE;
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT && hwnd->widget)
            hwnd->widget->unsetCursor();
        return FALSE;
    // The context menu is born here, so a window that handles WM_RBUTTONUP without calling the
    // default gets no WM_CONTEXTMENU. The point changes from client to screen coordinates: a
    // release at (10, 20) in a window whose client area starts at (100, 50) is sent as (110, 70).
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_CONTEXTMENU:
        if (hwnd->style & WS_CHILD && Live(hwnd->parent))
            return SendMessage(hwnd->parent, msg, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

// ---- Window slots ----------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    if (!Live(hwnd)) return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(hwnd->proc);
    case GWLP_USERDATA: return hwnd->userData;
    case GWLP_ID: return hwnd->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(hwnd->style);
    default: return 0;
    }
}

// Returns the old value, which a caller replacing the procedure needs for CallWindowProc. Only the
// record changes: a new style does not show, hide or reparent the widget. An unknown index changes
// nothing and returns 0.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    if (!Live(hwnd)) return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC: hwnd->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_USERDATA: hwnd->userData = value; break;
    case GWLP_ID: hwnd->id = static_cast<UINT>(value); break;
    case GWL_STYLE: hwnd->style = static_cast<DWORD>(value); break;
    default: return 0;
    }
    return old;
}

BOOL IsWindow(HWND hwnd) { return Live(hwnd) ? TRUE : FALSE; }

HWND GetParent(HWND hwnd) { return Live(hwnd) ? hwnd->parent : nullptr; }

// The order matters. The window sees WM_DESTROY while its children still exist, then they go, then
// it gets WM_NCDESTROY as its last message. Only after that does the handle stop being live, and
// the C++ object is told last. Handlers can therefore still use the handle in both messages.
BOOL DestroyWindow(HWND hwnd) {
    if (!Live(hwnd)) return FALSE;
    if (hwnd->destroying) return TRUE;
    hwnd->destroying = true;
    if (hwnd->widget) hwnd->widget->hide();
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    // Children and owned windows go after their parent has seen WM_DESTROY.
    std::vector<HWND> children;
    {
        std::lock_guard lock(RegistryMutex());
        for (HWND h : Registry())
            if (h->parent == hwnd) children.push_back(h);
    }
    // The list was copied because each call removes entries from Registry. A child already
    // destroyed by a sibling's handler fails the Live test and is skipped.
    for (HWND child : children) DestroyWindow(child);
    // Stopped explicitly, because clearing the map only schedules the timers for deletion.
    for (auto& [id, timer] : hwnd->timers) timer->stop();
    hwnd->timers.clear();
    if (g_capture == hwnd) g_capture = nullptr;
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    // An empty title tells observers that the window is gone. It is sent while the handle is still
    // live, so they can still query it.
    if (!hwnd->title.empty()) NotifyTitle(hwnd, std::string());
    std::unique_ptr<HWND__> handle;
    {
        std::lock_guard lock(RegistryMutex());
        auto live = LiveSet().find(hwnd);
        // Taking ownership into a local keeps the record readable below, although from here on
        // Live reports the handle as dead.
        handle = std::move(live->second);
        LiveSet().erase(live);
        auto& reg = Registry();
        reg.erase(std::remove(reg.begin(), reg.end(), hwnd), reg.end());
    }
    if (QWidget* w = hwnd->widget) {
        // The widget lives on until the event loop deletes it. Without its property HandleOf no
        // longer links it to the handle.
        w->setProperty(kHandleProperty, QVariant());
        w->deleteLater();
    }
    // Read before the record is freed, since the object is notified only afterwards.
    Window* object = hwnd->object;
    handle.reset();
    if (object) WindowAccess::Gone(object);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
    QWidget* w = platform::WidgetOf(hwnd);
    if (!w) return FALSE;
    // The result is the visibility before the call, not success. Qt reports a child of a hidden
    // parent as not visible even when the child itself was shown.
    BOOL wasVisible = w->isVisible() ? TRUE : FALSE;
    switch (cmdShow) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_RESTORE: w->showNormal(); break;
    default: w->show(); break;
    }
    if (cmdShow == SW_HIDE) hwnd->style &= ~WS_VISIBLE; else hwnd->style |= WS_VISIBLE;
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    QWidget* w = platform::WidgetOf(hwnd);
    return w && w->isVisible() ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    QWidget* w = platform::WidgetOf(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = w->isEnabled() ? FALSE : TRUE;
    w->setEnabled(enable != FALSE);
    return wasDisabled;
}

// Coordinates are relative to the parent for a child and to the screen for a top-level window.
// Negative sizes become 0.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    QWidget* w = platform::WidgetOf(hwnd);
    if (!w) return FALSE;
    w->setGeometry(x, y, std::max(0, width), std::max(0, height));
    // A hidden widget gets its resize event only when shown; the window
    // hears of its new size now, as Win32 windows do.
    if (!w->isVisible()) platform::bridge::Resized(hwnd, w);
    if (repaint) w->update();
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    QWidget* w = platform::WidgetOf(hwnd);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->width(), w->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    QWidget* w = platform::WidgetOf(hwnd);
    if (!w || !rect) return FALSE;
    // Measures the widget itself, without any frame the desktop adds. A 200 by 80 widget at screen
    // position (100, 50) gives left 100, top 50, right 300, bottom 130.
    QPoint tl = w->mapToGlobal(QPoint(0, 0));
    *rect = RECT{tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    QWidget* w = platform::WidgetOf(hwnd);
    if (!w || !pt) return FALSE;
    QPoint p = w->mapFromGlobal(QPoint(pt->x, pt->y));
    *pt = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    QWidget* w = platform::WidgetOf(hwnd);
    if (!w || !pt) return FALSE;
    QPoint p = w->mapToGlobal(QPoint(pt->x, pt->y));
    *pt = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
    QWidget* w = platform::WidgetOf(hwnd);
    if (!w) return FALSE;
    // Right and bottom lie outside the area: left 10, top 20, right 30, bottom 50 becomes a QRect
    // at (10, 20) that is 20 wide and 30 high. The paint itself comes later from the event loop.
    if (rect) w->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else w->update();
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    QWidget* w = platform::WidgetOf(hwnd);
    if (!w) return FALSE;
    // repaint draws before it returns, unlike the update used by InvalidateRect.
    if (w->isVisible()) w->repaint();
    return TRUE;
}

HWND SetFocus(HWND hwnd) {
    HWND old = GetFocus();
    if (QWidget* w = platform::WidgetOf(hwnd)) w->setFocus(Qt::OtherFocusReason);
    return old;
}

// Climbs from Qt's focus widget to the nearest one with a live handle, so a plain Qt control
// inside a window reports that window as focused.
HWND GetFocus() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (HWND h = platform::HandleOf(w)) return h;
    return nullptr;
}

BOOL SetWindowText(HWND hwnd, const std::string& text) {
    if (!Live(hwnd)) return FALSE;
    bool changed = hwnd->title != text;
    // Stored before observers run, so one that calls GetWindowText gets the new title. Setting the
    // same text again does not notify them.
    hwnd->title = text;
    if (hwnd->widget) hwnd->widget->setWindowTitle(QString::fromStdString(text));
    if (changed) NotifyTitle(hwnd, text);
    return TRUE;
}

std::string GetWindowText(HWND hwnd) { return Live(hwnd) ? hwnd->title : std::string(); }

// The class name is ignored. The oldest top-level window with exactly this title wins, and one
// already being destroyed is passed over.
HWND FindWindow(const char*, const char* title) {
    if (!title) return nullptr;
    std::lock_guard lock(RegistryMutex());
    for (HWND h : Registry())
        if (!(h->style & WS_CHILD) && !h->destroying && h->title == title) return h;
    return nullptr;
}

// ---- Timers ----------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (!Live(hwnd) || !OnGuiThread()) return 0;
    auto& timer = hwnd->timers[id];
    if (!timer) {
        timer.reset(new QTimer);
        // Captures the id and not the callback, which is looked up at each tick, so a callback
        // changed by a later SetTimer takes effect without a new connection.
        QObject::connect(timer.get(), &QTimer::timeout, [hwnd, id] {
            if (!Live(hwnd)) return;
            MSG m;
            m.hwnd = hwnd;
            m.message = WM_TIMER;
            m.wParam = id;
            auto p = hwnd->timerProcs.find(id);
            m.lParam = p == hwnd->timerProcs.end() ? 0 : reinterpret_cast<LPARAM>(p->second);
            DispatchQueued(m);
        });
    }
    if (proc) hwnd->timerProcs[id] = proc; else hwnd->timerProcs.erase(id);
    // An interval of 0 is raised to 1 ms; a zero QTimer would fire on every pass of the event
    // loop.
    timer->start(static_cast<int>(std::max<UINT>(elapseMs, 1)));
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    if (!Live(hwnd)) return FALSE;
    auto it = hwnd->timers.find(id);
    if (it == hwnd->timers.end()) return FALSE;
    // Stops the ticks now, since erasing the entry only schedules the QTimer for deletion. This is
    // what allows a call from the timer's own handler.
    it->second->stop();
    hwnd->timers.erase(it);
    hwnd->timerProcs.erase(id);
    return TRUE;
}

// ---- Capture and cursors ---------------------------------------------------

HWND SetCapture(HWND hwnd) {
    HWND old = g_capture;
    g_capture = Live(hwnd) ? hwnd : nullptr;
    return old;
}

BOOL ReleaseCapture() {
    g_capture = nullptr;
    return TRUE;
}

// Tests the handle again, so a capture window that has gone reads as no capture.
HWND GetCapture() { return Live(g_capture) ? g_capture : nullptr; }

BOOL GetCursorPos(POINT* pt) {
    if (!pt) return FALSE;
    QPoint p = QCursor::pos();
    *pt = POINT{p.x(), p.y()};
    return TRUE;
}

int GetSystemMetrics(int index) {
    platform::EnsureApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    switch (index) {
    case SM_CXSCREEN: return screen->geometry().width();
    case SM_CYSCREEN: return screen->geometry().height();
    default: return 0;
    }
}

namespace {
Qt::CursorShape ShapeOf(UINT id) {
    switch (id) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}
}  // namespace

HCURSOR LoadCursor(void*, UINT cursorId) {
    // One is added because the arrow is shape 0 in Qt and would look like a null cursor. The
    // I-beam, shape 4, becomes handle 5, and SetCursor subtracts the one again. Unknown ids give
    // the arrow.
    return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(ShapeOf(cursorId)) + 1);
}

// The capture window comes first, then the widget last noted under the mouse, then whatever Qt
// finds at the pointer. A null cursor changes nothing and merely returns the current one.
HCURSOR SetCursor(HCURSOR cursor) {
    QWidget* w = g_cursorWidget;
    if (HWND cap = GetCapture()) w = cap->widget;
    if (!w) w = QApplication::widgetAt(QCursor::pos());
    HCURSOR old = w ? reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(w->cursor().shape()) + 1) : nullptr;
    if (w && cursor)
        w->setCursor(static_cast<Qt::CursorShape>(reinterpret_cast<std::uintptr_t>(cursor) - 1));
    return old;
}

namespace platform::bridge {
void NoteMouseWidget(QWidget* w) { g_cursorWidget = w; }
}  // namespace platform::bridge

// ---- Message loops ---------------------------------------------------------

void PostQuitMessage(int exitCode) {
    g_quitPending = true;
    g_quitCode = exitCode;
    QCoreApplication::postEvent(TheDispatcher(), new QEvent(kQuitRequest));
}

// May be nested: each call consumes one quit and leaves outer loops running. After
// PostQuitMessage(3) with no loop active, the next call skips its loop, clears the flag and
// returns 3 at once.
int RunMessageLoop() {
    platform::EnsureApplication();
    TheDispatcher();
    if (!g_quitPending) {
        QEventLoop loop;
        LoopStack().push_back(&loop);
        loop.exec();
        LoopStack().pop_back();
    }
    g_quitPending = false;
    return g_quitCode;
}

int RunApplication() {
    platform::EnsureApplication();
    // This loop is not on LoopStack, so it is ended by QuitApplication and not by PostQuitMessage.
    return QApplication::exec();
}

void QuitApplication(int exitCode) {
    if (auto* app = QCoreApplication::instance()) app->exit(exitCode);
}

// ---- Window ----------------------------------------------------------------

Window::Window() = default;

// Destroys a window that still exists. With the object pointer cleared, DestroyWindow calls
// neither Detach nor PostNcDestroy, and WM_DESTROY does not reach handlers of a half-destroyed
// object.
Window::~Window() {
    if (hwnd_) {
        HWND h = hwnd_;
        // The object is going: nothing may reach it any more.
        h->object = nullptr;
        // A procedure installed over ClassProc is left in place, so it still sees the final
        // messages. When it passes them on, ClassProc finds no object and uses the default.
        if (h->proc == &Window::ClassProc) h->proc = ::DefWindowProc;
        hwnd_ = nullptr;
        ::DestroyWindow(h);
    }
}

void Window::Detach() { hwnd_ = nullptr; }

Window* Window::FromHandle(HWND hwnd) { return Live(hwnd) ? hwnd->object : nullptr; }

Window* Window::GetParent() const { return hwnd_ ? FromHandle(hwnd_->parent) : nullptr; }

QWidget* Window::GetWidget() const { return platform::WidgetOf(hwnd_); }

// Turns a message for a handle into a virtual call on its object. The message is kept in current_
// for Default, and the earlier one is put back afterwards because calls nest: if OnSize moves its
// window, the inner WM_SIZE must not replace the outer message before OnSize calls Default.
LRESULT Window::ClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Live(hwnd)) return 0;
    Window* object = hwnd->object;
    if (!object) return ::DefWindowProc(hwnd, msg, wParam, lParam);
    MSG saved = object->current_;
    object->current_.hwnd = hwnd;
    object->current_.message = msg;
    object->current_.wParam = wParam;
    object->current_.lParam = lParam;
    LRESULT result = object->WindowProc(msg, wParam, lParam);
    // The object may have been destroyed by the handler (a modeless window
    // deleting itself); only restore when it is still this window's.
    if (Live(hwnd) && hwnd->object == object) object->current_ = saved;
    return result;
}

QWidget* Window::CreateWidget(QWidget* parent, bool topLevel) {
    if (openGL_) return platform::bridge::MakeGLWidget(parent, topLevel);
    auto* w = new platform::bridge::PlainWidget(parent);
    // A widget with a parent would otherwise be embedded in it. The flag keeps an owned top-level
    // window separate while the owner's widget remains its Qt parent.
    if (topLevel) w->setWindowFlags(Qt::Window);
    return w;
}

// Builds the widget and record, registers them, then sends WM_CREATE, the first WM_SIZE and the
// title notice, and shows the window last. It returns FALSE if the object already has a window, if
// a child has no live parent, or if creation is refused.
BOOL Window::Create(Window* parent, const RECT& rect, DWORD style, UINT id, const std::string& title) {
    if (hwnd_) return FALSE;
    platform::EnsureApplication();
    TheDispatcher();
    HWND parentHwnd = parent ? parent->hwnd_ : nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (child && !Live(parentHwnd)) return FALSE;
    QWidget* parentWidget = parentHwnd ? parentHwnd->widget.data() : nullptr;
    QWidget* w = CreateWidget(parentWidget, !child);
    if (!w) return FALSE;

    auto handle = std::make_unique<HWND__>();
    HWND h = handle.get();
    h->widget = w;
    h->proc = &Window::ClassProc;
    h->object = this;
    h->parent = parentHwnd;
    h->id = id;
    // The window is not shown yet. ShowWindow adds WS_VISIBLE at the end, so the style agrees with
    // what was actually done.
    h->style = style & ~WS_VISIBLE;
    h->title = title;
    w->setProperty(kHandleProperty, QVariant::fromValue<qulonglong>(reinterpret_cast<std::uintptr_t>(h)));
    w->setWindowTitle(QString::fromStdString(title));
    w->setGeometry(rect.left, rect.top, std::max<LONG>(0, rect.right - rect.left),
                   std::max<LONG>(0, rect.bottom - rect.top));
    if (style & WS_DISABLED) w->setEnabled(false);
    {
        static std::uint64_t nextSerial = 1;
        std::lock_guard lock(RegistryMutex());
        h->serial = nextSerial++;
        Registry().push_back(h);
        LiveSet().emplace(h, std::move(handle));
    }
    // Must be set before WM_CREATE, because handlers reach the window through hwnd_, for instance
    // to create children in OnCreate.
    hwnd_ = h;
    // An OnCreate result of -1 refuses the window. It is torn down the normal way, so the object
    // still gets WM_DESTROY and PostNcDestroy.
    if (::SendMessage(h, WM_CREATE, 0, 0) == -1) {
        ::DestroyWindow(h);
        return FALSE;
    }
    // OnCreate may have destroyed the window without returning -1, and the object may be gone with
    // it, so only the local handle is used from here on.
    if (!Live(h)) return FALSE;
    platform::bridge::Resized(h, w);
    if (!title.empty()) NotifyTitle(h, title);
    if (style & WS_VISIBLE) ::ShowWindow(h, SW_SHOW);
    return TRUE;
}

BOOL Window::DestroyWindow() { return hwnd_ ? ::DestroyWindow(hwnd_) : FALSE; }

// These members forward to the global functions, which test the handle themselves. Before Create
// and after destruction hwnd_ is null and the calls do nothing, returning zero or an empty value.
LRESULT Window::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return ::SendMessage(hwnd_, msg, wParam, lParam); }
BOOL Window::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return ::PostMessage(hwnd_, msg, wParam, lParam); }
BOOL Window::ShowWindow(int cmdShow) { return ::ShowWindow(hwnd_, cmdShow); }
BOOL Window::IsWindowVisible() const { return ::IsWindowVisible(hwnd_); }
BOOL Window::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    return ::MoveWindow(hwnd_, x, y, width, height, repaint);
}
BOOL Window::MoveWindow(const RECT& r, BOOL repaint) {
    return ::MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}
// Without a live window the rectangle is left as the caller passed it, so initialise it first.
void Window::GetClientRect(RECT* rect) const { ::GetClientRect(hwnd_, rect); }
void Window::GetWindowRect(RECT* rect) const { ::GetWindowRect(hwnd_, rect); }
void Window::SetWindowText(const std::string& text) { ::SetWindowText(hwnd_, text); }
std::string Window::GetWindowText() const { return ::GetWindowText(hwnd_); }
void Window::Invalidate(BOOL erase) { ::InvalidateRect(hwnd_, nullptr, erase); }
void Window::UpdateWindow() { ::UpdateWindow(hwnd_); }
UINT_PTR Window::SetTimer(UINT_PTR id, UINT elapseMs) { return ::SetTimer(hwnd_, id, elapseMs); }
BOOL Window::KillTimer(UINT_PTR id) { return ::KillTimer(hwnd_, id); }
UINT Window::GetDlgCtrlID() const { return static_cast<UINT>(::GetWindowLongPtr(hwnd_, GWLP_ID)); }
BOOL Window::EnableWindow(BOOL enable) { return ::EnableWindow(hwnd_, enable); }
void Window::SetFocus() { ::SetFocus(hwnd_); }

BOOL Window::PreTranslateMessage(MSG*) { return FALSE; }

// First stop after ClassProc. A message that OnWndMsg does not take goes on to the default
// procedure, so an override should pass on what it does not handle.
LRESULT Window::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnWndMsg(msg, wParam, lParam, &result)) return result;
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT Window::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProc(hwnd_, msg, wParam, lParam);
}

// Repeats the message as it arrived. A handler that changes its own arguments does not affect what
// the default procedure receives; it must call DefWindowProc with the new values for that.
LRESULT Window::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

// Unpacks the parameters and calls the matching handler. TRUE means handled, even if the handler
// only called Default. Handlers without a result leave it 0.
BOOL Window::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    // Read as signed 16-bit halves, so points left of or above the origin stay negative, as
    // happens while the mouse is captured.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const UINT flags = static_cast<UINT>(wParam);
    const UINT repeat = LOWORD(static_cast<std::uintptr_t>(lParam));
    const UINT keyFlags = HIWORD(static_cast<std::uintptr_t>(lParam));
    switch (msg) {
    case WM_CREATE: r = OnCreate(); break;
    case WM_DESTROY: OnDestroy(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_SIZE: OnSize(flags, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam))); break;
    case WM_MOVE: OnMove(pt.x, pt.y); break;
    case WM_TIMER: OnTimer(wParam); break;
    case WM_CLOSE: OnClose(); break;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); break;
    case WM_SETFOCUS: OnSetFocus(reinterpret_cast<HWND>(wParam)); break;
    case WM_KILLFOCUS: OnKillFocus(reinterpret_cast<HWND>(wParam)); break;
    case WM_SETCURSOR:
        r = OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                        HIWORD(static_cast<std::uintptr_t>(lParam)));
        break;
    case WM_COMMAND:
        // FALSE sends an unhandled command on to the default procedure, whereas a handled one
        // returns 0 to the sender.
        if (!OnCommand(wParam, lParam)) return FALSE;
        break;
    case WM_CONTEXTMENU: OnContextMenu(reinterpret_cast<HWND>(wParam), pt); break;
    case WM_MOUSEMOVE: OnMouseMove(flags, pt); break;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, pt); break;
    case WM_LBUTTONUP: OnLButtonUp(flags, pt); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, pt); break;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, pt); break;
    case WM_RBUTTONUP: OnRButtonUp(flags, pt); break;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, pt); break;
    case WM_MBUTTONDOWN: OnMButtonDown(flags, pt); break;
    case WM_MBUTTONUP: OnMButtonUp(flags, pt); break;
    case WM_MBUTTONDBLCLK: OnMButtonDblClk(flags, pt); break;
    case WM_MOUSEWHEEL:
        r = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt);
        break;
    case WM_KEYDOWN: OnKeyDown(flags, repeat, keyFlags); break;
    case WM_KEYUP: OnKeyUp(flags, repeat, keyFlags); break;
    case WM_CHAR: OnChar(flags, repeat, keyFlags); break;
    case WM_SYSKEYDOWN: OnSysKeyDown(flags, repeat, keyFlags); break;
    case WM_SYSKEYUP: OnSysKeyUp(flags, repeat, keyFlags); break;
    default: return FALSE;
    }
    if (result) *result = r;
    return TRUE;
}

// The base handlers pass the current message to the default procedure. For WM_CREATE that yields
// 0, which lets creation go on.
int Window::OnCreate() { return static_cast<int>(Default()); }
void Window::OnDestroy() { Default(); }
void Window::OnPaint() { Default(); }
void Window::OnSize(UINT, int, int) { Default(); }
void Window::OnMove(int, int) { Default(); }
void Window::OnTimer(UINT_PTR) { Default(); }
// The default destroys the window, so an override that wants to keep it open leaves out the base
// call.
void Window::OnClose() { Default(); }
void Window::OnShowWindow(BOOL, UINT) { Default(); }
void Window::OnSetFocus(HWND) { Default(); }
void Window::OnKillFocus(HWND) { Default(); }
BOOL Window::OnSetCursor(HWND, UINT, UINT) { return static_cast<BOOL>(Default()); }
BOOL Window::OnCommand(WPARAM, LPARAM) { return FALSE; }
void Window::OnContextMenu(HWND, POINT) { Default(); }
void Window::OnMouseMove(UINT, POINT) { Default(); }
void Window::OnLButtonDown(UINT, POINT) { Default(); }
void Window::OnLButtonUp(UINT, POINT) { Default(); }
void Window::OnLButtonDblClk(UINT, POINT) { Default(); }
void Window::OnRButtonDown(UINT, POINT) { Default(); }
void Window::OnRButtonUp(UINT, POINT) { Default(); }
void Window::OnRButtonDblClk(UINT, POINT) { Default(); }
void Window::OnMButtonDown(UINT, POINT) { Default(); }
void Window::OnMButtonUp(UINT, POINT) { Default(); }
void Window::OnMButtonDblClk(UINT, POINT) { Default(); }
BOOL Window::OnMouseWheel(UINT, short, POINT) { return static_cast<BOOL>(Default()); }
void Window::OnKeyDown(UINT, UINT, UINT) { Default(); }
void Window::OnKeyUp(UINT, UINT, UINT) { Default(); }
void Window::OnChar(UINT, UINT, UINT) { Default(); }
void Window::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void Window::OnSysKeyUp(UINT, UINT, UINT) { Default(); }

// ---- Painting --------------------------------------------------------------

namespace platform::bridge {
// The painter is only borrowed, and PaintDC hands it out while it is set. It must be reset to null
// before the painter goes away.
void SetPainter(HWND hwnd, QPainter* painter) {
    if (Live(hwnd)) hwnd->painter = painter;
}
}  // namespace platform::bridge

PaintDC::PaintDC(Window* window) : PaintDC(window ? window->GetSafeHwnd() : nullptr) {}

// During a Qt paint it borrows the window's painter. At other times it draws into a one-pixel
// image, so drawing code always has a valid painter but leaves nothing on screen.
PaintDC::PaintDC(HWND hwnd) {
    if (Live(hwnd) && hwnd->painter) {
        painter_ = hwnd->painter;
        return;
    }
    static QImage scratch(1, 1, QImage::Format_ARGB32);
    scratch_ = std::make_unique<QPainter>(&scratch);
    painter_ = scratch_.get();
}

// Frees only the scratch painter. A borrowed one is still active for whoever set it.
PaintDC::~PaintDC() = default;

// ---- Size and move bookkeeping used by the bridge --------------------------

namespace platform::bridge {

// Sends WM_SIZE only when the size or the kind has changed. A window maximized at an unchanged 800
// by 600 still sends one, because the kind differs. Child windows always report SIZE_RESTORED.
void Resized(HWND hwnd, QWidget* widget) {
    if (!Live(hwnd) || !widget) return;
    WPARAM kind = SIZE_RESTORED;
    if (widget->isWindow()) {
        if (widget->isMinimized()) kind = SIZE_MINIMIZED;
        else if (widget->isMaximized()) kind = SIZE_MAXIMIZED;
    }
    SIZE size{widget->width(), widget->height()};
    if (size.cx == hwnd->lastSize.cx && size.cy == hwnd->lastSize.cy && kind == hwnd->lastSizeKind) return;
    // Stored before sending, so a handler that resizes the window again is compared with this size
    // and not with the one before it.
    hwnd->lastSize = size;
    hwnd->lastSizeKind = kind;
    SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(size.cx, size.cy));
}

// Works like Resized for the position, which is relative to the parent widget for a child. The
// starting value of lastPos matches no real position, so the first call sends WM_MOVE even at (0,
// 0).
void Moved(HWND hwnd, QWidget* widget) {
    if (!Live(hwnd) || !widget) return;
    POINT p{widget->x(), widget->y()};
    if (p.x == hwnd->lastPos.x && p.y == hwnd->lastPos.y) return;
    hwnd->lastPos = p;
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(p.x, p.y));
}

}  // namespace platform::bridge
