/*
 * Holds one jaw's pose, passes it on to the teeth and carries points from the teeth's coordinates
 * into the scene. RebuildTransform folds the frame, the optional matrix and the motion into a
 * fixed composite, which the point and vector methods read unchecked. A rebuild must therefore
 * come before them, and again after SetMatrix for a new matrix to count. Motion after the rebuild
 * is not in the composite: TransformPoint adds it itself, and SyncTeeth makes the teeth take up
 * their new pose.
 */
#include "model/JawAssembly.h"

#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkProp3DCollection.h>

#include <vector>

vtkStandardNewMacro(JawAssembly);

JawAssembly::JawAssembly() = default;
JawAssembly::~JawAssembly() = default;

vtkMatrix4x4* JawAssembly::GetMatrix() const { return OptionalMatrix; }

MotionTransform* JawAssembly::GetCompositeTransform() const { return CompositeTransform; }

// Visits the parts in the order of the assembly's list and skips those that are not a ToothActor.
// The iterator is local, so a nested walk over the same parts does not disturb this one.
template <class F>
void JawAssembly::ForEachTooth(F f) {
    vtkProp3DCollection* parts = GetParts();
    vtkCollectionSimpleIterator it;
    parts->InitTraversal(it);
    while (vtkProp3D* part = parts->GetNextProp3D(it))
        if (auto* tooth = ToothActor::SafeDownCast(part)) f(tooth);
}

// Needs 16 values, row by row: values[7] lands in row 1, column 3, the y shift.
void JawAssembly::SetMatrix(const float values[16]) {
    OptionalMatrix = vtkSmartPointer<vtkMatrix4x4>::New();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) OptionalMatrix->SetElement(i, j, static_cast<double>(values[4 * i + j]));
}

void JawAssembly::SetMatrix(vtkMatrix4x4* matrix) {
    if (matrix == nullptr) return;
    OptionalMatrix = vtkSmartPointer<vtkMatrix4x4>::New();
    OptionalMatrix->DeepCopy(matrix);
}

void JawAssembly::RebuildTransform() {
    CompositeTransform = vtkSmartPointer<MotionTransform>::New();
    // With PostMultiply each matrix acts after those already there. A point thus meets the frame
    // matrix, the optional matrix, the motion and the inverse frame matrix in just the order of
    // the calls below.
    CompositeTransform->PostMultiply();
    vtkNew<vtkMatrix4x4> frame;
    frame->DeepCopy(Frame->GetMatrix());
    CompositeTransform->Concatenate(frame);
    if (OptionalMatrix != nullptr) CompositeTransform->Concatenate(OptionalMatrix);  // copied in
    CompositeTransform->Concatenate(Motion);
    CompositeTransform->Concatenate(Frame->GetInverseMatrix());  // copied in
    CompositeTransform->Update();
    // The product is evaluated once; keep it as a fixed matrix, because a
    // later read would otherwise pull the jaw's live motion in again.
    vtkNew<vtkMatrix4x4> evaluated;
    evaluated->DeepCopy(CompositeTransform->GetMatrix());
    CompositeTransform->SetMatrix(evaluated);
    CompositeTransform->Update();
}

// The composite transform already ends in world coordinates; the jaw's
// current motion acts in the jaw's own coordinates, so the point goes back
// into them before the motion and out again after it.
Vector3d JawAssembly::TransformPoint(Vector3d p) {
    const Vector3d q = Frame->WorldToLocalPoint(CompositeTransform->TransformPoint(p));
    Motion->Update();  // the motion's current matrix
    const Vector3d r = Motion->TransformPoint(q);
    return Frame->LocalToWorldPoint(r);
}

Vector3d JawAssembly::TransformVector(Vector3d v) {
    // A direction is only turned and scaled; the translation in the composite has no effect on it.
    return CompositeTransform->TransformVector(v);
}

Vector3f JawAssembly::GetReferencePoint() {
    return Vector3f(CompositeTransform->TransformPoint(Vector3d(ReferencePoint)));
}

void JawAssembly::SyncTeeth() {
    ForEachTooth([](ToothActor* tooth) {
        tooth->SetMoved(true);
        tooth->UpdatePropPose();
    });
    // Cleared last, once every tooth has taken its pose.
    Motion->ClearModified();
}

void JawAssembly::SetTeethVisible(bool show) {
    ForEachTooth([show](ToothActor* tooth) {
        if (show && !tooth->IsExtracted())
            tooth->VisibilityOn();
        else
            tooth->VisibilityOff();
    });
}

void JawAssembly::SetColor(double r, double g, double b) {
    ForEachTooth([=](ToothActor* tooth) { tooth->SetColor(r, g, b); });
}

// Counts the assembly's paths, not the parts that pass ForEachTooth's type test, so the two agree
// only while the parts are plain tooth actors.
int JawAssembly::GetNumberOfTeeth() { return GetNumberOfPaths(); }

void JawAssembly::CopyPoseTo(JawAssembly* other) {
    // The qualified name picks vtkTransform's own DeepCopy, so only the VTK state is taken over.
    other->Motion->vtkTransform::DeepCopy(Motion);
    std::vector<ToothActor*> mine, theirs;
    ForEachTooth([&](ToothActor* t) { mine.push_back(t); });
    other->ForEachTooth([&](ToothActor* t) { theirs.push_back(t); });
    // Teeth are paired by their place in the two part lists, not by tooth number, so both jaws
    // must list them in the same order. Surplus teeth on either side stay as they are.
    for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
        theirs[i]->GetFrame(0)->Copy(mine[i]->GetFrame(0));
        theirs[i]->GetFrame(0)->SetModified();  // its derived transforms follow
        theirs[i]->UpdatePropPose();
    }
}

int JawAssembly::GetFrameByteSize() const { return Frame->GetByteSize(); }

std::unique_ptr<char[]> JawAssembly::GetFrameBytes() const {
    auto buffer = std::make_unique<char[]>(GetFrameByteSize());
    int offset = 0;
    Frame->WriteBytes(buffer.get(), offset);
    return buffer;
}

// Takes no size, so the caller must know that a whole frame follows from offset on.
void JawAssembly::ReadFrameBytes(const char* buffer, int& offset) { Frame->ReadBytes(buffer, offset); }

bool JawAssembly::ReadFrameBytes(const char* buffer, std::size_t size, int& offset) {
    return Frame->ReadBytes(buffer, size, offset);
}
