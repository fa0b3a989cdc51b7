// A step in the gum beside a leaning crown wall moves off the wall between
// the rims, where the gum's edge runs, and nowhere else.
#include "gum/GumLineFit.h"
#include "support/LeaningWallCrown.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GumStepsUnfolded, AStepBesideALeaningWallMovesOffItBetweenTheRimsOnly) {
    testsupport::LeaningWallCrown wall;
    ASSERT_TRUE(wall.IsBuilt());

    // Rows across the wall 0.25 apart. With 12 rows the rims stand on rows 4
    // and 7 (0.38 of the way in from either base row).
    const int rows = 12, columns = 10, frontRim = 4, backRim = 7;
    const std::vector<float> grid = testsupport::LeaningWallCrown::SteppedGrid(rows, columns, -1.375, 0.25);
    auto corner = [&](const std::vector<float>& g, int r, int c) {
        return testsupport::LeaningWallCrown::Corner(g, columns, r, c);
    };
    // From the row outside the front rim to the back rim.
    auto deepest = [&](const std::vector<float>& g) {
        return wall.DeepestHiddenByStep(g, columns, frontRim - 1, backRim);
    };
    ASSERT_GT(deepest(grid), 0.1);

    std::vector<float> mended = grid;
    gum::KeepGridStepsOffCrownsUnfolded(mended.data(), rows, columns, {wall.Line()}, 0.3, 0);
    EXPECT_EQ(deepest(mended), 0.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double moved = (corner(mended, r, c) - corner(grid, r, c)).Length();
            const bool onStep = (c == 4 || c == 5) && r >= frontRim - 1 && r <= backRim + 1;
            if (!onStep) {
                EXPECT_EQ(moved, 0.0) << r << " " << c;
            }
        }
}

}  // namespace
