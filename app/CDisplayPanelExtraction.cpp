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

// Every change of the teeth's poses from outside the move commands (a
// bookmark jump, a plan step, playback, an extraction) ends here, so the
// contacts are detected once here, after every change, for the poses now
// shown (a restored tooth among them).
void CDisplayPanel::UpdateToothExtraction(int jaw, const int (*changes)[2], int count) {
    if (!Arch()) return;
    Arch()->BuildNeighbourOrder();
    IToothButtonCollection* items = ToothItemCollection();
    for (int i = 0; i < count; ++i) {
        const int n = changes[i][0];
        ToothActor* tooth = Arch()->GetTooth(n);
        ToothPinSet* pins = planningCase->GetToothDataFile() ? planningCase->GetToothDataFile()->GetPinSet() : nullptr;
        PlantingTeethCollection* planted = Arch()->GetPlantingTeeth();
        if (changes[i][1] == 1 && planted && planted->GetToothActor(n)) {
            RemovePlantedTooth(n);
            selectedTooth = nullptr;
            SelectedTooth->ClearMoveTarget();
            Arch()->SetExtractionState(n, 0);
        } else if (changes[i][1] == 1) {
            Arch()->SetCollisionMaskForTooth(n, false);
            if (planningCase->GetPointMarkers()) planningCase->GetPointMarkers()->ShowToothPoints(n, false);
            if (items) items->ShowToothItems(n, false);
            if (tooth && tooth == selectedTooth) DeselectTooth(tooth);
            if (pins) pins->ShowToothPins(n, false);
            if (n == 8 || n == 9 || n == 24 || n == 25) {
                Arch()->ComputeOverjetOverbite();
                if (MoveInfoAssembly* readout = Overlay() ? Overlay()->GetMoveInfo() : nullptr) {
                    readout->SetOverjetOverbite(Arch()->GetOverjet(), Arch()->GetOverbite());
                    ShowReadoutFor(selectedTooth);
                }
            }
            if (planningCase->CrownAxes() && planningCase->CrownAxes()->IsLoaded()) planningCase->CrownAxes()->UpdateSlotVisibility(n, false);
        } else {
            Arch()->SetCollisionMaskForTooth(n, true);
            if (pins) pins->ShowToothPins(n, true);
            ToothRootAssembly* roots = Arch()->GetRootAssembly();
            if (roots->HasRoot(n)) {
                roots->GetRoot(n)->UpdateTransform(n, Arch());
                const bool jawShown = n < 17 ? !Arch()->IsUpperJawHidden() : !Arch()->IsLowerJawHidden();
                if (jawShown) {
                    roots->GetRoot(n)->SetVisible(true);
                    if (planningCase->CrownAxes() && planningCase->CrownAxes()->IsLoaded() && planningCase->GetDataVersion() <= 3.0f)
                        planningCase->CrownAxes()->UpdateSlotVisibility(n, true);
                }
            }
            if (Arch()->IsDataLoaded() && tooth && tooth->GetCollToothType())
                tooth->GetCollToothType()->resetPose();
            if (planningCase->GetPointMarkers()) planningCase->GetPointMarkers()->ShowToothPoints(n, true);
            if (items) items->ShowToothItems(n, true);
        }
    }
    Arch()->RefreshCollisions(false);
    if (planningCase->GetGingivaSurface()) {
        std::vector<IGingivaSurface::SlotState> pairs;
        for (int i = 0; i < count; ++i) pairs.push_back({changes[i][0], changes[i][1]});
        planningCase->GetGingivaSurface()->SetToothStates(jaw, pairs.data(), count);
    }
    if (crowdingModeOn && planningCase->GetCrowding()) {
        planningCase->GetCrowding()->ComputeBolton();
        if (crowdingDialog) crowdingDialog->UpdateValues();
    }
    Arch()->ComputeOverjetOverbite();
    Render();
}

void CDisplayPanel::RemovePlantedTooth(int slot) {
    PlantingTeethCollection* planted = Arch() ? Arch()->GetPlantingTeeth() : nullptr;
    ToothActor* tooth = planted ? planted->GetToothActor(slot) : nullptr;
    if (!tooth) return;
    if (teethAssembly) teethAssembly->RemovePart(tooth);
    planted->RemoveTooth(slot);
}

void CDisplayPanel::RestoreExtractedTooth(ToothActor* tooth) {
    if (!tooth || !Arch()) return;
    const int n = tooth->GetToothNumber();
    tooth->SetExtracted(false);
    const int change[1][2] = {{n, 2}};
    UpdateToothExtraction(n < 17 ? 0 : 1, change, 1);
    // The restored tooth stands where it was read: what stands on it goes there too.
    planningCase->FollowMovedTeeth(n < 17 ? 0 : 1, tooth, PlanningCase::kEveryPart & ~PlanningCase::kShowSelected);
    SelectTooth(tooth);
    RemovePlantedTooth(n);
    selectedTooth = nullptr;
    SelectedTooth->ClearMoveTarget();
    Arch()->SetExtractionState(n, 0);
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
    if (!Arch() || !Arch()->IsDataLoaded()) return;
    ToggleCollisionDisplay(Arch(), intraArchCollisionShown, &CollMouthType::setIntraArch, true);
    Render();
}

// The display between the arches follows at the next detection.
void CDisplayPanel::ToggleInterArchCollisions() {
    if (!Arch() || !Arch()->IsDataLoaded()) return;
    ToggleCollisionDisplay(Arch(), interArchCollisionShown, &CollMouthType::setInterArch, false);
    Render();
}
