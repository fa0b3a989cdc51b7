// The reference data of one tooth for attachments and brackets: picked world
// points are taken into the tooth's mesh coordinates, one or two red section
// curves across the crown carry the reference points a technician picks,
// and from those the placement points 4.0 along the section are found.
//
// Reference points, in order: A of section 0, A of section 1, B of 0, B of 1,
// C of 0, C of 1; each x, y, z and the id of the section point it sits on,
// all -1 while unset. Molars (teeth 1-3, 14-19, 30-32) get two sections
// `spacing` either side of the pose origin, other teeth one.
//
// Record (.tbif form): the 24 reference floats, then section 0 and section 1
// as mesh blobs.
#pragma once

#include "core/VectorTypes.h"

#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <cstddef>
#include <memory>

class ToothActor;
class vtkActor;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkRenderer;

class ToothButtonReferenceInfo {
public:
    enum Side { kSideA = 0, kSideB = 1, kSideC = 2 };
    static constexpr float kPlacementLength = 4.0f;
    static constexpr float kSpacingStep = 0.2f;

    ToothButtonReferenceInfo();
    virtual ~ToothButtonReferenceInfo();

    static bool IsMolar(int toothNumber);

    void SetTooth(ToothActor* tooth) { Tooth = tooth; }
    ToothActor* GetTooth() const { return Tooth; }
    // Keeps the renderer and adds the section and marker actors.
    void AddToRenderer(vtkRenderer* renderer);

    // The world point in the tooth's mesh coordinates (the cell is not used).
    bool WorldToMeshPoint(const float point[3], int cell, float out[3]);

    // Cuts the sections through the pose frame's origin across the tooth.
    void ComputeSections();
    void ComputeSection(int section, const Vector3d& origin, const Vector3d& normal);
    // A pick on the tooth: below the frame-0 XZ plane sets point B, above it
    // point C, of section 1 for a molar's distal half, else of section 0.
    void PickReferencePoint(const double world[3]);
    void WidenSections();
    void NarrowSections();
    float GetSpacing() const { return Spacing; }
    void SetVisible(bool visible);

    // Reference point of side and section: x, y, z, point id.
    const float* GetReferencePoint(int side, int section) const { return Points[2 * side + section]; }
    vtkPolyData* GetSection(int section) const { return Sections[section]; }
    vtkActor* GetSectionActor(int section) const;
    vtkActor* GetMarker(int index) const;

    int GetByteSize();
    std::unique_ptr<char[]> ToBytes();
    // Reads one record of `size` bytes at offset; false (offset and tooth
    // unchanged) when it does not fit or holds a value that is not a number.
    bool FromBytes(const char* buffer, std::size_t size, int& offset);
    // Checks a record without reading it into a tooth.
    static bool CheckBytes(const char* buffer, std::size_t size, int& offset);

    void ComputePlacementPoints();
    void ComputePlacementPoint(int section, int side);
    // Placement point B of section 0 (mesh coordinates).
    void GetPlacementPoint(float& x, float& y, float& z) const;
    Vector3f GetPlacementPointOf(int section, int side) const;
    int GetPlacementCell(int section, int side) const;

    // The point at arc length `length` from point `start` along the section
    // polyline, leaving through point `next` of cell `cell`. False when the
    // section ends first.
    bool WalkAlongSection(int section, int cell, int start, int next, double length, Vector3d& out) const;

    void SetSideFlag(int sideIndex, int sideFlag);
    void ClearSideFlag(int sideIndex, int sideFlag);
    unsigned char GetSideByte(int sideIndex, int sideFlag) const;

private:
    struct Record;
    static bool Parse(const char* buffer, std::size_t size, int& offset, Record& record);
    int NearestSectionPoint(int section, const Vector3d& p) const;
    void PlaceMarker(int index);
    void RenderScene();
    Vector3d InFrame0(const Vector3d& p) const;

    float Spacing = 1.5f;
    float Points[6][4];
    vtkRenderer* Renderer = nullptr;  // not owned
    ToothActor* Tooth = nullptr;      // not owned
    vtkNew<vtkPolyData> MarkerMesh;
    vtkNew<vtkPolyDataMapper> MarkerMapper;
    vtkSmartPointer<vtkActor> Markers[6];
    vtkSmartPointer<vtkPolyData> Sections[2];
    vtkSmartPointer<vtkPolyDataMapper> SectionMappers[2];
    vtkSmartPointer<vtkActor> SectionActors[2];
    Vector3f PlacementB[2] = {{-1, -1, -1}, {-1, -1, -1}};
    float PlacementCellB[2] = {-1, -1};
    Vector3f PlacementC[2] = {{-1, -1, -1}, {-1, -1, -1}};
    float PlacementCellC[2] = {-1, -1};
    unsigned char SideBytes[4] = {0, 0, 0, 0};
};
