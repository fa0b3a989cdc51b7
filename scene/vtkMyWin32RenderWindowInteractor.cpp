/*
 * Turns the messages of a window into VTK interactor events. Initialize takes the window handle
 * from the render window and calls Enable, which can put vtkHandleMessage in front of the window's
 * own procedure and the render window in its user data. A message then goes from the user data to
 * the render window, on to its interactor, and through vtkHandleMessage2 to a handler. Handlers
 * store the event information before raising the event, because observers read it from the
 * interactor. WindowId, OldProc and Enabled hold what is needed to undo the hook.
 */
#include "scene/vtkMyWin32RenderWindowInteractor.h"

#include "platform/window.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"

#include <vtkCommand.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

// New asks VTK's object factories for an override first and makes this class itself only if there
// is none.
vtkObjectFactoryNewMacro(vtkMyWin32RenderWindowInteractor);

namespace {

// Process-wide: each new interactor takes the next number as its timer id.
unsigned g_nextTimerId = 1;

// Key-symbol names (X11 key-symbol names, as VTK reports keys).
const char* KeySymOfCharacter(int c) {
    // Indexed by character code minus 32, so the order is that of ASCII: 'A' is 65 and finds entry
    // 33, 'a' is 97 and finds entry 65.
    static const char* const printable[95] = {
        "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
        "parenleft", "parenright", "asterisk", "plus", "comma", "minus", "period", "slash",
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
        "colon", "semicolon", "less", "equal", "greater", "question", "at",
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
        "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "quoteleft",
        "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
        "braceleft", "bar", "braceright", "asciitilde"};
    if (c >= 32 && c <= 126) return printable[c - 32];
    switch (c) {
    case 8: return "BackSpace";
    case 9: return "Tab";
    case 10: return "Linefeed";
    case 13: return "Return";
    case 27: return "Escape";
    case 127: return "Delete";
    default: return nullptr;
    }
}

// Names a key by its virtual-key code, for keys that give no character with a name. The code
// carries no shift state, so letters come out in lower case.
const char* KeySymOfVirtualKey(UINT vk) {
    static const char* const fkeys[24] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                          "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                          "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
    static const char* const keypad[10] = {"KP_0", "KP_1", "KP_2", "KP_3", "KP_4",
                                           "KP_5", "KP_6", "KP_7", "KP_8", "KP_9"};
    static const char* const digits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const letters[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                            "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    // The function keys have consecutive codes: VK_F1 + 4 finds entry 4, "F5".
    if (vk >= VK_F1 && vk < VK_F1 + 24) return fkeys[vk - VK_F1];
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return keypad[vk - VK_NUMPAD0];
    if (vk >= '0' && vk <= '9') return digits[vk - '0'];
    if (vk >= 'A' && vk <= 'Z') return letters[vk - 'A'];
    switch (vk) {
    case VK_BACK: return "BackSpace";
    case VK_TAB: return "Tab";
    case VK_CLEAR: return "Clear";
    case VK_RETURN: return "Return";
    case VK_SHIFT: return "Shift_L";
    case VK_CONTROL: return "Control_L";
    case VK_MENU: return "Alt_L";
    case VK_PAUSE: return "Pause";
    case VK_CAPITAL: return "Caps_Lock";
    case VK_ESCAPE: return "Escape";
    case VK_SPACE: return "space";
    case VK_PRIOR: return "Prior";
    case VK_NEXT: return "Next";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_SNAPSHOT: return "Snapshot";
    case VK_INSERT: return "Insert";
    case VK_DELETE: return "Delete";
    case VK_HELP: return "Help";
    case VK_MULTIPLY: return "KP_Multiply";
    case VK_ADD: return "KP_Add";
    case VK_SUBTRACT: return "KP_Subtract";
    case VK_DECIMAL: return "KP_Decimal";
    case VK_DIVIDE: return "KP_Divide";
    case VK_NUMLOCK: return "Num_Lock";
    case VK_SCROLL: return "Scroll_Lock";
    default: return nullptr;
    }
}

}  // namespace

vtkMyWin32RenderWindowInteractor::vtkMyWin32RenderWindowInteractor() { TimerId = g_nextTimerId++; }

vtkMyWin32RenderWindowInteractor::~vtkMyWin32RenderWindowInteractor() {
    // The window can outlive the interactor, so the hook is taken out here if Disable was not
    // called before.
    if (this->Enabled) RemoveMessageProc();
}

void vtkMyWin32RenderWindowInteractor::PrintSelf(ostream& os, vtkIndent indent) {
    this->Superclass::PrintSelf(os, indent);
    os << indent << "InstallMessageProc: " << InstallMessageProc << "\n";
}

// Enable and RemoveMessageProc both read this value, so change it only while the interactor is
// disabled; otherwise the hook and its removal no longer match.
void vtkMyWin32RenderWindowInteractor::SetInstallMessageProc(int value) {
    vtkDebugMacro(<< "setting InstallMessageProc to " << value);
    if (InstallMessageProc != value) {
        InstallMessageProc = value;
        this->Modified();
    }
}

void vtkMyWin32RenderWindowInteractor::Initialize() {
    if (!this->RenderWindow) {
        vtkErrorMacro(<< "No renderer defined!");
        return;
    }
    if (this->Initialized) return;
    // Set before the calls below, so that a nested or repeated Initialize returns at once.
    this->Initialized = 1;
    vtkRenderWindow* ren = this->RenderWindow;
    // Outside a render, the panel's render window uses Start only to set up its context when the
    // surface is ready.
    ren->Start();
    const int* size = ren->GetSize();
    // Copied, because the pointer refers to the render window's own storage, which later calls may
    // change.
    const int width = size[0], height = size[1];
    ren->GetPosition();
    // Has to be set before Enable, which hooks the window WindowId names.
    WindowId = static_cast<HWND>(ren->GetGenericWindowId());
    this->Enable();
    this->Size[0] = width;
    this->Size[1] = height;
}

void vtkMyWin32RenderWindowInteractor::Enable() {
    // A second pass would read vtkHandleMessage back as OldProc, and each message passed on would
    // then call itself without end.
    if (this->Enabled) return;
    if (InstallMessageProc) {
        OldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(WindowId, GWLP_WNDPROC));
        // The user data goes in before the procedure, because vtkHandleMessage looks there for the
        // render window from its first message on.
        SetWindowLongPtr(WindowId, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this->RenderWindow));
        SetWindowLongPtr(WindowId, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&vtkHandleMessage));
        if (this->RenderWindow) {
            const int* size = this->RenderWindow->GetSize();
            this->Size[0] = size[0];
            this->Size[1] = size[1];
        }
    }
    // Set even without the hook: the handlers then still raise events when something else calls
    // them.
    this->Enabled = 1;
    this->Modified();
}

void vtkMyWin32RenderWindowInteractor::RemoveMessageProc() {
    // Nothing to undo unless Enable hooked a window. Enabled must still be set here, so Disable
    // clears it only after this call.
    if (!InstallMessageProc || !this->Enabled || !WindowId) return;
    const LONG_PTR userData = GetWindowLongPtr(WindowId, GWLP_USERDATA);
    if (userData != reinterpret_cast<LONG_PTR>(this->RenderWindow) && this->RenderWindow) {
        // Another procedure took the window after us: ask our predecessor in
        // the chain to put itself back where we are.
        CallWindowProc(OldProc, WindowId, WM_USER + 14, 28, reinterpret_cast<LPARAM>(OldProc));
    } else {
        // Reached when the user data still names our render window, or when there is no render
        // window to compare with: the saved procedure goes straight back.
        SetWindowLongPtr(WindowId, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OldProc));
    }
}

void vtkMyWin32RenderWindowInteractor::Disable() {
    if (!this->Enabled) return;
    RemoveMessageProc();
    this->Enabled = 0;
    this->Modified();
}

void vtkMyWin32RenderWindowInteractor::Start() {
    // An observer of StartEvent takes the place of the message loop: it is called once, and Start
    // returns when it does.
    if (this->HasObserver(vtkCommand::StartEvent)) {
        this->InvokeEvent(vtkCommand::StartEvent, nullptr);
        return;
    }
    // Without the hook no messages would reach the handlers from this loop, so it is not entered.
    if (!this->Enabled || !InstallMessageProc) return;
    RunMessageLoop();
}

void vtkMyWin32RenderWindowInteractor::UpdateSize(int width, int height) {
    // An unchanged size stops here. This also ends the round trip in which SetSize leads to
    // another size message with the same numbers.
    if (width == this->Size[0] && height == this->Size[1]) return;
    this->Size[0] = this->EventSize[0] = width;
    this->Size[1] = this->EventSize[1] = height;
    if (this->RenderWindow) this->RenderWindow->SetSize(width, height);
}

int vtkMyWin32RenderWindowInteractor::CreateTimer(int timerType) {
    // Only the first request sets a timer, at 10 ms. A Win32 timer repeats until it is killed, so
    // a request to renew it has nothing to do and reports success with 1.
    if (timerType == VTKI_TIMER_FIRST) return static_cast<int>(SetTimer(WindowId, TimerId, 10));
    return 1;
}

int vtkMyWin32RenderWindowInteractor::DestroyTimer() { return KillTimer(WindowId, TimerId); }

// Posts WM_QUIT and returns at once; the thread's message loop sees it later, so code after this
// call still runs.
void vtkMyWin32RenderWindowInteractor::TerminateApp() { PostQuitMessage(0); }

void vtkMyWin32RenderWindowInteractor::ExitCallback() {
    // Observers hear of the exit before the quit message is posted.
    if (this->HasObserver(vtkCommand::ExitEvent)) this->InvokeEvent(vtkCommand::ExitEvent, nullptr);
    this->TerminateApp();
}

// ---- handlers ---------------------------------------------------------------

void vtkMyWin32RenderWindowInteractor::SetMouseEvent(UINT flags, int x, int y) {
    // Window messages count y from the top, VTK from the bottom: in a window 400 high, y = 10
    // becomes 400 - 10 - 1 = 389. The key arguments are the masked bits, so any nonzero value
    // means pressed.
    this->SetEventInformationFlipY(x, y, flags & MK_CONTROL, flags & MK_SHIFT);
}

void vtkMyWin32RenderWindowInteractor::OnMouseMove(HWND, UINT flags, int x, int y) {
    if (!this->Enabled) return;
    SetMouseEvent(flags, x, y);
    // The far edges are outside: with a width of 300, x = 299 is in and x = 300 is out. During a
    // captured drag the position can be outside, even negative.
    const bool inside = x >= 0 && x < this->Size[0] && y >= 0 && y < this->Size[1];
    // Enter comes before the move it belongs to, and Leave likewise below. The move itself is
    // raised in both cases, so a drag goes on outside the window.
    if (!MouseInWindow && inside) {
        this->InvokeEvent(vtkCommand::EnterEvent, nullptr);
        MouseInWindow = 1;
    }
    if (MouseInWindow && !inside) {
        this->InvokeEvent(vtkCommand::LeaveEvent, nullptr);
        MouseInWindow = 0;
    }
    this->InvokeEvent(vtkCommand::MouseMoveEvent, nullptr);
}

void vtkMyWin32RenderWindowInteractor::OnNCMouseMove(HWND, UINT flags, int x, int y) {
    if (!this->Enabled || !MouseInWindow) return;
    const int* pos = this->RenderWindow ? this->RenderWindow->GetPosition() : nullptr;
    const int px = pos ? pos[0] : 0, py = pos ? pos[1] : 0;
    // The window's position is subtracted, turning screen coordinates into coordinates relative to
    // the window.
    SetMouseEvent(flags, x - px, y - py);
    this->InvokeEvent(vtkCommand::LeaveEvent, nullptr);
    // Cleared so that the next move inside raises EnterEvent again.
    MouseInWindow = 0;
}

// A button press captures the mouse until its release, so a drag that leaves
// the window still ends here.
void vtkMyWin32RenderWindowInteractor::ButtonPress(HWND wnd, UINT flags, int x, int y, unsigned long event) {
    if (!this->Enabled) return;
    SetCapture(wnd);
    SetMouseEvent(flags, x, y);
    this->InvokeEvent(event, nullptr);
}

void vtkMyWin32RenderWindowInteractor::ButtonRelease(UINT flags, int x, int y, unsigned long event) {
    if (!this->Enabled) return;
    SetMouseEvent(flags, x, y);
    // Observers run while the mouse is still captured; the capture ends after they return.
    this->InvokeEvent(event, nullptr);
    ReleaseCapture();
}

void vtkMyWin32RenderWindowInteractor::OnLButtonDown(HWND wnd, UINT flags, int x, int y) {
    ButtonPress(wnd, flags, x, y, vtkCommand::LeftButtonPressEvent);
}

void vtkMyWin32RenderWindowInteractor::OnLButtonUp(HWND, UINT flags, int x, int y) {
    ButtonRelease(flags, x, y, vtkCommand::LeftButtonReleaseEvent);
}

void vtkMyWin32RenderWindowInteractor::OnMButtonDown(HWND wnd, UINT flags, int x, int y) {
    ButtonPress(wnd, flags, x, y, vtkCommand::MiddleButtonPressEvent);
}

void vtkMyWin32RenderWindowInteractor::OnMButtonUp(HWND, UINT flags, int x, int y) {
    ButtonRelease(flags, x, y, vtkCommand::MiddleButtonReleaseEvent);
}

void vtkMyWin32RenderWindowInteractor::OnRButtonDown(HWND wnd, UINT flags, int x, int y) {
    ButtonPress(wnd, flags, x, y, vtkCommand::RightButtonPressEvent);
}

void vtkMyWin32RenderWindowInteractor::OnRButtonUp(HWND, UINT flags, int x, int y) {
    ButtonRelease(flags, x, y, vtkCommand::RightButtonReleaseEvent);
}

void vtkMyWin32RenderWindowInteractor::OnSize(HWND, UINT, int width, int height) {
    // The size is recorded even while disabled, so it is right when events start again; only the
    // event depends on Enabled.
    this->UpdateSize(width, height);
    if (this->Enabled) this->InvokeEvent(vtkCommand::ConfigureEvent, nullptr);
}

void vtkMyWin32RenderWindowInteractor::OnTimer(HWND, UINT timerId) {
    if (!this->Enabled) return;
    int id = static_cast<int>(timerId);
    // Observers get the address of a local variable, so the id has to be read during the event and
    // the pointer not kept.
    this->InvokeEvent(vtkCommand::TimerEvent, &id);
}

void vtkMyWin32RenderWindowInteractor::SetKeyEvent(UINT vk, UINT repeat, UINT keyFlags) {
    // The lowest bit of GetKeyState is the toggle state and is masked off: a key that is up but
    // toggled gives 1, which becomes 0, while a key held down keeps its high bit and stays
    // nonzero.
    const int control = GetKeyState(VK_CONTROL) & ~1;
    const int shift = GetKeyState(VK_SHIFT) & ~1;
    BYTE keyState[256];
    GetKeyboardState(keyState);
    WORD ch = 0;
    // The flags are the high word of lParam, whose low byte is the scan code. The mask also drops
    // the release bit, so a key going up is translated like one going down.
    const UINT scanCode = keyFlags & 0xFF;
    // Only a result of exactly one character counts; dead keys, pairs and keys without a character
    // leave 0.
    const char keyCode = ToAscii(vk, scanCode, keyState, &ch, 0) == 1 ? static_cast<char>(ch) : 0;
    const char* keySym = keyCode ? KeySymOfCharacter(static_cast<unsigned char>(keyCode)) : nullptr;
    // Control+A gives character 1, which has no name in the first table, so the virtual key
    // supplies "a". F1 gives no character and comes here directly. A key unknown to both tables is
    // reported as "None".
    if (!keySym) keySym = KeySymOfVirtualKey(vk);
    if (!keySym) keySym = "None";
    this->SetKeyEventInformation(control, shift, keyCode, static_cast<int>(repeat), keySym);
}

void vtkMyWin32RenderWindowInteractor::OnKeyDown(HWND, UINT vk, UINT repeat, UINT keyFlags) {
    if (!this->Enabled) return;
    SetKeyEvent(vk, repeat, keyFlags);
    this->InvokeEvent(vtkCommand::KeyPressEvent, nullptr);
}

void vtkMyWin32RenderWindowInteractor::OnKeyUp(HWND, UINT vk, UINT repeat, UINT keyFlags) {
    if (!this->Enabled) return;
    SetKeyEvent(vk, repeat, keyFlags);
    this->InvokeEvent(vtkCommand::KeyReleaseEvent, nullptr);
}

void vtkMyWin32RenderWindowInteractor::OnChar(HWND, UINT ch, UINT repeat, UINT) {
    if (!this->Enabled) return;
    const int control = GetKeyState(VK_CONTROL) & ~1;
    const int shift = GetKeyState(VK_SHIFT) & ~1;
    // A character message carries no virtual key, so no key symbol is passed; the code is narrowed
    // to one char.
    this->SetKeyEventInformation(control, shift, static_cast<char>(ch), static_cast<int>(repeat), nullptr);
    this->InvokeEvent(vtkCommand::CharEvent, nullptr);
}

// ---- the window procedure -----------------------------------------------------

LRESULT vtkHandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    void* userData = reinterpret_cast<void*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    // Only a live render window of ours is trusted from the user-data slot.
    if (!vtkMyWin32OpenGLRenderWindow::IsLive(userData)) return 0;
    auto* ren = static_cast<vtkMyWin32OpenGLRenderWindow*>(userData);
    // The interactor is looked up anew for each message, so one replaced on the render window
    // takes effect at once. An interactor of another class gets nothing, and the message ends here
    // with 0.
    auto* me = vtkMyWin32RenderWindowInteractor::SafeDownCast(ren->GetInteractor());
    if (!me) return 0;
    return vtkHandleMessage2(hwnd, msg, wParam, lParam, me);
}

LRESULT vtkHandleMessage2(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, vtkMyWin32RenderWindowInteractor* me) {
    if (!me) return 0;
    if (msg == WM_USER + 13 && wParam == 26) {
        // The other half of the request Disable sends: our successor in the
        // chain hands us the procedure to pass messages on to.
        me->OldProc = reinterpret_cast<WNDPROC>(lParam);
        return 1;
    }
    // A handler may destroy the panel and with it the interactor.
    vtkSmartPointer<vtkMyWin32RenderWindowInteractor> keep(me);
    // These macros keep the sign: a low word of 0xFFF6 gives x = -10, as happens when a captured
    // drag goes left of the window.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // The meaning depends on the message: button and modifier bits for the mouse, the virtual key
    // for key messages, the character for WM_CHAR.
    const UINT flags = static_cast<UINT>(wParam);
    switch (msg) {
    case WM_PAINT:
        // Painting draws synchronously, then the message still goes on to the previous procedure.
        if (vtkRenderWindow* ren = me->GetRenderWindow()) ren->Render();
        break;
    case WM_SIZE:
        // Width and height are unsigned halves of lParam, hence LOWORD and HIWORD rather than the
        // signed macros above.
        me->OnSize(hwnd, flags, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        break;
    case WM_LBUTTONDOWN: me->OnLButtonDown(hwnd, flags, x, y); break;
    // Cases that return 0 end the message here; those that break pass it on to the previous
    // procedure as well.
    case WM_LBUTTONUP: me->OnLButtonUp(hwnd, flags, x, y); return 0;
    case WM_MBUTTONDOWN: me->OnMButtonDown(hwnd, flags, x, y); return 0;
    case WM_MBUTTONUP: me->OnMButtonUp(hwnd, flags, x, y); return 0;
    case WM_RBUTTONDOWN: me->OnRButtonDown(hwnd, flags, x, y); break;
    case WM_RBUTTONUP: me->OnRButtonUp(hwnd, flags, x, y); return 0;
    case WM_MOUSEMOVE: me->OnMouseMove(hwnd, flags, x, y); break;
    case WM_KEYDOWN:
        // The low word is the repeat count, the high word the flags from which SetKeyEvent takes
        // the scan code.
        me->OnKeyDown(hwnd, flags, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        break;
    case WM_KEYUP:
        me->OnKeyUp(hwnd, flags, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case WM_CHAR:
        me->OnChar(hwnd, flags, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case WM_TIMER: me->OnTimer(hwnd, static_cast<UINT>(wParam)); break;
    case WM_CLOSE:
        me->ExitCallback();
        // Not passed on, so the default handling, which would destroy the window, does not run;
        // closing is left to ExitCallback.
        return 0;
    default: break;
    }
    // OldProc is read after the handler has run, which is valid even if the handler let go of the
    // interactor, because keep still holds it.
    return CallWindowProc(me->OldProc, hwnd, msg, wParam, lParam);
}
