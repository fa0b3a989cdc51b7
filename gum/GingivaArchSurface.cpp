#include "gum/GingivaArchSurface.h"

#include "core/PolylineBuilders.h"
#include "gum/GumNormals.h"

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

namespace gum {

vtkSmartPointer<vtkPolyData> GingivaArchSurface::BuildBorderCaps(const float* grid, int rows, int columns) {
    const int R = rows, C = columns;
    vtkNew<vtkPoints> points;
    points->SetNumberOfPoints(2 * R + 2 * C);
    auto at = [&](int r, int c) { return grid + 3 * (static_cast<long>(r) * C + c); };
    for (int r = 0; r < R; ++r) {
        points->SetPoint(r, at(r, 0)[0], at(r, 0)[1], at(r, 0)[2]);
        points->SetPoint(R + r, at(r, C - 1)[0], at(r, C - 1)[1], at(r, C - 1)[2]);
    }
    for (int j = 0; j < C; ++j) {
        points->SetPoint(2 * R + 2 * j, at(0, j)[0], at(0, j)[1], at(0, j)[2]);
        points->SetPoint(2 * R + 2 * j + 1, at(R - 1, j)[0], at(R - 1, j)[1], at(R - 1, j)[2]);
    }
    vtkNew<vtkCellArray> triangles;
    triangles->AllocateEstimate(2 * C - 2 + 2 * (R - 2), 3);
    auto add = [&](vtkIdType a, vtkIdType b, vtkIdType c) {
        const vtkIdType ids[3] = {a, b, c};
        triangles->InsertNextCell(3, ids);
    };
    for (int i = 0; i <= R - 3; ++i) add(i + 2, i + 1, 0);            // front end
    for (int i = R - 2; i <= 2 * R - 5; ++i) add(R, i + 3, i + 4);     // back end
    for (int i = 2 * R - 4; i <= 2 * R + 2 * C - 7; ++i) add(i + 6, i + 5, i + 4);  // bottom
    auto caps = vtkSmartPointer<vtkPolyData>::New();
    caps->SetPoints(points);
    caps->SetPolys(triangles);
    return caps;
}

vtkSmartPointer<vtkPolyData> GingivaArchSurface::BuildOutput() {
    float* grid = GetGridPoints();
    const int R = GetGridRows(), C = GetGridColumns();
    if (!grid || R < 2 || C < 2) return vtkSmartPointer<vtkPolyData>::New();
    // Every second triangle of the bottom strip and of the grid is wound
    // the other way, as the normals' consistency pass would wind it (each
    // piece keeps the winding of its first triangle): the pass, a walk over
    // every edge at every rebuild, is then left out.
    vtkSmartPointer<vtkPolyData> caps = BuildBorderCaps(grid, R, C);
    vtkCellArray* capCells = caps->GetPolys();
    for (vtkIdType k = 2 * (R - 2) + 1; k < capCells->GetNumberOfCells(); k += 2) capCells->ReverseCellAtId(k);
    vtkSmartPointer<vtkPolyData> skin = BuildGridSurface(grid, C, R);
    vtkCellArray* skinCells = skin->GetPolys();
    for (vtkIdType k = 1; k < skinCells->GetNumberOfCells(); k += 2) skinCells->ReverseCellAtId(k);
    vtkNew<vtkAppendPolyData> append;
    append->AddInputData(caps);
    append->AddInputData(skin);
    // The normals run straight on the joined pieces; their output is new
    // and owned by nothing else.
    append->Update();
    return NormalsSplitAtSharpEdges(append->GetOutput());
}

}  // namespace gum
