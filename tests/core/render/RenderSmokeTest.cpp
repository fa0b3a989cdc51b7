// Proves the rendering path works on this machine: VTK draws a sphere into an
// on-screen render window (under Xvfb) and the pixels are read back.
#include "support/ImageBaseline.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkUnsignedCharArray.h>

TEST(RenderSmoke, SphereReachesThePixels) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(32);
    sphere->SetPhiResolution(32);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(sphere->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(1, 0, 0);
    // Full ambient and no diffuse light give the sphere one flat red whatever the angle to the
    // light, so fixed thresholds hold for its pixels.
    actor->GetProperty()->SetAmbient(1.0);
    actor->GetProperty()->SetDiffuse(0.0);
    vtkNew<vtkRenderer> renderer;
    renderer->AddActor(actor);
    renderer->SetBackground(0, 0, 1);
    vtkNew<vtkRenderWindow> window;
    window->SetSize(64, 64);
    window->AddRenderer(renderer);
    // No camera was placed, so the first render frames the sphere itself: it covers the centre and
    // leaves the corners to the blue background.
    window->Render();

    vtkNew<vtkUnsignedCharArray> pixels;
    // Both corners are included, so 0 to 63 gives 64 pixels a side.
    window->GetPixelData(0, 0, 63, 63, 1, pixels);
    ASSERT_EQ(pixels->GetNumberOfTuples(), 64 * 64);
    // Three bytes a pixel and 64 pixels a row: pixel (32, 32) starts at byte 3 * 2080 = 6240.
    const unsigned char* centre = pixels->GetPointer(3 * (32 * 64 + 32));
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[2], 50);
    const unsigned char* corner = pixels->GetPointer(0);
    EXPECT_LT(corner[0], 50);
    EXPECT_GT(corner[2], 200);

    EXPECT_TRUE(testsupport::MatchesBaseline(window, "render-smoke-sphere"));
}
