/*
 * Measures the straight distance between two picked points and draws it in the scene. AddPoint
 * keeps each pick in its mesh's coordinates together with the holder that places the mesh,
 * UpdateWorldPoints carries both picks into the world, and ShowDistance draws from those world
 * points. After a mesh has moved, call UpdateWorldPoints and then ShowDistance, which alone would
 * redraw the old places. Picks are taken only while the tool is active and has a renderer.
 * Renderer, camera and holders are borrowed, so they must stay alive as long as the tool uses
 * them.
 */
#include "model/DistanceMeasureTool.h"

#include "core/ObbTreeHolder.h"
#include "scene/CylinderActor.h"
#include "scene/DrawInFront.h"
#include "scene/OverlayGeometry.h"
#include "scene/TextLabelFollower.h"

#include <vtkCamera.h>
#include <vtkOpenGLActor.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

#include <cmath>

namespace {

// Looking at x alone is enough, because Unset writes all three values. The exact comparison holds
// since the very same constant was stored.
bool IsSet(const float p[3]) { return p[0] != DistanceMeasureTool::kUnset; }

void Unset(float p[3]) { p[0] = p[1] = p[2] = DistanceMeasureTool::kUnset; }

}  // namespace

DistanceMeasureTool::DistanceMeasureTool() {
    Unset(WorldPointA);
    Unset(WorldPointB);
    Unset(PointA);
    Unset(PointB);
    // Both markers share one sphere around the origin, so an actor's position is directly the
    // place of its point.
    vtkNew<vtkSphereSource> sphere;
    sphere->SetRadius(0.4);
    sphere->SetCenter(0.0, 0.0, 0.0);
    sphere->Update();
    MarkerMesh->DeepCopy(sphere->GetOutput());
    MarkerMapper->SetInputData(MarkerMesh);
    MarkerA = vtkSmartPointer<vtkOpenGLActor>::New();
    MarkerB = vtkSmartPointer<vtkOpenGLActor>::New();
    for (vtkActor* marker : {MarkerA.Get(), MarkerB.Get()}) {
        marker->SetMapper(MarkerMapper);
        marker->GetProperty()->SetColor(0.0, 0.0, 1.0);
        marker->VisibilityOff();
    }
}

DistanceMeasureTool::~DistanceMeasureTool() {
    // Takes the line and label out through Renderer, so a renderer still attached at this moment
    // must be alive.
    RemoveLineAndLabel();
    if (Renderer) {
        Renderer->RemoveActor(MarkerA);
        Renderer->RemoveActor(MarkerB);
    }
}

void DistanceMeasureTool::SetActive(bool on) {
    Active = on;
    if (!on) Reset();
}

void DistanceMeasureTool::AttachRenderer(vtkRenderer* renderer) {
    Renderer = renderer;
    if (!renderer) return;
    renderer->AddActor(MarkerA);
    renderer->AddActor(MarkerB);
}

void DistanceMeasureTool::DetachRenderer() {
    Active = false;
    if (Renderer) {
        Renderer->RemoveActor(MarkerA);
        Renderer->RemoveActor(MarkerB);
    }
    Renderer = nullptr;
}

bool DistanceMeasureTool::AddPoint(const float point[3], ObbTreeHolder* holder) {
    if (!Active || !Renderer || !point) return false;
    // With a distance on show, this pick is the third: Reset unsets PointA, and the pick then
    // becomes the first point of a new measurement.
    if (DistanceShown) Reset();
    if (IsSet(PointA)) {
        std::copy(point, point + 3, PointB);
        HolderB = holder;
        UpdateWorldPoints();
        // Must be set before ShowDistance, which asks GetDistance and gives up on the -1 returned
        // while the flag is false.
        DistanceShown = true;
        ShowDistance();
    } else {
        std::copy(point, point + 3, PointA);
        HolderA = holder;
        UpdateWorldPoints();
        MarkerA->SetPosition(WorldPointA[0], WorldPointA[1], WorldPointA[2]);
        MarkerA->VisibilityOn();
    }
    return true;
}

void DistanceMeasureTool::UpdateWorldPoints() {
    auto place = [](const float local[3], ObbTreeHolder* holder, float world[3]) {
        // An unset point is left alone. This also keeps a holder from an earlier measurement
        // unused, as Reset does not clear the holder pointers.
        if (!IsSet(local)) return;
        vtkNew<vtkTransform> t;
        // Without a holder the new transform stays the identity, and the pick counts as world
        // coordinates.
        if (holder) holder->CopyWorldTransform(t);
        t->TransformPoint(local, world);
    };
    place(PointA, HolderA, WorldPointA);
    place(PointB, HolderB, WorldPointB);
}

double DistanceMeasureTool::GetDistance() const {
    if (!DistanceShown || !Active) return -1.0;
    const double dx = double(WorldPointA[0]) - WorldPointB[0];
    const double dy = double(WorldPointA[1]) - WorldPointB[1];
    const double dz = double(WorldPointA[2]) - WorldPointB[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::string DistanceMeasureTool::FormatDistance(double distance) {
    std::string number = overlay::Fixed(distance, 2);
    // Pads to ten characters: "12.35" gets five spaces in front, twelve characters with the unit.
    // A longer number is not cut.
    if (number.size() < 10) number.insert(0, 10 - number.size(), ' ');
    return number + "mm";
}

void DistanceMeasureTool::RemoveLineAndLabel() {
    if (Renderer) {
        if (Line) Renderer->RemoveActor(Line);
        if (Label) Renderer->RemoveActor(Label);
    }
    Line = nullptr;
    Label = nullptr;
}

void DistanceMeasureTool::ShowDistance() {
    const double distance = GetDistance();
    if (distance == -1.0 || !Renderer) return;
    // Drops the previous pair first, so repeated calls do not pile up lines and labels in the
    // renderer.
    RemoveLineAndLabel();
    MarkerA->SetPosition(WorldPointA[0], WorldPointA[1], WorldPointA[2]);
    MarkerB->SetPosition(WorldPointB[0], WorldPointB[1], WorldPointB[2]);
    MarkerA->VisibilityOn();
    MarkerB->VisibilityOn();

    // TakeReference adopts the reference that New returns without adding another, so the actor can
    // be freed once Line is cleared.
    Line.TakeReference(CylinderActor::New(Vector3f(WorldPointA), Vector3f(WorldPointB), 0.2f));
    Line->GetProperty()->SetColor(1.0, 0.5, 0.0);
    // A distance across the arch runs behind the front teeth: drawn over them.
    DrawInFront(Line);
    Renderer->AddActor(Line);

    Vector3d anchor((double(WorldPointA[0]) + WorldPointB[0]) / 2, (double(WorldPointA[1]) + WorldPointB[1]) / 2,
                    (double(WorldPointA[2]) + WorldPointB[2]) / 2);
    if (Camera) {
        double forward[3];
        Camera->GetDirectionOfProjection(forward);
        // Moves the label 5 units from the middle of the line towards the viewer. Looking along
        // (0,0,-1), a middle of (10,0,0) becomes (10,0,5). The shift uses the camera's direction
        // at this call, so turning the camera later does not renew it.
        anchor = anchor - 5.0 * Vector3d(forward[0], forward[1], forward[2]);
    }
    Label = vtkSmartPointer<TextLabelFollower>::New();
    Label->SetText(FormatDistance(distance).c_str());
    Label->SetAnchorPoint(anchor);
    Label->SetScale(2.0);
    Label->SetCamera(Camera);
    Label->GetProperty()->SetColor(0.0, 0.0, 1.0);
    DrawInFront(Label);
    Renderer->AddActor(Label);
}

// Ends the measurement but leaves the tool active and the markers in the renderer, merely hidden,
// ready for the next pick.
void DistanceMeasureTool::Reset() {
    Unset(WorldPointA);
    Unset(WorldPointB);
    Unset(PointA);
    Unset(PointB);
    RemoveLineAndLabel();
    MarkerA->VisibilityOff();
    MarkerB->VisibilityOff();
    DistanceShown = false;
}

vtkActor* DistanceMeasureTool::GetMarker(int i) const { return i == 0 ? MarkerA.Get() : MarkerB.Get(); }
CylinderActor* DistanceMeasureTool::GetLine() const { return Line; }
TextLabelFollower* DistanceMeasureTool::GetLabel() const { return Label; }
