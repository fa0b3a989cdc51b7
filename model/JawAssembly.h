// One jaw of a case: a VTK assembly whose parts are the jaw's tooth actors,
// with the jaw's coordinate frame, an optional fixed placement matrix, the
// jaw's whole-jaw motion and the composite transform derived from them.
// The jaw's own VTK pose stays at its defaults: each tooth carries the whole
// pose. The dental arch model reads and writes the members directly.
#pragma once

#include "core/VectorTypes.h"
#include "core/VtkTypeUnderBaseName.h"

#include <vtkAssembly.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <memory>
#include <string>

class CollidableArch;
class DentalArchAssembly;
class Markup;
class MotionTransform;
class ToothActor;
class ToothLocalFrame;
class vtkMatrix4x4;

class JawAssembly : public vtkAssembly {
public:
    static JawAssembly* New();
    vtkTypeMacroUnderBaseName(JawAssembly, vtkAssembly);

    void SetDentalArch(DentalArchAssembly* arch) { DentalArch = arch; }
    DentalArchAssembly* GetDentalArch() const { return DentalArch; }

    // The optional matrix, row by row: element (i, j) = values[4 i + j].
    void SetMatrix(const float values[16]);
    // A copy of matrix; null keeps the matrix there was.
    void SetMatrix(vtkMatrix4x4* matrix);
    vtkMatrix4x4* GetMatrix() const;

    // A new composite transform F' M O F, evaluated once now. The rebuild
    // happens before any jaw move, so it holds the motion of that moment.
    void RebuildTransform();
    MotionTransform* GetCompositeTransform() const;

    // A point of the teeth's coordinates carried into the scene: through the
    // composite transform, then the jaw's current motion (in jaw coordinates).
    Vector3d TransformPoint(Vector3d p);
    // A direction through the composite transform; the jaw's motion since the
    // rebuild is not applied.
    Vector3d TransformVector(Vector3d v);
    // The reference point through the composite transform.
    Vector3f GetReferencePoint();

    // Marks every tooth moved and puts its new pose on it, then clears the
    // modified mark of the jaw's motion.
    void SyncTeeth();
    // Extracted teeth stay hidden when the jaw is shown.
    void SetTeethVisible(bool show);
    void SetColor(double r, double g, double b);
    int GetNumberOfTeeth();
    // The other jaw takes this jaw's motion (the VTK state, not the recorded
    // values) and, tooth by tooth, its collision frames.
    void CopyPoseTo(JawAssembly* other);

    int GetFrameByteSize() const;
    std::unique_ptr<char[]> GetFrameBytes() const;
    void ReadFrameBytes(const char* buffer, int& offset);
    // For bytes from a file: false (nothing changed) when 48 bytes do not fit.
    bool ReadFrameBytes(const char* buffer, std::size_t size, int& offset);

    // The frame as the element "Coordinate".
    void SaveXml(Markup& xml);
    void LoadXml(Markup& xml);

    ToothLocalFrame* GetFrame() const { return Frame; }
    MotionTransform* GetMotion() const { return Motion; }
    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name) { Name = name; }

    vtkSmartPointer<MotionTransform> CompositeTransform;  // null until the first rebuild
    vtkSmartPointer<vtkMatrix4x4> OptionalMatrix;        // null when the jaw has none
    vtkNew<ToothLocalFrame> Frame;
    vtkNew<MotionTransform> Motion;
    DentalArchAssembly* DentalArch = nullptr;       // not owned
    CollidableArch* Collidable = nullptr;           // not owned
    std::string Name;                               // "Upper Arch" or "Lower Arch"
    Vector3f ReferencePoint{0.0f, 0.0f, 0.0f};

protected:
    JawAssembly();
    ~JawAssembly() override;

private:
    JawAssembly(const JawAssembly&) = delete;
    void operator=(const JawAssembly&) = delete;

    template <class F>
    void ForEachTooth(F f);
};
