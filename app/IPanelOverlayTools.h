// What the working panel calls on the in-scene tools that the overlay renderer
// holds but higher libraries build (timeline, bookmark bar, type libraries,
// multi-tooth move buttons, reference states). The overlay knows these tools
// only by its own small interfaces; a tool that the panel drives also
// implements the matching interface here, and the factory that makes it hands
// that interface to the panel (PanelOverlayTools).
#pragma once

#include <array>
#include <string>

class ICaseWindow;
class DentalArchAssembly;
class IBookmarkList;
class PlanningCase;
class ToothActor;
class vtkDataSetCollection;
class vtkPolyDataCollection;
class vtkRenderer;
class Window;

// One jaw's plan as the parts above the panel that tabulate it read it (the
// spacing and movement tables): its steps, the teeth put at a step, and each
// tooth's movement per step.
class IJawPlan {
public:
    virtual ~IJawPlan() = default;
    // 0 while no steps are arranged.
    virtual int GetTotalSteps() const = 0;
    // The arch model's teeth in the poses of the step (the other jaw's untouched).
    virtual void PoseTeethAtStep(DentalArchAssembly* arch, int step) = 0;
    // False without the step limits the movements below come from.
    virtual bool HasStepMovements() const = 0;
    // Per step: translation (mm) and rotation (degrees) of a tooth slot.
    virtual float GetToothTranslation(int slot) const = 0;
    virtual float GetToothRotation(int slot) const = 0;
    // The two marker distances of a tooth slot at a step.
    virtual std::array<float, 2> GetMarkerStepDistances(int slot, int step) const = 0;
};

// The treatment timeline of both arch plans.
class IPanelTimeline {
public:
    virtual ~IPanelTimeline() = default;
    // The case whose plans the timeline lays out, and whose view it asks to draw.
    virtual void SetCase(PlanningCase* openCase) { (void)openCase; }
    // False when the file cannot be read.
    virtual bool LoadStepLimits(const std::string& path) = 0;
    virtual void ClearPlans() = 0;
    virtual void HideMoveExtents() = 0;
    virtual void SetVisible(bool visible, DentalArchAssembly* arch, bool always) = 0;
    // The upper plan's step limits show their movement extents on the arch.
    virtual void ShowUpperMoveExtents(DentalArchAssembly* arch) = 0;
    // A plan node lies under the display point.
    virtual bool HitNode(int x, int y) { (void)x; (void)y; return false; }

    // ---- the plan commands. Points are the panel's display points; steps
    // run from 0 to the larger total of the two plans; a slot of -1 poses
    // every tooth of the shown jaws, another slot only that tooth.
    // Each plan drops the node under the point (none on its first button).
    virtual void RemoveNodeAt(int x, int y) = 0;
    virtual bool IsPlanChanged() = 0;
    virtual void ClearPlanChanged() = 0;
    // A jaw's plan was made or changed since it was last opened or saved.
    virtual bool HasUnsavedPlan() { return false; }
    // False when a shown jaw's plan could not be arranged.
    virtual bool RebuildSteps(DentalArchAssembly* arch) = 0;
    // A hidden jaw counts 0.
    virtual int GetMaxTotalSteps(DentalArchAssembly* arch) = 0;
    virtual void GoToStep(DentalArchAssembly* arch, int step, int slot) = 0;
    // The step label shows step + 1.
    virtual void ShowStepNumber(int step) = 0;
    virtual void UnhighlightNodes() = 0;
    // The nodes of a jaw's plan (0 upper, 1 lower).
    virtual int GetNodeCount(int jaw) = 0;
    // A node of the jaw's plan was made from the bookmark of that bar button.
    virtual bool UsesNodeId(int jaw, int buttonId) { (void)jaw; (void)buttonId; return false; }
    // Hides a jaw's plan; with clear its nodes and step data go.
    virtual void HideArchPlan(int jaw, bool clear) = 0;
    // A plan file of one jaw from folder; a refused file leaves the plans as they were.
    virtual bool LoadPlan(const std::string& folder, const std::string& name, DentalArchAssembly* arch) = 0;
    // Into the jaw's folder below the case's "Working Folder\Treatment"; false when not written.
    virtual bool SavePlan(const std::string& treatmentFolder, const std::string& name, int jaw,
                          const std::string& programVersion) = 0;

    // ---- what the tooth-data settings call
    // The step-limit table from its text form; false when refused.
    virtual bool ImportStepLimitText(const std::string& path) { (void)path; return false; }
    virtual bool WriteStepLimitFile(const std::string& path) { (void)path; return false; }
    // The upper plan's movement extents shown on the arch.
    virtual void UpdateMoveExtentPoints(DentalArchAssembly* arch) { (void)arch; }
    // A first-version plan file of the open case as the plans of both jaws.
    virtual bool ImportVersion1Plan(const std::string& path, ICaseWindow* panel) {
        (void)path; (void)panel;
        return false;
    }
    // The jaw's plan stepped through for production: its tables, drill
    // tables, heights and jaw meshes into folder; false when not written,
    // with *unwritten the file that could not be (empty: no plan).
    virtual bool ExportStepReports(int jaw, const std::string& folder, ICaseWindow* panel, int firstNumber,
                                   std::string* unwritten = nullptr) {
        (void)jaw; (void)folder; (void)panel; (void)firstNumber; (void)unwritten;
        return false;
    }

    // ---- the plans themselves, for the parts above the panel
    // A jaw's plan (0 upper, 1 lower); null where the timeline holds none.
    virtual IJawPlan* GetJawPlan(int jaw) { (void)jaw; return nullptr; }
    // The modal step-adjustment pages of the plans with more than one node.
    virtual void RunStepAdjustment(DentalArchAssembly* arch, Window* parent) { (void)arch; (void)parent; }
};

class IPanelBookmarkBar {
public:
    virtual ~IPanelBookmarkBar() = default;
    virtual void SetBookmarks(IBookmarkList* bookmarks) = 0;
    virtual void SetVisible(bool visible) = 0;
    // The button of a held place (jaw 0 upper, 1 lower; place 0-14).
    virtual void ShowPlaceButton(int jaw, int place, bool visible) { (void)jaw; (void)place; (void)visible; }
    // While the bar is shown, a jaw's held places show and hide with the jaw.
    virtual void FollowJaw(int jaw, bool shown) { (void)jaw; (void)shown; }
    // Every button and label of the bar hidden.
    virtual void HideAll() = 0;
};

// The attachment (kind 0), newer attachment and bracket (kind 1) type libraries.
class IPanelTypeLibrary {
public:
    virtual ~IPanelTypeLibrary() = default;
    virtual void SetProgramFolder(const std::string& folder) = 0;
    // A missing file leaves the library empty.
    virtual void LoadFile(const std::string& path) = 0;
    virtual int GetKind() = 0;
    virtual void SetActive(bool active) = 0;
    // One mesh and one picture per type, in type order.
    virtual vtkPolyDataCollection* GetMeshes() const { return nullptr; }
    virtual vtkDataSetCollection* GetImages() const { return nullptr; }
    virtual int GetTypeCount() const { return 0; }
};

// The multi-tooth move buttons keep one flag per tooth slot (40) and a
// current tooth.
class IPanelMultiToothMove {
public:
    virtual ~IPanelMultiToothMove() = default;
    // The panel whose move commands the buttons run; handed once it is made.
    virtual void SetCaseWindow(ICaseWindow* panel) { (void)panel; }
    // Unflags every flagged tooth and repaints it.
    virtual void Clear() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void ClearTooth() = 0;
    virtual bool IsFlagged(int slot) { (void)slot; return false; }
    virtual void SetFlagged(int slot, bool flagged) { (void)slot; (void)flagged; }
    virtual void SetCurrentTooth(ToothActor* tooth) { (void)tooth; }
    virtual ToothActor* GetCurrentTooth() { return nullptr; }
    // Every flagged tooth translates along axis k of its jaw's frame and is
    // refreshed as selected.
    virtual void MoveFlaggedTeeth(int axis, double amount) { (void)axis; (void)amount; }
};

// The reference ghosts of both jaws.
class IPanelReferenceState {
public:
    virtual ~IPanelReferenceState() = default;
    // At every case open: the panel whose arch model the ghosts copy, and the
    // scene renderer that draws them.
    virtual void SetCaseWindow(ICaseWindow* panel) { (void)panel; }
    virtual void SetSceneRenderer(vtkRenderer* renderer) = 0;
    // At case close: no reference, no ghost kept.
    virtual void Reset() = 0;
    // The reference ghost of one jaw follows that jaw's display (when a reference is set).
    virtual void SetJawVisible(int jaw, bool visible) { (void)jaw; (void)visible; }
    virtual bool IsReferenceSet() { return false; }
    // Captures both jaws as they stand; a hidden jaw's ghosts stay hidden.
    virtual void SetReference() {}
    // Hides the ghosts of both jaws.
    virtual void CancelReference() {}
};
