// What "显示buf面" draws for a buffer of a tooth's collision state: built over
// slabs in the quick mode, where buffer 0 sees the tooth's +x side and 1 its
// -x side.
#include "analysis/BufferFaceGeometry.h"

#include "collision/CollToothType.h"
#include "collision/CollidableArch.h"
#include "support/CrownFixtures.h"
#include "support/ExpectNear.h"
#include "support/MeshCells.h"

#include <gtest/gtest.h>

#include <vtkPolyData.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using crowns::FakeEngine;
using crowns::MakeBox;
using crowns::Shift;
using crowns::TestCrown;
using testsupport::CellsOf;
using testsupport::ExpectNear;
using testsupport::PointsOf;

// Tooth T, a 4 x 4 x 2 slab centred at (2, 2, 4), in an arch whose jaw frame
// lifts by 100, between a neighbour at +x and one at -x.
struct ToothWithNeighbours {
    FakeEngine engine;
    CollidableArch arch;
    TestCrown* own = nullptr;
    std::unique_ptr<TestCrown> next = MakeBox(9, 11, 1, 3, 3, 5, 1, 1);
    std::unique_ptr<TestCrown> previous = MakeBox(-7, -5, 1, 3, 3, 5, 1, 1);
    std::unique_ptr<CollToothType> t, n, p;

    ToothWithNeighbours(int id, FrameType collisionFrame, FrameType motion) {
        auto owned = MakeBox(0, 4, 0, 4, 3, 5, 2, 2);
        own = owned.get();
        own->id = id;
        own->frameSource = collisionFrame;
        own->motionSource = motion;
        arch.addTooth(std::move(owned));
        arch.setJawFrame(Shift(0, 0, 100));
        engine.upperJaw = arch.getJawFrame();  // the upper arch's, as the engine gives it
        next->id = id + 1;
        previous->id = id - 1;
        t = std::make_unique<CollToothType>(5, own);
        n = std::make_unique<CollToothType>(5, next.get());
        p = std::make_unique<CollToothType>(5, previous.get());
        for (CollToothType* s : {t.get(), n.get(), p.get()}) {
            s->setMouth(&engine);
            s->update();
        }
    }
};

}  // namespace

// The face of buffer 0 is the tooth's +x side, where the scene shows the
// tooth: moved with the tooth, not with its collision frame, and lifted by
// the jaw frame for an upper tooth only.
TEST(BufferFace, TheFaceLiesOnTheToothsSideWhereTheSceneShowsIt) {
    const struct {
        int id;
        FrameType collisionFrame, motion;
        Vector3d offset;
    } cases[] = {
        {8, FrameType(), FrameType(), {0, 0, 100}},
        {24, FrameType(), FrameType(), {0, 0, 0}},
        {8, Shift(0, 5, 0), FrameType(), {0, 0, 100}},
        {24, Shift(0, 5, 0), Shift(1, 0, -2), {1, 0, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tooth " << c.id);
        ToothWithNeighbours teeth(c.id, c.collisionFrame, c.motion);
        vtkSmartPointer<vtkPolyData> mesh = BufferFaceGeometry(*teeth.t, 0, false, false);
        ASSERT_NE(mesh, nullptr);
        const std::vector<Vector3d> points = PointsOf(mesh);
        ASSERT_EQ(points.size(), 4u);
        double yLow = 1e9, yHigh = -1e9, zLow = 1e9, zHigh = -1e9;
        for (const Vector3d& q : points) {
            const Vector3d local = q - c.offset;
            EXPECT_NEAR(local.x, 4.0, 0.1) << "on the +x side";
            yLow = std::min(yLow, local.y), yHigh = std::max(yHigh, local.y);
            zLow = std::min(zLow, local.z), zHigh = std::max(zHigh, local.z);
        }
        // The buffer's box covers the side within a cell.
        EXPECT_NEAR(yLow, 0.0, 0.11);
        EXPECT_NEAR(yHigh, 4.0, 0.11);
        EXPECT_NEAR(zLow, 3.0, 0.11);
        EXPECT_NEAR(zHigh, 5.0, 0.11);
        EXPECT_EQ(CellsOf(mesh->GetPolys()), (std::vector<std::vector<vtkIdType>>{{0, 1, 2}, {0, 2, 3}}));
        EXPECT_EQ(CellsOf(mesh->GetLines()), (std::vector<std::vector<vtkIdType>>{{0, 1, 2, 3, 0}}));
    }
}

// Toward each neighbour that exists: the line between the two centres and a
// ball of radius 0.5 where it crossed the facing face.
TEST(BufferFace, EachNeighbourAddsItsLineAndItsBall) {
    ToothWithNeighbours teeth(8, FrameType(), FrameType());
    ASSERT_EQ(teeth.t->findFacingDirection(teeth.n.get(), 0), 0);
    ASSERT_EQ(teeth.t->findFacingDirection(teeth.p.get(), 1), 1);
    const Vector3d lift(0, 0, 100);
    const Vector3d centre = Vector3d(2, 2, 4) + lift;
    const Vector3d nextCentre = Vector3d(10, 2, 4) + lift, previousCentre = Vector3d(-6, 2, 4) + lift;
    const Vector3d nextHit = Vector3d(4, 2, 4) + lift, previousHit = Vector3d(0, 2, 4) + lift;

    const struct {
        bool next, previous;
        std::vector<std::pair<Vector3d, Vector3d>> segments;
        std::vector<Vector3d> balls;
    } cases[] = {
        {false, false, {}, {}},
        {true, false, {{centre, nextCentre}}, {nextHit}},
        {false, true, {{centre, previousCentre}}, {previousHit}},
        {true, true, {{centre, nextCentre}, {centre, previousCentre}}, {nextHit, previousHit}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "next " << c.next << ", previous " << c.previous);
        // Buffer 2 (the top) is shown; the lines and balls are those of the search.
        vtkSmartPointer<vtkPolyData> mesh = BufferFaceGeometry(*teeth.t, 2, c.next, c.previous);
        ASSERT_NE(mesh, nullptr);
        const std::vector<Vector3d> points = PointsOf(mesh);
        const auto lines = CellsOf(mesh->GetLines());
        ASSERT_EQ(lines.size(), 1 + c.segments.size());
        for (std::size_t i = 0; i < c.segments.size(); ++i) {
            ASSERT_EQ(lines[i + 1].size(), 2u);
            ExpectNear(points[lines[i + 1][0]], c.segments[i].first, 1e-6, "from the tooth's centre");
            ExpectNear(points[lines[i + 1][1]], c.segments[i].second, 1e-6, "to the neighbour's centre");
        }
        // Every other point lies on one of the balls, and each ball has its points.
        const std::size_t ownPoints = 4 + 2 * c.segments.size();
        std::vector<int> onBall(c.balls.size(), 0);
        for (std::size_t i = ownPoints; i < points.size(); ++i) {
            bool found = false;
            for (std::size_t b = 0; b < c.balls.size(); ++b)
                if (std::abs((points[i] - c.balls[b]).Length() - 0.5) < 1e-5) {
                    ++onBall[b];
                    found = true;
                }
            EXPECT_TRUE(found) << i;
        }
        for (int count : onBall) EXPECT_GT(count, 100);
        if (c.balls.empty()) EXPECT_EQ(points.size(), ownPoints);
    }
}

TEST(BufferFace, ABufferTheToothDoesNotHaveShowsNothing) {
    ToothWithNeighbours teeth(8, FrameType(), FrameType());
    for (int buffer : {5, 72, -1}) EXPECT_EQ(BufferFaceGeometry(*teeth.t, buffer, true, true), nullptr) << buffer;
    auto crown = MakeBox(0, 1, 0, 1, 0, 1, 1, 1);
    CollToothType unbuilt(5, crown.get());
    EXPECT_EQ(BufferFaceGeometry(unbuilt, 0, true, true), nullptr);
}
