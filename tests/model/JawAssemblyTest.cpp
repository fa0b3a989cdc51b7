/*
 * Checks how a jaw combines its frame, an optional placement matrix and its motion into the
 * transforms for points and directions, and how it hands pose, colour and visibility to its teeth.
 * A new jaw has no composite transform; RebuildTransform makes it from frame and placement.
 * Afterwards TransformPoint also follows later motion, while TransformVector stays as it was at
 * the rebuild. SyncTeeth passes a changed motion on to the teeth, and CopyPoseTo gives one jaw's
 * pose to another. The tests share no jaws, and the random frames come from fixed seeds.
 */
#include "model/JawAssembly.h"

#include "ModelFixtures.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::ExpectNear;

// With w = 1 the point takes the matrix's translation; with w = 0 it is treated as a direction and
// the translation drops out. The result is not divided by w, so the matrix must be affine.
Vector3d Apply(vtkMatrix4x4* m, const Vector3d& p, double w = 1.0) {
    const double in[4] = {p.x, p.y, p.z, w};
    double out[4];
    m->MultiplyPoint(in, out);
    return Vector3d(out[0], out[1], out[2]);
}

}  // namespace

TEST(JawAssembly, NewJawAndOptionalMatrix) {
    vtkSmartPointer<JawAssembly> jaw = vtkSmartPointer<JawAssembly>::New();
    EXPECT_EQ(jaw->GetCompositeTransform(), nullptr);
    EXPECT_EQ(jaw->GetMatrix(), nullptr);
    EXPECT_TRUE(jaw->GetMotion()->GetMatrix()->IsIdentity());
    EXPECT_EQ(jaw->GetNumberOfTeeth(), 0);
    EXPECT_EQ(jaw->GetName(), "");

    float values[16];
    for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(i);
    jaw->SetMatrix(values);
    // The sixteen values are read row by row: row 1, column 2 is value 1 * 4 + 2 = 6, and row 3,
    // column 0 is 12.
    EXPECT_EQ(jaw->GetMatrix()->GetElement(1, 2), 6.0);
    EXPECT_EQ(jaw->GetMatrix()->GetElement(3, 0), 12.0);
    // A null matrix leaves the earlier one in place. The cast picks the overload, since a bare
    // nullptr would fit the float pointer as well.
    jaw->SetMatrix(static_cast<vtkMatrix4x4*>(nullptr));
    ASSERT_NE(jaw->GetMatrix(), nullptr);
    EXPECT_EQ(jaw->GetMatrix()->GetElement(1, 2), 6.0);
    vtkNew<vtkMatrix4x4> other;
    other->SetElement(0, 3, 9.0);
    jaw->SetMatrix(other);
    other->SetElement(0, 3, 1.0);  // a copy was taken
    EXPECT_EQ(jaw->GetMatrix()->GetElement(0, 3), 9.0);
    // The whole matrix is replaced: the 6 set above gives way to the 0 of an identity.
    EXPECT_EQ(jaw->GetMatrix()->GetElement(1, 2), 0.0);
}

TEST(JawAssembly, PointsFollowTheMotionDirectionsKeepTheRebuild) {
    vtkSmartPointer<JawAssembly> jaw = vtkSmartPointer<JawAssembly>::New();
    // With the world axes as frame, the expected positions below come from the motion alone.
    jaw->GetFrame()->SetFrame(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    jaw->ReferencePoint.Set(1, 2, 3);
    jaw->RebuildTransform();
    jaw->GetMotion()->Translate(1, 0, 0, 0, 1.0);
    ExpectNear(jaw->TransformPoint(Vector3d(2, 3, 4)), Vector3d(3, 3, 4));
    ExpectNear(jaw->TransformVector(Vector3d(0, 0, 1)), Vector3d(0, 0, 1));
    const Vector3f ref = jaw->GetReferencePoint();
    EXPECT_EQ(ref.x, 1.0f);
    EXPECT_EQ(ref.y, 2.0f);
    EXPECT_EQ(ref.z, 3.0f);

    // A turn of the jaw moves points but leaves directions as at the rebuild.
    jaw->GetMotion()->RotateWXYZAbout(90.0f, Vector3f(0, 0, 1), Vector3f(0, 0, 0), 2);
    // The turn comes after the earlier shift: (1, 0, 0) moves to (2, 0, 0) and then turns to (0,
    // 2, 0). The other order would give (1, 1, 0).
    ExpectNear(jaw->TransformPoint(Vector3d(1, 0, 0)), Vector3d(0, 2, 0));
    ExpectNear(jaw->TransformVector(Vector3d(1, 0, 0)), Vector3d(1, 0, 0));
}

TEST(JawAssembly, OptionalMatrixAndFrameEnterTheCompositeTransform) {
    vtkSmartPointer<JawAssembly> jaw = vtkSmartPointer<JawAssembly>::New();
    jaw->GetFrame()->SetFrame(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    vtkNew<vtkMatrix4x4> lift;
    lift->SetElement(2, 3, 5.0);
    jaw->SetMatrix(lift);
    jaw->RebuildTransform();
    ExpectNear(jaw->TransformPoint(Vector3d(0, 0, 0)), Vector3d(0, 0, 5));
    ExpectNear(jaw->TransformVector(Vector3d(0, 0, 1)), Vector3d(0, 0, 1));

    // A general frame and placement: the composite is F' O F (motion identity).
    std::mt19937 rng(11);
    for (int i = 0; i < 20; ++i) {
        vtkSmartPointer<JawAssembly> j = vtkSmartPointer<JawAssembly>::New();
        fixtures::RandomFrame(rng, j->GetFrame());
        vtkNew<vtkTransform> placement;
        fixtures::RandomRigid(rng, placement);
        j->SetMatrix(placement->GetMatrix());
        j->RebuildTransform();
        vtkNew<vtkMatrix4x4> expected;
        // Read from right to left for a point: the frame's matrix, then the placement, then the
        // frame's inverse. The second product can write into its own operand because Multiply4x4
        // finishes the result before storing it.
        vtkMatrix4x4::Multiply4x4(placement->GetMatrix(), j->GetFrame()->GetMatrix(), expected);
        vtkMatrix4x4::Multiply4x4(j->GetFrame()->GetInverseMatrix(), expected, expected);
        const Vector3d p(1.5, -2, 0.25);
        ExpectNear(j->TransformPoint(p), Apply(expected, p));
        ExpectNear(j->TransformVector(p), Apply(expected, p, 0.0));
    }
}

TEST(JawAssembly, SyncVisibilityColourAndPoseCopy) {
    fixtures::Arch a;
    ToothActor* t3 = a.AddTooth(3);
    ToothActor* t4 = a.AddTooth(4);
    ToothActor* t5 = a.AddTooth(5);
    ToothActor* l20 = a.AddTooth(20);
    EXPECT_EQ(a.upper->GetNumberOfTeeth(), 3);
    EXPECT_EQ(a.lower->GetNumberOfTeeth(), 1);

    // Marks are cleared first, so those read after the sync come from SyncTeeth. Marking the
    // motion as modified is enough to trigger it, although its matrix has not changed.
    for (ToothActor* t : {t3, t4, t5}) t->SetMoved(false);
    a.upper->GetMotion()->SetModified();
    a.upper->SyncTeeth();
    EXPECT_FALSE(a.upper->GetMotion()->IsModified());
    for (ToothActor* t : {t3, t4, t5}) {
        EXPECT_TRUE(a.arch->IsToothMoved(t->GetToothNumber()));
        EXPECT_FALSE(t->IsMoved());  // the pose was rebuilt, which takes the mark
    }
    EXPECT_FALSE(a.arch->IsToothMoved(20));

    // An extracted tooth stays hidden when the whole jaw is shown.
    t4->SetExtracted(true);
    a.upper->SetTeethVisible(true);
    EXPECT_TRUE(t3->GetVisibility());
    EXPECT_FALSE(t4->GetVisibility());
    EXPECT_TRUE(t5->GetVisibility());
    a.upper->SetTeethVisible(false);
    for (ToothActor* t : {t3, t4, t5}) EXPECT_FALSE(t->GetVisibility());
    EXPECT_EQ(a.upper->GetNumberOfTeeth(), 3);  // hidden teeth still count

    a.upper->SetColor(10, 20, 30);
    EXPECT_EQ(fixtures::Colours(t5->GetMesh())->GetComponent(0, 1), 20);
    EXPECT_EQ(fixtures::Colours(l20->GetMesh())->GetComponent(0, 1), 255);

    // The lower jaw has one tooth: only the first pair is copied.
    a.upper->GetMotion()->Translate(0, 2, 0, 1, 2.0);
    a.upper->GetMotion()->Update();
    // The matrix is copied, but not the translation the source motion has recorded.
    a.upper->CopyPoseTo(a.lower);
    EXPECT_EQ(a.lower->GetMotion()->GetMatrix()->GetElement(1, 3), 2.0);
    EXPECT_EQ(a.lower->GetMotion()->GetTranslation().y, 0.0f);  // recorded values stay
    // Teeth are paired by their place in the jaw's list, not by number: tooth 20 is the first
    // lower tooth and takes the frame of tooth 3, whose home lies at x = 3.
    EXPECT_EQ(l20->GetFrame(0)->HomePoint, Vector3d(3, 0, 0));
    EXPECT_EQ(t4->GetFrame(0)->HomePoint, Vector3d(4, 0, 0));
    a.lower->CopyPoseTo(a.upper);  // the longer list stops after the shorter
    EXPECT_EQ(t3->GetFrame(0)->HomePoint, Vector3d(3, 0, 0));
    EXPECT_EQ(t4->GetFrame(0)->HomePoint, Vector3d(4, 0, 0));
}

TEST(JawAssembly, FortyEightByteFrameRoundTrips) {
    vtkSmartPointer<JawAssembly> jaw = vtkSmartPointer<JawAssembly>::New();
    std::mt19937 rng(5);
    fixtures::RandomFrame(rng, jaw->GetFrame());
    ASSERT_EQ(jaw->GetFrameByteSize(), 48);
    // The caller owns the returned array, hence the array form of unique_ptr.
    std::unique_ptr<char[]> bytes(jaw->GetFrameBytes());
    vtkSmartPointer<JawAssembly> back = vtkSmartPointer<JawAssembly>::New();
    int offset = 0;
    // A successful read moves the offset past the frame, so further data could be read from there.
    ASSERT_TRUE(back->ReadFrameBytes(bytes.get(), 48, offset));
    EXPECT_EQ(offset, 48);
    for (const auto member : {&ToothLocalFrame::HomePoint, &ToothLocalFrame::XVector, &ToothLocalFrame::ZVector})
        ExpectNear(back->GetFrame()->*member, jaw->GetFrame()->*member, 1e-5);
    // From offset 1 only 47 of the 48 bytes are left, so the read is refused and the offset stays.
    offset = 1;
    EXPECT_FALSE(back->ReadFrameBytes(bytes.get(), 48, offset));
    EXPECT_EQ(offset, 1);
}
