// A list of at most 100 borrowed curves: the curves stay their owner's and
// must outlive the list's use of them.
#pragma once

#include <array>

class NurbsCurve;

class NurbsCurveList {
public:
    static constexpr int kCapacity = 100;

    // Appends; false when the list is full or curve is null.
    bool Add(NurbsCurve* curve);
    NurbsCurve* Get(int index) const {
        return index >= 0 && index < count_ ? curves_[index] : nullptr;
    }
    int GetCount() const { return count_; }

private:
    std::array<NurbsCurve*, kCapacity> curves_{};
    int count_ = 0;
};
