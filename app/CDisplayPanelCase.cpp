// Opening and closing a case on the working panel. Both are ordered lists of
// small steps; a step on a part that has no creator does nothing.
#include "app/CDisplayPanel.h"

#include "app/IPanelOverlayTools.h"
#include "app/PanelPartFactory.h"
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
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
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

#include <memory>

namespace {

const char* const kCaseFolders[] = {
    "\\Working Folder\\",           "\\Working Folder\\BookMark\\",        "\\Working Folder\\Treatment\\",
    "\\TPplans\\",                  "\\Working Folder\\Treatment\\UpArch", "\\Working Folder\\Treatment\\DownArch",
    "\\Working Folder\\CoorInfo",   "\\Working Folder\\Std.Arch\\",        "\\Working Folder\\OcclusalPlane\\",
    "\\Working Folder\\JawBone",    "\\Working Folder\\ReferenceState",
};

std::string Trim(const std::string& text, const char* chars) {
    const std::size_t first = text.find_first_not_of(chars);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

// The folder of a file path: everything before its last separator.
std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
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
        rest = close == std::string::npos ? commandLine.size() : close + 1;
    } else {
        const std::size_t blank = commandLine.find(' ', start);
        rest = blank == std::string::npos ? commandLine.size() : blank;
    }
    const std::string remainder = commandLine.substr(rest);
    if (remainder.size() <= 3) return {};
    return Trim(Trim(remainder, " "), "\"");
}

void CDisplayPanel::OpenFromCommandLine(const std::string& commandLine) {
    const std::string path = CommandLineCasePath(commandLine);
    if (path.empty()) return;
    if (CloseCase()) OpenCase(path);
}

// The start folder of the open dialog: the last case's folder, else the
// program's sample data, else the desktop.
static std::string OpenStartFolder(const std::string& caseFolder, const std::string& programFolder) {
    if (!caseFolder.empty()) return ::chdir(caseFolder.c_str()) == 0 ? caseFolder + "/" : files::DesktopFolder();
    const std::string samples = files::JoinPath(programFolder, "Sample Data\\");
    return ::chdir(samples.c_str()) == 0 ? samples : files::DesktopFolder();
}

void CDisplayPanel::OnOpenData() {
    if (dentalArch) {
        MessageBox(GetSafeHwnd(), kAlreadyOpenText, "", MB_OK);
        return;
    }
    VexalinRegEditInfo::GetLastOpenDataPath(caseFolder);
    FileDialog dialog(true, {}, {}, OFN_HIDEREADONLY,
                      "File(*.dat;*.qzd)|*.dat;*.qzd|All Files(*.*)|*.*|", this);
    dialog.SetTitle("Select Open File");
    dialog.SetInitialFolder(OpenStartFolder(caseFolder, programFolder));
    if (dialog.DoModal() != IDOK) return;
    OpenCase(dialog.GetPathName());
    // The occlusal view of the shown jaw.
    if (dentalArch && Camera) {
        if (dentalArch->IsUpperJawHidden()) Camera->ShowLowerOcclusalView();
        else if (dentalArch->IsLowerJawHidden()) Camera->ShowUpperOcclusalView();
    }
    Render();
}

// ---- opening -----------------------------------------------------------------------

void CDisplayPanel::OpenCase(const std::string& path) {
    WaitCursor wait;
    lastCaseMessage.clear();
    caseFolder = FolderOf(path);
    if (!ReadToothData(path)) return;
    BuildArch();
    PassCaseNumberToFrame();
    PlaceUpperJaw();
    LoadArchData();
    LoadCoordinates();
    BindArch();
    MakeCaseFolders();
    LoadTypeLibraries();
    MakeBracketGroups();
    LoadBookmarks();
    LoadStepLimits();
    MakeOcclusalPlane();
    MakeCrownAxes();
    MakeAndrewsPlane();
    SetViewFrame();
    MakeGumLines();
    MakeGumSurface();
    LoadBracketPositions();
    MakeCollections();
    LoadCollectionFile();
    TellChartLibraryPanel();
    MakeStateMatch();
    HandReferencePlane();
    LoadArchFormCharts();
    SetUpStateMatch();
    MakeCrowding();
    PlaceStandardArchWindow();
    PrepareChoosers();
    ShowMoveExtents();
    MakeAssemblies();
    MakeBiteCheck();
    ComputeOverjetOverbite();
    TellReferenceStatesRenderer();
    ShowCaseDisplay();
}

std::string CDisplayPanel::WorkingFile(const char* name) const {
    return files::FindPath(caseFolder, std::string("Working Folder\\") + name);
}

bool CDisplayPanel::ReadToothData(const std::string& path) {
    dentalArch = vtkSmartPointer<DentalArchAssembly>::New();
    dentalArch->LabelCamera = Camera;
    dentalArch->SetDisplayPanel(this);
    toothData = std::make_unique<ToothDataFile>();
    if (!toothData->Read(path)) {
        // A refused file leaves the panel empty, but says which file and why.
        lastCaseMessage = "The tooth data file cannot be opened:\n" + path + "\n" + toothData->GetLastError();
        dentalArch = nullptr;
        toothData.reset();
        MessageBox(GetSafeHwnd(), lastCaseMessage, "", MB_OK | MB_ICONWARNING);
        return false;
    }
    SetDataVersion(static_cast<float>(toothData->GetVersion()));
    SetCaseNumber(toothData->GetCaseNumber());
    return true;
}

void CDisplayPanel::BuildArch() { dentalArch->BuildFromToothData(toothData.get()); }

void CDisplayPanel::PassCaseNumberToFrame() {
    if (!userInfo) return;
    userInfo->SetCaseName(toothData->GetCaseNumber());
    userInfo->SetProgramVersion(programVersion);
    userInfo->SetDataVersion(dataVersion);
}

void CDisplayPanel::PlaceUpperJaw() {
    if (dentalArch->UpperJaw) dentalArch->UpperJaw->SetMatrix(toothData->GetMatrix());
}

void CDisplayPanel::LoadArchData() {
    dentalArch->LoadArchFile(WorkingFile("bufferdata.dat"));
    dentalArch->UpdateCollisionFrames();
    if (dentalArch->IsDataLoaded() && dentalArch->GetCollisionEngine()) dentalArch->GetCollisionEngine()->forceDetect();
}

void CDisplayPanel::LoadCoordinates() {
    dentalArch->LoadCoordinateFiles(WorkingFile("CoorInfo\\"));
    if (dentalArch->UpperJaw) dentalArch->UpperJaw->SyncTeeth();
    dentalArch->RebuildJawTransforms();
    dentalArch->RebuildCollidableGeometry();
    dentalArch->BuildNeighbourOrder();
    dentalArch->SetCaseName(caseNumber);
}

void CDisplayPanel::BindArch() {
    SetDentalArch(dentalArch);
    dentalArch->UpdateAllSingleToothViewInfo();
}

void CDisplayPanel::SetDentalArch(DentalArchAssembly* arch) {
    dentalArch = arch;
    dentalArch->LabelCamera = Camera;
    Scene->AddActor(dentalArch);
    pointMarkers->SetDentalArch(dentalArch);
    const std::string markerFile = WorkingFile("DentalArch.dat");
    pointMarkers->LoadFile(markerFile.c_str());
    pointMarkerFileWritable = true;
    dentalArch->ComputeMidlinePoints();
    dentalArch->UpdateReferencePoints();
    dentalArch->Modified();
    Scene->AddActor(dentalArch->GetCollisionLabels());
    DentalArchAssembly* clone = dentalArch->Clone();
    SelectedTooth->SetArch(clone);
    clone->Delete();  // the selected-tooth view keeps its own reference
    if (singleToothDialog) singleToothDialog->SetArch(dentalArch->Clone());
}

void CDisplayPanel::MakeCaseFolders() {
    for (const char* folder : kCaseFolders) files::MakeFolders(files::FindPath(caseFolder, folder));
}

void CDisplayPanel::LoadTypeLibraries() {
    const std::string source = WorkingFile("buttonSRC.tb");
    if (IPanelTypeLibrary* library = TypeLibrary(0)) {
        library->SetProgramFolder(programFolder);
        library->LoadFile(source);
    }
    if (dataVersion > 3.0f) {
        if (IPanelTypeLibrary* library = TypeLibrary(1)) {
            library->SetProgramFolder(programFolder);
            library->LoadFile(source);
        }
    }
    if (IPanelTypeLibrary* library = TypeLibrary(2)) {
        library->SetProgramFolder(programFolder);
        library->LoadFile(WorkingFile("bracketSRC.tb"));
    }
    for (int kind = 0; kind < 3; ++kind)
        if (IPanelTypeLibrary* library = TypeLibrary(kind)) library->SetActive(false);
}

void CDisplayPanel::MakeBracketGroups() {
    if (!bracketGroups && partFactory) bracketGroups = partFactory->MakeBracketGroupInfo();
    if (!bracketGroups) return;
    bracketGroups->SetDisplayPanel(this);
    bracketGroups->LoadFile(WorkingFile("BracketGroup.bgi"));
}

void CDisplayPanel::LoadBookmarks() {
    if (partFactory) bookmarks = partFactory->MakeBookmarkList();
    if (bookmarks) {
        bookmarks->LoadAll(WorkingFile("BookMark\\"), dentalArch, Overlay()->GetBookmarkBar());
        bookmarks->CreateOriginalStates();
        bookmarks->SetCaseFolder(caseFolder);
    }
    if (SystemMenuOverlay* menu = Overlay()->GetSystemMenu()) menu->SetCaseText(caseNumber);
    if (auto* bar = dynamic_cast<IPanelBookmarkBar*>(Overlay()->GetBookmarkBar())) bar->SetBookmarks(bookmarks.get());
}

void CDisplayPanel::LoadStepLimits() {
    IPanelTimeline* timeline = Timeline();
    if (!timeline) return;
    if (!timeline->LoadStepLimits(WorkingFile("TPStepArrInfos.dat")))
        timeline->LoadStepLimits(files::FindPath(programFolder, "res\\TPStepArrInfos.dat"));
}

void CDisplayPanel::MakeOcclusalPlane() {
    occlusalPlane = std::make_unique<OcclusalPlane>();
    occlusalPlane->SetDentalArch(dentalArch);
    occlusalPlane->SetRenderer(Overlay());
    occlusalPlane->SetSceneRenderer(Scene);
    occlusalPlane->SetCamera(Camera);
    occlusalPlane->SetCaseFolder(caseFolder);
    const char* names[2] = {"\\Working Folder\\OcclusalPlane\\UpOcclusal.os",
                            "\\Working Folder\\OcclusalPlane\\DownOcclusal.os"};
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (!dentalArch->JawHasTeeth(jaw)) continue;
        occlusalPlane->BuildPlane(jaw, true);
        occlusalPlane->UpdatePlaneActors(jaw, files::JoinPath(caseFolder, names[jaw]));
    }
}

void CDisplayPanel::MakeCrownAxes() {
    crownAxes.TakeReference(ClinicalCrownMajorAxis::New(0.2f));
    crownAxes->SetDentalArch(dentalArch);
    crownAxes->AddToRenderer(Scene);
    crownAxes->ShowJaw(false, 0);
    crownAxes->ShowJaw(false, 1);
    crownAxes->LoadFile(caseFolder, dentalArch);
    if (crownAxes->IsLoaded()) {
        crownAxes->FindHighestPoints(0, dentalArch);
        crownAxes->FindHighestPoints(1, dentalArch);
    }
}

void CDisplayPanel::MakeAndrewsPlane() {
    andrewsPlane = std::make_unique<AndrewsPlane>();
    andrewsPlane->SetDentalArch(dentalArch);
    andrewsPlane->SetRenderer(Overlay());
    andrewsPlane->SetSceneRenderer(Scene);
    andrewsPlane->SetCamera(Camera);
    andrewsPlane->SetCaseFolder(caseFolder);
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (!dentalArch->JawHasTeeth(jaw)) continue;
        andrewsPlane->UpdateFromCrownAxes(crownAxes, jaw);
        andrewsPlane->BuildPlane(jaw, false);
        andrewsPlane->UpdatePlaneActors(jaw, std::string());
        const int slots[3] = {16 * jaw + 8, 16 * jaw + 3, 16 * jaw + 14};
        crownAxes->UpdatePlanePoints(slots, 3, andrewsPlane.get(), dentalArch);
    }
}

void CDisplayPanel::SetViewFrame() {
    const int jaw = dentalArch->JawHasTeeth(0) ? 0 : 1;
    ToothLocalFrame* frame = jaw == 0 ? occlusalPlane->GetUpperFrame() : occlusalPlane->GetLowerFrame();
    if (frame) {
        Camera->SetViewFrame(Vector3f(dentalArch->GetPosteriorMidpoint()), Vector3f(frame->GetYAxis()),
                             Vector3f(frame->GetZAxis()));
    }
    Camera->SaveViewAngle();
    Camera->ShowFrontView();
}

void CDisplayPanel::MakeGumLines() {
    if (partFactory) gumLines = partFactory->MakeGumLineInfo();
    if (!gumLines) return;
    for (int jaw = 0; jaw < 2; ++jaw)
        if (vtkAssembly* lines = gumLines->GetJawAssembly(jaw)) Scene->AddActor(lines);
    gumLines->SetDentalArch(dentalArch);
    gumLines->LoadFile(caseFolder);
    gumLines->SetPointsPerSide(3);
    if (singleToothDialog) singleToothDialog->SetGumLines(gumLines);
}

void CDisplayPanel::MakeGumSurface() {
    if (partFactory) gumSurface = partFactory->MakeGingivaSurface();
    if (!gumSurface) return;
    gumSurface->SetDebugFile(files::JoinPath(caseFolder, "GumDebug.txt"));
    gumSurface->SetEnabled(true);
    gumSurface->SetDentalArch(dentalArch);
    gumSurface->SetOcclusalPlane(occlusalPlane.get());
    gumSurface->SetRenderer(Scene);
    gumSurface->SetGumLineInfo(gumLines);
    gumSurface->SetPointMarkers(pointMarkers);
    gumSurface->CutAllTeeth(caseFolder);
    gumSurface->Rebuild();
}

void CDisplayPanel::LoadBracketPositions() {
    if (bracketGroups) bracketGroups->LoadAdjustPositions(WorkingFile("AdjustBracketPosition.abp"));
}

void CDisplayPanel::MakeCollections() {
    if (!partFactory) return;
    using Kind = PanelPartFactory::Collection;
    auto setUp = [this](IToothButtonCollection& collection, IPanelTypeLibrary* library, int kind) {
        collection.SetRenderer(Scene);
        collection.SetDentalArch(dentalArch);
        collection.CreateHandles(programFolder);
        collection.SetTypeMeshes(library);
        collection.CreateToothHolders(dentalArch);
        collection.SetCrownAxes(crownAxes);
        collection.SetKind(kind);
    };
    if (dataVersion <= 3.0f) {
        attachments = partFactory->MakeCollection(Kind::Attachments);
        IPanelTypeLibrary* library = TypeLibrary(0);
        if (attachments) setUp(*attachments, library, library ? library->GetKind() : 0);
    } else {
        attachmentsA = partFactory->MakeCollection(Kind::AttachmentsA);
        if (attachmentsA) setUp(*attachmentsA, TypeLibrary(1), 0);
        brackets = partFactory->MakeCollection(Kind::Brackets);
        if (brackets) setUp(*brackets, TypeLibrary(2), 0);
    }
}

void CDisplayPanel::LoadCollectionFile() {
    const std::string path = WorkingFile("toothbutton.tb");
    collectionFileWritable = false;
    IToothButtonCollection* reader = nullptr;
    if (dataVersion <= 3.0f) {
        if (!attachments) return;
        crownAxes->AddToRenderer(Scene);
        if (attachments->GetKind() == 1) attachments->SetBracketGroups(bracketGroups.get());
        reader = attachments.get();
    } else {
        if (brackets && brackets->GetKind() == 1) {
            crownAxes->AddToRenderer(Scene);
            brackets->SetBracketGroups(bracketGroups.get());
        }
        // The newer attachments are what close writes back for such a case:
        // they read the file, so a close never overwrites what open did not read.
        reader = attachmentsA.get();
        if (!reader) return;
    }
    // Close writes the file back only when it was read here or did not exist.
    collectionFileWritable = reader->LoadFile(path) || !files::Exists(path);
}

void CDisplayPanel::TellChartLibraryPanel() {
    if (ArchFormChartLibrary* charts = GetArchFormChartLibrary()) charts->SetDisplayPanel(this);
}

void CDisplayPanel::MakeStateMatch() {
    if (partFactory) stateMatch = partFactory->MakeStateMatch();
    if (stateMatch) stateMatch->SetRenderer(Scene);
}

void CDisplayPanel::HandReferencePlane() {
    IToothButtonCollection* active = dataVersion <= 3.0f ? attachments.get() : attachmentsA.get();
    OcclusalPlane* plane = occlusalPlane.get();
    if (active && active->GetKind() == 1 && crownAxes->IsLoaded()) plane = andrewsPlane.get();
    if (ArchFormChartLibrary* charts = GetArchFormChartLibrary()) charts->SetOcclusalPlane(plane);
    if (ArchSelectorOverlay* selector = Overlay()->GetArchSelector())
        selector->SetOcclusalPlane(dynamic_cast<ISelectorPlane*>(plane));
    if (stateMatch) stateMatch->SetReferencePlane(plane);
}

void CDisplayPanel::LoadArchFormCharts() {
    ArchFormChartLibrary* charts = GetArchFormChartLibrary();
    if (!charts) return;
    charts->CreateCharts();
    charts->SetCamera(Camera);
    charts->SetProgramFolder(caseFolder);
    charts->ScanArchFiles();
    for (int jaw = 0; jaw < 2; ++jaw)
        if (dentalArch->JawHasTeeth(jaw)) charts->LoadChart(programFolder, jaw);
}

void CDisplayPanel::SetUpStateMatch() {
    if (!stateMatch) return;
    stateMatch->SetDentalArch(dentalArch);
    stateMatch->SetActive(false);
    stateMatch->SetJawVisible(0, false);
    stateMatch->SetJawVisible(1, false);
}

void CDisplayPanel::MakeCrowding() {
    if (!crowding && partFactory) crowding = partFactory->MakeCrowding();
    crowdFileWritable = false;
    if (!crowding) return;
    crowding->SetDentalArch(dentalArch);
    crowding->SetOcclusalPlane(occlusalPlane.get());
    crowding->SetRenderer(Scene);
    crowding->SetWindow(crowdingDialog.get());
    crowding->ComputeBolton();
    if (crowdingDialog) {
        crowdingDialog->SetModel(crowding.get());
        crowdingDialog->UpdateValues();
        crowdingDialog->RebuildWidthBars();
    }
    const std::string path = WorkingFile("Crowd.dat");
    crowdFileWritable = crowding->LoadFile(path) || !files::Exists(path);
    crowding->SetVisible(false);
}

void CDisplayPanel::PlaceStandardArchWindow() {
    Window* window = standardArchDialog ? standardArchDialog->GetWindow() : nullptr;
    if (!window || !window->GetSafeHwnd()) return;
    RECT panel, own;
    GetClientRect(&panel);
    window->GetWindowRect(&own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    window->MoveWindow(panel.left, panel.bottom - height, width, height);
}

void CDisplayPanel::PrepareChoosers() {
    if (!attachmentSelectDialog && partFactory && (attachmentSelectDialog = partFactory->MakeAttachmentChooser())) {
        attachmentSelectDialog->CreateHidden(this);
        attachmentSelectDialog->SetDisplayPanel(this);
        attachmentSelectDialog->InitList();
    }
    if (!bracketSelectDialog && partFactory && (bracketSelectDialog = partFactory->MakeBracketChooser())) {
        bracketSelectDialog->CreateHidden(this);
        bracketSelectDialog->SetDisplayPanel(this);
        bracketSelectDialog->InitList();
    }
    if (attachmentSelectDialog) attachmentSelectDialog->FillTypeList();
    if (bracketSelectDialog) bracketSelectDialog->FillGroupList();
}

void CDisplayPanel::ShowMoveExtents() {
    if (IPanelTimeline* timeline = Timeline()) timeline->ShowUpperMoveExtents(dentalArch);
}

void CDisplayPanel::MakeAssemblies() {
    teethAssembly = vtkSmartPointer<vtkAssembly>::New();
    modelAssembly = vtkSmartPointer<vtkAssembly>::New();
    ToothRootAssembly* roots = dentalArch->GetRootAssembly();
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
        ToothActor* tooth = dentalArch->GetTooth(slot);
        if (tooth) teethAssembly->AddPart(tooth);
        if (roots && roots->HasRoot(slot)) modelAssembly->AddPart(roots->GetRoot(slot));
        if (tooth) modelAssembly->AddPart(tooth);
    }
}

void CDisplayPanel::MakeBiteCheck() {
    if (partFactory) biteCheck = partFactory->MakeBiteCheck();
    if (!biteCheck) return;
    biteCheck->SetDisplayPanel(this);
    biteCheck->LoadPlaneMesh(programFolder);
    biteCheck->TakeJawMeshes(dentalArch);
}

void CDisplayPanel::ComputeOverjetOverbite() { dentalArch->ComputeOverjetOverbite(); }

void CDisplayPanel::TellReferenceStatesRenderer() {
    if (auto* states = dynamic_cast<IPanelReferenceState*>(Overlay()->GetReferenceStateTool()))
        states->SetSceneRenderer(Scene);
}

void CDisplayPanel::ShowCaseDisplay() {
    if (ToolbarOverlay* toolbar = Overlay()->GetToolbar()) toolbar->SetVisible(true);
    if (LogoActors* logo = Overlay()->GetLogo()) logo->SetVisible(false);
    mousePickingEnabled = true;
    dentalArch->ShowUpperJaw(true);
    dentalArch->ShowLowerJaw(true);
    Background->ShowBackground(1);
}

// ---- closing -----------------------------------------------------------------------

bool CDisplayPanel::CloseCase() {
    if (demoRunning) {
        MessageBox(GetSafeHwnd(), kDemoCloseRefusal, "", MB_OK);
        return false;
    }
    ClearSelection();
    if (dentalArch) {
        failedWrites.clear();
        ReleaseAssembliesAndAxes();
        SaveDoctorCharts();
        ReleaseBookmarks();
        ResetPlanDisplay();
        SaveAndReleaseCollections();
        ResetArchFormAndTypeLibraries();
        ClearHighlights();
        SavePointMarkers();
        DetachArchFromScene();
        ResetModes();
        HideMoveTools();
        DropArchClones();
        ReleaseGum();
        ReleaseArch();
        RememberCaseFolder();
        ReleaseOcclusalPlane();
        SaveAndReleaseCrowding();
        ReleaseBiteCheck();
        HideToolWindows();
        ReleaseLastParts();
        ReportFailedWrites();
    }
    Background->ShowBackground(0);
    Render();
    return true;
}

void CDisplayPanel::ClearSelection() {
    if (ArchSelectorOverlay* selector = Overlay()->GetArchSelector()) {
        if (selector->IsVisible()) selector->SetVisible(false);
        selector->SetTooth(nullptr);
    }
    stateMatch.reset();
    selectedTooth = nullptr;
    trackedToothNumber = -1;
}

void CDisplayPanel::ReleaseAssembliesAndAxes() {
    modelAssembly = nullptr;
    teethAssembly = nullptr;
    if (crownAxes) {
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
            Scene->RemoveActor(crownAxes->GetContourActor(slot));
            Scene->RemoveActor(crownAxes->GetAxisArrow(slot));
            Scene->RemoveActor(crownAxes->GetAxisMarker(slot));
        }
        crownAxes = nullptr;
    }
    andrewsPlane.reset();
}

void CDisplayPanel::SaveDoctorCharts() {
    if (ArchFormChartLibrary* charts = GetArchFormChartLibrary()) charts->SaveDoctorCharts();
}

void CDisplayPanel::ReleaseBookmarks() {
    if (auto* bar = dynamic_cast<IPanelBookmarkBar*>(Overlay()->GetBookmarkBar())) {
        bar->SetVisible(false);
        bar->SetBookmarks(nullptr);
    }
    bookmarks.reset();
}

void CDisplayPanel::ResetPlanDisplay() {
    if (IPanelTimeline* timeline = Timeline()) {
        timeline->ClearPlans();
        timeline->HideMoveExtents();
    }
    planManagementOn = 0;
    if (IPanelTimeline* timeline = Timeline()) timeline->SetVisible(false, dentalArch, false);
    if (MoveInfoAssembly* readout = Overlay()->GetMoveInfo()) readout->SetVisible(false);
    if (ToolbarOverlay* toolbar = Overlay()->GetToolbar()) toolbar->ResetButtons(true);
    if (SystemMenuOverlay* menu = Overlay()->GetSystemMenu()) menu->ClearCaseText();
    if (auto* multi = dynamic_cast<IPanelMultiToothMove*>(Overlay()->GetMultiToothMove())) {
        multi->Clear();
        multi->SetVisible(false);
    }
    UndoZoom();
    intraArchCollisionShown = 0;
}

void CDisplayPanel::UndoZoom() {
    for (; zoomLevel > 0; --zoomLevel) Camera->ZoomOut();
    for (; zoomLevel < 0; ++zoomLevel) Camera->ZoomIn();
}

void CDisplayPanel::SaveAndReleaseCollections() {
    const std::string path = WorkingFile("toothbutton.tb");
    IToothButtonCollection* writer = nullptr;
    if (dataVersion <= 3.0f) {
        writer = attachments.get();
    } else if (attachmentsA && attachmentsA->GetKind() == 0) {
        writer = attachmentsA.get();
    } else if (attachmentsA && attachmentsA->GetKind() == 1) {
        writer = brackets.get();
    }
    if (writer && collectionFileWritable && !writer->SaveFile(path)) NoteWriteFailure(path);
    for (auto* collection : {&attachments, &attachmentsA, &brackets}) {
        if (*collection) (*collection)->DeleteAll();
        collection->reset();
    }
    collectionFileWritable = false;
}

void CDisplayPanel::ResetArchFormAndTypeLibraries() {
    if (IArchFormTool* tool = Overlay()->GetArchFormTool()) tool->Show(false);
    for (int kind = 0; kind < 3; ++kind)
        if (IPanelTypeLibrary* library = TypeLibrary(kind)) library->SetActive(false);
    Camera->SetViewAngle(Camera->GetSavedViewAngle());
}

void CDisplayPanel::ClearHighlights() {
    if (sphereMarker) sphereMarker->SetVisible(false);
    ShowAxesGlyph(false);
    if (dentalArch) {
        if (dentalArch->UpperJaw) dentalArch->UpperJaw->SetColor(255, 255, 255);
        if (dentalArch->LowerJaw) dentalArch->LowerJaw->SetColor(255, 255, 255);
    }
    upperJawHighlighted = 0;
    lowerJawHighlighted = 0;
}

void CDisplayPanel::SavePointMarkers() {
    const std::string path = WorkingFile("DentalArch.dat");
    if (pointMarkerFileWritable) {
        std::unique_ptr<char[]> bytes(pointMarkers->WriteBytes());
        if (!files::ReplaceFile(path, std::string_view(bytes.get(), pointMarkers->GetByteSize())))
            NoteWriteFailure(path);
    }
    pointMarkers->ClearAll();
    pointMarkers->SetDentalArch(nullptr);
    pointMarkerFileWritable = false;
}

void CDisplayPanel::DetachArchFromScene() {
    Scene->RemoveActor(dentalArch->GetCollisionLabels());
    Scene->RemoveActor(dentalArch);
}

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
    multiSelectModeOn = 0;
    frameAdjustModeOn = false;
    if (Style) Style->SetLeftButtonPans(0);
}

void CDisplayPanel::HideMoveTools() {
    if (RotateHandleOverlay* handles = Overlay()->GetRotateHandles()) handles->SetVisible(false);
    if (MoveSliderOverlay* slider = Overlay()->GetTranslationSlider()) slider->SetVisible(false);
    if (MoveSliderOverlay* slider = Overlay()->GetRotationSlider()) slider->SetVisible(false);
    if (LogoActors* logo = Overlay()->GetLogo()) logo->SetVisible(true);
    if (auto* multi = dynamic_cast<IPanelMultiToothMove*>(Overlay()->GetMultiToothMove())) {
        multi->SetVisible(false);
        multi->ClearTooth();
    }
}

void CDisplayPanel::DropArchClones() {
    SelectedTooth->ClearArch();
    if (singleToothDialog) singleToothDialog->ClearArch();
}

void CDisplayPanel::ReleaseGum() {
    if (gumLines) {
        for (int jaw = 0; jaw < 2; ++jaw)
            if (vtkAssembly* lines = gumLines->GetJawAssembly(jaw)) Scene->RemoveActor(lines);
        if (singleToothDialog) singleToothDialog->SetGumLines(nullptr);
        gumLines->Delete();
        gumLines = nullptr;
    }
    gumSurface.reset();
}

void CDisplayPanel::ReleaseArch() {
    // The model goes before the tooth data whose meshes it uses.
    dentalArch = nullptr;
    toothData.reset();
}

void CDisplayPanel::RememberCaseFolder() {
    VexalinRegEditInfo::SetLastOpenDataPath(caseFolder);
    Render();
}

void CDisplayPanel::ReleaseOcclusalPlane() {
    if (occlusalPlane && occlusalPlane->GetCoordinateLabel())
        Overlay()->RemoveActor(occlusalPlane->GetCoordinateLabel());
    occlusalPlane.reset();
}

void CDisplayPanel::SaveAndReleaseCrowding() {
    if (!crowding) return;
    const std::string path = WorkingFile("Crowd.dat");
    if (crowdFileWritable && !crowding->SaveFile(path)) NoteWriteFailure(path);
    if (crowdingDialog) crowdingDialog->SetModel(nullptr);
    crowding.reset();
    crowdFileWritable = false;
}

void CDisplayPanel::ReleaseBiteCheck() {
    if (!biteCheck) return;
    biteCheck->SwitchOff();
    biteCheck->SetVisible(false);
    biteCheck.reset();
}

void CDisplayPanel::HideToolWindows() {
    auto hide = [](IToolWindow* window) {
        if (window) window->Show(false);
    };
    hide(standardArchDialog.get());
    hide(collisionInfoDialog.get());
    hide(moveInfoDialog.get());
    if (crowdingDialog) crowdingDialog->ClearWidthBars();
    hide(crowdingDialog.get());
    hide(jawBoneMoveDialog.get());
    hide(attachmentSelectDialog.get());
    hide(bracketSelectDialog.get());
    hide(singleToothDialog.get());
    hide(biteCheckBar.get());
    hide(bracketAngleDialog.get());
}

void CDisplayPanel::ReleaseLastParts() {
    if (auto* states = dynamic_cast<IPanelReferenceState*>(Overlay()->GetReferenceStateTool())) states->Reset();
    bracketGroups.reset();
}

void CDisplayPanel::NoteWriteFailure(const std::string& path) { failedWrites.push_back(path); }

void CDisplayPanel::ReportFailedWrites() {
    if (failedWrites.empty()) return;
    std::string text = "These files of the case could not be saved:";
    for (const std::string& path : failedWrites) text += "\n" + path;
    lastCaseMessage = text;
    failedWrites.clear();
    MessageBox(GetSafeHwnd(), text, "", MB_OK | MB_ICONWARNING);
}
