// The program started as its main starts it, driven by mouse at the drawn
// buttons: the arch-form tool's move, turn and size buttons move the chart,
// and play clicked twice runs one demonstration to its end.
#include "MainWindowShots.h"

#include "support/CaseTestAccess.h"

#include "app/CDisplayPanel.h"
#include "model/ArchFormChart.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ToothActor.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentTimelineTool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <vtkMatrix4x4.h>

#include <cmath>
#include <vector>

namespace {

class MainWindowCommands : public MainWindowShots {
protected:
    void Start() {
        RegisterTreatmentParts(parts);
        StartProgram();
        if (HasFatalFailure()) return;
        app->GetMainWnd()->GetWidget()->showNormal();
        app->GetMainWnd()->GetWidget()->resize(1000, 760);
        QTest::qWait(300);
        QApplication::processEvents();
        panel->Render();
    }
    void Click(int id) {
        const QPoint at = Where(id);
        ASSERT_GE(at.x(), 0) << "button " << id << " is not drawn";
        QTest::mouseMove(Widget(), at);
        QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    void Dispatch(int id) {
        ImageButton button;
        button.SetId(id);
        panel->OnToolButton(&button);
        QApplication::processEvents();
    }
};

TEST_F(MainWindowCommands, ArchFormButtonsMoveTurnAndSizeTheUpperChart) {
    Start();
    if (HasFatalFailure()) return;
    ArchFormChartLibrary* charts = panel->CaseWindow().GetArchFormChartLibrary();
    ASSERT_NE(charts, nullptr);
    // The tool as the standard-arch button shows it: the upper jaw from
    // below, the arch buttons offered; the upper arch chosen by its button.
    charts->Show(true);
    panel->CaseWindow().ShowUpperJawOnly();
    panel->OnOcclusalView();
    panel->Render();
    Click(toolbutton::kArchFormUpper);
    ArchFormChart* chart = charts->GetChart(0);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(charts->GetCurrentArch(), 0);
    ASSERT_TRUE(chart->GetVisibility());
    charts->ShowEditButtons(true);
    panel->Render();

    auto centre = [&] {
        double b[6];
        chart->GetBounds(b);
        return std::array<double, 3>{(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    };
    auto size = [&] {
        double b[6];
        chart->GetBounds(b);
        return std::hypot(b[1] - b[0], b[3] - b[2]);
    };
    auto determinant = [&] { return chart->GetUserMatrix() ? chart->GetUserMatrix()->Determinant() : 1.0; };
    const std::array<double, 3> c0 = centre();
    const double s0 = size(), d0 = determinant();

    Click(toolbutton::kArchFormUp);
    const std::array<double, 3> c1 = centre();
    Click(toolbutton::kArchFormUp);
    const std::array<double, 3> c2 = centre();
    const double step1 = std::hypot(c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]);
    const double step2 = std::hypot(c2[0] - c1[0], c2[1] - c1[1], c2[2] - c1[2]);
    EXPECT_NEAR(step1, 1.0, 0.05) << "one millimetre a step";
    EXPECT_NEAR(step2, step1, 0.05);
    // Up on the screen: towards the top of the window.
    double d1[3], d2[3];
    panel->CaseWindow().GetSceneRenderer()->WorldToDisplay(c0[0], c0[1], c0[2], d1);
    panel->CaseWindow().GetSceneRenderer()->WorldToDisplay(c2[0], c2[1], c2[2], d2);
    EXPECT_GT(d2[1], d1[1]) << "the chart moves up";

    Click(toolbutton::kArchFormTurnLeft);
    EXPECT_NEAR(determinant(), d0, 1e-4) << "a turn keeps the size";
    Click(toolbutton::kArchFormLarger);
    EXPECT_NEAR(determinant() / d0, std::pow(1.05, 3), 1e-3);
    EXPECT_GT(size(), s0 * 1.03);
    ExpectShot("malvora-arch-form-buttons");

    // The hide-or-show button is never drawn by the tool; its row hides the
    // edit buttons and shows them again.
    ASSERT_TRUE(charts->IsEditMode());
    Dispatch(toolbutton::kArchFormEditButtons);
    EXPECT_FALSE(charts->IsEditMode());
    EXPECT_EQ(Where(toolbutton::kArchFormUp).x(), -1) << "the move buttons are hidden";
    Dispatch(toolbutton::kArchFormEditButtons);
    EXPECT_TRUE(charts->IsEditMode());
    EXPECT_GE(Where(toolbutton::kArchFormUp).x(), 0) << "the move buttons are back";
}

TEST_F(MainWindowCommands, PlayClickedAgainWhileItRunsPlaysOnce) {
    Start();
    if (HasFatalFailure()) return;
    auto* tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    ASSERT_NE(tool, nullptr);
    Click(toolbutton::kPlanManagement);
    ASSERT_TRUE(tool->IsVisible());
    Click(toolbutton::kNewPlan);
    // Two bookmarks of the upper jaw, the second after moving a tooth, then
    // dragged onto the upper row.
    for (int steps : {0, 15}) {
        ToothActor* tooth = panel->GetCase().Arch()->GetTooth(5);
        ASSERT_NE(tooth, nullptr);
        panel->CaseWindow().SelectTooth(tooth);
        for (int i = 0; i < steps; ++i) panel->TranslatePlusX(0);
        panel->CaseWindow().DeselectTooth(tooth);
        panel->CaseWindow().ClearSelectedTooth();
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        Click(toolbutton::kAddBookmark);
    }
    for (int place = 0; place < 2; ++place) {
        const QPoint from = Where(toolbutton::kFirstUpperPlace + place);
        ASSERT_GE(from.x(), 0);
        const TimelineImage& blank = tool->GetTimeline()->GetArchManager(0)->GetBlankFrame()->GetImage();
        double d[3];
        panel->GetOverlayRenderer()->WorldToDisplay((blank.XMin() + blank.XMax()) / 2,
                                                     (blank.YMin() + blank.YMax()) / 2, 0, d);
        const QPoint to(static_cast<int>(d[0]), Widget()->height() - 1 - static_cast<int>(d[1]));
        Drag(from, to);
    }
    ASSERT_EQ(tool->GetNodeCount(0), 2);
    const int last = tool->GetMaxTotalSteps(panel->GetCase().Arch());
    ASSERT_GE(last, 3);

    // Play twice quickly, and once more at the tick after which the next
    // step is the last: the steps shown only ever go forward.
    Click(toolbutton::kPlayPlan);
    Click(toolbutton::kPlayPlan);
    std::vector<int> shown;
    bool pressedLate = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int step = PanelTestAccess::DemoStepOf(*panel);
            if (PanelTestAccess::IsDemoRunning(*panel) && (shown.empty() || shown.back() != step))
                shown.push_back(step);
            if (!pressedLate && PanelTestAccess::IsDemoRunning(*panel) && step == last) {
                pressedLate = true;
                Click(toolbutton::kPlayPlan);
            }
            return !PanelTestAccess::IsDemoRunning(*panel);
        },
        30000));
    EXPECT_TRUE(pressedLate);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]) << "restarted at " << i;
    EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), last);
}

}  // namespace
