// The frame keeps its width at its client height times the screen's aspect
// while it is not maximised.
#include "support/PanelCaseFixture.h"

TEST_F(PanelCase, FrameWidthFollowsItsClientHeightUnlessMaximised) {
    Start(false);
    const double aspect = static_cast<double>(GetSystemMetrics(SM_CXSCREEN)) / GetSystemMetrics(SM_CYSCREEN);
    RECT before;
    frame->GetWindowRect(&before);
    EXPECT_EQ(before.right - before.left, static_cast<int>(640 * aspect));

    // A client height below 100 is ignored.
    frame->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 99));
    RECT after;
    frame->GetWindowRect(&after);
    EXPECT_EQ(after.right - after.left, before.right - before.left);

    frame->MoveWindow(0, 0, 300, 100);
    QApplication::processEvents();
    frame->GetWindowRect(&after);
    EXPECT_EQ(after.right - after.left, static_cast<int>(100 * aspect));
    EXPECT_EQ(after.bottom - after.top, 100);

    // A maximised size is taken as it comes.
    frame->MoveWindow(0, 0, 300, 400);
    frame->SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 400));
    frame->GetWindowRect(&after);
    EXPECT_EQ(after.right - after.left, static_cast<int>(400 * aspect));
}

TEST_F(PanelCase, ThePanelCoversTheViewAndTheViewTheFrame) {
    Start(false);
    frame->MoveWindow(0, 0, 500, 400);
    QApplication::processEvents();
    RECT frameClient, panelClient;
    frame->GetClientRect(&frameClient);
    panel->GetClientRect(&panelClient);
    EXPECT_EQ(panelClient.right, frameClient.right);
    EXPECT_EQ(panelClient.bottom, frameClient.bottom);
    EXPECT_EQ(panel->GetDlgCtrlID(), 1u);
    EXPECT_EQ(frame->GetWindowText(), "Vexalin V3.5");
}
