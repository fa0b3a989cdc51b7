// The tooth's side of its annotation: the tooth hands it the plane and the
// renderer and runs its steps in order.
#include "model/ToothActor.h"

#include "model/ToothAnnotation.h"

void ToothActor::SetOcclusalPlane(OcclusalPlane* plane) {
    Plane = plane;
    Annotation->SetOcclusalPlane(plane);
}

void ToothActor::AddAnnotationToRenderer(vtkRenderer* renderer, int layer) {
    Annotation->AddToRenderer(renderer, layer);
}

void ToothActor::InitAnnotation() {
    Annotation->SetTooth(this);
    Annotation->InitAxis();
    Annotation->TakeReference();
    Annotation->BuildTipFrame();
    Annotation->BuildTorqueFrame();
    Annotation->BuildAxisRod();
    UpdateAnnotation();
}

void ToothActor::UpdateAnnotation() {
    // Tip and torque are measured against the occlusal plane: nothing to do before it exists.
    if (Plane == nullptr) return;
    Annotation->BuildTipFrame();
    Annotation->BuildTorqueFrame();
    Annotation->UpdateAxis();
    Annotation->ComputeTip();
    Annotation->ComputeTorque();
    Annotation->PlaceAxisRod();
    Annotation->BuildMeasuringRod();
    ComputeOcclusalHeight();
}

void ToothActor::SetAnnotationVisible(bool shown) {
    Annotation->SetVisible(shown);
    AnnotationShown = shown;
}
