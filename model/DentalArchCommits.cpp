// The pending extraction and move records of the arch model, handed to the
// working panel when they are committed.
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"

#include <memory>
#include <vector>

namespace {

// Jaw 0 covers slots 0-16, any other value 17-39, as the model builds them.
int FirstSlot(int jaw) { return jaw == 0 ? 0 : 17; }
int LastSlot(int jaw) { return jaw == 0 ? 16 : DentalArchAssembly::kSlotCount - 1; }

}  // namespace

void DentalArchAssembly::CommitExtractions(int jaw) {
    // A jaw can hold more changes than any fixed table: size it to them.
    int count = 0;
    for (int slot = FirstSlot(jaw); slot <= LastSlot(jaw); ++slot)
        if (ExtractionState[slot] != 0) ++count;
    std::unique_ptr<int[][2]> changes(new int[count > 0 ? count : 1][2]);
    int next = 0;
    for (int slot = FirstSlot(jaw); slot <= LastSlot(jaw); ++slot) {
        if (ExtractionState[slot] == 0) continue;
        changes[next][0] = slot;
        changes[next][1] = ExtractionState[slot];
        ++next;
    }
    if (Case) Case->UpdateToothExtraction(jaw, changes.get(), count);
    // A restoration is done once shown; an extraction stays on record.
    for (int slot = FirstSlot(jaw); slot <= LastSlot(jaw); ++slot)
        if (ExtractionState[slot] == 2) ExtractionState[slot] = 0;
}

void DentalArchAssembly::CommitMovedTeeth(int jaw) {
    std::vector<int> moved;
    for (int slot = FirstSlot(jaw); slot <= LastSlot(jaw); ++slot)
        if (MovedFlags[slot] != 0) moved.push_back(slot);
    if (Case) Case->UpdateAfterToothMove(jaw, moved.data(), static_cast<int>(moved.size()), true);
    for (int slot = FirstSlot(jaw); slot <= LastSlot(jaw); ++slot) MovedFlags[slot] = 0;
}
