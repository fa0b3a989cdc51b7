// The reference ghosts in the program's working panel: toolbar 27 and button
// 2400 set and cancel them; they are snapshots of crown and root that follow
// the jaw display only while a reference is set; a case close lets go of them.
// The sample cases carry roots built from their gum lines, as the tooth-data
// window builds them, and open them from their root file.
#include "support/PanelCaseFixture.h"
#include "support/RealCase.h"

#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "core/CommonMethod.h"
#include "model/ToothRoot.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "treatment/ReferenceStateLibrary.h"
#include "treatment/TreatmentParts.h"
#include "tools/casetool/GumLines.h"
#include "tools/casetool/Roots.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkAppendPolyData.h>
#include <vtkMath.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkPoints.h>
#include <vtkProperty.h>
#include <vtkTransform.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

// The surface a capture gives: the crown (and root) placed by the tooth's
// pose, then moved a hair out along its normals.
vtkSmartPointer<vtkPolyData> PlacedAndMovedOut(ToothActor* tooth, ToothRoot* root) {
    vtkNew<vtkAppendPolyData> append;
    append->AddInputData(tooth->CopyMesh());
    if (root) append->AddInputData(root->GetMesh());
    append->Update();
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    return CommonOffsetAlongNormals(CommonTransformDataSet(world, append->GetOutput(), 3, false), 1.0001f);
}

class ReferenceStatePanel : public PanelCase {
protected:
    // The sample (with roots on every tooth), or the real dentition (crowns
    // only), written to its folder; its tooth data path.
    std::string Write(const std::string& name, bool thirdMolars = false, bool real = false) {
        const std::string folder = user / name;
        std::string error;
        if (real) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy_file(testsupport::RealCaseFile(), folder + "/toothdata.dat");
        } else {
            casetool::SampleOptions options;
            options.thirdMolars = thirdMolars;
            EXPECT_TRUE(casetool::WriteSampleCase(folder, options, &error)) << error;
        }
        EXPECT_TRUE(casetool::RebuildArchData(folder, &error)) << error;
        if (!real) {
            EXPECT_TRUE(casetool::GenerateGumLines(folder, &error)) << error;
            EXPECT_TRUE(casetool::GenerateRoots(folder, &error)) << error;
        }
        return folder + "/toothdata.dat";
    }
    void OpenFile(const std::string& path) {
        if (!started) {
            RegisterTreatmentParts(parts);
            Start(false);
            started = true;
            library = dynamic_cast<ReferenceStateLibrary*>(panel->GetOverlayRenderer()->GetReferenceStateTool());
            ASSERT_NE(library, nullptr);
        }
        if (panel->GetCase().Arch()) {
            ASSERT_TRUE(panel->CaseWindow().CloseCase());
        }
        panel->OpenCase(path);
        arch = panel->GetCase().Arch();
        ASSERT_NE(arch, nullptr);
        // Back in the event loop, as after every open: the ghost surfaces'
        // workers set going.
        QCoreApplication::processEvents();
    }
    void Open(bool thirdMolars = false, const std::string& name = "case") {
        const std::string path = Write(name, thirdMolars);
        ASSERT_FALSE(HasFailure());
        OpenFile(path);
        for (int slot : {2, 8, 15, 18, 25, 31}) ASSERT_TRUE(HasRoot(slot)) << slot;
    }
    bool HasRoot(int slot) { return arch->GetRootAssembly() && arch->GetRootAssembly()->HasRoot(slot); }
    ToothRoot* Root(int slot) { return HasRoot(slot) ? arch->GetRootAssembly()->GetRoot(slot) : nullptr; }
    void Press(int id) {
        ImageButton b;
        b.SetId(id);
        panel->OnToolButton(&b);
    }
    vtkActor* Ghost(int slot) { return library->GetReferenceState()->GetGhost(slot); }
    vtkPolyData* GhostMesh(int slot) {
        vtkMapper* mapper = Ghost(slot)->GetMapper();
        return mapper ? vtkPolyData::SafeDownCast(mapper->GetInputDataObject(0, 0)) : nullptr;
    }
    std::array<double, 6> GhostBounds(int slot) {
        std::array<double, 6> b{};
        GhostMesh(slot)->GetBounds(b.data());
        return b;
    }
    std::array<double, 6> ToothBounds(int slot) {
        std::array<double, 6> b{};
        arch->GetTooth(slot)->GetBounds(b.data());
        return b;
    }
    bool Shown(int slot) { return Ghost(slot)->GetVisibility() != 0; }
    // How far the slot's ghost lies from its tooth's crown and root as they
    // are now, placed and moved out; infinite when it is missing or another
    // surface.
    double GhostError(int slot) {
        vtkPolyData* ghost = GhostMesh(slot);
        const vtkSmartPointer<vtkPolyData> expected = PlacedAndMovedOut(arch->GetTooth(slot), Root(slot));
        if (!ghost || !expected || ghost->GetNumberOfPoints() != expected->GetNumberOfPoints() ||
            ghost->GetNumberOfPolys() != expected->GetNumberOfPolys())
            return HUGE_VAL;
        double worst = 0;
        for (vtkIdType i = 0; i < ghost->GetNumberOfPoints(); ++i) {
            double a[3], b[3];
            ghost->GetPoint(i, a);
            expected->GetPoint(i, b);
            worst = std::max(worst, std::sqrt(vtkMath::Distance2BetweenPoints(a, b)));
        }
        return worst;
    }
    // Every present tooth's ghost is that tooth now; an empty slot has none.
    void ExpectEveryGhostIsItsTooth(const char* when) {
        for (int slot = 1; slot <= 34; ++slot) {
            ToothActor* tooth = arch->GetTooth(slot);
            if (!tooth)
                EXPECT_EQ(GhostMesh(slot), nullptr) << when << ", slot " << slot;
            else
                EXPECT_LT(GhostError(slot), 1e-4) << when << ", slot " << slot;
        }
    }

    bool started = false;
    DentalArchAssembly* arch = nullptr;
    ReferenceStateLibrary* library = nullptr;
};

TEST_F(ReferenceStatePanel, AHiddenJawIsCapturedButShownOnlyWithItsJaw) {
    Open();
    panel->CaseWindow().ShowUpperJawOnly();
    Press(toolbutton::kReferenceState);
    ASSERT_TRUE(library->IsReferenceSet());
    for (int slot : {3, 8, 14}) {
        ASSERT_NE(GhostMesh(slot), nullptr) << slot;
        EXPECT_TRUE(Shown(slot)) << slot;
        const double* colour = Ghost(slot)->GetProperty()->GetColor();
        EXPECT_DOUBLE_EQ(colour[0], 0.6);
        EXPECT_DOUBLE_EQ(colour[1], 0.76);
        EXPECT_DOUBLE_EQ(colour[2], 0.96);
    }
    for (int slot : {20, 25, 30}) {
        ASSERT_NE(GhostMesh(slot), nullptr) << slot;
        EXPECT_FALSE(Shown(slot)) << slot;
    }
    panel->ShowBothJaws();
    for (int slot : {20, 25, 30}) EXPECT_TRUE(Shown(slot)) << slot;
    // The button in the overlay does the same as the toolbar: it cancels now.
    Press(toolbutton::kReferenceStateButton);
    EXPECT_FALSE(library->IsReferenceSet());
    for (int slot : {3, 20}) EXPECT_FALSE(Shown(slot)) << slot;
    EXPECT_FALSE(library->GetButtons()->GetVisibility());

    // Without a reference the jaw display leaves the ghosts alone.
    panel->CaseWindow().ShowLowerJawOnly();
    panel->ShowBothJaws();
    for (int slot : {3, 20}) EXPECT_FALSE(Shown(slot)) << slot;
}

TEST_F(ReferenceStatePanel, GhostsAreSnapshotsOfCrownAndRoot) {
    Open();
    Press(toolbutton::kReferenceStateButton);
    ASSERT_TRUE(library->IsReferenceSet());
    ToothActor* five = arch->GetTooth(5);
    const auto taken = GhostBounds(5);
    // The ghost covers the crown where it stood (a hair larger).
    const auto crown = ToothBounds(5);
    EXPECT_LE(taken[0], crown[0] + 1e-3);
    EXPECT_GE(taken[1], crown[1] - 1e-3);
    ASSERT_NE(Root(5), nullptr);
    ASSERT_GT(Root(5)->GetMesh()->GetNumberOfPolys(), 100);
    EXPECT_EQ(GhostMesh(5)->GetNumberOfCells(), five->GetMesh()->GetNumberOfPolys() + Root(5)->GetMesh()->GetNumberOfPolys())
        << "crown and root in the ghost";
    // The upper root reaches past the crown's border, away from the bite:
    // the ghost reaches as far.
    double root[6];
    Root(5)->GetBounds(root);
    EXPECT_GT(root[5], crown[5] + 1.5);
    EXPECT_NEAR(taken[5], root[5], 1e-3);

    // A move leaves the ghost where the tooth was.
    panel->CaseWindow().SelectTooth(five);
    for (int i = 0; i < 5; ++i) panel->TranslatePlusX(0);
    EXPECT_EQ(GhostBounds(5), taken);
    EXPECT_NE(ToothBounds(5), crown);

    // Cancel and set again: the ghost takes the tooth's new place.
    Press(toolbutton::kReferenceState);
    Press(toolbutton::kReferenceState);
    const auto retaken = GhostBounds(5);
    EXPECT_GT(std::abs(retaken[0] - taken[0]) + std::abs(retaken[1] - taken[1]), 0.5);

    // An extracted tooth keeps its earlier ghost, shown with its jaw.
    vtkPolyData* eight = GhostMesh(8);
    const int change[1][2] = {{8, 1}};
    arch->GetTooth(8)->SetExtracted(true);
    panel->CaseWindow().UpdateToothExtraction(0, change, 1);
    Press(toolbutton::kReferenceState);
    Press(toolbutton::kReferenceState);
    EXPECT_EQ(GhostMesh(8), eight);
    EXPECT_TRUE(Shown(8));
    EXPECT_NE(GhostMesh(9), nullptr);
}

TEST_F(ReferenceStatePanel, EachCaptureIsThePlacedSurfaceMovedOutAlongItsNormals) {
    Open();
    ToothActor* five = arch->GetTooth(5);
    ASSERT_NE(Root(5), nullptr);
    Press(toolbutton::kReferenceState);
    EXPECT_LT(GhostError(5), 1e-4) << "first";
    // Turned and moved: captured again where it stands now.
    panel->CaseWindow().SelectTooth(five);
    for (int i = 0; i < 4; ++i) panel->RotatePlusZ(0);
    for (int i = 0; i < 3; ++i) panel->TranslatePlusX(0);
    Press(toolbutton::kReferenceState);
    Press(toolbutton::kReferenceState);
    EXPECT_LT(GhostError(5), 1e-4) << "turned";
    // The crown's own shape changed (a point pulled out): the ghost shows it.
    vtkPoints* points = five->GetMesh()->GetPoints();
    double p[3];
    points->GetPoint(0, p);
    p[2] += 0.5;
    points->SetPoint(0, p);
    points->Modified();
    Press(toolbutton::kReferenceState);
    Press(toolbutton::kReferenceState);
    EXPECT_LT(GhostError(5), 1e-4) << "reshaped";
}

// Pulls one point of a mesh out: a new shape, as an edit of the crown or root makes.
void Reshape(vtkPolyData* mesh, vtkIdType point) {
    vtkPoints* points = mesh->GetPoints();
    double p[3];
    points->GetPoint(point, p);
    p[2] += 0.5;
    points->SetPoint(point, p);
    points->Modified();
}

TEST_F(ReferenceStatePanel, SurfacesWorkedOutAtAnOpenNeverShowAnotherCaseOrAnEarlierShape) {
    // The real dentition closed while its surfaces are still being worked
    // out, the sample opened: every ghost is the sample's tooth.
    const std::string real = Write("real", false, true), sample = Write("sample");
    ASSERT_FALSE(HasFailure());
    OpenFile(real);
    OpenFile(sample);
    ASSERT_TRUE(HasRoot(12));
    Press(toolbutton::kReferenceState);
    ExpectEveryGhostIsItsTooth("after the real case");
    Press(toolbutton::kReferenceState);

    // Crowns and a root reshaped just after the case's surfaces were set
    // going (the hooks of a close and an open), and once they are all done:
    // the ghosts show the new shapes.
    for (bool waited : {false, true}) {
        library->Reset();
        library->SetCaseWindow(panel);
        QCoreApplication::processEvents();
        if (waited) library->GetReferenceState()->WaitForBackground();
        Reshape(arch->GetTooth(5)->GetMesh(), 0);
        Reshape(arch->GetTooth(27)->GetMesh(), 3);
        Reshape(Root(12)->GetMesh(), 7);
        Press(toolbutton::kReferenceState);
        ExpectEveryGhostIsItsTooth(waited ? "reshaped after the workers" : "reshaped during the workers");
        Press(toolbutton::kReferenceState);
    }
}

TEST_F(ReferenceStatePanel, TheNextCaseShowsNoGhostOfTheLastOne) {
    Open(true, "molars");
    ASSERT_NE(arch->GetTooth(16), nullptr);
    Press(toolbutton::kReferenceState);
    ASSERT_TRUE(Shown(16));
    Open(false, "sample");
    ASSERT_EQ(arch->GetTooth(16), nullptr);
    EXPECT_FALSE(library->IsReferenceSet());
    Press(toolbutton::kReferenceState);
    EXPECT_TRUE(Shown(15));
    EXPECT_EQ(GhostMesh(16), nullptr);
    EXPECT_FALSE(Shown(16) && GhostMesh(16));
}

}  // namespace
