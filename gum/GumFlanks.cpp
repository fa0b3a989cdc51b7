// The gum's flanks fall away from the crowns.
#include "gum/GumFlanks.h"

#include "gum/GumFitPasses.h"

#include <algorithm>

namespace gum {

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
            double lowest = height(rim, c);
            for (int r = rim + step; r != base; r += step) {
                const double h = height(r, c);
                if (h > lowest)
                    lower(r, c, h - lowest);
                else
                    lowest = h;
            }
        }
    }
}

}  // namespace gum
