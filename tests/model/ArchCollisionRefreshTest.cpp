// Collision refresh of the arch model on the sample case (teeth 2-15 and
// 18-31): detection after moves, the depth labels around the selected tooth,
// taking an extracted tooth out of detection, and the neighbour depths.
#include "support/SampleArch.h"

#include "collision/CollDisplayAssembly.h"
#include "collision/CollMouthType.h"
#include "collision/CollToothType.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/ui.h"
#include "scene/TextLabelFollower.h"

#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkProp3DCollection.h>
#include <vtkTransform.h>
#include <vtkUnsignedCharArray.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using PairKey = std::pair<int, int>;
// Puts the lower slot first, so a record listed as (6, 5) and one listed as (5, 6) give the same
// set entry.
PairKey Key(const CollPairType& p) { return {std::min(p.toothA, p.toothB), std::max(p.toothA, p.toothB)}; }

struct Label {
    Vector3d anchor;
    std::string text;
};

// Copies anchor and text out of the label assembly, skipping any part that is not a
// TextLabelFollower. The order of the parts is kept; the camera check below relies on it when it
// compares labels with pairs by index.
std::vector<Label> Labels(DentalArchAssembly* arch) {
    std::vector<Label> out;
    vtkProp3DCollection* parts = arch->GetCollisionLabels()->GetParts();
    vtkCollectionSimpleIterator it;
    parts->InitTraversal(it);
    while (vtkProp3D* part = parts->GetNextProp3D(it))
        if (auto* label = TextLabelFollower::SafeDownCast(part)) out.push_back({label->GetAnchorPoint(), label->GetText()});
    return out;
}

// Where the label of a pair goes without a camera to lay it out for: at the
// contact, the middle of the two surface points of the record.
Vector3d LabelPlace(const CollPairType& p) {
    // Each sum is widened to double before halving, so the midpoint is not rounded to float ahead
    // of the 1e-4 comparison in LabelAt.
    return Vector3d((double(p.pointA[0]) + p.pointB[0]) / 2, (double(p.pointA[1]) + p.pointB[1]) / 2,
                    (double(p.pointA[2]) + p.pointB[2]) / 2);
}

// The result points into the engine's own list, so it is good only while that list keeps its
// records in place. Null means no record exists, which is different from a record whose depth is
// out of reach.
const CollPairType* PairOf(CollMouthType* engine, int a, int b) {
    for (const CollPairType& p : engine->getPairs())
        if (p.matches(a, b)) return &p;
    return nullptr;
}

// Returns the first label within 1e-4 of the place, or null. The pointer goes into the caller's
// vector and dies when that vector is filled again.
const Label* LabelAt(const std::vector<Label>& labels, const Vector3d& place) {
    for (const Label& l : labels)
        if ((l.anchor - place).Length() < 1e-4) return &l;
    return nullptr;
}

// The sign is dropped: a gap of -0.3 and an overlap of 0.3 both read "0.30".
std::string Shown(float depth) {
    char text[32];
    std::snprintf(text, sizeof text, "%0.2f", std::fabs(depth));
    return text;
}

// Both vectors are left at the origin, so these records serve tests of which pairs count and with
// what depth, not of where a label stands.
CollPairType Record(int a, int b, float depth) {
    CollPairType p;
    p.set(a, 0, b, 0, depth, Vector3d(0, 0, 0), Vector3d(0, 0, 0));
    return p;
}

void MoveTooth(ToothActor* tooth, double dx) {
    // The qualified name calls vtkTransform's own Translate, whatever MotionTransform declares
    // under that name. The shift is added to the motion already there, so two calls add up.
    tooth->GetMotionTransform()->vtkTransform::Translate(dx, 0.0, 0.0);
    tooth->SetMoved(true);
    // The motion transform and the actor's pose are separate: without this step the actor would
    // keep its old pose until something else updates it.
    tooth->UpdatePropPose();
}

// A sample whose arch data count as loaded, both kinds of test on.
struct LoadedSample : fixtures::SampleArch {
    LoadedSample() : fixtures::SampleArch(true, 73) {
        // With no sample file there is no arch to set up. Returning here lets the test's
        // ASSERT_TRUE(s.file) report the failure instead of a null pointer crashing first.
        if (!file) return;
        // RefreshCollisions refuses to run and returns false until this flag is set.
        arch->ArchDataLoaded = true;
        engine()->setIntraArch(true);
        engine()->setInterArch(true);
    }
    ToothActor* Tooth(int slot) const { return arch->GetTooth(slot); }
};

}  // namespace

TEST(ArchCollisionRefresh, WithoutArchDataNothingIsDetectedAndOnlyAReportSaysSo) {
    fixtures::SampleArch s(false);
    ASSERT_TRUE(s.file);
    std::vector<std::string> asked;
    // Answers each prompt with OK, so no dialog waits for a user, and keeps its text for the
    // checks below.
    platform::Responder responder([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        asked.push_back(p.text);
        return platform::Answer::Id(IDOK);
    });
    EXPECT_FALSE(s.arch->RefreshCollisions(false));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(s.arch->RefreshCollisions(true));
    // Comparing the whole vector checks the count as well: one prompt from the reporting call and
    // none from the silent one before it.
    EXPECT_EQ(asked, std::vector<std::string>{"Initail Data Missing!"});
}

TEST(ArchCollisionRefresh, DetectionRightAfterTheRebuildUsesBuiltBuffers) {
    fixtures::SampleArch s(false);
    ASSERT_TRUE(s.file);
    // The sample was made without an engine; the rebuild supplies the one used below as well as
    // the state of each tooth.
    s.arch->RebuildCollisionState(73);
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
        if (ToothActor* tooth = s.arch->GetTooth(slot)) {
            EXPECT_TRUE(tooth->GetCollToothType()->isBuilt()) << slot;
        }
    }
    // Switching the neighbour test on detects at once.
    CollMouthType* engine = s.engine();
    engine->setIntraArch(true);
    std::set<PairKey> neighbours;
    for (const CollPairType& p : engine->getPairs()) {
        const PairKey k = Key(p);
        // Pairs across the jaws or further apart are passed over; only slots that follow each
        // other, such as 5 and 6, are checked.
        if (k.second != k.first + 1) continue;
        neighbours.insert(k);
        EXPECT_GE(p.depth, -0.1f) << k.first << "-" << k.second;  // every neighbour touches
        EXPECT_LE(p.depth, 0.2f) << k.first << "-" << k.second;
    }
    // Teeth 2-15 are 14 in a row and give 13 neighbouring pairs; teeth 18-31 give another 13.
    EXPECT_EQ(neighbours.size(), 26u);
}

TEST(ArchCollisionRefresh, LabelsAroundTheSelectedToothOnly) {
    LoadedSample s;
    ASSERT_TRUE(s.file);
    DentalArchAssembly* arch = s.arch;
    arch->SetLabelTooth(s.Tooth(5));
    std::vector<Label> labels = Labels(arch);

    // One label per pair of 5 in reach: its neighbours and opposing teeth.
    std::vector<const CollPairType*> pairsOf5;
    // These pointers are used again in the camera check at the end of the test, so they need the
    // engine to update its records in place during the refreshes between.
    for (const CollPairType& p : s.engine()->getPairs())
        if ((p.toothA == 5 || p.toothB == 5) && p.depth > -10.0f) pairsOf5.push_back(&p);
    // Neighbours 4 and 6 make two; the third has to be an opposing tooth.
    ASSERT_GE(pairsOf5.size(), 3u);
    EXPECT_EQ(labels.size(), pairsOf5.size());
    for (const CollPairType* p : pairsOf5) {
        const int partner = p->toothA == 5 ? p->toothB : p->toothA;
        SCOPED_TRACE(partner);
        const Label* label = LabelAt(labels, LabelPlace(*p));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, Shown(p->depth));
    }

    // A lower tooth's labels: by its contacts with its lower neighbours and its upper partners.
    arch->SetLabelTooth(s.Tooth(28));
    labels = Labels(arch);
    ASSERT_FALSE(labels.empty());
    int upperPartners = 0;
    for (const CollPairType& p : s.engine()->getPairs()) {
        if ((p.toothA != 28 && p.toothB != 28) || p.depth <= -10.0f) continue;
        const int partner = p.toothA == 28 ? p.toothB : p.toothA;
        // Slots from 17 on belong to the lower jaw, so a partner below 17 is an upper tooth.
        if (partner < 17) ++upperPartners;
        EXPECT_NE(LabelAt(labels, LabelPlace(p)), nullptr) << partner;
    }
    EXPECT_GT(upperPartners, 0);

    // Neighbour labels go with the neighbour test, bite labels with the bite test.
    arch->SetLabelTooth(s.Tooth(5));
    s.engine()->setIntraArch(false);
    arch->RefreshCollisions(false);
    labels = Labels(arch);
    // The record of 5 and 6 is still in the engine's list with the test off. The label must
    // therefore go because of the switch, not for want of a record.
    ASSERT_NE(PairOf(s.engine(), 5, 6), nullptr);
    EXPECT_EQ(LabelAt(labels, LabelPlace(*PairOf(s.engine(), 5, 6))), nullptr);
    EXPECT_FALSE(labels.empty());
    s.engine()->setInterArch(false);
    arch->RefreshCollisions(false);
    EXPECT_TRUE(Labels(arch).empty());
    // Both tests go back on so that the refresh with the camera labels the same pairs as at the
    // start.
    s.engine()->setIntraArch(true);
    s.engine()->setInterArch(true);

    // Labels stand 5 units towards the viewer of the camera they face, laid
    // out beside their contacts across the view.
    vtkNew<vtkCamera> camera;
    // A new vtkCamera stands at (0, 0, 1) and looks at the origin, so towards the viewer is +Z.
    // That is why the 5 units are expected in offset.z alone.
    arch->LabelCamera = camera;
    arch->RefreshCollisions(false);
    labels = Labels(arch);
    ASSERT_EQ(labels.size(), pairsOf5.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const Vector3d offset = labels[i].anchor - LabelPlace(*pairsOf5[i]);
        EXPECT_NEAR(offset.z, 5.0, 1e-4) << i;
        // The layout may shift a label sideways to keep it readable, so only a bound is checked
        // across the view, not an exact place.
        EXPECT_LT(std::hypot(offset.x, offset.y), 12.0) << i;
    }
    // The camera is declared after the sample and is destroyed before it, so the arch must not be
    // left holding it.
    arch->LabelCamera = nullptr;

    // No selected tooth: every label goes.
    arch->SetLabelTooth(nullptr);
    EXPECT_TRUE(Labels(arch).empty());
}

TEST(ArchCollisionRefresh, LabelsOnlyBetweenShownNeighboursOrAcrossTheJaws) {
    LoadedSample s;
    ASSERT_TRUE(s.file);
    DentalArchAssembly* arch = s.arch;
    // The field is set directly because each case below passes its own record list to
    // RefreshDepthLabels, independent of what the engine has detected.
    arch->LabelTooth = s.Tooth(5);
    struct Case {
        const char* what;
        CollPairType record;
        int extracted;  // slot extracted first, 0 for none
        bool labelled;
    };
    // Reach ends at -10: a depth of -10.5 gets no label, -9.9 does. With tooth 6 extracted, 5 and
    // 7 become neighbours, while the record of 5 and 6 loses its label.
    const Case cases[] = {
        {"neighbours", Record(5, 6, 0.05f), 0, true},
        {"listed the other way round", Record(6, 5, 0.05f), 0, true},
        {"no contact in reach", Record(5, 6, -10.5f), 0, false},
        {"a gap just in reach", Record(5, 6, -9.9f), 0, true},
        {"not neighbours", Record(5, 7, 0.05f), 0, false},
        {"an extracted tooth between them counts as absent", Record(5, 7, 0.05f), 6, true},
        {"the extracted tooth itself", Record(5, 6, 0.05f), 6, false},
        {"across the jaws", Record(5, 28, 0.05f), 0, true},
        {"not the selected tooth", Record(6, 7, 0.05f), 0, false},
        {"a tooth that is not there", Record(5, 1, 0.05f), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.extracted) s.Tooth(c.extracted)->SetExtracted(true);
        arch->RefreshDepthLabels(CollPairList{c.record});
        EXPECT_EQ(Labels(arch).size(), c.labelled ? 1u : 0u);
        // Restores the tooth so that the next case starts from the full arch again.
        if (c.extracted) s.Tooth(c.extracted)->SetExtracted(false);
    }
    // A hidden partner gets no label.
    s.Tooth(28)->VisibilityOff();
    // The table labelled this same record while tooth 28 was shown, so its visibility alone makes
    // the difference.
    arch->RefreshDepthLabels(CollPairList{Record(5, 28, 0.05f)});
    EXPECT_TRUE(Labels(arch).empty());
}

TEST(ArchCollisionRefresh, AMoveRetestsOnlyTheMovedToothsPairsAndResetsComeBack) {
    LoadedSample s;
    ASSERT_TRUE(s.file);
    DentalArchAssembly* arch = s.arch;
    // Rounding would blur the small differences in depth measured below. The poses are invalidated
    // so that the next refresh tests the pairs again, although no tooth has moved.
    s.engine()->setDepthRounding(false);
    s.engine()->invalidatePoses();
    ASSERT_TRUE(arch->RefreshCollisions(false));
    auto depth = [&](int a, int b) {
        for (const CollPairType& p : s.engine()->getPairs())
            if (p.matches(a, b)) return p.depth;
        // A missing record gives a value far below real depths. If 5 and 6 had none at all, the
        // later check would compare -1000 with about -999.9 and fail rather than pass by accident.
        return -1000.0f;
    };
    const float unmoved = depth(5, 6);
    constexpr float kUntested = 77.0f;
    // Overwrites every depth with a value no contact here comes near. A refresh writes only the
    // pairs it tests, so whatever still reads 77 was skipped.
    for (CollPairType& p : s.engine()->getPairs()) p.depth = kUntested;

    // Into tooth 6: the tooth's X points towards tooth 4.
    MoveTooth(s.Tooth(5), -0.2);
    ASSERT_TRUE(arch->RefreshCollisions(false));
    std::set<PairKey> retested;
    for (const CollPairType& p : s.engine()->getPairs())
        if (p.depth != kUntested) retested.insert(Key(p));
    // Tooth 5 has neighbours 4 and 6 and opposing teeth 27, 28 and 29; a record such as 6 and 7
    // must still read 77.
    EXPECT_EQ(retested, (std::set<PairKey>{{4, 5}, {5, 6}, {5, 27}, {5, 28}, {5, 29}}));
    EXPECT_GT(depth(5, 6), unmoved + 0.1f);

    // Every pose put back on the actors; then every motion undone.
    s.Tooth(5)->GetMotionTransform()->vtkTransform::Translate(-0.1, 0.0, 0.0);
    s.Tooth(5)->SetMoved(true);
    // Stands in for the pose update and the refresh of a single move: the depth checked below has
    // changed although RefreshCollisions is not called again. The motion is now -0.2 - 0.1 = -0.3.
    arch->UpdateAllPropPoses();
    vtkNew<vtkTransform> world;
    s.Tooth(5)->GetWorldTransform(world, false);
    vtkNew<vtkMatrix4x4> pose;
    s.Tooth(5)->GetMatrix(pose);
    // Three rows are enough: the last row of a rigid pose is constantly 0, 0, 0, 1.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(pose->GetElement(r, c), world->GetMatrix()->GetElement(r, c), 1e-6);
    EXPECT_GT(depth(5, 6), unmoved + 0.2f);

    arch->ResetAllToothMotions();
    EXPECT_EQ(s.Tooth(5)->GetMotionTransform()->GetPosition()[0], 0.0);
    // No refresh is called here either, so the reset itself must detect again.
    EXPECT_NEAR(depth(5, 6), unmoved, 1e-4);
}

TEST(ArchCollisionRefresh, ExtractionTakesTheToothOutOfDetection) {
    LoadedSample s;
    ASSERT_TRUE(s.file);
    DentalArchAssembly* arch = s.arch;
    CollMouthType* engine = s.engine();
    // Points of the partners whose last mark tooth 5 left.
    std::vector<std::pair<int, std::vector<int>>> markedBy5;
    // Counts the marks tooth 7 left on tooth 6. They are the control: taking 5 out must not wipe
    // them.
    int keptFrom7 = 0;
    for (int partner : {4, 6, 27, 28, 29}) {
        CollToothType* state = s.Tooth(partner)->GetCollToothType();
        std::vector<int> points;
        for (int i = 0; i < state->getMarkedPointCount(); ++i) {
            int direction = 0;
            if (state->getVertexFlag(i, direction) == 0) continue;
            // A point names one tooth only, the last that marked it, so a point touched by 5 and
            // later by another tooth is not counted for 5.
            if (state->getVertexTooth(i) == 5) points.push_back(i);
            if (partner == 6 && state->getVertexTooth(i) == 7) ++keptFrom7;
        }
        markedBy5.emplace_back(partner, points);
    }
    // Index 1 is tooth 6, the second partner in the loop above; a change to that list moves it.
    ASSERT_FALSE(markedBy5[1].second.empty());  // 5 and 6 touch
    ASSERT_GT(keptFrom7, 0);                   // and so do 6 and 7
    std::vector<float> untouched;
    for (CollPairType& p : engine->getPairs())
        if (p.toothA != 5 && p.toothB != 5) untouched.push_back(p.depth);
    // A record at the floor value stays.
    CollPairList& pairs = engine->getPairs();
    auto floorRecord = std::find_if(pairs.begin(), pairs.end(), [](const CollPairType& p) { return p.matches(5, 27); });
    ASSERT_NE(floorRecord, pairs.end());
    // Planted by hand before the tooth is masked, to tell records that are reset to 0 from one
    // already at the floor.
    floorRecord->depth = -100.0f;

    s.Tooth(5)->SetExtracted(true);
    arch->SetCollisionMaskForTooth(5, false);
    // Nothing in this test chose a label tooth: the mask call itself made tooth 5 the selected
    // one.
    EXPECT_EQ(arch->GetLabelTooth(), s.Tooth(5));
    EXPECT_FALSE(engine->getMask(5));
    std::vector<float> after;
    for (const CollPairType& p : engine->getPairs()) {
        if (p.toothA == 5 || p.toothB == 5)
            EXPECT_EQ(p.depth, p.matches(5, 27) ? -100.0f : 0.0f) << p.toothA << "-" << p.toothB;
        else
            after.push_back(p.depth);
    }
    // Equality of the vectors also requires the same number of records in the same order, so
    // masking may not drop or reorder any.
    EXPECT_EQ(after, untouched);
    for (const auto& [partner, points] : markedBy5) {
        CollToothType* state = s.Tooth(partner)->GetCollToothType();
        // The array holds three bytes per point, so the blue value of point 10 is at 3 * 10 + 2 =
        // 32.
        auto* rgb = vtkUnsignedCharArray::SafeDownCast(s.Tooth(partner)->GetMesh()->GetPointData()->GetArray("RGB"));
        for (int i : points) {
            int direction = 0;
            EXPECT_EQ(state->getVertexFlag(i, direction), 0) << partner << ":" << i;
            EXPECT_EQ(rgb->GetValue(3 * i + 2), 255) << partner << ":" << i;  // back to the tooth's white
        }
    }
    int stillFrom7 = 0;
    CollToothType* state6 = s.Tooth(6)->GetCollToothType();
    for (int i = 0; i < state6->getMarkedPointCount(); ++i) {
        int direction = 0;
        if (state6->getVertexFlag(i, direction) != 0 && state6->getVertexTooth(i) == 7) ++stillFrom7;
    }
    EXPECT_EQ(stillFrom7, keptFrom7);
    // The hidden tooth gets no labels.
    arch->RefreshCollisions(false);
    // Tooth 5 is still the label tooth, yet being extracted it gets none.
    EXPECT_TRUE(Labels(arch).empty());

    arch->SetCollisionMaskForTooth(5, true);
    EXPECT_TRUE(engine->getMask(5));
    // A slot without a tooth: no label tooth, the mask as it was.
    arch->SetCollisionMaskForTooth(1, false);
    EXPECT_EQ(arch->GetLabelTooth(), nullptr);
    EXPECT_TRUE(engine->getMask(1));
}

TEST(ArchCollisionRefresh, NeighbourDepthsGoToTheLowerToothOfOneJaw) {
    // Slots 16 and 17 follow each other in number but lie in different jaws, so consecutive
    // numbers alone do not make a pair count.
    const CollPairList pairs = {
        Record(7, 8, 0.1f),    // element 7
        Record(19, 18, -0.3f), // element 18, either order
        Record(8, 25, 0.2f),   // across the jaws: ignored
        Record(16, 17, 0.4f),  // across the jaws: ignored
        Record(33, 34, 0.5f),  // beyond the array: ignored
        Record(-3, 2, 0.6f),   // no such tooth: ignored
        Record(0, 1, 0.7f),    // element 0
    };
    float depths[40];
    // The 9 marks elements that were not written: the function fills in the pairs it accepts and
    // leaves the rest as the caller had them.
    std::fill(std::begin(depths), std::end(depths), 9.0f);
    DentalArchAssembly::GetNeighbourContactDepths(depths, pairs);
    for (int i = 0; i < 40; ++i) {
        // Elements 19 and 33 must still hold 9: a pair is stored once, under its lower slot, and
        // the pair 33 and 34 not at all.
        const float expected = i == 7 ? 0.1f : i == 18 ? -0.3f : i == 0 ? 0.7f : 9.0f;
        EXPECT_EQ(depths[i], expected) << i;
    }
    DentalArchAssembly::GetNeighbourContactDepths(nullptr, pairs);  // nothing to fill
}

TEST(ArchCollisionRefresh, WithoutAnEngineTheMaskIsLeftAlone) {
    fixtures::SampleArch s(false);
    ASSERT_TRUE(s.file);
    s.arch->SetCollisionMaskForTooth(5, false);
    // With an engine the same call makes tooth 5 the label tooth; without one it returns before
    // touching the selection.
    EXPECT_EQ(s.arch->GetLabelTooth(), nullptr);
    s.arch->ArchDataLoaded = true;
    // True here means that the arch data are loaded, not that any pair was tested.
    EXPECT_TRUE(s.arch->RefreshCollisions(false));  // no engine, no pairs, no labels
    s.arch->SetLabelTooth(s.arch->GetTooth(5));
    EXPECT_TRUE(Labels(s.arch).empty());
}
