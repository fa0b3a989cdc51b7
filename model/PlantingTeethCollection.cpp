#include "model/PlantingTeethCollection.h"

#include "core/ToothLocalFrame.h"
#include "model/CollidableTooth.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/ToothActor.h"

#include <vtkAppendPolyData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>

#include <string>

PlantingTeethCollection::PlantingTeethCollection() = default;

PlantingTeethCollection::~PlantingTeethCollection() {
    for (int slot = 0; slot < kSlotCount; ++slot) Release(slot);
}

ToothActor* PlantingTeethCollection::GetToothActor(int slot) const { return ValidSlot(slot) ? Teeth[slot] : nullptr; }

void PlantingTeethCollection::Release(int slot) {
    if (!Teeth[slot]) return;
    if (Panel)
        if (vtkRenderer* renderer = Panel->GetSceneRenderer()) renderer->RemoveActor(Teeth[slot]);
    Teeth[slot]->SetCollidable(nullptr);
    Adaptors[slot].reset();
    Teeth[slot] = nullptr;
}

void PlantingTeethCollection::RemoveTooth(int slot) {
    if (ValidSlot(slot)) Release(slot);
}

void PlantingTeethCollection::CopyFrom(const PlantingTeethCollection& source, DentalArchAssembly* arch) {
    if (&source == this) return;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* from = source.Teeth[slot];
        if (!from || Teeth[slot]) continue;
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(from->GetMesh());
        auto tooth = vtkSmartPointer<ToothActor>::New();
        tooth->SetName(std::to_string(slot));
        tooth->SetMapper(mapper);
        for (int f = 0; f < 3; ++f) {
            ToothLocalFrame* frame = from->GetFrame(f);
            tooth->GetFrame(f)->SetFrame(frame->HomePoint, frame->XVector, frame->YVector, frame->ZVector);
        }
        if (arch) tooth->SetJawAssembly(slot <= 16 ? arch->UpperJaw : arch->LowerJaw);
        tooth->SetPlanted(true);
        tooth->UpdateSingleToothViewInfo();
        tooth->SetMesh(from->GetMesh());  // shared, not copied
        tooth->SetDentalArch(arch);
        Teeth[slot] = tooth;
    }
}

void PlantingTeethCollection::SetJawVisible(int jaw, bool visible) {
    const int first = jaw == 0 ? 0 : 17, last = jaw == 0 ? 16 : 34;
    for (int slot = first; slot <= last; ++slot)
        if (Teeth[slot]) {
            if (visible)
                Teeth[slot]->VisibilityOn();
            else
                Teeth[slot]->VisibilityOff();
        }
}

vtkSmartPointer<vtkPolyData> PlantingTeethCollection::GetJawPolyData(int jaw) const {
    const int first = jaw == 0 ? 1 : 17, last = jaw == 0 ? 16 : 34;
    vtkNew<vtkAppendPolyData> append;
    for (int slot = first; slot <= last; ++slot)
        if (Teeth[slot] && Teeth[slot]->GetMesh()) append->AddInputData(Teeth[slot]->GetMesh());
    auto result = vtkSmartPointer<vtkPolyData>::New();
    if (append->GetNumberOfInputConnections(0) > 0) {
        append->Update();
        result->DeepCopy(append->GetOutput());
    }
    return result;
}
