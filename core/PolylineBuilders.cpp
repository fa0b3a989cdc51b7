/*
 * Copies packed float triples into new VTK data, joined either as a chain of line segments or as a
 * grid of triangles. Both builders share one helper for the points and return an empty object, not
 * null, when there is nothing to build.
 */
#include "core/PolylineBuilders.h"

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

namespace {

// The type is set before the size because changing it replaces the point array.
vtkSmartPointer<vtkPoints> MakePoints(const float* points, vtkIdType count) {
    auto pts = vtkSmartPointer<vtkPoints>::New();
    pts->SetDataTypeToDouble();
    pts->SetNumberOfPoints(count);
    for (vtkIdType i = 0; i < count; ++i) {
        const float* p = points + 3 * i;
        pts->SetPoint(i, static_cast<double>(p[0]), static_cast<double>(p[1]),
                      static_cast<double>(p[2]));
    }
    return pts;
}

}  // namespace

vtkSmartPointer<vtkPolyData> BuildPolyLine(const float* points, int count) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    if (points == nullptr || count <= 0) return poly;
    vtkSmartPointer<vtkPoints> pts = MakePoints(points, count);
    vtkNew<vtkCellArray> lines;
    if (count > 1) lines->AllocateEstimate(count - 1, 2);
    // A single point yields no segment, only the stored point.
    for (vtkIdType i = 0; i + 1 < count; ++i) {
        const vtkIdType ids[2] = {i, i + 1};
        lines->InsertNextCell(2, ids);
    }
    poly->SetPoints(pts);
    poly->SetLines(lines);
    return poly;
}

vtkSmartPointer<vtkPolyData> BuildGridSurface(const float* points, int columns, int rows) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    if (points == nullptr || columns <= 0 || rows <= 0) return poly;
    // The cast comes before the product, so a large grid is not multiplied in int.
    vtkSmartPointer<vtkPoints> pts = MakePoints(points, static_cast<vtkIdType>(columns) * rows);
    vtkNew<vtkCellArray> triangles;
    if (columns > 1 && rows > 1)
        triangles->AllocateEstimate(2 * static_cast<vtkIdType>(columns - 1) * (rows - 1), 3);
    for (vtkIdType r = 0; r + 1 < rows; ++r) {
        for (vtkIdType c = 0; c + 1 < columns; ++c) {
            // With 3 columns, r = 0 and c = 1 give e = 1 and f = 4, so the triangles are (4, 2, 1)
            // and (5, 4, 2).
            const vtkIdType e = r * columns + c;
            const vtkIdType f = (r + 1) * columns + c;
            const vtkIdType first[3] = {f, e + 1, e};
            const vtkIdType second[3] = {f + 1, f, e + 1};
            triangles->InsertNextCell(3, first);
            triangles->InsertNextCell(3, second);
        }
    }
    poly->SetPoints(pts);
    poly->SetPolys(triangles);
    return poly;
}
