// The geometry of the bite section check, apart from any drawing: where the
// cutting plane stands at a slider position along the lower arch-form
// curve, the section of a jaw mesh there, and the section laid flat.
#pragma once

#include "core/VectorTypes.h"

#include <vtkSmartPointer.h>

class NurbsCurve;
class vtkLinearTransform;
class vtkPolyData;
class vtkTransform;

namespace bitesection {

// Positions run 0-199 along the curve, 1/200 of it each.
constexpr int kPositions = 200;
// Section points further than this across the arch (mm, on the side of
// -(N x D)) drop their whole line.
constexpr double kAcrossLimit = 15.0;

struct Cut {
    Vector3d origin;  // the curve point at the position
    Vector3d normal;  // the unit direction to the next position's point
};

// The cut at position v: false, leaving it unset, when v + 1 passes the last
// position, or when the two curve points coincide (no direction).
bool PlaceCut(const NurbsCurve& curve, vtkLinearTransform* chartTransform, float v, Cut& cut);

// Where the plane mesh goes: its -Y along the arch, 25 mm below the lower
// occlusal plane (unit normal n, Y axis y), 15 mm across the arch.
vtkSmartPointer<vtkTransform> PlaneMeshTransform(const Cut& cut, const Vector3d& lowerAxisY, const Vector3d& n);

// The outline of a mesh on the cut's plane (line cells).
vtkSmartPointer<vtkPolyData> CutMesh(vtkPolyData* mesh, const Cut& cut);

// The section in the flat view's coordinates: the cut origin at (0, 0, 0),
// every point in z = 0; lines reaching beyond kAcrossLimit are dropped.
vtkSmartPointer<vtkPolyData> FlattenSection(vtkPolyData* section, const Cut& cut, const Vector3d& n);

}  // namespace bitesection
