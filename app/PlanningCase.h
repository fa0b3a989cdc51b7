// The open case: the tooth data and the arch model built from it, with
// everything the case's files hold (planes, crown axes, gum lines and gum
// surface, bookmarks, collections, bracket groups, bite-state match,
// crowding, bite check, point markers). It has no window: opening and
// closing run its file and model steps in their order, and call the steps of
// its view (ICaseViewSteps) at their places when a window shows it.
//
// Lower libraries reach the case through IArchCase; drawing goes through the
// view (ICaseView), which is null for a case opened without a window. A null
// arch means no case is open; every part getter is then null.
#pragma once

#include "app/GumLineInfoHolder.h"
#include "model/IArchCase.h"

#include <vtkSmartPointer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AndrewsPlane;
class ArchFormChartLibrary;
class ClinicalCrownMajorAxis;
class DentalArchAssembly;
class IBiteCheck;
class IBookmarkList;
class IBracketGroupInfo;
class ICaseView;
class ICaseViewSteps;
class ICrowding;
class IGingivaSurface;
class IGumLineInfo;
class IStateMatch;
class IToothButtonCollection;
class JawAssembly;
class JawBone;
class OcclusalPlane;
class PanelPartFactory;
class ToothActor;
class ToothDataFile;
class ToothPointMarkers;

class PlanningCase : public IArchCase {
public:
    PlanningCase();
    ~PlanningCase() override;
    PlanningCase(const PlanningCase&) = delete;
    PlanningCase& operator=(const PlanningCase&) = delete;

    // ---- set up before a case opens (none owned; each may stay null)
    void SetProgramFolder(const std::string& folder) { programFolder = folder; }
    std::string GetProgramFolder() const override { return programFolder; }
    void SetProgramVersion(const std::string& text) { programVersion = text; }
    const std::string& GetProgramVersion() const { return programVersion; }
    // Which parts the higher libraries make; null makes none.
    void SetPartFactory(const PanelPartFactory* factory) { partFactory = factory; }
    void SetView(ICaseView* drawing, ICaseViewSteps* steps) {
        view = drawing;
        viewSteps = steps;
    }
    ICaseView* GetView() const { return view; }
    // The overlay's arch-form chart library, which keeps the case's charts.
    void SetChartLibrary(ArchFormChartLibrary* charts) { chartLibrary = charts; }

    // ---- opening and closing
    // Reads the tooth data file and builds everything the case holds. False
    // when the file was refused: no case is open then, and
    // GetLastCaseMessage says which file and why.
    bool Open(const std::string& path);
    // Starts reading the largest files an open of this tooth data file reads,
    // on a thread of their own, so that the open finds them read.
    static void PrefetchFiles(const std::string& path);
    // Why Open would refuse the tooth data file, naming it once; empty when
    // it reads.
    static std::string WhyToothDataRefused(const std::string& path);
    // Writes back the files the case read (or found missing) and releases
    // the case. Without an open case only the selection is cleared.
    void Close();
    bool IsOpen() const;
    // The last message of Open or Close about the case's files (empty when none).
    const std::string& GetLastCaseMessage() const { return lastCaseMessage; }

    // ---- the case's data
    DentalArchAssembly* GetDentalArch() override;
    DentalArchAssembly* Arch() const;
    ToothDataFile* GetToothDataFile() const { return toothData.get(); }
    OcclusalPlane* GetOcclusalPlane() const override { return occlusalPlane.get(); }
    AndrewsPlane* GetAndrewsPlane() const { return andrewsPlane.get(); }
    ClinicalCrownMajorAxis* GetClinicalCrownAxes() override;
    ClinicalCrownMajorAxis* CrownAxes() const;
    IGumLineInfo* GetGumLineInfo() const { return gumLines.get(); }
    IGingivaSurface* GetGingivaSurface() const { return gumSurface.get(); }
    IBookmarkList* GetBookmarks() const { return bookmarks.get(); }
    // The attachments of data up to version 3.0, the newer attachments and
    // the brackets of data above it.
    IToothButtonCollection* GetAttachmentCollection() const { return attachments.get(); }
    IToothButtonCollection* GetNewerAttachmentCollection() const { return attachmentsA.get(); }
    IToothButtonCollection* GetBracketCollection() const { return brackets.get(); }
    // The collection whose items follow the teeth (by data version and kind).
    IToothButtonCollection* GetToothItemCollection() const;
    // The collection whose items travel with the plans: the attachments of
    // data up to version 3.0, above it the newer attachments or the brackets,
    // as the newer collection's kind says. Null when there is none.
    IToothButtonCollection* GetPlanCollection() const;
    // Writes the attachments of data up to version 3.0 to toothbutton.tb, so
    // that a plan package carries them as they stand. True when there was
    // nothing to write (newer data, no attachments, or a file refused at
    // opening, which is kept as it is); false, with *path and *reason, when it failed.
    bool WriteAttachmentFile(std::string* path, std::string* reason = nullptr);
    IBracketGroupInfo* GetBracketGroupInfo() const { return bracketGroups.get(); }
    IStateMatch* GetStateMatch() const { return stateMatch.get(); }
    ICrowding* GetCrowding() const { return crowding.get(); }
    IBiteCheck* GetBiteCheck() const { return biteCheck.get(); }
    // Kept for the whole life of the case object, emptied at close.
    ToothPointMarkers* GetPointMarkers() const;
    std::string GetCaseFolder() const override { return caseFolder; }
    // The tooth data file the open case was read from; empty without a case.
    std::string GetToothDataPath() const { return toothData ? toothDataPath : std::string(); }
    std::string GetCaseNumber() const override { return caseNumber; }
    void SetCaseNumber(const std::string& text) { caseNumber = text; }
    float GetDataVersion() const { return dataVersion; }
    void SetDataVersion(float version) { dataVersion = version; }
    // A file of the case under "Working Folder".
    std::string WorkingFile(const char* name) const;
    // Where a jaw's plans lie (0 upper, 1 lower); empty without a case.
    std::string GetPlanFolder(int jaw) const;

    // ---- tooth moves not yet kept in a bookmark or a plan: closing asks
    // before it lets them go (close itself writes no tooth poses)
    void MarkTeethMoved() { teethMovedSinceSave = dentalArch != nullptr; }
    void MarkMovesKept() { teethMovedSinceSave = false; }
    bool HasUnkeptMoves() const { return teethMovedSinceSave && dentalArch != nullptr; }

    // ---- moves: one step along (kTranslate, mm) or about (kRotate, degrees)
    // axis 0, 1 or 2, then the one update every move of teeth runs: contacts,
    // pins, markers, the teeth's followers and display, then the case's parts
    // (planes, overjet, annotations, gum, bite check). Each marks the teeth
    // moved since the last bookmark or plan save. Nothing without a case.
    static constexpr unsigned char kTranslate = 0;
    static constexpr unsigned char kRotate = 1;
    // A tooth along or about an axis of its frame 2, turning about its
    // rotation centre; shownFrame is the frame whose crown geometry follows.
    void MoveTooth(ToothActor* tooth, unsigned char kind, int axis, double amount, int shownFrame = 2);
    // An arch (0 upper, 1 lower) along or about the hinge's frame: axis 0 the
    // hinge axis, 1 across it in the occlusal plane, 2 the plane's normal
    // reversed; turns go about the hinge centre and need a loaded hinge.
    void MoveArchAboutHinge(int jaw, unsigned char kind, int axis, double amount, const JawBone* hinge);
    // The upper arch along or about the axes of its occlusal-plane frame
    // (X, -Y, the jaw's Z), turning about the jaw's reference point.
    void MoveUpperArchInPlane(unsigned char kind, int axis, double amount);
    // Both arches back where the case placed them: each jaw's motion undone,
    // its teeth and their display following, every tooth's pose brought up to date.
    void ResetJawMotions();
    // The tooth's root mesh along or about the axes of the tooth's frame 0,
    // turning about the root's centre; the tooth stays.
    void MoveRoot(ToothActor* tooth, unsigned char kind, int axis, double amount);
    // A jaw bone's placement (0 upper, 1 lower) along or about its jaw's
    // occlusal-plane axes, turning about the jaw's reference point.
    void MoveJawBonePlacement(int jaw, unsigned char kind, int axis, double amount);
    // One tooth's followers (shown markers, items, pins, crown axis points)
    // take its pose.
    void FollowTooth(ToothActor* tooth);
    // What a path that moved teeth asks of the follow step besides the
    // contacts and what stands on the teeth, which always follow.
    enum FollowPart : unsigned {
        kShowSelected = 1,  // the one moved tooth shows as the selected one (glyph, read-out)
        kCrownAxes = 2,     // the Andrews plane and the crown-axis plane points follow too
        kCaseParts = 4,     // planes, overjet, annotations, gum, bite check; without it the caller commits the moves
        kUnkept = 8,        // the user's own move: closing asks before it is lost
        kEveryPart = 15,
    };
    // The one step that follows every move of teeth, whoever moved them: the
    // contacts of the new poses, then pins, point markers, attachments and
    // brackets and crown-axis points of the moved teeth (the view shows
    // them), then the parts asked for. moved: the one tooth that moved, or
    // null when the teeth of the whole jaw (0 upper, 1 lower) took new poses.
    void FollowMovedTeeth(int jaw, ToothActor* moved, unsigned parts = kEveryPart);

    // ---- maintenance edits of the case's data (the tooth-data settings);
    // each runs without a window and says what failed, the caller tells it
    // Writes the tooth data file into folder (pins kept or left out), then
    // the loaded gum lines beside it and the roots moved with their teeth.
    // False with *error when the tooth data file was not written.
    bool WriteToothDataTo(const std::string& folder, bool keepPins, std::string* error);
    // Finds every present tooth's gum line (slots 1-34); only when all are
    // found are the gum lines rebuilt and saved in the case folder. False
    // with the teeth whose line was not found in *faultyTeeth, or with
    // *error when the rebuild or save failed.
    bool RebuildGumLines(std::vector<int>* faultyTeeth, std::string* error);
    // Every root of slots 1-34 built from its tooth's gum line, then the
    // roots saved moved with their teeth. False, nothing built, without
    // loaded gum lines or roots.
    bool BuildRootsFromGumLines();
    // True when neither jaw is hidden: the occlusal plane is picked on one.
    bool ShowsBothJaws() const;
    // Starts picking occlusal-plane points; false when it was already
    // picking or there is no plane.
    bool StartOcclusalPlane();
    // Keeps the picked points of the shown jaw, builds and saves both jaws'
    // planes ("UpOcclusal.os", "DownOcclusal.os") and shows the shown jaw's.
    // False, nothing done, with both jaws shown or without a plane.
    bool FinishOcclusalPlane();
    // Both jaws' Andrews planes from the crown axes, shown; false without
    // the plane or the axes.
    bool BuildAndrewsPlanes();
    // Projects a point along the view onto a tooth: the hit cell, or -1.
    using ViewProjection = std::function<int(const double point[3], double projected[3], ToothActor* tooth)>;
    // An item of the collection's type on each front tooth (upper 4-13,
    // lower 25-29 then 20-24) at its crown-axis plane point projected along
    // the view; false without items or crown axes.
    bool BracketFrontTeeth(const ViewProjection& projectAlongView);
    // A drill table's path: folder (with its separator) + "SP_" + case name +
    // "U_" or "L_" + the step index + 1 in at least two digits + ".txt".
    static std::string DrillTableName(const std::string& folder, const std::string& caseName, int step, bool upper);
    // Both jaws' drill tables of the pins at a plan step into folder; only
    // the teeth with attachments when attachedOnly. False, nothing written,
    // without pins; the tables report their own failures.
    bool ExportDrillTables(const std::string& folder, const std::string& caseName, int step, bool attachedOnly);

    // Pins from "up.txt" and "down.txt" of folder, every tooth's pins then
    // placed; false, nothing read, without pins.
    bool ImportPinFiles(const std::string& folder);
    // The hole files "up.txt" and "down.txt" of both jaws into folder; false
    // without pins or when a file was not written.
    bool ExportHoleFiles(const std::string& folder);
    // Both pins of a tooth (six values each: start, end), placed with it;
    // false without pins or the tooth.
    bool SetToothPins(int slot, const float first[6], const float second[6]);

    // ---- the bite-state match goes with every selection change
    void ReleaseStateMatch();

    // ---- what the model hands over; the display follows through the view
    ViewCamera* GetViewCamera() override;
    vtkRenderer* GetSceneRenderer() override;
    ArchFormChartLibrary* GetArchFormChartLibrary() override { return chartLibrary; }
    bool HasAttachmentAt(int toothSlot, int attachmentSlot) const override;
    vtkRenderer* GetOverlayRenderer() override;
    void AddToTeethAssembly(vtkProp3D* tooth) override;
    DentalArchAssembly* GetInsetArch() override;
    void UpdateToothExtraction(int jaw, const int (*changes)[2], int count) override;
    // Planes, crown axes, overjet and overbite, annotations, the gum and the
    // bite check follow the moved teeth; then the view shows the move.
    void UpdateAfterToothMove(int jaw, const int* teeth, int count, bool withCrownAxes) override;

private:
    friend struct CaseTestAccess;

    // ---- steps of opening, in their order
    bool ReadToothData(const std::string& path);
    void BuildArch();
    void PlaceUpperJaw();
    void LoadArchData();
    void LoadCoordinates();
    void LoadRoots();
    void LoadPointMarkers();
    void PrepareArchReferences();
    void MakeCaseFolders();
    void MakeBracketGroups();
    void LoadBookmarks();
    void ComputeToothWidths();
    void MakeOcclusalPlane();
    void MakeCrownAxes();
    void MakeAndrewsPlane();
    void MakeGumLines();
    void MakeGumSurface();
    void LoadBracketPositions();
    void MakeCollections();
    void LoadCollectionFile();
    void TellChartLibraryCase();
    void MakeStateMatch();
    void HandReferencePlane();
    void LoadArchFormCharts();
    void UpdateAnnotations();
    void SetUpStateMatch();
    void MakeCrowding();
    void MakeBiteCheck();
    void LoadPlantedTeeth();
    void ComputeOverjetOverbite();

    // ---- steps of closing, in their order
    void SavePlantedTeeth();
    void ReleaseCrownAxesAndPlanes();
    void SaveDoctorCharts();
    void ReleaseBookmarks();
    void SaveAndReleaseCollections();
    void SavePointMarkers();
    void ReleaseGum();
    void ReleaseArch();
    void RememberCaseFolder();
    void ReleaseOcclusalPlane();
    void SaveCrowding();
    void ReleaseCrowding();
    void ReleaseBiteCheck();
    void ReleaseBracketGroups();
    // True when a write failed; the message is the case's last.
    bool ReportFailedWrites();

    // Remembers a close-time write that failed, for the one message.
    // One line of the close's report: the file, and why it was not written.
    void NoteWriteFailure(const std::string& path, const std::string& reason);
    // Sets one collection up for the arch with its type library.
    void SetUpCollection(IToothButtonCollection& collection, int libraryKind, bool kindFromLibrary);

    std::string programFolder;
    std::string programVersion;
    const PanelPartFactory* partFactory = nullptr;  // not owned
    ICaseView* view = nullptr;                      // not owned
    ICaseViewSteps* viewSteps = nullptr;            // not owned
    ArchFormChartLibrary* chartLibrary = nullptr;   // the overlay's

    std::string caseFolder;
    std::string toothDataPath;
    std::string caseNumber;
    float dataVersion = 0.0f;
    vtkSmartPointer<DentalArchAssembly> dentalArch;
    bool teethMovedSinceSave = false;
    std::unique_ptr<ToothDataFile> toothData;
    std::unique_ptr<OcclusalPlane> occlusalPlane;
    std::unique_ptr<AndrewsPlane> andrewsPlane;
    vtkSmartPointer<ClinicalCrownMajorAxis> crownAxes;
    GumLineInfoHolder gumLines;
    std::unique_ptr<IGingivaSurface> gumSurface;
    std::unique_ptr<IBookmarkList> bookmarks;
    std::unique_ptr<IToothButtonCollection> attachments;
    std::unique_ptr<IToothButtonCollection> attachmentsA;
    std::unique_ptr<IToothButtonCollection> brackets;
    std::unique_ptr<IBracketGroupInfo> bracketGroups;
    std::unique_ptr<IStateMatch> stateMatch;
    std::unique_ptr<ICrowding> crowding;
    std::unique_ptr<IBiteCheck> biteCheck;
    vtkSmartPointer<ToothPointMarkers> pointMarkers;

    // Which files of the case open read (or found missing), so that close
    // writes only those: a file its reader refused is kept as it is.
    bool collectionFileWritable = false;
    bool crowdFileWritable = false;
    bool pointMarkerFileWritable = false;
    std::vector<std::string> failedWrites;
    std::string lastCaseMessage;
};
