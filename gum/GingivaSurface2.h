// The second gum surface: the gum of each jaw skinned through per-tooth gum
// profiles. Every tooth's gum piece (an STL skirt in the tooth's mesh
// coordinates) is cut by three planes of its pose frame; each cut gives an
// 18-point profile across the gum. The profiles follow the teeth when they
// move (faded from the gum line to the far edge), and each jaw's gum is
// skinned through three section curves per tooth, two end caps and five
// curves across every wide gap. A "GumDebug.txt" in the case folder switches
// it to a display of the green cut lines alone.
#pragma once

#include "gum/GumBasePlane.h"
#include "gum/GumProfileDeformer.h"
#include "gum/GumSurfaceBase.h"

#include <vtkSmartPointer.h>

#include <memory>
#include <string>

class NurbsCurve;
class vtkActor;
class vtkAppendPolyData;
class vtkPolyData;
class vtkPolyDataMapper;

namespace gum {

class PolylineGather;

class GingivaSurface2 : public GumSurfaceBase {
public:
    static constexpr int kGridAlong = 60;
    static constexpr int kGridAcross = 140;
    static constexpr int kCurvePoints = 21;
    static constexpr int kCurveSamples = 130;
    static constexpr int kGapCurves = 5;
    // The most section curves the skinned surface takes.
    static constexpr int kMaxSkinCurves = 96;
    // The cut-plane file: 40 records of two float32.
    static constexpr std::size_t kCutPlaneFileSize = 320;

    struct CutPlane {
        float insetScale = 1.0f;
        float tilt = 0.0f;
    };

    GingivaSurface2();
    ~GingivaSurface2() override;
    GingivaSurface2(const GingivaSurface2&) = delete;
    GingivaSurface2& operator=(const GingivaSurface2&) = delete;

    // ---- IGingivaSurface
    void SetDebugFile(std::string path) override;
    void SetToothStates(int jaw, const SlotState* pairs, int count) override;
    void MarkTeethChanged(int jaw, const int* slots, int count) override;
    // In the cut display the jaw's cut lines follow the gum's visibility.
    void SetJawVisible(int jaw, bool visible) override;
    void Rebuild() override;
    void CutAllTeeth(std::string caseFolder) override;
    // The cut lines join the gum meshes.
    void SetRenderer(vtkRenderer* renderer) override;
    void CutTooth(ToothActor* tooth, std::string caseFolder) override;

    void RecordToothWidths();

    // ---- cuts
    void LoadCutPlaneInfo(std::string caseFolder);
    // False when the file could not be written (the old one then stays).
    bool SaveCutPlaneInfo(std::string caseFolder);
    void AddCutInset(int slot, float value);
    void AddCutTilt(int slot, float value);
    const CutPlane& GetCutPlane(int slot) const { return cutPlaneInfo_[slot]; }
    // n points (n + 1 with the end point) along the cut polyline that starts
    // nearest to start, step by equal step, x, y, z each; none for slots 0
    // and 39, for a polyline of total length 0.5 or less and for an empty cut.
    std::vector<float> SampleCutProfile(vtkPolyData* cut, int slot, int position, const float start[3], int steps,
                                        bool reverse, bool withEnd);
    vtkPolyData* GetCutPolyData(int slot, int position) const;
    vtkAppendPolyData* GetCutLineAppend() const;
    vtkActor* GetCutLineActor() const;
    bool IsCutDisplayMode() const { return cutDisplayMode_; }

    // ---- profiles and curves
    void DeformGumProfiles(int jaw);
    int ClassifySlot(int slot);
    void ClassifyGaps();
    // The sample polylines of every curve built, as one new poly data.
    vtkSmartPointer<vtkPolyData> BuildSectionCurves(int jaw);
    // Builds and keeps curve `position` of the slot's station; its new sample
    // polyline, null for position 3.
    vtkSmartPointer<vtkPolyData> BuildSectionCurve(int jaw, int slot, const Vector3d& p0, const Vector3d& p8,
                                                   const Vector3d& p9, const Vector3d& p17, int position, float height);
    static float SectionHeight(int inJawIndex, int position);
    // The slot's profile at that position with its foot towards the middle
    // of the arch drawn out where it stands well short of its neighbours'
    // feet and in where it stands out beyond them (GingivaSurface2Feet.cpp).
    GumProfile FeetAlongTheArch(int slot, int position);
    // The profile's foot towards the middle of the arch drawn out where it
    // stands short of the line between its neighbours' facing feet.
    void DrawOutAShortFoot(int slot, GumProfile& profile);
    // ... and drawn in where it stands out beyond its neighbours' feet.
    void DrawInAFootStandingOut(int slot, GumProfile& profile);
    // The same tooth on the other side of the jaw, whose foot the slot's
    // feet are read against; -1 for a slot of no tooth.
    static int MirrorSlot(int slot);
    // The farthest foot of the slot's profiles towards the middle of the
    // arch, from the tooth's middle; negative without a tooth or profile.
    double FootReach(int slot);
    // The tooth's cheek-tongue axis across its biting direction.
    Vector3d AcrossTheArch(int slot);
    void ClearChangedFlags(int jaw);
    void ClearRestoredStates(int jaw);

    // ---- rebuild
    void BuildJaw(int jaw);
    bool IsSlotChanged(int slot) const { return tables_.changed[slot] != 0; }
    int GetToothState(int slot) const { return tables_.states[slot]; }
    NurbsCurve* GetGapCurve(int slot, int i) const { return gapCurves_[slot][i].get(); }
    int GetGapKind(int slot) const { return gapKind_[slot]; }
    const GumProfileTables& GetProfiles() const { return tables_; }
    const TaggedPoint3f& GetGumPoints(int side, int slot, int position) const {
        return gumPoints_[side][slot][position];
    }
    // Section curves handed to the skin by the last rebuild of the jaw.
    int GetSkinCurveCount(int jaw) const { return skinCurveCounts_[jaw]; }

private:
    static int JawOfSlot(int slot) { return slot < 17 ? 0 : 1; }
    // The points where the plane meets the slot's gum line.
    int CutGumLine(int slot, const Vector3d& origin, const Vector3d& normal, Vector3d out[2]) const;
    void SetCutInput(int slot, bool attached);
    // The plane's cut of a surface or a line (a new poly data, empty for no input).
    static vtkSmartPointer<vtkPolyData> CutWithPlane(vtkPolyData* input, const Vector3d& origin, const Vector3d& normal);
    void FlattenProfileEnds(int jaw);
    // +1 or -1: the sign that turns a pose frame's X axis of the jaw towards
    // the previous tooth of the arch.
    double ArchX(int jaw) { return arch_.GetArchXSign(jaw); }
    // Curve through the given curve's points at its control-point parameters
    // with control points 8-11 replaced by the crown's side samples; null
    // when the crown cut gives no samples.
    std::unique_ptr<NurbsCurve> BendAlongCrown(int slot, int position, const NurbsCurve& along);
    // The curve moved by `offset` beyond the end, laid down beneath
    // `ceiling` along the jaw's biting direction `up`.
    std::unique_ptr<NurbsCurve> BuildEndCap(const NurbsCurve& from, const Vector3d& offset, const Vector3d& up,
                                            double ceiling);
    void BuildGapCurves(int jaw, int slot, int last, PolylineGather& gathered);

    bool cutDisplayMode_ = false;
    GumStation* stationViews_[2][kStations] = {};
    CutPlane cutPlaneInfo_[kSlots];
    vtkSmartPointer<vtkPolyData> cutPolyData_[kSlots][3];
    vtkSmartPointer<vtkPolyDataMapper> cutLineMapper_;
    vtkSmartPointer<vtkActor> cutLineActor_;
    vtkSmartPointer<vtkAppendPolyData> cutLineAppend_;
    GumProfileTables tables_;  // profiles, changed flags and tooth states
    std::unique_ptr<NurbsCurve> gapCurves_[kSlots][kGapCurves];
    int gapKind_[kSlots] = {};
    // Whether a cut ever gave the slot's position a profile.
    bool hasProfile_[kSlots][3] = {};
    int skinCurveCounts_[2] = {};

public:
    // ---- base lines, gum curves and station samples as the first surface
    // builds them, with this surface's closer and shallower base lines
    // (GingivaSurface2BaseLines.cpp). The rebuild uses none of them.
    static constexpr BaseLineSettings kBaseLines = {{0.0f, 1.0f}, {7.0f, 8.0f}, 14.0f};
    int CountJawGumPoints(int jaw) const { return CountClassifiedGumPoints(jaw); }
    std::vector<Vector3d> GetJawGumPoints(int jaw, int side) { return CollectJawGumPoints(jaw, side); }
    void BuildJawGumCurve(int jaw);
    // Around the jaw's reference point carried through the jaw; each line's
    // control polygon is kept (GetBaseLinePolygon).
    void BuildBaseLines(int jaw, NurbsCurve* front, NurbsCurve* back);
    void SampleStations(int jaw);
    void SampleArchLine(int slot, int controlPoint, NurbsCurve* curve, TaggedPoint3f* row) {
        SampleCurveAroundSlot(slot, controlPoint, curve, row);
    }
    static void PointsBetween(int mode, const Vector3d& p, const Vector3d& q, float f1, float f2, Vector3d out[2]);
    // The jaw's front (end 0, station 0) or back (end 1, station 19) cap from
    // the station of the jaw's first or last tooth, extracted or not; its
    // inner entries drawn in by depth and depth - 0.25.
    void BuildEndStation(int jaw, int end, float depth);
    Vector3d LiftToBaseLevel(const Vector3d& point, ToothActor* tooth);
    std::vector<float> SnapGumPointsToLine(int jaw, int side, bool keep, int& count);
    bool DumpBaseLines(const std::string& path);
    // The surface's own curves (empty before their first build).
    NurbsCurve* GetFrontLine(int jaw) { return (MakeCurves(), baseLines_[jaw == 0 ? 0 : 1][0].get()); }
    NurbsCurve* GetBackLine(int jaw) { return (MakeCurves(), baseLines_[jaw == 0 ? 0 : 1][1].get()); }
    NurbsCurve* GetJawGumCurve(int jaw) { return (MakeCurves(), jawGumCurves_[jaw == 0 ? 0 : 1].get()); }
    // The control polygon of the jaw's front (0) or back (1) line at its last build.
    vtkPolyData* GetBaseLinePolygon(int jaw, int line) const;

private:
    // The plane the base lines stand on, taken once per jaw.
    GumBasePlane& BasePlaneOf(int jaw);
    // The curves, made at their first build.
    void MakeCurves();
    std::unique_ptr<NurbsCurve> baseLines_[2][2];  // per jaw: front, back
    std::unique_ptr<NurbsCurve> jawGumCurves_[2];
    vtkSmartPointer<vtkPolyData> baseLinePolygons_[2][2];
    GumBasePlane basePlanes_[2];
};

}  // namespace gum
