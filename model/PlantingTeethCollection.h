// Library teeth planted into the gaps of a case, one slot per tooth number.
// Every arch model owns one, its display copies too; the model shows and
// hides them with their jaw and copies them into its clones. A planted tooth
// is a full tooth actor with its own collision adaptor and annotation; the
// case's planted teeth live in "Working Folder\PlantingTeeth.ptee".
#pragma once

#include <vtkSmartPointer.h>

#include <memory>
#include <string>

class CollidableTooth;
class DentalArchAssembly;
class IArchCase;
class ToothActor;
class ToothLocalFrame;
class vtkLinearTransform;
class vtkPolyData;

class PlantingTeethCollection {
public:
    static constexpr int kSlotCount = 40;

    PlantingTeethCollection();
    virtual ~PlantingTeethCollection();
    PlantingTeethCollection(const PlantingTeethCollection&) = delete;
    PlantingTeethCollection& operator=(const PlantingTeethCollection&) = delete;

    // The case whose window shows the planted teeth (renderers, camera,
    // folders, occlusal plane); planting needs it.
    void SetCase(IArchCase* openCase) { Case = openCase; }
    IArchCase* GetCase() const { return Case; }
    // The planted tooth of a slot, or null.
    ToothActor* GetToothActor(int slot) const;

    // A new planted tooth in an empty slot: the mesh's triangles carried
    // through the placement (none: unchanged), its three frames from the
    // given frame, else from the placement, else the identity. Nothing
    // without a panel or in a taken slot. The caller keeps its arguments.
    void PlantTooth(vtkLinearTransform* placement, vtkPolyData* mesh, int slot, ToothLocalFrame* frame);
    // The slot's mesh of the program's "toothLibrary" folder (tooth_NN.stl),
    // each triangle turned round, planted with the placement. False, with
    // the file's name in *missing, when that file gives no triangles.
    bool PlantLibraryTooth(vtkLinearTransform* placement, int slot, std::string* missing = nullptr);
    // The library file of a slot.
    static std::string LibraryFile(const std::string& programFolder, int slot);

    // Copies the source's planted teeth into this collection's empty slots:
    // new actors over the same meshes with the source's frames, joined to
    // the given arch model's jaws; not added to any renderer.
    void CopyFrom(const PlantingTeethCollection& source, DentalArchAssembly* arch);
    // Takes a planted tooth out of the scene and the collection.
    void RemoveTooth(int slot);
    // Jaw 0: slots 0-16, any other value: 17-34.
    void SetJawVisible(int jaw, bool visible);
    // A new mesh of the planted teeth of slots 1-16 (jaw 0) or 17-34 (any
    // other value).
    vtkSmartPointer<vtkPolyData> GetJawPolyData(int jaw) const;
    bool IsChanged() const { return Changed; }

    // ---- the case's file
    std::string GetFilePath() const;
    // Plants the file's teeth. A file that does not hold exactly its
    // records (a blob or count that does not fit, frames that are no
    // frames) plants nothing and is kept as it is at close; false then.
    // A missing file is no fault.
    bool LoadFile();
    // After a planting (or a file read): the planted teeth, through a
    // temporary file. False when the file could not be written.
    bool SaveFile(std::string* error = nullptr);
    // The file's bytes for the planted teeth as they stand.
    std::string WriteBytes() const;

    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

private:
    friend struct PlantingTestAccess;

    void Release(int slot);

    bool Changed = false;  // set by planting, never cleared
    bool FileRefused = false;  // the file read at open was damaged: never written over
    vtkSmartPointer<ToothActor> Teeth[kSlotCount];
    vtkSmartPointer<vtkPolyData> Meshes[kSlotCount];  // the teeth's meshes (a tooth does not own its mesh)
    std::unique_ptr<CollidableTooth> Adaptors[kSlotCount];
    IArchCase* Case = nullptr;  // not owned
};
