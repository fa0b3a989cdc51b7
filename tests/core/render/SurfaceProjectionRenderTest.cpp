// Projection of screen points onto a surface through a real render window
// (runs under Xvfb).
#include "core/ViewConversion.h"
#include "core/vtkPolyDataMethod.h"

#include "../SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

TEST(SurfaceProjectionRender, ScreenCentreLandsOnTheFrontOfATranslatedSphere) {
    PlacedSphere sphere(3.0, 20, -10, 4);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(sphere.mesh);
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    vtkNew<vtkTransform> placement;
    sphere.CopyWorldTransform(placement);
    actor->SetUserTransform(placement);
    vtkNew<vtkRenderer> renderer;
    renderer->AddActor(actor);
    vtkNew<vtkRenderWindow> window;
    window->SetSize(200, 100);  // twice as wide as high
    window->AddRenderer(renderer);
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetPosition(25, -4, 50);  // looking at the sphere obliquely
    camera->SetFocalPoint(20, -10, 4);
    camera->SetViewUp(0, 1, 0);
    camera->SetParallelScale(10);
    renderer->ResetCameraClippingRange();
    window->Render();

    // The focal point's display position converts back to the focal point.
    double display[3], world[4];
    ViewWorldToDisplay(renderer, 20, -10, 4, display);
    EXPECT_NEAR(display[0], 100, 1e-6);
    EXPECT_NEAR(display[1], 50, 1e-6);
    ViewDisplayToWorldAtFocus(renderer, 100, 50, world);
    EXPECT_NEAR(world[0], 20, 1e-6);
    EXPECT_NEAR(world[1], -10, 1e-6);
    EXPECT_NEAR(world[2], 4, 1e-6);
    ViewDisplayToWorld(renderer, 37, 81, 0.25, world);
    ViewWorldToDisplay(renderer, world[0], world[1], world[2], display);
    EXPECT_NEAR(display[0], 37, 1e-6);
    EXPECT_NEAR(display[1], 81, 1e-6);

    vtkSmartPointer<vtkPolyDataMethod> method = vtkSmartPointer<vtkPolyDataMethod>::New();
    double point[3];
    const int cell = method->ProjectScreenPointOnSurface(100, 50, point, &sphere, renderer, false);
    ASSERT_GE(cell, 0);
    // The front of the sphere: its centre moved a radius towards the camera.
    double dop[3];
    camera->GetDirectionOfProjection(dop);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(point[k], sphere.shift[k] - 3.0 * dop[k], 0.05) << k;

    // In mesh coordinates the same hit lies on the untranslated sphere.
    double local[3];
    ASSERT_GE(method->ProjectScreenPointOnSurface(100, 50, local, &sphere, renderer, true), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(local[k], point[k] - sphere.shift[k], 1e-4);

    // A corner of the screen sees no sphere.
    double corner[3];
    EXPECT_EQ(method->ProjectScreenPointOnSurface(2, 2, corner, &sphere, renderer, false), -1);
}
