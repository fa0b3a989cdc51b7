// The plan management window: a new plan, a plan loaded, and (not yet) a
// plan exported. Its close box leaves plan management and releases the
// toolbar's plan management button.
#pragma once

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

class ICaseWindow;
class IPlanManagement;

class CDlgTpManagement : public Dialog, public IToolWindow {
public:
    enum { IDD = 324 };
    enum ControlId { kImport = 1001, kExport = 1002, kNew = 1249 };

    CDlgTpManagement();
    ~CDlgTpManagement() override = default;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override { return CreateModeless(parent) != FALSE; }
    void SetCaseWindow(ICaseWindow* p) override;
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }

    // Who carries out the commands (the panel unless a test says otherwise).
    void SetPlanManagement(IPlanManagement* commands) { plans = commands; }

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;

private:
    IPlanManagement* plans = nullptr;  // the panel's by default
};
