/*
 * Shows the tooth a move record names in a small view of its own and turns clicks on its arrows
 * into move commands on the panel. Init makes the arrows, ball and camera, SetArch supplies the
 * teeth, and SetMoveTarget poses tooth, arrows and camera together from the record. The record is
 * remembered, so Refresh, OnResize and RotateSelected re-align the view by passing it to
 * SetMoveTarget again. MoveMode, taken from the record, picks tooth or ball and goes along with
 * each command to the panel.
 */
#include "scene/SelectedToothRenderer.h"

#include "scene/ArrowActor.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/ISceneArch.h"
#include "scene/ISceneTooth.h"
#include "scene/IToothMoveCommands.h"
#include "scene/SingleToothViewInfo.h"
#include "scene/SphereMarker.h"
#include "scene/ViewCamera.h"

#include <vtkAssemblyNode.h>
#include <vtkAssemblyPath.h>
#include <vtkCellPicker.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkProp3D.h>

#include <cstring>

vtkStandardNewMacro(SelectedToothRenderer);

SelectedToothRenderer::SelectedToothRenderer() { InteractiveOff(); }

SelectedToothRenderer::~SelectedToothRenderer() {
    if (Glyph) RemoveActor(Glyph);
    Sphere.reset();
    if (ArchProp) RemoveActor(ArchProp);
    if (OwnCamera) SetActiveCamera(nullptr);
}

AxesGlyphAssembly* SelectedToothRenderer::GetAxesGlyph() const { return Glyph; }
ViewCamera* SelectedToothRenderer::GetOwnCamera() const { return OwnCamera; }

void SelectedToothRenderer::Init() {
    if (Glyph) return;
    // New hands over a reference, which TakeReference adopts; plain assignment would add a second
    // one and leak the glyph.
    Glyph.TakeReference(AxesGlyphAssembly::New(0.02, 0.02, 0.02, 0.2, 0.4, 32, 32, 18, 18, 18));
    AddActor(Glyph);
    Glyph->VisibilityOff();
    // A ray through the arrows' own triangles, nearest first: a pick by
    // drawing would draw the whole window once more for every click.
    ArrowPicker = vtkSmartPointer<vtkCellPicker>::New();
    ArrowPicker->SetTolerance(0.0);
    // Only the glyph is tested, so a tooth in front of an arrow does not block the click.
    ArrowPicker->PickFromListOn();
    ArrowPicker->AddPickList(Glyph);

    OwnCamera = vtkSmartPointer<ViewCamera>::New();
    OwnCamera->SetRenderer(this);
    OwnCamera->SetZoomPivot(-1, -1);
    OwnCamera->ParallelProjectionOn();
    OwnCamera->Zoom(0.007);
    SetCamera(OwnCamera);
    OwnCamera->SetDefaultDistances();

    Sphere = std::make_unique<SphereMarker>();
    Sphere->Create(5.0f);
    Sphere->SetVisible(false);
    Sphere->AddToRenderer(this);
}

void SelectedToothRenderer::SetArch(ISceneArch* arch) {
    if (!arch || arch == Arch) return;
    if (Arch) ClearArch();
    Arch = arch;
    ArchProp = Arch->GetArchProp();
    ArchProp->VisibilityOff();
    AddActor(ArchProp);
    Arch->PoseTeethHideRoots(false);
}

void SelectedToothRenderer::ClearArch() {
    if (!Arch) return;
    // Done while Arch is still set, since SetMoveTarget hides the old tooth only then.
    SetMoveTarget(nullptr, nullptr);
    if (Sphere) Sphere->SetVisible(false);
    RemoveActor(ArchProp);
    Arch = nullptr;
    // Released after Arch is cleared, as dropping this reference may delete the arch.
    ArchProp = nullptr;
    MoveRecord = nullptr;
    if (Glyph) Glyph->VisibilityOff();
}

void SelectedToothRenderer::SetMoveTarget(SingleToothViewInfo* record, ViewCamera* reference) {
    if (!record) {
        if (Tooth && Arch) Tooth->SetToothVisible(false);
        if (Sphere) Sphere->SetVisible(false);
        Tooth = nullptr;
        return;
    }
    // Kept even when nothing can be shown yet, so that a later Refresh can place the tooth once
    // the arch is there.
    MoveRecord = record;
    // Without a case or before Init there is nothing to show the tooth with.
    if (!Arch || !Glyph) return;
    MoveMode = record->GetKind();
    const int number = record->GetToothNumber();
    Tooth = Arch->GetSlotTooth(number);
    ToothPlanted = false;
    // A planted tooth takes the place of the slot's tooth of the same number; in tooth mode the
    // whole arch prop is then hidden instead of showing one of its teeth.
    if (ISceneTooth* planted = Arch->GetPlantedTooth(number)) {
        Tooth = planted;
        ToothPlanted = true;
        planted->SetToothVisible(false);
    }
    if (!Tooth) return;

    // Applied first, because the centre and the move frame used below have to be those of the
    // updated pose.
    Tooth->ApplyViewRecord(record);
    const Vector3d centre = Tooth->GetCentreInScene();
    vtkProp3D* archProp = Arch->GetArchProp();
    if (MoveMode == 3) {
        archProp->VisibilityOff();
        Tooth->SetToothVisible(false);
        Sphere->SetVisible(true);
        Sphere->SetPosition(Vector3f(float(centre.x), float(centre.y), float(centre.z)));
    } else if (MoveMode == 0) {
        if (!ToothPlanted) {
            archProp->VisibilityOn();
            Arch->ShowOnlyTooth(number);
        } else {
            archProp->VisibilityOff();
        }
        Sphere->SetVisible(false);
    }

    Tooth->PlaceGlyphOnMoveFrame(Glyph);
    Glyph->VisibilityOn();

    OwnCamera->CameraDistance = 60.0f;
    if (!reference) return;
    // The inset looks along the main view's direction, with the tooth's
    // centre at the target display point.
    OwnCamera->SetZoomPivot(-1, -1);
    Vector3f target;
    target.SetFromDoubles(centre.x, centre.y, centre.z);
    OwnCamera->SetViewFrame(target, OwnCamera->GetFrontDirection(), OwnCamera->GetSideDirection2());
    const double* up = reference->GetViewUp();
    OwnCamera->SetViewUp(up[0], up[1], up[2]);
    OwnCamera->SetViewDirection(reference->GetViewDirectionVector());
    // Up has to be squared against the new direction, and the shift to the display point comes
    // last because turning the camera afterwards would carry the centre away from it.
    OwnCamera->OrthogonalizeViewUp();
    OwnCamera->MoveTargetToDisplay(TargetX, TargetY);
}

void SelectedToothRenderer::SetVisible(bool visible) {
    if (Tooth && Arch) Tooth->SetToothVisible(visible);
    if (Glyph) Glyph->SetVisibility(visible);
    if (MoveMode == 3 && Sphere) Sphere->SetVisible(visible);
    Visible = visible;
}

void SelectedToothRenderer::Refresh(ViewCamera* reference) {
    if (Visible && MoveRecord) SetMoveTarget(MoveRecord, reference);
}

void SelectedToothRenderer::OnResize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    // Multiplied before dividing, since 44 / 50 is 0 in integers: a 1000 by 800 window puts the
    // target at 880, 640.
    TargetX = 44 * width / 50;
    TargetY = 40 * height / 50;
    if (Visible && OwnCamera && MoveRecord && MoveMode == 0) SetMoveTarget(MoveRecord, OwnCamera);
}

vtkProp* SelectedToothRenderer::PickArrow(int x, int y) {
    if (!Glyph) return nullptr;
    if (!ArrowPicker->Pick(x, y, 0.0, this)) return nullptr;
    vtkAssemblyPath* path = ArrowPicker->GetPath();
    // The path runs from the assembly down to the part hit, so its last node is the arrow and not
    // the glyph as a whole.
    return path && path->GetLastNode() ? path->GetLastNode()->GetViewProp() : nullptr;
}

void SelectedToothRenderer::OnClick(int x, int y) {
    ArrowActor* arrow = ArrowActor::SafeDownCast(PickArrow(x, y));
    // A miss comes through the cast as null; MoveMode is -1 until a first record has been applied.
    if (!arrow || MoveMode == -1 || !Panel) return;
    const char* name = arrow->GetName();
    IToothMoveCommands& p = *Panel;
    if (!std::strcmp(name, "X+")) p.TranslatePlusX(MoveMode, 1);
    else if (!std::strcmp(name, "X-")) p.TranslateMinusX(MoveMode, 1);
    else if (!std::strcmp(name, "Y+")) p.TranslatePlusY(MoveMode, 1);
    else if (!std::strcmp(name, "Y-")) p.TranslateMinusY(MoveMode, 1);
    else if (!std::strcmp(name, "Z+")) p.TranslatePlusZ(MoveMode, 1);
    else if (!std::strcmp(name, "Z-")) p.TranslateMinusZ(MoveMode, 1);
}

void SelectedToothRenderer::RotateSelected(int axis, bool positive) {
    if (MoveMode == -1 || !Panel) return;
    IToothMoveCommands& p = *Panel;
    switch (axis) {
    case 0: positive ? p.RotatePlusX(MoveMode, 1) : p.RotateMinusX(MoveMode, 1); break;
    case 1: positive ? p.RotatePlusY(MoveMode, 1) : p.RotateMinusY(MoveMode, 1); break;
    case 2: positive ? p.RotatePlusZ(MoveMode, 1) : p.RotateMinusZ(MoveMode, 1); break;
    default: break;
    }
    // The command may have changed the pose, so the inset is placed again from the panel's camera;
    // with the record cleared this hides the tooth instead.
    SetMoveTarget(MoveRecord, p.GetViewCamera());
}
