// The skinned gum surface of one jaw: the skinned grid of its section curves
// closed by caps (a fan over the first and over the last grid column, and a
// strip between the first and the last grid row), with point normals.
#pragma once

#include "core/NurbsSkinningSurface.h"

namespace gum {

class GingivaArchSurface : public NurbsSkinningSurface {
public:
    // A new mesh: caps and grid, with point normals.
    vtkSmartPointer<vtkPolyData> BuildOutput() override;
    // A new mesh of the caps alone: 2R + 2C points, 2R + 2C - 6 triangles.
    static vtkSmartPointer<vtkPolyData> BuildBorderCaps(const float* grid, int rows, int columns);
    // The grid's triangles, two a quad. With outSide 0 all quads are cut
    // alike; with +1 or -1 each is cut along the diagonal lying deeper in the
    // gum, outSide telling which side of the grid's winding faces out (it
    // turns with the arch's direction, so a mirrored case is cut alike).
    static vtkSmartPointer<vtkPolyData> BuildGridSkin(const float* grid, int rows, int columns, int outSide);
    void SetDeepDiagonals(int outSide) { outSide_ = outSide; }

private:
    int outSide_ = 0;
};

}  // namespace gum
