// Qt input turned into Win32 messages, and the keyboard state behind
// GetKeyState and ToAscii.
#include "platform/window.h"
#include "platform/window_bridge.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>

#include <array>

namespace {

// Input events arrive through the bridge functions at the end, which the widgets' event overrides
// call. They bring one shared 256-byte key table up to date, build a MSG and hand it to
// DeliverInput, so pre-translation can consume it before the window procedure runs. Close, show,
// focus and paint skip that step and go straight through SendMessage. The table has to be updated
// before delivery, because handlers read it through GetKeyState while the message is being
// handled. It has no lock, so it belongs to the GUI thread.
std::array<BYTE, 256>& KeyTable() {
    static std::array<BYTE, 256> keys{};
    return keys;
}

// Bit 7 of an entry means down, bit 0 is the toggle. The toggle flips only when the key was up, so
// auto-repeat leaves it alone: from 0x00 a press gives 0x81, a repeat keeps 0x81, the release
// gives 0x01, and the next press gives 0x80.
void SetDown(UINT vk, bool down) {
    BYTE& k = KeyTable()[vk & 0xFF];
    if (down) {
        if (!(k & 0x80)) k ^= 0x01;  // toggles on each new press
        k |= 0x80;
    } else {
        k &= static_cast<BYTE>(~0x80);
    }
}

// Brings the modifier and button entries up to the event being translated,
// so GetKeyState answers for the message being handled.
void NoteModifiers(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    auto& k = KeyTable();
    // Writes bit 7 only, so toggle bits survive. Entries are cleared as well as set, which lets
    // the next event correct a modifier or button whose release never reached this window.
    auto set = [&](UINT vk, bool down) {
        if (down) k[vk] |= 0x80; else k[vk] &= static_cast<BYTE>(~0x80);
    };
    set(VK_SHIFT, mods & Qt::ShiftModifier);
    set(VK_CONTROL, mods & Qt::ControlModifier);
    set(VK_MENU, mods & Qt::AltModifier);
    set(VK_LBUTTON, buttons & Qt::LeftButton);
    set(VK_RBUTTON, buttons & Qt::RightButton);
    set(VK_MBUTTON, buttons & Qt::MiddleButton);
}

WPARAM MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    WPARAM f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// Epoch milliseconds cut to 32 bits. The value wraps about every 49.7 days, so only the unsigned
// difference of two times means anything.
DWORD Now() { return static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch()); }

// A mouse message carries its event's screen point; any other takes the
// cursor's, which asks the window system and waits for its answer.
MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const QPoint* screenPoint = nullptr) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = Now();
    if (screenPoint)
        m.pt = POINT{screenPoint->x(), screenPoint->y()};
    else
        GetCursorPos(&m.pt);
    return m;
}

// Sent directly rather than through DeliverInput, so pre-translation does not see it. While a
// window holds the capture the cursor is left as it is. The low word of lParam is the hit test,
// the high word the mouse message that caused it.
void SetCursorMessage(HWND hwnd, UINT mouseMsg) {
    if (GetCapture()) return;
    SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, mouseMsg));
}

}  // namespace

// Virtual-key code of a Qt key (0 when Windows has none).
UINT VirtualKeyOf(int key, Qt::KeyboardModifiers mods) {
    const bool keypad = mods & Qt::KeypadModifier;
    // Qt's codes for A to Z and 0 to 9 are their ASCII values, as are the virtual keys, so they
    // pass through unchanged. Only keypad digits move: keypad 5 becomes VK_NUMPAD0 + 5.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0) : static_cast<UINT>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Space: return VK_SPACE;
    // Qt names the character typed, while a virtual key names the physical key. Shifted symbols
    // are therefore led back to their key on a US keyboard: '*' to the 8 key, '!' to the 1 key,
    // ':' to the semicolon key. The keypad modifier separates the operator keys that exist twice.
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : '8';
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    default: return 0;
    }
}

SHORT GetKeyState(int vk) {
    BYTE k = KeyTable()[static_cast<unsigned>(vk) & 0xFF];
    // The table's down bit 0x80 moves up to bit 15, which makes the result negative while the key
    // is down. An entry of 0x81 gives 0x8001.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

BOOL GetKeyboardState(BYTE* keyState256) {
    if (!keyState256) return FALSE;
    std::copy(KeyTable().begin(), KeyTable().end(), keyState256);
    return TRUE;
}

int ToAscii(UINT vk, UINT, const BYTE* ks, WORD* ch, UINT) {
    if (!ch) return 0;
    BYTE none[256] = {};
    // Without a state array the key is translated as if nothing were held or toggled.
    if (!ks) ks = none;
    const bool shift = ks[VK_SHIFT] & 0x80;
    const bool ctrl = ks[VK_CONTROL] & 0x80;
    const bool alt = ks[VK_MENU] & 0x80;
    const bool caps = ks[VK_CAPITAL] & 0x01;
    // Control with Alt yields no character, whichever key is pressed.
    if (ctrl && alt) return 0;
    auto give = [&](int c) {
        *ch = static_cast<WORD>(c);
        return 1;
    };
    if (vk >= 'A' && vk <= 'Z') {
        // Control with a letter gives its control code whatever shift and caps lock say: Ctrl+C is
        // 'C' - 'A' + 1 = 3.
        if (ctrl) return give(static_cast<int>(vk - 'A' + 1));
        // Shift and caps lock cancel each other: either one alone gives the capital, both together
        // the small letter.
        return give((shift != caps) ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a'));
    }
    if (vk >= '0' && vk <= '9') {
        if (ctrl) return 0;
        // Indexed by the digit, so it starts with the symbol over 0: shift with 2 picks '@'. Caps
        // lock has no effect here.
        static const char shifted[] = ")!@#$%^&*(";
        return give(shift ? shifted[vk - '0'] : static_cast<int>(vk));
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return give(static_cast<int>('0' + vk - VK_NUMPAD0));
    struct Pair {
        UINT vk;
        char plain, shifted;
    };
    static const Pair oem[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
                               {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                               {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
                               {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'}};
    for (const Pair& p : oem)
        if (p.vk == vk) return ctrl ? 0 : give(shift ? p.shifted : p.plain);
    switch (vk) {
    case VK_SPACE: return give(' ');
    case VK_RETURN: return give(ctrl ? '\n' : '\r');
    case VK_BACK: return give(ctrl ? 0x7F : 0x08);
    case VK_TAB: return ctrl ? 0 : give('\t');
    case VK_ESCAPE: return give(0x1B);
    case VK_MULTIPLY: return give('*');
    case VK_ADD: return give('+');
    case VK_SUBTRACT: return give('-');
    case VK_DECIMAL: return give('.');
    case VK_DIVIDE: return give('/');
    default: return 0;
    }
}

namespace platform::bridge {

void MouseButton(HWND hwnd, QWidget* widget, QMouseEvent* e, ButtonAction action) {
    if (!hwnd) return;
    e->accept();
    NoteMouseWidget(widget);
    NoteModifiers(e->modifiers(), e->buttons());
    UINT base;
    // Other buttons, such as back and forward, end here: the event stays accepted and the key
    // table is updated, but no message is sent.
    switch (e->button()) {
    case Qt::LeftButton: base = WM_LBUTTONDOWN; break;
    case Qt::RightButton: base = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
    default: return;
    }
    // Down, up and double click follow each other in Win32's numbering.
    const UINT message = base + (action == ButtonAction::Release ? 1 : action == ButtonAction::DoubleClick ? 2 : 0);
    // The cursor is settled before the button message, so a handler that sets its own cursor has
    // the last word. A release asks for none.
    if (action != ButtonAction::Release) SetCursorMessage(hwnd, message);
    const QPoint screen = e->globalPos();
    // Qt leaves the released button out of buttons(), so a lone left release carries no
    // MK_LBUTTON. Each coordinate keeps 16 bits; a drag outside the widget can make one negative
    // (-5 is packed as 0xFFFB), so readers must take the halves as signed.
    MSG m = MakeMsg(hwnd, message, MouseFlags(e->buttons(), e->modifiers()), MAKELPARAM(e->pos().x(), e->pos().y()),
                    &screen);
    DeliverInput(m);
}

void MouseMove(HWND hwnd, QWidget* widget, QMouseEvent* e) {
    if (!hwnd) return;
    e->accept();
    NoteMouseWidget(widget);
    NoteModifiers(e->modifiers(), e->buttons());
    SetCursorMessage(hwnd, WM_MOUSEMOVE);
    const QPoint screen = e->globalPos();
    MSG m = MakeMsg(hwnd, WM_MOUSEMOVE, MouseFlags(e->buttons(), e->modifiers()),
                    MAKELPARAM(e->pos().x(), e->pos().y()), &screen);
    DeliverInput(m);
}

void Wheel(HWND hwnd, QWidget*, QWheelEvent* e) {
    if (!hwnd) return;
    e->accept();
    NoteModifiers(e->modifiers(), e->buttons());
    const int delta = e->angleDelta().y();
    // A purely horizontal scroll has no vertical delta and is swallowed without a message.
    if (delta == 0) return;
    // Win32 gives the wheel's pointer position in screen coordinates.
    const QPoint screen = e->globalPosition().toPoint();
    // Flags go in the low word and the delta in the high word, to be read as a signed short: -120,
    // one usual notch towards the user, is packed as 0xFF88.
    const WPARAM wParam = MAKEWPARAM(static_cast<int>(MouseFlags(e->buttons(), e->modifiers())), delta);
    MSG m = MakeMsg(hwnd, WM_MOUSEWHEEL, wParam, MAKELPARAM(screen.x(), screen.y()), &screen);
    DeliverInput(m);
}

// One Qt key event becomes a key message and then, for a press, one WM_CHAR for each UTF-16 unit
// of its text. The characters come from Qt's text, so they follow the user's keyboard layout,
// unlike ToAscii.
void Key(HWND hwnd, QKeyEvent* e, bool press) {
    if (!hwnd) return;
    e->accept();
    const UINT vk = VirtualKeyOf(e->key(), e->modifiers());
    // Has to run before SetDown: the event's modifiers may not yet reflect a modifier key that is
    // itself changing, and SetDown then puts that entry right. A key event carries no buttons, so
    // the application's are used.
    NoteModifiers(e->modifiers(), QApplication::mouseButtons());
    if (vk) SetDown(vk, press);
    // The modifier keys themselves: the event's modifiers lag one event.
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) SetDown(vk, press);
    // F10 counts as a system key even without Alt, as in Win32, but bit 29 below is set only when
    // Alt is really held.
    const bool alt = (e->modifiers() & Qt::AltModifier) || vk == VK_MENU || vk == VK_F10;
    const DWORD scan = e->nativeScanCode() & 0xFF;
    // Repeat count 1 in the low word, scan code in bits 16 to 23. Bit 30 says the key was down
    // before, bit 31 that it is going up. With scan code 0x1E a first press is 0x001E0001, a
    // repeat 0x401E0001 and the release 0xC01E0001.
    DWORD bits = 1 | (scan << 16);
    if (alt && (e->modifiers() & Qt::AltModifier)) bits |= 1u << 29;
    if (!press || e->isAutoRepeat()) bits |= 1u << 30;
    if (!press) bits |= 1u << 31;
    const LPARAM lParam = static_cast<LPARAM>(bits);
    // A key without a virtual code sends no key message, but its text still arrives as WM_CHAR
    // below, as with an accented letter.
    if (vk) {
        const UINT message = alt ? (press ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (press ? WM_KEYDOWN : WM_KEYUP);
        MSG m = MakeMsg(hwnd, message, vk, lParam);
        // A key taken by pre-translation is not turned into characters.
        if (!DeliverInput(m)) return;
    }
    if (!press || alt) return;
    const QString text = e->text();
    for (QChar c : text) {
        // The key message or an earlier character may have destroyed the window, so this is asked
        // before each one.
        if (!IsWindow(hwnd)) return;
        MSG m = MakeMsg(hwnd, WM_CHAR, c.unicode(), lParam);
        DeliverInput(m);
    }
}

// The widget has already refused Qt's close event, so the window goes only if handling WM_CLOSE
// destroys it; a handler that keeps the message keeps the window open.
void Close(HWND hwnd) {
    if (hwnd) SendMessage(hwnd, WM_CLOSE, 0, 0);
}

void Shown(HWND hwnd, bool shown) {
    if (!hwnd) return;
    SendMessage(hwnd, WM_SHOWWINDOW, shown ? TRUE : FALSE, 0);
    // The size is reported after each show, behind WM_SHOWWINDOW, even when no resize event
    // occurs.
    if (shown) Resized(hwnd, WidgetOf(hwnd));
}

void Focus(HWND hwnd, bool in) {
    // wParam is 0: the message does not name the window that lost or gains the focus.
    if (hwnd) SendMessage(hwnd, in ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

void Paint(HWND hwnd, QWidget* widget) {
    if (!hwnd) return;
    QPainter painter(widget);
    // The painter lives on this stack frame and is lent to PaintDC only while WM_PAINT is handled.
    // It must be withdrawn before the function returns, or a later PaintDC would draw through a
    // dangling pointer instead of its scratch image.
    SetPainter(hwnd, &painter);
    SendMessage(hwnd, WM_PAINT, 0, 0);
    SetPainter(hwnd, nullptr);
}

}  // namespace platform::bridge
