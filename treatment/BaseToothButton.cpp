/*
 * Works out where an attachment stands on a tooth crown and which way its frame points. Rebuild
 * puts Position back on PickPoint, then has WalkDirection walk the mesh both ways along each walk
 * axis. Those walks fill Paths, may move Position onto a chord, and yield two candidate axes. The
 * frame comes either from these candidates or from OrientFromSurfaceNormal, and Normal is their
 * cross product, written last. PickPoint, PickCell, the walk axes, NormalHint and Tooth must be
 * set beforehand. Degenerate directions surface as NaN from Unit and are caught with IsFinite.
 */
#include "treatment/BaseToothButton.h"

#include "core/ToothLocalFrame.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/GumLineCurve.h"
#include "model/ToothActor.h"
#include "treatment/CrownPointNormals.h"
#include "treatment/ToothButtonCollection.h"

#include <vtkObjectFactory.h>

#include <algorithm>
#include <cmath>

vtkStandardNewMacro(BaseToothButton);

namespace {

// The point of the line through a and b nearest to q.
Vector3d NearestOnLine(const Vector3d& a, const Vector3d& b, const Vector3d& q) {
    // The points a and b must differ: equal ones make d NaN, and the returned point with it.
    const Vector3d d = BaseToothButton::Unit(a - b);
    return a + (q - a).Dot(d) * d;
}

}  // namespace

Vector3d BaseToothButton::PathPoint(const GumLineCurve& path, int i) {
    return Vector3d(path.points[i][0], path.points[i][1], path.points[i][2]);
}

BaseToothButton::BaseToothButton() = default;
BaseToothButton::~BaseToothButton() = default;

// Rebuild restarts from PickPoint, so a standing point set without it would be lost at the next
// rebuild.
void BaseToothButton::SetPosition(float x, float y, float z) {
    PickPoint.Set(x, y, z);
    Position.Set(x, y, z);
}

int BaseToothButton::IntersectLineWithPlane(const Vector3d& linePoint, const Vector3d& lineDirection,
                                            const Vector3d& planePoint, const Vector3d& planeNormal, Vector3d& out) {
    const double d = lineDirection.Dot(planeNormal);
    const double s = linePoint.Dot(planeNormal) - planePoint.Dot(planeNormal);
    if (std::fabs(d) < 0.005) return std::fabs(s) < 0.005 ? 0 : 1;
    // For a line from (0,0,3) along (0,0,-1) and the plane z = 0 with normal (0,0,1), d is -1 and
    // s is 3, so the step is 3 and out is the origin.
    out = linePoint + (-s / d) * lineDirection;
    return 2;
}

int BaseToothButton::HighestPathPoint(const GumLineCurve& path, int count, const Vector3d& axis) const {
    vtkNew<ToothLocalFrame> frame;
    frame->SetFrame(PickPoint, axis, NormalHint, Unit(Vector3d::Cross(axis, NormalHint)));
    const int n = std::min(count, GumLineCurve::kMaxPoints);
    int best = 0;
    double bestHeight = 0;
    int scanned = 0;
    // Height is the local y, measured along NormalHint. A component of -1 marks the end of the
    // points, and ties keep the earlier index.
    for (int i = 0; i < n; ++i) {
        const Vector3d p = PathPoint(path, i);
        if (p.x == -1 || p.y == -1 || p.z == -1) break;
        const double h = frame->WorldToLocalPoint(p).y;
        if (i == 0 || h > bestHeight) {
            best = i;
            bestHeight = h;
        }
        ++scanned;
    }
    // The start point itself is never the highest of a longer walk.
    return scanned > 1 && best == 0 ? 1 : best;
}

bool BaseToothButton::WalkDirection(const Vector3d& axis, int first, Vector3d& result) {
    if (!Tooth) return false;
    vtkNew<ToothLocalFrame> frame;
    frame->SetFrame(PickPoint, axis, NormalHint, Unit(Vector3d::Cross(axis, NormalHint)));
    const Vector3d unused(0, 0, 0);
    const Vector3d directions[2] = {axis, Unit(axis.Negate())};
    Vector3d highest[2], end[2];
    auto walk = [&] {
        for (int k = 0; k < 2; ++k) {
            int count = 0;
            Paths[first + k] = Tooth->WalkOnSurface(StartCells[first + k], PickPoint, PickCell, unused, -1,
                                                    directions[k], unused, count, WalkLength);
            const GumLineCurve& path = *Paths[first + k];
            highest[k] = PathPoint(path, HighestPathPoint(path, count, axis));
            // The clamp keeps the index inside the array: a count of 0 reads point 0, one above
            // kMaxPoints reads the last slot.
            end[k] = PathPoint(path, std::clamp(count - 1, 0, GumLineCurve::kMaxPoints - 1));
            // The cell found here seeds the next walk in this direction, also across rebuilds.
            StartCells[first + k] = path.cellIds[0];
        }
    };
    walk();
    // With both ends at one point the chord has no direction; result and Position are left
    // untouched.
    if ((end[0] - end[1]).Length() < 1e-7) {
        walk();
        return false;
    }
    result = Unit(end[0] - end[1]);
    // Over a hollow the attachment rests on the chord between the highest
    // points of the two walks, then on the chord between their ends.
    auto height = [&](const Vector3d& p) { return frame->WorldToLocalPoint(p).y; };
    const Vector3d overPick = NearestOnLine(highest[1], highest[0], PickPoint);
    if (height(overPick) > height(PickPoint)) Position = overPick;
    // This chord is measured from Position, which the chord between the highest points may just
    // have moved.
    const Vector3d overEnds = NearestOnLine(end[1], end[0], Position);
    if (height(overEnds) > height(Position)) Position = overEnds;
    return true;
}

// Leaves axis unwritten on failure; tooth numbers 0 to 39 are accepted.
bool BaseToothButton::CrownAxis(int toothNumber, Vector3d& axis) const {
    ClinicalCrownMajorAxis* axes = Collection ? Collection->GetCrownAxes() : nullptr;
    if (!axes || !axes->IsLoaded() || toothNumber < 0 || toothNumber >= 40) return false;
    axis = axes->GetAxisVector(toothNumber, true);
    return true;
}

bool BaseToothButton::OrientFromSurfaceNormal() {
    if (!Tooth || !Tooth->GetMesh()) return false;
    const int number = Tooth->GetToothNumber();
    Vector3d c;
    if (!CrownAxis(number, c)) return false;
    c.Normalize();
    Vector3d n;
    // Serves when there is no collection, which gets this far only if an override of CrownAxis
    // supplies the axis.
    CrownPointNormals own;
    CrownPointNormals* normals = Collection ? Collection->GetCrownNormals(number) : &own;
    if (!normals || !normals->NormalNearest(Tooth->GetMesh(), PickPoint, n)) return false;
    Vector3d u, v;
    const bool frontTooth = (number >= 4 && number <= 13) || (number >= 20 && number <= 29);
    if (frontTooth) {
        // u becomes the part of the crown axis perpendicular to the normal. With n = (0,0,1) and c
        // = (0,1,0), v is (-1,0,0) and u is (0,1,0), so u cross v gives n back.
        v = Unit(Vector3d::Cross(n, c));
        u = Unit(Vector3d::Cross(v, n));
    } else {
        // Molars take the crown axis and the pose frame's mesial direction.
        const Vector3d x = Tooth->GetFrame(1)->GetXAxis();
        // The measured normal is replaced here, though finding one was still required above. v
        // ends up as the reversed x axis made perpendicular to c.
        n = Unit(Vector3d::Cross(c, x.Negate()));
        u = c;
        v = Unit(Vector3d::Cross(n, u));
    }
    // No axis, or one along the normal, gives no frame.
    if (!IsFinite(u) || !IsFinite(v) || !IsFinite(Unit(Vector3d::Cross(u, v)))) return false;
    AxisU = u;
    AxisV = v;
    return true;
}

bool BaseToothButton::Rebuild(bool fromSurfaceNormal) {
    Position = PickPoint;
    for (auto& path : Paths) path.reset();
    Vector3d u = AxisU, v = AxisV;
    // Both walks run even when the frame comes from the surface normal, because they also settle
    // Position and Paths; their axes and return values are then ignored.
    const bool walkedA = WalkDirection(WalkAxisA, 0, u);
    const bool walkedB = WalkDirection(WalkAxisB, 2, v);
    if (fromSurfaceNormal) {
        if (!OrientFromSurfaceNormal()) return false;
    } else {
        // Each axis is stored on its own, so a failed walk on one side still lets the other axis
        // change while Normal keeps its old value.
        if (walkedA) AxisU = u;
        if (walkedB) AxisV = v;
        if (!walkedA || !walkedB) return false;
    }
    const Vector3d normal = Unit(Vector3d::Cross(AxisU, AxisV));
    if (!IsFinite(normal)) return false;
    Normal = normal;
    return true;
}
