// The feet of the second surface's sections along the arch. Each tooth's
// profiles come from its own gum piece, which falls away from the tooth's
// gum line; a crown opened only at one corner of its neck has a small gum
// line well inside its outline, and its piece's foot stands short of where
// a piece round a whole neck stands. Beside such neighbours the one whole
// piece bulges out of the flank as a lobe towards the palate or the tongue.
// A foot there stands out across the arch no farther than its neighbours'
// feet, by a little; the cheek side, which the lips and cheeks hold, is
// left as its pieces give it.
#include "gum/GingivaSurface2.h"

#include "gum/GumSurfaceCommon.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"

#include <algorithm>

namespace gum {

namespace {

// How far a foot may stand out beyond its neighbours' on average.
constexpr double kFootLeeway = 1.0;
// How much farther out than the same tooth's across the arch, beyond
// kFootLeeway.
constexpr double kAcrossLeeway = 1.0;

// The same tooth on the other side of the jaw; -1 for a slot of no tooth.
int MirrorSlot(int slot) {
    if (slot < 1 || slot > 32) return -1;
    return slot <= 16 ? 17 - slot : 49 - slot;
}

}  // namespace

Vector3d GingivaSurface2::AcrossTheArch(int slot) {
    ToothActor* tooth = arch_.GetTooth(slot);
    const Vector3d up = UnitVector(ThroughJaw(tooth, tooth->GetFrame(0)->GetZAxis()));
    const Vector3d y = ThroughJaw(tooth, tooth->GetFrame(1)->GetYAxis());
    return UnitVector(y - up * y.Dot(up));
}

double GingivaSurface2::FootReach(int slot) {
    // Towards the middle of the arch (side 1, along the pose frame's Y) from
    // the tooth's middle, the farthest of its positions' feet.
    ToothActor* tooth = slot >= 0 ? arch_.GetTooth(slot) : nullptr;
    if (!tooth) return -1.0;
    const Vector3d inward = AcrossTheArch(slot);
    const Vector3d middle = arch_.GetWorldCenter(tooth);
    double reach = -1.0;
    for (int c = 0; c < 3; ++c)
        if (hasProfile_[slot][c])
            reach = std::max(reach, (Vector3d(tables_.current[slot][c].points[17]) - middle).Dot(inward));
    return reach;
}

GumProfile GingivaSurface2::FeetAlongTheArch(int slot, int position) {
    GumProfile profile = tables_.current[slot][position];
    ToothActor* tooth = arch_.GetTooth(slot);
    if (!tooth) return profile;
    double farthest = -1.0;
    for (const int n : {arch_.GetPreviousTooth(slot, true), arch_.GetNextTooth(slot, true)})
        farthest = std::max(farthest, FootReach(n));
    if (farthest < 0.0) return profile;
    // Two or three neighbours standing out together draw none of each other
    // in; the same tooth across the arch, whose foot stands as far out give
    // or take what the two sides of a mouth differ by, draws in the run.
    const double across = FootReach(MirrorSlot(slot));
    if (across >= 0.0) farthest = std::min(farthest, across + kAcrossLeeway);
    const Vector3d inward = AcrossTheArch(slot);
    const Vector3d middle = arch_.GetWorldCenter(tooth);
    const double beyond = (Vector3d(profile.points[17]) - middle).Dot(inward) - (farthest + kFootLeeway);
    if (beyond <= 0.0) return profile;
    // Drawn in from nothing at the rim (point 9) to the whole at the foot,
    // little near the rim, where the gum stands close by the crown's neck.
    for (int i = 1; i <= 8; ++i)
        profile.points[9 + i] = Vector3f(Vector3d(profile.points[9 + i]) - inward * (beyond * (i * i) / 64.0));
    return profile;
}

}  // namespace gum
