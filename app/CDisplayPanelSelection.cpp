// Picking and tooth selection: the panel's mouse hooks, the double click and
// the select, deselect and multi-selection operations.
#include "app/CDisplayPanel.h"
#include "app/ScreenShot.h"

#include "app/IPanelCaseParts.h"
#include "app/PanelOverlayTools.h"
#include "app/ToothMoveReadout.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/JawBoneLibrary.h"
#include "model/OcclusalPlane.h"
#include "model/PropSurface.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/ImageButton.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/MoveSliderOverlay.h"
#include "scene/OverlayRenderer.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SceneRenderer.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/SphereMarker.h"
#include "scene/ToolButtonIds.h"
#include "scene/ToolbarOverlay.h"
#include "scene/vtkMyWin32RenderWindowInteractor.h"

#include <vtkAssembly.h>

namespace {

// Everything of the toolbar hidden but the frame-adjust button.
void ShowOnlyFrameAdjustButton(ToolbarOverlay* toolbar) {
    if (!toolbar) return;
    // The order matters: the whole bar is hidden first, then the one button is brought back.
    toolbar->SetVisible(false);
    toolbar->SetButtonVisible(true, toolbutton::kFrameAdjust);
}

}  // namespace

// Without an interactor both coordinates come back as 0, so callers may use them unchecked.
void CDisplayPanel::EventPosition(int& x, int& y) const {
    x = y = 0;
    if (!Interactor) return;
    const int* p = Interactor->GetEventPosition();
    x = p[0];
    y = p[1];
}

// A non-null result means both that a collection exists and that it is being edited, so callers
// need no second test before sending it clicks.
IToothButtonCollection* CDisplayPanel::EditedCollection() const {
    IToothButtonCollection* c = ToothItemCollection();
    return c && c->IsEditMode() ? c : nullptr;
}

JawBone* CDisplayPanel::JawBones() const {
    JawBoneLibrary* library = GetJawBoneLibrary();
    return library ? library->GetJawBone() : nullptr;
}

bool CDisplayPanel::ArchSelectorShown() const {
    ArchSelectorOverlay* selector = Overlay() ? Overlay()->GetArchSelector() : nullptr;
    return selector && selector->IsVisible();
}

IPanelMultiToothMove* CDisplayPanel::MultiToothButtons() const {
    return overlayTools ? overlayTools->GetPanelMultiToothMove() : nullptr;
}

// Covers the handles and both sliders, each of which may be absent. The move read-out is not
// included: callers that hide these tools hide it separately.
void CDisplayPanel::ShowMoveTools(bool show) {
    OverlayRenderer* overlay = Overlay();
    if (!overlay) return;
    if (RotateHandleOverlay* handles = overlay->GetRotateHandles()) handles->SetVisible(show);
    if (MoveSliderOverlay* slider = overlay->GetTranslationSlider()) slider->SetVisible(show);
    if (MoveSliderOverlay* slider = overlay->GetRotationSlider()) slider->SetVisible(show);
}

// The overjet and overbite belong to the whole arch, so they are set even when no tooth is given;
// only the tooth's own move needs one.
void CDisplayPanel::ShowReadoutFor(ToothActor* tooth) {
    MoveInfoAssembly* readout = Overlay() ? Overlay()->GetMoveInfo() : nullptr;
    if (!readout || !Arch()) return;
    readout->SetOverjetOverbite(Arch()->GetOverjet(), Arch()->GetOverbite());
    if (!tooth) return;
    // The panel owns this object and the overlay gets a plain pointer to it, so it is kept in a
    // member and not in a local that would die on return.
    readoutTooth = std::make_unique<ToothMoveReadout>(tooth);
    readout->ShowToothMove(readoutTooth.get());
}

// ---- mouse hooks ---------------------------------------------------------------------

void CDisplayPanel::OnVtkLeftButtonDown() {
    int x, y;
    EventPosition(x, y);
    // A press on a handle of the edited items moves or turns the selected one.
    if (IToothButtonCollection* items = EditedCollection()) {
        items->OnHandlePress(x, y);
        Render();
    }
    ScreenShotPress(x, y);
    SelectedTooth->OnClick(x, y);
    OverlayRenderer* overlay = Overlay();
    if (!overlay) return;
    ImageButton* hit = overlay->HitTest(x, y);
    // The plane takes clicks only while the arch selector is shown, the same condition under which
    // OnPick lets it take points.
    if (planningCase->GetOcclusalPlane() && ArchSelectorShown()) planningCase->GetOcclusalPlane()->OnPlaneClick(x, y);
    // The step sizes are read back only when the overlay reports that it took the press; otherwise
    // translationStep and rotationStep keep their values.
    if (overlay->OnLeftButtonDown(x, y, hit)) overlay->ReadStepSliders(&translationStep, &rotationStep);
    // The selection made here lasts for one drag: OnVtkMouseMove moves it and OnVtkLeftButtonUp
    // clears it.
    if (planningCase->CrownAxes() && planningCase->CrownAxes()->IsEditMode()) planningCase->CrownAxes()->SelectAt(x, y);
}

void CDisplayPanel::OnVtkLeftButtonUp() {
    // The release that ends a capture returns before the flag is cleared below. Windows sends a
    // double click as down, up, double click, up, so OnPick still finds captureClickReleased set,
    // and the next ordinary release clears it.
    if (ScreenShotRelease()) return;
    captureClickReleased = false;
    int x, y;
    EventPosition(x, y);
    // Before any case is open the buttons shown (the case menu's) answer:
    // picking is off only for a case that was opened to be measured.
    if ((!mousePickingEnabled && Arch()) || !Overlay()) return;
    // The button is looked up again at the release position, so the command follows where the
    // mouse is let go and not where it was pressed.
    ImageButton* hit = Overlay()->HitTest(x, y);
    ITimelineTool* tool = Overlay()->GetTimeline();
    if (hit) OnToolButton(hit);
    Overlay()->OnLeftButtonUp(x, y, hit);
    // A bookmark dropped on the timeline changed a plan: its steps follow at
    // once, and the step commands go on from the stage the counter names.
    IPanelTimeline* timeline = Timeline();
    if (!hit && tool && tool->IsVisible() && timeline && timeline->IsPlanChanged()) {
        timeline->RebuildSteps(Arch());
        timeline->ClearPlanChanged();
        currentStep = timeline->GetMaxTotalSteps(Arch());
        timeline->ShowStepNumber(currentStep);
    }
    // A release off the buttons may end a drag onto the timeline, taken or
    // refused: the new steps, or the dragged picture's going, are drawn now,
    // not at the next move. A button's own command draws what it changed.
    if (!hit && tool && tool->IsVisible()) Render();
    if (planningCase->CrownAxes() && planningCase->CrownAxes()->IsEditMode()) planningCase->CrownAxes()->ClearSelection();
}

// Hovering and dragging need an open case. While a capture is running the move goes to the
// screenshot tool alone, so no button lights up and no axis is dragged under the rectangle.
void CDisplayPanel::OnVtkMouseMove() {
    if (!Arch() || !Overlay()) return;
    int x, y;
    EventPosition(x, y);
    if (ScreenShotDrag(x, y)) return;
    hoverButton = Overlay()->HitTest(x, y);
    Overlay()->OnMouseMove(x, y, hoverButton, this);
    if (crowdingModeOn && crowdingDialog) crowdingDialog->OnPickTooth(x, y);
    if (bracketSelectDialog && EditingBrackets()) bracketSelectDialog->OnToothPicked(x, y);
    if (planningCase->CrownAxes() && planningCase->CrownAxes()->IsEditMode()) planningCase->CrownAxes()->DragSelected(x, y);
    Render();
}

void CDisplayPanel::OnLButtonDblClk(UINT flags, POINT pt) {
    OnPick();
    CVtkDisplayPanel::OnLButtonDblClk(flags, pt);
}

// Decides what a double click means by trying the active tools in a fixed order: arch points,
// distance, crown axes, reference points, point markers, occlusal plane, edited items. From the
// crown axes on, an active tool ends the pick even if the ray misses the surface, so plain tooth
// selection at the end is reached only when none of them is active.
void CDisplayPanel::OnPick() {
    if (!Arch() || !mousePickingEnabled || !teethAssembly) return;
    // Nothing is picked while the screenshot tool captures, nor by the double
    // click whose first click ended a capture.
    if ((screenShot && screenShot->IsCaptureMode()) || captureClickReleased) return;
    int x, y;
    EventPosition(x, y);
    if (PickArchPoint(x, y)) return;

    if (distanceTool.IsActive()) {
        // Measuring accepts anything in the model assembly, not just teeth, as long as a surface
        // can be found for it.
        vtkProp* picked = modelAssembly ? Scene->PickProp(x, y, modelAssembly) : nullptr;
        ObbTreeHolder* mesh = SurfaceOfProp(picked);
        if (!mesh) return;
        double local[3];
        Scene->ProjectScreenPointOnSurface(x, y, local, mesh, true);
        const float point[3] = {float(local[0]), float(local[1]), float(local[2])};
        // If AddPoint returns false the pick is not used up and goes on to the teeth below.
        if (distanceTool.AddPoint(point, mesh)) {
            Render();
            return;
        }
    }

    ToothActor* tooth = ToothActor::SafeDownCast(Scene->PickInAssembly(x, y, teethAssembly));
    if (!tooth) return;

    const int n = tooth->GetToothNumber();
    double point[3];
    if (planningCase->CrownAxes() && planningCase->CrownAxes()->IsEditMode()) {
        // The result is the index of the surface cell that was hit, and anything below 0 counts as
        // a miss. The same test guards the other tools below, so point is not used after a miss.
        const int index = Scene->ProjectScreenPointOnSurface(x, y, point, tooth, false);
        if (index > -1) {
            planningCase->CrownAxes()->PickAxisPoint(n, point, index);
            Render();
        }
        return;
    }
    if (IReferencePointPicker* picker = ReferencePointPicker(); picker && picker->IsPickingReferencePoints()) {
        if (Scene->ProjectScreenPointOnSurface(x, y, point, tooth, false) > -1) picker->OnPickPoint(point, tooth);
        return;
    }
    if (planningCase->GetPointMarkers() && planningCase->GetPointMarkers()->GetShowPoints()) {
        if (Scene->ProjectScreenPointOnSurface(x, y, point, tooth, false) > -1) {
            planningCase->GetPointMarkers()->AddPoint(n, Vector3d(point[0], point[1], point[2]));
            Render();
        }
        return;
    }
    if (planningCase->GetOcclusalPlane() && ArchSelectorShown() && planningCase->GetOcclusalPlane()->IsPicking()) {
        if (Scene->ProjectScreenPointOnSurface(x, y, point, tooth, false) > -1) {
            if (ToothPointMarkers* planePoints = planningCase->GetOcclusalPlane()->GetPointMarkers())
                planePoints->AddPointLimited(n, Vector3d(point[0], point[1], point[2]));
            Render();
        }
        return;
    }
    if (IToothButtonCollection* items = EditedCollection()) {
        // A pick on an item or a handle changes the selection; elsewhere on
        // the tooth a new item stands where the pick meets the crown.
        if (items->PickAndSelect(x, y)) {
            Render();
            return;
        }
        const int cell = Scene->ProjectScreenPointOnSurface(x, y, point, tooth, false);
        if (cell > -1) {
            IBracketGroupInfo* groups = planningCase->GetBracketGroupInfo();
            // A group value is looked up only for items of kind 1 when group information exists;
            // in every other case -1 is passed on.
            const int value = items->GetKind() == 1 && groups ? groups->FindGroupValue(items->GetCurrentType(), n) : -1;
            items->PlaceItem(point, cell, tooth, programFolder, value);
            Render();
        }
        return;
    }

    if (multiSelectModeOn == 0) {
        // Picking the selected tooth a second time deselects it. DeselectTooth sets selectedTooth
        // to null, so the tracked number below becomes -1; picking tooth 8 for the first time
        // makes it 8.
        if (tooth == selectedTooth) {
            DeselectTooth(tooth);
        } else {
            selectedTooth = tooth;
            SelectTooth(tooth);
        }
        if (trackToothOn) trackedToothNumber = selectedTooth ? selectedTooth->GetToothNumber() : -1;
    } else {
        // The single selection is dropped at the first pick in multi-selection mode, so its glyph
        // and inset do not stand beside the flagged teeth.
        if (selectedTooth) DeselectTooth(selectedTooth);
        if (IPanelMultiToothMove* buttons = MultiToothButtons()) {
            const int slot = tooth->GetToothNumber();
            // The flag and the colour change together: picking tooth 5 once flags it and tints it,
            // picking it again clears the flag and turns it white. Changing one without the other
            // would make the picture disagree with the set of teeth to be moved.
            if (buttons->IsFlagged(slot)) {
                tooth->SetColor(255, 255, 255);
                buttons->SetFlagged(slot, false);
            } else {
                if (MoveSliderOverlay* slider = Overlay()->GetTranslationSlider()) slider->SetVisible(true);
                buttons->SetFlagged(slot, true);
                tooth->SetColor(64, 128, 128);
            }
        }
    }
    // Refreshed after either branch, so the dialog also follows a deselection, when selectedTooth
    // is null.
    if (singleToothViewOn) ShowSingleToothView();
}

// ---- selection -----------------------------------------------------------------------

void CDisplayPanel::SelectTooth(ToothActor* tooth) {
    // With a null tooth only the bars are set for the current mode and the method returns. With a
    // tooth, Arch() is used below without a check, so the caller must have an open case.
    selectedTooth = tooth;
    OverlayRenderer* overlay = Overlay();
    ToolbarOverlay* toolbar = overlay ? overlay->GetToolbar() : nullptr;
    IPanelBookmarkBar* bar = overlayTools ? overlayTools->GetPanelBookmarkBar() : nullptr;
    if (!tooth) {
        if (frameAdjustModeOn) {
            if (bar) bar->SetVisible(false);
            ShowOnlyFrameAdjustButton(toolbar);
        } else {
            if (bar) bar->SetVisible(true);
            if (toolbar) toolbar->SetVisible(true);
        }
        return;
    }

    // Hidden first because the block below shows it again only for a tooth that is not extracted;
    // an extracted one must not keep the glyph of the tooth selected before it.
    ShowAxesGlyph(false);
    if (!tooth->IsExtracted()) {
        const bool settingsShown = toothDataSettingDialog && toothDataSettingDialog->GetWindow() &&
                                   toothDataSettingDialog->GetWindow()->IsWindowVisible();
        PlaceAxesGlyph(tooth, !settingsShown);
        ShowAxesGlyph(true);
        if (frameAdjustModeOn) {
            // In frame-adjust mode the inset gets the tooth's moved view information, and the move
            // tools, read-out and bookmark bar give way to the single toolbar button.
            SelectedTooth->SetMoveTarget(tooth->GetSingleToothViewInfoMoved(), GetCamera());
            ShowMoveTools(false);
            if (overlay && overlay->GetMoveInfo()) overlay->GetMoveInfo()->SetVisible(false);
            if (bar) bar->SetVisible(false);
            ShowOnlyFrameAdjustButton(toolbar);
        } else {
            SelectedTooth->SetMoveTarget(tooth->GetSingleToothViewInfo(), GetCamera());
            ShowMoveTools(true);
            ShowReadoutFor(tooth);
            if (bar) bar->SetVisible(true);
            if (toolbar) toolbar->SetVisible(true);
        }
    }
    // A highlighted jaw and a selected tooth exclude each other, so both jaws go back to white and
    // both flags are cleared.
    if (upperJawHighlighted || lowerJawHighlighted) {
        if (Arch()->UpperJaw) Arch()->UpperJaw->SetColor(255, 255, 255);
        if (Arch()->LowerJaw) Arch()->LowerJaw->SetColor(255, 255, 255);
        upperJawHighlighted = lowerJawHighlighted = 0;
    }
    Arch()->SetLabelTooth(tooth);
    if (sphereMarker) sphereMarker->SetVisible(false);
    SelectedTooth->SetVisible(true);
    // An extracted tooth skipped the block above, so this is where it gets its target in
    // frame-adjust mode.
    if (frameAdjustModeOn) SelectedTooth->SetMoveTarget(tooth->GetSingleToothViewInfoMoved(), GetCamera());
    // With the arch selector open only the selected tooth keeps its annotation. Slots run from 1
    // to 32 and may be empty.
    if (ArchSelectorShown()) {
        for (int slot = 1; slot <= 32; ++slot) {
            ToothActor* other = Arch()->GetTooth(slot);
            if (other && other != tooth && other->IsAnnotationShown()) other->SetAnnotationVisible(false);
        }
        tooth->SetAnnotationVisible(true);
    }
    Render();
}

// Undoes what SelectTooth put on screen: tooth colours, glyph, label, move tools, inset and
// read-out. The tooth argument serves only to hide its annotation and may be null; selectedTooth
// is cleared whichever tooth is passed. It does not render, so the caller sees to that where it is
// needed.
void CDisplayPanel::DeselectTooth(ToothActor* tooth) {
    if (!Arch()) return;
    Arch()->RestoreColorsOfTeeth();
    ShowAxesGlyph(false);
    selectedTooth = nullptr;
    Arch()->LabelTooth = nullptr;
    Arch()->RefreshCollisions(false);
    ShowMoveTools(false);
    SelectedTooth->SetVisible(false);
    if (MoveInfoAssembly* readout = Overlay() ? Overlay()->GetMoveInfo() : nullptr) readout->SetVisible(false);
    if (tooth && ArchSelectorShown()) tooth->SetAnnotationVisible(false);
}

void CDisplayPanel::ShowSingleToothView() {
    if (!singleToothDialog) return;
    // The selection may be null here; the window title is then emptied as well.
    singleToothDialog->SelectTooth(selectedTooth, GetCamera());
    if (Window* window = singleToothDialog->GetWindow())
        window->SetWindowText(selectedTooth ? "TOOTH " + selectedTooth->GetQuadrantLabel() : std::string());
}

// Ends the other uses of a pick before multi-selection starts. This is necessary because OnPick
// tries the distance tool, the point markers and the edited items before it looks at
// multiSelectModeOn, so a tool left active would take the picks.
void CDisplayPanel::EnterMultiSelectMode() {
    if (!Arch()) return;
    multiSelectModeOn = 1;
    ToolbarOverlay* toolbar = Overlay() ? Overlay()->GetToolbar() : nullptr;
    if (distanceTool.IsActive()) {
        distanceTool.SetActive(false);
        if (crowdingDialog) crowdingDialog->Show(false);
        if (toolbar) toolbar->SetButtonPressed(false, toolbutton::kDistanceTool);
    }
    if (planningCase->GetPointMarkers() && planningCase->GetPointMarkers()->GetShowPoints()) {
        if (toolbar) toolbar->SetButtonPressed(false, toolbutton::kPointMarkers);
        // This flag is what OnPick tests; the button and pointMarkerModeOn are brought in line
        // with it so that all three agree.
        planningCase->GetPointMarkers()->SetShowPoints(false);
        planningCase->GetPointMarkers()->ShowPoints(false);
        pointMarkerModeOn = 0;
    }
    LeaveItemEditing();
    ShowAxesGlyph(false);
    if (IPanelMultiToothMove* buttons = MultiToothButtons()) {
        // The current selection is handed over so that LeaveMultiSelectMode can select it again.
        // selectedTooth itself stays set until the first pick in the new mode.
        buttons->SetCurrentTooth(selectedTooth);
        buttons->SetVisible(true);
    }
    if (MoveInfoAssembly* readout = Overlay() ? Overlay()->GetMoveInfo() : nullptr) readout->SetVisible(false);
    ShowMoveTools(false);
    SelectedTooth->SetVisible(false);
}

// Goes back to single selection. If a tooth was handed over on entry, SelectTooth restores its
// tools and view; otherwise everything that belongs to a selected tooth is hidden.
void CDisplayPanel::LeaveMultiSelectMode() {
    if (!Arch()) return;
    multiSelectModeOn = 0;
    IPanelMultiToothMove* buttons = MultiToothButtons();
    ToothActor* current = nullptr;
    if (buttons) {
        buttons->Clear();
        buttons->SetVisible(false);
        current = buttons->GetCurrentTooth();
    }
    if (current) {
        SelectedTooth->SetMoveTarget(current->GetSingleToothViewInfo(), GetCamera());
        SelectTooth(current);
        return;
    }
    // Without a tooth to return to, the inset's target is cleared before it is hidden, so it holds
    // no pointer to an earlier tooth or camera.
    SelectedTooth->SetMoveTarget(nullptr, nullptr);
    if (MoveInfoAssembly* readout = Overlay() ? Overlay()->GetMoveInfo() : nullptr) readout->SetVisible(false);
    ShowMoveTools(false);
    SelectedTooth->SetVisible(false);
}
