// The treatment planning dialogs that the working panel runs: the name
// proposal of the plan save commands, the plan import and open dialog of the
// load command and the pages of the step-adjustment sheet. The treatment
// library implements them and registers a creator with the PanelPartFactory;
// each object serves one command.
#pragma once

#include <memory>
#include <string>

class CDisplayPanel;
class DentalArchAssembly;
class IPanelTimeline;
class PropertyPage;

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
    // Runs the plan import and open dialog modally; true when it ended with OK.
    virtual bool RunPlanLoad(const std::string& caseFolder, CDisplayPanel* panel, PlanLoadChoice* choice) = 0;
    // The step-adjustment page of a jaw, editing that jaw's plan on the timeline.
    virtual std::unique_ptr<PropertyPage> MakeStepAdjustPage(int jaw, IPanelTimeline* timeline,
                                                             DentalArchAssembly* arch) = 0;
};
