// What the tool windows, dialogs and overlay tools built by the libraries
// above reach of the window that shows the open case. They take the case
// itself for its data (GetCase) and these few calls for the rest: the
// selected tooth and its move steps, the tool modes and their windows, and
// the window's own case commands. The working panel implements them; no
// part names the panel.
#pragma once

#include "app/ICaseView.h"

#include <string>

class ArchFormChartLibrary;
class IToothMoveCommands;
class IPlanManagement;
class IBracketChooser;
class IPanelTimeline;
class IPanelReferenceState;
class IPanelTypeLibrary;
class IStandardArchWindow;
class IToolWindow;
class PathInfo;
class PlanningCase;
class SceneRenderer;
class ScreenShot;
class ToothActor;
class UserInformation;
class vtkAssembly;
class vtkPolyData;
class Window;

// The selected tooth, its frame glyph and the steps the move commands take.
class IToothSelection {
public:
    virtual ~IToothSelection() = default;
    virtual ToothActor* GetSelectedTooth() const = 0;
    // With the selection's display (glyph, read-out, inset, markers).
    virtual void SelectTooth(ToothActor* tooth) = 0;
    virtual void DeselectTooth(ToothActor* tooth) = 0;
    // The selection alone, nothing shown or hidden.
    virtual void SetSelectedTooth(ToothActor* tooth) = 0;
    virtual void ClearSelectedTooth() = 0;
    // The glyph on the tooth's active frame, at its rotation centre when asked.
    virtual void PlaceAxesGlyph(ToothActor* tooth, bool atRotateCentre) = 0;
    virtual void ShowAxesGlyph(bool show) = 0;
    virtual void SetActiveFrameIndex(int index) = 0;
    virtual void ToggleSelectedToothPoints() = 0;
    virtual double GetRotationStep() const = 0;
    virtual double GetTranslationStep() const = 0;
    virtual void PutRotationStep(double degrees) = 0;
    virtual void PutTranslationStep(double mm) = 0;
    // One translation step of the selected tooth along its own axis with
    // everything that follows a move, but no draw: a caller moving several
    // teeth draws once.
    virtual void TranslateSelectedUndrawn(int axis, bool positive) = 0;
};

// The tool modes of the toolbar and the tool windows they show.
class IToolModes {
public:
    virtual ~IToolModes() = default;
    // Releases one toolbar button (its id is its place on the toolbar).
    virtual void ReleaseToolbarButton(int id) = 0;
    virtual void ToggleSingleToothView() = 0;
    virtual bool IsSingleToothViewOn() const = 0;
    virtual void OnAttachmentTool() = 0;
    virtual void OnStandardArchTool() = 0;
    virtual bool IsStandardArchOn() const = 0;
    virtual void OnCrowdingTool() = 0;
    virtual bool IsCrowdingMode() const = 0;
    virtual void OnBiteCheckTool() = 0;
    // The jaw movement mode: both jaws and the jaw movement panel.
    virtual void ToggleJawBonePanel() = 0;
    virtual bool IsJawBonePanelShown() const = 0;
    // Saves the current state as a bookmark of each jaw.
    virtual void OnAddBookmark() = 0;
    // The tool windows (null when not made).
    virtual IStandardArchWindow* GetStandardArchDialog() const = 0;
    virtual IToolWindow* GetEmbrasureLine() const = 0;
    virtual IBracketChooser* GetBracketSelectDialog() const = 0;
    virtual IToolWindow* GetBracketAngleDialog() const = 0;
    virtual IToolWindow* GetBiteCheckBar() const = 0;
    // The overlay's treatment timeline (null when absent).
    virtual IPanelTimeline* GetPanelTimeline() const = 0;
    // The attachment library the chooser lists; null without one.
    virtual IPanelTypeLibrary* GetAttachmentTypeLibrary() const = 0;
    // The overlay's arch-form chart library (null when absent).
    virtual ArchFormChartLibrary* GetArchFormChartLibrary() const = 0;
};

class ICaseWindow : public ICaseView, public IToothSelection, public IToolModes {
public:
    // The open case the window shows (IsOpen says whether one is open).
    virtual PlanningCase& GetCase() = 0;
    virtual const PlanningCase& GetCase() const = 0;
    // The twelve move commands of the toolbar, for the windows that offer them too.
    virtual IToothMoveCommands& MoveCommands() = 0;
    // The plan commands of the toolbar, for the plan management window.
    virtual IPlanManagement& PlanManagement() = 0;

    // ---- the scene as the window draws it
    // Draws asked for while any hold lasts wait; the last release draws once
    // when one was asked for (HeldDraws below pairs them).
    virtual void HoldDraws() = 0;
    virtual void ReleaseDraws() = 0;
    virtual SceneRenderer* GetSceneRenderer() const = 0;
    // The assembly teeth are picked from.
    virtual vtkAssembly* GetTeethAssembly() const = 0;
    virtual void EnableMousePicking(bool enable) = 0;
    // Jaw 0 upper, 1 lower, with everything drawn for it; does not draw.
    virtual void ShowJaw(int jaw, bool show) = 0;
    virtual void ShowUpperJawOnly() = 0;
    virtual void ShowLowerJawOnly() = 0;
    // The red check geometry of the scene: a copy replaces it (null empties it).
    virtual void SetDebugGeometry(vtkPolyData* mesh) = 0;
    virtual ScreenShot* GetScreenShot() const = 0;
    // A reference state held apart from the overlay's; null while none is held.
    virtual IPanelReferenceState* GetSpareObject() const = 0;

    // ---- the program around the case
    virtual UserInformation* GetUserInformation() const = 0;
    virtual const std::string& GetProgramFolder() const = 0;
    virtual std::string GetProgramVersion() const = 0;

    // ---- the window's case commands
    // The parent of the dialogs the parts run modally.
    virtual Window* DialogParent() = 0;
    // False when refused (a demonstration runs, or the user keeps unkept moves).
    virtual bool CloseCase() = 0;
    // The case a bar code names, at its step, in the height check's display.
    virtual void OpenCaseAtBarCodeStep(PathInfo& info) = 0;
    // Why that case cannot be opened; empty when it can.
    virtual std::string WhyBarCodeCaseNotOpenable(PathInfo& info) = 0;
    // The planted-teeth dialog, modally; then one draw.
    virtual void OpenPlantingDialog() = 0;
    // The step reports of one jaw's plan into folder (see the timeline's export).
    // False without writing: *unwritten names the file that could not be
    // written, and stays empty when the jaw has no plan to report.
    virtual bool ExportStepReports(int jaw, const std::string& folder, int firstNumber,
                                   std::string* unwritten = nullptr) = 0;
    // The plan step shown, and the tooth the step commands follow.
    virtual int GetCurrentStep() const = 0;
    virtual void SetTrackedTooth(int toothNumber) = 0;
};

// Holds the window's draws for its lifetime: several steps that each draw
// show one frame of their end state.
class HeldDraws {
public:
    explicit HeldDraws(ICaseWindow& window) : window(window) { window.HoldDraws(); }
    ~HeldDraws() { window.ReleaseDraws(); }
    HeldDraws(const HeldDraws&) = delete;
    HeldDraws& operator=(const HeldDraws&) = delete;

private:
    ICaseWindow& window;
};
