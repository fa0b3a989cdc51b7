#include "Gum2Fixtures.h"

#include <gtest/gtest.h>

#include <vtkPolyData.h>

namespace {

using gumfixtures::Gum2Sample;

TEST(GingivaSurface2, SampleBuildsBothJaws) {
    Gum2Sample s;
    ASSERT_TRUE(s.gum);
    EXPECT_GT(s.gum->GetUpperPolyData()->GetNumberOfPoints(), 1000);
    EXPECT_GT(s.gum->GetLowerPolyData()->GetNumberOfPoints(), 1000);
}

}  // namespace
