// The main 3-D working panel: the child of the program's view on which the
// whole dentition is drawn and edited. It is the view of the open case
// (PlanningCase, which it owns): it adds to the 3-D panel base the state of
// every tool mode, makes the in-scene tools and the modeless tool windows
// once, and runs its own steps (renderers, camera, overlay, tool windows)
// where the case calls them while opening and closing.
//
// Parts built by higher libraries (gum, plans, attachments, analyses, tool
// windows) come from the PanelPartFactory handed in before the window is
// created; a part without a creator stays null and its steps are skipped.
// Without an open case every case getter is null.
#pragma once

#include "app/ICaseWindow.h"
#include "app/ICaseViewSteps.h"
#include "app/IGingivaSurface.h"
#include "app/IGumLineInfo.h"
#include "app/IPanelCaseParts.h"
#include "app/IPanelToolWindows.h"
#include "app/IPlanManagement.h"
#include "app/PlanningCase.h"
#include "core/CaseXmlFiles.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/DistanceMeasureTool.h"
#include "scene/CVtkDisplayPanel.h"
#include "scene/IToothMoveCommands.h"
#include "scene/OverlayToolInterfaces.h"
#include "scene/SceneRenderer.h"

#include <vtkAssembly.h>
#include <vtkSmartPointer.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class AndrewsPlane;
class ArchFormChartLibrary;
class AxesGlyphAssembly;
class ClinicalCrownMajorAxis;
class CMenuList;
class CSliderCtrlEx;
class JawAssembly;
class JawBone;
class DentalArchAssembly;
class ImageButton;
class JawBoneLibrary;
class IPanelMultiToothMove;
class IPanelReferenceState;
class IPanelTimeline;
class IPanelTypeLibrary;
class OcclusalPlane;
class PanelOverlayTools;
class PanelPartFactory;
class PathInfo;
class ScreenShot;
class SphereMarker;
class ToothActor;
class ToothDataFile;
class ToothPointMarkers;
class UserInformation;
class vtkActor;
class vtkAssembly;
class vtkPolyData;
class vtkPolyDataMapper;

class CDisplayPanel : public CVtkDisplayPanel,
                      public ICaseWindow,
                      private ICaseViewSteps,
                      public IStepReceiver,
                      public IToothMoveCommands,
                      public IPlanManagement {
public:
    // The hidden tool windows are made with the panel unless put off (before
    // the panel is created) until CreateToolWindows: a start shows its window
    // first, as the first of them loads the fonts, which that picture does not need.
    void PutOffToolWindows() { toolWindowsPutOff = true; }
    // Makes the tool windows not made yet.
    void CreateToolWindows();

    // Commands of the panel that open and close cases.
    static constexpr UINT kOpenCaseCommand = 1725;
    static constexpr UINT kCloseCaseCommand = 1325;
    // The plan demonstration and the logo animation.
    static constexpr UINT_PTR kDemoTimer = 1;
    static constexpr UINT_PTR kLogoTimer = 2;
    static constexpr UINT kLogoPeriodMs = 60;
    static constexpr UINT kDemoPeriodMs = 200;
    // "Remove This Node" of the node menu.
    static constexpr UINT kRemoveNodeCommand = 1732;
    // The case menu's plan loading, and an empty command kept for its id.
    static constexpr UINT kLoadPlanCommand = 1726;
    static constexpr UINT kUnusedPlanCommand = 1727;
    // The tooth-data settings window of the case menu.
    static constexpr UINT kToothDataSettingsCommand = 1735;
    static constexpr const char* kDemoCloseRefusal = "Cannot Close The Program While The Treatment Plan is On Demo!";
    static constexpr const char* kUnkeptMovesQuestion =
        "The teeth have been moved since the last bookmark or plan was saved. Close the case and lose these moves?";
    static constexpr const char* kUnsavedPlanQuestion =
        "The treatment plan has been changed since it was last saved. Close the case and lose the plan?";
    static constexpr const char* kAlreadyOpenText = "牙齿数据已经载入，请先关闭！";

    CDisplayPanel();
    ~CDisplayPanel() override;

    // Before Create: where the program's resources are, which parts the
    // higher libraries make (not owned; null makes none) and the frame's
    // case-ownership record (not owned).
    void SetProgramFolder(const std::string& folder) {
        programFolder = folder;
        planningCase->SetProgramFolder(folder);
    }
    void SetPartFactory(const PanelPartFactory* factory) {
        partFactory = factory;
        planningCase->SetPartFactory(factory);
    }
    // The open case this panel shows (never null; IsOpen says whether a case is open).
    PlanningCase& GetCase() override { return *planningCase; }
    const PlanningCase& GetCase() const override { return *planningCase; }
    // The window as the parts see it (its own calls are reached through it).
    ICaseWindow& CaseWindow() { return *this; }
    const ICaseWindow& CaseWindow() const { return *this; }
    void SetUserInformation(UserInformation* info) { userInfo = info; }

    // ---- tool buttons: runs the action the button's id lists (ToolButtonTable.h)
    void OnToolButton(ImageButton* button);
    // The selected tooth turns one step about the rotate handles' axis in
    // the sense of the handles' held direction. Nothing calls it.
    void TurnSelectedAsHeld();

    // ---- picking and selection
    void ShowSingleToothView();
    void EnterMultiSelectMode();
    void LeaveMultiSelectMode();

    // ---- moves: one step of translationStep or rotationStep along or about
    // an axis of the target's frame, then one draw. Targets: 0/13 the
    // selected tooth, 3 its active frame, 4 the occlusal plane of the shown
    // jaw, 5 the bite-state match, 6/7 an arch about the jaw-bone hinge,
    // 8 the flagged teeth, 9/10 a jaw-bone placement, 11 the selected
    // tooth's root, 12 the upper arch in its occlusal-plane frame.
    static constexpr unsigned char kTranslate = PlanningCase::kTranslate;
    static constexpr unsigned char kRotate = PlanningCase::kRotate;
    void TranslatePlusX(int target, int unused = 0) override;
    void TranslateMinusX(int target, int unused = 0) override;
    void TranslatePlusY(int target, int unused = 0) override;
    void TranslateMinusY(int target, int unused = 0) override;
    void TranslatePlusZ(int target, int unused = 0) override;
    void TranslateMinusZ(int target, int unused = 0) override;
    void RotatePlusX(int target, int unused = 0) override;
    void RotateMinusX(int target, int unused = 0) override;
    void RotatePlusY(int target, int unused = 0) override;
    void RotateMinusY(int target, int unused = 0) override;
    void RotatePlusZ(int target, int unused = 0) override;
    void RotateMinusZ(int target, int unused = 0) override;
    // Moves the target; draws by itself for targets 0, 13, 6, 7 and 12 only.
    void MoveTarget(unsigned char kind, int target, int axis, double amount);

    // ---- extraction: each change is (tooth number, state), 1 extracted,
    void RestoreExtractedTooth(ToothActor* tooth);

    // ---- collision displays (toolbar buttons 13 and 14)
    void ToggleIntraArchCollisions();
    void ToggleInterArchCollisions();

    // ---- opening and closing a case
    // A command line in the Windows shape: the leading (quoted) program path,
    // then the tooth data file to open.
    void OpenFromCommandLine(const std::string& commandLine);
    // Starts reading the command line's case files while the window shows;
    // OpenFromCommandLine takes them.
    void PrefetchCommandLineCase(const std::string& commandLine);
    void OnOpenData();
    // Opens the case without drawing it: the caller draws.
    void OpenCase(const std::string& path);
    // While the question about unkept moves is open (its box runs events:
    // requests from outside may arrive meanwhile).
    bool IsAskingAboutMoves() const { return askingAboutMoves; }
    // Told each time that question is answered: whether the moves were let go.
    void SetMovesAnswered(std::function<void(bool letGo)> told) { movesAnswered = std::move(told); }
    void ResetModes() override;
    void ClearHighlights() override;
    // What the command line holds after its leading program path, trimmed of
    // blanks and then of double quotes; empty when 3 characters or fewer follow.
    static std::string CommandLineCasePath(const std::string& commandLine);

    // ---- plan demonstration and step commands (with a case and a timeline)
    // Plays the plans one step per tick of the demonstration timer; a second
    // start while one runs does nothing.
    void StartTreatmentDemo();
    // One step back or forward from currentStep; nothing at either end.
    void StepBack();
    void StepForward();
    void GoToFirstStep() { JumpToStep(false); }
    void GoToLastStep() { JumpToStep(true); }
    // The nodes under the last right press leave their plans.
    void OnRemoveNode();
    // The step-adjustment sheet of the plans with two or more nodes.
    void OpenStepAdjustment();
    // Clears the plans of the shown jaws that hold teeth and shows the
    // timeline with empty rows ready for nodes.
    void OnNewTreatmentPlan() override;
    void TogglePlanManagement() override;
    // The demonstration and the step commands follow the selected tooth's jaw only.
    void ToggleTrackTooth();

    // ---- bookmarks (with a case and a bookmark list)
    static constexpr const char* kBookmarkHeldText = "This Status Already Been Saved as a Bookmark";
    static constexpr const char* kBookmarkNotWrittenText = "The bookmark could not be saved: ";
    static constexpr const char* kUpperBookmarksFullText = "All The Bookmarks of Upper Arch Already Been Taken!";
    static constexpr const char* kLowerBookmarksFullText = "All The Bookmarks of Lower Arch Already Been Taken!";
    // Puts a jaw in the pose of its bookmark place (0-14) and draws.
    void ApplyBookmark(int jaw, int place);
    // The bookmark menu's commands on the bar button under the last right
    // press: delete it (never an opening state, nor a plan's node), rename it
    // in the note dialog, apply it. None runs during a plan demonstration.
    static constexpr const char* kBookmarkInPlanText =
        "This bookmark is being involved in treatment plan and cannot be deleted!";
    void DeleteMenuBookmark();
    void RenameMenuBookmark();
    void ApplyMenuBookmark();

    // ---- plan files (with a case and a timeline)
    // Opens the plans chosen in (or imported through) the plan-load dialog.
    void OnLoadTreatmentPlan() override;
    // Saves the jaw's plan under the next free name of its plan folder.
    void SaveUpperPlan() { SaveArchPlan(0); }
    void SaveLowerPlan() { SaveArchPlan(1); }
    // Shows the timeline, brings the attachment file up to date and runs the
    // package export of the case's plans.
    void ExportPlanPackage();
    // The doctor's notes of the open case.
    void ShowDoctorDocument();

    // ---- tool windows and the web page
    // The tooth-data settings window, made once and kept; with a case only.
    void OpenToothDataSettings();
    // The naming dialog, modally; the move read-out takes the chosen scheme.
    void OnToothNamingSettings();
    // The maintenance dialog of a case-menu command, made once and kept;
    // with a case only.
    void OpenMaintenanceWindow(UINT command);
    // The program's page in the desktop's viewer, without waiting for it.
    // The page of the web link; the program's setting MakerPage may name another.
    static constexpr const char* kProductPage = "Malvora.html";
    void OpenWebPage();
    // The height check's window, made once and kept, placed at the top right.
    void OpenHeightVerification();
    // True: the height check's display (markers shown, logo letters and
    // bookmark buttons hidden); false: the working display (toolbar shown,
    // logo letters hidden).
    void SetCaseDisplay(bool heightCheck);

    // ---- accessors: the case's parts answer from the case
    DistanceMeasureTool& GetDistanceTool() { return distanceTool; }
    // The case's XML files: the open case's folder and model, nothing while no case is open.
    CaseXmlFiles& GetCaseXmlFiles() { return caseXmlFiles; }
    // The colour-range slider the panel keeps; its window is never made, so
    // nothing shows it.
    CSliderCtrlEx& GetColourSlider() { return *colourSlider; }
    // Sets the colour slider to positions 0-1000, tics every 100, an orange
    // base with yellow bands at 300-400 and 700-800, each faded into over 50
    // positions on both sides; no callback.
    void SetupColourSlider();

    // ---- view state and modes, as tests and the button rows read them
    int GetZoomLevel() const { return zoomLevel; }
    bool IsPointMarkerModeOn() const { return pointMarkerModeOn != 0; }

    void SetRotationStep(double degrees) override { rotationStep = degrees; }
    void SetTranslationStep(double mm) override { translationStep = mm; }
    void SetProgramVersion(const std::string& text) {
        programVersion = text;
        planningCase->SetProgramVersion(text);
    }

    ViewCamera* GetViewCamera() override { return GetCamera(); }

    // Moves a tool window to the panel's top right, keeping its size: its x
    // the panel's client width less the window's width, its y 26 (below the
    // toolbar). Nothing for a window not yet created.
    static constexpr int kToolWindowTop = 26;
    static constexpr int kToolbarHoverDrop = 6;
    // The row below the toolbar: tool windows placed at the top stand there.
    int ToolWindowTop();
    void PlaceToolWindowTopRight(IToolWindow* window);
    // Shows a tool window that has no place of its own. The first time it is
    // moved beside the drawn teeth, below the toolbar, on the side of the
    // panel where they leave the most room; later it stays where the user
    // left it.
    void ShowToolWindowBesideTeeth(IToolWindow* window);

    // ---- views, zoom and jaw display
    static constexpr int kMinZoomLevel = -5;
    static constexpr int kMaxZoomLevel = 8;
    static constexpr const char* kSingleJawOnlyText = "This function only works under single jaw display condition!";
    void OnFrontView();
    void OnBackView();
    void OnSideView1();
    void OnSideView2();
    // The occlusal view of the one jaw shown; nothing while both are shown.
    void OnOcclusalView();
    void OnLowerOcclusalView();
    // Pans the shown teeth into the middle of the view below the toolbar,
    // the rotation target staying where the pan puts it.
    void CentreShownTeeth();
    // One step each, within kMinZoomLevel..kMaxZoomLevel; neither draws.
    void OnZoomIn();
    void OnZoomOut();
    // Takes back every zoom step, then draws.
    void ResetZoom();
    void TogglePanMode();
    void ShowBothJaws();
    // Jaw bone 0 or 1 to the opposite of its shown state, with its button
    // and the matching wish. Does not draw.
    void ToggleJawBone(int jaw);

    // ---- keys, wheel, help and tooth navigation
    static constexpr const char* kRestoreExtractedText = "Restore This Extracted Tooth?";
    BOOL PreTranslateMessage(MSG* msg) override;
    // The program folder's help page opened by the desktop (F1 and the case menu's help).
    void OnHelp();
    void OpenHelpPage(const char* name);
    void SelectOpposingUpperTooth();
    void SelectOpposingLowerTooth();
    void SelectToothLeft();
    void SelectToothRight();
    void SelectToothAtOrBelow(int slot);
    void SelectToothAtOrAbove(int slot);

    // ---- context menus
    static constexpr const char* kExtractionQuestion = "Really Want to Do The Extraction?";
    void OnVtkRightButtonDown() override;
    void OnRestoreToothPosition();
    void OnExtractTooth();
    // The system menu's button: the case menu, or the menu without a case.
    void ShowSystemMenu();
    // The desktop's actions (open, open with, show in folder) on the open
    // case's tooth data file, at the pointer.
    void ShowToothDataFileMenu();
    // The case record, the bare package import or the plan view (their
    // case-menu commands), with a case only.
    void RunCasePlanDialog(UINT command);

    // ---- tool modes
    static constexpr const char* kQuitFrameAdjustText = "Please Quit The Rotation Center Adjustment Mode First!";
    static constexpr double kFrameAdjustStep = 0.5;
    // Leaves every mode the entering tool's button id does not keep.
    void ExitOtherModes(int buttonId);
    // Leaves the pan, plan-management, distance, attachment-editing,
    // standard-arch, point-marker and multi-selection modes at once, each
    // with its button released.
    void ExitAllModes();
    // Shows or hides the point markers; hiding them also ends point-marker
    // picking and releases its button.
    void TogglePointMarkersShown();
    // Shows or hides the arch-form tool on its own: showing it hides the arch
    // selector and ends every attachment or bracket editing, releasing the
    // attachment and standard-arch buttons.
    void ToggleArchFormTool();
    void TogglePointMarkerMode();
    // Multi-tooth selection (toolbar 19) on and off.
    void ToggleMultiSelect();
    // Sets the reference ghosts, or cancels them when set (toolbar 27, button 2400).
    void ToggleReferenceState();
    void ToggleDistanceTool();
    void OnFrameAdjustTool();
    // Switches the gum surface on (rebuilding each shown jaw's gum) or off
    // (showing the roots instead); the crowding tool keeps it on.
    void ToggleGumSurface();
    // The "Delete" of the selected attachment's menu.
    void DeleteSelectedAttachment();
    // Automatic bracket fine tuning (toolbar 26), above data version 3.0
    // only: after its notice the state is kept as a bookmark, then the
    // bracket chooser places its group's brackets, hidden, and levels them.
    static constexpr const char* kAutoFineTuneNotice =
        "该功能将自动微调部分牙齿的角度，程序将自动保存当前状态为状态节点";
    void OnAutoFineTune();
    // Both arches back where the case placed them, each jaw's axes and
    // reference ball shown at it.
    void OnTrim();

    // ---- analyses
    // Jaw movement panel (toolbar 23), with both jaws shown.
    void ToggleJawBonePanel() override;
    // The spacing form (timeline 208) and the movement information (209)
    // of both plans, at the panel's top right.
    void ShowCollisionTable();
    void ShowMovementTable();

    // ---- screenshot
    void OnScreenShotTool();
    // The mouse hooks' share while the capture mode is on: true when the
    // event belonged to the capture.
    bool ScreenShotPress(int x, int y);
    bool ScreenShotDrag(int x, int y);
    bool ScreenShotRelease();

    // ---- hooks of the panel base
    void OnCameraChanged(ViewCamera* camera) override;
    void OnPick() override;
    void OnVtkMouseMove() override;
    void OnVtkLeftButtonUp() override;
    void OnVtkLeftButtonDown() override;

private:
    // ---- the state of the modes and the tool windows, as tests read it (PanelTestAccess)
    // The bar button the bookmark menu acts on (tests stand in for the right press).
    void SetMenuButton(ImageButton* button) { menuButton = button; }
    IAttachmentChooser* GetAttachmentSelectDialog() const { return attachmentSelectDialog.get(); }
    IToolWindow* GetToothDataSettingDialog() const { return toothDataSettingDialog.get(); }
    ICrowdingWindow* GetCrowdingDialog() const { return crowdingDialog.get(); }
    ISingleToothWindow* GetSingleToothDialog() const { return singleToothDialog.get(); }
    IToolWindow* GetJawMoveDialog() const { return jawBoneMoveDialog.get(); }
    IToolWindow* GetCollisionTable() const { return collisionInfoDialog.get(); }
    IToolWindow* GetMovementTable() const { return moveInfoDialog.get(); }
    IToolWindow* GetHeightVerifyDialog() const { return heightVerifyDialog.get(); }
    // The maintenance dialog of a case-menu command (null until first opened).
    IToolWindow* GetMaintenanceWindow(UINT command) const {
        const auto found = maintenanceWindows.find(command);
        return found != maintenanceWindows.end() ? found->second.get() : nullptr;
    }
    bool IsIntraArchCollisionShown() const { return intraArchCollisionShown != 0; }
    bool IsInterArchCollisionShown() const { return interArchCollisionShown != 0; }
    vtkPolyData* GetDebugGeometry() const;
    AxesGlyphAssembly* GetAxesGlyph() const;
    int GetTrackedToothNumber() const { return trackedToothNumber; }
    bool IsTrackToothOn() const { return trackToothOn; }
    bool IsDemoRunning() const { return demoRunning != 0; }
    bool IsFrameAdjustModeOn() const { return frameAdjustModeOn; }
    bool IsPlanManagementOn() const override { return planManagementOn != 0; }
    bool IsMultiSelectModeOn() const { return multiSelectModeOn != 0; }
    bool IsLeftButtonPanning() const { return leftButtonPans != 0; }
    bool IsMousePickingEnabled() const { return mousePickingEnabled; }
    bool IsJawBoneWanted(int jaw) const { return jaw == 0 ? upperJawBoneWanted : lowerJawBoneWanted; }
    ToothActor* GetMenuTooth() const { return menuTooth; }
    int GetLogoTickCount() const { return logoTickCount; }
    float GetLogoProgress() const { return logoProgress; }
    // The overlay's jaw-bone buttons and bones (null when absent).
    JawBoneLibrary* GetJawBoneLibrary() const;
    bool IsJawBonePanelShown() const override { return jawBonePanelShown != 0; }

    // ---- kept although nothing in the program calls them
    // The translation step, as GetTranslationStep gives it.
    double GetTranslationStep2() const { return translationStep; }
    int GetZero() const { return 0; }
    // The panel holds no spare reference state: always null.
    IPanelReferenceState* GetSpareObject() const override { return nullptr; }
    // Its result was never defined: 0.
    int GetUndefinedValue() const { return 0; }
    // The standard-arch window given the panel and the arch-form charts,
    // shown, at the panel's bottom left.
    void ShowStandardArchWindow();

private:
    // ---- what the case and the parts reach through ICaseWindow and ICaseView
    IToothMoveCommands& MoveCommands() override { return *this; }
    IPlanManagement& PlanManagement() override { return *this; }
    void ReleasePlanManagementButton() override;
    Window* DialogParent() override { return this; }
    void HoldDraws() override { heldDraws.push_back(std::make_unique<DrawBatch>(*this)); }
    void ReleaseDraws() override {
        if (!heldDraws.empty()) heldDraws.pop_back();
    }
    UserInformation* GetUserInformation() const override { return userInfo; }
    void SelectTooth(ToothActor* tooth) override;
    void DeselectTooth(ToothActor* tooth) override;
    // One translation step of the selected tooth along its own axis, as the
    // translate commands make it, refreshes included, without their draw:
    // a caller that moves several teeth draws once.
    void TranslateSelectedUndrawn(int axis, bool positive) override;
    void RefreshToothDisplay(ToothActor* tooth, bool asSelected) override;
    void RefreshArchDisplay(JawAssembly* jaw) override;
    // anything else restored
    void UpdateToothExtraction(int jaw, const int (*changes)[2], int count) override;
    // False when refused (a plan demonstration runs, or the user keeps a case
    // whose teeth were moved since the last bookmark or plan save); nothing
    // changes then.
    bool CloseCase() override;
    // Saves the current state as a bookmark of each jaw and shows the new
    // buttons of the shown jaws, or says why it could not.
    void OnAddBookmark() override;
    // The tooth-position dialog of planted library teeth (the maintenance
    // window's "测试植牙"), modally over the panel; then one draw. With a case only.
    void OpenPlantingDialog() override;
    // The step reports of one jaw's plan (0 upper, 1 lower) into folder:
    // tables, per-step drill tables from firstNumber on, heights and jaw
    // meshes. False, nothing written, without a plan of two nodes shown in
    // its row, or when a table could not be written.
    bool ExportStepReports(int jaw, const std::string& folder, int firstNumber,
                           std::string* unwritten = nullptr) override;
    // The case of a bar code at its step for the height check: its jaw alone
    // seen from the biting side, a marker on each tooth's highest point,
    // picking off. Draws also when no case opened.
    void OpenCaseAtBarCodeStep(PathInfo& info) override;
    // Why the case a bar code names cannot be opened (naming it once); empty
    // when it can.
    std::string WhyBarCodeCaseNotOpenable(PathInfo& info) override;
    ToothActor* GetSelectedTooth() const override { return selectedTooth; }
    double GetRotationStep() const override { return rotationStep; }
    double GetTranslationStep() const override { return translationStep; }
    int GetCurrentStep() const override { return currentStep; }
    std::string GetProgramVersion() const override { return programVersion; }
    bool IsCrowdingMode() const override { return crowdingModeOn != 0; }
    IToolWindow* GetBiteCheckBar() const override { return biteCheckBar.get(); }
    IStandardArchWindow* GetStandardArchDialog() const override { return standardArchDialog.get(); }
    IToolWindow* GetEmbrasureLine() const override { return embrasureWindow.get(); }
    vtkAssembly* GetTeethAssembly() const override { return teethAssembly; }
    ScreenShot* GetScreenShot() const override { return screenShot.get(); }
    IBracketChooser* GetBracketSelectDialog() const override { return bracketSelectDialog.get(); }
    IToolWindow* GetBracketAngleDialog() const override { return bracketAngleDialog.get(); }
    // The overlay's treatment timeline (null when absent).
    IPanelTimeline* GetPanelTimeline() const override { return Timeline(); }
    // The red debug geometry of the scene: a copy of the mesh replaces it
    // (null empties it). Does not draw.
    void SetDebugGeometry(vtkPolyData* mesh) override;
    void SetSelectedTooth(ToothActor* tooth) override { selectedTooth = tooth; }
    void ClearSelectedTooth() override { selectedTooth = nullptr; }
    void PutRotationStep(double degrees) override { rotationStep = degrees; }
    void PutTranslationStep(double mm) override { translationStep = mm; }
    void SetActiveFrameIndex(int index) override { activeFrameIndex = index; }
    void SetCurrentStep(int step) override { currentStep = step; }
    void SetTrackedTooth(int toothNumber) override { trackedToothNumber = toothNumber; }
    void EnableMousePicking(bool enable) override { mousePickingEnabled = enable; }
    // The glyph on the tooth's frame number activeFrameIndex, at its rotation
    // centre when atRotateCentre is set.
    void PlaceAxesGlyph(ToothActor* tooth, bool atRotateCentre) override;
    void ShowAxesGlyph(bool show) override;
    void AddToTeethAssembly(vtkProp3D* prop) override;
    // The arch copy the selected-tooth inset shows (null without a case).
    DentalArchAssembly* GetInsetArch() override { return insetArch; }
    vtkRenderer* GetCaseSceneRenderer() override;
    SceneRenderer* GetSceneRenderer() const override { return Scene; }
    // The overlay's arch-form chart library (null when absent).
    ArchFormChartLibrary* GetArchFormChartLibrary() const override;
    void Redraw() override { Render(); }
    void ShowToothMove(const int* teeth, int count) override;
    void EnableCameraInteraction(bool on) override { CVtkDisplayPanel::EnableCameraInteraction(on); }
    const std::string& GetProgramFolder() const override { return programFolder; }
    // Jaw 0 upper, 1 lower, with everything drawn for that jaw. Does not draw.
    void ShowJaw(int jaw, bool show) override;
    void ShowUpperJawOnly() override;
    void ShowLowerJawOnly() override;
    // While the arch-form tool shows a chart, the chart of the one jaw shown.
    void ChartFollowsJaw(int jaw);
    void ToggleSelectedToothPoints() override;
    // Switches the edit mode of the case's attachment or bracket collection:
    // on, its chooser shows with its first type chosen; off, it hides.
    void OnAttachmentTool() override;
    // The case's attachment library the chooser lists (the newer attachments'
    // above data version 3.0); null without one.
    IPanelTypeLibrary* GetAttachmentTypeLibrary() const override;
    // Releases one toolbar button (the button's id is its place on the toolbar).
    void ReleaseToolbarButton(int id) override;
    // Crowding and Bolton analysis (toolbar 16): on for the one jaw shown
    // (the upper when both are), off again.
    void OnCrowdingTool() override;
    // Bite section check (toolbar 24), on at position 0 or off.
    void OnBiteCheckTool() override;
    // Standard arch form (toolbar 21): the arch selector, the chart and the
    // reference plane of the one jaw shown.
    void OnStandardArchTool() override;
    bool IsStandardArchOn() const override;
    // Single-tooth window (toolbar 12).
    void ToggleSingleToothView() override;
    bool IsSingleToothViewOn() const override { return singleToothViewOn; }
    vtkRenderer* GetCaseOverlayRenderer() override;

protected:
    int OnCreate() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;

private:
    friend struct PanelTestAccess;

    // ---- the panel's state: modes, view state and the tool windows
    std::unique_ptr<IToolWindow> bracketAngleDialog;
    bool trackToothOn = false;
    int trackedToothNumber = -1;
    std::unique_ptr<IToolWindow> embrasureWindow;
    std::unique_ptr<IToolWindow> biteCheckBar;
    vtkSmartPointer<vtkAssembly> modelAssembly;
    vtkSmartPointer<vtkAssembly> teethAssembly;
    vtkSmartPointer<DentalArchAssembly> insetArch;  // the selected-tooth inset's copy
    bool upperJawBoneWanted = true;
    bool lowerJawBoneWanted = true;
    bool singleToothViewOn = false;
    std::unique_ptr<IAttachmentChooser> attachmentSelectDialog;
    std::unique_ptr<IBracketChooser> bracketSelectDialog;
    int logoTickCount = 0;
    float logoProgress = 0.0f;
    std::unique_ptr<ICrowdingWindow> crowdingDialog;
    std::unique_ptr<IStandardArchWindow> standardArchDialog;
    int demoStep = 0;
    int leftButtonPans = 0;
    int jawBonePanelShown = 0;
    int rightClickY = 0;
    int rightClickX = 0;
    ImageButton* menuButton = nullptr;   // the overlay's
    CaseXmlFiles caseXmlFiles;
    std::unique_ptr<CSliderCtrlEx> colourSlider;
    ImageButton* hoverButton = nullptr;  // the overlay's
    int activeFrameIndex = 2;
    ToothActor* selectedTooth = nullptr;  // the arch's
    vtkSmartPointer<AxesGlyphAssembly> axesGlyph;
    double rotationStep = 1.0;
    double translationStep = 0.2;
    double savedTranslationStep = 0.2;
    int planManagementOn = 0;
    int crowdingModeOn = 0;
    int intraArchCollisionShown = 0;
    int interArchCollisionShown = 0;
    int multiSelectModeOn = 0;
    int pointMarkerModeOn = 0;
    int pointMarkersShown = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int demoRunning = 0;
    bool askingAboutMoves = false;
    std::function<void(bool)> movesAnswered;
    int lowerJawHighlighted = 0;
    int upperJawHighlighted = 0;
    int selectedToothAsPoints = 0;
    int demoLastStep = 0;
    bool mousePickingEnabled = false;
    bool toolWindowsPutOff = false;
    // The click just released ended a capture: the double click it may
    // complete is part of the capture, not a pick.
    bool captureClickReleased = false;
    ToothActor* menuTooth = nullptr;  // the arch's
    int zoomLevel = 0;
    bool frameAdjustModeOn = false;
    std::unique_ptr<IToolWindow> heightVerifyDialog;
    std::unique_ptr<IToolWindow> collisionInfoDialog;
    std::unique_ptr<IToolWindow> moveInfoDialog;
    std::unique_ptr<IToolWindow> jawBoneMoveDialog;
    std::unique_ptr<ScreenShot> screenShot;
    std::set<const Window*> toolWindowsPlaced;
    int currentStep = 0;
    std::unique_ptr<ISingleToothWindow> singleToothDialog;
    std::unique_ptr<SphereMarker> sphereMarker;
    DistanceMeasureTool distanceTool;
    std::unique_ptr<CMenuList> menuList;
    std::unique_ptr<IToolWindow> toothDataSettingDialog;
    // The maintenance dialogs of the case menu by their command, made at
    // their first opening.
    std::map<UINT, std::unique_ptr<IToolWindow>> maintenanceWindows;
    std::vector<std::unique_ptr<DrawBatch>> heldDraws;  // HoldDraws' batches, newest last
    vtkSmartPointer<vtkActor> redActor;
    vtkSmartPointer<vtkPolyDataMapper> redMapper;
    vtkSmartPointer<vtkPolyData> redPolyData;
    UINT_PTR demoTimerId = 0;

    std::string programVersion;
    std::string programFolder;
    int lastKeyDown = 0;
    // The open case, which this panel shows.
    std::unique_ptr<PlanningCase> planningCase;

    // ---- the panel's steps of opening a case, where the case calls them
    std::unique_ptr<IBookmarkList> MakeBookmarkList() override;
    IPanelTypeLibrary* GetTypeLibrary(int kind) override;
    void ShowCaseMessage(const std::string& text) override;
    void AttachArchCamera(DentalArchAssembly* arch) override;
    void PassCaseNumberToFrame() override;
    void AddArchToScene() override;
    void AddArchClones() override;
    void LoadTypeLibraries() override;
    void ShowCaseNumber() override;
    void LoadStepLimits() override;
    void WirePlane(OcclusalPlane* plane) override;
    void WireCrownAxes(ClinicalCrownMajorAxis* axes) override;
    void SetViewFrame() override;
    void ShowGumLines(IGumLineInfo* lines) override;
    void HandGumLinesToWindows(IGumLineInfo* lines) override;
    void WireGumSurface(IGingivaSurface* gum) override;
    void WireCollection(IToothButtonCollection* collection) override;
    void AddAnnotations() override;
    void WireStateMatch(IStateMatch* match) override;
    void HandSelectorPlane(OcclusalPlane* plane) override;
    void WireChartCamera() override;
    void WireCrowding(ICrowding* model) override;
    void ShowCrowdingValues(ICrowding* model) override;
    void PlaceStandardArchWindow() override;
    void PrepareChoosers() override;
    void ShowMoveExtents() override;
    void ShowJawBones() override;
    void MakeAssemblies() override;
    void TellReferenceStatesRenderer() override;
    void MakeScreenShot() override;
    void ShowCaseDisplay() override;

    // One tick of the demonstration timer.
    void OnDemoTick();
    // The step label and the teeth at currentStep; render.
    void ShowCurrentStep(int slot);
    // Every tooth at the first or the last step, no node highlighted.
    void JumpToStep(bool last);

    // ---- the panel's steps of closing a case, where the case calls them
    void ClearSelection() override;
    void ReleaseAssembliesAndAxes() override;
    void HideJawBones() override;
    void DetachBookmarkBar() override;
    void ResetPlanDisplay() override;
    void ResetArchFormAndTypeLibraries() override;
    void DetachArchFromScene() override;
    void HideMoveTools() override;
    void DropArchClones() override;
    void DetachGum() override;
    void RedrawAfterRelease() override;
    void DetachOcclusalPlane() override;
    void DetachCrowding() override;
    void HideToolWindows() override;
    void ResetReferenceStates() override;
    void ReleaseScreenShot() override;

    // Leaves the analysis modes the entering tool's button id does not keep.
    void LeaveAnalysisModes(int buttonId);
    // Each leaves its mode when it is on, releasing the mode's button.
    void LeavePanMode();
    void LeavePlanManagement();
    void LeaveDistanceTool();
    void LeavePointMarkerMode();
    void LeaveMultiSelect();
    void LeaveStandardArch();
    // In crowding mode a double click places an arch point on the current
    // jaw's occlusal plane; true when the click was the crowding's.
    bool PickArchPoint(int x, int y);

    // The program's main window (the panel's top parent).
    Window* TopLevelWindow();
    // The display position of the interactor's current event.
    void EventPosition(int& x, int& y) const;
    // The tooth under a display point, or null.
    ToothActor* ToothAt(int x, int y);
    // F1 opens the older help page.
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    BOOL OnMouseWheel(UINT flags, short delta, POINT screenPt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    // The selected tooth's number, 0 without one.
    int SelectedToothNumber() const;
    void LandOnTooth(ToothActor* tooth);

    // The open case's arch (null without a case).
    DentalArchAssembly* Arch() const { return planningCase->Arch(); }
    OverlayRenderer* Overlay() const { return GetOverlayRenderer(); }
    // The overlay's tools, as the panel drives them (null when absent).
    IPanelTimeline* Timeline() const;
    // The tooth-data settings window's picker while that window is shown (null otherwise).
    IReferencePointPicker* ReferencePointPicker() const;
    void SaveArchPlan(int jaw);
    IPanelTypeLibrary* TypeLibrary(int kind) const;
    // The collection that is being edited, null when none is.
    IToothButtonCollection* EditedCollection() const;
    // Brackets are being placed: the pointer shows their distance gauge.
    bool EditingBrackets() const;
    IToothButtonCollection* ToothItemCollection() const { return planningCase->GetToothItemCollection(); }
    // The type library and the chooser of the collection's kind.
    IPanelTypeLibrary* TypeLibraryOf(IToothButtonCollection* collection) const;
    IToolWindow* ChooserOf(IToothButtonCollection* collection) const;
    // Leaves the attachment or bracket edit mode (button 18 released).
    void LeaveItemEditing();
    IPanelMultiToothMove* MultiToothButtons() const;
    bool ArchSelectorShown() const;
    // A planted library tooth of the slot leaves the picking assembly and its collection.
    void RemovePlantedTooth(int slot);
    // The jaw bones of the overlay's jaw-bone tool (null without one).
    JawBone* JawBones() const;
    void ShowMoveTools(bool show);
    void ShowReadoutFor(ToothActor* tooth);
    // MoveTarget without its draw; false when the target's own draw is not wanted.
    bool MoveTargetUndrawn(unsigned char kind, int target, int axis, double amount);
    void MoveSelectedTooth(unsigned char kind, int axis, double amount);
    void MoveSelectedToothFrame(unsigned char kind, int axis, double amount);
    void MoveArchAboutHinge(unsigned char kind, int target, int axis, double amount);
    void MoveRoot(unsigned char kind, int axis, double amount);
    void MoveUpperArchInPlane(unsigned char kind, int axis, double amount);
    void MoveJawBonePlacement(unsigned char kind, int jaw, int axis, double amount);
    bool MoveOcclusalPlane(unsigned char kind, int axis, double amount);
    // The jaw's slots that hold a tooth that is not extracted, ascending.
    std::vector<int> UnextractedTeeth(int jaw) const;
    std::unique_ptr<IMoveReadoutTooth> readoutTooth;

    const PanelPartFactory* partFactory = nullptr;  // not owned
    UserInformation* userInfo = nullptr;              // not owned
    // Makes the overlay's tools and hands out the panel-side interfaces of those it made.
    std::unique_ptr<PanelOverlayTools> overlayTools;
};
