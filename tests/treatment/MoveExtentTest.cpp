/*
 * Checks the two marker points of a tooth: where they lie, how they are recorded step by step, and
 * when their markers show. ShowMoveExtents has to run first, as it places the points on the arch;
 * RecordStep then stores them at the tooth's current pose under a step number, and
 * GetMarkerStepDistances gives how far each moved since the step before. The helpers carry points
 * between tooth and scene coordinates, so expected and actual positions are compared in one space.
 * The arch is shared, so the fixture returns the teeth to their unmoved pose before and after a
 * test.
 */
#include "support/TreatmentFixtures.h"

#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "treatment/MoveExtentInfo.h"

#include <gtest/gtest.h>

#include <vtkCellLocator.h>
#include <vtkNew.h>
#include <vtkOpenGLActor.h>
#include <vtkTransform.h>

#include <cmath>

namespace {

using fixtures::Plan;
using fixtures::Pose;

double Dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Every tooth of the shared arch back in its unmoved pose.
void ResetTeeth(DentalArchAssembly* arch) {
    for (int slot = 0; slot < 40; ++slot)
        if (ToothActor* t = arch->GetTooth(slot)) {
            // The transform is cleared before the tooth is flagged and its prop refreshed, so the
            // refresh works from the unmoved pose.
            t->GetMotionTransform()->Reset();
            t->SetMoved(true);
            t->UpdatePropPose();
        }
}

// The marker point of a slot in the scene.
Vector3d World(ToothActor* tooth, MoveExtentInfo* extents, int slot, int index) {
    Vector3d local(0, 0, 0);
    extents->GetMarkerPoint(local, slot, index);
    vtkNew<vtkTransform> world;
    // With false this is the tooth-to-scene transform; DistanceToCrown passes true to get the
    // inverse.
    tooth->GetWorldTransform(world, false);
    double in[3] = {local.x, local.y, local.z}, out[3];
    world->TransformPoint(in, out);
    return Vector3d(out[0], out[1], out[2]);
}

// Distance from a scene point to the tooth's crown surface.
double DistanceToCrown(ToothActor* tooth, const Vector3d& p) {
    vtkNew<vtkTransform> inverse;
    tooth->GetWorldTransform(inverse, true);
    double in[3] = {p.x, p.y, p.z}, local[3], closest[3], d2 = 0;
    inverse->TransformPoint(in, local);
    vtkIdType cell;
    int sub;
    // The search runs in the tooth's own coordinates, so its result is a scene distance only while
    // the transform does not scale. FindClosestPoint returns the distance squared.
    tooth->GetCellLocator()->FindClosestPoint(local, closest, cell, sub, d2);
    return std::sqrt(d2);
}

struct MoveExtents : ::testing::Test {
    DentalArchAssembly* arch = fixtures::SharedArch();
    TreatmentStepArrInfos steps;
    // Must stay declared after `steps`: members are initialised in declaration order, and this one
    // calls into it.
    MoveExtentInfo* extents = steps.GetMoveExtents();
    void SetUp() override {
        ASSERT_NE(arch, nullptr);
        // The sample has no pose frames of its own: they start as the collision frames.
        arch->ResetPoseAndMoveFrames();
        ResetTeeth(arch);
        // Widths come before the markers, because the points of the teeth other than incisors lie
        // half a width from the centre.
        arch->ComputeToothWidths();
        steps.ShowMoveExtents(arch, nullptr, false);
    }
    void TearDown() override {
        steps.ClearMoveExtents();
        ResetTeeth(arch);
    }
};

TEST_F(MoveExtents, IncisorsOnTheCrownOthersAtHalfTheWidth) {
    int incisors = 0, others = 0;
    for (int slot = 0; slot < 40; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (tooth == nullptr) {
            // A slot without a tooth is left alone.
            EXPECT_EQ(extents->GetPointCount(slot), 0) << slot;
            EXPECT_EQ(extents->GetMarker(slot, 0), nullptr) << slot;
            continue;
        }
        const Vector3d p0 = World(tooth, extents, slot, 0), p1 = World(tooth, extents, slot, 1);
        JawAssembly* jaw = tooth->GetJawAssembly();
        ToothLocalFrame* pose = tooth->GetFrame(1);
        // Four slots in each jaw, hence the eight incisors counted at the end.
        const bool incisor = (slot >= 7 && slot <= 10) || (slot >= 23 && slot <= 26);
        if (incisor) {
            ++incisors;
            Vector3d x = jaw->TransformVector(pose->GetXAxis()), z = jaw->TransformVector(pose->GetZAxis());
            x.Normalize();
            z.Normalize();
            Vector3d h = tooth->GetHighestPoint();
            // For the upper slots the highest point still needs the upper jaw's placement to reach
            // the scene; for the others it is compared as returned.
            if (slot < 17) {
                vtkNew<vtkTransform> placement;
                placement->SetMatrix(arch->UpperJaw->GetMatrix());
                double in[3] = {h.x, h.y, h.z}, out[3];
                placement->TransformPoint(in, out);
                h.Set(out[0], out[1], out[2]);
            }
            // On the crown, 1 mm below the highest point, across the tooth's X axis.
            EXPECT_LT(DistanceToCrown(tooth, p0), 1e-3) << slot;
            EXPECT_LT(DistanceToCrown(tooth, p1), 1e-3) << slot;
            // `z` has unit length, so the dot product is the signed height against the highest
            // point in millimetres.
            EXPECT_NEAR(Dot(p0 - h, z), -1.0, 1e-3) << slot;
            EXPECT_NEAR(Dot(p1 - h, z), -1.0, 1e-3) << slot;
            const Vector3d across = p0 - p1;
            EXPECT_GT(across.Length(), 3.0) << slot;
            // The projection onto X equals the full length only if the two points lie parallel to
            // that axis. The absolute value leaves open which side index 0 is on.
            EXPECT_NEAR(std::fabs(Dot(across, x)), across.Length(), 1e-3) << slot;
        } else {
            ++others;
            const double w = tooth->GetWidthX() / 2;
            ASSERT_GT(w, 2.0) << slot;
            // A tooth 10 mm wide has its points at (5, 0, 1.5) and (-5, 0, 1.5) in its pose frame.
            const Vector3d e0 = jaw->TransformPoint(pose->LocalToWorldPoint(Vector3d(w, 0, 1.5)));
            const Vector3d e1 = jaw->TransformPoint(pose->LocalToWorldPoint(Vector3d(-w, 0, 1.5)));
            EXPECT_LT((p0 - e0).Length(), 1e-4) << slot;
            EXPECT_LT((p1 - e1).Length(), 1e-4) << slot;
        }
        // Blue markers where the points are, hidden until asked for.
        vtkOpenGLActor* marker = extents->GetMarker(slot, 0);
        ASSERT_NE(marker, nullptr);
        const double* at = marker->GetPosition();
        EXPECT_LT((Vector3d(at[0], at[1], at[2]) - p0).Length(), 1e-3) << slot;
    }
    EXPECT_EQ(incisors, 8);
    EXPECT_GT(others, 16);
    EXPECT_FALSE(extents->GetVisibility());
}

TEST_F(MoveExtents, RecordedPointsFollowTheTooth) {
    constexpr int kTooth = 8;
    ToothActor* tooth = arch->GetTooth(kTooth);
    ASSERT_NE(tooth, nullptr);
    extents->RecordStep(4, kTooth);
    const Vector3d before = tooth->GetFrameOriginWorld(0);
    // The qualified call picks vtkTransform's own Translate, whatever MotionTransform declares
    // under that name.
    tooth->GetMotionTransform()->vtkTransform::Translate(1.0, 0, 0);
    tooth->SetMoved(true);
    // Measured in the scene instead of assumed to be (1, 0, 0), since the tooth's surroundings may
    // turn the direction; only the length is known to be 1.
    const Vector3d moved = tooth->GetFrameOriginWorld(0) - before;
    ASSERT_NEAR(moved.Length(), 1.0, 1e-6);
    extents->RecordStep(5, kTooth);
    for (int index = 0; index < 2; ++index) {
        Vector3d a, b;
        extents->GetExtentPoint(a, 4, kTooth, index);
        extents->GetExtentPoint(b, 5, kTooth, index);
        EXPECT_LT(((b - a) - moved).Length(), 1e-4) << index;
    }
    const auto d = steps.GetMarkerStepDistances(kTooth, 5);
    EXPECT_NEAR(d[0], 1.0f, 1e-4);
    EXPECT_NEAR(d[1], 1.0f, 1e-4);
    // Step 0 has no step before it, so both distances are zero.
    const auto none = steps.GetMarkerStepDistances(kTooth, 0);
    EXPECT_EQ(none[0], 0.0f);
    EXPECT_EQ(none[1], 0.0f);
}

TEST_F(MoveExtents, PosingAPlanRecordsEveryStep) {
    constexpr int kSlot = 5, kStill = 12;
    Plan plan(0, 3, &steps);
    plan.Set(1, kSlot, Pose(0.9, 0.3, 0));
    plan.Set(2, kSlot, Pose(1.5, 0.3, 0.2));
    const int total = plan.Arrange(arch);
    ASSERT_GT(total, 2);
    int k, l;
    for (int s = 0; s <= total; ++s) {
        // Posing a step also records it: the test never calls RecordStep. The steps run upward
        // from 0, so the one before is already recorded when a distance is taken.
        plan.list.ApplyStepPoses(arch, s, &k, &l, -1);
        const auto d = steps.GetMarkerStepDistances(kSlot, s);
        // A translated tooth: both sides travel as far as the tooth.
        EXPECT_NEAR(d[0], steps.GetToothTranslation(kSlot), 1e-4) << s;
        EXPECT_NEAR(d[1], steps.GetToothTranslation(kSlot), 1e-4) << s;
        const auto still = steps.GetMarkerStepDistances(kStill, s);
        EXPECT_LT(still[0], 1e-5) << s;
    }
}

TEST_F(MoveExtents, ShownForOneJawAndClearedWithTheCase) {
    steps.ShowMoveExtents(arch, nullptr, true);
    EXPECT_TRUE(extents->GetVisibility());
    // Both jaws shown: the upper jaw's markers win.
    EXPECT_TRUE(extents->GetMarker(8, 0)->GetVisibility());
    EXPECT_FALSE(extents->GetMarker(24, 0)->GetVisibility());
    arch->UpperJawHidden = true;
    steps.ShowMoveExtents(arch, nullptr, true);
    // Restored before the checks, as the flag belongs to the shared arch and would otherwise reach
    // later tests.
    arch->UpperJawHidden = false;
    EXPECT_FALSE(extents->GetMarker(8, 0)->GetVisibility());
    EXPECT_TRUE(extents->GetMarker(24, 0)->GetVisibility());

    extents->RecordStep(3, 8);
    steps.ClearMoveExtents();
    EXPECT_EQ(extents->GetMarker(8, 0), nullptr);
    EXPECT_EQ(extents->GetDentalArch(), nullptr);
    // Starts away from zero, so the zero length below proves that GetExtentPoint wrote the point
    // and did not just leave it alone.
    Vector3d p(7, 7, 7);
    extents->GetExtentPoint(p, 3, 8, 0);
    EXPECT_EQ(p.Length(), 0.0);
    // Nothing is recorded once the case has gone.
    extents->RecordStep(3, 8);
    extents->GetExtentPoint(p, 3, 8, 0);
    EXPECT_EQ(p.Length(), 0.0);
}

}  // namespace
