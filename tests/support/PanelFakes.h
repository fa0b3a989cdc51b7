// Recording stand-ins for every part the working panel gets from the part
// factory and from the overlay's tool factory: each call the panel makes is
// appended to one shared log as "Part.Call", so tests can check the order.
// Queries (kinds, assemblies, windows) are answered, not logged.
#pragma once

#include "app/IGingivaSurface.h"
#include "app/IGumLineInfo.h"
#include "app/IPanelCaseParts.h"
#include "app/IPanelOverlayTools.h"
#include "app/IPanelPlanDialogs.h"
#include "app/IPanelToolWindows.h"
#include "app/PanelPartFactory.h"
#include "app/PanelOverlayTools.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "scene/OverlayStandIns.h"
#include "support/BookmarkBarDouble.h"
#include "support/TimelineDouble.h"

#include <vtkAssembly.h>
#include <vtkSmartPointer.h>

#include <memory>
#include <string>
#include <vector>

namespace fakes {

using Log = std::vector<std::string>;

// Base of the fakes that log. The log is borrowed, so it must outlive the fakes: several of them
// still write an entry from their destructor. A null log turns recording off.
struct Recorder {
    Recorder(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
    void Note(const std::string& call) const {
        // A GumSurface named "GumSurface" that notes "Rebuild" adds "GumSurface.Rebuild".
        if (log_) log_->push_back(name_ + "." + call);
    }
    Log* log_;
    std::string name_;
};

// Appended to a call's name to show a switch: SetVisible(true) on the crowding fake is logged as
// "Crowding.SetVisible(1)".
inline std::string Flag(bool b) { return b ? "(1)" : "(0)"; }
// Gives the tooth's own number in brackets, or "(none)" for a null pointer, so a call without a
// tooth can be logged too.
inline std::string ToothOf(ToothActor* tooth) {
    return "(" + (tooth ? std::to_string(tooth->GetToothNumber()) : std::string("none")) + ")";
}
// Cuts the folder off so that log entries do not depend on where a test's temporary folder lies:
// "/tmp/x/toothdata.dat" becomes "(toothdata.dat)". A path without '/' is kept whole, and one
// ending in '/' gives "()".
inline std::string Named(const std::string& path) {
    const std::size_t cut = path.find_last_of('/');
    return "(" + (cut == std::string::npos ? path : path.substr(cut + 1)) + ")";
}

struct GumSurface : IGingivaSurface, Recorder {
    using Recorder::Recorder;
    // Logged as "GumSurface.~", which lets a test check when the part is released relative to
    // other calls.
    ~GumSurface() override { Note("~"); }
    void SetDebugFile(std::string path) override { Note("SetDebugFile" + Named(path)); }
    void SetDentalArch(DentalArchAssembly*) override { Note("SetDentalArch"); }
    void SetOcclusalPlane(OcclusalPlane*) override { Note("SetOcclusalPlane"); }
    void SetRenderer(vtkRenderer*) override { Note("SetRenderer"); }
    void SetGumLineInfo(IGumLineInfo*) override { Note("SetGumLineInfo"); }
    void SetPointMarkers(ToothPointMarkers*) override { Note("SetPointMarkers"); }
    void CutAllTeeth(std::string) override { Note("CutAllTeeth"); }
    void Rebuild() override { Note("Rebuild"); }
    // Moves and jaw changes are noted by jaw and count; the switch is kept and answered.
    void MarkTeethChanged(int jaw, const int*, int count) override {
        // Three changed teeth of jaw 0 give "GumSurface.MarkTeethChanged(0,3)". The list of teeth
        // is not read, so a test cannot tell from the log which ones were passed.
        Note("MarkTeethChanged(" + std::to_string(jaw) + "," + std::to_string(count) + ")");
    }
    void SetJawVisible(int jaw, bool v) override { Note("SetJawVisible(" + std::to_string(jaw) + ")" + Flag(v)); }
    bool IsEnabled() override { return enabled; }
    void SetEnabled(bool on) override {
        enabled = on;
        Note("SetEnabled" + Flag(on));
    }
    // Starts switched on, so IsEnabled() answers true until SetEnabled(false) is called.
    bool enabled = true;
};

struct GumLines : IGumLineInfo, Recorder {
    // The loaded state is given here and LoadFile() does not change it: a fake made with the
    // default still answers false from IsLoaded() after a load.
    GumLines(Log* log, std::string name, bool loaded = false) : Recorder(log, std::move(name)), loaded(loaded) {
        // Both jaws get a real, empty assembly, so a caller has something to put in a scene.
        for (auto& a : jaws) a = vtkSmartPointer<vtkAssembly>::New();
    }
    void LoadFile(const std::string&) override { Note("LoadFile"); }
    bool IsLoaded() const override { return loaded; }
    void SetPointsPerSide(int count) override { Note("SetPointsPerSide(" + std::to_string(count) + ")"); }
    // The jaw is checked before it is used as an index; any value but 0 and 1 gives null.
    vtkAssembly* GetJawAssembly(int jaw) override { return jaw == 0 || jaw == 1 ? jaws[jaw].Get() : nullptr; }
    void SetDentalArch(DentalArchAssembly*) override { Note("SetDentalArch"); }
    void Delete() override {
        // The entry must be written before the object goes, because the name and the log pointer
        // are members of it. Since the fake deletes itself, it has to be made with new.
        Note("Delete");
        delete this;
    }
    vtkPolyData* GetToothGumLine(int) override { return nullptr; }
    bool SaveFile(const std::string& folder, DentalArchAssembly*, std::string*) override {
        // The folder is logged whole here, not shortened by Named(), so an expected entry must
        // contain the full path the caller passed.
        Note("SaveFile(" + folder + ")");
        return true;
    }
    bool RebuildAndSave(const std::string&, DentalArchAssembly*, std::string*) override {
        Note("RebuildAndSave");
        return true;
    }
    // A loaded file holds every tooth's gum line.
    int GetKeyPointCount(int) override { return loaded ? 3 : 0; }
    vtkSmartPointer<vtkAssembly> jaws[2];
    bool loaded;
};

// Made with the bar it shows on by the overlay's tools, without one by the part factory.
struct Bookmarks : IBookmarkList, Recorder {
    // The bar is borrowed and may be null. It is used just to tell apart the two sorts of list,
    // which are logged under the same name.
    Bookmarks(Log* log, std::string name, IBookmarkBarTool* bar = nullptr) : Recorder(log, std::move(name)), bar(bar) {}
    ~Bookmarks() override { Note("~"); }
    void LoadAll(const std::string& folder, DentalArchAssembly*) override {
        // A list from the part factory given a folder that does not exist logs
        // "Bookmarks.LoadAll(no bar)(no folder)"; one made with a bar and given a real folder logs
        // "Bookmarks.LoadAll(bar)".
        Note(std::string("LoadAll") + (bar ? "(bar)" : "(no bar)") + (files::IsFolder(folder) ? "" : "(no folder)"));
    }
    IBookmarkBarTool* bar;
    void CreateOriginalStates() override { Note("CreateOriginalStates"); }
    void SetCaseFolder(const std::string&) override { Note("SetCaseFolder"); }
    // What adding answers for each jaw.
    int added[2] = {1, 1};
    int AddBookmark(int jaw, const std::string& folder, const std::string& note) override {
        Note("AddBookmark(" + std::to_string(jaw) + "," + note + ")" + (files::IsFolder(folder) ? "" : "(no folder)"));
        // Jaw 0 takes the first answer and any other value the second, so the index stays inside
        // the array. A test changes the entry to play another outcome for one jaw.
        return added[jaw == 0 ? 0 : 1];
    }
    void ApplyBookmark(int jaw, int place, PlanningCase* openCase) override {
        // A null case is marked in the entry, not refused, so the mistake shows up when the log is
        // compared.
        Note("ApplyBookmark(" + std::to_string(jaw) + "," + std::to_string(place) + ")" + (openCase ? "" : "(no case)"));
    }
    bool ApplyMoveFile(const std::string& path, DentalArchAssembly* arch) override {
        Note("ApplyMoveFile" + Named(path) + (arch ? "" : "(no arch)"));
        // Success is answered without opening the file; a missing path or a null arch does not
        // make it fail.
        return true;
    }
};

struct BracketGroups : IBracketGroupInfo, Recorder {
    using Recorder::Recorder;
    // The group fake keeps no state: its loads are logged by file name and nothing is read.
    ~BracketGroups() override { Note("~"); }
    void SetCase(PlanningCase*) override { Note("SetCase"); }
    void LoadFile(const std::string& path) override { Note("LoadFile" + Named(path)); }
    void LoadAdjustPositions(const std::string& path) override { Note("LoadAdjustPositions" + Named(path)); }
};

// A collection whose file holds the text "items"; anything else is refused.
struct Collection : IToothButtonCollection, Recorder {
    using Recorder::Recorder;
    ~Collection() override { Note("~"); }
    void SetRenderer(vtkRenderer*) override { Note("SetRenderer"); }
    void SetDentalArch(DentalArchAssembly*) override { Note("SetDentalArch"); }
    void CreateHandles(const std::string&) override { Note("CreateHandles"); }
    // A null library gets its own entry, so a test can see the meshes being taken away as well as
    // given.
    void SetTypeMeshes(IPanelTypeLibrary* library) override { Note(library ? "SetTypeMeshes" : "SetTypeMeshes(none)"); }
    void CreateToothHolders(DentalArchAssembly*) override { Note("CreateToothHolders"); }
    void SetCrownAxes(ClinicalCrownMajorAxis*) override { Note("SetCrownAxes"); }
    void SetKind(int k) override {
        // Kept as well as logged, because GetKind() has to answer what was last set; before that
        // it answers 0.
        kind = k;
        Note("SetKind(" + std::to_string(k) + ")");
    }
    int GetKind() override { return kind; }
    void SetBracketGroups(IBracketGroupInfo*) override { Note("SetBracketGroups"); }
    bool IsEditMode() override { return false; }
    bool LoadFile(const std::string& path) override {
        Note("LoadFile" + Named(path));
        std::string bytes;
        // The bytes are compared after a successful read and must match exactly, so "items"
        // followed by a line break is refused. A test can write any other text to play a damaged
        // file.
        return files::ReadFile(path, bytes) && bytes == "items";
    }
    bool SaveFile(const std::string& path, std::string* reason) override {
        Note("SaveFile" + Named(path));
        // Writes the very text LoadFile() accepts, so a saved file can be loaded again. The result
        // and the reason for a failure come from the real file operation.
        return files::ReplaceFile(path, "items", reason);
    }
    void DeleteAll() override { Note("DeleteAll"); }
    void WidenReferenceSections(ToothActor* t) override { Note("WidenReferenceSections" + ToothOf(t)); }
    void NarrowReferenceSections(ToothActor* t) override { Note("NarrowReferenceSections" + ToothOf(t)); }
    void PickReferencePoint(const double*, ToothActor* t) override { Note("PickReferencePoint" + ToothOf(t)); }
    bool SaveReferenceFile(const std::string& path, std::string*) override {
        Note("SaveReferenceFile" + Named(path));
        // No file is written, although the answer is success; a test can check the entry but not a
        // file.
        return true;
    }
    bool PlaceTypedItem(const double*, int, ToothActor* t, int type) override {
        // The position and the number before the tooth are left out of the entry. Type 2 on a null
        // tooth gives "(none)(2)" after the call's name.
        Note("PlaceTypedItem" + ToothOf(t) + "(" + std::to_string(type) + ")");
        return true;
    }
    void UpdateAllBoxes() override { Note("UpdateAllBoxes"); }
    int kind = 0;
};

// Stands in for state matching without keeping anything: SetActive() and SetJawVisible() leave
// just their entries, and SaveMatrices() answers success without saving.
struct StateMatch : IStateMatch, Recorder {
    using Recorder::Recorder;
    ~StateMatch() override { Note("~"); }
    void SetRenderer(vtkRenderer*) override { Note("SetRenderer"); }
    void SetDentalArch(DentalArchAssembly*) override { Note("SetDentalArch"); }
    void SetReferencePlane(OcclusalPlane*) override { Note("SetReferencePlane"); }
    void SetActive(bool a) override { Note("SetActive" + Flag(a)); }
    void SetJawVisible(int jaw, bool v) override { Note("SetJawVisible(" + std::to_string(jaw) + ")" + Flag(v)); }
    bool SaveMatrices() override {
        Note("SaveMatrices");
        return true;
    }
};

struct Crowding : ICrowding, Recorder {
    using Recorder::Recorder;
    ~Crowding() override { Note("~"); }
    void SetDentalArch(DentalArchAssembly*) override { Note("SetDentalArch"); }
    void SetOcclusalPlane(OcclusalPlane*) override { Note("SetOcclusalPlane"); }
    void SetRenderer(vtkRenderer*) override { Note("SetRenderer"); }
    void SetWindow(ICrowdingWindow*) override { Note("SetWindow"); }
    void ComputeBolton() override { Note("ComputeBolton"); }
    bool LoadFile(const std::string& path) override {
        Note("LoadFile" + Named(path));
        // The answer depends on the file being there, not on what it holds.
        return files::Exists(path);
    }
    bool SaveFile(const std::string& path, std::string* reason) override {
        Note("SaveFile" + Named(path));
        // With saves set to false the file is not touched and the reason is left as the caller had
        // it, because the second half is not evaluated.
        return saves && files::ReplaceFile(path, "crowding", reason);
    }
    void SetVisible(bool v) override { Note("SetVisible" + Flag(v)); }
    bool saves = true;
};

struct BiteCheck : IBiteCheck, Recorder {
    using Recorder::Recorder;
    ~BiteCheck() override { Note("~"); }
    void SetCase(PlanningCase*) override { Note("SetCase"); }
    void LoadPlaneMesh(const std::string&) override { Note("LoadPlaneMesh"); }
    // The arch is not touched, so its meshes stay as they were after this call.
    void TakeJawMeshes(DentalArchAssembly*) override { Note("TakeJawMeshes"); }
    void SwitchOff() override { Note("SwitchOff"); }
    void SetVisible(bool v) override { Note("SetVisible" + Flag(v)); }
};

// A tool window that is only bookkeeping (no window of its own).
template <class Base>
struct ToolWindow : Base, Recorder {
    using Recorder::Recorder;
    // The windows derived from this template log their end through this destructor, under the name
    // each was made with.
    ~ToolWindow() override { Note("~"); }
    bool CreateHidden(Window*) override {
        // The parent is ignored and success is answered, so tests need no real window for a tool
        // window.
        Note("CreateHidden");
        return true;
    }
    void SetCaseWindow(ICaseWindow*) override { Note("SetCaseWindow"); }
    void Show(bool show) override { Note("Show" + Flag(show)); }
    // There is no window to give, so whoever asks has to cope with null. As a query it leaves no
    // entry.
    Window* GetWindow() override { return nullptr; }
};

struct StandardArchWindow : ToolWindow<IStandardArchWindow> {
    using ToolWindow::ToolWindow;
    // A null library is logged as "(none)", which tells handing the library over from taking it
    // back.
    void SetChartLibrary(ArchFormChartLibrary* library) override { Note(library ? "SetChartLibrary" : "SetChartLibrary(none)"); }
};

struct CrowdingWindow : ToolWindow<ICrowdingWindow> {
    using ToolWindow::ToolWindow;
    void SetRenderer(vtkRenderer*) override { Note("SetRenderer"); }
    // Detaching the model is logged as "SetModel(none)", so its place before the model's own "~"
    // entry can be checked.
    void SetModel(ICrowding* model) override { Note(model ? "SetModel" : "SetModel(none)"); }
    void UpdateValues() override { Note("UpdateValues"); }
    void RebuildWidthBars() override { Note("RebuildWidthBars"); }
    void ClearWidthBars() override { Note("ClearWidthBars"); }
};

struct SingleToothWindow : ToolWindow<ISingleToothWindow> {
    using ToolWindow::ToolWindow;
    // An arch still held at the end is logged as cleared first, and the base destructor then adds
    // "~". A window emptied beforehand logs "~" alone.
    ~SingleToothWindow() override { ClearArch(); }
    void SetArch(vtkSmartPointer<DentalArchAssembly> clone) override {
        Note("SetArch");
        // Holds a reference to the arch until ClearArch() or the next SetArch(). Replacing one
        // arch by another logs no "ClearArch".
        arch = std::move(clone);
    }
    void ClearArch() override {
        // Noted just when an arch is held, so clearing twice leaves one entry. The test must come
        // before the pointer is reset.
        if (arch) Note("ClearArch");
        arch = nullptr;
    }
    void SetGumLines(IGumLineInfo* lines) override { Note(lines ? "SetGumLines" : "SetGumLines(none)"); }
    vtkSmartPointer<DentalArchAssembly> arch;
};

struct AttachmentChooser : ToolWindow<IAttachmentChooser> {
    using ToolWindow::ToolWindow;
    // The list calls of both choosers are logged and build nothing, so no library or group data is
    // needed first.
    void InitList() override { Note("InitList"); }
    void FillTypeList() override { Note("FillTypeList"); }
};

struct BracketChooser : ToolWindow<IBracketChooser> {
    using ToolWindow::ToolWindow;
    void InitList() override { Note("InitList"); }
    void FillGroupList() override { Note("FillGroupList"); }
};

// ---- the overlay's tools, on the scene's stand-ins and the test doubles

struct Timeline : TimelineDouble, IPanelTimeline, Recorder {
    using Recorder::Recorder;
    bool LoadStepLimits(const std::string& path) override {
        Note("LoadStepLimits" + Named(path));
        // Looks for the file but does not read it: a file with any content counts as loaded.
        return files::Exists(path);
    }
    void ClearPlans() override { Note("ClearPlans"); }
    void HideMoveExtents() override { Note("HideMoveExtents"); }
    // The two switches follow each other in argument order, visible first: SetVisible(true, arch,
    // false) gives "Timeline.SetVisible(1)(0)". The visible field is not changed.
    void SetVisible(bool v, DentalArchAssembly*, bool always) override { Note("SetVisible" + Flag(v) + Flag(always)); }
    void ShowUpperMoveExtents(DentalArchAssembly*) override { Note("ShowUpperMoveExtents"); }
    void RemoveNodeAt(int x, int y) override {
        Note("RemoveNodeAt(" + std::to_string(x) + "," + std::to_string(y) + ")");
        // Removing a node marks the plan as changed, so tests can reach the panel's handling of
        // unsaved plans through a real call. The node counts stay as they were.
        planChanged = true;
    }
    bool IsPlanChanged() override { return planChanged; }
    void ClearPlanChanged() override {
        Note("ClearPlanChanged");
        planChanged = false;
    }
    bool RebuildSteps(DentalArchAssembly*) override {
        Note("RebuildSteps");
        // Set rebuilds to false to play a failed rebuild. The step total is not recalculated
        // either way.
        return rebuilds;
    }
    // Answers the number a test has put in totalSteps; neither loading a plan nor rebuilding
    // changes it.
    int GetMaxTotalSteps(DentalArchAssembly*) override { return totalSteps; }
    void GoToStep(DentalArchAssembly*, int step, int slot) override {
        Note("GoToStep(" + std::to_string(step) + "," + std::to_string(slot) + ")");
    }
    void ShowStepNumber(int step) override { Note("ShowStepNumber(" + std::to_string(step) + ")"); }
    void UnhighlightNodes() override { Note("UnhighlightNodes"); }
    // Jaw 0 reads the first count and any other value the second. With the default zeros both jaws
    // look as if they have no plan nodes.
    int GetNodeCount(int jaw) override { return nodeCounts[jaw == 0 ? 0 : 1]; }
    void HideArchPlan(int jaw, bool clear) override {
        Note("HideArchPlan(" + std::to_string(jaw) + ")" + Flag(clear));
    }
    bool LoadPlan(const std::string&, const std::string& name, DentalArchAssembly*) override {
        Note("LoadPlan(" + name + ")");
        return true;
    }
    bool SavePlan(const std::string& folder, const std::string& name, int jaw, const std::string&) override {
        Note("SavePlan(" + name + "," + std::to_string(jaw) + ")");
        // The folder is kept beside the log, which holds the plan's name and jaw alone. It is
        // stored even when saves is false, and the changed mark stays set until ClearPlanChanged()
        // is called.
        savedFolder = folder;
        return saves;
    }
    bool ImportStepLimitText(const std::string& path) override {
        Note("ImportStepLimitText" + Named(path));
        // The entry is written whichever way importsStepLimits is set, so a refused import is
        // still seen as attempted.
        return importsStepLimits;
    }
    bool WriteStepLimitFile(const std::string& path) override {
        Note("WriteStepLimitFile" + Named(path));
        return true;
    }
    void UpdateMoveExtentPoints(DentalArchAssembly*) override { Note("UpdateMoveExtentPoints"); }
    bool ImportVersion1Plan(const std::string& path, ICaseWindow*) override {
        Note("ImportVersion1Plan" + Named(path));
        return true;
    }
    bool ExportStepReports(int jaw, const std::string&, ICaseWindow*, int firstNumber, std::string* unwritten) override {
        Note("ExportStepReports(" + std::to_string(jaw) + "," + std::to_string(firstNumber) + ")");
        // The name is handed out on failure alone, and just when the caller gave somewhere to put
        // it; on success the caller's string is left as it was.
        if (!exportsReports && unwritten) *unwritten = unwrittenReport;
        return exportsReports;
    }
    // The file a failed report names; empty: the jaw has no plan.
    std::string unwrittenReport;
    bool importsStepLimits = true;
    bool exportsReports = true;
    // Answers the field a test sets, not the last SetVisible() call: after SetVisible(true, ...)
    // this is still false unless the test changes visible itself.
    bool IsVisible() override { return visible; }
    int totalSteps = 0;
    int nodeCounts[2] = {0, 0};
    bool saves = true;
    std::string savedFolder;
    bool rebuilds = true;
    bool planChanged = false;
    bool visible = false;
};

struct BookmarkBar : BookmarkBarDouble, IPanelBookmarkBar, Recorder {
    using Recorder::Recorder;
    // Logs whether a list was attached or taken away without keeping the pointer, so the list's
    // lifetime does not matter to this bar.
    void SetBookmarks(IBookmarkList* list) override { Note(list ? "SetBookmarks" : "SetBookmarks(none)"); }
    void SetVisible(bool v) override { Note("SetVisible" + Flag(v)); }
    void ShowPlaceButton(int jaw, int place, bool v) override {
        // Jaw and place come first and the switch last: hiding place 2 of jaw 1 gives
        // "BookmarkBar.ShowPlaceButton(1,2)(0)".
        Note("ShowPlaceButton(" + std::to_string(jaw) + "," + std::to_string(place) + ")" + Flag(v));
    }
    void HideAll() override { Note("HideAll"); }
};

struct TypeLibrary : ITypeLibrary, IPanelTypeLibrary, Recorder {
    // The kind answered by GetKind() is given apart from the name, because the number in the name
    // can differ from it.
    TypeLibrary(Log* log, std::string name, int kind) : Recorder(log, std::move(name)), kind(kind) {}
    void SetProgramFolder(const std::string&) override { Note("SetProgramFolder"); }
    void LoadFile(const std::string& path) override { Note("LoadFile" + Named(path)); }
    int GetKind() override { return kind; }
    void SetActive(bool a) override { Note("SetActive" + Flag(a)); }
    int kind;
};

struct MultiToothMove : MultiToothMoveStandIn, IPanelMultiToothMove, Recorder {
    using Recorder::Recorder;
    void Clear() override { Note("Clear"); }
    void SetVisible(bool v) override { Note("SetVisible" + Flag(v)); }
    void ClearTooth() override { Note("ClearTooth"); }
};

struct ReferenceStates : ReferenceStateStandIn, IPanelReferenceState, Recorder {
    using Recorder::Recorder;
    // The renderer is not kept, so this entry shows that the call was made but not which renderer
    // came with it.
    void SetSceneRenderer(vtkRenderer*) override { Note("SetSceneRenderer"); }
    void Reset() override { Note("Reset"); }
};

// Makes the overlay's fakes, all writing to one log. The bookmark bar has to be made before the
// bookmark list, which is handed the pointer remembered here; in the other order the list gets
// null and logs "(no bar)".
struct OverlayTools : PanelOverlayTools {
    explicit OverlayTools(Log* log) : log(log) {}
    std::unique_ptr<IBookmarkBarTool> CreateBookmarkBar() override {
        auto made = std::make_unique<BookmarkBar>(log, "BookmarkBar");
        // The pointer is taken before the move below, after which made is empty.
        bar = made.get();
        return Keep(std::move(made));
    }
    std::unique_ptr<IBookmarkList> MakeBookmarkList() override {
        return std::make_unique<Bookmarks>(log, "Bookmarks", bar);
    }
    std::unique_ptr<ITimelineTool> CreateTimeline() override {
        return Keep(std::make_unique<Timeline>(log, "Timeline"));
    }
    std::unique_ptr<ITypeLibrary> CreateTypeLibrary(int kind) override {
        // The requested number goes into the name, while the library answers 1 for number 2 and 0
        // for any other. CreateTypeLibrary(2) therefore logs as "TypeLibrary2" and its GetKind()
        // is 1.
        return KeepTypeLibrary(
            kind, std::make_unique<TypeLibrary>(log, "TypeLibrary" + std::to_string(kind), kind == 2 ? 1 : 0));
    }
    std::unique_ptr<IMultiToothMoveTool> CreateMultiToothMove() override {
        return Keep(std::make_unique<MultiToothMove>(log, "MultiToothMove"));
    }
    std::unique_ptr<IReferenceStateTool> CreateReferenceStateTool() override {
        return Keep(std::make_unique<ReferenceStates>(log, "ReferenceStates"));
    }
    Log* log;
    BookmarkBar* bar = nullptr;  // the overlay owns it
};

// Gives a tool window the name its entries start with. The results are string literals, so the
// pointer stays valid after the call.
inline const char* ToolWindowName(PanelPartFactory::ToolWindow kind) {
    using K = PanelPartFactory::ToolWindow;
    switch (kind) {
    case K::CollisionInfo: return "CollisionInfoWindow";
    case K::MoveInfo: return "MoveInfoWindow";
    case K::Embrasure: return "EmbrasureWindow";
    case K::JawBoneMove: return "JawBoneMoveWindow";
    case K::BiteCheckBar: return "BiteCheckBar";
    case K::BracketAngle: return "BracketAngleWindow";
    case K::ToothDataSetting: return "ToothDataSettingWindow";
    case K::HeightVerify: return "HeightVerifyWindow";
    // A kind without a case above still works but logs as plain "ToolWindow", so two such kinds
    // cannot be told apart in the log.
    default: return "ToolWindow";
    }
}

// A factory with a recording creator for every part.
// ---- the plan dialogs: the panel makes one object per command, so what they
// answer lives here.

struct PlanDialogAnswers {
    // By default a name is proposed and the load dialog ends without OK. A test that wants a load
    // to go ahead sets loadEndsWithOk and fills choice before giving the command.
    std::string proposedName = "00001UJ_Tp1";
    bool loadEndsWithOk = false;
    PlanLoadChoice choice;
    std::string lastFolder;
};

// One set of answers serves the whole test process and is made on first use. PanelCase does not
// reset it, so a test that changes an answer must put it back or the change reaches the tests run
// after it.
inline PlanDialogAnswers& PlanAnswers() {
    static PlanDialogAnswers answers;
    return answers;
}

struct PlanDialogs : IPanelPlanDialogs, Recorder {
    using Recorder::Recorder;
    std::string ProposePlanName(int jaw, const std::string& caseNumber, const std::string& folder) override {
        Note("ProposePlanName(" + std::to_string(jaw) + "," + caseNumber + ")");
        // The folder goes here and not into the log, so entries stay free of temporary paths while
        // a test can still check it. The next dialog that stores a folder overwrites it.
        PlanAnswers().lastFolder = folder;
        return PlanAnswers().proposedName;
    }
    bool RunPlanLoad(const std::string& caseFolder, PlanningCase* openCase, Window* parent,
                     PlanLoadChoice* choice) override {
        // Both the case and the parent window must be given; if either is null the entry ends in
        // "(no case)".
        Note(std::string("RunPlanLoad") + (openCase && parent ? "" : "(no case)"));
        PlanAnswers().lastFolder = caseFolder;
        *choice = PlanAnswers().choice;
        // The choice above is filled in even when this answers false, so the caller must test the
        // answer before using it. The pointer to it must not be null.
        return PlanAnswers().loadEndsWithOk;
    }
    void RunStepAdjustment(IPanelTimeline* timeline, DentalArchAssembly* arch, Window* parent) override {
        // A missing timeline, arch or parent shows as "(incomplete)"; the entry does not say which
        // of the three it was.
        Note(std::string("RunStepAdjustment") + (timeline && arch && parent ? "" : "(incomplete)"));
    }
    void RunPlanExport(const std::string& caseFolder, const std::string& caseNumber, PlanningCase* openCase,
                       Window* parent) override {
        // For case number 00001 with everything given the entry is
        // "PlanDialogs.RunPlanExport(00001)". No file is exported.
        Note("RunPlanExport(" + caseNumber + ")" + (openCase && parent ? "" : "(incomplete)"));
        PlanAnswers().lastFolder = caseFolder;
    }
    void RunDoctorNotes(const std::string& caseFolder, Window* parent) override {
        Note(std::string("RunDoctorNotes") + (parent ? "" : "(incomplete)"));
        PlanAnswers().lastFolder = caseFolder;
    }
};

// Fills the factory's creators; no fake exists until one of them is called. Each creator holds a
// copy of the log pointer, so the log must outlive the factory's use. PanelCase calls this before
// CreateFrame, so the creators are in place when the frame is given the factory.
inline void RegisterAll(PanelPartFactory& parts, Log* log) {
    parts.CreatePlanDialogs = [log] { return std::make_unique<PlanDialogs>(log, "PlanDialogs"); };
    parts.CreateGingivaSurface = [log] { return std::make_unique<GumSurface>(log, "GumSurface"); };
    // Made with new because GumLines ends its own life in Delete(). It starts as not loaded.
    parts.CreateGumLineInfo = [log] { return GumLineInfoHolder(new GumLines(log, "GumLines")); };
    // No bar is passed, so these lists log "(no bar)"; the lists made by OverlayTools can carry
    // one.
    parts.CreateBookmarkList = [log] { return std::make_unique<Bookmarks>(log, "Bookmarks"); };
    parts.CreateBracketGroupInfo = [log] { return std::make_unique<BracketGroups>(log, "BracketGroups"); };
    parts.CreateStateMatch = [log] { return std::make_unique<StateMatch>(log, "StateMatch"); };
    parts.CreateCrowding = [log] { return std::make_unique<Crowding>(log, "Crowding"); };
    parts.CreateBiteCheck = [log] { return std::make_unique<BiteCheck>(log, "BiteCheck"); };
    parts.CreateCollection = [log](PanelPartFactory::Collection kind) -> std::unique_ptr<IToothButtonCollection> {
        // Indexed by the kind's numeric value, so the names must stand in the order of the
        // enumerators and the values must lie between 0 and 2.
        const char* names[3] = {"Attachments", "AttachmentsA", "Brackets"};
        return std::make_unique<Collection>(log, names[static_cast<int>(kind)]);
    };
    parts.CreateSingleToothWindow = [log] { return std::make_unique<SingleToothWindow>(log, "SingleToothWindow"); };
    parts.CreateStandardArchWindow = [log] { return std::make_unique<StandardArchWindow>(log, "StandardArchWindow"); };
    parts.CreateCrowdingWindow = [log] { return std::make_unique<CrowdingWindow>(log, "CrowdingWindow"); };
    parts.CreateAttachmentChooser = [log] { return std::make_unique<AttachmentChooser>(log, "AttachmentChooser"); };
    parts.CreateBracketChooser = [log] { return std::make_unique<BracketChooser>(log, "BracketChooser"); };
    parts.CreateToolWindow = [log](PanelPartFactory::ToolWindow kind) -> std::unique_ptr<IToolWindow> {
        // These windows share one type and differ just in name; a fake of its own is needed when a
        // window has calls beyond those of IToolWindow.
        return std::make_unique<ToolWindow<IToolWindow>>(log, ToolWindowName(kind));
    };
    // The tools the overlay makes write to the same log as the parts above, so the order of calls
    // between the two groups can be checked too.
    parts.CreateOverlayToolFactory = [log] { return std::make_unique<OverlayTools>(log); };
}

}  // namespace fakes
