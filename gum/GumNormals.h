// Point normals of a polygon mesh split along its sharp edges, as VTK's
// normals filter gives them with its defaults but without the consistency
// pass: the same points (split copies appended in the filter's order), the
// same cells and the same normals, in a fraction of the filter's time.
#pragma once

#include <vtkSmartPointer.h>

class vtkPolyData;

namespace gum {

// A mesh with vertices, lines or strips goes through the VTK filter.
vtkSmartPointer<vtkPolyData> NormalsSplitAtSharpEdges(vtkPolyData* mesh);

}  // namespace gum
