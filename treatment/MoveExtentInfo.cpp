/*
 * Places two marker points per tooth, on opposite sides of the crown, and keeps a table of where
 * they stand at each plan step. ComputeStepExtents sets the markers and has to run before
 * RecordStep, which carries the stored markers through the tooth's current world transform into
 * the table. GetExtentPoint reads the table back; an entry that was not recorded reads as the
 * origin.
 */
#include "treatment/MoveExtentInfo.h"

#include "core/ToothLocalFrame.h"
#include "core/vtkPolyDataMethod.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"

#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

vtkStandardNewMacro(MoveExtentInfo);

namespace {

// Central and lateral incisors: their extent points lie on the crown.
bool IsIncisor(int slot) { return (slot >= 7 && slot <= 10) || (slot >= 23 && slot <= 26); }

}  // namespace

// One flat table in the order Entry computes: step 2, slot 5, index 1 lies at (2 * kSlotCount + 5)
// * 2 + 1.
MoveExtentInfo::MoveExtentInfo() : extents(kSteps * kSlotCount * 2, Vector3d(0, 0, 0)) { SetMarkerRadius(0.4f); }

MoveExtentInfo::~MoveExtentInfo() = default;

// Incisors get their points from a line cast through the crown both ways, the other teeth from the
// measured crown width. Slots without a tooth are skipped and keep the points they had.
void MoveExtentInfo::ComputeStepExtents() {
    if (Arch == nullptr) return;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* tooth = Arch->GetTooth(slot);
        if (tooth == nullptr) continue;
        JawAssembly* jaw = tooth->GetJawAssembly();
        ToothLocalFrame* pose = tooth->GetFrame(1);
        Vector3d p0, p1;
        if (IsIncisor(slot)) {
            Vector3d h = tooth->GetHighestPoint();
            Vector3d x = pose->GetXAxis(), z = pose->GetZAxis();
            if (jaw != nullptr) {
                x = jaw->TransformVector(x);
                z = jaw->TransformVector(z);
            }
            if (slot < 17 && Arch->UpperJaw != nullptr && Arch->UpperJaw->GetMatrix() != nullptr) {
                vtkNew<vtkTransform> placement;
                placement->SetMatrix(Arch->UpperJaw->GetMatrix());
                double in[3] = {h.x, h.y, h.z}, out[3];
                placement->TransformPoint(in, out);
                h.SetFromArray(out);
            }
            // Normalised after the jaw's transform, because the step down by z below is 1 mm only
            // for a unit vector.
            x.Normalize();
            z.Normalize();
            // 1 mm below the highest point along the tooth's axis.
            h = h - z;
            const double start[3] = {h.x, h.y, h.z};
            // A ray that misses the crown leaves the point where it started.
            // Two lines on a crown: its triangles are cheaper than its tree.
            float hit0[3] = {float(h.x), float(h.y), float(h.z)};
            float hit1[3] = {hit0[0], hit0[1], hit0[2]};
            const Vector3f along(float(x.x), float(x.y), float(x.z));
            // Both rays leave from the same start: p0 comes from the one along +X and p1 from the
            // one along -X, the same order as +w and -w in the other branch.
            projector->ProjectPointOnSurfaceMesh(start, along, hit0, tooth, false);
            projector->ProjectPointOnSurfaceMesh(start, Vector3f(-along.x, -along.y, -along.z), hit1, tooth, false);
            p0.Set(hit0[0], hit0[1], hit0[2]);
            p1.Set(hit1[0], hit1[1], hit1[2]);
        } else {
            // Half the crown's width along the pose frame's X axis, as last measured.
            const double w = tooth->GetWidthX() / 2.0;
            // A width of 8 gives w = 4, so the points are (4, 0, 1.5) and (-4, 0, 1.5) in the pose
            // frame before the jaw's transform is applied.
            p0 = pose->LocalToWorldPoint(Vector3d(w, 0, 1.5));
            p1 = pose->LocalToWorldPoint(Vector3d(-w, 0, 1.5));
            if (jaw != nullptr) {
                p0 = jaw->TransformPoint(p0);
                p1 = jaw->TransformPoint(p1);
            }
        }
        SetPoints0And1(slot, p0, p1);
        UpdateTooth(tooth);
    }
    ShowPoints(false);
}

// Takes the tooth's pose as it is at the call, so the tooth must already be posed for this step. A
// second call for the same step and slot overwrites the first; an absent tooth leaves the entry
// alone.
void MoveExtentInfo::RecordStep(int step, int slot) {
    if (Arch == nullptr || !ValidStep(step) || slot < 0 || slot >= kSlotCount) return;
    ToothActor* tooth = Arch->GetTooth(slot);
    if (tooth == nullptr) return;
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    for (int index = 0; index < 2; ++index) {
        const TaggedPoint3f& p = Points[slot][index];
        const double in[3] = {p.x, p.y, p.z};
        double out[3];
        world->TransformPoint(in, out);
        extents[Entry(step, slot, index)].SetFromArray(out);
    }
}

// An index out of range leaves out untouched, so the caller should give it a value beforehand.
void MoveExtentInfo::GetExtentPoint(Vector3d& out, int step, int slot, int index) const {
    if (!ValidStep(step) || slot < 0 || slot >= kSlotCount || index < 0 || index > 1) return;
    out = extents[Entry(step, slot, index)];
}

void MoveExtentInfo::GetMarkerPoint(Vector3d& out, int slot, int index) {
    // The index is bounded by the markers a slot has, not by the two extent points; out of range,
    // out stays as it was.
    if (slot < 0 || slot >= kSlotCount || index < 0 || index >= kPointsPerSlot) return;
    const TaggedPoint3f& p = Points[slot][index];
    out.Set(p.x, p.y, p.z);
}

void MoveExtentInfo::AddToRenderer(vtkRenderer* renderer) {
    if (renderer != nullptr) renderer->AddActor(this);
}

void MoveExtentInfo::ClearRecordedSteps() {
    // Zeroed in place: the table keeps its full size, which RecordStep and GetExtentPoint rely on
    // when they index it.
    for (Vector3d& v : extents) v.Set(0, 0, 0);
}
