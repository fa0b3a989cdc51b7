// A click on the timeline's step forward in the program's window, sent
// through the X test extension as a mouse's is: the next step of the plan is
// shown by the one frame the click draws, with the contacts hidden and with
// both contact displays on.
#include "MainWindowShots.h"

#include "collision/CollMouthType.h"
#include "support/PlanInTimeline.h"
#include "support/TestOutput.h"
#include "support/WindowSystemInput.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentTimelineTool.h"

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkRenderWindow.h>
#include <vtkUnsignedCharArray.h>

#include <vector>

namespace {

using namespace testsupport;

class TimelineStepByMouse : public MainWindowShots {
protected:
    void SetUp() override {
        MainWindowShots::SetUp();
        ASSERT_TRUE(xinput::Available()) << "the display has no X test extension";
    }
    // Counts the frames the panel puts on the screen (a pick's render is not one).
    void CountShownFrames() {
        counter->SetClientData(&shown);
        counter->SetCallback([](vtkObject* caller, unsigned long, void* n, void*) {
            if (static_cast<vtkRenderWindow*>(caller)->GetSwapBuffers()) ++*static_cast<int*>(n);
        });
        panel->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, counter);
    }
    void ShowContacts(bool on) {
        CollMouthType* engine = panel->GetCase().Arch()->GetCollisionEngine();
        ASSERT_NE(engine, nullptr);
        if (engine->getIntraArch() != on) panel->ToggleIntraArchCollisions();
        if (engine->getInterArch() != on) panel->ToggleInterArchCollisions();
    }

    vtkNew<vtkCallbackCommand> counter;
    int shown = 0;
};

TEST_F(TimelineStepByMouse, AClickOnStepForwardShowsTheNextStepInOneFrame) {
    RegisterTreatmentParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    auto* tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    ASSERT_NE(tool, nullptr);
    constexpr int kSteps = 8;
    ASSERT_TRUE(fixtures::PutPlaybackPlan(tool->GetTimeline(), panel->GetCase().Arch(), kSteps));
    Press(toolbutton::kFirstStep);
    ASSERT_EQ(panel->CaseWindow().GetCurrentStep(), 0);
    ToothActor* moved = panel->GetCase().Arch()->GetTooth(5);
    ASSERT_NE(moved, nullptr);
    const QPoint at = WhereDrawn(toolbutton::kStepForward);
    ASSERT_GE(at.x(), 0) << "the step-forward button is not drawn";
    // The window's first click also activates it and repaints it: that one
    // is not counted.
    xinput::ClickOn(Widget(), at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->CaseWindow().GetCurrentStep() == 1; }, 3000));
    xinput::Settle(100);
    CountShownFrames();
    for (bool contacts : {false, true}) {
        SCOPED_TRACE(contacts ? "contacts shown" : "contacts hidden");
        ShowContacts(contacts);
        if (HasFatalFailure()) return;
        panel->Render();
        xinput::Settle(50);
        for (int click = 0; click < 2; ++click) {
            const int step = panel->CaseWindow().GetCurrentStep();
            const std::array<double, 3> before{moved->GetCenter()[0], moved->GetCenter()[1], moved->GetCenter()[2]};
            shown = 0;
            xinput::ClickOn(Widget(), at);
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->CaseWindow().GetCurrentStep() == step + 1; }, 3000))
                << "the click did not step the plan";
            xinput::Settle(100);
            EXPECT_NE(shots::Distance(before.data(), moved->GetCenter()), 0.0) << "the tooth did not take the step";
            EXPECT_EQ(shown, 1) << "click " << click << " drew " << shown << " frames";
            // What is on screen is what a new frame shows: the step.
            const std::vector<unsigned char> onScreen = ShownPixels();
            panel->Render();
            EXPECT_TRUE(onScreen == ShownPixels()) << "the screen does not show the step";
        }
    }
    panel->GetRenderWindow()->RemoveObserver(counter);
    Frame().save(QString::fromStdString(TestOutputFile("malvora-step-by-click.png").string()));
}

}  // namespace
