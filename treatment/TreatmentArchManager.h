// The treatment plan of one arch and its row of the timeline: the node chain
// ending in the blank frame, the drop rules, the interval settings that
// follow the nodes, the rebuild of the steps with the plan-length limit, the
// row's layout and the marking of a shown step. Positions and hit tests are
// in the overlay's world units.
#pragma once

#include "app/IPanelOverlayTools.h"
#include "treatment/PlanFile.h"
#include "treatment/TimelineItems.h"

#include <memory>
#include <string>
#include <vector>

class BookmarkRecord;
class ICaseWindow;
class DentalArchAssembly;
class TreatmentNodeList;
class TreatmentStepArrInfos;

struct TimelineRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class TreatmentArchManager : public IJawPlan {
public:
    static constexpr int kMaxNodes = 15;

    TreatmentArchManager();
    ~TreatmentArchManager() override;
    TreatmentArchManager(const TreatmentArchManager&) = delete;
    TreatmentArchManager& operator=(const TreatmentArchManager&) = delete;

    // ---- set-up
    void SetArch(int a) { arch = a; }
    int GetArch() const { return arch; }
    void SetStepArrInfos(TreatmentStepArrInfos* s) { stepArrInfos = s; }
    TreatmentStepArrInfos* GetStepArrInfos() const { return stepArrInfos; }
    // Never more than the frames made by LoadImages.
    void SetMaxSteps(int n);
    int GetMaxSteps() const { return maxSteps; }
    void SetOrigin(float oy) {
        x = 0;
        y = oy;
        z = 0;
    }
    // Ids, image names and the step frames (maxSteps of them); the sizes of
    // the frame, blank frame and label images in world units.
    void LoadImages(int idBase, int frameWidth = 10, int frameHeight = 22, int blankWidth = 38,
                    int blankHeight = 38);

    // ---- plan editing
    // The dragged bookmark's button id and image, its record, the drop point.
    bool DropBookmark(int buttonId, const TimelineImage& buttonImage, const BookmarkRecord& record,
                      const double point[3]);
    void RemoveNodeAt(float worldX, float worldY);
    void ClearNodes();
    bool RebuildSteps(DentalArchAssembly* archModel);
    TreatmentNodeActor* InsertNode(TreatmentNodeActor* before, int buttonId, const TimelineImage& image,
                                   const BookmarkRecord& record);
    void AppendNode(int buttonId, const TimelineImage& image, const BookmarkRecord& record);
    void ReplaceNode(TreatmentNodeActor* node, int buttonId, const TimelineImage& image,
                     const BookmarkRecord& record);
    void RemoveNode(TreatmentNodeActor* node);
    // A plan of two nodes or more changed since it was last read or written.
    bool HasUnsavedPlan() const { return unsaved && nodeCount > 1; }
    void MarkUnsaved() { unsaved = true; }

    // ---- display
    void SetPosition(float px, float py, float pz);
    void SetVisible(bool show, bool clear);
    bool IsVisible() const { return visible; }
    void ShowStep(DentalArchAssembly* archModel, int step, int slot);
    void UnhighlightNodes();

    // ---- queries
    TreatmentNodeList* GetNodeList() const { return nodeList.get(); }
    int GetNodeCount() const { return nodeCount; }
    TreatmentNodeActor* GetFirstNode() const { return firstNode; }
    TreatmentNodeActor* GetBlankFrame() const { return blankFrame.get(); }
    TreatmentNodeActor* GetArchLabel() const { return archLabel.get(); }
    std::vector<std::unique_ptr<TreatmentStageActor>>& GetStageActors() { return stageActors; }
    int GetTotalSteps() const override;
    TreatmentNodeActor* GetNodeAt(int index) const;
    int GetNodePosition(const TreatmentNodeActor* node) const;
    TreatmentNodeActor* PickNode(float wx, float wy) const;
    bool HasNodeWithId(int id) const;
    bool IsBookmarkInPlan(int id) const { return HasNodeWithId(id); }
    // The plan holds a node made from the bookmark of that bar button.
    bool UsesNodeId(int id) const { return HasNodeWithId(id); }
    bool IsPoseSetNew(const BookmarkRecord& record) const;
    TimelineRect GetTimelineRect() const;
    bool IsInTimeline(float wx, float wy) const;
    TimelineRect GetBlankFrameRect() const;
    int GetTimelineWidth() const;

    // ---- the plan as the tables read it
    void PoseTeethAtStep(DentalArchAssembly* archModel, int step) override;
    bool HasStepMovements() const override { return stepArrInfos != nullptr; }
    float GetToothTranslation(int slot) const override;
    float GetToothRotation(int slot) const override;
    std::array<float, 2> GetMarkerStepDistances(int slot, int step) const override;

    // ---- production
    // Steps the plan from 0 to its total T through the arch model and
    // writes, into folder, the collision and movement tables of the arch
    // (one row per step) and, per step, a drill table numbered from
    // firstNumber, a tooth-height file and the jaw's mesh (folder's
    // "uparch" or "downarch"). False, with nothing written, without two
    // nodes or with the row hidden, or when a table cannot be written: then
    // *unwritten names that table (it stays empty for a refused plan).
    bool ExportStepReports(const std::string& folder, DentalArchAssembly* archModel, ICaseWindow* panel,
                           int firstNumber, std::string* unwritten = nullptr);

    // ---- plan file
    // Writes folder + name (a plain file name), the attachment block after
    // the node records; nothing without nodes. False, with a message, when
    // the file could not be written.
    bool WritePlanFile(const std::string& folder, const std::string& name, const std::string& programVersion,
                       const std::string& attachmentBlock = {});
    // Replaces the nodes, node list and interval settings with a whole,
    // checked plan; nodes get id -1 and the given thumbnail.
    void ReadPlanFile(const PlanFileContents& plan, const TimelineImage& thumbnail);

private:
    void Unlink(TreatmentNodeActor* node);
    TreatmentNodeActor* MakeNode(int buttonId, const TimelineImage& thumbnail);
    void DeleteNode(TreatmentNodeActor* node);
    // What a replaced node held, put back when the replacement is refused.
    struct ReplacedNode {
        TreatmentNodeActor* node = nullptr;
        std::unique_ptr<TreatmentNodePoses> poses;
        int id = -1;
        TimelineImage thumbnail;
    };

    int maxSteps = 100;
    std::unique_ptr<TreatmentNodeList> nodeList;
    std::vector<std::unique_ptr<TreatmentStageActor>> stageActors;
    std::unique_ptr<TreatmentNodeActor> archLabel;
    float x = 0, y = 0, z = 0;
    bool visible = false;
    int arch = 0;
    TreatmentStepArrInfos* stepArrInfos = nullptr;
    std::vector<std::unique_ptr<TreatmentNodeActor>> ownedNodes;  // the real nodes, in no order
    TreatmentNodeActor* firstNode = nullptr;
    std::unique_ptr<TreatmentNodeActor> blankFrame;
    int nodeCount = 0;
    bool unsaved = false;
    TreatmentNodeActor* droppedNode = nullptr;
    ReplacedNode replaced;
    int rebuildNodeCount = 0;
};
