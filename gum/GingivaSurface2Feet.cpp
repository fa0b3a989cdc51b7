// The feet of the second surface's sections along the arch. Each tooth's
// profiles come from its own gum piece, which falls away from the tooth's
// gum line; a crown opened only at one corner of its neck has a small gum
// line well inside its outline, and its piece's foot stands short of where
// a piece round a whole neck stands. Beside such neighbours the one whole
// piece bulges out of the flank as a lobe towards the palate or the tongue.
// A foot there stands out across the arch no farther than its neighbours'
// feet, by a little; the cheek side, which the lips and cheeks hold, is
// left as its pieces give it.
//
// A crown blocked out of the arch has its piece, and so its foot, carried
// out with it; a neck opened only at one corner gives a short piece too.
// Its foot then stands short of the line its neighbours' feet run along,
// and the flank steps in towards the crown there while the other side of
// the arch runs on evenly. Where it stands well short, such a foot is
// drawn out towards the straight run from one neighbour's facing foot to
// the other's, less a little, and no farther than the nearer of those feet
// nor than the same tooth's foot across the arch.
#include "gum/GingivaSurface2.h"

#include "gum/GumSurfaceCommon.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"

#include <algorithm>
#include <cmath>

namespace gum {

namespace {

// How far a foot may stand out beyond its neighbours' on average.
constexpr double kFootLeewayMm = 1.0;
// How much farther out than the same tooth's across the arch, beyond
// kFootLeewayMm.
constexpr double kAcrossLeewayMm = 1.0;
// How far a foot may stand short of the straight run between its
// neighbours' feet: the run cuts across the inside of the arch's curve, so
// a foot on the curve stands short of it by about a millimetre already.
constexpr double kShortLeewayMm = 2.0;
// A foot short by less than this beyond that is the flank's own
// unevenness and is left as its piece gives it; one short by kNotchRampMm
// more is drawn out wholly.
constexpr double kNotchDepthMm = 1.5;
constexpr double kNotchRampMm = 0.5;

// The profile's foot moved by `by`, from nothing at the rim (point 9) to
// the whole at the foot, little near the rim, where the gum stands close by
// the crown's neck.
void MoveFoot(GumProfile& profile, const Vector3d& by) {
    for (int i = 1; i <= 8; ++i)
        profile.points[9 + i] = Vector3f(Vector3d(profile.points[9 + i]) + by * ((i * i) / 64.0));
}

}  // namespace

int GingivaSurface2::MirrorSlot(int slot) {
    if (slot < 1 || slot > 32) return -1;
    return slot <= 16 ? 17 - slot : 49 - slot;
}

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

void GingivaSurface2::DrawOutAShortFoot(int slot, GumProfile& profile) {
    // The neighbours' feet facing this tooth: the previous tooth's towards
    // its next (position 2), the next tooth's towards its previous (0). As
    // cut: a move rebuilds the moved tooth's neighbours and the same tooth
    // across the arch, and their feet read no other tooth.
    ToothActor* tooth = arch_.GetTooth(slot);
    if (!tooth) return;
    const int before = arch_.GetPreviousTooth(slot, true), after = arch_.GetNextTooth(slot, true);
    if (before < 0 || after < 0 || !hasProfile_[before][2] || !hasProfile_[after][0]) return;
    const Vector3d inward = AcrossTheArch(slot);
    const Vector3d up = UnitVector(ThroughJaw(tooth, tooth->GetFrame(0)->GetZAxis()));
    const Vector3d along = UnitVector(Vector3d::Cross(up, inward));
    const Vector3d middle = arch_.GetWorldCenter(tooth);
    const Vector3d a = Vector3d(tables_.current[before][2].points[17]) - middle;
    const Vector3d b = Vector3d(tables_.current[after][0].points[17]) - middle;
    const Vector3d foot = Vector3d(profile.points[17]) - middle;
    // The line between the two feet where it passes this foot along the
    // arch; beyond either end, that end.
    const double span = b.Dot(along) - a.Dot(along);
    const double w = std::abs(span) > 1e-6 ? std::clamp((foot.Dot(along) - a.Dot(along)) / span, 0.0, 1.0) : 0.5;
    // Towards that line less a little, but no farther than the nearer
    // neighbour's foot less a little, nor than the same tooth's foot across
    // the arch.
    const double line = a.Dot(inward) + w * (b.Dot(inward) - a.Dot(inward));
    double reach = std::min(line - kShortLeewayMm, std::min(a.Dot(inward), b.Dot(inward)) - kFootLeewayMm);
    const double across = FootReach(MirrorSlot(slot));
    if (across >= 0.0) reach = std::min(reach, across);
    const double shortBy = reach - foot.Dot(inward);
    // A shallow notch stays as its piece gives it; a deeper one is drawn out
    // wholly, the share rising steadily between the two so that a tooth
    // moving across the depth moves its foot steadily too.
    const double share = std::clamp((shortBy - kNotchDepthMm) / kNotchRampMm, 0.0, 1.0);
    if (share <= 0.0) return;
    // Drawn out as a foot standing out is drawn in: little near the rim.
    MoveFoot(profile, inward * (shortBy * share));
}

void GingivaSurface2::DrawInAFootStandingOut(int slot, GumProfile& profile) {
    ToothActor* tooth = arch_.GetTooth(slot);
    if (!tooth) return;
    double farthest = -1.0;
    for (const int n : {arch_.GetPreviousTooth(slot, true), arch_.GetNextTooth(slot, true)})
        farthest = std::max(farthest, FootReach(n));
    if (farthest < 0.0) return;
    // Two or three neighbours standing out together draw none of each other
    // in; the same tooth across the arch, whose foot stands as far out give
    // or take what the two sides of a mouth differ by, draws in the run.
    const double across = FootReach(MirrorSlot(slot));
    if (across >= 0.0) farthest = std::min(farthest, across + kAcrossLeewayMm);
    const Vector3d inward = AcrossTheArch(slot);
    const Vector3d middle = arch_.GetWorldCenter(tooth);
    const double beyond = (Vector3d(profile.points[17]) - middle).Dot(inward) - (farthest + kFootLeewayMm);
    if (beyond <= 0.0) return;
    MoveFoot(profile, inward * -beyond);
}

GumProfile GingivaSurface2::FeetAlongTheArch(int slot, int position) {
    GumProfile profile = tables_.current[slot][position];
    if (!arch_.GetTooth(slot)) return profile;
    DrawOutAShortFoot(slot, profile);
    DrawInAFootStandingOut(slot, profile);
    return profile;
}

}  // namespace gum
