// The clinical crown long axis of every tooth slot: a contour over the crown
// (a polyline in tooth mesh coordinates), the axis point at half its length
// and the axis direction there. Two picks on a tooth define it; its points
// can be dragged along the contour. The picked reference points are the
// base's point markers. Saved as "ClinicalRrownMajorAxis.crma" in the case's
// working folder.
#pragma once

#include "core/VectorTypes.h"
#include "model/AxisPointMarkerActor.h"
#include "model/ToothPointMarkers.h"

#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <array>
#include <string>

class ArrowActor;
class IToothGumLines;
class OcclusalPlane;
class vtkAssembly;
class vtkOpenGLActor;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkRenderer;

class ClinicalCrownMajorAxis : public ToothPointMarkers {
public:
    static ClinicalCrownMajorAxis* New();
    static vtkSmartPointer<ClinicalCrownMajorAxis> New(float markerRadius);
    vtkTypeMacroUnderBaseName(ClinicalCrownMajorAxis, ToothPointMarkers);

    static constexpr const char* kFileName = "ClinicalRrownMajorAxis.crma";

    void AddToRenderer(vtkRenderer* renderer);
    bool IsEditMode() const { return EditMode; }
    void SetEditMode(bool on) { EditMode = on; }
    bool IsLoaded() const { return Loaded; }
    void SetGumLines(IToothGumLines* lines) { GumLines = lines; }

    // A pick (world point, mesh cell) on the slot's tooth: the first stores a
    // reference point, later ones rebuild contour, axis point and axis.
    void PickAxisPoint(int slot, const double point[3], int cellId);
    // Axis (which 1) or axis point (which 0) at contour point index, in the
    // tooth's current pose.
    void SetAxisFromMeshPoint(int slot, ToothActor* tooth, int which, int index);
    void SelectAt(int x, int y);
    void DragSelected(int x, int y);
    void ClearSelection() { SelectedSlot = -1; }
    int GetSelectedSlot() const { return SelectedSlot; }
    int GetSelectedKind() const { return SelectedKind; }

    // The axis point's world position; null while the slot has none.
    const float* GetReferencePoint(int slot);
    int GetPointIndex(int slot, bool axis) const;
    Vector3d GetAxisVector(int slot, bool local) const;
    Vector3d GetPlanePoint(int slot);
    Vector3d GetHighestPoint(int slot) const { return HighestPoints[slot]; }
    vtkPolyData* GetContour(int slot) const { return Contours[slot]; }
    ArrowActor* GetAxisArrow(int slot) const;
    vtkOpenGLActor* GetAxisMarker(int slot) const { return AxisMarkers[slot]; }
    vtkOpenGLActor* GetContourActor(int slot) const { return ContourActors[slot]; }
    // The slot a picked marker stands for (its scale is 2 + 0.001 slot).
    static int SlotOfMarkerScale(double scale);

    void UpdateSlotVisibility(int slot, bool show);
    void ShowJaw(bool show, int jaw);
    void SetHideAxisLines(bool hide) { HideAxisArrows = hide; }
    void ClearSlot(int slot);
    // Where the contours meet the reference plane (world coordinates).
    void UpdatePlanePoints(const int* slots, int count, OcclusalPlane* plane, DentalArchAssembly* arch);
    void FindHighestPoints(int jaw, DentalArchAssembly* arch);
    void FindHighestPoint(int slot, ToothActor* tooth);

    // False when the file could not be written.
    bool SaveFile(const std::string& caseFolder, DentalArchAssembly* arch);
    // All or nothing: a file that does not fit the teeth present changes nothing.
    bool LoadFile(const std::string& caseFolder, DentalArchAssembly* arch);

    // The contour resampled as a pick does: segments longer than 0.07 split
    // into (int)(length / 0.05) equal parts, walked from the end point e.
    static vtkSmartPointer<vtkPolyData> Resample(vtkPolyData* contour, int e, int beforeE);

protected:
    ClinicalCrownMajorAxis();
    ~ClinicalCrownMajorAxis() override;

private:
    ClinicalCrownMajorAxis(const ClinicalCrownMajorAxis&) = delete;
    void operator=(const ClinicalCrownMajorAxis&) = delete;
    ToothActor* ToothOf(int slot) const;
    void UpdateSlotPlanePoint(int slot, ToothActor* tooth, const Vector3d& origin, const Vector3d& normal);

    int SelectedSlot = -1;
    bool EditMode = false;
    bool Loaded = false;
    vtkNew<vtkPolyData> Contours[kSlotCount];
    vtkNew<vtkOpenGLActor> ContourActors[kSlotCount];
    vtkNew<vtkPolyDataMapper> ContourMappers[kSlotCount];
    std::array<vtkSmartPointer<ArrowActor>, kSlotCount> Arrows;
    vtkRenderer* Renderer = nullptr;  // not owned
    vtkNew<vtkAssembly> ArrowPickSet;
    vtkNew<vtkAssembly> MarkerPickSet;
    Vector3d PlanePoints[kSlotCount];
    Vector3d WorldAxes[kSlotCount];
    Vector3d LocalAxes[kSlotCount];
    int AxisIndices[kSlotCount];
    int MarkerIndices[kSlotCount];
    int AnchorX = -1, AnchorY = -1;
    int SelectedKind = 0;
    vtkNew<AxisPointMarkerActor> AxisMarkers[kSlotCount];
    vtkNew<vtkPolyDataMapper> MarkerMappers[kSlotCount];
    bool HideAxisArrows = false;
    Vector3d HighestPoints[kSlotCount];
    float ReferencePoint[3] = {0, 0, 0};
    IToothGumLines* GumLines = nullptr;  // not owned
};
