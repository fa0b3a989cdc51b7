#include "gum/GingivaArchSurface.h"

#include "core/PolylineBuilders.h"
#include "gum/GumNormals.h"
#include "gum/GumQuadCut.h"

#include <vtkCellArray.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gum {

namespace {

// The grid's triangles, two a quad, three ids each (see BuildGridSkin).
std::vector<vtkIdType> GridTriangles(const float* grid, int rows, int columns, int outSide) {
    const int R = rows, C = columns;
    std::vector<vtkIdType> ids;
    ids.reserve(6 * static_cast<std::size_t>(R - 1) * (C - 1));
    auto p = [&](vtkIdType id) { return grid + 3 * id; };
    for (vtkIdType r = 0; r + 1 < R; ++r) {
        for (vtkIdType c = 0; c + 1 < C; ++c) {
            const vtkIdType e = r * C + c, f = (r + 1) * C + c;
            const float *a = p(e), *b = p(f), *d = p(f + 1), *g = p(e + 1);
            if (SkinCutAlongAD(a, b, d, g, outSide)) {
                ids.insert(ids.end(), {e, f, f + 1, e, f + 1, e + 1});
            } else {
                ids.insert(ids.end(), {f, e + 1, e, e + 1, f, f + 1});
            }
        }
    }
    return ids;
}

}  // namespace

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

vtkSmartPointer<vtkPolyData> GingivaArchSurface::BuildGridSkin(const float* grid, int rows, int columns, int outSide) {
    const int R = rows, C = columns;
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(static_cast<vtkIdType>(R) * C);
    for (vtkIdType i = 0; i < static_cast<vtkIdType>(R) * C; ++i) points->SetPoint(i, grid + 3 * i);
    const std::vector<vtkIdType> ids = GridTriangles(grid, R, C, outSide);
    const vtkIdType cells = static_cast<vtkIdType>(ids.size()) / 3;
    vtkNew<vtkIdTypeArray> offsets, connectivity;
    offsets->SetNumberOfValues(cells + 1);
    for (vtkIdType c = 0; c <= cells; ++c) offsets->SetValue(c, 3 * c);
    connectivity->SetNumberOfValues(static_cast<vtkIdType>(ids.size()));
    std::copy(ids.begin(), ids.end(), connectivity->GetPointer(0));
    vtkNew<vtkCellArray> triangles;
    triangles->SetData(offsets, connectivity);
    auto skin = vtkSmartPointer<vtkPolyData>::New();
    skin->SetPoints(points);
    skin->SetPolys(triangles);
    return skin;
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
    // The caps' and the grid's points and cells go straight into the
    // normals' output, joined there.
    const std::vector<vtkIdType> triangles = GridTriangles(grid, R, C, outSide_);
    return NormalsOfCapsAndGrid(caps, grid, R, C, triangles.data());
}

}  // namespace gum
