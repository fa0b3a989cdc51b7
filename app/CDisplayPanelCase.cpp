// Opening and closing a case on the working panel: the case runs its steps
// and calls the panel's own (renderers, camera, overlay, tool windows) at
// their places.
#include "app/CDisplayPanel.h"

#include "app/PanelOverlayTools.h"
#include "app/PanelPartFactory.h"
#include "app/ScreenShot.h"
#include "app/UserInformation.h"
#include "collision/CollDisplayAssembly.h"
#include "collision/CollMouthType.h"
#include "core/ToothLocalFrame.h"
#include "core/VexalinRegEditInfo.h"
#include "model/AndrewsPlane.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/JawBone.h"
#include "model/JawBoneLibrary.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "model/ToothPointMarkers.h"
#include "model/ToothRoot.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/ArrowActor.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/BackgroundRenderer.h"
#include "scene/LogoActors.h"
#include "scene/MalvoraInteractorStyle.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/MoveSliderOverlay.h"
#include "scene/OverlayRenderer.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/SphereMarker.h"
#include "scene/SystemMenuOverlay.h"
#include "scene/ToolbarOverlay.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyTextActor.h"

#include <vtkAssembly.h>

#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

// Opens and closes cases for the panel and ties the parts of a case to renderers and windows that
// outlive it. OpenCase and CloseCase do the work around planningCase's Open and Close; many of the
// short methods are single steps of these, first putting parts in place and, after the closing
// section begins, taking them out. The two halves mirror each other, as AddArchToScene and
// DetachArchFromScene do, so a part added in one needs its removal in the other. The rest reads
// the case path from a command line and places tool windows in the panel.
std::string Trim(const std::string& text, const char* chars) {
    const std::size_t first = text.find_first_not_of(chars);
    // Text made up of nothing but the given characters, or empty text, comes back empty.
    if (first == std::string::npos) return {};
    // For "  ab " and a blank, first is 2 and the last kept position 3, so 3 - 2 + 1 = 2
    // characters, "ab", remain.
    return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

// A point of the panel as the window's move takes it: a dialog is a window
// of its own, placed in screen coordinates, so the point is carried there.
POINT PanelPointFor(HWND panel, Window& window, POINT at) {
    // A child window is moved in its parent's client coordinates and takes the point as it is. The
    // point came by value, so the caller's copy does not change.
    if (!(GetWindowLongPtr(window.GetSafeHwnd(), GWL_STYLE) & WS_CHILD)) ::ClientToScreen(panel, &at);
    return at;
}

}  // namespace

// ---- command line ------------------------------------------------------------------

std::string CDisplayPanel::CommandLineCasePath(const std::string& commandLine) {
    // The program path leads the line, quoted when the shell quoted it; what
    // follows it is the case, whatever the program's own path is.
    std::size_t rest = 0;
    const std::size_t start = commandLine.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    if (commandLine[start] == '"') {
        const std::size_t close = commandLine.find('"', start + 1);
        // A quote without its partner makes the whole line the program path, so no case is found.
        rest = close == std::string::npos ? commandLine.size() : close + 1;
    } else {
        const std::size_t blank = commandLine.find(' ', start);
        rest = blank == std::string::npos ? commandLine.size() : blank;
    }
    const std::string remainder = commandLine.substr(rest);
    // The separating blank counts here, so a remainder as short as " ab" is taken as no case.
    if (remainder.size() <= 3) return {};
    // Blanks go first because they stand outside the quotes; with a quote as the outer character
    // the second trim then reaches it. Blanks inside the path are kept.
    return Trim(Trim(remainder, " "), "\"");
}

void CDisplayPanel::PrefetchCommandLineCase(const std::string& commandLine) {
    const std::string path = CommandLineCasePath(commandLine);
    // Uses the same parse as OpenFromCommandLine, so the files read ahead are those of the case
    // opened later.
    if (!path.empty()) PlanningCase::PrefetchFiles(path);
}

void CDisplayPanel::OpenFromCommandLine(const std::string& commandLine) {
    const std::string path = CommandLineCasePath(commandLine);
    if (path.empty()) return;
    // With no case open there is nothing to close (and no frame to draw
    // again before the open).
    if (planningCase->IsOpen() && !CloseCase()) {
        // The close was refused, so the open case stays and the files read ahead for the new one
        // are dropped.
        files::DropPrefetchedFiles();
        return;
    }
    OpenCase(path);
    // What the open did not take of the start's prefetch is let go.
    files::DropPrefetchedFiles();
    // The open itself does not draw: without this draw a hand-over would
    // leave the frame before it on screen.
    Render();
}

// The start folder of the open dialog: the last case's folder, else the
// program's sample data, else the desktop.
static std::string OpenStartFolder(const std::string& caseFolder, const std::string& programFolder) {
    // chdir doubles as the test that the folder can be entered, and it moves the working directory
    // of the process there. A remembered folder that fails leads straight to the desktop; the
    // samples are tried just when none is remembered.
    if (!caseFolder.empty()) return ::chdir(caseFolder.c_str()) == 0 ? caseFolder + "/" : files::DesktopFolder();
    const std::string samples = files::JoinPath(programFolder, "Sample Data\\");
    return ::chdir(samples.c_str()) == 0 ? samples : files::DesktopFolder();
}

void CDisplayPanel::OnOpenData() {
    if (Arch()) {
        MessageBox(GetSafeHwnd(), kAlreadyOpenText, "", MB_OK);
        return;
    }
    std::string caseFolder = planningCase->GetCaseFolder();
    VexalinRegEditInfo::GetLastOpenDataPath(caseFolder);
    FileDialog dialog(true, {}, {}, OFN_HIDEREADONLY,
                      "File(*.dat;*.qzd)|*.dat;*.qzd|All Files(*.*)|*.*|", this);
    dialog.SetTitle("Select Open File");
    dialog.SetInitialFolder(OpenStartFolder(caseFolder, programFolder));
    if (dialog.DoModal() != IDOK) return;
    OpenCase(dialog.GetPathName());
    // The occlusal view of the shown jaw.
    if (DentalArchAssembly* arch = Arch(); arch && Camera) {
        // With both jaws shown neither branch runs and the view set during the open stays; the
        // centring follows in each case.
        if (arch->IsUpperJawHidden()) Camera->ShowLowerOcclusalView();
        else if (arch->IsLowerJawHidden()) Camera->ShowUpperOcclusalView();
        CentreShownTeeth();
    }
    Render();
}

// ---- opening -----------------------------------------------------------------------

void CDisplayPanel::OpenCase(const std::string& path) {
    WaitCursor wait;
    // A case handed over while a start waits for its first picture comes
    // before the start made the tool windows the open fills.
    CreateToolWindows();
    // Steps of the open ask for draws on the way; the callers draw the
    // opened case once, after it.
    DrawBatch draws(*this);
    draws.Drop();
    // Given before Open, because the steps of the open run inside that call and may need the
    // version.
    planningCase->SetProgramVersion(programVersion);
    planningCase->Open(path);
}

void CDisplayPanel::ShowCaseMessage(const std::string& text) {
    MessageBox(GetSafeHwnd(), text, "", MB_OK | MB_ICONWARNING);
}

// The caller owns the list; it is null when the panel has no overlay tools.
std::unique_ptr<IBookmarkList> CDisplayPanel::MakeBookmarkList() {
    return overlayTools ? overlayTools->MakeBookmarkList() : nullptr;
}

IPanelTypeLibrary* CDisplayPanel::GetTypeLibrary(int kind) { return TypeLibrary(kind); }

void CDisplayPanel::AttachArchCamera(DentalArchAssembly* arch) { arch->LabelCamera = Camera; }

void CDisplayPanel::PassCaseNumberToFrame() {
    if (!userInfo) return;
    userInfo->SetCaseName(planningCase->GetToothDataFile()->GetCaseNumber());
    userInfo->SetProgramVersion(programVersion);
    userInfo->SetDataVersion(planningCase->GetDataVersion());
}

void CDisplayPanel::AddArchToScene() {
    DentalArchAssembly* arch = Arch();
    arch->LabelCamera = Camera;
    Scene->AddActor(arch);
    if (ToothDataFile* toothData = planningCase->GetToothDataFile()) {
        Scene->AddActor(toothData->GetPinSet());
        // The pins are brought up to date from the arch just added; DetachArchFromScene later
        // takes the same pin set out.
        toothData->GetPinSet()->UpdateAllPins(arch);
    }
    distanceTool.AttachRenderer(Scene);
    // Tooth.xml and BookMark.xml lie beside the tooth data file.
    caseXmlFiles.SetCaseFolder(planningCase->GetCaseFolder());
    caseXmlFiles.SetContent(arch);
}

void CDisplayPanel::AddArchClones() {
    DentalArchAssembly* arch = Arch();
    Scene->AddActor(arch->GetCollisionLabels());
    // The selected-tooth view and the single-tooth window keep their own clones.
    insetArch = arch->Clone();
    SelectedTooth->SetArch(insetArch);
    if (singleToothDialog) singleToothDialog->SetArch(arch->Clone());
}

// Libraries 0 and 1 read the same file, 1 just for data above version 3.0, while 2 reads the
// bracket file whatever the version. For version 3.0 data, then, 0 and 2 are loaded. The program
// folder is set before each load.
void CDisplayPanel::LoadTypeLibraries() {
    const std::string source = planningCase->WorkingFile("buttonSRC.tb");
    if (IPanelTypeLibrary* library = TypeLibrary(0)) {
        library->SetProgramFolder(programFolder);
        library->LoadFile(source);
    }
    if (planningCase->GetDataVersion() > 3.0f) {
        if (IPanelTypeLibrary* library = TypeLibrary(1)) {
            library->SetProgramFolder(programFolder);
            library->LoadFile(source);
        }
    }
    if (IPanelTypeLibrary* library = TypeLibrary(2)) {
        library->SetProgramFolder(programFolder);
        library->LoadFile(planningCase->WorkingFile("bracketSRC.tb"));
    }
    // All three start inactive; OnAttachmentTool activates the one that fits the edited
    // collection.
    for (int kind = 0; kind < 3; ++kind)
        if (IPanelTypeLibrary* library = TypeLibrary(kind)) library->SetActive(false);
}

void CDisplayPanel::ShowCaseNumber() {
    if (SystemMenuOverlay* menu = Overlay()->GetSystemMenu()) {
        menu->SetCaseText(planningCase->GetCaseNumber());
        // The notes button belongs to a case.
        menu->SetButtonVisible(true, SystemMenuOverlay::kNotesButton);
    }
    if (IPanelBookmarkBar* bar = overlayTools->GetPanelBookmarkBar()) bar->SetBookmarks(planningCase->GetBookmarks());
}

void CDisplayPanel::LoadStepLimits() {
    IPanelTimeline* timeline = Timeline();
    if (!timeline) return;
    // The case's own limits come first; the program's file under res is read if loading the case's
    // reports failure.
    if (!timeline->LoadStepLimits(planningCase->WorkingFile("TPStepArrInfos.dat")))
        timeline->LoadStepLimits(files::FindPath(programFolder, "res\\TPStepArrInfos.dat"));
}

void CDisplayPanel::WirePlane(OcclusalPlane* plane) {
    // The plane gets the overlay as well as the scene; DetachOcclusalPlane later takes its
    // coordinate label out of the overlay.
    plane->SetRenderer(Overlay());
    plane->SetSceneRenderer(Scene);
    plane->SetCamera(Camera);
}

void CDisplayPanel::WireCrownAxes(ClinicalCrownMajorAxis* axes) { axes->AddToRenderer(Scene); }

void CDisplayPanel::SetViewFrame() {
    DentalArchAssembly* arch = Arch();
    OcclusalPlane* plane = planningCase->GetOcclusalPlane();
    // The frame follows the upper jaw and falls back to the lower when the upper has no teeth.
    const int jaw = arch->JawHasTeeth(0) ? 0 : 1;
    // The drawn plane's forward and sideways directions, as the occlusal view
    // takes them: with the plane's normal as the second axis the side views
    // would look along the view-up and show nothing.
    Vector3d forward, sideways;
    plane->GetFrameZAxis(forward, jaw);
    plane->GetFrameYAxis(sideways, jaw);
    Camera->SetViewFrame(Vector3f(arch->GetPosteriorMidpoint()), Vector3f(forward), Vector3f(sideways));
    // ResetArchFormAndTypeLibraries goes back to this angle, so it is saved here, before the user
    // can zoom.
    Camera->SaveViewAngle();
    Camera->ShowFrontView();
}

void CDisplayPanel::ShowGumLines(IGumLineInfo* lines) {
    for (int jaw = 0; jaw < 2; ++jaw)
        if (vtkAssembly* assembly = lines->GetJawAssembly(jaw)) Scene->AddActor(assembly);
}

void CDisplayPanel::HandGumLinesToWindows(IGumLineInfo* lines) {
    if (singleToothDialog) singleToothDialog->SetGumLines(lines);
}

void CDisplayPanel::WireGumSurface(IGingivaSurface* gum) { gum->SetRenderer(Scene); }

void CDisplayPanel::WireCollection(IToothButtonCollection* collection) { collection->SetRenderer(Scene); }

void CDisplayPanel::AddAnnotations() { Arch()->AddAnnotationsToRenderer(Scene, 0); }

void CDisplayPanel::WireStateMatch(IStateMatch* match) {
    match->SetRenderer(Scene);
    match->SetCaseWindow(this);
}

void CDisplayPanel::HandSelectorPlane(OcclusalPlane* plane) {
    if (ArchSelectorOverlay* selector = Overlay()->GetArchSelector()) selector->SetOcclusalPlane(plane);
}

void CDisplayPanel::WireChartCamera() {
    if (ArchFormChartLibrary* charts = GetArchFormChartLibrary()) charts->SetCamera(Camera);
}

void CDisplayPanel::WireCrowding(ICrowding* model) {
    model->SetRenderer(Scene);
    model->SetWindow(crowdingDialog.get());
}

void CDisplayPanel::ShowCrowdingValues(ICrowding* model) {
    if (!crowdingDialog) return;
    // The model is set first because the values and bars that follow belong to it; DetachCrowding
    // sets it back to null.
    crowdingDialog->SetModel(model);
    crowdingDialog->UpdateValues();
    crowdingDialog->RebuildWidthBars();
}

void CDisplayPanel::PlaceStandardArchWindow() {
    Window* window = standardArchDialog ? standardArchDialog->GetWindow() : nullptr;
    // Without a handle the window has not been created, and there is nothing to place.
    if (!window || !window->GetSafeHwnd()) return;
    RECT panel, own;
    GetClientRect(&panel);
    window->GetWindowRect(&own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // Bottom left of the panel: with a panel 800 high and a window 300 high the top edge lands at
    // 500. The point is in panel coordinates until PanelPointFor has seen it.
    const POINT at = PanelPointFor(GetSafeHwnd(), *window, POINT{panel.left, panel.bottom - height});
    window->MoveWindow(at.x, at.y, width, height);
}

void CDisplayPanel::ShowStandardArchWindow() {
    if (!standardArchDialog) return;
    standardArchDialog->SetCaseWindow(this);
    standardArchDialog->SetChartLibrary(GetArchFormChartLibrary());
    standardArchDialog->Show(true);
    PlaceStandardArchWindow();
}

// Gives the first row, counted from the panel's top, at which a tool window clears the toolbar;
// without a toolbar it is the fixed kToolWindowTop.
int CDisplayPanel::ToolWindowTop() {
    OverlayRenderer* overlay = Overlay();
    ToolbarOverlay* toolbar = overlay ? overlay->GetToolbar() : nullptr;
    if (!toolbar) return kToolWindowTop;
    int rect[4];
    toolbar->GetRect(rect);
    double bottom[3];
    // The display row counts from the bottom, so it is taken from the client height afterwards:
    // 900 high and bottom[1] at 840 give 60, plus the hover drop.
    overlay->WorldToDisplay(rect[0], rect[3], 0, bottom);
    RECT client;
    GetClientRect(&client);
    // Rows from the top; a hovered button grows and drops a few pixels more.
    const int row = (client.bottom - client.top) - static_cast<int>(bottom[1]) + kToolbarHoverDrop;
    return std::max(kToolWindowTop, row);
}

void CDisplayPanel::PlaceToolWindowTopRight(IToolWindow* tool) {
    Window* window = tool ? tool->GetWindow() : nullptr;
    if (!window || !window->GetSafeHwnd()) return;
    RECT panel, own;
    GetClientRect(&panel);
    window->GetWindowRect(&own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // With a panel 1200 wide and a window 300 wide the left edge is 900. The window goes there at
    // each call, unlike in ShowToolWindowBesideTeeth, which places a window once.
    const POINT at = PanelPointFor(GetSafeHwnd(), *window, POINT{panel.right - panel.left - width, ToolWindowTop()});
    window->MoveWindow(at.x, at.y, width, height);
}

void CDisplayPanel::ShowToolWindowBesideTeeth(IToolWindow* tool) {
    Window* window = tool ? tool->GetWindow() : nullptr;
    // insert gives second as true for a window not seen before, so the placing is done once; later
    // shows leave the window where it stands.
    if (window && window->GetSafeHwnd() && toolWindowsPlaced.insert(window).second && Arch() && Scene) {
        RECT panel, own;
        GetClientRect(&panel);
        window->GetWindowRect(&own);
        const int width = own.right - own.left, height = own.bottom - own.top;
        // The drawn teeth: their scene box's corners on the screen (rows from the top).
        double box[6];
        Arch()->GetBounds(box);
        // The limits start inverted, so the first projected corner replaces all four.
        double teeth[4] = {1e9, -1e9, 1e9, -1e9};
        // The three bits of corner choose the low or high bound in x, y and z: 5, binary 101,
        // takes box[1], box[2] and box[5].
        for (int corner = 0; corner < 8; ++corner) {
            double d[3];
            Scene->WorldToDisplay(box[corner & 1], box[2 + ((corner >> 1) & 1)], box[4 + ((corner >> 2) & 1)], d);
            // Display rows grow upwards, window rows downwards: in a panel 600 high, display row 0
            // becomes 599.
            const double row = panel.bottom - 1 - d[1];
            teeth[0] = std::min(teeth[0], d[0]);
            teeth[1] = std::max(teeth[1], d[0]);
            teeth[2] = std::min(teeth[2], row);
            teeth[3] = std::max(teeth[3], row);
        }
        // Of the panel's four corners below the toolbar, the one where the
        // window hides the least of them; the top right on a tie.
        const int top = ToolWindowTop();
        // The top right stands first, which is what makes it win a tie. The lower corners are held
        // at top, so a window taller than the room left does not slide up over the toolbar.
        const POINT corners[4] = {{panel.right - width, top},
                                  {panel.left, top},
                                  {panel.right - width, std::max(top, static_cast<int>(panel.bottom) - height)},
                                  {panel.left, std::max(top, static_cast<int>(panel.bottom) - height)}};
        POINT at = corners[0];
        double least = -1;
        for (const POINT& c : corners) {
            // Overlap of window and teeth along one axis: 900 to 1200 against 400 to 1000 gives
            // 100, against 400 to 800 it gives -100, which becomes 0. Without this floor two
            // negative overlaps would multiply to a positive area.
            const double across = std::max(0.0, std::min<double>(c.x + width, teeth[1]) - std::max<double>(c.x, teeth[0]));
            const double down = std::max(0.0, std::min<double>(c.y + height, teeth[3]) - std::max<double>(c.y, teeth[2]));
            // The starting -1 lets the first corner in; after it the strict comparison keeps the
            // earlier corner on equal areas.
            if (least < 0 || across * down < least) {
                least = across * down;
                at = c;
            }
        }
        // The corners were compared in panel coordinates, so the conversion waits until one is
        // chosen.
        at = PanelPointFor(GetSafeHwnd(), *window, at);
        window->MoveWindow(at.x, at.y, width, height);
    }
    // Runs for a window placed earlier too, and comes after the move, so a new window does not
    // first appear at its old place.
    if (tool) tool->Show(true);
}

void CDisplayPanel::PrepareChoosers() {
    // Each chooser is made once and kept for later cases. If the factory returns null the block is
    // skipped, and the next call tries again.
    if (!attachmentSelectDialog && partFactory && (attachmentSelectDialog = partFactory->MakeAttachmentChooser())) {
        attachmentSelectDialog->CreateHidden(this);
        attachmentSelectDialog->SetCaseWindow(this);
        attachmentSelectDialog->InitList();
    }
    if (!bracketSelectDialog && partFactory && (bracketSelectDialog = partFactory->MakeBracketChooser())) {
        bracketSelectDialog->CreateHidden(this);
        bracketSelectDialog->SetCaseWindow(this);
        bracketSelectDialog->InitList();
    }
    // The lists are filled at each call, also for choosers kept from an earlier case.
    if (attachmentSelectDialog) attachmentSelectDialog->FillTypeList();
    if (bracketSelectDialog) bracketSelectDialog->FillGroupList();
}

void CDisplayPanel::ShowMoveExtents() {
    if (IPanelTimeline* timeline = Timeline()) timeline->ShowUpperMoveExtents(Arch());
}

void CDisplayPanel::ShowJawBones() {
    JawBoneLibrary* bones = GetJawBoneLibrary();
    if (!bones) return;
    // The order counts: the library learns the case, loads its bones, and then shows them.
    bones->SetCase(planningCase.get());
    bones->Load();
    bones->ReleaseButtons(0);
    bones->ShowJawBone(0, true);
    bones->ShowJawBone(1, true);
}

void CDisplayPanel::MakeAssemblies() {
    DentalArchAssembly* arch = Arch();
    // teethAssembly holds the teeth alone; modelAssembly gathers the same tooth actors with the
    // roots and jaw bones. VTK counts references to a part, so one actor can be in both.
    teethAssembly = vtkSmartPointer<vtkAssembly>::New();
    modelAssembly = vtkSmartPointer<vtkAssembly>::New();
    ToothRootAssembly* roots = arch->GetRootAssembly();
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (tooth) teethAssembly->AddPart(tooth);
        // A root is added even in a slot that has no tooth actor.
        if (roots && roots->HasRoot(slot)) modelAssembly->AddPart(roots->GetRoot(slot));
        if (tooth) modelAssembly->AddPart(tooth);
    }
    // A bone is added if its mesh is there at this moment, so the library has to be loaded before
    // this step.
    if (JawBoneLibrary* bones = GetJawBoneLibrary()) {
        for (int jaw = 0; jaw < 2; ++jaw)
            if (bones->GetJawBone()->HasMesh(jaw)) modelAssembly->AddPart(bones->GetJawBone()->GetActor(jaw));
    }
}

void CDisplayPanel::TellReferenceStatesRenderer() {
    if (IPanelReferenceState* states = overlayTools->GetPanelReferenceState()) {
        states->SetSceneRenderer(Scene);
        states->SetCaseWindow(this);
    }
}

void CDisplayPanel::MakeScreenShot() {
    screenShot = std::make_unique<ScreenShot>();
    screenShot->SetRenderer(Overlay());
    // Stays all zero when there is no top-level window, which gives an empty frame.
    RECT frame{};
    if (Window* top = TopLevelWindow()) top->GetWindowRect(&frame);
    screenShot->SetFrameRect(frame.left, frame.top, frame.right, frame.bottom);
}

void CDisplayPanel::ShowCaseDisplay() {
    SetCaseDisplay(false);
    mousePickingEnabled = true;
    ShowBothJaws();
    Background->ShowBackground(1);
}

// ---- closing -----------------------------------------------------------------------

bool CDisplayPanel::CloseCase() {
    // The result tells whether the case is closed; OpenFromCommandLine goes on to the next case
    // just on true.
    if (demoRunning) {
        MessageBox(GetSafeHwnd(), kDemoCloseRefusal, "", MB_OK);
        return false;
    }
    // Close writes no tooth poses and no plan: moves kept in no bookmark or
    // plan, and a plan not saved, are lost.
    const bool movesUnkept = planningCase->HasUnkeptMoves();
    IPanelTimeline* timeline = Timeline();
    const bool planUnsaved = Arch() && timeline && timeline->HasUnsavedPlan();
    if (movesUnkept || planUnsaved) {
        // A close asked for while the question is open is answered by it.
        if (askingAboutMoves) return false;
        askingAboutMoves = true;
        auto agreed = [this](const char* question) {
            return MessageBox(GetSafeHwnd(), question, "", MB_YESNO | MB_ICONQUESTION) == IDYES;
        };
        // Each question is put just for what would be lost, and a no to the first skips the
        // second. With an unsaved plan alone, letGo starts true and the plan question decides.
        bool letGo = !movesUnkept || agreed(kUnkeptMovesQuestion);
        if (letGo && planUnsaved) letGo = agreed(kUnsavedPlanQuestion);
        // Lowered before the callback, so a close begun from there is not taken for one that came
        // during the question. The callback hears either answer, but is not called when there was
        // nothing to ask.
        askingAboutMoves = false;
        if (movesAnswered) movesAnswered(letGo);
        if (!letGo) return false;
    }
    planningCase->Close();
    Background->ShowBackground(0);
    Render();
    return true;
}

void CDisplayPanel::ClearSelection() {
    if (ArchSelectorOverlay* selector = Overlay()->GetArchSelector()) {
        if (selector->IsVisible()) selector->SetVisible(false);
        // Selector and panel both point at a tooth of the case being closed, so both are set to
        // null; -1 then stands for no tracked tooth.
        selector->SetTooth(nullptr);
    }
    selectedTooth = nullptr;
    trackedToothNumber = -1;
}

void CDisplayPanel::ReleaseAssembliesAndAxes() {
    modelAssembly = nullptr;
    teethAssembly = nullptr;
    // The axes are asked for the three actors of each slot, so this has to run while they still
    // exist.
    if (ClinicalCrownMajorAxis* crownAxes = planningCase->CrownAxes()) {
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
            Scene->RemoveActor(crownAxes->GetContourActor(slot));
            Scene->RemoveActor(crownAxes->GetAxisArrow(slot));
            Scene->RemoveActor(crownAxes->GetAxisMarker(slot));
        }
    }
}

void CDisplayPanel::HideJawBones() {
    JawBoneLibrary* bones = GetJawBoneLibrary();
    if (!bones) return;
    bones->ReleaseButtons(0);
    bones->ShowJawBone(0, false);
    bones->ShowJawBone(1, false);
}

void CDisplayPanel::DetachBookmarkBar() {
    if (IPanelBookmarkBar* bar = overlayTools->GetPanelBookmarkBar()) {
        bar->SetVisible(false);
        // The bar outlives the case's bookmark list and must not keep pointing at it.
        bar->SetBookmarks(nullptr);
    }
}

void CDisplayPanel::ResetPlanDisplay() {
    if (IPanelTimeline* timeline = Timeline()) {
        timeline->ClearPlans();
        timeline->HideMoveExtents();
    }
    planManagementOn = 0;
    if (IPanelTimeline* timeline = Timeline()) timeline->SetVisible(false, Arch(), false);
    if (MoveInfoAssembly* readout = Overlay()->GetMoveInfo()) readout->SetVisible(false);
    // Released and hidden, as before the first case: shown, 17 and 26 would
    // stand at their unplaced position in mid-view.
    if (ToolbarOverlay* toolbar = Overlay()->GetToolbar()) toolbar->ResetButtons(false);
    if (SystemMenuOverlay* menu = Overlay()->GetSystemMenu()) {
        menu->ClearCaseText();
        menu->SetButtonVisible(false, SystemMenuOverlay::kNotesButton);
    }
    if (IPanelMultiToothMove* multi = MultiToothButtons()) {
        multi->Clear();
        multi->SetVisible(false);
    }
    ResetZoom();
    // Cleared with the display, so ShowCollisionTable in the next case again switches the contacts
    // on for its fill.
    intraArchCollisionShown = 0;
}

void CDisplayPanel::ResetArchFormAndTypeLibraries() {
    if (IArchFormTool* tool = Overlay()->GetArchFormTool()) tool->Show(false);
    for (int kind = 0; kind < 3; ++kind)
        if (IPanelTypeLibrary* library = TypeLibrary(kind)) library->SetActive(false);
    // Goes back to the angle that SetViewFrame saved, so a zoom made in this case does not carry
    // over.
    Camera->SetViewAngle(Camera->GetSavedViewAngle());
}

void CDisplayPanel::ClearHighlights() {
    if (sphereMarker) sphereMarker->SetVisible(false);
    ShowAxesGlyph(false);
    if (DentalArchAssembly* arch = Arch()) {
        // White takes off the highlight, and the two flags below are cleared to match. This needs
        // the jaws, so it comes before the arch is released.
        if (arch->UpperJaw) arch->UpperJaw->SetColor(255, 255, 255);
        if (arch->LowerJaw) arch->LowerJaw->SetColor(255, 255, 255);
    }
    upperJawHighlighted = 0;
    lowerJawHighlighted = 0;
    // The debug shapes were worked out on the closed case's teeth.
    SetDebugGeometry(nullptr);
}

void CDisplayPanel::DetachArchFromScene() {
    // Arch and tooth data file are asked for what to remove, so both must still exist. The
    // collision labels taken out first were added in AddArchClones.
    DentalArchAssembly* arch = Arch();
    Scene->RemoveActor(arch->GetCollisionLabels());
    Scene->RemoveActor(arch);
    if (ToothDataFile* toothData = planningCase->GetToothDataFile()) Scene->RemoveActor(toothData->GetPinSet());
    // Reset comes first, while the tool still has its renderer.
    distanceTool.Reset();
    distanceTool.DetachRenderer();
    caseXmlFiles.Clear();
}

// Clears state alone: windows, toolbar buttons and overlays are put away by HideToolWindows,
// ResetPlanDisplay and HideMoveTools. A new mode flag belongs here too, or it would carry over
// into the next case.
void CDisplayPanel::ResetModes() {
    leftButtonPans = 0;
    interArchCollisionShown = 0;
    selectedToothAsPoints = 0;
    pointMarkersShown = 0;
    pointMarkerModeOn = 0;
    crowdingModeOn = 0;
    upperJawHighlighted = 0;
    lowerJawHighlighted = 0;
    demoRunning = 0;
    zoomLevel = 0;
    demoLastStep = 0;
    demoStep = 0;
    currentStep = 0;
    jawBonePanelShown = 0;
    singleToothViewOn = false;
    multiSelectModeOn = 0;
    frameAdjustModeOn = false;
    // The interactor style has a pan setting of its own, so clearing leftButtonPans alone would
    // leave the two out of step.
    if (Style) Style->SetLeftButtonPans(0);
}

void CDisplayPanel::HideMoveTools() {
    if (RotateHandleOverlay* handles = Overlay()->GetRotateHandles()) handles->SetVisible(false);
    if (MoveSliderOverlay* slider = Overlay()->GetTranslationSlider()) slider->SetVisible(false);
    if (MoveSliderOverlay* slider = Overlay()->GetRotationSlider()) slider->SetVisible(false);
    // The logo comes back as the handles and sliders go.
    if (LogoActors* logo = Overlay()->GetLogo()) logo->SetVisible(true);
    if (IPanelMultiToothMove* multi = MultiToothButtons()) {
        multi->SetVisible(false);
        multi->ClearTooth();
    }
}

void CDisplayPanel::DropArchClones() {
    // The view lets go of its arch before insetArch is dropped, so it does not hold on to a clone
    // the panel has given up.
    SelectedTooth->ClearArch();
    insetArch = nullptr;
    if (singleToothDialog) singleToothDialog->ClearArch();
}

void CDisplayPanel::DetachGum() {
    IGumLineInfo* gumLines = planningCase->GetGumLineInfo();
    if (!gumLines) return;
    for (int jaw = 0; jaw < 2; ++jaw)
        if (vtkAssembly* lines = gumLines->GetJawAssembly(jaw)) Scene->RemoveActor(lines);
    // The single-tooth window got these lines in HandGumLinesToWindows and has to lose them before
    // they go.
    if (singleToothDialog) singleToothDialog->SetGumLines(nullptr);
}

void CDisplayPanel::RedrawAfterRelease() { Render(); }

void CDisplayPanel::DetachOcclusalPlane() {
    OcclusalPlane* plane = planningCase->GetOcclusalPlane();
    // The label is the plane's own actor in the overlay, so it comes out before the plane goes.
    if (plane && plane->GetCoordinateLabel()) Overlay()->RemoveActor(plane->GetCoordinateLabel());
}

void CDisplayPanel::DetachCrowding() {
    // The dialog stays for the next case and must not keep this case's model.
    if (planningCase->GetCrowding() && crowdingDialog) crowdingDialog->SetModel(nullptr);
}

void CDisplayPanel::HideToolWindows() {
    auto hide = [](IToolWindow* window) {
        // A tool window may not have been made, so a null one is passed over.
        if (window) window->Show(false);
    };
    hide(standardArchDialog.get());
    hide(collisionInfoDialog.get());
    hide(moveInfoDialog.get());
    // The width bars are cleared, not just hidden; ShowCrowdingValues has them rebuilt for the
    // next case.
    if (crowdingDialog) crowdingDialog->ClearWidthBars();
    hide(crowdingDialog.get());
    hide(jawBoneMoveDialog.get());
    hide(attachmentSelectDialog.get());
    hide(bracketSelectDialog.get());
    hide(singleToothDialog.get());
    hide(biteCheckBar.get());
    hide(bracketAngleDialog.get());
    // Goes through the whole map, so a maintenance window added there needs no line of its own
    // here.
    for (const auto& [command, window] : maintenanceWindows) hide(window.get());
}

void CDisplayPanel::ResetReferenceStates() {
    if (IPanelReferenceState* states = overlayTools->GetPanelReferenceState()) states->Reset();
}

void CDisplayPanel::ReleaseScreenShot() { screenShot.reset(); }
