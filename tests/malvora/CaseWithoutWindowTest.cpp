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
#include "support/PlanInTimeline.h"
#include "support/RealCase.h"
#include "support/StandingOnTooth.h"
#include "tools/casetool/CrownAxes.h"
#include "analysis/DiscArrangementOnCase.h"
#include "gum/GumSurfaceBase.h"
#include "treatment/ToothButtonCollection.h"
#include "treatment/TreatmentTimelineTool.h"

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataCollection.h>

#include <functional>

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

// ---- what stands on a tooth follows every move of it ----------------------------------

using namespace standing;

class WhatStandsOnATooth : public CaseWithoutWindow {
protected:
    static constexpr int kTooth = casesteps::kMovedTooth;

    // The sample (or the real dentition) in a folder of its own with an
    // attachment, a pin and a shown point marker on the tooth.
    void OpenWithThingsOnTheTooth(const std::string& name, bool realCase) {
        const std::string folder = user / name;
        if (realCase) {
            std::filesystem::create_directories(folder + "/Working Folder");
            std::filesystem::copy_file(testsupport::RealCaseFile(), folder + "/toothdata.dat");
            std::string error;
            ASSERT_TRUE(casetool::RebuildArchData(folder, &error)) << error;
            ASSERT_TRUE(files::ReplaceFile(folder + "/Working Folder/DentalArch.dat", casesteps::MarkerFile()));
        } else {
            casesteps::WriteSample(folder);
        }
        // With crown axes, as a case being planned has them.
        std::string error;
        ASSERT_TRUE(casetool::GenerateCrownAxes(folder, &error)) << error;
        ASSERT_TRUE(openCase.Open(folder + "/toothdata.dat")) << openCase.GetLastCaseMessage();
        arch = openCase.Arch();
        tooth = arch->GetTooth(kTooth);
        ASSERT_NE(tooth, nullptr);
        GiveItemsAShape();
        PutThingsOn(openCase, tooth);
    }
    // Item shapes come from the window's type library: without a window the
    // case's item collection takes a small wedge of the test's own.
    void GiveItemsAShape() {
        auto* items = dynamic_cast<ToothButtonCollection*>(openCase.GetToothItemCollection());
        ASSERT_NE(items, nullptr);
        vtkNew<vtkPoints> points;
        const double corners[4][3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {0, 0, 1}};
        for (const auto& c : corners) points->InsertNextPoint(c);
        vtkNew<vtkCellArray> faces;
        const vtkIdType triangles[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
        for (const auto& t : triangles) faces->InsertNextCell(3, t);
        vtkNew<vtkPolyData> wedge;
        wedge->SetPoints(points);
        wedge->SetPolys(faces);
        vtkNew<vtkPolyDataCollection> shapes;
        shapes->AddItem(wedge);
        ASSERT_TRUE(items->SetTypeMeshes(shapes));
    }
    // The tooth's centre where its actor is drawn.
    Vector3d Drawn() const {
        const double* c = tooth->GetCenter();
        return Vector3d(c[0], c[1], c[2]);
    }

    DentalArchAssembly* arch = nullptr;
    ToothActor* tooth = nullptr;
};

// Each way a tooth or its jaw is moved without a window: a preparation puts
// the tooth (or the state it will go to) in place, then the path moves it.
// After the path the tooth is drawn where it stands, whatever stands on it
// keeps its place on the crown, and the contacts are those of the new pose.
TEST_F(WhatStandsOnATooth, FollowsEveryMoveMadeWithoutAWindow) {
    TreatmentTimelineTool timeline;
    int place = -1;
    const struct Path {
        const char* name;
        std::function<void()> prepare, move;
    } paths[] = {
        {"a toolbar move", [] {},
         [&] { openCase.MoveTooth(tooth, PlanningCase::kTranslate, 0, 1.0); }},
        {"the jaws put back where the case placed them",
         [&] { openCase.MoveUpperArchInPlane(PlanningCase::kTranslate, 0, 1.5); },
         [&] { openCase.ResetJawMotions(); }},
        {"a bookmark applied",
         [&] {
             openCase.MoveTooth(tooth, PlanningCase::kTranslate, 0, 1.2);
             // The moved pose kept as a bookmark, then the tooth moved back.
             place = openCase.GetBookmarks()->AddBookmark(0, openCase.WorkingFile("BookMark\\"), "");
             ASSERT_GT(place, 0);
             ASSERT_LT(place, 15);
             openCase.MoveTooth(tooth, PlanningCase::kTranslate, 0, -1.2);
         },
         [&] { openCase.GetBookmarks()->ApplyBookmark(0, place, &openCase); }},
        {"a plan step",
         [&] {
             timeline.SetCase(&openCase);
             ASSERT_TRUE(fixtures::PutPlan(timeline.GetTimeline(), arch, 0, 2, [](int node, TreatmentNodePoses& poses) {
                 MotionTransform* motion = poses.GetTransform(kTooth);
                 motion->vtkTransform::Translate(1.5 * node, 0.5 * node, 0);
                 motion->Update();
             }));
         },
         [&] { timeline.GoToStep(arch, timeline.GetTimeline()->GetArchManager(0)->GetTotalSteps(), -1); }},
        {"the disc arrangement", [] {}, [&] { ArrangeCaseOnDisc(openCase); }},
    };
    for (bool realCase : {false, true}) {
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(path.name) + (realCase ? " on the real dentition" : " on the sample"));
            OpenWithThingsOnTheTooth(std::string(realCase ? "real-" : "sample-") + std::to_string(&path - paths),
                                     realCase);
            if (HasFatalFailure()) return;
            const Standing standing = StandingOn(openCase, tooth);
            path.prepare();
            if (HasFatalFailure()) return;
            const Vector3d before = Drawn();
            const Contacts contactsBefore = ContactsShown(arch);
            path.move();
            EXPECT_GT((Drawn() - before).Length(), 0.3) << "the path moved the tooth";
            ExpectFollowed(openCase, tooth, standing, contactsBefore);
            openCase.Close();
        }
    }
}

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
