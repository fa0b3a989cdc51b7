// A step in the gum beside a leaning crown wall moves off the wall between
// the rims, where the gum's edge runs, and nowhere else.
#include "gum/GumLineFit.h"

#include <gtest/gtest.h>

#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <vector>

namespace {

TEST(GumStepsUnfolded, AStepBesideALeaningWallMovesOffItBetweenTheRimsOnly) {
    // The crown's distal wall leans out from x = 1 at its foot (height 0) to
    // x = 1.7 at height 2.5, across y from -1 to 1; its gum line runs round
    // its foot.
    vtkNew<vtkPoints> points;
    for (int k = 0; k <= 25; ++k)
        for (int j = -10; j <= 10; ++j) points->InsertNextPoint(1.0 + 0.028 * k, 0.1 * j, 0.1 * k);
    vtkNew<vtkPolyData> crown;
    crown->SetPoints(points);
    std::vector<Vector3d> foot;
    for (int i = -20; i <= 10; ++i) foot.emplace_back(0.1 * i, -1.0, 0.0);
    for (int j = -10; j <= 10; ++j) foot.emplace_back(1.0, 0.1 * j, 0.0);
    for (int i = 10; i >= -20; --i) foot.emplace_back(0.1 * i, 1.0, 0.0);
    gum::CrownUnderside underside;
    underside.Build(crown, Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1), foot, 0.2);
    ASSERT_FALSE(underside.IsEmpty());
    gum::SceneGumLine line;
    line.points = foot;
    line.underside = &underside;
    for (double* m : {line.toScene, line.toMesh}) m[0] = m[5] = m[10] = 1.0;

    // Rows across the wall 0.25 apart, columns along the arch: low beside the
    // wall's foot up to column 4, then 3.5 mm higher from column 5 on. With
    // 12 rows the rims stand on rows 4 and 7 (0.38 of the way in from
    // either base row).
    const int rows = 12, columns = 10, frontRim = 4, backRim = 7;
    std::vector<float> grid;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const bool high = c >= 5;
            grid.push_back(static_cast<float>(high ? 1.8 + 0.75 * (c - 5) : 1.05 - 0.75 * (4 - c)));
            grid.push_back(static_cast<float>(-1.375 + 0.25 * r));
            grid.push_back(high ? 3.5f : 0.0f);
        }
    auto corner = [&](const std::vector<float>& g, int r, int c) {
        const float* p = &g[3 * (r * columns + c)];
        return Vector3d(p[0], p[1], p[2]);
    };
    // How deep the step's quads from the row outside the front rim to the
    // back rim hide the wall, either diagonal cutting them.
    auto deepest = [&](const std::vector<float>& g) {
        double most = 0.0;
        for (int r = frontRim - 1; r <= backRim; ++r) {
            const Vector3d q[4] = {corner(g, r, 4), corner(g, r + 1, 4), corner(g, r + 1, 5), corner(g, r, 5)};
            const int cuts[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};
            for (const auto& cut : cuts) {
                const Vector3d triangle[3] = {q[cut[0]], q[cut[1]], q[cut[2]]};
                double depth = 0.0, weights[3];
                Vector3d hidden;
                if (underside.DeepestHidden(triangle, 0.5, 1.0, &depth, &hidden, weights)) most = std::max(most, depth);
            }
        }
        return most;
    };
    ASSERT_GT(deepest(grid), 0.1);

    std::vector<float> mended = grid;
    gum::KeepGridStepsOffCrownsUnfolded(mended.data(), rows, columns, {line}, 0.3, 0);
    EXPECT_EQ(deepest(mended), 0.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double moved = (corner(mended, r, c) - corner(grid, r, c)).Length();
            const bool onStep = (c == 4 || c == 5) && r >= frontRim - 1 && r <= backRim + 1;
            if (!onStep) EXPECT_EQ(moved, 0.0) << r << " " << c;
        }
}

}  // namespace
