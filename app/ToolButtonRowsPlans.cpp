// Dispatcher rows of the treatment timeline's buttons and the toolbar's plan
// buttons.
#include "app/ToolButtonTable.h"

#include "app/CDisplayPanel.h"

std::vector<ToolButtonRow> PlanToolButtonRows() {
    return {
        {22, [](CDisplayPanel& p) { p.TogglePlanManagement(); }},
        {25, [](CDisplayPanel& p) { p.ToggleTrackTooth(); }},
        {200, [](CDisplayPanel& p) { p.StepBack(); }},
        {201, [](CDisplayPanel& p) { p.StepForward(); }},
        {202, [](CDisplayPanel& p) { p.StartTreatmentDemo(); }},
        {203, [](CDisplayPanel& p) { p.OpenStepAdjustment(); }},
        {204, [](CDisplayPanel& p) { p.GoToFirstStep(); }},
        {205, [](CDisplayPanel& p) { p.GoToLastStep(); }},
        {206, [](CDisplayPanel& p) { p.SaveUpperPlan(); }},
        {207, [](CDisplayPanel& p) { p.SaveLowerPlan(); }},
        {210, [](CDisplayPanel& p) { p.OnNewTreatmentPlan(); }},
        {211, [](CDisplayPanel& p) { p.OnLoadTreatmentPlan(); }},
    };
}
