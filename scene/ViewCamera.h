// The camera of a panel's main scene: parallel projection, always looking at
// a rotation target from a fixed distance along a view direction. It knows
// six standard directions built from a view frame, turns about the target,
// keeps a zoom pivot so that a panned target stays where it was put, and
// tells its owner panel after every change of direction.
//
// After each SetViewDirection: focal point = target + direction x focal
// offset; position = target + direction x (focal offset + camera distance).
#pragma once

#include "core/VectorTypes.h"

#include <vtkOpenGLCamera.h>

class CVtkDisplayPanel;
class ToothRenderer;

class ViewCamera : public vtkOpenGLCamera {
public:
    static ViewCamera* New();
    vtkTypeMacro(ViewCamera, vtkOpenGLCamera);

    // Focal offset 10, camera distance 200.
    void SetDefaultDistances();
    // target = centre; the six directions from d1 and d2 (normalised first).
    void SetViewFrame(Vector3f centre, Vector3f d1, Vector3f d2);
    void ShowFrontView();
    void ShowBackView();
    void ShowSideView1();
    void ShowSideView2();
    void ShowUpperOcclusalView();
    void ShowLowerOcclusalView();
    void SaveViewAngle() { SavedViewAngle = GetViewAngle(); }

    // A zero direction leaves the camera as it is.
    void SetViewDirection(Vector3f direction);
    void ApplyPose(Vector3f position, Vector3f focalPoint);
    void UpdateTargetDisplayPoint();
    void RotateAboutTarget(double azimuth, double elevation);
    void ZoomIn();
    void ZoomOut();
    // (-1, -1): no pivot (the pivot's world point stays as it was).
    void SetZoomPivot(double x, double y);
    // Afterwards the target shows at (x, y).
    void MoveTargetToDisplay(int x, int y);
    // Moves the camera by the world motion from display point 1 to 2 in the
    // plane of the focal point; direction, target and owner stay untouched.
    void PanByDisplayPoints(int x1, int y1, int x2, int y2);

    void SetOwnerPanel(CVtkDisplayPanel* panel) { OwnerPanel = panel; }
    CVtkDisplayPanel* GetOwnerPanel() const { return OwnerPanel; }
    void SetRenderer(ToothRenderer* renderer) { Renderer = renderer; }
    ToothRenderer* GetRenderer() const { return Renderer; }

    float FocalOffset = 10.0f;
    // The single-tooth window and the selected-tooth renderer write their own.
    float CameraDistance = 200.0f;

    const Vector3f& GetViewDirectionVector() const { return CurrentDirection; }
    const Vector3f& GetRotationTarget() const { return Target; }
    void GetZoomPivot(int& x, int& y) const {
        x = PivotX;
        y = PivotY;
    }
    const Vector3f& GetZoomPivotWorldPoint() const { return PivotWorld; }
    void GetTargetDisplayPoint(int& x, int& y) const {
        x = TargetDisplayX;
        y = TargetDisplayY;
    }
    const Vector3f& GetFrontDirection() const { return Front; }
    const Vector3f& GetBackDirection() const { return Back; }
    const Vector3f& GetSideDirection1() const { return Side1; }
    const Vector3f& GetSideDirection2() const { return Side2; }
    const Vector3f& GetUpperOcclusalDirection() const { return UpperOcclusal; }
    const Vector3f& GetLowerOcclusalDirection() const { return LowerOcclusal; }
    double GetSavedViewAngle() const { return SavedViewAngle; }

protected:
    ViewCamera();
    ~ViewCamera() override = default;

private:
    ViewCamera(const ViewCamera&) = delete;
    void operator=(const ViewCamera&) = delete;

    void ShowStandardView(const Vector3f& direction, const Vector3f& viewUp);
    bool HasPivot() const { return PivotX != -1 && PivotY != -1; }
    // The pivot's display point after a zoom.
    void FollowPivot();

    double SavedViewAngle;
    Vector3f Front, Back, Side1, Side2, UpperOcclusal, LowerOcclusal;
    Vector3f CurrentDirection{0.0f, 0.0f, 1.0f};
    CVtkDisplayPanel* OwnerPanel = nullptr;  // not owned
    ToothRenderer* Renderer = nullptr;       // not owned
    int PivotX = -1, PivotY = -1;
    Vector3f PivotWorld{0.0f, 0.0f, 0.0f};
    int TargetDisplayX = 0, TargetDisplayY = 0;
    Vector3f Target{0.0f, 0.0f, 0.0f};
};
