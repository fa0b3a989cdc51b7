#include "support/TreatmentFixtures.h"

#include "treatment/StepLimitTable.h"
#include "treatment/TreatmentInteractorIntervalInfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fixtures::Pose;

constexpr int kSlot = 8;  // an upper central incisor of the sample

struct IntervalCount : ::testing::Test {
    DentalArchAssembly* arch = fixtures::SharedArch();
    StepLimitTable table;
    TreatmentInteractorIntervalInfo iv;
    void SetUp() override {
        ASSERT_NE(arch, nullptr);
        ASSERT_NE(arch->GetTooth(kSlot), nullptr);
        table.SetDefaultRowsB();
        iv.SetStepLimitTable(&table);
        iv.SetThresholds(0.1f, 1.0f);
    }
    void Move(MotionTransform* to, MotionTransform* from = nullptr) {
        iv.fromTransforms[kSlot]->Copy(from != nullptr ? from : Pose(0, 0, 0).GetPointer());
        iv.toTransforms[kSlot]->Copy(to);
        iv.ComputeDeltas(arch, 0);
    }
};

TEST_F(IntervalCount, ManualStepsCountTheDecidingQuantity) {
    iv.SetManualSteps(true);
    // 1.00 mm and 3 degrees at 0.3 mm / 2 degrees: 3 linear steps rule, the
    // linear leftover (about 0.1) is not above its threshold and stays.
    Move(Pose(1.0, 0, 0, 3.0, 0, 0, 1));
    EXPECT_NEAR(iv.GetRotationDelta(kSlot).amount, 3.0f, 1e-4);
    iv.ComputeStepCounts(arch, 0, false);
    EXPECT_EQ(iv.GetPhaseB(kSlot), 3);
    EXPECT_NEAR(iv.Remainder(kSlot).linear, 0.1f, 1e-4);
    EXPECT_EQ(iv.Remainder(kSlot).angular, 0.0f);
    EXPECT_EQ(iv.GetStepCount(), 3);

    // 1.05 mm: 1.05f / 0.3f truncates to 3, the leftover 0.15 earns a fourth.
    iv.ClearCounts();
    Move(Pose(1.05, 0, 0));
    iv.ComputeStepCounts(arch, 0, false);
    EXPECT_EQ(iv.GetPhaseB(kSlot), 4);
    EXPECT_EQ(iv.Remainder(kSlot).linear, 0.0f);
}

TEST_F(IntervalCount, NoMovementIsOneStep) {
    Move(Pose(0, 0, 0));
    for (int s = 0; s <= 16; ++s) iv.SetPhaseA(s, -1);
    iv.ComputeStepCounts(arch, 0, true);
    EXPECT_EQ(iv.GetStepCount(), 1);
    EXPECT_EQ(iv.GetPhaseA(kSlot), 0);
}

TEST_F(IntervalCount, UnusableSizesCountWithTheDefaultLimits) {
    // A zero or non-finite size would divide by zero: the pair-B defaults
    // (0.2 mm, 1 degree) count instead.
    for (float bad : {0.0f, -0.3f, NAN, INFINITY}) {
        iv.ClearCounts();
        iv.SetManualSteps(true);
        iv.SetLinearStep(bad);
        Move(Pose(1.0, 0, 0));
        iv.ComputeStepCounts(arch, 0, false);
        EXPECT_EQ(iv.GetPhaseB(kSlot), 5) << bad;
    }
    table.GetRowPtrB(0)[kSlot] = 0.0f;
    iv.ClearCounts();
    iv.SetManualSteps(false);
    Move(Pose(0.6, 0, 0));
    for (int s = 0; s <= 16; ++s) iv.SetPhaseA(s, 0), iv.SetPhaseB(s, -1), iv.SetPhaseC(s, 0);
    iv.ComputeStepCounts(arch, 0, false);
    EXPECT_EQ(iv.GetPhaseB(kSlot), 3);
}

TEST_F(IntervalCount, PhasesTakeTheirOwnLimits) {
    auto a = std::make_unique<float[]>(32), c = std::make_unique<float[]>(32);
    auto aa = std::make_unique<float[]>(32), ca = std::make_unique<float[]>(32);
    for (int i = 0; i < 32; ++i) a[i] = 0.1f, c[i] = 0.05f, aa[i] = 0.5f, ca[i] = 0.25f;
    table.SetRowA(0, std::move(a));
    table.SetRowA(1, std::move(aa));
    table.SetRowC(0, std::move(c));
    table.SetRowC(1, std::move(ca));
    Move(Pose(1.0, 0, 0));
    // Three steps at A (0.3), two at C (0.1): the rest, 0.6, at B (0.2) is 3.
    iv.SetPhaseA(kSlot, 3);
    iv.SetPhaseB(kSlot, -1);
    iv.SetPhaseC(kSlot, 2);
    iv.ComputeStepCounts(arch, 0, false);
    EXPECT_EQ(iv.GetPhaseB(kSlot), 3);
    EXPECT_EQ(iv.GetStepCount(), 8);
    // At C alone: 1.0 / 0.05 = 20 rounded counts.
    const auto rounded = iv.ComputeRoundedStepCounts(arch, 0);
    EXPECT_EQ(rounded[kSlot], 20);
}

TEST_F(IntervalCount, ALeftoverCarriesIntoTheNextInterval) {
    iv.SetManualSteps(true);
    iv.SetLinearStep(0.25f);
    iv.SetThresholds(0.1f, 1.0f);
    // 0.8 mm at 0.25: three steps and 0.05 left, below the 0.1 threshold.
    Move(Pose(0.8, 0, 0));
    iv.ComputeStepCounts(arch, 0, false);
    ASSERT_EQ(iv.GetPhaseB(kSlot), 3);
    ASSERT_NEAR(iv.Remainder(kSlot).linear, 0.05f, 1e-5);
    int lastMoving[40];
    std::fill(std::begin(lastMoving), std::end(lastMoving), -1);
    lastMoving[kSlot] = 1;  // the tooth moves again later
    iv.SettleRemainders(lastMoving, 0);
    double p[3];
    iv.GetToTransform(kSlot)->GetPosition(p);
    EXPECT_NEAR(p[0], 0.75, 1e-5);
    EXPECT_NEAR(iv.GetTranslationDelta(kSlot).amount, 0.75f, 1e-5);

    // The next interval starts there and is 0.05 mm longer.
    TreatmentInteractorIntervalInfo next;
    next.SetStepLimitTable(&table);
    next.fromTransforms[kSlot]->Copy(iv.GetToTransform(kSlot));
    next.toTransforms[kSlot]->Copy(Pose(1.8, 0, 0));
    next.ComputeDeltas(arch, 0);
    EXPECT_NEAR(next.GetTranslationDelta(kSlot).amount, 1.05f, 1e-5);
}

}  // namespace
