// The treatment planning dialogs that the working panel runs: the name
// proposal of the plan save commands, the plan import and open dialog of the
// load command, the step-adjustment sheet, the plan package export and the
// doctor's notes. The treatment
// library implements them and registers a creator with the PanelPartFactory;
// each object serves one command.
#pragma once

#include <memory>
#include <string>

class PlanningCase;
class DentalArchAssembly;
class IPanelTimeline;
class Window;

// How the plan-load dialog ended: per jaw the row chosen (-1 none) and the
// plan's file name in that jaw's plan folder.
struct PlanLoadChoice {
    int upperChoice = -1;
    int lowerChoice = -1;
    std::string upperName;
    std::string lowerName;
};

class IPanelPlanDialogs {
public:
    virtual ~IPanelPlanDialogs() = default;
    // The next free plan name of the jaw (0 upper, 1 lower) in its plan folder.
    virtual std::string ProposePlanName(int jaw, const std::string& caseNumber, const std::string& planFolder) = 0;
    // Runs the plan import and open dialog of the open case modally over
    // parent; true when it ended with OK.
    virtual bool RunPlanLoad(const std::string& caseFolder, PlanningCase* openCase, Window* parent,
                             PlanLoadChoice* choice) = 0;
    // The modal "Step Adjustment" sheet with a page for each jaw whose plan on
    // the timeline has two or more nodes, the upper one first; not shown when
    // no plan has.
    virtual void RunStepAdjustment(IPanelTimeline* timeline, DentalArchAssembly* arch, Window* parent) = 0;
    // The modal plan package export of the open case: its plans listed, one
    // ticked per jaw, the package named and written under the case number.
    virtual void RunPlanExport(const std::string& caseFolder, const std::string& caseNumber, PlanningCase* openCase,
                               Window* parent) = 0;
    // The modal doctor's notes of the case folder.
    virtual void RunDoctorNotes(const std::string& caseFolder, Window* parent) = 0;
    // The modal case record of the open case, kept in its working folder.
    virtual void RunCaseHistory(PlanningCase* openCase, Window* parent) { (void)openCase; (void)parent; }
    // The modal bare package import into the open case; what the import
    // replaced of the open case is read again.
    virtual void RunPlanPackageImport(PlanningCase* openCase, Window* parent) { (void)openCase; (void)parent; }
    // The modeless plan view of the open case's plans over parent; it goes
    // with its window.
    virtual void OpenPlanView(PlanningCase* openCase, Window* parent) { (void)openCase; (void)parent; }
};
