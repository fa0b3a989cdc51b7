#include "collision/CollToothType.h"
#include "collision/CollidableArch.h"
#include "support/CrownFixtures.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using crowns::FakeEngine;
using crowns::MakeBox;
using crowns::Shift;
using crowns::TestCrown;

namespace {

using testsupport::ExpectNear;

FakeEngine TableEngine() {
    FakeEngine engine;
    engine.mode = 2;
    engine.table = {{0, 0}, {0, 90}, {180, 90}, {45, 60}, {300, 120}};
    return engine;
}

}  // namespace

TEST(CollToothState, CellSizeFollowsTheDirectionCount) {
    auto crown = MakeBox(0, 1, 0, 1, 0, 1, 2, 2);
    for (auto [count, step] : {std::pair{5, 0.1f}, std::pair{73, 0.3f}, std::pair{3, 0.3f}}) {
        CollToothType state(count, crown.get());
        ASSERT_EQ(state.getNumDirections(), count);
        EXPECT_FALSE(state.isBuilt());
        EXPECT_EQ(state.getMarkedPointCount(), static_cast<int>(crown->points.size()));
        for (int i = 0; i < count; ++i) {
            const CollBufferType* buffer = state.getBuffer(i);
            EXPECT_EQ(buffer->getXStep(), step);
            EXPECT_EQ(buffer->getYStep(), step);
            EXPECT_TRUE(buffer->isDirty());
            EXPECT_EQ(buffer->getTooth(), &state);
            EXPECT_EQ(buffer->getDirection(), i);
            EXPECT_TRUE(state.isActive(i));
        }
        EXPECT_EQ(state.getBuffer(count), nullptr);
        EXPECT_FALSE(state.isActive(-1));
    }
}

TEST(CollToothState, MovingAToothChangesItsPoseOnlyAndBuildsNothing) {
    FakeEngine engine;
    auto crown = MakeBox(0, 2, 0, 2, 0, 1, 2, 2);
    CollToothType state(5, crown.get());
    state.setMouth(&engine);

    state.update();  // first update: builds every active buffer
    EXPECT_TRUE(state.isBuilt());
    EXPECT_TRUE(state.hasMoved());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(state.getBuffer(i)->isDirty());
    const int built = crown->trianglesRead;
    EXPECT_GT(built, 0);

    state.update();
    EXPECT_FALSE(state.hasMoved());

    crown->motionSource = Shift(0.2, 0, 0);
    state.update();
    EXPECT_TRUE(state.hasMoved());
    EXPECT_EQ(crown->trianglesRead, built);
    ExpectNear(state.getPose().transformPoint(Vector3d(1, 1, 1)), Vector3d(1.2, 1, 1));
    ExpectNear(state.getCollidableFrame().translation(), Vector3d(0.2, 0, 0));

    // Forgetting the pose makes the next update report a move, even back at the identity.
    crown->motionSource = FrameType();
    state.update();
    state.update();
    EXPECT_FALSE(state.hasMoved());
    state.resetPose();
    state.update();
    EXPECT_TRUE(state.hasMoved());
    EXPECT_EQ(crown->trianglesRead, built);
}

TEST(CollToothState, InactiveDirectionsAreNotBuilt) {
    auto crown = MakeBox(0, 2, 0, 2, 0, 1, 2, 2);
    CollToothType state(5, crown.get());
    state.deactivateAll();
    state.update();
    EXPECT_TRUE(state.isBuilt());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(state.getBuffer(i)->isDirty());
}

TEST(CollToothState, RebuildAllFollowsAReplacedMesh) {
    auto crown = MakeBox(0, 2, 0, 2, 0, 1, 2, 2);
    CollToothType state(5, crown.get());
    state.update();
    const int read = crown->trianglesRead;
    const int oldPoints = state.getMarkedPointCount();

    auto bigger = MakeBox(0, 3, 0, 3, 0, 1, 6, 6);
    crown->points = bigger->points;
    crown->triangles = bigger->triangles;
    state.rebuildAll();
    EXPECT_GT(crown->trianglesRead, read);
    EXPECT_EQ(state.getMarkedPointCount(), static_cast<int>(bigger->points.size()));
    EXPECT_GT(state.getMarkedPointCount(), oldPoints);
    EXPECT_NEAR(state.getBuffer(2)->getBBox().d_maxPt.y, 2.91, 1e-5);
    // The new vertices can be marked; numbers beyond the mesh are ignored.
    const int last = state.getMarkedPointCount() - 1;
    state.setVertexFlag(last, 2, 0, 9);
    state.setVertexFlag(last + 1, 2, 0, 9);
    state.setVertexFlag(-1, 2, 0, 9);
    int direction;
    EXPECT_EQ(state.getVertexFlag(last, direction), 2);
    EXPECT_EQ(state.getVertexFlag(last + 1, direction), 0);
}

TEST(CollToothState, InverseProjectionUndoesTheProjection) {
    FakeEngine quick;
    FakeEngine table = TableEngine();
    auto crown = MakeBox(0, 1, 0, 1, 0, 1, 1, 1);
    for (FakeEngine* engine : {&quick, &table}) {
        CollToothType state(5, crown.get());
        state.setMouth(engine);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "mode " << engine->mode << " direction " << i);
            const FrameType round = state.getInverseProjectionFrame(i) * state.getProjectionFrame(i);
            ExpectNear(round.transformPoint(Vector3d(1, 2, 3)), Vector3d(1, 2, 3), 1e-12);
        }
    }
    // Quick mode: direction 0 sees the tooth's +x side, 1 its -x side,
    // 3 its -y side, 4 its +y side, as its top (+z).
    CollToothType state(5, crown.get());
    state.setMouth(&quick);
    const Vector3d sides[5] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}};
    for (int i = 0; i < 5; ++i) ExpectNear(state.getProjectionFrame(i).transformPoint(sides[i]), Vector3d(0, 0, 1), 1e-12);
    // Table mode: about z by the azimuth, then about y by the elevation.
    CollToothType tabled(5, crown.get());
    tabled.setMouth(&table);
    ExpectNear(tabled.getProjectionFrame(3).transformPoint(Vector3d(1, 0, 0)),
               Vector3d(0.5 * std::sqrt(0.5), std::sqrt(0.5), -std::sqrt(0.75) * std::sqrt(0.5)), 1e-12);
}

// The buffers are built in the tooth's frame over the jaw's base frame:
// jaw space first, then the tooth's frame, then the direction's turn.
TEST(CollToothState, BuffersAreBuiltInTheToothFrameOverTheArchBase) {
    CollidableArch arch;
    auto owned = MakeBox(0, 4, 0, 2, 0, 1, 4, 2);
    TestCrown* crown = owned.get();
    arch.addTooth(std::move(owned));
    arch.setBaseFrame(Shift(10, 0, 0));
    crown->frameSource.rotateZ(90.0);
    CollToothType state(5, crown);
    state.update();
    const BBoxType& box = state.getBuffer(2)->getBBox();
    // (x, y) -> (x + 10, y) -> (-y, x + 10).
    EXPECT_NEAR(box.d_minPt.x, -2.0 + 0.01, 1e-5);
    EXPECT_NEAR(box.d_minPt.y, 10.0 + 0.01, 1e-5);
    EXPECT_NEAR(box.d_maxPt.y, 13.91, 1e-4);
}

namespace {

// Two slabs in the quick mode: T is a 4 x 4 x 2 box centred at (2, 2, 4).
struct FacingPair {
    FakeEngine engine;
    std::unique_ptr<TestCrown> own = MakeBox(0, 4, 0, 4, 3, 5, 2, 2);
    std::unique_ptr<TestCrown> other = MakeBox(0, 1, 0, 1, 0, 1, 1, 1);
    std::unique_ptr<CollToothType> t, n;

    FacingPair(Vector3f neighbourCentre, FrameType neighbourMotion = FrameType()) {
        own->id = 8;
        other->id = 9;
        other->centre = neighbourCentre;
        other->motionSource = neighbourMotion;
        t = std::make_unique<CollToothType>(5, own.get());
        n = std::make_unique<CollToothType>(5, other.get());
        t->setMouth(&engine);
        n->setMouth(&engine);
        t->update();
        n->update();
    }
};

}  // namespace

// The search follows the line between the two rotation centres (from this
// tooth's centre toward the neighbour's) and picks the face most square to it.
TEST(CollToothState, FacingDirectionLooksAlongTheLineBetweenTheCentres) {
    struct Case {
        Vector3f centre;
        FrameType motion;
        int expected;
    } cases[] = {
        {{10, 2, 4}, FrameType(), 0},
        {{-6, 2, 4}, FrameType(), 1},
        {{2, 2, 20}, FrameType(), 2},
        {{2, -6, 4}, FrameType(), 3},  // a ray along PN itself would meet the top face instead
        {{2, 10, 4}, FrameType(), 4},
        {{9, 2.5f, 4.2f}, FrameType(), 0},
        {{2, 2, 4}, Shift(8, 0, 0), 0},  // the neighbour's motion moves its centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "neighbour at " << c.centre.x << ", " << c.centre.y << ", " << c.centre.z);
        FacingPair pair(c.centre, c.motion);
        EXPECT_EQ(pair.t->findFacingDirection(pair.n.get(), 0), c.expected);
    }
}

TEST(CollToothState, FacingDirectionIsMinusOneWhenNoFaceIsCrossed) {
    FacingPair pair(Vector3f(100, 200, 100));
    pair.own->centre = Vector3f(100, 100, 100);
    EXPECT_EQ(pair.t->findFacingDirection(pair.n.get(), 1), -1);
    // Nothing built yet: no faces at all.
    auto fresh = MakeBox(0, 1, 0, 1, 0, 1, 1, 1);
    CollToothType unbuilt(5, fresh.get());
    EXPECT_EQ(unbuilt.findFacingDirection(pair.n.get(), 0), -1);
    EXPECT_EQ(pair.t->findFacingDirection(nullptr, 0), -1);
}

// The centres and the crossing point are kept where the scene draws the
// tooth: through the upper jaw frame for an upper tooth only, all three alike.
TEST(CollToothState, FacingSearchKeepsItsPointsWhereTheJawIsDrawn) {
    for (int id : {8, 24}) {
        FacingPair pair(Vector3f(10, 2, 4));
        pair.own->id = id;
        pair.engine.upperJaw = Shift(0, 0, 100);
        ASSERT_EQ(pair.t->findFacingDirection(pair.n.get(), 1), 0);
        const double lift = id < 17 ? 100.0 : 0.0;
        ExpectNear(pair.t->getSidePoint(1, 0), Vector3d(2, 2, 4 + lift));
        ExpectNear(pair.t->getSidePoint(1, 1), Vector3d(10, 2, 4 + lift));
        // The crossing point: on the +x face.
        ExpectNear(pair.t->getSidePoint(1, 2), Vector3d(4, 2, 4 + lift), 1e-6);
    }
}

namespace {

std::unique_ptr<TestCrown> ColouredBox() {
    auto crown = MakeBox(0, 1, 0, 1, 0, 1, 1, 1);  // 8 points
    crown->AddColorMesh();
    return crown;
}

// A box in the tooth colour with five directions, in a quick-mode engine
// (bite marks are those of direction 2).
struct PaintedBox {
    FakeEngine engine;
    std::unique_ptr<TestCrown> crown = ColouredBox();
    CollToothType state{5, crown.get()};
    PaintedBox() { state.setMouth(&engine); }
};

}  // namespace

TEST(CollToothState, PaintingAndClearingFollowTheKindOfMark) {
    PaintedBox box;
    auto& crown = box.crown;
    CollToothType& state = box.state;
    // point: flag, direction, other tooth
    state.setVertexFlag(0, 2, 2, 9);  // bite collision with 9
    state.setVertexFlag(1, 1, 0, 9);  // neighbour contact with 9
    state.setVertexFlag(2, 2, 4, 7);  // neighbour collision with 7
    state.setVertexFlag(3, 1, 2, 7);  // bite contact with 7
    state.setVertexFlag(4, 0, 2, 0);  // a bite point without a mark

    using Rgb = std::array<int, 3>;
    const Rgb base{200, 180, 160}, red{255, 0, 0}, yellow{255, 255, 0}, blue{1, 2, 3};
    // Every point painted blue first, to see which points each operation touches.
    auto fill = [&] {
        for (int i = 0; i < 8; ++i) {
            unsigned char* c = vtkUnsignedCharArray::SafeDownCast(
                                   crown->colorMesh->GetPointData()->GetArray("RGB"))
                                   ->GetPointer(3 * i);
            c[0] = 1, c[1] = 2, c[2] = 3;
        }
    };
    auto colors = [&] {
        std::vector<Rgb> out;
        for (int i = 0; i < 5; ++i) out.push_back(crown->ColorOf(i));
        return out;
    };
    fill();
    state.paintBite();
    EXPECT_EQ(colors(), (std::vector<Rgb>{red, blue, blue, yellow, base}));
    fill();
    state.paintNeighbour();
    EXPECT_EQ(colors(), (std::vector<Rgb>{blue, yellow, red, blue, blue}));

    fill();
    state.clearNeighbourFrom(9);  // only the neighbour mark that 9 left
    EXPECT_EQ(colors(), (std::vector<Rgb>{blue, base, blue, blue, blue}));
    int direction;
    EXPECT_EQ(state.getVertexFlag(1, direction), 0);
    EXPECT_EQ(state.getVertexTooth(1), 0);
    EXPECT_EQ(state.getVertexFlag(2, direction), 2);
    EXPECT_EQ(state.getVertexFlag(0, direction), 2);

    fill();
    state.clearBite();
    EXPECT_EQ(colors(), (std::vector<Rgb>{base, blue, blue, base, blue}));
    EXPECT_EQ(state.getVertexFlag(0, direction), 0);
    EXPECT_EQ(state.getVertexFlag(3, direction), 0);
    EXPECT_EQ(state.getVertexFlag(2, direction), 2);

    // Colours written without a mark are marked by markModified.
    fill();
    const vtkMTimeType before = crown->colorMesh->GetMTime();
    state.markModified();
    EXPECT_GT(crown->colorMesh->GetMTime(), before);
}

// The crown's colours are marked modified (and so drawn into new buffers)
// only when they differ from those last marked, or were marked elsewhere.
TEST(CollToothState, ColoursAreMarkedModifiedOnlyWhenTheyChange) {
    PaintedBox box;
    auto& crown = box.crown;
    CollToothType& state = box.state;
    state.setVertexFlag(0, 2, 2, 9);  // bite collision with 9
    state.setVertexFlag(1, 1, 2, 7);  // bite contact with 7
    auto* rgb = vtkUnsignedCharArray::SafeDownCast(crown->colorMesh->GetPointData()->GetArray("RGB"));
    using Rgb = std::array<int, 3>;
    const Rgb base{200, 180, 160}, red{255, 0, 0}, yellow{255, 255, 0};

    // Each step, ended as the engine ends a round of tests (by marking the
    // colours), and whether they must count as changed after it.
    struct Step {
        const char* what;
        std::function<void()> run;
        bool changed;
    };
    const std::vector<Step> steps = {
        {"first painting", [&] { state.paintBite(); }, true},
        {"nothing done", [] {}, false},
        {"the same marks found again",
         [&] {
             state.clearBiteFrom(9);
             state.setVertexFlag(0, 2, 2, 9);
             state.paintBite();
         },
         false},
        {"neighbour marks cleared where there are none", [&] { state.clearNeighbour(); }, false},
        {"a new collision", [&] { state.setVertexFlag(2, 2, 2, 9); state.paintBite(); }, true},
        {"that collision gone again",
         [&] {
             state.clearBiteFrom(9);
             state.setVertexFlag(0, 2, 2, 9);
             state.paintBite();
         },
         true},
        // A new tooth colour marked by the tooth, then the marks painted
        // back to the colours marked here before: drawn anew all the same.
        {"colours marked elsewhere, painted back",
         [&] {
             rgb->SetTypedComponent(5, 0, 10);
             rgb->Modified();
             rgb->SetTypedComponent(5, 0, static_cast<unsigned char>(base[0]));
             state.paintBite();
         },
         true},
        {"colours written unmarked", [&] { rgb->SetTypedComponent(6, 1, 3); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const vtkMTimeType before = crown->colorMesh->GetMTime();
        step.run();
        EXPECT_EQ(state.markChangedColours(), step.changed);
        state.markModified();
        if (step.changed) EXPECT_GT(crown->colorMesh->GetMTime(), before);
        else EXPECT_EQ(crown->colorMesh->GetMTime(), before);
    }
    EXPECT_EQ(crown->ColorOf(0), red);
    EXPECT_EQ(crown->ColorOf(1), yellow);
    EXPECT_EQ(crown->ColorOf(2), base);
}

namespace {

struct Block {
    std::vector<char> bytes;
    int size = 0;
};

Block WriteBlock(const CollToothType& state, int lead = 3) {
    Block b;
    b.size = state.getByteSize();
    b.bytes.assign(lead + b.size, 0x11);
    int p = lead;
    state.writeBytes(b.bytes.data(), p);
    EXPECT_EQ(p, lead + b.size);
    return b;
}

}  // namespace

TEST(CollToothStateBytes, BlockRoundTripsAndIsUsedAsLoaded) {
    FakeEngine engine;
    auto crown = MakeBox(0, 2, 0, 1, 0, 1, 4, 2, [](double x, double y) { return 1 + 0.1 * x + 0.2 * y; });
    CollToothType built(5, crown.get());
    built.setMouth(&engine);
    built.update();
    int expected = 5 + 2 + 25;
    for (int i = 0; i < 5; ++i) expected += built.getBuffer(i)->byteSize();
    EXPECT_EQ(built.getByteSize(), expected);
    const Block block = WriteBlock(built);

    CollToothType loaded(5, crown.get());
    loaded.setMouth(&engine);
    int p = 3;
    ASSERT_TRUE(loaded.readBytes(block.bytes.data(), block.bytes.size(), p, block.size));
    EXPECT_EQ(p, 3 + block.size);
    EXPECT_TRUE(loaded.isBuilt());
    EXPECT_EQ(loaded.getBuffer(1)->getTooth(), &loaded);
    EXPECT_EQ(loaded.getBuffer(1)->getDirection(), 1);
    EXPECT_EQ(WriteBlock(loaded).bytes, block.bytes);

    const int read = crown->trianglesRead;
    loaded.update();
    EXPECT_EQ(crown->trianglesRead, read);  // loaded buffers are used as they are
}

TEST(CollToothStateBytes, CorruptBlocksAreRefusedAndRebuilt) {
    FakeEngine engine;
    auto crown = MakeBox(0, 1, 0, 1, 0, 1, 2, 2);
    CollToothType built(5, crown.get());
    built.setMouth(&engine);
    built.update();
    const Block good = WriteBlock(built, 0);

    // Offset of buffer 3's column count inside the block.
    int at = 5 + 2;
    for (int i = 0; i < 3; ++i) at += built.getBuffer(i)->byteSize();
    auto withCount = [&](float count) {
        Block b = good;
        int p = at + 24;
        std::memcpy(b.bytes.data() + p, &count, 4);
        return b;
    };
    auto fewerPoints = MakeBox(0, 1, 0, 1, 0, 1, 1, 1);

    struct Case {
        const char* what;
        Block block;
        TestCrown* crown;
        int expectedLength;
    } cases[] = {
        {"negative count", withCount(-2), crown.get(), -1},
        {"count beyond the bytes", withCount(1000), crown.get(), -1},
        {"vertex beyond the tooth's points", good, fewerPoints.get(), -1},
        {"block of another length", good, crown.get(), good.size - 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollToothType state(5, c.crown);
        state.setMouth(&engine);
        int p = 0;
        EXPECT_FALSE(state.readBytes(c.block.bytes.data(), c.block.bytes.size(), p, c.expectedLength));
        EXPECT_EQ(p, 0);
        EXPECT_FALSE(state.isBuilt());
        const int read = c.crown->trianglesRead;
        state.update();  // rebuilt from the mesh
        EXPECT_GT(c.crown->trianglesRead, read);
        EXPECT_TRUE(state.isBuilt());
    }
    for (std::size_t size = 0; size < good.bytes.size(); ++size) {
        CollToothType state(5, crown.get());
        int p = 0;
        ASSERT_FALSE(state.readBytes(good.bytes.data(), size, p)) << size;
    }
}
