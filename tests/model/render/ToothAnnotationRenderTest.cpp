// Tooth annotations over the sample: the long axes of a few teeth as white
// rods, the striped measuring rods down to the occlusal plane with their
// green balls, and the tip and torque read-outs, seen from the front and a
// little from the side, as the doctor sees them while judging a tooth's tilt.
#include "../AnnotatedSample.h"

#include "core/MotionTransform.h"
#include "model/JawAssembly.h"
#include "model/ToothAnnotation.h"
#include "support/ImageBaseline.h"

#include <gtest/gtest.h>

#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <cmath>

TEST(ToothAnnotationRender, AxesRodsAndAnglesOfAFewTeeth) {
    fixtures::AnnotatedSample s;
    ASSERT_TRUE(s.ok);
    DentalArchAssembly* arch = s.arch();

    vtkNew<vtkRenderWindow> window;
    window->SetSize(800, 600);
    window->SetMultiSamples(0);
    vtkRenderer* renderer = s.renderer;
    renderer->SetBackground(0.17, 0.22, 0.3);
    renderer->AddViewProp(arch);
    window->AddRenderer(renderer);
    arch->AddAnnotationsToRenderer(renderer, 0);
    arch->UpperJaw->SyncTeeth();
    arch->LowerJaw->SyncTeeth();

    // Tooth 8 tipped mesially by 8 degrees (its X points distally, towards
    // tooth 7), tooth 24 tilted lingually.
    arch->GetTooth(8)->GetMotionTransform()->RotateYAbout(-8.0f, Vector3f(0, 0, 0));
    arch->GetTooth(8)->SetMoved(true);
    arch->GetTooth(8)->UpdatePropPose();
    arch->GetTooth(24)->GetMotionTransform()->RotateXAbout(-10.0f, Vector3f(0, 0, 0));
    arch->GetTooth(24)->SetMoved(true);
    arch->GetTooth(24)->UpdatePropPose();
    for (int slot : {8, 11, 24, 19}) {
        ToothActor* tooth = arch->GetTooth(slot);
        tooth->UpdateAnnotation();
        tooth->GetAnnotation()->SetCamera(renderer->GetActiveCamera());
        tooth->GetAnnotation()->BuildLabels();
        tooth->SetAnnotationVisible(true);
    }
    EXPECT_NEAR(std::fabs(arch->GetTooth(8)->GetAnnotation()->GetTip()), 8.0, 0.5);
    EXPECT_NEAR(std::fabs(arch->GetTooth(24)->GetAnnotation()->GetTorque()), 10.0, 0.5);

    double b[6];
    arch->GetBounds(b);
    const double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(c);
    camera->SetPosition(c[0] + 40, c[1] + 140, c[2] + 20);
    camera->SetViewUp(0, 0, 1);
    camera->OrthogonalizeViewUp();
    renderer->ResetCamera();
    camera->Zoom(1.9);
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "tooth-annotation"));
}
