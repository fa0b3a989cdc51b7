// The dental arch model of an open case: both jaw assemblies, the tooth
// actors by slot (slot i holds tooth number i; 40 slots), the roots, and the
// per-case bookkeeping the tools read. The tooth actors and jaws write their
// marks here.
#pragma once

#include "collision/CollPairType.h"
#include "controls/ArchSpareMember.h"
#include "core/CaseXmlFiles.h"
#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"
#include "model/ToothDataPlacement.h"
#include "scene/ISceneArch.h"

#include <vtkAssembly.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <memory>
#include <string>

class IArchCase;
class CollDisplayAssembly;
class CollidableArchPair;
class CollMouthType;
class JawAssembly;
class OcclusalPlane;
class ToothActor;
class PlantingTeethCollection;
class ToothDataFile;
class ToothPinSet;
class ToothRootAssembly;
class vtkCamera;
class vtkMatrix4x4;
class vtkPolyData;
class vtkRenderer;
class vtkTransform;

class DentalArchAssembly : public vtkAssembly, public ToothDataPlacement, public ISceneArch, public ICaseXmlContent {
public:
    static constexpr int kSlotCount = 40;

    // ---- the case's XML content: "CollisionInfo", "UpArch" and "DownArch"
    // (each jaw's frame and its teeth "tooth<n>"), and "Arch" with one
    // element per present tooth 1-34. Loading finds what was written and
    // never creates a tooth; it takes the content whole or, when a value the
    // model would take is damaged, not at all.
    void SaveToothXml(Markup& xml) override;
    bool LoadToothXml(Markup& xml) override;
    void SaveBookmarkXml(Markup& xml) override;
    bool LoadBookmarkXml(Markup& xml) override;

    static DentalArchAssembly* New();
    vtkTypeMacroUnderBaseName(DentalArchAssembly, vtkAssembly);

    // ---- structure
    // Both jaws ("Upper Arch": slots 0-16, "Lower Arch": 17-39), one tooth
    // actor and one collision adaptor per mesh of the file. The file keeps
    // the meshes and must outlive the model.
    void BuildFromToothData(ToothDataFile* file);
    // A new tooth actor over a crown mesh, which first receives point normals.
    static vtkSmartPointer<ToothActor> CreateToothActor(vtkPolyData* mesh);
    // Re-derives the jaws and the slot table from the part lists.
    void RebuildToothSlots();
    // A display copy: new jaws and tooth actors over the same meshes with
    // copied frames, motions and rotation centres, sharing each tooth's
    // collision state; no collision adaptors and no engine.
    vtkSmartPointer<DentalArchAssembly> Clone();
    // Per-tooth broadcasts over slots 0-32.
    void UpdateAllSingleToothViewInfo();
    void ResetPoseAndMoveFrames();
    // Hands the jaw and tooth poses to the collision adaptors.
    void UpdateCollisionFrames();
    // Collision frames made from the crowns alone, for data without frames:
    // both jaw frames become the identity and each jaw's teeth (slots 1-16,
    // 17-32) get a chain of frames, BuildChainFrames over [first, end): each
    // tooth's origin is its crown centre, its X axis points level (Z = 0 in
    // the jaw frame) to the next present tooth's centre, Z is the jaw's Z;
    // the last tooth keeps the axes of the one before. The rotation centre
    // becomes the origin.
    void BuildDefaultFrames();
    void BuildChainFrames(int first, int end);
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

    // ---- commits, visibility, colours, mesh replacement, collision refresh
    // The open case that owns the model (not owned); it passes drawing on to its window.
    void SetCase(IArchCase* owner) { Case = owner; }
    IArchCase* GetCase() const { return Case; }
    // Hands the jaw's pending extraction changes (slot, state) in slot order
    // to the panel, then forgets the restorations; extractions stay pending.
    // Jaw 0: slots 0-16, otherwise 17-39.
    void CommitExtractions(int jaw);
    // Hands the jaw's moved slots to the panel, then clears their marks.
    void CommitMovedTeeth(int jaw);
    // A hidden jaw stays hidden; the other one (or both) is shown.
    void ShowAllJaws();
    // Roots of jaw 0 (slots 0-16) or 1 (17-39); roots of extracted teeth keep
    // their visibility.
    void ShowRoots(bool visible, int jaw);
    // Slots 1-32: the colour of each tooth's colour mode, or the base colour.
    void RestoreColorsOfTeeth();
    void ShowBaseColors();
    void ShowWireframe();
    void SaveVisibility();
    void RestoreVisibility();
    // The selected tooth's crown takes the STL file's mesh: the tooth data
    // file's mesh, the tooth's picking structures, its collision adaptor and
    // collision state all follow. False, nothing changed, without a selected
    // tooth or when the file cannot be read as STL triangles.
    bool ReplaceToothMesh(const std::string& stlPath);

    // Detection and depth labels. Without arch data: false, and with report
    // the user is told.
    bool RefreshCollisions(bool report);
    // Labels the contact depths of LabelTooth with its neighbours in its jaw
    // and with the teeth of the other jaw, as far as those tests are shown.
    void RefreshDepthLabels(const CollPairList& pairs);
    void SetLabelTooth(ToothActor* tooth);
    ToothActor* GetLabelTooth() const { return LabelTooth; }
    // An extracted tooth leaves detection: its records read 0, the marks it
    // left on its partners go, and the engine skips it; a restored one returns.
    void SetCollisionMaskForTooth(int slot, bool include);
    // For each record of two teeth of one jaw: depths[the smaller number] =
    // its depth, for numbers 0-32 (callers' arrays end there); other
    // elements are left as they are.
    static void GetNeighbourContactDepths(float* depths, const CollPairList& pairs);
    void UpdateAllPropPoses();
    void ResetAllToothMotions();

    std::uint8_t SavedVisibility[kSlotCount] = {};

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
    // "NewCoor.dat" of the folder from the records the heads flag in the two
    // source files (a source that is missing gives nothing). False when it
    // could not be written, or, the file left as it was and *error naming the
    // source, when a source is damaged: shorter than its flags say or holding
    // a record that is no frame.
    bool SaveNewCoordinates(const float upperFlags[40], const std::string& upperFile, const float lowerFlags[40],
                            const std::string& lowerFile, const std::string& folder, std::string* error = nullptr);
    // A coordinate head as written: every flag 0 or 1.
    static bool IsCoordinateHead(const float flags[40]);
    bool SaveJawBoneMatrices(const std::string& path);
    bool LoadJawBoneMatrices(const std::string& path);
    // The case name written into the arch data file (at most 9 characters kept).
    void SetCaseName(const std::string& name) { CaseName = name; }
    const std::string& GetCaseName() const { return CaseName; }

    // ---- maintenance edits of the whole arch (the tooth-data settings)
    // A new engine of the given direction count that runs the tests the old
    // one ran: extracted teeth masked, every pair compared once, depths
    // labelled; depth rounding stays off while the maintenance window works.
    void RebuildCollisionBuffers(int directions);
    // Slots 0-32: the pose and move frames take the collision frame's values.
    void CopyCollisionFrameToPoseAndMoveFrames();
    // Every tooth 2 mm back along the jaw-placed crown axis of its motion and
    // 2 mm out along its frame's own: where a wrongly drilled pin leaves it.
    void MoveToWrongPinPose();
    // Merges "UpCoor.dat" and "DownCoor.dat" of the folder by the heads
    // "CoorHeadU.dat" and "CoorHeadD.dat" beside them into "NewCoor.dat".
    // False with *missingHead naming a head that is absent or short, or with
    // *damaged naming a head or source that is no coordinate data (nothing
    // written then); false with both empty when the result was not written.
    bool MergeCoordinateHeads(const std::string& folder, std::string* missingHead, std::string* damaged);

    // ---- where the teeth are now, for writing the tooth data file back
    void GetUpperJawMatrix(vtkMatrix4x4* out) override;
    bool GetToothBlobPose(int slot, vtkMatrix4x4* pointTransform, ToothLocalFrame** collisionFrame) override;
    bool GetToothExportTransform(int slot, vtkMatrix4x4* out) override;

    // ---- what the selected-tooth inset and the single-tooth window show
    vtkProp3D* GetArchProp() override { return this; }
    ISceneTooth* GetSlotTooth(int slot) override;
    ISceneTooth* GetPlantedTooth(int slot) override;
    void ShowOnlyTooth(int slot) override;
    void ShowOnlyToothNamed(const std::string& name) override;
    void PoseTeethHideRoots(bool poseTeeth) override;

    // ---- neighbour order, jaw display, midline and bite measures
    // The order of the present teeth through both jaws as one sequence:
    // entry slot for the teeth that are not extracted, entry 40 + slot for
    // all present teeth. Previous and Next are slots or -1; Index is the
    // running position counted over both jaws from 0.
    struct NeighbourEntry {
        std::int32_t Previous = -1;
        std::int32_t Next = -1;
        std::int32_t Index = -1;
    };
    // Overjet and overbite while they cannot be measured.
    static constexpr float kNoMeasure = 10000.0f;
    void BuildNeighbourOrder();
    // With skipExtracted the order of the teeth that are not extracted.
    int GetPreviousTooth(int slot, bool skipExtracted) const;
    int GetNextTooth(int slot, bool skipExtracted) const;
    int GetFirstTooth(int jaw, bool skipExtracted) const;
    int GetLastTooth(int jaw, bool skipExtracted) const;
    int GetOrderIndex(int slot, bool skipExtracted) const;
    // Only a jaw with teeth changes: its flag, its teeth (extracted ones stay
    // hidden).
    void ShowUpperJaw(bool visible);
    void ShowLowerJaw(bool visible);
    // The midpoints of the front and of the back mirror pair of teeth, and
    // the direction from the front one to the back one.
    void ComputeMidlinePoints();
    // Both jaws and the arch take the posterior midpoint as reference point.
    void UpdateReferencePoints();
    Vector3d GetPosteriorMidpoint() const { return Vector3d(PosteriorMidpoint); }
    Vector3d GetAnteriorMidpoint() const { return Vector3d(AnteriorMidpoint); }
    Vector3f GetArchDirection() const { return ArchDirection; }
    Vector3f GetArchReferencePoint() const { return ArchReferencePoint; }
    // From the central incisors in the lower occlusal-plane frame of the
    // panel; kNoMeasure for both when either jaw lacks them.
    void ComputeOverjetOverbite();
    float GetOverjet() const { return Overjet; }
    float GetOverbite() const { return Overbite; }

    NeighbourEntry NeighbourOrder[2 * kSlotCount];
    // First and last tooth per jaw: [0]/[1] first not extracted (upper,
    // lower), [2]/[3] first of all, [4]/[5] last not extracted, [6]/[7] last.
    std::int32_t JawEnds[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    float Overjet = kNoMeasure;
    float Overbite = kNoMeasure;
    Vector3f AnteriorMidpoint{0.0f, 0.0f, 0.0f};
    Vector3f PosteriorMidpoint{0.0f, 0.0f, 0.0f};
    Vector3f ArchReferencePoint{0.0f, 0.0f, 0.0f};
    Vector3f ArchDirection{0.0f, 0.0f, 0.0f};

    ToothRootAssembly* GetRootAssembly() const { return RootAssembly; }
    PlantingTeethCollection* GetPlantingTeeth() const { return PlantingTeeth.get(); }

    // ---- roots
    // Loads the case's root file from the panel's case folder and shows the
    // roots as a part of the model.
    void LoadRootFile();
    // Mode 0: the roots moved with their teeth; mode 1: as now shown, relative
    // to their teeth. False with *error when nothing was written.
    bool SaveRootFile(int mode, std::string* error = nullptr);
    // Asks for a folder of "<slot>.stl" root meshes and imports them.
    void ImportRoots();
    void ImportRoots(const std::string& folder);

    // A new mesh of the jaw's present, non-extracted
    // crowns where they stand (slots 1-16 for jaw 0, else 17-34), with both
    // pin cylinders of every such tooth that has them when pins are given.
    vtkSmartPointer<vtkPolyData> BuildJawMesh(int jaw, ToothPinSet* pins);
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
    std::unique_ptr<PlantingTeethCollection> PlantingTeeth;
    std::unique_ptr<CollidableArchPair> CollidablePair;
    std::unique_ptr<CollMouthType> CollisionMouth;
    vtkNew<CollDisplayAssembly> CollisionLabels;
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
    bool IsSoundToothXml(Markup& xml);

    IArchCase* Case = nullptr;  // not owned

    DentalArchAssembly(const DentalArchAssembly&) = delete;
    void operator=(const DentalArchAssembly&) = delete;
};
