/*
 * Orders two floats with a tolerance; a NaN difference gives -1.
 */
#include "core/FloatCompare.h"

#include <cmath>

int FloatCompare(float a, float b) {
    const float d = a - b;
    if (std::fabs(static_cast<double>(d)) < 0.00005) return 0;
    return d > 0.0f ? 1 : -1;
}
