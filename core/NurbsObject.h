// Base of the NURBS curve and the skinned surface, carrying the routines both
// share. The routines use no state of the object and take everything as
// arguments.
#pragma once

#include <vector>

class NurbsKnotVector;
class NurbsPointList;

class NurbsObject {
public:
    virtual ~NurbsObject() = default;

    // N(i, p)(t) by the Cox-de Boor recursion, computed bottom-up in float.
    // The degree-0 functions are 1 on [U[k], U[k+1]) and also at t == 1.0 when
    // U[k+1] == 1.0, so the clamped end belongs to the last span. A zero
    // denominator makes its term 0. Indices outside the knot vector give 0.
    static float BasisFunction(int i, int p, float t, const NurbsKnotVector* knots);

    // Chord-length parameters for the points and a clamped knot vector (p + 1
    // zeros, the averaged inner knots, p + 1 ones) appended to knots. Refused
    // (false, nothing changed) for fewer than p + 1 points, a total length that
    // is not positive, or more knots than the vector can hold.
    static bool BuildChordKnots(int p, NurbsPointList* points, NurbsKnotVector* knots, float total,
                                const float* chords);

    // For each of count samples at multiples of step, the index of the first of
    // the p + 1 control points whose basis functions are non-zero there. A
    // sample at most 0.0005 steps above a knot keeps the span ending at it.
    static std::vector<int> BuildSpanTable(const NurbsKnotVector* knots, int p, float step,
                                           int count);

    // The inverted n x n collocation matrix of a cubic interpolation through
    // the n points of the list: the ends, the second point at parameter a, the
    // inner points at the knots U[i + 2], the last but one at b. Row-major;
    // empty for fewer than 7 points, a knot vector that does not match, or a
    // singular matrix.
    static std::vector<float> BuildInterpolationMatrix(const NurbsPointList* points,
                                                       const NurbsKnotVector* knots, float a, float b);

    // Replaces the n points of the list by the control points that the
    // inverted collocation matrix gives for them, one coordinate at a time.
    static void SolveControlPoints(const float* inverse, NurbsPointList* points);
};
