// Turn handles for the selected tooth near the right edge of the working
// panel's view: turn one way, turn the other way, select the next axis; only
// the three buttons of the selected axis are shown.
#pragma once

#include "scene/ImageButton.h"
#include "scene/PathKeepingAssembly.h"

#include <vtkNew.h>

class ToothRenderer;
class vtkActor;
class vtkAssembly;
class vtkRenderer;

class RotateHandleOverlay {
public:
    RotateHandleOverlay();
    virtual ~RotateHandleOverlay();
    RotateHandleOverlay(const RotateHandleOverlay&) = delete;
    RotateHandleOverlay& operator=(const RotateHandleOverlay&) = delete;

    void SetRenderer(ToothRenderer* renderer) { Renderer = renderer; }
    void LoadImages();
    void AddToRenderer(vtkRenderer* renderer);
    void SetPosition(float x, float y, float z);
    void SetVisible(bool visible);
    unsigned char IsVisible() const { return Visible; }
    void SelectNextAxis();
    int GetSelectedAxis() const { return SelectedAxis; }
    void GetRect(int rect[4]);
    int GetButtonCount() const { return 9; }
    // Turn-right X, Y, Z, turn-left X, Y, Z, select X, Y, Z.
    ImageButton* GetButtons() { return Buttons; }
    void OnPress(int, int) {}
    // -1 from the start: nothing changes it.
    int GetHeldDirection() const { return HeldDirection; }
    void BuildArrows();
    vtkAssembly* GetArrowAssembly() const { return Arrows; }

private:
    void ShowAxis(int axis);

    ImageButton Buttons[9];
    ToothRenderer* Renderer = nullptr;
    int SelectedAxis = 0;
    int HeldDirection = -1;
    unsigned char Visible = 0;
    vtkActor* ArrowActors[3] = {};  // kept alive by the assembly
    vtkNew<PathKeepingAssembly> Arrows;
};
