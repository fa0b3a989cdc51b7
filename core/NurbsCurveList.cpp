#include "core/NurbsCurveList.h"

#include "core/NurbsCurve.h"

NurbsCurveList::NurbsCurveList() = default;

NurbsCurveList::~NurbsCurveList() {
    // Borrowed curves are let go before the slots free what is left.
    if (!owns_)
        for (auto& curve : curves_) (void)curve.release();
}

bool NurbsCurveList::Add(NurbsCurve* curve) {
    if (curve == nullptr || count_ >= kCapacity) return false;
    curves_[count_++].reset(curve);
    return true;
}
