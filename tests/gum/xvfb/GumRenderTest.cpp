// The sample case with its gum: both jaws from the front and each jaw from
// its biting side, before and after tooth 5 moves.
#include "../GumFixtures.h"

#include "model/JawAssembly.h"
#include "support/ImageBaseline.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointLocator.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using gumfixtures::GumSample;

// Props of one view: a copy of the teeth of the jaws shown and their gum.
struct View {
    vtkSmartPointer<DentalArchAssembly> teeth;
    std::vector<vtkActor*> gums;
};

void AddView(vtkRenderWindow* window, const View& view, double x0, double x1, const double eye[3],
             const double up[3]) {
    vtkNew<vtkRenderer> renderer;
    renderer->SetViewport(x0, 0.0, x1, 1.0);
    renderer->SetBackground(0.17, 0.22, 0.3);
    renderer->AddViewProp(view.teeth);
    for (vtkActor* gum : view.gums) renderer->AddActor(gum);
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(eye);
    camera->SetViewUp(up);
    renderer->ResetCamera();
    camera->Zoom(1.3);
    window->AddRenderer(renderer);
}

// A window of three views of the sample as it is now.
vtkSmartPointer<vtkRenderWindow> Draw(GumSample& s) {
    auto window = vtkSmartPointer<vtkRenderWindow>::New();
    window->SetSize(1200, 400);
    window->SetMultiSamples(0);
    View both, upper, lower;
    both.teeth = s.arch();
    both.gums = {s.gum->GetJawActor(0), s.gum->GetJawActor(1)};
    upper.teeth.TakeReference(s.arch()->Clone());
    upper.teeth->LowerJaw->SetVisibility(0);
    upper.gums = {s.gum->GetJawActor(0)};
    lower.teeth.TakeReference(s.arch()->Clone());
    lower.teeth->UpperJaw->SetVisibility(0);
    lower.gums = {s.gum->GetJawActor(1)};
    for (DentalArchAssembly* copy : {upper.teeth.Get(), lower.teeth.Get()})
        for (int slot = 0; slot < 40; ++slot)
            if (ToothActor* tooth = copy->GetTooth(slot)) tooth->UpdatePropPose();
    const double front[3] = {0, 1, 0}, below[3] = {0, 0, -1}, above[3] = {0, 0, 1};
    const double up[3] = {0, 0, 1}, forward[3] = {0, 1, 0};
    AddView(window, both, 0.0, 1.0 / 3, front, up);
    AddView(window, upper, 1.0 / 3, 2.0 / 3, below, forward);
    AddView(window, lower, 2.0 / 3, 1.0, above, forward);
    window->Render();
    return window;
}

// Pixels of the gum's pink in each third of the window, counted in its
// upper and lower halves.
struct PinkCount {
    int upperHalf[3] = {};
    int lowerHalf[3] = {};
};

PinkCount CountPink(vtkRenderWindow* window) {
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->SetInputBufferTypeToRGB();
    grab->ReadFrontBufferOff();
    grab->Update();
    vtkImageData* image = grab->GetOutput();
    int dims[3];
    image->GetDimensions(dims);
    PinkCount count;
    for (int y = 0; y < dims[1]; ++y)
        for (int x = 0; x < dims[0]; ++x) {
            const auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
            if (p[0] > 120 && p[0] - p[1] > 45 && p[0] - p[2] > 45) {
                const int third = std::min(2, 3 * x / dims[0]);
                (y >= dims[1] / 2 ? count.upperHalf : count.lowerHalf)[third]++;
            }
        }
    return count;
}

// Largest distance of the new gum mesh's points within `radius` of a point,
// and beyond `far` from it, to the old mesh.
void MeshChange(vtkPolyData* before, vtkPolyData* after, const Vector3d& at, double radius, double far,
                double& near, double& away) {
    near = away = 0.0;
    vtkNew<vtkPointLocator> locator;
    locator->SetDataSet(before);
    locator->BuildLocator();
    for (vtkIdType i = 0; i < after->GetNumberOfPoints(); ++i) {
        double b[3], a[3];
        after->GetPoint(i, b);
        before->GetPoint(locator->FindClosestPoint(b), a);
        const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                   (a[2] - b[2]) * (a[2] - b[2]));
        const double r = (Vector3d(b[0], b[1], b[2]) - at).Length();
        if (r < radius) near = std::max(near, d);
        if (r > far) away = std::max(away, d);
    }
}

}  // namespace

TEST(GumRender, TheSampleGumFollowsTheArchAndAMovedTooth) {
    GumSample s;
    ASSERT_TRUE(s.gum);
    // The teeth drawn where the model places them.
    for (int slot = 0; slot < 40; ++slot)
        if (ToothActor* tooth = s.tooth(slot)) tooth->UpdatePropPose();
    vtkSmartPointer<vtkRenderWindow> window = Draw(s);
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "gum-sample"));
    const PinkCount pink = CountPink(window);
    // Gum round both arches from the front; the palate side of the upper jaw
    // and the floor side of the lower jaw seen from their biting sides.
    EXPECT_GT(pink.upperHalf[0], 2000);
    EXPECT_GT(pink.lowerHalf[0], 2000);
    EXPECT_GT(pink.upperHalf[1] + pink.lowerHalf[1], 5000);
    EXPECT_GT(pink.upperHalf[2] + pink.lowerHalf[2], 5000);

    vtkNew<vtkPolyData> before;
    before->DeepCopy(s.gum->GetUpperPolyData());
    ToothActor* five = s.tooth(5);
    const Vector3d at = s.gum->GetArchView().GetWorldCenter(five);
    const Vector3d centre = s.gum->GetArchView().GetWorldCenter(s.tooth(8));
    Vector3d outward = at - centre;
    outward.z = 0.0;
    outward.Normalize();
    gumfixtures::MoveToothInScene(five, outward * 1.0);
    const int moved[] = {5};
    s.gum->MarkTeethChanged(0, moved, 1);
    window = Draw(s);
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "gum-moved"));

    double nearChange, farChange;
    MeshChange(before, s.gum->GetUpperPolyData(), at, 6.0, 30.0, nearChange, farChange);
    EXPECT_GT(nearChange, 0.5) << "the gum round tooth 5 follows it";
    EXPECT_LT(farChange, 0.05) << "the far end of the jaw stays";
}
