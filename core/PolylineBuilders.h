// Builders that turn a row of points into a polyline and a grid of points into
// a triangle surface. Each returns a new vtkPolyData.
#pragma once

#include <vtkSmartPointer.h>

class vtkPolyData;

// count points (x, y, z each) and count - 1 two-point lines (i, i + 1).
vtkSmartPointer<vtkPolyData> BuildPolyLine(const float* points, int count);

// columns x rows points, row after row (index row * columns + column), and two
// triangles per grid cell: (f, e + 1, e) and (f + 1, f, e + 1) with
// e = r * columns + c and f = e + columns.
vtkSmartPointer<vtkPolyData> BuildGridSurface(const float* points, int columns, int rows);
