// Gap classes, section curves, end caps and gap curves of the second gum
// surface, and the jaw rebuild that skins them.
#include "app/IGumLineInfo.h"
#include "gum/GingivaArchSurface.h"
#include "gum/GingivaSurface2.h"
#include "gum/GumEndCaps.h"
#include "gum/GumLineFit.h"
#include "gum/GumRepair.h"
#include "gum/GumSkinEnds.h"
#include "gum/GumSurfaceCommon.h"

#include "core/NurbsCurve.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"

#include <vtkActor.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <algorithm>
#include <vector>

namespace gum {

namespace {

constexpr float kGapFractions[GingivaSurface2::kGapCurves] = {0.15f, 0.2f, 0.5f, 0.8f, 0.85f};
constexpr double kCapReachMm = 3.0;
// The least a cap stands beyond its end tooth's gum line.
constexpr double kCapBeyondLineMm = 0.5;

Vector3d At(const NurbsCurve& curve, int controlPoint) {
    float x, y, z;
    curve.EvaluateAt(curve.GetPointParameter(controlPoint), &x, &y, &z);
    return Vector3d(x, y, z);
}

void Add(NurbsCurve& curve, const Vector3d& p) {
    curve.AddControlPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

void Finish(NurbsCurve& curve) {
    curve.Interpolate();
    curve.SetSampleCount(GingivaSurface2::kCurveSamples);
    curve.BuildSampleTable();
}

}  // namespace

// ---------------------------------------------------------------- classes

int GingivaSurface2::ClassifySlot(int s) {
    ToothActor* tooth = arch_.GetTooth(s);
    if (!tooth || tooth->IsExtracted()) return -1;
    const int jaw = JawOfSlot(s);
    const int last = arch_.GetLastTooth(jaw, false);
    int neighbour = -1;
    bool acrossExtraction = false;
    if (s == last) {
        neighbour = last;
    } else {
        for (int p = arch_.GetNextTooth(s, false); p != -1 && p <= last; p = arch_.GetNextTooth(p, false)) {
            if (arch_.IsExtracted(p)) {
                acrossExtraction = true;
                continue;
            }
            neighbour = p;
            break;
        }
        if (neighbour < 0) neighbour = last;
    }
    ToothActor* other = arch_.GetTooth(neighbour);
    const double half = arch_.GetCrownMeasures(tooth).widthX / 2.0;
    const double otherHalf = arch_.GetCrownMeasures(other).widthX / 2.0;
    const double gap = (arch_.GetWorldCenter(tooth) - arch_.GetWorldCenter(other)).Length() - half - otherHalf;
    const double limit = std::min(half, 3.0);
    if (gap > limit) return acrossExtraction ? 3 : 2;
    return 0;
}

void GingivaSurface2::ClassifyGaps() {
    for (int s = 0; s < kSlots; ++s) slotLinks_[s].gapClass = ClassifySlot(s);
    LinkClassifiedSlots(slotLinks_);
}

float GingivaSurface2::SectionHeight(int m, int position) {
    if (position == 1) return m >= 4 && m <= 13 ? 0.3f : 0.4f;
    return m >= 3 && m <= 14 ? 0.7f : 0.5f;
}

// ---------------------------------------------------------------- curves

vtkSmartPointer<vtkPolyData> GingivaSurface2::BuildSectionCurve(int jaw, int t, const Vector3d& p0, const Vector3d& p8,
                                                                const Vector3d& p9, const Vector3d& p17, int c,
                                                                float h) {
    if (c < 0 || c > 2) return nullptr;
    const bool end = t == 0 || t == 39;
    ToothActor* tooth = end ? nullptr : arch_.GetTooth(t);
    if (!end && !tooth) return nullptr;
    GumStation& station = *stations_[jaw][end ? (t == 0 ? 0 : kStations - 1) : (jaw == 0 ? t : t - 16)];
    Vector3d up = end ? (p8 + p9) * 0.5 - (p0 + p17) * 0.5 : ThroughJaw(tooth, tooth->GetFrame(0)->GetZAxis());
    up = UnitVector(up);
    const Vector3d d = p9 - p8;
    const double length = d.Length();
    const Vector3d u = UnitVector(d);

    auto curve = std::make_unique<NurbsCurve>();
    curve->Reset();
    curve->SetInterpolating(!end);
    const GumProfile profile = end ? tables_.current[t][c] : FeetAlongTheArch(t, c);
    if (!end)
        for (int k = 0; k <= 8; ++k) Add(*curve, profile.points[k]);
    Add(*curve, p8 + u * (0.15 * length) + up * h);
    Add(*curve, p8 + u * (0.6 * length) + up * (1.5 * h));
    Add(*curve, p8 + u * (0.9 * length) + up * h);
    if (!end)
        for (int k = 9; k <= 17; ++k) Add(*curve, profile.points[k]);
    Finish(*curve);
    vtkSmartPointer<vtkPolyData> polyline = curve->GetSamplePolyLine();
    station.curves[c] = std::move(curve);
    return polyline;
}

std::unique_ptr<NurbsCurve> GingivaSurface2::BuildEndCap(const NurbsCurve& from, const Vector3d& offset,
                                                         const Vector3d& up, double ceiling) {
    std::vector<Vector3d> points;
    for (int s = 0; s < kCurvePoints && s < from.GetControlPointCount(); ++s) points.push_back(At(from, s) + offset);
    LayCapDown(points, up, ceiling);
    auto cap = std::make_unique<NurbsCurve>();
    cap->Reset();
    cap->SetInterpolating(true);
    for (const Vector3d& p : points) Add(*cap, p);
    Finish(*cap);
    return cap;
}

std::unique_ptr<NurbsCurve> GingivaSurface2::BendAlongCrown(int slot, int position, const NurbsCurve& along) {
    ToothActor* tooth = arch_.GetTooth(slot);
    if (!tooth || along.GetControlPointCount() < kCurvePoints) return nullptr;
    ToothLocalFrame* pose = tooth->GetFrame(1);
    const double sx = ArchX(JawOfSlot(slot));
    const Vector3d x = UnitVector(pose->GetXAxis()) * sx, y = UnitVector(pose->GetYAxis());
    const float tilt = cutPlaneInfo_[slot].tilt;
    const Vector3d normal = UnitVector(position == 2 ? x - y * tilt : x + y * tilt);
    const GumProfile& local = tables_.local[slot][position];
    // The crown's side along the plane of the gum profile's far end.
    vtkSmartPointer<vtkPolyData> cut = CutWithPlane(tooth->GetMesh(), Vector3d(local.points[0]), normal);
    const float start[3] = {local.points[8].x, local.points[8].y, local.points[8].z};
    const std::vector<float> samples = SampleCutProfile(cut, slot, position, start, 8, true, false);
    if (samples.empty()) return nullptr;
    vtkTransform* world = tooth->GetWorldTransformRef(false);
    auto bent = std::make_unique<NurbsCurve>();
    bent->Reset();
    bent->SetInterpolating(true);
    for (int s = 0; s <= 7; ++s) Add(*bent, At(along, s));
    for (int k = 0; k < 8; k += 2) {
        float p[3];
        world->TransformPoint(&samples[3 * k], p);
        Add(*bent, Vector3d(p[0], p[1], p[2]));
    }
    for (int s = 12; s <= 20; ++s) Add(*bent, At(along, s));
    Finish(*bent);
    return bent;
}

void GingivaSurface2::BuildGapCurves(int jaw, int t, int last, PolylineGather& gathered) {
    for (auto& curve : gapCurves_[t]) curve.reset();
    if (tables_.states[t] == 1) return;
    const int next = arch_.GetNextTooth(t, true);
    if (next < 0 || next > last || !arch_.HasTooth(next)) return;
    GumStation* own = GetStationOfSlot(t);
    GumStation* theirs = GetStationOfSlot(next);
    if (!own || !theirs) return;
    const NurbsCurve* g = nullptr;
    const NurbsCurve* h = nullptr;
    std::unique_ptr<NurbsCurve> bentG, bentH;
    if (gapKind_[t] == 2) {
        g = own->curves[2].get();
        h = theirs->curves[0].get();
    } else if (gapKind_[t] == 1) {
        if (own->curves[2]) bentG = BendAlongCrown(t, 2, *own->curves[2]);
        if (theirs->curves[0]) bentH = BendAlongCrown(next, 0, *theirs->curves[0]);
        g = bentG.get();
        h = bentH.get();
    }
    (void)jaw;
    if (!g || !h || g->GetControlPointCount() < kCurvePoints || h->GetControlPointCount() < kCurvePoints) return;
    for (int i = 0; i < kGapCurves; ++i) {
        auto curve = std::make_unique<NurbsCurve>();
        curve->Reset();
        curve->SetInterpolating(true);
        for (int s = 0; s < kCurvePoints; ++s) {
            const Vector3d a = At(*g, s), b = At(*h, s);
            Add(*curve, a + (b - a) * kGapFractions[i]);
        }
        Finish(*curve);
        gathered.Keep(curve->GetSamplePolyLine());
        gapCurves_[t][i] = std::move(curve);
    }
}

vtkSmartPointer<vtkPolyData> GingivaSurface2::BuildSectionCurves(int jaw) {
    FinishMeshBuild();
    PolylineGather gathered;
    auto keep = [&](vtkSmartPointer<vtkPolyData> polyline) { gathered.Keep(std::move(polyline)); };
    const int from = jaw == 0 ? 1 : 17, to = jaw == 0 ? 16 : 32;
    const int first = arch_.GetFirstTooth(jaw, true), last = arch_.GetLastTooth(jaw, true);
    const auto& changed = tables_.changed;
    const auto& state = tables_.states;
    auto touched = [&](int slot) { return slot >= 0 && (changed[slot] || state[slot] == 2); };
    for (int t = from; t <= to; ++t) {
        if (!arch_.HasTooth(t)) continue;
        GumStation& station = *GetStationOfSlot(t);
        if (state[t] == 1) {
            for (int c = 0; c < 3; ++c) station.curves[c].reset();
            continue;
        }
        const int cls = slotLinks_[t].gapClass;
        const int prev = arch_.GetPreviousTooth(t, true), next = arch_.GetNextTooth(t, true);
        // A section reads its neighbours' feet and the same tooth's across
        // the arch (FeetAlongTheArch).
        if (!(cls == 3 || touched(t) || touched(prev) || touched(next) || touched(MirrorSlot(t)))) continue;
        const int m = jaw == 0 ? t : t - 16;
        for (int c = 0; c < 3; ++c) {
            // A position that never had a profile has nothing to build from.
            if (!hasProfile_[t][c]) continue;
            const Vector3f* p = tables_.current[t][c].points;
            keep(BuildSectionCurve(jaw, t, p[0], p[8], p[9], p[17], c, SectionHeight(m, c)));
        }
        if (cls >= 0) gapKind_[t] = cls == 2 ? 2 : cls == 3 ? 1 : 0;
        station.curves[3].reset();
    }

    // End caps, from the outer section curves of the first and last tooth;
    // a missing curve leaves its cap out.
    const Vector3d up = JawBitingDirection(arch_, jaw);
    for (int end = 0; end < 2; ++end) {
        const int slot = end == 0 ? first : last;
        ToothActor* tooth = arch_.GetTooth(slot);
        GumStation* station = GetStationOfSlot(slot);
        GumStation& cap = *stations_[jaw][end == 0 ? 0 : kStations - 1];
        const NurbsCurve* from = station ? station->curves[end == 0 ? 0 : 2].get() : nullptr;
        if (!tooth || !from || from->GetControlPointCount() < kCurvePoints) {
            cap.curves[0].reset();
            continue;
        }
        Vector3d v = CapOutward(ThroughJaw(tooth, tooth->GetFrame(1)->GetXAxis()) * ArchX(jaw), up);
        if (end == 1) v = v * -1.0;
        // The cap stands clear beyond the end tooth's gum line: a crown
        // opened low has a line running out far along its distal foot,
        // past where the cap stands from its last section.
        double reach = kCapReachMm;
        std::vector<Vector3d> facing;
        vtkPolyData* line = gumLineInfo_ ? gumLineInfo_->GetToothGumLine(slot) : nullptr;
        if (vtkPoints* points = line ? line->GetPoints() : nullptr) {
            vtkTransform* world = tooth->GetWorldTransformRef(false);
            const Vector3d crest = At(*from, kCurvePoints / 2);
            for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
                double p[3];
                points->GetPoint(i, p);
                world->TransformPoint(p, p);
                facing.emplace_back(p[0], p[1], p[2]);
                reach = std::max(reach, (facing.back() - crest).Dot(v) + kCapBeyondLineMm);
            }
        }
        // It lies no higher than the tooth's gum line facing it: the gum
        // behind a last molar slopes away from the line.
        cap.curves[0] = BuildEndCap(*from, v * reach, up, CapCeiling(facing, v, up));
        keep(cap.curves[0]->GetSamplePolyLine());
    }

    for (int t = from; t <= to; ++t)
        if (arch_.HasTooth(t)) BuildGapCurves(jaw, t, last, gathered);

    ClearChangedFlags(jaw);
    ClearRestoredStates(jaw);
    return gathered.NewResult();
}

void GingivaSurface2::ClearChangedFlags(int jaw) { ClearJawFlags(tables_.changed, jaw); }

void GingivaSurface2::ClearRestoredStates(int jaw) { ClearJawRestoredStates(tables_.states, jaw); }

// ---------------------------------------------------------------- rebuild

void GingivaSurface2::BuildJaw(int jaw) {
    DentalArchAssembly* arch = arch_.GetDentalArch();
    if (!arch || !arch->JawHasTeeth(jaw)) return;
    // The curves below renew what a build still running reads.
    FinishMeshBuild();
    ClassifyGaps();
    if (!cutDisplayMode_) {
        DeformGumProfiles(jaw);
        BuildSectionCurves(jaw);

        // Station by station: the tooth's curves, then the curves bridging
        // the gap after it.
        struct Group {
            std::vector<NurbsCurve*> curves;
            bool gap = false;
            bool split = false;  // a tooth without a gum line: the gum stops on either side
        };
        // A tooth without a gum line has no profiles to skin through; the
        // end caps stand on the end teeth's curves.
        auto lacks = [&](int slot) { return LacksGumLine(gumLineInfo_, arch_.GetTooth(slot), slot); };
        const int first = arch_.GetFirstTooth(jaw, true), last = arch_.GetLastTooth(jaw, true);
        std::vector<Group> groups;
        int total = 0;
        for (int i = 0; i < kStations; ++i) {
            const int at = jaw == 0 ? i : i + 16;
            if ((i >= 1 && i <= 16 && lacks(at)) || (i == 0 && first >= 0 && lacks(first)) ||
                (i == kStations - 1 && last >= 0 && lacks(last))) {
                groups.push_back(Group{{}, false, true});
                continue;
            }
            Group own;
            for (int c = 0; c < 3; ++c)
                if (NurbsCurve* curve = stations_[jaw][i]->curves[c].get()) own.curves.push_back(curve);
            total += static_cast<int>(own.curves.size());
            groups.push_back(std::move(own));
            const int slot = jaw == 0 ? i : i + 16;
            const int after = i >= 1 && i <= 16 ? arch_.GetNextTooth(slot, true) : -1;
            if (i >= 1 && i <= 16 && gapKind_[slot] > 0 && gapCurves_[slot][0] && !(after >= 0 && lacks(after))) {
                Group gap{{}, true};
                for (auto& curve : gapCurves_[slot])
                    if (curve) gap.curves.push_back(curve.get());
                total += static_cast<int>(gap.curves.size());
                groups.push_back(std::move(gap));
            }
        }
        // More curves than the skin takes: gaps go first, from the back of
        // the jaw, so every tooth and both caps stay.
        for (auto it = groups.rbegin(); it != groups.rend() && total > kMaxSkinCurves; ++it)
            if (it->gap) {
                total -= static_cast<int>(it->curves.size());
                it->curves.clear();
            }
        std::vector<std::vector<NurbsCurve*>> runs(1);
        for (const Group& group : groups) {
            if (group.split) {
                if (!runs.back().empty()) runs.emplace_back();
                continue;
            }
            runs.back().insert(runs.back().end(), group.curves.begin(), group.curves.end());
        }
        std::vector<SceneGumLine> lines = JawGumLines(arch_, gumLineInfo_, jaw);
        for (SceneGumLine& line : lines) line.underside = UndersideOf(line.slot);
        if (runs.size() == 1) {
            // What the skin takes of the curves, counted as it takes them.
            GingivaArchSurface counted;
            int added = 0;
            for (NurbsCurve* curve : runs[0])
                if (counted.AddSectionCurve(curve)) ++added;
            skinCurveCounts_[jaw] = added;
            cutLineActor_->SetVisibility(false);
            ClearChangedFlags(jaw);
            // The rest reads only the section curves, the gum lines and the
            // crowns' undersides, none of which changes before it is
            // finished: it runs on the worker.
            StartMeshBuild(jaw, [curves = std::move(runs[0]), lines = std::move(lines), jaw,
                                 debugFile = debugFile_] {
                GingivaArchSurface surface;
                for (NurbsCurve* curve : curves) surface.AddSectionCurve(curve);
                surface.SetGridSize(kGridAlong, kGridAcross);
                surface.Build();
                surface.BuildSampleGrid();
                // The end teeth's rims stay their own past a tip curling in (a
                // real last molar's): the end columns then match the skin's
                // rows beside them, where the fit fades into the cap. Between
                // two teeth each column carries its own line's tip past its
                // plane: else a tip between two columns, passed over by the
                // one carrying the neighbour's, lies beneath the gum.
                FitGridToGumLines(surface.GetGridPoints(), surface.GetGridRows(), surface.GetGridColumns(), lines,
                                  true, false);
                ShapeGumSkinEnds(surface.GetGridPoints(), surface.GetGridRows(), surface.GetGridColumns());
                MendBuiltGum(surface.GetGridPoints(), surface.GetGridRows(), surface.GetGridColumns(), lines, 0,
                             MendedSurface::Second, jaw, debugFile);
                return surface.BuildOutput();
            });
            return;
        }
        int added = 0;
        for (const auto& run : runs) added += static_cast<int>(run.size());
        skinCurveCounts_[jaw] = added;
        ShowBuiltMesh(jaw, SkinGumPieces(runs, kGridAlong, kGridAcross, lines));
        cutLineActor_->SetVisibility(false);
    } else {
        cutLineActor_->SetVisibility(true);
        ++buildCounts_[jaw];
    }
    ClearChangedFlags(jaw);
}

}  // namespace gum
