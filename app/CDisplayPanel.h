// The main 3-D working panel: the child of the program's view on which the
// whole dentition is drawn and edited. It adds to the 3-D panel base the state
// of the open case and of every tool mode, makes the in-scene tools and the
// modeless tool windows once, and opens and closes cases.
//
// Parts built by higher libraries (gum, plans, attachments, analyses, tool
// windows) come from the PanelPartFactory handed in before the window is
// created; a part without a creator stays null and its steps are skipped.
// A null dentalArch means no case is open; every case getter is then null.
#pragma once

#include "app/IGingivaSurface.h"
#include "app/IGumLineInfo.h"
#include "app/IPanelCaseParts.h"
#include "app/IPanelToolWindows.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/DistanceMeasureTool.h"
#include "model/IArchPanel.h"
#include "scene/CVtkDisplayPanel.h"
#include "scene/IToothMoveCommands.h"
#include "scene/OverlayToolInterfaces.h"
#include "scene/SceneRenderer.h"

#include <vtkAssembly.h>
#include <vtkSmartPointer.h>

#include <memory>
#include <string>
#include <vector>

class AndrewsPlane;
class ArchFormChartLibrary;
class AxesGlyphAssembly;
class ClinicalCrownMajorAxis;
class CMenuList;
class JawAssembly;
class JawBone;
class DentalArchAssembly;
class ImageButton;
class JawBoneLibrary;
class IPanelMultiToothMove;
class OcclusalPlane;
class PanelPartFactory;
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

class CDisplayPanel : public CVtkDisplayPanel, public IArchPanel, public IStepReceiver, public IToothMoveCommands {
public:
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
    static constexpr const char* kDemoCloseRefusal = "Cannot Close The Program While The Treatment Plan is On Demo!";
    static constexpr const char* kAlreadyOpenText = "牙齿数据已经载入，请先关闭！";

    CDisplayPanel();
    ~CDisplayPanel() override;

    // Before Create: where the program's resources are, which parts the
    // higher libraries make (not owned; null makes none) and the frame's
    // case-ownership record (not owned).
    void SetProgramFolder(const std::string& folder) { programFolder = folder; }
    void SetPartFactory(const PanelPartFactory* factory) { partFactory = factory; }
    void SetUserInformation(UserInformation* info) { userInfo = info; }
    UserInformation* GetUserInformation() const { return userInfo; }

    // ---- tool buttons: runs the action the button's id lists (ToolButtonTable.h)
    void OnToolButton(ImageButton* button);

    // ---- picking and selection
    void SelectTooth(ToothActor* tooth);
    void DeselectTooth(ToothActor* tooth);
    void ShowSingleToothView();
    void EnterMultiSelectMode();
    void LeaveMultiSelectMode();

    // ---- moves: one step of translationStep or rotationStep along or about
    // an axis of the target's frame, then one draw. Targets: 0/13 the
    // selected tooth, 3 its active frame, 4 the occlusal plane of the shown
    // jaw, 5 the bite-state match, 6/7 an arch about the jaw-bone hinge,
    // 8 the flagged teeth, 9/10 a jaw-bone placement, 11 the selected
    // tooth's root, 12 the upper arch in its occlusal-plane frame.
    static constexpr unsigned char kTranslate = 0;
    static constexpr unsigned char kRotate = 1;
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
    void RefreshToothDisplay(ToothActor* tooth, bool asSelected);
    void RefreshArchDisplay(JawAssembly* jaw);
    void UpdateAfterToothMove(int jaw, const int* teeth, int count, bool withCrownAxes) override;

    // ---- extraction: each change is (tooth number, state), 1 extracted,
    // anything else restored
    void UpdateToothExtraction(int jaw, const int (*changes)[2], int count) override;
    void RestoreExtractedTooth(ToothActor* tooth);

    // ---- collision displays (toolbar buttons 13 and 14)
    void ToggleIntraArchCollisions();
    void ToggleInterArchCollisions();

    // ---- opening and closing a case
    // A command line in the Windows shape: the leading (quoted) program path,
    // then the tooth data file to open.
    void OpenFromCommandLine(const std::string& commandLine);
    void OnOpenData();
    void OpenCase(const std::string& path);
    // False when refused (a plan demonstration runs); nothing changes then.
    bool CloseCase();
    void SetDentalArch(DentalArchAssembly* arch);
    void ResetModes();
    void ClearHighlights();
    // What the command line holds after its leading program path, trimmed of
    // blanks and then of double quotes; empty when 3 characters or fewer follow.
    static std::string CommandLineCasePath(const std::string& commandLine);
    // The last message OpenCase or CloseCase showed about the case's files
    // (empty when none); kept for the caller's log.
    const std::string& GetLastCaseMessage() const { return lastCaseMessage; }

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
    void OnNewTreatmentPlan();
    void TogglePlanManagement();
    // The demonstration and the step commands follow the selected tooth's jaw only.
    void ToggleTrackTooth();

    // ---- bookmarks (with a case and a bookmark list)
    static constexpr const char* kBookmarkHeldText = "This Status Already Been Saved as a Bookmark";
    static constexpr const char* kUpperBookmarksFullText = "All The Bookmarks of Upper Arch Already Been Taken!";
    static constexpr const char* kLowerBookmarksFullText = "All The Bookmarks of Lower Arch Already Been Taken!";
    // Saves the current state as a bookmark of each jaw and shows the new
    // buttons of the shown jaws, or says why it could not.
    void OnAddBookmark();
    // Puts a jaw in the pose of its bookmark place (0-14) and draws.
    void ApplyBookmark(int jaw, int place);

    // ---- plan files (with a case and a timeline)
    // Opens the plans chosen in (or imported through) the plan-load dialog.
    void OnLoadTreatmentPlan();
    // Saves the jaw's plan under the next free name of its plan folder.
    void SaveUpperPlan() { SaveArchPlan(0); }
    void SaveLowerPlan() { SaveArchPlan(1); }
    // Where a jaw's plans lie (0 upper, 1 lower); empty without a case.
    std::string GetPlanFolder(int jaw) const;
    // The collection whose items travel with the plans: the attachments of
    // data up to version 3.0, above it the newer attachments or the brackets,
    // as the newer collection's kind says. Null when there is none.
    IToothButtonCollection* GetPlanCollection() const;

    // ---- accessors
    ToothActor* GetSelectedTooth() const { return selectedTooth; }
    ToothActor* GetCurrentTooth() const { return selectedTooth; }
    double GetRotationStep() const { return rotationStep; }
    double GetTranslationStep() const { return translationStep; }
    double GetTranslationStep2() const { return translationStep; }
    int GetCurrentStep() const { return currentStep; }
    float GetDataVersion() const { return dataVersion; }
    std::string GetProgramVersion() const { return programVersion; }
    std::string GetCaseNumber() const override { return caseNumber; }
    bool IsCrowdingMode() const { return crowdingModeOn != 0; }
    IStateMatch* GetStateMatch() const { return stateMatch.get(); }
    IGingivaSurface* GetGingivaSurface() const { return gumSurface.get(); }
    IGumLineInfo* GetGumLineInfo() const { return gumLines; }
    OcclusalPlane* GetOcclusalPlane() const override { return occlusalPlane.get(); }
    IBiteCheck* GetBiteCheck() const { return biteCheck.get(); }
    IToolWindow* GetBiteCheckBar() const { return biteCheckBar.get(); }
    IStandardArchWindow* GetStandardArchDialog() const { return standardArchDialog.get(); }
    ClinicalCrownMajorAxis* GetClinicalCrownAxes() override { return crownAxes; }
    AndrewsPlane* GetAndrewsPlane() const { return andrewsPlane.get(); }
    IToolWindow* GetEmbrasureLine() const { return embrasureWindow.get(); }
    ToothDataFile* GetToothDataFile() const { return toothData.get(); }
    DistanceMeasureTool& GetDistanceTool() { return distanceTool; }
    IBracketGroupInfo* GetBracketGroupInfo() const { return bracketGroups.get(); }
    // The attachment collection of older data (null without one).
    IToothButtonCollection* GetAttachmentCollection() const { return attachments.get(); }
    vtkAssembly* GetTeethAssembly() const { return teethAssembly; }
    ScreenShot* GetScreenShot() const { return screenShot.get(); }
    IBracketChooser* GetBracketSelectDialog() const { return bracketSelectDialog.get(); }
    IToolWindow* GetBracketAngleDialog() const { return bracketAngleDialog.get(); }
    ICrowding* GetCrowding() const { return crowding.get(); }
    ICrowdingWindow* GetCrowdingDialog() const { return crowdingDialog.get(); }
    bool IsIntraArchCollisionShown() const { return intraArchCollisionShown != 0; }
    int GetZero() const { return 0; }
    // Nothing sets it.
    void* GetSpareObject() const { return nullptr; }

    void SetSelectedTooth(ToothActor* tooth) { selectedTooth = tooth; }
    void ClearSelectedTooth() { selectedTooth = nullptr; }
    void SetRotationStep(double degrees) override { rotationStep = degrees; }
    void SetTranslationStep(double mm) override { translationStep = mm; }
    void PutRotationStep(double degrees) { rotationStep = degrees; }
    void PutTranslationStep(double mm) { translationStep = mm; }
    void SetActiveFrameIndex(int index) { activeFrameIndex = index; }
    void SetCurrentStep(int step) { currentStep = step; }
    void SetTrackedTooth(int toothNumber) { trackedToothNumber = toothNumber; }
    void SetDataVersion(float version) { dataVersion = version; }
    void SetProgramVersion(const std::string& text) { programVersion = text; }
    void SetCaseNumber(const std::string& text) { caseNumber = text; }
    void EnableMousePicking(bool enable) { mousePickingEnabled = enable; }

    // The glyph on the tooth's frame number activeFrameIndex, at its rotation
    // centre when atRotateCentre is set.
    void PlaceAxesGlyph(ToothActor* tooth, bool atRotateCentre);
    void ShowAxesGlyph(bool show);
    void AddToTeethAssembly(vtkProp3D* prop);

    // ---- what the dental model reads of its panel
    DentalArchAssembly* GetDentalArch() override { return dentalArch; }
    std::string GetCaseFolder() const override { return caseFolder; }
    ViewCamera* GetViewCamera() override { return Camera; }
    SceneRenderer* GetSceneRenderer() override { return Scene; }
    SceneRenderer* GetSceneRenderer() const { return Scene; }
    ArchFormChartLibrary* GetArchFormChartLibrary() override;

    const std::string& GetProgramFolder() const { return programFolder; }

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
    // One step each, within kMinZoomLevel..kMaxZoomLevel; neither draws.
    void OnZoomIn();
    void OnZoomOut();
    // Takes back every zoom step, then draws.
    void ResetZoom();
    void TogglePanMode();
    // Jaw 0 upper, 1 lower, with everything drawn for that jaw. Does not draw.
    void ShowJaw(int jaw, bool show);
    void ShowBothJaws();
    void ShowUpperJawOnly();
    void ShowLowerJawOnly();
    void ToggleSelectedToothPoints();
    // Jaw bone 0 or 1 to the opposite of its shown state, with its button
    // and the matching wish. Does not draw.
    void ToggleJawBone(int jaw);
    // The overlay's jaw-bone buttons and bones (null when absent).
    JawBoneLibrary* GetJawBoneLibrary() const;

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
    int lastKeyDown = 0;

    // ---- context menus
    static constexpr const char* kExtractionQuestion = "Really Want to Do The Extraction?";
    void OnVtkRightButtonDown() override;
    void OnRestoreToothPosition();
    void OnExtractTooth();
    // The system menu's button: the case menu, or the menu without a case.
    void ShowSystemMenu();

    // ---- tool modes
    static constexpr const char* kQuitFrameAdjustText = "Please Quit The Rotation Center Adjustment Mode First!";
    static constexpr double kFrameAdjustStep = 0.5;
    // Leaves every mode the entering tool's button id does not keep.
    void ExitOtherModes(int buttonId);
    void TogglePointMarkerMode();
    void ToggleDistanceTool();
    void OnFrameAdjustTool();
    // Switches the gum surface on (rebuilding each shown jaw's gum) or off
    // (showing the roots instead); the crowding tool keeps it on.
    void ToggleGumSurface();
    // Releases one toolbar button (the button's id is its place on the toolbar).
    void ReleaseToolbarButton(int id);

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

    // ---- members (the state of the panel and of the open case)
    std::unique_ptr<IToolWindow> bracketAngleDialog;
    bool trackToothOn = false;
    int trackedToothNumber = -1;
    std::unique_ptr<IBracketGroupInfo> bracketGroups;
    std::unique_ptr<IToolWindow> embrasureWindow;
    std::unique_ptr<AndrewsPlane> andrewsPlane;
    vtkSmartPointer<ClinicalCrownMajorAxis> crownAxes;
    std::unique_ptr<IToolWindow> biteCheckBar;
    std::unique_ptr<IBiteCheck> biteCheck;
    vtkSmartPointer<vtkAssembly> modelAssembly;
    vtkSmartPointer<vtkAssembly> teethAssembly;
    bool upperJawBoneWanted = true;
    bool lowerJawBoneWanted = true;
    bool singleToothViewOn = false;
    std::unique_ptr<IAttachmentChooser> attachmentSelectDialog;
    std::unique_ptr<IBracketChooser> bracketSelectDialog;
    int logoTickCount = 0;
    float logoProgress = 0.0f;
    std::unique_ptr<ICrowdingWindow> crowdingDialog;
    std::unique_ptr<IStandardArchWindow> standardArchDialog;
    std::unique_ptr<ICrowding> crowding;
    int demoStep = 0;
    int leftButtonPans = 0;
    int jawBonePanelShown = 0;
    int rightClickY = 0;
    int rightClickX = 0;
    ImageButton* menuButton = nullptr;   // the overlay's
    ImageButton* hoverButton = nullptr;  // the overlay's
    std::string programVersion;
    float dataVersion = 0.0f;
    std::string caseNumber;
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
    int screenWidth = 0;
    int screenHeight = 0;
    int demoRunning = 0;
    int lowerJawHighlighted = 0;
    int upperJawHighlighted = 0;
    int selectedToothAsPoints = 0;
    int demoLastStep = 0;
    bool mousePickingEnabled = false;
    ToothActor* menuTooth = nullptr;  // the arch's
    int zoomLevel = 0;
    bool frameAdjustModeOn = false;
    std::unique_ptr<IToolWindow> heightVerifyDialog;
    std::unique_ptr<OcclusalPlane> occlusalPlane;
    std::unique_ptr<IStateMatch> stateMatch;
    IGumLineInfo* gumLines = nullptr;  // one reference, given back at close
    std::unique_ptr<IGingivaSurface> gumSurface;
    std::unique_ptr<IToolWindow> collisionInfoDialog;
    std::unique_ptr<IToolWindow> moveInfoDialog;
    std::unique_ptr<IToolWindow> jawBoneMoveDialog;
    std::unique_ptr<ScreenShot> screenShot;
    int currentStep = 0;
    int pointMarkersShown = 0;
    std::unique_ptr<ISingleToothWindow> singleToothDialog;
    std::unique_ptr<SphereMarker> sphereMarker;
    DistanceMeasureTool distanceTool;
    vtkSmartPointer<DentalArchAssembly> dentalArch;
    std::unique_ptr<CMenuList> menuList;
    std::unique_ptr<IBookmarkList> bookmarks;
    ToothPointMarkers* pointMarkers = nullptr;  // the scene renderer holds the reference
    std::string programFolder;
    std::string caseFolder;
    std::unique_ptr<IToothButtonCollection> attachments;
    std::unique_ptr<IToothButtonCollection> brackets;
    std::unique_ptr<IToothButtonCollection> attachmentsA;
    std::unique_ptr<IToolWindow> toothDataSettingDialog;
    std::unique_ptr<ToothDataFile> toothData;
    vtkSmartPointer<vtkActor> redActor;
    vtkSmartPointer<vtkPolyDataMapper> redMapper;
    vtkSmartPointer<vtkPolyData> redPolyData;
    UINT_PTR demoTimerId = 0;

protected:
    int OnCreate() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;

private:
    // ---- steps of OpenCase, in their order
    bool ReadToothData(const std::string& path);
    void BuildArch();
    void PassCaseNumberToFrame();
    void PlaceUpperJaw();
    void LoadArchData();
    void LoadCoordinates();
    void LoadRoots();
    void BindArch();
    void MakeCaseFolders();
    void LoadTypeLibraries();
    void MakeBracketGroups();
    void LoadBookmarks();
    void LoadStepLimits();
    void ComputeToothWidths();
    void MakeOcclusalPlane();
    void MakeCrownAxes();
    void MakeAndrewsPlane();
    void SetViewFrame();
    void MakeGumLines();
    void MakeGumSurface();
    void LoadBracketPositions();
    void MakeCollections();
    void LoadCollectionFile();
    void AddAnnotations();
    void TellChartLibraryPanel();
    void MakeStateMatch();
    void HandReferencePlane();
    void LoadArchFormCharts();
    void UpdateAnnotations();
    void SetUpStateMatch();
    void MakeCrowding();
    void PlaceStandardArchWindow();
    void PrepareChoosers();
    void ShowMoveExtents();
    void ShowJawBones();
    void MakeAssemblies();
    void MakeBiteCheck();
    void ComputeOverjetOverbite();
    void TellReferenceStatesRenderer();
    void MakeScreenShot();
    void ShowCaseDisplay();

    // One tick of the demonstration timer.
    void OnDemoTick();
    // The step label and the teeth at currentStep; render.
    void ShowCurrentStep(int slot);
    // Every tooth at the first or the last step, no node highlighted.
    void JumpToStep(bool last);

    // ---- steps of CloseCase, in their order
    void ClearSelection();
    void ReleaseAssembliesAndAxes();
    void HideJawBones();
    void SaveDoctorCharts();
    void ReleaseBookmarks();
    void ResetPlanDisplay();
    void SaveAndReleaseCollections();
    void ResetArchFormAndTypeLibraries();
    void SavePointMarkers();
    void DetachArchFromScene();
    void HideMoveTools();
    void DropArchClones();
    void ReleaseGum();
    void ReleaseArch();
    void RememberCaseFolder();
    void ReleaseOcclusalPlane();
    void SaveAndReleaseCrowding();
    void ReleaseBiteCheck();
    void HideToolWindows();
    void ReleaseLastParts();
    void ReportFailedWrites();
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

    // The case file under "Working Folder".
    std::string WorkingFile(const char* name) const;
    // Remembers a close-time write that failed, for the one message.
    void NoteWriteFailure(const std::string& path);
    OverlayRenderer* Overlay() const { return GetOverlayRenderer(); }
    // The overlay's tools, as the panel drives them (null when absent).
    class IPanelTimeline* Timeline() const;
    void SaveArchPlan(int jaw);
    class IPanelTypeLibrary* TypeLibrary(int kind) const;
    void CreateToolWindows();
    // The collection that is being edited, null when none is.
    IToothButtonCollection* EditedCollection() const;
    // The collection whose items follow the teeth (by data version and kind).
    IToothButtonCollection* ToothItemCollection() const;
    IPanelMultiToothMove* MultiToothButtons() const;
    bool ArchSelectorShown() const;
    // A planted library tooth of the slot leaves the picking assembly and its collection.
    void RemovePlantedTooth(int slot);
    // The jaw bones of the overlay's jaw-bone tool (null without one).
    JawBone* JawBones() const;
    void ShowMoveTools(bool show);
    void ShowReadoutFor(ToothActor* tooth);
    void MoveSelectedTooth(unsigned char kind, int axis, double amount);
    void MoveSelectedToothFrame(unsigned char kind, int axis, double amount);
    void MoveArchAboutHinge(unsigned char kind, int target, int axis, double amount);
    void MoveRoot(unsigned char kind, int axis, double amount);
    void MoveUpperArchInPlane(unsigned char kind, int axis, double amount);
    void MoveJawBonePlacement(unsigned char kind, int jaw, int axis, double amount);
    bool MoveOcclusalPlane(unsigned char kind, int axis, double amount);
    // Every present tooth number of the jaw's slot range, ascending.
    std::vector<int> PresentTeeth(int jaw) const;
    // The jaw's slots that hold a tooth that is not extracted, ascending.
    std::vector<int> UnextractedTeeth(int jaw) const;
    std::unique_ptr<IMoveReadoutTooth> readoutTooth;

    const PanelPartFactory* partFactory = nullptr;  // not owned
    UserInformation* userInfo = nullptr;              // not owned
    std::unique_ptr<OverlayToolFactory> overlayTools;
    // Which files of the case open read (or found missing), so that close
    // writes only those: a file its reader refused is kept as it is.
    bool collectionFileWritable = false;
    bool crowdFileWritable = false;
    bool pointMarkerFileWritable = false;
    std::vector<std::string> failedWrites;
    std::string lastCaseMessage;
};
