// Image-baseline checks for tests that draw: the window's image is compared
// with a PNG committed under tests/baselines/ through vtkImageDifference. The
// threshold tolerates driver noise (a pixel or two of shift, slight shading
// differences) but fails on a wrong colour, a missing actor or a moved object.
//
//   EXPECT_TRUE(testsupport::MatchesBaseline(window, "sample-case-front"));
//
// The image drawn is always left in <build>/test-output/<name>.png. On a
// mismatch the difference image goes beside it as <name>-diff.png and both are
// named in the failure. MALVORA_UPDATE_BASELINES=1 rewrites the baseline from
// this run; a missing baseline fails and says so.
#pragma once

#include <gtest/gtest.h>

#include <string>

class vtkImageData;
class vtkRenderWindow;

namespace testsupport {

// Largest accepted vtkImageDifference thresholded error (the per-pixel error
// beyond the filter's own tolerance, averaged over the image).
inline constexpr double kBaselineTolerance = 0.05;

// Renders the window and compares its colour buffer with the baseline.
::testing::AssertionResult MatchesBaseline(vtkRenderWindow* window, const std::string& name,
                                           double tolerance = kBaselineTolerance);

// The same check for an image made otherwise (3-component unsigned char).
::testing::AssertionResult ImageMatchesBaseline(vtkImageData* image, const std::string& name,
                                                double tolerance = kBaselineTolerance);

}  // namespace testsupport
