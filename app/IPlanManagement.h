// The plan commands the plan management window sends to the window that
// shows the case. The working panel implements them; the window's tests put
// a recording double in its place.
#pragma once

class IPlanManagement {
public:
    virtual ~IPlanManagement() = default;
    // Clears the plans of the shown jaws that hold teeth and shows the
    // timeline with empty rows ready for nodes.
    virtual void OnNewTreatmentPlan() = 0;
    // Opens the plans chosen in (or imported through) the plan-load dialog.
    virtual void OnLoadTreatmentPlan() = 0;
    // Plan management (the toolbar's button) switched, and whether it is on.
    virtual void TogglePlanManagement() = 0;
    virtual bool IsPlanManagementOn() const = 0;
    // The toolbar's plan management button shown released, with its first picture.
    virtual void ReleasePlanManagementButton() = 0;
};
