// The treatment timeline: both arch plans as two rows, the playback, adjust,
// report, save and plan buttons with their tips, the step number and the
// stage mark; bookmark drags become plan nodes, node clicks and playback
// steps pose the teeth. Owns the step arrangement both rows share. Points are
// in the overlay's world units; the drawing shows the items at the places
// and with the visibility kept here.
#pragma once

#include "treatment/TimelineItems.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentStepArrInfos.h"

#include <array>
#include <memory>
#include <string>

class ICaseWindow;
class DentalArchAssembly;
class ITimelineHost;

struct TimelineButton {
    TimelineImage image;
    int id = 0;  // 0: not used
    float scale = 1.0f;
};

class TreatmentDataManagerActors {
public:
    static constexpr int kButtons = 13;

    TreatmentDataManagerActors();
    virtual ~TreatmentDataManagerActors() = default;
    TreatmentDataManagerActors(const TreatmentDataManagerActors&) = delete;
    TreatmentDataManagerActors& operator=(const TreatmentDataManagerActors&) = delete;

    void SetHost(ITimelineHost* h) { host = h; }
    ITimelineHost* GetHost() const { return host; }
    // The sizes of the step frame and blank frame pictures.
    void LoadImages(int frameWidth = 10, int frameHeight = 14, int blankWidth = 38, int blankHeight = 38);
    void SetPosition(float x, float y, float z);
    void LayOut(float x, float y, float z);
    TimelineRect GetBounds() const;
    int GetButtonCount() const { return kButtons; }
    TimelineButton* GetButtons() { return buttons.data(); }
    const TimelineButton& GetTip(int i) const { return tips[i]; }
    bool IsVisible() const { return shown; }
    void SetVisible(bool show, DentalArchAssembly* archModel, bool force);

    // The point under the pointer and the id of the overlay button there (0: none).
    bool OnButtonDown(float wx, float wy, int buttonId, const TimelineImage* buttonImage,
                      DentalArchAssembly* archModel);
    void OnButtonUp(float wx, float wy);
    void OnMouseMove(float wx, float wy, int buttonId);
    bool IsDragging() const { return dragging; }
    const TimelineImage& GetDragImage() const { return dragImage; }

    bool RebuildSteps(DentalArchAssembly* archModel);
    void GoToStep(DentalArchAssembly* archModel, int step, int slot);
    int GetMaxTotalSteps(const DentalArchAssembly* archModel) const;
    void ShowStepNumber(int step);
    const std::string& GetStepText() const { return stepText; }
    bool IsStepLabelShown() const { return stepLabelShown; }
    bool IsStageMarkShown() const { return stageMarkShown; }
    void UnhighlightNodes();
    bool IsPlanChanged() const { return planChanged; }
    void ClearPlanChanged() { planChanged = false; }
    TreatmentArchManager* GetArchManager(int i) { return rows[i == 0 ? 0 : 1].get(); }
    TreatmentNodeList* GetNodeList(int i) { return GetArchManager(i)->GetNodeList(); }
    TreatmentNodeActor* PickNode(float wx, float wy, int* archIndex) const;
    void RemoveNodeAt(float wx, float wy);
    void ClearNodes();

    // Plan files under folder + "UpArch\" or "DownArch\".
    bool SavePlan(const std::string& folder, const std::string& name, int arch, const std::string& programVersion);
    // A plan that is not whole is refused with a message; the rows keep theirs.
    bool LoadPlan(const std::string& folder, const std::string& name, DentalArchAssembly* archModel);

    // Converts a plan of the system's first version (one file, both jaws) of
    // the open case into an upper and a lower plan file named through the
    // plan-name dialog. The whole old file is checked first: a damaged file
    // or one of another case is refused with a message and nothing is
    // written; both new files appear only when both could be written. True
    // when they were written.
    bool ImportVersion1Plan(const std::string& path, ICaseWindow* panel);
    // Manual step sizes of an old interval of `steps` steps from pose set a
    // to b: the largest increase of a position (mm) or an orientation
    // (degrees) of teeth 1-32 per step, the angle rounded up to whole
    // degrees, the length up to a multiple of 0.5 mm. 0 for steps <= 0.
    static void ComputeVersion1StepSizes(const TreatmentNodePoses& a, const TreatmentNodePoses& b, int steps,
                                         float* linear, float* angular);

    bool LoadStepLimits(const std::string& path);
    // At case open: the case's own copy, else the program's "res" copy.
    bool LoadCaseStepLimits(const std::string& caseFolder, const std::string& programFolder);
    bool ImportStepLimitText(const std::string& path) { return stepArrInfos->ReadText(path); }
    bool WriteStepLimitFile(const std::string& path) { return stepArrInfos->WriteBinary(path); }
    TreatmentStepArrInfos* GetStepArrInfos() const { return stepArrInfos.get(); }
    // At case close.
    void ClearMoveExtents() { stepArrInfos->ClearMoveExtents(); }

private:
    void PlaceSaveButton(int i);
    void PoseCommitted(DentalArchAssembly* archModel, int jaw);

    int lastHoveredId = 0;
    bool planChanged = false;
    bool dragging = false;
    int dragId = 0;
    TimelineImage dragImage;
    std::string stepText;
    bool stepLabelShown = false;
    bool stageMarkShown = false;
    bool shown = false;
    float X = 0, Y = 0, Z = 0;
    std::unique_ptr<TreatmentStepArrInfos> stepArrInfos;
    std::array<std::unique_ptr<TreatmentArchManager>, 2> rows;
    std::array<TimelineButton, kButtons> buttons;
    std::array<TimelineButton, 3> tips;
    std::array<TimelineImage, 2> nodeImages;
    ITimelineHost* host = nullptr;
};
