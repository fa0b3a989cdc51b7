// The dental arch model of an open case: both jaw assemblies, the tooth
// actors by slot (slot i holds tooth number i; 40 slots), the roots, and the
// per-case bookkeeping the tools read. The tooth actors and jaws write their
// marks here.
#pragma once

#include <vtkAssembly.h>

#include <cstdint>

class JawAssembly;
class ToothActor;
class ToothRootAssembly;

class DentalArchAssembly : public vtkAssembly {
public:
    static constexpr int kSlotCount = 40;

    static DentalArchAssembly* New();

    ToothRootAssembly* GetRootAssembly() const { return RootAssembly; }
    // Null for a slot without a tooth or outside 0-39.
    ToothActor* GetTooth(int slot) const { return ValidSlot(slot) ? ToothSlots[slot] : nullptr; }

    // Pending extraction change of a slot: 0 none, 1 extracted, 2 restored.
    void SetExtractionState(int slot, int state) {
        if (ValidSlot(slot)) ExtractionState[slot] = state;
    }
    int GetExtractionState(int slot) const { return ValidSlot(slot) ? ExtractionState[slot] : 0; }
    // The tooth of a slot moved since the last commit.
    void SetToothMoved(int slot, bool moved) {
        if (ValidSlot(slot)) MovedFlags[slot] = moved ? 1 : 0;
    }
    bool IsToothMoved(int slot) const { return ValidSlot(slot) && MovedFlags[slot] != 0; }

    bool IsUpperJawHidden() const { return UpperJawHidden; }
    bool IsLowerJawHidden() const { return LowerJawHidden; }

    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

    ToothRootAssembly* RootAssembly;  // owned
    int ExtractionState[kSlotCount] = {};
    std::uint8_t MovedFlags[kSlotCount] = {};
    bool LowerJawHidden = false;
    bool UpperJawHidden = false;
    ToothActor* ToothSlots[kSlotCount] = {};  // not owned: an index of the jaws' parts
    JawAssembly* UpperJaw = nullptr;
    JawAssembly* LowerJaw = nullptr;

protected:
    DentalArchAssembly();
    ~DentalArchAssembly() override;

private:
    DentalArchAssembly(const DentalArchAssembly&) = delete;
    void operator=(const DentalArchAssembly&) = delete;
};
