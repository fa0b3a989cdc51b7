// Edits of the local pins that leave the world pins and cylinders as they
// are: the caller updates them when it has finished editing.
#include "model/ToothPinSet.h"

#include "model/ToothActor.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr int kSlotValues = ToothPinSet::kPinsPerSlot * 6;
}  // namespace

float* ToothPinSet::PinnedLocalPoints(int slot) {
    return ValidSlot(slot) && HasPins(slot) ? LocalPins + slot * kSlotValues : nullptr;
}

bool ToothPinSet::ShiftLocalPins(ToothActor* tooth, float amount) {
    if (amount == 0.0f || !tooth) return false;
    float* local = PinnedLocalPoints(std::atoi(tooth->GetName().c_str()));
    if (!local) return false;
    Vector3f d = GetMoveDirection(tooth);
    const float length = d.Length();
    // Coincident pin points give no direction: nothing to move along.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    d.DivideBy(length);
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 3; ++i) local[3 * p + i] += amount * d[i];
    return true;
}

void ToothPinSet::MoveLocalPins(ToothActor* tooth, float amount) { ShiftLocalPins(tooth, amount); }

void ToothPinSet::FlipLocalPins() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        float* local = PinnedLocalPoints(slot);
        if (!local) continue;
        for (int p = 0; p < 4; ++p) {
            local[3 * p] = -local[3 * p];
            local[3 * p + 2] = -local[3 * p + 2];
        }
    }
}

void ToothPinSet::RaiseLocalPins() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        float* local = PinnedLocalPoints(slot);
        if (!local) continue;
        for (int p = 0; p < 4; ++p) local[3 * p + 2] += kRaise;
    }
}
