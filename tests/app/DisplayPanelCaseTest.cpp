// Opening the sample case on the working panel brings what lies around the
// crowns with it (roots, pins, annotations, jaw bones, the distance tool);
// closing takes it away again.
#include "app/CDisplayPanel.h"

#include "model/DentalArchAssembly.h"
#include "model/JawBone.h"
#include "model/JawBoneLibrary.h"
#include "model/ToothActor.h"
#include "model/ToothAnnotation.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "model/ToothRoot.h"
#include "platform/ui.h"
#include "scene/CylinderActor.h"
#include "platform/window_gl.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"
#include "support/TempEnv.h"
#include "tools/casetool/SampleCase.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkCubeSource.h>
#include <vtkNew.h>
#include <vtkProp3DCollection.h>
#include <vtkPropCollection.h>
#include <vtkSmartPointer.h>
#include <vtkSTLWriter.h>
#include <vtkTriangleFilter.h>

#include <filesystem>

namespace {

bool InScene(CDisplayPanel& panel, vtkProp* prop) {
    return prop != nullptr && panel.CaseWindow().GetSceneRenderer()->GetViewProps()->IsItemPresent(prop) != 0;
}

// A block under the lower crowns as the case's lower jaw bone.
void WriteLowerBone(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    vtkNew<vtkCubeSource> cube;
    cube->SetBounds(-30, 30, -15, 25, -10, 0);
    vtkNew<vtkTriangleFilter> triangles;
    triangles->SetInputConnection(cube->GetOutputPort());
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputConnection(triangles->GetOutputPort());
    writer->SetFileName((folder / "lower.stl").c_str());
    writer->Write();
}

}  // namespace

TEST(DisplayPanelCase, OpenBringsRootsPinsAnnotationsBonesAndDistanceToolAndCloseTakesThemAway) {
    testsupport::IsolatedUserFolders user;
    user.env().Set("MALVORA_HEADLESS", "1");
    std::string error;
    const std::string caseDir = user / "case";
    ASSERT_TRUE(casetool::WriteSampleCase(caseDir, casetool::SampleOptions(), &error)) << error;
    WriteLowerBone(std::filesystem::path(caseDir) / "Working Folder" / "JawBone");

    platform::EnsureApplication();
    Window top;
    top.Create(nullptr, RECT{0, 0, 640, 400}, WS_OVERLAPPEDWINDOW);
    CDisplayPanel panel;
    panel.SetProgramFolder(MALVORA_PROGRAM_FOLDER);
    ASSERT_TRUE(panel.Create(&top, RECT{0, 0, 640, 400}, WS_CHILD | WS_VISIBLE, 1));
    auto* bones = dynamic_cast<JawBoneLibrary*>(panel.GetOverlayRenderer()->GetJawBoneTool());
    ASSERT_NE(bones, nullptr);

    panel.OpenCase(caseDir + "/toothdata.dat");
    DentalArchAssembly* arch = panel.GetCase().Arch();
    ASSERT_NE(arch, nullptr) << panel.GetCase().GetLastCaseMessage();
    // Held here: closing releases the tooth data that owns them.
    vtkSmartPointer<ToothPinSet> pins = panel.GetCase().GetToothDataFile()->GetPinSet();
    EXPECT_TRUE(InScene(panel, pins));
    ASSERT_NE(pins->GetPinActor(3, 0), nullptr);
    // The pins stand in their tooth, wherever its jaw put it.
    double pin[6], crown[6];
    pins->GetPinActor(3, 0)->GetBounds(pin);
    arch->GetTooth(3)->GetBounds(crown);
    EXPECT_GT((pin[0] + pin[1]) / 2, crown[0]);
    EXPECT_LT((pin[0] + pin[1]) / 2, crown[1]);
    // Roots are part of the model, annotations wait hidden in the scene with
    // their plane, and every crown has its width.
    EXPECT_TRUE(arch->GetParts()->IsItemPresent(arch->GetRootAssembly()));
    for (int slot : {3, 8, 24, 30}) {
        ToothActor* tooth = arch->GetTooth(slot);
        ASSERT_NE(tooth, nullptr) << slot;
        ToothAnnotation* annotation = tooth->GetAnnotation();
        EXPECT_TRUE(InScene(panel, annotation->GetParts())) << slot;
        EXPECT_FALSE(annotation->IsVisible()) << slot;
        ASSERT_NE(annotation->GetAxisActor(), nullptr) << slot;
        ASSERT_NE(annotation->GetPlaneMarker(), nullptr) << slot;
        EXPECT_NEAR(annotation->GetTip(), 0.0, 0.5) << slot;
        EXPECT_GT(tooth->GetWidthX(), 4.0) << slot;
    }
    // Only the jaw bone whose mesh the case has is shown.
    EXPECT_FALSE(bones->GetJawBone()->HasMesh(0));
    ASSERT_TRUE(bones->GetJawBone()->HasMesh(1));
    EXPECT_TRUE(bones->GetJawBone()->GetActor(1)->GetVisibility());
    EXPECT_TRUE(InScene(panel, bones->GetJawBone()->GetActor(1)));
    // The distance tool is attached but off until its button.
    DistanceMeasureTool& distance = panel.GetDistanceTool();
    EXPECT_FALSE(distance.IsActive());
    const float point[3] = {0, 0, 0};
    EXPECT_FALSE(distance.AddPoint(point, arch->GetTooth(8)));
    distance.SetActive(true);
    EXPECT_TRUE(distance.AddPoint(point, arch->GetTooth(8)));

    ASSERT_TRUE(panel.CaseWindow().CloseCase());
    EXPECT_EQ(panel.GetCase().Arch(), nullptr);
    EXPECT_FALSE(InScene(panel, pins));
    EXPECT_FALSE(bones->GetJawBone()->GetActor(1)->GetVisibility());
    EXPECT_FALSE(distance.IsActive());
    distance.SetActive(true);
    EXPECT_FALSE(distance.AddPoint(point, nullptr));
}
