// Point normals of a polygon mesh split along its sharp edges, as VTK's
// normals filter gives them with its defaults but without the consistency
// pass: the same points (split copies appended in the filter's order), the
// same cells and the same normals, in a fraction of the filter's time.
#pragma once

#include <vtkSmartPointer.h>
#include <vtkType.h>

class vtkPolyData;

namespace gum {

// A mesh with vertices, lines or strips goes through the VTK filter.
vtkSmartPointer<vtkPolyData> NormalsSplitAtSharpEdges(vtkPolyData* mesh);

// The same as NormalsSplitAtSharpEdges on the caps' points and cells followed
// by those of a grid skin that shares no point with them: rows x columns
// float points stored row by row, and two triangles a quad (three ids each,
// into the grid's points), the quads row by row, each on its own four
// corners. The grid's cells around each point are known without a search:
// its normals cost a fraction of the general walk's.
vtkSmartPointer<vtkPolyData> NormalsOfCapsAndGrid(vtkPolyData* caps, const float* grid, int rows, int columns,
                                                  const vtkIdType* triangles);

}  // namespace gum
