// The parts of a case that higher libraries build (bookmarks, bracket groups,
// attachment and bracket collections, bite-state match, crowding, bite check),
// as the open case drives them when it opens and closes. Each holds
// only the calls the panel makes; the libraries implement them and register
// creators with the PanelPartFactory. Jaw 0 is upper, 1 lower.
#pragma once

#include "model/IToothStateMatch.h"
#include "core/VectorTypes.h"

#include <string>
#include <vector>

class ICaseWindow;
class IBracketHost;
class ClinicalCrownMajorAxis;
class DentalArchAssembly;
class ICrowdingWindow;
class IPanelTypeLibrary;
class OcclusalPlane;
class PlanningCase;
class ToothActor;
class Window;
class vtkRenderer;

// The bookmarks of a case.
class IBookmarkList {
public:
    virtual ~IBookmarkList() = default;
    // Reads every bookmark file of the folder for the arch; a list made for
    // a window shows what it read on that window's bar.
    virtual void LoadAll(const std::string& folder, DentalArchAssembly* arch) = 0;
    // Place 0 of each jaw: the state the case was opened in.
    virtual void CreateOriginalStates() = 0;
    virtual void SetCaseFolder(const std::string& folder) = 0;
    // The arch the bookmarks were loaded for (null before).
    virtual DentalArchAssembly* GetDentalArch() const { return nullptr; }
    // Saves the jaw's current state at its first free place and writes its
    // file: the place 1-14; -1 when the jaw has no teeth, 16 when a place
    // holds that state already, 17 when places 1-14 are all taken, 18 when
    // the file could not be written (no place taken; GetWriteError says why).
    virtual int AddBookmark(int jaw, const std::string& folder, const std::string& note) {
        (void)jaw; (void)folder; (void)note;
        return -1;
    }
    // The file the last bookmark added could not be written to, and why.
    virtual std::string GetWriteError() const { return {}; }
    // Puts the jaw in the pose of a place (0-14) and brings the case's parts
    // and its view up to date.
    virtual void ApplyBookmark(int jaw, int place, PlanningCase* openCase) { (void)jaw; (void)place; (void)openCase; }
    // Deletes place 1-14 of the jaw, its file first. False, the bookmark
    // kept, when the file is there and cannot be deleted; file names it.
    virtual bool DeleteBookmark(int jaw, int place, std::string& file) {
        (void)jaw; (void)place; (void)file;
        return false;
    }
    // The note dialog over parent renames the bookmark of a bar button
    // (ids 101-130); a place 1-14 has its file in folder written again.
    // False when that file could not be written (the old one stays); file names it.
    virtual bool RenameBookmark(int buttonId, const std::string& folder, Window* parent, std::string& file) {
        (void)buttonId; (void)folder; (void)parent; (void)file;
        return true;
    }
    // Moves the teeth by a tooth-move file; false when it was refused.
    virtual bool ApplyMoveFile(const std::string& path, DentalArchAssembly* arch) {
        (void)path; (void)arch;
        return false;
    }
};

// The bracket group table of a case with its per-tooth bracket corrections.
class IBracketGroupInfo {
public:
    virtual ~IBracketGroupInfo() = default;
    virtual void SetCase(PlanningCase* openCase) = 0;
    virtual void LoadFile(const std::string& path) = 0;
    virtual void LoadAdjustPositions(const std::string& path) = 0;
    // The bracket type group `group` names for the tooth; -2 when the group
    // does not name it or there is no such group.
    virtual int FindGroupValue(int group, int toothNumber) { (void)group; (void)toothNumber; return -2; }
    // The fourth group value of a tooth slot; 0 without groups.
    virtual float GetToothGroupValue4(int slot) const { (void)slot; return 0.0f; }
    // The group strings, "name:entry;entry;...".
    virtual const std::vector<std::string>& GetGroups() const {
        static const std::vector<std::string> none;
        return none;
    }
    // The slot's four corrections (turns about X, Y, Z in degrees, offset
    // towards the tooth), writable in place; null outside the slots.
    virtual float* GetAdjustment(int slot) { (void)slot; return nullptr; }
    // Writes the corrections of teeth 1-32; false with *reason when not written.
    virtual bool SaveAdjustPositions(const std::string& path, std::string* reason) const {
        (void)path;
        if (reason) *reason = "no bracket groups";
        return false;
    }
};

// An attachment or bracket collection of a case (kind 0 attachments, 1 brackets).
class IToothButtonCollection {
public:
    virtual ~IToothButtonCollection() = default;
    virtual void SetRenderer(vtkRenderer* renderer) = 0;
    virtual void SetDentalArch(DentalArchAssembly* arch) = 0;
    // Builds the six operation handles from the program's pictures.
    virtual void CreateHandles(const std::string& programFolder) = 0;
    // Takes the meshes of the type library.
    virtual void SetTypeMeshes(IPanelTypeLibrary* library) = 0;
    // One holder per present tooth.
    virtual void CreateToothHolders(DentalArchAssembly* arch) = 0;
    virtual void SetCrownAxes(ClinicalCrownMajorAxis* axes) = 0;
    virtual void SetKind(int kind) = 0;
    virtual int GetKind() = 0;
    virtual void SetBracketGroups(IBracketGroupInfo* groups) = 0;
    virtual bool IsEditMode() = 0;
    virtual void SetEditMode(bool on) { (void)on; }
    // The type a placement takes; -1 none.
    virtual void SetCurrentType(int type) { (void)type; }
    virtual int GetCurrentType() { return -1; }
    // A left press at the display point: on a handle it moves or turns the
    // selected item one step.
    virtual void OnHandlePress(int x, int y) { (void)x; (void)y; }
    // A pick at the display point among the items and the handles, which
    // updates the selection; true when an item or a handle was hit.
    virtual bool PickAndSelect(int x, int y) { (void)x; (void)y; return false; }
    // A new item of the current type at the world point on crown cell `cell`
    // of the tooth (groupValue: the bracket group's value, -1 none).
    virtual void PlaceItem(const double point[3], int cell, ToothActor* tooth, const std::string& programFolder,
                           int groupValue) {
        (void)point; (void)cell; (void)tooth; (void)programFolder; (void)groupValue;
    }
    // Deletes the selected item; false when there was none.
    virtual bool DeleteSelected() { return false; }
    virtual bool HasSelectedItem() { return false; }
    // An item sits in that attachment slot (0-9) of the tooth slot.
    virtual bool HasAttachmentAt(int toothSlot, int attachmentSlot) {
        (void)toothSlot; (void)attachmentSlot;
        return false;
    }
    // Releases the selection (handles hidden, the item's colour back); true
    // when there was one.
    virtual bool ReleaseSelection() { return false; }
    // The items on one jaw's teeth shown or hidden.
    virtual void SetUpperVisible(bool visible) { (void)visible; }
    virtual void SetLowerVisible(bool visible) { (void)visible; }
    // True when the file was read; false when it is missing or was refused.
    virtual bool LoadFile(const std::string& path) = 0;
    // False when nothing could be written; reason (may be null) says why.
    virtual bool SaveFile(const std::string& path, std::string* reason) = 0;
    virtual void DeleteAll() = 0;
    // The items of a tooth follow its new pose; show or hide them.
    virtual void FollowTooth(int slot) { (void)slot; }
    virtual void ShowToothItems(int slot, bool show) { (void)slot; (void)show; }
    // The tooth's holder re-places itself on the tooth's pose frame.
    virtual void RefitToothHolder(ToothActor* tooth) { (void)tooth; }
    // The items of one jaw (0 upper, 1 lower) as the block a plan file
    // carries after its node records, and back from such a block: an empty
    // block changes nothing, a damaged one is refused (false) unread.
    virtual std::string WriteJaw(int jaw) { (void)jaw; return {}; }
    virtual bool ReadJaw(int jaw, const std::string& block) { (void)jaw; (void)block; return true; }
    // What ReadJaw would refuse, with nothing read.
    virtual bool CheckJaw(int jaw, const std::string& block) const { (void)jaw; (void)block; return true; }

    // ---- what the tooth-data settings call
    // The reference sections of a tooth, and the points picked on them.
    virtual void WidenReferenceSections(ToothActor* tooth) { (void)tooth; }
    virtual void NarrowReferenceSections(ToothActor* tooth) { (void)tooth; }
    virtual void PickReferencePoint(const double world[3], ToothActor* tooth) { (void)world; (void)tooth; }
    // False, with the reason, when the reference file was not written.
    virtual bool SaveReferenceFile(const std::string& path, std::string* reason = nullptr) {
        (void)path; (void)reason;
        return false;
    }
    // The boxes over every tooth's first item follow the items.
    virtual void UpdateAllBoxes() {}
    // The base point of the first item of a tooth (tooth coordinates) and
    // the corners (0,0,0), (1,0,0) and (0,0,1) of the box over it; false
    // when the tooth has no item in its first place.
    virtual bool GetFirstItemBox(int slot, Vector3d& basePoint, Vector3f corners[3]) {
        (void)slot; (void)basePoint; (void)corners;
        return false;
    }

    // ---- brackets placed by group
    // The turns (degrees about X, Y, Z) and the offset a new item of the slot takes.
    virtual void SetToothAngles(int slot, float ax, float ay, float az) { (void)slot; (void)ax; (void)ay; (void)az; }
    virtual void SetToothOffset(int slot, float offset) { (void)slot; (void)offset; }
    // A new item of the type (-1: the current type) at the world point on
    // crown cell `cell`, its selection released; false when none was placed.
    virtual bool PlaceTypedItem(const double point[3], int cell, ToothActor* tooth, int type) {
        (void)point; (void)cell; (void)tooth; (void)type;
        return false;
    }
    // The tooth's first item place is taken.
    virtual bool HasToothItem(int slot) { (void)slot; return false; }
    // Deletes the item at the tooth's first place.
    virtual void DeleteToothItem(int slot) { (void)slot; }
    // The standing point of the item at the tooth's first place, in the
    // scene; false when there is none.
    virtual bool GetToothItemPoint(int slot, double world[3]) { (void)slot; (void)world; return false; }
    // One levelling step: every tooth with an item at its first place turns
    // and moves so that the item faces along its jaw's Andrews plane normal
    // and stands on that plane.
    virtual void LevelBrackets(IBracketHost* host) { (void)host; }
};

// Bite-state matching: an upper and a lower jaw mesh read from a folder,
// moved step by step along the reference plane's axes until they match the
// case, their placements saved beside them.
class IStateMatch : public IToothStateMatch {
public:
    virtual ~IStateMatch() = default;
    // The panel whose jaws and camera the match point file sets.
    virtual void SetCaseWindow(ICaseWindow* panel) { (void)panel; }
    virtual void SetRenderer(vtkRenderer* renderer) = 0;
    virtual void SetDentalArch(DentalArchAssembly* arch) = 0;
    virtual void SetReferencePlane(OcclusalPlane* plane) = 0;
    virtual void SetActive(bool active) = 0;
    virtual void SetJawVisible(int jaw, bool visible) = 0;
    // Moves of the current jaw while the match is active.
    virtual bool IsActive() { return false; }
    virtual void RotateJaw(int axis, double degrees) { (void)axis; (void)degrees; }
    virtual void TranslateJaw(int axis, double mm) { (void)axis; (void)mm; }
    // ---- what the tooth-data settings call
    // "up.stl" and "down.stl" of the folder with their placements "up.sm"
    // and "down.sm"; a jaw without a readable mesh stays not loaded.
    virtual void LoadJaws(const std::string& folder) { (void)folder; }
    // Writes the placements of the moved jaws into the loaded folder; false
    // when a jaw was not written (also before any load, which writes nothing).
    virtual bool SaveMatrices() { return false; }
    virtual bool IsJawShown(int jaw) { (void)jaw; return false; }
    virtual void SetViewTogether(bool together) { (void)together; }
    virtual bool GetViewTogether() { return false; }
    virtual bool IsAnyJawLoaded() { return false; }
};

// The crowding and Bolton model.
class ICrowding {
public:
    virtual ~ICrowding() = default;
    virtual void SetDentalArch(DentalArchAssembly* arch) = 0;
    virtual void SetOcclusalPlane(OcclusalPlane* plane) = 0;
    virtual void SetRenderer(vtkRenderer* renderer) = 0;
    virtual void SetWindow(ICrowdingWindow* window) = 0;
    virtual void ComputeBolton() = 0;
    // True when the file was read; false when it is missing or was refused.
    virtual bool LoadFile(const std::string& path) = 0;
    // False when nothing could be written; reason (may be null) says why.
    virtual bool SaveFile(const std::string& path, std::string* reason) = 0;
    virtual void SetVisible(bool visible) = 0;
    // The jaw whose arch points are picked and shown (2: none).
    virtual void SetCurrentJaw(int jaw) { (void)jaw; }
    virtual int GetCurrentJaw() const { return 2; }
    // A double-clicked point of the current jaw's arch line (added, or
    // removing the point it falls on).
    virtual void AddArchPoint(const float point[3]) { (void)point; }
    virtual void SetPickEnabled(bool enabled) { (void)enabled; }
    virtual bool IsPickEnabled() const { return false; }
    // Removes every point of the current jaw.
    virtual void ResetCurrentArch() {}
    // The crown-width sums of jaw 0 or 1 and the Bolton indices (lower over upper).
    virtual float GetSum3to3(int jaw) const { (void)jaw; return 0; }
    virtual float GetSum6to6(int jaw) const { (void)jaw; return 0; }
    virtual float GetSum5to5(int jaw) const { (void)jaw; return 0; }
    virtual float GetRatio3to3() const { return 0; }
    virtual float GetRatio6to6() const { return 0; }
};

// The bite section check.
class IBiteCheck {
public:
    virtual ~IBiteCheck() = default;
    virtual void SetCase(PlanningCase* openCase) = 0;
    virtual void LoadPlaneMesh(const std::string& programFolder) = 0;
    // Takes the meshes of both jaws as they stand.
    virtual void TakeJawMeshes(DentalArchAssembly* arch) = 0;
    virtual void SwitchOff() = 0;
    virtual void SetVisible(bool visible) = 0;
    // After teeth moved: while active, takes the jaw meshes again and stays
    // at its bar's position.
    virtual bool IsActive() { return false; }
    virtual void UpdateJawMeshes() {}
    virtual void SetActive(bool active) { (void)active; }
    // Stands the cutting plane at a position 0-199 along the lower arch and
    // cuts both jaws there.
    virtual void SetPosition(float position) { (void)position; }
    virtual int GetPosition() const { return 0; }
};
