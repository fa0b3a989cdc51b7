// Plans of the first version: the two poses of each slot in an old node
// blob, and the manual step sizes an old interval's step count gives.
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentNodePoses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace {

// A pose set with slot `slot` moved by mm along X and turned by degrees about Z.
void Move(TreatmentNodePoses& poses, int slot, double mm, double degrees) {
    MotionTransform* t = poses.GetTransform(slot);
    // Turned in place, then moved: the position is the move alone.
    t->PostMultiply();
    t->vtkTransform::RotateZ(degrees);
    t->vtkTransform::Translate(mm, 0, 0);
    t->Update();
}

struct StepCase {
    const char* what;
    int slot;
    double mm, degrees;
    int steps;
    float linear, angular;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.what; }

class Version1PlanSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Version1PlanSteps, TheLargestIncreasePerStepRoundedUp) {
    const StepCase& c = GetParam();
    TreatmentNodePoses a, b;
    Move(a, 9, 1.0, 0);  // a tooth that stands still in both
    Move(b, 9, 1.0, 0);
    Move(b, c.slot, c.mm, c.degrees);
    float linear = -1, angular = -1;
    TreatmentDataManagerActors::ComputeVersion1StepSizes(a, b, c.steps, &linear, &angular);
    EXPECT_FLOAT_EQ(linear, c.linear);
    EXPECT_FLOAT_EQ(angular, c.angular);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, Version1PlanSteps,
    ::testing::Values(StepCase{"3.2 mm and 14 degrees in 10", 5, 3.2, 14, 10, 0.5f, 2.0f},
                      StepCase{"5.0 mm and 20 degrees in 10", 5, 5.0, 20, 10, 0.5f, 2.0f},
                      StepCase{"5.1 mm in 10", 20, 5.1, 0, 10, 1.0f, 0.0f},
                      StepCase{"only negative moves", 5, -3.0, -12, 10, 0.0f, 0.0f},
                      StepCase{"no steps", 5, 3.2, 14, 0, 0.0f, 0.0f},
                      StepCase{"a negative count", 5, 3.2, 14, -4, 0.0f, 0.0f},
                      StepCase{"slot 33 is not a tooth of the plans", 33, 8.0, 30, 10, 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<StepCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

// An old node blob: slot s's first pose stands at x = s, its second at 100 + s.
std::string Blob() {
    std::string blob(std::size_t(TreatmentNodePoses::kVersion1Slots) * TreatmentNodePoses::kVersion1SlotSize, '\0');
    for (int s = 0; s < TreatmentNodePoses::kVersion1Slots; ++s)
        for (int pose = 0; pose < 2; ++pose) {
            float values[19] = {1, 0, 0, float(pose * 100 + s), 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
            std::memcpy(&blob[s * 153 + pose * 76], values, sizeof values);
        }
    return blob;
}

double X(const TreatmentNodePoses& poses, int slot) {
    double p[3];
    poses.GetTransform(slot)->GetPosition(p);
    return p[0];
}

TEST(Version1PlanRecord, EachSlotTakesOneOfItsTwoPosesAndSlot39TheOther) {
    const std::string blob = Blob();
    TreatmentNodePoses first, second;
    ASSERT_TRUE(first.ReadVersion1Record(blob.data(), blob.size(), true));
    ASSERT_TRUE(second.ReadVersion1Record(blob.data(), blob.size(), false));
    for (int s = 0; s < 39; ++s) {
        EXPECT_EQ(X(first, s), s);
        EXPECT_EQ(X(second, s), 100 + s);
    }
    EXPECT_EQ(X(first, 39), 138);
    EXPECT_EQ(X(second, 39), 38);
    for (int s = 0; s < 40; ++s) EXPECT_EQ(first.GetFlags()[s], 0) << s;

    // Short or not a number: refused, nothing changed.
    std::string bad = blob;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&bad[20 * 153 + 76 + 12], &nan, 4);
    EXPECT_FALSE(first.ReadVersion1Record(bad.data(), bad.size(), false));
    EXPECT_FALSE(first.ReadVersion1Record(blob.data(), blob.size() - 1, false));
    EXPECT_EQ(X(first, 20), 20);
}

}  // namespace
