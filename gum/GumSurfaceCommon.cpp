/*
 * Turns runs of section curves into one gum mesh and supplies the geometry and slot bookkeeping
 * around that step. In SkinGumPieces each run becomes a sampled grid, which is fitted to the gum
 * lines, repaired and then appended to the other pieces. The remaining functions measure gum lines
 * and jaw directions, find a slot's station, and record which teeth changed. They share no state
 * of their own: the arrays, mappers and smart pointers they fill belong to the caller.
 */
#include "gum/GumSurfaceCommon.h"

#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "gum/GumArchView.h"
#include "gum/GingivaArchSurface.h"
#include "gum/GumLineInfo.h"
#include "gum/GumRepair.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"

#include <vtkActor.h>
#include <vtkAppendPolyData.h>
#include <vtkPolyData.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include <algorithm>

namespace gum {

Vector3d UnitVector(Vector3d v) {
    const double length = v.Length();
    return length > 0.0 ? v * (1.0 / length) : v;
}

Vector3d GumLineMiddle(vtkPolyData* line, const Vector3d& origin) {
    vtkPoints* points = line ? line->GetPoints() : nullptr;
    const vtkIdType n = points ? points->GetNumberOfPoints() : 0;
    if (n == 0) return origin;
    Vector3d sum(0, 0, 0);
    for (vtkIdType i = 0; i < n; ++i) {
        double p[3];
        points->GetPoint(i, p);
        // This is the mean of the points, not of the line's length, so a densely sampled stretch
        // pulls the middle towards itself.
        sum = sum + Vector3d(p[0], p[1], p[2]);
    }
    return sum * (1.0 / static_cast<double>(n));
}

bool OuterCrossings(const std::vector<Vector3d>& crossings, Vector3d out[2]) {
    const std::size_t n = crossings.size();
    if (n < 2) return false;
    std::size_t a = 0, b = 1;
    // Starting below zero lets the first pair be taken even when all crossings coincide. Since j
    // runs above i and the test is strict, the earlier crossing comes first and a tie keeps the
    // pair found first.
    double farthest = -1.0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const double d = (crossings[i] - crossings[j]).Length();
            if (d > farthest) {
                farthest = d;
                a = i;
                b = j;
            }
        }
    out[0] = crossings[a];
    out[1] = crossings[b];
    return true;
}

void MakeGumMesh(vtkSmartPointer<vtkPolyData>& polyData, vtkPolyDataMapper* mapper,
                 vtkSmartPointer<vtkActor>& actor) {
    polyData = vtkSmartPointer<vtkPolyData>::New();
    mapper->SetInputData(polyData);
    actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(1.0, 0.47, 0.47);
    actor->GetProperty()->SetLineWidth(8.0f);
}

int GumLinePointCount(IGumLineInfo* lines, int slot) {
    return lines ? lines->GetKeyPointCount(slot) : 0;
}

bool LacksGumLine(IGumLineInfo* lines, ToothActor* tooth, int slot) {
    // With lines null the count is 0, so a present, unextracted tooth then counts as lacking its
    // line.
    return tooth && !tooth->IsExtracted() && GumLinePointCount(lines, slot) <= 0;
}

vtkSmartPointer<vtkPolyData> SkinGumPieces(const std::vector<std::vector<NurbsCurve*>>& runs, int along, int across,
                                           const std::vector<SceneGumLine>& lines) {
    constexpr std::size_t kFewestCurves = 6;
    std::size_t total = 0;
    for (const auto& run : runs)
        if (run.size() >= kFewestCurves) total += run.size();
    vtkNew<vtkAppendPolyData> append;
    int pieces = 0;
    for (const auto& run : runs) {
        if (run.size() < kFewestCurves) continue;
        GingivaArchSurface surface;
        for (NurbsCurve* curve : run) surface.AddSectionCurve(curve);
        // A lone run gets all the columns. Otherwise, with across 200 and runs of 10 and 30
        // curves, the shares are 50 and 150; the floor of four columns per curve (40 and 120)
        // takes over only when across is small.
        const int columns =
            runs.size() == 1 ? across
                             : std::max(4 * static_cast<int>(run.size()),
                                        static_cast<int>(across * run.size() / std::max<std::size_t>(total, 1)));
        surface.SetGridSize(along, columns);
        // A run that fails here is left out and the other runs still give their pieces.
        if (!surface.Build() || !surface.BuildSampleGrid()) continue;
        // The grid is changed after sampling and before BuildOutput, so that the output is made
        // from the fitted and repaired points.
        FitGridToGumLines(surface.GetGridPoints(), surface.GetGridRows(), surface.GetGridColumns(), lines);
        RepairGumGrid(surface.GetGridPoints(), surface.GetGridRows(), surface.GetGridColumns(), lines, 0);
        vtkSmartPointer<vtkPolyData> piece = surface.BuildOutput();
        if (!piece || piece->GetNumberOfPoints() == 0) continue;
        append->AddInputData(piece);
        ++pieces;
    }
    auto out = vtkSmartPointer<vtkPolyData>::New();
    if (pieces == 0) return out;
    append->Update();
    // The deep copy gives the caller data of its own, apart from the local append filter.
    out->DeepCopy(append->GetOutput());
    return out;
}

GumStation* StationOfSlot(const std::unique_ptr<GumStation> (&stations)[2][kGumStations], int slot) {
    if (slot < 0 || slot >= kGumSlots) return nullptr;
    // Slot 16 is upper station 16 and slot 17 is lower station 1. Slots 36 to 39 would give
    // indices 20 to 23, past the array, and so return null.
    const int jaw = slot < 17 ? 0 : 1;
    const int index = jaw == 0 ? slot : slot - 16;
    return index >= 0 && index < kGumStations ? stations[jaw][index].get() : nullptr;
}

Vector3d ThroughJaw(ToothActor* tooth, const Vector3d& v) {
    JawAssembly* jaw = tooth->GetJawAssembly();
    if (!jaw || !jaw->CompositeTransform) return v;
    return jaw->TransformVector(v);
}

Vector3d JawBitingDirection(DentalArchView& arch, int jaw) {
    Vector3d sum(0.0, 0.0, 0.0);
    for (int t = jaw == 0 ? 1 : 17; t <= (jaw == 0 ? 16 : 32); ++t) {
        ToothActor* tooth = arch.GetTooth(t);
        // Each axis is scaled to length 1 after the jaw's transform, so every tooth weighs the
        // same even if the transform scales. With no tooth present the sum, and so the result,
        // stays zero.
        if (tooth && !tooth->IsExtracted()) sum = sum + UnitVector(ThroughJaw(tooth, tooth->GetFrame(0)->GetZAxis()));
    }
    return UnitVector(sum);
}

void RecordToothStates(int (&states)[kGumSlots], const IGingivaSurface::SlotState* pairs, int count) {
    // Slots out of range are skipped, and a slot listed twice keeps its last state.
    for (int i = 0; i < count; ++i)
        if (pairs[i].slot >= 0 && pairs[i].slot < kGumSlots) states[pairs[i].slot] = pairs[i].state;
}

void RecordChangedTeeth(std::uint8_t (&flags)[kGumSlots], const int* slots, int count) {
    for (int i = 0; i < count; ++i)
        if (slots[i] >= 0 && slots[i] < kGumSlots) flags[slots[i]] = 1;
}

void ClearJawFlags(std::uint8_t (&flags)[kGumSlots], int jaw) {
    for (int s = jaw == 0 ? 0 : 17; s <= (jaw == 0 ? 16 : 39); ++s) flags[s] = 0;
}

void ClearJawRestoredStates(int (&states)[kGumSlots], int jaw) {
    for (int s = jaw == 0 ? 0 : 17; s <= (jaw == 0 ? 16 : 39); ++s)
        if (states[s] == 2) states[s] = 0;
}

void ShowGumPointMarkers(ToothPointMarkers* markers, IGumLineInfo* lines, ToothActor* tooth,
                         const TaggedPoint3f (&shown)[2][kGumSlots][3]) {
    if (!tooth || !markers || !lines) return;
    const int n = tooth->GetToothNumber();
    if (n < 0 || n >= kGumSlots) return;
    markers->ClearTooth(n);
    // The shown array holds three points per side, so a larger setting is cut to 3. The old
    // markers are already gone by now, so a count of 0 leaves the tooth without any.
    const int k = std::min(lines->GetPointsPerSide(), 3);
    for (int i = 0; i < k; ++i) {
        markers->AddPoint(n, ToVector(shown[1][n][i]));
        markers->AddPoint(n, ToVector(shown[0][n][i]));
    }
}

// Both are defined here because vtkNew needs the complete vtkAppendPolyData, which the header only
// declares.
PolylineGather::PolylineGather() = default;
PolylineGather::~PolylineGather() = default;

void PolylineGather::Keep(vtkSmartPointer<vtkPolyData> polyline) {
    if (!polyline) return;
    append_->AddInputData(polyline);
    ++count_;
}

vtkSmartPointer<vtkPolyData> PolylineGather::NewResult() {
    auto result = vtkSmartPointer<vtkPolyData>::New();
    // The count keeps the filter from being run without an input.
    if (count_ > 0) {
        append_->Update();
        result->ShallowCopy(append_->GetOutput());
    }
    return result;
}

}  // namespace gum
