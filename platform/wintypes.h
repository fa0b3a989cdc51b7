// Win32 types and numbers kept exactly as Windows defines them, so that the
// message routing, dialogs and registry code read as the behaviour is written.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HANDLE = void*;
// These structs stay incomplete, so HWND, HKEY and HCURSOR are distinct pointer types and the
// compiler rejects one passed as another. HANDLE is void* and gives no such check.
struct HWND__;
using HWND = HWND__*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Word and coordinate helpers.
constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
// Takes bits 16 to 31 and drops anything above them, so on 64-bit a sign-extended value yields the
// same word: 0x00780004 gives 0x0078.
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Each half is cut to 16 bits before joining. Without the mask a negative lo would set every bit
// of the high half: (-5, 10) gives 0x000AFFFB. Values outside -32768..32767 wrap.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(lo) & 0xFFFF) |
                                                  ((static_cast<DWORD>(hi) & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return static_cast<WPARAM>(static_cast<DWORD>(MAKELPARAM(lo, hi))); }
// Signed client coordinates packed in an LPARAM.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp))); }
// The cast to short restores the sign that packing removed: 0xFFFB reads back as -5, where plain
// HIWORD gives 65531. Positions go negative when a captured mouse moves above or left of the
// client area.
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lp))); }
// Signed for the same reason: a high word of 0xFF88 is -120, one notch backwards.
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return static_cast<short>(HIWORD(wp)); }
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wp) { return LOWORD(wp); }

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
// In Win32 wParam is one of the SIZE_ kinds and lParam packs the client width (low word) and
// height (high word).
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HELP = 0x0053;
// Carries a virtual key, while WM_CHAR carries a character. The ranges overlap: 0x2E is VK_DELETE
// here but a full stop in WM_CHAR.
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
// Win32 sends this in place of WM_KEYDOWN while Alt is held, and for F10, so a handler of
// WM_KEYDOWN alone misses those keys.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
// In Win32 the low word of wParam is the control or menu id and the high word the notification
// code.
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
// Win32 sends this in place of the second button-down: down, up, double-click, up. It goes only to
// windows whose class asks for double-clicks.
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// In Win32 this message's lParam holds screen coordinates, unlike the button and move messages,
// which hold client ones.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_USER = 0x0400;
// The single-instance hand-over message.
constexpr UINT WM_MALVORA_OPEN = WM_USER + 0x130;
// Pins the sum 0x400 + 0x130, since sender and receiver must agree on the number even when they
// are separate processes. It lies below 0xC000, where registered ids start, so the two cannot
// collide.
static_assert(WM_MALVORA_OPEN == 0x530);

// Mouse key-state flags.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
// One wheel notch. Fine-grained devices may report less, so add deltas up before dividing: 40 /
// 120 is 0, but three such messages make one notch.
constexpr int WHEEL_DELTA = 120;

// Virtual keys.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
// The Alt key.
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
// PRIOR and NEXT are Page Up and Page Down.
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F12 = 0x7B;

// Message boxes: buttons, icons and results.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
// Button sets are numbers, not flags: 3 shares bits with both 1 and 2. Mask with MB_TYPEMASK and
// compare for equality.
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
// Also holds the bits of MB_ICONERROR and MB_ICONQUESTION (0x10 | 0x20), so a plain & test for
// either matches a warning too.
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
// Nonzero like IDYES, so a result must be compared with a constant, not tested as a boolean.
constexpr int IDNO = 7;

// Show-window commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_RESTORE = 9;

// Registry roots, value types and results.
using HKEY = struct HKEY__*;
// reinterpret_cast is not allowed in a constant expression, so the roots are inline const instead
// of constexpr. They are marker values to compare, not pointers to follow.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
using LSTATUS = LONG;
// Zero is success, so a result used directly as a condition is true on failure.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_ALREADY_EXISTS = 183;
// Counts the terminating zero, leaving 259 characters for the path.
constexpr DWORD MAX_PATH = 260;

// Rectangles and points.
struct RECT {
    // By Win32 convention right and bottom are exclusive: left 10 and right 30 is 20 wide and
    // covers 10 to 29. The zero initialisers make a plain local RECT empty instead of
    // indeterminate.
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
struct POINT {
    LONG x = 0;
    LONG y = 0;
};

// Registry access and key-creation options.
using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
// Shares the bit 0x20000 with KEY_READ, so a nonzero & with KEY_WRITE does not prove write access.
// Test KEY_SET_VALUE for that.
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000;
constexpr DWORD REG_CREATED_NEW_KEY = 0x0001;
constexpr DWORD REG_OPENED_EXISTING_KEY = 0x0002;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_LOCK_VIOLATION = 33;
constexpr LONG ERROR_NOT_SUPPORTED = 50;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_KEY_DELETED = 1018;

// Waits on synchronisation objects.
constexpr DWORD INFINITE = 0xFFFFFFFF;
// A successful wait is zero, so compare with it explicitly.
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
// The waiter does own the mutex after this result, but the previous owner ended without releasing
// it and may have left the guarded data half changed.
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
// The same bits as INFINITE: this one is a result, the other a timeout argument.
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Pointer-sized integers and small types of the window layer.
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using SHORT = std::int16_t;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Window slots for GetWindowLongPtr / SetWindowLongPtr.
constexpr int GWLP_WNDPROC = -4;
// Negative indices name built-in slots; in Win32 indices from zero up address a window's extra
// bytes.
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_WNDPROC = GWLP_WNDPROC;
constexpr int GWL_USERDATA = GWLP_USERDATA;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
// Two bits, one of them WS_BORDER. Compare (style & WS_CAPTION) with WS_CAPTION, or a window with
// only a border seems to have a caption.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// The union of caption, system menu, thick frame and both box styles: C0 + 08 + 04 + 02 + 01 = CF
// in the third byte.
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

// More window messages.
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
// Win32 gives screen coordinates, or (-1, -1) from the keyboard. MAKELPARAM(-1, -1) is 0xFFFFFFFF,
// which on 64-bit is not equal to -1, so unpack both halves before comparing.
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_CAPTURECHANGED = 0x0215;

// WM_SIZE kinds, hit-test codes, system metrics.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr int HTCLIENT = 1;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// System cursors (the resource numbers LoadCursor takes).
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_SIZEALL = 32646;
constexpr UINT IDC_NO = 32648;
constexpr UINT IDC_HAND = 32649;

// More virtual keys.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
// Virtual keys and MK_ flags number the buttons differently: 0x04 is the middle button here but
// MK_SHIFT there.
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_HELP = 0x2F;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_APPS = 0x5D;
// The keypad digits are consecutive, so digit d is VK_NUMPAD0 + d.
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
// The characters beside these keys are those of the US layout; other layouts may differ, so typed
// text should come from WM_CHAR.
constexpr UINT VK_OEM_1 = 0xBA;       // ;:
constexpr UINT VK_OEM_PLUS = 0xBB;    // =+
constexpr UINT VK_OEM_COMMA = 0xBC;   // ,<
constexpr UINT VK_OEM_MINUS = 0xBD;   // -_
constexpr UINT VK_OEM_PERIOD = 0xBE;  // .>
constexpr UINT VK_OEM_2 = 0xBF;       // /?
constexpr UINT VK_OEM_3 = 0xC0;       // `~
constexpr UINT VK_OEM_4 = 0xDB;       // [{
constexpr UINT VK_OEM_5 = 0xDC;       // \|
constexpr UINT VK_OEM_6 = 0xDD;       // ]}
constexpr UINT VK_OEM_7 = 0xDE;       // '"

// Message-box masks and more results.
constexpr UINT MB_TYPEMASK = 0x0000000F;
// With 0x34 (MB_YESNO | MB_ICONWARNING) the type mask leaves 4 and the icon mask 0x30.
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
// These aliases equal the earlier names, so one switch cannot list both.
constexpr UINT MB_ICONHAND = MB_ICONERROR;
constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr UINT MB_ICONASTERISK = MB_ICONINFORMATION;

// Menus.
constexpr UINT MF_BYCOMMAND = 0x0000;
// Zero-valued flags are defaults and cannot be detected with &: a string item is one without
// MF_POPUP or MF_SEPARATOR.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
// Makes the Win32 tracking call return the chosen id, with 0 for no choice, so no item should use
// id 0.
constexpr UINT TPM_RETURNCMD = 0x0100;

// File dialog flags.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
using INT_PTR = std::intptr_t;
constexpr WORD BN_CLICKED = 0;

// Colours: 0x00BBGGRR.
using COLORREF = DWORD;
// Channels are masked, not clamped: 256 becomes 0 and -1 becomes 255. RGB(52, 84, 122) is
// 0x007A5434; Qt's QRgb keeps red and blue the other way round.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// RGB cannot produce this, as its top byte is zero. Check for it before splitting, since each
// channel reads 255, like white.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

// System colour indices (GetSysColor).
constexpr int COLOR_ACTIVECAPTION = 2;
// An index, not a colour; both are integers, so the compiler will not notice one used for the
// other.
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
