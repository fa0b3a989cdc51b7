// Dispatcher rows of the treatment timeline's buttons and the toolbar's plan
// buttons.
#include "app/ToolButtonTable.h"

#include "scene/ToolButtonIds.h"

#include "app/CDisplayPanel.h"

// Each row hands over to one panel method and asks for no draw itself, unlike the view and
// arch-form rows, so any redraw a plan button needs has to come from the method it calls.
std::vector<ToolButtonRow> PlanToolButtonRows() {
    // The order of the rows has no effect, since actions are looked up by id. An id must stay
    // unique across all the groups, though: the table keeps one action per id, and a group merged
    // later would replace the one given here.
    return {
        {toolbutton::kPlanManagement, [](CDisplayPanel& p) { p.TogglePlanManagement(); }},
        {toolbutton::kTrackTooth, [](CDisplayPanel& p) { p.ToggleTrackTooth(); }},
        {toolbutton::kStepBack, [](CDisplayPanel& p) { p.StepBack(); }},
        {toolbutton::kStepForward, [](CDisplayPanel& p) { p.StepForward(); }},
        {toolbutton::kPlayPlan, [](CDisplayPanel& p) { p.StartTreatmentDemo(); }},
        {toolbutton::kStepAdjustment, [](CDisplayPanel& p) { p.OpenStepAdjustment(); }},
        {toolbutton::kFirstStep, [](CDisplayPanel& p) { p.GoToFirstStep(); }},
        {toolbutton::kLastStep, [](CDisplayPanel& p) { p.GoToLastStep(); }},
        {toolbutton::kSaveUpperPlan, [](CDisplayPanel& p) { p.SaveUpperPlan(); }},
        {toolbutton::kSaveLowerPlan, [](CDisplayPanel& p) { p.SaveLowerPlan(); }},
        {toolbutton::kNewPlan, [](CDisplayPanel& p) { p.OnNewTreatmentPlan(); }},
        {toolbutton::kLoadPlan, [](CDisplayPanel& p) { p.OnLoadTreatmentPlan(); }},
        {toolbutton::kCollisionTable, [](CDisplayPanel& p) { p.ShowCollisionTable(); }},
        {toolbutton::kMovementTable, [](CDisplayPanel& p) { p.ShowMovementTable(); }},
        {toolbutton::kExportPlans, [](CDisplayPanel& p) { p.ExportPlanPackage(); }},
    };
}
