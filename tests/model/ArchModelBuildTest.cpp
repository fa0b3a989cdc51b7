// Building the arch model from a tooth data file: jaws by slot, hidden jaws,
// the collision adaptors' poses, and the placement it reports when the case
// is written back.
#include "support/SampleArch.h"

#include "collision/CollidableArch.h"
#include "collision/CollidableArchPair.h"
#include "collision/CollidableMesh.h"
#include "core/ByteIO.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"
#include "model/ToothMeshPolyData.h"

#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkProp3DCollection.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Byte offsets in the file header. Presence takes one byte for each of the 40 slots. The other
// three are arrays of 40 four-byte integers laid end to end: 52 + 160 = 212 and 212 + 160 = 372.
constexpr int kPresence = 10, kSizes = 52, kPoints = 212, kTriangles = 372;

int IntAt(const std::vector<char>& b, int at) { return byteio::GetInt(b.data(), at); }
void PutAt(std::vector<char>& b, int at, int v) { byteio::PutInt(b.data(), at, v); }

// The sample's file with its teeth moved to other slots (new slot -> sample
// slot); every other slot left empty.
std::unique_ptr<ToothDataFile> Relabelled(const std::map<int, int>& slots) {
    std::string error;
    const std::vector<char> old = casetool::EncodeSampleCase(casetool::SampleOptions(), &error);
    std::map<int, std::pair<std::size_t, int>> blobs;  // sample slot -> (offset, size)
    std::size_t offset = ToothDataFile::kHeaderSize;
    // The tooth blobs follow the header without gaps, in slot order, and empty slots take no
    // bytes. The header holds sizes but the start of a blob has to be found by adding up the sizes
    // before it.
    for (int slot = 0; slot < 40; ++slot) {
        if (old[kPresence + slot] == 0) continue;
        const int size = IntAt(old, kSizes + 4 * slot);
        blobs[slot] = {offset, size};
        offset += size;
    }
    std::vector<char> out(old.begin(), old.begin() + ToothDataFile::kHeaderSize);
    // The rest of the header is kept. Every slot is emptied first, so that teeth not listed in the
    // map leave no presence flag or size behind.
    for (int slot = 0; slot < 40; ++slot) {
        out[kPresence + slot] = 0;
        for (int field : {kSizes, kPoints, kTriangles}) PutAt(out, field + 4 * slot, 0);
    }
    // The map is walked in ascending order of the new slot, which puts the blobs into the order
    // their position in the file depends on. A sample slot that is empty makes blobs.at throw.
    for (const auto& [slot, from] : slots) {
        out[kPresence + slot] = 1;
        for (int field : {kSizes, kPoints, kTriangles}) PutAt(out, field + 4 * slot, IntAt(old, field + 4 * from));
        const auto [at, size] = blobs.at(from);
        out.insert(out.end(), old.begin() + at, old.begin() + at + size);
    }
    auto file = std::make_unique<ToothDataFile>();
    // An expectation and not an assertion, because ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(file->ReadBytes(out.data(), out.size(), "toothdata.dat")) << file->GetLastError();
    return file;
}

std::vector<int> ArchIds(CollidableArch* arch) {
    std::vector<int> ids;
    for (CollidableMesh* m : arch->getTeeth()) ids.push_back(m->GetToothId());
    return ids;
}

}  // namespace

TEST(ArchModelBuild, JawWithoutTeethIsHidden) {
    std::map<int, int> lowerOnly;
    // Slots 18 to 31 keep their numbers, which gives the 14 lower teeth counted below and leaves
    // the upper jaw empty.
    for (int slot = 18; slot <= 31; ++slot) lowerOnly[slot] = slot;
    auto file = Relabelled(lowerOnly);
    auto arch = casetool::BuildArchModel(*file);
    EXPECT_EQ(arch->UpperJaw->GetNumberOfTeeth(), 0);
    EXPECT_EQ(arch->LowerJaw->GetNumberOfTeeth(), 14);
    EXPECT_TRUE(arch->IsUpperJawHidden());
    EXPECT_FALSE(arch->IsLowerJawHidden());
    EXPECT_FALSE(arch->JawHasTeeth(0));
    EXPECT_TRUE(arch->JawHasTeeth(1));
    arch = nullptr;
}

TEST(ArchModelBuild, SlotZeroJoinsTheUpperJawAndHighSlotsTheLowerJaw) {
    // The first number is the new slot, the second the sample tooth that supplies the mesh. Slots
    // 16 and 17 sit on either side of the border between the jaws, and 0 and 39 are the two ends
    // of the range.
    auto file = Relabelled({{0, 2}, {3, 3}, {16, 15}, {17, 18}, {33, 30}, {39, 31}});
    auto arch = casetool::BuildArchModel(*file);
    for (int slot : {0, 3, 16}) EXPECT_EQ(arch->GetTooth(slot)->GetJawAssembly(), arch->UpperJaw);
    for (int slot : {17, 33, 39}) EXPECT_EQ(arch->GetTooth(slot)->GetJawAssembly(), arch->LowerJaw);
    EXPECT_EQ(ArchIds(arch->CollidablePair->GetUpper()), (std::vector<int>{0, 3, 16}));
    EXPECT_EQ(ArchIds(arch->CollidablePair->GetLower()), (std::vector<int>{17, 33, 39}));
    EXPECT_EQ(arch->GetToothByName("33"), arch->GetTooth(33));
    EXPECT_EQ(arch->GetToothByName("tooth"), arch->GetTooth(0));  // not a number: slot 0
    EXPECT_EQ(arch->GetTooth(33)->GetName(), "33");
    // The collision frame is the mesh's frame; the rotation centre its origin.
    EXPECT_FLOAT_EQ(arch->GetTooth(3)->GetRotateCenter()[1],
                    static_cast<float>(file->GetToothMesh(3)->Frame->HomePoint.y));
    arch = nullptr;
}

TEST(ArchModelBuild, CollisionFramesOfTheJawsAndTeeth) {
    fixtures::SampleArch s(false);
    CollidableArch* upper = s.arch->CollidablePair->GetUpper();
    CollidableArch* lower = s.arch->CollidablePair->GetLower();
    // The upper jaw's collision frame has to match the matrix placed on the jaw assembly, whereas
    // the lower jaw is expected to rest in its base frame. Each tooth's pose comes from its own
    // frame.
    FrameType placement;
    placement.setFromMatrix(s.arch->UpperJaw->GetMatrix());
    EXPECT_EQ(upper->getJawFrame(), placement);
    EXPECT_EQ(lower->getJawFrame(), lower->getBaseFrame());
    FrameType frame;
    frame.setFromMatrix(s.arch->GetTooth(7)->GetFrame(0)->GetMatrix());
    EXPECT_EQ(s.arch->GetTooth(7)->GetCollidable()->GetFramePose(), frame);
}

TEST(ArchModelBuild, WrittenBackTheMovedToothCarriesItsMotion) {
    fixtures::SampleArch s(false);
    ToothActor* tooth = s.arch->GetTooth(6);
    // Naming the base class calls vtkTransform's own Translate directly, past any function of the
    // same name in the derived class.
    tooth->GetMotionTransform()->vtkTransform::Translate(0.5, 0.0, 0.0);  // along its own x axis
    tooth->SetMoved(true);
    // Encoding is given the arch, so the motion of a moved tooth goes into the written mesh
    // points.
    const std::vector<char> bytes = s.file->Encode(ToothDataFile::Pins::Keep, s.arch);
    ToothDataFile back;
    ASSERT_TRUE(back.ReadBytes(bytes.data(), bytes.size(), "toothdata.dat")) << back.GetLastError();
    // The shift was made along the tooth's own x axis, so in file coordinates each component
    // changes by 0.5 times that axis. Tooth 7, which was not moved, must come back where it was.
    const Vector3d axis = tooth->GetFrame(0)->XVector;
    double before[3], after[3];
    s.file->GetToothMesh(6)->GetPoint(10, before);
    back.GetToothMesh(6)->GetPoint(10, after);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i] - before[i], 0.5 * axis[i], 1e-4);
    s.file->GetToothMesh(7)->GetPoint(10, before);
    back.GetToothMesh(7)->GetPoint(10, after);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 1e-5);
}

// The clone shares the mesh and the collision type of each tooth but has its own motion
// transforms, and it owns neither a collision engine nor a collidable pair. Code that needs
// collisions therefore has to go to the source arch.
TEST(ArchModelBuild, CloneMovesApartButSharesTheCollisionState) {
    fixtures::SampleArch s(true, 3);
    ToothActor* source = s.arch->GetTooth(9);
    source->GetMotionTransform()->vtkTransform::Translate(0.2, 0, 0);
    vtkSmartPointer<DentalArchAssembly> copy = s.arch->Clone();
    ToothActor* twin = copy->GetTooth(9);
    ASSERT_NE(twin, nullptr);
    EXPECT_NE(twin, source);
    EXPECT_EQ(twin->GetMesh(), source->GetMesh());
    EXPECT_EQ(twin->GetCollToothType(), source->GetCollToothType());
    EXPECT_EQ(copy->GetCollisionEngine(), nullptr);
    EXPECT_EQ(copy->CollidablePair, nullptr);
    EXPECT_EQ(twin->GetJawAssembly(), copy->UpperJaw);
    EXPECT_NE(copy->UpperJaw->GetMatrix(), nullptr);  // the placement came along
    // The copy starts where the source is; moving it leaves the source alone.
    EXPECT_TRUE(twin->GetMotionTransform()->IsSamePose(source->GetMotionTransform()));
    twin->GetMotionTransform()->vtkTransform::Translate(1.0, 0, 0);
    // The source still shows its own 0.2. A shared transform would show 1.2 after the twin's move.
    EXPECT_DOUBLE_EQ(source->GetMotionTransform()->GetMatrix()->GetElement(0, 3), 0.2);
    // Checks all 40 slots, so a tooth that was lost or added in cloning is noticed.
    for (int slot = 0; slot < 40; ++slot) EXPECT_EQ(copy->GetTooth(slot) != nullptr, s.arch->GetTooth(slot) != nullptr);
    copy = nullptr;
}

namespace {

// The middle of the bounding box, not the mean of the points, so a dense patch of mesh does not
// pull it to one side.
Vector3d CrownCentre(ToothActor* tooth) {
    double b[6];
    tooth->GetMesh()->GetBounds(b);
    return Vector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
}

// Dropping z before normalising keeps the direction level when the two centres differ in height.
// The centres must differ in x or y, or no direction is left.
Vector3d LevelDirection(const Vector3d& from, const Vector3d& to) {
    Vector3d d(to.x - from.x, to.y - from.y, 0.0);
    d.Normalize();
    return d;
}

void ExpectVectorNear(const Vector3d& a, const Vector3d& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
    EXPECT_NEAR(a.z, b.z, 1e-6) << what;
}

}  // namespace

// Frames from the crowns alone: each tooth points level at the next present
// tooth of its jaw (a gap is bridged, the jaws are not joined), the last of
// a jaw keeps the direction of the one before it.
TEST(ArchModelBuild, DefaultFramesChainEachJawsCrownCentres) {
    // Upper 3, 5 (4 missing), 6; lower 20, 21.
    auto file = Relabelled({{3, 3}, {5, 5}, {6, 6}, {20, 20}, {21, 21}});
    auto arch = casetool::BuildArchModel(*file);
    // The jaw starts with a shifted and turned frame, so the checks after BuildDefaultFrames show
    // that it was really reset to the origin and the plain axes.
    arch->UpperJaw->GetFrame()->SetFrame(Vector3d(4, 5, 6), Vector3d(0, 1, 0), Vector3d(-1, 0, 0), Vector3d(0, 0, 1));
    arch->BuildDefaultFrames();
    ExpectVectorNear(arch->UpperJaw->GetFrame()->HomePoint, Vector3d(0, 0, 0), "upper jaw origin");
    ExpectVectorNear(arch->UpperJaw->GetFrame()->GetXAxis(), Vector3d(1, 0, 0), "upper jaw x");

    struct Case {
        int slot;
        int towards;  // whose centre X points to; for a last tooth the one before it and its next
        int from;
    };
    // Read as slot, towards, from. Tooth 3 points at 5 because 4 is missing. Tooth 6 is the last
    // of its jaw and repeats the direction from 5 to 6 instead of pointing on to 20.
    for (const Case& c : {Case{3, 5, 3}, Case{5, 6, 5}, Case{6, 6, 5}, Case{20, 21, 20}, Case{21, 21, 20}}) {
        ToothActor* tooth = arch->GetTooth(c.slot);
        ToothLocalFrame* frame = tooth->GetFrame(0);
        const Vector3d centre = CrownCentre(tooth);
        const Vector3d x = LevelDirection(CrownCentre(arch->GetTooth(c.from)), CrownCentre(arch->GetTooth(c.towards)));
        SCOPED_TRACE(c.slot);
        ExpectVectorNear(frame->HomePoint, centre, "origin");
        ExpectVectorNear(frame->GetXAxis(), x, "x");
        ExpectVectorNear(frame->GetZAxis(), Vector3d(0, 0, 1), "z");
        // Y is Z cross X, which makes the frame right-handed: X = (1, 0, 0) would give Y = (0, 1,
        // 0).
        ExpectVectorNear(frame->GetYAxis(), Vector3d::Cross(Vector3d(0, 0, 1), x), "y");
        // The rotation centre has to move to the new origin together with the frame. It is
        // compared as float, unlike the frame's own coordinates.
        EXPECT_FLOAT_EQ(tooth->GetRotateCenter()[0], static_cast<float>(centre.x));
        EXPECT_FLOAT_EQ(tooth->GetRotateCenter()[2], static_cast<float>(centre.z));
    }
    arch = nullptr;
}
