// Closeness of two vectors, each component checked on its own so a failure
// names the component that is off.
#pragma once

#include "core/VectorTypes.h"

#include <gtest/gtest.h>

#include <string_view>

namespace testsupport {

inline void ExpectNear(const Vector3d& a, const Vector3d& b, double tol = 1e-9, std::string_view what = {}) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace testsupport
