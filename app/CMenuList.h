// The working panel's pop-up menus, built fresh at the cursor for each right
// press and destroyed again; the chosen command comes back to the owner as
// WM_COMMAND once the menu has closed.
#pragma once

#include "platform/ui.h"

class Window;

class CMenuList {
public:
    // Command ids of the menus.
    static constexpr UINT kRestoreTooth = 32892;
    static constexpr UINT kExtraction = 32893;
    static constexpr UINT kDeleteBookmark = 32795;
    static constexpr UINT kRenameBookmark = 32799;
    // No menu item sends it; the panel answers it when it arrives.
    static constexpr UINT kApplyBookmark = 61451;
    static constexpr UINT kDeleteItem = 1327;
    static constexpr UINT kOpenCase = 1725;
    static constexpr UINT kCloseCase = 1325;
    static constexpr UINT kToothNaming = 1728;
    static constexpr UINT kToothDataSettings = 1735;
    static constexpr UINT kHelp = 1729;
    static constexpr UINT kHeightCheck = 1736;
    static constexpr UINT kRemoveNode = 1732;
    static constexpr UINT kResetPlane = 1737;
    static constexpr UINT kPlaneDone = 1738;
    static constexpr UINT kPlaneCancel = 1739;
    // The bracket fine tuning, whose toolbar button is never placed.
    static constexpr UINT kAutoFineTune = 1740;
    // The maintenance dialogs no button opens, each by an item of its own
    // title; their ids are the dialogs' template numbers in a range of their own.
    static constexpr UINT kAdjustCoor = 34207;
    static constexpr UINT kPlanManagement = 34324;
    static constexpr const char* kAdjustCoorTitle = "坐标调节";
    static constexpr const char* kPlanManagementTitle = "方案管理";
    // What no button reaches: the desktop's actions on the case's tooth data
    // file, and the point-marker mode (its toolbar button is never placed).
    static constexpr UINT kToothDataFileActions = 1761;
    static constexpr UINT kPointMarkerMode = 1762;
    struct CaseTools {
        bool toothDataFile = false;  // the case has a tooth data file to act on
        bool pointMarkers = false;   // the mode can be switched
        bool pointMarkersOn = false; // the mode is on (the item is checked)
    };
    void SetCaseTools(const CaseTools& tools) { caseTools = tools; }
    // The case record, the bare package import and the plan view.
    static constexpr UINT kCaseHistory = 1763;
    static constexpr UINT kImportPlanPackage = 1764;
    static constexpr UINT kPlanView = 1765;
    // Both arches back where the case placed them: a command of a menu that
    // nothing loads, so no item sends it; the panel answers it when it arrives.
    static constexpr UINT kTrim = 32894;

    virtual ~CMenuList() = default;

    void ShowToothMenu(Window* owner);
    void ShowBookmarkMenu(Window* owner);
    void ShowDeleteMenu(Window* owner);
    void ShowNoCaseMenu(Window* owner);
    // fineTune: the case's brackets can be fine tuned (data above version 3.0).
    void ShowCaseMenu(Window* owner, bool fineTune = false);
    void ShowNodeMenu(Window* owner);
    void ShowOcclusalPlaneMenu(Window* owner);
    // On the menu being built: enabled, or greyed and disabled.
    void EnableItem(UINT id, bool enable);
    // Set before the case menu shows: the frame dialog acts on the selected
    // tooth, the plan management on the case's plans.
    void SetMaintenanceTargets(bool toothSelected, bool plans) {
        maintenanceTooth = toothSelected;
        maintenancePlans = plans;
    }

private:
    struct Item {
        UINT id;  // 0: a separator
        const char* text;
    };
    void Begin(std::initializer_list<Item> items);
    void Track(Window* owner);
    void AddCaseItems();
    void AddMaintenanceItems(bool caseOpen);

    PopupMenu menu;
    bool maintenanceTooth = false;
    bool maintenancePlans = false;
    CaseTools caseTools;
};
