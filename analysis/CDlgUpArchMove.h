// The jaw movement panel: twelve picture buttons that move the upper jaw as
// a whole one step each (the panel's move commands with target 12), and a
// reset that puts the jaw back where it was loaded.
#pragma once

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

class ICaseWindow;
class IToothMoveCommands;

class CDlgUpArchMove : public Dialog, public IToolWindow {
public:
    enum { IDD = 329 };
    enum ControlId {
        kReset = 1002,
        kMoveLeft = 1014,
        kBackward = 1015,
        kForward = 1016,
        kDownward = 1017,
        kUpward = 1018,
        kCloseMouth = 1019,
        kOpenMouth = 1020,
        kRightUp = 1021,
        kLeftUp = 1022,
        kLateralLeft = 1023,
        kLateralRight = 1024,
        kMoveRight = 1043,
        kMaxilla = 1288,
        kMandible = 1289,
    };
    // The panel's move target of the upper jaw assembly.
    static constexpr int kUpperArchTarget = 12;

    CDlgUpArchMove();
    ~CDlgUpArchMove() override = default;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override { return CreateModeless(parent) != FALSE; }
    // The panel, which also carries out the moves.
    void SetCaseWindow(ICaseWindow* p) override;
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }

    // Who carries out the moves (the panel unless a test says otherwise).
    void SetMoveCommands(IToothMoveCommands* commands) { moves = commands; }
    void OnSelectMaxilla();
    void OnSelectMandible();
    // One button's move.
    void OnMoveButton(int id);
    // The selected jaw back to its loaded placement; the teeth's own poses stay.
    void OnReset();
    int GetJaw() const { return jaw; }

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Closed by the window system all the same (or by Escape): the jaw
    // movement mode ends with it.
    void OnClose() override;

private:
    int jaw = 0;
    ICaseWindow* panel = nullptr;         // the owner
    IToothMoveCommands* moves = nullptr;  // the panel's by default
    int moveTarget = kUpperArchTarget;
};
