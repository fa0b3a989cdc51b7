/*
 * Builds a B-spline from stored points and answers position queries on it, either exactly or from
 * a table. Interpolate measures the chords, builds the knots and may replace the points by solved
 * control points. BuildSampleTable then fills two tables: sample positions, read by
 * GetSampledPoint and the polyline, and the first control point of each sample's span, from which
 * EvaluateAt starts its search. HasValidKnots guards the evaluation loops, which index points and
 * knots without further checks.
 */
#include "core/NurbsCurve.h"

#include "core/ClapackFunsPackage.h"
#include "core/PolylineBuilders.h"

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Parameters outside [0, 1] are clamped: the basis functions vanish beyond the
// clamped ends, and a float sample parameter i * step can exceed 1 by a unit
// in the last place (for 10, 20, 60, 70 or 140 samples, for example).
float ClampParameter(float t) {
    if (!(t >= 0.0f)) return 0.0f;  // also NaN
    return t > 1.0f ? 1.0f : t;
}

bool IsDefaultStep(float step) {
    const float marker = -1.0f;
    // Compares the bits, so only exactly -1 counts as the marker; a nearby value is taken as a
    // real step.
    return std::memcmp(&step, &marker, sizeof step) == 0;
}

}  // namespace

NurbsCurve::NurbsCurve()
    : knots_(std::make_unique<NurbsKnotVector>()), points_(std::make_unique<NurbsPointList>()) {}

NurbsCurve::~NurbsCurve() = default;

bool NurbsCurve::AddControlPoint(float x, float y, float z) { return points_->AddPoint(x, y, z); }

bool NurbsCurve::HasValidKnots() const {
    const int n = points_->GetCount();
    // A curve of n points needs n + degree + 1 knots, so 7 points at degree 3 need 11. With that
    // count, a span start of at most n - degree - 1 keeps the point and knot accesses in range.
    return !knotsInvalid_ && n >= degree_ + 1 && knots_->GetCount() == n + degree_ + 1;
}

Vector3f NurbsCurve::PointAt(int i) const {
    const NurbsPoint* p = points_->GetPoint(i);
    return p != nullptr ? p->ToVector() : Vector3f(0.0f, 0.0f, 0.0f);
}

bool NurbsCurve::Interpolate() {
    knots_->Clear();
    solved_ = false;
    float total = 0.0f;
    // Measured before any solve, so the stored chord lengths and total describe the given points
    // even after these are replaced by control points.
    chordLengths_ = points_->GetChordLengths(&total);
    const bool built = BuildChordKnots(degree_, points_.get(), knots_.get(), total,
                                       chordLengths_.empty() ? nullptr : chordLengths_.data());
    if (!built) knots_->Clear();
    knotsInvalid_ = !built;
    totalLength_ = total;
    const int n = points_->GetCount();

    if (built && interpolating_ && degree_ == 3 && n >= 7) {
        // The first and last chords as fractions of the whole: six chords of length 2 give a =
        // 2/12 and b = 1 - 2/12 = 10/12. There are n - 1 chords, so the last has index n - 2.
        const float a = chordLengths_[0] / total;
        const float b = 1.0f - chordLengths_[n - 2] / total;
        const std::vector<float> inverse = BuildInterpolationMatrix(points_.get(), knots_.get(), a, b);
        // A singular system keeps the points as control points.
        solved_ = !inverse.empty();
        if (solved_) SolveControlPoints(inverse.data(), points_.get());
    }
    return !knotsInvalid_;
}

bool NurbsCurve::BuildSampleTable(const NurbsKnotVector* knots) {
    const NurbsKnotVector* u = knots != nullptr ? knots : knots_.get();
    const int n = points_->GetCount();
    const int count = sampleCount_;
    // A substitute knot vector must have the same count as the curve's own, and the curve's own
    // knots must be valid as well.
    if (!HasValidKnots() || u->GetCount() != n + degree_ + 1 || count < 2) {
        // A table of the old points would be stale: drop it.
        sampleTable_.clear();
        spanTable_.clear();
        sampleStep_ = -1.0f;
        return false;
    }
    sampleTable_.assign(3 * static_cast<size_t>(count), 0.0f);
    const float step = static_cast<float>(1.0 / (count - 1));
    spanTable_ = BuildSpanTable(u, degree_, step, count);
    sampleStep_ = step;
    for (int i = 0; i < count; ++i) {
        const float t = ClampParameter(static_cast<float>(i) * step);
        float x = 0.0f, y = 0.0f, z = 0.0f;
        const int s = spanTable_[i];
        // At most degree + 1 basis functions are nonzero at t, so the sum covers control points s
        // to s + degree, four for a cubic.
        for (int j = s; j <= s + degree_; ++j) {
            const float w = BasisFunction(j, degree_, t, u);
            const NurbsPoint* p = points_->GetPoint(j);
            x += w * p->x;
            y += w * p->y;
            z += w * p->z;
        }
        float* out = &sampleTable_[3 * static_cast<size_t>(i)];
        out[0] = x;
        out[1] = y;
        out[2] = z;
    }
    return true;
}

float NurbsCurve::GetSampleStep() const { return static_cast<float>(1.0 / (sampleCount_ - 1)); }

// The step only selects a starting span from the table; the searches then correct it against the
// knots, so a poor guess costs time and leaves the point the same.
void NurbsCurve::EvaluateAt(float t, float* x, float* y, float* z, float step) const {
    *x = *y = *z = 0.0f;
    if (!HasValidKnots()) return;
    t = ClampParameter(t);
    const int n = points_->GetCount();
    const int lastSpan = n - degree_ - 1;
    const float* u = knots_->Data();

    int s = degree_;  // any start: the searches below find the span
    if (!spanTable_.empty()) {
        if (IsDefaultStep(step)) step = GetSampleStep();
        // Adds 0.0005 steps before the cast truncates, so rounding just below a sample still picks
        // that sample: t / step = 41.9997 becomes 42.0002 and gives entry 42.
        const double q = (static_cast<double>(t) / step * 10000.0 + 5.0) / 10000.0;
        // Bounding comes before the integer cast because a zero step yields infinity or NaN, which
        // cannot be converted to an index.
        const double bounded =
            std::isnan(q) ? 0.0 : std::clamp(q, 0.0, static_cast<double>(spanTable_.size() - 1));
        s = spanTable_[static_cast<size_t>(bounded)];
    }
    // The table may stem from a curve with more points, so the start is forced into range first.
    // For 7 points with inner knots 0.25, 0.5 and 0.75, t = 0.6 ends at s = 2, the span from 0.5
    // to 0.75, using control points 2 to 5.
    s = std::clamp(s, 0, lastSpan);
    // Move on from spans that end below t (the table rounds near knots and may
    // have been built for another step), and back from spans that start above it.
    while (s < lastSpan && u[s + degree_ + 1] < t) ++s;
    while (s > 0 && u[s + degree_] > t) --s;

    for (int j = s; j <= s + degree_; ++j) {
        const float w = BasisFunction(j, degree_, t, knots_.get());
        const NurbsPoint* p = points_->GetPoint(j);
        *x += w * p->x;
        *y += w * p->y;
        *z += w * p->z;
    }
}

bool NurbsCurve::GetSampledPoint(float t, float* out) const {
    if (IsDefaultStep(sampleStep_) || spanTable_.empty() || sampleTable_.empty()) return false;
    // Count and step come from the table as built, since SetSampleCount may have changed
    // sampleCount_ afterwards.
    const int count = static_cast<int>(sampleTable_.size() / 3);
    const float step = sampleStep_;
    t = ClampParameter(t);
    // The index rounds up when t lies within 0.005 steps below a sample.
    const double q = std::trunc(static_cast<double>(t) / step * 1000.0 + 5.0);
    int k = static_cast<int>(std::clamp(q, 0.0, 1000.0 * (count - 1))) / 1000;
    k = std::clamp(k, 0, count - 1);
    const float* samples = sampleTable_.data();
    // Between samples the lower one is returned unchanged: t at 41.5 steps gives sample 41. Only
    // an index that was rounded up can make the difference negative.
    if (t - static_cast<float>(k) * step > -0.00005f || k == 0) {
        std::memcpy(out, samples + 3 * k, 3 * sizeof(float));
        return true;
    }
    // t lies noticeably below sample k (coarse tables only): interpolate
    // between the samples on either side of it.
    const int j = k - 1;
    // With 11 samples, t = 0.9996 is 9.996 steps and rounds up to k = 10. It lies 0.0004 below
    // that sample, so j = 9 and f = 0.996.
    const float f = std::clamp((t - static_cast<float>(j) * step) / step, 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) out[c] = (1.0f - f) * samples[3 * j + c] + f * samples[3 * k + c];
    return true;
}

std::optional<Vector3f> NurbsCurve::GetCurvePointOfControlPoint(int i) const {
    if (totalLength_ == 0.0f || !HasValidKnots() || i < 0 || i >= points_->GetCount())
        return std::nullopt;
    Vector3f out;
    // A clamped curve starts at its first control point, so no evaluation or sample table is
    // needed here.
    if (i == 0) {
        points_->GetPointXYZ(i, &out.x, &out.y, &out.z);
        return out;
    }
    // After the solve the control points no longer lie on the curve; the given
    // point is where the curve passes at its parameter.
    if (solved_) {
        EvaluateAt(points_->GetParameter(i), &out.x, &out.y, &out.z);
        return out;
    }
    float sampled[3];
    if (!GetSampledPoint(points_->GetParameter(i), sampled)) return std::nullopt;
    return Vector3f(sampled);
}

vtkSmartPointer<vtkPolyData> NurbsCurve::GetSamplePolyLine() const {
    if (knots_->GetCount() == 1 || points_->GetCount() == 0 || sampleTable_.empty()) return nullptr;
    return BuildPolyLine(sampleTable_.data(), static_cast<int>(sampleTable_.size() / 3));
}

vtkSmartPointer<vtkPolyData> NurbsCurve::GetControlPolygon() const {
    const int n = points_->GetCount();
    vtkNew<vtkPoints> pts;
    vtkNew<vtkCellArray> lines;
    vtkNew<vtkCellArray> verts;
    pts->SetNumberOfPoints(n);
    for (vtkIdType k = 0; k < n; ++k) {
        const NurbsPoint* p = points_->GetPoint(static_cast<int>(k));
        pts->SetPoint(k, p->x, p->y, p->z);
        verts->InsertNextCell(1, &k);
        // The last point starts no segment, so n points give n - 1 lines, and a single point gives
        // just its vertex.
        if (k + 1 < n) {
            const vtkIdType ids[2] = {k, k + 1};
            lines->InsertNextCell(2, ids);
        }
    }
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(pts);
    poly->SetLines(lines);
    poly->SetVerts(verts);
    return poly;
}

// Degree, sample count and the interpolating flag survive, so a refilled curve is built with the
// same settings.
void NurbsCurve::Reset() {
    knots_->Clear();
    points_->RemoveAll();
    sampleTable_.clear();
    knotsInvalid_ = true;
    solved_ = false;
    totalLength_ = 0.0f;
    chordLengths_.clear();
}

// Sums 50 straight chords between parameters 0.02 apart, so a bent curve comes out slightly short.
// Without valid knots EvaluateAt yields zeros and the length is 0.
float NurbsCurve::ApproximateLength() const {
    float length = 0.0f;
    for (int k = 0; k < 50; ++k) {
        float a[3], b[3];
        EvaluateAt(static_cast<float>(k) * 2.0f / 100.0f, &a[0], &a[1], &a[2]);
        EvaluateAt(static_cast<float>(k + 1) * 2.0f / 100.0f, &b[0], &b[1], &b[2]);
        const double dx = static_cast<double>(b[0]) - a[0];
        const double dy = static_cast<double>(b[1]) - a[1];
        const double dz = static_cast<double>(b[2]) - a[2];
        length += static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return length;
}

void NurbsCurve::GetControlPointXYZ(int i, float* x, float* y, float* z) const {
    points_->GetPointXYZ(i, x, y, z);
}
