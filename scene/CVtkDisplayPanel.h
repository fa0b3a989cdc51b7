// The 3-D panel base: hosts a render window, four layered renderers, the
// interactor and its style. This header carries the hooks through which the
// camera and the interactor style call back into a panel; every hook is empty
// here, the working panel and the tooth display panel fill them. None takes a
// mouse position: overrides read the event position and the control and
// shift flags from the interactor.
#pragma once

class ViewCamera;

class CVtkDisplayPanel {
public:
    CVtkDisplayPanel() = default;
    virtual ~CVtkDisplayPanel() = default;
    CVtkDisplayPanel(const CVtkDisplayPanel&) = delete;
    CVtkDisplayPanel& operator=(const CVtkDisplayPanel&) = delete;

    // After every change of the camera's direction.
    virtual void OnCameraChanged(ViewCamera* /*camera*/) {}
    // Called by the working panel itself on a double click and its select command.
    virtual void OnPick() {}
    virtual void OnVtkMouseMove() {}
    virtual void OnVtkLeftButtonUp() {}
    // A left press inside a renderer (every left press in left-pan mode).
    virtual void OnVtkLeftButtonDown() {}
    virtual void OnVtkReservedHook1() {}
    // A right press inside a renderer.
    virtual void OnVtkRightButtonDown() {}
    virtual void OnVtkReservedHook2() {}
    virtual void OnVtkReservedHook3() {}
};
