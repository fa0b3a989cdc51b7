// A root surface built from the tooth's gum line: the gum-line ring, a ring
// 0.3 mm inside it, three rings on the way down and the apex ring of radius
// u around the pose frame's Z axis at depth m + g below the frame's origin,
// skinned and capped.
#include "model/ToothRoot.h"

#include "core/NurbsCurve.h"
#include "core/NurbsSkinningSurface.h"
#include "core/ToothLocalFrame.h"
#include "model/GumLineCurve.h"
#include "model/IToothGumLines.h"
#include "model/ToothActor.h"

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr double kInnerOffset = 0.3;

bool AddPoint(NurbsCurve* curve, const Vector3d& p) {
    return curve->AddControlPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

// Interpolation has to succeed before the sample table is built. False makes FinishRoot stop
// before it touches the mesh.
bool Finish(NurbsCurve* curve, int samples) {
    if (!curve->Interpolate()) return false;
    curve->SetSampleCount(samples);
    return curve->BuildSampleTable();
}

// The result is a usable index or -1, so adding one gives the number of points, 0 for an empty
// record, and loops up to it stay within the record's arrays.
int LastIndexOf(const GumLineCurve* record) {
    return std::clamp(static_cast<int>(record->lastIndex), -1, GumLineCurve::kMaxPoints - 1);
}

}  // namespace

void ToothRoot::BuildFromGumLine() {
    if (!Tooth || !GumLines) return;
    GumLineCurve* const* records = GumLines->GetCurvesOfTooth(Tooth->GetToothNumber());
    if (!records) return;
    ToothLocalFrame* pose = Tooth->GetFrame(1);

    // 1. The gum-line ring and the ring just inside it.
    int total = 0;
    for (int c = 0; c < IToothGumLines::kCurvesPerTooth; ++c)
        if (records[c]) total += LastIndexOf(records[c]) + 1;
    if (total < 1) return;
    // The step keeps the sample count below the size of ConstructionPoints for a long gum line:
    // 400 points in one record give step 6 and 67 samples, while 60 points give step 1 and use
    // each one.
    const int step = SampleStep(total);
    for (auto& section : Sections) {
        // New curves drop the control points of an earlier build; pointers obtained from
        // GetSection before this are no longer valid.
        section = std::make_unique<NurbsCurve>();
        section->Reset();
        section->SetInterpolating(true);
    }
    PointCount = 0;
    bool closed = false, first = true, full = false;
    Vector3d firstPoint(0.0, 0.0, 0.0);
    int base = 0;  // running index of the record's point 0 over all records
    for (int c = 0; c < IToothGumLines::kCurvesPerTooth && !full; ++c) {
        const GumLineCurve* record = records[c];
        if (!record) continue;
        const int last = LastIndexOf(record);
        for (int k = 0; k <= last; k += step) {
            const double* n = record->normals[k];
            // Written as a negated range test so that a NaN direction is skipped as well as one
            // out of range.
            if (!(n[0] >= -1.0 && n[0] <= 1.0)) continue;
            // Room for this sample and the ring's closing point.
            if (PointCount + 1 >= kMaxConstructionPoints) {
                full = true;
                break;
            }
            const Vector3d p(record->points[k][0], record->points[k][1], record->points[k][2]);
            AddPoint(Sections[0].get(), p);
            const Vector3d q = pose->WorldToLocalPoint(p);
            if (first) {
                // The first sample seeds all three extremes, so the later comparisons start from a
                // real point of the ring and not from a previous build's values.
                LowestPoint = PositiveYPoint = NegativeYPoint = q;
                firstPoint = p;
                first = false;
            } else {
                if (q.z < LowestPoint.z) LowestPoint = q;
                if (q.y > 0 && q.y > PositiveYPoint.y) PositiveYPoint = q;
                if (q.y < 0 && q.y < NegativeYPoint.y) NegativeYPoint = q;
            }
            // The inner point lies against the record's direction, and it is also kept as the
            // starting point for the rings below.
            const Vector3d inner = p - kInnerOffset * Vector3d(n[0], n[1], n[2]);
            AddPoint(Sections[1].get(), inner);
            ConstructionPoints[PointCount] = inner;
            const int running = base + k;
            // True at the sample after which another step would pass the last point of all
            // records. With 400 points in one record and step 6 that is index 396, since 402 is
            // beyond 399. The first point is then added again to close both rings, and it counts:
            // 67 samples give a PointCount of 68.
            if (running <= total - 1 && running + step > total - 1 && !closed) {
                PointCount += 1;
                AddPoint(Sections[0].get(), firstPoint);
                AddPoint(Sections[1].get(), ConstructionPoints[0]);
                ConstructionPoints[PointCount] = ConstructionPoints[0];
                closed = true;
            }
            PointCount += 1;
        }
        base += last + 1;
    }
    FinishRoot();
}

// Expects a bound tooth, Sections 0 and 1 with their control points, and ConstructionPoints filled
// up to PointCount. Any step that fails returns before the mesh is copied, so the previous mesh
// and placement remain while the sections are already the new ones.
void ToothRoot::FinishRoot() {
    if (PointCount < 1) return;
    const int samples = 2 * PointCount;
    if (!Finish(Sections[0].get(), samples) || !Finish(Sections[1].get(), samples)) return;
    ToothLocalFrame* pose = Tooth->GetFrame(1);

    // 2. Rings down to the apex.
    Vector3d down = pose->GetZAxis().Negate();
    down.Normalize();
    TaggedPoint3f* top = Tooth->GetCachedHighestPoint();
    if (!top) top = Tooth->GetHighestPointCached();
    const double topZ = top ? pose->WorldToLocalPoint(Vector3d(top->x, top->y, top->z)).z : 0.0;
    // Crown height, depth and radius come from the measured extremes. With the top at z 4 and the
    // lowest point at z -3.5, h is 7.5, g is 2.5 and m is 3.5, so the apex lies 6 below the
    // origin. With y extremes of 3 and -2, r is 2 and u is 1.6.
    const double h = std::fabs(topZ - LowestPoint.z);
    const double m = std::fabs(LowestPoint.z);
    const double g = ApexMargin(h);
    const double r = std::fabs(PositiveYPoint.y - NegativeYPoint.y) / 2.5;
    const double u = 0.8 * r;
    for (int i = 0; i < PointCount; ++i) {
        const Vector3d& inner = ConstructionPoints[i];
        const Vector3d local = pose->WorldToLocalPoint(inner);
        // Keeps only the point's direction around the Z axis, so each apex point lies on the same
        // side as its inner point. For local x 3 and y 4, t is 5 and the direction is (0.6, 0.8);
        // with u at 1.6 the ring point is (0.96, 1.28, 0) before it is lowered.
        const double t = std::sqrt(local.x * local.x + local.y * local.y);
        const double cx = local.x / t, cy = local.y / t;
        const Vector3d ring = pose->LocalToWorldPoint(Vector3d(u * cx, u * cy, 0.0));
        const Vector3d apex = ring + (m + g) * down;
        Vector3d e = apex - inner;
        // The length has to be taken before e is normalized. The three middle rings then lie at
        // 40, 60 and 80 percent of the straight way to the apex: 4, 6 and 8 for a length of 10.
        const double length = e.Length();
        e.Normalize();
        AddPoint(Sections[2].get(), inner + e * (length * 2.0 / 5.0));
        AddPoint(Sections[3].get(), inner + e * (length * 3.0 / 5.0));
        AddPoint(Sections[4].get(), inner + e * (length * 4.0 / 5.0));
        AddPoint(Sections[5].get(), apex);
    }
    for (int s = 2; s < kSectionCount; ++s)
        if (!Finish(Sections[s].get(), samples)) return;

    // 3. The skinned surface.
    NurbsSkinningSurface surface;
    surface.SetInterpolating(false);
    // The sections go in from the gum line to the apex, which is why the last column of the grid
    // is the apex ring closed below.
    for (auto& section : Sections) surface.AddSectionCurve(section.get());
    surface.SetGridSize(60, 20);
    if (!surface.Build() || !surface.BuildSampleGrid()) return;
    auto skin = surface.BuildOutput();

    // 4. The apex closed by a fan over the last point of each grid row.
    const int rows = surface.GetGridRows(), columns = surface.GetGridColumns();
    const float* grid = surface.GetGridPoints();
    vtkNew<vtkPoints> ringPoints;
    ringPoints->SetDataTypeToFloat();
    // Grid points are stored row by row with three floats each: with 20 columns the last point of
    // row 2 is point 59, starting at float 177.
    for (int row = 0; row < rows; ++row) ringPoints->InsertNextPoint(grid + 3 * (row * columns + columns - 1));
    vtkNew<vtkCellArray> fan;
    // All triangles share point 0, so five rows give (0,1,2), (0,2,3) and (0,3,4), and fewer than
    // three rows give no cap.
    for (int s = 0; s + 2 < rows; ++s) {
        const vtkIdType tri[3] = {0, s + 1, s + 2};
        fan->InsertNextCell(3, tri);
    }
    vtkNew<vtkPolyData> cap;
    cap->SetPoints(ringPoints);
    cap->SetPolys(fan);

    // 5. The root mesh, placed with the tooth.
    vtkNew<vtkAppendPolyData> append;
    // Appending does not merge points, so skin and cap each keep their own copy of the apex ring.
    append->AddInputData(skin);
    append->AddInputData(cap);
    append->Update();
    Mesh->DeepCopy(append->GetOutput());
    vtkNew<vtkTransform> world;
    Tooth->GetWorldTransform(world, false);
    SetUserTransform(world);
}

void ToothRoot::BuildFromRing(std::vector<Vector3d> ring) {
    // A ring given closed ends where it began.
    if (ring.size() > 1 && (ring.back() - ring.front()).Length() < 1e-9) ring.pop_back();
    if (!Tooth || ring.empty()) return;
    ToothLocalFrame* pose = Tooth->GetFrame(1);
    for (auto& section : Sections) {
        section = std::make_unique<NurbsCurve>();
        section->Reset();
        section->SetInterpolating(true);
    }
    PointCount = 0;
    const int total = static_cast<int>(ring.size());
    const int step = SampleStep(total);
    // The bound leaves one place free for the closing point added after the loop.
    for (int k = 0; k < total && PointCount + 1 < kMaxConstructionPoints; k += step) {
        const Vector3d& p = ring[k];
        const Vector3d q = pose->WorldToLocalPoint(p);
        if (k == 0) {
            LowestPoint = PositiveYPoint = NegativeYPoint = q;
        } else {
            if (q.z < LowestPoint.z) LowestPoint = q;
            if (q.y > 0 && q.y > PositiveYPoint.y) PositiveYPoint = q;
            if (q.y < 0 && q.y < NegativeYPoint.y) NegativeYPoint = q;
        }
        // Without the records' directions across the border, the inner ring
        // lies towards the pose frame's Z axis.
        Vector3d outward(q.x, q.y, 0.0);
        // A point on the Z axis has no outward direction; the vector stays zero and the inner
        // point coincides with the gum-line point.
        if (outward.Length() > 0.0) outward.Normalize();
        const Vector3d inner = p - kInnerOffset * pose->LocalToWorldVector(outward);
        AddPoint(Sections[0].get(), p);
        AddPoint(Sections[1].get(), inner);
        ConstructionPoints[PointCount++] = inner;
    }
    AddPoint(Sections[0].get(), ring.front());
    AddPoint(Sections[1].get(), ConstructionPoints[0]);
    ConstructionPoints[PointCount] = ConstructionPoints[0];
    PointCount += 1;
    FinishRoot();
}

void ToothRoot::BuildFromGumLinePolyData() {
    vtkPolyData* line = Tooth && GumLines ? GumLines->GetToothGumLine(Tooth->GetToothNumber()) : nullptr;
    if (!line || !line->GetPoints()) return;
    std::vector<Vector3d> ring;
    auto add = [&](vtkIdType id) {
        double p[3];
        line->GetPoint(id, p);
        ring.emplace_back(p[0], p[1], p[2]);
    };
    // The line's own order when it has one, else the points' order.
    vtkCellArray* lines = line->GetLines();
    if (lines && lines->GetNumberOfCells() > 0) {
        vtkNew<vtkIdList> ids;
        // Only the first line cell is followed, so points that belong to other cells do not enter
        // the ring.
        lines->GetCellAtId(0, ids);
        for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i) add(ids->GetId(i));
    } else {
        for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) add(i);
    }
    BuildFromRing(std::move(ring));
}

void ToothRoot::BuildFromSectionControlPoints() {
    // The section is null until a build has made it, and then nothing happens.
    NurbsCurve* gumRing = Sections[0].get();
    if (!gumRing) return;
    std::vector<Vector3d> ring;
    for (int i = 0; i < gumRing->GetControlPointCount(); ++i) {
        // An interpolated ring's control points lie off it; the points it
        // passes through are those it was made from.
        if (const std::optional<Vector3f> on = gumRing->GetCurvePointOfControlPoint(i)) {
            ring.emplace_back(on->x, on->y, on->z);
        } else {
            float x, y, z;
            gumRing->GetControlPointXYZ(i, &x, &y, &z);
            ring.emplace_back(x, y, z);
        }
    }
    // The ring is complete before this call because BuildFromRing replaces Sections[0], which
    // destroys the curve gumRing points to.
    BuildFromRing(std::move(ring));
}
