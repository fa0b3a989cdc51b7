/*
 * Checks how the way between a plan's nodes is divided into steps, and how the teeth are then
 * posed at a given step. A test sets limits in the step table or on single intervals, places teeth
 * on the nodes and calls Arrange, which gives the total of steps and fills the grids in `steps`.
 * ApplyStepPoses relies on those results, so it comes after Arrange; it moves the teeth and sets
 * the movement of that one step. The arch is shared, so teeth keep the pose last applied, while
 * `steps` is new for each test.
 */
#include "support/TreatmentFixtures.h"

#include "model/ToothActor.h"
#include "treatment/StepLimitTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using fixtures::Plan;
using fixtures::Pose;

// The two teeth that most tests move. The arch must hold a tooth in kSlot, since its motion
// transform is used without a null check.
constexpr int kSlot = 8;
constexpr int kOther = 9;

// One limit repeated for all 32 entries, so the result does not depend on which slot a test picks.
// The caller receives ownership and hands it on to the table.
std::unique_ptr<float[]> Row(float v) {
    auto r = std::make_unique<float[]>(32);
    for (int i = 0; i < 32; ++i) r[i] = v;
    return r;
}

// Pair A 0.1 mm / 0.5 deg, B 0.2 / 1.0, C 0.05 / 0.25.
void PhasedTable(StepLimitTable* t, int start, int finish) {
    t->Clear();
    // The tests that skip this table get the uniform arrangement instead of the phased one.
    t->version = 3.0f;
    t->startStepCount = start;
    t->finishStepCount = finish;
    // In each pair, row 0 limits the shift in millimetres and row 1 the turn in degrees.
    t->SetRowA(0, Row(0.1f));
    t->SetRowA(1, Row(0.5f));
    t->SetRowB(0, Row(0.2f));
    t->SetRowB(1, Row(1.0f));
    t->SetRowC(0, Row(0.05f));
    t->SetRowC(1, Row(0.25f));
    t->SetRowD(0, Row(0.2f));
    t->SetRowD(1, Row(1.0f));
}

struct StepArrangement : ::testing::Test {
    DentalArchAssembly* arch = fixtures::SharedArch();
    TreatmentStepArrInfos steps;
    void SetUp() override { ASSERT_NE(arch, nullptr); }
    // Interval k leads from node k to node k + 1. It is returned by reference, so tests also use
    // it to switch an interval to manual steps before arranging.
    TreatmentInteractorIntervalInfo& Interval(int k) { return steps.GetIntervals(0)[k]; }
};

TEST_F(StepArrangement, FewerThanTwoNodesArrangeNothing) {
    // Steps lie between two nodes, so a single node or none leaves nothing to divide.
    Plan plan(0, 1, &steps);
    EXPECT_EQ(plan.Arrange(arch), 0);
    Plan none(0, 0, &steps);
    EXPECT_EQ(none.Arrange(arch), 0);
}

TEST_F(StepArrangement, StartAndFinishBudgets) {
    PhasedTable(steps.GetStepLimits(), 3, 2);
    Plan plan(0, 2, &steps);
    plan.Set(1, kSlot, Pose(2.0, 0, 0));    // beyond 3 x 0.1 + 2 x 0.05
    // 0.2 / 0.1 = 2 start steps, below the budget of 3, so this tooth needs neither main nor
    // finishing steps.
    plan.Set(1, kOther, Pose(0.2, 0, 0));   // within the start budget
    const int total = plan.Arrange(arch);
    const auto& iv = Interval(0);
    EXPECT_EQ(iv.GetPhaseA(kSlot), 3);
    EXPECT_EQ(iv.GetPhaseC(kSlot), 2);
    EXPECT_EQ(iv.GetPhaseB(kSlot), 8);  // (2.0 - 0.3 - 0.1) / 0.2
    EXPECT_EQ(iv.GetPhaseA(kOther), 2);
    EXPECT_EQ(iv.GetPhaseB(kOther), 0);
    EXPECT_EQ(iv.GetPhaseC(kOther), 0);
    // The interval is as long as its slowest tooth, 3 + 8 + 2 = 13; the 2 steps of the other tooth
    // run beside these and are not added.
    EXPECT_EQ(total, 13);
    // The grid walks 0.1 per step at A, 0.2 at B, 0.05 at C, and reaches 2.0.
    const float expected[] = {0, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f, 1.3f, 1.5f, 1.7f, 1.9f, 1.95f, 2.0f};
    for (int m = 0; m <= 13; ++m)
        EXPECT_NEAR(steps.stepTranslationGrid[TreatmentStepArrInfos::Cell(m, kSlot)].x, expected[m], 1e-5) << m;
    // The short mover holds its end after its own two steps.
    EXPECT_NEAR(steps.stepTranslationGrid[TreatmentStepArrInfos::Cell(13, kOther)].x, 0.2f, 1e-5);
    // The flag of step m tells whether the tooth moves in that step: step 2 is the short mover's
    // last, and from step 3 on it stands still.
    EXPECT_EQ(steps.stepMovedFlags[TreatmentStepArrInfos::Cell(2, kOther)], 1);
    EXPECT_EQ(steps.stepMovedFlags[TreatmentStepArrInfos::Cell(3, kOther)], 0);
}

TEST_F(StepArrangement, AManualIntervalEndsTheFinishingPass) {
    PhasedTable(steps.GetStepLimits(), 3, 2);
    Plan plan(0, 3, &steps);
    plan.Set(1, kSlot, Pose(2.0, 0, 0));
    plan.Set(2, kSlot, Pose(3.0, 0, 0));
    // A manual interval uses its own step length instead of the phases: 1.1 mm at 0.25 mm is 4.4,
    // which gives the 4 steps expected below.
    Interval(1).SetManualSteps(true);
    Interval(1).SetLinearStep(0.25f);
    plan.Arrange(arch);
    EXPECT_EQ(Interval(0).GetPhaseA(kSlot), 3);
    EXPECT_EQ(Interval(0).GetPhaseC(kSlot), 0);  // no finishing steps before a manual interval
    // (2.0 - 0.3) / 0.2 = 8.5: the 0.1 left over is not above its threshold
    // and is carried into the next interval, which grows by it.
    EXPECT_EQ(Interval(0).GetPhaseB(kSlot), 8);
    EXPECT_NEAR(Interval(1).GetTranslationDelta(kSlot).amount, 1.1f, 1e-5);
    EXPECT_EQ(Interval(1).GetPhaseB(kSlot), 4);
    // Intervals are laid end to end, so the second starts at the step count of the first, 3 + 8 =
    // 11. Three nodes make two intervals, and the entry after them is marked with -1.
    EXPECT_EQ(Interval(1).GetStartStep(), Interval(0).GetStepCount());
    EXPECT_EQ(Interval(2).GetStartStep(), -1);
}

TEST_F(StepArrangement, EightyStepsLeaveTheGridsAlone) {
    Plan plan(0, 2, &steps);  // the older, uniform arrangement
    Interval(0).SetManualSteps(true);
    Interval(0).SetLinearStep(0.5f);
    const int cell = TreatmentStepArrInfos::Cell(40, kSlot);
    // A marker no arrangement of this plan would produce; if it is still there afterwards, the
    // grids were not written.
    steps.stepTranslationGrid[cell] = Vector3f(-7, -7, -7);
    // 40.0 / 0.5 = 80 steps, the first count that is too long for the grids. The total is still
    // reported.
    plan.Set(1, kSlot, Pose(40.0, 0, 0));
    EXPECT_EQ(plan.Arrange(arch), 80);
    EXPECT_EQ(steps.stepTranslationGrid[cell].x, -7.0f);
    int k = -1, l = -1;  // such a plan is never posed from the grids
    plan.list.ApplyStepPoses(arch, 79, &k, &l, -1);
    EXPECT_EQ(k, -1);
    // One step fewer, 39.5 / 0.5 = 79, and the grids are filled: cell 40 then holds 40 x 0.5 = 20
    // mm.
    plan.Set(1, kSlot, Pose(39.5, 0, 0));
    EXPECT_EQ(plan.Arrange(arch), 79);
    EXPECT_NEAR(steps.stepTranslationGrid[cell].x, 20.0f, 1e-4);
}

TEST_F(StepArrangement, UniformSpreadsEveryMoverOverTheInterval) {
    Plan plan(0, 2, &steps);
    plan.Set(1, kSlot, Pose(0.5, 0, 0));
    plan.Set(1, kOther, Pose(1.5, 0, 0));
    ASSERT_EQ(plan.Arrange(arch), 5);
    // Both teeth use all 5 steps, 0.5 / 5 = 0.1 and 1.5 / 5 = 0.3 mm at a time. In the phased form
    // the shorter mover would have stopped early.
    for (int m = 0; m <= 5; ++m) {
        EXPECT_NEAR(steps.stepTranslationGrid[TreatmentStepArrInfos::Cell(m, kSlot)].x, 0.1f * m, 1e-5);
        EXPECT_NEAR(steps.stepTranslationGrid[TreatmentStepArrInfos::Cell(m, kOther)].x, 0.3f * m, 1e-5);
    }
    // An interval without movement has no steps in this form.
    Plan still(0, 2, &steps);
    EXPECT_EQ(still.Arrange(arch), 0);
}

TEST(DominantAxis, LargestComponentAndItsSign) {
    // The size of a component counts without its sign, and the axis need not have length 1. Of
    // equal components the first wins, and a zero axis gives index -1 with sign 1.
    struct Case {
        double axis[3];
        int index, sign;
    } cases[] = {{{0.6, -0.8, 0}, 1, -1}, {{0.5, 0.5, 0.7071}, 2, 1}, {{0.5, 0.5, 0}, 0, 1},
                 {{-3, 0, 0}, 0, -1}, {{0, 0, 0}, -1, 1}};
    for (const Case& c : cases) {
        // Starts at 0, which no case expects, so a call that left the sign unset would be noticed.
        int sign = 0;
        EXPECT_EQ(TreatmentStepArrInfos::DominantAxisSign(c.axis, &sign), c.index);
        EXPECT_EQ(sign, c.sign);
    }
}

// Adds nothing to the fixture; it only gives the posing tests a suite name of their own.
struct StagePoses : StepArrangement {};

TEST_F(StagePoses, IntervalsOfFourAndThreeSteps) {
    Plan plan(0, 3, &steps);
    for (int k = 0; k < 2; ++k) {
        Interval(k).SetManualSteps(true);
        Interval(k).SetLinearStep(0.25f);
    }
    plan.Set(1, kSlot, Pose(1.0, 0, 0));
    plan.Set(2, kSlot, Pose(1.75, 0, 0));
    // 1.0 / 0.25 = 4 steps and 0.75 / 0.25 = 3 steps, so the node between them is at step 4.
    ASSERT_EQ(plan.Arrange(arch), 7);
    int k = -1, l = -1;
    // A step on an inner node belongs to the interval that begins there, so step 4 is offset 0 of
    // interval 1. The last step has no interval after it and stays at the end of its own, offset
    // 3.
    steps.FindInterval(3, 0, 4, &k, &l);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(l, 0);
    steps.FindInterval(3, 0, 7, &k, &l);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(l, 3);
    steps.FindInterval(3, 0, 3, &k, &l);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(l, 3);

    MotionTransform* motion = arch->GetTooth(kSlot)->GetMotionTransform();
    // Step 9 is past the end and is treated as the last step, 7.
    plan.list.ApplyStepPoses(arch, 9, &k, &l, -1);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(l, 3);
    EXPECT_TRUE(motion->IsSamePose(plan.nodes[2]->GetTransform(kSlot)));
    plan.list.ApplyStepPoses(arch, 4, &k, &l, -1);
    EXPECT_TRUE(motion->IsSamePose(plan.nodes[1]->GetTransform(kSlot)));
    // The movement reported is that of the single step from 3 to 4, not the 1.0 mm covered since
    // the start. It is there although step 4 already counts as offset 0 of the next interval.
    EXPECT_NEAR(steps.GetToothTranslation(kSlot), 0.25f, 1e-5);
    plan.list.ApplyStepPoses(arch, 2, &k, &l, -1);
    double p[3];
    motion->GetPosition(p);
    EXPECT_NEAR(p[0], 0.5, 1e-5);
    // No step leads to step 0, so the movement left from the call before must be cleared for all
    // slots.
    plan.list.ApplyStepPoses(arch, 0, &k, &l, -1);
    for (int slot = 1; slot <= 16; ++slot) {
        EXPECT_EQ(steps.GetToothTranslation(slot), 0.0f);
        EXPECT_EQ(steps.GetToothRotation(slot), 0.0f);
    }
    // A filter poses one tooth only.
    plan.list.ApplyStepPoses(arch, 7, &k, &l, kOther);
    // kSlot still stands where step 0 put it. Without the filter, step 7 would have moved it to
    // 1.75.
    motion->GetPosition(p);
    EXPECT_NEAR(p[0], 0.0, 1e-5);
}

TEST_F(StagePoses, StepRotationsAddUpToTheTurn) {
    PhasedTable(steps.GetStepLimits(), 3, 2);
    Plan plan(0, 3, &steps);
    // 7.3 degrees about -z in the first interval, nothing in the second.
    plan.Set(1, kSlot, Pose(0, 0, 0, 7.3, 0, 0, -1));
    plan.Set(2, kSlot, Pose(0, 0, 0, 7.3, 0, 0, -1));
    // Gives the second interval some movement while kSlot stands still in it, so that the sum
    // below also covers steps that must add no turn.
    plan.Set(2, kOther, Pose(0.5, 0, 0));
    const int total = plan.Arrange(arch);
    const int boundary = Interval(1).GetStartStep();
    ASSERT_GT(boundary, 1);
    int k, l;
    float sum = 0;
    for (int s = 1; s <= total; ++s) {
        plan.list.ApplyStepPoses(arch, s, &k, &l, -1);
        // The turn is reported on the dominant axis only, here z, with the sign of the axis:
        // turning about -z gives negative values and leaves x and y at exactly 0.
        const Vector3f r = steps.GetStepRotation(kSlot);
        EXPECT_EQ(r.x, 0.0f);
        EXPECT_EQ(r.y, 0.0f);
        sum += steps.GetToothRotation(kSlot);
        if (s == boundary) {
            // On the node: what the grid left of the interval's angle.
            const float before = steps.stepRotationGrid[TreatmentStepArrInfos::Cell(s - 1, kSlot)].x;
            EXPECT_NEAR(r.z, -(Interval(0).GetRotationDelta(kSlot).amount - before), 1e-4);
        }
    }
    EXPECT_NEAR(sum, -7.3f, 1e-3);
}

TEST_F(StagePoses, RandomPlansEndOnTheirNodesAndStepsAddUp) {
    // The fixed seed gives the same plans on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> move(-1.2, 1.2), turn(-8, 8);
    for (int round = 0; round < 4; ++round) {
        PhasedTable(steps.GetStepLimits(), 3, 2);
        // The rounds alternate between 3 and 4 nodes, that is 2 and 3 intervals.
        const int count = 3 + round % 2;
        Plan plan(0, count, &steps);
        for (int n = 1; n < count; ++n)
            for (int slot = 1; slot <= 16; ++slot)
                if (arch->GetTooth(slot) != nullptr)
                    plan.Set(n, slot, Pose(move(rng), move(rng), move(rng) / 2, turn(rng), move(rng), move(rng), 1));
        const int total = plan.Arrange(arch);
        ASSERT_GT(total, 0);
        // From 80 steps on the grids are not filled and the plan could not be posed, so the moves
        // are kept small enough to stay below.
        ASSERT_LT(total, 80);
        int k, l;
        // The shared arch still holds the last pose of the round before; step 0 has to bring every
        // tooth back to the first node.
        plan.list.ApplyStepPoses(arch, 0, &k, &l, -1);
        Vector3f sum[40] = {};
        for (int slot = 1; slot <= 16; ++slot)
            if (ToothActor* t = arch->GetTooth(slot)) {
                EXPECT_TRUE(t->GetMotionTransform()->IsSamePose(plan.nodes[0]->GetTransform(slot))) << slot;
            }
        for (int s = 1; s <= total; ++s) {
            plan.list.ApplyStepPoses(arch, s, &k, &l, -1);
            // Empty slots are summed as well, but the comparison below skips them.
            for (int slot = 1; slot <= 16; ++slot) {
                const Vector3f v = steps.GetStepTranslation(slot);
                sum[slot] = Vector3f(sum[slot].x + v.x, sum[slot].y + v.y, sum[slot].z + v.z);
            }
        }
        for (int slot = 1; slot <= 16; ++slot) {
            ToothActor* t = arch->GetTooth(slot);
            if (t == nullptr) continue;
            MotionTransform* last = plan.nodes[count - 1]->GetTransform(slot);
            // The loop ended on the last step, so each tooth must now stand on its last node's
            // pose, not merely near it.
            EXPECT_TRUE(t->GetMotionTransform()->IsSamePose(last)) << "round " << round << " slot " << slot;
            double a[3], b[3];
            last->GetPosition(a);
            plan.nodes[0]->GetTransform(slot)->GetPosition(b);
            // The single steps must add up to the way from the first node to the last. The
            // tolerance is wider than for one step because rounding gathers over the float sum.
            EXPECT_NEAR(sum[slot].x, a[0] - b[0], 1e-3);
            EXPECT_NEAR(sum[slot].y, a[1] - b[1], 1e-3);
            EXPECT_NEAR(sum[slot].z, a[2] - b[2], 1e-3);
        }
    }
}

}  // namespace
