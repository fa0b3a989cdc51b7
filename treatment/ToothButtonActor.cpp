/*
 * Places one attachment on a crown triangle, moves it over the surface and turns it into bytes and
 * back. Place and AxesOnCell derive a normal and two walk axes from the triangle's corners;
 * Rebuild then derives the frame, and ApplyOrientation puts the result into the actor's user
 * transform. Points and axes are kept in the tooth's mesh coordinates and carried into the world
 * only when the transform is computed, so ApplyOrientation has to run again after the tooth or the
 * attachment has moved.
 */
#include "treatment/ToothButtonActor.h"

#include "collision/CollidableMesh.h"
#include "core/ToothLocalFrame.h"
#include "model/GumLineCurve.h"
#include "model/ToothActor.h"
#include "treatment/ToothButtonCollection.h"

#include <vtkAssembly.h>
#include <vtkObjectFactory.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include <cstdint>
#include <cstring>

vtkStandardNewMacro(ToothButtonActor);

namespace {

// The corners of a crown triangle; false for a cell off the crown.
bool CellCorners(ToothActor* tooth, int cell, Vector3d& a, Vector3d& b, Vector3d& c) {
    CollidableMesh* mesh = tooth ? tooth->GetCollidable() : nullptr;
    if (!mesh || cell < 0 || cell >= mesh->GetNumberOfTriangles()) return false;
    mesh->GetTrianglePoints(cell, a, b, c);
    return true;
}

void PutVector(char* buffer, int& offset, const Vector3d& v) {
    // Copies x, y and z as one run of 24 bytes, so Vector3d must keep them as adjacent doubles in
    // this order.
    std::memcpy(buffer + offset, &v.x, 24);
    offset += 24;
}

Vector3d GetVector(const char* buffer, int& offset) {
    double v[3];
    std::memcpy(v, buffer + offset, 24);
    offset += 24;
    return Vector3d(v[0], v[1], v[2]);
}

}  // namespace

ToothButtonActor::ToothButtonActor() = default;
ToothButtonActor::~ToothButtonActor() = default;

void ToothButtonActor::AddToAssembly(vtkAssembly* assembly) {
    if (assembly) assembly->AddPart(this);
}

void ToothButtonActor::RemoveFromAssembly(vtkAssembly* assembly) {
    if (assembly) assembly->RemovePart(this);
}

void ToothButtonActor::AddToRenderer(vtkRenderer* renderer) {
    if (renderer) renderer->AddActor(this);
}

void ToothButtonActor::RemoveFromRenderer(vtkRenderer* renderer) {
    if (renderer) renderer->RemoveActor(this);
}

void ToothButtonActor::SetMapper(vtkPolyDataMapper* mapper) {
    vtkOpenGLActor::SetMapper(mapper);
    // The colour is reset with each new mapper, so a caller that wants another colour sets it
    // afterwards, as the collection's Install does.
    GetProperty()->SetColor(1, 1, 1);
}

void ToothButtonActor::ComputeOrientation(float ax, float ay, float az, vtkTransform* out, float offset) {
    if (!out || !Tooth) return;
    vtkTransform* world = Tooth->GetWorldTransformRef(false);
    double p[3] = {Position.x, Position.y, Position.z};
    world->TransformPoint(p, p);
    Vector3d axes[3] = {AxisU, AxisV, Normal};
    for (Vector3d& axis : axes) {
        double v[3] = {axis.x, axis.y, axis.z};
        world->TransformVector(v, v);
        axis.Set(v[0], v[1], v[2]);
    }
    const Vector3d origin = Vector3d(p[0], p[1], p[2]) - static_cast<double>(offset) * axes[2];
    vtkNew<ToothLocalFrame> frame;
    frame->SetFrame(origin, axes[0], axes[1], axes[2]);
    out->Identity();
    // With PostMultiply each later call acts after the earlier ones. In VTK's default order the
    // frame would act first and the Z turn last, swinging the shape about the world axes.
    out->PostMultiply();
    out->RotateZ(az);
    out->RotateY(ay);
    out->RotateX(ax);
    out->Concatenate(frame->GetInverseMatrix());
    out->Update();
}

void ToothButtonActor::ApplyOrientation(float ax, float ay, float az, float offset) {
    vtkNew<vtkTransform> transform;
    ComputeOrientation(ax, ay, az, transform, offset);
    SetUserTransform(transform);
}

bool ToothButtonActor::Place(const float point[3], int cell, ToothActor* tooth, const float* axis) {
    Vector3d a, b, c;
    if (!CellCorners(tooth, cell, a, b, c)) return false;
    const Vector3d n = Unit(Vector3d::Cross(b - a, c - a));
    if (!IsFinite(n)) return false;
    Vector3d d;
    if (axis) {
        d.Set(axis[0], axis[1], axis[2]);
    } else {
        // The frame-0 axis that the triangle's plane keeps best, Y on a tie.
        ToothLocalFrame* frame = tooth->GetFrame(0);
        auto kept = [&](const Vector3d& frameAxis, Vector3d& projected) {
            Vector3d onPlane = a;
            // Drops the tip of the axis along the normal onto the triangle's plane. For a unit
            // axis the score is the cosine of its angle to the plane: 1 when it lies in the plane,
            // 0.5 at 60 degrees.
            IntersectLineWithPlane(a + frameAxis, n, a, n, onPlane);
            projected = Unit(onPlane - a);
            return projected.Dot(frameAxis);
        };
        Vector3d dX, dY;
        const double cY = kept(frame->GetYAxis(), dY);
        const double cX = kept(frame->GetXAxis(), dX);
        d = cX > cY ? dX : dY;
        if (tooth->GetToothNumber() < 17) d = d.Negate();
    }
    // n x d makes d, second and n a right-handed set. A given axis is used without being projected
    // into the plane, so only the second axis is sure to be square to the normal.
    const Vector3d second = Unit(Vector3d::Cross(n, d));
    if (!IsFinite(d) || !IsFinite(second)) return false;
    // The members are written from here on, after the last check, so a refused placement leaves
    // the attachment as it was.
    SetPosition(point[0], point[1], point[2]);
    Tooth = tooth;
    NormalHint = n;
    WalkAxisA = d;
    WalkAxisB = second;
    PickCell = cell;
    return true;
}

bool ToothButtonActor::AxesOnCell(int cell, const Vector3d& towards) {
    Vector3d a, b, c;
    if (!CellCorners(Tooth, cell, a, b, c)) return false;
    const Vector3d n = Unit(Vector3d::Cross(b - a, c - a));
    Vector3d onPlane = a;
    IntersectLineWithPlane(a + towards, n, a, n, onPlane);
    const Vector3d first = Unit(onPlane - a);
    const Vector3d second = Unit(Vector3d::Cross(n, first));
    if (!IsFinite(n) || !IsFinite(first) || !IsFinite(second)) return false;
    NormalHint = n;
    WalkAxisA = first;
    WalkAxisB = second;
    return true;
}

void ToothButtonActor::MoveByHandle(int handle, const float angles[3], float offset) {
    const int kind = Collection ? Collection->GetKind() : 0;
    if (handle < 0 || handle > 5) return;
    if (kind == 0) {
        // Entry h is the walk that handle h slides along; handles 4 and 5 turn by plus and minus 5
        // degrees in this kind and by 2 in the others.
        static constexpr int kTracks[4] = {2, 3, 1, 0};
        const float none = 0.0f;
        if (handle < 4) MoveAlongTrack(kTracks[handle], kSlideStep, angles, none);
        else RotateAboutNormal(handle == 4 ? 5.0 : -5.0, angles, none);
        return;
    }
    // The pairs of walks are swapped between the jaws: handle 1 takes walk 1 on a lower tooth and
    // walk 0 on an upper one. An attachment without a tooth counts as upper.
    const bool lower = Tooth && Tooth->GetToothNumber() > 16;
    static constexpr int kLowerTracks[4] = {0, 1, 2, 3};
    static constexpr int kUpperTracks[4] = {1, 0, 3, 2};
    if (handle < 4) MoveAlongTrack(lower ? kLowerTracks[handle] : kUpperTracks[handle], kSlideStep, angles, offset);
    else RotateAboutNormal(handle == 4 ? 2.0 : -2.0, angles, offset);
}

void ToothButtonActor::MoveAlongTrack(int track, double distance, const float angles[3], float offset) {
    if (track < 0 || track > 3) return;
    const GumLineCurve* path = Paths[track].get();
    if (!path || path->lastIndex < 1) return;
    const int last = std::min(path->lastIndex, GumLineCurve::kMaxPoints - 1);
    const Vector3d start = PickPoint;
    const int startCell = PickCell;

    // Along the polyline from the pick point through the walk's points.
    Vector3d from = PickPoint, moved;
    double walked = 0;
    int f = 0;
    for (; f <= last; ++f) {
        const Vector3d to = PathPoint(*path, f);
        const double length = (to - from).Length();
        // For a distance of 0.05 with walk points 0.03 and 0.07 along, the first segment is used
        // up and the second is cut 0.02 past its start, with f = 1. The strict comparison means
        // that the segment cut here has a length above zero, which Unit needs.
        if (walked + length > distance) {
            moved = from + (distance - walked) * Unit(to - from);
            break;
        }
        walked += length;
        from = to;
    }
    if (f > last) return;  // the walk ended first
    int cell = path->cellIds[f];
    const Vector3d onTrack = PathPoint(*path, f);
    if ((moved - onTrack).Length() < 0.01) {
        moved = onTrack;
        // The cell the walk runs on from that point; the last point has only its own.
        cell = path->cellIds[f < last ? f + 1 : f];
        StartCells[track] = path->cellIds[f];
    }
    SetPosition(moved.x, moved.y, moved.z);
    PickCell = cell;
    // The old frame's first axis is laid onto the new triangle, so the attachment keeps its
    // heading from cell to cell. AxesOnCell writes the axes only after its checks, so they need no
    // restoring here.
    if (!AxesOnCell(cell, AxisU)) {
        SetPosition(start.x, start.y, start.z);
        PickCell = startCell;
        return;
    }
    if (Rebuild(false)) ApplyOrientation(angles[0], angles[1], angles[2], offset);
    else SetPosition(start.x, start.y, start.z);
}

void ToothButtonActor::RotateAboutNormal(double angle, const float angles[3], float offset) {
    if (angle == 0) return;
    vtkNew<vtkTransform> turn;
    turn->RotateWXYZ(angle, NormalHint.x, NormalHint.y, NormalHint.z);
    double a[3] = {WalkAxisA.x, WalkAxisA.y, WalkAxisA.z};
    turn->TransformVector(a, a);
    WalkAxisA.Set(a[0], a[1], a[2]);
    // The normal is the turning axis and stays as it is; the second axis is computed afresh from
    // it, so that it remains square to both.
    WalkAxisB = Unit(Vector3d::Cross(NormalHint, WalkAxisA));
    Rebuild(false);
    ApplyOrientation(angles[0], angles[1], angles[2], offset);
}

std::unique_ptr<char[]> ToothButtonActor::ToBytes() const {
    auto buffer = std::make_unique<char[]>(kRecordSize);
    // The integers fill bytes 0-23, the flag is byte 24 and the twelve doubles run from 25 to 120.
    // The collection's block check reads the type at 0, the cell at 16 and the doubles at 25
    // directly, so a change of layout must be made there too.
    const std::int32_t ints[6] = {Type, SizeClass, ToothSlot, AttachmentSlot, PickCell, SideIndex};
    std::memcpy(buffer.get(), ints, 24);
    buffer[24] = static_cast<char>(SideFlag);
    int offset = 25;
    for (const Vector3d* v : {&PickPoint, &WalkAxisA, &WalkAxisB, &NormalHint}) PutVector(buffer.get(), offset, *v);
    return buffer;
}

void ToothButtonActor::FromBytes(const char* buffer, int& offset) {
    std::int32_t ints[6];
    std::memcpy(ints, buffer + offset, 24);
    Type = ints[0];
    SizeClass = ints[1];
    ToothSlot = ints[2];
    AttachmentSlot = ints[3];
    PickCell = ints[4];
    SideIndex = ints[5];
    SideFlag = buffer[offset + 24] != 0 ? 1 : 0;
    offset += 25;
    PickPoint = GetVector(buffer, offset);
    // The pick point stands in until Rebuild derives the standing point. The record holds no
    // tooth, so the caller has to set one before rebuilding.
    Position = PickPoint;
    WalkAxisA = GetVector(buffer, offset);
    WalkAxisB = GetVector(buffer, offset);
    NormalHint = GetVector(buffer, offset);
}
