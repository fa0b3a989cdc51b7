// Windows with Win32-shaped window procedures on Qt widgets.
//
// Every window has a handle (HWND) and a current window procedure. Qt input,
// paint, size and close events are turned into Win32 messages and sent through
// that procedure, so a procedure installed with SetWindowLongPtr(GWLP_WNDPROC)
// sees every message first and may pass it on with CallWindowProc. Timers set
// with SetTimer arrive as WM_TIMER through the same procedure on the GUI
// thread. Windows are made by the C++ class Window, whose own procedure
// dispatches to virtual handlers in the manner of a class-library window.
#pragma once

#include "platform/wintypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QWidget;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

class Window;

// ---- Win32-shaped functions (GUI thread unless said otherwise) -------------

// Calls the window's current procedure and returns its result; 0 for a handle
// that is not a live window. From another thread the call is carried out on
// the GUI thread and waits for it.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message; it is pre-translated and dispatched on the GUI thread.
// Safe from any thread. FALSE for a handle that is not a live window.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Default processing: WM_CLOSE destroys the window, WM_MOUSEWHEEL goes on to
// the parent, WM_SETCURSOR asks the parent and then sets the arrow.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// GWLP_WNDPROC, GWLP_USERDATA, GWLP_ID, GWL_STYLE.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

BOOL IsWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL ScreenToClient(HWND hwnd, POINT* pt);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);  // paints now when anything is invalid
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Top-level windows are found by exact title (class name is ignored: there is
// one window class). Only windows of this process; another process is reached
// through the cross-process message service.
BOOL SetWindowText(HWND hwnd, const std::string& text);
std::string GetWindowText(HWND hwnd);
HWND FindWindow(const char* className, const char* title);

// A message id for the name, the same for every call with that name in this
// process; ids from 0xC000 up. 0 for an empty name.
UINT RegisterWindowMessage(const char* name);

// Timers: WM_TIMER with wParam = id through the window's procedure chain on
// the GUI thread. Setting an id again restarts it. Returns the id, 0 on error.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Mouse capture is bookkeeping: Qt already keeps delivering a drag to the
// widget that was pressed.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Keyboard state as of the input message being processed: bit 15 set while a
// key is down, bit 0 the toggle state.
SHORT GetKeyState(int vk);
BOOL GetKeyboardState(BYTE* keyState256);
// The character a virtual key produces on a US keyboard with the given state
// (shift, caps lock, control). Returns 1 and the character, or 0.
int ToAscii(UINT vk, UINT scanCode, const BYTE* keyState256, WORD* ch, UINT flags);

BOOL GetCursorPos(POINT* pt);
int GetSystemMetrics(int index);
HCURSOR LoadCursor(void* instance, UINT cursorId);  // system cursors IDC_*
// Shows the cursor over the window under the pointer until the next mouse move
// lets that window's cursor return (the panels' hand and I-beam cursors).
HCURSOR SetCursor(HCURSOR cursor);

// Ends the innermost running message loop (RunMessageLoop) with the code. It
// never ends the application: a panel's WM_CLOSE posts it.
void PostQuitMessage(int exitCode);
// Runs the GUI message loop until PostQuitMessage; returns its code.
int RunMessageLoop();
// Runs Qt's event loop until QuitApplication; returns its code.
int RunApplication();
void QuitApplication(int exitCode);

// ---- Services for other parts of the platform layer ------------------------

namespace platform {

// Creates the QApplication when none exists yet (tests and tools), with the C
// numeric locale. Every window and prompt calls it.
void EnsureApplication();

// True when the desktop has no session bus to reach (no address, no bus
// socket in the user's runtime folder) and none can be started (no
// dbus-launch on the search path).
bool NoSessionBus();

// Called on the GUI thread when a top-level window gets a title, changes it,
// or (with an empty title) is destroyed. The cross-process message service
// listens on it so that windows can be found by title from other processes.
using TitleObserver = std::function<void(HWND hwnd, const std::string& title)>;
// Returns an id for RemoveTitleObserver.
int AddTitleObserver(TitleObserver observer);
void RemoveTitleObserver(int id);

// The Qt widget behind a window (null for a dead handle).
QWidget* WidgetOf(HWND hwnd);
// The window whose widget this is.
HWND HandleOf(const QWidget* widget);
// Every live top-level window, in creation order.
std::vector<HWND> TopLevelWindows();

}  // namespace platform

// ---- Window: the C++ window class -----------------------------------------

class Window {
public:
    Window();
    virtual ~Window();  // destroys the window when it still exists
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window: a child of parent with WS_CHILD, else a top-level
    // window owned by parent. The rectangle is in the parent's client
    // coordinates (screen coordinates for top-level windows). Sends WM_CREATE
    // (OnCreate returning -1 fails the creation) and then, with WS_VISIBLE,
    // shows it.
    BOOL Create(Window* parent, const RECT& rect, DWORD style, UINT id = 0,
                const std::string& title = {});
    BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return hwnd_; }
    QWidget* GetWidget() const;
    static Window* FromHandle(HWND hwnd);  // null unless the handle belongs to a Window
    Window* GetParent() const;

    // Thin forms of the functions above on this window.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL ShowWindow(int cmdShow);
    BOOL IsWindowVisible() const;
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);
    UINT GetDlgCtrlID() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    void SetFocus();

    // Called for each queued message (input, posted, timer) of this window
    // and then of each of its parents before it is dispatched; TRUE consumes
    // the message. A consumed WM_KEYDOWN produces no WM_CHAR.
    virtual BOOL PreTranslateMessage(MSG* msg);

protected:
    // Must be called before Create: the client area becomes an OpenGL surface
    // (platform/window_gl.h) for a render window.
    void UseOpenGLSurface() { openGL_ = true; }

    // The window's own procedure: OnWndMsg, else DefWindowProc.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Dispatches to the handlers below; FALSE for messages it does not know.
    virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled (DefWindowProc of it).
    LRESULT Default();
    // After the window is gone (WM_NCDESTROY): a modeless window may delete itself here.
    virtual void PostNcDestroy() {}

    // Handlers; each base version runs Default(). Points are client
    // coordinates, except the wheel's, which are screen coordinates (as Win32).
    virtual int OnCreate();
    virtual void OnDestroy();
    virtual void OnPaint();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnClose();
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnSetFocus(HWND oldFocus);
    virtual void OnKillFocus(HWND newFocus);
    virtual BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnContextMenu(HWND hwnd, POINT screenPt);
    virtual void OnMouseMove(UINT flags, POINT pt);
    virtual void OnLButtonDown(UINT flags, POINT pt);
    virtual void OnLButtonUp(UINT flags, POINT pt);
    virtual void OnLButtonDblClk(UINT flags, POINT pt);
    virtual void OnRButtonDown(UINT flags, POINT pt);
    virtual void OnRButtonUp(UINT flags, POINT pt);
    virtual void OnRButtonDblClk(UINT flags, POINT pt);
    virtual void OnMButtonDown(UINT flags, POINT pt);
    virtual void OnMButtonUp(UINT flags, POINT pt);
    virtual void OnMButtonDblClk(UINT flags, POINT pt);
    virtual BOOL OnMouseWheel(UINT flags, short delta, POINT screenPt);
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT vk, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual void OnSysKeyUp(UINT vk, UINT repeat, UINT flags);

    // Makes the Qt widget of the window; a dialog class makes a QDialog.
    virtual QWidget* CreateWidget(QWidget* parent, bool topLevel);

private:
    friend struct WindowAccess;
    static LRESULT ClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Detach();

    HWND hwnd_ = nullptr;
    bool openGL_ = false;
    MSG current_;  // the message being handled, for Default()
};

// Painting inside WM_PAINT: the painter of the window's widget while Qt paints
// it. Outside a Qt paint (a WM_PAINT sent by hand) it paints into a scratch
// image, so handlers never need to check.
class PaintDC {
public:
    explicit PaintDC(Window* window);
    explicit PaintDC(HWND hwnd);
    ~PaintDC();
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    QPainter* painter() const { return painter_; }

private:
    QPainter* painter_ = nullptr;          // the widget's, or scratch_
    std::unique_ptr<QPainter> scratch_;  // outside a Qt paint
};
