// The selected tooth's long axis as a white rod, a striped measuring rod from
// the top of the axis down to the jaw's occlusal plane (red 2 mm, white 1 mm,
// a green ball half a millimetre short of the plane), and the tooth's tip and
// torque against that plane and the arch form's direction at the tooth. The
// tooth actor owns one and drives it.
#pragma once

#include "core/VectorTypes.h"

#include <vtkNew.h>
#include <vtkSmartPointer.h>

class CylinderActor;
class OcclusalPlane;
class TextLabelFollower;
class ToothActor;
class ToothLocalFrame;
class vtkActor;
class vtkAssembly;
class vtkCamera;
class vtkRenderer;
class vtkSphereSource;

class ToothAnnotation {
public:
    static constexpr int kScaleParts = 18;

    ToothAnnotation();
    virtual ~ToothAnnotation();
    ToothAnnotation(const ToothAnnotation&) = delete;
    ToothAnnotation& operator=(const ToothAnnotation&) = delete;

    void SetTooth(ToothActor* tooth) { Tooth = tooth; }
    ToothActor* GetTooth() const { return Tooth; }
    void SetOcclusalPlane(OcclusalPlane* plane) { Plane = plane; }
    // Adds the parts to the renderer, hidden.
    void AddToRenderer(vtkRenderer* renderer, int layer);
    // Takes the parts out of the renderer they were added to.
    void RemoveFromRenderer();
    void SetCamera(vtkCamera* camera) { LabelCamera = camera; }
    vtkCamera* GetCamera() const { return LabelCamera; }
    void SetVisible(bool visible);
    bool IsVisible() const { return Visible; }
    double GetTip() const { return Tip; }
    double GetTorque() const { return Torque; }

    // From the case's crown axis when it holds the tooth, else the pose frame.
    void InitAxis();
    // Keeps the jaw's occlusal plane normal and the arch direction at the
    // tooth as they stand now: tip and torque are the axis's angles against
    // them, so moving the tooth without turning it leaves both as they were,
    // even where the plane follows the moved tooth.
    void TakeReference();
    // The axis follows the tooth's moves.
    void UpdateAxis();
    void BuildTipFrame();
    void BuildTorqueFrame();
    void ComputeTip();
    void ComputeTorque();
    void BuildAxisRod();
    void PlaceAxisRod();
    // Hidden, the rod's pieces are made only when it is shown or asked for:
    // every tooth of an opened case gets its rod, few are ever shown.
    void BuildMeasuringRod();
    // The rod's pieces from top along the unit direction down for length,
    // ending at the ball placed at marker. Pieces and ball already there are
    // placed again rather than made anew: a shown rod follows every move of
    // its tooth.
    void BuildScale(const Vector3d& top, const Vector3d& down, double length, const Vector3d& marker);
    // Tip and torque as text labels facing the camera above the axis.
    void BuildLabels();

    const Vector3d& GetAxisStart() const { return AxisStart; }
    const Vector3d& GetAxisEnd() const { return AxisEnd; }
    vtkAssembly* GetParts() {
        BuildPendingScale();
        return Parts;
    }
    vtkActor* GetAxisActor() const { return AxisActor; }
    vtkActor* GetScalePart(int i);
    vtkActor* GetPlaneMarker() {
        BuildPendingScale();
        return PlaneMarker;
    }

private:
    int ToothNumber() const;
    int JawOfTooth() const { return ToothNumber() < 17 ? 0 : 1; }
    Vector3d PlaneNormal() const;
    Vector3d ArchDirection() const;
    Vector3d AxisIn(ToothLocalFrame* frame) const;
    Vector3d MeasuringNormal() const;
    Vector3d MeasuringArchDirection() const;
    void BuildPendingScale();
    // The part in slot becomes actor (none for null); Parts holds it.
    void Replace(vtkActor*& slot, vtkSmartPointer<vtkActor> actor);

    bool Visible = false;
    Vector3d AxisStart{0, 0, 0}, AxisEnd{0, 0, 0};
    Vector3d TipX{1, 0, 0}, TipY{0, 1, 0}, TipZ{0, 0, 1};
    Vector3d TorqueX{1, 0, 0}, TorqueY{0, 1, 0}, TorqueZ{0, 0, 1};
    Vector3d AxisStartLocal{0, 0, 0}, AxisEndLocal{0, 0, 0};
    bool HasReference = false;
    Vector3d ReferenceNormal{0, 0, 1}, ReferenceArch{1, 0, 0};
    vtkNew<ToothLocalFrame> TipFrame;
    vtkNew<ToothLocalFrame> TorqueFrame;
    double Tip = 0.0;
    double Torque = 0.0;
    ToothActor* Tooth = nullptr;       // not owned
    OcclusalPlane* Plane = nullptr;    // not owned
    vtkRenderer* Renderer = nullptr;   // not owned
    int Layer = 0;
    vtkActor* AxisActor = nullptr;     // held by Parts
    CylinderActor* ScaleParts[kScaleParts] = {};  // held by Parts
    // The rod last measured while hidden, not yet made.
    bool ScalePending = false;
    Vector3d PendingTop{0, 0, 0}, PendingDown{0, 0, 0}, PendingMarker{0, 0, 0};
    double PendingLength = 0.0;
    vtkNew<vtkAssembly> Parts;
    vtkActor* PlaneMarker = nullptr;   // held by Parts
    vtkNew<vtkSphereSource> MarkerBall;  // the plane marker's geometry
    vtkActor* Labels[2] = {};          // held by Parts
    vtkCamera* LabelCamera = nullptr;  // not owned
};
