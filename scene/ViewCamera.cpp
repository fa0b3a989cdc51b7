/*
 * Places the camera from a target point and a unit direction, and tracks where the target and a
 * zoom pivot show on the display. Standard views and rotation both end in SetViewDirection, which
 * works out the pose, hands it to ApplyPose, where the owner panel is told, and then records the
 * target's display point. SetViewFrame only stores the target and directions, so the camera itself
 * moves at the next SetViewDirection. Panning shifts position and focal point directly, outside
 * that path. Conversions between display and world are skipped while no renderer is set.
 */
#include "scene/ViewCamera.h"

#include "scene/CVtkDisplayPanel.h"
#include "scene/ToothRenderer.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkTransform.h>

vtkStandardNewMacro(ViewCamera);

ViewCamera::ViewCamera() : SavedViewAngle(GetViewAngle()) {
    // A camera used before its case sets the frame still has sound values.
    SetViewFrame(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
}

void ViewCamera::SetDefaultDistances() {
    FocalOffset = 10.0f;
    CameraDistance = 200.0f;
}

void ViewCamera::SetViewFrame(Vector3f centre, Vector3f d1, Vector3f d2) {
    Target = centre;
    d1.Normalize();
    d2.Normalize();
    Front = d1;
    Back = -d1;
    Side1 = -d2;
    Side2 = d2;
    // Normalised again because d1 and d2 need not be perpendicular, and their product is then
    // shorter than 1. The constructor's frame, d2 = (1, 0, 0) and d1 = (0, -1, 0), gives (0, 0,
    // -1).
    UpperOcclusal = Vector3f::Cross(d2, d1);
    UpperOcclusal.Normalize();
    LowerOcclusal = -UpperOcclusal;
}

// The up vector goes in before the direction, so the owner panel, told inside SetViewDirection,
// already sees it. OrthogonalizeViewUp comes last because it takes the up axis from the finished
// view transform.
void ViewCamera::ShowStandardView(const Vector3f& direction, const Vector3f& viewUp) {
    SetZoomPivot(-1, -1);
    SetViewAngle(SavedViewAngle);
    SetViewUp(viewUp.x, viewUp.y, viewUp.z);
    SetViewDirection(direction);
    OrthogonalizeViewUp();
}

void ViewCamera::ShowFrontView() { ShowStandardView(Front, Vector3f(0.0f, 0.0f, 1.0f)); }
void ViewCamera::ShowBackView() { ShowStandardView(Back, Vector3f(0.0f, 0.0f, 1.0f)); }
void ViewCamera::ShowSideView1() { ShowStandardView(Side1, Vector3f(0.0f, 0.0f, 1.0f)); }
void ViewCamera::ShowSideView2() { ShowStandardView(Side2, Vector3f(0.0f, 0.0f, 1.0f)); }
// The z axis, used as up by the other four views, can lie along an occlusal direction; Back and
// Front are perpendicular to it by the cross product.
void ViewCamera::ShowUpperOcclusalView() { ShowStandardView(UpperOcclusal, Back); }
void ViewCamera::ShowLowerOcclusalView() { ShowStandardView(LowerOcclusal, Front); }

void ViewCamera::SetViewDirection(Vector3f direction) {
    if (direction.SquaredLength() == 0.0f) return;  // a zero direction would give a NaN camera
    direction.Normalize();
    CurrentDirection = direction;
    const Vector3f focal = Target + direction * FocalOffset;
    const Vector3f position = Target + direction * (CameraDistance + FocalOffset);
    ApplyPose(position, focal);
    UpdateTargetDisplayPoint();
}

void ViewCamera::ApplyPose(Vector3f position, Vector3f focalPoint) {
    SetPosition(position.x, position.y, position.z);
    SetFocalPoint(focalPoint.x, focalPoint.y, focalPoint.z);
    if (OwnerPanel) OwnerPanel->OnCameraChanged(this);
}

void ViewCamera::UpdateTargetDisplayPoint() {
    if (!Renderer) return;
    double display[3];
    Renderer->WorldToDisplay(Target.x, Target.y, Target.z, display);
    TargetDisplayX = static_cast<int>(display[0]);
    TargetDisplayY = static_cast<int>(display[1]);
}

void ViewCamera::RotateAboutTarget(double azimuth, double elevation) {
    vtkMatrix4x4* view = GetViewTransformMatrix();
    const double right[3] = {view->GetElement(0, 0), view->GetElement(0, 1), view->GetElement(0, 2)};
    double up[3];
    GetViewUp(up);

    vtkNew<vtkTransform> turn;
    // With PreMultiply the step added last acts first: the position is taken relative to the
    // target, turned by the azimuth, then by the elevation, and moved back. SetViewDirection keeps
    // only the resulting direction and sets the distance anew.
    turn->PreMultiply();
    turn->Translate(Target.x, Target.y, Target.z);
    turn->RotateWXYZ(elevation, right);
    turn->RotateWXYZ(azimuth, up);
    turn->Translate(-Target.x, -Target.y, -Target.z);
    double position[3];
    turn->TransformPoint(GetPosition(), position);
    Vector3f moved;
    moved.SetFromDoubles(position[0], position[1], position[2]);
    SetViewDirection(moved - Target);
}

void ViewCamera::ZoomIn() {
    // The factors 1.25 and 0.8 are reciprocals, so one step in and one step out cancel. The
    // pivot's world point stays put while its pixel moves, hence FollowPivot after each zoom.
    Zoom(1.25);
    FollowPivot();
}

void ViewCamera::ZoomOut() {
    Zoom(0.8);
    FollowPivot();
}

void ViewCamera::FollowPivot() {
    if (!HasPivot() || !Renderer) return;
    double display[3];
    Renderer->WorldToDisplay(PivotWorld.x, PivotWorld.y, PivotWorld.z, display);
    PivotX = static_cast<int>(display[0]);
    PivotY = static_cast<int>(display[1]);
}

void ViewCamera::SetZoomPivot(double x, double y) {
    PivotX = static_cast<int>(x);
    PivotY = static_cast<int>(y);
    if (HasPivot() && Renderer) {
        double world[4];
        Renderer->DisplayToWorldAtFocus(PivotX, PivotY, world);
        PivotWorld.SetFromDoubles(world[0], world[1], world[2]);
    }
}

// Point 1 is the wanted place and point 2 the recorded one, so the camera moves against the wanted
// shift: to bring the target from x = 300 to x = 400 it moves by the world length of 100 pixels
// towards smaller x.
void ViewCamera::MoveTargetToDisplay(int x, int y) { PanByDisplayPoints(x, y, TargetDisplayX, TargetDisplayY); }

void ViewCamera::PanByDisplayPoints(int x1, int y1, int x2, int y2) {
    if (!Renderer) return;
    const double* focal = GetFocalPoint();
    double display[3];
    Renderer->WorldToDisplay(focal[0], focal[1], focal[2], display);
    double p1[4], p2[4];
    Renderer->DisplayToWorld(x1, y1, display[2], p1);
    Renderer->DisplayToWorld(x2, y2, display[2], p2);
    const double motion[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    double f[3], p[3];
    GetFocalPoint(f);
    GetPosition(p);
    SetFocalPoint(f[0] + motion[0], f[1] + motion[1], f[2] + motion[2]);
    SetPosition(p[0] + motion[0], p[1] + motion[1], p[2] + motion[2]);
}
