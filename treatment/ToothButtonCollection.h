// Every attachment (or bracket) placed on the teeth of an open case, up to
// ten per tooth slot: picks on a tooth place new ones of the current type,
// one is selected with its operation handles round it, they are deleted,
// shown and hidden by jaw and follow their teeth; and they are written to
// and read from the case file "toothbutton.tb" and the block a plan file of
// one jaw carries.
//
// File and block: a 1760-byte header, int32 count[40] then int32
// slots[40][10] (the attachment slots in use, ascending, in the first
// count[i] entries), then for each tooth slot of the written range its
// records (121 bytes each) in list order. Slots 0-16 make the upper jaw,
// 17-39 the lower.
#pragma once

#include "app/IPanelCaseParts.h"
#include "core/VectorTypes.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonHandles.h"

#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class ClinicalCrownMajorAxis;
class CrownPointNormals;
class DentalArchAssembly;
class ToothActor;
class ToothButtonReferenceInfo;
class OcclusalPlane;
class ToothRenderer;
class vtkAssembly;
class vtkPolyData;
class vtkPolyDataCollection;
class vtkPolyDataMapper;
class vtkProp;
class vtkRenderer;

// Eight corners of the box over a tooth's first attachment, each a model
// point and its point carried by that attachment's placement.
class AttachmentBox {
public:
    AttachmentBox();
    // The carried corner of face f, row r, column c (each 0 or 1).
    Vector3f GetCorner(int face, int row, int column) const { return Carried[4 * face + 2 * row + column]; }
    Vector3f GetModelCorner(int i) const { return Model[i]; }
    bool NeedsUpdate() const { return UpdateFlag != 0; }

private:
    friend class ToothButtonCollection;
    Vector3f Model[8];
    Vector3f Carried[8];
    int UpdateFlag = 0;
};

class ToothButtonCollection : public IToothButtonCollection {
public:
    static constexpr int kSlots = 40;
    static constexpr int kPerTooth = 10;
    static constexpr int kMaxTypes = 300;
    static constexpr int kHeaderBytes = 1760;
    static constexpr double kNormalColor[3] = {0.6, 0.76, 0.96};
    static constexpr double kSelectedColor[3] = {0.0, 0.5, 0.7529412};

    ToothButtonCollection();
    ~ToothButtonCollection() override;

    // ---- set-up
    void SetRenderer(vtkRenderer* renderer) override;
    void SetDentalArch(DentalArchAssembly* arch) override { Arch = arch; }
    DentalArchAssembly* GetDentalArch() const { return Arch; }
    // One mapper per mesh, in order; false with a message beyond 300 types.
    bool SetTypeMeshes(vtkPolyDataCollection* meshes);
    void SetTypeMeshes(IPanelTypeLibrary* library) override;
    void CreateTypeMapper(int index, vtkPolyData* mesh);
    int GetMapperCount() const { return MapperCount; }
    void SetCrownAxes(ClinicalCrownMajorAxis* axes) override { CrownAxes = axes; }
    ClinicalCrownMajorAxis* GetCrownAxes() const { return CrownAxes; }
    // The point normals of a tooth's crown, kept per slot.
    CrownPointNormals* GetCrownNormals(int slot);
    void SetKind(int kind) override { Kind = kind; }
    int GetKind() override { return Kind; }
    int GetKind() const { return Kind; }
    // With groups, reading the case file first sets the teeth's turns and
    // offsets from the groups.
    void SetBracketGroups(IBracketGroupInfo* groups) override { BracketGroups = groups; }
    // The groups whose last entry's type is at least the file's first
    // record's type set the turns and offsets of the teeth they name, later
    // groups over earlier ones. A file without a record applies none.
    void ApplyBracketGroups(const std::string& file);

    // ---- state
    void SetEditMode(bool on) override { EditMode = on; }
    bool IsEditMode() override { return EditMode; }
    void SetCurrentType(int type) override { CurrentType = type; }
    int GetCurrentType() override { return CurrentType; }
    void SetSizeClass(int size) { SizeClass = size; }
    int GetSizeClass() const { return SizeClass; }
    void SetToothAngles(int slot, float ax, float ay, float az) override;
    const float* GetToothAngles(int slot) const { return Angles[slot].data(); }
    void SetToothOffset(int slot, float offset) override;
    float GetToothOffset(int slot) const { return Offsets[slot]; }
    ToothButtonActor* GetAttachment(int slot, int attachmentSlot) const;
    bool HasAttachment(int slot) const { return GetAttachment(slot, 0) != nullptr; }
    bool HasAttachmentAt(int slot, int attachmentSlot) override { return GetAttachment(slot, attachmentSlot) != nullptr; }
    bool HasToothItem(int slot) override { return HasAttachment(slot); }
    bool GetToothItemPoint(int slot, double world[3]) override;
    ToothButtonActor* GetSelected() const { return Selected; }
    bool HasSelectedItem() override { return Selected != nullptr; }

    // ---- editing
    // A new attachment on the tooth at the world point on crown cell `cell`,
    // of `type` (-1: the current type). Null when nothing was placed.
    ToothButtonActor* PutAttachment(const double point[3], int cell, ToothActor* tooth, const std::string& unused,
                                    int type);
    void PlaceItem(const double point[3], int cell, ToothActor* tooth, const std::string& programFolder,
                   int groupValue) override;
    bool PlaceTypedItem(const double point[3], int cell, ToothActor* tooth, int type) override;
    vtkProp* PickAttachment(int x, int y);
    void SelectAttachment(int x, int y, int unused, ToothButtonActor* picked, ToothButtonHandleActor* handle);
    bool PickAndSelect(int x, int y) override;
    bool ReleaseSelection() override;
    bool DeleteSelected() override;
    void DeleteToothAttachment(int slot);
    void DeleteToothItem(int slot) override { DeleteToothAttachment(slot); }

    // ---- levelling onto the Andrews plane
    // One step over every tooth with an attachment at its first place;
    // nothing without loaded crown axes or a built Andrews plane.
    void LevelBrackets(IBracketHost* host) override;
    // The move (distance d along v, in the tooth's frame 0) that brings the
    // base point of the tooth's first attachment onto its jaw's plane.
    bool ComputeLevelTranslation(int slot, OcclusalPlane* plane, float& d, Vector3d& v);
    // The turn (degrees about axis through centre, in the tooth's frame 0)
    // that brings the attachment's +Y onto its jaw's plane normal (the upper
    // normal negated); angle 0 when they are already (anti)parallel.
    bool ComputeLevelRotation(int slot, OcclusalPlane* plane, float& angle, Vector3d& axis, Vector3d& centre);

    // ---- display
    void SetUpperVisible(bool visible) override;
    void SetLowerVisible(bool visible) override;
    // After tooth `slot` moved: its attachments follow.
    void RefreshTooth(int slot);
    void ShowTooth(int slot, bool show);
    void ReapplyOrientation(int slot);
    void UpdateBox(int slot);
    void UpdateAllBoxes() override;
    bool GetFirstItemBox(int slot, Vector3d& basePoint, Vector3f corners[3]) override;
    AttachmentBox GetBox(int slot) const { return Boxes[slot]; }
    // Unit directions of a tooth's attachment box after UpdateBox, in the
    // jaw's own coordinates (an upper tooth's through the inverse of the
    // upper jaw's placement): the height runs from corner 0 to corner 1
    // (the attachment's -z); the width from corner 0 to corner 2 (its +x)
    // for a lower tooth and back the other way for an upper one, which the
    // placement turns over. (ToothButtonBoxDirections.cpp)
    Vector3d GetBoxHeightDirection(int slot);
    Vector3d GetBoxWidthDirection(int slot);

    // ---- handles
    void CreateHandles(const std::string& unused) override;
    void ShowHandles(ToothButtonActor* attachment, bool show);
    bool AreHandlesVisible() const;
    ToothButtonHandleActor* PickHandle(int x, int y);
    // A press on a handle moves or turns the selection one step.
    void DragHandle(int x, int y);
    void RotateHandles(float angle);
    ToothButtonHandleAssembly* GetHandleAssembly() const { return Handles; }
    vtkAssembly* GetAttachmentAssembly() const { return AttachmentAssembly; }

    // ---- reference data of the teeth
    void CreateReferenceInfos(DentalArchAssembly* arch);
    void DeleteReferenceInfos();
    ToothButtonReferenceInfo* GetReferenceInfo(int slot) const { return ReferenceInfos[slot].get(); }
    void RebuildReferenceInfo(ToothActor* tooth);
    void PickReferencePoint(const double world[3], ToothActor* tooth) override;
    void WidenReferenceSections(ToothActor* tooth) override;
    void NarrowReferenceSections(ToothActor* tooth) override;
    void SetUpperReferenceVisible(bool visible, DentalArchAssembly* arch);
    void SetLowerReferenceVisible(bool visible, DentalArchAssembly* arch);
    // "tooth button info.tbif": false, with the reason, when not written.
    bool SaveReferenceFile(const std::string& path, std::string* reason = nullptr) override;
    // Refuses a damaged file before anything changes; records of absent
    // teeth are passed over.
    bool LoadReferenceFile(const std::string& path);
    // Placement point B of section 0 of each present slot of the jaw, in the
    // world; (-1, -1, -1) for absent slots of the jaw.
    std::vector<Vector3f> GetPlacementPoints(bool lowerJaw);

    // ---- files
    // The header and records of jaw -1 (all slots), 0 or 1.
    std::string WriteJaw(int jaw) override;
    // Replaces the jaw's attachments with those of the block. An empty block
    // changes nothing; a damaged one is refused (false) before anything changes.
    bool ReadJaw(int jaw, const std::string& block) override;
    // What ReadJaw would refuse, with nothing read.
    bool CheckJaw(int jaw, const std::string& block) const override;
    void ClearJaw(int jaw);
    bool SaveFile(const std::string& path) { return SaveFile(path, nullptr); }
    bool SaveFile(const std::string& path, std::string* reason) override;
    bool LoadFile(const std::string& path) override;
    void DeleteAll() override { DeleteReferenceInfos(); }

    // ---- the panel's names
    void CreateToothHolders(DentalArchAssembly* arch) override { CreateReferenceInfos(arch); }
    void FollowTooth(int slot) override { RefreshTooth(slot); }
    void ShowToothItems(int slot, bool show) override { ShowTooth(slot, show); }
    void RefitToothHolder(ToothActor* tooth) override { RebuildReferenceInfo(tooth); }
    void OnHandlePress(int x, int y) override { DragHandle(x, y); }

    // The message for a toothbutton.tb its reader refuses.
    static std::string DamagedFileText(const std::string& path) {
        return "The attachments of " + path + " were not read: their data are damaged.";
    }

protected:
    static void Range(int jaw, int& first, int& last);
    // One record of a block: its tooth slot, attachment slot and offset.
    struct BlockEntry {
        int slot, attachmentSlot;
        std::size_t at;
    };
    // The records of a sound block of the jaw; false for a damaged block.
    bool ParseJaw(int jaw, const std::string& block, std::vector<BlockEntry>* entries) const;
    ToothRenderer* Picker() const;
    void Select(ToothButtonActor* attachment);
    // Takes the attachment out of the collection, the renderer and the assembly.
    void Remove(ToothButtonActor* attachment);
    float ScaleOf(int sizeClass) const;
    // Mapper, size, frame and placement of an attachment on slot i, which
    // then holds it; false (nothing held) when a newly placed one gets no frame.
    bool Install(vtkSmartPointer<ToothButtonActor> a, int slot, int attachmentSlot, bool newlyPlaced);
    // Picks and group placements place brackets (see PutItem).
    virtual bool PlacesBrackets() const { return false; }
    // Placement common to attachments and brackets: a bracket needs loaded
    // crown axes, goes only to an empty first place and always stands along
    // the crown axis.
    ToothButtonActor* PutItem(const double point[3], int cell, ToothActor* tooth, int type, bool bracket);
    // The upper jaw's placement matrix inverted; false when it has none.
    bool UpperInverse(double inverse[16]) const;

    int Kind = 0;
    IBracketGroupInfo* BracketGroups = nullptr;  // not owned
    vtkRenderer* Renderer = nullptr;             // not owned
    bool EditMode = false;
    ClinicalCrownMajorAxis* CrownAxes = nullptr;  // not owned
    vtkSmartPointer<vtkPolyDataMapper> Mappers[kMaxTypes];
    int MapperCount = 0;
    vtkSmartPointer<ToothButtonActor> Attachments[kSlots][kPerTooth];
    std::unique_ptr<ToothButtonReferenceInfo> ReferenceInfos[kSlots];
    std::unique_ptr<CrownPointNormals> CrownNormals[kSlots];
    vtkSmartPointer<ToothButtonHandleAssembly> Handles;
    vtkSmartPointer<vtkAssembly> AttachmentAssembly;
    ToothButtonActor* Selected = nullptr;  // one of Attachments
    DentalArchAssembly* Arch = nullptr;    // not owned
    std::array<float, 3> Angles[kSlots];
    float Offsets[kSlots];
    AttachmentBox Boxes[kSlots];
    int CurrentType = -1;
    int SizeClass = 1;
};

// The newer attachments of data above version 3.0.
class ToothButtonCollectionA : public ToothButtonCollection {};

// The brackets of data above version 3.0.
class ToothBracketCollection : public ToothButtonCollection {
public:
    // As PutAttachment, but only with loaded crown axes, only into an empty
    // first place and always along the crown axis.
    ToothButtonActor* PutBracket(const double point[3], int cell, ToothActor* tooth, const std::string& unused,
                                 int type);

protected:
    bool PlacesBrackets() const override { return true; }
};
