/*
 * Shows each tooth's gum line as a red actor in its jaw's assembly, and answers queries on a jaw's
 * key points, side records and curves. Slots 0 to 16 belong to jaw 0, 17 to 32 to jaw 1. The
 * midpoints of the side records fill a list sized by the key point count.
 */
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
    // Kept across rebuilds, so the part already in the assembly takes the new mapper and pose.
    if (!actor) actor = vtkSmartPointer<vtkActor>::New();
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(gumLinePolyData_[slot]);
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(1, 0, 0);
    // The line is in the tooth's mesh coordinates: the actor stands as the tooth does.
    vtkTransform* pose = tooth->GetWorldTransformRef(false);
    // The pose is copied by value: after the tooth moves, this must run again.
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
    // Halved per tooth, rounding down: two teeth of 5 points give 2 + 2, and 6 with the closing 2.
    for (int slot = jaw == 0 ? 0 : 17; slot <= (jaw == 0 ? 16 : 32); ++slot)
        count += GetPointCount(slot) / 2;
    return count + 2;
}

const TaggedPoint3f* GumLineInfo::GetSideRecord(int slot, int side) const {
    if (!ValidSlot(slot) || (side != 0 && side != 1)) return nullptr;
    return sideRecords_.points[side][slot];
}

std::vector<TaggedPoint3f> GumLineInfo::CollectSideMidpoints(int jaw) const {
    if (jaw != 0 && jaw != 1) return {};
    std::vector<TaggedPoint3f> out(static_cast<std::size_t>(CountJawKeyPoints(jaw)));
    for (TaggedPoint3f& p : out) p.SetEmpty();
    const int ends[2] = {jaw == 0 ? 0 : 17, jaw == 0 ? 16 : 32};
    std::size_t at = 0;
    for (const int slot : ends)
        for (int k = 0; k < 3 && at < out.size(); ++k, ++at) {
            // A pair with an empty side still uses up its place, so later midpoints keep their
            // index. With no gum-line points the list holds 2, and the size check stops the loop
            // there.
            const TaggedPoint3f &a = sideRecords_.points[0][slot][k], &b = sideRecords_.points[1][slot][k];
            if (a.IsEmpty() || b.IsEmpty()) continue;
            out[at].SetUntagged((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
        }
    return out;
}

// The curve stays owned here; null for an index out of range or a curve not set.
NurbsCurve* GumLineInfo::GetJawCurve(int jaw, int index) const {
    if (jaw < 0 || jaw > 1 || index < 0 || index > 1) return nullptr;
    return jawCurves_[jaw][index].get();
}
