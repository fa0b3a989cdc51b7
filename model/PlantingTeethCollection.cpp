/*
 * Keeps each planted tooth as an actor, a mesh and a collision adaptor under the same slot index
 * in three arrays. PlantLibraryTooth reads a mesh from disk, turns its triangles and passes it to
 * PlantTooth, which places the mesh, derives the frames, ties the tooth to the case and fills the
 * slot. Release undoes this for one slot and serves both RemoveTooth and the destructor. CopyFrom
 * fills slots without an adaptor or a renderer. The case has to be set before planting and must
 * outlive the teeth, since Release asks it for the renderer.
 */
#include "model/PlantingTeethCollection.h"

#include "core/CommonMethod.h"
#include "core/ToothLocalFrame.h"
#include "model/CollidableTooth.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothAnnotation.h"
#include "platform/fs.h"
#include "scene/ViewCamera.h"

#include <vtkAppendPolyData.h>
#include <vtkLinearTransform.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>

#include <cstdio>

PlantingTeethCollection::PlantingTeethCollection() = default;

PlantingTeethCollection::~PlantingTeethCollection() {
    for (int slot = 0; slot < kSlotCount; ++slot) Release(slot);
}

// The pointer is borrowed: the collection keeps its reference until the slot is released.
ToothActor* PlantingTeethCollection::GetToothActor(int slot) const { return ValidSlot(slot) ? Teeth[slot] : nullptr; }

// Does not check the range, so callers must pass a valid slot. An empty slot is left alone, which
// makes a second release harmless.
void PlantingTeethCollection::Release(int slot) {
    if (!Teeth[slot]) return;
    if (Case)
        if (vtkRenderer* renderer = Case->GetSceneRenderer()) renderer->RemoveActor(Teeth[slot]);
    if (ToothAnnotation* annotation = Teeth[slot]->GetAnnotation()) annotation->RemoveFromRenderer();
    // The tooth holds a bare pointer to its adaptor. It is cleared before the adaptor is
    // destroyed, in case someone else still holds the tooth.
    Teeth[slot]->SetCollidable(nullptr);
    Adaptors[slot].reset();
    Teeth[slot] = nullptr;
    Meshes[slot] = nullptr;
}

void PlantingTeethCollection::RemoveTooth(int slot) {
    if (ValidSlot(slot)) Release(slot);
}

// ---- planting ---------------------------------------------------------------------

void PlantingTeethCollection::PlantTooth(vtkLinearTransform* placement, vtkPolyData* mesh, int slot,
                                         ToothLocalFrame* frame) {
    DentalArchAssembly* arch = Case ? Case->GetDentalArch() : nullptr;
    // A taken slot is not replaced; call RemoveTooth first. Changed is set only past this check,
    // so a refused call does not mark the collection.
    if (!arch || !ValidSlot(slot) || Teeth[slot] || !mesh) return;
    Changed = true;
    if (placement) placement->Update();
    vtkSmartPointer<vtkPolyData> placed = CommonTransformDataSet(placement, mesh, 3, false);
    // Falls back to an empty mesh so that the mapper, tooth and adaptor below are given a real
    // object.
    if (!placed) placed = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(placed);
    auto tooth = vtkSmartPointer<ToothActor>::New();
    tooth->SetName(std::to_string(slot));
    tooth->SetMapper(mapper);

    Vector3d origin(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // A given frame is used as it stands, not carried through the placement, so it must already
    // describe the tooth where it will stand.
    if (frame) {
        origin = frame->HomePoint;
        x = frame->XVector;
        y = frame->YVector;
        z = frame->ZVector;
    } else if (placement) {
        double o[3] = {0, 0, 0}, axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        placement->TransformPoint(o, o);
        // TransformVector ignores translation: a pure shift by (10, 0, 0) moves the origin there
        // and leaves the axes alone.
        for (auto& axis : axes) placement->TransformVector(axis, axis);
        origin.Set(o[0], o[1], o[2]);
        Vector3d* outs[3] = {&x, &y, &z};
        for (int i = 0; i < 3; ++i) {
            outs[i]->Set(axes[i][0], axes[i][1], axes[i][2]);
            // Takes out any scale in the placement: an x axis of (2, 0, 0) becomes (1, 0, 0).
            outs[i]->Normalize();
        }
    }
    // All three frames start equal.
    for (int f = 0; f < 3; ++f) tooth->GetFrame(f)->SetFrame(origin, x, y, z);
    tooth->SetJawAssembly(slot <= 16 ? arch->UpperJaw : arch->LowerJaw);
    tooth->SetPlanted(true);
    tooth->UpdateSingleToothViewInfo();
    tooth->SetMesh(placed);
    tooth->SetDentalArch(arch);

    auto adaptor = std::make_unique<CollidableTooth>();
    adaptor->SetActor(tooth);
    adaptor->SetToothId(slot);
    adaptor->SetMesh(placed);
    adaptor->BuildLocalMesh();
    // The tooth gets a bare pointer while the collection owns the adaptor. Moving the unique_ptr
    // into its slot below does not change the address, so the pointer stays valid.
    tooth->SetCollidable(adaptor.get());

    const double* colour = tooth->GetProperty()->GetColor();
    tooth->SetBaseColor(Vector3f(Vector3d(colour[0], colour[1], colour[2])));
    tooth->SetRotateCenter(static_cast<float>(origin.x), static_cast<float>(origin.y), static_cast<float>(origin.z));

    vtkRenderer* scene = Case->GetSceneRenderer();
    // Without a scene renderer the tooth is still built and stored, just not drawn.
    if (scene) tooth->AddAnnotationToRenderer(scene, 0);
    if (ToothAnnotation* annotation = tooth->GetAnnotation()) annotation->SetCamera(Case->GetViewCamera());
    tooth->SetOcclusalPlane(Case->GetOcclusalPlane());
    tooth->InitAnnotation();
    tooth->UpdatePropPose();

    Teeth[slot] = tooth;
    Meshes[slot] = placed;
    Adaptors[slot] = std::move(adaptor);
    Case->AddToTeethAssembly(tooth);
    if (scene) scene->AddActor(tooth);
}

std::string PlantingTeethCollection::LibraryFile(const std::string& programFolder, int slot) {
    char name[48];
    // Pads the slot to two digits: slot 8 gives tooth_08.stl.
    std::snprintf(name, sizeof name, "toothLibrary\\tooth_%02d.stl", slot);
    return files::FindPath(programFolder, name);
}

bool PlantingTeethCollection::PlantLibraryTooth(vtkLinearTransform* placement, int slot, std::string* missing) {
    // True here means there was nothing to do, not that a tooth was planted. False is kept for a
    // library file that gives no triangles.
    if (!Case || !ValidSlot(slot) || Teeth[slot]) return true;
    const std::string path = LibraryFile(Case->GetProgramFolder(), slot);
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(path.c_str());
    if (files::Exists(path)) reader->Update();
    vtkPolyData* read = reader->GetOutput();
    // A missing or unreadable library mesh plants nothing: an empty tooth
    // would stand in the gap unseen.
    if (!files::Exists(path) || !read || read->GetNumberOfPolys() == 0) {
        if (missing) *missing = path;
        return false;
    }
    // The triangles are turned without a placement; PlantTooth then applies the placement once
    // and, given no frame, takes the frames from it.
    vtkSmartPointer<vtkPolyData> turned = CommonTransformDataSet(nullptr, read, 3, true);
    PlantTooth(placement, turned, slot, nullptr);
    return true;
}

// ---- copies, visibility, jaw meshes -----------------------------------------------

void PlantingTeethCollection::CopyFrom(const PlantingTeethCollection& source, DentalArchAssembly* arch) {
    if (&source == this) return;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* from = source.Teeth[slot];
        // Slots already filled here keep their own tooth.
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
        // No adaptor is made and Changed is not set, so a copy does not count as a planting.
        Teeth[slot] = tooth;
        Meshes[slot] = from->GetMesh();
    }
}

void PlantingTeethCollection::SetJawVisible(int jaw, bool visible) {
    // Slots from 35 up belong to neither range and are left as they are.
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
    // The upper range starts at 1, so a tooth in slot 0 is left out here although SetJawVisible
    // does switch it.
    const int first = jaw == 0 ? 1 : 17, last = jaw == 0 ? 16 : 34;
    vtkNew<vtkAppendPolyData> append;
    for (int slot = first; slot <= last; ++slot)
        if (Teeth[slot] && Teeth[slot]->GetMesh()) append->AddInputData(Teeth[slot]->GetMesh());
    auto result = vtkSmartPointer<vtkPolyData>::New();
    // With no teeth the filter is not run and the caller gets an empty mesh, not null.
    if (append->GetNumberOfInputConnections(0) > 0) {
        append->Update();
        // The deep copy makes the result independent of the filter and of the teeth's own meshes.
        result->DeepCopy(append->GetOutput());
    }
    return result;
}
