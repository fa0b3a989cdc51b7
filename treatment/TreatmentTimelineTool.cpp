/*
 * Joins the treatment timeline of both jaws to the overlay it is drawn in and to the open case.
 * Mouse positions are converted from pixels to overlay coordinates and handed to the timeline;
 * Sync then brings the view up to date with the timeline's new state. In the other direction the
 * timeline reaches the case through a host object that is made again whenever the case is set.
 * After a plan is loaded, its nodes are compared with the case's bookmarks to give them back their
 * ids and pictures. The view exists only while an overlay renderer is set, and without one the
 * timeline still works undrawn.
 */
#include "treatment/TreatmentTimelineTool.h"

#include "app/ICaseView.h"
#include "app/IGingivaSurface.h"
#include "app/PlanningCase.h"
#include "model/DentalArchAssembly.h"
#include "scene/BitmapImageActor.h"
#include "scene/ImageButton.h"
#include "scene/OverlayRenderer.h"
#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/BookmarkList.h"
#include "treatment/CAdjustArchPages.h"
#include "treatment/ITimelineHost.h"
#include "treatment/TimelineItems.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentStepArrInfos.h"

#include <vtkImageData.h>

// What the timeline asks of the open case, and of the window that shows it.
class CaseTimelineHost : public ITimelineHost {
public:
    // The host borrows the case and does not keep it alive, so SetCase must be given another case
    // or null before the case is destroyed.
    CaseTimelineHost(PlanningCase* c, const TreatmentTimelineTool* t) : openCase(c), tool(t) {}
    void SetCurrentStep(int step) override {
        // The view is asked for at the time of the call, so a case that has no window is simply
        // skipped.
        if (ICaseView* view = openCase->GetView()) view->SetCurrentStep(step);
    }
    // The posed teeth carry their new pose already: their contacts and what
    // stands on them follow (the commit brings the case's parts after), and
    // the scene is drawn again.
    void RefreshArchDisplay(int jaw) override {
        openCase->FollowMovedTeeth(jaw, nullptr, 0);
        if (ICaseView* view = openCase->GetView()) view->Redraw();
    }
    // Moves only record with the gum while the extractions are committed, so
    // the gum rebuilds once with both.
    void CommitToothChanges(int jaw) override {
        DentalArchAssembly* arch = openCase->Arch();
        if (!arch) return;
        // A case without a gum surface still gets both commits; just the switching of the
        // automatic update falls away.
        IGingivaSurface* gum = openCase->GetGingivaSurface();
        if (gum) gum->SetAutoUpdate(false);
        arch->CommitMovedTeeth(jaw);
        if (gum) gum->SetAutoUpdate(true);
        arch->CommitExtractions(jaw);
    }
    void EnableCameraInteraction(bool on) override {
        if (ICaseView* view = openCase->GetView()) view->EnableCameraInteraction(on);
    }
    // A dropped bookmark button finds its record in the list of the bar
    // whose button it is: the case's bookmarks.
    const BookmarkRecord* GetBookmarkByButtonId(int id) override {
        const BookmarkDataManagerActors* bar = tool->GetBookmarkBar();
        const BookmarkList* bookmarks = bar != nullptr ? bar->GetBookmarkList() : nullptr;
        return bookmarks != nullptr ? bookmarks->GetByButtonId(id) : nullptr;
    }
    DentalArchAssembly* GetDentalArch() override { return openCase->Arch(); }
    IToothButtonCollection* GetPlanCollection() override { return openCase->GetPlanCollection(); }

private:
    PlanningCase* openCase;            // not owned
    const TreatmentTimelineTool* tool;  // the one that made this host
};

TreatmentTimelineTool::TreatmentTimelineTool() = default;

TreatmentTimelineTool::~TreatmentTimelineTool() {
    // The host goes with the tool; the timeline must not call it afterwards.
    timeline.SetHost(nullptr);
}

void TreatmentTimelineTool::SetDisplayPanel(CVtkDisplayPanel* p) { panel = p; }

void TreatmentTimelineTool::SetCase(PlanningCase* c) {
    openCase = c;
    // The assignment destroys the previous host while the timeline still points to it. Nothing
    // that may call the host can be put between this line and the SetHost below.
    caseHost = c != nullptr ? std::make_unique<CaseTimelineHost>(c, this) : nullptr;
    timeline.SetHost(caseHost.get());
}

void TreatmentTimelineTool::ClearPlans() {
    timeline.ClearNodes();
    Sync();
}

void TreatmentTimelineTool::SetVisible(bool visible, DentalArchAssembly* arch, bool always) {
    timeline.SetVisible(visible, arch, always);
    Sync();
}

void TreatmentTimelineTool::ShowUpperMoveExtents(DentalArchAssembly* arch) {
    // The cleared flag puts the markers into the renderer at case open, while
    // UpdateMoveExtentPoints passes true to compute them again and show them. Both go through the
    // arrangement of jaw 0, so they work on the same marker object.
    timeline.GetArchManager(0)->GetStepArrInfos()->ShowMoveExtents(
        arch, openCase != nullptr ? openCase->GetSceneRenderer() : nullptr, false);
}

void TreatmentTimelineTool::UpdateMoveExtentPoints(DentalArchAssembly* arch) {
    timeline.GetArchManager(0)->GetStepArrInfos()->ShowMoveExtents(
        arch, openCase != nullptr ? openCase->GetSceneRenderer() : nullptr, true);
}

void TreatmentTimelineTool::RemoveNodeAt(int x, int y) {
    float wx, wy;
    ToWorld(x, y, &wx, &wy);
    timeline.RemoveNodeAt(wx, wy);
    Sync();
}

bool TreatmentTimelineTool::RebuildSteps(DentalArchAssembly* arch) {
    const bool done = timeline.RebuildSteps(arch);
    // The view is synced after a failed rebuild too, and the result is kept aside for the caller.
    Sync();
    return done;
}

void TreatmentTimelineTool::GoToStep(DentalArchAssembly* arch, int step, int slot) {
    timeline.GoToStep(arch, step, slot);
    Sync();
}

void TreatmentTimelineTool::ShowStepNumber(int step) {
    timeline.ShowStepNumber(step);
    Sync();
}

void TreatmentTimelineTool::UnhighlightNodes() {
    timeline.UnhighlightNodes();
    Sync();
}

bool TreatmentTimelineTool::HasUnsavedPlan() {
    return timeline.GetArchManager(0)->HasUnsavedPlan() || timeline.GetArchManager(1)->HasUnsavedPlan();
}

int TreatmentTimelineTool::GetNodeCount(int jaw) { return timeline.GetArchManager(jaw)->GetNodeCount(); }

bool TreatmentTimelineTool::UsesNodeId(int jaw, int buttonId) {
    return timeline.GetArchManager(jaw)->UsesNodeId(buttonId);
}

void TreatmentTimelineTool::HideArchPlan(int jaw, bool clear) {
    timeline.GetArchManager(jaw)->SetVisible(false, clear);
    Sync();
}

bool TreatmentTimelineTool::LoadPlan(const std::string& folder, const std::string& name, DentalArchAssembly* arch) {
    const bool loaded = timeline.LoadPlan(folder, name, arch);
    // Naming runs before Sync so that the first drawing of the loaded plan already has the
    // bookmark pictures. A failed load skips it.
    if (loaded) NameNodesAfterBookmarks();
    Sync();
    return loaded;
}

// A plan file keeps poses only. A node whose poses are those of a bookmark of
// its jaw is that bookmark again: it shows the bookmark's picture and counts
// as using it, as when the bookmark was dropped there.
void TreatmentTimelineTool::NameNodesAfterBookmarks() {
    BookmarkList* bookmarks = bookmarkBar != nullptr ? bookmarkBar->GetBookmarkList() : nullptr;
    if (bookmarks == nullptr) return;
    for (int jaw = 0; jaw < 2; ++jaw) {
        TreatmentArchManager* row = timeline.GetArchManager(jaw);
        // A jaw owns 15 consecutive button ids: 101 to 115 for the upper one and 116 to 130 for
        // the lower one.
        const int firstId = jaw == 0 ? 101 : 116;
        // The walk ends at the blank frame, which is in the same chain but is not compared with
        // bookmarks.
        for (TreatmentNodeActor* node = row->GetFirstNode(); node != nullptr && node != row->GetBlankFrame();
             node = node->GetNext()) {
            // An id of -1 marks a node not yet tied to a bookmark; nodes that have an id keep it.
            if (node->GetId() != -1) continue;
            for (int id = firstId; id < firstId + 15; ++id) {
                const BookmarkRecord* record = bookmarks->GetByButtonId(id);
                // An id is given to one node of the row at most. If two nodes have the same poses,
                // the second takes another bookmark that matches or stays at -1.
                if (record == nullptr || row->HasNodeWithId(id) || !node->MatchesBookmark(*record)) continue;
                // The bar's buttons are indexed from kSaveId, so the id has to be reduced by it.
                ImageButton& button = bookmarkBar->GetButtons()[id - BookmarkDataManagerActors::kSaveId];
                // Starting from the node's present thumbnail keeps the fields not set below, such
                // as its size when the button has no image.
                TimelineImage picture = node->GetThumbnail();
                // The fallback name is formed exactly as in OnButtonDown, so a picture goes by the
                // same name whether its bookmark was dragged in or recognised after loading.
                picture.name = button.GetName().empty() ? "bookmark button " + std::to_string(id) : button.GetName();
                if (vtkImageData* image = button.GetActor(0)->GetInput()) {
                    int dims[3];
                    image->GetDimensions(dims);
                    picture.width = dims[0];
                    picture.height = dims[1];
                    if (view) view->RegisterPicture(picture.name, image);
                }
                node->SetThumbnail(picture);
                node->SetId(id);
                // The lowest matching id wins, and the search moves on to the next node.
                break;
            }
        }
    }
}

void TreatmentTimelineTool::SetOverlayRenderer(OverlayRenderer* renderer) {
    overlay = renderer;
    // The view is bound to one overlay, so a new renderer means a new view, and null removes it.
    view = renderer != nullptr ? std::make_unique<TreatmentTimelineView>(&timeline, renderer) : nullptr;
}

void TreatmentTimelineTool::LoadImages(const char*) {
    // Without a view this does nothing, so the overlay renderer has to be set before the images
    // are loaded.
    if (view) view->LoadImages();
}

void TreatmentTimelineTool::AddToRenderer(vtkRenderer*) {
    // The view draws into the overlay it was made for.
    Sync();
}

void TreatmentTimelineTool::SetPosition(float x, float y, float z) {
    timeline.SetPosition(x, y, z);
    Sync();
}

void TreatmentTimelineTool::GetBounds(int rect[4]) {
    // The caller's array is filled in the order left, top, right, bottom.
    const TimelineRect r = timeline.GetBounds();
    rect[0] = r.left;
    rect[1] = r.top;
    rect[2] = r.right;
    rect[3] = r.bottom;
}

ImageButton* TreatmentTimelineTool::GetButtons() { return view ? view->GetButtons() : noButtons; }

// Without an overlay the result is (0, 0) for any pixel, so callers get defined coordinates in
// that case too.
void TreatmentTimelineTool::ToWorld(int x, int y, float* wx, float* wy) {
    double world[4] = {0, 0, 0, 1};
    if (overlay != nullptr) overlay->DisplayToWorldAtFocus(x, y, world);
    *wx = static_cast<float>(world[0]);
    *wy = static_cast<float>(world[1]);
}

bool TreatmentTimelineTool::OnButtonDown(int x, int y, ImageButton* hit, CVtkDisplayPanel*) {
    float wx, wy;
    ToWorld(x, y, &wx, &wy);
    TimelineImage image;
    // Id 0 stands for no button under the mouse; OnMouseMove passes the same value when nothing is
    // hovered.
    int id = 0;
    if (hit != nullptr) {
        id = hit->GetId();
        // The drag carries the button's own picture.
        image.name = hit->GetName().empty() ? "bookmark button " + std::to_string(id) : hit->GetName();
        if (vtkImageData* picture = hit->GetActor(0)->GetInput()) {
            int dims[3];
            picture->GetDimensions(dims);
            image.width = dims[0];
            image.height = dims[1];
            // The picture is registered before the timeline takes the press, so the view knows the
            // name by the time Sync draws the drag.
            if (view) view->RegisterPicture(image.name, picture);
        }
    }
    ITimelineHost* host = timeline.GetHost();
    // The teeth come through the host, so with no case set the timeline receives a null arch.
    DentalArchAssembly* arch = host != nullptr ? host->GetDentalArch() : nullptr;
    const bool taken = timeline.OnButtonDown(wx, wy, id, hit != nullptr ? &image : nullptr, arch);
    Sync();
    return taken;
}

void TreatmentTimelineTool::OnButtonUp(int x, int y) {
    float wx, wy;
    ToWorld(x, y, &wx, &wy);
    timeline.OnButtonUp(wx, wy);
    Sync();
}

void TreatmentTimelineTool::OnMouseMove(int x, int y, ImageButton* hovered) {
    float wx, wy;
    ToWorld(x, y, &wx, &wy);
    timeline.OnMouseMove(wx, wy, hovered != nullptr ? hovered->GetId() : 0);
    Sync();
}

void TreatmentTimelineTool::Sync() {
    // Callers need not check for a view themselves; without one there is nothing to update.
    if (view) view->Sync();
}

// The leading :: in the body selects the free function of the same name; without it the call would
// resolve to this member, whose parameters differ.
void TreatmentTimelineTool::RunStepAdjustment(DentalArchAssembly* arch, Window* parent) {
    ::RunStepAdjustment(&timeline, arch, parent);
}

bool TreatmentTimelineTool::ExportStepReports(int jaw, const std::string& folder, ICaseWindow* displayPanel,
                                              int firstNumber, std::string* unwritten) {
    // With no open case the arch is null, and the export returns false before it creates a file or
    // sets unwritten.
    DentalArchAssembly* arch = openCase ? openCase->Arch() : nullptr;
    return timeline.GetArchManager(jaw)->ExportStepReports(folder, arch, displayPanel, firstNumber, unwritten);
}
