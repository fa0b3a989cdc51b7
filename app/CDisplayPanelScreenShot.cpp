// The panel's side of the screenshot tool: its switch and the capture's drag.
#include "app/CDisplayPanel.h"

#include "app/ScreenShot.h"
#include "scene/OverlayRenderer.h"
#include "scene/vtkMyWin32RenderWindowInteractor.h"

// Turns capture mode on and off and passes the left button's press, move and release to the
// ScreenShot object while that mode is on. Each hook returns false outside capture mode, so its
// caller can go on with the usual handling. A press gives the start point and the outermost
// window's frame, moves give the end point, and the release ends the drag and leaves the mode
// through OnScreenShotTool.
Window* CDisplayPanel::TopLevelWindow() {
    Window* top = this;
    while (Window* parent = top->GetParent()) top = parent;
    return top;
}

void CDisplayPanel::OnScreenShotTool() {
    if (!screenShot) return;
    if (screenShot->IsCaptureMode()) {
        screenShot->SetCaptureMode(false);
        screenShot->RemoveRectangle();
        EnableCameraInteraction(true);
    } else {
        screenShot->SetCaptureMode(true);
        EnableCameraInteraction(false);
    }
    Render();
}

bool CDisplayPanel::ScreenShotPress(int x, int y) {
    if (!screenShot || !screenShot->IsCaptureMode()) return false;
    double world[4];
    Overlay()->DisplayToWorldAtFocus(x, y, world);
    screenShot->SetStartWorldPoint(float(world[0]), float(world[1]), float(world[2]));
    RECT frame{};
    if (Window* top = TopLevelWindow()) top->GetWindowRect(&frame);
    screenShot->SetFrameRect(frame.left, frame.top, frame.right, frame.bottom);
    screenShot->BeginDrag(x, y);
    return true;
}

bool CDisplayPanel::ScreenShotDrag(int x, int y) {
    if (!screenShot || !screenShot->IsCaptureMode()) return false;
    double world[4];
    Overlay()->DisplayToWorldAtFocus(x, y, world);
    screenShot->SetEndWorldPoint(float(world[0]), float(world[1]), float(world[2]));
    screenShot->UpdateDrag(x, y);
    Render();
    return true;
}

bool CDisplayPanel::ScreenShotRelease() {
    if (!screenShot || !screenShot->IsCaptureMode()) return false;
    captureClickReleased = true;
    screenShot->EndDrag();
    // Asked again after EndDrag because the switch is a toggle: called with the mode already off,
    // it would turn capture on.
    if (screenShot->IsCaptureMode()) OnScreenShotTool();
    return true;
}
