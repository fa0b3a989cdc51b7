// A list of at most 100 curves. An owning list (the default) frees its curves
// with itself; a list told SetOwns(false) only borrows them, and they must
// then outlive the list's use of them.
#pragma once

#include <array>
#include <memory>

class NurbsCurve;

class NurbsCurveList {
public:
    static constexpr int kCapacity = 100;

    NurbsCurveList();
    NurbsCurveList(const NurbsCurveList&) = delete;
    NurbsCurveList& operator=(const NurbsCurveList&) = delete;
    virtual ~NurbsCurveList();

    // Appends; false when the list is full or curve is null. An owning list
    // takes the curve over only when it is accepted.
    bool Add(NurbsCurve* curve);
    NurbsCurve* Get(int index) const {
        return index >= 0 && index < count_ ? curves_[index].get() : nullptr;
    }
    int GetCount() const { return count_; }

    // Whether the destructor frees the curves; decided by the flag at that
    // time, so a caller may hand its curves over (or take them back) late.
    void SetOwns(bool owns) { owns_ = owns; }
    bool GetOwns() const { return owns_; }

private:
    std::array<std::unique_ptr<NurbsCurve>, kCapacity> curves_;
    int count_ = 0;
    bool owns_ = true;
};
