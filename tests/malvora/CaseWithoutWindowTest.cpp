// The open case without any window: opened, edited and closed through the
// case object alone, it writes at close what the program writes.
#include "CaseSteps.h"

#include "app/IGingivaSurface.h"
#include "app/IPanelCaseParts.h"
#include "app/PlanningCase.h"
#include "model/JawAssembly.h"
#include "model/JawBone.h"
#include "model/OcclusalPlane.h"
#include "model/ToothDataFile.h"
#include "support/CaseBaseline.h"
#include "support/ClosedCrownCase.h"
#include "gum/GumSurfaceBase.h"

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
    casesteps::MoveToothAlongX(openCase, casesteps::kMovedTooth, casesteps::kMoveMm);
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

TEST_F(CaseWithoutWindow, MovesSeveralTeethAndAnArchAboutTheHingeThroughItsOwnOperations) {
    const std::string folder = user / "case";
    // A hinge axis across the back of the mouth, as the jaw-bone folder gives it.
    std::filesystem::create_directories(folder + "/Working Folder/JawBone");
    ASSERT_TRUE(files::ReplaceFile(folder + "/Working Folder/JawBone/LinkingAxis.txt", "-30 -10 20 30 -10 20"));
    ASSERT_TRUE(openCase.Open(folder + "/toothdata.dat")) << openCase.GetLastCaseMessage();
    DentalArchAssembly* arch = openCase.Arch();
    JawBone hinge;
    hinge.SetOwner(&openCase);
    hinge.LoadLinkingAxis();
    ASSERT_TRUE(hinge.HasAxis());
    EXPECT_FALSE(openCase.HasUnkeptMoves());

    const auto centre = [&](int number) { return arch->GetTooth(number)->GetWorldCenter(); };
    const Vector3f upperBefore = centre(8), lowerBefore = centre(24), movedBefore = centre(3);
    const casesteps::Files before = casesteps::ReadAll(folder);
    // Several teeth one step each, as the multi-tooth buttons take them, and one turned.
    for (int number : {3, 5, 12}) openCase.MoveTooth(arch->GetTooth(number), PlanningCase::kTranslate, 1, 0.3);
    openCase.MoveTooth(arch->GetTooth(24), PlanningCase::kRotate, 2, 4.0);
    EXPECT_TRUE(openCase.HasUnkeptMoves());
    EXPECT_NEAR((centre(3) - movedBefore).Length(), 0.3f, 1e-3f);
    // The lower arch opens about the hinge; the upper stays.
    const Vector3f lowerTurned = centre(24);
    openCase.MoveArchAboutHinge(1, PlanningCase::kRotate, 0, 3.0, &hinge);
    EXPECT_GT((centre(24) - lowerTurned).Length(), 0.5f);
    EXPECT_EQ((centre(8) - upperBefore).Length(), 0.0f);
    EXPECT_NE((centre(24) - lowerBefore).Length(), 0.0f);

    // Bookmarks keep both jaws' poses; the close writes the markers that followed the teeth.
    ASSERT_GT(openCase.GetBookmarks()->AddBookmark(0, openCase.WorkingFile("BookMark\\"), ""), 0);
    ASSERT_GT(openCase.GetBookmarks()->AddBookmark(1, openCase.WorkingFile("BookMark\\"), ""), 0);
    arch->CommitMovedTeeth(0);
    arch->CommitMovedTeeth(1);
    openCase.Close();
    EXPECT_TRUE(openCase.GetLastCaseMessage().empty()) << openCase.GetLastCaseMessage();
    const casesteps::Files written = casesteps::Written(before, casesteps::ReadAll(folder));
    EXPECT_GE(written.size(), 3u);
    EXPECT_TRUE(testsupport::MatchesCaseBaseline("close-after-case-moves", written));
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

// Crowns closed at their cervical end get no gum line: the case opens all
// the same, says which teeth they are, and its gum leaves them out.
TEST_F(CaseWithoutWindow, ACaseWithClosedCrownsOpensNamingTheTeethWithoutAGumLine) {
    const std::string folder = user / "closed";
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(testsupport::WriteCaseWithClosedCrowns(folder, {3, 19}, &error)) << error;
    ASSERT_TRUE(casetool::RebuildArchData(folder, &error)) << error;
    std::vector<int> failed;
    ASSERT_TRUE(casetool::GenerateGumLines(folder, &error, nullptr, &failed)) << error;
    EXPECT_EQ(failed, (std::vector<int>{3, 19}));
    ASSERT_TRUE(casetool::GenerateGumPieces(folder, &error)) << error;

    ASSERT_TRUE(openCase.Open(folder + "/toothdata.dat")) << openCase.GetLastCaseMessage();
    EXPECT_EQ(openCase.GetLastCaseMessage(), "No gum line was found for teeth 3, 19. The gum is not built across them.");
    auto* gum = dynamic_cast<gum::GumSurfaceBase*>(openCase.GetGingivaSurface());
    ASSERT_NE(gum, nullptr);
    for (int slot : {3, 19}) {
        ToothActor* tooth = openCase.Arch()->GetTooth(slot);
        vtkPolyData* mesh = gum->GetJawPolyData(slot < 17 ? 0 : 1);
        ASSERT_GT(mesh->GetNumberOfPoints(), 0);
        // No gum within the middle of the crown's width, seen along its axis.
        const Vector3d centre = gum::DentalArchView::GetWorldCenter(tooth);
        Vector3d z = tooth->GetFrame(0)->ZVector, up;
        tooth->GetWorldTransformRef(false)->TransformVector(&z.x, &up.x);
        up.Normalize();
        int across = 0;
        for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
            double p[3];
            mesh->GetPoint(i, p);
            const Vector3d d = Vector3d(p[0], p[1], p[2]) - centre;
            if ((d - up * d.Dot(up)).Length() < 0.4 * tooth->GetWidthX()) ++across;
        }
        EXPECT_EQ(across, 0) << "tooth " << slot;
    }
    openCase.Close();
}

}  // namespace
