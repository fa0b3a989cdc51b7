// The extent points of the sample's upper teeth seen from the front, through
// see-through crowns: a blue marker on each side of every crown, on the
// crown surface 1 mm from the edge for the incisors, near the gum line for the
// others.
#include "support/TreatmentFixtures.h"

#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "support/ImageBaseline.h"
#include "treatment/MoveExtentInfo.h"

#include <gtest/gtest.h>

#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <algorithm>

TEST(MoveExtentDraw, UpperTeethFromTheFront) {
    fixtures::SampleArch sample(false);
    ASSERT_TRUE(sample.file && sample.arch);
    DentalArchAssembly* arch = sample.arch;
    arch->ResetPoseAndMoveFrames();
    arch->ComputeToothWidths();
    arch->UpperJaw->SyncTeeth();
    arch->LowerJaw->SetTeethVisible(false);
    // See-through crowns: the points between neighbours show.
    for (int slot = 1; slot <= 16; ++slot)
        if (ToothActor* t = arch->GetTooth(slot)) t->GetProperty()->SetOpacity(0.45);

    vtkNew<vtkRenderWindow> window;
    window->SetSize(600, 480);
    window->SetMultiSamples(0);
    vtkNew<vtkRenderer> renderer;
    renderer->SetBackground(0.17, 0.22, 0.3);
    renderer->AddViewProp(arch);
    window->AddRenderer(renderer);

    TreatmentStepArrInfos steps;
    steps.ShowMoveExtents(arch, renderer, false);
    steps.ShowMoveExtents(arch, renderer, true);
    EXPECT_TRUE(steps.GetMoveExtents()->GetVisibility());

    double b[6];
    arch->UpperJaw->GetBounds(b);
    const double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(c);
    // From the front and a little below.
    camera->SetPosition(c[0], c[1] + 100, c[2] - 40);
    camera->SetViewUp(0, 0, -1);
    camera->OrthogonalizeViewUp();
    camera->SetParallelScale(0.4 * (b[1] - b[0]) * 480 / 600);
    renderer->ResetCameraClippingRange();
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "move-extents-upper"));
    steps.ClearMoveExtents();
}
