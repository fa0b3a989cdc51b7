// A list of at most 100 curve pointers; when owning, its destructor deletes them.
#pragma once

#include <array>

class NurbsCurve;

class NurbsCurveList {
public:
    static constexpr int kCapacity = 100;

    NurbsCurveList() = default;
    NurbsCurveList(const NurbsCurveList&) = delete;
    NurbsCurveList& operator=(const NurbsCurveList&) = delete;
    virtual ~NurbsCurveList();

    // Appends; false when the list is full or curve is null.
    bool Add(NurbsCurve* curve);
    NurbsCurve* Get(int index) const {
        return index >= 0 && index < count_ ? curves_[index] : nullptr;
    }
    int GetCount() const { return count_; }
    void SetOwns(bool owns) { owns_ = owns; }

private:
    std::array<NurbsCurve*, kCapacity> curves_{};
    int count_ = 0;
    bool owns_ = true;
};
