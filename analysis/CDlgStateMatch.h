// The state-match window: a jaw choice and two buttons, importing a match file
// and saving the match state, that do nothing. No command opens it.
#pragma once

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

class ICaseWindow;
class QComboBox;

class CDlgStateMatch : public Dialog, public IToolWindow {
public:
    enum { IDD = 340 };
    enum ControlId { kJawType = 1327, kImportMatchFile = 1328, kSaveMatchState = 1329 };

    CDlgStateMatch();
    ~CDlgStateMatch() override = default;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override { return CreateModeless(parent) != FALSE; }
    void SetCaseWindow(ICaseWindow* p) override { panel = p; }
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }

    ICaseWindow* GetCaseWindow() const { return panel; }
    QComboBox* GetJawTypes() const { return jawTypes; }

    BOOL OnInitDialog() override;

private:
    ICaseWindow* panel = nullptr;  // the owner
    QComboBox* jawTypes = nullptr;
};
