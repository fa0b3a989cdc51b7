/*
 * Drives one arch's row of plan nodes the way a user does, by dropping bookmarks at x positions
 * and reading back ids, frame places, step counts and messages. The fixture wires a row to its own
 * step settings and collects every prompt text while answering OK. Each test's drops go through
 * DropAt, which calls DropBookmark and then RebuildSteps, because layout and step counts are read
 * after the rebuild. Drop points are worked out from the row's current images, so they must be
 * asked for again after each change.
 */
#include "support/TreatmentFixtures.h"

#include "platform/ui.h"
#include "treatment/BookmarkRecord.h"
#include "treatment/StepLimitTable.h"
#include "treatment/TreatmentArchManager.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using fixtures::Pose;

constexpr int kSlot = 8;

// A row of the upper arch over the sample case, with bookmarks whose tooth 8
// stands `mm` along x (upper ids 101-115, lower 116-130).
struct ArchPlan : ::testing::Test {
    // Borrowed pointer: the fixture does not free it.
    DentalArchAssembly* arch = fixtures::SharedArch();
    // Declared before the row, which is handed its address in SetUp, so it is destroyed after the
    // row.
    TreatmentStepArrInfos steps;
    TreatmentArchManager row;
    std::map<int, std::unique_ptr<BookmarkRecord>> bookmarks;
    std::vector<std::string> messages;
    // Stands in for the user: keeps the text of each prompt and answers OK. It writes into
    // messages, so it has to be declared after that vector and destroyed first.
    platform::Responder answers{[this](const platform::Prompt& p) {
        messages.push_back(p.text);
        return std::optional<platform::Answer>(platform::Answer::Id(IDOK));
    }};

    void SetUp() override {
        row.SetArch(0);
        row.SetStepArrInfos(&steps);
        row.LoadImages(203);
        row.SetMaxSteps(steps.GetGridStepCount());
        row.SetOrigin(0);
        row.SetPosition(0, 0, 0);
        row.SetVisible(true, false);
    }
    // Builds a record and keeps it in the map under its id, replacing one already there. Ids from
    // 116 up are marked as lower arch.
    BookmarkRecord& Bookmark(int id, double mm) {
        auto b = std::make_unique<BookmarkRecord>();
        b->SetArch(id >= 116 ? 1 : 0);
        b->GetTransforms()[kSlot]->Copy(Pose(mm, 0, 0));
        // Slot 24 is the lower partner of slot 8 (8 + 16), so a bookmark of either arch differs by
        // `mm` in its own jaw.
        b->GetTransforms()[24]->Copy(Pose(mm, 0, 0));
        b->SetName("bookmark " + std::to_string(id));
        bookmarks[id] = std::move(b);
        return *bookmarks[id];
    }
    // Drops at height 19 and rebuilds, whether or not the drop was accepted. A record already
    // stored under the id is reused, in which case `mm` is ignored. The result is that of
    // DropBookmark alone; a node taken out again for a plan that is too long shows only in the
    // row.
    bool DropAt(int id, double mm, double x) {
        BookmarkRecord& b = bookmarks.count(id) ? *bookmarks[id] : Bookmark(id, mm);
        const double point[3] = {x, 19, 0};
        const bool made = row.DropBookmark(id, TimelineImage{"thumb" + std::to_string(id), 30, 30}, b, point);
        row.RebuildSteps(arch);
        return made;
    }
    // The blank moves as nodes are added, so this is computed at each call.
    double BlankMiddle() const {
        const TimelineImage& im = row.GetBlankFrame()->GetImage();
        return (im.XMin() + im.XMax()) / 2;
    }
    // Left edge of node i, which must exist. Tests go a little to the left to insert and a little
    // to the right to land inside.
    double NodeX(int i) const { return row.GetNodeAt(i)->GetImage().XMin(); }
    // The blank frame closes the linked list, so the walk stops there; an empty row has no first
    // node and gives an empty list.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (auto* e = row.GetFirstNode(); e != nullptr && e != row.GetBlankFrame(); e = e->GetNext())
            ids.push_back(e->GetId());
        return ids;
    }
    int FramesInUse() {
        int n = 0;
        for (auto& f : row.GetStageActors()) n += f->IsInUse();
        return n;
    }
};

// The cases run in order and build on each other: the duplicate cases need 101 already in the row,
// and the last one shows that refusals left it usable.
TEST_F(ArchPlan, DropRulesAndTheirMessages) {
    struct Case {
        int id;
        double mm;
        bool onBlank;
        const char* message;
    } cases[] = {
        {101, 1.0, false, "Please Drag And Put The Bookmark Into The White Blank Frame!"},
        {101, 1.0, true, nullptr},
        {101, 2.0, true, "Same Bookmark already existed!"},
        {102, 1.0, true, "Same Bookmark already existed!"},  // same poses
        {117, 3.0, true, "This is a bookmark of Lower Arch!"},
        {102, 2.0, true, nullptr},
    };
    for (const Case& c : cases) {
        messages.clear();
        // Without this DropAt would reuse the stored record and the third case would test 1.0 mm
        // again, not 2.0.
        bookmarks.erase(c.id);
        const bool made = DropAt(c.id, c.mm, c.onBlank ? BlankMiddle() : BlankMiddle() + 200);
        EXPECT_EQ(made, c.message == nullptr) << c.id;
        if (c.message != nullptr) {
            // Stops the test before messages[0] would read an empty vector.
            ASSERT_EQ(messages.size(), 1u) << c.id;
            EXPECT_EQ(messages[0], c.message);
        } else {
            EXPECT_TRUE(messages.empty()) << c.id;
        }
    }
    EXPECT_EQ(Ids(), (std::vector<int>{101, 102}));

    TreatmentArchManager lower;
    lower.SetArch(1);
    lower.LoadImages(320);
    lower.SetPosition(0, 0, 0);
    messages.clear();
    // The blank of an empty row starts at 0 and is 38 wide, so x = 19 is its middle and only the
    // arch can be the ground for refusal.
    const double point[3] = {19, 19, 0};
    EXPECT_FALSE(lower.DropBookmark(103, TimelineImage{}, Bookmark(103, 5), point));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "This is a bookmark of Upper Arch!");
}

TEST_F(ArchPlan, InsertReplaceAppendByPlace) {
    DropAt(101, 1.0, BlankMiddle());
    DropAt(102, 2.0, BlankMiddle());
    DropAt(103, 3.0, NodeX(1) - 1);          // left of the second node: inserted before it
    EXPECT_EQ(Ids(), (std::vector<int>{101, 103, 102}));
    DropAt(104, 4.0, NodeX(0) + 5);          // inside the first node: replaced
    EXPECT_EQ(Ids(), (std::vector<int>{104, 103, 102}));
    // The new node takes the bookmark's name as its note.
    EXPECT_EQ(row.GetFirstNode()->GetPoses()->GetNote(), "bookmark 104");
    const double gap = (row.GetNodeAt(2)->GetImage().XMax() + row.GetBlankFrame()->GetImage().XMin()) / 2;
    DropAt(105, 5.0, gap);                   // right of the last node, left of the blank: appended
    EXPECT_EQ(Ids(), (std::vector<int>{104, 103, 102, 105}));
    EXPECT_TRUE(row.IsBookmarkInPlan(103));
    // Bookmark 101 was replaced by 104, so its id is free again.
    EXPECT_FALSE(row.IsBookmarkInPlan(101));
}

TEST_F(ArchPlan, FifteenNodesAtMost) {
    // Fifteen nodes read from a plan carry no bookmark id.
    PlanFileContents plan;
    plan.stepLimitVersion = "1.00";
    for (int i = 0; i < 15; ++i) {
        plan.nodes.push_back(std::make_unique<TreatmentNodePoses>());
        // Node i stands at 0.3 * i mm, the last at 4.2, so no two nodes share a pose.
        plan.nodes.back()->GetTransform(kSlot)->Copy(Pose(0.3 * i, 0, 0));
    }
    row.ReadPlanFile(plan, TimelineImage{"TreatmentNode1", 30, 30});
    ASSERT_TRUE(row.RebuildSteps(arch));
    ASSERT_EQ(row.GetNodeCount(), 15);
    messages.clear();
    // 9.0 and 9.5 mm match no node, so these are refused for the count and not as duplicates, and
    // without a message.
    EXPECT_FALSE(DropAt(101, 9.0, BlankMiddle()));
    EXPECT_FALSE(DropAt(102, 9.5, NodeX(3) - 1));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(row.GetNodeCount(), 15);
    // 0.1 mm is no multiple of 0.3, so it repeats no pose.
    EXPECT_TRUE(DropAt(103, 0.1, NodeX(3) + 5));  // a replacement is still allowed
    EXPECT_EQ(row.GetNodeAt(3)->GetId(), 103);
    EXPECT_EQ(row.GetNodeCount(), 15);
}

TEST_F(ArchPlan, IntervalSettingsFollowTheNodes) {
    DropAt(101, 1.0, BlankMiddle());
    DropAt(102, 2.0, BlankMiddle());
    DropAt(103, 3.0, BlankMiddle());
    // Interval i lies between nodes i and i + 1. The pointer is used across later drops and a
    // removal, so the settings must shift within the same array.
    auto* iv = row.GetNodeList()->GetIntervals();
    iv[0].SetLinearStep(0.5f);
    iv[0].SetManualSteps(true);
    iv[1].SetLinearStep(0.25f);
    iv[1].SetManualSteps(true);
    DropAt(104, 4.0, NodeX(0) - 1);  // before the first: everything moves up
    EXPECT_FALSE(iv[0].IsManualSteps());
    EXPECT_FLOAT_EQ(iv[1].GetLinearStep(), 0.5f);
    EXPECT_FLOAT_EQ(iv[2].GetLinearStep(), 0.25f);
    row.RemoveNodeAt(float(NodeX(0) + 5), 19);  // the first again: all move down
    EXPECT_EQ(Ids(), (std::vector<int>{101, 102, 103}));
    EXPECT_FLOAT_EQ(iv[0].GetLinearStep(), 0.5f);
    EXPECT_FLOAT_EQ(iv[1].GetLinearStep(), 0.25f);
    // Only the interval touching the replaced node loses its settings; interval 0 keeps its own.
    DropAt(105, 5.0, NodeX(2) + 5);  // replace the last: interval 1 reset
    EXPECT_FALSE(iv[1].IsManualSteps());
    EXPECT_TRUE(iv[0].IsManualSteps());
}

TEST_F(ArchPlan, OneNodeLayout) {
    DropAt(101, 1.0, BlankMiddle());
    // A single node has no interval, hence no steps, yet three frames are shown after it.
    EXPECT_EQ(row.GetTotalSteps(), 0);
    // wf 10, wb 38: the row starts at -((10 + 38) / 2).
    EXPECT_FLOAT_EQ(row.GetFirstNode()->GetImage().x, -24.0f);
    EXPECT_EQ(FramesInUse(), 3);
    EXPECT_FLOAT_EQ(row.GetBlankFrame()->GetImage().x, -24.0f + 81);
    EXPECT_FLOAT_EQ(row.GetStageActors()[0]->normal.x, -24.0f + 40);
    // Removing the only node clears the row.
    row.RemoveNodeAt(float(NodeX(0) + 5), 19);
    EXPECT_EQ(row.GetNodeList(), nullptr);
    EXPECT_EQ(row.GetFirstNode(), nullptr);
    // With no nodes the blank goes back to the row's origin.
    EXPECT_FLOAT_EQ(row.GetBlankFrame()->GetImage().x, 0.0f);
}

TEST_F(ArchPlan, FramesFollowTheSteps) {
    DropAt(101, 0.9, BlankMiddle());   // the uniform form: 0.3 mm a step
    DropAt(102, 2.1, BlankMiddle());
    DropAt(103, 0.0, BlankMiddle());
    const int T = row.GetTotalSteps();
    ASSERT_GT(T, 0);
    // T steps have T + 1 positions and three of them are nodes: with T = 11, 12 - 3 = 9 frames.
    EXPECT_EQ(FramesInUse(), T - 2);
    EXPECT_EQ(row.GetNodeAt(2)->GetStepIndex(), T);
    // Step indices add up over the intervals, so the middle node stands at the length of interval
    // 0.
    EXPECT_EQ(row.GetNodeAt(1)->GetStepIndex(), row.GetNodeList()->GetIntervalStepCount(0));
    const int width = row.GetTimelineWidth();
    // With T = 11, for example: 10 * 10 + 38 * 3 + 6 * 9 = 268, and the row starts at -134. The
    // halving is on integers, so an odd width loses its half.
    EXPECT_EQ(width, 10 * (T - 3 + 2) + 38 * 3 + 6 * (T - 3 + 1));
    EXPECT_FLOAT_EQ(row.GetFirstNode()->GetImage().x, float(-(width / 2)));

    // Showing steps marks the node at a boundary, else the frame of the step.
    row.ShowStep(arch, 0, -1);
    EXPECT_TRUE(row.GetNodeAt(0)->IsHighlighted());
    row.ShowStep(arch, 2, -1);
    EXPECT_FALSE(row.GetNodeAt(0)->IsHighlighted());
    // Stage actors are indexed by step number here, so step 2 is actor 2.
    EXPECT_TRUE(row.GetStageActors()[2]->IsSelected());
    row.ShowStep(arch, T, -1);
    EXPECT_TRUE(row.GetNodeAt(2)->IsHighlighted());
    row.UnhighlightNodes();
    EXPECT_FALSE(row.GetNodeAt(2)->IsHighlighted());
}

TEST_F(ArchPlan, PlanLengthLimit) {
    // Every step 0.5 mm, no start or finish budget: n mm take 2n steps.
    StepLimitTable& t = *steps.GetStepLimits();
    t.Clear();
    t.version = 3.0f;
    for (int pair = 0; pair < 4; ++pair)
        for (int q = 0; q < 2; ++q) {
            // Each row is an array of its own, since the table takes it over by move.
            auto r = std::make_unique<float[]>(32);
            for (int i = 0; i < 32; ++i) r[i] = q == 0 ? 0.5f : 1.0f;
            t.SetRow(pair, q, std::move(r));
        }
    DropAt(101, 0.0, BlankMiddle());
    messages.clear();
    // 39.5 / 0.5 = 79 steps, the longest plan this test sees accepted.
    EXPECT_TRUE(DropAt(102, 39.5, BlankMiddle()));
    EXPECT_EQ(row.GetTotalSteps(), 79);
    EXPECT_TRUE(messages.empty());
    // Back to the single node at 0 mm, so the next distance is again measured from there.
    row.RemoveNodeAt(float(NodeX(1) + 5), 19);
    DropAt(103, 40.0, BlankMiddle());  // 80 steps: refused, the dropped node taken out
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "The Treatment Period of Upper Arch Will be Too Long! Please Adjust Your Treatment Plan.");
    EXPECT_EQ(Ids(), (std::vector<int>{101}));
    EXPECT_EQ(row.GetNodeCount(), 1);
}

TEST_F(ArchPlan, ARefusedReplacementKeepsTheOldNode) {
    DropAt(101, 0.0, BlankMiddle());
    DropAt(102, 3.0, BlankMiddle());
    auto* iv = steps.GetIntervals(0);
    const int before = row.GetTotalSteps();
    // 50 mm at 0.3 mm a step would be about 167 steps, far above the 79 accepted in
    // PlanLengthLimit.
    messages.clear();
    // Replacing the second node by one 50 mm away makes the plan too long.
    DropAt(103, 50.0, NodeX(1) + 5);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Ids(), (std::vector<int>{101, 102}));
    // Id, thumbnail and pose are checked separately, because the old node must come back whole.
    EXPECT_EQ(row.GetNodeAt(1)->GetThumbnail().name, "thumb102");
    EXPECT_TRUE(row.GetNodeAt(1)->GetPoses()->GetTransform(kSlot)->IsSamePose(Pose(3.0, 0, 0)));
    EXPECT_EQ(row.GetTotalSteps(), before);
    (void)iv;
}

}  // namespace
