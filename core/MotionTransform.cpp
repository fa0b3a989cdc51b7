/*
 * Applies turns and moves to a VTK transform while keeping a running tally of them, and converts
 * both to and from a block of floats. The matrix holds the actual pose; rotation_ and translation_
 * are sums kept beside it and are not derived from it. The checked ReadBytes tests a stored form
 * in full before the plain overload overwrites anything.
 */
#include "core/MotionTransform.h"

#include "core/ByteIO.h"
#include "core/CheckedValue.h"
#include "core/LinearTransformVectors.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>

#include <cmath>
#include <cstring>

vtkStandardNewMacro(MotionTransform);

MotionTransform::MotionTransform() { PostMultiply(); }

void MotionTransform::RecordRotation(int index, float angle) {
    rotation_[index] = static_cast<float>(rotation_[index] + angle);
    modified_ = true;
}

void MotionTransform::RotateWXYZAbout(float angle, Vector3f axis, Vector3f c, int index) {
    // Moves the centre to the origin, turns and moves back, an order that depends on the
    // post-multiply mode. A quarter turn about z with c = (10, 0, 0) takes (11, 0, 0) through (1,
    // 0, 0) and (0, 1, 0) to (10, 1, 0). The base Translate keeps both shifts out of translation_.
    vtkTransform::Translate(-c.x, -c.y, -c.z);
    RotateWXYZ(angle, axis.x, axis.y, axis.z);
    vtkTransform::Translate(c.x, c.y, c.z);
    Update();
    RecordRotation(index, angle);
}

void MotionTransform::RotateXAbout(float angle, Vector3f c) {
    RotateWXYZAbout(angle, Vector3f(1, 0, 0), c, 0);
}

void MotionTransform::RotateYAbout(float angle, Vector3f c) {
    RotateWXYZAbout(angle, Vector3f(0, 1, 0), c, 1);
}

void MotionTransform::RotateZAbout(float angle, Vector3f c) {
    RotateWXYZAbout(angle, Vector3f(0, 0, 1), c, 2);
}

void MotionTransform::Translate(double dx, double dy, double dz, int index, double amount) {
    vtkTransform::Translate(dx, dy, dz);
    // The tally takes amount, not the components: a move of (0.6, 0.8, 0) can count as 1 under a
    // single index, which must be 0 to 2.
    translation_[index] = static_cast<float>(translation_[index] + amount);
    modified_ = true;
}

Vector3d MotionTransform::TransformPoint(Vector3d p) { return TransformedPoint(this, p); }

Vector3d MotionTransform::TransformVector(Vector3d v) { return TransformedVector(this, v); }

void MotionTransform::Copy(MotionTransform* source) {
    SetMatrix(source->GetMatrix());
    Update();
    for (int i = 0; i < 3; ++i) {
        rotation_[i] = source->rotation_[i];
        translation_[i] = source->translation_[i];
    }
    modified_ = true;
}

// Compares the matrix poses only; the tallies may differ.
bool MotionTransform::IsSamePose(MotionTransform* other) {
    double a[3], b[3];
    GetPosition(a);
    other->GetPosition(b);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 0.001) return false;
    GetOrientation(a);
    other->GetOrientation(b);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 0.001) return false;
    return true;
}

void MotionTransform::Reset() {
    Identity();
    Update();
    for (int i = 0; i < 3; ++i) rotation_[i] = translation_[i] = 0.0f;
    modified_ = true;
}

void MotionTransform::WriteBytes(char* buffer, int& offset) {
    vtkMatrix4x4* m = GetMatrix();
    for (int i = 0; i < 16; ++i)
        byteio::PutFloat(buffer, offset, static_cast<float>(m->GetElement(i / 4, i % 4)));
    for (float r : rotation_) byteio::PutFloat(buffer, offset, r);
    for (float t : translation_) byteio::PutFloat(buffer, offset, t);
}

void MotionTransform::ReadBytes(const char* buffer, int& offset, int recordLength) {
    // Sixteen matrix values by row, three turns and three moves make 22. The legacy form ends
    // after the turns, so the moves are zeroed instead of keeping old values.
    int count = 22;
    if (recordLength == kLegacyRecordLength) {
        count = 19;
        translation_[0] = translation_[1] = translation_[2] = 0.0f;
    }
    vtkNew<vtkMatrix4x4> m;
    for (int i = 0; i < count; ++i) {
        const float v = byteio::GetFloat(buffer, offset);
        if (i < 16)
            m->SetElement(i / 4, i % 4, static_cast<double>(v));
        else if (i < 19)
            rotation_[i - 16] = v;
        else
            translation_[i - 19] = v;
    }
    SetMatrix(m);
    Update();
}

bool MotionTransform::ReadBytes(const char* buffer, std::size_t size, int& offset,
                                int recordLength) {
    // The size test comes first because IsSoundStored reads the whole form.
    if (buffer == nullptr || !byteio::Fits(size, offset, StoredSize(recordLength))) return false;
    if (!IsSoundStored(buffer + offset, recordLength)) return false;
    ReadBytes(buffer, offset, recordLength);
    return true;
}

bool MotionTransform::IsSoundStored(const char* buffer, int recordLength) {
    float v[22];
    const int count = StoredSize(recordLength) / 4;
    std::memcpy(v, buffer, 4 * static_cast<std::size_t>(count));
    if (!checked::Rigid(v)) return false;
    // The recorded turns beside the placement are shown and spread over steps.
    for (int i = 16; i < 19; ++i)
        if (!checked::RecordedTurn(v[i])) return false;
    // For a legacy record count is 19, so the length passed is 0 and the unset end of v is not
    // offered for checking.
    return checked::Coordinates(v + 19, static_cast<std::size_t>(count - 19));
}
