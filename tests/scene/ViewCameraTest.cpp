// The panel camera: standard views from a view frame, turning about the
// target, zoom with a pivot, panning by display points, and the owner's
// notification.
#include "scene/CVtkDisplayPanel.h"
#include "scene/ToothRenderer.h"
#include "scene/ViewCamera.h"

#include "support/ExpectNear.h"

#include <vtkNew.h>
#include <vtkRenderWindow.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::ExpectNear;

// No window is created for this panel. It stands in as the camera's owner and records how often it
// was told of a change, and by which camera.
struct CountingPanel : CVtkDisplayPanel {
    void OnCameraChanged(ViewCamera* camera) override {
        ++changes;
        last = camera;
    }
    int changes = 0;
    ViewCamera* last = nullptr;
};

// GetPosition returns a pointer to the camera's own numbers. Copying them into a vector keeps a
// value taken before a move from changing along with the camera.
Vector3d Position(ViewCamera* c) { return Vector3d(c->GetPosition()[0], c->GetPosition()[1], c->GetPosition()[2]); }
Vector3d Focal(ViewCamera* c) {
    return Vector3d(c->GetFocalPoint()[0], c->GetFocalPoint()[1], c->GetFocalPoint()[2]);
}

// The panel's set-up: a 400 x 200 window, parallel projection, Zoom(0.02),
// default distances, the camera converting through its renderer.
class ViewCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        window->SetSize(400, 200);
        window->AddRenderer(renderer);
        camera->SetZoomPivot(-1, -1);
        camera->SetOwnerPanel(&panel);
        camera->ParallelProjectionOn();
        // The parallel scale becomes 50, which is half the visible height in world units. The 200
        // pixels of height thus cover 100 units, or 0.5 units a pixel.
        camera->Zoom(0.02);
        camera->SetRenderer(renderer);
        renderer->SetCamera(camera);
        camera->SetDefaultDistances();
    }

    vtkNew<vtkRenderWindow> window;
    vtkNew<ToothRenderer> renderer;
    vtkNew<ViewCamera> camera;
    CountingPanel panel;
};

TEST_F(ViewCameraTest, FrameGivesTheSixDirectionsNormalised) {
    // The lengths 2 and 3 must drop out. The third argument comes back as side direction 2, and
    // the lower occlusal direction agrees with front cross side: (0, -1, 0) x (1, 0, 0) = (0, 0,
    // 1).
    camera->SetViewFrame(Vector3f(0, 0, 0), Vector3f(0, -2, 0), Vector3f(3, 0, 0));
    ExpectNear(camera->GetFrontDirection(), Vector3d(0, -1, 0));
    ExpectNear(camera->GetBackDirection(), Vector3d(0, 1, 0));
    ExpectNear(camera->GetSideDirection1(), Vector3d(-1, 0, 0));
    ExpectNear(camera->GetSideDirection2(), Vector3d(1, 0, 0));
    ExpectNear(camera->GetUpperOcclusalDirection(), Vector3d(0, 0, -1));
    ExpectNear(camera->GetLowerOcclusalDirection(), Vector3d(0, 0, 1));
}

TEST_F(ViewCameraTest, FrontViewPlacesFocalPointAndCameraAndNotifiesOnce) {
    camera->SetViewFrame(Vector3f(0, 0, 0), Vector3f(0, -2, 0), Vector3f(3, 0, 0));
    camera->SaveViewAngle();
    // Calls made during the set-up may have notified the panel too, so counting starts afresh just
    // before the one call under test.
    panel.changes = 0;
    camera->ShowFrontView();
    // The focal point lies 10 from the target along the front direction and the camera another 200
    // beyond it, which puts the camera at 210.
    ExpectNear(Focal(camera), Vector3d(0, -10, 0), 1e-5);
    ExpectNear(Position(camera), Vector3d(0, -210, 0), 1e-5);
    const double* up = camera->GetViewUp();
    ExpectNear(Vector3d(up[0], up[1], up[2]), Vector3d(0, 0, 1), 1e-12);
    EXPECT_EQ(panel.changes, 1);
    EXPECT_EQ(panel.last, camera.GetPointer());

    // The occlusal views turn the view-up onto the frame.
    camera->ShowUpperOcclusalView();
    // This view looks along the z axis, where the old view-up (0, 0, 1) would be parallel to the
    // line of sight and leave the roll undefined. The view-up therefore has to become the back
    // direction (0, 1, 0).
    ExpectNear(Position(camera), Vector3d(0, 0, -210), 1e-5);
    ExpectNear(Vector3d(camera->GetViewUp()[0], camera->GetViewUp()[1], camera->GetViewUp()[2]), Vector3d(0, 1, 0),
               1e-12);
}

TEST_F(ViewCameraTest, StartValuesGiveASoundCameraBeforeAnyFrame) {
    // This camera has no renderer, owner panel, frame or distances set. Its starting values alone
    // must lead to the same 210 units along -y.
    vtkNew<ViewCamera> fresh;
    EXPECT_DOUBLE_EQ(fresh->GetSavedViewAngle(), fresh->GetViewAngle());
    ExpectNear(fresh->GetRotationTarget(), Vector3d(0, 0, 0));
    fresh->ShowFrontView();
    ExpectNear(Position(fresh), Vector3d(0, -210, 0), 1e-5);
    // Normalising a zero vector would give NaN here, and NaN would pass unseen through ordinary
    // drawing code.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(std::isnan(fresh->GetViewUp()[i]));
}

TEST_F(ViewCameraTest, ZeroDirectionLeavesTheCameraAlone) {
    camera->SetViewDirection(Vector3f(1, 0, 0));
    const Vector3d before = Position(camera);
    panel.changes = 0;
    // A zero vector cannot be normalised, so the call must return before it touches the pose, the
    // stored direction or the owner.
    camera->SetViewDirection(Vector3f(0, 0, 0));
    ExpectNear(Position(camera), before);
    ExpectNear(camera->GetViewDirectionVector(), Vector3d(1, 0, 0));
    EXPECT_EQ(panel.changes, 0);
}

TEST_F(ViewCameraTest, ZoomInThenOutRestoresTheScaleAndLeavesAnUnsetPivot) {
    const double scale = camera->GetParallelScale();
    camera->ZoomIn();
    // One step is a factor of 1.25: the scale goes from 50 to 40 and back to 50.
    EXPECT_NEAR(camera->GetParallelScale(), scale / 1.25, 1e-12);
    camera->ZoomOut();
    EXPECT_DOUBLE_EQ(camera->GetParallelScale(), scale);
    int x, y;
    camera->GetZoomPivot(x, y);
    // (-1, -1) marks an unset pivot. Were it treated as a display point, the zoom would shift it
    // to some other pair.
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

TEST_F(ViewCameraTest, PivotFollowsAZoomAndAnUnsetPivotKeepsItsWorldPoint) {
    camera->SetViewFrame(Vector3f(0, 0, 0), Vector3f(0, -1, 0), Vector3f(1, 0, 0));
    camera->ShowFrontView();
    camera->SetZoomPivot(300.7, 150.2);
    int x, y;
    camera->GetZoomPivot(x, y);
    // The fraction is cut off, not rounded: 300.7 becomes 300.
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 150);
    const Vector3f world = camera->GetZoomPivotWorldPoint();

    camera->ZoomIn();
    double display[3];
    renderer->WorldToDisplay(world.x, world.y, world.z, display);
    camera->GetZoomPivot(x, y);
    // Zooming scales distances from the centre (200, 100) by 1.25, so the pivot ends near (325,
    // 162): 200 + 100 * 1.25 across and 100 + 50 * 1.25 up.
    EXPECT_EQ(x, static_cast<int>(display[0]));
    EXPECT_EQ(y, static_cast<int>(display[1]));
    EXPECT_GT(x, 300);  // away from the centre (200, 100) as the scene grows
    EXPECT_GT(y, 150);

    camera->SetZoomPivot(-1, -1);
    // Unsetting the display pivot must not wipe the world point found earlier.
    ExpectNear(camera->GetZoomPivotWorldPoint(), world);
}

TEST_F(ViewCameraTest, EqualPanPointsChangeNothing) {
    camera->SetViewDirection(Vector3f(0, -1, 0));
    const Vector3d p = Position(camera), f = Focal(camera);
    camera->PanByDisplayPoints(120, 80, 120, 80);
    ExpectNear(Position(camera), p);
    ExpectNear(Focal(camera), f);
}

TEST_F(ViewCameraTest, RotateByNothingKeepsThePoseAndNotifiesAgain) {
    camera->SetViewFrame(Vector3f(1, 2, 3), Vector3f(0, -1, 0), Vector3f(1, 0, 0));
    camera->SetViewDirection(Vector3f(0, -1, 0));
    const Vector3d p = Position(camera), f = Focal(camera);
    panel.changes = 0;
    camera->RotateAboutTarget(0, 0);
    // The pose is worked out anew from the target even for a zero turn, and float rounding on the
    // way calls for the wider tolerance.
    ExpectNear(Position(camera), p, 1e-4);
    ExpectNear(Focal(camera), f, 1e-4);
    EXPECT_EQ(panel.changes, 1);

    // A quarter turn of azimuth about the view-up (0, 0, 1) swings the
    // camera from -y to +x about the target.
    camera->SetViewUp(0, 0, 1);
    camera->RotateAboutTarget(90, 0);
    ExpectNear(camera->GetViewDirectionVector(), Vector3d(1, 0, 0), 1e-6);
}

TEST_F(ViewCameraTest, AfterAPanARotationSwingsBackOntoTheTarget) {
    camera->SetViewFrame(Vector3f(0, 0, 0), Vector3f(0, -1, 0), Vector3f(1, 0, 0));
    camera->SaveViewAngle();
    camera->ShowFrontView();
    // 50 pixels at 0.5 units each move the camera about 25 units along x, while the rotation
    // target stays at the origin.
    camera->PanByDisplayPoints(250, 100, 200, 100);
    EXPECT_GT(std::abs(Position(camera).x), 1.0);
    camera->RotateAboutTarget(0, 0);
    // The new direction runs from the target to the panned camera: the
    // focal point lies on that line again, 10 from the target.
    const Vector3d f = Focal(camera);
    const Vector3f d = camera->GetViewDirectionVector();
    ExpectNear(f, Vector3d(d.x * 10.0, d.y * 10.0, d.z * 10.0), 1e-4);
    // With the camera some 25 units aside at a distance of 210, d.x is about 0.12 in size. A
    // direction still equal to the old front would give 0 here.
    EXPECT_GT(std::abs(d.x), 1e-3);
}

TEST_F(ViewCameraTest, MoveTargetToDisplayShowsTheTargetThere) {
    camera->SetViewFrame(Vector3f(5, 0, 0), Vector3f(0, -1, 0), Vector3f(1, 0, 0));
    camera->ShowFrontView();
    camera->MoveTargetToDisplay(320, 60);
    double display[3];
    renderer->WorldToDisplay(5, 0, 0, display);
    // The target starts at the centre (200, 100) and has to move 120 pixels right and 40 down, as
    // display y counts upwards. One pixel of error is allowed.
    EXPECT_NEAR(display[0], 320, 1.0);
    EXPECT_NEAR(display[1], 60, 1.0);
}

}  // namespace
