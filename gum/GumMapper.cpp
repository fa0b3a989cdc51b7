/*
 * Puts off the wait for a gum mesh until something needs it. Calls that read the mesh through the
 * mapper first finish its build, then go on to the base class. The culler takes pending gums out
 * of the list, since testing one would ask its bounds and so wait, then merges them back among the
 * props that passed.
 */
#include "gum/GumMapper.h"

#include "gum/GumMeshWorker.h"

#include <vtkActor.h>
#include <vtkCullerCollection.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <vector>

namespace gum {

vtkStandardNewMacro(GumMapper);

void GumMapper::SetMeshWorker(GumMeshWorker* worker, int jaw) {
    worker_ = worker;
    jaw_ = jaw;
}

bool GumMapper::IsMeshPending() const { return worker_ && worker_->IsPending(jaw_); }

bool GumMapper::DrawsPendingMesh(vtkProp* prop) {
    vtkActor* actor = vtkActor::SafeDownCast(prop);
    const GumMapper* mapper = actor ? GumMapper::SafeDownCast(actor->GetMapper()) : nullptr;
    return mapper && mapper->IsMeshPending();
}

// The form that never throws, because VTK calls in here amid a render; without a pending build for
// this jaw it returns at once.
void GumMapper::FinishMesh() {
    if (worker_) worker_->FinishForDraw(jaw_);
}

double* GumMapper::GetBounds() {
    FinishMesh();
    return vtkOpenGLPolyDataMapper::GetBounds();
}

void GumMapper::Render(vtkRenderer* renderer, vtkActor* actor) {
    FinishMesh();
    vtkOpenGLPolyDataMapper::Render(renderer, actor);
}

bool GumMapper::HasOpaqueGeometry() {
    FinishMesh();
    return vtkOpenGLPolyDataMapper::HasOpaqueGeometry();
}

bool GumMapper::HasTranslucentPolygonalGeometry() {
    FinishMesh();
    return vtkOpenGLPolyDataMapper::HasTranslucentPolygonalGeometry();
}

vtkStandardNewMacro(GumCuller);

double GumCuller::Cull(vtkRenderer* renderer, vtkProp** props, int& count, int& initialized) {
    auto pending = [](vtkProp* prop) { return GumMapper::DrawsPendingMesh(prop); };
    // A sorted list would come back in another order; the held props could
    // not keep their places in it.
    if (!GumMeshWorker::AnyPending() || GetSortingStyle() != VTK_CULLER_SORT_NONE ||
        std::none_of(props, props + count, pending))
        return vtkFrustumCoverageCuller::Cull(renderer, props, count, initialized);
    // The list is rewritten in place, so its first order is copied. With A, G, B and G pending,
    // the base culler gets A, B; if it drops A, the loop below writes G, B and count becomes 2.
    const std::vector<vtkProp*> all(props, props + count);
    int tested = 0;
    for (vtkProp* prop : all)
        if (!pending(prop)) props[tested++] = prop;
    // Read before the base call, which sets the flag itself.
    const bool wasInitialized = initialized != 0;
    double total = vtkFrustumCoverageCuller::Cull(renderer, props, tested, initialized);
    // The props kept, in their order, with the held ones back in their places.
    std::vector<vtkProp*> kept(props, props + tested);
    // Sorted by address only for the binary search; the order handed back comes from `all`.
    std::sort(kept.begin(), kept.end());
    count = 0;
    for (vtkProp* prop : all) {
        if (pending(prop)) {
            // As the culler leaves a prop it covers whole.
            if (!wasInitialized) prop->SetRenderTimeMultiplier(1.0);
            total += prop->GetRenderTimeMultiplier();
        } else if (!std::binary_search(kept.begin(), kept.end(), prop)) {
            continue;
        }
        props[count++] = prop;
    }
    return total;
}

void GumCuller::InstallIn(vtkRenderer* renderer) {
    vtkCullerCollection* cullers = renderer ? renderer->GetCullers() : nullptr;
    if (!cullers) return;
    vtkCollectionSimpleIterator it;
    cullers->InitTraversal(it);
    vtkFrustumCoverageCuller* frustum = nullptr;
    for (vtkCuller* culler = cullers->GetNextCuller(it); culler && !frustum; culler = cullers->GetNextCuller(it))
        frustum = vtkFrustumCoverageCuller::SafeDownCast(culler);
    if (!frustum || GumCuller::SafeDownCast(frustum)) return;
    vtkNew<GumCuller> gum;
    gum->SetMinimumCoverage(frustum->GetMinimumCoverage());
    gum->SetMaximumCoverage(frustum->GetMaximumCoverage());
    gum->SetSortingStyle(frustum->GetSortingStyle());
    // IsItemPresent counts from 1, ReplaceItem from 0. The settings are copied beforehand because
    // replacing drops the collection's hold on the old culler, which may delete it.
    const int at = cullers->IsItemPresent(frustum) - 1;
    cullers->ReplaceItem(at, gum);
}

}  // namespace gum
