// Opening a case: an ordered list of small steps. A step on a part that has
// no creator does nothing; the view's steps run at their places when a window
// shows the case.
#include "app/PlanningCase.h"

#include "app/ICaseView.h"
#include "app/ICaseViewSteps.h"
#include "app/IGingivaSurface.h"
#include "app/IGumLineInfo.h"
#include "app/IPanelCaseParts.h"
#include "app/IPanelOverlayTools.h"
#include "app/PanelPartFactory.h"
#include "model/AndrewsPlane.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/PlantingTeethCollection.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPointMarkers.h"
#include "collision/CollMouthType.h"
#include "platform/fs.h"

namespace {

// Each parent stands before the folders inside it, and MakeCaseFolders walks the list from the
// top, so a subfolder never has to be made ahead of its parent. Keep that order when adding one.
const char* const kCaseFolders[] = {
    "\\Working Folder\\",           "\\Working Folder\\BookMark\\",        "\\Working Folder\\Treatment\\",
    "\\TPplans\\",                  "\\Working Folder\\Treatment\\UpArch", "\\Working Folder\\Treatment\\DownArch",
    "\\Working Folder\\CoorInfo",   "\\Working Folder\\Std.Arch\\",        "\\Working Folder\\OcclusalPlane\\",
    "\\Working Folder\\JawBone",    "\\Working Folder\\ReferenceState",
};

// The folder of a file path: everything before its last separator.
std::string FolderOf(const std::string& path) {
    // Both separators count. "C:\cases\a.dat" gives "C:\cases" without the trailing separator, and
    // a bare file name gives an empty folder.
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Every step of the view runs only when a window shows the case.
ICaseViewSteps& NoView() {
    // One object of the base class, made on first use and shared by every case without a window.
    // It lets Open call each step without a null test. Steps whose result matters, or that exist
    // only for a window, test viewSteps themselves instead.
    static ICaseViewSteps none;
    return none;
}

// Slots follow the universal tooth numbering: 8 and 9 are the upper central incisors, 24 and 25
// the lower ones. Overjet and overbite are measured at these teeth, so a move of one of them calls
// for a new measurement.
bool IsCentralIncisor(int n) { return n == 8 || n == 9 || n == 24 || n == 25; }

}  // namespace

PlanningCase::PlanningCase() {
    // Made once here and not per case: Open only gives the markers a new arch and loads their
    // file, so a pointer to them outlasts a single case.
    pointMarkers = ToothPointMarkers::New(0.4f);
    pointMarkers->ShowPoints(false);
}

// Members are destroyed in reverse order of declaration, and toothData is declared after
// dentalArch, so by default the data would go first. The explicit release turns that round.
// Nothing is written to disk here; saving belongs to Close.
PlanningCase::~PlanningCase() {
    // Should a case still be open, the model goes before the tooth data
    // whose meshes it uses.
    dentalArch = nullptr;
    toothData.reset();
}

// ---- opening -----------------------------------------------------------------------

bool PlanningCase::Open(const std::string& path) {
    ICaseViewSteps& v = viewSteps ? *viewSteps : NoView();
    // Cleared first, so that any text found after Open belongs to this opening. It can be set even
    // when Open returns true, because MakeGumLines also reports through it.
    lastCaseMessage.clear();
    teethMovedSinceSave = false;
    // Set before the read because the steps below find their files through caseFolder. After a
    // refusal both strings keep the refused path, and GetToothDataPath hides it by testing
    // toothData.
    caseFolder = FolderOf(path);
    toothDataPath = path;
    // The only step that can make Open return false. From here on, a file that is missing or
    // refused leaves its own part empty or unloaded and the opening goes on.
    if (!ReadToothData(path)) {
        v.ShowCaseMessage(lastCaseMessage);
        return false;
    }
    v.AttachArchCamera(dentalArch);
    BuildArch();
    v.PassCaseNumberToFrame();
    PlaceUpperJaw();
    LoadArchData();
    LoadCoordinates();
    LoadRoots();
    v.AddArchToScene();
    LoadPointMarkers();
    PrepareArchReferences();
    v.AddArchClones();
    dentalArch->UpdateAllSingleToothViewInfo();
    MakeCaseFolders();
    v.LoadTypeLibraries();
    MakeBracketGroups();
    LoadBookmarks();
    v.ShowCaseNumber();
    v.LoadStepLimits();
    ComputeToothWidths();
    MakeOcclusalPlane();
    // Must come before the Andrews plane, which is computed from these axes, and before
    // MakeCollections and HandReferencePlane, which use crownAxes without a null test.
    MakeCrownAxes();
    MakeAndrewsPlane();
    v.SetViewFrame();
    MakeGumLines();
    MakeGumSurface();
    LoadBracketPositions();
    MakeCollections();
    LoadCollectionFile();
    v.AddAnnotations();
    TellChartLibraryCase();
    MakeStateMatch();
    // Needs the collections, both planes and the state match, since it chooses by collection kind
    // and hands the chosen plane round. It must also run before UpdateAnnotations, so that the
    // annotations are updated against that plane.
    HandReferencePlane();
    LoadArchFormCharts();
    UpdateAnnotations();
    SetUpStateMatch();
    MakeCrowding();
    v.PlaceStandardArchWindow();
    v.PrepareChoosers();
    v.ShowMoveExtents();
    v.ShowJawBones();
    v.MakeAssemblies();
    MakeBiteCheck();
    LoadPlantedTeeth();
    ComputeOverjetOverbite();
    v.TellReferenceStatesRenderer();
    v.MakeScreenShot();
    v.ShowCaseDisplay();
    return true;
}

void PlanningCase::PrefetchFiles(const std::string& path) {
    // Static, so it can run before any case exists. The folder is worked out as Open does it, and
    // the buffer file is named as LoadArchData names it; should the two drift apart, the prefetch
    // would warm a file that the opening never reads.
    const std::string folder = FolderOf(path);
    files::PrefetchFiles({path, files::FindPath(folder, "Working Folder\\bufferdata.dat"),
                          files::FindPath(folder, "Working Folder\\GumLineInfo.gl")});
}

std::string PlanningCase::WhyToothDataRefused(const std::string& path) {
    if (path.empty()) return "No tooth data file is named.";
    if (!files::Exists(path)) return "The tooth data file does not exist:\n" + path;
    // A trial read into a local object: no member of a case changes, and the data is dropped on
    // return. The price is one full read of the file.
    ToothDataFile data;
    if (data.Read(path)) return std::string();
    const std::string& why = data.GetLastError();
    // The reader's own reason may already contain the path. It is put in front only when it is not
    // found there, so the user sees the file named once.
    return "The tooth data file cannot be opened:\n" + (why.find(path) != std::string::npos ? why : path + "\n" + why);
}

std::string PlanningCase::WorkingFile(const char* name) const {
    // Also serves for subfolders: LoadCoordinates passes "CoorInfo\\" and gets the folder back
    // with its separator. The result depends on caseFolder, so it means something only once Open
    // has set it.
    return files::FindPath(caseFolder, std::string("Working Folder\\") + name);
}

bool PlanningCase::ReadToothData(const std::string& path) {
    dentalArch = vtkSmartPointer<DentalArchAssembly>::New();
    // The arch learns its case before anything is built, so that model code can reach the case
    // through IArchCase while BuildArch runs.
    dentalArch->SetCase(this);
    toothData = std::make_unique<ToothDataFile>();
    if (!toothData->Read(path)) {
        // A refused file leaves nothing open, but says which file and why.
        lastCaseMessage = "The tooth data file cannot be opened:\n" + path + "\n" + toothData->GetLastError();
        // IsOpen tests nothing but this pointer, so clearing it is what makes a refused file count
        // as no open case.
        dentalArch = nullptr;
        toothData.reset();
        return false;
    }
    // Decides which family of collections the case uses. The limit is inclusive: 3.0 exactly still
    // counts as older data, and anything above it is newer.
    dataVersion = static_cast<float>(toothData->GetVersion());
    caseNumber = toothData->GetCaseNumber();
    return true;
}

void PlanningCase::BuildArch() {
    // The arch keeps using meshes owned by toothData, so the tooth data must outlive the arch.
    dentalArch->BuildFromToothData(toothData.get());
    dentalArch->GetPlantingTeeth()->SetCase(this);
}

void PlanningCase::PlaceUpperJaw() {
    if (dentalArch->UpperJaw) dentalArch->UpperJaw->SetMatrix(toothData->GetMatrix());
}

void PlanningCase::LoadArchData() {
    dentalArch->LoadArchFile(WorkingFile("bufferdata.dat"));
    dentalArch->UpdateCollisionFrames();
    // Contacts are detected only once the collision frames are up to date, and only when the
    // buffer file was loaded and an engine exists.
    if (dentalArch->IsDataLoaded() && dentalArch->GetCollisionEngine()) dentalArch->GetCollisionEngine()->forceDetect();
}

void PlanningCase::LoadCoordinates() {
    dentalArch->LoadCoordinateFiles(WorkingFile("CoorInfo\\"));
    // The upper jaw alone was given a matrix by PlaceUpperJaw, so its teeth are brought into step
    // before the transforms, the collision geometry and the neighbour order are rebuilt from the
    // loaded coordinates.
    if (dentalArch->UpperJaw) dentalArch->UpperJaw->SyncTeeth();
    dentalArch->RebuildJawTransforms();
    dentalArch->RebuildCollidableGeometry();
    dentalArch->BuildNeighbourOrder();
    dentalArch->SetCaseName(caseNumber);
}

void PlanningCase::LoadRoots() { dentalArch->LoadRootFile(); }

void PlanningCase::LoadPointMarkers() {
    pointMarkers->SetDentalArch(dentalArch);
    // The existence test runs only when loading fails. A file that was read gives true, an absent
    // one gives true so that close may create it, and one that is present but refused gives false.
    // The collection and crowding files follow the same rule.
    const std::string markerFile = WorkingFile("DentalArch.dat");
    // A file that is there but refused is not written over at close.
    pointMarkerFileWritable = pointMarkers->LoadFile(markerFile.c_str()) || !files::Exists(markerFile);
}

void PlanningCase::PrepareArchReferences() {
    dentalArch->ComputeMidlinePoints();
    dentalArch->UpdateReferencePoints();
    dentalArch->Modified();
}

void PlanningCase::MakeCaseFolders() {
    for (const char* folder : kCaseFolders) files::MakeFolders(files::FindPath(caseFolder, folder));
}

void PlanningCase::MakeBracketGroups() {
    // Made only when there is none yet: a group object still held is reused and loads the new
    // case's file. Without a factory the case simply has no bracket groups, and later steps test
    // for that.
    if (!bracketGroups && partFactory) bracketGroups = partFactory->MakeBracketGroupInfo();
    if (!bracketGroups) return;
    bracketGroups->SetCase(this);
    bracketGroups->LoadFile(WorkingFile("BracketGroup.bgi"));
}

void PlanningCase::LoadBookmarks() {
    // A window's own list shows the bookmarks on its bar; without one the
    // case still keeps its bookmarks.
    if (viewSteps) bookmarks = viewSteps->MakeBookmarkList();
    if (!bookmarks && partFactory) bookmarks = partFactory->MakeBookmarkList();
    if (!bookmarks) return;
    bookmarks->LoadAll(WorkingFile("BookMark\\"), dentalArch);
    bookmarks->CreateOriginalStates();
    bookmarks->SetCaseFolder(caseFolder);
}

void PlanningCase::ComputeToothWidths() { dentalArch->ComputeToothWidths(); }

void PlanningCase::MakeOcclusalPlane() {
    occlusalPlane = std::make_unique<OcclusalPlane>();
    occlusalPlane->SetDentalArch(dentalArch);
    if (viewSteps) viewSteps->WirePlane(occlusalPlane.get());
    occlusalPlane->SetCaseFolder(caseFolder);
    // Indexed by jaw, 0 upper and 1 lower, the numbering used throughout the case.
    const char* names[2] = {"\\Working Folder\\OcclusalPlane\\UpOcclusal.os",
                            "\\Working Folder\\OcclusalPlane\\DownOcclusal.os"};
    for (int jaw = 0; jaw < 2; ++jaw) {
        // A jaw without teeth gets no plane, as there is nothing to lay it on.
        if (!dentalArch->JawHasTeeth(jaw)) continue;
        occlusalPlane->BuildPlane(jaw, true);
        occlusalPlane->UpdatePlaneActors(jaw, files::JoinPath(caseFolder, names[jaw]));
    }
}

void PlanningCase::MakeCrownAxes() {
    // Made whether or not the case has an axis file. Code that needs real axes must therefore ask
    // IsLoaded; a non-null pointer proves nothing.
    crownAxes = ClinicalCrownMajorAxis::New(0.2f);
    crownAxes->SetDentalArch(dentalArch);
    if (viewSteps) viewSteps->WireCrownAxes(crownAxes);
    crownAxes->LoadFile(caseFolder, dentalArch);
    // Both jaws' axes hidden once loaded: a slot shows only when it holds an
    // axis, and a freshly read axis draws until told otherwise.
    crownAxes->ShowJaw(false, 0);
    crownAxes->ShowJaw(false, 1);
    if (crownAxes->IsLoaded()) {
        crownAxes->FindHighestPoints(0, dentalArch);
        crownAxes->FindHighestPoints(1, dentalArch);
    }
}

void PlanningCase::MakeAndrewsPlane() {
    andrewsPlane = std::make_unique<AndrewsPlane>();
    andrewsPlane->SetDentalArch(dentalArch);
    if (viewSteps) viewSteps->WirePlane(andrewsPlane.get());
    andrewsPlane->SetCaseFolder(caseFolder);
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (!dentalArch->JawHasTeeth(jaw)) continue;
        // The order matters: the plane takes its data from the crown axes, is built, gets its
        // actors, and only then are the axis points updated against it.
        andrewsPlane->UpdateFromCrownAxes(crownAxes, jaw);
        andrewsPlane->BuildPlane(jaw, false);
        andrewsPlane->UpdatePlaneActors(jaw, std::string());
        // The same three places in either jaw: a central incisor and the first molar of each side.
        // Jaw 0 gives 8, 3 and 14; jaw 1 gives 24, 19 and 30.
        const int slots[3] = {16 * jaw + 8, 16 * jaw + 3, 16 * jaw + 14};
        crownAxes->UpdatePlanePoints(slots, 3, andrewsPlane.get(), dentalArch);
    }
}

void PlanningCase::MakeGumLines() {
    if (partFactory) gumLines = partFactory->MakeGumLineInfo();
    if (!gumLines) return;
    if (viewSteps) viewSteps->ShowGumLines(gumLines.get());
    gumLines->SetDentalArch(dentalArch);
    gumLines->LoadFile(caseFolder);
    gumLines->SetPointsPerSide(3);
    if (viewSteps) viewSteps->HandGumLinesToWindows(gumLines.get());
    // A crown closed at its cervical end gives no gum line: the gum leaves
    // such teeth out, and the user is told which they are.
    if (!gumLines->IsLoaded()) return;
    std::string teeth;
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
        ToothActor* tooth = dentalArch->GetTooth(slot);
        // Empty slots and extracted teeth are passed over, since no gum line is expected of them.
        // A tooth that is present is listed only when it has no key points.
        if (!tooth || tooth->IsExtracted() || gumLines->GetKeyPointCount(slot) > 0) continue;
        // The separator goes before every entry but the first, so slots 5 and 12 read "5, 12".
        teeth += (teeth.empty() ? "" : ", ") + std::to_string(slot);
    }
    if (teeth.empty()) return;
    // A notice and not a failure: Open still returns true, and without a window the text can be
    // fetched through GetLastCaseMessage.
    lastCaseMessage = "No gum line was found for teeth " + teeth + ". The gum is not built across them.";
    if (viewSteps) viewSteps->ShowCaseMessage(lastCaseMessage);
}

void PlanningCase::MakeGumSurface() {
    if (partFactory) gumSurface = partFactory->MakeGingivaSurface();
    if (!gumSurface) return;
    gumSurface->SetDebugFile(files::JoinPath(caseFolder, "GumDebug.txt"));
    gumSurface->SetEnabled(true);
    // Everything the surface works from is handed over before CutAllTeeth and Rebuild at the end,
    // so a new input belongs above those two calls. The occlusal plane and the gum lines stay
    // owned by the case, and the gum lines may be null when the factory made none.
    gumSurface->SetDentalArch(dentalArch);
    gumSurface->SetOcclusalPlane(occlusalPlane.get());
    if (viewSteps) viewSteps->WireGumSurface(gumSurface.get());
    gumSurface->SetGumLineInfo(gumLines.get());
    gumSurface->SetPointMarkers(pointMarkers);
    gumSurface->CutAllTeeth(caseFolder);
    gumSurface->Rebuild();
}

void PlanningCase::LoadBracketPositions() {
    if (bracketGroups) bracketGroups->LoadAdjustPositions(WorkingFile("AdjustBracketPosition.abp"));
}

void PlanningCase::SetUpCollection(IToothButtonCollection& collection, int libraryKind, bool kindFromLibrary) {
    // Type libraries belong to the window, so a case without one passes null meshes on.
    IPanelTypeLibrary* library = viewSteps ? viewSteps->GetTypeLibrary(libraryKind) : nullptr;
    if (viewSteps) viewSteps->WireCollection(&collection);
    collection.SetDentalArch(dentalArch);
    collection.CreateHandles(programFolder);
    collection.SetTypeMeshes(library);
    collection.CreateToothHolders(dentalArch);
    collection.SetCrownAxes(crownAxes);
    // The library's kind is taken only when asked for and when there is a library; otherwise the
    // kind is 0. Kind 1 later brings in the bracket groups and can select the Andrews plane, so an
    // older case opened without a window starts with neither.
    collection.SetKind(kindFromLibrary && library ? library->GetKind() : 0);
}

void PlanningCase::MakeCollections() {
    if (!partFactory) return;
    using Kind = PanelPartFactory::Collection;
    // One family is made per data version: a single collection up to 3.0, or newer attachments
    // plus brackets above it. LoadCollectionFile, HandReferencePlane and the collection getters
    // repeat this test, so the limit has to change in all of them together.
    if (dataVersion <= 3.0f) {
        attachments = partFactory->MakeCollection(Kind::Attachments);
        if (attachments) SetUpCollection(*attachments, 0, true);
    } else {
        attachmentsA = partFactory->MakeCollection(Kind::AttachmentsA);
        if (attachmentsA) SetUpCollection(*attachmentsA, 1, false);
        brackets = partFactory->MakeCollection(Kind::Brackets);
        if (brackets) SetUpCollection(*brackets, 2, false);
    }
}

void PlanningCase::LoadCollectionFile() {
    const std::string path = WorkingFile("toothbutton.tb");
    // Cleared before the early returns below, so that a case without a collection to read the file
    // never lets close overwrite it.
    collectionFileWritable = false;
    IToothButtonCollection* reader = nullptr;
    if (dataVersion <= 3.0f) {
        if (!attachments) return;
        if (viewSteps) viewSteps->WireCrownAxes(crownAxes);
        // The groups are handed over before LoadFile runs, so they are already in place while the
        // items are read.
        if (attachments->GetKind() == 1) attachments->SetBracketGroups(bracketGroups.get());
        reader = attachments.get();
    } else {
        if (brackets && brackets->GetKind() == 1) {
            if (viewSteps) viewSteps->WireCrownAxes(crownAxes);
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

void PlanningCase::TellChartLibraryCase() {
    if (chartLibrary) chartLibrary->SetCase(this);
}

void PlanningCase::MakeStateMatch() {
    if (partFactory) stateMatch = partFactory->MakeStateMatch();
    if (stateMatch && viewSteps) viewSteps->WireStateMatch(stateMatch.get());
}

void PlanningCase::HandReferencePlane() {
    // The occlusal plane is the default. The Andrews plane replaces it only when the active
    // collection is of kind 1 and crown axes were really loaded. The chart library, annotations,
    // selector and state match all get the same pointer, so they cannot disagree about the
    // reference; the case keeps ownership.
    IToothButtonCollection* active = dataVersion <= 3.0f ? attachments.get() : attachmentsA.get();
    OcclusalPlane* plane = occlusalPlane.get();
    if (active && active->GetKind() == 1 && crownAxes->IsLoaded()) plane = andrewsPlane.get();
    if (chartLibrary) chartLibrary->SetOcclusalPlane(plane);
    dentalArch->SetAnnotationPlane(plane);
    if (viewSteps) viewSteps->HandSelectorPlane(plane);
    if (stateMatch) stateMatch->SetReferencePlane(plane);
}

void PlanningCase::LoadArchFormCharts() {
    if (!chartLibrary) return;
    chartLibrary->CreateCharts();
    if (viewSteps) viewSteps->WireChartCamera();
    chartLibrary->SetProgramFolder(caseFolder);
    chartLibrary->ScanArchFiles();
    for (int jaw = 0; jaw < 2; ++jaw)
        if (dentalArch->JawHasTeeth(jaw)) chartLibrary->LoadChart(programFolder, jaw);
}

void PlanningCase::UpdateAnnotations() {
    dentalArch->UpdateAnnotations(0);
    dentalArch->UpdateAnnotations(1);
}

void PlanningCase::SetUpStateMatch() {
    if (!stateMatch) return;
    stateMatch->SetDentalArch(dentalArch);
    // The match starts switched off with both jaws hidden, so opening a case does not put it on
    // display.
    stateMatch->SetActive(false);
    stateMatch->SetJawVisible(0, false);
    stateMatch->SetJawVisible(1, false);
}

void PlanningCase::MakeCrowding() {
    if (!crowding && partFactory) crowding = partFactory->MakeCrowding();
    // Cleared before the return below, so the flag of an earlier case cannot allow a write when
    // there is no crowding object.
    crowdFileWritable = false;
    if (!crowding) return;
    crowding->SetDentalArch(dentalArch);
    crowding->SetOcclusalPlane(occlusalPlane.get());
    if (viewSteps) viewSteps->WireCrowding(crowding.get());
    // Computed from the arch and the occlusal plane just set, and shown before Crowd.dat is
    // loaded.
    crowding->ComputeBolton();
    if (viewSteps) viewSteps->ShowCrowdingValues(crowding.get());
    const std::string path = WorkingFile("Crowd.dat");
    crowdFileWritable = crowding->LoadFile(path) || !files::Exists(path);
    crowding->SetVisible(false);
}

void PlanningCase::MakeBiteCheck() {
    if (partFactory) biteCheck = partFactory->MakeBiteCheck();
    if (!biteCheck) return;
    biteCheck->SetCase(this);
    biteCheck->LoadPlaneMesh(programFolder);
    // Taken late in the opening, when the jaws and teeth already stand where the case's files put
    // them. After that, UpdateAfterToothMove refreshes the meshes only while the check is active.
    biteCheck->TakeJawMeshes(dentalArch);
}

// A damaged file is skipped silently and kept as it is at close.
void PlanningCase::LoadPlantedTeeth() { dentalArch->GetPlantingTeeth()->LoadFile(); }

void PlanningCase::ComputeOverjetOverbite() { dentalArch->ComputeOverjetOverbite(); }

// ---- the case's data -------------------------------------------------------------------

bool PlanningCase::IsOpen() const { return dentalArch != nullptr; }
DentalArchAssembly* PlanningCase::GetDentalArch() { return dentalArch; }
// The same pointer as GetDentalArch, for callers holding a const case. CrownAxes stands to
// GetClinicalCrownAxes in the same way. Neither passes ownership.
DentalArchAssembly* PlanningCase::Arch() const { return dentalArch; }
ClinicalCrownMajorAxis* PlanningCase::GetClinicalCrownAxes() { return crownAxes; }
ClinicalCrownMajorAxis* PlanningCase::CrownAxes() const { return crownAxes; }
ToothPointMarkers* PlanningCase::GetPointMarkers() const { return pointMarkers; }

bool PlanningCase::HasAttachmentAt(int toothSlot, int attachmentSlot) const {
    // The drill tables ask the attachments of older data, the brackets of newer.
    IToothButtonCollection* collection = dataVersion <= 3.0f ? attachments.get() : brackets.get();
    // A case without the collection answers false, the same as an empty attachment slot.
    return collection && collection->HasAttachmentAt(toothSlot, attachmentSlot);
}

IToothButtonCollection* PlanningCase::GetToothItemCollection() const {
    if (dataVersion <= 3.0f) return attachments.get();
    if (!attachmentsA) return nullptr;
    // Any kind other than 0 leads to the brackets, which may themselves be null. GetPlanCollection
    // is stricter: for kind 2 this returns the brackets, while that one returns null.
    return attachmentsA->GetKind() == 0 ? attachmentsA.get() : brackets.get();
}

IToothButtonCollection* PlanningCase::GetPlanCollection() const {
    if (dataVersion <= 3.0f) return attachments.get();
    if (!attachmentsA) return nullptr;
    switch (attachmentsA->GetKind()) {
    case 0: return attachmentsA.get();
    case 1: return brackets.get();
    default: return nullptr;
    }
}

std::string PlanningCase::GetPlanFolder(int jaw) const {
    if (!dentalArch) return {};
    // The path ends in a separator, so a file name can be appended directly. Any jaw other than 0
    // counts as lower.
    return files::JoinPath(caseFolder, jaw == 0 ? "\\Working Folder\\Treatment\\UpArch\\"
                                                : "\\Working Folder\\Treatment\\DownArch\\");
}

void PlanningCase::ReleaseStateMatch() { stateMatch.reset(); }

// ---- what the model hands over -------------------------------------------------------

ViewCamera* PlanningCase::GetViewCamera() { return view ? view->GetViewCamera() : nullptr; }

vtkRenderer* PlanningCase::GetSceneRenderer() { return view ? view->GetCaseSceneRenderer() : nullptr; }

vtkRenderer* PlanningCase::GetOverlayRenderer() { return view ? view->GetCaseOverlayRenderer() : nullptr; }

void PlanningCase::AddToTeethAssembly(vtkProp3D* tooth) {
    if (view) view->AddToTeethAssembly(tooth);
}

DentalArchAssembly* PlanningCase::GetInsetArch() { return view ? view->GetInsetArch() : nullptr; }

void PlanningCase::UpdateToothExtraction(int jaw, const int (*changes)[2], int count) {
    // The selection, pins, items and readouts are the window's: it brings
    // extractions to every display, the case's parts with them.
    if (view) view->UpdateToothExtraction(jaw, changes, count);
}

void PlanningCase::UpdateAfterToothMove(int jaw, const int* teeth, int count, bool withCrownAxes) {
    if (!dentalArch) return;
    // The plane follows the teeth first, because the chart library is then told to follow that
    // plane.
    if (occlusalPlane) occlusalPlane->UpdateAfterTeethMoved(teeth, count);
    // The jaw is read from the first tooth alone: 16 gives the upper, 17 the lower. One call must
    // therefore hold teeth of one jaw only. The count test also guards the read of teeth[0].
    if (count > 0 && chartLibrary) chartLibrary->FollowOcclusalPlane(teeth[0] < 17 ? 0 : 1);
    if (crownAxes && crownAxes->IsLoaded() && withCrownAxes && andrewsPlane) {
        // The plane is brought up to date before the axis points are, since those points are
        // computed from it. Both are skipped when the caller did not ask for crown axes or none
        // were loaded.
        andrewsPlane->UpdateIfTeethChanged(teeth, count, crownAxes);
        crownAxes->UpdatePlanePoints(teeth, count, andrewsPlane.get(), dentalArch);
    }
    for (int i = 0; i < count; ++i) {
        // Moving teeth 7 and 10 leaves overjet and overbite as they were; moving 8 measures them
        // again. Annotations, in contrast, are updated for each moved tooth, with empty slots
        // passed over.
        if (IsCentralIncisor(teeth[i])) dentalArch->ComputeOverjetOverbite();
        if (ToothActor* moved = dentalArch->GetTooth(teeth[i])) moved->UpdateAnnotation();
    }
    // Comes after the planes, measurements and annotations, so that the window draws their new
    // values.
    if (view) view->ShowToothMove(teeth, count);
    // Only marks the teeth as changed; Rebuild is not called from here.
    if (gumSurface) gumSurface->MarkTeethChanged(jaw, teeth, count);
    if (biteCheck && biteCheck->IsActive()) biteCheck->UpdateJawMeshes();
}
