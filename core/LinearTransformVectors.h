// Points and directions through a VTK linear transform, as Vector3d.
#pragma once

#include "core/VectorTypes.h"

#include <vtkLinearTransform.h>

inline Vector3d TransformedPoint(vtkLinearTransform* transform, Vector3d p) {
    double out[3];
    transform->InternalTransformPoint(&p.x, out);
    return Vector3d(out[0], out[1], out[2]);
}

// A direction: turned and scaled, never shifted.
inline Vector3d TransformedVector(vtkLinearTransform* transform, Vector3d v) {
    double out[3];
    transform->InternalTransformVector(&v.x, out);
    return Vector3d(out[0], out[1], out[2]);
}
