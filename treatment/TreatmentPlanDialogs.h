// The plan dialogs as the working panel runs them: the plan-name proposal,
// the plan import and open dialog, the step-adjustment sheet, the plan
// package export and the doctor's notes.
#pragma once

#include "app/IPanelPlanDialogs.h"

class TreatmentPlanDialogs : public IPanelPlanDialogs {
public:
    std::string ProposePlanName(int jaw, const std::string& caseNumber, const std::string& planFolder) override;
    bool RunPlanLoad(const std::string& caseFolder, PlanningCase* openCase, Window* parent,
                     PlanLoadChoice* choice) override;
    // The timeline must be the treatment timeline tool; any other shows nothing.
    void RunStepAdjustment(IPanelTimeline* timeline, DentalArchAssembly* arch, Window* parent) override;
    void RunPlanExport(const std::string& caseFolder, const std::string& caseNumber, PlanningCase* openCase,
                       Window* parent) override;
    void RunDoctorNotes(const std::string& caseFolder, Window* parent) override;
    // The record is "Working Folder\CaseRecord.txt" of the case, read first when it is there.
    void RunCaseHistory(PlanningCase* openCase, Window* parent) override;
    void RunPlanPackageImport(PlanningCase* openCase, Window* parent) override;
    void OpenPlanView(PlanningCase* openCase, Window* parent) override;
};
