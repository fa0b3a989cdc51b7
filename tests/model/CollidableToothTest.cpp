/*
 * Checks the adaptor through which collision code sees a tooth actor's mesh, frame and motion.
 * Some tests use bare adaptors without an actor; the others go through MovedTooth, which gives an
 * actor a seeded random frame and motion and hands the actor, its mesh and its number to the
 * adaptor. Those tests call UpdatePoses or BuildLocalMesh before reading results, then take the
 * expected values from the actor itself. The last one adds a collision state and follows a flag
 * into the mesh colours and out again.
 */
#include "model/CollidableTooth.h"

#include "collision/CollToothType.h"
#include "collision/CollidableArch.h"
#include "support/CrownFixtures.h"
#include "tests/model/ModelFixtures.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using testsupport::ExpectNear;

// A tooth actor with a random collision frame and a random motion, and its adaptor.
struct MovedTooth {
    fixtures::Arch model;
    ToothActor* actor;
    CollidableTooth adaptor;

    explicit MovedTooth(unsigned seed) {
        std::mt19937 rng(seed);
        actor = model.AddTooth(5);
        fixtures::RandomFrame(rng, actor->GetFrame(0));
        vtkNew<vtkTransform> motion;
        fixtures::RandomRigid(rng, motion);
        actor->GetMotionTransform()->SetMatrix(motion->GetMatrix());
        actor->SetRotateCenter(0.3f, 0.2f, 0.1f);
        adaptor.SetActor(actor);
        adaptor.SetMesh(actor->GetMesh());
        adaptor.SetToothId(5);
    }
};

}  // namespace

TEST(CollidableTooth, FreshAdaptorHasNoToothAndNoPoints) {
    CollidableTooth tooth;
    EXPECT_EQ(tooth.GetToothId(), -1);
    EXPECT_EQ(tooth.GetNumberOfPoints(), 0);
    EXPECT_EQ(tooth.GetNumberOfTriangles(), 0);
    EXPECT_TRUE(tooth.GetPointList().empty());
    Vector3d a, b, c;
    int ids[3];
    // With no triangles, index 0 is already out of range; the call has to mark that with -1 in
    // ids.
    tooth.GetTrianglePoints(0, a, b, c, ids);
    EXPECT_EQ(ids[0], -1);
    tooth.SetMesh(nullptr);
    tooth.BuildLocalMesh();
    EXPECT_EQ(tooth.GetNumberOfPoints(), 0);
}

TEST(CollidableTooth, NeighboursInTheArchFollowTheToothNumbers) {
    CollidableArch arch;
    CollidableTooth* teeth[3];
    // The gap at 19 is deliberate: the neighbour of 18 is then 20, so a plain number plus one
    // would not find it.
    const int numbers[3] = {17, 18, 20};
    for (int i = 0; i < 3; ++i) {
        teeth[i] = new CollidableTooth;
        teeth[i]->SetToothId(numbers[i]);
        // The arch takes ownership here; the raw pointers in teeth only serve the comparisons
        // below.
        arch.addTooth(std::unique_ptr<CollidableMesh>(teeth[i]));
    }
    EXPECT_EQ(teeth[1]->GetNextInArch(), teeth[2]);
    EXPECT_EQ(teeth[1]->GetPreviousInArch(), teeth[0]);
    EXPECT_EQ(teeth[2]->GetPreviousInArch(), teeth[1]);
    EXPECT_EQ(teeth[0]->GetPreviousInArch(), nullptr);
    EXPECT_EQ(teeth[2]->GetNextInArch(), nullptr);
    CollidableTooth stray;
    // 19 would fit between 18 and 20, but this tooth only points at the arch and was not added to
    // it, so it gets no neighbours.
    stray.SetToothId(19);
    stray.SetArch(&arch);
    EXPECT_EQ(stray.GetNextInArch(), nullptr);
    EXPECT_EQ(stray.GetPreviousInArch(), nullptr);
}

// The poses read from the actor agree with the actor's own transforms: the
// combined pose carries a point of the collision frame to where the tooth's
// motion takes it, as the actor's moved rotation centre shows.
TEST(CollidableTooth, PosesFromTheActorAgreeWithItsTransforms) {
    for (unsigned seed : {1u, 2u, 3u}) {
        MovedTooth t(seed);
        t.adaptor.UpdatePoses();
        ToothLocalFrame* frame = t.actor->GetFrame(0);
        const Vector3d p(0.7, -1.1, 2.5);
        double expected[3];
        frame->TransformPoint(&p.x, expected);
        ExpectNear(t.adaptor.GetFramePose().transformPoint(p), Vector3d(expected[0], expected[1], expected[2]), 1e-9);

        const Vector3f centre = t.adaptor.GetRotateCenter();
        // The centre goes from mesh coordinates into the collision frame first, because the
        // combined pose expects its input there.
        const Vector3d local = t.adaptor.GetFramePose().transformPoint(Vector3d(centre));
        const Vector3f moved = t.actor->GetRotateCenterWorld();
        ExpectNear(t.adaptor.GetCombinedPose().transformPoint(local), Vector3d(moved), 1e-4);
    }
}

TEST(CollidableTooth, LocalMeshHoldsThePointsInTheCollisionFrame) {
    MovedTooth t(7);
    t.adaptor.BuildLocalMesh();
    ASSERT_EQ(t.adaptor.GetPointList().size(), 4u);
    ASSERT_EQ(t.adaptor.GetNumberOfTriangles(), 4);
    for (int tri = 0; tri < 4; ++tri) {
        Vector3d a, b, c, la, lb, lc;
        int ids[3];
        t.adaptor.GetTrianglePoints(tri, a, b, c, ids);
        t.adaptor.GetTrianglePointsLocal(tri, la, lb, lc);
        const Vector3d* world[3] = {&a, &b, &c};
        const Vector3d* local[3] = {&la, &lb, &lc};
        for (int k = 0; k < 3; ++k) {
            double mesh[3], inFrame[3];
            t.actor->GetMesh()->GetPoint(ids[k], mesh);
            ExpectNear(*world[k], Vector3d(mesh[0], mesh[1], mesh[2]));
            // Only the frame is applied, not the motion: local points stay the same however the
            // tooth is moved.
            t.actor->GetFrame(0)->TransformPoint(mesh, inFrame);
            ExpectNear(*local[k], Vector3d(inFrame[0], inFrame[1], inFrame[2]));
        }
    }
}

// A collision state over a real tooth: bound to the actor, built from the
// crown mesh, painting into the actor's mesh in the actor's colour.
TEST(CollidableTooth, CollisionStatePaintsTheActorsMesh) {
    MovedTooth t(11);
    t.adaptor.BuildLocalMesh();
    crowns::FakeEngine engine;
    CollToothType state(5, &t.adaptor);
    state.setMouth(&engine);
    t.adaptor.BindCollisionState(&state);
    state.bindActor(t.adaptor.GetToothActor());
    EXPECT_EQ(t.actor->GetCollToothType(), &state);
    EXPECT_EQ(state.getBuffer(3)->getToothActor(), t.actor);

    state.update();
    EXPECT_TRUE(state.isBuilt());
    for (int i = 0; i < 5; ++i) EXPECT_GT(state.getBuffer(i)->getXNum(), 0) << i;

    // Set before painting, with three different values, so that the restored colour below can be
    // told from the paint and its channels from each other.
    t.actor->SetColor(10, 20, 30);
    state.setVertexFlag(1, 2, 2, 9);
    state.paintBite();
    vtkUnsignedCharArray* rgb = fixtures::Colours(t.actor->GetMesh());
    // Colours take three values per point, so values 3 to 5 are the red, green and blue of point
    // 1, the one flagged above.
    EXPECT_EQ(rgb->GetValue(3), 255);
    EXPECT_EQ(rgb->GetValue(4), 0);
    // 9 is the last number given to setVertexFlag; clearing by it brings back the actor's own 10,
    // 20, 30.
    state.clearBiteFrom(9);
    EXPECT_EQ(rgb->GetValue(3), 10);
    EXPECT_EQ(rgb->GetValue(4), 20);
    EXPECT_EQ(rgb->GetValue(5), 30);
}
