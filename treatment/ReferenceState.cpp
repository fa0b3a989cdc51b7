#include "treatment/ReferenceState.h"

#include "app/CDisplayPanel.h"
#include "core/CommonMethod.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothRoot.h"

#include <vtkActor.h>
#include <vtkAppendPolyData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

namespace {

int FirstSlot(int jaw) { return jaw == 0 ? 1 : 17; }
int LastSlot(int jaw) { return jaw == 0 ? 16 : 34; }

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

void ReferenceState::Capture(int jaw) {
    DentalArchAssembly* arch = panel ? panel->GetDentalArch() : nullptr;
    if (!arch || (jaw != 0 && jaw != 1)) return;
    ToothRootAssembly* roots = arch->GetRootAssembly();
    for (int slot = FirstSlot(jaw); slot <= LastSlot(jaw); ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth || tooth->IsExtracted()) continue;
        vtkNew<vtkAppendPolyData> append;
        append->AddInputData(tooth->CopyMesh());
        ToothRoot* root = roots && roots->HasRoot(slot) ? roots->GetRoot(slot) : nullptr;
        if (root && root->GetMesh()) append->AddInputData(root->GetMesh());
        append->Update();
        vtkNew<vtkTransform> world;
        tooth->GetWorldTransform(world, false);
        vtkSmartPointer<vtkPolyData> placed = CommonTransformDataSet(world, append->GetOutput(), 3, false);
        // A hair outside the tooth, so the ghost does not fight with its surface.
        vtkSmartPointer<vtkPolyData> mesh = placed ? CommonOffsetAlongNormals(placed, 1.0001f) : nullptr;
        if (!mesh) continue;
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
}
