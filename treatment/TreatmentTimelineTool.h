// The treatment timeline as the overlay's timeline tool and as the working
// panel's timeline: the overlay and the panel hand it display points and the
// buttons under them; it turns them into the overlay's world points and
// button ids for the timeline and redraws it after every change.
#pragma once

#include "app/IPanelOverlayTools.h"
#include "scene/OverlayToolInterfaces.h"
#include "treatment/ITimelineHost.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentTimelineView.h"

#include <memory>

class BookmarkDataManagerActors;
class CaseTimelineHost;
class PlanningCase;

class TreatmentTimelineTool : public ITimelineTool, public IPanelTimeline {
public:
    TreatmentTimelineTool();
    ~TreatmentTimelineTool() override;
    TreatmentTimelineTool(const TreatmentTimelineTool&) = delete;
    TreatmentTimelineTool& operator=(const TreatmentTimelineTool&) = delete;

    void SetOverlayRenderer(OverlayRenderer* renderer) override;
    // The pictures come from the overlay's resource package.
    void LoadImages(const char* programFolder) override;
    void AddToRenderer(vtkRenderer* renderer) override;
    void SetDisplayPanel(CVtkDisplayPanel* p) override;
    // The open case becomes the timeline's host; its view draws.
    void SetCase(PlanningCase* openCase) override;
    CVtkDisplayPanel* GetDisplayPanel() const { return panel; }
    void SetPosition(float x, float y, float z) override;
    void GetBounds(int rect[4]) override;
    int GetButtonCount() override { return timeline.GetButtonCount(); }
    // Empty until the images are loaded.
    ImageButton* GetButtons() override;
    bool IsVisible() override { return timeline.IsVisible(); }
    // A clicked node poses the host's arch model.
    bool OnButtonDown(int x, int y, ImageButton* hit, CVtkDisplayPanel* panel) override;
    // A dropped bookmark button's bookmark is found through the host.
    void OnButtonUp(int x, int y) override;
    void OnMouseMove(int x, int y, ImageButton* hovered) override;

    // ---- the working panel's calls
    bool LoadStepLimits(const std::string& path) override { return timeline.LoadStepLimits(path); }
    void ClearPlans() override;
    void HideMoveExtents() override { timeline.ClearMoveExtents(); }
    void SetVisible(bool visible, DentalArchAssembly* arch, bool always) override;
    void ShowUpperMoveExtents(DentalArchAssembly* arch) override;
    bool ImportStepLimitText(const std::string& path) override { return timeline.ImportStepLimitText(path); }
    bool WriteStepLimitFile(const std::string& path) override { return timeline.WriteStepLimitFile(path); }
    void UpdateMoveExtentPoints(DentalArchAssembly* arch) override;
    bool ImportVersion1Plan(const std::string& path, ICaseWindow* panel) override {
        return timeline.ImportVersion1Plan(path, panel);
    }
    void RemoveNodeAt(int x, int y) override;
    bool IsPlanChanged() override { return timeline.IsPlanChanged(); }
    void ClearPlanChanged() override { timeline.ClearPlanChanged(); }
    bool HasUnsavedPlan() override;
    bool RebuildSteps(DentalArchAssembly* arch) override;
    int GetMaxTotalSteps(DentalArchAssembly* arch) override { return timeline.GetMaxTotalSteps(arch); }
    void GoToStep(DentalArchAssembly* arch, int step, int slot) override;
    void ShowStepNumber(int step) override;
    void UnhighlightNodes() override;
    int GetNodeCount(int jaw) override;
    bool UsesNodeId(int jaw, int buttonId) override;
    void HideArchPlan(int jaw, bool clear) override;
    bool LoadPlan(const std::string& folder, const std::string& name, DentalArchAssembly* arch) override;
    bool SavePlan(const std::string& treatmentFolder, const std::string& name, int jaw,
                  const std::string& programVersion) override {
        return timeline.SavePlan(treatmentFolder, name, jaw, programVersion);
    }
    IJawPlan* GetJawPlan(int jaw) override { return timeline.GetArchManager(jaw); }
    void RunStepAdjustment(DentalArchAssembly* arch, Window* parent) override;
    bool ExportStepReports(int jaw, const std::string& folder, ICaseWindow* panel, int firstNumber,
                           std::string* unwritten = nullptr) override;

    // Replaces the panel as the host.
    void SetHost(ITimelineHost* host) { timeline.SetHost(host); }
    // The bookmark bar beside it, whose buttons are dragged onto the timeline
    // (not owned).
    void SetBookmarkBar(BookmarkDataManagerActors* bar) { bookmarkBar = bar; }
    BookmarkDataManagerActors* GetBookmarkBar() const { return bookmarkBar; }
    TreatmentDataManagerActors* GetTimeline() { return &timeline; }
    TreatmentTimelineView* GetView() const { return view.get(); }
    // Puts the drawing where the timeline keeps its items.
    void Sync();

private:
    // After a load: nodes holding a bookmark's poses show that bookmark.
    void NameNodesAfterBookmarks();

    void ToWorld(int x, int y, float* wx, float* wy);

    TreatmentDataManagerActors timeline;
    std::unique_ptr<TreatmentTimelineView> view;
    OverlayRenderer* overlay = nullptr;  // not owned
    CVtkDisplayPanel* panel = nullptr;   // not owned
    PlanningCase* openCase = nullptr;    // not owned
    BookmarkDataManagerActors* bookmarkBar = nullptr;  // not owned
    std::unique_ptr<CaseTimelineHost> caseHost;
    ImageButton noButtons[TreatmentTimelineView::kButtons];
};
