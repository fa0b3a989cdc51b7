// A panel window with its own procedure, a render window and the interactor
// on it, and one log in which VTK events, renders and the messages the
// panel's own procedure receives appear in the order they happen.
#pragma once

#include "platform/window.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "scene/vtkMyWin32RenderWindowInteractor.h"

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkSmartPointer.h>

#include <string>
#include <vector>

namespace routing {

using Log = std::vector<std::string>;

inline std::string MessageName(UINT m) {
    switch (m) {
    case WM_PAINT: return "WM_PAINT";
    case WM_SIZE: return "WM_SIZE";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_TIMER: return "WM_TIMER";
    case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    case WM_RBUTTONDBLCLK: return "WM_RBUTTONDBLCLK";
    case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP: return "WM_MBUTTONUP";
    case WM_MBUTTONDBLCLK: return "WM_MBUTTONDBLCLK";
    case WM_MOUSEWHEEL: return "WM_MOUSEWHEEL";
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_CHAR: return "WM_CHAR";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_NCMOUSEMOVE: return "WM_NCMOUSEMOVE";
    case WM_SETCURSOR: return "WM_SETCURSOR";
    case WM_ERASEBKGND: return "WM_ERASEBKGND";
    case WM_CREATE: return "WM_CREATE";
    case WM_DESTROY: return "WM_DESTROY";
    // An unlisted message is named 0x followed by its number in decimal, so WM_USER + 5 gives
    // 0x1029. RoutingTable builds the expected text of that row in the same way, so the two must
    // change together.
    default: return "0x" + std::to_string(m);
    }
}

// The result the panel's own procedure gives every recorded message, so a
// passed-on message is told from a stopped one (0).
constexpr LRESULT kPanelResult = 0x55;

// The panel: its own procedure records what reaches it.
class Panel : public Window {
public:
    // The log is borrowed and must outlive the panel. The OpenGL surface is chosen here because
    // the window itself is made later, by Create.
    explicit Panel(Log* log, bool openGL) : log_(log) {
        if (openGL) UseOpenGLSurface();
    }
    // Off while the window is being set up, so that creation messages reach the base class and
    // stay out of the log. Rig::Start turns it on.
    bool recording = false;
    // Messages Qt produces that the tables do not follow.
    std::vector<UINT> ignored = {WM_SETCURSOR, WM_SHOWWINDOW, WM_MOVE, WM_SETFOCUS, WM_KILLFOCUS, WM_CONTEXTMENU};
    // Holds the recorded messages with their parameters, in the same order as the panel entries in
    // the log, which carry only the names.
    std::vector<MSG> seen;

protected:
    // A recorded message ends here with kPanelResult and does not reach the base class, so its
    // default handling does not run while recording. Ignored messages, and everything before
    // recording starts, take the normal way through Window.
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (recording && std::find(ignored.begin(), ignored.end(), msg) == ignored.end()) {
            log_->push_back("panel:" + MessageName(msg));
            // Only the message number and its two parameters are filled in, so tests should read
            // no other field of the entries in seen.
            MSG m;
            m.message = msg;
            m.wParam = w;
            m.lParam = l;
            seen.push_back(m);
            return kPanelResult;
        }
        return Window::WindowProc(msg, w, l);
    }

private:
    Log* log_;
};

// A render window whose renders appear in the log.
class LoggingRenderWindow : public vtkMyWin32OpenGLRenderWindow {
public:
    static LoggingRenderWindow* New();
    vtkTypeMacro(LoggingRenderWindow, vtkMyWin32OpenGLRenderWindow);
    // Null until the end of Rig's constructor, which keeps renders during setup out of the log.
    Log* log = nullptr;
    // When false, Render only writes its log entry, so routing can be checked without drawing
    // anything.
    bool drawForReal = false;
    void Render() override {
        // Logged before the drawing, so the entry comes ahead of anything the real render may add
        // to the log.
        if (log) log->push_back("render");
        if (drawForReal) vtkMyWin32OpenGLRenderWindow::Render();
    }
};
// The macro defines the static New function outside the class; inline lets several source files
// include this header without duplicate definitions.
inline vtkStandardNewMacro(LoggingRenderWindow);

// The events that Rig logs. The wheel events are listed although no row of the table expects them:
// if a WM_MOUSEWHEEL row did raise one, it would appear in the log and the row would no longer
// match.
inline const std::vector<unsigned long>& ObservedEvents() {
    static const std::vector<unsigned long> events = {
        vtkCommand::LeftButtonPressEvent,   vtkCommand::LeftButtonReleaseEvent,
        vtkCommand::MiddleButtonPressEvent, vtkCommand::MiddleButtonReleaseEvent,
        vtkCommand::RightButtonPressEvent,  vtkCommand::RightButtonReleaseEvent,
        vtkCommand::MouseMoveEvent,         vtkCommand::EnterEvent,
        vtkCommand::LeaveEvent,             vtkCommand::KeyPressEvent,
        vtkCommand::KeyReleaseEvent,        vtkCommand::CharEvent,
        vtkCommand::TimerEvent,             vtkCommand::ConfigureEvent,
        vtkCommand::ExitEvent,              vtkCommand::MouseWheelForwardEvent,
        vtkCommand::MouseWheelBackwardEvent};
    return events;
}

// Builds the panel, its render window and interactor, and logs them.
struct Rig {
    // Declared first because the panel, the render window and the observer all keep its address:
    // members are destroyed in reverse order, so the log goes last.
    Log log;
    Window top;
    Panel panel;
    vtkSmartPointer<LoggingRenderWindow> renderWindow;
    vtkSmartPointer<vtkMyWin32RenderWindowInteractor> interactor;
    vtkNew<vtkCallbackCommand> observer;

    // The order matters: the application exists before any window is created, the panel has its
    // handle before the render window is given it, and the interactor has its render window before
    // Initialize.
    explicit Rig(bool openGL, int width = 200, int height = 150) : panel(&log, openGL) {
        platform::EnsureApplication();
        top.Create(nullptr, RECT{0, 0, width, height}, WS_OVERLAPPEDWINDOW);
        panel.Create(&top, RECT{0, 0, width, height}, WS_CHILD | WS_VISIBLE, 1);
        renderWindow = vtkSmartPointer<LoggingRenderWindow>::New();
        renderWindow->SetWindowId(panel.GetSafeHwnd());
        renderWindow->SetSize(width, height);
        interactor = vtkSmartPointer<vtkMyWin32RenderWindowInteractor>::New();
        interactor->SetRenderWindow(renderWindow);
        // Without a style nothing else reacts to the events, so a style's own renders cannot mix
        // with the entries a test compares.
        interactor->SetInteractorStyle(nullptr);
        interactor->Initialize();
        observer->SetClientData(&log);
        observer->SetCallback([](vtkObject*, unsigned long event, void* client, void*) {
            static_cast<Log*>(client)->push_back(std::string("vtk:") + vtkCommand::GetStringFromEventId(event));
        });
        // Observers and the render log are connected only after Initialize, so events raised
        // during setup are not recorded.
        for (unsigned long e : ObservedEvents()) interactor->AddObserver(e, observer);
        renderWindow->log = &log;
    }
    ~Rig() {
        // The render window and the interactor refer to each other. Breaking this link first lets
        // the next line release the interactor, while the panel's window still exists, since
        // members are destroyed only after this body.
        renderWindow->SetInteractor(nullptr);
        interactor = nullptr;  // gives the panel its procedure back
        renderWindow = nullptr;
    }
    // Call this just before sending the messages under test. VTK events and renders are logged
    // from the end of the constructor on, so the log has to be emptied here and not just switched
    // on.
    void Start() {
        log.clear();
        panel.seen.clear();
        panel.recording = true;
    }
};

// One row of the routing table: a message and what it must produce.
struct Row {
    // The message and its parameters as they are to be sent to the panel's window.
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    Log expected;     // in order: VTK events, renders, then the panel's procedure
    bool passedOn;    // the panel's result comes back; otherwise 0
};

inline std::vector<Row> RoutingTable() {
    // Packs x = 10 into the low word and y = 20 into the high word, the layout in which mouse
    // messages carry their position.
    const LPARAM at = MAKELPARAM(10, 20);
    // In each row passedOn is true exactly when expected ends with a panel entry; keep the two in
    // step when adding rows. WM_LBUTTONDOWN raises its VTK event and then reaches the panel,
    // whereas WM_LBUTTONUP stops after the event and returns 0. The WM_MOUSEMOVE row expects an
    // EnterEvent first, so it describes the first move into the window. The WM_SIZE row uses 160
    // by 120, which differs from Rig's default of 200 by 150.
    return {
        {WM_PAINT, 0, 0, {"render", "panel:WM_PAINT"}, true},
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(160, 120), {"vtk:ConfigureEvent", "panel:WM_SIZE"}, true},
        {WM_LBUTTONDOWN, MK_LBUTTON, at, {"vtk:LeftButtonPressEvent", "panel:WM_LBUTTONDOWN"}, true},
        {WM_LBUTTONUP, 0, at, {"vtk:LeftButtonReleaseEvent"}, false},
        {WM_MBUTTONDOWN, MK_MBUTTON, at, {"vtk:MiddleButtonPressEvent"}, false},
        {WM_MBUTTONUP, 0, at, {"vtk:MiddleButtonReleaseEvent"}, false},
        {WM_RBUTTONDOWN, MK_RBUTTON, at, {"vtk:RightButtonPressEvent", "panel:WM_RBUTTONDOWN"}, true},
        {WM_RBUTTONUP, 0, at, {"vtk:RightButtonReleaseEvent"}, false},
        {WM_MOUSEMOVE, 0, at, {"vtk:EnterEvent", "vtk:MouseMoveEvent", "panel:WM_MOUSEMOVE"}, true},
        {WM_KEYDOWN, 'A', 1, {"vtk:KeyPressEvent", "panel:WM_KEYDOWN"}, true},
        {WM_KEYUP, 'A', LPARAM(0xC0000001u), {"vtk:KeyReleaseEvent"}, false},
        {WM_CHAR, 'a', 1, {"vtk:CharEvent"}, false},
        {WM_TIMER, 1, 0, {"vtk:TimerEvent", "panel:WM_TIMER"}, true},
        {WM_CLOSE, 0, 0, {"vtk:ExitEvent"}, false},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, at, {"panel:WM_LBUTTONDBLCLK"}, true},
        {WM_RBUTTONDBLCLK, MK_RBUTTON, at, {"panel:WM_RBUTTONDBLCLK"}, true},
        {WM_MBUTTONDBLCLK, MK_MBUTTON, at, {"panel:WM_MBUTTONDBLCLK"}, true},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at, {"panel:WM_MOUSEWHEEL"}, true},
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -120), at, {"panel:WM_MOUSEWHEEL"}, true},
        {WM_SYSKEYDOWN, VK_MENU, 1, {"panel:WM_SYSKEYDOWN"}, true},
        {WM_SYSKEYUP, VK_MENU, LPARAM(0xC0000001u), {"panel:WM_SYSKEYUP"}, true},
        {WM_NCMOUSEMOVE, 0, at, {"panel:WM_NCMOUSEMOVE"}, true},
        {WM_ERASEBKGND, 0, 0, {"panel:WM_ERASEBKGND"}, true},
        {WM_USER + 5, 3, 4, {"panel:0x" + std::to_string(WM_USER + 5)}, true},
    };
}

}  // namespace routing
