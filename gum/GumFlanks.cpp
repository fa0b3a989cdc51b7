// The gum's flanks fall away from the crowns.
#include "gum/GumFlanks.h"

#include "gum/GumFitPasses.h"

#include <algorithm>

namespace gum {

namespace {
// Fall of a held-down flank per mm out across the arch.
constexpr double kHeldFlankFallMmPerMm = 0.25;
// How far out from the rim a held-down flank may stay level.
constexpr double kLevelReachMm = 2.0;
}  // namespace

void KeepFlanksFalling(float* grid, int rows, int columns, const Vector3d& up) {
    if (!grid || rows < 3 || columns < 3) return;
    const fit::RimRows rims = fit::RimRowsFor(rows);
    auto height = [&](int r, int c) { return fit::GridPoint(grid, columns, r, c).Dot(up); };
    auto lower = [&](int r, int c, double by) {
        float* p = grid + 3 * (static_cast<long>(r) * columns + c);
        p[0] -= static_cast<float>(up.x * by);
        p[1] -= static_cast<float>(up.y * by);
        p[2] -= static_cast<float>(up.z * by);
    };
    // The base rows stay on their base lines, where the bottom closes.
    for (int c = 1; c + 1 < columns; ++c) {
        for (const int step : {-1, 1}) {
            const int rim = step < 0 ? rims.front : rims.back;
            const int base = step < 0 ? 0 : rows - 1;
            // A point held down beyond the gum line's own reach still falls
            // a little with its step out: held level it would stand out
            // across the arch as a shelf.
            const double baseHeight = height(base, c);
            double lowest = height(rim, c);
            double reach = 0.0;  // out across the arch from the rim
            for (int r = rim + step; r != base; r += step) {
                const double h = height(r, c);
                Vector3d out = fit::GridPoint(grid, columns, r, c) - fit::GridPoint(grid, columns, r - step, c);
                out = out - up * out.Dot(up);
                const double was = reach;
                reach += out.Length();
                if (h > lowest) {
                    const double fall = kHeldFlankFallMmPerMm * (std::max(0.0, reach - kLevelReachMm) -
                                                          std::max(0.0, was - kLevelReachMm));
                    const double to = std::min(lowest, std::max(lowest - fall, baseHeight));
                    if (h > to) lower(r, c, h - to);
                    lowest = std::min(lowest, to);
                } else {
                    lowest = h;
                }
            }
        }
    }
}

}  // namespace gum
