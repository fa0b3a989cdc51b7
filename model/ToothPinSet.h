// The pins of a case: two per tooth slot, each a start and an end point in
// tooth-local coordinates. The block travels in the tooth data file header;
// a coordinate of -1e9 marks a pin that is not there.
#pragma once

#include <array>

class ToothPinSet {
public:
    static constexpr int kSlotCount = 40;
    static constexpr int kPinsPerSlot = 2;
    // slots x pins x (start, end) x (x, y, z), slot outermost
    static constexpr int kValueCount = kSlotCount * kPinsPerSlot * 2 * 3;
    static constexpr float kNoPin = -1e9f;

    ToothPinSet();
    virtual ~ToothPinSet();

    // `values` holds kValueCount floats in the order above.
    void SetAllLocalPins(const float* values);
    void GetAllLocalPins(float* values) const;

    // The six coordinates (start, end) of one pin of a slot.
    const float* GetLocalPin(int slot, int pin) const;
    // True when any coordinate of the pin differs from kNoPin.
    bool HasPin(int slot, int pin) const;

private:
    std::array<float, kValueCount> values_;
};
