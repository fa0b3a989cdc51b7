// Points picked on teeth, kept per tooth slot (0-39, at most 100 each) in
// the tooth's unmoved coordinates and shown as small spheres that follow
// their tooth. A pick near an existing point of the slot removes it (while
// remove-on-pick is on), anywhere else it adds one.
//
// File form (DentalArch.dat and the blocks embedded in other files): 40 x 100
// records, slot-major, 16 bytes each (float32 x, y, z, int32 tag), 64000
// bytes; the older 48000-byte form has no tags.
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include <vtkAssembly.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <string>

class DentalArchAssembly;
class JawAssembly;
class ToothActor;
class vtkOpenGLActor;
class vtkPolyData;
class vtkTransform;

class ToothPointMarkers : public vtkAssembly {
public:
    static constexpr int kSlotCount = 40;
    static constexpr int kPointsPerSlot = 100;
    static constexpr int kRecordSize = 16;
    static constexpr int kByteSize = kSlotCount * kPointsPerSlot * kRecordSize;  // 64000
    static constexpr int kUntaggedByteSize = kSlotCount * kPointsPerSlot * 12;   // 48000

    // A set with markers of radius 0.4 (what NewInstance makes).
    static ToothPointMarkers* New();
    static vtkSmartPointer<ToothPointMarkers> New(float radius);
    vtkTypeMacroUnderBaseName(ToothPointMarkers, vtkAssembly);

    void SetDentalArch(DentalArchAssembly* arch) { Arch = arch; }
    DentalArchAssembly* GetDentalArch() const { return Arch; }

    void AddPoint(int slot, const Vector3d& worldPoint) { AddPointWithTag(slot, worldPoint, -1); }
    void AddPointWithTag(int slot, const Vector3d& worldPoint, int tag);
    // Adds only while fewer than three points exist in all slots.
    void AddPointLimited(int slot, const Vector3d& worldPoint);
    bool IsNear(float x, float y, float z, const Vector3d& p) const;
    bool RemovePointNear(int slot, const Vector3d& worldPoint);

    void ClearAll();
    void ClearTooth(int slot);
    // 0: slots 0-16, 1: slots 17-39, anything else nothing.
    void ClearJaw(int jaw);

    // True re-places and shows every marker; false only records the flag.
    void SetShowPoints(bool show);
    bool GetShowPoints() const { return ShowFlag; }
    void ShowPoints(bool show);
    int IsVisible() { return GetVisibility(); }
    void ShowUpperJawPoints(bool show);
    void ShowLowerJawPoints(bool show);
    void ShowToothPoints(int slot, bool show);
    void UpdateJaw(JawAssembly* jaw);
    void UpdateTooth(ToothActor* tooth);

    TaggedPoint3f& GetPoint(int slot, int index) { return Points[slot][index]; }
    int GetPointTag(int slot, int index) const { return Points[slot][index].tag; }
    int GetPointCount(int slot) const { return Counts[slot]; }
    int GetTotalPointCount() const;
    vtkOpenGLActor* GetMarker(int slot, int index) const { return Markers[slot][index]; }
    void SetRemoveOnPick(bool remove) { RemoveOnPick = remove; }
    bool GetRemoveOnPick() const { return RemoveOnPick; }
    vtkPolyData* GetMarkerSphere() const { return MarkerSphere; }
    float GetMarkerRadius() const { return MarkerRadius; }
    void SetToothPointColor(int slot, float r, float g, float b);

    // Replace points 9 and 10 (0 and 1) of the slot by two world points with
    // blue markers; the slot's count is left as it was.
    void SetPoints9And10(int slot, const Vector3d& p9, const Vector3d& p10);
    void SetPoints0And1(int slot, const Vector3d& p0, const Vector3d& p1);

    // The tooth's world transform without its jaw's placement matrix: where
    // the stored points of the file forms are kept.
    static void GetUnplacedWorldTransform(ToothActor* tooth, vtkTransform* out);

    int GetByteSize() const { return kByteSize; }
    // The kByteSize bytes of the file form.
    std::string WriteBytes();
    // True when length is that of one form exactly (kByteSize, or
    // kUntaggedByteSize without tags) and every place holds a point of a case
    // or is unset (x at TaggedPoint3f::kEmpty).
    static bool IsSoundBlock(const char* buffer, int length);
    // Reads every place of a sound block (the 48000-byte form gives every tag
    // -1); false, and nothing changed, for any other.
    bool ReadBytes(const char* buffer, int length);
    // Writes the file form through a temporary file and a rename; false, the
    // old file kept, when it cannot be written.
    bool SaveFile(const char* path);
    // False, the set unchanged, when the file cannot be read or is no sound block.
    bool LoadFile(const char* path);
    // A blue marker for every stored point of a present tooth.
    void RebuildMarkers();

protected:
    ToothPointMarkers();
    ~ToothPointMarkers() override;
    // Markers made from now on get spheres of this radius.
    void SetMarkerRadius(float radius);

    bool ShowFlag = false;
    // Borrowed: the assembly's parts hold the markers.
    vtkOpenGLActor* Markers[kSlotCount][kPointsPerSlot] = {};
    int Counts[kSlotCount] = {};
    TaggedPoint3f Points[kSlotCount][kPointsPerSlot];
    DentalArchAssembly* Arch = nullptr;  // not owned
    vtkNew<vtkPolyData> MarkerSphere;
    float MarkerRadius = 0.4f;
    bool RemoveOnPick = true;

private:
    ToothPointMarkers(const ToothPointMarkers&) = delete;
    void operator=(const ToothPointMarkers&) = delete;

    enum class Limit { None, ThreeInAll };
    void Toggle(int slot, const Vector3d& worldPoint, int tag, Limit limit);
    vtkOpenGLActor* NewMarker(const Vector3d& position, double r, double g, double b);
    void RemoveMarker(int slot, int index);
    void ReplacePoint(int slot, int index, const Vector3d& worldPoint);
    static bool IsEmpty(const TaggedPoint3f& p) { return p.x == TaggedPoint3f::kEmpty; }
    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
};
