// The sample case as the program shows it after its collision data were
// rebuilt: both jaws from the front, and each jaw from its biting side, with
// the contact colours of touching neighbours and of the bite pairs.
#include "support/SampleArch.h"

#include "model/JawAssembly.h"
#include "support/ImageBaseline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <vtkCamera.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

namespace {

// A renderer over [x0, x1] of the window looking at `prop` from the
// direction `eye` with the given view-up.
void AddView(vtkRenderWindow* window, vtkProp3D* prop, double x0, double x1, const double eye[3],
             const double up[3]) {
    vtkNew<vtkRenderer> renderer;
    renderer->SetViewport(x0, 0.0, x1, 1.0);
    renderer->SetBackground(0.17, 0.22, 0.3);
    renderer->AddViewProp(prop);
    double b[6];
    prop->GetBounds(b);
    const double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(c);
    camera->SetPosition(c[0] + 100 * eye[0], c[1] + 100 * eye[1], c[2] + 100 * eye[2]);
    camera->SetViewUp(up);
    camera->OrthogonalizeViewUp();
    renderer->ResetCameraClippingRange(b);
    // Fit the box's extents along the view's right and up axes.
    double right[3], viewUp[3], forward[3];
    camera->GetViewUp(viewUp);
    camera->GetDirectionOfProjection(forward);
    vtkMath::Cross(forward, viewUp, right);
    double halfWidth = 0, halfHeight = 0;
    for (int i = 0; i < 3; ++i) {
        const double extent = (b[2 * i + 1] - b[2 * i]) / 2;
        halfWidth += std::abs(right[i]) * extent;
        halfHeight += std::abs(viewUp[i]) * extent;
    }
    int* size = window->GetSize();
    const double aspect = (x1 - x0) * size[0] / size[1];
    camera->SetParallelScale(1.08 * std::max(halfHeight, halfWidth / aspect));
    window->AddRenderer(renderer);
}

}  // namespace

TEST(SampleCaseRender, ContactColoursFromTheFrontAndTheBitingSides) {
    fixtures::SampleArch sample(true, 5);
    ASSERT_TRUE(sample.file && sample.arch);
    // Marks of both kinds shown, as the program starts.
    sample.engine()->setInterArch(true);
    sample.engine()->setIntraArch(true);
    sample.arch->DetectCollisions();

    // Display copies share the crowns and their colours; each shows one jaw.
    vtkSmartPointer<DentalArchAssembly> upper, lower;
    upper = sample.arch->Clone();
    lower = sample.arch->Clone();
    upper->LowerJaw->SetVisibility(0);
    lower->UpperJaw->SetVisibility(0);

    vtkNew<vtkRenderWindow> window;
    window->SetSize(960, 300);
    window->SetMultiSamples(0);
    const double front[3] = {0, 1, 0}, below[3] = {0, 0, -1}, above[3] = {0, 0, 1};
    const double up[3] = {0, 0, 1}, forward[3] = {0, 1, 0};
    AddView(window, sample.arch, 0.0, 1.0 / 3, front, up);
    AddView(window, upper, 1.0 / 3, 2.0 / 3, below, forward);
    AddView(window, lower, 2.0 / 3, 1.0, above, forward);
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "sample-case-contacts"));
}
