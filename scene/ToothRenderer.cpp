#include "scene/ToothRenderer.h"

#include "core/ResFilesCollection.h"
#include "core/VectorTypes.h"
#include "core/ViewConversion.h"
#include "core/vtkPolyDataMethod.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkProp.h>
#include <vtkProp3DCollection.h>
#include <vtkPropCollection.h>
#include <vtkPropPicker.h>
#include <vtkRenderWindow.h>
#include <vtkTrivialProducer.h>

vtkStandardNewMacro(ToothRenderer);

namespace {

// A mapper fed a data object rather than a filter has no pipeline to bring
// up to date: marked static, it skips the pipeline's update in its bounds
// (asked of every prop at every draw, by the culling) and in its draw, and
// still redraws when its data change. A mapper changed since the last draw
// (a new input is a change) is looked at again, so one given a filter later
// is updated as before.
void MarkStaticMappers(vtkProp* prop, vtkMTimeType since) {
    if (!prop->GetVisibility()) return;
    if (auto* assembly = vtkAssembly::SafeDownCast(prop)) {
        vtkProp3DCollection* parts = assembly->GetParts();
        vtkCollectionSimpleIterator it;
        parts->InitTraversal(it);
        while (vtkProp3D* part = parts->GetNextProp3D(it)) MarkStaticMappers(part, since);
        return;
    }
    auto* actor = vtkActor::SafeDownCast(prop);
    vtkMapper* mapper = actor ? actor->GetMapper() : nullptr;
    if (!mapper || mapper->GetMTime() <= since) return;
    const bool fed = mapper->GetNumberOfInputConnections(0) > 0 &&
                     vtkTrivialProducer::SafeDownCast(mapper->GetInputAlgorithm()) != nullptr;
    if (mapper->GetStatic() != static_cast<vtkTypeBool>(fed)) mapper->SetStatic(fed);
}

}  // namespace

ToothRenderer::ToothRenderer() = default;

ToothRenderer::~ToothRenderer() = default;

void ToothRenderer::Render() {
    vtkCollectionSimpleIterator it;
    vtkPropCollection* props = GetViewProps();
    props->InitTraversal(it);
    while (vtkProp* prop = props->GetNextProp(it)) MarkStaticMappers(prop, StaticMarkTime.GetMTime());
    StaticMarkTime.Modified();
    Superclass::Render();
}

void ToothRenderer::DeviceRenderTranslucentPolygonalGeometry(vtkFrameBufferObjectBase* fbo) {
    if (UseDepthPeeling) {
        Superclass::DeviceRenderTranslucentPolygonalGeometry(fbo);
        return;
    }
    LastRenderingUsedDepthPeeling = 0;
    UpdateTranslucentPolygonalGeometry();
}

void ToothRenderer::SetCamera(vtkCamera* camera) {
    Camera = camera;
    SetActiveCamera(camera);
}

// The package hands out smart pointers; each caller keeps its own reference.
vtkSmartPointer<vtkImageData> ToothRenderer::GetImageResource(const std::string& name) {
    if (!ResourcePackage) return nullptr;
    return ResourcePackage->GetImageByName(name);
}

vtkSmartPointer<vtkPolyData> ToothRenderer::GetPolyDataResource(const std::string& name) {
    if (!ResourcePackage) return nullptr;
    return ResourcePackage->GetMeshByName(name);
}

void ToothRenderer::GetWindowSize(int out[2]) {
    out[0] = out[1] = 0;
    if (vtkRenderWindow* window = GetRenderWindow()) {
        const int* size = window->GetSize();
        out[0] = size[0];
        out[1] = size[1];
    }
}

vtkProp* ToothRenderer::PickProp(int x, int y, vtkProp* prop) {
    if (!prop) return nullptr;
    vtkNew<vtkPropCollection> parts;
    prop->GetActors(parts);
    if (parts->GetNumberOfItems() == 0) return nullptr;
    if (!Picker->PickProp(static_cast<double>(x), static_cast<double>(y), this, parts)) return nullptr;
    return Picker->GetViewProp();
}

void ToothRenderer::DisplayToWorld(double x, double y, double z, double out[4]) {
    ViewDisplayToWorld(this, x, y, z, out);
}

void ToothRenderer::WorldToDisplay(double x, double y, double z, double out[3]) {
    ViewWorldToDisplay(this, x, y, z, out);
}

void ToothRenderer::DisplayToWorldAtFocus(int x, int y, double out[4]) { ViewDisplayToWorldAtFocus(this, x, y, out); }

int ToothRenderer::ProjectScreenPointOnSurface(int x, int y, double point[3], ObbTreeHolder* surface,
                                               bool keepLocal) {
    return ProjectionObject->ProjectScreenPointOnSurface(x, y, point, surface, this, keepLocal);
}

int ToothRenderer::ProjectPointAlongView(const double point[3], double out[3], ObbTreeHolder* surface,
                                         bool keepLocal) {
    return ProjectionObject->ProjectPointAlongDirection(point, out, surface, this, nullptr, keepLocal);
}

int ToothRenderer::ProjectPointAlongDirection(const double point[3], double out[3], ObbTreeHolder* surface,
                                              const double direction[3], bool keepLocal) {
    const Vector3d d(direction[0], direction[1], direction[2]);
    return ProjectionObject->ProjectPointAlongDirection(point, out, surface, this, &d, keepLocal);
}
