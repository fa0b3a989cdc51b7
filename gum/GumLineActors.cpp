#include "gum/GumLineInfo.h"

#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkNew.h>
#include <vtkProp3DCollection.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkTransform.h>

void GumLineInfo::BuildToothActor(int slot) {
    if (!ValidSlot(slot) || !gumLinePolyData_[slot]) return;
    DentalArchAssembly* arch = GetDentalArch();
    ToothActor* tooth = arch ? arch->GetTooth(slot) : nullptr;
    if (!tooth) return;
    vtkSmartPointer<vtkActor>& actor = gumLineActors_[slot];
    if (!actor) actor = vtkSmartPointer<vtkActor>::New();
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(gumLinePolyData_[slot]);
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(1, 0, 0);
    // The line is in the tooth's mesh coordinates: the actor stands as the tooth does.
    vtkTransform* pose = tooth->GetWorldTransformRef(false);
    double position[3], scale[3], orientation[3];
    pose->GetPosition(position);
    pose->GetScale(scale);
    pose->GetOrientation(orientation);
    actor->SetPosition(position);
    actor->SetScale(scale);
    actor->SetOrientation(orientation);
    vtkAssembly* jaw = jawAssemblies_[slot < 17 ? 0 : 1];
    if (!jaw->GetParts()->IsItemPresent(actor)) jaw->AddPart(actor);
}

vtkActor* GumLineInfo::GetToothActor(int slot) const { return ValidSlot(slot) ? gumLineActors_[slot].Get() : nullptr; }

int GumLineInfo::CountJawKeyPoints(int jaw) const {
    int count = 0;
    for (int slot = jaw == 0 ? 0 : 17; slot <= (jaw == 0 ? 16 : 32); ++slot)
        count += GetPointCount(slot) / 2;
    return count + 2;
}

const TaggedPoint3f* GumLineInfo::GetSideRecord(int slot, int side) const {
    if (!ValidSlot(slot) || (side != 0 && side != 1)) return nullptr;
    return sideRecords_.points[side][slot];
}
