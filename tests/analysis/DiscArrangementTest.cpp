// The production disc: the positions of the slots, the turns and moves of an
// arranged tooth, a case without attachments, and the virtual tooth file.
#include "analysis/DiscArrangement.h"

#include "app/IPanelCaseParts.h"
#include "core/CommonMethod.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "tools/casetool/SampleCase.h"
#include "support/CollectionStub.h"

#include <gtest/gtest.h>

#include <vtkMatrix4x4.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Checks the disc layout as pure geometry first, then on a built sample case. Arrange takes one
// DiscToothInput per slot and returns a DiscMoves for the arranged ones; the helpers replay those
// moves on points and directions so that the final pose can be compared with the slot's position.
// Arrange also updates the heights that GetPosition returns, so positions are read after it has
// run. The case tests pass a real arch through ArrangeCaseOnDisc and EncodeVirtualToothFile and
// examine the transforms and the bytes.
constexpr double kPi = 3.14159265358979323846;

// The result lies between -180 and 180 degrees, so expected angles above 180 have to be folded
// before they are compared.
double AngleOf(const Vector3d& p) { return std::atan2(p.y, p.x) * 180.0 / kPi; }

// The clamp is needed because rounding can push the quotient slightly past 1 for parallel vectors,
// and acos would then return NaN.
double AngleBetween(const Vector3d& a, const Vector3d& b) {
    const double c = a.Dot(b) / (a.Length() * b.Length());
    return std::acos(std::max(-1.0, std::min(1.0, c))) * 180.0 / kPi;
}

// Rodrigues' rotation formula. The axis must have unit length, and a positive angle turns
// counter-clockwise when seen with the axis pointing at the viewer.
Vector3d Turned(const Vector3d& v, const Vector3d& axis, double degrees) {
    const double r = degrees * kPi / 180.0;
    return v * std::cos(r) + Vector3d::Cross(axis, v) * std::sin(r) + axis * (axis.Dot(v) * (1.0 - std::cos(r)));
}

// The moves applied to a point or a direction as the tooth's transform
// applies them.
Vector3d MovePoint(const DiscMoves& m, Vector3d p) {
    // The order matters: turn A, then turn B, both about the same pivot, and the three
    // translations last. Turns about different axes do not commute, so swapping them would give
    // another pose.
    if (m.turnA) p = m.pivot + Turned(p - m.pivot, m.axisA, m.angleA);
    if (m.turnB) p = m.pivot + Turned(p - m.pivot, m.axisB, m.angleB);
    return p + m.shift + m.side + m.drop;
}
// A direction has no position, so the pivot and the translations drop out and the two turns
// remain.
Vector3d MoveDirection(const DiscMoves& m, Vector3d v) {
    if (m.turnA) v = Turned(v, m.axisA, m.angleA);
    if (m.turnB) v = Turned(v, m.axisB, m.angleB);
    return v;
}

DiscToothInput Attached(const Vector3d& point, const Vector3d& d1, const Vector3d& d2, double value4) {
    DiscToothInput t;
    t.arranged = true;
    t.point = point;
    // The base corner is away from the origin, so code that used a corner itself where an edge
    // between corners is meant would give wrong turns.
    t.corner000 = Vector3d(5, 5, 5);
    t.corner100 = t.corner000 + d1;        // d1 = corner(1,0,0) - corner(0,0,0) in the upper jaw
    t.corner001 = t.corner000 - d2;        // d2 = corner(0,0,0) - corner(0,0,1)
    t.groupValue4 = value4;
    return t;
}

TEST(DiscArrangement, PositionsLie17DegreesApartOnTheCircleSymmetricAboutY) {
    DiscArrangement disc;
    std::array<DiscToothInput, DiscArrangement::kPositions> none{};
    EXPECT_TRUE(disc.Arrange(none).empty());
    EXPECT_DOUBLE_EQ(DiscArrangement::StartAngle(), -37.5);
    for (int first : {1, 17}) {
        for (int k = 0; k < 16; ++k) {
            const Vector3d p = disc.GetPosition(first + k);
            EXPECT_NEAR(p.Length(), 35.0, 1e-9);
            EXPECT_EQ(p.z, 0.0);
            // The slots run clockwise from 217.5 degrees down to 217.5 - 17 * 15 = -37.5, the
            // start angle. For k = 0 the fold gives -142.5. Slots k and 15 - k have angles that
            // add up to 180, which makes them mirror images about the Y axis.
            double expected = 217.5 - 17.0 * k;
            if (expected > 180.0) expected -= 360.0;
            EXPECT_NEAR(AngleOf(p), expected, 1e-9) << first + k;
            const Vector3d mirror = disc.GetPosition(first + 15 - k);
            EXPECT_NEAR(p.x, -mirror.x, 1e-9);
            EXPECT_NEAR(p.y, mirror.y, 1e-9);
        }
    }
}

TEST(DiscArrangement, AnArrangedToothStandsUprightFacingOutOffsetAndDropped) {
    const struct {
        int slot;
        Vector3d d1, d2;
        double value4;
    } cases[] = {
        {5, Vector3d(1, 0, 0), Vector3d(0, 1, 0), 0.0},
        {1, Vector3d(0, 0.6, 0.8), Vector3d(1, 0, 0), 1.5},
        {12, Vector3d(0, -1, 0), Vector3d(0, 0, -1), -0.5},
    };
    for (const auto& c : cases) {
        std::array<DiscToothInput, DiscArrangement::kPositions> teeth{};
        teeth[c.slot] = Attached(Vector3d(3, -4, 0), c.d1, c.d2, c.value4);
        DiscArrangement disc;
        const std::vector<DiscMoves> moves = disc.Arrange(teeth);
        ASSERT_EQ(moves.size(), 1u);
        const DiscMoves& m = moves[0];
        EXPECT_EQ(m.slot, c.slot);
        // The turns count degrees with 3.14 for pi: each lands within 0.05 % of its angle.
        const double slack = (m.angleA + m.angleB) * (kPi / 3.14 - 1.0) + 1e-9;
        EXPECT_LE(AngleBetween(MoveDirection(m, c.d1), Vector3d(0, 0, 1)), slack) << c.slot;
        const Vector3d position = disc.GetPosition(c.slot);
        const Vector3d radial(position.x, position.y, 0.0);
        EXPECT_LE(AngleBetween(MoveDirection(m, c.d2), radial), 2 * slack) << c.slot;
        // The Z axis crossed with the radius points counter-clockwise along the circle, and
        // dividing by the radius makes it a unit vector. The sideways offset is 2.8 - groupValue4,
        // so the three cases move by 2.8, 1.3 and 3.3.
        const Vector3d tangent = Vector3d::Cross(Vector3d(0, 0, 1), radial) * (1.0 / radial.Length());
        const Vector3d expected = position + tangent * (2.8 - c.value4) + Vector3d(0, 0, -20);
        // No slack is allowed here: the error in the turns may tilt the tooth slightly but must
        // not shift its attachment point.
        EXPECT_NEAR((MovePoint(m, Vector3d(3, -4, 0)) - expected).Length(), 0.0, 1e-9) << c.slot;
        EXPECT_EQ(position.z, 0.0) << "the attachment point's height";
    }
}

// When d1 already lies along Z, the cross product that would give the turn axis is zero and cannot
// be normalised. The turn has to be left out, or NaN would spread into the pose.
TEST(DiscArrangement, ParallelEdgesAndADotPastOneGiveFinitePoses) {
    std::array<DiscToothInput, DiscArrangement::kPositions> teeth{};
    teeth[3] = Attached(Vector3d(1, 1, 2), Vector3d(0, 0, 1), Vector3d(0, 1, 0), 0.0);
    // d1 a hair longer than a unit vector along Z after normalising rounds to a dot past 1.
    teeth[20] = Attached(Vector3d(1, 1, 2), Vector3d(0, 0, -(1.0 + 1e-7)), Vector3d(1e-9, 1, 0), 0.0);
    DiscArrangement disc;
    const std::vector<DiscMoves> moves = disc.Arrange(teeth);
    ASSERT_EQ(moves.size(), 2u);
    for (const DiscMoves& m : moves) {
        for (double v : {m.angleA, m.angleB, m.shift.x, m.shift.y, m.shift.z, m.side.x, m.side.y}) EXPECT_TRUE(std::isfinite(v));
        if (m.turnA) {
            EXPECT_TRUE(std::isfinite(m.axisA.x) && std::isfinite(m.axisA.y) && std::isfinite(m.axisA.z));
        }
    }
    EXPECT_FALSE(moves[0].turnA) << "d1 along Z: no first turn";
    EXPECT_NEAR(moves[0].angleA, 0.0, 1e-12);
    EXPECT_TRUE(std::isfinite(DiscArrangement::TurnAngle(Vector3d(0, 0, 1.0 + 1e-7), Vector3d(0, 0, 1))));
    // The dot product is 1.0000001, outside the domain of acos, so it has to be limited to 1,
    // which gives an angle of exactly 0.
    EXPECT_EQ(DiscArrangement::TurnAngle(Vector3d(0, 0, 1.0 + 1e-7), Vector3d(0, 0, 1)), 0.0);
}

TEST(DiscArrangement, HeightsCarryFromAnArrangedToothToTheNextSlots) {
    std::array<DiscToothInput, DiscArrangement::kPositions> teeth{};
    teeth[1] = Attached(Vector3d(0, 0, 4), Vector3d(1, 0, 0), Vector3d(0, 1, 0), 0.0);
    teeth[4] = Attached(Vector3d(0, 0, 9), Vector3d(1, 0, 0), Vector3d(0, 1, 0), 0.0);
    DiscArrangement disc;
    // The returned moves are not needed; the call is made for the heights it stores in the
    // positions.
    disc.Arrange(teeth);
    EXPECT_EQ(disc.GetPosition(1).z, 4.0) << "slot 1 takes its own point's height";
    EXPECT_EQ(disc.GetPosition(2).z, 4.0);
    EXPECT_EQ(disc.GetPosition(3).z, 4.0);
    EXPECT_EQ(disc.GetPosition(4).z, 4.0) << "the running height, not its own";
    EXPECT_EQ(disc.GetPosition(16).z, 4.0);
    EXPECT_EQ(disc.GetPosition(17).z, 0.0) << "a jaw's first position starts at height 0";
}

// A collection with no attachments at all.
struct NoItems : CollectionStub {
    // Counts the calls, so the test can tell that the boxes are refreshed once even though there
    // is nothing to arrange.
    void UpdateAllBoxes() override { ++updates; }
    int updates = 0;
};

class DiscCase : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        data = casetool::BuildSampleCase(casetool::SampleOptions{}, &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the arch
        // without checking the data again.
        ASSERT_NE(data, nullptr) << error;
        arch->BuildFromToothData(data.get());
    }
    std::unique_ptr<ToothDataFile> data;
    vtkNew<DentalArchAssembly> arch;
};

TEST_F(DiscCase, WithoutAttachmentsNoToothMoves) {
    NoItems items;
    EXPECT_TRUE(ArrangeCaseOnDisc(*arch, items, nullptr).empty());
    EXPECT_EQ(items.updates, 1);
    for (int slot = 0; slot < 40; ++slot)
        if (ToothActor* t = arch->GetTooth(slot)) {
            EXPECT_TRUE(t->GetMotionTransform()->GetMatrix()->IsIdentity()) << slot;
        }
}

// Goes through memcpy because the offset need not be aligned for the type. The range is not
// checked, so the caller must stay within the string.
std::int32_t I32(const std::string& b, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
double F64(const std::string& b, std::size_t at) {
    double v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

TEST_F(DiscCase, TheVirtualToothFileHoldsOnlyThePresentTeethInSlotOrder) {
    // Teeth 3 and 5 only.
    for (int slot = 0; slot < 40; ++slot)
        if (ToothActor* t = arch->GetTooth(slot); t && slot != 3 && slot != 5)
            (slot < 17 ? arch->UpperJaw : arch->LowerJaw)->RemovePart(t);
    // Removing parts changes the jaws; the slot table has to be rebuilt before GetTooth reflects
    // it, as the next three checks confirm.
    arch->RebuildToothSlots();
    ASSERT_NE(arch->GetTooth(3), nullptr);
    ASSERT_NE(arch->GetTooth(5), nullptr);
    ASSERT_EQ(arch->GetTooth(8), nullptr);
    const std::string bytes = EncodeVirtualToothFile(*arch);
    // The length is given explicitly so that the terminating zero is part of the comparison.
    EXPECT_EQ(std::string(bytes.data(), 7), std::string("Male_1\0", 7));
    std::int32_t sizes[40];
    // The offsets follow from 40 slots: sizes from 20, 40 * 4 bytes; axes from 180, 40 * 72;
    // origins from 3060, 40 * 24; mesh blobs from 4020. The tables keep room for absent teeth,
    // while the blobs do not.
    for (int i = 0; i < 40; ++i) sizes[i] = I32(bytes, 20 + 4 * i);
    for (int i = 0; i < 40; ++i)
        if (i != 3 && i != 5) EXPECT_EQ(sizes[i], 0) << i;
    ASSERT_GT(sizes[3], 0);
    ASSERT_GT(sizes[5], 0);
    ASSERT_EQ(bytes.size(), 4020u + sizes[3] + sizes[5]);
    for (int slot : {3, 5}) {
        ToothLocalFrame* pose = arch->GetTooth(slot)->GetFrame(1);
        for (int a = 0; a < 3; ++a) {
            Vector3d unit(a == 0, a == 1, a == 2);
            const Vector3d axis = pose->LocalToWorldVector(unit);
            // Three axes of three doubles make 72 bytes a slot, so the first axis of slot 3 starts
            // at 180 + 216 = 396. The values are compared exactly, since doubles are stored
            // without conversion.
            for (int k = 0; k < 3; ++k) EXPECT_EQ(F64(bytes, 180 + 72 * slot + 24 * a + 8 * k), axis[k]);
        }
        const Vector3d origin = pose->LocalToWorldPoint(Vector3d(0, 0, 0));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(F64(bytes, 3060 + 24 * slot + 8 * k), origin[k]);
    }
    // The blobs in slot order: slot 3's first.
    std::string blob3(static_cast<std::size_t>(sizes[3]), '\0');
    int offset = 0;
    // Encodes the mesh again into a buffer of the size the file states and compares the bytes.
    // Finding slot 3's blob directly at 4020 shows that it comes before slot 5's.
    CommonMeshToBlob(nullptr, &blob3[0], offset, arch->GetTooth(3)->GetMesh());
    EXPECT_EQ(bytes.substr(4020, blob3.size()), blob3);
}

}  // namespace
