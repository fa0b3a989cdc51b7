// The arch model as the selected-tooth inset and the single-tooth window see it.
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothRoot.h"
#include "scene/AxesGlyphAssembly.h"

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

void DentalArchAssembly::ShowOnlyToothNamed(ToothActor* shown) {
    const std::string name = shown ? shown->GetName() : std::string();
    for (ToothActor* tooth : ToothSlots) {
        if (!tooth) continue;
        if (!name.empty() && tooth->GetName() == name)
            tooth->VisibilityOn();
        else
            tooth->VisibilityOff();
    }
}

void DentalArchAssembly::PoseTeethHideRoots(bool poseTeeth) {
    for (int i = 0; i < kSlotCount; ++i) {
        ToothActor* tooth = ToothSlots[i];
        if (!tooth) continue;
        if (poseTeeth) tooth->UpdatePropPose();
        // Roots follow their tooth's world transform by themselves.
        if (RootAssembly->HasRoot(i)) RootAssembly->GetRoot(i)->SetVisible(false);
    }
}

void DentalArchAssembly::SetToothVisible(ToothActor* tooth, bool visible) {
    if (!tooth) return;
    if (visible)
        tooth->VisibilityOn();
    else
        tooth->VisibilityOff();
}

int DentalArchAssembly::GetToothNumber(ToothActor* tooth) { return tooth ? tooth->GetToothNumber() : -1; }

Vector3d DentalArchAssembly::GetToothCentreInScene(ToothActor* tooth) {
    if (!tooth) return Vector3d(0.0, 0.0, 0.0);
    const Vector3f c = tooth->GetRotateCenterWorld();
    Vector3d centre(c.x, c.y, c.z);
    if (JawAssembly* jaw = tooth->GetJawAssembly()) centre = jaw->TransformPoint(centre);
    return centre;
}

void DentalArchAssembly::PlaceGlyphOnMoveFrame(AxesGlyphAssembly* glyph, ToothActor* tooth) {
    if (glyph) glyph->PlaceAtArchTooth(tooth, 2, true);
}

void DentalArchAssembly::ApplyViewRecord(ToothActor* tooth, SingleToothViewInfo* record) {
    if (!tooth || !record) return;
    const Vector3f c = record->GetCenter();
    tooth->SetRotateCenter(c.x, c.y, c.z);
    record->ApplyToTooth(tooth);
    tooth->UpdatePropPose();
}

int DentalArchAssembly::GetViewRecordKind(SingleToothViewInfo* record) { return record ? record->GetKind() : -1; }

int DentalArchAssembly::GetViewRecordTooth(SingleToothViewInfo* record) {
    return record ? record->GetToothNumber() : -1;
}
