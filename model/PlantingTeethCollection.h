// Library teeth planted into the gaps of a case, one slot per tooth number.
// Every arch model owns one, its display copies too; the model shows and
// hides them with their jaw and copies them into its clones.
#pragma once

#include <vtkSmartPointer.h>

#include <memory>

class CollidableTooth;
class DentalArchAssembly;
class IArchCase;
class ToothActor;
class vtkPolyData;

class PlantingTeethCollection {
public:
    static constexpr int kSlotCount = 40;

    PlantingTeethCollection();
    virtual ~PlantingTeethCollection();
    PlantingTeethCollection(const PlantingTeethCollection&) = delete;
    PlantingTeethCollection& operator=(const PlantingTeethCollection&) = delete;

    // The panel whose scene renderer shows the planted teeth.
    void SetPanel(IArchCase* panel) { Panel = panel; }
    IArchCase* GetPanel() const { return Panel; }
    // The planted tooth of a slot, or null.
    ToothActor* GetToothActor(int slot) const;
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

    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

    bool Changed = false;  // set by planting, never cleared
    vtkSmartPointer<ToothActor> Teeth[kSlotCount];
    std::unique_ptr<CollidableTooth> Adaptors[kSlotCount];  // a planted tooth's collision adaptor

private:
    void Release(int slot);

    IArchCase* Panel = nullptr;  // not owned
};
