// The twelve move commands, MoveTarget with its targets, and the refreshes
// that follow moved teeth.
#include "app/CDisplayPanel.h"

#include "app/PanelOverlayTools.h"
#include "app/ToothMoveReadout.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/AndrewsPlane.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/JawBone.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "model/ToothRoot.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/OverlayRenderer.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

namespace {

Vector3d FrameAxis(ToothLocalFrame* frame, int axis) {
    switch (axis) {
    case 0: return frame->GetXAxis();
    case 1: return frame->GetYAxis();
    default: return frame->GetZAxis();
    }
}

Vector3d Normalised(Vector3d v) {
    v.Normalize();
    return v;
}

bool IsZero(const Vector3d& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

// Applies after t a turn about the axis v through c, or a shift along v.
void TurnOrShift(vtkTransform* t, unsigned char kind, const Vector3d& v, const Vector3d& c, double amount) {
    vtkNew<vtkTransform> step;
    step->PostMultiply();
    if (kind == CDisplayPanel::kRotate) {
        step->Translate(-c.x, -c.y, -c.z);
        step->RotateWXYZ(amount, v.x, v.y, v.z);
        step->Translate(c.x, c.y, c.z);
    } else {
        step->Translate(amount * v.x, amount * v.y, amount * v.z);
    }
    vtkNew<vtkMatrix4x4> result;
    vtkMatrix4x4::Multiply4x4(step->GetMatrix(), t->GetMatrix(), result);
    t->SetMatrix(result);
    t->Update();
}

bool IsCentralIncisor(int n) { return n == 8 || n == 9 || n == 24 || n == 25; }

// Targets that draw by themselves; their command does not draw again.
bool DrawsItself(int target) { return target == 0 || target == 13 || target == 6 || target == 7 || target == 12; }

// Targets that move teeth: the selected tooth, an arch, the flagged teeth.
bool MovesTeeth(int target) {
    return target == 0 || target == 13 || target == 6 || target == 7 || target == 8 || target == 12;
}

}  // namespace

// ---- commands ------------------------------------------------------------------------

#define MALVORA_MOVE_COMMAND(Name, Kind, Axis, Amount)   \
    void CDisplayPanel::Name(int target, int) {          \
        MoveTarget(Kind, target, Axis, Amount);          \
        if (!DrawsItself(target)) Render();              \
    }

MALVORA_MOVE_COMMAND(TranslatePlusX, kTranslate, 0, translationStep)
MALVORA_MOVE_COMMAND(TranslateMinusX, kTranslate, 0, -translationStep)
MALVORA_MOVE_COMMAND(TranslatePlusY, kTranslate, 1, translationStep)
MALVORA_MOVE_COMMAND(TranslateMinusY, kTranslate, 1, -translationStep)
MALVORA_MOVE_COMMAND(TranslatePlusZ, kTranslate, 2, translationStep)
MALVORA_MOVE_COMMAND(TranslateMinusZ, kTranslate, 2, -translationStep)
MALVORA_MOVE_COMMAND(RotatePlusX, kRotate, 0, rotationStep)
MALVORA_MOVE_COMMAND(RotateMinusX, kRotate, 0, -rotationStep)
MALVORA_MOVE_COMMAND(RotatePlusY, kRotate, 1, rotationStep)
MALVORA_MOVE_COMMAND(RotateMinusY, kRotate, 1, -rotationStep)
MALVORA_MOVE_COMMAND(RotatePlusZ, kRotate, 2, rotationStep)
MALVORA_MOVE_COMMAND(RotateMinusZ, kRotate, 2, -rotationStep)

#undef MALVORA_MOVE_COMMAND

// ---- MoveTarget ----------------------------------------------------------------------

void CDisplayPanel::MoveTarget(unsigned char kind, int target, int axis, double amount) {
    // One draw shows the whole move, the distance included.
    if (MoveTargetUndrawn(kind, target, axis, amount) && DrawsItself(target)) Render();
}

void CDisplayPanel::TranslateSelectedUndrawn(int axis, bool positive) {
    MoveTargetUndrawn(kTranslate, 0, axis, positive ? translationStep : -translationStep);
}

bool CDisplayPanel::MoveTargetUndrawn(unsigned char kind, int target, int axis, double amount) {
    if (axis < 0 || axis > 2) return false;
    switch (target) {
    case 0:
    case 13: MoveSelectedTooth(kind, axis, amount); break;
    case 3: MoveSelectedToothFrame(kind, axis, amount); break;
    case 4:
        if (!MoveOcclusalPlane(kind, axis, amount)) return false;
        break;
    case 5:
        if (planningCase->GetStateMatch() && planningCase->GetStateMatch()->IsActive()) {
            if (kind == kRotate)
                planningCase->GetStateMatch()->RotateJaw(axis, amount);
            else
                planningCase->GetStateMatch()->TranslateJaw(axis, amount);
        }
        break;
    case 6:
    case 7: MoveArchAboutHinge(kind, target, axis, amount); break;
    case 8:
        if (IPanelMultiToothMove* buttons = MultiToothButtons()) buttons->MoveFlaggedTeeth(axis, amount);
        break;
    case 9:
    case 10: MoveJawBonePlacement(kind, target - 9, axis, amount); return false;
    case 11: MoveRoot(kind, axis, amount); return false;
    case 12: MoveUpperArchInPlane(kind, axis, amount); break;
    default: break;
    }
    if (MovesTeeth(target) && (selectedTooth || (target != 0 && target != 13))) planningCase->MarkTeethMoved();
    if (distanceTool.IsActive()) {
        distanceTool.UpdateWorldPoints();
        distanceTool.ShowDistance();
    }
    return true;
}

void CDisplayPanel::MoveSelectedTooth(unsigned char kind, int axis, double amount) {
    ToothActor* tooth = selectedTooth;
    if (!tooth || !Arch()) return;
    JawAssembly* jaw = tooth->GetJawAssembly();
    ToothLocalFrame* collisionFrame = tooth->GetFrame(0);
    const Vector3d a = FrameAxis(tooth->GetFrame(2), axis);
    const Vector3d local = Normalised(collisionFrame->WorldToLocalVector(a));
    const Vector3d scene = Normalised(jaw ? jaw->TransformVector(a) : a);
    const Vector3f centre = tooth->GetRotateCenterWorld();
    const Vector3d c(centre.x, centre.y, centre.z);
    const Vector3d c0 = collisionFrame->WorldToLocalPoint(c);

    MotionTransform* motion = tooth->GetMotionTransform();
    if (kind == kRotate)
        motion->RotateWXYZAbout(static_cast<float>(amount), Vector3f(float(local.x), float(local.y), float(local.z)),
                                Vector3f(float(c0.x), float(c0.y), float(c0.z)), axis);
    else
        motion->Translate(amount * local.x, amount * local.y, amount * local.z, axis, amount);

    Arch()->RefreshCollisions(false);
    RefreshToothDisplay(tooth, true);
    // The actor takes the same step instead of being re-derived from its transforms.
    if (kind == kRotate)
        RotatePropAbout(tooth, amount, scene.x, scene.y, scene.z, jaw ? jaw->TransformPoint(c) : c);
    else
        AddPropPosition(tooth, float(amount * scene.x), float(amount * scene.y), float(amount * scene.z));
    tooth->UpdateCrownGeometry(activeFrameIndex, planningCase->GetPointMarkers());

    const int n = tooth->GetToothNumber();
    tooth->SetMoved(true);
    UpdateAfterToothMove(n < 17 ? 0 : 1, &n, 1, true);
}

void CDisplayPanel::MoveSelectedToothFrame(unsigned char kind, int axis, double amount) {
    ToothActor* tooth = selectedTooth;
    if (!tooth) return;
    JawAssembly* jaw = tooth->GetJawAssembly();
    ToothLocalFrame* frame = tooth->GetFrame(activeFrameIndex);
    const Vector3d v = Normalised(jaw ? jaw->TransformVector(FrameAxis(frame, axis)) : FrameAxis(frame, axis));
    if (kind == kRotate) {
        if (axis == 0) frame->RotateAboutX(amount);
        if (axis == 1) frame->RotateAboutY(amount);
        if (axis == 2) frame->RotateAboutZ(amount);
        const Vector3d origin = jaw ? jaw->TransformPoint(frame->HomePoint) : frame->HomePoint;
        RotatePropAbout(axesGlyph, amount, v.x, v.y, v.z, origin);
    } else {
        double d[3] = {0, 0, 0};
        d[axis] = amount;
        frame->TranslateAlongAxes(d[0], d[1], d[2]);
        AddPropPosition(axesGlyph, float(amount * v.x), float(amount * v.y), float(amount * v.z));
        if (activeFrameIndex == 2) tooth->ResetRotateCenter();
    }
    if (activeFrameIndex == 1 && planningCase->GetDataVersion() <= 3.0f && planningCase->GetAttachmentCollection()) planningCase->GetAttachmentCollection()->RefitToothHolder(tooth);
    tooth->UpdateCrownGeometry(activeFrameIndex, planningCase->GetPointMarkers());
    if (activeFrameIndex == 1 && planningCase->GetGingivaSurface()) {
        planningCase->GetGingivaSurface()->CutTooth(tooth, planningCase->GetCaseFolder());
        planningCase->GetGingivaSurface()->ShowToothGumPoints(tooth);
    }
}

bool CDisplayPanel::MoveOcclusalPlane(unsigned char kind, int axis, double amount) {
    if (!Arch()) return true;
    const bool upperHidden = Arch()->IsUpperJawHidden(), lowerHidden = Arch()->IsLowerJawHidden();
    if (upperHidden && lowerHidden) return false;
    if (!upperHidden && !lowerHidden) return true;
    if (!planningCase->GetOcclusalPlane()) return true;
    const int jaw = upperHidden ? 1 : 0;
    if (kind == kTranslate && axis < 2)
        planningCase->GetOcclusalPlane()->Translate(jaw, axis, static_cast<float>(amount));
    else if (kind == kRotate && axis == 2)
        planningCase->GetOcclusalPlane()->Rotate(jaw, static_cast<float>(amount));
    ToothLocalFrame* frame = jaw == 0 ? planningCase->GetOcclusalPlane()->GetUpperFrame() : planningCase->GetOcclusalPlane()->GetLowerFrame();
    if (frame) frame->UpdateAxesFromMatrix();
    return true;
}

void CDisplayPanel::MoveArchAboutHinge(unsigned char kind, int target, int axis, double amount) {
    JawAssembly* jaw = !Arch() ? nullptr : target == 6 ? Arch()->UpperJaw : Arch()->LowerJaw;
    if (!jaw) return;
    JawBone* bones = JawBones();
    const Vector3d a = bones ? bones->GetAxisDirection() : Vector3d(0, 0, 0);
    ToothLocalFrame* plane = planningCase->GetOcclusalPlane() ? planningCase->GetOcclusalPlane()->GetUpperFrame() : nullptr;
    const Vector3d n = plane ? plane->GetZAxis() : Vector3d(0, 0, 0);
    Vector3d v = axis == 0 ? a : axis == 1 ? Vector3d::Cross(a, n) : n.Scale(-1.0);
    v = Normalised(v);
    if (kind == kRotate) {
        // A hinge that was never loaded turns nothing.
        if (IsZero(a)) return;
        if (axis == 2 || (target == 6 && axis == 0)) v = v.Scale(-1.0);
        TurnOrShift(jaw->GetMotion(), kind, v, bones->GetAxisCenter(), amount);
    } else {
        TurnOrShift(jaw->GetMotion(), kind, v, Vector3d(0, 0, 0), amount);
    }
    jaw->SyncTeeth();
    Arch()->RefreshCollisions(false);
    if (ToothPinSet* pins = planningCase->GetToothDataFile() ? planningCase->GetToothDataFile()->GetPinSet() : nullptr) pins->UpdateJawPins(jaw);
    if (planningCase->GetPointMarkers()) planningCase->GetPointMarkers()->UpdateJaw(jaw);
    RefreshArchDisplay(jaw);
    const std::vector<int> teeth = PresentTeeth(target == 6 ? 0 : 1);
    UpdateAfterToothMove(target == 6 ? 0 : 1, teeth.data(), static_cast<int>(teeth.size()), true);
}

void CDisplayPanel::MoveJawBonePlacement(unsigned char kind, int jawIndex, int axis, double amount) {
    JawAssembly* jaw = !Arch() ? nullptr : jawIndex == 0 ? Arch()->UpperJaw : Arch()->LowerJaw;
    if (!jaw || !planningCase->GetOcclusalPlane()) return;
    ToothLocalFrame* f = jawIndex == 0 ? planningCase->GetOcclusalPlane()->GetUpperFrame() : planningCase->GetOcclusalPlane()->GetLowerFrame();
    if (!f) return;
    const Vector3d v = Normalised(axis == 0 ? f->GetXAxis() : axis == 1 ? f->GetYAxis() : jaw->GetFrame()->GetZAxis());
    const Vector3f c = jaw->GetReferencePoint();
    TurnOrShift(Arch()->GetJawBoneTransform(jawIndex), kind, v, Vector3d(c.x, c.y, c.z), amount);
}

void CDisplayPanel::MoveRoot(unsigned char kind, int axis, double amount) {
    ToothActor* tooth = selectedTooth;
    if (!tooth || !Arch()) return;
    const int n = tooth->GetToothNumber();
    ToothRoot* root = Arch()->GetRootAssembly()->GetRoot(n);
    vtkPolyData* mesh = root ? root->GetMesh() : nullptr;
    if (!mesh) return;
    JawAssembly* jaw = tooth->GetJawAssembly();
    const Vector3d a = FrameAxis(tooth->GetFrame(0), axis);
    const Vector3d v = Normalised(jaw ? jaw->TransformVector(a) : a);
    double meshCentre[3], c[3];
    mesh->GetCenter(meshCentre);
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    world->TransformPoint(meshCentre, c);
    auto* r = vtkTransform::SafeDownCast(root->GetUserTransform());
    if (!r) {
        vtkNew<vtkTransform> fresh;
        root->SetUserTransform(fresh);
        r = fresh;
    }
    TurnOrShift(r, kind, v, Vector3d(c[0], c[1], c[2]), amount);
    root->Modified();
}

void CDisplayPanel::MoveUpperArchInPlane(unsigned char kind, int axis, double amount) {
    JawAssembly* jaw = Arch() ? Arch()->UpperJaw : nullptr;
    if (!jaw) return;
    ToothLocalFrame* f = planningCase->GetOcclusalPlane() ? planningCase->GetOcclusalPlane()->GetUpperFrame() : nullptr;
    Vector3d v = jaw->GetFrame()->GetZAxis();
    if (axis == 0) v = f ? f->GetXAxis() : Vector3d(0, 0, 0);
    if (axis == 1) v = f ? f->GetYAxis().Scale(-1.0) : Vector3d(0, 0, 0);
    v = Normalised(v);
    if (kind == kRotate && IsZero(v)) return;
    const Vector3f c = jaw->GetReferencePoint();
    TurnOrShift(jaw->GetMotion(), kind, v, Vector3d(c.x, c.y, c.z), amount);
    jaw->SyncTeeth();
    Arch()->RefreshCollisions(false);
    if (planningCase->GetPointMarkers()) planningCase->GetPointMarkers()->UpdateJaw(jaw);
    RefreshArchDisplay(jaw);
    if (planningCase->GetGingivaSurface() && planningCase->GetGumLineInfo() && planningCase->GetGumLineInfo()->IsLoaded() && !Arch()->IsUpperJawHidden()) {
        std::vector<int> slots = UnextractedTeeth(0);
        planningCase->GetGingivaSurface()->MarkTeethChanged(0, slots.data(), static_cast<int>(slots.size()));
        Arch()->CommitMovedTeeth(0);
    }
}

std::vector<int> CDisplayPanel::UnextractedTeeth(int jaw) const {
    std::vector<int> slots;
    if (!Arch()) return slots;
    const int first = jaw == 0 ? 0 : 17, last = jaw == 0 ? 16 : DentalArchAssembly::kSlotCount - 1;
    for (int slot = first; slot <= last; ++slot)
        if (ToothActor* t = Arch()->GetTooth(slot); t && !t->IsExtracted()) slots.push_back(slot);
    return slots;
}

std::vector<int> CDisplayPanel::PresentTeeth(int jaw) const {
    std::vector<int> teeth;
    if (!Arch()) return teeth;
    const int first = jaw == 0 ? 0 : 17, last = jaw == 0 ? 16 : DentalArchAssembly::kSlotCount - 1;
    for (int slot = first; slot <= last; ++slot)
        if (ToothActor* t = Arch()->GetTooth(slot)) teeth.push_back(t->GetToothNumber());
    return teeth;
}

// ---- refreshes -------------------------------------------------------------------------

void CDisplayPanel::RefreshToothDisplay(ToothActor* tooth, bool asSelected) {
    if (!tooth) return;
    if (asSelected && multiSelectModeOn == 0) {
        PlaceAxesGlyph(tooth, true);
        ShowAxesGlyph(true);
        ShowReadoutFor(tooth);
    }
    if (planningCase->GetPointMarkers() && planningCase->GetPointMarkers()->GetShowPoints()) planningCase->GetPointMarkers()->UpdateTooth(tooth);
    const int n = tooth->GetToothNumber();
    if (IToothButtonCollection* items = ToothItemCollection()) items->FollowTooth(n);
    if (ToothPinSet* pins = planningCase->GetToothDataFile() ? planningCase->GetToothDataFile()->GetPinSet() : nullptr) pins->UpdateToothPins(tooth);
    if (planningCase->CrownAxes() && planningCase->CrownAxes()->IsLoaded())
        for (int end = 0; end < 2; ++end) {
            const int index = planningCase->CrownAxes()->GetPointIndex(n, end == 1);
            if (index >= 0) planningCase->CrownAxes()->SetAxisFromMeshPoint(n, tooth, end, index);
        }
}

void CDisplayPanel::RefreshArchDisplay(JawAssembly* jaw) {
    if (!jaw || !Arch()) return;
    const bool upper = jaw->GetName() == "Upper Arch";
    const int first = upper ? 0 : 17, last = upper ? 16 : 32;
    for (int slot = first; slot <= last; ++slot) {
        ToothActor* tooth = Arch()->GetTooth(slot);
        if (tooth && tooth != selectedTooth) RefreshToothDisplay(tooth, false);
    }
    if (selectedTooth) RefreshToothDisplay(selectedTooth, true);
}

void CDisplayPanel::UpdateAfterToothMove(int jaw, const int* teeth, int count, bool withCrownAxes) {
    planningCase->UpdateAfterToothMove(jaw, teeth, count, withCrownAxes);
}

void CDisplayPanel::ShowToothMove(const int* teeth, int count) {
    MoveInfoAssembly* readout = Overlay() ? Overlay()->GetMoveInfo() : nullptr;
    DentalArchAssembly* arch = Arch();
    if (!readout || !arch) return;
    for (int i = 0; i < count; ++i) {
        if (IsCentralIncisor(teeth[i])) readout->SetOverjetOverbite(arch->GetOverjet(), arch->GetOverbite());
        if (multiSelectModeOn == 0 && selectedTooth) {
            readoutTooth = std::make_unique<ToothMoveReadout>(selectedTooth);
            readout->ShowToothMove(readoutTooth.get());
        }
    }
}
