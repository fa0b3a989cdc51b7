/*
 * Builds each pop-up menu afresh, shows it at the cursor and destroys it. Begin clears the menu
 * and appends a first list; the case menus then append more and grey items by id before Track
 * shows the result. Their state comes from the flags last given to SetCaseTools and
 * SetMaintenanceTargets, so those calls must come before ShowCaseMenu.
 */
#include "app/CMenuList.h"

#include "platform/window.h"

#include <utility>

void CMenuList::Begin(std::initializer_list<Item> items) {
    menu.DestroyMenu();
    for (const Item& item : items) {
        if (item.id == 0) menu.AppendMenu(MF_SEPARATOR);
        else menu.AppendMenu(MF_STRING, item.id, item.text);
    }
}

void CMenuList::Track(Window* owner) {
    POINT at{};
    GetCursorPos(&at);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, owner);
    // The greying goes with the menu, so it has to be set again for the next one.
    menu.DestroyMenu();
}

void CMenuList::EnableItem(UINT id, bool enable) {
    // Items are found by id, not position, so an item must be appended before it is enabled or
    // greyed.
    menu.EnableMenuItem(id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
}

void CMenuList::ShowToothMenu(Window* owner) {
    Begin({{kRestoreTooth, "Restore Original Position of This Tooth!"}, {0, ""}, {kExtraction, "Extraction"}, {0, ""}});
    Track(owner);
}

void CMenuList::ShowBookmarkMenu(Window* owner) {
    Begin({{kDeleteBookmark, "Delete This Bookmark"}, {kRenameBookmark, "Rename This Bookmark"}});
    Track(owner);
}

void CMenuList::ShowDeleteMenu(Window* owner) {
    Begin({{kDeleteItem, "Delete"}});
    Track(owner);
}

void CMenuList::AddCaseItems() {
    // Begin empties the menu, so this has to run before anything else is appended.
    Begin({{kOpenCase, "Open Case Dental Model"}, {0, ""}, {kCloseCase, "Close Case Dental Model"}, {0, ""},
           {kHeightCheck, "测量高度"}, {0, ""}, {kHelp, "Help"}, {0, ""}, {kToothDataSettings, "牙齿数据设置"},
           {kToothNaming, "设  置"}});
}

void CMenuList::ShowNoCaseMenu(Window* owner) {
    AddCaseItems();
    EnableItem(kOpenCase, true);
    EnableItem(kCloseCase, false);
    EnableItem(kToothNaming, false);
    EnableItem(kToothDataSettings, false);
    EnableItem(kHeightCheck, true);
    EnableItem(kHelp, true);
    // False greys both maintenance items whatever SetMaintenanceTargets last stored.
    AddMaintenanceItems(false);
    Track(owner);
}

void CMenuList::ShowCaseMenu(Window* owner, bool fineTune) {
    AddCaseItems();
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kAutoFineTune, "Auto fine-tune");
    EnableItem(kAutoFineTune, fineTune);
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kToothDataFileActions, "Tooth Data File");
    EnableItem(kToothDataFileActions, caseTools.toothDataFile);
    // The check mark and the enabling are independent: pointMarkersOn without pointMarkers gives a
    // checked but greyed item.
    menu.AppendMenu(MF_STRING | (caseTools.pointMarkersOn ? MF_CHECKED : 0), kPointMarkerMode, "Point Markers");
    EnableItem(kPointMarkerMode, caseTools.pointMarkers);
    // These three are never passed to EnableItem, so they stay enabled as appended.
    menu.AppendMenu(MF_STRING, kCaseHistory, "病历");
    menu.AppendMenu(MF_STRING, kImportPlanPackage, "导入治疗方案");
    menu.AppendMenu(MF_STRING, kPlanView, "治疗方案");
    EnableItem(kOpenCase, false);
    EnableItem(kCloseCase, true);
    EnableItem(kToothNaming, true);
    EnableItem(kToothDataSettings, true);
    EnableItem(kHeightCheck, true);
    EnableItem(kHelp, true);
    AddMaintenanceItems(true);
    Track(owner);
}

void CMenuList::AddMaintenanceItems(bool caseOpen) {
    menu.AppendMenu(MF_SEPARATOR);
    const std::pair<UINT, const char*> items[] = {{kAdjustCoor, kAdjustCoorTitle},
                                                  {kPlanManagement, kPlanManagementTitle}};
    for (const auto& [id, title] : items) menu.AppendMenu(MF_STRING, id, title);
    // With a case open, a selected tooth and no plans, the first item is enabled and the second
    // greyed.
    EnableItem(kAdjustCoor, caseOpen && maintenanceTooth);
    EnableItem(kPlanManagement, caseOpen && maintenancePlans);
}

void CMenuList::ShowNodeMenu(Window* owner) {
    Begin({{kRemoveNode, "Remove This Node"}});
    Track(owner);
}

void CMenuList::ShowOcclusalPlaneMenu(Window* owner) {
    Begin({{kResetPlane, "重置合平面"}, {0, ""}, {kPlaneDone, "完成"}, {0, ""}, {kPlaneCancel, "Cancel"}, {0, ""}});
    Track(owner);
}
