// The program started as its main starts it, on the sample case with gum
// lines and gum pieces: the gum shows round both arches and follows a tooth
// moved by a move command, sideways or up along the tooth's axis, for either
// kind of gum surface.
// Before Qt, whose keywords are macros.
#include "support/GumFit.h"

#include "MainWindowShots.h"
#include "core/Registry.h"
#include "treatment/TreatmentParts.h"

#include <gtest/gtest.h>

TEST_F(MainWindowShots, TheSampleOpensWithItsGumWhichFollowsTooth5) { OpenMoveAndCompare(false, "malvora-gum"); }

TEST_F(MainWindowShots, TheSecondGumChosenByTheSettingFollowsTooth5) {
    {
        CRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.CreateKey(HKEY_CURRENT_USER, "Software\\quenlarith\\"));
        ASSERT_TRUE(registry.WriteDword("GumSurfaceKind", 2));
    }
    OpenMoveAndCompare(true, "malvora-gum2");
}

namespace {

void ChooseSecondGum() {
    CRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.CreateKey(HKEY_CURRENT_USER, "Software\\quenlarith\\"));
    ASSERT_TRUE(registry.WriteDword("GumSurfaceKind", 2));
}

}  // namespace

// Tooth 8 is a reference tooth of the occlusal plane: moved along its axis it
// turns the plane, which must not take the gum of the whole jaw with it.
TEST_F(MainWindowShots, AToothMovedAlongItsAxisChangesTheGumNearItOnly) {
    OpenExtrudeAndCompare(false, 8, "malvora-gum-after-extrude");
}

TEST_F(MainWindowShots, TheSecondGumOfAToothMovedAlongItsAxisChangesNearItOnly) {
    ChooseSecondGum();
    if (HasFatalFailure()) return;
    OpenExtrudeAndCompare(true, 8, "malvora-gum2-after-extrude");
}

// The real dentition opened by the program with its gum of either kind.
TEST_F(MainWindowShots, TheRealCaseOpensWithItsGum) {
    StartProgram(true, true);
    if (HasFatalFailure()) return;
    ASSERT_NE(panel->GetCase().GetGumLineInfo(), nullptr);
    ASSERT_TRUE(panel->GetCase().GetGumLineInfo()->IsLoaded());
    shots::GumInProgram gum(panel->GetCase().GetGingivaSurface());
    ASSERT_NE(gum.first, nullptr);
    for (int jaw = 0; jaw < 2; ++jaw) EXPECT_GT(gum.Mesh(jaw)->GetNumberOfCells(), 1000) << jaw;
    ExpectShot("malvora-real-case");
}

TEST_F(MainWindowShots, TheRealCaseOpensWithTheSecondGum) {
    ChooseSecondGum();
    if (HasFatalFailure()) return;
    StartProgram(true, true);
    if (HasFatalFailure()) return;
    shots::GumInProgram gum(panel->GetCase().GetGingivaSurface());
    ASSERT_NE(gum.second, nullptr);
    for (int jaw = 0; jaw < 2; ++jaw) EXPECT_GT(gum.Mesh(jaw)->GetNumberOfCells(), 1000) << jaw;
    ExpectShot("malvora-real-case-gum2");
}

// A plan that extrudes a central incisor, stepped by its buttons: at every
// step shown the gum meets the moved crown at its gum line, with no gap for
// the crown's open end to show through.
TEST_F(MainWindowShots, APlanExtrudingACentralKeepsTheGumOnItsCrownAtEveryStep) {
    RegisterTreatmentParts(parts);
    StartProgram(true);
    if (HasFatalFailure()) return;
    double start[3] = {0, 0, 0};
    MakeOneToothPlan(8, [&](ToothActor* tooth) {
        std::copy(tooth->GetCenter(), tooth->GetCenter() + 3, start);
        for (int i = 0; i < 3; ++i) panel->TranslatePlusZ(0);
    });
    if (HasFatalFailure()) return;
    auto* tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    ASSERT_NE(tool, nullptr);
    const int steps = tool->GetTimeline()->GetArchManager(0)->GetTotalSteps();
    ASSERT_GE(steps, 2);
    std::vector<Vector3d> lines[40];
    CaseGumLines(lines);
    if (HasFatalFailure()) return;
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(8);
    Press(toolbutton::kFirstStep);
    for (int step = 1; step <= steps; ++step) {
        Click(toolbutton::kStepForward);
        if (HasFatalFailure()) return;
        SCOPED_TRACE("step " + tool->GetTimeline()->GetStepText());
        shots::GumInProgram gum(panel->GetCase().GetGingivaSurface());
        const testsupport::GumFit fit =
            testsupport::MeasureGumFit(panel->GetCase().Arch(), lines, gum.Mesh(0), gum.Mesh(1));
        EXPECT_TRUE(fit.Holds()) << fit.Describe();
    }
    EXPECT_GT(shots::Distance(tooth->GetCenter(), start), 0.4) << "the last step shows the extruded tooth";
    ExpectShot("malvora-gum-plan-extrude");
}

