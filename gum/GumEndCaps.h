// Where an end cap of the second gum surface lies: behind its end tooth,
// level with the jaw's arch, and no higher than the tooth's gum line where
// it faces the cap. The gum behind a last molar slopes away from its gum
// line; a cap standing above that line shows as a sheet behind the crown.
#pragma once

#include "core/VectorTypes.h"

#include <vector>

namespace gum {

// The direction from the end tooth out to its cap, across the jaw's biting
// direction `up`: a crown tipped along the arch would otherwise carry its
// cap up or down with its own axis. Zero when `along` runs with `up`.
Vector3d CapOutward(const Vector3d& along, const Vector3d& up);

// The height along `up` that the cap's points may reach: the mean height of
// the end tooth's gum-line points (scene) lying within kCapFacingBandMm of
// the line's farthest point along `out`, less kCapBelowLineMm. No line: no
// limit (the largest double).
double CapCeiling(const std::vector<Vector3d>& line, const Vector3d& out, const Vector3d& up);

// Every point standing higher along `up` than `ceiling` is brought down to
// it along `up`; the rest stay.
void LayCapDown(std::vector<Vector3d>& points, const Vector3d& up, double ceiling);

// The facing band and how far the cap keeps below it, in mm.
constexpr double kCapFacingBandMm = 1.5;
constexpr double kCapBelowLineMm = 0.2;

}  // namespace gum
