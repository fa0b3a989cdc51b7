// The mapper of one jaw's gum mesh. While the mesh is being built on a worker
// (GumMeshWorker), the mapper waits for it before anything reads the mesh
// through it: its bounds (the actor's, a pick's), whether it is opaque, its
// draw. The renderer's culling takes every prop's bounds before any is drawn;
// GumCuller leaves a gum whose mesh is still being built to its draw, so the
// teeth are drawn meanwhile.
#pragma once

#include "core/VtkTypeUnderBaseName.h"

#include <vtkFrustumCoverageCuller.h>
#include <vtkOpenGLPolyDataMapper.h>

class vtkRenderer;

namespace gum {

class GumMeshWorker;

class GumMapper : public vtkOpenGLPolyDataMapper {
public:
    static GumMapper* New();
    vtkTypeMacroUnderBaseName(GumMapper, vtkOpenGLPolyDataMapper);

    // The worker that builds this jaw's mesh; null when none (the surface is gone).
    void SetMeshWorker(GumMeshWorker* worker, int jaw);
    // Whether the mesh is still being built.
    bool IsMeshPending() const;
    // Whether the prop is an actor drawing a gum mesh still being built.
    static bool DrawsPendingMesh(vtkProp* prop);

    double* GetBounds() override;
    using vtkOpenGLPolyDataMapper::GetBounds;
    void Render(vtkRenderer* renderer, vtkActor* actor) override;
    bool HasOpaqueGeometry() override;
    bool HasTranslucentPolygonalGeometry() override;

protected:
    GumMapper() = default;
    ~GumMapper() override = default;

private:
    GumMapper(const GumMapper&) = delete;
    void operator=(const GumMapper&) = delete;
    void FinishMesh();

    GumMeshWorker* worker_ = nullptr;  // not owned
    int jaw_ = 0;
};

// The frustum culler, except that an actor whose gum mesh is still being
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
