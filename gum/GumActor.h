// The actor of one jaw's gum mesh. While the mesh is being built on a worker
// (GumMeshWorker), the actor waits for it before anything reads the mesh
// through it: its bounds, its draw, a pick. The renderer's culling takes the
// gum's bounds before any prop is drawn; GumCuller leaves a gum whose mesh
// is still being built to its draw, so the teeth are drawn meanwhile.
#pragma once

#include "core/VtkTypeUnderBaseName.h"

#include <vtkFrustumCoverageCuller.h>
#include <vtkOpenGLActor.h>

class vtkRenderer;

namespace gum {

class GumMeshWorker;

class GumActor : public vtkOpenGLActor {
public:
    static GumActor* New();
    vtkTypeMacroUnderBaseName(GumActor, vtkOpenGLActor);

    // The worker that builds this jaw's mesh; null when none (the surface is gone).
    void SetMeshWorker(GumMeshWorker* worker, int jaw);
    // Whether the mesh is still being built.
    bool IsMeshPending() const;

    double* GetBounds() override;
    using vtkOpenGLActor::GetBounds;
    vtkMapper* GetMapper() override;
    int RenderOpaqueGeometry(vtkViewport* viewport) override;
    int RenderTranslucentPolygonalGeometry(vtkViewport* viewport) override;
    vtkTypeBool HasTranslucentPolygonalGeometry() override;
    vtkTypeBool HasOpaqueGeometry() override;

protected:
    GumActor() = default;
    ~GumActor() override = default;

private:
    GumActor(const GumActor&) = delete;
    void operator=(const GumActor&) = delete;
    void FinishMesh();

    GumMeshWorker* worker_ = nullptr;  // not owned
    int jaw_ = 0;
};

// The frustum culler, except that a gum actor whose mesh is still being
// built is kept in its place untested: outside the view its draw leaves no
// pixel, so the picture is the one culling its finished mesh gives.
class GumCuller : public vtkFrustumCoverageCuller {
public:
    static GumCuller* New();
    vtkTypeMacroUnderBaseName(GumCuller, vtkFrustumCoverageCuller);

    double Cull(vtkRenderer* renderer, vtkProp** props, int& count, int& initialized) override;

    // Puts a GumCuller with the same settings in the place of the renderer's
    // frustum culler; nothing when there is none or it is one already.
    static void InstallIn(vtkRenderer* renderer);

protected:
    GumCuller() = default;
    ~GumCuller() override = default;

private:
    GumCuller(const GumCuller&) = delete;
    void operator=(const GumCuller&) = delete;
};

}  // namespace gum
