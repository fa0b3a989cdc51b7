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

// Once the gum has been pulled onto stray gum-line points, only the faces
// around the points that moved are looked at again: a step hiding the wall
// moves off it where a point of its own moved, and stays where none did or
// where the one that moved lies far from it.
TEST(GumStepsUnfolded, OnlyTheFacesAroundMovedPointsMoveOffTheCrownsBands) {
    testsupport::LeaningWallCrown wall;
    ASSERT_TRUE(wall.IsBuilt());
    const int rows = 12, columns = 10, frontRim = 4, backRim = 7;
    const std::vector<float> grid = testsupport::LeaningWallCrown::SteppedGrid(rows, columns, -1.375, 0.25);
    auto deepest = [&](const std::vector<float>& g) {
        return wall.DeepestHiddenByStep(g, columns, frontRim - 1, backRim);
    };
    ASSERT_GT(deepest(grid), 0.1);
    struct Pulled {
        const char* what;
        int row, column;  // the point that moved, none where negative
        bool movesOff;
    };
    const Pulled pulled[] = {
        {"nothing moved", -1, -1, false},
        {"a point on the step moved", 5, 4, true},
        {"a point far from the step moved", 10, 1, false},
    };
    for (const Pulled& p : pulled) {
        SCOPED_TRACE(p.what);
        std::vector<float> before = grid;
        if (p.row >= 0) before[3 * (p.row * columns + p.column) + 1] += 0.1f;
        std::vector<float> mended = grid;
        gum::KeepMovedFacesOffCrownsAboveLines(mended.data(), rows, columns, {wall.Line()}, 0.3, 0, before);
        if (p.movesOff) {
            EXPECT_LT(deepest(mended), 0.5 * deepest(grid));
        } else {
            EXPECT_TRUE(mended == grid);
        }
    }
}

}  // namespace
