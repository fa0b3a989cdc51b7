// The program as its main starts it, with the parts every library registers:
// what reaches the working panel through that wiring, and a case edited in
// the window writing at close what the case object alone writes.
#include "../CaseSteps.h"

#include "app/CMalvoraApp.h"
#include "app/CMainFrame.h"
#include "app/PlanningCase.h"
#include "model/OcclusalPlane.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "platform/window_gl.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/OverlayRenderer.h"
#include "support/CaseBaseline.h"
#include "support/UnkeptMovesAnswer.h"
#include "support/WindowExposed.h"

#include <QApplication>
#include <QTest>

#include <vtkOpenGLActor.h>

#include <memory>

namespace {

class ProgramWiring : public testing::Test {
protected:
    // The program started on a copy of the sample with the parts main registers.
    void StartProgram(const std::string& folder) {
        casesteps::WriteSample(folder);
        casesteps::RegisterProgramParts(parts);
        platform::EnsureApplication();
        const std::string commandLine =
            CMalvoraApp::AbsoluteCommandLine(process::ExecutablePath(), {folder + "/toothdata.dat"}, "");
        app = std::make_unique<CMalvoraApp>(&parts);
        ASSERT_TRUE(app->InitInstance(MALVORA_PROGRAM_FOLDER, commandLine));
        panel = app->GetMainWnd()->GetDisplayPanel();
        ASSERT_TRUE(testsupport::WaitUntilExposed(panel->GetWidget()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel->GetSafeHwnd()); }, 5000));
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
    }
    void TearDown() override {
        testsupport::AnswerYesToUnkeptMoves letGo;
        if (app) app->CloseMainWindow();
        app.reset();
    }

    testsupport::IsolatedUserFolders user;
    PanelPartFactory parts;
    std::unique_ptr<CMalvoraApp> app;
    CDisplayPanel* panel = nullptr;
};

TEST_F(ProgramWiring, TheArchSelectorGetsTheCasesOcclusalPlaneAndShowsOnlyTheSelectedJawsPlane) {
    StartProgram(user / "case");
    OcclusalPlane* plane = panel->GetCase().GetOcclusalPlane();
    ASSERT_NE(plane, nullptr);
    ArchSelectorOverlay* selector = panel->GetOverlayRenderer()->GetArchSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetOcclusalPlane(), static_cast<ISelectorPlane*>(plane));

    // Choosing the lower arch hides the upper plane.
    plane->GetUpperDotGrid()->SetVisibility(true);
    struct BothJaws : ISelectorArch {
        bool JawHasTeeth(int) override { return true; }
    } arch;
    selector->SelectArch(1, &arch);
    EXPECT_FALSE(plane->GetUpperDotGrid()->GetVisibility());
}

TEST_F(ProgramWiring, AToothMovedInTheWindowWritesAtCloseWhatTheCaseAloneWrites) {
    const std::string folder = user / "case";
    StartProgram(folder);
    const casesteps::Files before = casesteps::ReadAll(folder);
    DentalArchAssembly* arch = panel->GetCase().Arch();
    panel->CaseWindow().SelectTooth(arch->GetTooth(casesteps::kMovedTooth));
    panel->SetTranslationStep(casesteps::kMoveMm);
    panel->TranslatePlusX(0);
    arch->CommitMovedTeeth(0);
    {
        // The move is kept in no bookmark: the close asks first.
        platform::Responder yes{platform::Answer::Id(IDYES)};
        ASSERT_TRUE(panel->CaseWindow().CloseCase());
        ASSERT_EQ(yes.Prompts().size(), 1u);
    }
    const casesteps::Files windowed = casesteps::Written(before, casesteps::ReadAll(folder));

    // The same steps on the case object alone, in a case folder of its own.
    const std::string alone = user / "alone";
    casesteps::WriteSample(alone);
    PlanningCase openCase;
    openCase.SetProgramFolder(MALVORA_PROGRAM_FOLDER);
    openCase.SetPartFactory(&parts);
    ASSERT_TRUE(openCase.Open(alone + "/toothdata.dat")) << openCase.GetLastCaseMessage();
    const casesteps::Files aloneBefore = casesteps::ReadAll(alone);
    casesteps::MoveToothAlongX(openCase, casesteps::kMovedTooth, casesteps::kMoveMm);
    openCase.Arch()->CommitMovedTeeth(0);
    openCase.Close();
    const casesteps::Files withoutWindow = casesteps::Written(aloneBefore, casesteps::ReadAll(alone));

    ASSERT_FALSE(windowed.empty());
    EXPECT_EQ(windowed.size(), withoutWindow.size());
    for (const auto& [name, bytes] : windowed) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(withoutWindow.count(name));
        EXPECT_TRUE(withoutWindow.at(name) == bytes);
    }
    EXPECT_TRUE(testsupport::MatchesCaseBaseline("close-after-move", windowed));
}

}  // namespace
