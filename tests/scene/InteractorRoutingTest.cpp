// The interactor's message routing, message by message, and its life on the
// window: installing and removing its procedure, timer ids, quit on close.
#include "RoutingFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <sstream>

#include <vtkRenderWindow.h>

using namespace routing;

namespace {

// Each row gets a fresh Rig, so log and seen hold the traces of a single message. SendMessage
// returns after the window procedure has run, which means both are complete by the time they are
// compared.
TEST(InteractorRouting, EveryMessageGoesToVtkThenThePanelOrStops) {
    for (const Row& row : RoutingTable()) {
        SCOPED_TRACE(MessageName(row.msg));
        Rig rig(false);
        rig.Start();
        const LRESULT result = SendMessage(rig.panel.GetSafeHwnd(), row.msg, row.wParam, row.lParam);
        EXPECT_EQ(rig.log, row.expected);
        // A message that is passed on brings back the panel's own result, while one that stops at
        // the interactor is answered with 0.
        EXPECT_EQ(result, row.passedOn ? kPanelResult : 0);
        // The size is asserted because seen[0] would be out of range if the message had not
        // arrived. A failure here ends the whole test, not just this row.
        if (row.passedOn) {
            // Passed on unchanged.
            ASSERT_EQ(rig.panel.seen.size(), 1u);
            EXPECT_EQ(rig.panel.seen[0].wParam, row.wParam);
            EXPECT_EQ(rig.panel.seen[0].lParam, row.lParam);
        }
        // A panel's close request never ends the application: it only posts
        // the quit message that ends a running interactor loop.
        if (row.msg == WM_CLOSE) {
            EXPECT_TRUE(IsWindow(rig.panel.GetSafeHwnd()));
            // A quit message belongs to the thread, not to a window, so one left in the queue
            // would outlive this rig and end a later loop early.
            EXPECT_EQ(RunMessageLoop(), 0);
        }
    }
}

// Messages are made up by hand, so no real mouse or keyboard is needed. The steps share one
// interactor and each check reads the state left by the message just sent, so keep a check next to
// its message.
TEST(InteractorRouting, EventInformationComesFromTheMessage) {
    Rig rig(false, 200, 150);
    HWND h = rig.panel.GetSafeHwnd();
    auto* iren = rig.interactor.Get();

    // Mouse: y flipped to VTK's upward axis; control and shift from MK_ flags.
    SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(10, 20));
    EXPECT_EQ(iren->GetEventPosition()[0], 10);
    // Windows counts rows down from the top and VTK up from the bottom. With 150 rows, row 20
    // becomes 129 and the top row 0 becomes 149.
    EXPECT_EQ(iren->GetEventPosition()[1], 150 - 1 - 20);
    EXPECT_TRUE(iren->GetControlKey());
    EXPECT_FALSE(iren->GetShiftKey());
    // The press captures the mouse, so a drag that leaves the window still delivers its moves and
    // its release here. The release below must give the capture up again.
    EXPECT_EQ(GetCapture(), h);
    // During a capture the pointer may be left of the window. -5 is packed as the 16-bit word
    // 65531, and only a signed read of that half turns it back into -5.
    SendMessage(h, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(-5, 30000));
    EXPECT_EQ(iren->GetEventPosition()[0], -5);
    EXPECT_FALSE(iren->GetControlKey());
    EXPECT_TRUE(iren->GetShiftKey());
    EXPECT_EQ(GetCapture(), nullptr);

    // Keys: the character the key makes and its symbol; the repeat count.
    struct KeyCase {
        UINT vk;
        // The low 16 bits of a key message's lParam hold the repeat count, so the 3 in the VK_LEFT
        // row is the repeat the interactor must report.
        LPARAM lParam;
        char code;
        const char* sym;
        int repeat;
    };
    // The virtual key of a letter is its upper-case code, yet the expected character is the
    // lower-case one made without shift. Keys that make no character expect code 0 and are told
    // apart by their symbol.
    const KeyCase keys[] = {
        {'A', 1, 'a', "a", 1},
        {VK_LEFT, 3, 0, "Left", 3},
        {VK_ESCAPE, 1, 27, "Escape", 1},
        {VK_F1, 1, 0, "F1", 1},
        {VK_OEM_COMMA, 1, ',', "comma", 1},
        {VK_NUMPAD0 + 4, 1, '4', "4", 1},
    };
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(k.sym);
        SendMessage(h, WM_KEYDOWN, k.vk, k.lParam);
        EXPECT_EQ(iren->GetKeyCode(), k.code);
        EXPECT_STREQ(iren->GetKeySym(), k.sym);
        EXPECT_EQ(iren->GetRepeatCount(), k.repeat);
    }
    // WM_CHAR carries the finished character in wParam, not a virtual key, so 'q' has to arrive
    // untranslated.
    SendMessage(h, WM_CHAR, 'q', 2);
    EXPECT_EQ(iren->GetKeyCode(), 'q');
    EXPECT_EQ(iren->GetRepeatCount(), 2);

    // Timers: the id travels with the event.
    int timerId = -1;
    vtkNew<vtkCallbackCommand> timerObserver;
    timerObserver->SetClientData(&timerId);
    // SetCallback takes a plain function pointer, so the lambda can't capture anything. It reaches
    // timerId through the client data, and the call data points to the id.
    timerObserver->SetCallback([](vtkObject*, unsigned long, void* client, void* call) {
        *static_cast<int*>(client) = *static_cast<int*>(call);
    });
    iren->AddObserver(vtkCommand::TimerEvent, timerObserver);
    // WM_TIMER carries the timer's id in wParam. timerId starts at -1, so an event that didn't
    // fire can't pass for id 2.
    SendMessage(h, WM_TIMER, 2, 0);
    EXPECT_EQ(timerId, 2);

    // Size: the render window follows.
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(321, 123));
    EXPECT_EQ(rig.renderWindow->GetSize()[0], 321);
    EXPECT_EQ(rig.renderWindow->GetSize()[1], 123);
    EXPECT_EQ(iren->GetSize()[0], 321);
}

// In a window of 100 x 100 the valid coordinates run from 0 to 99, so x = 100 leaves and (99, 99)
// enters again. Enter and leave are raised before the move that causes them, and the second move,
// from inside to inside, raises neither.
TEST(InteractorRouting, EnterAndLeaveFollowThePointerAcrossTheSize) {
    Rig rig(false, 100, 100);
    HWND h = rig.panel.GetSafeHwnd();
    rig.Start();
    SendMessage(h, WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
    SendMessage(h, WM_MOUSEMOVE, 0, MAKELPARAM(60, 50));
    SendMessage(h, WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));  // just outside
    SendMessage(h, WM_MOUSEMOVE, 0, MAKELPARAM(99, 99));
    const Log expected = {"vtk:EnterEvent", "vtk:MouseMoveEvent", "panel:WM_MOUSEMOVE",
                          "vtk:MouseMoveEvent", "panel:WM_MOUSEMOVE",
                          "vtk:LeaveEvent", "vtk:MouseMoveEvent", "panel:WM_MOUSEMOVE",
                          "vtk:EnterEvent", "vtk:MouseMoveEvent", "panel:WM_MOUSEMOVE"};
    EXPECT_EQ(rig.log, expected);
}

TEST(InteractorRouting, DoubleClickAndMiddleDragSequences) {
    struct Step {
        UINT msg;
        WPARAM w;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Log expected;
    };
    // The expected logs hold the asymmetries. The second press of a double click reaches the panel
    // but not VTK, and button releases stop at VTK. In the middle drag the first move also raises
    // EnterEvent, because the press alone does not count as entering.
    const std::vector<Case> cases = {
        {"left double click",
         {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}, {WM_LBUTTONDBLCLK, MK_LBUTTON}, {WM_LBUTTONUP, 0}},
         {"vtk:LeftButtonPressEvent", "panel:WM_LBUTTONDOWN", "vtk:LeftButtonReleaseEvent",
          "panel:WM_LBUTTONDBLCLK", "vtk:LeftButtonReleaseEvent"}},
        {"middle drag",
         {{WM_MBUTTONDOWN, MK_MBUTTON}, {WM_MOUSEMOVE, MK_MBUTTON}, {WM_MOUSEMOVE, MK_MBUTTON}, {WM_MBUTTONUP, 0}},
         {"vtk:MiddleButtonPressEvent", "vtk:EnterEvent", "vtk:MouseMoveEvent", "panel:WM_MOUSEMOVE",
          "vtk:MouseMoveEvent", "panel:WM_MOUSEMOVE", "vtk:MiddleButtonReleaseEvent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(false);
        rig.Start();
        for (const Step& s : c.steps) SendMessage(rig.panel.GetSafeHwnd(), s.msg, s.w, MAKELPARAM(10, 20));
        EXPECT_EQ(rig.log, c.expected);
    }
}

// ---- the procedure on the window --------------------------------------------

TEST(InteractorLife, EnableInstallsOnceAndDisableRestoresThePreviousProcedure) {
    Rig rig(false);
    HWND h = rig.panel.GetSafeHwnd();
    auto* iren = rig.interactor.Get();
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&vtkHandleMessage));
    // The window's user data holds the render window, not the interactor; the procedure has to
    // find its way from there.
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(rig.renderWindow.Get()));
    // The rig arrives enabled, so the panel's own procedure can be read only after a Disable. It
    // is the reference value for the checks below.
    iren->Disable();
    const LONG_PTR panelProc = GetWindowLongPtr(h, GWLP_WNDPROC);
    EXPECT_NE(panelProc, reinterpret_cast<LONG_PTR>(&vtkHandleMessage));
    iren->Enable();
    iren->Enable();
    iren->Disable();
    // Had the second enable installed again, the previous procedure would now be ours.
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), panelProc);
    // With the interactor disabled, the log must show the panel alone and no VTK event.
    rig.Start();
    SendMessage(h, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(rig.log, (Log{"panel:WM_LBUTTONUP"}));

    // With InstallMessageProc off the window is left alone.
    iren->InstallMessageProcOff();
    iren->Enable();
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), panelProc);
    iren->Disable();
    // The flag is switched back on because the last part needs an Enable that really installs.
    iren->InstallMessageProcOn();

    // Deleting an enabled interactor gives the window its procedure back.
    iren->Enable();
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&vtkHandleMessage));
    // The render window holds the interactor too: a panel lets go of both.
    rig.renderWindow->SetInteractor(nullptr);
    // This drops the last reference and so runs the destructor. The window lives on, and a
    // procedure left behind would be called for its next message with no interactor to serve it.
    rig.interactor = nullptr;
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), panelProc);
}

// The ids come from a counter shared by all interactors, and earlier tests have already moved it
// on. Hence only differences are checked: if a has 7, b has 8 and c has 9.
TEST(InteractorLife, EachNewInteractorTakesTheNextTimerId) {
    vtkNew<vtkMyWin32RenderWindowInteractor> a;
    vtkNew<vtkMyWin32RenderWindowInteractor> b;
    vtkNew<vtkMyWin32RenderWindowInteractor> c;
    EXPECT_EQ(b->GetTimerId(), a->GetTimerId() + 1);
    EXPECT_EQ(c->GetTimerId(), a->GetTimerId() + 2);
    EXPECT_STREQ(a->GetClassName(), "vtkMyWin32RenderWindowInteractor");
    EXPECT_TRUE(a->IsA("vtkRenderWindowInteractor"));
    a->InstallMessageProcOff();
    std::ostringstream printed;
    a->Print(printed);
    EXPECT_NE(printed.str().find("InstallMessageProc: 0"), std::string::npos);
}

TEST(InteractorLife, VtkTimerOfTheFirstTypeTicksOnTheWindow) {
    Rig rig(false);
    rig.Start();
    EXPECT_NE(rig.interactor->CreateTimer(VTKI_TIMER_FIRST), 0);
    EXPECT_EQ(rig.interactor->CreateTimer(VTKI_TIMER_UPDATE), 1);
    QApplication::processEvents();
    // Two ticks are required, so a timer that fires once and stops would not pass.
    const auto ticked = [&] {
        return std::count(rig.log.begin(), rig.log.end(), "vtk:TimerEvent") >= 2;
    };
    // qWaitFor keeps the event loop running, without which no WM_TIMER would be delivered. It
    // returns as soon as the condition holds, and 5000 ms is just the limit.
    EXPECT_TRUE(QTest::qWaitFor(ticked, 5000));
    EXPECT_TRUE(rig.interactor->DestroyTimer());
    // Every tick reached the panel's own timer handler after VTK.
    EXPECT_EQ(rig.panel.seen.back().wParam, rig.interactor->GetTimerId());
}

TEST(InteractorLife, WithoutRenderWindowInitializeReportsAndDoesNothing) {
    vtkNew<vtkMyWin32RenderWindowInteractor> iren;
    std::string error;
    vtkNew<vtkCallbackCommand> onError;
    onError->SetClientData(&error);
    onError->SetCallback([](vtkObject*, unsigned long, void* client, void* call) {
        *static_cast<std::string*>(client) = static_cast<const char*>(call);
    });
    // VTK hands an error's text to an ErrorEvent observer if there is one, so the test can read
    // the message as call data.
    iren->AddObserver(vtkCommand::ErrorEvent, onError);
    iren->Initialize();
    EXPECT_NE(error.find("No renderer defined!"), std::string::npos);
    EXPECT_FALSE(iren->GetInitialized());
}

TEST(InteractorLife, WindowWithoutRenderWindowGetsNoProcessing) {
    Rig rig(false);
    HWND h = rig.panel.GetSafeHwnd();
    rig.Start();
    // The user data no longer names a live render window.
    SetWindowLongPtr(h, GWLP_USERDATA, 0);
    EXPECT_EQ(SendMessage(h, WM_LBUTTONDBLCLK, 0, 0), 0);
    // A value that is neither null nor a render window: a null check alone would let it through,
    // and using it as a pointer would crash.
    SetWindowLongPtr(h, GWLP_USERDATA, 12345);
    EXPECT_EQ(SendMessage(h, WM_PAINT, 0, 0), 0);
    EXPECT_TRUE(rig.log.empty());
    // The real pointer goes back before the rig is torn down, so messages sent to the window from
    // then on find their render window again.
    SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(rig.renderWindow.Get()));
}

TEST(InteractorLife, StartRunsTheLoopUntilTheCloseRequest) {
    Rig rig(false);
    // The close request is queued first because Start blocks. The timer fires once the loop inside
    // Start is running.
    QTimer::singleShot(0, [&] { SendMessage(rig.panel.GetSafeHwnd(), WM_CLOSE, 0, 0); });
    rig.interactor->Start();  // returns once WM_CLOSE has posted the quit message
    EXPECT_TRUE(IsWindow(rig.panel.GetSafeHwnd()));
    // With a start observer the observer runs instead of the loop.
    bool started = false;
    vtkNew<vtkCallbackCommand> onStart;
    onStart->SetClientData(&started);
    onStart->SetCallback([](vtkObject*, unsigned long, void* client, void*) { *static_cast<bool*>(client) = true; });
    rig.interactor->AddObserver(vtkCommand::StartEvent, onStart);
    // No close request is queued this time, so this call returns only because the observer
    // replaces the loop.
    rig.interactor->Start();
    EXPECT_TRUE(started);
}

}  // namespace
