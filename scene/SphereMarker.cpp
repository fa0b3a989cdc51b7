/*
 * Builds a sphere mesh and keeps its actor in a remembered renderer, so that Create and
 * AddToRenderer may come in either order; calls that set its look or place do nothing until Create
 * has made an actor.
 */
#include "scene/SphereMarker.h"

#include <vtkActor.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>

SphereMarker::~SphereMarker() { Release(); }

void SphereMarker::Release() {
    if (actor_ == nullptr) return;
    // The renderer must still be alive here. It stays remembered, so a later Create can use it
    // again.
    if (renderer_ != nullptr) renderer_->RemoveActor(actor_);
    actor_ = nullptr;
}

vtkActor* SphereMarker::GetActor() const { return actor_; }

void SphereMarker::Create(float radius) {
    Release();  // a second ball replaces the first
    vtkNew<vtkSphereSource> source;
    source->SetRadius(radius);
    source->SetThetaResolution(10);
    source->SetPhiResolution(10);
    source->Update();
    vtkPolyData* output = source->GetOutput();
    output->Modified();
    source->Update();
    // A copy cut off from the source, which goes at the end of this function while the mapper
    // keeps the facets.
    vtkNew<vtkPolyData> copy;
    copy->DeepCopy(source->GetOutput());

    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(copy);
    mapper->SetColorModeToMapScalars();
    mapper->SetScalarRange(-1.0, 1.0);
    actor_ = vtkSmartPointer<vtkActor>::New();
    actor_->SetMapper(mapper);
    actor_->GetProperty()->SetColor(0.59, 0.59, 0.59);
    // A replacement goes straight into the remembered renderer, but starts visible, grey and at
    // the origin, whatever the ball before it was set to.
    if (renderer_ != nullptr) renderer_->AddActor(actor_);
}

void SphereMarker::AddToRenderer(vtkRenderer* renderer) {
    if (renderer == nullptr) return;
    if (actor_ != nullptr) renderer->AddActor(actor_);
    renderer_ = renderer;
}

void SphereMarker::SetVisible(bool visible) {
    if (actor_ == nullptr) return;
    if (visible)
        actor_->VisibilityOn();
    else
        actor_->VisibilityOff();
}

int SphereMarker::IsVisible() const { return actor_ != nullptr ? actor_->GetVisibility() : 0; }

void SphereMarker::SetPosition(Vector3f position) {
    if (actor_ != nullptr) actor_->SetPosition(position.x, position.y, position.z);
}

void SphereMarker::SetColor(float r, float g, float b) {
    if (actor_ != nullptr) actor_->GetProperty()->SetColor(r, g, b);
}
