// What opening a case computes on the arch model besides its files: the order
// of neighbouring teeth, the jaws' display, the midline points the camera and
// the gum centre on, and overjet and overbite.
#include "model/DentalArchAssembly.h"

#include "collision/CollidableMesh.h"
#include "core/ToothLocalFrame.h"
#include "model/IArchCase.h"
#include "model/JawAssembly.h"
#include "model/PlantingTeethCollection.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"

#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <memory>

namespace {

bool Standing(const ToothActor* tooth) { return tooth != nullptr && !tooth->IsExtracted(); }

// The centre of the tooth's mesh bounds carried into the scene.
Vector3d WorldBoundsCentre(ToothActor* tooth) {
    return Vector3d(tooth->GetWorldCenter());
}

// The crown point that lies furthest forward in the lower occlusal-plane
// frame, as scene coordinates.
Vector3d FrontmostPoint(ToothActor* tooth, ToothLocalFrame* lowerFrame) {
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    world->Update();  // once: the points below go straight through its matrix
    // Any real crown point beats this start value. A tooth without points keeps best at zero, so
    // the function then returns the frame's own origin in scene coordinates.
    double bestY = -999999.0;
    Vector3d best(0, 0, 0);
    auto visit = [&](const double p[3]) {
        double w[3];
        world->InternalTransformPoint(p, w);
        const Vector3d q = lowerFrame->WorldToLocalPoint(Vector3d(w[0], w[1], w[2]));
        // The comparison is strict, so of several points equally far forward the first one visited
        // stays.
        if (q[1] > bestY) {
            bestY = q[1];
            best = q;
        }
    };
    // The collision adaptor's points are taken when there is one; the mesh points serve only a
    // tooth without it. Both go through the same world matrix.
    if (const CollidableMesh* c = tooth->GetCollidable()) {
        for (const Vector3d& p : c->GetPointList()) {
            const double xyz[3] = {p[0], p[1], p[2]};
            visit(xyz);
        }
    } else if (vtkPoints* points = tooth->GetMeshPoints()) {
        for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) visit(points->GetPoint(i));
    }
    // best was kept in frame coordinates for the comparison, so it has to be carried back to the
    // scene here.
    return lowerFrame->LocalToWorldPoint(best);
}

}  // namespace

// ---- neighbour order --------------------------------------------------------------

void DentalArchAssembly::BuildNeighbourOrder() {
    // Pass 0: teeth not extracted (entries 0-39, ends [0] [1] [4] [5]);
    // pass 1: all present teeth (entries 40-79, ends [2] [3] [6] [7]).
    for (int pass = 0; pass < 2; ++pass) {
        auto counts = [&](int slot) {
            const ToothActor* tooth = ToothSlots[slot];
            return tooth != nullptr && (pass == 1 || !tooth->IsExtracted());
        };
        // Each pass fills its own half of the table: pass 1 starts at entry 40, so slot 5 is entry
        // 45 there.
        NeighbourEntry* order = NeighbourOrder + pass * kSlotCount;
        const int firstUpper = pass == 0 ? 0 : 2, firstLower = firstUpper + 1;
        const int lastUpper = pass == 0 ? 4 : 6, lastLower = lastUpper + 1;
        // p is the last slot counted and n the running index over both jaws. With teeth in 3, 5
        // and 20, Previous becomes -1, 3 and 5, and Index 0, 1 and 2.
        int p = -1, n = 0;
        for (int i = 0; i < kSlotCount; ++i) {
            if (!counts(i)) continue;
            if (p == -1) JawEnds[firstUpper] = i;
            // True once, at the first counted slot above 16. With teeth in 3, 5 and 20 it stores 5
            // as the last upper and 20 as the first lower. Without upper teeth p is still -1,
            // which marks that end as empty.
            if (p < 17 && i > 16) {
                JawEnds[lastUpper] = p;
                JawEnds[firstLower] = i;
            }
            order[i].Previous = p;
            order[i].Index = n++;
            p = i;
        }
        // Without lower teeth the crossing above never happens, so the last slot counted closes
        // the upper jaw here.
        if (!JawHasTeeth(1)) JawEnds[lastUpper] = p;
        // Next needs a walk from the top down, q being the counted slot just above. For 3, 5 and
        // 20 it gives slot 20 -1, slot 5 20 and slot 3 5, so the chain runs on from one jaw into
        // the other.
        int q = -1;
        for (int i = kSlotCount - 1; i >= 1; --i) {
            if (!counts(i)) continue;
            if (q == -1) JawEnds[lastLower] = i;
            order[i].Next = q;
            q = i;
        }
    }
}

// Reads the table of BuildNeighbourOrder, which must run again after a tooth is added or
// extracted. The first lower tooth has the last upper one as its previous; -1 means no neighbour
// or a slot out of range.
int DentalArchAssembly::GetPreviousTooth(int slot, bool skipExtracted) const {
    if (!ValidSlot(slot)) return -1;
    return NeighbourOrder[skipExtracted ? slot : kSlotCount + slot].Previous;
}

int DentalArchAssembly::GetNextTooth(int slot, bool skipExtracted) const {
    if (!ValidSlot(slot)) return -1;
    return NeighbourOrder[skipExtracted ? slot : kSlotCount + slot].Next;
}

int DentalArchAssembly::GetOrderIndex(int slot, bool skipExtracted) const {
    if (!ValidSlot(slot)) return -1;
    return NeighbourOrder[skipExtracted ? slot : kSlotCount + slot].Index;
}

int DentalArchAssembly::GetFirstTooth(int jaw, bool skipExtracted) const {
    // Any value but 0 means the lower jaw. Counting extracted teeth too, its first tooth is read
    // from JawEnds[3] and, in GetLastTooth, its last from JawEnds[7].
    const int j = jaw == 0 ? 0 : 1;
    return JawEnds[skipExtracted ? j : j + 2];
}

int DentalArchAssembly::GetLastTooth(int jaw, bool skipExtracted) const {
    const int j = jaw == 0 ? 0 : 1;
    return JawEnds[skipExtracted ? j + 4 : j + 6];
}

// ---- jaw display -------------------------------------------------------------------

void DentalArchAssembly::ShowUpperJaw(bool visible) {
    // A jaw without teeth or assembly returns before the hidden flag is touched, so the flag keeps
    // its earlier value.
    if (!JawHasTeeth(0) || !UpperJaw) return;
    UpperJawHidden = !visible;
    UpperJaw->SetDentalArch(this);
    UpperJaw->SetTeethVisible(visible);
    PlantingTeeth->SetJawVisible(0, visible);
}

void DentalArchAssembly::ShowLowerJaw(bool visible) {
    if (!JawHasTeeth(1) || !LowerJaw) return;
    LowerJawHidden = !visible;
    LowerJaw->SetDentalArch(this);
    LowerJaw->SetTeethVisible(visible);
    PlantingTeeth->SetJawVisible(1, visible);
}

// ---- midline -----------------------------------------------------------------------

void DentalArchAssembly::ComputeMidlinePoints() {
    // Mirror pair k: upper teeth 9 - k and 8 + k, lower 25 - k and 24 + k.
    auto pairOf = [this](int jaw, int k, Vector3d& mid) {
        // k = 1 gives the front pairs 8 and 9 or 24 and 25; k = 8 gives the rearmost, 1 and 16 or
        // 17 and 32.
        const int a = jaw == 0 ? 9 - k : 25 - k, b = jaw == 0 ? 8 + k : 24 + k;
        ToothActor* ta = GetTooth(a);
        ToothActor* tb = GetTooth(b);
        if (!ta || !tb) return false;
        const Vector3d ca = WorldBoundsCentre(ta), cb = WorldBoundsCentre(tb);
        mid = Vector3d((ca[0] + cb[0]) / 2, (ca[1] + cb[1]) / 2, (ca[2] + cb[2]) / 2);
        return true;
    };
    int jaw = -1;
    Vector3d mid;
    // Searches from the front backwards, upper jaw first at each k. A lower pair at k = 1
    // therefore wins over an upper pair at k = 2.
    for (int k = 1; k <= 8 && jaw < 0; ++k) {
        if (pairOf(0, k, mid)) jaw = 0;
        else if (pairOf(1, k, mid)) jaw = 1;
    }
    // Without a complete pair in either jaw the earlier midpoints and direction stay as they are.
    if (jaw < 0) return;
    AnteriorMidpoint = Vector3f(mid);
    // The back pair is sought from the rear in the jaw that gave the front pair, so both midpoints
    // belong to one jaw.
    for (int k = 7; k >= 1; --k) {
        if (pairOf(jaw, k, mid)) {
            PosteriorMidpoint = Vector3f(mid);
            break;
        }
    }
    Vector3d direction = Vector3d(PosteriorMidpoint);
    direction = Vector3d::Subtract(direction, Vector3d(AnteriorMidpoint));
    // The same front and back pair leaves no direction rather than NaNs.
    if (direction.Length() > 0) direction.Normalize();
    ArchDirection = Vector3f(direction);
}

// Copies the posterior midpoint, so it must run after ComputeMidlinePoints to pass on the new one.
void DentalArchAssembly::UpdateReferencePoints() {
    ArchReferencePoint = PosteriorMidpoint;
    if (UpperJaw) UpperJaw->ReferencePoint = ArchReferencePoint;
    if (LowerJaw) LowerJaw->ReferencePoint = ArchReferencePoint;
}

// ---- overjet and overbite ---------------------------------------------------------

void DentalArchAssembly::ComputeOverjetOverbite() {
    // Cleared first, so that every early return below leaves both values as not measured.
    Overjet = Overbite = kNoMeasure;
    if (!JawHasTeeth(0) || !JawHasTeeth(1)) return;
    OcclusalPlane* plane = Case ? Case->GetOcclusalPlane() : nullptr;
    ToothLocalFrame* frame = plane ? plane->GetLowerFrame() : nullptr;
    if (!frame) return;

    vtkNew<vtkTransform> upper;
    upper->PostMultiply();
    // Only the upper points are carried through their jaw's matrix before they enter the plane
    // frame; without a matrix the transform stays the identity.
    if (UpperJaw && UpperJaw->GetMatrix()) upper->Concatenate(UpperJaw->GetMatrix());
    auto intoPlane = [&](const Vector3d& p) { return frame->WorldToLocalPoint(p); };

    Vector3d up[2];
    bool haveUp[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        ToothActor* tooth = GetTooth(8 + i);
        if (!Standing(tooth)) continue;
        const Vector3d h = tooth->GetHighestPoint();
        double in[3] = {h[0], h[1], h[2]}, out[3];
        upper->TransformPoint(in, out);
        up[i] = intoPlane(Vector3d(out[0], out[1], out[2]));
        haveUp[i] = true;
    }
    Vector3d lowHigh[2], lowFront[2];
    bool haveLow[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        ToothActor* tooth = GetTooth(24 + i);
        if (!Standing(tooth)) continue;
        lowHigh[i] = intoPlane(tooth->GetHighestPoint());
        lowFront[i] = intoPlane(FrontmostPoint(tooth, frame));
        haveLow[i] = true;
    }

    Vector3d uz, uy;
    if (haveUp[0] && haveUp[1]) {
        // Height and depth are chosen separately, so uz and uy can come from different teeth. The
        // upper jaw gives its smallest z and y, the lower jaw below its largest.
        uz = up[1][2] < up[0][2] ? up[1] : up[0];
        uy = up[1][1] < up[0][1] ? up[1] : up[0];
    } else if (haveUp[0] || haveUp[1]) {
        uz = uy = haveUp[0] ? up[0] : up[1];
    } else {
        return;
    }
    Vector3d lz, ly;
    if (haveLow[0] && haveLow[1]) {
        lz = lowHigh[1][2] > lowHigh[0][2] ? lowHigh[1] : lowHigh[0];
        ly = lowFront[1][1] > lowFront[0][1] ? lowFront[1] : lowFront[0];
    } else if (haveLow[0] || haveLow[1]) {
        const int i = haveLow[0] ? 0 : 1;
        lz = lowHigh[i];
        ly = lowFront[i];
    } else {
        return;
    }
    // Both are signed differences in the lower plane frame: ly at y 4.0 and uy at y 1.5 give an
    // overjet of 2.5, uz at z -1.0 and lz at z 1.5 an overbite of -2.5.
    Overjet = static_cast<float>(ly[1] - uy[1]);
    Overbite = static_cast<float>(uz[2] - lz[2]);
}
