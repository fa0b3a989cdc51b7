// Where the skinned grid meets its caps: the flanks stand on their base
// lines over the bottom strip that closes the gum between them.
#include "gum/GumSkinEnds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A straight ridge along X on the plane z = 0: each column a bump across Y
// from -6 (row 0) to 6 (the last row), 3 mm high in the middle. The bottom
// strip joins the base rows along z = 0.
std::vector<float> RidgeSkin(int rows, int columns) {
    std::vector<float> points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double y = -6.0 + 12.0 * r / (rows - 1);
            points.push_back(static_cast<float>(c));
            points.push_back(static_cast<float>(y));
            points.push_back(static_cast<float>(3.0 * std::cos(kPi * y / 12.0)));
        }
    return points;
}

float* At(std::vector<float>& grid, int columns, int r, int c) { return grid.data() + 3 * (r * columns + c); }

// A column's cut may meet its base line from below, the row above the base
// lying beneath the bottom: the flank is raised over the bottom there, on
// either side, not pushed on down through it.
TEST(GumSkinEnds, AFlankDippingBeneathItsBaseIsRaisedOverTheBottom) {
    const int rows = 21, columns = 20, dipped = 10;
    for (const int side : {0, 1}) {
        SCOPED_TRACE(side == 0 ? "front flank" : "back flank");
        std::vector<float> grid = RidgeSkin(rows, columns);
        const int next = side == 0 ? 1 : rows - 2;
        float* p = At(grid, columns, next, dipped);
        p[1] = side == 0 ? -5.5f : 5.5f;
        p[2] = -0.3f;
        gum::ShapeGumSkinEnds(grid.data(), rows, columns);
        for (int k = 0; k < 3; ++k) {
            const int r = side == 0 ? next + k : next - k;
            EXPECT_GT(At(grid, columns, r, dipped)[2], 0.0f) << "row " << r;
        }
    }
}

}  // namespace
