/*
 * Answers questions about neighbouring teeth by scanning the arch's slots on each call; only the
 * rear midpoint is kept. Lookups go through GetTooth, which gives null while no arch is bound, so
 * the searches then end in -1 and the transforms in null. SetDentalArch comes first: it stores the
 * arch and takes the midpoint from the teeth as they stand at that moment.
 */
#include "gum/GumArchView.h"

#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"

#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <memory>

namespace gum {

namespace {

// A slot of -1 counts as upper here, so "none" has to be ruled out before the call.
bool InJaw(int slot, int jaw) { return jaw == 0 ? slot <= 16 : slot >= 17; }

}  // namespace

void DentalArchView::SetDentalArch(DentalArchAssembly* arch) {
    arch_ = arch;
    ComputeRearMidpoint();
}

ToothActor* DentalArchView::GetTooth(int slot) const { return arch_ ? arch_->GetTooth(slot) : nullptr; }

bool DentalArchView::HasTooth(int slot) const { return GetTooth(slot) != nullptr; }

bool DentalArchView::IsExtracted(int slot) const {
    ToothActor* tooth = GetTooth(slot);
    return tooth && tooth->IsExtracted();
}

int DentalArchView::GetFirstTooth(int jaw, bool skipExtracted) const {
    for (int s = 0; s < DentalArchAssembly::kSlotCount; ++s)
        if (InJaw(s, jaw) && HasTooth(s) && !(skipExtracted && IsExtracted(s))) return s;
    return -1;
}

int DentalArchView::GetLastTooth(int jaw, bool skipExtracted) const {
    for (int s = DentalArchAssembly::kSlotCount - 1; s >= 0; --s)
        if (InJaw(s, jaw) && HasTooth(s) && !(skipExtracted && IsExtracted(s))) return s;
    return -1;
}

int DentalArchView::GetPreviousTooth(int slot, bool skipExtracted) const {
    for (int s = slot - 1; s >= 0; --s)
        if (HasTooth(s) && !(skipExtracted && IsExtracted(s))) return s;
    return -1;
}

// The starting slot itself is not tested. From slot 16 the result can be 17, so a caller bound to
// one jaw checks it with InJaw.
int DentalArchView::GetNextTooth(int slot, bool skipExtracted) const {
    for (int s = slot + 1; s < DentalArchAssembly::kSlotCount; ++s)
        if (HasTooth(s) && !(skipExtracted && IsExtracted(s))) return s;
    return -1;
}

vtkTransform* DentalArchView::GetRotationTransform(int slot) {
    ToothActor* tooth = GetTooth(slot);
    return tooth ? tooth->GetRotationTransform() : nullptr;
}

vtkTransform* DentalArchView::GetTranslationTransform(int slot) {
    ToothActor* tooth = GetTooth(slot);
    return tooth ? tooth->GetTranslationTransform() : nullptr;
}

void DentalArchView::ComputeRearMidpoint() {
    if (!arch_) return;
    // The crown's box carried through the tooth's world transform: the prop's
    // own bounds hold the jaw's placement only once the prop has been posed,
    // and the midpoint must not depend on whether it was drawn yet.
    auto centre = [&](int slot) {
        ToothActor* tooth = GetTooth(slot);
        double b[6];
        if (!tooth->GetMesh()) return GetWorldCenter(tooth);
        tooth->GetMesh()->GetBounds(b);
        // An empty mesh reports its minimum above its maximum, and the middle of such a box means
        // nothing.
        if (b[0] > b[1]) return GetWorldCenter(tooth);
        const double middle[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
        double world[3];
        tooth->GetWorldTransformRef(false)->TransformPoint(middle, world);
        return Vector3d(world[0], world[1], world[2]);
    };
    // Pairs count outwards from the front: k = 1 gives slots 8 and 9 or 24 and 25, k = 8 gives 1
    // and 16 or 17 and 32.
    auto pair = [](int jaw, int k, int& a, int& b) {
        a = jaw == 0 ? 9 - k : 25 - k;
        b = jaw == 0 ? 8 + k : 24 + k;
    };
    // Picks the jaw whose complete pair lies nearest the front, the upper one on a tie. Extracted
    // teeth count as present.
    int jaw = -1;
    for (int k = 1; k <= 8 && jaw < 0; ++k) {
        for (int j = 0; j < 2; ++j) {
            int a, b;
            pair(j, k, a, b);
            if (HasTooth(a) && HasTooth(b)) {
                jaw = j;
                rearMidpoint_ = (centre(a) + centre(b)) * 0.5;
                break;
            }
        }
    }
    if (jaw < 0) return;
    // Now from the back, within that jaw. Pair 8 is not tried again, so its midpoint stands only
    // when the first loop found no nearer pair.
    for (int k = 7; k >= 1; --k) {
        int a, b;
        pair(jaw, k, a, b);
        if (HasTooth(a) && HasTooth(b)) {
            rearMidpoint_ = (centre(a) + centre(b)) * 0.5;
            return;
        }
    }
}

CrownMeasures DentalArchView::GetCrownMeasures(ToothActor* tooth) {
    CrownMeasures m;
    m.widthX = tooth->GetWidthX();
    m.widthY = tooth->GetWidthY();
    m.minY = tooth->GetMinYPoint();
    m.maxY = tooth->GetMaxYPoint();
    return m;
}

Vector3d DentalArchView::GetWorldCenter(ToothActor* tooth) {
    return Vector3d(tooth->GetWorldCenter());
}

double DentalArchView::GetArchXSign(int jaw) {
    const int first = GetFirstTooth(jaw, false);
    const int second = first < 0 ? -1 : GetNextTooth(first, false);
    // After a jaw's only tooth the next one may belong to the other jaw, which tells nothing about
    // this jaw's direction.
    if (first < 0 || second < 0 || !InJaw(second, jaw)) return 1.0;
    ToothActor* a = GetTooth(first);
    const Vector3d x = a->GetFrame(1)->GetXAxis();
    double xw[3];
    // Transformed as a vector, the axis takes no translation and can be compared with the
    // difference of two centres.
    a->GetWorldTransformRef(false)->TransformVector(&x.x, xw);
    const Vector3d away = GetWorldCenter(a) - GetWorldCenter(GetTooth(second));
    return Vector3d(xw[0], xw[1], xw[2]).Dot(away) >= 0.0 ? 1.0 : -1.0;
}

}  // namespace gum
