/*
 * Converts points between a render window's pixels and world space with the active camera's
 * composite projection matrix. Both directions take window size and viewport from one helper, so
 * the matrix gets the aspect ratio of the viewport and not of the whole window. Each conversion
 * also stores the point in the renderer's display, view and world coordinates, overwriting what
 * was there.
 */
#include "core/ViewConversion.h"

#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

namespace {

struct ViewGeometry {
    double sx, sy;  // render window size in pixels
    double xmin, ymin, xmax, ymax;  // viewport, normalised
    double aspect;  // viewport width / height in pixels
};

ViewGeometry GeometryOf(vtkRenderer* renderer) {
    ViewGeometry g{1, 1, 0, 0, 1, 1, 1};
    if (vtkRenderWindow* window = renderer->GetRenderWindow()) {
        const int* size = window->GetSize();
        g.sx = size[0];
        g.sy = size[1];
    }
    const double* vp = renderer->GetViewport();
    g.xmin = vp[0];
    g.ymin = vp[1];
    g.xmax = vp[2];
    g.ymax = vp[3];
    const double width = g.sx * (g.xmax - g.xmin);
    const double height = g.sy * (g.ymax - g.ymin);
    g.aspect = height != 0.0 ? width / height : 1.0;
    return g;
}

}  // namespace

void ViewDisplayToWorld(vtkRenderer* renderer, double x, double y, double z, double out[4]) {
    renderer->SetDisplayPoint(x, y, z);
    const ViewGeometry g = GeometryOf(renderer);
    // Maps the viewport's pixels to -1..1: in a window 800 wide with a viewport from 0.5 to 1, x =
    // 600 gives 2 * (600 - 400) / 400 - 1 = 0.
    const double vx = 2.0 * (x - g.sx * g.xmin) / (g.sx * (g.xmax - g.xmin)) - 1.0;
    const double vy = 2.0 * (y - g.sy * g.ymin) / (g.sy * (g.ymax - g.ymin)) - 1.0;
    renderer->SetViewPoint(vx, vy, z);

    vtkNew<vtkMatrix4x4> m;
    // The camera returns its own matrix, so a copy is inverted.
    m->DeepCopy(renderer->GetActiveCamera()->GetCompositeProjectionTransformMatrix(g.aspect, 0.0, 1.0));
    m->Invert();
    const double in[4] = {vx, vy, z, 1.0};
    double world[4];
    m->MultiplyPoint(in, world);
    if (world[3] != 0.0) {
        for (int i = 0; i < 3; ++i) world[i] /= world[3];
        world[3] = 1.0;
    }
    renderer->SetWorldPoint(world);
    for (int i = 0; i < 4; ++i) out[i] = world[i];
}

void ViewWorldToDisplay(vtkRenderer* renderer, double x, double y, double z, double out[3]) {
    renderer->SetWorldPoint(x, y, z, 1.0);
    const ViewGeometry g = GeometryOf(renderer);
    vtkMatrix4x4* m = renderer->GetActiveCamera()->GetCompositeProjectionTransformMatrix(g.aspect, 0.0, 1.0);
    const double in[4] = {x, y, z, 1.0};
    double v[4];
    m->MultiplyPoint(in, v);
    if (v[3] != 0.0) {
        for (int i = 0; i < 3; ++i) v[i] /= v[3];
    }
    renderer->SetViewPoint(v[0], v[1], v[2]);
    out[0] = (v[0] + 1.0) * (g.sx * (g.xmax - g.xmin)) / 2.0 + g.sx * g.xmin;
    out[1] = (v[1] + 1.0) * (g.sy * (g.ymax - g.ymin)) / 2.0 + g.sy * g.ymin;
    out[2] = v[2];
    renderer->SetDisplayPoint(out);
}

void ViewDisplayToWorldAtFocus(vtkRenderer* renderer, int x, int y, double out[4]) {
    double focus[3];
    renderer->GetActiveCamera()->GetFocalPoint(focus);
    double display[3];
    // Only the depth of the projected focal point is used; x and y come from the caller.
    ViewWorldToDisplay(renderer, focus[0], focus[1], focus[2], display);
    ViewDisplayToWorld(renderer, x, y, display[2], out);
}
