// How far a rigid placement turns, whatever the axis: the angle of its
// rotation part, in degrees.
#pragma once

#include <vtkMatrix4x4.h>

#include <algorithm>
#include <cmath>

namespace testsupport {

inline double TurnDegrees(vtkMatrix4x4* m) {
    const double trace = m->GetElement(0, 0) + m->GetElement(1, 1) + m->GetElement(2, 2);
    return std::acos(std::max(-1.0, std::min(1.0, (trace - 1) / 2))) * 180.0 / M_PI;
}

}  // namespace testsupport
