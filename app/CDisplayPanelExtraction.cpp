// Extracted and restored teeth brought to every display of the case, and the
// two collision displays of the toolbar.
#include "app/CDisplayPanel.h"

#include "collision/CollMouthType.h"
#include "collision/CollToothType.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/PlantingTeethCollection.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "model/ToothPointMarkers.h"
#include "model/ToothRoot.h"
#include "platform/ui.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/OverlayRenderer.h"
#include "scene/SelectedToothRenderer.h"
#include "collision/CollDisplayAssembly.h"

#include <vtkAssembly.h>

#include <vector>

void CDisplayPanel::UpdateToothExtraction(int jaw, const int (*changes)[2], int count) {
    if (!dentalArch) return;
    dentalArch->BuildNeighbourOrder();
    IToothButtonCollection* items = ToothItemCollection();
    for (int i = 0; i < count; ++i) {
        const int n = changes[i][0];
        ToothActor* tooth = dentalArch->GetTooth(n);
        ToothPinSet* pins = toothData ? toothData->GetPinSet() : nullptr;
        PlantingTeethCollection* planted = dentalArch->GetPlantingTeeth();
        if (changes[i][1] == 1 && planted && planted->GetToothActor(n)) {
            RemovePlantedTooth(n);
            selectedTooth = nullptr;
            SelectedTooth->ClearMoveTarget();
            dentalArch->SetExtractionState(n, 0);
        } else if (changes[i][1] == 1) {
            dentalArch->SetCollisionMaskForTooth(n, false);
            if (pointMarkers) pointMarkers->ShowToothPoints(n, false);
            if (items) items->ShowToothItems(n, false);
            if (tooth && tooth == selectedTooth) DeselectTooth(tooth);
            if (pins) pins->ShowToothPins(n, false);
            if (n == 8 || n == 9 || n == 24 || n == 25) {
                dentalArch->ComputeOverjetOverbite();
                if (MoveInfoAssembly* readout = Overlay() ? Overlay()->GetMoveInfo() : nullptr) {
                    readout->SetOverjetOverbite(dentalArch->GetOverjet(), dentalArch->GetOverbite());
                    ShowReadoutFor(selectedTooth);
                }
            }
            if (crownAxes && crownAxes->IsLoaded()) crownAxes->UpdateSlotVisibility(n, false);
        } else {
            dentalArch->SetCollisionMaskForTooth(n, true);
            if (pins) pins->ShowToothPins(n, true);
            ToothRootAssembly* roots = dentalArch->GetRootAssembly();
            if (roots->HasRoot(n)) {
                roots->GetRoot(n)->UpdateTransform(n, dentalArch);
                const bool jawShown = n < 17 ? !dentalArch->IsUpperJawHidden() : !dentalArch->IsLowerJawHidden();
                if (jawShown) {
                    roots->GetRoot(n)->SetVisible(true);
                    if (crownAxes && crownAxes->IsLoaded() && dataVersion <= 3.0f)
                        crownAxes->UpdateSlotVisibility(n, true);
                }
            }
            if (dentalArch->IsDataLoaded() && tooth && tooth->GetCollToothType())
                tooth->GetCollToothType()->resetPose();
            if (pointMarkers) pointMarkers->ShowToothPoints(n, true);
            if (items) items->ShowToothItems(n, true);
            dentalArch->RefreshCollisions(false);
        }
    }
    if (gumSurface) {
        std::vector<IGingivaSurface::SlotState> pairs;
        for (int i = 0; i < count; ++i) pairs.push_back({changes[i][0], changes[i][1]});
        gumSurface->SetToothStates(jaw, pairs.data(), count);
    }
    if (crowdingModeOn && crowding) {
        crowding->ComputeBolton();
        if (crowdingDialog) crowdingDialog->UpdateValues();
    }
    dentalArch->ComputeOverjetOverbite();
    Render();
}

void CDisplayPanel::RemovePlantedTooth(int slot) {
    PlantingTeethCollection* planted = dentalArch ? dentalArch->GetPlantingTeeth() : nullptr;
    ToothActor* tooth = planted ? planted->GetToothActor(slot) : nullptr;
    if (!tooth) return;
    if (teethAssembly) teethAssembly->RemovePart(tooth);
    planted->RemoveTooth(slot);
}

void CDisplayPanel::RestoreExtractedTooth(ToothActor* tooth) {
    if (!tooth || !dentalArch) return;
    const int n = tooth->GetToothNumber();
    tooth->SetExtracted(false);
    const int change[1][2] = {{n, 2}};
    UpdateToothExtraction(n < 17 ? 0 : 1, change, 1);
    SelectTooth(tooth);
    RemovePlantedTooth(n);
    selectedTooth = nullptr;
    SelectedTooth->ClearMoveTarget();
    dentalArch->SetExtractionState(n, 0);
}

namespace {

// One of the two collision displays on or off; labels go when it goes off.
// Switching on detects again only where the display asks for it.
void ToggleCollisionDisplay(DentalArchAssembly* arch, int& shown, void (CollMouthType::*setTests)(bool),
                            bool detectWhenOn) {
    WaitCursor wait;
    CollMouthType* engine = arch->GetCollisionEngine();
    if (shown) {
        shown = 0;
        arch->GetCollisionLabels()->RemoveAllParts();
        if (engine) (engine->*setTests)(false);
    } else {
        if (engine) (engine->*setTests)(true);
        shown = 1;
        if (detectWhenOn) arch->RefreshCollisions(false);
    }
}

}  // namespace

void CDisplayPanel::ToggleIntraArchCollisions() {
    if (!dentalArch || !dentalArch->IsDataLoaded()) return;
    ToggleCollisionDisplay(dentalArch, intraArchCollisionShown, &CollMouthType::setIntraArch, true);
    Render();
}

// The display between the arches follows at the next detection.
void CDisplayPanel::ToggleInterArchCollisions() {
    if (!dentalArch || !dentalArch->IsDataLoaded()) return;
    ToggleCollisionDisplay(dentalArch, interArchCollisionShown, &CollMouthType::setInterArch, false);
    Render();
}
