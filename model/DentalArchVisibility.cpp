// Which jaws, teeth and roots the arch model shows, and the teeth's colours.
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothRoot.h"

#include <vtkProperty.h>

void DentalArchAssembly::ShowAllJaws() {
    // Both flags are read before the first Show call, so a change that call makes to them cannot
    // alter the tests that follow.
    const bool upperHidden = UpperJawHidden;
    const bool lowerHidden = LowerJawHidden;
    if (upperHidden) ShowLowerJaw(true);
    if (lowerHidden) ShowUpperJaw(true);
    if (!upperHidden && !lowerHidden) {
        ShowUpperJaw(true);
        ShowLowerJaw(true);
    }
}

void DentalArchAssembly::ShowRoots(bool visible, int jaw) {
    if (jaw != 0 && jaw != 1) return;
    const int first = jaw == 0 ? 0 : 17;
    const int last = jaw == 0 ? 16 : kSlotCount - 1;
    for (int slot = first; slot <= last; ++slot) {
        // HasRoot is asked before GetRoot, whose result is used unchecked. A root whose slot has
        // no tooth still follows the request, while the root of an extracted tooth is left as it
        // is, for hiding as well as for showing.
        if (!RootAssembly->HasRoot(slot)) continue;
        ToothActor* tooth = GetTooth(slot);
        // An extracted tooth's root stays hidden with it.
        if (!tooth || !tooth->IsExtracted()) RootAssembly->GetRoot(slot)->SetVisible(visible);
    }
}

void DentalArchAssembly::RestoreColorsOfTeeth() {
    for (int slot = 1; slot <= 32; ++slot)
        if (ToothActor* tooth = GetTooth(slot)) tooth->RestoreColor();
}

void DentalArchAssembly::ShowBaseColors() {
    for (int slot = 1; slot <= 32; ++slot)
        if (ToothActor* tooth = GetTooth(slot)) tooth->ShowBaseColor();
}

void DentalArchAssembly::ShowWireframe() {
    // Walks the slot array itself, so a tooth outside 1 to 32 changes too, unlike in the two
    // colour broadcasts above.
    for (ToothActor* tooth : ToothSlots)
        if (tooth) tooth->GetProperty()->SetRepresentationToWireframe();
}

void DentalArchAssembly::SaveVisibility() {
    // An empty slot keeps whatever entry it had from before.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (ToothActor* tooth = GetTooth(slot)) SavedVisibility[slot] = tooth->GetVisibility() ? 1 : 0;
}

void DentalArchAssembly::RestoreVisibility() {
    // Needs an earlier SaveVisibility: a tooth placed in its slot after that save gets the slot's
    // older entry.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (ToothActor* tooth = GetTooth(slot)) tooth->SetVisibility(SavedVisibility[slot] != 0);
}
