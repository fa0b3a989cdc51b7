// Pressing on a crown axis's marker or arrow in a drawn scene selects its
// slot; drags then walk the selected point along the contour.
#include "../CrownAxisFiles.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include "model/AxisPointMarkerActor.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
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
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <filesystem>
#include <vector>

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

namespace {

// The window's pixels after a draw.
std::vector<unsigned char> Pixels(vtkRenderWindow* window) {
    window->Render();
    const int* size = window->GetSize();
    unsigned char* data = window->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 1);
    std::vector<unsigned char> pixels(data, data + static_cast<std::size_t>(size[0]) * size[1] * 3);
    delete[] data;
    return pixels;
}

void LookAtTheOrigin(vtkRenderer* renderer) {
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(0, -3, 1);
    camera->SetViewUp(0, 0, 1);
    renderer->ResetCameraClippingRange();
}

}  // namespace

// Every axis point not yet placed waits at the origin, its ball inside the
// balls of the higher slots: only the outermost shown ball is drawn, the
// picture is that one ball's, a press on it picks it, and every ball stays
// shown as before.
TEST(CrownAxisPick, UnplacedBallsAtTheOriginDrawOnlyTheOutermost) {
    fixtures::SampleArch sample(false);
    ASSERT_TRUE(sample.file && sample.arch);
    vtkNew<vtkRenderWindow> window;
    window->SetSize(200, 200);
    window->SetMultiSamples(0);
    vtkNew<ToothRenderer> renderer;
    window->AddRenderer(renderer);
    vtkSmartPointer<ClinicalCrownMajorAxis> axes = ClinicalCrownMajorAxis::New(0.2f);
    axes->SetDentalArch(sample.arch);
    axes->AddToRenderer(renderer);
    LookAtTheOrigin(renderer);

    auto* outermost = static_cast<AxisPointMarkerActor*>(axes->GetAxisMarker(39));
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
        auto* marker = static_cast<AxisPointMarkerActor*>(axes->GetAxisMarker(slot));
        EXPECT_TRUE(marker->GetVisibility()) << slot;
        EXPECT_EQ(marker->IsEnclosed(), slot != 39) << slot;
    }
    const std::vector<unsigned char> drawn = Pixels(window);

    // The same ball alone, in a window of its own.
    vtkNew<vtkRenderWindow> alone;
    alone->SetSize(200, 200);
    alone->SetMultiSamples(0);
    vtkNew<ToothRenderer> aloneRenderer;
    alone->AddRenderer(aloneRenderer);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(axes->GetMarkerSphere());
    vtkNew<vtkOpenGLActor> ball;
    ball->SetMapper(mapper);
    ball->GetProperty()->SetColor(0, 1, 0);
    ball->SetScale(outermost->GetScale());
    aloneRenderer->AddActor(ball);
    LookAtTheOrigin(aloneRenderer);
    const std::vector<unsigned char> one = Pixels(alone);
    EXPECT_EQ(drawn, one);
    int green = 0;  // the ball fills part of the window
    for (std::size_t i = 0; i + 2 < one.size(); i += 3) green += one[i + 1] > 60 && one[i] < 30 && one[i + 2] < 30;
    EXPECT_GT(green, 2000);

    double display[3];
    renderer->WorldToDisplay(0, 0, 0, display);
    axes->SelectAt(static_cast<int>(display[0] + 0.5), static_cast<int>(display[1] + 0.5));
    EXPECT_EQ(axes->GetSelectedSlot(), 39);

    // A hidden outermost ball leaves the next one drawn.
    axes->ClearSlot(39);
    EXPECT_FALSE(static_cast<AxisPointMarkerActor*>(axes->GetAxisMarker(38))->IsEnclosed());
    EXPECT_TRUE(static_cast<AxisPointMarkerActor*>(axes->GetAxisMarker(37))->IsEnclosed());
    axes->SelectAt(static_cast<int>(display[0] + 0.5), static_cast<int>(display[1] + 0.5));
    EXPECT_EQ(axes->GetSelectedSlot(), 38);
    // A ball placed elsewhere is drawn, and hides none of those left behind.
    axes->GetAxisMarker(38)->SetPosition(1, 0, 0);
    EXPECT_FALSE(static_cast<AxisPointMarkerActor*>(axes->GetAxisMarker(38))->IsEnclosed());
    EXPECT_FALSE(static_cast<AxisPointMarkerActor*>(axes->GetAxisMarker(37))->IsEnclosed());
    EXPECT_TRUE(static_cast<AxisPointMarkerActor*>(axes->GetAxisMarker(36))->IsEnclosed());
}
