// The CNC pins of a case: two per tooth slot, each a start and an end point.
// The local pins (tooth mesh coordinates, -1e9 where there is none) travel in
// the tooth data file header; the world pins follow the teeth and are drawn
// as thin cylinders, the parts of this assembly.
#pragma once

#include "core/VectorTypes.h"
#include "scene/PathKeepingAssembly.h"


#include <string>

class CylinderActor;
class DentalArchAssembly;
class JawAssembly;
class ToothActor;
class vtkPolyData;

class ToothPinSet : public PathKeepingAssembly {
public:
    static constexpr int kSlotCount = 40;
    static constexpr int kPinsPerSlot = 2;
    // slots x pins x (start, end) x (x, y, z), slot outermost
    static constexpr int kValueCount = kSlotCount * kPinsPerSlot * 2 * 3;
    static constexpr float kNoPin = -1e9f;
    static constexpr float kPinRadius = 0.8f;

    static ToothPinSet* New();
    vtkTypeMacro(ToothPinSet, PathKeepingAssembly);

    // `values` holds kValueCount floats in the order above.
    void SetAllLocalPins(const float* values);
    void GetAllLocalPins(float* values) const;
    // Pin 0 start, pin 0 end, pin 1 start, pin 1 end of a slot.
    void GetToothLocalPins(int slot, float values[12]) const;
    // One pin's local start and end (x, y, z each).
    void SetPin(int slot, int pin, const float values[6]);

    // The six coordinates (start, end) of one pin of a slot.
    const float* GetLocalPin(int slot, int pin) const;
    const float* GetWorldPin(int slot, int pin) const;
    // A slot has pins when the x of its local pin 0 start is set.
    bool HasPins(int slot) const;
    // True when any coordinate of the pin differs from kNoPin.
    bool HasPin(int slot, int pin) const;

    // World pins of the jaw's slots ("Upper Arch": 0-16, any other jaw
    // 17-39) from the teeth of the jaw's arch model, then new cylinders.
    void UpdateJawPins(JawAssembly* jaw);
    void UpdateAllPins(DentalArchAssembly* arch);
    // The tooth's slot only, when it has pins.
    void UpdateToothPins(ToothActor* tooth);
    void ShowToothPins(int slot, bool show);
    // Jaw 0: slots 0-16, jaw 1: 17-39; other values do nothing.
    void ShowJawPins(int jaw, bool show);

    // The cylinder of a pin and its geometry (before the actor's matrix);
    // null when the pin has no cylinder.
    CylinderActor* GetPinActor(int slot, int pin) const;
    vtkPolyData* GetPinPolyData(int slot, int pin) const;

    // Removes every cylinder, then builds those of the slots whose world
    // pin 0 start is set.
    void RebuildPinActors();
    void BuildToothPinActors(int slot);

    // ---- production files (ToothPinFiles.cpp)
    // True when a tooth of the arch that is not extracted has pins: without
    // one the drill tables would hold their headers only.
    bool HasPinnedTooth(DentalArchAssembly* arch) const;
    // Move modes of MovePins.
    enum MoveModes { kMesial = 0, kDistal = 1, kLabial = 2, kLingual = 3 };
    // Reads a hole file into the local pins ("Wrong File Format!" when its
    // first line does not begin with "Hole"); the caller updates the world
    // pins. Records naming a slot outside 1-39, a pin other than 1 or 2, a
    // slot without a tooth or a number that is not finite are skipped. The
    // jaw frame the export applies is not undone here.
    void ImportPinFile(const std::string& path, float zOffset, DentalArchAssembly* arch);
    // Moves the tooth's local pins by amount mm along the mode's direction
    // (normalised) and rebuilds its cylinders. Nothing happens for amount 0,
    // a mode outside 0-3, a slot without pins or a direction of no length.
    void MovePins(ToothActor* tooth, float amount, int mode);
    // The unnormalised direction of a move mode from the slot's local pins.
    Vector3f GetMoveDirection(ToothActor* tooth) const;
    int GetMoveMode() const { return MoveMode; }
    // World pins of every slot with pins and a tooth in machine coordinates
    // (the jaw's own motion and placement left out, then a half turn about
    // Y) and each such slot's drill vector.
    void ComputeMachinePins(DentalArchAssembly* arch);
    const Vector3f& GetDrillVector(int slot) const { return DrillVectors[slot]; }
    // The CNC drill table and the hole file of a jaw (0 slots 0-16, any other
    // value 17-39), CR LF, through a temporary file. False, after the
    // message "未能创建文件!", when the file could not be written; the world
    // pins are then as they were. attachedOnly: only teeth whose case
    // collection holds an item in their attachment slot 0.
    bool ExportDrillTable(const std::string& path, DentalArchAssembly* arch, int jaw, bool attachedOnly);
    bool ExportHoleFile(const std::string& path, DentalArchAssembly* arch, int jaw);

    // ---- edits of the local pins alone (ToothLocalPinEdits.cpp): the world
    // pins and cylinders stay until the next update.
    // As MovePins, along the mode MovePins last stored.
    void MoveLocalPins(ToothActor* tooth, float amount);
    // Every local point of the slots with pins half a turn about Y (x and z
    // change sign), as the machine sees a tooth turned over.
    void FlipLocalPins();
    // Every local point of the slots with pins kRaise higher in z.
    static constexpr float kRaise = 2.0f;
    void RaiseLocalPins();

protected:
    ToothPinSet();
    ~ToothPinSet() override;

private:
    ToothPinSet(const ToothPinSet&) = delete;
    void operator=(const ToothPinSet&) = delete;

    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
    // World points of a slot from its tooth's world transform; false (nothing
    // changed) without pins or without a tooth.
    bool UpdateWorldPins(int slot, DentalArchAssembly* arch);
    void RemoveToothPinActors(int slot);
    // The slot's four local points amount mm along the stored mode's
    // direction; false (nothing moved) without pins or a direction.
    bool ShiftLocalPins(ToothActor* tooth, float amount);
    // The slot's four local points, for a slot with pins; null otherwise.
    float* PinnedLocalPoints(int slot);
    // The text of a production file from the machine pins.
    std::string DrillTableText(DentalArchAssembly* arch, int jaw, bool attachedOnly) const;
    std::string HoleFileText(DentalArchAssembly* arch, int jaw) const;
    // Machine coordinates, then the drill table (hole false) or the hole
    // file; on failure the world pins and drill vectors go back to what
    // they were.
    bool WriteProductionFile(const std::string& path, DentalArchAssembly* arch, int jaw, bool hole,
                             bool attachedOnly);
    // One record of a hole file (after its header).
    void ParsePinRecord(const std::string& line, float zOffset, DentalArchAssembly* arch);

    float WorldPins[kValueCount];
    float LocalPins[kValueCount];
    CylinderActor* PinActors[kSlotCount][kPinsPerSlot] = {};  // held by the part list
    Vector3f DrillVectors[kSlotCount];
    int MoveMode = 0;
};
