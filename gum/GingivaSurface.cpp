/*
 * Turns the teeth's gum lines into the points and curves from which each jaw's gum is shaped.
 * Planes placed by a tooth's frame cut its gum line, and the crossings are kept as cut and also,
 * placed in the scene, in the stations, so a moved tooth only needs its stored points placed
 * again. Slots are classified by the room around them, and that class decides which slots are
 * sampled on the front, back and jaw gum curves. The classes and the curves must therefore be
 * ready before the stations are sampled. Reported tooth changes are recorded first and rebuild the
 * jaw only while automatic updating and the surface are both on.
 */
#include "gum/GingivaSurface.h"

#include "core/MotionTransform.h"
#include "core/NurbsCurve.h"
#include "core/ToothLocalFrame.h"
#include "gum/GumLineInfo.h"
#include "gum/GumSurfaceCommon.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"

#include <vtkActor.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gum {

GingivaSurface::GingivaSurface() {
    for (int jaw = 0; jaw < 2; ++jaw) {
        frontLines_[jaw] = std::make_unique<NurbsCurve>();
        backLines_[jaw] = std::make_unique<NurbsCurve>();
        jawGumCurves_[jaw] = std::make_unique<NurbsCurve>();
        for (NurbsCurve* c : {frontLines_[jaw].get(), backLines_[jaw].get(), jawGumCurves_[jaw].get()})
            c->SetInterpolating(true);
        // An end point that no cut has filled stays empty, and UpdateStationPoints passes over it.
        for (TaggedPoint3f& p : endGumPoints_[jaw]) p.SetEmpty();
    }
    // All slots start as changed, so the first update does not pass over a tooth that has not
    // moved yet.
    std::fill(std::begin(changedFlags_), std::end(changedFlags_), std::uint8_t{1});
}

GingivaSurface::~GingivaSurface() { DropMeshBuild(); }

int GingivaSurface::KeyPointCount(int slot) const { return GumLinePointCount(gumLineInfo_, slot); }

vtkPolyData* GingivaSurface::GumLineOf(int slot) const {
    return gumLineInfo_ ? gumLineInfo_->GetToothGumLine(slot) : nullptr;
}

// Codes 0 and 39 are the two end stations of either jaw. Between them jaw 0 uses the code itself
// and jaw 1 takes off 16, so code 17 gives 1 and code 32 gives 16.
int GingivaSurface::StationIndex(int jaw, int code) const {
    if (code == 0) return 0;
    if (code == 39) return kStations - 1;
    return jaw == 0 ? code : code - 16;
}

Vector3d GingivaSurface::ThroughWorld(ToothActor* tooth, const TaggedPoint3f& p) const { return ToothPointInScene(tooth, p); }

Vector3d GingivaSurface::JawVector(ToothActor* tooth, const Vector3d& v) const { return ThroughJaw(tooth, v); }

// ---------------------------------------------------------------- updates

void GingivaSurface::SetToothStates(int jaw, const SlotState* pairs, int count) {
    // States that arrive before the gum lines are loaded are dropped, not queued; the caller has
    // to send them again.
    if (!LinesLoaded()) return;
    RecordToothStates(toothStates_, pairs, count);
    // The states are kept even when no rebuild follows, so a later build finds them.
    if (autoUpdate_ && enabled_) BuildJaw(jaw);
}

void GingivaSurface::MarkTeethChanged(int jaw, const int* slots, int count) {
    if (!LinesLoaded()) return;
    // Recorded before the build, because UpdateStationPoints uses these flags to choose the teeth
    // it places again.
    RecordChangedTeeth(changedFlags_, slots, count);
    if (autoUpdate_ && enabled_) BuildJaw(jaw);
}

// toothFrame picks the points as they were cut; otherwise the ones placed in the scene at the cut
// are returned. An argument out of range gives an empty point.
TaggedPoint3f GingivaSurface::GetGumPoint(int side, int slot, int index, bool toothFrame) {
    if (side < 0 || side > 1 || slot < 0 || slot >= kSlots || index < 0 || index > 2) {
        TaggedPoint3f none;
        none.SetEmpty();
        return none;
    }
    return toothFrame ? gumPoints_[side][slot][index] : markerGumPoints_[side][slot][index];
}

// ---------------------------------------------------------------- cuts

bool GingivaSurface::CutGumLine(int slot, const Vector3d& origin, const Vector3d& normal, Vector3d out[2]) const {
    vtkPolyData* line = GumLineOf(slot);
    if (!line || !line->GetPoints()) return false;
    vtkPoints* points = line->GetPoints();
    const vtkIdType n = points->GetNumberOfPoints();
    double a[3], b[3];
    if (n < 2) return false;
    points->GetPoint(0, a);
    // The signed distance is scaled by the normal's length. Only its sign and the ratio of two
    // distances are used, so the normal need not be a unit vector.
    double da = (a[0] - origin.x) * normal.x + (a[1] - origin.y) * normal.y + (a[2] - origin.z) * normal.z;
    std::vector<Vector3d> crossings;
    for (vtkIdType i = 1; i < n; ++i) {
        points->GetPoint(i, b);
        const double db = (b[0] - origin.x) * normal.x + (b[1] - origin.y) * normal.y + (b[2] - origin.z) * normal.z;
        // A crossing of the segment; a point on the plane counts once.
        if ((da < 0.0) != (db < 0.0)) {
            // The signs differ, so the divisor is not zero. With da = 2 and db = -6, t is 0.25, a
            // quarter of the way from a to b.
            const double t = da / (da - db);
            crossings.emplace_back(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2]));
        }
        std::copy(b, b + 3, a);
        da = db;
    }
    return OuterCrossings(crossings, out);
}

void GingivaSurface::CutAllTeeth(std::string caseFolder) {
    for (int slot = 0; slot < kSlots; ++slot)
        if (ToothActor* tooth = arch_.GetTooth(slot)) CutTooth(tooth, caseFolder);
}

void GingivaSurface::CutTooth(ToothActor* tooth, std::string) {
    if (!tooth) return;
    const int n = tooth->GetToothNumber();
    if (n < 0 || n >= kSlots || !gumLineInfo_) return;
    // At most three positions are cut, the two ends and the middle, which is also the range of
    // indices GetGumPoint accepts.
    const int k = std::min(gumLineInfo_->GetPointsPerSide(), 3);
    if (KeyPointCount(n) <= 0) return;
    ToothLocalFrame* pose = tooth->GetFrame(1);
    Vector3d origin = pose->HomePoint;
    Vector3d x = pose->GetXAxis();
    x.Normalize();
    const Vector3d y = pose->GetYAxis();
    const double sx = arch_.GetArchXSign(JawOfSlot(n));

    // The width cut gives the tooth's two ends along X; planes through the
    // frame's origin that miss the line stand in the line's middle instead.
    Vector3d ends[2];
    bool widthCut = CutGumLine(n, origin, y, ends);
    if (!widthCut) {
        // The moved origin is also where the middle position (i = 1) is cut below.
        origin = GumLineMiddle(GumLineOf(n), origin);
        widthCut = CutGumLine(n, origin, y, ends);
    }
    Vector3d m1, m2;
    double length = 0.0;
    if (widthCut) {
        // sx turns local x into the arch's direction, and m1 is the end with the larger product.
        // With sx = -1, local x values of 3 and -4 become -3 and 4, so the second end is m1.
        const bool firstLarger = sx * pose->WorldToLocalPoint(ends[0]).x >= sx * pose->WorldToLocalPoint(ends[1]).x;
        m1 = firstLarger ? ends[0] : ends[1];
        m2 = firstLarger ? ends[1] : ends[0];
        length = (ends[0] - ends[1]).Length();
    }
    const double sixth = 0.16666667;
    for (int i = 0; i < k; ++i) {
        // A plane that misses the gum line keeps that position's points.
        if (i != 1 && !widthCut) continue;
        // Positions 0 and 2 lie a sixth of the length in from m1 and m2. With ends at local x 4.5
        // and -4.5 and sx = 1 the length is 9, and the planes stand at 3 and -3.
        Vector3d at = i == 0 ? m1 - x * (sx * length * sixth) : i == 1 ? origin : m2 + x * (sx * length * sixth);
        // A plane that misses the line moves towards the line's middle.
        Vector3d cut[2];
        const Vector3d middle = GumLineMiddle(GumLineOf(n), at);
        bool met = CutGumLine(n, at, x, cut);
        // The first retry goes half the way to the middle, the second all of what is left, so the
        // last plane passes through the middle itself.
        for (double towards : {0.5, 1.0})
            if (!met) {
                at = at + (middle - at) * towards;
                met = CutGumLine(n, at, x, cut);
            }
        if (!met) continue;
        // Side 1 is the crossing with the larger local y.
        const bool firstIsSide1 = pose->WorldToLocalPoint(cut[0]).y > pose->WorldToLocalPoint(cut[1]).y;
        const Vector3d side[2] = {firstIsSide1 ? cut[1] : cut[0], firstIsSide1 ? cut[0] : cut[1]};
        GumStation* station = GetStationOfSlot(n);
        for (int s = 0; s < 2; ++s) {
            // The point as cut is stored apart from the placed one, since UpdateStationPoints
            // starts from it each time the tooth has moved.
            gumPoints_[s][n][i].SetFromVector3d(side[s]);
            Vector3d shown = side[s];
            if (n < 17) shown = ThroughWorld(tooth, gumPoints_[s][n][i]);
            markerGumPoints_[s][n][i].SetFromVector3d(shown);
            if (station) (s == 0 ? station->side0Points : station->side1Points)[i].SetFromVector3d(shown);
        }
    }
}

void GingivaSurface::CutEndTooth(int jaw, int end) {
    // Cuts the first (end 0) or last tooth of the jaw across its Y axis and keeps one crossing of
    // each plane. End 0 fills end points 0 to 2, the other end 3 to 5.
    DentalArchAssembly* arch = arch_.GetDentalArch();
    if (!arch || !arch->JawHasTeeth(jaw)) return;
    const int t = end == 0 ? arch_.GetFirstTooth(jaw, true) : arch_.GetLastTooth(jaw, true);
    if (t < 0 || KeyPointCount(t) <= 0) return;
    ToothActor* tooth = arch_.GetTooth(t);
    const CrownMeasures crown = arch_.GetCrownMeasures(tooth);
    const double w = crown.widthY;
    ToothLocalFrame* pose = tooth->GetFrame(1);
    const Vector3d y = pose->GetYAxis();
    const Vector3d origin = pose->HomePoint;
    const double sx = arch_.GetArchXSign(jaw);
    GumStation* station = GetStationOfSlot(t);
    for (int i = 0; i < 3; ++i) {
        // The outer planes stand a third of the width in from the crown's Y limits: for a width of
        // 9 that is 3 from each, with the third plane at the frame's origin.
        const Vector3d at = i == 0   ? pose->LocalToWorldPoint(crown.minY) + y * (w / 3)
                            : i == 1 ? origin
                                     : pose->LocalToWorldPoint(crown.maxY) - y * (w / 3);
        Vector3d cut[2];
        // A plane that misses the line leaves that end point as it was.
        if (!CutGumLine(t, at, y, cut)) continue;
        const double x0 = sx * pose->WorldToLocalPoint(cut[0]).x, x1 = sx * pose->WorldToLocalPoint(cut[1]).x;
        // End 0 keeps the crossing with the larger signed x, the other end the smaller: of 5 and
        // -5, end 0 keeps 5 and the other end -5. On a tie the first crossing is kept.
        const Vector3d kept = end == 0 ? (x0 >= x1 ? cut[0] : cut[1]) : (x0 <= x1 ? cut[0] : cut[1]);
        TaggedPoint3f& asCut = endGumPoints_[jaw][end == 0 ? i : 3 + i];
        asCut.SetFromVector3d(kept);
        const Vector3d shown = t < 17 ? ThroughWorld(tooth, asCut) : kept;
        if (station) station->endPoints[end == 0 ? i : 3 + i].SetFromVector3d(shown);
    }
}

void GingivaSurface::RecordToothWidths() {
    for (int s = 0; s < kSlots; ++s) {
        ToothActor* tooth = arch_.GetTooth(s);
        toothWidths_[s] = tooth ? tooth->GetWidthY() : 0.0f;
    }
}

// ---------------------------------------------------------------- classes

int GingivaSurface::ClassifySlot(int s) {
    // The class is -1 for a missing or extracted tooth and 0 for a standing one. It becomes 1 for
    // an extracted tooth with room on both sides, and 2 for a standing tooth with room before its
    // next neighbour.
    ToothActor* tooth = arch_.GetTooth(s);
    if (!tooth) return -1;
    const int base = tooth->IsExtracted() ? -1 : 0;
    const int jaw = JawOfSlot(s);
    const int first = arch_.GetFirstTooth(jaw, false), last = arch_.GetLastTooth(jaw, false);

    // The nearest tooth that is not extracted in one direction, within the
    // jaw; reached says the jaw's end came first, flagged that it is extracted.
    auto walk = [&](bool forward, int end, bool& reached, bool& flagged) {
        reached = flagged = false;
        if (s == end) {
            reached = true;
            flagged = arch_.IsExtracted(end);
            return -1;
        }
        auto step = [&](int p) { return forward ? arch_.GetNextTooth(p, false) : arch_.GetPreviousTooth(p, false); };
        for (int p = step(s); p != -1 && (forward ? p <= end : p >= end); p = step(p))
            if (!arch_.IsExtracted(p)) return p;
        // Nothing standing was met up to the jaw's end, so the end tooth itself is extracted.
        reached = flagged = true;
        return -1;
    };
    bool startReached, startFlag, endReached, endFlag;
    const int previous = walk(false, first, startReached, startFlag);
    const int next = walk(true, last, endReached, endFlag);
    // When the jaw's end came first, its tooth takes the neighbour's place in the measurements.
    const int pSlot = startReached ? first : previous;
    const int nSlot = endReached ? last : next;
    ToothActor* pTooth = arch_.GetTooth(pSlot);
    ToothActor* nTooth = arch_.GetTooth(nSlot);
    const double hP = arch_.GetCrownMeasures(pTooth).widthX / 2.0;
    const double hN = arch_.GetCrownMeasures(nTooth).widthX / 2.0;
    const double hS = arch_.GetCrownMeasures(tooth).widthX / 2.0;
    const Vector3d cP = arch_.GetWorldCenter(pTooth), cN = arch_.GetWorldCenter(nTooth),
                   cS = arch_.GetWorldCenter(tooth);
    // A standing neighbour takes its half width off the distance between centres; an extracted end
    // tooth adds its full width instead. Centres 20 apart with standing neighbours 8 wide leave a
    // gap of 20 - 4 - 4 = 12.
    const double eP = startReached && startFlag ? 2 * hP : -hP;
    const double eN = endReached && endFlag ? 2 * hN : -hN;
    const double gap = (cP - cN).Length() + eP + eN;
    // The limit is three quarters of the tooth's own width: 6 for a tooth 8 wide, so a gap of 12
    // goes on to the tests below.
    if (gap <= 1.5 * hS) return base;
    const double dP = (cP - cS).Length() + eP, dN = (cN - cS).Length() + eN;
    // Class 2 needs the standing neighbour to be the very next tooth; with an extracted one
    // between them the slot stays 0.
    if (base == 0 && dN > 1.5 * hS && !endFlag && arch_.GetNextTooth(s, false) == nSlot) return 2;
    if (base == -1 && dP > 0.75 * hS && dN > 0.75 * hS) return 1;
    return base;
}

void GingivaSurface::ClassifyGaps() {
    for (int s = 0; s < kSlots; ++s) slotLinks_[s].gapClass = ClassifySlot(s);
    // A tooth without a gum line has no gum points: it takes no place on the
    // base lines and the jaw gum curve, whose control points follow the
    // classified slots one by one.
    for (int s = 0; s < kSlots; ++s)
        if (slotLinks_[s].gapClass >= 0 && LacksGumLine(gumLineInfo_, arch_.GetTooth(s), s)) slotLinks_[s].gapClass = -1;
    // Linking comes last because the loop above can still take slots out.
    LinkClassifiedSlots(slotLinks_);
}

// ---------------------------------------------------------------- base lines

void GingivaSurface::BuildJawGumCurve(int jaw) {
    const std::vector<Vector3d> points = GetJawGumPoints(jaw, 1);
    NurbsCurve* curve = jawGumCurves_[jaw].get();
    curve->Reset();
    for (const Vector3d& p : points)
        curve->AddControlPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    // The control points must all be in before this call, and the sample count is set before the
    // table is built.
    curve->Interpolate();
    curve->SetSampleCount(150);
    curve->BuildSampleTable();
}

void GingivaSurface::SetOcclusalPlane(OcclusalPlane* plane) {
    GumSurfaceBase::SetOcclusalPlane(plane);
    // The stored base planes go with the former occlusal plane, so they are dropped for both jaws.
    for (GumBasePlane& base : basePlanes_) base.Forget();
}

void GingivaSurface::BuildBaseLines(int jaw, NurbsCurve* front, NurbsCurve* back) {
    const BaseLineSettings settings{{lineMargin_[0], lineMargin_[1]}, {lineDistance_[0], lineDistance_[1]}, baseDepth_,
                                    kGumBeneathLinesMm};
    BuildJawBaseLines(jaw, front, back, settings, basePlanes_[jaw], arch_.GetRearMidpoint());
}

void GingivaSurface::SampleStations(int jaw) {
    int i = 0;
    for (int s = jaw == 0 ? 1 : 17; s <= (jaw == 0 ? 16 : 32); ++s) {
        if (slotLinks_[s].gapClass < 0) continue;
        // i counts the classified slots from 1 and is not the slot number: when slots 1 and 2 are
        // left out, slot 3 gets i = 1. This matches the curves, whose control points follow the
        // classified slots.
        ++i;
        GumStation* station = GetStationOfSlot(s);
        SampleArchLine(s, i, frontLines_[jaw].get(), station->frontPoints);
        SampleArchLine(s, i, backLines_[jaw].get(), station->backPoints);
        SampleArchLine(s, i, jawGumCurves_[jaw].get(), station->gumCurvePoints);
    }
}

void GingivaSurface::UpdateStationPoints(int jaw) {
    // The same queries as in CutEndTooth, so the end points move with the teeth they were cut
    // from.
    const int firstKept = arch_.GetFirstTooth(jaw, true), lastKept = arch_.GetLastTooth(jaw, true);
    for (int s = jaw == 0 ? 0 : 17; s <= (jaw == 0 ? 16 : 32); ++s) {
        ToothActor* tooth = arch_.GetTooth(s);
        // Teeth that are neither flagged as changed nor in state 2 keep their station points. The
        // flags are read here but not cleared.
        if (!tooth || !(changedFlags_[s] || toothStates_[s] == 2)) continue;
        GumStation* station = GetStationOfSlot(s);
        auto place = [&](const TaggedPoint3f& from, TaggedPoint3f& to) {
            // A position that was never cut is empty and leaves the station's point alone.
            if (!from.IsEmpty()) to.SetFromVector3d(ThroughWorld(tooth, from));
        };
        for (int k = 0; k < 3; ++k) {
            place(gumPoints_[0][s][k], station->side0Points[k]);
            place(gumPoints_[1][s][k], station->side1Points[k]);
        }
        if (s == firstKept) {
            for (int k = 0; k < 3; ++k) place(endGumPoints_[jaw][k], station->endPoints[k]);
        } else if (s == lastKept) {
            for (int k = 3; k < 6; ++k) place(endGumPoints_[jaw][k], station->endPoints[k]);
        }
    }
}

}  // namespace gum
