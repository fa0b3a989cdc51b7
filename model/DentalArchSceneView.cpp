// The arch model as the selected-tooth inset and the single-tooth window see it.
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothRoot.h"

ISceneTooth* DentalArchAssembly::GetSlotTooth(int slot) { return GetTooth(slot); }

// A slot that matches no tooth, such as -1, hides them all.
void DentalArchAssembly::ShowOnlyTooth(int slot) {
    for (int i = 0; i < kSlotCount; ++i) {
        if (ToothActor* tooth = ToothSlots[i]) {
            if (i == slot)
                tooth->VisibilityOn();
            else
                tooth->VisibilityOff();
        }
    }
}

void DentalArchAssembly::ShowOnlyToothNamed(const std::string& name) {
    for (ToothActor* tooth : ToothSlots) {
        if (!tooth) continue;
        // An empty name hides every tooth; without this test it would match teeth whose own name
        // is empty. Teeth sharing the name are all shown.
        if (!name.empty() && tooth->GetName() == name)
            tooth->VisibilityOn();
        else
            tooth->VisibilityOff();
    }
}

// With poseTeeth false the poses stay untouched and only the roots are hidden. Roots of slots
// without a tooth are passed over.
void DentalArchAssembly::PoseTeethHideRoots(bool poseTeeth) {
    for (int i = 0; i < kSlotCount; ++i) {
        ToothActor* tooth = ToothSlots[i];
        if (!tooth) continue;
        if (poseTeeth) tooth->UpdatePropPose();
        // Roots follow their tooth's world transform by themselves.
        if (RootAssembly->HasRoot(i)) RootAssembly->GetRoot(i)->SetVisible(false);
    }
}
