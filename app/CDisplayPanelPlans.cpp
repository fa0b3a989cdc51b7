// The working panel's plan demonstration, step commands, node removal and
// plan files: the panel keeps the step and the demonstration timer, the
// timeline poses the teeth and reads and writes the plans.
#include "app/CDisplayPanel.h"
#include "app/IPanelCaseParts.h"
#include "app/IPanelOverlayTools.h"
#include "app/IPanelPlanDialogs.h"
#include "app/PanelPartFactory.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "scene/OverlayRenderer.h"

#include <memory>

namespace {

bool JawShown(const DentalArchAssembly& arch, int jaw) {
    return jaw == 0 ? !arch.IsUpperJawHidden() : !arch.IsLowerJawHidden();
}

const char* ArchPlanText(int jaw) { return jaw == 0 ? "Upper Arch treatment plan " : "Lower Arch treatment plan "; }

}  // namespace

void CDisplayPanel::StartTreatmentDemo() {
    IPanelTimeline* timeline = Timeline();
    if (!dentalArch || !timeline) return;
    if (selectedTooth) DeselectTooth(selectedTooth);
    Render();
    if (demoLastStep != demoStep || !timeline->RebuildSteps(dentalArch)) return;
    currentStep = 0;
    demoStep = 0;
    demoLastStep = 0;
    demoRunning = 1;
    demoTimerId = SetTimer(kDemoTimer, kDemoPeriodMs);
}

void CDisplayPanel::OnDemoTick() {
    IPanelTimeline* timeline = Timeline();
    if (timeline && dentalArch) demoLastStep = timeline->GetMaxTotalSteps(dentalArch);
    if (timeline && dentalArch && demoStep <= demoLastStep) {
        timeline->GoToStep(dentalArch, demoStep, trackedToothNumber);
        timeline->ShowStepNumber(demoStep);
        ++demoStep;
        Render();
        return;
    }
    KillTimer(demoTimerId);
    currentStep = demoLastStep;
    demoRunning = 0;
    demoStep = 0;
    demoLastStep = 0;
    if (timeline) timeline->UnhighlightNodes();
    Render();
}

void CDisplayPanel::ShowCurrentStep(int slot) {
    IPanelTimeline* timeline = Timeline();
    timeline->GoToStep(dentalArch, currentStep, slot);
    timeline->ShowStepNumber(currentStep);
    Render();
}

void CDisplayPanel::StepBack() {
    if (!dentalArch || !Timeline() || currentStep < 0) return;
    if (--currentStep < 0) {
        currentStep = 0;
        return;
    }
    ShowCurrentStep(trackedToothNumber);
}

void CDisplayPanel::StepForward() {
    IPanelTimeline* timeline = Timeline();
    if (!dentalArch || !timeline || currentStep < 0) return;
    const int last = timeline->GetMaxTotalSteps(dentalArch);
    if (last == 0) return;
    if (++currentStep > last) {
        --currentStep;
        return;
    }
    ShowCurrentStep(trackedToothNumber);
}

void CDisplayPanel::JumpToStep(bool last) {
    IPanelTimeline* timeline = Timeline();
    if (!dentalArch || !timeline) return;
    currentStep = last ? timeline->GetMaxTotalSteps(dentalArch) : 0;
    timeline->GoToStep(dentalArch, currentStep, -1);
    timeline->UnhighlightNodes();
    timeline->ShowStepNumber(currentStep);
    Render();
}

void CDisplayPanel::OnRemoveNode() {
    IPanelTimeline* timeline = Timeline();
    if (!timeline) return;
    timeline->RemoveNodeAt(rightClickX, rightClickY);
    ITimelineTool* tool = Overlay() ? Overlay()->GetTimeline() : nullptr;
    if (tool && tool->IsVisible() && timeline->IsPlanChanged()) {
        timeline->RebuildSteps(dentalArch);
        timeline->ClearPlanChanged();
    }
    Render();
}

void CDisplayPanel::OpenStepAdjustment() {
    IPanelTimeline* timeline = Timeline();
    if (!dentalArch || !timeline || !partFactory) return;
    std::unique_ptr<IPanelPlanDialogs> dialogs = partFactory->MakePlanDialogs();
    if (!dialogs) return;
    dialogs->RunStepAdjustment(timeline, dentalArch, this);
    Render();
}

void CDisplayPanel::OnNewTreatmentPlan() {
    IPanelTimeline* timeline = Timeline();
    if (!dentalArch || !timeline) return;
    for (int jaw = 0; jaw < 2; ++jaw)
        if (JawShown(*dentalArch, jaw) && dentalArch->JawHasTeeth(jaw)) timeline->HideArchPlan(jaw, true);
    timeline->SetVisible(true, dentalArch, true);
    Render();
}

void CDisplayPanel::TogglePlanManagement() {
    planManagementOn = planManagementOn ? 0 : 1;
    if (IPanelTimeline* timeline = Timeline()) timeline->SetVisible(planManagementOn != 0, dentalArch, false);
    Render();
}

void CDisplayPanel::ToggleTrackTooth() {
    trackToothOn = !trackToothOn;
    trackedToothNumber = trackToothOn && selectedTooth ? selectedTooth->GetToothNumber() : -1;
}

IToothButtonCollection* CDisplayPanel::GetPlanCollection() const {
    if (dataVersion <= 3.0f) return attachments.get();
    if (!attachmentsA) return nullptr;
    switch (attachmentsA->GetKind()) {
    case 0: return attachmentsA.get();
    case 1: return brackets.get();
    default: return nullptr;
    }
}

std::string CDisplayPanel::GetPlanFolder(int jaw) const {
    if (!dentalArch) return {};
    return files::JoinPath(caseFolder, jaw == 0 ? "\\Working Folder\\Treatment\\UpArch\\"
                                                : "\\Working Folder\\Treatment\\DownArch\\");
}

void CDisplayPanel::OnLoadTreatmentPlan() {
    IPanelTimeline* timeline = Timeline();
    if (!dentalArch || !timeline) return;
    timeline->SetVisible(true, dentalArch, false);
    Render();
    PlanLoadChoice choice;
    std::unique_ptr<IPanelPlanDialogs> dialogs = partFactory ? partFactory->MakePlanDialogs() : nullptr;
    if (dialogs && dialogs->RunPlanLoad(caseFolder, this, &choice)) {
        if (choice.upperChoice >= 0 && !choice.upperName.empty())
            timeline->LoadPlan(GetPlanFolder(0), choice.upperName, dentalArch);
        if (choice.lowerChoice >= 0 && !choice.lowerName.empty())
            timeline->LoadPlan(GetPlanFolder(1), choice.lowerName, dentalArch);
    }
    timeline->ShowStepNumber(timeline->GetMaxTotalSteps(dentalArch));
    Render();
}

void CDisplayPanel::SaveArchPlan(int jaw) {
    IPanelTimeline* timeline = Timeline();
    if (!dentalArch || !timeline || !partFactory) return;
    std::unique_ptr<IPanelPlanDialogs> dialogs = partFactory->MakePlanDialogs();
    if (!dialogs) return;
    // An arch without nodes writes nothing: saying it was saved would be wrong.
    if (timeline->GetNodeCount(jaw) == 0) {
        MessageBox(GetSafeHwnd(), std::string("There is no ") + ArchPlanText(jaw) + "to save.", "", MB_OK);
        return;
    }
    const std::string number = toothData ? toothData->GetCaseNumber() : caseNumber;
    const std::string name = dialogs->ProposePlanName(jaw, number, GetPlanFolder(jaw));
    // A plan that could not be written has been reported by the timeline.
    if (!timeline->SavePlan(files::JoinPath(caseFolder, "\\Working Folder\\Treatment\\"), name, jaw, programVersion))
        return;
    MessageBox(GetSafeHwnd(),
               std::string(ArchPlanText(jaw)) + " < " + name + " > " +
                   "has been saved in TP list.\nTo access it, by clicking the 'Import TP' button to find it in TP list.",
               "", MB_OK);
}
