#include "model/ArchFormChartLibrary.h"

#include "core/CommonMethod.h"
#include "core/NurbsCurve.h"
#include "model/ArchFormChart.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchPanel.h"
#include "model/JawAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"

#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include <algorithm>
#include <limits>

namespace {

Vector3d Normalised(Vector3d v) {
    v.Normalize();
    return v;
}

}  // namespace

ArchFormChartLibrary::ArchFormChartLibrary() = default;
ArchFormChartLibrary::~ArchFormChartLibrary() = default;

void ArchFormChartLibrary::CreateCharts() {
    for (int jaw = 0; jaw < 2; ++jaw) {
        Charts[jaw] = vtkSmartPointer<ArchFormChart>::Take(ArchFormChart::New());
        Charts[jaw]->SetJaw(jaw);
        Charts[jaw]->SetOcclusalPlane(Plane);
    }
}

ArchFormChart* ArchFormChartLibrary::GetChart(int jaw) const { return Charts[jaw == 0 ? 0 : 1]; }

bool ArchFormChartLibrary::Present(int slot) const {
    DentalArchAssembly* arch = Panel ? Panel->GetDentalArch() : nullptr;
    return arch && arch->GetTooth(slot) != nullptr;
}

bool ArchFormChartLibrary::ReferencePoint(int slot, Vector3d& p) const {
    if (!Present(slot)) return false;
    ToothActor* tooth = Panel->GetDentalArch()->GetTooth(slot);
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    const float* c = tooth->GetRotateCenter();
    double in[3] = {c[0], c[1], c[2]}, out[3];
    world->TransformPoint(in, out);
    p.Set(out[0], out[1], out[2]);
    return true;
}

Vector3d ArchFormChartLibrary::CurvePoint(ArchFormChart* chart, float t) {
    float x = 0, y = 0, z = 0;
    chart->GetCurve()->EvaluateAt(t, &x, &y, &z, -1.0f);
    Vector3d p(x, y, z);
    if (vtkLinearTransform* user = chart->GetUserTransform()) {
        // The matrix as it stands, without an update.
        double in[4] = {p.x, p.y, p.z, 1.0}, out[4];
        user->GetMatrix()->MultiplyPoint(in, out);
        p.Set(out[0], out[1], out[2]);
    }
    return p;
}

Vector3d ArchFormChartLibrary::Sample(ArchFormChart* chart, int j) {
    return CurvePoint(chart, static_cast<float>(j) / kSamples);
}

int ArchFormChartLibrary::NearestSample(ArchFormChart* chart, const Vector3d& p) const {
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int j = 1; j <= kSamples; ++j) {
        const double d = (Sample(chart, j) - p).Length();
        if (d < bestDistance) {
            bestDistance = d;
            best = j;
        }
    }
    return best;
}

int ArchFormChartLibrary::PrevPresentSlot(int slot) const {
    const int low = slot < 17 ? 1 : 17;
    for (int s = slot - 1; s >= low; --s)
        if (Present(s)) return s;
    return -1;
}

int ArchFormChartLibrary::NextPresentSlot(int slot) const {
    const int high = slot < 17 ? 16 : 39;
    for (int s = slot + 1; s <= high; ++s)
        if (Present(s)) return s;
    return -1;
}

int ArchFormChartLibrary::FindNearestCurveSample(int slot) const {
    Vector3d p;
    if (!ReferencePoint(slot, p)) return -1;
    return NearestSample(GetChart(slot < 17 ? 0 : 1), p);
}

Vector3d ArchFormChartLibrary::GetArchTangentAtTooth(int slot) const {
    const int k = FindNearestCurveSample(slot);
    if (k < 0) return Vector3d(0, 0, 0);
    ArchFormChart* chart = GetChart(slot < 17 ? 0 : 1);
    // At the curve's end the last span serves: there is no sample 101.
    const int first = k < kSamples ? k : kSamples - 1;
    const Vector3d a = Sample(chart, first), b = Sample(chart, first + 1);
    const Vector3d t = (slot <= 8 || slot >= 25) ? a - b : b - a;
    return Normalised(t);
}

Vector3d ArchFormChartLibrary::ComputeGapPoint(int prev, int next, bool lower, int count, int k,
                                               Vector3d* direction) const {
    ArchFormChart* chart = GetChart(lower ? 1 : 0);
    Vector3d p, n;
    const int jp = prev > 0 && ReferencePoint(prev, p) ? NearestSample(chart, p) : 0;
    const int jn = next > 0 && ReferencePoint(next, n) ? NearestSample(chart, n) : kSamples;
    const int m = jp + (k * (jn - jp)) / count;
    const Vector3d pos = Sample(chart, m);
    Vector3d t;
    if (m >= 10) {
        t = pos - CurvePoint(chart, static_cast<float>(m - 10) / kSamples);
    } else {
        // No point ten samples back: look ten samples ahead instead.
        t = CurvePoint(chart, static_cast<float>(m + 10) / kSamples) - pos;
    }
    t.Normalize();
    if (direction) *direction = Normalised(Vector3d::Cross(t, Vector3d(0, 0, 1)));
    return pos;
}

vtkTransform* ArchFormChartLibrary::ComputeGapTransform(int slot) const {
    vtkTransform* pose = vtkTransform::New();
    pose->Identity();
    pose->PostMultiply();
    if (Present(slot)) return pose;
    const int prev = PrevPresentSlot(slot), next = NextPresentSlot(slot);
    const bool lower = slot >= 17;
    int k = 0, count = 0;
    if (prev >= 1) {
        k = slot - prev;
        count = next >= 1 ? next - prev : (lower ? 32 : 16) - prev;
    } else if (next >= 1) {
        k = lower ? slot - 17 : slot;
        count = lower ? next - 17 : next - 1;
    }
    // No tooth on either side: nowhere along the arch to put it.
    if (count <= 0) return pose;
    Vector3d d;
    Vector3d pos = ComputeGapPoint(prev, next, lower, count, k, &d);
    const Vector3d z(0, 0, 1);
    JawAssembly* upper = Panel->GetDentalArch()->UpperJaw;
    vtkMatrix4x4* placement = upper ? upper->GetMatrix() : nullptr;
    if (!lower && placement) {
        vtkNew<vtkTransform> b;
        b->Concatenate(placement);
        vtkNew<vtkTransform> a;
        a->Concatenate(b->GetLinearInverse());
        double in[3] = {pos.x, pos.y, pos.z}, out[3];
        a->TransformPoint(in, out);
        pos.Set(out[0], out[1], out[2]);
        double din[3] = {d.x, d.y, d.z}, dout[3];
        a->TransformVector(din, dout);
        d.Set(dout[0], dout[1], dout[2]);
    }
    const Vector3d x = Normalised(Vector3d::Cross(z, d));
    vtkNew<vtkMatrix4x4> r;
    for (int j = 0; j < 3; ++j) {
        r->SetElement(0, j, x[j]);
        r->SetElement(1, j, d[j]);
        r->SetElement(2, j, z[j]);
    }
    pose->Concatenate(r);
    pose->Translate(pos.x, pos.y, pos.z - 6.0);
    pose->Update();
    return pose;
}

vtkTransform* ArchFormChartLibrary::GetPlaneAlignTransform(int jaw) const {
    ArchFormChart* chart = GetChart(jaw);
    const Vector3d p0 = chart->GetControlPoint(0), p4 = chart->GetControlPoint(4), p6 = chart->GetControlPoint(6);
    const Vector3d a = Normalised(p0 - p4), b = Normalised(p6 - p4);
    const Vector3d n = Normalised(Vector3d::Cross(a, b));
    const Vector3d m = jaw == 0 ? -Plane->GetUpperNormal() : Plane->GetLowerNormal();
    const float fp[3] = {static_cast<float>(p0.x), static_cast<float>(p0.y), static_cast<float>(p0.z)};
    const float fn[3] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
    const float fm[3] = {static_cast<float>(m.x), static_cast<float>(m.y), static_cast<float>(m.z)};
    vtkTransform* align = CommonAlignTransform(fp, fn, fp, fm);
    align->Update();
    return align;
}

void ArchFormChartLibrary::FollowOcclusalPlane(int jaw) {
    if (!Plane) return;
    jaw = jaw == 0 ? 0 : 1;
    ArchFormChart* chart = GetChart(jaw);
    vtkSmartPointer<vtkTransform> align = vtkSmartPointer<vtkTransform>::Take(GetPlaneAlignTransform(jaw));
    NurbsCurve* curve = chart->GetCurve();
    const int n = std::min(curve->GetControlPointCount(), static_cast<int>(ArchFormChart::kPointCount));
    Vector3d points[ArchFormChart::kPointCount];
    for (int i = 0; i < n; ++i) points[i] = chart->GetControlPoint(i);
    curve->Reset();
    for (int i = 0; i < n; ++i) {
        double in[4] = {points[i].x, points[i].y, points[i].z, 1.0}, out[4];
        align->GetMatrix()->MultiplyPoint(in, out);
        curve->AddControlPoint(static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]));
        chart->SetControlPoint(i, Plane->ProjectPointOntoPlane(Vector3d(out[0], out[1], out[2]), jaw));
    }
    chart->RebuildFromControlPoints();
}
