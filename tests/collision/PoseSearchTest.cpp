// The engine's pose searches: one tooth is moved against its neighbour until
// its deepest collision reaches a target depth.
#include "collision/CollArchType.h"
#include "collision/CollMouthType.h"
#include "collision/CollidableArch.h"
#include "collision/CollidableArchPair.h"
#include "support/CrownFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using crowns::MakeBox;
using crowns::Shift;
using crowns::TestCrown;

namespace {

// A crown that really moves when the engine sets its pose.
class MovingCrown : public TestCrown {
public:
    void SetCombinedPose(const FrameType& pose) override {
        motionSource = frameSource * pose;
        ++posesSet;
    }
    int posesSet = 0;
};

std::unique_ptr<MovingCrown> Box(int id, double x0) {
    auto box = MakeBox(x0, x0 + 4, 0, 4, 0, 4, 8, 8);
    auto crown = std::make_unique<MovingCrown>();
    crown->points = box->points;
    crown->triangles = box->triangles;
    crown->centre = box->centre;
    crown->id = id;
    return crown;
}

// Lower teeth 19 and 20 side by side along x with a 1 mm gap; 20 is the
// one that moves. Neighbour tests only.
struct TwoTeeth {
    CollidableArchPair arches;
    MovingCrown* still = nullptr;
    MovingCrown* moving = nullptr;
    CollMouthType engine;

    explicit TwoTeeth(std::vector<int> upper = {}) {
        auto lower = std::make_unique<CollidableArch>();
        auto a = Box(19, 0);
        auto b = Box(20, 5);
        still = a.get();
        moving = b.get();
        lower->addTooth(std::move(a));
        lower->addTooth(std::move(b));
        arches.SetLower(std::move(lower));
        auto top = std::make_unique<CollidableArch>();
        for (int id : upper) top->addTooth(Box(id, 40));
        arches.SetUpper(std::move(top));
        engine.setMode(CollMouthType::kQuickMode);
        engine.init(&arches, 5);
        engine.d_intraArch = true;
    }
};

}  // namespace

TEST(PoseSearch, MovingStepsStopAtTheTargetDepth) {
    TwoTeeth mouth;
    FrameType pose;
    // 0.25 mm steps toward the neighbour: 1 mm closes the gap, 2 mm overlap 1 mm.
    EXPECT_TRUE(mouth.engine.searchDepthMovingX(pose, mouth.moving, -0.25f, 1.0f));
    EXPECT_NEAR(mouth.engine.maxDepthOf(mouth.moving), 1.0f, 0.01f);
    EXPECT_NEAR(pose.translation().x, -2.0, 1e-9);
    EXPECT_EQ(mouth.moving->posesSet, 8);
    EXPECT_TRUE(mouth.moving->GetCombinedPose() == pose);
}

TEST(PoseSearch, BisectionFindsThePoseBetweenStartAndEnd) {
    TwoTeeth mouth;
    FrameType pose;
    EXPECT_TRUE(mouth.engine.searchDepthAlongMotion(pose, mouth.moving, Shift(-2, 0, 0), 0.5f));
    EXPECT_NEAR(pose.translation().x, -1.5, 0.02);
    EXPECT_NEAR(mouth.engine.maxDepthOf(mouth.moving), 0.5f, 0.01f);
}

TEST(PoseSearch, AFreeEndPoseReturnsAfterOneDetection) {
    TwoTeeth mouth;
    FrameType pose;
    EXPECT_FALSE(mouth.engine.searchDepthAlongMotion(pose, mouth.moving, Shift(0.5, 0, 0), 0.5f));
    EXPECT_TRUE(pose == Shift(0.5, 0, 0));
    // Set to the end pose before the loop, then once for the only pass.
    EXPECT_EQ(mouth.moving->posesSet, 2);
}

TEST(PoseSearch, UnreachableTargetsAndStillTeethStop) {
    {
        TwoTeeth mouth;  // moving away never collides
        FrameType pose;
        EXPECT_FALSE(mouth.engine.searchDepthMovingX(pose, mouth.moving, 0.25f, 1.0f));
        EXPECT_EQ(mouth.moving->posesSet, CollMouthType::kSearchPasses);
        EXPECT_NEAR(pose.translation().x, 25.0, 1e-9);
    }
    {
        TwoTeeth mouth;  // zero target: a depth of 0 never counts as met
        FrameType pose;
        EXPECT_FALSE(mouth.engine.searchDepthRotatingZ(pose, mouth.moving, 0.0f, 0.0f));
    }
    {
        // A tooth whose pose cannot be set (the base form ignores it).
        TwoTeeth mouth;
        FrameType pose;
        TestCrown* still = mouth.still;
        EXPECT_FALSE(mouth.engine.searchDepthMovingY(pose, still, -1.0f, 1.0f));
        EXPECT_EQ(mouth.engine.searchDepthMovingX(pose, nullptr, 1.0f, 1.0f), false);
    }
}

TEST(PoseSearch, MaxDepthCountsOnlyTheToothsPositiveRecords) {
    TwoTeeth mouth;
    EXPECT_EQ(mouth.engine.maxDepthOf(mouth.moving), 0.0f);
    CollPairList& pairs = mouth.engine.getPairs();
    pairs.resize(3);
    pairs[0].toothA = 19, pairs[0].toothB = 20, pairs[0].depth = -0.3f;
    pairs[1].toothA = 21, pairs[1].toothB = 19, pairs[1].depth = CollPairType::kNoContactDepth;
    pairs[2].toothA = 18, pairs[2].toothB = 17, pairs[2].depth = 2.0f;
    // Gaps only: 0.
    EXPECT_EQ(mouth.engine.maxDepthOf(mouth.still), 0.0f);
    pairs[1].depth = 0.7f;
    EXPECT_FLOAT_EQ(mouth.engine.maxDepthOf(mouth.still), 0.7f);
    EXPECT_FLOAT_EQ(pairs[2].depthFor(17), 2.0f);
    EXPECT_FLOAT_EQ(pairs[2].depthFor(19), 0.0f);
}

TEST(PoseSearch, ContactTeethAreOpposingThenOwnThenNeighbours) {
    TwoTeeth mouth({15, 13, 12, 11});
    std::vector<int> numbers;
    // 20 bites on 12, 13 and 14 (32 - n .. 34 - n); 14 is missing.
    mouth.engine.collectContactTeeth(numbers, mouth.moving);
    EXPECT_EQ(numbers, (std::vector<int>{12, 13, 20, 19}));
    mouth.engine.collectContactTeeth(numbers, mouth.still);
    EXPECT_EQ(numbers, (std::vector<int>{13, 15, 19, 20}));
    EXPECT_TRUE(CollMouthType::opposes(8, 25) && CollMouthType::opposes(25, 8));
    EXPECT_FALSE(CollMouthType::opposes(8, 23));
}

TEST(PoseSearch, DetectPairAddsToTheMaskAndKeepsTheRest) {
    TwoTeeth mouth;
    mouth.engine.setMaskAll(false);
    mouth.engine.setMask(5, true);
    mouth.moving->motionSource = Shift(-2, 0, 0);
    EXPECT_TRUE(mouth.engine.detectPair(19, 20));
    for (int n = 0; n < CollMouthType::kMaskSize; ++n)
        EXPECT_EQ(mouth.engine.getMask(n), n == 5 || n == 19 || n == 20) << n;
    EXPECT_EQ(mouth.engine.findTooth(40), nullptr);
}
