// The bookmark bar in the program's working panel with the real bookmark
// list and timeline: clicks on the bar save and recall states, the files
// outlive the case, a bookmark dragged onto the timeline becomes a node with
// its poses, and the drawn bar matches its baseline.
#include "support/PanelCaseFixture.h"

#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "scene/OverlayGeometry.h"
#include "scene/OverlayRenderer.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "support/ImageBaseline.h"
#include "support/TestOutput.h"
#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/BookmarkList.h"
#include "treatment/TimelineItems.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentNodePoses.h"
#include "treatment/TreatmentTimelineTool.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentToolFactory.h"
#include "analysis/AnalysisParts.h"
#include "support/PointerOnScreen.h"
#include "support/SurfaceFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <vtkMatrix4x4.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class BookmarkBarPanel : public PanelCase {
protected:
    void Open() {
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        // The panel's own tool factory, kept to reach the bar it made.
        parts.CreateOverlayToolFactory = [this] {
            auto made = std::make_unique<TreatmentToolFactory>();
            tools = made.get();
            return made;
        };
        Start(false);
        casePath = WriteSample("case");
        Reopen();
    }
    void Reopen() {
        if (panel->GetCase().Arch()) {
            ASSERT_TRUE(panel->CaseWindow().CloseCase());
        }
        panel->OpenCase(casePath);
        arch = panel->GetCase().Arch();
        ASSERT_NE(arch, nullptr);
        bar = tools->GetBookmarkBar();
        ASSERT_NE(bar, nullptr);
        QApplication::processEvents();
    }
    std::vector<int> Shown() const {
        std::vector<int> ids;
        for (int b = 0; b < BookmarkDataManagerActors::kButtons; ++b)
            if (bar->GetButtons()[b].GetVisibility()) ids.push_back(bar->GetButtons()[b].GetId());
        return ids;
    }
    // The widget point over the middle of a world rectangle of the overlay.
    QPoint At(double x0, double x1, double y0, double y1) {
        double d[3];
        panel->GetOverlayRenderer()->WorldToDisplay((x0 + x1) / 2, (y0 + y1) / 2, 0, d);
        return QPoint(static_cast<int>(d[0]), panel->GetWidget()->height() - 1 - static_cast<int>(d[1]));
    }
    QPoint On(ImageButton& b) {
        const double* r = overlay::NormalBounds(b);
        return At(r[0], r[1], r[2], r[3]);
    }
    void Click(ImageButton& b) {
        QTest::mouseClick(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, On(b));
        QApplication::processEvents();
    }
    double ToothShift(int slot) { return arch->GetTooth(slot)->GetMotionTransform()->GetMatrix()->GetElement(0, 3); }
    QImage Frame() {
        panel->Render();
        return testsupport::SurfaceFrame(panel->GetWidget());
    }

    std::string casePath;
    DentalArchAssembly* arch = nullptr;
    TreatmentToolFactory* tools = nullptr;  // the panel owns it
    BookmarkDataManagerActors* bar = nullptr;
};

TEST_F(BookmarkBarPanel, SaveRecallAndDropOntoTheTimeline) {
    Open();
    // The save button and each jaw's opening state.
    EXPECT_EQ(Shown(), (std::vector<int>{100, 101, 116}));
    EXPECT_NE(bar->GetBookmarkList(), nullptr);

    {
        // Nothing moved since the case opened.
        platform::Responder answers({platform::Answer::Id(IDOK)});
        Click(bar->GetButtons()[0]);
        ASSERT_EQ(answers.Prompts().size(), 1u);
        EXPECT_EQ(answers.Prompts()[0].text, "This Status Already Been Saved as a Bookmark");
    }

    // Tooth 9 moved: the upper jaw gets place 1, the unchanged lower jaw says nothing.
    panel->CaseWindow().SelectTooth(arch->GetTooth(9));
    panel->TranslatePlusX(0);
    const double moved = ToothShift(9);
    ASSERT_NE(moved, 0.0);
    {
        platform::Responder none{std::initializer_list<platform::Answer>{}};
        Click(bar->GetButtons()[0]);
        EXPECT_TRUE(none.Prompts().empty());
    }
    const std::filesystem::path folder = std::filesystem::path(casePath).parent_path() / "Working Folder" / "BookMark";
    EXPECT_TRUE(std::filesystem::exists(folder / "bookmark_U_1.bk"));
    EXPECT_FALSE(std::filesystem::exists(folder / "bookmark_U_0.bk"));
    EXPECT_FALSE(std::filesystem::exists(folder / "bookmark_L_1.bk"));
    std::string bytes;
    ASSERT_TRUE(files::ReadFile((folder / "bookmark_U_1.bk").string(), bytes));
    ASSERT_EQ(bytes.size(), 16u + 3848u);
    EXPECT_EQ(std::string(bytes.c_str()), panel->GetCase().GetCaseNumber());  // the header's case number
    EXPECT_FALSE(panel->GetCase().GetCaseNumber().empty());
    EXPECT_EQ(Shown(), (std::vector<int>{100, 101, 102, 116}));

    // The opening state and back.
    Click(bar->GetButtons()[1]);
    EXPECT_EQ(ToothShift(9), 0.0);
    Click(bar->GetButtons()[2]);
    EXPECT_EQ(ToothShift(9), moved);

    // Dragged from the bar onto the upper plan's blank frame, place 1 becomes a node with its poses.
    panel->OnNewTreatmentPlan();
    auto* tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    ASSERT_NE(tool, nullptr);
    TreatmentArchManager* row = tool->GetTimeline()->GetArchManager(0);
    const TimelineImage& blank = row->GetBlankFrame()->GetImage();
    const QPoint from = On(bar->GetButtons()[2]), to = At(blank.XMin(), blank.XMax(), blank.YMin(), blank.YMax());
    const Vector3f direction = panel->GetViewCamera()->GetViewDirectionVector();
    QTest::mousePress(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(panel->GetWidget(), from + (to - from) * i / 4);
    QTest::mouseRelease(panel->GetWidget(), Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
    // The drag moves the bookmark, not the camera.
    const Vector3f after = panel->GetViewCamera()->GetViewDirectionVector();
    EXPECT_NEAR(after.x, direction.x, 1e-6);
    EXPECT_NEAR(after.y, direction.y, 1e-6);
    EXPECT_NEAR(after.z, direction.z, 1e-6);
    ASSERT_EQ(row->GetNodeCount(), 1);
    EXPECT_FALSE(tool->GetTimeline()->IsPlanChanged());  // the release rebuilt the plan's steps
    TreatmentNodeActor* node = row->GetNodeAt(0);
    EXPECT_EQ(node->GetId(), 102);
    EXPECT_EQ(node->GetThumbnail().name, "bookmark_1");
    const BookmarkRecord* record = bar->GetBookmarkList()->GetRecord(1, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(node->GetPoses()->GetTransform(9)->IsSamePose(record->GetTransforms()[9]));
    EXPECT_EQ(node->GetPoses()->GetTransform(9)->GetMatrix()->GetElement(0, 3), moved);
    ASSERT_TRUE(Frame().save(QString::fromStdString(testsupport::TestOutputFile("bookmark-node.png").string())));

    // The next case opening reads the bookmark back (the file keeps float32).
    Reopen();
    EXPECT_EQ(Shown(), (std::vector<int>{100, 101, 102, 116}));
    Click(bar->GetButtons()[2]);
    EXPECT_NEAR(ToothShift(9), moved, 1e-6);

    // Closing hides the bar.
    ASSERT_TRUE(panel->CaseWindow().CloseCase());
    EXPECT_EQ(Shown(), std::vector<int>{});
    EXPECT_EQ(bar->GetBookmarkList(), nullptr);
}

TEST_F(BookmarkBarPanel, DrawnBarWithTheOpeningStatesLabel) {
    Open();
    for (int step = 0; step < 3; ++step) {
        panel->CaseWindow().SelectTooth(arch->GetTooth(8 - step));
        panel->TranslatePlusX(0);
        panel->CaseWindow().SelectTooth(arch->GetTooth(24 + step));
        panel->TranslatePlusY(0);
        platform::Responder none{std::initializer_list<platform::Answer>{}};
        Click(bar->GetButtons()[0]);
    }
    panel->CaseWindow().SelectTooth(nullptr);
    EXPECT_EQ(Shown(), (std::vector<int>{100, 101, 102, 103, 104, 116, 117, 118, 119}));

    // The pointer on the lower opening state shows its label.
    ASSERT_TRUE(testsupport::PointerTo(panel->GetWidget(), On(bar->GetButtons()[16])));
    EXPECT_FALSE(bar->GetLabel(0).GetVisibility());
    EXPECT_TRUE(bar->GetLabel(1).GetVisibility());
    EXPECT_TRUE(testsupport::MatchesBaseline(panel->GetRenderWindow(), "bookmark-bar"));

    // The bar's rectangle takes in every button: the hit test finds the last lower place.
    int rect[4];
    bar->GetBounds(rect);
    const double* last = overlay::NormalBounds(bar->GetButtons()[30]);
    const double* save = overlay::NormalBounds(bar->GetButtons()[0]);
    EXPECT_EQ(rect[0], static_cast<int>(save[0]));
    EXPECT_EQ(rect[1], static_cast<int>(save[3]));
    EXPECT_EQ(rect[2], static_cast<int>(last[1]));
    EXPECT_EQ(rect[3], static_cast<int>(last[2]));
    // Upper places in the left column, lower in the right, 35 apart downwards.
    const double* upper1 = overlay::NormalBounds(bar->GetButtons()[2]);
    const double* lower1 = overlay::NormalBounds(bar->GetButtons()[17]);
    EXPECT_DOUBLE_EQ(lower1[0] - upper1[0], 55.0);
    EXPECT_DOUBLE_EQ(upper1[2], save[2] - 70.0);
    EXPECT_DOUBLE_EQ(lower1[2], save[2] - 70.0);
}

}  // namespace
