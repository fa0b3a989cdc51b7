// The skinned gum surface of one jaw: the skinned grid of its section curves
// closed by caps (a fan over the first and over the last grid column, and a
// strip between the first and the last grid row), with point normals.
#pragma once

#include "core/NurbsSkinningSurface.h"

namespace gum {

class GingivaArchSurface : public NurbsSkinningSurface {
public:
    // New mesh (the caller releases it): caps and grid, with point normals.
    vtkPolyData* BuildOutput() override;
    // New mesh of the caps alone: 2R + 2C points, 2R + 2C - 6 triangles.
    static vtkPolyData* BuildBorderCaps(const float* grid, int rows, int columns);
};

}  // namespace gum
