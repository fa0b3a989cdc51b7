/*
 * Exercises a rigid transform that keeps two things side by side: the matrix that moves points,
 * and per-axis float records of the angles and shifts applied. Rotations and translations update
 * both, the setters touch the records alone, and Copy and Reset carry or clear the two together.
 * Further tests compare poses within a tolerance and send matrix and records through a byte form,
 * where the reader that is given a buffer size refuses short or implausible input and leaves
 * offset and matrix as they were.
 */
#include "core/MotionTransform.h"

#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// New returns an object with one reference; Take adopts it without adding another, so the object
// is freed with the last smart pointer.
vtkSmartPointer<MotionTransform> Make() { return vtkSmartPointer<MotionTransform>::Take(MotionTransform::New()); }

using testsupport::ExpectNear;

}  // namespace

TEST(MotionTransform, NewIsIdentityModifiedAndReportsVtkTransform) {
    auto t = Make();
    EXPECT_TRUE(t->IsModified());
    EXPECT_EQ(t->GetRotation().x, 0.0f);
    EXPECT_EQ(t->GetTranslation().z, 0.0f);
    EXPECT_TRUE(t->GetMatrix()->IsIdentity());
    EXPECT_STREQ(t->GetClassName(), "vtkTransform");
}

TEST(MotionTransform, RotationAboutACentreRecordsTheAngle) {
    auto t = Make();
    t->ClearModified();
    // The arguments are the angle in degrees, the axis, the centre and the record slot (2 is z).
    // The slot is passed separately and need not match the axis.
    t->RotateWXYZAbout(90.0f, Vector3f(0, 0, 1), Vector3f(10, 0, 0), 2);
    ExpectNear(t->TransformPoint(Vector3d(11, 0, 0)), Vector3d(10, 1, 0));
    ExpectNear(t->TransformPoint(Vector3d(10, 0, 0)), Vector3d(10, 0, 0));
    EXPECT_EQ(t->GetRotation().z, 90.0f);
    // Turning about x = 10 puts a shift of (10, -10, 0) into the matrix, but that shift is not
    // recorded as a translation.
    EXPECT_EQ(t->GetTranslation().x, 0.0f);
    EXPECT_TRUE(t->IsModified());

    // +5 then -5 about the same axis gives the matrix back and records 0.
    auto u = Make();
    u->RotateWXYZAbout(30.0f, Vector3f(1, 2, 3), Vector3f(1, 1, 1), 0);
    vtkNew<vtkMatrix4x4> before;
    before->DeepCopy(u->GetMatrix());
    u->RotateWXYZAbout(5.0f, Vector3f(0, 1, 0), Vector3f(4, 5, 6), 1);
    u->RotateWXYZAbout(-5.0f, Vector3f(0, 1, 0), Vector3f(4, 5, 6), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(u->GetMatrix()->GetElement(i / 4, i % 4), before->GetElement(i / 4, i % 4), 1e-9);
    EXPECT_EQ(u->GetRotation().y, 0.0f);

    // The coordinate-axis forms record into their own slot.
    auto w = Make();
    w->RotateXAbout(10.0f, Vector3f(0, 0, 0));
    w->RotateYAbout(20.0f, Vector3f(0, 0, 0));
    w->RotateZAbout(90.0f, Vector3f(0, 0, 0));
    EXPECT_EQ(w->GetRotation().x, 10.0f);
    EXPECT_EQ(w->GetRotation().y, 20.0f);
    EXPECT_EQ(w->GetRotation().z, 90.0f);
}

TEST(MotionTransform, TranslationRecordsInFloatAndMovesPoints) {
    auto t = Make();
    // The first three arguments move the matrix; the fourth picks the record slot and the fifth is
    // the amount added there.
    t->Translate(0, 0.2, 0, 1, 0.2);
    t->Translate(0, 0.2, 0, 1, 0.2);
    EXPECT_EQ(t->GetTranslation().y, 0.2f + 0.2f);
    t->Update();
    ExpectNear(t->TransformPoint(Vector3d(1, 1, 1)), Vector3d(1, 1.4, 1));
    ExpectNear(t->TransformVector(Vector3d(1, 1, 1)), Vector3d(1, 1, 1));
}

TEST(MotionTransform, RecordedValuesAreBookkeepingOnly) {
    auto t = Make();
    t->SetRotation(Vector3f(1, 2, 3));
    t->SetTranslation(Vector3f(4, 5, 6));
    EXPECT_TRUE(t->GetMatrix()->IsIdentity());
    EXPECT_EQ(t->GetRotation().y, 2.0f);

    auto src = Make();
    src->Translate(1, 0, 0, 0, 1);
    src->ClearModified();
    auto dst = Make();
    dst->ClearModified();
    dst->Copy(src);
    EXPECT_TRUE(dst->IsModified());
    EXPECT_EQ(dst->GetTranslation().x, 1.0f);
    EXPECT_TRUE(dst->IsSamePose(src));

    dst->Reset();
    EXPECT_TRUE(dst->GetMatrix()->IsIdentity());
    EXPECT_EQ(dst->GetTranslation().x, 0.0f);
}

TEST(MotionTransform, SamePoseToleranceIsInclusive) {
    struct Case { double dx; bool same; };
    const Case cases[] = {{0.0, true}, {0.001, true}, {0.0011, false}, {-0.0011, false}};
    for (const Case& c : cases) {
        auto a = Make();
        auto b = Make();
        b->Translate(c.dx, 0, 0, 0, c.dx);
        EXPECT_EQ(a->IsSamePose(b), c.same) << c.dx;
    }
    auto a = Make();
    auto b = Make();
    b->RotateZAbout(0.01f, Vector3f(0, 0, 0));
    // A turn of 0.01 degrees changes matrix entries by only about 0.00017, below the 0.001 allowed
    // for a shift, yet the poses count as different.
    EXPECT_FALSE(a->IsSamePose(b));
}

TEST(MotionTransform, ByteFormsRoundTrip) {
    auto t = Make();
    t->RotateWXYZAbout(33.3f, Vector3f(1, 1, 0), Vector3f(2, 3, 4), 1);
    t->Translate(0.5, -0.25, 3, 2, 3);
    std::vector<char> buf(200, 0);
    int w = 0;
    t->WriteBytes(buf.data(), w);
    // 22 floats of 4 bytes: 16 for the matrix row by row, then 3 recorded angles and 3 recorded
    // shifts.
    EXPECT_EQ(w, 88);
    EXPECT_EQ(t->GetByteSize(), 88);

    // The lengths next to 3280 are included because that exact value selects the shorter form;
    // 3279 and 3281 still read all 88 bytes.
    for (int recordLength : {0, 88, 3279, 3281}) {
        auto r = Make();
        r->ClearModified();
        int off = 0;
        r->ReadBytes(buf.data(), off, recordLength);
        EXPECT_EQ(off, 88);
        EXPECT_FALSE(r->IsModified());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(r->GetMatrix()->GetElement(i / 4, i % 4),
                      static_cast<double>(static_cast<float>(t->GetMatrix()->GetElement(i / 4, i % 4))));
        EXPECT_EQ(r->GetRotation().y, 33.3f);
        EXPECT_EQ(r->GetTranslation().z, 3.0f);
    }

    // A 3280-byte record stores 19 values: translations zero whatever follows.
    auto legacy = Make();
    legacy->SetTranslation(Vector3f(7, 7, 7));
    int off = 0;
    // 16 + 3 floats make 76 bytes. The buffer holds a recorded z shift of 3 after them, but the
    // read must give 0, also replacing the 7 set above.
    legacy->ReadBytes(buf.data(), off, 3280);
    EXPECT_EQ(off, 76);
    EXPECT_EQ(legacy->GetTranslation().x, 0.0f);
    EXPECT_EQ(legacy->GetTranslation().z, 0.0f);
    EXPECT_EQ(legacy->GetRotation().y, 33.3f);
}

TEST(MotionTransform, CheckedReadRefusesShortBuffers) {
    std::vector<char> buf(88, 0);
    auto t = Make();
    t->Translate(1, 2, 3, 0, 1);
    int off = 0;
    t->WriteBytes(buf.data(), off);

    struct Case { std::size_t size; int offset; int recordLength; bool ok; };
    // Each accepted size has a neighbour one byte too small: 88 and 87, 76 and 75. Offset 1 leaves
    // only 87 bytes, and offset 89 lies past the end, where an unsigned size minus offset would
    // wrap to a huge value.
    const Case cases[] = {
        {88, 0, 0, true},   {87, 0, 0, false},    {76, 0, 3280, true}, {75, 0, 3280, false},
        {88, 1, 0, false},  {88, -4, 0, false},   {88, 89, 0, false},  {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        auto r = Make();
        int o = c.offset;
        EXPECT_EQ(r->ReadBytes(buf.data(), c.size, o, c.recordLength), c.ok) << c.size << " " << c.offset;
        if (!c.ok) {
            EXPECT_EQ(o, c.offset);
            EXPECT_TRUE(r->GetMatrix()->IsIdentity());
        }
    }
}

TEST(MotionTransform, CheckedReadRefusesPosesNoToothCanTake) {
    auto t = Make();
    t->RotateWXYZAbout(20.0f, Vector3f(0, 1, 1), Vector3f(10, -20, 5), 2);
    t->Translate(0.5, 1, -2, 0, 1);
    std::vector<char> good(88, 0);
    int w = 0;
    t->WriteBytes(good.data(), w);
    // Overwrites one 4-byte float of a valid record, so that each case has a single bad value.
    // Indices 0 to 15 are the matrix by rows (3 is the x shift, 13 is in the bottom row), 16 to 18
    // the angles, 19 to 21 the shifts.
    auto withFloat = [&](int index, float v) {
        std::vector<char> b = good;
        std::memcpy(b.data() + 4 * index, &v, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<char> bytes;
        int recordLength;
    } cases[] = {
        {"NaN in the matrix", withFloat(5, NAN), 0},
        {"an x shift of 1e9", withFloat(3, 1e9f), 0},
        {"an entry of 3.4e38", withFloat(0, 3.4e38f), 0},
        {"a stretched column", withFloat(10, 1.5f), 0},
        {"a projective row", withFloat(13, 0.2f), 0},
        {"an infinite angle", withFloat(17, INFINITY), 0},
        {"a recorded shift of 1e9", withFloat(19, 1e9f), 0},
        {"NaN in a legacy matrix", withFloat(2, NAN), 3280},
    };
    for (const Case& c : cases) {
        auto r = Make();
        int o = 0;
        EXPECT_FALSE(r->ReadBytes(c.bytes.data(), c.bytes.size(), o, c.recordLength)) << c.what;
        EXPECT_EQ(o, 0) << c.what;
        EXPECT_TRUE(r->GetMatrix()->IsIdentity()) << c.what;
    }
    // The legacy form has no recorded shifts: what lies after its 76 bytes is not its business.
    auto r = Make();
    int o = 0;
    // Float 19 starts at byte 76, the first byte the shorter form does not read.
    const std::vector<char> legacy = withFloat(19, NAN);
    EXPECT_TRUE(r->ReadBytes(legacy.data(), legacy.size(), o, 3280));
    o = 0;
    EXPECT_TRUE(r->ReadBytes(good.data(), good.size(), o, 0));
    EXPECT_EQ(r->GetRotation().z, t->GetRotation().z);
    EXPECT_EQ(r->GetTranslation().x, t->GetTranslation().x);
}
