#include "gum/GumSkinEnds.h"

#include "core/VectorTypes.h"
#include "gum/GumSurfaceCommon.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gum {

namespace {

// The least angle between a flank's last row and the bottom, seen along the
// base line: the bottom and the flank would fold onto each other below it.
constexpr double kLeastFootAngleRad = 50.0 * M_PI / 180.0;
// Rows over which a raised flank rounds onto its base.
constexpr int kFootRounding = 3;
// How much farther in over the bottom each row above the back base line lies
// than the one below it: rows level with each other there (a column near a
// cap that overshot its base and was set back) leave slivers standing across
// the flank, which fold against their neighbours. The front flank shows, and
// keeps its rows as they are where they lie in order.
constexpr double kRowStepMm = 0.15;
// The least turn from one row to the next as an end column's first point
// sees them.
constexpr double kFanStepRad = 0.002;
// Passes of easing a stalled base line, and the least share of the other
// base line's advance it must keep.
constexpr int kUnknotPasses = 40;
constexpr double kUnknotShare = 0.2;
constexpr int kCapFeet = 4;
// Base points this close are one.
constexpr double kSameFootMm = 0.05;

Vector3d At(const float* grid, int columns, int r, int c) {
    const float* p = grid + 3 * (static_cast<long>(r) * columns + c);
    return Vector3d(p[0], p[1], p[2]);
}

void Put(float* grid, int columns, int r, int c, const Vector3d& v) {
    float* p = grid + 3 * (static_cast<long>(r) * columns + c);
    p[0] = static_cast<float>(v.x);
    p[1] = static_cast<float>(v.y);
    p[2] = static_cast<float>(v.z);
}

// The end column keeps its base points and the plane through them and its
// middle, and takes the shape of its neighbour turned about its base points
// into that plane: the grid then leaves the fan square all round instead of
// folding back over it where the two columns' outlines cross. Each row lies
// past the one before as the fan's first point sees it, so no fan triangle
// turns over or lies flat.
void LayEndColumn(float* grid, int rows, int columns, int end, int next) {
    const Vector3d a = At(grid, columns, 0, end), b = At(grid, columns, rows - 1, end);
    const Vector3d e = UnitVector(b - a);
    const Vector3d m = At(grid, columns, rows / 2, end) - a;
    const Vector3d w = UnitVector(m - e * m.Dot(e));
    if (e.Length() == 0.0 || w.Length() == 0.0) return;
    double previous = M_PI;
    for (int r = 1; r + 1 < rows; ++r) {
        const Vector3d q = At(grid, columns, r, next) - a;
        const double along = q.Dot(e), away = (q - e * along).Length();
        const double reach = std::sqrt(along * along + away * away);
        const double angle = std::max(std::min(std::atan2(away, along), previous - kFanStepRad), kFanStepRad);
        previous = angle;
        Put(grid, columns, r, end, a + (e * std::cos(angle) + w * std::sin(angle)) * reach);
    }
}

// Raises row `next` of column c over the base line at row `foot` until it
// stands at least kLeastFootAngleRad above the bottom towards row `other`; the
// rows above it follow part of the way, so the flank rounds onto its base
// instead of breaking there.
void StandOnFoot(float* grid, int rows, int columns, int c, int foot, int next, int other) {
    const Vector3d f = At(grid, columns, foot, c);
    const Vector3d t = UnitVector(At(grid, columns, foot, std::min(c + 1, columns - 1)) -
                                  At(grid, columns, foot, std::max(c - 1, 0)));
    if (t.Length() == 0.0) return;
    auto across = [&](const Vector3d& v) { return v - t * v.Dot(t); };
    const Vector3d bottom = UnitVector(across(At(grid, columns, other, c) - f));
    const Vector3d flank = across(At(grid, columns, next, c) - f);
    const Vector3d crest = across(At(grid, columns, rows / 2, c) - f);
    if (bottom.Length() == 0.0 || flank.Length() == 0.0) return;
    // The direction away from the bottom in the plane across the base line,
    // on the crest's side: a flank dipping beneath its base line (a plane's
    // cut meeting the base from below) is raised over it, not pushed on down
    // through the bottom.
    const Vector3d up = UnitVector(crest - bottom * crest.Dot(bottom));
    if (up.Length() == 0.0) return;
    const double out = flank.Dot(bottom), height = flank.Dot(up);
    const int step = next - foot;
    if (std::atan2(height, out) < kLeastFootAngleRad) {
        // Straight up, so the rows keep their order across the base line.
        const Vector3d lift = up * (out * std::tan(kLeastFootAngleRad) - height);
        for (int k = 0; k < kFootRounding; ++k) {
            const int r = next + k * step;
            if (r <= 0 || r >= rows - 1) break;
            Put(grid, columns, r, c, At(grid, columns, r, c) + lift * (1.0 - static_cast<double>(k) / kFootRounding));
        }
    }
    // Up from the base the rows lie ever farther in over the bottom and
    // ever higher: a row lying back towards the base line (a cut near a cap
    // that missed and took its nearest point, or a flank run flat before
    // its last rows were raised) folds the flank over there.
    const Vector3d raised = At(grid, columns, next, c) - f;
    double reachedIn = raised.Dot(bottom), reachedUp = raised.Dot(up);
    for (int k = 1; k <= kFootRounding; ++k) {
        const int r = next + k * step;
        if (r <= 0 || r >= rows - 1) break;
        Vector3d p = At(grid, columns, r, c);
        const double in = (p - f).Dot(bottom), high = (p - f).Dot(up);
        const double least = std::max(in, reachedIn + (foot == 0 ? 0.0 : kRowStepMm));
        p = p + bottom * (least - in);
        if (high < reachedUp) p = p + up * (reachedUp - high);
        Put(grid, columns, r, c, p);
        reachedIn = least;
        reachedUp = std::max(high, reachedUp);
    }
}

// The columns next to an end may stand on the end column's own base points
// (their planes turn about them), found again by a cut to within rounding:
// they are made the same points, so the fan, the bottom and the grid meet
// there instead of touching at points a hair apart.
void ShareEndFeet(float* grid, int rows, int columns, int end, int step) {
    for (const int r : {0, rows - 1}) {
        const Vector3d foot = At(grid, columns, r, end);
        for (int c = end + step; c >= 0 && c < columns; c += step) {
            if ((At(grid, columns, r, c) - foot).Length() > kSameFootMm) break;
            Put(grid, columns, r, c, foot);
        }
    }
}

// Where a base line stalls or runs back against the other one (its control
// points come from teeth whose frames turn back there), the bottom strip
// folds over itself: such stretches of the row are eased along it, and the
// rows above the base follow.
void UnknotBaseRow(float* grid, int columns, int base, int other) {
    const int step = base == 0 ? 1 : -1;
    for (int pass = 0; pass < kUnknotPasses; ++pass) {
        std::vector<int> stalled;
        // The columns next to the caps stand on the caps' own base points.
        for (int c = kCapFeet; c + kCapFeet < columns; ++c) {
            const Vector3d way = At(grid, columns, other, c + 1) - At(grid, columns, other, c - 1);
            const Vector3d own = At(grid, columns, base, c + 1) - At(grid, columns, base, c);
            const Vector3d before = At(grid, columns, base, c) - At(grid, columns, base, c - 1);
            const double reach = 0.5 * kUnknotShare * way.Length();
            if (own.Dot(UnitVector(way)) < reach || before.Dot(UnitVector(way)) < reach) stalled.push_back(c);
        }
        if (stalled.empty()) return;
        std::vector<Vector3d> moves;
        for (const int c : stalled) {
            const Vector3d mid = (At(grid, columns, base, c - 1) + At(grid, columns, base, c + 1)) * 0.5;
            moves.push_back((mid - At(grid, columns, base, c)) * 0.5);
        }
        for (std::size_t k = 0; k < stalled.size(); ++k)
            for (int i = 0; i < kFootRounding; ++i) {
                const int r = base + i * step;
                Put(grid, columns, r, stalled[k],
                    At(grid, columns, r, stalled[k]) + moves[k] * (1.0 - static_cast<double>(i) / kFootRounding));
            }
    }
}

}  // namespace

void ShapeGumSkinEnds(float* grid, int rows, int columns) {
    if (!grid || rows < 4 || columns < 2) return;
    UnknotBaseRow(grid, columns, rows - 1, 0);
    UnknotBaseRow(grid, columns, 0, rows - 1);
    for (int c = 0; c < columns; ++c) {
        StandOnFoot(grid, rows, columns, c, 0, 1, rows - 1);
        StandOnFoot(grid, rows, columns, c, rows - 1, rows - 2, 0);
    }
    ShareEndFeet(grid, rows, columns, 0, 1);
    ShareEndFeet(grid, rows, columns, columns - 1, -1);
    LayEndColumn(grid, rows, columns, 0, 1);
    LayEndColumn(grid, rows, columns, columns - 1, columns - 2);
}

}  // namespace gum
