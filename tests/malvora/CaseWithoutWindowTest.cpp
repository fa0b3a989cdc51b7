// The open case without any window: opened, edited and closed through the
// case object alone, it writes at close what the program writes.
#include "CaseSteps.h"

#include "app/IGingivaSurface.h"
#include "app/PlanningCase.h"
#include "model/OcclusalPlane.h"
#include "model/ToothDataFile.h"
#include "support/CaseBaseline.h"

namespace {

class CaseWithoutWindow : public testing::Test {
protected:
    void SetUp() override {
        casesteps::WriteSample(user / "case");
        casesteps::RegisterProgramParts(parts);
        openCase.SetProgramFolder(MALVORA_PROGRAM_FOLDER);
        openCase.SetPartFactory(&parts);
    }
    testsupport::IsolatedUserFolders user;
    PanelPartFactory parts;
    PlanningCase openCase;
};

TEST_F(CaseWithoutWindow, OpensMovesAToothAndClosesWritingWhatTheProgramWrites) {
    const std::string folder = user / "case";
    ASSERT_TRUE(openCase.Open(folder + "/toothdata.dat")) << openCase.GetLastCaseMessage();
    DentalArchAssembly* arch = openCase.Arch();
    ASSERT_NE(arch, nullptr);
    EXPECT_EQ(openCase.GetCaseNumber(), "100001");
    EXPECT_NE(openCase.GetOcclusalPlane(), nullptr);
    EXPECT_NE(openCase.GetGingivaSurface(), nullptr);
    EXPECT_NE(openCase.GetBookmarks(), nullptr);
    // Nothing draws: the case has no view.
    EXPECT_EQ(openCase.GetView(), nullptr);
    EXPECT_EQ(openCase.GetSceneRenderer(), nullptr);

    const casesteps::Files before = casesteps::ReadAll(folder);
    casesteps::MoveToothAlongX(arch, casesteps::kMovedTooth, casesteps::kMoveMm);
    arch->CommitMovedTeeth(0);
    openCase.Close();
    EXPECT_FALSE(openCase.IsOpen());
    EXPECT_EQ(openCase.GetGingivaSurface(), nullptr);
    EXPECT_TRUE(openCase.GetLastCaseMessage().empty()) << openCase.GetLastCaseMessage();

    const casesteps::Files written = casesteps::Written(before, casesteps::ReadAll(folder));
    ASSERT_EQ(written.count("Working Folder/DentalArch.dat"), 1u);
    EXPECT_TRUE(testsupport::MatchesCaseBaseline("close-after-move", written));

    // The markers on the moved tooth went with it: a close without the move writes them elsewhere.
    const std::string unmoved = user / "unmoved";
    casesteps::WriteSample(unmoved);
    ASSERT_TRUE(openCase.Open(unmoved + "/toothdata.dat"));
    openCase.Close();
    const casesteps::Files still = casesteps::ReadAll(unmoved);
    EXPECT_NE(still.at("Working Folder/DentalArch.dat"), written.at("Working Folder/DentalArch.dat"));
}

TEST_F(CaseWithoutWindow, ARefusedFileOpensNothingAndSaysWhy) {
    const std::string path = user / "case/toothdata.dat";
    ASSERT_TRUE(files::ReplaceFile(path, "not tooth data"));
    EXPECT_FALSE(openCase.Open(path));
    EXPECT_FALSE(openCase.IsOpen());
    EXPECT_EQ(openCase.GetToothDataFile(), nullptr);
    EXPECT_NE(openCase.GetLastCaseMessage().find("The tooth data file cannot be opened"), std::string::npos);
    // A close without a case changes nothing.
    const casesteps::Files before = casesteps::ReadAll(user / "case");
    openCase.Close();
    EXPECT_TRUE(casesteps::Written(before, casesteps::ReadAll(user / "case")).empty());
}

}  // namespace
