// The interactor style of every 3-D panel: the left button turns the panel's
// ViewCamera about its rotation target (control: spin, shift: pan, both:
// dolly, the last two without moving the camera), the middle button pans,
// and every press, release and move goes on to the panel's hooks. Camera
// interaction is switched off and on by nested requests; in left-pan mode
// the left button pans.
//
// The renderer under the pointer is the last-added interactive renderer whose
// viewport holds it; where there is none, a press starts nothing.
//
// The end of a turn or pan (the release) draws its still frame unless that
// frame is on screen already: a frame was shown after the press, the camera
// did not move while the button was held, and nothing drawn changed since
// that frame (a press on a move arrow draws the moved tooth itself). A left
// release draws it after the panel's release hook, and only when the hook
// showed no frame of its own (a click on a plan's step draws the step).
#pragma once

#include <vtkCallbackCommand.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkNew.h>
#include <vtkTimeStamp.h>
#include <vtkWeakPointer.h>

class CVtkDisplayPanel;
class ViewCamera;
class vtkRenderWindow;

class MalvoraInteractorStyle : public vtkInteractorStyleTrackballCamera {
public:
    static MalvoraInteractorStyle* New();
    vtkTypeMacro(MalvoraInteractorStyle, vtkInteractorStyleTrackballCamera);

    // The panel receives the hooks (null: none); the camera is what Rotate
    // and Pan move. Neither is owned.
    void SetPanel(CVtkDisplayPanel* panel, ViewCamera* camera);
    CVtkDisplayPanel* GetPanel() const { return Panel; }
    ViewCamera* GetViewCamera() const { return Camera; }

    void EnableCameraInteraction(bool enable);
    bool IsCameraInteractionEnabled() const { return CameraEnabled; }
    int GetEnableCounter() const { return EnableCounter; }
    void SetLeftButtonPans(int pans) { LeftButtonPans = pans; }
    int GetLeftButtonPans() const { return LeftButtonPans; }

    // Typed characters do nothing (no reset, wireframe, pick or exit keys).
    void OnChar() override {}
    void OnMouseMove() override;
    void OnLeftButtonDown() override;
    void OnLeftButtonUp() override;
    void OnMiddleButtonDown() override;
    void OnMiddleButtonUp() override;
    void OnRightButtonDown() override;
    void OnRightButtonUp() override;
    void Rotate() override;
    void Pan() override;
    void StartState(int newstate) override;
    void StopState() override;

protected:
    MalvoraInteractorStyle();
    ~MalvoraInteractorStyle() override;

private:
    MalvoraInteractorStyle(const MalvoraInteractorStyle&) = delete;
    void operator=(const MalvoraInteractorStyle&) = delete;

    // Makes the renderer under the point current (or none); true when found.
    bool FindRendererAt(int x, int y);
    // The camera's turn or pan for the last mouse move, without a draw;
    // false when the camera did not move.
    bool TurnCamera();
    bool PanCamera();
    // Whether the end of the state must draw (see the class comment).
    bool StillFrameOwed() const;
    void StopWatchingFrames();

    int EnableCounter = 0;
    bool CameraEnabled = true;
    int LeftButtonPans = 0;
    ViewCamera* Camera = nullptr;         // not owned
    CVtkDisplayPanel* Panel = nullptr;    // not owned

    // The shown frames of the window while a state lasts.
    vtkNew<vtkCallbackCommand> FrameShown;
    vtkWeakPointer<vtkRenderWindow> WatchedWindow;
    unsigned long FrameShownTag = 0;
    int FramesInState = 0;
    vtkTimeStamp LastFrameEnd;
    bool CameraMovedInState = false;
    // A left release's state end leaves its owed still frame to after the
    // panel's hook (see OnLeftButtonUp).
    bool StillFrameAfterHook = false;
    bool StillFramePending = false;
    int FramesAtStateEnd = 0;
};
