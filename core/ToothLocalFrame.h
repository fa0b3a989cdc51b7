// The local coordinate frame of a tooth, jaw, bracket or any object with its
// own axes. As a VTK transform it maps world coordinates into the frame; it
// keeps the inverse matrix for the way back.
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include <vtkNew.h>
#include <vtkTransform.h>

#include <cstddef>

class vtkMatrix4x4;
class Markup;

class ToothLocalFrame : public vtkTransform {
public:
    static ToothLocalFrame* New();
    vtkTypeMacroUnderBaseName(ToothLocalFrame, vtkTransform);

    // Origin and axes in world coordinates; the axes are unit length after
    // every rebuild (normalised, never orthogonalised).
    Vector3d HomePoint;
    Vector3d XVector;
    Vector3d YVector;
    Vector3d ZVector;

    void SetFrame(Vector3d origin, Vector3d x, Vector3d y, Vector3d z);

    Vector3d WorldToLocalPoint(Vector3d p);
    Vector3d WorldToLocalVector(Vector3d v);
    Vector3d LocalToWorldPoint(Vector3d p);
    Vector3d LocalToWorldVector(Vector3d v);
    // Onto the frame's XY plane: the local z dropped.
    Vector3d ProjectPointOntoXY(const Vector3d& p);
    Vector3d ProjectVectorOntoXY(const Vector3d& v);

    Vector3d GetXAxis() const { return XVector; }
    Vector3d GetYAxis() const { return YVector; }
    Vector3d GetZAxis() const { return ZVector; }
    // Axis 0 X, 1 Y, anything else Z.
    Vector3d GetAxis(int axis) const { return axis == 0 ? XVector : axis == 1 ? YVector : ZVector; }

    void RotateAboutX(double angle);
    void RotateAboutY(double angle);
    void RotateAboutZ(double angle);
    void TranslateAlongAxes(double dx, double dy, double dz);

    void UpdateAxesFromMatrix();
    void UpdateInverse();
    void Copy(ToothLocalFrame* source);

    // XML form: elements XVector, YVector, ZVector, HomePoint with X, Y, Z.
    void SaveXml(Markup& doc);
    void LoadXml(Markup& doc);
    // Whether the four elements at the position are there, each with three
    // numbers, and make a frame as IsSoundRecord takes one. The position
    // moves as LoadXml moves it.
    static bool IsSoundXml(Markup& doc);

    static constexpr int kByteSize = 48;
    int GetByteSize() const { return kByteSize; }
    void WriteBytes(char* buffer, int& offset) const;
    // The caller guarantees 48 bytes.
    void ReadBytes(const char* buffer, int& offset);
    // For bytes from a file: false (nothing changed) when 48 bytes do not fit.
    bool ReadBytes(const char* buffer, std::size_t size, int& offset);
    // Whether the 48 bytes at offset make a usable frame: its origin within
    // a case, the three axes of length and not in one plane (rebuilding from
    // anything else gives a frame of NaN).
    static bool IsSoundRecord(const char* buffer, std::size_t size, int offset);

    void SetModified() { modified_ = true; }
    void ClearModified() { modified_ = false; }
    bool IsModified() const { return modified_; }

    // Frame to world, as kept after the last change.
    vtkMatrix4x4* GetInverseMatrix() const { return inverse_; }

protected:
    ToothLocalFrame();
    ~ToothLocalFrame() override;

private:
    ToothLocalFrame(const ToothLocalFrame&) = delete;
    void operator=(const ToothLocalFrame&) = delete;

    void FinishRotation();

    bool modified_ = true;
    vtkNew<vtkMatrix4x4> inverse_;
};
