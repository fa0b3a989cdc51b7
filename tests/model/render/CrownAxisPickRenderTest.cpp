// Pressing on a crown axis's marker or arrow in a drawn scene selects its
// slot; drags then walk the selected point along the contour.
#include "../CrownAxisFiles.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include "model/ClinicalCrownMajorAxis.h"
#include "model/ToothActor.h"
#include "scene/ArrowActor.h"
#include "scene/ToothRenderer.h"

#include <gtest/gtest.h>

#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkOpenGLActor.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

#include <filesystem>

TEST(CrownAxisPick, PressSelectsTheMarkerAndDragsStepAlongTheContour) {
    fixtures::SampleArch sample(false);
    ASSERT_TRUE(sample.file && sample.arch);
    DentalArchAssembly* arch = sample.arch;
    TestFolder folder;

    // Eleven points straight up through the crown of tooth 27.
    ToothActor* tooth = arch->GetTooth(27);
    double b[6];
    tooth->GetMesh()->GetBounds(b);
    auto contour = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> lines;
    for (int i = 0; i <= 10; ++i) points->InsertNextPoint((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, b[4] + (b[5] - b[4]) * i / 10.0);
    for (vtkIdType i = 0; i < 10; ++i) {
        const vtkIdType ids[2] = {i, i + 1};
        lines->InsertNextCell(2, ids);
    }
    contour->SetPoints(points);
    contour->SetLines(lines);
    std::filesystem::create_directories(folder.path() / "Working Folder");
    TestFolder::WriteFile(folder.path() / "Working Folder" / ClinicalCrownMajorAxis::kFileName,
                          fixtures::AxisFile(arch, {{27, {contour, 5}}}));

    vtkNew<vtkRenderWindow> window;
    window->SetSize(400, 400);
    window->SetMultiSamples(0);
    vtkNew<ToothRenderer> renderer;
    window->AddRenderer(renderer);
    vtkSmartPointer<ClinicalCrownMajorAxis> axes = ClinicalCrownMajorAxis::New(0.2f);
    axes->SetDentalArch(arch);
    axes->AddToRenderer(renderer);
    axes->SetEditMode(true);
    ASSERT_TRUE(axes->LoadFile(folder.path().string(), arch));
    axes->GetAxisArrow(27)->VisibilityOff();  // the marker alone under the press
    const double* m = axes->GetAxisMarker(27)->GetPosition();
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(m[0], m[1], m[2]);
    camera->SetPosition(m[0], m[1] - 50, m[2]);
    camera->SetViewUp(0, 0, 1);
    renderer->ResetCameraClippingRange();
    window->Render();
    double display[3];
    renderer->WorldToDisplay(m[0], m[1], m[2], display);
    const int x = static_cast<int>(display[0] + 0.5), y = static_cast<int>(display[1] + 0.5);

    axes->SelectAt(x, y);
    ASSERT_EQ(axes->GetSelectedSlot(), 27);
    EXPECT_EQ(axes->GetSelectedKind(), 0);
    axes->DragSelected(x, y);  // the first drag only anchors
    EXPECT_EQ(axes->GetPointIndex(27, false), 5);
    axes->DragSelected(x, y + 3);  // upward on the screen: one point on
    EXPECT_EQ(axes->GetPointIndex(27, false), 6);
    axes->DragSelected(x, y - 2);  // downward: one point back
    EXPECT_EQ(axes->GetPointIndex(27, false), 5);
    for (int i = 0; i < 10; ++i) axes->DragSelected(x, y - 10 - i);
    EXPECT_EQ(axes->GetPointIndex(27, false), 1);  // never below the second point
    axes->ClearSelection();
    axes->DragSelected(x, y + 50);
    EXPECT_EQ(axes->GetPointIndex(27, false), 1);
    axes->SelectAt(2, 2);  // nothing there
    EXPECT_EQ(axes->GetSelectedSlot(), -1);
}
