/*
 * Turns a slider position into a cutting plane and a jaw mesh into a flat outline. PlaceCut takes
 * two neighbouring points of the arch curve for the plane's origin and direction; CutMesh
 * intersects the triangles with that plane in the mesh's own coordinates; FlattenSection lays the
 * result into z = 0 and drops what lies too far across the arch. PlaneMeshTransform uses the same
 * cut to stand the visible plane there. Nothing is kept between calls, so the same cut must be
 * passed to each step.
 */
#include "analysis/BiteSection.h"

#include "core/CommonMethod.h"
#include "core/NurbsCurve.h"
#include "core/ToothLocalFrame.h"

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <cmath>
#include <vector>

namespace bitesection {

namespace {

Vector3d CurvePoint(const NurbsCurve& curve, vtkLinearTransform* chartTransform, float t) {
    float x, y, z;
    curve.EvaluateAt(t, &x, &y, &z);
    double p[3] = {x, y, z};
    if (chartTransform) chartTransform->TransformPoint(p, p);
    return Vector3d(p[0], p[1], p[2]);
}

void ToFloats(const Vector3d& v, float out[3]) {
    out[0] = float(v.x);
    out[1] = float(v.y);
    out[2] = float(v.z);
}

// A zero vector comes back unchanged instead of being divided by zero.
Vector3d Unit(Vector3d v) {
    const double length = v.Length();
    return length > 0 ? v.Scale(1.0 / length) : v;
}

}  // namespace

// The direction is the chord from the position's point to the next one, not a tangent. Position 50
// takes the curve at 50/200 = 0.25 and 51/200 = 0.255. Position 199 is the last that works, as its
// second point is the curve's end at 200/200; 199.5 is refused.
bool PlaceCut(const NurbsCurve& curve, vtkLinearTransform* chartTransform, float v, Cut& cut) {
    if (v + 1 > kPositions) return false;
    const Vector3d p = CurvePoint(curve, chartTransform, v / kPositions);
    const Vector3d q = CurvePoint(curve, chartTransform, (v + 1) / kPositions);
    const Vector3d d = Vector3d::Subtract(q, p);
    const double length = d.Length();
    // Equal points (or no curve at all) give no direction: no plane.
    if (!(length > 0) || !std::isfinite(length)) return false;
    cut.origin = p;
    cut.normal = d.Scale(1.0 / length);
    return true;
}

vtkSmartPointer<vtkTransform> PlaneMeshTransform(const Cut& cut, const Vector3d& lowerAxisY, const Vector3d& n) {
    const Vector3d y = Unit(lowerAxisY.Negate());
    const float origin[3] = {0, 0, 0}, down[3] = {0, -1, 0};
    float yf[3], pf[3], df[3];
    ToFloats(y, yf);
    ToFloats(cut.origin, pf);
    ToFloats(cut.normal, df);
    auto m = vtkSmartPointer<vtkTransform>::New();
    // With PostMultiply each step acts after the ones before it, so the order below is the order
    // of movement: turn the mesh, bring it to the cut, then shift it in scene directions.
    m->PostMultiply();
    m->Concatenate(CommonAlignTransform(origin, down, origin, yf));
    m->Concatenate(CommonAlignTransform(origin, yf, pf, df));
    m->Translate(-25 * n.x, -25 * n.y, -25 * n.z);
    // This is D x N, the opposite of the across axis in FlattenSection, so the plane is shifted
    // toward the side on which far section points are dropped.
    const Vector3d across = Unit(Vector3d::Cross(cut.normal, n));
    m->Translate(15 * across.x, 15 * across.y, 15 * across.z);
    return m;
}

vtkSmartPointer<vtkPolyData> CutMesh(vtkPolyData* mesh, const Cut& cut) {
    // Each triangle that the plane crosses gives one line from edge to edge;
    // a point exactly on the plane counts to the front side.
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    vtkNew<vtkCellArray> lines;
    auto section = vtkSmartPointer<vtkPolyData>::New();
    section->SetPoints(points);
    section->SetLines(lines);
    if (!mesh || mesh->GetNumberOfPoints() == 0 || !mesh->GetPolys()) return section;
    const vtkIdType count = mesh->GetNumberOfPoints();
    std::vector<double> xyz(static_cast<std::size_t>(count) * 3), side(static_cast<std::size_t>(count));
    for (vtkIdType i = 0; i < count; ++i) {
        double* p = &xyz[static_cast<std::size_t>(i) * 3];
        mesh->GetPoint(i, p);
        // The normal has unit length, so this is the signed distance from the plane, positive
        // toward the next slider position.
        side[i] = (p[0] - cut.origin.x) * cut.normal.x + (p[1] - cut.origin.y) * cut.normal.y +
                  (p[2] - cut.origin.z) * cut.normal.z;
    }
    // Called only for ends on different sides, one at or above zero and the other below, so the
    // divisor is never zero. Distances 1 and -3 give t = 1 / 4, a quarter of the way from a to b.
    auto crossing = [&](vtkIdType a, vtkIdType b) {
        const double t = side[a] / (side[a] - side[b]);
        const double* p = &xyz[static_cast<std::size_t>(a) * 3];
        const double* q = &xyz[static_cast<std::size_t>(b) * 3];
        return points->InsertNextPoint(p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]), p[2] + t * (q[2] - p[2]));
    };
    vtkCellArray* polys = mesh->GetPolys();
    vtkNew<vtkIdList> ids;
    polys->InitTraversal();
    while (polys->GetNextCell(ids)) {
        // Only triangles are cut; cells of any other size are left out of the outline.
        if (ids->GetNumberOfIds() != 3) continue;
        const vtkIdType v[3] = {ids->GetId(0), ids->GetId(1), ids->GetId(2)};
        const bool front[3] = {side[v[0]] >= 0, side[v[1]] >= 0, side[v[2]] >= 0};
        // Past this test the corners are split one against two, so exactly two edges cross and the
        // ends array is filled without overrun. A triangle touching the plane from behind with one
        // corner gives a line of no length.
        if (front[0] == front[1] && front[1] == front[2]) continue;
        vtkIdType ends[2];
        int n = 0;
        for (int e = 0; e < 3; ++e)
            if (front[e] != front[(e + 1) % 3]) ends[n++] = crossing(v[e], v[(e + 1) % 3]);
        if (n == 2) lines->InsertNextCell(2, ends);
    }
    return section;
}

// Every point is carried over, including those of dropped lines, so the point ids in the line
// cells stay valid without renumbering.
vtkSmartPointer<vtkPolyData> FlattenSection(vtkPolyData* section, const Cut& cut, const Vector3d& n) {
    vtkNew<ToothLocalFrame> frame;
    const Vector3d across = Unit(Vector3d::Cross(n, cut.normal));
    frame->SetFrame(cut.origin, cut.normal, across, n);
    vtkNew<vtkMatrix4x4> toFrame;
    frame->GetMatrix(toFrame);

    const float zero[3] = {0, 0, 0}, xAxis[3] = {1, 0, 0}, yAxis[3] = {0, 1, 0}, down[3] = {0, 0, -1};
    float pf[3], df[3];
    ToFloats(cut.origin, pf);
    ToFloats(cut.normal, df);
    vtkNew<vtkTransform> flat;
    flat->PostMultiply();
    // The three steps carry the cut's origin to zero and its normal to X, then to Y, then to -Z.
    // Points of the section have no extent along the normal, so they end up with z = 0.
    flat->Concatenate(CommonAlignTransform(pf, df, zero, xAxis));
    flat->Concatenate(CommonAlignTransform(zero, xAxis, zero, yAxis));
    flat->Concatenate(CommonAlignTransform(zero, yAxis, zero, down));
    vtkNew<vtkMatrix4x4> toFlat;
    flat->GetMatrix(toFlat);

    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    vtkNew<vtkCellArray> lines;
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->SetPoints(points);
    out->SetLines(lines);
    if (!section || section->GetNumberOfPoints() == 0) return out;
    const vtkIdType count = section->GetNumberOfPoints();
    points->SetNumberOfPoints(count);
    std::vector<char> beyond(static_cast<std::size_t>(count));
    const double* f = toFrame->GetData();
    const double* m = toFlat->GetData();
    for (vtkIdType i = 0; i < count; ++i) {
        double p[3];
        section->GetPoint(i, p);
        // The Y coordinate of the point in the frame: how far across the arch.
        beyond[i] = f[4] * p[0] + f[5] * p[1] + f[6] * p[2] + f[7] < -kAcrossLimit;
        points->SetPoint(i, m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
                         m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]);
    }
    vtkNew<vtkIdList> ids;
    vtkCellArray* cells = section->GetLines();
    // The points are set by now, so a section without line cells returns points that draw nothing.
    if (!cells) return out;
    cells->InitTraversal();
    while (cells->GetNextCell(ids)) {
        bool keep = true;
        // One point beyond the limit is enough to drop the whole line; lines are not clipped at
        // the limit.
        for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k)
            if (beyond[ids->GetId(k)]) keep = false;
        if (keep) lines->InsertNextCell(ids);
    }
    return out;
}

}  // namespace bitesection
