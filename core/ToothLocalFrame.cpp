/*
 * Keeps an orthonormal-style frame as a VTK transform whose matrix is R T(-o), with the axes as
 * the rows of R, beside the same origin and axes held as fields and a stored inverse. World points
 * go through the transform, local ones through the inverse, so each change here ends by refreshing
 * it. SetFrame builds everything from the fields, and Copy and the byte reader go through it;
 * rotations work the other way, changing the matrix first and reading the axes back out of it.
 */
#include "core/ToothLocalFrame.h"

#include "core/ByteIO.h"
#include "core/CheckedValue.h"
#include "core/LinearTransformVectors.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkSmartPointer.h>

#include <cmath>

namespace {

// The way back from frame to world coordinates, straight through the
// inverse matrix (in the order a linear transform of it computes): a
// transform made per point made the crown's point loops slow.
Vector3d Turned(const double (*e)[4], const Vector3d& v) {
    return Vector3d(e[0][0] * v.x + e[0][1] * v.y + e[0][2] * v.z, e[1][0] * v.x + e[1][1] * v.y + e[1][2] * v.z,
                    e[2][0] * v.x + e[2][1] * v.y + e[2][2] * v.z);
}

// Points take the fourth column, the origin's shift; directions use Turned alone and so don't
// depend on where the frame stands.
Vector3d TurnedAndShifted(const double (*e)[4], const Vector3d& p) {
    const Vector3d t = Turned(e, p);
    return Vector3d(t.x + e[0][3], t.y + e[1][3], t.z + e[2][3]);
}

}  // namespace

vtkStandardNewMacro(ToothLocalFrame);

ToothLocalFrame::ToothLocalFrame() = default;
ToothLocalFrame::~ToothLocalFrame() = default;

void ToothLocalFrame::SetFrame(Vector3d origin, Vector3d x, Vector3d y, Vector3d z) {
    // TranslateAlongAxes leaves the transform pre-multiplying, so the order is set again before
    // the shift and the turn are put together.
    PostMultiply();
    Identity();
    x.Normalize();
    y.Normalize();
    z.Normalize();
    HomePoint = origin;
    XVector = x;
    YVector = y;
    ZVector = z;

    // Here inverse_ is only a scratch matrix for R; UpdateInverse at the end gives it its real
    // content.
    inverse_->Identity();
    Translate(-origin.x, -origin.y, -origin.z);
    Update();
    const Vector3d* rows[3] = {&XVector, &YVector, &ZVector};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) inverse_->SetElement(r, c, (*rows[r])[c]);
        inverse_->SetElement(r, 3, 0.0);
    }
    Concatenate(inverse_);  // R T(-o): the axes as rows after the shift
    Update();
    UpdateInverse();
}

Vector3d ToothLocalFrame::WorldToLocalPoint(Vector3d p) { return TransformedPoint(this, p); }

Vector3d ToothLocalFrame::WorldToLocalVector(Vector3d v) { return TransformedVector(this, v); }

Vector3d ToothLocalFrame::LocalToWorldPoint(Vector3d p) { return TurnedAndShifted(inverse_->Element, p); }

Vector3d ToothLocalFrame::LocalToWorldVector(Vector3d v) { return Turned(inverse_->Element, v); }

// With world axes and origin (0, 0, 5), the point (1, 2, 9) is (1, 2, 4) in the frame, becomes (1,
// 2, 0) and returns as (1, 2, 5).
Vector3d ToothLocalFrame::ProjectPointOntoXY(const Vector3d& p) {
    Vector3d q = WorldToLocalPoint(p);
    q.z = 0.0;
    return LocalToWorldPoint(q);
}

Vector3d ToothLocalFrame::ProjectVectorOntoXY(const Vector3d& v) {
    Vector3d q = WorldToLocalVector(v);
    q.z = 0.0;
    return LocalToWorldVector(q);
}

// Turning the frame by +angle about its own axis is turning frame
// coordinates by -angle, applied after the current matrix.
void ToothLocalFrame::RotateAboutX(double angle) {
    PostMultiply();
    RotateX(-angle);
    FinishRotation();
}

void ToothLocalFrame::RotateAboutY(double angle) {
    PostMultiply();
    RotateY(-angle);
    FinishRotation();
}

void ToothLocalFrame::RotateAboutZ(double angle) {
    PostMultiply();
    RotateZ(-angle);
    FinishRotation();
}

// HomePoint needs no update: the origin maps to zero, which a turn leaves in place. The angles are
// degrees, as VTK takes them: from world axes, RotateAboutZ(90) makes XVector (0, 1, 0) and
// YVector (-1, 0, 0).
void ToothLocalFrame::FinishRotation() {
    Update();
    UpdateAxesFromMatrix();
    modified_ = true;
}

void ToothLocalFrame::TranslateAlongAxes(double dx, double dy, double dz) {
    // Pre-multiplying puts each shift on the world side: R T(-o) T(-d).
    PreMultiply();
    const double amounts[3] = {dx, dy, dz};
    const Vector3d axes[3] = {XVector, YVector, ZVector};
    for (int i = 0; i < 3; ++i) {
        // The amounts count along the frame's own axes: dx = 2 with XVector (0, 1, 0) moves
        // HomePoint by (0, 2, 0). The axes themselves stay as they are.
        const Vector3d d = axes[i].Scale(amounts[i]);
        HomePoint = HomePoint + d;
        Translate(-d.x, -d.y, -d.z);
    }
    Update();
    UpdateInverse();
    modified_ = true;
}

void ToothLocalFrame::UpdateAxesFromMatrix() {
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(GetMatrix());
    Vector3d* rows[3] = {&XVector, &YVector, &ZVector};
    for (int r = 0; r < 3; ++r) {
        rows[r]->Set(m->GetElement(r, 0), m->GetElement(r, 1), m->GetElement(r, 2));
        rows[r]->Normalize();
    }
    UpdateInverse();
}

void ToothLocalFrame::UpdateInverse() {
    inverse_->Identity();
    GetInverse(inverse_);
}

// SetFrame takes its arguments by value, so source may be this frame. The modified flag is neither
// copied nor set.
void ToothLocalFrame::Copy(ToothLocalFrame* source) {
    SetFrame(source->HomePoint, source->XVector, source->YVector, source->ZVector);
}

// Twelve floats, the origin last; narrowing from double loses digits, and SetFrame makes the axes
// unit length again on reading.
void ToothLocalFrame::WriteBytes(char* buffer, int& offset) const {
    const Vector3d* parts[4] = {&XVector, &YVector, &ZVector, &HomePoint};
    for (const Vector3d* v : parts)
        for (int i = 0; i < 3; ++i) byteio::PutFloat(buffer, offset, static_cast<float>((*v)[i]));
}

void ToothLocalFrame::ReadBytes(const char* buffer, int& offset) {
    double v[12];
    for (double& value : v) value = static_cast<double>(byteio::GetFloat(buffer, offset));
    SetFrame(Vector3d(v[9], v[10], v[11]), Vector3d(v[0], v[1], v[2]), Vector3d(v[3], v[4], v[5]),
             Vector3d(v[6], v[7], v[8]));
}

// The offset is a copy, so the caller's position stays put and ReadBytes can follow from the same
// place.
bool ToothLocalFrame::IsSoundRecord(const char* buffer, std::size_t size, int offset) {
    if (buffer == nullptr || !byteio::Fits(size, offset, kByteSize)) return false;
    double v[12];
    for (double& value : v) value = static_cast<double>(byteio::GetFloat(buffer, offset));
    // Written as X, Y, Z axis, then the origin.
    return checked::Frame(v + 9, v, v + 3, v + 6);
}

// Tests only that the record fits; judging its values is left to IsSoundRecord.
bool ToothLocalFrame::ReadBytes(const char* buffer, std::size_t size, int& offset) {
    if (buffer == nullptr || !byteio::Fits(size, offset, kByteSize)) return false;
    ReadBytes(buffer, offset);
    return true;
}
