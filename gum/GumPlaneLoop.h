// A closed line seen in a plane, and whether a point there lies inside it.
// Internal to gum/.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

namespace gum::repair {

// Its points (x, y), in order, and their box.
struct PlaneLoop {
    std::vector<std::array<double, 2>> points;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};

    void Add(double x, double y) {
        points.push_back({x, y});
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::min(lo[a], points.back()[a]);
            hi[a] = std::max(hi[a], points.back()[a]);
        }
    }
    // Whether (x, y) lies inside (crossings counted along a ray): nothing
    // outside the box does.
    bool Surrounds(double x, double y) const {
        if (x < lo[0] || x > hi[0] || y < lo[1] || y > hi[1]) return false;
        bool inside = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const double xi = points[i][0], yi = points[i][1], xj = points[j][0], yj = points[j][1];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    }
};

}  // namespace gum::repair
