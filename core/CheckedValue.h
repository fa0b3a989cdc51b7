// The checks a reader of case files makes on each value before it takes a
// file: finite, within what a case can hold, and rotations that are
// rotations. Written once here so that every reader draws the same line.
#pragma once

#include <cmath>
#include <cstddef>

namespace checked {

// No point, shift or translation of a case lies this far out (mm).
inline constexpr double kCoordinateLimit = 1000.0;
// The columns of a rotation part are of unit length and orthogonal within this.
inline constexpr double kRigidTolerance = 1e-3;
// No angle correction of a case goes past a full turn (degrees).
inline constexpr double kAngleLimit = 360.0;
// A tooth's recorded turn about one axis sums every turn the user gave it,
// back and forth: ten full turns is past any plan (degrees).
inline constexpr double kRecordedTurnLimit = 3600.0;
// A step limit (mm or degrees) must be above this.
inline constexpr double kStepFloor = 0.001;

template <typename T>
bool Finite(T v) {
    return std::isfinite(static_cast<double>(v));
}

// Finite and within [low, high].
template <typename T>
bool InRange(T v, double low, double high) {
    const double d = static_cast<double>(v);
    return std::isfinite(d) && d >= low && d <= high;
}

// A coordinate, shift or translation of a case, in mm.
template <typename T>
bool Coordinate(T v) {
    return InRange(v, -kCoordinateLimit, kCoordinateLimit);
}

// An angle correction, in degrees.
template <typename T>
bool Angle(T v) {
    return InRange(v, -kAngleLimit, kAngleLimit);
}

// A recorded turn about one axis, in degrees.
template <typename T>
bool RecordedTurn(T v) {
    return InRange(v, -kRecordedTurnLimit, kRecordedTurnLimit);
}

template <typename T>
bool Coordinates(const T* v, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!Coordinate(v[i])) return false;
    return true;
}

// A step limit: above kStepFloor (compared in the value's own type, so that
// a float 0.001 is not above it) and no larger than a case.
template <typename T>
bool StepLimit(T v) {
    const double d = static_cast<double>(v);
    return std::isfinite(d) && v > static_cast<T>(kStepFloor) && d <= kCoordinateLimit;
}

// A tooth's frame as files keep it: its origin a coordinate, and three axes
// each of some length yet no longer than a case (so that their lengths and
// products stay finite), not lying in one plane.
template <typename T>
bool Frame(const T* origin, const T* x, const T* y, const T* z) {
    if (!Coordinates(origin, 3)) return false;
    double axes[3][3];
    const T* given[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        if (!Coordinates(given[a], 3)) return false;
        double length = 0;
        for (int i = 0; i < 3; ++i) length += static_cast<double>(given[a][i]) * static_cast<double>(given[a][i]);
        length = std::sqrt(length);
        if (!(length > 0.0)) return false;
        for (int i = 0; i < 3; ++i) axes[a][i] = static_cast<double>(given[a][i]) / length;
    }
    const double(&u)[3] = axes[0];
    const double(&v)[3] = axes[1];
    const double(&w)[3] = axes[2];
    const double volume =
        u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
    return std::fabs(volume) > 1e-6;
}

// A 4 x 4 matrix given row by row (m[4 * row + column]) that places a body
// scaled evenly by a factor in [minScale, maxScale]: its upper 3 x 3 part a
// rotation times that factor (columns of one length, orthogonal), its
// translation a coordinate, its last row 0 0 0 1.
template <typename T>
bool ScaledRigid(const T* m, double minScale, double maxScale) {
    double d[16];
    for (int i = 0; i < 16; ++i) {
        d[i] = static_cast<double>(m[i]);
        if (!std::isfinite(d[i])) return false;
    }
    auto dot = [&d](int a, int b) { return d[a] * d[b] + d[4 + a] * d[4 + b] + d[8 + a] * d[8 + b]; };
    const double scale = std::sqrt(dot(0, 0));
    if (!(scale >= minScale && scale <= maxScale)) return false;
    for (int a = 0; a < 3; ++a) {
        for (int b = a; b < 3; ++b)
            if (std::fabs(dot(a, b) / (scale * scale) - (a == b ? 1.0 : 0.0)) > kRigidTolerance) return false;
        if (!Coordinate(d[4 * a + 3])) return false;
    }
    return std::fabs(d[12]) <= kRigidTolerance && std::fabs(d[13]) <= kRigidTolerance &&
           std::fabs(d[14]) <= kRigidTolerance && std::fabs(d[15] - 1.0) <= kRigidTolerance;
}

// The same for a rigid body: a rotation part (unit, orthogonal columns).
template <typename T>
bool Rigid(const T* m) {
    return ScaledRigid(m, 1.0 - kRigidTolerance, 1.0 + kRigidTolerance);
}

}  // namespace checked
