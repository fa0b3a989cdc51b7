// The main road of the program as a user walks it, clicks sent through the
// window system: the plan tables opened at a step, the bookmark bar across
// jaw changes, the crown axes of a freshly opened case and the screenshot's
// picture.
#include "support/CaseTestAccess.h"
#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgPlanTables.h"
#include "app/ScreenShot.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "platform/fs.h"
#include "scene/ArrowActor.h"
#include "support/WindowSystemInput.h"
#include "tools/casetool/CrownAxes.h"
#include "treatment/TreatmentParts.h"

#include <vtkMatrix4x4.h>

#include <cmath>
#include <map>

namespace {

using namespace testsupport;

class MainRoadThroughTheWindowSystem : public MainWindowShots {
protected:
    void SetUp() override {
        MainWindowShots::SetUp();
        ASSERT_TRUE(xinput::Available()) << "the display has no X test extension";
    }
    // The program with the parts its main registers (the gum aside) on a copy
    // of the sample or of the real dentition, with crown axes when asked.
    void Start(bool realCase = false, bool crownAxes = false) {
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        const std::string folder = user / "program-case";
        std::string error;
        if (realCase) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy_file(RealCaseFile(), folder + "/toothdata.dat");
            ASSERT_TRUE(casetool::RebuildArchData(folder, &error)) << error;
        } else {
            std::filesystem::copy(fixtures::SampleCaseFolder(), folder, std::filesystem::copy_options::recursive);
        }
        if (crownAxes) {
            std::vector<int> failed;
            ASSERT_TRUE(casetool::GenerateCrownAxes(folder, &error, &failed)) << error;
        }
        LaunchProgram();
        if (HasFatalFailure()) return;
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
    }
    // A click on the drawn in-scene button, through the window system.
    void ClickByHand(int id) {
        const QPoint at = WhereDrawn(id);
        ASSERT_GE(at.x(), 0) << "button " << id << " is not drawn";
        xinput::ClickOn(Widget(), at);
        xinput::Settle(200);
    }
    bool Drawn(int id) { return WhereDrawn(id).x() >= 0; }

    // Every tooth's motion and drawn pose.
    struct Pose {
        double motion[16];
        double drawn[16];
        bool extracted;
    };
    std::map<int, Pose> Poses() const {
        std::map<int, Pose> out;
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
            ToothActor* tooth = panel->GetCase().Arch()->GetTooth(slot);
            if (!tooth) continue;
            Pose& p = out[slot];
            vtkMatrix4x4::DeepCopy(p.motion, tooth->GetMotionTransform()->GetMatrix());
            vtkMatrix4x4::DeepCopy(p.drawn, tooth->GetMatrix());
            p.extracted = tooth->IsExtracted();
        }
        return out;
    }
    static void ExpectSamePoses(const std::map<int, Pose>& before, const std::map<int, Pose>& after) {
        ASSERT_EQ(before.size(), after.size());
        for (const auto& [slot, p] : before) {
            const Pose& q = after.at(slot);
            EXPECT_EQ(q.extracted, p.extracted) << "tooth " << slot;
            double motion = 0, drawn = 0;
            for (int i = 0; i < 16; ++i) {
                motion = std::max(motion, std::fabs(q.motion[i] - p.motion[i]));
                drawn = std::max(drawn, std::fabs(q.drawn[i] - p.drawn[i]));
            }
            EXPECT_LT(motion, 1e-9) << "tooth " << slot << " moved";
            EXPECT_LT(drawn, 1e-9) << "tooth " << slot << " is drawn elsewhere";
        }
    }
};

TEST_F(MainRoadThroughTheWindowSystem, APlanTableOpensWithoutMovingTheTeethFromTheStepShown) {
    Start();
    if (HasFatalFailure()) return;
    // A plan of two nodes in each jaw: tooth 5 and tooth 20 move 12 steps.
    MakeTwoNodePlan(true);
    if (HasFatalFailure()) return;
    Press(toolbutton::kLastStep);
    const int last = panel->CaseWindow().GetCurrentStep();
    ToothActor* five = panel->GetCase().Arch()->GetTooth(5);
    const double endX = five->GetCenter()[0];
    ASSERT_GE(last, 3);
    Press(toolbutton::kFirstStep);

    // Stepped forward by hand to a step inside the plan.
    const int shown = last / 2;
    for (int i = 0; i < shown; ++i) ClickByHand(toolbutton::kStepForward);
    ASSERT_EQ(panel->CaseWindow().GetCurrentStep(), shown);
    ASSERT_GT(std::fabs(five->GetCenter()[0] - endX), 0.1) << "tooth 5 stands where the plan ends";
    const std::map<int, Pose> before = Poses();

    struct Table {
        int button;
        IToolWindow* window;
    };
    for (const Table& t : {Table{toolbutton::kCollisionTable, PanelTestAccess::GetCollisionTable(*panel)},
                           Table{toolbutton::kMovementTable, PanelTestAccess::GetMovementTable(*panel)}}) {
        SCOPED_TRACE(t.button);
        auto* table = dynamic_cast<CDlgPlanTable*>(t.window);
        ASSERT_NE(table, nullptr);
        ClickByHand(t.button);
        ASSERT_TRUE(table->IsWindowVisible());
        EXPECT_GT(table->GetTable(0).GetItemCount(), 0) << "the upper table is filled";
        EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), shown);
        ExpectSamePoses(before, Poses());
        // Out of the way of the next button.
        t.window->Show(false);
    }
}

TEST_F(MainRoadThroughTheWindowSystem, TheLowerBookmarksComeBackWithTheLowerJaw) {
    Start();
    if (HasFatalFailure()) return;
    // A second bookmark of each jaw besides the opening states.
    MoveAndBookmark(5, 20, 3);
    if (HasFatalFailure()) return;
    const int upper[] = {toolbutton::kFirstUpperPlace, toolbutton::kFirstUpperPlace + 1};
    const int lower[] = {toolbutton::kFirstLowerPlace, toolbutton::kFirstLowerPlace + 1};
    auto expectShown = [&](const int(&ids)[2], bool shown, const char* when) {
        for (int id : ids) EXPECT_EQ(Drawn(id), shown) << "bookmark " << id << " " << when;
    };
    expectShown(upper, true, "at open");
    expectShown(lower, true, "at open");

    ClickByHand(toolbutton::kUpperJawOnly);
    ASSERT_TRUE(panel->GetCase().Arch()->IsLowerJawHidden());
    expectShown(upper, true, "with the upper jaw alone");
    expectShown(lower, false, "with the upper jaw alone");

    // Tooth axes on and off again: the bar goes and comes back.
    ClickByHand(toolbutton::kFrameAdjust);
    EXPECT_FALSE(Drawn(toolbutton::kAddBookmark));
    ClickByHand(toolbutton::kFrameAdjust);
    EXPECT_TRUE(Drawn(toolbutton::kAddBookmark));

    ClickByHand(toolbutton::kBothJaws);
    ASSERT_FALSE(panel->GetCase().Arch()->IsLowerJawHidden());
    expectShown(upper, true, "with both jaws again");
    expectShown(lower, true, "with both jaws again");
}

class CrownAxesAtOpen : public MainRoadThroughTheWindowSystem {
protected:
    // Opened with crown axes on every crown: none of their lines, balls or
    // rods on the crowns shows, and the frame is the frame without them.
    void ExpectNoneDrawn(bool realCase) {
        Start(realCase, true);
        if (HasFatalFailure()) return;
        ClinicalCrownMajorAxis* axes = panel->GetCase().CrownAxes();
        ASSERT_NE(axes, nullptr);
        ASSERT_TRUE(axes->IsLoaded());
        std::vector<vtkProp*> parts;
        int placed = 0;
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
            if (axes->GetPointIndex(slot, false) < 0) continue;
            ++placed;
            parts.push_back(axes->GetContourActor(slot));
            parts.push_back(axes->GetAxisMarker(slot));
            parts.push_back(axes->GetAxisArrow(slot));
        }
        EXPECT_GE(placed, 24);
        panel->Render();
        const QImage opened = Frame();
        int shown = 0;
        for (vtkProp* part : parts) {
            shown += part->GetVisibility() ? 1 : 0;
            part->SetVisibility(false);
        }
        panel->Render();
        const QImage bare = Frame();
        int changed = 0;
        for (int row = 0; row < opened.height(); ++row)
            for (int col = 0; col < opened.width(); ++col) changed += opened.pixel(col, row) != bare.pixel(col, row);
        EXPECT_EQ(changed, 0) << "pixels of crown axes at open (" << shown << " parts shown)";
    }
};

TEST_F(CrownAxesAtOpen, OfTheSampleNoneIsDrawn) { ExpectNoneDrawn(false); }

TEST_F(CrownAxesAtOpen, OfTheRealDentitionNoneIsDrawn) { ExpectNoneDrawn(true); }

TEST_F(MainRoadThroughTheWindowSystem, TheScreenshotHoldsOnlyTheSceneInsideTheBand) {
    Start();
    if (HasFatalFailure()) return;
    ScreenShot* shot = panel->CaseWindow().GetScreenShot();
    ASSERT_NE(shot, nullptr);
    panel->Render();
    const QPoint a(Widget()->width() * 3 / 10, Widget()->height() * 3 / 10);
    const QPoint b(Widget()->width() * 6 / 10, Widget()->height() * 7 / 10);
    const std::string file = user / "band.bmp";

    ClickByHand(toolbutton::kScreenShot);
    ASSERT_TRUE(shot->IsCaptureMode());
    {
        platform::Responder save({platform::Answer::Path(file)});
        const QPoint from = Widget()->mapToGlobal(a), to = Widget()->mapToGlobal(b);
        xinput::MoveTo(from);
        xinput::Press();
        for (int i = 1; i <= 4; ++i) xinput::MoveTo(from + (to - from) * i / 4);
        xinput::Settle(200);
        ASSERT_TRUE(shot->HasRectangle()) << "no band while dragging";
        xinput::Release();
        xinput::Settle(300);
        ASSERT_EQ(save.Prompts().size(), 1u);
    }
    EXPECT_FALSE(shot->IsCaptureMode());
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(file, bytes));
    // The scene as drawn once the band is gone, one pixel inside the band's line.
    ExpectPicture(bytes, Frame(), a, b);
}

}  // namespace
