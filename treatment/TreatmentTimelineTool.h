// The treatment timeline as the overlay's timeline tool: the overlay hands
// it display points and the buttons under them; it turns them into the
// overlay's world points and button ids for the timeline and redraws it.
#pragma once

#include "scene/OverlayToolInterfaces.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentTimelineView.h"

#include <memory>

class ITimelineHost;

class TreatmentTimelineTool : public ITimelineTool {
public:
    TreatmentTimelineTool() = default;
    ~TreatmentTimelineTool() override;
    TreatmentTimelineTool(const TreatmentTimelineTool&) = delete;
    TreatmentTimelineTool& operator=(const TreatmentTimelineTool&) = delete;

    void SetOverlayRenderer(OverlayRenderer* renderer) override;
    // The pictures come from the overlay's resource package.
    void LoadImages(const char* programFolder) override;
    void AddToRenderer(vtkRenderer* renderer) override;
    void SetDisplayPanel(CVtkDisplayPanel* p) override { panel = p; }
    CVtkDisplayPanel* GetDisplayPanel() const { return panel; }
    void SetPosition(float x, float y, float z) override;
    void GetBounds(int rect[4]) override;
    int GetButtonCount() override { return timeline.GetButtonCount(); }
    // Empty until the images are loaded.
    ImageButton* GetButtons() override;
    bool IsVisible() override { return timeline.IsVisible(); }
    bool OnButtonDown(int x, int y, ImageButton* hit, DentalArchAssembly* arch, CVtkDisplayPanel* panel) override;
    // The bookmarks are reached through the host.
    void OnButtonUp(int x, int y, DentalArchAssembly* arch, BookmarkList* bookmarks) override;
    void OnMouseMove(int x, int y, ImageButton* hovered) override;

    void SetHost(ITimelineHost* host) { timeline.SetHost(host); }
    TreatmentDataManagerActors* GetTimeline() { return &timeline; }
    TreatmentTimelineView* GetView() const { return view.get(); }
    // Puts the drawing where the timeline keeps its items.
    void Sync();

private:
    void ToWorld(int x, int y, float* wx, float* wy);

    TreatmentDataManagerActors timeline;
    std::unique_ptr<TreatmentTimelineView> view;
    OverlayRenderer* overlay = nullptr;  // not owned
    CVtkDisplayPanel* panel = nullptr;   // not owned
    ImageButton noButtons[TreatmentTimelineView::kButtons];
};
