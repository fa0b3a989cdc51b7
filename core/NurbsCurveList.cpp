#include "core/NurbsCurveList.h"

bool NurbsCurveList::Add(NurbsCurve* curve) {
    if (curve == nullptr || count_ >= kCapacity) return false;
    curves_[count_++] = curve;
    return true;
}
