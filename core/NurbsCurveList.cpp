#include "core/NurbsCurveList.h"

#include "core/NurbsCurve.h"

NurbsCurveList::~NurbsCurveList() {
    if (!owns_) return;
    for (int i = 0; i < count_; ++i) delete curves_[i];
}

bool NurbsCurveList::Add(NurbsCurve* curve) {
    if (curve == nullptr || count_ >= kCapacity) return false;
    curves_[count_++] = curve;
    return true;
}
