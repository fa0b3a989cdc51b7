/*
 * Checks the cells that the two builders make from flat arrays of xyz floats, comparing the exact
 * point indices as well as the counts.
 */
#include "core/PolylineBuilders.h"

#include "tests/support/MeshCells.h"

#include <vtkCellArray.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using testsupport::CellsOf;

}  // namespace

TEST(PolylineBuilders, GridSurfaceWindsTwoTrianglesPerCell) {
    std::array<float, 18> pts{};
    // Each x holds the point's own index, so a misplaced point shows in its coordinate.
    for (int i = 0; i < 6; ++i) pts[3 * i] = static_cast<float>(i);
    vtkSmartPointer<vtkPolyData> grid = BuildGridSurface(pts.data(), 3, 2);
    ASSERT_EQ(grid->GetNumberOfPoints(), 6);
    EXPECT_EQ(grid->GetPoint(5)[0], 5.0);
    using Cell = std::vector<vtkIdType>;
    // Points 0 to 2 face points 3 to 5. The first cell, 0 1 3 4, is split along the diagonal from
    // 1 to 3.
    EXPECT_EQ(CellsOf(grid->GetPolys()),
              (std::vector<Cell>{{3, 1, 0}, {4, 3, 1}, {4, 2, 1}, {5, 4, 2}}));
    EXPECT_EQ(grid->GetReferenceCount(), 1);
}

TEST(PolylineBuilders, PolyLineJoinsConsecutivePoints) {
    const float pts[9] = {0, 0, 0, 1, 2, 3, 4, 5, 6};
    vtkSmartPointer<vtkPolyData> line = BuildPolyLine(pts, 3);
    ASSERT_EQ(line->GetNumberOfPoints(), 3);
    EXPECT_EQ(line->GetPoint(1)[2], 3.0);
    using Cell = std::vector<vtkIdType>;
    EXPECT_EQ(CellsOf(line->GetLines()), (std::vector<Cell>{{0, 1}, {1, 2}}));

    // One point has no neighbour to join, so it stays in the mesh without a line.
    vtkSmartPointer<vtkPolyData> single = BuildPolyLine(pts, 1);
    EXPECT_EQ(single->GetNumberOfPoints(), 1);
    EXPECT_EQ(single->GetNumberOfLines(), 0);
}
