/*
 * Points are measured by dot products: CapOutward gives the unit direction CapCeiling takes as
 * `out`, and CapCeiling's height is the limit LayCapDown applies.
 */
#include "gum/GumEndCaps.h"

#include "gum/GumSurfaceCommon.h"

#include <algorithm>
#include <limits>

namespace gum {

Vector3d CapOutward(const Vector3d& along, const Vector3d& up) {
    const Vector3d u = UnitVector(up);
    return UnitVector(along - u * along.Dot(u));
}

double CapCeiling(const std::vector<Vector3d>& line, const Vector3d& out, const Vector3d& up) {
    if (line.empty()) return std::numeric_limits<double>::max();
    const Vector3d u = UnitVector(up);
    double farthest = -std::numeric_limits<double>::max();
    // `out` is used unscaled, so the band is in mm only when it has unit length.
    for (const Vector3d& p : line) farthest = std::max(farthest, p.Dot(out));
    double sum = 0.0;
    int count = 0;
    // The farthest point passes its own test, so count is at least 1; of points 10, 9 and 8 mm
    // out, the last is dropped.
    for (const Vector3d& p : line)
        if (p.Dot(out) >= farthest - kCapFacingBandMm) {
            sum += p.Dot(u);
            ++count;
        }
    return sum / count - kCapBelowLineMm;
}

void LayCapDown(std::vector<Vector3d>& points, const Vector3d& up, double ceiling) {
    const Vector3d u = UnitVector(up);
    for (Vector3d& p : points) {
        const double over = p.Dot(u) - ceiling;
        if (over > 0.0) p = p - u * over;
    }
}

}  // namespace gum
