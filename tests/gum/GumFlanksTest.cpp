// Out from the rims the gum falls away from the crowns: a lobe carried up on
// a flank goes down to the rows nearer the rim, and nothing else moves.
#include "gum/GumFlanks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kRows = 21;     // rims on rows 8 and 12
constexpr int kColumns = 6;   // columns 0 and 5 on the end caps
constexpr int kFrontRim = 8;  // round(0.38 * 20)

// Heights from the front base row to the front rim, the crest, then from the
// back rim to the back base row: a falling flank on either side.
const double kFalling[kRows] = {0.0, 0.5, 1.0, 1.5, 2.0, 2.2, 2.4, 2.7, 3.0, 3.5, 4.0,
                                3.5, 3.0, 2.7, 2.4, 2.2, 2.0, 1.5, 1.0, 0.5, 0.0};

// Where point (r, c) stands at `height` along `up`: x along the arch, the
// rows across it square to up.
Vector3d Place(int r, int c, const Vector3d& up, double height) {
    const Vector3d across = Vector3d::Cross(up, Vector3d(1, 0, 0));
    return Vector3d(c, 0, 0) + across * (-6.0 + 12.0 * r / (kRows - 1)) + up * height;
}

// A grid whose every column stands on the falling heights.
std::vector<float> Grid(const Vector3d& up) {
    std::vector<float> grid;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const Vector3d p = Place(r, c, up, kFalling[r]);
            grid.insert(grid.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        }
    return grid;
}

Vector3d At(const std::vector<float>& grid, int r, int c) {
    const float* p = grid.data() + 3 * (r * kColumns + c);
    return Vector3d(p[0], p[1], p[2]);
}

void Raise(std::vector<float>& grid, int r, int c, const Vector3d& up, double height) {
    float* p = grid.data() + 3 * (r * kColumns + c);
    const Vector3d to = Place(r, c, up, height);
    p[0] = static_cast<float>(to.x);
    p[1] = static_cast<float>(to.y);
    p[2] = static_cast<float>(to.z);
}

struct LobeCase {
    const char* name;
    Vector3d up;
    bool front;  // the lobe on the front flank, else on the back one
};

TEST(GumFlanks, ALobeOnAFlankGoesDownToTheRowsNearerTheRimAndNothingElseMoves) {
    const LobeCase cases[] = {
        {"lower jaw, front flank", Vector3d(0, 0, 1), true},
        {"lower jaw, back flank", Vector3d(0, 0, 1), false},
        {"upper jaw, front flank", Vector3d(0, 0, -1), true},
        {"upper jaw, back flank", Vector3d(0, 0, -1), false},
        {"leaning jaw, back flank", Vector3d(0, 0.6, 0.8), false},
    };
    for (const LobeCase& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<float> grid = Grid(k.up);
        // Counted out from the rim: rows 1, 2, 3 out of it; on column 2 a
        // lobe rises at 3 (above the rim) and 4, then the flank falls on;
        // the crest, a base row and an end column carry bumps of their own.
        auto out = [&](int n) { return k.front ? kFrontRim - n : kRows - 1 - kFrontRim + n; };
        Raise(grid, out(3), 2, k.up, 3.4);
        Raise(grid, out(4), 2, k.up, 2.8);
        Raise(grid, kRows / 2, 2, k.up, 4.6);
        Raise(grid, out(kFrontRim), 3, k.up, 2.9);
        Raise(grid, out(3), 0, k.up, 3.4);
        const std::vector<float> before = grid;

        gum::KeepFlanksFalling(grid.data(), kRows, kColumns, k.up);

        // The lobe's rows come down along up only: row 3 out, 1.8 mm from
        // the rim, to row 2's 2.4; row 4, 2.4 mm out, below that by a
        // quarter of its 0.4 mm beyond 2 mm: no shelf.
        const double held[] = {2.4, 2.4 - 0.25 * 0.4};
        for (const int n : {3, 4}) {
            const Vector3d expected = Place(out(n), 2, k.up, held[n - 3]);
            EXPECT_NEAR((At(grid, out(n), 2) - expected).Length(), 0.0, 1e-5) << "row " << out(n);
        }
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                if (c == 2 && (r == out(3) || r == out(4))) continue;
                EXPECT_EQ((At(grid, r, c) - At(before, r, c)).Length(), 0.0) << "row " << r << " column " << c;
            }
    }
}

TEST(GumFlanks, AHeldFlankFallsNoLowerThanItsBaseLine) {
    const Vector3d up(0, 0, 1);
    for (const bool front : {true, false}) {
        SCOPED_TRACE(front ? "front flank" : "back flank");
        std::vector<float> grid = Grid(up);
        // The row next to the base climbs to 3.0 over a row 1.0 high, and
        // the base line stands at 0.95: falling on would take it to 0.85.
        const int base = front ? 0 : kRows - 1;
        const int next = front ? 1 : kRows - 2;
        Raise(grid, next, 2, up, 3.0);
        Raise(grid, base, 2, up, 0.95);
        const std::vector<float> before = grid;

        gum::KeepFlanksFalling(grid.data(), kRows, kColumns, up);

        EXPECT_NEAR((At(grid, next, 2) - Place(next, 2, up, 0.95)).Length(), 0.0, 1e-5);
        EXPECT_EQ((At(grid, base, 2) - At(before, base, 2)).Length(), 0.0);
    }
}

}  // namespace
