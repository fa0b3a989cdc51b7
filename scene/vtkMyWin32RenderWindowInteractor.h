// The interactor of every 3-D panel. It replaces the procedure of the panel's
// window with vtkHandleMessage, turns mouse, key, timer, size, paint and close
// messages into VTK events for the interactor style, and then passes the
// message on to the panel's previous procedure or stops it:
//
//   WM_PAINT                         render, no event          passed on
//   WM_SIZE                          ConfigureEvent            passed on
//   WM_LBUTTONDOWN, WM_RBUTTONDOWN   press events              passed on
//   WM_MOUSEMOVE                     enter/leave, move         passed on
//   WM_KEYDOWN                       KeyPressEvent             passed on
//   WM_TIMER                         TimerEvent                passed on
//   button ups, middle button,       their events              stopped (0)
//   WM_KEYUP, WM_CHAR
//   WM_CLOSE                         ExitEvent (if observed),  stopped (0)
//                                    then the quit message
//   anything else (double clicks, the wheel among them)        passed on unchanged
//
// The render window keeps a reference to its interactor: a panel that is
// done with both calls SetInteractor(nullptr) on the render window before it
// deletes the interactor, whose destructor gives the window its previous
// procedure back.
#pragma once

#include "platform/wintypes.h"

#include <vtkGenericRenderWindowInteractor.h>

class vtkMyWin32RenderWindowInteractor;

// The window procedure installed on a panel's window: finds the render
// window in the window's user data and routes the message for its interactor.
LRESULT vtkHandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The routing of one message for one interactor.
LRESULT vtkHandleMessage2(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, vtkMyWin32RenderWindowInteractor* me);

class vtkMyWin32RenderWindowInteractor : public vtkGenericRenderWindowInteractor {
public:
    static vtkMyWin32RenderWindowInteractor* New();
    vtkTypeMacro(vtkMyWin32RenderWindowInteractor, vtkGenericRenderWindowInteractor);
    void PrintSelf(ostream& os, vtkIndent indent) override;

    void Initialize() override;
    void Start() override;
    void Enable() override;
    void Disable() override;
    void UpdateSize(int width, int height) override;
    int CreateTimer(int timerType) override;
    int DestroyTimer() override;
    void TerminateApp() override;
    void ExitCallback() override;

    // When 0, Enable, Disable and Start leave the window procedure alone.
    virtual void SetInstallMessageProc(int value);
    virtual int GetInstallMessageProc() { return InstallMessageProc; }
    virtual void InstallMessageProcOn() { SetInstallMessageProc(1); }
    virtual void InstallMessageProcOff() { SetInstallMessageProc(0); }

    // Message handlers: (window, flags or key, x or count, y or key flags).
    virtual void OnMouseMove(HWND wnd, UINT flags, int x, int y);
    virtual void OnNCMouseMove(HWND wnd, UINT flags, int x, int y);
    virtual void OnRButtonDown(HWND wnd, UINT flags, int x, int y);
    virtual void OnRButtonUp(HWND wnd, UINT flags, int x, int y);
    virtual void OnMButtonDown(HWND wnd, UINT flags, int x, int y);
    virtual void OnMButtonUp(HWND wnd, UINT flags, int x, int y);
    virtual void OnLButtonDown(HWND wnd, UINT flags, int x, int y);
    virtual void OnLButtonUp(HWND wnd, UINT flags, int x, int y);
    virtual void OnSize(HWND wnd, UINT type, int width, int height);
    virtual void OnTimer(HWND wnd, UINT timerId);
    virtual void OnKeyDown(HWND wnd, UINT vk, UINT repeat, UINT keyFlags);
    virtual void OnKeyUp(HWND wnd, UINT vk, UINT repeat, UINT keyFlags);
    virtual void OnChar(HWND wnd, UINT ch, UINT repeat, UINT keyFlags);

    HWND GetWindowHandle() const { return WindowId; }
    unsigned GetTimerId() const { return TimerId; }
    int GetMouseInWindow() const { return MouseInWindow; }

protected:
    vtkMyWin32RenderWindowInteractor();
    ~vtkMyWin32RenderWindowInteractor() override;

private:
    friend LRESULT vtkHandleMessage2(HWND, UINT, WPARAM, LPARAM, vtkMyWin32RenderWindowInteractor*);
    void SetMouseEvent(UINT flags, int x, int y);
    void ButtonPress(HWND wnd, UINT flags, int x, int y, unsigned long event);
    void ButtonRelease(UINT flags, int x, int y, unsigned long event);
    void SetKeyEvent(UINT vk, UINT repeat, UINT keyFlags);
    void RemoveMessageProc();

    HWND WindowId = nullptr;
    unsigned TimerId = 0;
    WNDPROC OldProc = nullptr;
    int InstallMessageProc = 1;
    int MouseInWindow = 0;

    vtkMyWin32RenderWindowInteractor(const vtkMyWin32RenderWindowInteractor&) = delete;
    void operator=(const vtkMyWin32RenderWindowInteractor&) = delete;
};
