// The working panel's plan demonstration, step commands and node removal:
// the panel keeps the step and the demonstration timer, the timeline poses
// the teeth.
#include "app/CDisplayPanel.h"
#include "app/IPanelOverlayTools.h"
#include "scene/OverlayRenderer.h"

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
