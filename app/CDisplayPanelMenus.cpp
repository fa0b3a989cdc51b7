// The right-button menus of the working panel and the tooth menu's commands.
#include "app/CDisplayPanel.h"

#include "app/CMenuList.h"
#include "app/PanelOverlayTools.h"
#include "app/ScreenShot.h"
#include "controls/ShellContextMenu.h"
#include "core/MotionTransform.h"
#include "model/ArchFormChartLibrary.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/ui.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/ImageButton.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"

// SafeDownCast gives null for a picked prop that is not a ToothActor, so null means that no tooth
// lies at this point.
ToothActor* CDisplayPanel::ToothAt(int x, int y) {
    if (!teethAssembly) return nullptr;
    return ToothActor::SafeDownCast(Scene->PickInAssembly(x, y, teethAssembly));
}

// The click is offered in a fixed order: the collection being edited, the bookmark buttons, then
// the arch selector, tooth or timeline node. The first two can end the handling early, and the
// overlay then does not get the click.
void CDisplayPanel::OnVtkRightButtonDown() {
    if (!Arch() || !mousePickingEnabled || demoRunning) return;
    if (screenShot && screenShot->IsCaptureMode()) return;
    EventPosition(rightClickX, rightClickY);
    const int x = rightClickX, y = rightClickY;
    // menuTooth and the click position outlive this call: the restore and extract commands work on
    // menuTooth, and OnRemoveNode looks for its node at the stored position. A click beside the
    // teeth sets menuTooth to null, which those two commands check.
    menuTooth = ToothAt(x, y);

    // Data up to version 3.0 uses the first attachment collection. Later data uses the newer one,
    // except when its kind is 1, where the bracket collection is edited instead.
    IToothButtonCollection* edited = planningCase->GetDataVersion() <= 3.0f ? planningCase->GetAttachmentCollection()
                                     : planningCase->GetNewerAttachmentCollection() && planningCase->GetNewerAttachmentCollection()->GetKind() == 1 ? planningCase->GetBracketCollection()
                                                                                    : planningCase->GetNewerAttachmentCollection();
    if (edited && edited->IsEditMode()) {
        if (edited->HasSelectedItem()) {
            menuList->ShowDeleteMenu(this);
            return;
        }
        // If the collection reports a release, the click is used up and no menu opens.
        if (edited->ReleaseSelection()) return;
    }

    menuButton = Overlay()->HitTest(x, y);
    if (menuButton && menuButton->GetId() >= 101 && menuButton->GetId() <= 130) {
        menuList->ShowBookmarkMenu(this);
        return;
    }
    ArchSelectorOverlay* selector = Overlay()->GetArchSelector();
    // A tooth under the pointer takes precedence over the selector's menu.
    if (selector && selector->IsVisible() && !menuTooth) menuList->ShowOcclusalPlaneMenu(this);
    if (menuTooth) {
        menuList->ShowToothMenu(this);
    } else {
        ArchFormChartLibrary* charts = GetArchFormChartLibrary();
        IPanelTimeline* timeline = Timeline();
        // While the arch form charts are being edited, a click on a node does not open the node
        // menu.
        if (!(charts && charts->IsEditMode()) && timeline && timeline->HitNode(x, y)) menuList->ShowNodeMenu(this);
    }
    Overlay()->OnRightButtonDown(x, y);
}

void CDisplayPanel::ShowSystemMenu() {
    if (!Arch()) {
        menuList->ShowNoCaseMenu(this);
    } else if (frameAdjustModeOn) {
        MessageBox(GetSafeHwnd(), kQuitFrameAdjustText, "", MB_OK);
    } else {
        // The selection, timeline and tool states are handed over at each opening, before the menu
        // is shown, because they can change between two clicks.
        menuList->SetMaintenanceTargets(selectedTooth != nullptr, Timeline() != nullptr);
        CMenuList::CaseTools tools;
        tools.toothDataFile = !planningCase->GetToothDataPath().empty();
        tools.pointMarkers = planningCase->GetPointMarkers() != nullptr;
        tools.pointMarkersOn = pointMarkerModeOn != 0;
        menuList->SetCaseTools(tools);
        menuList->ShowCaseMenu(this, planningCase->GetDataVersion() > 3.0f);
    }
}

void CDisplayPanel::ShowToothDataFileMenu() {
    const std::string path = planningCase->GetToothDataPath();
    if (path.empty()) return;
    ShellContextMenu menu;
    menu.SetItems(path);
    POINT at{};
    // ShowMenu gets the cursor's position in screen coordinates, not the stored click, which is in
    // the scene's event coordinates.
    GetCursorPos(&at);
    menu.ShowMenu(this, at.x, at.y);
}

void CDisplayPanel::OnRestoreToothPosition() {
    if (!menuTooth || !Arch()) return;
    // The motion is cleared first and the prop's pose updated from it after; in the other order
    // the tooth would still be drawn at its moved place.
    menuTooth->GetMotionTransform()->Reset();
    menuTooth->UpdatePropPose();
    // As after a move: contacts, labels and what stands on the tooth follow
    // it; the glyph stays with the selected tooth.
    unsigned parts = PlanningCase::kEveryPart;
    if (menuTooth != selectedTooth) parts &= ~PlanningCase::kShowSelected;
    planningCase->FollowMovedTeeth(menuTooth->GetToothNumber() < 17 ? 0 : 1, menuTooth, parts);
    Render();
}

void CDisplayPanel::OnExtractTooth() {
    if (!menuTooth) return;
    if (MessageBox(GetSafeHwnd(), kExtractionQuestion, "", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    const int number = menuTooth->GetToothNumber();
    // The flag is set before the update, which gets the same change as a pair of number and new
    // state. Tooth 20, for example, is passed as jaw 1 with the pair 20, 1.
    menuTooth->SetExtracted(true);
    const int change[1][2] = {{number, 1}};
    UpdateToothExtraction(number < 17 ? 0 : 1, change, 1);
}
