// The working panel's side of the tooth-height check: its window, the open of
// a case at a bar code's step and the display it measures on.
#include "app/CDisplayPanel.h"

#include "app/IPanelOverlayTools.h"
#include "app/IPanelToolWindows.h"
#include "app/PanelOverlayTools.h"
#include "app/PanelPartFactory.h"
#include "app/PlanningCase.h"
#include "core/PathInfo.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"
#include "scene/LogoActors.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolbarOverlay.h"
#include "scene/ViewCamera.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

// Sets the panel up for measuring tooth heights, either through a tool window or by opening a case
// straight at a bar code's step. The window is made on first use and kept for later calls. Opening
// a case shows one jaw, moves the teeth to the plan step, marks the highest point found on each
// tooth and then switches the display over. That order matters, because the points are read from
// the teeth after the step has been requested.
void CDisplayPanel::OpenHeightVerification() {
    if (!partFactory) return;
    if (!heightVerifyDialog) {
        heightVerifyDialog = partFactory->MakeToolWindow(PanelPartFactory::ToolWindow::HeightVerify);
        if (!heightVerifyDialog) return;
        heightVerifyDialog->CreateHidden(this);
    }
    heightVerifyDialog->SetCaseWindow(this);
    heightVerifyDialog->Show(true);
    PlaceToolWindowTopRight(heightVerifyDialog.get());
}

// Needs an open case when heightCheck is true, since planningCase is used there without a null
// test; overlay parts that are absent are skipped.
void CDisplayPanel::SetCaseDisplay(bool heightCheck) {
    OverlayRenderer* overlay = Overlay();
    if (heightCheck) {
        if (ToothPointMarkers* markers = planningCase->GetPointMarkers()) markers->ShowPoints(true);
        if (LogoActors* logo = overlay ? overlay->GetLogo() : nullptr) logo->SetVisible(false);
        if (IPanelBookmarkBar* bar = overlayTools ? overlayTools->GetPanelBookmarkBar() : nullptr) bar->HideAll();
        return;
    }
    if (ToolbarOverlay* toolbar = overlay ? overlay->GetToolbar() : nullptr) toolbar->SetVisible(true);
    if (LogoActors* logo = overlay ? overlay->GetLogo() : nullptr) logo->SetVisible(false);
}

// Checks the same data file name that OpenCaseAtBarCodeStep opens, but opens nothing itself.
std::string CDisplayPanel::WhyBarCodeCaseNotOpenable(PathInfo& info) {
    return PlanningCase::WhyToothDataRefused(info.GetDataFileName());
}

void CDisplayPanel::OpenCaseAtBarCodeStep(PathInfo& info) {
    OpenCase(info.GetDataFileName());
    DentalArchAssembly* arch = Arch();
    // Without a case (a bad code, a missing case) there is no jaw to show.
    if (arch) {
        const bool lower = info.GetBarCodeInfo().IsLowerJaw();
        if (lower) {
            ShowLowerJawOnly();
            GetCamera()->ShowUpperOcclusalView();
        } else {
            ShowUpperJawOnly();
            GetCamera()->ShowLowerOcclusalView();
        }
        CentreShownTeeth();
        if (IPanelTimeline* timeline = Timeline()) {
            const std::string file = info.GetFirstPlanFile();
            // An empty file name or a failed load skips the step, and the marking below still runs
            // on the teeth as opened.
            if (!file.empty() && timeline->LoadPlan(info.GetPlanFolder(), file, arch))
                timeline->GoToStep(arch, info.GetBarCodeInfo().GetNumber(), -1);
        }
        ToothPointMarkers* markers = planningCase->GetPointMarkers();
        JawAssembly* upperJaw = nullptr;
        // The jaw picks the slots: 17 to 32 for the lower, 0 to 16 for the upper. Slots without a
        // tooth are passed over.
        for (int slot = lower ? 17 : 0; slot <= (lower ? 32 : 16); ++slot) {
            ToothActor* tooth = arch->GetTooth(slot);
            if (!tooth || !markers) continue;
            const std::unique_ptr<TaggedPoint3f> top = tooth->FindHighestPoint();
            if (!top) continue;
            Vector3d point(top->x, top->y, top->z);
            if (!lower) {
                // The upper points are carried through the upper jaw's frame matrix.
                upperJaw = tooth->GetJawAssembly();
                vtkNew<vtkTransform> frame;
                // A new vtkTransform is the identity, so without a jaw matrix the point stays
                // unchanged.
                if (upperJaw && upperJaw->GetMatrix()) frame->SetMatrix(upperJaw->GetMatrix());
                double p[3] = {point.x, point.y, point.z};
                frame->TransformPoint(p, p);
                point = Vector3d(p[0], p[1], p[2]);
            }
            // Clearing first leaves the new point as the slot's one marker; a tooth with no
            // highest point keeps its markers.
            markers->ClearTooth(slot);
            markers->AddPointWithTag(slot, point, -1);
        }
        // upperJaw stays null for a lower case, so this refresh runs just for upper ones.
        if (upperJaw) RefreshArchDisplay(upperJaw);
        SetCaseDisplay(true);
        mousePickingEnabled = false;
    }
    Render();
}
