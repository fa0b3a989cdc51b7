// The analysis tools of the toolbar and the timeline: crowding and Bolton
// analysis, bite check, standard arch form, single-tooth window, jaw
// movement panel, the spacing and movement tables, and how the other modes
// leave them.
#include "app/CDisplayPanel.h"

#include "app/IPanelOverlayTools.h"
#include "collision/CollMouthType.h"
#include "model/AndrewsPlane.h"
#include "model/ArchFormChartLibrary.h"
#include "model/DentalArchAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "platform/ui.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"

namespace {

// Switches the analysis tools and tables on and off so that a tool being entered clears the others
// away. A tool's handler changes its own state, passes its button id to ExitOtherModes, then sets
// up view, model and dialog. LeaveAnalysisModes works from the other side and switches off what is
// still on, except the tool whose id it gets. Crowding, single-tooth window and jaw panel are
// flags of the panel, while bite check and arch selector are asked for their own state. The two
// tables go by whether their windows are visible.
constexpr const char* kLackInformationText = "lack necessary information";

}  // namespace

vtkRenderer* CDisplayPanel::GetCaseOverlayRenderer() { return Overlay(); }

// Does nothing unless the arch selector is showing, so callers need no test of their own. The
// toolbar button is released here because the tool is being left without a press on it.
void CDisplayPanel::LeaveStandardArch() {
    if (!ArchSelectorShown()) return;
    Overlay()->GetArchSelector()->SetVisible(false);
    if (standardArchDialog) standardArchDialog->OnHideOcclusalPlane();
    if (planningCase->GetOcclusalPlane()) planningCase->GetOcclusalPlane()->SetForceUpdate(false);
    if (ArchFormChartLibrary* charts = GetArchFormChartLibrary()) charts->Show(false);
    ReleaseToolbarButton(toolbutton::kStandardArch);
    if (standardArchDialog) standardArchDialog->Show(false);
}

// The id is that of the tool being entered, whose own block is skipped. With kCrowding, for
// example, crowding stays while arch selector, single-tooth window, jaw panel and bite check are
// closed if they are on.
void CDisplayPanel::LeaveAnalysisModes(int buttonId) {
    if (crowdingModeOn && buttonId != toolbutton::kCrowding) {
        crowdingModeOn = 0;
        if (ICrowding* model = planningCase->GetCrowding()) {
            model->SetPickEnabled(false);
            model->SetVisible(false);
        }
        if (crowdingDialog) {
            crowdingDialog->ShowWidthBars(false);
            crowdingDialog->Show(false);
        }
        ReleaseToolbarButton(toolbutton::kCrowding);
    }
    if (buttonId != toolbutton::kStandardArch) LeaveStandardArch();
    // The two collision buttons are exempt as well, so contacts can be switched while the
    // single-tooth window stays open.
    if (singleToothViewOn && buttonId != toolbutton::kSingleTooth && buttonId != toolbutton::kIntraArchCollisions &&
        buttonId != toolbutton::kInterArchCollisions) {
        // The flag was just tested, so the toggle takes its closing branch; it does not touch the
        // toolbar, hence the release after it.
        ToggleSingleToothView();
        ReleaseToolbarButton(toolbutton::kSingleTooth);
    }
    if (jawBonePanelShown && buttonId != toolbutton::kJawBonePanel) {
        ToggleJawBonePanel();
        ReleaseToolbarButton(toolbutton::kJawBonePanel);
    }
    IBiteCheck* check = planningCase->GetBiteCheck();
    // The handler toggles, so it is called here just while the check is active; otherwise leaving
    // would switch it on.
    if (check && check->IsActive() && buttonId != toolbutton::kBiteCheck) {
        OnBiteCheckTool();
        ReleaseToolbarButton(toolbutton::kBiteCheck);
    }
}

// ---- crowding ------------------------------------------------------------------------

void CDisplayPanel::OnCrowdingTool() {
    if (!Arch()) return;
    ICrowding* model = planningCase->GetCrowding();
    if (crowdingModeOn) {
        crowdingModeOn = 0;
        if (model) model->SetVisible(false);
        if (crowdingDialog) {
            crowdingDialog->ShowWidthBars(false);
            crowdingDialog->Show(false);
        }
        Render();
        return;
    }
    const bool upperShown = !Arch()->IsUpperJawHidden(), lowerShown = !Arch()->IsLowerJawHidden();
    // Jaw 0 is the upper, 1 the lower. With both shown the lower is hidden and 0 kept; with the
    // lower alone it becomes 1.
    int jaw = 0;
    if (upperShown && lowerShown)
        ShowUpperJawOnly();
    else if (lowerShown)
        jaw = 1;
    if (model) model->SetCurrentJaw(jaw);
    OnOcclusalView();
    ExitOtherModes(toolbutton::kCrowding);
    crowdingModeOn = 1;
    if (model) model->SetVisible(true);
    if (selectedTooth) DeselectTooth(selectedTooth);
    if (model) model->ComputeBolton();
    if (crowdingDialog) {
        crowdingDialog->UpdateValues();
        ShowToolWindowBesideTeeth(crowdingDialog.get());
    }
    // ToggleGumSurface flips the state, so it is called just when a surface exists and is off.
    if (planningCase->GetGingivaSurface() && !planningCase->GetGingivaSurface()->IsEnabled()) ToggleGumSurface();
    Render();
}

// The result tells the caller whether crowding mode took the click: false with the mode off, true
// with it on, even if no point was added.
bool CDisplayPanel::PickArchPoint(int x, int y) {
    if (!crowdingModeOn) return false;
    ICrowding* model = planningCase->GetCrowding();
    OcclusalPlane* plane = planningCase->GetOcclusalPlane();
    // 2 stands for no model. It fails the jaw test below, which is what keeps AddArchPoint from
    // being called through a null pointer.
    const int jaw = model ? model->GetCurrentJaw() : 2;
    if (plane && (jaw == 0 || jaw == 1)) {
        float point[3];
        plane->IntersectViewRay(jaw, x, y, point);
        model->AddArchPoint(point);
    }
    Render();
    return true;
}

// ---- bite check -----------------------------------------------------------------------

void CDisplayPanel::OnBiteCheckTool() {
    IBiteCheck* check = planningCase->GetBiteCheck();
    if (!Arch() || !check) return;
    if (check->IsActive()) {
        check->SetActive(false);
        check->SetVisible(false);
        if (biteCheckBar) biteCheckBar->Show(false);
    } else {
        // Activated first, so the id passed next matters: LeaveAnalysisModes run with another id
        // would find the check active and call this handler again, switching it off.
        check->SetActive(true);
        ExitOtherModes(toolbutton::kBiteCheck);
        check->TakeJawMeshes(Arch());
        // Position 0 goes with the slider reset below, so that bar and jaws start from the same
        // place.
        check->SetPosition(0);
        check->SetVisible(true);
        if (IBiteCheckBar* bar = biteCheckBar ? biteCheckBar->GetBiteCheckBar() : nullptr) bar->ResetSlider();
        if (biteCheckBar) biteCheckBar->Show(true);
    }
    Render();
}

// ---- standard arch form ---------------------------------------------------------------

bool CDisplayPanel::IsStandardArchOn() const { return ArchSelectorShown(); }

void CDisplayPanel::OnStandardArchTool() {
    ArchSelectorOverlay* selector = Overlay() ? Overlay()->GetArchSelector() : nullptr;
    if (!Arch() || !selector) return;
    // The selector's own visibility is the tool's state; there is no separate flag, so hiding the
    // selector elsewhere makes the next press open the tool.
    const bool visible = !selector->IsVisible();
    selector->SetVisible(visible);
    // Brackets and older data work on the Andrews plane when the crown axes are there.
    ClinicalCrownMajorAxis* axes = planningCase->CrownAxes();
    IToothButtonCollection* newer = planningCase->GetNewerAttachmentCollection();
    const bool brackets = newer && newer->GetKind() == 1;
    // Loaded crown axes are needed in either case. With them, version 3.0 data takes the Andrews
    // plane, while version 4.0 data takes it just for a collection of kind 1; all else falls to
    // the occlusal plane.
    OcclusalPlane* plane = axes && axes->IsLoaded() && (planningCase->GetDataVersion() <= 3.0f || brackets)
                               ? static_cast<OcclusalPlane*>(planningCase->GetAndrewsPlane())
                               : planningCase->GetOcclusalPlane();
    if (plane) plane->SetForceUpdate(visible);
    if (ArchFormChartLibrary* charts = GetArchFormChartLibrary()) charts->Show(visible);
    if (visible) {
        ExitOtherModes(toolbutton::kStandardArch);
        if (standardArchDialog) standardArchDialog->Show(true);
        // Two jaws would overlap in the occlusal view, so the lower is hidden; a jaw shown alone
        // stays.
        if (!Arch()->IsUpperJawHidden() && !Arch()->IsLowerJawHidden()) ShowUpperJawOnly();
        OnOcclusalView();
        if (standardArchDialog) {
            standardArchDialog->OnShowStdArch();
            standardArchDialog->OnShowOcclusalPlane();
        }
        // The annotations are cleared before the selected tooth is selected again; the other way
        // round its annotation would be hidden too.
        for (int slot = 1; slot <= 32; ++slot)
            if (ToothActor* tooth = Arch()->GetTooth(slot); tooth && tooth->IsAnnotationShown())
                tooth->SetAnnotationVisible(false);
        // Selecting again shows the selected tooth's annotation with the arch selector.
        if (selectedTooth) SelectTooth(selectedTooth);
    } else {
        if (standardArchDialog) {
            standardArchDialog->Show(false);
            standardArchDialog->OnHideOcclusalPlane();
        }
    }
    Render();
}

// ---- single tooth and jaw movement -----------------------------------------------------

void CDisplayPanel::ToggleSingleToothView() {
    // Neither branch draws or touches the toolbar button; that is left to the caller.
    if (!singleToothViewOn) {
        singleToothViewOn = true;
        ExitOtherModes(toolbutton::kSingleTooth);
        ShowSingleToothView();
        if (singleToothDialog) ShowToolWindowBesideTeeth(singleToothDialog.get());
    } else {
        singleToothViewOn = false;
        if (singleToothDialog) singleToothDialog->Show(false);
    }
}

void CDisplayPanel::ToggleJawBonePanel() {
    if (jawBonePanelShown) {
        if (jawBoneMoveDialog) jawBoneMoveDialog->Show(false);
        jawBonePanelShown = 0;
        return;
    }
    ExitOtherModes(toolbutton::kJawBonePanel);
    ShowBothJaws();
    jawBonePanelShown = 1;
    if (jawBoneMoveDialog) ShowToolWindowBesideTeeth(jawBoneMoveDialog.get());
}

// ---- the spacing and movement tables ----------------------------------------------------

namespace {

// A second press of the button that opened a tool window closes it.
bool HideIfShown(IToolWindow* tool) {
    // True means the window was open and is now hidden, so the caller stops. A missing tool, a
    // window not yet created or a hidden one gives false, and the caller goes on to open it.
    Window* window = tool ? tool->GetWindow() : nullptr;
    if (!window || !window->GetSafeHwnd() || !window->IsWindowVisible()) return false;
    tool->Show(false);
    return true;
}

}  // namespace

void CDisplayPanel::ShowCollisionTable() {
    if (HideIfShown(collisionInfoDialog.get())) return;
    if (!Arch() || !Arch()->IsDataLoaded()) {
        MessageBox(GetSafeHwnd(), kLackInformationText, "", MB_OK);
        return;
    }
    CollMouthType* engine = Arch()->GetCollisionEngine();
    // The table needs contacts within each arch; the display's own choice comes back after.
    const bool switchedOn = !intraArchCollisionShown && engine;
    // If contacts within the arch are already shown, switchedOn is false and the engine's setting
    // is left alone, both here and after the fill.
    if (switchedOn) engine->setIntraArch(true);
    if (IPlanTable* table = collisionInfoDialog ? collisionInfoDialog->GetPlanTable() : nullptr)
        table->SetTreatmentArches(Timeline());
    if (switchedOn) engine->setIntraArch(false);
    // The fill put the teeth back; the contacts shown are theirs again.
    Arch()->RefreshCollisions(false);
    if (collisionInfoDialog) collisionInfoDialog->Show(true);
    // Both tables go to the top right corner, so opening one hides the other.
    if (moveInfoDialog) moveInfoDialog->Show(false);
    PlaceToolWindowTopRight(collisionInfoDialog.get());
}

void CDisplayPanel::ShowMovementTable() {
    if (HideIfShown(moveInfoDialog.get())) return;
    if (!Arch()) return;
    if (IPlanTable* table = moveInfoDialog ? moveInfoDialog->GetPlanTable() : nullptr) {
        table->SetTreatmentArches(Timeline());
        table->FillTable();
    }
    IGingivaSurface* gum = planningCase->GetGingivaSurface();
    // Automatic gum updates pause while both jaws' moved teeth are committed and resume before the
    // extractions; a return added in between would leave them off.
    if (gum) gum->SetAutoUpdate(false);
    Arch()->CommitMovedTeeth(0);
    Arch()->CommitMovedTeeth(1);
    if (gum) gum->SetAutoUpdate(true);
    Arch()->CommitExtractions(0);
    Arch()->CommitExtractions(1);
    if (moveInfoDialog) moveInfoDialog->Show(true);
    if (collisionInfoDialog) collisionInfoDialog->Show(false);
    PlaceToolWindowTopRight(moveInfoDialog.get());
}
