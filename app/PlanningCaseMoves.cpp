// The case's moves of teeth, arches, roots and jaw-bone placements, and the
// one update that follows every move of teeth.
#include "app/PlanningCase.h"

#include "app/ICaseView.h"
#include "app/IPanelCaseParts.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/JawAssembly.h"
#include "model/JawBone.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "model/ToothPointMarkers.h"
#include "model/ToothRoot.h"
#include "scene/PropMotion.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <vector>

namespace {

// Exact test without tolerance: it finds the zero vector that stands for a missing hinge or plane,
// not a merely short one.
bool IsZero(const Vector3d& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

bool ValidAxis(int axis) { return axis >= 0 && axis <= 2; }

// Applies after t a turn about the axis v through c, or a shift along v.
void TurnOrShift(vtkTransform* t, unsigned char kind, const Vector3d& v, const Vector3d& c, double amount) {
    vtkNew<vtkTransform> step;
    // With PostMultiply the calls below take effect in the order written: centre to the origin,
    // turn, and back. For c = (10,0,0) and 90 degrees about z, the point (11,0,0) goes to (1,0,0),
    // then (0,1,0), then (10,1,0).
    step->PostMultiply();
    if (kind == PlanningCase::kRotate) {
        step->Translate(-c.x, -c.y, -c.z);
        step->RotateWXYZ(amount, v.x, v.y, v.z);
        step->Translate(c.x, c.y, c.z);
    } else {
        // The shift equals amount in length only if v is a unit vector, so callers normalize it
        // first.
        step->Translate(amount * v.x, amount * v.y, amount * v.z);
    }
    vtkNew<vtkMatrix4x4> result;
    // Step on the left makes it act after what t already holds. SetMatrix then replaces the
    // content of t, so repeated moves don't pile up a chain of steps.
    vtkMatrix4x4::Multiply4x4(step->GetMatrix(), t->GetMatrix(), result);
    t->SetMatrix(result);
    t->Update();
}

}  // namespace

// Moves one tooth along or about an axis of its frame 2. The same step is expressed twice: in
// frame 0 for the motion that is recorded, and in the scene for the actor that is drawn. Both must
// get the same kind and amount or the picture and the plan drift apart.
void PlanningCase::MoveTooth(ToothActor* tooth, unsigned char kind, int axis, double amount, int shownFrame) {
    if (!tooth || !dentalArch || !ValidAxis(axis)) return;
    JawAssembly* jaw = tooth->GetJawAssembly();
    ToothLocalFrame* collisionFrame = tooth->GetFrame(0);
    const Vector3d a = tooth->GetFrame(2)->GetAxis(axis);
    const Vector3d local = collisionFrame->WorldToLocalVector(a).Normalized();
    // Axis and centre do not yet include the jaw's own motion; the jaw's transform adds it for the
    // actor. A tooth without a jaw uses them as they are.
    const Vector3d scene = (jaw ? jaw->TransformVector(a) : a).Normalized();
    const Vector3f centre = tooth->GetRotateCenterWorld();
    const Vector3d c(centre.x, centre.y, centre.z);
    const Vector3d c0 = collisionFrame->WorldToLocalPoint(c);

    // The motion records the step; the actor takes the same step instead of
    // being re-derived from its transforms.
    MotionTransform* motion = tooth->GetMotionTransform();
    if (kind == kRotate) {
        motion->RotateWXYZAbout(static_cast<float>(amount), Vector3f(float(local.x), float(local.y), float(local.z)),
                                Vector3f(float(c0.x), float(c0.y), float(c0.z)), axis);
        RotatePropAbout(tooth, amount, scene.x, scene.y, scene.z, jaw ? jaw->TransformPoint(c) : c);
    } else {
        motion->Translate(amount * local.x, amount * local.y, amount * local.z, axis, amount);
        AddPropPosition(tooth, float(amount * scene.x), float(amount * scene.y), float(amount * scene.z));
    }
    // Follows the move because the crown geometry depends on the new pose; only then are
    // collisions and attached parts refreshed.
    tooth->UpdateCrownGeometry(shownFrame, GetPointMarkers());
    tooth->SetMoved(true);
    // Numbers up to 16 belong to the upper jaw, index 0; from 17 on to the lower, index 1.
    FollowMovedTeeth(tooth->GetToothNumber() < 17 ? 0 : 1, tooth);
}

// Builds its three axes from the hinge direction a and the normal n of the occlusal plane. With a
// = (1,0,0) and n = (0,0,1), axis 0 is a, axis 1 is their cross product (0,-1,0), and axis 2 is
// (0,0,-1).
void PlanningCase::MoveArchAboutHinge(int jawIndex, unsigned char kind, int axis, double amount, const JawBone* hinge) {
    JawAssembly* jaw = !dentalArch ? nullptr : jawIndex == 0 ? dentalArch->UpperJaw : dentalArch->LowerJaw;
    if (!jaw || !ValidAxis(axis)) return;
    // A null hinge becomes the zero vector, which ends a turn before the hinge's centre is asked
    // for. A shift needs no centre.
    const Vector3d a = hinge ? hinge->GetAxisDirection() : Vector3d(0, 0, 0);
    ToothLocalFrame* plane = occlusalPlane ? occlusalPlane->GetUpperFrame() : nullptr;
    const Vector3d n = plane ? plane->GetZAxis() : Vector3d(0, 0, 0);
    Vector3d v = axis == 0 ? a : axis == 1 ? Vector3d::Cross(a, n) : n.Scale(-1.0);
    v.Normalize();
    if (kind == kRotate) {
        // A hinge that was never loaded turns nothing.
        if (IsZero(a)) return;
        // Turns use other signs than shifts: axis 2 is reversed for both jaws, axis 0 for the
        // upper alone. A positive amount thus turns about n but shifts against it.
        if (axis == 2 || (jawIndex == 0 && axis == 0)) v = v.Scale(-1.0);
        TurnOrShift(jaw->GetMotion(), kind, v, hinge->GetAxisCenter(), amount);
    } else {
        TurnOrShift(jaw->GetMotion(), kind, v, Vector3d(0, 0, 0), amount);
    }
    // The teeth take over the jaw's new motion first, since the update after it works on their
    // poses.
    jaw->SyncTeeth();
    FollowMovedTeeth(jawIndex, nullptr);
}

// Axes 0 and 1 come from the occlusal plane, with y reversed, while axis 2 is the z axis of the
// jaw's own frame and works without a plane.
void PlanningCase::MoveUpperArchInPlane(unsigned char kind, int axis, double amount) {
    JawAssembly* jaw = dentalArch ? dentalArch->UpperJaw : nullptr;
    if (!jaw || !ValidAxis(axis)) return;
    ToothLocalFrame* f = occlusalPlane ? occlusalPlane->GetUpperFrame() : nullptr;
    Vector3d v = jaw->GetFrame()->GetZAxis();
    if (axis == 0) v = f ? f->GetXAxis() : Vector3d(0, 0, 0);
    if (axis == 1) v = f ? f->GetYAxis().Scale(-1.0) : Vector3d(0, 0, 0);
    v.Normalize();
    // With no occlusal plane, axes 0 and 1 have no direction to turn about.
    if (kind == kRotate && IsZero(v)) return;
    const Vector3f c = jaw->GetReferencePoint();
    TurnOrShift(jaw->GetMotion(), kind, v, Vector3d(c.x, c.y, c.z), amount);
    jaw->SyncTeeth();
    FollowMovedTeeth(0, nullptr);
}

// Moves the root alone through its user transform, about the centre of its mesh. The tooth keeps
// its pose, so FollowMovedTeeth is not called.
void PlanningCase::MoveRoot(ToothActor* tooth, unsigned char kind, int axis, double amount) {
    if (!tooth || !dentalArch || !ValidAxis(axis)) return;
    ToothRoot* root = dentalArch->GetRootAssembly()->GetRoot(tooth->GetToothNumber());
    vtkPolyData* mesh = root ? root->GetMesh() : nullptr;
    if (!mesh) return;
    JawAssembly* jaw = tooth->GetJawAssembly();
    const Vector3d a = tooth->GetFrame(0)->GetAxis(axis);
    const Vector3d v = (jaw ? jaw->TransformVector(a) : a).Normalized();
    double meshCentre[3], c[3];
    mesh->GetCenter(meshCentre);
    vtkNew<vtkTransform> world;
    // The mesh centre is in the root's own coordinates and has to be carried into the scene, where
    // the axis v already is.
    tooth->GetWorldTransform(world, false);
    world->TransformPoint(meshCentre, c);
    // Null both when the root has no user transform and when it has one of another class; in
    // either case a new identity is put in place.
    auto* r = vtkTransform::SafeDownCast(root->GetUserTransform());
    if (!r) {
        vtkNew<vtkTransform> fresh;
        root->SetUserTransform(fresh);
        // The root keeps its own reference to the transform, so r stays valid after fresh goes out
        // of scope.
        r = fresh;
    }
    TurnOrShift(r, kind, v, Vector3d(c[0], c[1], c[2]), amount);
    root->Modified();
}

// Changes the stored placement of the jaw bone and nothing else: no tooth moves, so there is no
// sync and no follow-up. Axes 0 and 1 come from the plane's frame for that jaw, axis 2 from the
// jaw.
void PlanningCase::MoveJawBonePlacement(int jawIndex, unsigned char kind, int axis, double amount) {
    JawAssembly* jaw = !dentalArch ? nullptr : jawIndex == 0 ? dentalArch->UpperJaw : dentalArch->LowerJaw;
    if (!jaw || !occlusalPlane || !ValidAxis(axis)) return;
    ToothLocalFrame* f = jawIndex == 0 ? occlusalPlane->GetUpperFrame() : occlusalPlane->GetLowerFrame();
    if (!f) return;
    const Vector3d v = axis < 2 ? f->GetAxis(axis).Normalized() : jaw->GetFrame()->GetZAxis().Normalized();
    const Vector3f c = jaw->GetReferencePoint();
    TurnOrShift(dentalArch->GetJawBoneTransform(jawIndex), kind, v, Vector3d(c.x, c.y, c.z), amount);
}

// Brings the things attached to one tooth after it: shown markers, items, pins and both ends of
// the crown axis. FollowMovedTeeth calls it when there is no view to refresh the tooth.
void PlanningCase::FollowTooth(ToothActor* tooth) {
    if (!tooth) return;
    if (pointMarkers && pointMarkers->GetShowPoints()) pointMarkers->UpdateTooth(tooth);
    const int n = tooth->GetToothNumber();
    if (IToothButtonCollection* items = GetToothItemCollection()) items->FollowTooth(n);
    if (ToothPinSet* pins = toothData ? toothData->GetPinSet() : nullptr) pins->UpdateToothPins(tooth);
    if (crownAxes && crownAxes->IsLoaded())
        for (int end = 0; end < 2; ++end) {
            const int index = crownAxes->GetPointIndex(n, end == 1);
            // A negative index means this end has no mesh point to be set from, so it keeps its
            // position.
            if (index >= 0) crownAxes->SetAxisFromMeshPoint(n, tooth, end, index);
        }
}

// Both jaws are reset and all poses updated before either is followed; otherwise the first
// collision refresh would set one reset arch against one still moved.
void PlanningCase::ResetJawMotions() {
    if (!dentalArch) return;
    for (JawAssembly* jaw : {dentalArch->UpperJaw, dentalArch->LowerJaw}) {
        if (!jaw) continue;
        jaw->GetMotion()->Identity();
        jaw->SyncTeeth();
    }
    dentalArch->UpdateAllPropPoses();
    for (int jaw = 0; jaw < 2; ++jaw)
        if (jaw == 0 ? dentalArch->UpperJaw : dentalArch->LowerJaw) FollowMovedTeeth(jaw, nullptr);
}

// Given a tooth, it follows that one; given null, the whole jaw of jawIndex. The flags in parts
// decide what comes after: case parts, crown axes and the mark for an unkept move.
void PlanningCase::FollowMovedTeeth(int jawIndex, ToothActor* moved, unsigned parts) {
    if (!dentalArch) return;
    // Comes first so that the display refreshed below is drawn from the collisions of the new
    // poses.
    dentalArch->RefreshCollisions(false);
    std::vector<int> teeth;
    if (moved) {
        if (view)
            view->RefreshToothDisplay(moved, (parts & kShowSelected) != 0);
        else
            FollowTooth(moved);
        teeth.push_back(moved->GetToothNumber());
    } else {
        JawAssembly* jaw = jawIndex == 0 ? dentalArch->UpperJaw : dentalArch->LowerJaw;
        if (!jaw) return;
        // A plan step or a bookmark re-places each tooth's pins below rather
        // than making every pin anew: playback stays as cheap as a move.
        if (ToothPinSet* pins = toothData ? toothData->GetPinSet() : nullptr; pins && (parts & kCaseParts))
            pins->UpdateJawPins(jaw);
        if (pointMarkers) pointMarkers->UpdateJaw(jaw);
        // Slots 0 to 16 are the upper jaw, 17 to the last slot the lower.
        const int first = jawIndex == 0 ? 0 : 17, last = jawIndex == 0 ? 16 : DentalArchAssembly::kSlotCount - 1;
        for (int slot = first; slot <= last; ++slot)
            if (ToothActor* tooth = dentalArch->GetTooth(slot)) {
                // With a view the whole arch is refreshed once after the loop, so here the numbers
                // are just collected.
                if (!view) FollowTooth(tooth);
                teeth.push_back(tooth->GetToothNumber());
            }
        if (view) view->RefreshArchDisplay(jaw);
    }
    if (parts & kCaseParts)
        UpdateAfterToothMove(jawIndex, teeth.data(), static_cast<int>(teeth.size()), (parts & kCrownAxes) != 0);
    if (parts & kUnkept) MarkTeethMoved();
}
