#include "model/ToothPinSet.h"

#include <algorithm>

ToothPinSet::ToothPinSet() { values_.fill(kNoPin); }

ToothPinSet::~ToothPinSet() = default;

void ToothPinSet::SetAllLocalPins(const float* values) {
    std::copy(values, values + kValueCount, values_.begin());
}

void ToothPinSet::GetAllLocalPins(float* values) const {
    std::copy(values_.begin(), values_.end(), values);
}

const float* ToothPinSet::GetLocalPin(int slot, int pin) const {
    return values_.data() + (slot * kPinsPerSlot + pin) * 6;
}

bool ToothPinSet::HasPin(int slot, int pin) const {
    const float* p = GetLocalPin(slot, pin);
    return std::any_of(p, p + 6, [](float v) { return v != kNoPin; });
}
