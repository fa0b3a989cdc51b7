// The inset of a panel (layer above the scene, below the tools): the tooth
// being moved, alone and small near the lower right corner, seen from the
// main view's direction, with the arrows of its move frame; a click on an
// arrow moves the tooth one step along that axis. In frame mode (3) a ball
// at the tooth's rotation centre stands in for the tooth.
//
// Not interactive: the panel hit-tests the arrows itself (OnClick), so the
// style's look-up of the renderer under the pointer finds the scene.
#pragma once

#include "scene/ToothRenderer.h"

#include <vtkSmartPointer.h>

#include <memory>

class AxesGlyphAssembly;
class ISceneArch;
class ISceneTooth;
class IToothMoveCommands;
class SingleToothViewInfo;
class SphereMarker;
class ViewCamera;
class vtkCellPicker;
class vtkProp3D;

class SelectedToothRenderer : public ToothRenderer {
public:
    static SelectedToothRenderer* New();
    vtkTypeMacro(SelectedToothRenderer, ToothRenderer);

    // The glyph, the own camera and the ball. Once, after the pipeline exists.
    void Init();
    // Holds one reference to the arch's prop; the arch stays hidden.
    void SetArch(ISceneArch* arch);
    void ClearArch();
    ISceneArch* GetArch() const { return Arch; }
    // Null: nothing shown. Otherwise the record's tooth (or its centre, in
    // frame mode) at the target display point, seen as the reference camera sees.
    void SetMoveTarget(SingleToothViewInfo* record, ViewCamera* reference);
    void ClearMoveTarget() { MoveRecord = nullptr; }
    void SetVisible(bool visible);
    void Refresh(ViewCamera* reference);
    void OnResize(int width, int height);
    vtkProp* PickArrow(int x, int y);
    void OnClick(int x, int y);
    // axis 0 x, 1 y, 2 z; other values only re-align.
    void RotateSelected(int axis, bool positive);

    void SetPanel(IToothMoveCommands* panel) { Panel = panel; }
    ISceneTooth* GetTooth() const { return Tooth; }
    int GetMoveMode() const { return MoveMode; }
    AxesGlyphAssembly* GetAxesGlyph() const;
    ViewCamera* GetOwnCamera() const;
    SphereMarker* GetSphereMarker() const { return Sphere.get(); }
    void GetTargetDisplayPoint(int& x, int& y) const {
        x = TargetX;
        y = TargetY;
    }
    bool IsVisible() const { return Visible; }

protected:
    SelectedToothRenderer();
    ~SelectedToothRenderer() override;

private:
    SelectedToothRenderer(const SelectedToothRenderer&) = delete;
    void operator=(const SelectedToothRenderer&) = delete;

    ISceneArch* Arch = nullptr;         // alive while ArchProp holds it
    vtkSmartPointer<vtkProp3D> ArchProp;  // the arch model itself
    ISceneTooth* Tooth = nullptr;       // of the arch, or a planted one
    bool ToothPlanted = false;
    int MoveMode = -1;
    vtkSmartPointer<AxesGlyphAssembly> Glyph;
    vtkSmartPointer<vtkCellPicker> ArrowPicker;  // made once with the glyph
    vtkSmartPointer<ViewCamera> OwnCamera;
    int TargetX = 0, TargetY = 0;
    bool Visible = false;
    std::unique_ptr<SphereMarker> Sphere;
    SingleToothViewInfo* MoveRecord = nullptr;  // not owned
    IToothMoveCommands* Panel = nullptr;         // not owned
};
