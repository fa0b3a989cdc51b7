// Projects a point onto a surface (a tooth, root or jaw bone given as its
// ObbTreeHolder) along a direction or the view direction, so that a click on
// the screen lands on the surface. The locator state of the base is unused:
// the projection works on the surface's own OBB tree and mesh.
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include <vtkCellLocator.h>

class ObbTreeHolder;
class vtkRenderer;

class vtkPolyDataMethod : public vtkCellLocator {
public:
    static vtkPolyDataMethod* New();
    vtkTypeMacroUnderBaseName(vtkPolyDataMethod, vtkCellLocator);

    // The line through point along the unit direction (5000 each way) against
    // the surface; the hit nearest the side the direction comes from. Returns
    // the cell id, or -1 (result untouched) when nothing is hit or there is
    // no surface. result is in world coordinates, or in the surface's mesh
    // coordinates when keepLocal is set.
    int ProjectPointOnSurface(const double point[3], const Vector3f& direction, float result[3],
                              ObbTreeHolder* surface, bool keepLocal);
    // The same line against every triangle of the surface's mesh instead of
    // its OBB tree: for a few lines on a mesh whose tree is not built yet,
    // far cheaper than building it. The same hit, up to rounding.
    int ProjectPointOnSurfaceMesh(const double point[3], const Vector3f& direction, float result[3],
                                  ObbTreeHolder* surface, bool keepLocal);
    // The display point (x, y) at the depth of the camera's focal point,
    // projected along the camera's direction of projection; point receives
    // the hit.
    int ProjectScreenPointOnSurface(int x, int y, double point[3], ObbTreeHolder* surface,
                                    vtkRenderer* renderer, bool keepLocal);
    // Along the given direction, or the camera's direction of projection
    // when direction is null; out receives the hit.
    int ProjectPointAlongDirection(const double point[3], double out[3], ObbTreeHolder* surface,
                                   vtkRenderer* renderer, const Vector3d* direction, bool keepLocal);

protected:
    vtkPolyDataMethod() = default;
    ~vtkPolyDataMethod() override = default;

private:
    // The line's far and near ends in mesh coordinates.
    static void LineInMesh(const double point[3], const Vector3f& direction, ObbTreeHolder* surface, double far[3],
                           double near[3]);
    // The hit (mesh coordinates) kept on its triangle, into the result.
    static int FinishHit(ObbTreeHolder* surface, int cell, float hit[3], bool keepLocal, float result[3]);

    vtkPolyDataMethod(const vtkPolyDataMethod&) = delete;
    void operator=(const vtkPolyDataMethod&) = delete;
};
