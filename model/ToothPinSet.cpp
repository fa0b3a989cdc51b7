/*
 * Keeps the pins of all slots as two flat float arrays, local and world, and draws the world ones
 * as cylinders. Local pins are the source: setting them changes nothing on screen until an update
 * carries them through the tooth's world transform and then places or rebuilds the cylinders. The
 * actor table only points at cylinders that the assembly's part list keeps alive, so a part and
 * its table entry have to be added and removed together.
 */
#include "model/ToothPinSet.h"

#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "scene/CylinderActor.h"

#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cstdlib>

vtkStandardNewMacro(ToothPinSet);

namespace {

constexpr int kSlotValues = ToothPinSet::kPinsPerSlot * 6;

}  // namespace

ToothPinSet::ToothPinSet() {
    // The mark is stored and compared as the same float constant, so the exact comparisons in
    // HasPins and HasPin are sound.
    std::fill(std::begin(WorldPins), std::end(WorldPins), kNoPin);
    std::fill(std::begin(LocalPins), std::end(LocalPins), kNoPin);
    for (Vector3f& d : DrillVectors) d.Set(0.0f, 0.0f, 0.0f);
}

ToothPinSet::~ToothPinSet() = default;

void ToothPinSet::SetAllLocalPins(const float* values) {
    // Copies kValueCount floats whatever they hold, so values must point to at least that many.
    std::copy(values, values + kValueCount, LocalPins);
}

void ToothPinSet::GetAllLocalPins(float* values) const { std::copy(LocalPins, LocalPins + kValueCount, values); }

void ToothPinSet::GetToothLocalPins(int slot, float values[12]) const {
    // For a slot out of range the caller's array is left as it was.
    if (!ValidSlot(slot)) return;
    std::copy(LocalPins + slot * kSlotValues, LocalPins + (slot + 1) * kSlotValues, values);
}

void ToothPinSet::SetPin(int slot, int pin, const float values[6]) {
    if (!ValidSlot(slot) || pin < 0 || pin >= kPinsPerSlot) return;
    // Slot 2, pin 1 starts at 2 * 12 + 6 = 30.
    std::copy(values, values + 6, LocalPins + slot * kSlotValues + pin * 6);
}

// Neither index is checked here or in GetWorldPin, so callers must pass a valid slot and pin.
const float* ToothPinSet::GetLocalPin(int slot, int pin) const { return LocalPins + slot * kSlotValues + pin * 6; }

const float* ToothPinSet::GetWorldPin(int slot, int pin) const { return WorldPins + slot * kSlotValues + pin * 6; }

// The range check comes first and guards the array read, so any slot number may be passed.
bool ToothPinSet::HasPins(int slot) const { return ValidSlot(slot) && LocalPins[slot * kSlotValues] != kNoPin; }

bool ToothPinSet::HasPin(int slot, int pin) const {
    const float* p = GetLocalPin(slot, pin);
    return std::any_of(p, p + 6, [](float v) { return v != kNoPin; });
}

bool ToothPinSet::UpdateWorldPins(int slot, DentalArchAssembly* arch) {
    ToothActor* tooth = arch ? arch->GetTooth(slot) : nullptr;
    if (!HasPins(slot) || !tooth) return false;
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    const float* local = LocalPins + slot * kSlotValues;
    float* out = WorldPins + slot * kSlotValues;
    for (int p = 0; p < 4; ++p) world->TransformPoint(local + 3 * p, out + 3 * p);
    return true;
}

void ToothPinSet::UpdateJawPins(JawAssembly* jaw) {
    if (!jaw) return;
    const bool upper = jaw->GetName() == "Upper Arch";
    const int first = upper ? 0 : 17, last = upper ? 16 : 39;
    for (int slot = first; slot <= last; ++slot) UpdateWorldPins(slot, jaw->GetDentalArch());
    // Rebuilds the cylinders of both jaws, not only this one. They are new actors, so a visibility
    // set earlier by ShowToothPins is not carried over.
    RebuildPinActors();
}

void ToothPinSet::UpdateAllPins(DentalArchAssembly* arch) {
    for (int slot = 0; slot < kSlotCount; ++slot) UpdateWorldPins(slot, arch);
    RebuildPinActors();
}

void ToothPinSet::UpdateToothPins(ToothActor* tooth) {
    if (!tooth) return;
    const int slot = std::atoi(tooth->GetName().c_str());
    if (!HasPins(slot)) return;
    UpdateWorldPins(slot, tooth->GetDentalArch());
    // Both cylinders of a slot are built and removed together, so the first pointer answers for
    // the second as well.
    if (PinActors[slot][0] == nullptr) {
        BuildToothPinActors(slot);
        return;
    }
    // The tooth's pins follow it at every move: placed again, and shown as
    // new ones would be, rather than made anew.
    for (int pin = 0; pin < kPinsPerSlot; ++pin) {
        const float* p = GetWorldPin(slot, pin);
        PinActors[slot][pin]->SetEnds(Vector3f(p), Vector3f(p + 3));
        PinActors[slot][pin]->VisibilityOn();
    }
}

void ToothPinSet::ShowToothPins(int slot, bool show) {
    if (!HasPins(slot)) return;
    for (CylinderActor* actor : PinActors[slot])
        if (actor) actor->SetVisibility(show ? 1 : 0);
}

void ToothPinSet::ShowJawPins(int jaw, bool show) {
    if (jaw != 0 && jaw != 1) return;
    const int first = jaw == 0 ? 0 : 17, last = jaw == 0 ? 16 : 39;
    for (int slot = first; slot <= last; ++slot) ShowToothPins(slot, show);
}

CylinderActor* ToothPinSet::GetPinActor(int slot, int pin) const {
    if (!ValidSlot(slot) || pin < 0 || pin >= kPinsPerSlot) return nullptr;
    return PinActors[slot][pin];
}

vtkPolyData* ToothPinSet::GetPinPolyData(int slot, int pin) const {
    CylinderActor* actor = GetPinActor(slot, pin);
    vtkMapper* mapper = actor ? actor->GetMapper() : nullptr;
    // Null also when the mapper's input is not poly data.
    return mapper ? vtkPolyData::SafeDownCast(mapper->GetInput()) : nullptr;
}

void ToothPinSet::RemoveToothPinActors(int slot) {
    // Taken by reference so that the table entry itself is cleared. It must not outlive the part,
    // since removal may free the actor. The slot is not checked here.
    for (CylinderActor*& actor : PinActors[slot]) {
        if (actor) RemovePart(actor);
        actor = nullptr;
    }
}

void ToothPinSet::RebuildPinActors() {
    for (int slot = 0; slot < kSlotCount; ++slot) RemoveToothPinActors(slot);
    // Decided by the world pins, so a slot whose local pins were set but never updated gets no
    // cylinders.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (WorldPins[slot * kSlotValues] != kNoPin) BuildToothPinActors(slot);
}

void ToothPinSet::BuildToothPinActors(int slot) {
    if (!ValidSlot(slot)) return;
    for (int pin = 0; pin < kPinsPerSlot; ++pin) {
        const float* p = GetWorldPin(slot, pin);
        // Take adopts the reference that New returns. When the smart pointer goes out of scope,
        // the part list's reference remains, and the table holds a plain pointer. Any earlier
        // cylinders of the slot must be removed before this call.
        auto actor = vtkSmartPointer<CylinderActor>::Take(CylinderActor::New(Vector3f(p), Vector3f(p + 3), kPinRadius));
        AddPart(actor);  // the part list keeps it
        PinActors[slot][pin] = actor;
    }
}
