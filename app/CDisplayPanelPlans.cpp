// The working panel's plan demonstration, step commands, node removal and
// plan files: the panel keeps the step and the demonstration timer, the
// timeline poses the teeth and reads and writes the plans.
#include "app/CDisplayPanel.h"
#include "app/CMenuList.h"
#include "app/IPanelCaseParts.h"
#include "app/PanelOverlayTools.h"
#include "app/IPanelPlanDialogs.h"
#include "app/PanelPartFactory.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "scene/ToolbarOverlay.h"

#include <memory>

namespace {

bool JawShown(const DentalArchAssembly& arch, int jaw) {
    return jaw == 0 ? !arch.IsUpperJawHidden() : !arch.IsLowerJawHidden();
}

// The trailing space is needed: SaveArchPlan puts further words directly behind this text.
const char* ArchPlanText(int jaw) { return jaw == 0 ? "Upper Arch treatment plan " : "Lower Arch treatment plan "; }

}  // namespace

// The demonstration runs on a timer: this method builds the steps and starts it, and OnDemoTick
// shows one step per tick and stops it. demoRunning also blocks the right-button menus in the
// meantime.
void CDisplayPanel::StartTreatmentDemo() {
    IPanelTimeline* timeline = Timeline();
    // demoStep and demoLastStep are also equal before the first tick and at
    // the last step: only the running flag tells a second press.
    if (!Arch() || !timeline || demoRunning) return;
    // The selection is dropped and drawn before the steps are rebuilt, so it is gone even if
    // RebuildSteps fails and no demonstration starts.
    if (selectedTooth) DeselectTooth(selectedTooth);
    Render();
    if (demoLastStep != demoStep || !timeline->RebuildSteps(Arch())) return;
    // currentStep stays at 0 during the run and takes the last step only when the demonstration
    // ends.
    currentStep = 0;
    demoStep = 0;
    demoLastStep = 0;
    demoRunning = 1;
    demoTimerId = SetTimer(kDemoTimer, kDemoPeriodMs);
}

// Each tick shows demoStep and then raises it. With a last step of 3, four ticks show steps 0 to
// 3; the fifth finds 4 above 3 and stops. The last step is asked for again at each tick, and a
// missing timeline or arch ends the run as well.
void CDisplayPanel::OnDemoTick() {
    IPanelTimeline* timeline = Timeline();
    if (timeline && Arch()) demoLastStep = timeline->GetMaxTotalSteps(Arch());
    if (timeline && Arch() && demoStep <= demoLastStep) {
        // The steps of posing both jaws each ask for a draw: one frame shows them.
        DrawBatch batch(*this);
        timeline->GoToStep(Arch(), demoStep, trackedToothNumber);
        timeline->ShowStepNumber(demoStep);
        ++demoStep;
        Render();
        return;
    }
    KillTimer(demoTimerId);
    // This has to come before demoLastStep is cleared. The step commands then go on from the pose
    // the demonstration ended with.
    currentStep = demoLastStep;
    demoRunning = 0;
    demoStep = 0;
    demoLastStep = 0;
    if (timeline) timeline->UnhighlightNodes();
    Render();
}

// Callers must have checked the arch and the timeline, as StepBack and StepForward do; neither is
// checked here. A slot of -1 stands for no tracked tooth.
void CDisplayPanel::ShowCurrentStep(int slot) {
    // The steps of posing both jaws each ask for a draw: one frame shows them.
    DrawBatch batch(*this);
    IPanelTimeline* timeline = Timeline();
    timeline->GoToStep(Arch(), currentStep, slot);
    timeline->ShowStepNumber(currentStep);
    Render();
}

void CDisplayPanel::StepBack() {
    if (!Arch() || !Timeline() || currentStep < 0) return;
    // From step 3 this shows step 2. At step 0 the counter falls to -1, is set back to 0, and
    // nothing is posed or drawn.
    if (--currentStep < 0) {
        currentStep = 0;
        return;
    }
    ShowCurrentStep(trackedToothNumber);
}

void CDisplayPanel::StepForward() {
    IPanelTimeline* timeline = Timeline();
    if (!Arch() || !timeline || currentStep < 0) return;
    const int last = timeline->GetMaxTotalSteps(Arch());
    // Without steps there is nothing to show, and currentStep stays untouched.
    if (last == 0) return;
    // At the last step, say 5 of 5, the counter becomes 6, is taken back to 5, and the method ends
    // without a draw.
    if (++currentStep > last) {
        --currentStep;
        return;
    }
    ShowCurrentStep(trackedToothNumber);
}

void CDisplayPanel::JumpToStep(bool last) {
    IPanelTimeline* timeline = Timeline();
    if (!Arch() || !timeline) return;
    // Goes straight to the last step or to step 0. The tracked tooth is not passed on, and the
    // node highlights are cleared after the pose is set.
    currentStep = last ? timeline->GetMaxTotalSteps(Arch()) : 0;
    DrawBatch batch(*this);
    timeline->GoToStep(Arch(), currentStep, -1);
    timeline->UnhighlightNodes();
    timeline->ShowStepNumber(currentStep);
    Render();
}

void CDisplayPanel::OnRemoveNode() {
    IPanelTimeline* timeline = Timeline();
    if (!timeline) return;
    // The node is looked up where the right button went down, because the pointer has since moved
    // to the menu entry.
    timeline->RemoveNodeAt(rightClickX, rightClickY);
    ITimelineTool* tool = Overlay() ? Overlay()->GetTimeline() : nullptr;
    // The steps are rebuilt only while the timeline is visible and its plan has changed. Otherwise
    // the changed mark is not cleared here, so a later check can still find it.
    if (tool && tool->IsVisible() && timeline->IsPlanChanged()) {
        timeline->RebuildSteps(Arch());
        timeline->ClearPlanChanged();
    }
    Render();
}

void CDisplayPanel::OpenStepAdjustment() {
    IPanelTimeline* timeline = Timeline();
    if (!Arch() || !timeline || !partFactory) return;
    // The dialogs are made for this one use and destroyed when the method returns. A factory that
    // gives none ends the command quietly.
    std::unique_ptr<IPanelPlanDialogs> dialogs = partFactory->MakePlanDialogs();
    if (!dialogs) return;
    dialogs->RunStepAdjustment(timeline, Arch(), this);
    Render();
}

// Only a jaw that is shown and has teeth has its plan put aside; the plan of a hidden jaw is not
// touched here.
void CDisplayPanel::OnNewTreatmentPlan() {
    IPanelTimeline* timeline = Timeline();
    if (!Arch() || !timeline) return;
    for (int jaw = 0; jaw < 2; ++jaw)
        if (JawShown(*Arch(), jaw) && Arch()->JawHasTeeth(jaw)) timeline->HideArchPlan(jaw, true);
    timeline->SetVisible(true, Arch(), true);
    Render();
}

void CDisplayPanel::TogglePlanManagement() {
    // The flag flips even without a timeline. The toolbar button is not handled here;
    // LeavePlanManagement releases it after this call.
    planManagementOn = planManagementOn ? 0 : 1;
    if (IPanelTimeline* timeline = Timeline()) timeline->SetVisible(planManagementOn != 0, Arch(), false);
    Render();
}

// Clears the button's state as well as its pressed look, whereas ReleaseToolbarButton changes only
// the pressed look.
void CDisplayPanel::ReleasePlanManagementButton() {
    ToolbarOverlay* toolbar = Overlay() ? Overlay()->GetToolbar() : nullptr;
    if (!toolbar) return;
    toolbar->SetButtonPressed(false, toolbutton::kPlanManagement);
    toolbar->SetButtonState(toolbutton::kPlanManagement, false);
}

void CDisplayPanel::ToggleTrackTooth() {
    trackToothOn = !trackToothOn;
    // The number is taken once, when tracking is switched on; selecting another tooth later does
    // not change it here. With no tooth selected it is -1, although trackToothOn is set.
    trackedToothNumber = trackToothOn && selectedTooth ? selectedTooth->GetToothNumber() : -1;
}

void CDisplayPanel::OnLoadTreatmentPlan() {
    IPanelTimeline* timeline = Timeline();
    if (!Arch() || !timeline) return;
    timeline->SetVisible(true, Arch(), false);
    Render();
    PlanLoadChoice choice;
    std::unique_ptr<IPanelPlanDialogs> dialogs = partFactory ? partFactory->MakePlanDialogs() : nullptr;
    bool loaded = false;
    if (dialogs && dialogs->RunPlanLoad(planningCase->GetCaseFolder(), planningCase.get(), this, &choice)) {
        // A jaw is loaded only with both a choice and a name. The call stands before "|| loaded",
        // so the lower plan is still loaded after the upper one has succeeded; with the operands
        // swapped it would be skipped.
        if (choice.upperChoice >= 0 && !choice.upperName.empty())
            loaded = timeline->LoadPlan(planningCase->GetPlanFolder(0), choice.upperName, Arch()) || loaded;
        if (choice.lowerChoice >= 0 && !choice.lowerName.empty())
            loaded = timeline->LoadPlan(planningCase->GetPlanFolder(1), choice.lowerName, Arch()) || loaded;
    }
    // The counter names the step the teeth stand at: a loaded plan shows its
    // last step, and the step commands go on from there.
    if (loaded) {
        currentStep = timeline->GetMaxTotalSteps(Arch());
        timeline->GoToStep(Arch(), currentStep, -1);
        timeline->UnhighlightNodes();
    }
    // Runs after a cancelled or failed load too, and then shows the step that was current before.
    timeline->ShowStepNumber(currentStep);
    Render();
}

void CDisplayPanel::SaveArchPlan(int jaw) {
    IPanelTimeline* timeline = Timeline();
    if (!Arch() || !timeline || !partFactory) return;
    std::unique_ptr<IPanelPlanDialogs> dialogs = partFactory->MakePlanDialogs();
    if (!dialogs) return;
    // An arch without nodes writes nothing: saying it was saved would be wrong.
    if (timeline->GetNodeCount(jaw) == 0) {
        MessageBox(GetSafeHwnd(), std::string("There is no ") + ArchPlanText(jaw) + "to save.", "", MB_OK);
        return;
    }
    // The number in the tooth data file takes precedence over the planning case's own when there
    // is such a file.
    const std::string number = planningCase->GetToothDataFile() ? planningCase->GetToothDataFile()->GetCaseNumber() : planningCase->GetCaseNumber();
    const std::string name = dialogs->ProposePlanName(jaw, number, planningCase->GetPlanFolder(jaw));
    // A plan that could not be written has been reported by the timeline.
    if (!timeline->SavePlan(files::JoinPath(planningCase->GetCaseFolder(), "\\Working Folder\\Treatment\\"), name, jaw, programVersion))
        return;
    // Reached only after a successful save, so a failed one does not mark the moves as kept.
    planningCase->MarkMovesKept();
    MessageBox(GetSafeHwnd(),
               std::string(ArchPlanText(jaw)) + " < " + name + " > " +
                   "has been saved in TP list.\nTo access it, by clicking the 'Import TP' button to find it in TP list.",
               "", MB_OK);
}

// The attachments are written to file before the export dialog opens, so that the package can
// carry the current ones. A failure is reported with its path and reason and does not stop the
// export.
void CDisplayPanel::ExportPlanPackage() {
    if (!Arch()) return;
    if (IPanelTimeline* timeline = Timeline()) timeline->SetVisible(true, Arch(), false);
    Render();
    std::string path, reason;
    // A package with the attachments of before would not match its plans:
    // the user hears of it, and may still export.
    if (!planningCase->WriteAttachmentFile(&path, &reason))
        MessageBox(GetSafeHwnd(),
                   "The attachments could not be written to " + path + " (" + reason +
                       "), the package will carry the attachments saved before.",
                   "", MB_OK);
    std::unique_ptr<IPanelPlanDialogs> dialogs = partFactory ? partFactory->MakePlanDialogs() : nullptr;
    // Without dialogs nothing is exported, though the attachment file has been written by then.
    if (!dialogs) return;
    const ToothDataFile* data = planningCase->GetToothDataFile();
    dialogs->RunPlanExport(planningCase->GetCaseFolder(), data ? data->GetCaseNumber() : planningCase->GetCaseNumber(),
                           planningCase.get(), this);
}

void CDisplayPanel::ShowDoctorDocument() {
    if (!Arch()) return;
    std::unique_ptr<IPanelPlanDialogs> dialogs = partFactory ? partFactory->MakePlanDialogs() : nullptr;
    if (dialogs) dialogs->RunDoctorNotes(planningCase->GetCaseFolder(), this);
}

// Serves three menu commands with one set of dialogs; any other command value opens nothing.
void CDisplayPanel::RunCasePlanDialog(UINT command) {
    if (!Arch()) return;
    std::unique_ptr<IPanelPlanDialogs> dialogs = partFactory ? partFactory->MakePlanDialogs() : nullptr;
    if (!dialogs) return;
    if (command == CMenuList::kCaseHistory) dialogs->RunCaseHistory(planningCase.get(), this);
    if (command == CMenuList::kImportPlanPackage) {
        dialogs->RunPlanPackageImport(planningCase.get(), this);
        // Of the three, only the import is followed by a draw here.
        Render();
    }
    if (command == CMenuList::kPlanView) dialogs->OpenPlanView(planningCase.get(), this);
}
