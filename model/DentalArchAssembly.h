// The dental arch model of an open case: both jaw assemblies, the tooth
// actors by slot (slot i holds tooth number i; 40 slots), the roots, and the
// per-case bookkeeping the tools read. The tooth actors and jaws write their
// marks here.
#pragma once

#include "collision/CollPairType.h"
#include "controls/ArchSpareMember.h"
#include "core/VtkTypeUnderBaseName.h"
#include "model/ToothDataPlacement.h"
#include "scene/ISceneArch.h"

#include <vtkAssembly.h>
#include <vtkNew.h>

#include <cstdint>
#include <memory>
#include <string>

class AxesGlyphAssembly;
class CollDisplayAssembly;
class CollidableArchPair;
class CollMouthType;
class IArchPanel;
class JawAssembly;
class OcclusalPlane;
class ToothActor;
class ToothDataFile;
class ToothRootAssembly;
class vtkCamera;
class vtkMatrix4x4;
class vtkPolyData;
class vtkRenderer;
class vtkTransform;

class DentalArchAssembly : public vtkAssembly, public ToothDataPlacement, public ISceneArch {
public:
    static constexpr int kSlotCount = 40;

    static DentalArchAssembly* New();
    vtkTypeMacroUnderBaseName(DentalArchAssembly, vtkAssembly);

    // ---- structure
    // Both jaws ("Upper Arch": slots 0-16, "Lower Arch": 17-39), one tooth
    // actor and one collision adaptor per mesh of the file. The file keeps
    // the meshes and must outlive the model.
    void BuildFromToothData(ToothDataFile* file);
    // A tooth actor over a crown mesh, which first receives point normals.
    static ToothActor* CreateToothActor(vtkPolyData* mesh);
    // Re-derives the jaws and the slot table from the part lists.
    void RebuildToothSlots();
    // A display copy: new jaws and tooth actors over the same meshes with
    // copied frames, motions and rotation centres, sharing each tooth's
    // collision state; no collision adaptors and no engine. The caller owns
    // the one reference.
    DentalArchAssembly* Clone();
    // Per-tooth broadcasts over slots 0-32.
    void UpdateAllSingleToothViewInfo();
    void ResetPoseAndMoveFrames();
    // Hands the jaw and tooth poses to the collision adaptors.
    void UpdateCollisionFrames();
    // Every adaptor's points in its tooth's collision frame.
    void RebuildCollidableGeometry();
    void RebuildJawTransforms();
    // Crown points, then widths, of every tooth in slots 0-32.
    void ComputeToothWidths();
    // Jaw 0: slots 0-16, 1: 17-32, else none: the panel's camera, then each
    // annotation built afresh.
    void UpdateAnnotations(int jaw);
    void AddAnnotationsToRenderer(vtkRenderer* renderer, int layer);
    void SetAnnotationPlane(OcclusalPlane* plane);
    void SetDisplayPanel(IArchPanel* panel) { DisplayPanel = panel; }
    ToothActor* GetToothByName(const std::string& name) const;
    // Jaw 0: slots 0-16; any other value: slots 17-34.
    bool JawHasTeeth(int jaw) const;
    vtkTransform* GetJawBoneTransform(int jaw) const {
        return jaw != 0 ? LowerJawBoneTransform : UpperJawBoneTransform;
    }

    // ---- collision
    // A new engine (mode 1 quick, 2 table) over the jaws' adaptors; a fresh
    // collision state for every tooth, nothing built yet.
    void CreateCollisionEngine(int mode, int count);
    CollMouthType* GetCollisionEngine() const { return CollisionMouth.get(); }
    CollDisplayAssembly* GetCollisionLabels() const { return CollisionLabels; }
    // One whole-mouth detection; the engine's pair list (empty without engine).
    CollPairList& DetectCollisions();
    // A new table-mode engine with the given direction count whose buffers are
    // built by one worker per present tooth; returns once every worker has
    // finished, so the engine is ready for detection.
    void RebuildCollisionState(int count);

    // ---- files of the case's working folder
    // "bufferdata.dat": the engine's mouth state, both jaw frames and every
    // tooth's collision state, frame and rotation centre. False when the file
    // could not be written or the engine's layout cannot be read back.
    bool SaveArchFile(const std::string& path);
    // All or nothing: a file that cannot be read whole leaves the arch data
    // not loaded and the model as it was before.
    bool LoadArchFile(const std::string& path);
    bool IsDataLoaded() const { return ArchDataLoaded; }
    // "CoorHead.dat", "PoseCoor.dat", "MoveCoor.dat", "CollCoor.dat" in folder.
    void LoadCoordinateFiles(const std::string& folder);
    void SaveCoordinateFiles(const std::string& folder, bool onlyMove);
    void SaveNewCoordinates(const float upperFlags[40], const std::string& upperFile, const float lowerFlags[40],
                            const std::string& lowerFile, const std::string& folder);
    bool SaveJawBoneMatrices(const std::string& path);
    bool LoadJawBoneMatrices(const std::string& path);
    // The case name written into the arch data file (at most 9 characters kept).
    void SetCaseName(const std::string& name) { CaseName = name; }
    const std::string& GetCaseName() const { return CaseName; }

    // ---- where the teeth are now, for writing the tooth data file back
    void GetUpperJawMatrix(vtkMatrix4x4* out) override;
    bool GetToothBlobPose(int slot, vtkMatrix4x4* pointTransform, ToothLocalFrame** collisionFrame) override;
    bool GetToothExportTransform(int slot, vtkMatrix4x4* out) override;

    // ---- what the selected-tooth inset and the single-tooth window show
    vtkProp3D* GetArchProp() override { return this; }
    ToothActor* GetSlotTooth(int slot) override { return GetTooth(slot); }
    // No planted library teeth yet.
    ToothActor* GetPlantedTooth(int) override { return nullptr; }
    void ShowOnlyTooth(int slot) override;
    void ShowOnlyToothNamed(ToothActor* tooth) override;
    void PoseTeethHideRoots(bool poseTeeth) override;
    void SetToothVisible(ToothActor* tooth, bool visible) override;
    int GetToothNumber(ToothActor* tooth) override;
    Vector3d GetToothCentreInScene(ToothActor* tooth) override;
    void PlaceGlyphOnMoveFrame(AxesGlyphAssembly* glyph, ToothActor* tooth) override;
    void ApplyViewRecord(ToothActor* tooth, SingleToothViewInfo* record) override;
    int GetViewRecordKind(SingleToothViewInfo* record) override;
    int GetViewRecordTooth(SingleToothViewInfo* record) override;

    ToothRootAssembly* GetRootAssembly() const { return RootAssembly; }
    // Null for a slot without a tooth or outside 0-39.
    ToothActor* GetTooth(int slot) const { return ValidSlot(slot) ? ToothSlots[slot] : nullptr; }

    // Pending extraction change of a slot: 0 none, 1 extracted, 2 restored.
    void SetExtractionState(int slot, int state) {
        if (ValidSlot(slot)) ExtractionState[slot] = state;
    }
    int GetExtractionState(int slot) const { return ValidSlot(slot) ? ExtractionState[slot] : 0; }
    // The tooth of a slot moved since the last commit.
    void SetToothMoved(int slot, bool moved) {
        if (ValidSlot(slot)) MovedFlags[slot] = moved ? 1 : 0;
    }
    bool IsToothMoved(int slot) const { return ValidSlot(slot) && MovedFlags[slot] != 0; }

    bool IsUpperJawHidden() const { return UpperJawHidden; }
    bool IsLowerJawHidden() const { return LowerJawHidden; }

    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

    vtkNew<ToothRootAssembly> RootAssembly;
    int ExtractionState[kSlotCount] = {};
    std::uint8_t MovedFlags[kSlotCount] = {};
    bool LowerJawHidden = false;
    bool UpperJawHidden = false;
    ToothActor* ToothSlots[kSlotCount] = {};  // not owned: an index of the jaws' parts
    JawAssembly* UpperJaw = nullptr;
    JawAssembly* LowerJaw = nullptr;
    vtkNew<vtkTransform> UpperJawBoneTransform;
    vtkNew<vtkTransform> LowerJawBoneTransform;
    std::unique_ptr<CollidableArchPair> CollidablePair;
    std::unique_ptr<CollMouthType> CollisionMouth;
    vtkNew<CollDisplayAssembly> CollisionLabels;
    IArchPanel* DisplayPanel = nullptr;  // not owned: the panel that owns the model
    ToothActor* LabelTooth = nullptr;  // not owned
    vtkCamera* LabelCamera = nullptr;  // not owned
    std::string CaseName;
    bool ArchDataLoaded = false;
    CollPairList NoPairs;  // what detection reports while there is no engine
    ArchSpareMember SpareMember;

protected:
    DentalArchAssembly();
    ~DentalArchAssembly() override;

private:
    DentalArchAssembly(const DentalArchAssembly&) = delete;
    void operator=(const DentalArchAssembly&) = delete;
};
