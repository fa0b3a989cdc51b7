// A VTK transform that also records the motion applied to it: three rotation
// angles (degrees) and three translations, plus a modified flag. Always in
// post-multiply mode: each new motion acts after the motion already held.
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include <vtkTransform.h>

#include <cstddef>

class MotionTransform : public vtkTransform {
public:
    static MotionTransform* New();
    vtkTypeMacroUnderBaseName(MotionTransform, vtkTransform);

    void RotateWXYZAbout(float angle, Vector3f axis, Vector3f centre, int index);
    void RotateXAbout(float angle, Vector3f centre);
    void RotateYAbout(float angle, Vector3f centre);
    void RotateZAbout(float angle, Vector3f centre);
    void Translate(double dx, double dy, double dz, int index, double amount);
    using vtkTransform::Translate;

    Vector3d TransformPoint(Vector3d p);
    Vector3d TransformVector(Vector3d v);
    using vtkTransform::TransformPoint;
    using vtkTransform::TransformVector;

    Vector3f GetRotation() const { return Vector3f(rotation_[0], rotation_[1], rotation_[2]); }
    Vector3f GetTranslation() const {
        return Vector3f(translation_[0], translation_[1], translation_[2]);
    }
    void SetRotation(Vector3f r) { r.Get(rotation_[0], rotation_[1], rotation_[2]); }
    void SetTranslation(Vector3f t) { t.Get(translation_[0], translation_[1], translation_[2]); }

    void Copy(MotionTransform* source);
    bool IsSamePose(MotionTransform* other);
    void Reset();

    void SetModified() { modified_ = true; }
    void ClearModified() { modified_ = false; }
    bool IsModified() const { return modified_; }

    static constexpr int kByteSize = 88;
    // A bookmark record of this length stores 19 values per transform.
    static constexpr int kLegacyRecordLength = 3280;
    int GetByteSize() const { return kByteSize; }
    void WriteBytes(char* buffer, int& offset);
    // The caller guarantees the bytes (88, or 76 for a legacy record).
    void ReadBytes(const char* buffer, int& offset, int recordLength);
    // For bytes from a file: refuses (returns false, changes nothing) when the
    // form does not fit in the `size` bytes of the buffer or holds no pose a
    // tooth can take (see IsSoundStored).
    bool ReadBytes(const char* buffer, std::size_t size, int& offset, int recordLength);
    // True when the stored form at buffer (all its bytes present) holds a rigid
    // matrix, recorded turns within checked::kRecordedTurnLimit and
    // translations within a case.
    static bool IsSoundStored(const char* buffer, int recordLength);
    static int StoredSize(int recordLength) {
        return recordLength == kLegacyRecordLength ? 76 : kByteSize;
    }

protected:
    MotionTransform();
    ~MotionTransform() override = default;

private:
    MotionTransform(const MotionTransform&) = delete;
    void operator=(const MotionTransform&) = delete;

    void RecordRotation(int index, float angle);

    bool modified_ = true;
    float rotation_[3] = {0, 0, 0};
    float translation_[3] = {0, 0, 0};
};
