/*
 * Turns a tooth's long axis into drawn parts and two angles. InitAxis sets the axis ends in scene
 * and tooth coordinates, and UpdateAxis later derives the scene ends from the tooth ones. The tip
 * and torque frames supply the directions that ComputeTip and ComputeTorque read the axis against,
 * so they must be built first. The rods, ball and labels live in one assembly, Parts; the raw
 * actor pointers stay valid because Parts holds the references. While hidden, the measuring rod is
 * stored as pending numbers and built on demand.
 */
#include "model/ToothAnnotation.h"

#include "core/ToothLocalFrame.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/JawAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "scene/CylinderActor.h"
#include "scene/TextLabelFollower.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.1415926;
constexpr double kAxisLength = 5.0;
// The axis rod, the measuring rod and the labels all start from this same distance past the axis
// end, so changing it moves them together.
constexpr double kRodOverhang = 18.0;
constexpr double kRodRadius = 0.08;

// A zero vector comes back unchanged rather than being divided by zero, so callers can get a
// result that is not of unit length.
Vector3d Normalised(const Vector3d& v) {
    const double n = v.Length();
    return n > 0.0 ? v.Scale(1.0 / n) : v;
}

Vector3f ToFloat(const Vector3d& v) { return Vector3f(v); }

vtkSmartPointer<CylinderActor> NewRod(const Vector3d& a, const Vector3d& b, double r, double g, double bl) {
    // Take adopts the reference that New returns without adding another, so the rod is freed once
    // Parts and the local pointers let go.
    auto rod = vtkSmartPointer<CylinderActor>::Take(
        CylinderActor::New(ToFloat(a), ToFloat(b), static_cast<float>(kRodRadius)));
    rod->GetProperty()->SetColor(r, g, bl);
    return rod;
}

// Passing &p.x as an array relies on x, y and z lying next to each other in Vector3d.
Vector3d Through(vtkTransform* t, const Vector3d& p) {
    double out[3];
    t->TransformPoint(&p.x, out);
    return Vector3d(out[0], out[1], out[2]);
}

}  // namespace

ToothAnnotation::ToothAnnotation() = default;
ToothAnnotation::~ToothAnnotation() = default;

// Without a tooth the number is 0, which JawOfTooth counts as the upper jaw (below 17).
int ToothAnnotation::ToothNumber() const { return Tooth != nullptr ? Tooth->GetToothNumber() : 0; }

Vector3d ToothAnnotation::PlaneNormal() const {
    if (Plane == nullptr) return Vector3d(0, 0, 1);
    return Normalised(JawOfTooth() == 0 ? Plane->GetUpperNormal() : Plane->GetLowerNormal());
}

// The result is not normalised and can be zero when there is no tooth; the frame builders project
// it into the plane and normalise it themselves.
Vector3d ToothAnnotation::ArchDirection() const {
    DentalArchAssembly* arch = Tooth != nullptr ? Tooth->GetDentalArch() : nullptr;
    IArchCase* panel = arch != nullptr ? arch->GetCase() : nullptr;
    ArchFormChartLibrary* charts = panel != nullptr ? panel->GetArchFormChartLibrary() : nullptr;
    Vector3d a(0, 0, 0);
    if (charts != nullptr) a = charts->GetArchTangentAtTooth(ToothNumber());
    if (a.Length() > 0.0 || Tooth == nullptr) return a;
    // A tooth the chart does not hold: its own mesio-distal axis in the scene.
    const Vector3d x = Tooth->GetFrame(1)->XVector;
    vtkTransform* world = Tooth->GetWorldTransformRef(false);
    double out[3];
    world->TransformVector(&x.x, out);
    return Vector3d(out[0], out[1], out[2]);
}


void ToothAnnotation::AddToRenderer(vtkRenderer* renderer, int layer) {
    Renderer = renderer;
    Layer = layer;
    if (renderer != nullptr) renderer->AddViewProp(Parts);
    Parts->VisibilityOff();
}

// Clearing Renderer makes a second call harmless. Parts keeps its actors and can be added to a
// renderer again.
void ToothAnnotation::RemoveFromRenderer() {
    if (Renderer != nullptr) Renderer->RemoveViewProp(Parts);
    Renderer = nullptr;
}

void ToothAnnotation::SetVisible(bool visible) {
    // The pending rod has to be built before Parts is shown, or the scale would be missing or
    // stand where it was last built.
    if (visible) BuildPendingScale();
    Parts->SetVisibility(visible);
    if (AxisActor != nullptr) AxisActor->SetVisibility(visible);
    Visible = visible;
}

// A crown axis from the case starts at its reference point and runs 5 units along the normalised
// axis vector. Otherwise the axis runs from the pose frame's origin to z = 5, then through the
// jaw's composite transform if there is one.
void ToothAnnotation::InitAxis() {
    if (Tooth == nullptr) return;
    const int n = ToothNumber();
    DentalArchAssembly* arch = Tooth->GetDentalArch();
    IArchCase* panel = arch != nullptr ? arch->GetCase() : nullptr;
    ClinicalCrownMajorAxis* axes = panel != nullptr ? panel->GetClinicalCrownAxes() : nullptr;
    const float* reference = axes != nullptr ? axes->GetReferencePoint(n) : nullptr;
    Vector3d s, e;
    if (reference != nullptr) {
        s.Set(reference[0], reference[1], reference[2]);
        Vector3f d(axes->GetAxisVector(n, false));
        d.Normalize();
        e = s + Vector3d(d) * kAxisLength;
    } else {
        ToothLocalFrame* pose = Tooth->GetFrame(1);
        s = pose->LocalToWorldPoint(Vector3d(0, 0, 0));
        e = pose->LocalToWorldPoint(Vector3d(0, 0, kAxisLength));
        if (JawAssembly* jaw = Tooth->GetJawAssembly(); jaw != nullptr && jaw->CompositeTransform != nullptr) {
            s = jaw->TransformPoint(s);
            e = jaw->TransformPoint(e);
        }
    }
    AxisStart = s;
    AxisEnd = e;
    // Upper teeth store their ends taken back through the inverse transform, while lower teeth
    // store s and e as they are. UpdateAxis and PlaceAxisRod apply the tooth's world transform to
    // these stored ends.
    if (n < 17) {
        vtkNew<vtkTransform> inverse;
        Tooth->GetWorldTransform(inverse, true);
        AxisStartLocal = Through(inverse, s);
        AxisEndLocal = Through(inverse, e);
    } else {
        AxisStartLocal = s;
        AxisEndLocal = e;
    }
}

void ToothAnnotation::UpdateAxis() {
    if (Tooth == nullptr) return;
    vtkTransform* world = Tooth->GetWorldTransformRef(false);
    AxisStart = Through(world, AxisStartLocal);
    AxisEnd = Through(world, AxisEndLocal);
}

void ToothAnnotation::TakeReference() {
    // Without a plane no reference is kept, and the measuring getters fall back to the current
    // normal and arch direction.
    HasReference = Plane != nullptr;
    if (!HasReference) return;
    ReferenceNormal = PlaneNormal();
    ReferenceArch = ArchDirection();
}

Vector3d ToothAnnotation::MeasuringNormal() const { return HasReference ? ReferenceNormal : PlaneNormal(); }

Vector3d ToothAnnotation::MeasuringArchDirection() const { return HasReference ? ReferenceArch : ArchDirection(); }

namespace {

// v without its part along the unit normal n.
Vector3d InPlane(const Vector3d& v, const Vector3d& n) { return v - n * v.Dot(n); }

}  // namespace

void ToothAnnotation::BuildTipFrame() {
    if (Plane == nullptr) return;
    const Vector3d normal = MeasuringNormal();
    // Removing the part along the normal makes TipX perpendicular to TipY, so the cross product
    // completes a right-angled frame.
    TipX = Normalised(InPlane(MeasuringArchDirection(), normal));
    TipY = normal;
    TipZ = Normalised(Vector3d::Cross(TipX, TipY));
    TipFrame->SetFrame(AxisStart, TipX, TipY, TipZ);
}

void ToothAnnotation::BuildTorqueFrame() {
    if (Plane == nullptr) return;
    const int n = ToothNumber();
    const Vector3d normal = MeasuringNormal();
    const Vector3d a = MeasuringArchDirection();
    // The cross product's order flips between the two halves of each jaw. With normal (0,0,1) and
    // arch direction (1,0,0), teeth 1-8 and 17-24 get (0,1,0), the others (0,-1,0).
    const bool first = n < 9 || (n >= 17 && n <= 24);
    const Vector3d b = first ? Vector3d::Cross(normal, a) : Vector3d::Cross(a, normal);
    TorqueX = Normalised(InPlane(b, normal));
    TorqueY = normal;
    TorqueZ = Normalised(Vector3d::Cross(TorqueX, TorqueY));
    TorqueFrame->SetFrame(AxisStart, TorqueX, TorqueY, TorqueZ);
}

// Subtracting two converted points cancels the frame's origin, so the angles depend on its
// directions alone. That is why UpdateAnnotation can build the frames before UpdateAxis moves
// AxisStart.
Vector3d ToothAnnotation::AxisIn(ToothLocalFrame* frame) const {
    return Normalised(frame->WorldToLocalPoint(AxisEnd) - frame->WorldToLocalPoint(AxisStart));
}

void ToothAnnotation::ComputeTip() {
    const Vector3d v = AxisIn(TipFrame);
    const double a = -v.x, b = v.y;
    const double r = std::sqrt(a * a + b * b);
    // An axis with no part in the frame's x-y plane has no angle here, so the previous value
    // stays. The clamp below keeps rounding from pushing acos outside its domain.
    if (r <= 0.0) return;
    Tip = -(90.0 - std::acos(std::clamp(a / r, -1.0, 1.0)) * 180.0 / kPi);
}

void ToothAnnotation::ComputeTorque() {
    const Vector3d v = AxisIn(TorqueFrame);
    const double r = std::sqrt(v.x * v.x + v.y * v.y);
    if (r <= 0.0) return;
    // Positive towards TorqueX: x = 0.1, y = 0.995 gives 90 - 84.26, about 5.74 degrees.
    Torque = 90.0 - std::acos(std::clamp(v.x / r, -1.0, 1.0)) * 180.0 / kPi;
}

// RemovePart may drop the last reference to the old actor, so slot is overwritten at once. The
// smart pointer argument keeps the new actor alive until Parts holds it.
void ToothAnnotation::Replace(vtkActor*& slot, vtkSmartPointer<vtkActor> actor) {
    if (slot != nullptr) Parts->RemovePart(slot);
    slot = actor;
    if (actor != nullptr) Parts->AddPart(actor);
}

void ToothAnnotation::BuildAxisRod() {
    const Vector3d d = Normalised(AxisEndLocal - AxisStartLocal);
    // The rod is made in tooth coordinates because PlaceAxisRod gives it the tooth's world
    // transform; scene coordinates here would be transformed twice.
    Replace(AxisActor, NewRod(AxisEndLocal + d * kRodOverhang, AxisStartLocal, 1.0, 1.0, 1.0));
    AxisActor->SetVisibility(Visible);
}

void ToothAnnotation::PlaceAxisRod() {
    if (AxisActor == nullptr || Tooth == nullptr) return;
    vtkNew<vtkTransform> world;
    Tooth->GetWorldTransform(world, false);
    AxisActor->SetUserTransform(world);
}

void ToothAnnotation::BuildMeasuringRod() {
    if (Plane == nullptr) return;
    const int j = JawOfTooth();
    // This uses the plane's present normal, not the kept reference, since the rod has to reach the
    // plane where it now lies.
    const Vector3d u = Normalised(PlaneNormal().Negate());
    const Vector3d top = AxisEnd + Normalised(AxisEnd - AxisStart) * kRodOverhang;
    const Vector3d marker = Plane->ProjectPointOntoPlane(top, j) - u * 0.5;
    if (Visible) {
        BuildScale(top, u, (marker - top).Length(), marker);
        return;
    }
    // A later call while hidden overwrites these values, so just the latest position is ever
    // built.
    PendingTop = top;
    PendingDown = u;
    PendingLength = (marker - top).Length();
    PendingMarker = marker;
    ScalePending = true;
}

vtkActor* ToothAnnotation::GetScalePart(int i) {
    BuildPendingScale();
    return i >= 0 && i < kScaleParts ? ScaleParts[i] : nullptr;
}

void ToothAnnotation::BuildPendingScale() {
    if (ScalePending) BuildScale(PendingTop, PendingDown, PendingLength, PendingMarker);
}

// Pieces alternate 2 and 1 units, the last one cut to fit. A length of 9.5 gives 2, 1, 2, 1, 2, 1
// and then 0.5, so seven slots are used. The 18 slots cover at most 27 units.
void ToothAnnotation::BuildScale(const Vector3d& top, const Vector3d& down, double length, const Vector3d& marker) {
    ScalePending = false;
    double walked = 0.0;
    Vector3d c = top;
    int used = 0;
    for (int i = 0; i < kScaleParts && walked <= length; ++i, ++used) {
        const bool red = i % 2 == 0;
        const double piece = red ? 2.0 : 1.0;
        const double s = std::min(piece, length - walked);
        const Vector3d end = c + down * s;
        // A piece keeps its colour: the colours go by position along the rod.
        if (ScaleParts[i] != nullptr) {
            ScaleParts[i]->SetEnds(ToFloat(c), ToFloat(end));
        } else {
            vtkSmartPointer<CylinderActor> rod = red ? NewRod(c, end, 0.99, 0.365, 0.376) : NewRod(c, end, 1.0, 1.0, 1.0);
            ScaleParts[i] = rod;
            Parts->AddPart(rod);
        }
        walked += piece;
        c = end;
    }
    // A shorter rod leaves slots over. Their actors must leave Parts before the pointers are
    // cleared, or they would stay drawn with nothing left to reach them.
    for (int i = used; i < kScaleParts; ++i) {
        if (ScaleParts[i] != nullptr) Parts->RemovePart(ScaleParts[i]);
        ScaleParts[i] = nullptr;
    }

    // Moving the sphere source is enough for an existing ball, because its mapper stays connected
    // to the source's output.
    MarkerBall->SetCenter(marker.x, marker.y, marker.z);
    if (PlaneMarker != nullptr) return;
    MarkerBall->SetRadius(0.4);
    MarkerBall->SetThetaResolution(16);
    MarkerBall->SetPhiResolution(12);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(MarkerBall->GetOutputPort());
    auto sphere = vtkSmartPointer<vtkActor>::New();
    sphere->SetMapper(mapper);
    sphere->GetProperty()->SetColor(0.0, 0.5, 0.0);
    Replace(PlaneMarker, sphere);
}

// Shows Tip and Torque as last computed, so both must be up to date before the call. Each call
// replaces the old labels, and the tip label stands 2 units beyond the torque label along d.
void ToothAnnotation::BuildLabels() {
    if (Tooth == nullptr) return;
    const int n = ToothNumber();
    Vector3d d = Normalised(Tooth->GetFrame(0)->ZVector);
    if (n < 17) d = d.Negate();
    const Vector3d top = AxisEnd + Normalised(AxisEnd - AxisStart) * kRodOverhang;
    const char* names[2] = {"tip: ", "torque: "};
    const double values[2] = {Tip, Torque};
    const double lift[2] = {4.0, 2.0};
    for (int i = 0; i < 2; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%0.2f", names[i], values[i]);
        auto label = vtkSmartPointer<TextLabelFollower>::New();
        label->SetText(text);
        label->SetAnchorPoint(top + d * lift[i]);
        label->SetScale(1.2);
        label->GetProperty()->SetColor(0.0, 0.0, 0.0);
        if (LabelCamera != nullptr) label->SetCamera(LabelCamera);
        Replace(Labels[i], label);
    }
}
