// Whole-mouth detection on the sample case: the contacts it was built with,
// crown colours, the opposing-tooth table, the mask, what a move retests, and
// the arch data file round trip.
#include "support/SampleArch.h"

#include "collision/CollArchType.h"
#include "collision/CollPairType.h"
#include "collision/CollToothType.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"
#include "tests/support/TempEnv.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkTransform.h>
#include <vtkPolyData.h>
#include <vtkUnsignedCharArray.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>

namespace {

using PairKey = std::pair<int, int>;

PairKey Key(const CollPairType& p) { return {std::min(p.toothA, p.toothB), std::max(p.toothA, p.toothB)}; }
bool SameJaw(const PairKey& k) { return (k.first <= 16) == (k.second <= 16); }

std::map<PairKey, float> Depths(const CollPairList& pairs) {
    std::map<PairKey, float> out;
    for (const CollPairType& p : pairs) out[Key(p)] = p.depth;
    return out;
}

// Counts of crown points painted red (collision) and yellow (contact).
std::pair<int, int> Painted(ToothActor* tooth) {
    auto* rgb = vtkUnsignedCharArray::SafeDownCast(tooth->GetMesh()->GetPointData()->GetArray("RGB"));
    int red = 0, yellow = 0;
    for (vtkIdType i = 0; i < rgb->GetNumberOfTuples(); ++i) {
        const unsigned char* c = rgb->GetPointer(3 * i);
        if (c[0] == 255 && c[1] == 0 && c[2] == 0) ++red;
        if (c[0] == 255 && c[1] == 255 && c[2] == 0) ++yellow;
    }
    return {red, yellow};
}

void MoveTooth(ToothActor* tooth, double dx, double dy, double dz) {
    tooth->GetMotionTransform()->vtkTransform::Translate(dx, dy, dz);
    tooth->SetMoved(true);
    tooth->UpdatePropPose();
}

constexpr float kUntested = 77.0f;

void MarkAllUntested(CollPairList& pairs) {
    for (CollPairType& p : pairs) p.depth = kUntested;
}

}  // namespace

class ArchCollision : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shared = new fixtures::SampleArch(true, 73); }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    static fixtures::SampleArch* shared;
};
fixtures::SampleArch* ArchCollision::shared = nullptr;

TEST_F(ArchCollision, FindsTheSampleContactsInAndBetweenTheJaws) {
    fixtures::SampleArch s;
    ASSERT_TRUE(s.file);
    s.engine()->setDepthRounding(false);
    s.engine()->forceDetect();
    const auto depths = Depths(s.engine()->getPairs());

    // Neighbours overlap by up to 0.1 mm along the line between their
    // centres; the buffers' 0.3 mm cells read that within about 0.05 mm.
    for (int first : {2, 18})
        for (int n = first; n < first + 13; ++n) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(depths.count({n, n + 1}));
            EXPECT_GE(depths.at({n, n + 1}), -0.05f);
            EXPECT_LE(depths.at({n, n + 1}), 0.15f);
        }
    // Between the jaws: the deepest bite contact ~0.1 mm, nothing deeper, and
    // the sample's three contacts among the touching pairs.
    std::set<PairKey> touching;
    float deepest = -100.0f;
    for (const auto& [key, depth] : depths)
        if (!SameJaw(key)) {
            deepest = std::max(deepest, depth);
            if (depth >= CollMouthType::contactThresholdValue()) touching.insert(key);
        }
    EXPECT_NEAR(deepest, 0.1f, 0.05f);
    for (const PairKey& bite : {PairKey{3, 30}, PairKey{8, 25}, PairKey{9, 24}})
        EXPECT_TRUE(touching.count(bite)) << bite.first << "-" << bite.second;
    EXPECT_GT(depths.at({3, 30}), 0.0f);  // the deepest one collides
    // Only neighbours and opposing teeth were compared.
    for (const auto& [key, depth] : depths) {
        if (SameJaw(key))
            EXPECT_EQ(key.second, key.first + 1);
        else
            EXPECT_TRUE(key.second == 32 - key.first || key.second == 33 - key.first || key.second == 34 - key.first)
                << key.first << "-" << key.second;
    }
}

TEST(ArchCollisionTable, OpposingTeethOfTheTableAreCompared) {
    // With the third molars every slot 1-32 is present.
    casetool::SampleOptions options;
    options.thirdMolars = true;
    // Few directions: the bite uses the straight one only.
    fixtures::SampleArch s(true, 3, options);
    ASSERT_TRUE(s.file);
    s.engine()->setInterArch(true);
    std::map<int, std::set<int>> opposing;
    for (const CollPairType& p : s.engine()->getPairs()) {
        const PairKey k = Key(p);
        if (!SameJaw(k)) opposing[k.first].insert(k.second);
    }
    const std::map<int, std::set<int>> expected = {{1, {31, 32}}, {8, {24, 25, 26}}, {16, {17, 18}}, {2, {30, 31, 32}}};
    for (const auto& [upper, lowers] : expected) EXPECT_EQ(opposing[upper], lowers) << upper;
    EXPECT_EQ(opposing.size(), 16u);
}

TEST_F(ArchCollision, CrownColoursShowTheMarksAndSwitchOffByKind) {
    CollMouthType* engine = shared->engine();
    DentalArchAssembly* arch = shared->arch;
    engine->setInterArch(true);
    engine->setIntraArch(true);
    // Tooth 3 collides with 30 and with its neighbours: red points.
    EXPECT_GT(Painted(arch->GetTooth(3)).first, 0);
    EXPECT_GT(Painted(arch->GetTooth(30)).first, 0);
    // 15 collides with 14 only in its jaw; 18 touches 15 (a contact, yellow).
    EXPECT_GT(Painted(arch->GetTooth(18)).second, 0);

    engine->setIntraArch(false);
    // No neighbour colour left anywhere; the bite colours stay.
    for (int slot = 1; slot <= 32; ++slot) {
        CollToothType* state = arch->GetTooth(slot) ? arch->GetTooth(slot)->GetCollToothType() : nullptr;
        if (!state) continue;
        for (int i = 0; i < state->getMarkedPointCount(); ++i) {
            int direction = 0;
            if (state->getVertexFlag(i, direction) != 0) {
                EXPECT_EQ(direction, engine->straightDirection()) << slot;
            }
        }
    }
    EXPECT_GT(Painted(arch->GetTooth(3)).first, 0);
    EXPECT_GT(Painted(arch->GetTooth(30)).first, 0);
    EXPECT_EQ(Painted(arch->GetTooth(11)), std::make_pair(0, 0));  // only neighbour contacts

    engine->setInterArch(false);
    for (int slot = 1; slot <= 32; ++slot) {
        if (arch->GetTooth(slot)) {
            EXPECT_EQ(Painted(arch->GetTooth(slot)), std::make_pair(0, 0)) << slot;
        }
    }
}

TEST_F(ArchCollision, MaskedToothIsSkippedAndItsNeighboursMeet) {
    CollMouthType* engine = shared->engine();
    engine->setIntraArch(true);
    engine->setInterArch(true);
    MarkAllUntested(engine->getPairs());
    engine->setMask(8, false);
    engine->invalidatePoses();
    engine->detect();
    const auto depths = Depths(engine->getPairs());
    ASSERT_TRUE(depths.count({7, 9}));  // 7 and 9 are now neighbours
    EXPECT_LT(depths.at({7, 9}), -0.5f);  // far apart: no contact
    for (const auto& [key, depth] : depths) {
        if (key.first == 8 || key.second == 8) {
            EXPECT_EQ(depth, kUntested) << key.first << "-" << key.second;
        }
    }
    EXPECT_FALSE(engine->wasCollided(8));
    engine->setMaskAll(true);
    engine->setIntraArch(false);
    engine->setInterArch(false);
}

TEST_F(ArchCollision, ToothMoveRetestsOnlyThatToothsPairs) {
    CollMouthType* engine = shared->engine();
    DentalArchAssembly* arch = shared->arch;
    engine->setIntraArch(true);
    engine->setInterArch(true);
    engine->detect();
    const std::size_t records = engine->getPairs().size();
    MarkAllUntested(engine->getPairs());
    std::map<int, std::pair<int, int>> coloursBefore;
    for (int slot : {2, 10, 20, 31}) coloursBefore[slot] = Painted(arch->GetTooth(slot));

    // Tooth 5 moves 0.2 mm along its arch direction, into tooth 6 (its X
    // points towards tooth 4).
    MoveTooth(arch->GetTooth(5), -0.2, 0.0, 0.0);
    engine->detect();
    std::set<PairKey> retested;
    for (const CollPairType& p : engine->getPairs())
        if (p.depth != kUntested) retested.insert(Key(p));
    EXPECT_EQ(retested, (std::set<PairKey>{{4, 5}, {5, 6}, {5, 27}, {5, 28}, {5, 29}}));
    EXPECT_EQ(engine->getPairs().size(), records);  // retested pairs keep their records
    const auto depths = Depths(engine->getPairs());
    EXPECT_GT(depths.at({5, 6}), 0.15f);  // deeper than before
    for (const auto& [slot, colours] : coloursBefore) EXPECT_EQ(Painted(arch->GetTooth(slot)), colours) << slot;

    // A whole-jaw move retests every bite pair and no neighbour pair.
    MarkAllUntested(engine->getPairs());
    arch->LowerJaw->GetMotion()->vtkTransform::Translate(0.0, 0.0, -0.05);
    engine->detect();
    for (const CollPairType& p : engine->getPairs())
        EXPECT_EQ(SameJaw(Key(p)), p.depth == kUntested) << p.toothA << "-" << p.toothB;

    arch->LowerJaw->GetMotion()->vtkTransform::Translate(0.0, 0.0, 0.05);
    MoveTooth(arch->GetTooth(5), 0.2, 0.0, 0.0);
    engine->setIntraArch(false);
    engine->setInterArch(false);
}

TEST(ArchDataFile, RebuildSaveReopenGivesTheSamePairs) {
    testsupport::TempFolder dir;
    const std::string path = dir / "bufferdata.dat";
    std::map<PairKey, float> before;
    {
        fixtures::SampleArch s;
        s.arch->SetCaseName("100001");
        ASSERT_TRUE(s.arch->SaveArchFile(path));
        s.engine()->forceDetect();
        before = Depths(s.engine()->getPairs());
    }
    fixtures::SampleArch reopened(false);
    EXPECT_FALSE(reopened.arch->IsDataLoaded());
    ASSERT_TRUE(reopened.arch->LoadArchFile(path));
    EXPECT_TRUE(reopened.arch->IsDataLoaded());
    reopened.arch->UpdateCollisionFrames();
    for (int slot = 2; slot <= 31; ++slot) {
        if (reopened.arch->GetTooth(slot)) {
            EXPECT_TRUE(reopened.arch->GetTooth(slot)->GetCollToothType()->isBuilt());
        }
    }
    reopened.engine()->forceDetect();
    EXPECT_EQ(Depths(reopened.engine()->getPairs()), before);
}

TEST(ArchCollisionFrames, JawFramesAndThePlacementGiveTheRealBite) {
    // Both jaw frames shifted along x: the upper jaw's placement then acts in
    // shifted coordinates, and the upper teeth end up 2t further along +x in
    // the scene (the frame maps x to x - t). A model without jaw frames whose placement includes that
    // shift has its teeth in the same places: the bite must read the same.
    const double t = 0.6;
    fixtures::SampleArch shiftedFrames(false);
    for (JawAssembly* jaw : {shiftedFrames.arch->UpperJaw, shiftedFrames.arch->LowerJaw})
        jaw->GetFrame()->SetFrame(Vector3d(t, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    shiftedFrames.arch->RebuildJawTransforms();
    shiftedFrames.arch->UpdateCollisionFrames();
    shiftedFrames.arch->RebuildCollidableGeometry();
    shiftedFrames.arch->RebuildCollisionState(3);

    fixtures::SampleArch shiftedPlacement(false);
    vtkMatrix4x4* p = shiftedPlacement.arch->UpperJaw->GetMatrix();
    p->SetElement(0, 3, p->GetElement(0, 3) + 2 * t);
    // Same world places for the upper teeth in both models.
    vtkNew<vtkTransform> a, b;
    shiftedFrames.arch->GetTooth(8)->GetWorldTransform(a, false);
    shiftedPlacement.arch->GetTooth(8)->GetWorldTransform(b, false);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) ASSERT_NEAR(a->GetMatrix()->GetElement(r, c), b->GetMatrix()->GetElement(r, c), 1e-5);
    shiftedPlacement.arch->RebuildJawTransforms();
    shiftedPlacement.arch->UpdateCollisionFrames();
    shiftedPlacement.arch->RebuildCollisionState(3);

    // Pass 1 moves both jaws together (the bite stays as it is); pass 2
    // moves the upper jaw against the lower one.
    std::map<PairKey, float> unmoved;
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        std::map<PairKey, float> depths[2];
        int i = 0;
        for (fixtures::SampleArch* s : {&shiftedFrames, &shiftedPlacement}) {
            if (pass == 1) {
                s->arch->UpperJaw->GetMotion()->vtkTransform::Translate(0.3, -0.2, 0.1);
                s->arch->LowerJaw->GetMotion()->vtkTransform::Translate(0.3, -0.2, 0.1);
            } else if (pass == 2) {
                s->arch->UpperJaw->GetMotion()->vtkTransform::Translate(0.0, 0.0, 0.3);
            }
            s->engine()->setDepthRounding(false);
            s->engine()->forceDetect();
            for (const auto& [key, depth] : Depths(s->engine()->getPairs()))
                if (!SameJaw(key)) depths[i][key] = depth;
            ++i;
        }
        ASSERT_EQ(depths[0].size(), depths[1].size());
        for (const auto& [key, depth] : depths[1])
            EXPECT_NEAR(depths[0][key], depth, 0.02) << key.first << "-" << key.second;
        if (pass == 0) unmoved = depths[1];
        if (pass == 1) {
            for (const auto& [key, depth] : depths[1]) EXPECT_NEAR(unmoved[key], depth, 0.02);
        }
        const PairKey deepest{3, 30};
        if (pass == 2) {
            EXPECT_LT(depths[1][deepest], unmoved[deepest] - 0.2);  // lifted apart
        }
    }
}
