// Drawing the sample's gum for the tests: three views of the arch with its
// gum, the gum's pink counted per view, and how far a gum mesh moved.
#pragma once

#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointLocator.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkWindowToImageFilter.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gumdrawing {

// Props of one view: a copy of the teeth of the jaws shown and their gum.
struct View {
    vtkSmartPointer<DentalArchAssembly> teeth;
    std::vector<vtkActor*> gums;
};

// Both jaws, the upper alone and the lower alone, each on copies of the
// arch posed as the original so one jaw can be hidden per view.
struct JawViews {
    View both, upper, lower;
};

inline void PoseAll(DentalArchAssembly* arch) {
    for (int slot = 0; slot < 40; ++slot)
        if (ToothActor* tooth = arch->GetTooth(slot)) tooth->UpdatePropPose();
}

inline JawViews ViewsOfTheJaws(DentalArchAssembly* arch, vtkActor* upperGum, vtkActor* lowerGum) {
    PoseAll(arch);
    JawViews v;
    v.both.teeth = arch;
    v.both.gums = {upperGum, lowerGum};
    v.upper.teeth = arch->Clone();
    v.upper.teeth->LowerJaw->SetVisibility(0);
    v.upper.gums = {upperGum};
    v.lower.teeth = arch->Clone();
    v.lower.teeth->UpperJaw->SetVisibility(0);
    v.lower.gums = {lowerGum};
    PoseAll(v.upper.teeth);
    PoseAll(v.lower.teeth);
    return v;
}

// The view in the window's part x0..x1 across and y0..y1 up.
inline void AddViewIn(vtkRenderWindow* window, const View& view, const double (&viewport)[4], const double eye[3],
                      const double up[3], double zoom = 1.3) {
    vtkNew<vtkRenderer> renderer;
    renderer->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    renderer->SetBackground(0.17, 0.22, 0.3);
    renderer->AddViewProp(view.teeth);
    for (vtkActor* gum : view.gums) renderer->AddActor(gum);
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(eye);
    camera->SetViewUp(up);
    renderer->ResetCamera();
    camera->Zoom(zoom);
    window->AddRenderer(renderer);
}

inline void AddView(vtkRenderWindow* window, const View& view, double x0, double x1, const double eye[3],
                    const double up[3]) {
    AddViewIn(window, view, {x0, 0.0, x1, 1.0}, eye, up);
}

// A window of three views of the arch as it is now: both jaws from the
// front, the upper jaw from below, the lower jaw from above; each gum actor
// pair (upper, lower) is drawn with its jaw.
inline vtkSmartPointer<vtkRenderWindow> Draw(DentalArchAssembly* arch, vtkActor* upperGum, vtkActor* lowerGum) {
    auto window = vtkSmartPointer<vtkRenderWindow>::New();
    window->SetSize(1200, 400);
    window->SetMultiSamples(0);
    View both, upper, lower;
    both.teeth = arch;
    both.gums = {upperGum, lowerGum};
    upper.teeth = arch->Clone();
    upper.teeth->LowerJaw->SetVisibility(0);
    upper.gums = {upperGum};
    lower.teeth = arch->Clone();
    lower.teeth->UpperJaw->SetVisibility(0);
    lower.gums = {lowerGum};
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

inline PinkCount CountPink(vtkRenderWindow* window) {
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
inline void MeshChange(vtkPolyData* before, vtkPolyData* after, const Vector3d& at, double radius, double far,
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

}  // namespace gumdrawing
