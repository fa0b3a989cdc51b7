// What the open case, and the libraries above it, reach of the window that
// shows the case: drawing only. The working panel implements it; a case
// opened without a window has no view and skips these calls.
#pragma once

class DentalArchAssembly;
class JawAssembly;
class ToothActor;
class ViewCamera;
class vtkProp3D;
class vtkRenderer;

class ICaseView {
public:
    virtual ~ICaseView() = default;
    // The main camera and the scene renderer (layer 0).
    virtual ViewCamera* GetViewCamera() = 0;
    virtual vtkRenderer* GetCaseSceneRenderer() = 0;
    // The flat layer drawn over the scene (null without one).
    virtual vtkRenderer* GetCaseOverlayRenderer() { return nullptr; }
    // One draw of the whole window.
    virtual void Redraw() = 0;
    // A jaw's teeth took new poses: their followers (markers, items, pins,
    // crown axes) take them and the window shows them.
    virtual void RefreshArchDisplay(JawAssembly* jaw) = 0;
    // The same for one tooth; as the selected tooth its glyph and read-out
    // show the new pose too.
    virtual void RefreshToothDisplay(ToothActor* tooth, bool asSelected) = 0;
    // Extractions the model committed: each change is (tooth number, state),
    // 1 extracted, otherwise restored. The window brings them to every
    // display, the case's parts included.
    virtual void UpdateToothExtraction(int jaw, const int (*changes)[2], int count) = 0;
    // The case's parts have followed moved teeth (ascending tooth numbers):
    // the read-outs show the move.
    virtual void ShowToothMove(const int* teeth, int count) = 0;
    // The plan step the window shows.
    virtual void SetCurrentStep(int step) = 0;
    virtual void EnableCameraInteraction(bool on) = 0;
    // The assembly the window picks teeth from takes a new tooth (a planted one).
    virtual void AddToTeethAssembly(vtkProp3D* tooth) { (void)tooth; }
    // The arch copy the selected-tooth inset shows (null without one).
    virtual DentalArchAssembly* GetInsetArch() { return nullptr; }
};
