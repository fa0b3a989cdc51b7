#include "treatment/ReferenceState.h"

#include "app/CDisplayPanel.h"
#include "core/CommonMethod.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothRoot.h"

#include <vtkActor.h>
#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include <algorithm>

namespace {

int FirstSlot(int jaw) { return jaw == 0 ? 1 : 17; }
int LastSlot(int jaw) { return jaw == 0 ? 16 : 34; }

// The time a mesh's shape last changed (its colours may change freely).
vtkMTimeType ShapeTime(vtkPolyData* mesh) {
    if (!mesh) return 0;
    vtkMTimeType t = mesh->GetPoints() ? mesh->GetPoints()->GetMTime() : 0;
    if (mesh->GetPolys()) t = std::max(t, mesh->GetPolys()->GetMTime());
    return t;
}

}  // namespace

ReferenceState::ReferenceState() {
    for (auto& ghost : ghosts) ghost = vtkSmartPointer<vtkActor>::New();
}

ReferenceState::~ReferenceState() {
    if (renderer)
        for (auto& ghost : ghosts) renderer->RemoveActor(ghost);
}

void ReferenceState::SetRenderer(vtkRenderer* r) {
    if (renderer && renderer != r)
        for (auto& ghost : ghosts) renderer->RemoveActor(ghost);
    renderer = r;
    if (renderer)
        for (auto& ghost : ghosts) renderer->AddActor(ghost);
}

vtkPolyData* ReferenceState::LocalSurface(int slot, ToothActor* tooth, vtkPolyData* root) {
    LocalGhost& g = local[slot];
    vtkPolyData* crown = tooth->GetMesh();
    if (g.surface && g.crown == crown && g.root == root && g.crownTime == ShapeTime(crown) &&
        g.rootTime == ShapeTime(root))
        return g.surface;
    vtkNew<vtkAppendPolyData> append;
    append->AddInputData(tooth->CopyMesh());
    if (root) append->AddInputData(root);
    append->Update();
    vtkSmartPointer<vtkPolyData> triangles = CommonTransformDataSet(nullptr, append->GetOutput(), 3, false);
    // A hair outside the tooth, so the ghost does not fight with its surface.
    g.surface = triangles ? CommonOffsetAlongNormals(triangles, 1.0001f) : nullptr;
    g.crown = crown;
    g.root = root;
    g.crownTime = ShapeTime(crown);
    g.rootTime = ShapeTime(root);
    return g.surface;
}

void ReferenceState::Capture(int jaw) {
    DentalArchAssembly* arch = panel ? panel->GetDentalArch() : nullptr;
    if (!arch || (jaw != 0 && jaw != 1)) return;
    ToothRootAssembly* roots = arch->GetRootAssembly();
    for (int slot = FirstSlot(jaw); slot <= LastSlot(jaw); ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth || tooth->IsExtracted()) continue;
        ToothRoot* root = roots && roots->HasRoot(slot) ? roots->GetRoot(slot) : nullptr;
        vtkPolyData* surface = LocalSurface(slot, tooth, root ? root->GetMesh() : nullptr);
        if (!surface || !surface->GetPoints()) continue;
        // Moved out along the normals in the tooth's own coordinates, then
        // carried into the case by the tooth's rigid pose: the same surface
        // as moving it out after placing it.
        vtkNew<vtkTransform> world;
        tooth->GetWorldTransform(world, false);
        vtkNew<vtkPoints> points;
        CommonCopyFloatPoints(surface, world, points);
        vtkNew<vtkPolyData> mesh;
        mesh->SetPoints(points);
        mesh->SetPolys(surface->GetPolys());  // shared: neither changes its cells
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(mesh);
        ghosts[slot]->SetMapper(mapper);
        ghosts[slot]->GetProperty()->SetColor(0.6, 0.76, 0.96);
        ghosts[slot]->SetVisibility(false);
    }
    const bool hidden = jaw == 0 ? arch->IsUpperJawHidden() : arch->IsLowerJawHidden();
    if (!hidden) SetVisible(jaw, true);
}

void ReferenceState::SetVisible(int jaw, bool visible) {
    if (jaw != 0 && jaw != 1) return;
    for (int slot = FirstSlot(jaw); slot <= LastSlot(jaw); ++slot) ghosts[slot]->SetVisibility(visible);
}

void ReferenceState::Clear() {
    for (auto& ghost : ghosts) {
        ghost->SetMapper(nullptr);
        ghost->SetVisibility(false);
    }
    for (LocalGhost& g : local) g = LocalGhost();
}
