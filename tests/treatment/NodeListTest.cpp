#include "support/TreatmentFixtures.h"

#include "treatment/PlanFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using fixtures::Pose;

// Marks each interval's settings by its index (linear step 1 + i) and reads
// back which interval's settings each index now holds (0 for a reset one).
struct IntervalShifts : ::testing::Test {
    TreatmentStepArrInfos steps;
    TreatmentNodeList list;
    void SetUp() override {
        list.SetArch(1);
        list.SetStepArrInfos(&steps);
        for (int i = 0; i < 15; ++i) {
            list.GetIntervals()[i].SetLinearStep(float(i + 1));
            list.GetIntervals()[i].SetManualSteps(true);
        }
    }
    std::vector<int> Marks(int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) {
            const auto& iv = list.GetIntervals()[i];
            out.push_back(iv.IsManualSteps() ? int(iv.GetLinearStep()) - 1 : -1);
        }
        return out;
    }
};

TEST_F(IntervalShifts, Insertion) {
    struct Case {
        int p, n;
        std::vector<int> marks;
    } cases[] = {
        {3, 5, {0, -1, -1, 2, 3, 5}},   // middle: 2..3 move up to 3..4, 1 and 2 reset
        {5, 5, {0, 1, 2, -1, -1, 5}},   // appended: nothing moves, 3 and 4 reset
        {1, 4, {-1, 0, 1, 2, 4}},       // first: every interval moves up, 0 reset
    };
    for (const Case& c : cases) {
        SetUp();
        list.ShiftIntervalsForInsertion(c.p, c.n);
        EXPECT_EQ(Marks(int(c.marks.size())), c.marks) << c.p;
    }
}

TEST_F(IntervalShifts, RemovalAndReplacement) {
    struct Case {
        int kind, p, n;  // 0 removal, 1 replacement
        std::vector<int> marks;
    } cases[] = {
        {0, 1, 5, {1, 2, 3, 3, 4}},    // first removed: all move down, none reset
        {0, 5, 5, {0, 1, 2, -1, 4}},   // last removed: interval 3 reset only
        {0, 3, 5, {0, -1, 3, -1, 4}},  // middle: the two around it merge, reset
        {1, 1, 5, {-1, 1, 2, 3}},
        {1, 5, 5, {0, 1, 2, -1}},
        {1, 3, 5, {0, -1, -1, 3}},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.kind == 0)
            list.ShiftIntervalsForRemoval(c.p, c.n);
        else
            list.ResetIntervalsAround(c.p, c.n);
        EXPECT_EQ(Marks(int(c.marks.size())), c.marks) << c.kind << " " << c.p;
    }
}

TEST(NodePoses, RecordRoundTripAndOlderRecords) {
    TreatmentNodePoses a;
    std::vector<vtkSmartPointer<MotionTransform>> poses;
    MotionTransform* raw[40] = {};
    std::uint8_t flags[40] = {};
    for (int i = 0; i < 40; ++i) {
        poses.push_back(Pose(i * 0.1, -i * 0.2, 1, i, 0, 1, 0));
        poses.back()->SetTranslation(Vector3f(i, 2, 3));
        raw[i] = poses.back();
        flags[i] = i % 3 == 0;
    }
    a.Set(raw, std::string(300, 'n'), flags);
    EXPECT_EQ(a.GetNote().size(), 199u);
    const std::vector<char> bytes = a.Serialize();
    ASSERT_EQ(bytes.size(), 3760u);
    TreatmentNodePoses b;
    ASSERT_TRUE(b.Deserialize(bytes.data(), bytes.size(), 3760));
    EXPECT_EQ(b.Serialize(), bytes);
    EXPECT_TRUE(b.GetTransform(7)->IsSamePose(raw[7]));
    EXPECT_EQ(b.GetFlags()[9], 1);

    // A 3280-byte record: 19 values a slot, no translations.
    std::vector<char> old(3280, 0);
    for (int i = 0; i < 40; ++i) {
        int o = 0;
        std::vector<char> one(88);
        raw[i]->WriteBytes(one.data(), o);
        std::memcpy(old.data() + i * 77, one.data(), 76);
        old[i * 77 + 76] = flags[i];
    }
    std::strcpy(old.data() + 3080, "older");
    TreatmentNodePoses c;
    ASSERT_TRUE(c.Deserialize(old.data(), old.size(), 3280));
    EXPECT_EQ(c.GetNote(), "older");
    EXPECT_EQ(c.GetTransform(5)->GetTranslation().x, 0.0f);
    EXPECT_TRUE(c.GetTransform(5)->IsSamePose(raw[5]));

    // Short buffers, other lengths and poses that are not numbers are refused.
    EXPECT_FALSE(c.Deserialize(bytes.data(), 3759, 3760));
    EXPECT_FALSE(c.Deserialize(bytes.data(), bytes.size(), 3000));
    std::vector<char> bad = bytes;
    const float nan = NAN;
    std::memcpy(bad.data() + 89 * 3 + 12, &nan, 4);
    EXPECT_FALSE(c.Deserialize(bad.data(), bad.size(), 3760));
    EXPECT_EQ(c.GetNote(), "older");
}

}  // namespace
