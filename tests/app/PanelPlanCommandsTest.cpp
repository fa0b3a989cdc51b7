// The working panel's plan demonstration, step commands and node removal,
// against a recording timeline.
#include "PanelCaseFixture.h"

#include "scene/OverlayRenderer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class PanelPlans : public PanelCase {
protected:
    void Open() {
        Start(true);
        panel->OpenCase(WriteSample("case"));
        ASSERT_NE(panel->GetDentalArch(), nullptr);
        timeline = dynamic_cast<fakes::Timeline*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(timeline, nullptr);
        log.clear();
    }
    fakes::Timeline* timeline = nullptr;
};

TEST_F(PanelPlans, TheDemonstrationShowsEveryStepOnceThenStops) {
    Open();
    timeline->totalSteps = 2;
    panel->trackedToothNumber = -1;
    panel->StartTreatmentDemo();
    EXPECT_EQ(panel->demoRunning, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->demoRunning == 0; }, 10000));
    const Calls expected = {"Timeline.RebuildSteps",     "Timeline.GoToStep(0,-1)", "Timeline.ShowStepNumber(0)",
                            "Timeline.GoToStep(1,-1)",   "Timeline.ShowStepNumber(1)", "Timeline.GoToStep(2,-1)",
                            "Timeline.ShowStepNumber(2)", "Timeline.UnhighlightNodes"};
    EXPECT_EQ(log, expected);
    // It ends on the last step, idle.
    EXPECT_EQ(panel->GetCurrentStep(), 2);
    EXPECT_EQ(panel->demoStep, 0);
    EXPECT_EQ(panel->demoLastStep, 0);

    // A plan whose steps cannot be arranged starts nothing.
    log.clear();
    timeline->rebuilds = false;
    panel->StartTreatmentDemo();
    EXPECT_EQ(panel->demoRunning, 0);
    EXPECT_EQ(log, Calls{"Timeline.RebuildSteps"});
}

TEST_F(PanelPlans, StepCommandsStopAtEitherEndAndFollowTheTrackedTooth) {
    Open();
    panel->SetCurrentStep(0);
    panel->StepBack();
    EXPECT_EQ(panel->GetCurrentStep(), 0);
    // No steps: forward does nothing.
    panel->StepForward();
    EXPECT_EQ(panel->GetCurrentStep(), 0);
    EXPECT_TRUE(log.empty());

    timeline->totalSteps = 2;
    panel->trackedToothNumber = 5;
    panel->StepForward();
    panel->StepForward();
    panel->StepForward();  // past the last step
    EXPECT_EQ(panel->GetCurrentStep(), 2);
    panel->StepBack();
    EXPECT_EQ(log, (Calls{"Timeline.GoToStep(1,5)", "Timeline.ShowStepNumber(1)", "Timeline.GoToStep(2,5)",
                          "Timeline.ShowStepNumber(2)", "Timeline.GoToStep(1,5)", "Timeline.ShowStepNumber(1)"}));

    // First and last step move every tooth.
    log.clear();
    panel->GoToLastStep();
    panel->GoToFirstStep();
    EXPECT_EQ(log, (Calls{"Timeline.GoToStep(2,-1)", "Timeline.UnhighlightNodes", "Timeline.ShowStepNumber(2)",
                          "Timeline.GoToStep(0,-1)", "Timeline.UnhighlightNodes", "Timeline.ShowStepNumber(0)"}));
    EXPECT_EQ(panel->GetCurrentStep(), 0);
    panel->trackedToothNumber = -1;
}

TEST_F(PanelPlans, RemovingANodeRearrangesAShownTimeline) {
    Open();
    panel->rightClickX = 40;
    panel->rightClickY = 50;
    panel->SendMessage(WM_COMMAND, CDisplayPanel::kRemoveNodeCommand, 0);
    // Hidden: the node goes, nothing is arranged.
    EXPECT_EQ(log, Calls{"Timeline.RemoveNodeAt(40,50)"});
    log.clear();
    timeline->visible = true;
    panel->SendMessage(WM_COMMAND, CDisplayPanel::kRemoveNodeCommand, 0);
    EXPECT_EQ(log, (Calls{"Timeline.RemoveNodeAt(40,50)", "Timeline.RebuildSteps", "Timeline.ClearPlanChanged"}));
    timeline->visible = false;
}

}  // namespace
