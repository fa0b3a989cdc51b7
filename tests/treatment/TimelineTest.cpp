/*
 * Drives the treatment timeline from bookmark drags to steps, playback and plan files, first
 * directly and then through the overlay's tool. A small host hands out bookmarks and records what
 * the timeline reports back. Dropping a bookmark on the blank frame of its jaw's row adds a node
 * and sets the plan-changed flag; the caller then rebuilds the steps and clears the flag, after
 * which steps can be shown or the plan saved. Saved plans are read into further timelines on the
 * same host to compare nodes, bytes and messages. The arch comes from a shared helper, so tests
 * put back the jaw flags they set on it.
 */
#include "support/TreatmentFixtures.h"

#include "model/ToothActor.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "support/CollectionStub.h"
#include "support/OverlayStart.h"
#include "tests/support/TempEnv.h"
#include "treatment/BookmarkRecord.h"
#include "treatment/ITimelineHost.h"
#include "treatment/PlanFile.h"
#include "core/ResFilesCollection.h"
#include "model/ArchFormChartLibrary.h"
#include "scene/BitmapImageActor.h"
#include "scene/OverlayRenderer.h"
#include "scene/vtkMyTextActor.h"
#include "treatment/MoveExtentInfo.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentTimelineTool.h"
#include "treatment/TreatmentToolFactory.h"

#include <gtest/gtest.h>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <array>
#include <cmath>
#include <map>

namespace {

using fixtures::Pose;

// Attachments that write and read their jaw's block as "items<jaw>".
struct Items : CollectionStub {
    // Kept in call order, because a test compares the whole sequence: the block is read first,
    // then the visibility of both jaws is set.
    std::vector<std::string> calls;
    std::string WriteJaw(int jaw) override { return "items" + std::to_string(jaw); }
    bool ReadJaw(int jaw, const std::string& block) override {
        calls.push_back("ReadJaw(" + std::to_string(jaw) + "," + block + ")");
        return true;
    }
    void SetUpperVisible(bool v) override { calls.push_back(std::string("SetUpperVisible") + (v ? "(1)" : "(0)")); }
    void SetLowerVisible(bool v) override { calls.push_back(std::string("SetLowerVisible") + (v ? "(1)" : "(0)")); }
};

// Answers the timeline from plain fields that a test sets or reads directly. It has to outlive the
// timelines, which are given its address.
struct Host : ITimelineHost {
    // Null means there are no attachments: a plan is then saved without their block, and a block
    // found in a file is passed over.
    IToothButtonCollection* items = nullptr;
    IToothButtonCollection* GetPlanCollection() override { return items; }
    DentalArchAssembly* GetDentalArch() override { return fixtures::SharedArch(); }
    // Owns the records by button id. GetBookmarkByButtonId only lends a pointer, which dangles
    // once Add is called again with the same id.
    std::map<int, std::unique_ptr<BookmarkRecord>> bookmarks;
    std::vector<int> committed, refreshed;
    // Starts at -1 so that a move to step 0 can be told from no call at all.
    int currentStep = -1;
    // False while a drag runs and true again when it ends, whether or not the drop made a node.
    bool camera = true;
    void SetCurrentStep(int s) override { currentStep = s; }
    void RefreshArchDisplay(int jaw) override { refreshed.push_back(jaw); }
    void CommitToothChanges(int jaw) override { committed.push_back(jaw); }
    void EnableCameraInteraction(bool on) override { camera = on; }
    const BookmarkRecord* GetBookmarkByButtonId(int id) override {
        auto it = bookmarks.find(id);
        return it == bookmarks.end() ? nullptr : it->second.get();
    }
    // Bookmark `id` with every tooth of its jaw moved by `mm` along x.
    void Add(int id, double mm, double turn = 0) {
        auto b = std::make_unique<BookmarkRecord>();
        // Button ids from 116 on belong to the lower jaw, arch 1; smaller ones to the upper jaw,
        // arch 0. Drag and DropThroughOverlay choose the row by the same limit, so the three have
        // to change together.
        b->SetArch(id >= 116 ? 1 : 0);
        // Slots count from 1. Add(102, 1.2, 4), for example, gives each slot Pose(1.2, 0, 0.4, 4,
        // 0, 0, 1).
        for (int slot = 1; slot <= 32; ++slot) b->GetTransforms()[slot]->Copy(Pose(mm, 0, mm / 3, turn, 0, 0, 1));
        b->SetName("bm" + std::to_string(id));
        bookmarks[id] = std::move(b);
    }
};

// The order of the members matters: host comes before tl, so it exists when Make passes on its
// address and is destroyed after the timeline. In the same way messages comes before answers,
// whose callback writes into it.
struct Timeline : ::testing::Test {
    DentalArchAssembly* arch = fixtures::SharedArch();
    Host host;
    std::unique_ptr<TreatmentDataManagerActors> tl = Make();
    std::vector<std::string> messages;
    // Answers OK to each prompt and keeps its text, so no test waits for a user. A test that
    // counts new messages clears the list first.
    platform::Responder answers{[this](const platform::Prompt& p) {
        messages.push_back(p.text);
        return std::optional<platform::Answer>(platform::Answer::Id(IDOK));
    }};

    // Tests call this again for timelines to load into. They share the one host, so their calls
    // land in the same lists and flags.
    std::unique_ptr<TreatmentDataManagerActors> Make() {
        auto t = std::make_unique<TreatmentDataManagerActors>();
        t->SetHost(&host);
        t->LoadImages();
        t->SetPosition(0, 0, 0);
        return t;
    }
    // Drags bookmark `id` onto the blank frame of its jaw's row.
    bool Drag(TreatmentDataManagerActors& t, int id) {
        TreatmentArchManager* row = t.GetArchManager(id >= 116 ? 1 : 0);
        const TimelineImage& blank = row->GetBlankFrame()->GetImage();
        // The centre of the frame, looked up at the time of the drag, so the point also holds for
        // the second and later nodes.
        const float x = float((blank.XMin() + blank.XMax()) / 2), y = float((blank.YMin() + blank.YMax()) / 2);
        TimelineImage image{"bookmark", 30, 30};
        EXPECT_TRUE(t.OnButtonDown(-500, -500, id, &image, arch));
        t.OnButtonUp(x, y);
        // The flag is read before it is cleared: the result tells whether this drop changed the
        // plan, and clearing keeps the change from being counted for the next drag.
        const bool changed = t.IsPlanChanged();
        if (changed) t.RebuildSteps(arch);
        t.ClearPlanChanged();
        return changed;
    }
    // Leaves three upper nodes in the order of the ids, with teeth shifted by 0, 1.2 and 2.0 mm.
    // It returns void because the ASSERT macros need that, and a failed one leaves this helper
    // only, not the calling test.
    void ThreeNodeUpperPlan(TreatmentDataManagerActors& t) {
        t.SetVisible(true, arch, true);
        host.Add(101, 0.0);
        host.Add(102, 1.2, 4);
        host.Add(103, 2.0, -3);
        for (int id : {101, 102, 103}) ASSERT_TRUE(Drag(t, id));
    }
};

TEST_F(Timeline, ButtonsFollowTheRows) {
    tl->SetVisible(true, arch, true);
    EXPECT_TRUE(tl->GetButtons()[10].image.visible);
    EXPECT_FALSE(tl->GetButtons()[0].image.visible);
    host.Add(116, 0.0);
    host.Add(117, 1.0);
    ASSERT_TRUE(Drag(*tl, 116));
    ASSERT_TRUE(Drag(*tl, 117));
    for (int i : {0, 1, 2, 3, 8}) EXPECT_TRUE(tl->GetButtons()[i].image.visible) << i;
    // Only the lower row has nodes here, so button 7 shows and button 6 does not.
    EXPECT_FALSE(tl->GetButtons()[6].image.visible);
    EXPECT_TRUE(tl->GetButtons()[7].image.visible);
    EXPECT_TRUE(tl->IsStepLabelShown());
    EXPECT_TRUE(tl->IsStageMarkShown());
    const TimelineRect b = tl->GetBounds();
    EXPECT_EQ(b.right, 500);
    EXPECT_EQ(b.left, -100);
    EXPECT_EQ(b.top, 100);
    EXPECT_EQ(b.bottom, -110);
    tl->ShowStepNumber(0);
    // Steps count from 0 but are shown from 1, behind five blanks.
    EXPECT_EQ(tl->GetStepText(), "     1");

    // Hover tips of the playback buttons.
    tl->OnMouseMove(0, 0, 201);
    EXPECT_TRUE(tl->GetTip(1).image.visible);
    tl->OnMouseMove(0, 0, 0);
    EXPECT_FALSE(tl->GetTip(1).image.visible);

    // Hidden, the plan stays as it stands and comes back when shown; only
    // clearing drops it.
    tl->SetVisible(false, arch, false);
    EXPECT_EQ(tl->GetArchManager(1)->GetNodeCount(), 2);
    EXPECT_FALSE(tl->GetArchManager(1)->IsVisible());
    EXPECT_FALSE(tl->GetButtons()[7].image.visible);
    tl->SetVisible(true, arch, false);
    EXPECT_EQ(tl->GetArchManager(1)->GetNodeCount(), 2);
    EXPECT_TRUE(tl->GetArchManager(1)->IsVisible());
    EXPECT_TRUE(tl->GetButtons()[7].image.visible);
    tl->ClearNodes();
    EXPECT_EQ(tl->GetArchManager(1)->GetNodeCount(), 0);
}

TEST_F(Timeline, DragsThatMakeNothing) {
    tl->SetVisible(true, arch, true);
    tl->OnButtonUp(0, 0);  // no drag
    EXPECT_FALSE(tl->IsPlanChanged());
    host.Add(101, 0.0);
    TimelineImage image{"bookmark", 30, 30};
    ASSERT_TRUE(tl->OnButtonDown(-500, -500, 101, &image, arch));
    EXPECT_FALSE(host.camera);
    // A drop that misses has to end the drag just as a good one does, or the camera would stay
    // switched off.
    tl->OnButtonUp(3000, 3000);  // outside both rows
    EXPECT_TRUE(host.camera);
    EXPECT_FALSE(tl->IsDragging());
    EXPECT_FALSE(tl->IsPlanChanged());
    EXPECT_EQ(tl->GetArchManager(0)->GetNodeCount(), 0);
    EXPECT_FALSE(tl->OnButtonDown(-500, -500, 150, &image, arch));  // not a bookmark
}

TEST_F(Timeline, NodeClicksAndSteps) {
    ThreeNodeUpperPlan(*tl);
    TreatmentArchManager* row = tl->GetArchManager(0);
    const int T = row->GetTotalSteps();
    ASSERT_GT(T, 2);
    TreatmentNodeActor* middle = row->GetNodeAt(1);
    const int s = middle->GetStepIndex();
    const TimelineImage& im = middle->GetImage();
    // Emptied so that the comparison below sees only what the click commits and nothing from
    // building the plan.
    host.committed.clear();
    // Id 0 and no image make this a plain press, so the point alone decides what was hit; it lies
    // 5 units in from the corner of the middle node's picture.
    ASSERT_TRUE(tl->OnButtonDown(float(im.XMin() + 5), float(im.YMin() + 5), 0, nullptr, arch));
    EXPECT_EQ(host.currentStep, s);
    EXPECT_EQ(tl->GetStepText(), "     " + std::to_string(s + 1));
    for (int i = 0; i < T; ++i) {
        if (row->GetStageActors()[i]->IsInUse()) {
            // At step s the stage actors with an index below s are selected: at step 2 those are 0
            // and 1. Actors not in use are left out of the check.
            EXPECT_EQ(row->GetStageActors()[i]->IsSelected(), i < s) << i;
        }
    }
    EXPECT_TRUE(arch->GetTooth(8)->GetMotionTransform()->IsSamePose(middle->GetPoses()->GetTransform(8)));
    EXPECT_EQ(host.committed, std::vector<int>{0});

    // Playback: the gum follows at every step up to the last one.
    host.committed.clear();
    // T steps lie between T + 1 positions, so the loop includes T itself, where the last node
    // stands. The -1 asks for the whole arch instead of one slot.
    for (int step = 0; step <= T; ++step) tl->GoToStep(arch, step, -1);
    EXPECT_EQ(std::count(host.committed.begin(), host.committed.end(), 0), T + 1);
    EXPECT_TRUE(arch->GetTooth(8)->GetMotionTransform()->IsSamePose(row->GetNodeAt(2)->GetPoses()->GetTransform(8)));

    // A slot poses only its own jaw's tooth.
    tl->GoToStep(arch, 0, 5);
    EXPECT_TRUE(arch->GetTooth(5)->GetMotionTransform()->IsSamePose(row->GetNodeAt(0)->GetPoses()->GetTransform(5)));
    // Tooth 8 still has the pose that the playback above left at the last node.
    EXPECT_TRUE(arch->GetTooth(8)->GetMotionTransform()->IsSamePose(row->GetNodeAt(2)->GetPoses()->GetTransform(8)));

    EXPECT_EQ(tl->GetMaxTotalSteps(arch), T);
    // The lower row is empty, so with the upper jaw hidden nothing is left to count and the
    // maximum falls from T to 0.
    arch->UpperJawHidden = true;
    EXPECT_EQ(tl->GetMaxTotalSteps(arch), 0);
    arch->UpperJawHidden = false;
    tl->SetVisible(false, arch, false);
}

// Closing the case asks about a plan in this state: changed by hand since it
// was last written or read.
TEST_F(Timeline, APlanIsUnsavedFromItsChangesUntilItIsWrittenOrRead) {
    testsupport::TempFolder temp;
    const std::string folder = temp.path() + "/Treatment";
    std::filesystem::create_directories(folder + "/UpArch");
    TreatmentArchManager* row = tl->GetArchManager(0);
    EXPECT_FALSE(row->HasUnsavedPlan()) << "no plan";
    ThreeNodeUpperPlan(*tl);
    EXPECT_TRUE(row->HasUnsavedPlan()) << "made by drops";
    ASSERT_TRUE(tl->RebuildSteps(arch));
    // Saving takes the root folder and puts arch 0 into its UpArch subfolder, which was created
    // above. LoadPlan, further down, is given the subfolder itself.
    ASSERT_TRUE(tl->SavePlan(folder, "UJ_TP1", 0, "3"));
    EXPECT_FALSE(row->HasUnsavedPlan()) << "written";
    tl->SetVisible(false, arch, false);
    // Hiding and showing must not count as a change, or closing the case would ask about a plan
    // that is already on disk.
    tl->SetVisible(true, arch, false);
    EXPECT_FALSE(row->HasUnsavedPlan()) << "hidden and shown again";
    EXPECT_EQ(row->GetNodeCount(), 3);
    row->RemoveNode(row->GetNodeAt(1));
    EXPECT_TRUE(row->HasUnsavedPlan()) << "a node removed";
    ASSERT_TRUE(tl->LoadPlan(folder + "/UpArch", "UJ_TP1", arch));
    EXPECT_FALSE(row->HasUnsavedPlan()) << "read from its file";
    host.Add(104, 2.6, 2);
    ASSERT_TRUE(Drag(*tl, 104));
    EXPECT_TRUE(row->HasUnsavedPlan()) << "a node added to a read plan";
    // A cleared row has nothing left to save, so it no longer counts as unsaved even though a node
    // had just been added.
    tl->ClearNodes();
    EXPECT_FALSE(row->HasUnsavedPlan()) << "cleared";
    EXPECT_FALSE(tl->GetArchManager(1)->HasUnsavedPlan()) << "the other jaw";
}

TEST_F(Timeline, PlansSavedAndReadBack) {
    testsupport::TempFolder temp;
    const std::string folder = temp.path() + "/Treatment";
    std::filesystem::create_directories(folder + "/UpArch");
    ThreeNodeUpperPlan(*tl);
    TreatmentArchManager* row = tl->GetArchManager(0);
    // A step set by hand cannot be worked out again from the nodes, so finding the interval still
    // manual after the load shows that the file carries the intervals too.
    row->GetNodeList()->GetIntervals()[1].SetManualSteps(true);
    row->GetNodeList()->GetIntervals()[1].SetLinearStep(0.4f);
    ASSERT_TRUE(tl->RebuildSteps(arch));
    ASSERT_TRUE(tl->SavePlan(folder, "UJ_(QZ)TP1", 0, "3"));
    std::string first;
    ASSERT_TRUE(files::ReadFile(folder + "/UpArch/UJ_(QZ)TP1", first));
    // A header of 236 bytes and 3760 for each node: 236 + 3 * 3760 = 11516.
    EXPECT_EQ(first.size(), 236u + 3 * 3760u);

    auto fresh = Make();
    ASSERT_TRUE(fresh->LoadPlan(folder + "/UpArch", "UJ_(QZ)TP1", arch));
    EXPECT_TRUE(messages.empty());
    TreatmentArchManager* back = fresh->GetArchManager(0);
    ASSERT_EQ(back->GetNodeCount(), 3);
    // A node read from a file has no bookmark button behind it, so its id is -1. Its thumbnail is
    // named by its place, counted from 1.
    EXPECT_EQ(back->GetNodeAt(0)->GetId(), -1);
    EXPECT_EQ(back->GetNodeAt(0)->GetThumbnail().name, "TreatmentNode1");
    EXPECT_EQ(back->GetTotalSteps(), row->GetTotalSteps());
    EXPECT_TRUE(back->GetNodeList()->GetIntervals()[1].IsManualSteps());
    EXPECT_TRUE(back->IsVisible());
    std::filesystem::create_directories(folder + "/again/UpArch");
    ASSERT_TRUE(fresh->SavePlan(folder + "/again", "UJ_(QZ)TP1", 0, "3"));
    std::string second;
    ASSERT_TRUE(files::ReadFile(folder + "/again/UpArch/UJ_(QZ)TP1", second));
    // The second file was written from what fresh had read, so equal bytes show that neither
    // reading nor writing loses or alters anything the file holds.
    EXPECT_EQ(first, second);

    // The header's arch byte names the row, whatever folder the file lies in.
    std::filesystem::create_directories(folder + "/DownArch");
    std::filesystem::copy_file(folder + "/UpArch/UJ_(QZ)TP1", folder + "/DownArch/moved");
    auto third = Make();
    ASSERT_TRUE(third->LoadPlan(folder + "/DownArch", "moved", arch));
    EXPECT_EQ(third->GetArchManager(0)->GetNodeCount(), 3);
    EXPECT_EQ(third->GetArchManager(1)->GetNodeCount(), 0);

    // Plan names are plain file names; no nodes, nothing written.
    EXPECT_FALSE(tl->SavePlan(folder, "../x", 0, "3"));
    // This is the first message of the test: the loads above, including the one from the other
    // folder, raised none.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(tl->SavePlan(folder, "lower", 1, "3"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/DownArch/lower"));

    // A plan made under another step-limit version says so once and loads.
    messages.clear();
    PlanFileContents plan;
    std::string error;
    ASSERT_TRUE(DecodePlanFile(first, &plan, nullptr, &error));
    EXPECT_EQ(plan.stepLimitVersion, "1.00");
    std::string v3 = first;
    // The version text stands at offset 39. Five bytes take the closing zero along, and since 1.00
    // and 3.00 are equally long, nothing behind them moves.
    std::memcpy(&v3[39], "3.00", 5);
    std::ofstream(folder + "/v3", std::ios::binary) << v3;
    auto other = Make();
    ASSERT_TRUE(other->LoadPlan(folder, "v3", arch));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("3.00"), std::string::npos);
    EXPECT_EQ(other->GetArchManager(0)->GetNodeCount(), 3);
    tl->SetVisible(false, arch, false);
}

TEST_F(Timeline, PlansCarryTheAttachmentsOfTheirJaw) {
    testsupport::TempFolder temp;
    std::filesystem::create_directories(temp.path() + "/UpArch");
    ThreeNodeUpperPlan(*tl);
    Items items;
    host.items = &items;
    ASSERT_TRUE(tl->SavePlan(temp.path(), "with", 0, "3"));
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(temp.path() + "/UpArch/with", bytes));
    // The attachment block follows the last node. The six characters of items0 make it 11516 + 6 =
    // 11522 bytes.
    ASSERT_EQ(bytes.size(), 236u + 3 * 3760u + 6u);
    EXPECT_EQ(bytes.substr(236 + 3 * 3760), "items0");

    // Read back into the jaw's items, which show where their jaw shows.
    arch->LowerJawHidden = true;
    auto loaded = Make();
    ASSERT_TRUE(loaded->LoadPlan(temp.path() + "/UpArch", "with", arch));
    arch->LowerJawHidden = false;
    EXPECT_EQ(items.calls, (std::vector<std::string>{"ReadJaw(0,items0)", "SetUpperVisible(1)", "SetLowerVisible(0)"}));
    EXPECT_EQ(loaded->GetArchManager(0)->GetNodeCount(), 3);

    // Without a collection the block is neither written nor read.
    host.items = nullptr;
    auto plain = Make();
    // The file still ends with its block, so the plan has to load although nobody takes those six
    // bytes.
    ASSERT_TRUE(plain->LoadPlan(temp.path() + "/UpArch", "with", arch));
    EXPECT_EQ(plain->GetArchManager(0)->GetNodeCount(), 3);
    ASSERT_TRUE(tl->SavePlan(temp.path(), "without", 0, "3"));
    ASSERT_TRUE(files::ReadFile(temp.path() + "/UpArch/without", bytes));
    EXPECT_EQ(bytes.size(), 236u + 3 * 3760u);
    tl->SetVisible(false, arch, false);
    loaded->SetVisible(false, arch, false);
    plain->SetVisible(false, arch, false);
}

TEST_F(Timeline, HostilePlanFilesAreRefused) {
    testsupport::TempFolder temp;
    ThreeNodeUpperPlan(*tl);
    std::filesystem::create_directories(temp.path() + "/UpArch");
    ASSERT_TRUE(tl->SavePlan(temp.path(), "good", 0, "3"));
    std::string good;
    ASSERT_TRUE(files::ReadFile(temp.path() + "/UpArch/good", good));

    auto loaded = Make();
    ASSERT_TRUE(loaded->LoadPlan(temp.path() + "/UpArch", "good", arch));
    auto withInt = [&](int offset, std::int32_t v) {
        std::string b = good;
        std::memcpy(&b[offset], &v, 4);
        return b;
    };
    // Takes its base by value, so it can alter the good plan as well as the legacy one without
    // touching either.
    auto withFloat = [](std::string b, std::size_t offset, float v) {
        std::memcpy(&b[offset], &v, 4);
        return b;
    };
    // The same plan with 3280-byte nodes: 19 floats a transform.
    std::string legacy = good.substr(0, 236);
    const std::int32_t legacyLength = 3280;
    // Offset 232 holds the length of one node record, so the header has to change along with the
    // nodes.
    std::memcpy(&legacy[232], &legacyLength, 4);
    for (int node = 0; node < 3; ++node) {
        const std::string record = good.substr(236 + 3760 * node, 3760);
        // A slot shrinks from 89 to 77 bytes: its first 76 and its last byte stay, the 12 between
        // them go. With the 200 bytes behind the slots, 40 * 89 + 200 = 3760 becomes 40 * 77 + 200
        // = 3280.
        for (int slot = 0; slot < 40; ++slot) legacy += record.substr(89 * slot, 76) + record[89 * slot + 88];
        legacy += record.substr(3560, 200);
    }
    std::ofstream(temp.path() + "/legacy", std::ios::binary) << legacy;
    auto older = Make();
    // The legacy plan has to load unaltered first; only then can a refusal below be put down to
    // the one value changed in it.
    ASSERT_TRUE(older->LoadPlan(temp.path(), "legacy", arch));
    older->SetVisible(false, arch, false);

    std::string arch2 = good;
    // There are rows for arch 0 and arch 1 only, so 2 names none.
    arch2[44] = 2;
    // Each entry departs from a sound plan in one place. The cut at 236 + 3760 * 2 + 10 = 7766
    // falls ten bytes into the third node. Within a slot, float 3 is the x shift and floats 16 to
    // 18 are the recorded turns, so slot 8 of the first node has its x shift at 236 + 89 * 8 + 4 *
    // 3 = 960.
    const std::string files[] = {
        good.substr(0, 100), arch2, withInt(228, 0), withInt(228, 16), withInt(228, -1), withInt(232, 3000),
        good.substr(0, 236 + 3760 * 2 + 10), withFloat(good, 236 + 89 * 8 + 48, NAN),
        // A pose entry of 3.4e38 or an x shift of 1e9 mm; a NaN interval step.
        withFloat(good, 236 + 3760 + 89 * 8 + 4 * 1, 3.4e38f), withFloat(good, 236 + 89 * 8 + 4 * 3, 1e9f),
        withFloat(good, 48, NAN), withFloat(good, 128 + 4, -1.0f), withFloat(good, 48 + 4 * 19, INFINITY),
        withFloat(legacy, 236 + 3280 * 2 + 77 * 8 + 4 * 1, 3.4e38f), withFloat(legacy, 236 + 77 * 8 + 4 * 3, 1e9f),
        withFloat(legacy, 236 + 77 * 8 + 4 * 16, NAN),
        // Recorded turns of 1e9 or 3.4e38 degrees beside a sound placement, in both node layouts.
        withFloat(good, 236 + 89 * 8 + 4 * 16, 1e9f), withFloat(good, 236 + 3760 * 2 + 89 * 9 + 4 * 18, -3.4e38f),
        withFloat(legacy, 236 + 77 * 8 + 4 * 17, 3.4e38f), withFloat(legacy, 236 + 3280 + 77 * 3 + 4 * 16, -1e9f)};
    for (const std::string& bytes : files) {
        messages.clear();
        std::ofstream(temp.path() + "/bad", std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_FALSE(loaded->LoadPlan(temp.path(), "bad", arch));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(files::JoinPath(temp.path(), "bad")), std::string::npos) << messages[0];
        // loaded keeps its three nodes through the whole list, so a refusal that had emptied the
        // row or filled part of it would show here.
        EXPECT_EQ(loaded->GetArchManager(0)->GetNodeCount(), 3);
        EXPECT_EQ(loaded->GetArchManager(1)->GetNodeCount(), 0);
    }
    tl->SetVisible(false, arch, false);
    loaded->SetVisible(false, arch, false);
}

TEST_F(Timeline, StepLimitsOfTheCaseComeFirst) {
    testsupport::TempFolder caseDir, programDir;
    std::filesystem::create_directories(caseDir.path() + "/Working Folder");
    std::filesystem::create_directories(programDir.path() + "/res");
    TreatmentStepArrInfos table;
    // 2.5 here and 2.75 below both differ from the default version 1.0, so the version read back
    // tells which table was used.
    table.GetStepLimits()->version = 2.5f;
    ASSERT_TRUE(table.WriteBinary(programDir.path() + "/res/TPStepArrInfos.dat"));
    // The case folder has no table yet, so the one in the program's res folder is read.
    ASSERT_TRUE(tl->LoadCaseStepLimits(caseDir.path(), programDir.path()));
    EXPECT_FLOAT_EQ(tl->GetStepArrInfos()->GetStepLimitVersion(), 2.5f);
    table.GetStepLimits()->version = 2.75f;
    ASSERT_TRUE(table.WriteBinary(caseDir.path() + "/Working Folder/TPStepArrInfos.dat"));
    ASSERT_TRUE(tl->LoadCaseStepLimits(caseDir.path(), programDir.path()));
    EXPECT_FLOAT_EQ(tl->GetStepArrInfos()->GetStepLimitVersion(), 2.75f);
    EXPECT_EQ(tl->GetArchManager(1)->GetMaxSteps(), 80);
}

// The timeline as the overlay's tool, made by treatment planning's factory
// over the program's own pictures.
struct TimelineTool : Timeline {
    ResFilesCollection package;
    vtkNew<vtkRenderWindow> window;
    // Take adopts the reference that New returns. Assigning the raw pointer would add a second one
    // that nobody releases.
    vtkSmartPointer<OverlayRenderer> overlay = vtkSmartPointer<OverlayRenderer>::Take(OverlayRenderer::New());
    TreatmentToolFactory factory;
    // tool and timeline are borrowed pointers, null until SetUp has reached them through the
    // overlay. They are separate from tl, the base fixture's own timeline.
    TreatmentTimelineTool* tool = nullptr;
    TreatmentDataManagerActors* timeline = nullptr;

    void SetUp() override {
        ASSERT_TRUE(package.Read(std::string(MALVORA_PROGRAM_FOLDER) + "/res/toothres.tres"));
        // The package has to be read before this call, which is given its pictures and the
        // factory; the tool can be asked for only afterwards.
        overlaytest::StartOverlay(window, overlay, &package, &factory);
        tool = dynamic_cast<TreatmentTimelineTool*>(overlay->GetTimeline());
        ASSERT_NE(tool, nullptr);
        tool->SetHost(&host);
        timeline = tool->GetTimeline();
    }
    void TearDown() override {
        // gtest runs TearDown even when SetUp stopped at a failed ASSERT, and timeline is then
        // still null.
        if (timeline != nullptr) timeline->SetVisible(false, arch, false);
    }
    // The display point of a world point.
    std::array<int, 2> Display(double x, double y) {
        double d[3];
        overlay->WorldToDisplay(x, y, 0, d);
        // Rounded to the nearest whole point rather than cut off, so each coordinate is at most
        // half a point out.
        return {static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1]))};
    }
    std::array<int, 2> Inside(const TimelineImage& im) {
        // Aiming at the centre leaves room on all sides for the rounding in Display.
        return Display((im.XMin() + im.XMax()) / 2, (im.YMin() + im.YMax()) / 2);
    }
    // A bookmark-bar button with a picture of its own.
    static void MakeBookmarkButton(ImageButton& b, int id) {
        vtkNew<vtkImageData> picture;
        picture->SetDimensions(30, 30, 1);
        picture->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
        b.SetImage(0, picture);
        b.SetId(id);
    }
    // Drags a bookmark button onto the blank frame of its row through the overlay.
    void DropThroughOverlay(ImageButton& bookmark) {
        const auto from = Display(-300, -300);
        ASSERT_TRUE(overlay->OnLeftButtonDown(from[0], from[1], &bookmark));
        const int row = bookmark.GetId() >= 116 ? 1 : 0;
        const auto to = Inside(timeline->GetArchManager(row)->GetBlankFrame()->GetImage());
        overlay->OnLeftButtonUp(to[0], to[1], nullptr);
        ASSERT_TRUE(timeline->IsPlanChanged());
        timeline->ClearPlanChanged();
        timeline->RebuildSteps(arch);
        // Sync comes after the rebuild, so that the tool takes over the finished rows and not a
        // state in between.
        tool->Sync();
    }
};

TEST_F(TimelineTool, MadeByTreatmentPlanningsFactory) {
    // The dental model's tools come with it.
    EXPECT_NE(dynamic_cast<ArchFormChartLibrary*>(overlay->GetArchFormTool()), nullptr);
    ASSERT_EQ(tool->GetButtonCount(), 13);
    for (int i = 0; i < 13; ++i) {
        // Places 4 and 5 hold no button and keep id 0. The others follow their index, which is why
        // button 11 is found as 211 below.
        const bool unused = i == 4 || i == 5;
        EXPECT_EQ(tool->GetButtons()[i].GetId(), unused ? 0 : 200 + i) << i;
    }
    // Placed at x 0 and the height of display y 60.
    double w[4];
    overlay->DisplayToWorldAtFocus(60, 60, w);
    int rect[4];
    tool->GetBounds(rect);
    EXPECT_EQ(rect[0], -100);
    EXPECT_EQ(rect[1], static_cast<int>(static_cast<float>(w[1]) + 100));

    // Hidden, nothing is found; shown, its plan buttons are.
    const auto onOpen = Inside(timeline->GetButtons()[11].image);
    EXPECT_EQ(overlay->HitTest(onOpen[0], onOpen[1]), nullptr);
    timeline->SetVisible(true, arch, true);
    tool->Sync();
    EXPECT_TRUE(tool->IsVisible());
    ImageButton* hit = overlay->HitTest(onOpen[0], onOpen[1]);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetId(), 211);
}

TEST_F(TimelineTool, BoundsWithEmptyRows) {
    TreatmentTimelineTool alone;
    alone.SetPosition(0, -440, 0);
    int t[4];
    // The order is left, top, right, bottom. With the position at y -440 the top is -440 + 100 =
    // -340 and the bottom -440 - 110 = -550, the same offsets as for a timeline at the origin.
    alone.GetBounds(t);
    EXPECT_EQ(t[0], -100);
    EXPECT_EQ(t[1], -340);
    EXPECT_EQ(t[2], 500);
    EXPECT_EQ(t[3], -550);
    EXPECT_FALSE(alone.IsVisible());
    EXPECT_EQ(alone.GetButtonCount(), 13);
}

TEST_F(TimelineTool, DragsClicksAndTipsThroughTheOverlay) {
    timeline->SetVisible(true, arch, true);
    tool->Sync();
    host.Add(101, 0.0);
    host.Add(102, 1.0);
    ImageButton first, second;
    MakeBookmarkButton(first, 101);
    MakeBookmarkButton(second, 102);

    // A press on a bookmark starts a drag that carries the button's picture.
    const auto from = Display(-300, -300);
    ASSERT_TRUE(overlay->OnLeftButtonDown(from[0], from[1], &first));
    EXPECT_FALSE(host.camera);
    EXPECT_TRUE(timeline->IsDragging());
    EXPECT_EQ(timeline->GetDragImage().width, 30);
    const auto moved = Display(40, 20);
    overlay->OnMouseMove(moved[0], moved[1], nullptr, nullptr);
    // The picture stays 10 units behind the pointer in x and y, so 40 gives 30 and 20 gives 10.
    // The tolerance of 1 takes up the rounding to whole display points.
    EXPECT_NEAR(timeline->GetDragImage().x, 30, 1.0);
    EXPECT_NEAR(timeline->GetDragImage().y, 10, 1.0);
    const auto to = Inside(timeline->GetArchManager(0)->GetBlankFrame()->GetImage());
    overlay->OnLeftButtonUp(to[0], to[1], nullptr);
    EXPECT_TRUE(host.camera);
    ASSERT_TRUE(timeline->IsPlanChanged());
    timeline->ClearPlanChanged();
    timeline->RebuildSteps(arch);
    DropThroughOverlay(second);
    TreatmentArchManager* row = timeline->GetArchManager(0);
    ASSERT_EQ(row->GetNodeCount(), 2);
    EXPECT_EQ(row->GetFirstNode()->GetThumbnail().width, 30);

    // A click on the second node goes to its step.
    TreatmentNodeActor* last = row->GetNodeAt(1);
    const auto onNode = Inside(last->GetImage());
    // No button is passed, so the press is judged by its point alone and reaches the node.
    ASSERT_TRUE(overlay->OnLeftButtonDown(onNode[0], onNode[1], nullptr));
    EXPECT_EQ(host.currentStep, last->GetStepIndex());
    EXPECT_GT(host.currentStep, 0);

    // The playback buttons are shown now, and hovering one shows its tip.
    const auto onPlay = Inside(timeline->GetButtons()[2].image);
    ImageButton* play = overlay->HitTest(onPlay[0], onPlay[1]);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetId(), 202);
    overlay->OnMouseMove(onPlay[0], onPlay[1], play, nullptr);
    EXPECT_TRUE(timeline->GetTip(2).image.visible);
    // The point is the same as before; the tip goes because no button is reported under it.
    overlay->OnMouseMove(onPlay[0], onPlay[1], nullptr, nullptr);
    EXPECT_FALSE(timeline->GetTip(2).image.visible);
}

TEST_F(TimelineTool, WhatTheWorkingPanelCalls) {
    // The calls under test go through this interface, while row and timeline serve to look at
    // their results.
    IPanelTimeline* panelSide = tool;
    panelSide->SetVisible(true, arch, true);
    EXPECT_TRUE(tool->IsVisible());
    ImageButton buttons[3];
    for (int i = 0; i < 3; ++i) {
        // The shifts are 0, 0.8 and 1.6 mm, so the teeth differ from node to node and the plan
        // needs more than one step.
        host.Add(101 + i, 0.8 * i);
        MakeBookmarkButton(buttons[i], 101 + i);
        DropThroughOverlay(buttons[i]);
    }
    TreatmentArchManager* row = timeline->GetArchManager(0);
    ASSERT_EQ(row->GetNodeCount(), 3);
    ASSERT_TRUE(panelSide->RebuildSteps(arch));
    const int total = panelSide->GetMaxTotalSteps(arch);
    ASSERT_GT(total, 1);
    panelSide->GoToStep(arch, total, -1);
    panelSide->ShowStepNumber(total);
    EXPECT_EQ(std::string(tool->GetView()->GetStepLabel()->GetInput()), "     " + std::to_string(total + 1));

    // The node under the panel's display point leaves the plan.
    const auto at = Inside(row->GetNodeAt(1)->GetImage());
    panelSide->RemoveNodeAt(at[0], at[1]);
    EXPECT_TRUE(panelSide->IsPlanChanged());
    EXPECT_EQ(row->GetNodeCount(), 2);
    panelSide->ClearPlanChanged();
    EXPECT_FALSE(panelSide->IsPlanChanged());
    EXPECT_EQ(panelSide->GetNodeCount(0), 2);
    EXPECT_EQ(panelSide->GetNodeCount(1), 0);

    // A new plan clears the row: its nodes go, and it shows again empty.
    panelSide->HideArchPlan(0, true);
    EXPECT_EQ(panelSide->GetNodeCount(0), 0);
    EXPECT_FALSE(row->IsVisible());
    panelSide->SetVisible(true, arch, true);
    EXPECT_TRUE(row->IsVisible());
    EXPECT_EQ(panelSide->GetMaxTotalSteps(arch), 0);
    // The same buttons and bookmarks are dropped again, which shows that a cleared row takes new
    // nodes as an unused one does.
    for (int i = 0; i < 2; ++i) DropThroughOverlay(buttons[i]);
    ASSERT_EQ(row->GetNodeCount(), 2);

    // Movement extents follow the case.
    panelSide->ShowUpperMoveExtents(arch);
    EXPECT_EQ(timeline->GetStepArrInfos()->GetMoveExtents()->GetDentalArch(), arch);
    // Hiding has to let go of the arch as well, so that the extents do not keep pointing at it.
    panelSide->HideMoveExtents();
    EXPECT_EQ(timeline->GetStepArrInfos()->GetMoveExtents()->GetDentalArch(), nullptr);

    panelSide->ClearPlans();
    EXPECT_EQ(row->GetNodeCount(), 0);
}

}  // namespace
