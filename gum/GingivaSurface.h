// The gum surface the working panel creates for a case: a pink mesh for each
// jaw around the teeth. Every tooth's gum line is cut by three planes of its
// pose frame (three gum points per side); a classification of the slots
// decides where the gum closes over an extraction space or bridges a gap; two
// base lines run round each jaw below the teeth; per tooth up to four 15-point
// section curves run from the front base line over the gum points to the back
// base line; a skinned surface through all section curves of a jaw, closed by
// caps, is that jaw's gum mesh. Jaws are rebuilt when their teeth change
// (at once while automatic update and the surface are on).
#pragma once

#include "gum/GumBasePlane.h"
#include "gum/GumSurfaceBase.h"

#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <memory>
#include <vector>

class GumLineInfo;
class NurbsCurve;
class vtkActor;
class vtkPolyData;
class vtkPolyDataMapper;

namespace gum {

class GingivaSurface : public GumSurfaceBase {
public:
    static constexpr int kSectionPoints = 15;
    static constexpr int kGridAlong = 30;    // samples along a section curve
    static constexpr int kGridAcross = 140;  // samples across the sections

    GingivaSurface();
    ~GingivaSurface() override;
    GingivaSurface(const GingivaSurface&) = delete;
    GingivaSurface& operator=(const GingivaSurface&) = delete;

    // ---- IGingivaSurface
    void SetDebugFile(std::string path) override { KeepDebugFile(std::move(path)); }
    void SetToothStates(int jaw, const SlotState* pairs, int count) override;
    TaggedPoint3f GetGumPoint(int side, int slot, int index, bool toothFrame) override;
    void MarkTeethChanged(int jaw, const int* slots, int count) override;
    void Rebuild() override;
    void CutAllTeeth(std::string caseFolder) override;
    void CutTooth(ToothActor* tooth, std::string caseFolder) override;
    // A new plane (a new case): the base lines take it at their next build.
    void SetOcclusalPlane(OcclusalPlane* plane) override;

    // The middle gum point of every classified tooth of the jaw on one side,
    // in the scene, with the outer points of the first and the last tooth in
    // front and at the end.
    std::vector<Vector3d> GetJawGumPoints(int jaw, int side) { return CollectJawGumPoints(jaw, side); }

    // ---- classification
    int ClassifySlot(int slot);
    void ClassifyGaps();
    int CountJawGumPoints(int jaw) const { return CountClassifiedGumPoints(jaw); }

    // ---- cuts and widths
    void CutEndTooth(int jaw, int end);
    void RecordToothWidths();

    // ---- base lines and stations
    void BuildBaseLines(int jaw, NurbsCurve* front, NurbsCurve* back);
    void BuildJawGumCurve(int jaw);
    void SampleStations(int jaw);
    void SampleArchLine(int slot, int controlPoint, NurbsCurve* curve, TaggedPoint3f* row) {
        SampleCurveAroundSlot(slot, controlPoint, curve, row);
    }
    void UpdateStationPoints(int jaw);

    // ---- section curves
    // Two points on the segment P-Q at fractions f1, f2 of its length: mode 0
    // from P, mode 1 from Q (the f2 point first).
    static void PointsBetween(int mode, const Vector3d& p, const Vector3d& q, float f1, float f2, Vector3d out[2]);
    void BuildEndStation(int jaw, int end, float h);
    // Builds and keeps curve k of the station of slot code (0 front cap,
    // 39 back cap); nothing without the tooth or through an unset station
    // point.
    void BuildSectionCurve(int jaw, int code, int k, int first, int last, const float fA[2], const float p[2],
                           const float fC[2], float e, bool flag);
    // Renews the section curves of changed stations.
    void BuildSectionCurves(int jaw);
    void ClearChangedFlags(int jaw);
    void ClearRestoredStates(int jaw);

    // ---- rebuild
    void BuildJaw(int jaw);
    bool IsSlotChanged(int slot) const { return changedFlags_[slot] != 0; }
    int GetToothState(int slot) const { return toothStates_[slot]; }
    NurbsCurve* GetFrontLine(int jaw) const { return frontLines_[jaw].get(); }
    NurbsCurve* GetBackLine(int jaw) const { return backLines_[jaw].get(); }
    NurbsCurve* GetJawGumCurve(int jaw) const { return jawGumCurves_[jaw].get(); }

    // Time spent in the parts of the last jaw rebuild, in milliseconds.
    struct BuildTimes {
        double curves = 0.0;   // classification, base lines, samples, section curves
        double skin = 0.0;     // skinning and sample grid
        double caps = 0.0;     // caps, grid mesh and normals
        double copies = 0.0;   // into the displayed mesh
    };
    const BuildTimes& GetLastBuildTimes() const {
        FinishMeshBuild();
        return times_;
    }

protected:
    void ShowBuiltMesh(int jaw, vtkPolyData* mesh) override;

private:
    static int JawOfSlot(int slot) { return slot < 17 ? 0 : 1; }
    int KeyPointCount(int slot) const;
    vtkPolyData* GumLineOf(int slot) const;
    // The (up to two) points where the plane cuts the slot's gum line, in
    // line order; false when it meets the line fewer than twice.
    bool CutGumLine(int slot, const Vector3d& origin, const Vector3d& normal, Vector3d out[2]) const;
    Vector3d ThroughWorld(ToothActor* tooth, const TaggedPoint3f& p) const;
    Vector3d JawVector(ToothActor* tooth, const Vector3d& v) const;
    int StationIndex(int jaw, int code) const;

    std::uint8_t changedFlags_[kSlots];
    int toothStates_[kSlots] = {};
    std::unique_ptr<NurbsCurve> jawGumCurves_[2];
    TaggedPoint3f endGumPoints_[2][6];
    std::unique_ptr<NurbsCurve> frontLines_[2];
    std::unique_ptr<NurbsCurve> backLines_[2];
    float lineMargin_[2] = {0.0f, 1.0f};
    float lineDistance_[2] = {13.0f, 15.0f};
    float baseDepth_ = 16.0f;
    // The least gum beneath the deepest gum line: the back flanks fall away
    // from long crowns instead of running out flat to the back lines.
    static constexpr float kGumBeneathLinesMm = 7.0f;
    // What the base lines stand on, per jaw: taken from the occlusal plane at
    // the jaw's first build and kept while teeth move.
    GumBasePlane basePlanes_[2];
    BuildTimes times_;

public:
    // ---- looking into the base lines (GingivaSurfaceBaseLineChecks.cpp)
    // A scene point on the tooth's jaw's base plane, down at the level of
    // its base lines.
    Vector3d LiftToBaseLevel(const Vector3d& point, ToothActor* tooth);
    // The gum points of the other side of every tooth of the jaw (side 0:
    // the front line, side 1: the back line), at base level unless keep,
    // each snapped onto the line: x, y, z per point; count gets the points.
    std::vector<float> SnapGumPointsToLine(int jaw, int side, bool keep, int& count);
    // The four base lines' control points as a listing at path.
    bool DumpBaseLines(const std::string& path);
    float GetBaseDepth() const { return baseDepth_; }
};

}  // namespace gum
