// Tolerant comparison of two floats, used by the NURBS knot code to decide
// whether two knots are the same value.
#pragma once

// 0 when |a - b| < 0.00005 (the difference formed as a float and compared in
// double precision), 1 when a - b > 0, -1 otherwise.
int FloatCompare(float a, float b);
