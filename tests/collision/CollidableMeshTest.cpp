/*
 * Checks the frame arithmetic, ownership and ray tests of the collision classes. Poses are tested
 * by sending points through them and comparing with coordinates worked out by hand, so two frames
 * multiplied in the wrong order show up as a wrong point. Ownership is tested by counting
 * destructor runs in a counter that lives outside the owning scope. The quad tests go from the
 * normal to ray hits and then to a transformed face, which a ray must meet in its new place.
 */
#include "collision/CollidableArch.h"
#include "collision/CollidableArchPair.h"
#include "collision/CollidableMesh.h"
#include "collision/ToothQuad.h"
#include "core/MotionTransform.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <vtkSmartPointer.h>

namespace {

using testsupport::ExpectNear;

FrameType Shift(double x, double y, double z) { return FrameType(QuaternionType(), Vector3d(x, y, z)); }

// The counter belongs to the test and must outlive the mesh, because the destructor writes through
// the pointer.
struct CountedMesh : CollidableMesh {
    explicit CountedMesh(int* deaths) : deaths(deaths) {}
    ~CountedMesh() override { ++*deaths; }
    int* deaths;
};

}  // namespace

TEST(CollidableMesh, CombinedPoseMovesInTheToothFrameAndLeavesIt) {
    CollidableMesh mesh;
    ExpectNear(mesh.GetCombinedPose().transformPoint(Vector3d(1, 2, 3)), Vector3d(1, 2, 3));
    // The collision frame: world turned 90 degrees about z, then shifted.
    FrameType frame;
    frame.rotateZ(90.0);
    // Multiplying from the left makes the shift act after the turn: world (1, 0, 0) turns to (0,
    // 1, 0), then lands on (5, 1, 0).
    frame = Shift(5, 0, 0) * frame;
    mesh.SetFramePose(frame);
    mesh.SetMotionPose(Shift(0, 0, 1));
    // A tooth-local point is moved, then carried back to world coordinates.
    const Vector3d local(5, 1, 0);  // world (1, 0, 0)
    // The motion gives (5, 1, 1) in the tooth frame; taking off the shift leaves (0, 1, 1), and
    // turning back 90 degrees gives (1, 0, 1).
    ExpectNear(mesh.GetCombinedPose().transformPoint(local), Vector3d(1, 0, 1), 1e-12);
    mesh.SetMotionPose(Shift(0, 2, 0));  // +2 along local y, which is world x
    ExpectNear(mesh.GetCombinedPose().transformPoint(local), Vector3d(3, 0, 0), 1e-12);
}

TEST(CollidableArch, OwnsItsTeethAndFollowsTheJawMotion) {
    int deaths = 0;
    {
        CollidableArchPair pair;
        auto* upper = new CollidableArch;
        auto* tooth = new CountedMesh(&deaths);
        upper->addTooth(std::unique_ptr<CollidableMesh>(tooth));
        upper->addTooth(std::make_unique<CountedMesh>(&deaths));
        EXPECT_EQ(tooth->GetArch(), upper);
        EXPECT_EQ(upper->getTeeth().size(), 2u);
        pair.SetUpper(std::unique_ptr<CollidableArch>(upper));
        pair.SetLower(std::make_unique<CollidableArch>());
        EXPECT_EQ(pair.GetUpper(), upper);

        // With no jaw motion set, the frame must carry no translation.
        ExpectNear(upper->updateMotionFrame().translation(), Vector3d(0, 0, 0));
        auto motion = vtkSmartPointer<MotionTransform>::Take(MotionTransform::New());
        motion->Translate(1.0, 2.0, 3.0);
        upper->setJawMotion(motion);
        ExpectNear(upper->updateMotionFrame().translation(), Vector3d(1, 2, 3));
        ExpectNear(upper->getMotionFrame().translation(), Vector3d(1, 2, 3));
        EXPECT_EQ(deaths, 0);
    }
    // Leaving the scope destroys the pair, which takes the arch and both teeth with it, each tooth
    // once.
    EXPECT_EQ(deaths, 2);
}

TEST(ToothQuad, NormalFollowsTheCornerOrder) {
    ToothQuad quad(Vector3d(0, 0, 1), Vector3d(2, 0, 1), Vector3d(2, 1, 1), Vector3d(0, 1, 1));
    // Counter-clockwise seen from +z: +z, twice the area of triangle (p0, p1, p2).
    ExpectNear(quad.GetNormal(), Vector3d(0, 0, 2));
    ToothQuad turned(Vector3d(0, 1, 1), Vector3d(2, 1, 1), Vector3d(2, 0, 1), Vector3d(0, 0, 1));
    // (2, 0, 0) x (2, -1, 0) is -2 along z: reversing the corners flips the normal, and its length
    // is not scaled to one.
    ExpectNear(turned.GetNormal(), Vector3d(0, 0, -2));
}

TEST(ToothQuad, RayMeetsEitherTriangleAlongItsDirection) {
    ToothQuad quad(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(1, 1, 0), Vector3d(0, 1, 0));
    struct Case {
        Vector3d origin, direction;
        bool hits;
        Vector3d hit;
    } cases[] = {
        {{0.8, 0.2, 5}, {0, 0, -1}, true, {0.8, 0.2, 0}},  // triangle (p0, p1, p2)
        {{0.2, 0.8, 5}, {0, 0, -1}, true, {0.2, 0.8, 0}},  // only triangle (p0, p2, p3)
        {{0.5, 0.5, 5}, {0, 0, -2}, true, {0.5, 0.5, 0}},  // a direction, not a second point
        {{0.5, 0.5, -5}, {0, 0, -1}, true, {0.5, 0.5, 0}},  // behind the origin counts
        {{1.5, 0.5, 5}, {0, 0, -1}, false, {}},
        {{0.5, 0.5, 5}, {1, 0, 0}, false, {}},  // parallel to the face
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin.x << ", " << c.origin.y);
        // No case expects this start value, so a hit reported without writing the point fails.
        Vector3d hit(-7, -7, -7);
        EXPECT_EQ(quad.IntersectRay(c.origin, c.direction, hit, 0.0), c.hits);
        if (c.hits) ExpectNear(hit, c.hit, 1e-12);
    }
    // The tolerance widens the face.
    Vector3d hit;
    // x = 1.02 lies 0.02 past the edge, within the 0.05 allowed.
    EXPECT_TRUE(quad.IntersectRay(Vector3d(1.02, 0.5, 5), Vector3d(0, 0, -1), hit, 0.05));
}

TEST(ToothQuad, TransformMovesCornersAndTriangles) {
    ToothQuad quad(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(1, 1, 0), Vector3d(0, 1, 0));
    quad.Transform(FrameType());
    ExpectNear(quad.GetCorner(2), Vector3d(1, 1, 0));
    FrameType frame;
    frame.rotateX(90.0);
    quad.Transform(Shift(0, 0, 3) * frame);  // the face now stands in the plane y = 0
    // (1, 1, 0) turns about x to (1, 0, 1), then rises by 3.
    ExpectNear(quad.GetCorner(2), Vector3d(1, 0, 4), 1e-12);
    ExpectNear(quad.GetNormal(), Vector3d(0, -1, 0), 1e-12);
    Vector3d hit;
    // This ray hits only if the triangles moved along with the corners.
    EXPECT_TRUE(quad.IntersectRay(Vector3d(0.5, 5, 3.5), Vector3d(0, -1, 0), hit, 0.0));
    ExpectNear(hit, Vector3d(0.5, 0, 3.5), 1e-12);
}
