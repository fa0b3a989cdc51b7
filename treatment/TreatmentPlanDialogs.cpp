/*
 * Runs each plan dialog as a local object: the case data goes in through setters, the dialog runs
 * modally, and results are read before it goes out of scope. The class holds no state, so calls do
 * not depend on one another. The name proposal and the plan view depart from this pattern, the
 * first by showing nothing and the second by using a static Open.
 */
#include "treatment/TreatmentPlanDialogs.h"

#include "app/IPanelOverlayTools.h"
#include "app/PlanningCase.h"
#include "treatment/CDlgCaseHistory.h"
#include "treatment/CDlgCompressedRx.h"
#include "treatment/CDlgDecompressFile.h"
#include "treatment/CDlgDoctorDoc.h"
#include "treatment/CDlgLoadRx.h"
#include "treatment/CDlgSaveFile.h"
#include "treatment/CDlgShowRx.h"
#include "platform/fs.h"

std::string TreatmentPlanDialogs::ProposePlanName(int jaw, const std::string& caseNumber,
                                                  const std::string& planFolder) {
    // The save commands use the dialog's proposal without showing it.
    CDlgSaveFile dialog;
    // Jaw, case number and folder are all set before GetFullName is asked for the proposal.
    dialog.SetJaw(jaw);
    dialog.SetCaseNumber(caseNumber);
    dialog.SetFolder(planFolder);
    return dialog.GetFullName();
}

bool TreatmentPlanDialogs::RunPlanLoad(const std::string& caseFolder, PlanningCase* openCase, Window* parent,
                                       PlanLoadChoice* choice) {
    CDlgLoadRx dialog(parent);
    dialog.SetCaseFolder(caseFolder);
    dialog.SetCase(openCase);
    // On any other result choice stays untouched, so the caller must test the return value before
    // using it. After IDOK choice must not be null.
    if (dialog.DoModal() != IDOK) return false;
    choice->upperChoice = dialog.GetUpperChoice();
    choice->lowerChoice = dialog.GetLowerChoice();
    choice->upperName = dialog.GetUpArchPlanName();
    choice->lowerName = dialog.GetDownArchPlanName();
    return true;
}

void TreatmentPlanDialogs::RunStepAdjustment(IPanelTimeline* timeline, DentalArchAssembly* arch, Window* parent) {
    // The sheet belongs to the timeline, so without one there is nothing to run.
    if (timeline) timeline->RunStepAdjustment(arch, parent);
}

void TreatmentPlanDialogs::RunPlanExport(const std::string& caseFolder, const std::string& caseNumber,
                                         PlanningCase* openCase, Window* parent) {
    CDlgCompressedRx dialog(parent);
    // Folder and number come from the arguments, so the export also runs with no case open. An
    // open case only adds its versions and attachments.
    dialog.SetCaseInfo(caseFolder, caseNumber);
    if (openCase)
        dialog.SetOpenCase(
            OpenCaseInfo(openCase->GetProgramVersion(), openCase->GetCaseNumber(), openCase->GetDataVersion()));
    if (openCase) dialog.SetAttachments(openCase->GetPlanCollection());
    dialog.DoModal();
}

void TreatmentPlanDialogs::RunDoctorNotes(const std::string& caseFolder, Window* parent) {
    CDlgDoctorDoc dialog(parent);
    dialog.SetCaseFolder(caseFolder);
    dialog.DoModal();
}

void TreatmentPlanDialogs::RunCaseHistory(PlanningCase* openCase, Window* parent) {
    if (!openCase) return;
    // The path is built from the open case's folder, which is why a null case returns first.
    const std::string path = files::JoinPath(openCase->GetCaseFolder(), "\\Working Folder\\CaseRecord.txt");
    CDlgCaseHistory dialog(parent);
    dialog.LoadRecord(path);
    dialog.SetRecordPath(path);
    dialog.DoModal();
}

void TreatmentPlanDialogs::RunPlanPackageImport(PlanningCase* openCase, Window* parent) {
    if (!openCase) return;
    CDlgDecompressFile dialog(parent);
    dialog.SetCaseFolder(openCase->GetCaseFolder());
    // Unlike the export, the import needs an open case: folder, versions and the case itself are
    // all taken from it.
    dialog.SetOpenCase(
        OpenCaseInfo(openCase->GetProgramVersion(), openCase->GetCaseNumber(), openCase->GetDataVersion()));
    dialog.SetCase(openCase);
    dialog.DoModal();
}

void TreatmentPlanDialogs::OpenPlanView(PlanningCase* openCase, Window* parent) {
    if (openCase) CDlgShowRx::Open(parent, openCase->GetCaseFolder());
}
