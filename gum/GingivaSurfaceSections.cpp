// Section curves of the gum stations, the end caps, and the jaw rebuild.
#include "gum/GingivaArchSurface.h"
#include "gum/GingivaSurface.h"
#include "gum/GumLineFit.h"
#include "gum/GumRepair.h"
#include "gum/GumSkinEnds.h"
#include "gum/GumSurfaceCommon.h"

#include "core/NurbsCurve.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"

#include <vtkPolyData.h>

#include <chrono>
#include <cmath>

namespace gum {

namespace {

Vector3d Normalized(const Vector3d& v) { return UnitVector(v); }

void SetPoint(TaggedPoint3f& p, const Vector3d& v) { p.SetFromVector3d(v); }

struct Stopwatch {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double Lap() {
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - start).count();
        start = now;
        return ms;
    }
};

}  // namespace

void GingivaSurface::PointsBetween(int mode, const Vector3d& p, const Vector3d& q, float f1, float f2,
                                   Vector3d out[2]) {
    const double length = (p - q).Length();
    if (mode == 0) {
        const Vector3d u = Normalized(q - p);
        out[0] = p + u * (f1 * length);
        out[1] = p + u * (f2 * length);
    } else {
        const Vector3d u = Normalized(p - q);
        out[0] = q + u * (f2 * length);
        out[1] = q + u * (f1 * length);
    }
}

void GingivaSurface::BuildEndStation(int jaw, int end, float h) {
    const int slot = end == 0 ? arch_.GetFirstTooth(jaw, false) : arch_.GetLastTooth(jaw, false);
    GumStation* s = GetStationOfSlot(slot);
    if (!s) return;
    GumStation& e = *stations_[jaw][end == 0 ? 0 : kStations - 1];
    // The cap stands 2 mm beyond the tooth's outer samples (entry o); its
    // other two entries lie 0.15 and 0.25 of the way back towards the tooth's
    // gum points, pulled in towards the middle of the gum by h.
    const int o = end == 0 ? 0 : 2, inner = 2 - o;
    const Vector3d a = ToVector(s->frontPoints[o]), b = ToVector(s->backPoints[o]);
    const Vector3d u = Normalized(a - ToVector(s->frontPoints[1]));
    const Vector3d v = Normalized(b - a);
    SetPoint(e.side0Points[o], a + v * 0.5 + u * 2.0);
    SetPoint(e.side1Points[o], b - v * 0.5 + u * 2.0);
    for (int k = 0; k < 3; ++k) {
        SetPoint(e.frontPoints[k], a);
        SetPoint(e.backPoints[k], b);
    }
    for (int side = 0; side < 2; ++side) {
        TaggedPoint3f* cap = side == 0 ? e.side0Points : e.side1Points;
        const TaggedPoint3f* tooth = side == 0 ? s->side0Points : s->side1Points;
        const double sign = side == 0 ? -1.0 : 1.0;
        Vector3d between[2];  // 0.15 and 0.25 of the way from the cap
        PointsBetween(0, ToVector(cap[o]), ToVector(tooth[o]), 0.15f, 0.25f, between);
        SetPoint(cap[1], between[0] + v * (sign * (h - 0.25)));
        SetPoint(cap[inner], between[1] + v * (sign * h));
    }
}

void GingivaSurface::BuildSectionCurve(int jaw, int code, int k, int first, int last, const float fA[2],
                                       const float p[2], const float fC[2], float e, bool flag) {
    GumStation& station = *stations_[jaw][StationIndex(jaw, code)];
    const bool cap = code == 0 || code == 39;
    ToothActor* tooth = cap ? nullptr : arch_.GetTooth(code);
    if (!cap && !tooth) return;
    const Vector3d v0 = ToVector(station.frontPoints[k]), v1 = ToVector(station.side0Points[k]),
                   v2 = ToVector(station.side1Points[k]), v3 = ToVector(station.backPoints[k]);

    auto curve = std::make_unique<NurbsCurve>();
    curve->Reset();
    curve->SetInterpolating(!cap);
    Vector3d lastAdded;
    // A station point never set (a tooth without gum points) would pull the
    // curve out to the unset marker: such a curve is not built.
    bool sound = true;
    auto add = [&](const Vector3d& q) {
        sound = sound && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                std::abs(q.x) < 1e8 && std::abs(q.y) < 1e8 && std::abs(q.z) < 1e8;
        curve->AddControlPoint(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z));
        lastAdded = q;
    };
    auto segment = [&](int mode, const Vector3d& from, const Vector3d& to, const Vector3d& a1, const Vector3d& a2,
                       float t, float u, float w, Vector3d out[4]) {
        const float pf[3] = {static_cast<float>(from.x), static_cast<float>(from.y), static_cast<float>(from.z)};
        const float qf[3] = {static_cast<float>(to.x), static_cast<float>(to.y), static_cast<float>(to.z)};
        const auto r = NurbsCurve::SegmentPoints(flag, mode, pf, qf, a1, a2, t, u, w);
        for (int i = 0; i < 4; ++i) out[i] = r ? Vector3d((*r)[3 * i], (*r)[3 * i + 1], (*r)[3 * i + 2]) : from;
    };
    Vector3d poseZ, poseY;
    if (!cap) {
        ToothLocalFrame* pose = tooth->GetFrame(1);
        poseZ = JawVector(tooth, pose->GetZAxis());
        poseY = JawVector(tooth, pose->GetYAxis());
    }

    // Front flank: from the front base line up to the side-0 gum point.
    Vector3d a = cap ? v0 - v3 : poseZ, b = cap ? v0 - v3 : poseY * -1.0;
    a = Normalized(a);
    b = Normalized(b);
    Vector3d r[4];
    segment(0, v0, v1, a, b, fA[0], fA[1], e, r);
    add(v0);
    for (const Vector3d& q : r) add(q);

    // Crest: over to the gum curve or the side-1 gum point.
    Vector3d c = cap ? (v1 + v2) * 0.5 - (v0 + v3) * 0.5 : JawVector(tooth, tooth->GetFrame(0)->GetZAxis());
    c = Normalized(c);
    const bool towardsGumCurve =
        !cap && ((code == first && (k == 2 || k == 3)) || (code == last && k == 0) || (first < code && code < last && k != 1));
    const Vector3d g = towardsGumCurve ? ToVector(station.gumCurvePoints[k]) : v2;
    const bool endTooth = !cap && ((k == 0 && code == first) || (k == 2 && code == last)) && !tooth->IsExtracted();
    if (endTooth) {
        add(v1);
        for (int i = 0; i < 3; ++i) add(ToVector(station.endPoints[code == first ? i : 3 + i]));
    } else {
        segment(1, v1, g, a, c, p[0], p[1], 0.0f, r);
        add(cap ? (lastAdded + r[0]) * 0.5 : v1);
        for (int i = 0; i < 3; ++i) add(r[i]);
    }

    // Back flank: down to the back base line.
    a = cap ? v3 - v0 : poseZ;
    b = cap ? v3 - v0 : poseY;
    a = Normalized(a);
    b = Normalized(b);
    const Vector3d p2 = towardsGumCurve ? g : ToVector(station.side1Points[k]);
    const Vector3d q2 = v3;
    segment(2, p2, q2, a, b, fC[0], fC[1], e, r);
    add(cap ? (lastAdded + r[0]) * 0.5 : p2);
    for (const Vector3d& q : r) add(q);
    add(q2);

    if (!sound) return;
    curve->Interpolate();
    curve->SetSampleCount(130);
    curve->BuildSampleTable();
    station.curves[k] = std::move(curve);
}

void GingivaSurface::BuildSectionCurves(int jaw) {
    FinishMeshBuild();
    const int first = arch_.GetFirstTooth(jaw, false), last = arch_.GetLastTooth(jaw, false);
    const float standard[2] = {0.3f, 0.6f}, none[2] = {0.0f, 0.0f};
    auto changed = [&](int slot) { return slot >= 0 && (changedFlags_[slot] || toothStates_[slot] == 2); };
    for (int s = jaw == 0 ? 1 : 17; s <= (jaw == 0 ? 16 : 32); ++s) {
        if (!arch_.HasTooth(s)) continue;
        GumStation& station = *GetStationOfSlot(s);
        const int j = jaw == 0 ? s : s - 16;
        const int c = slotLinks_[s].gapClass;
        const int state = toothStates_[s];
        const int prev = arch_.GetPreviousTooth(s, true), next = arch_.GetNextTooth(s, true);
        if (state == 1) {
            if (c == -1 || c == 1)
                for (auto& curve : station.curves) curve.reset();
            if (c == 1) {
                const float p[2] = {0.7f, 0.7f};
                BuildSectionCurve(jaw, s, 1, first, last, standard, p, standard, 0.4f, false);
            } else if (c == 0) {
                for (int k = 0; k < 3; ++k) {
                    const float v = k == 1 ? 0.3f : 0.8f;
                    const float p[2] = {v, v};
                    BuildSectionCurve(jaw, s, k, first, last, standard, p, standard, 0.4f, false);
                }
                station.curves[3].reset();
            }
        } else if (changed(s) || changed(prev) || changed(next)) {
            for (int k = 0; k < 3; ++k) {
                float v;
                if (k == 1)
                    v = j < 4 || j > 13 ? -0.2f : 0.3f;
                else
                    v = j < 3 || j > 14 ? 0.2f : (j == 3 || j == 14) ? 0.4f : 0.8f;
                const float p[2] = {v, v};
                BuildSectionCurve(jaw, s, k, first, last, standard, p, standard, 0.4f, false);
            }
            if (c == 2) {
                const int n = slotLinks_[s].next;
                if (n >= 0 && !(jaw == 0 && n > 16)) {
                    GumStation* other = GetStationOfSlot(n);
                    SetPoint(station.side0Points[3],
                             (ToVector(station.side0Points[1]) + ToVector(other->side0Points[1])) * 0.5);
                    const float v = j < 3 || j > 14 ? 0.2f : (j == 3 || j == 14) ? 0.4f : 0.8f;
                    const float p[2] = {v, v};
                    BuildSectionCurve(jaw, s, 3, first, last, standard, p, standard, 0.4f, false);
                }
            } else {
                station.curves[3].reset();
            }
        }
        if (s == first && (changedFlags_[s] || state == 1)) {
            BuildEndStation(jaw, 0, 0.5f);
            const GumStation& cap = *stations_[jaw][0];
            const double dc = (ToVector(cap.side0Points[0]) - ToVector(station.side0Points[0])).Length();
            for (int k = 0; k < 3; ++k) {
                const float v = static_cast<float>(1.5 + 0.05 * dc * k);
                const float p[2] = {v, v};
                BuildSectionCurve(jaw, 0, k, first, last, none, p, none, 0.0f, false);
            }
        }
        if (s == last && (changedFlags_[s] || state == 1)) {
            BuildEndStation(jaw, 1, 0.5f);
            const GumStation& cap = *stations_[jaw][kStations - 1];
            const double dc = (ToVector(cap.side0Points[2]) - ToVector(station.side0Points[2])).Length();
            for (int k = 0; k < 3; ++k) {
                const float v = static_cast<float>(1.5 + 0.05 * dc * (2 - k));
                const float p[2] = {v, v};
                BuildSectionCurve(jaw, 39, k, first, last, none, p, none, 0.0f, false);
            }
        }
    }
    ClearChangedFlags(jaw);
    ClearRestoredStates(jaw);
}

void GingivaSurface::ClearChangedFlags(int jaw) { ClearJawFlags(changedFlags_, jaw); }

void GingivaSurface::ClearRestoredStates(int jaw) { ClearJawRestoredStates(toothStates_, jaw); }

void GingivaSurface::BuildJaw(int jaw) {
    DentalArchAssembly* arch = arch_.GetDentalArch();
    if (!arch || !arch->JawHasTeeth(jaw)) return;
    // The curves below renew what a build still running reads.
    FinishMeshBuild();
    Stopwatch watch;
    ClassifyGaps();
    BuildJawGumCurve(jaw);
    BuildBaseLines(jaw, frontLines_[jaw].get(), backLines_[jaw].get());
    SampleStations(jaw);
    UpdateStationPoints(jaw);
    BuildSectionCurves(jaw);
    times_.curves = watch.Lap();

    // A tooth without a gum line splits the gum into pieces on either side
    // of it: no gum is skinned across its crown.
    std::vector<std::vector<NurbsCurve*>> runs(1);
    for (int i = 0; i < kStations; ++i) {
        const int slot = jaw == 0 ? i : i + 16;
        if (i >= 1 && i <= 16 && LacksGumLine(gumLineInfo_, arch_.GetTooth(slot), slot)) {
            if (!runs.back().empty()) runs.emplace_back();
            continue;
        }
        for (auto& curve : stations_[jaw][i]->curves)
            if (curve) runs.back().push_back(curve.get());
    }
    // The gum keeps beneath what a crown overhangs.
    std::vector<SceneGumLine> lines = JawGumLines(arch_, gumLineInfo_, jaw);
    for (SceneGumLine& line : lines) line.underside = UndersideOf(line.slot);
    ClearChangedFlags(jaw);
    const int outSide = arch_.GetArchXSign(jaw) < 0.0 ? -1 : 1;
    // From here on the build reads only the section curves, the gum lines
    // and the crowns' undersides, none of which changes before it is
    // finished: one skin runs on the worker; pieces (their append filter's
    // pipeline) are built here.
    const bool onWorker = runs.size() == 1;
    auto build = [this, runs = std::move(runs), lines = std::move(lines), outSide, watch, jaw,
                  debugFile = debugFile_]() mutable {
        vtkSmartPointer<vtkPolyData> output;
        if (runs.size() == 1) {
            GingivaArchSurface surface;
            for (NurbsCurve* curve : runs[0]) surface.AddSectionCurve(curve);
            surface.SetGridSize(kGridAlong, kGridAcross);
            surface.Build();
            surface.BuildSampleGrid();
            // Each point keeps beneath its own cell of a crown's underside:
            // lowered by the cells around it too, the gum beside a canine's tip
            // arc steps down along the canine's wall. A tip laid onto a
            // column's plane keeps the line's height: lowered beneath the
            // neighbouring crown (a low line's tip beside a higher crown),
            // the gum between that column and the next passes beneath the
            // tip; the steps are moved off the crowns below.
            FitGridToGumLines(surface.GetGridPoints(), surface.GetGridRows(), surface.GetGridColumns(), lines, true,
                              true, false, false);
            ShapeGumSkinEnds(surface.GetGridPoints(), surface.GetGridRows(), surface.GetGridColumns());
            MendBuiltGum(surface.GetGridPoints(), surface.GetGridRows(), surface.GetGridColumns(), lines, outSide,
                         MendedSurface::First, jaw, debugFile);
            times_.skin = watch.Lap();
            surface.SetDeepDiagonals(outSide);
            output = surface.BuildOutput();
        } else {
            output = SkinGumPieces(runs, kGridAlong, kGridAcross, lines);
            times_.skin = watch.Lap();
        }
        times_.caps = watch.Lap();
        return output;
    };
    if (onWorker)
        StartMeshBuild(jaw, std::move(build));
    else
        ShowBuiltMesh(jaw, build());
}

void GingivaSurface::ShowBuiltMesh(int jaw, vtkPolyData* mesh) {
    Stopwatch watch;
    GumSurfaceBase::ShowBuiltMesh(jaw, mesh);
    times_.copies = watch.Lap();
}

void GingivaSurface::Rebuild() {
    if (!LinesLoaded()) return;
    RecordToothWidths();
    CutEndTooth(0, 0);
    CutEndTooth(0, 1);
    CutEndTooth(1, 0);
    CutEndTooth(1, 1);
    BuildJaw(0);
    BuildJaw(1);
}

}  // namespace gum
