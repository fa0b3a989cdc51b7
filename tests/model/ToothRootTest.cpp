// Tooth roots: the root file in both save modes, damaged files, imports in
// jaw-bone placement, and roots built from a crown's gum line.
#include "ModelFixtures.h"
#include "support/PeripheryFixtures.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include "core/ByteIO.h"
#include "core/MotionTransform.h"
#include "core/NurbsCurve.h"
#include "core/ToothLocalFrame.h"
#include "model/IToothGumLines.h"
#include "model/JawAssembly.h"
#include "model/ToothRoot.h"

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkProp3DCollection.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

namespace fs = std::filesystem;
using fixtures::CasePanel;

// The byteio readers advance the offset they are given. Taking it by value here lets a caller pass
// a plain expression and read any field on its own.
float FloatAt(const std::string& b, int offset) { return byteio::GetFloat(b.data(), offset); }
int IntAt(const std::string& b, int offset) { return byteio::GetInt(b.data(), offset); }

// The sample case opened from a folder: its arch model knows its panel.
struct OpenCase {
    explicit OpenCase(const TestFolder& dir) : panel(sample.arch, dir.path().string()) {
        sample.arch->SetCase(&panel);
    }
    DentalArchAssembly* arch() const { return sample.arch; }
    // Must stay above panel: members are initialised in order of declaration, and panel's
    // initialiser reads sample.arch.
    fixtures::SampleArch sample{false};
    CasePanel panel;
};

// The name carries the case number, which is also the text at the start of the file.
fs::path RootFile(const TestFolder& dir) { return dir.path() / "Working Folder" / "toothroot(100001).tr"; }

// A box root hanging below the tooth's frame origin, bound to the tooth.
void GiveBoxRoot(DentalArchAssembly* arch, int slot) {
    // The tooth is bound first and the transform updated after the mesh is in place. The box is 2
    // by 2 by 8, from 1 to 9 below the frame's home point, and so differs with the slot.
    ToothActor* tooth = arch->GetTooth(slot);
    const Vector3d o = tooth->GetFrame(0)->HomePoint;
    ToothRoot* root = arch->GetRootAssembly()->GetRoot(slot);
    root->SetTooth(tooth);
    root->SetMesh(fixtures::Box(o.x - 1, o.x + 1, o.y - 1, o.y + 1, o.z - 9, o.z - 1));
    root->UpdateTransform(slot, arch);
    // The flag is kept apart from the mesh: HasRoot can be true for a root with no points, as the
    // load test shows for slot 5.
    arch->GetRootAssembly()->SetHasRoot(slot, true);
}

// A fixed motion, so that a case opened again can put the tooth in exactly the same place by
// calling this once more.
void MoveTooth(DentalArchAssembly* arch, int slot) {
    MotionTransform* motion = arch->GetTooth(slot)->GetMotionTransform();
    motion->RotateZ(7.0);
    motion->Translate(0.5, 1.0, -0.25);
    motion->SetModified();
}

// Takes a mesh point through the root's user transform. Comparing shown positions rather than mesh
// coordinates keeps the check independent of how a save mode splits the position between the two.
std::array<double, 3> ShownPoint(ToothRoot* root, vtkIdType i) {
    double p[3];
    root->GetMesh()->GetPoint(i, p);
    return fixtures::Through(root->GetUserTransform(), p);
}

TEST(RootFile, ModeOneShowsTheRootWhereItWasModeZeroMovesItAgain) {
    for (int mode : {1, 0}) {
        TestFolder dir;
        fs::create_directories(dir.path() / "Working Folder");
        OpenCase a(dir);
        GiveBoxRoot(a.arch(), 19);
        MoveTooth(a.arch(), 19);
        ToothRoot* root = a.arch()->GetRootAssembly()->GetRoot(19);
        // Taken before saving, as the reference for the reopened case. One vertex off the rotation
        // axis is enough to show both the turn and the shift.
        const auto shown = ShownPoint(root, 3);
        std::string error;
        ASSERT_TRUE(a.arch()->SaveRootFile(mode, &error)) << error;

        const std::string bytes = TestFolder::ReadFile(RootFile(dir));
        // Building the string from a char pointer stops at the first zero byte, so this reads the
        // case number without its padding.
        EXPECT_EQ(std::string(bytes.data()), "100001");
        EXPECT_EQ(bytes[10], '1');
        // The 4 by 4 float matrix takes 64 bytes, from 2456 to the end of the header at 2520. A
        // half turn about an axis other than x makes its first element -1.
        EXPECT_EQ(FloatAt(bytes, 2456), -1.0f) << "the upper jaw's half turn";
        // Three tables are indexed by slot: a presence byte at 15, a blob size at 56 and a point
        // count at 216. The size table fits exactly between its neighbours: 56 + 4 * 40 = 216.
        EXPECT_EQ(bytes[15 + 5], 1);
        EXPECT_EQ(IntAt(bytes, 56 + 4 * 5), 48) << "a tooth without a root mesh";
        // Slot 1 has no presence byte set, unlike slot 5, which is present with a 48-byte blob but
        // no mesh.
        EXPECT_EQ(bytes[15 + 1], 0);
        EXPECT_EQ(IntAt(bytes, 56 + 4 * 19), root->GetBlobSize());
        EXPECT_EQ(IntAt(bytes, 216 + 4 * 19), root->GetMesh()->GetNumberOfPoints());

        // The case opened again with the tooth where it was.
        OpenCase b(dir);
        // The tooth is moved before loading, since the expected position in both modes is worked
        // out with the tooth already in its moved pose.
        MoveTooth(b.arch(), 19);
        b.arch()->LoadRootFile();
        ToothRootAssembly* roots = b.arch()->GetRootAssembly();
        EXPECT_TRUE(b.arch()->GetParts()->IsItemPresent(roots));
        ASSERT_TRUE(roots->HasRoot(19));
        EXPECT_EQ(roots->GetRoot(19)->GetTooth(), b.arch()->GetTooth(19));
        // An entry without a mesh still counts as a root after loading, only with no points. Code
        // that needs geometry has to look at the mesh, not at HasRoot.
        EXPECT_TRUE(roots->HasRoot(5));
        EXPECT_EQ(roots->GetRoot(5)->GetMesh()->GetNumberOfPoints(), 0);
        EXPECT_FALSE(roots->HasRoot(1));
        const auto loaded = ShownPoint(roots->GetRoot(19), 3);
        vtkNew<vtkTransform> world;
        b.arch()->GetTooth(19)->GetWorldTransform(world, false);
        // Mode 1 brings the vertex back to where it was shown. In mode 0 the tooth's world
        // transform acts once more on the position already shown, so the motion counts twice.
        const auto expected = mode == 1 ? shown : fixtures::Through(world, shown.data());
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(loaded[i], expected[i], 1e-3) << "mode " << mode;
    }
}

TEST(RootFile, AJawWithoutPlacementMatrixWritesTheIdentity) {
    fixtures::Arch a;
    a.AddTooth(5);
    // The folder need not exist, because Encode builds the bytes in memory. The panel goes to the
    // root assembly directly.
    CasePanel panel(a.arch, "/nowhere", "777");
    a.arch->GetRootAssembly()->SetCase(&panel);
    std::string error;
    const std::vector<char> bytes = a.arch->GetRootAssembly()->Encode(0, &error);
    // The header of 2520 bytes plus one blob of 48 for the only tooth, which has no root mesh.
    ASSERT_EQ(bytes.size(), 2520u + 48u) << error;
    int offset = 2456;
    // GetFloat moves the offset on by 4 at each call, so the loop needs no step of its own.
    // Indexes 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(byteio::GetFloat(bytes.data(), offset), i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST(RootFile, SaveSaysWhyWhenTheFileCannotBeMade) {
    TestFolder dir;  // no "Working Folder"
    OpenCase a(dir);
    std::string error;
    EXPECT_FALSE(a.arch()->SaveRootFile(1, &error));
    // The message must name the file, so that a user can tell which save failed.
    EXPECT_NE(error.find("toothroot(100001).tr"), std::string::npos) << error;
    fixtures::SampleArch b(false);
    // Without a panel there is no case folder to write to, and the save reports failure instead of
    // picking a place.
    EXPECT_FALSE(b.arch->SaveRootFile(0, &error)) << "no panel, no case";
}

TEST(RootFile, ADamagedFileLoadsNoRoot) {
    TestFolder dir;
    fs::create_directories(dir.path() / "Working Folder");
    OpenCase a(dir);
    GiveBoxRoot(a.arch(), 19);
    ASSERT_TRUE(a.arch()->SaveRootFile(1));
    const std::string good = TestFolder::ReadFile(RootFile(dir));
    // Kept so that the oversized case can exceed the true size by a set amount.
    const int size19 = IntAt(good, 56 + 4 * 19);

    // Each call starts again from the good bytes, so a case carries exactly one damaged field.
    auto withInt = [&good](int offset, int value) {
        std::string b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    // Where the blob of slot 19 starts: after the 48-byte blobs of slots 2-18.
    int at = 2520;
    // A slot whose presence byte is 0 has no blob and adds nothing, whatever its size field holds.
    // Slot 5 adds 48.
    for (int slot = 0; slot < 19; ++slot) at += good[15 + slot] ? IntAt(good, 56 + 4 * slot) : 0;
    // The mesh blob opens with its point count, and its points start 12 bytes in, at 12 bytes
    // each. Offset 12 + 4 * 4 is therefore the y of point 1, and 12 + 12 * 3 the x of point 3.
    // 0x7fc00000 is a NaN and 0x4e6e6b28 is 1e9 as float bits.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"shorter than its header", good.substr(0, 2519)},
        {"cut inside a blob", good.substr(0, good.size() - 10)},
        {"a blob size past the end", withInt(56 + 4 * 19, size19 + 1000000)},
        {"a negative blob size", withInt(56 + 4 * 19, -48)},
        {"a mesh blob counting more points than it holds", withInt(at, 1 << 24)},
        {"a NaN in a root mesh", withInt(at + 12 + 4 * 4, 0x7fc00000)},
        {"a root point at x = 1e9 mm", withInt(at + 12 + 12 * 3, 0x4e6e6b28)},
    };
    for (const auto& c : cases) {
        TestFolder::WriteFile(RootFile(dir), c.bytes);
        // A case opened afresh for every damaged file, so a root left over from an earlier pass
        // cannot hide or cause a failure.
        OpenCase b(dir);
        b.arch()->LoadRootFile();
        // Every slot is checked, not just 19: one bad blob refuses the whole file, including slots
        // whose own blobs are sound.
        for (int slot = 0; slot < ToothRootAssembly::kSlotCount; ++slot)
            EXPECT_FALSE(b.arch()->GetRootAssembly()->HasRoot(slot)) << c.what << ", slot " << slot;
        EXPECT_EQ(b.arch()->GetRootAssembly()->GetParts()->GetNumberOfItems(), 0) << c.what;
    }
}

TEST(RootImport, EachRootKeepsTheJawBonePlacementOfItsJaw) {
    TestFolder dir;
    // The file name gives the slot. Boxes of different size keep the two roots distinguishable.
    fixtures::WriteStl(dir.path() / "roots" / "16.stl", fixtures::Box(0, 1, 0, 1, 0, 1));
    fixtures::WriteStl(dir.path() / "roots" / "17.stl", fixtures::Box(0, 2, 0, 2, 0, 2));
    OpenCase c(dir);
    DentalArchAssembly* arch = c.arch();
    // The jaws get different transforms before the import: slot 16 belongs to jaw 0 and slot 17 to
    // jaw 1, so this pair sits on the boundary between them.
    arch->GetJawBoneTransform(0)->Translate(0, 0, 5);
    arch->GetJawBoneTransform(1)->RotateZ(30);
    arch->ImportRoots((dir.path() / "roots").string());
    ToothRootAssembly* roots = arch->GetRootAssembly();
    for (int slot = 0; slot < ToothRootAssembly::kSlotCount; ++slot)
        EXPECT_EQ(roots->HasRoot(slot), slot == 16 || slot == 17) << slot;
    // The pointers are compared, not the matrices: the root shares the jaw bone's transform
    // object, so a later change to that transform moves the root too.
    EXPECT_EQ(roots->GetRoot(16)->GetUserTransform(), arch->GetJawBoneTransform(0));
    EXPECT_EQ(roots->GetRoot(17)->GetUserTransform(), arch->GetJawBoneTransform(1));
    // A box has six faces of two triangles each.
    EXPECT_EQ(roots->GetRoot(16)->GetMesh()->GetNumberOfPolys(), 12);
    EXPECT_TRUE(roots->GetParts()->IsItemPresent(roots->GetRoot(17)));
    EXPECT_TRUE(arch->GetParts()->IsItemPresent(roots));
}

TEST(RootBuild, SampleStepAndApexMargin) {
    // The step grows by one at 80 and again at 160 points, which keeps the samples per ring
    // bounded. The 144-point border used below gets step 2.
    EXPECT_EQ(ToothRoot::SampleStep(79), 1);
    EXPECT_EQ(ToothRoot::SampleStep(80), 2);
    EXPECT_EQ(ToothRoot::SampleStep(160), 3);
    // Pairs of height and margin. The margin is 3 for the low heights and 2 from 9 upwards, with
    // 2.5 at 7.5 between them.
    const double heights[][2] = {{9.0, 2.0}, {7.5, 2.5}, {5.0, 3.0}, {12.0, 2.0}, {1.0, 3.0}};
    for (const auto& h : heights) EXPECT_DOUBLE_EQ(ToothRoot::ApexMargin(h[0]), h[1]) << h[0];
}

TEST(RootBuild, OnASampleCrownTheRootEndsMPlusGBelowThePoseOrigin) {
    fixtures::SampleArch a(false);
    // The pose frame is the reference for the border, the root and every depth below, so the
    // frames are reset before any border is taken.
    a.arch->ResetPoseAndMoveFrames();
    for (int slot : {19, 8}) {
        ToothActor* tooth = a.arch->GetTooth(slot);
        std::vector<Vector3d> points, across;
        fixtures::CrownBorder(tooth, 2, points, across);  // 144 points: records 1-3
        fixtures::GumLineRecords gum;
        // Each record leaves out its last point, so 144 points in three records give 141. Sampling
        // starts anew in each record, which makes 72 samples rather than the 71 of one continuous
        // run.
        gum.Set(slot, points, across);
        ToothRoot* root = a.arch->GetRootAssembly()->GetRoot(slot);
        root->SetTooth(tooth);
        root->SetGumLineInfo(&gum);
        root->BuildFromGumLine();

        // 141 record points, every second one sampled (72), and the closing point.
        EXPECT_EQ(root->GetPointCount(), 73) << slot;
        // The closing point repeats the first one exactly, so the distance is compared with 0 and
        // no tolerance.
        const Vector3d first = root->GetConstructionPoint(0), last = root->GetConstructionPoint(root->GetPointCount() - 1);
        EXPECT_EQ((first - last).Length(), 0.0);
        // The sample's border dips and rises round the crown; the root hangs from its lowest point.
        ToothLocalFrame* pose = tooth->GetFrame(1);
        double borderLow = 1e9, borderHigh = -1e9;
        for (const Vector3d& p : points) {
            borderLow = std::min(borderLow, pose->WorldToLocalPoint(p).z);
            borderHigh = std::max(borderHigh, pose->WorldToLocalPoint(p).z);
        }
        // Every second border point is sampled: the lowest sample lies next to the lowest point.
        EXPECT_NEAR(root->LowestPoint.z, borderLow, 0.05) << slot;
        ASSERT_LT(root->LowestPoint.z, 0.0) << "the border lies below the origin";

        // The highest point is cached in world coordinates and has to be brought into the pose
        // frame before it can be set against LowestPoint, which is already local.
        const double top = pose->WorldToLocalPoint(Vector3d(tooth->GetCachedHighestPoint()->x,
                                                            tooth->GetCachedHighestPoint()->y,
                                                            tooth->GetCachedHighestPoint()->z)).z;
        // Depth below the origin is the border's drop plus the margin for the crown's height. With
        // a lowest border point at -2 and a top at 7, the height is 9, the margin 2 and the root's
        // tip lies at -4.
        const double depth = -root->LowestPoint.z + ToothRoot::ApexMargin(top - root->LowestPoint.z);
        vtkPolyData* mesh = root->GetMesh();
        // Stops here on an empty mesh; otherwise lowest and highest would keep their starting
        // values and the checks below would mislead.
        ASSERT_GT(mesh->GetNumberOfPolys(), 1000) << slot;
        double lowest = 1e9, highest = -1e9;
        for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
            double p[3];
            mesh->GetPoint(i, p);
            const Vector3d q = pose->WorldToLocalPoint(Vector3d(p[0], p[1], p[2]));
            lowest = std::min(lowest, q.z);
            highest = std::max(highest, q.z);
        }
        EXPECT_NEAR(lowest, -depth, 1e-3) << slot;
        EXPECT_LE(highest, borderHigh + 0.05) << "the root stays below the crown's border";
        // Shown where the tooth is.
        vtkNew<vtkTransform> world;
        tooth->GetWorldTransform(world, false);
        // Only the x shift of the two transforms is compared, as a sign that the root took over
        // the tooth's world transform.
        EXPECT_TRUE(world->GetMatrix()->GetElement(0, 3) == root->GetUserTransform()->GetMatrix()->GetElement(0, 3));
    }
}

TEST(RootBuild, AGumLineOfManyShortRecordsStopsAtOneHundredPoints) {
    fixtures::SampleArch a(false);
    a.arch->ResetPoseAndMoveFrames();
    ToothActor* tooth = a.arch->GetTooth(19);
    std::vector<Vector3d> points, across;
    fixtures::CrownBorder(tooth, 3, points, across);
    // Fifty records of three points: every record gives two samples.
    fixtures::GumLineRecords gum;
    // The table is filled by hand because this test needs records far shorter than the long runs
    // of points used above.
    gum.slot_ = 19;
    for (int c = 0; c < IToothGumLines::kCurvesPerTooth; ++c) {
        auto record = std::make_unique<GumLineCurve>();
        for (int m = 0; m < 3; ++m)
            for (int i = 0; i < 3; ++i) {
                // Record c takes points 3 * c to 3 * c + 2, so fifty records reach index 149 of
                // the border.
                record->points[m][i] = points[3 * c + m][i];
                record->normals[m][i] = across[3 * c + m][i];
            }
        // The index of the last point, not the number of points: 2 for three points.
        record->lastIndex = 2;
        // The table holds a plain pointer while records_ owns the record. Moving the unique_ptr
        // does not move the record itself, so the pointer stays valid.
        gum.table_[c] = record.get();
        gum.records_.push_back(std::move(record));
    }
    ToothRoot* root = a.arch->GetRootAssembly()->GetRoot(19);
    root->SetTooth(tooth);
    root->SetGumLineInfo(&gum);
    root->BuildFromGumLine();
    // Fifty records of two samples make 100, and the closing point would be the 101st. The lower
    // bound below shows that the limit trims the ring instead of discarding it.
    EXPECT_LE(root->GetPointCount(), ToothRoot::kMaxConstructionPoints);
    EXPECT_GE(root->GetPointCount(), 90);
}

}  // namespace

namespace {

TEST(RootFile, ARootWhoseToothIsMissingIsTintedAndMovesWithItsJaw) {
    TestFolder dir;
    fs::create_directories(dir.path() / "Working Folder");
    fixtures::Arch a;
    a.AddTooth(5);
    CasePanel panel(a.arch, dir.path().string());
    a.arch->SetCase(&panel);
    GiveBoxRoot(a.arch, 5);
    // Saved in mode 1 while tooth 5 is present; the second arch reads this file from the same
    // folder.
    ASSERT_TRUE(a.arch->SaveRootFile(1));

    fixtures::Arch b;  // the same case without tooth 5
    b.AddTooth(6);
    CasePanel again(b.arch, dir.path().string());
    b.arch->SetCase(&again);
    b.arch->LoadRootFile();
    ToothRootAssembly* roots = b.arch->GetRootAssembly();
    // The root is kept although its tooth is gone, so loading must not depend on finding a tooth
    // in the slot.
    ASSERT_TRUE(roots->HasRoot(5));
    EXPECT_FALSE(roots->HasRoot(6)) << "a tooth without a root in the file";
    ToothRoot* root = roots->GetRoot(5);
    // Code that walks the loaded roots has to allow for a null tooth here.
    EXPECT_EQ(root->GetTooth(), nullptr);
    const double* colour = root->GetProperty()->GetColor();
    EXPECT_DOUBLE_EQ(colour[0], 0.6);
    EXPECT_DOUBLE_EQ(colour[1], 0.76);
    EXPECT_DOUBLE_EQ(colour[2], 0.96);
    // With no tooth to follow, the root shares the jaw's own motion object, so it moves whenever
    // the jaw does.
    EXPECT_EQ(root->GetUserTransform(), b.upper->GetMotion());
    EXPECT_GT(root->GetMesh()->GetNumberOfPoints(), 0);
}

}  // namespace

namespace {

// A gum-line set that holds one tooth's gum line as a polyline only.
class GumLinePolyline : public IToothGumLines {
public:
    GumLinePolyline(int slot, const std::vector<Vector3d>& ring, bool closed) : slot_(slot) {
        vtkNew<vtkPoints> points;
        vtkNew<vtkIdList> ids;
        for (const Vector3d& p : ring) ids->InsertNextId(points->InsertNextPoint(p.x, p.y, p.z));
        // A closed ring repeats the id of point 0 and adds no new point. The line then has one id
        // more than the ring has points, and a reader must not count that point twice.
        if (closed) ids->InsertNextId(0);
        vtkNew<vtkCellArray> lines;
        lines->InsertNextCell(ids);
        line_->SetPoints(points);
        line_->SetLines(lines);
    }
    // Any other slot gives null, meaning no gum line. The polydata stays owned by this object,
    // which must therefore outlive the root's use of it.
    vtkPolyData* GetToothGumLine(int slot) override { return slot == slot_ ? line_.Get() : nullptr; }

private:
    int slot_;
    vtkNew<vtkPolyData> line_;
};

// Works on the bare mesh points, without the root's user transform, because the pose frame
// measures them in the same coordinates. An empty mesh gives 1e9.
double LowestInPose(ToothRoot* root, ToothLocalFrame* pose) {
    double lowest = 1e9;
    vtkPolyData* mesh = root->GetMesh();
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        lowest = std::min(lowest, pose->WorldToLocalPoint(Vector3d(p[0], p[1], p[2])).z);
    }
    return lowest;
}

}  // namespace

// The polyline builder: every second of 144 border points sampled, the ring
// closed, each inner point 0.3 nearer the pose frame's Z axis at the height
// of its border point; a line given closed reads the same.
TEST(RootBuild, TheGumLinePolylineGivesTheRingAndARingJustInsideIt) {
    fixtures::SampleArch a(false);
    a.arch->ResetPoseAndMoveFrames();
    ToothActor* tooth = a.arch->GetTooth(19);
    ToothLocalFrame* pose = tooth->GetFrame(1);
    std::vector<Vector3d> points, across;
    fixtures::CrownBorder(tooth, 2, points, across);
    ASSERT_EQ(points.size(), 144u);
    // Indexed by the closed flag: 0 for the open line, 1 for the closed one.
    double lowest[2] = {};
    for (bool closed : {false, true}) {
        GumLinePolyline gum(19, points, closed);
        // Both passes build the same root object, so the second also shows that a build replaces
        // the earlier ring instead of adding to it.
        ToothRoot* root = a.arch->GetRootAssembly()->GetRoot(19);
        root->SetTooth(tooth);
        root->SetGumLineInfo(&gum);
        root->BuildFromGumLinePolyData();
        // 72 samples and the closing point. Had the repeated end of the closed line been sampled
        // as well, the second pass would give more.
        ASSERT_EQ(root->GetPointCount(), 73) << closed;
        EXPECT_EQ((root->GetConstructionPoint(0) - root->GetConstructionPoint(72)).Length(), 0.0);
        for (int i : {0, 1, 36, 71}) {
            // With step 2, sample i comes from border point 2 * i, so sample 71 comes from point
            // 142.
            const Vector3d border = pose->WorldToLocalPoint(points[2 * i]);
            const Vector3d inner = pose->WorldToLocalPoint(root->GetConstructionPoint(i));
            EXPECT_NEAR(inner.z, border.z, 1e-6) << i;
            // The distance from the Z axis is the hypotenuse of x and y, so this measures the
            // inset along the radius, whatever the direction of the point.
            EXPECT_NEAR(std::hypot(border.x, border.y) - std::hypot(inner.x, inner.y), 0.3, 1e-6) << i;
        }
        ASSERT_GT(root->GetMesh()->GetNumberOfPolys(), 1000);
        lowest[closed] = LowestInPose(root, pose);
    }
    EXPECT_NEAR(lowest[0], lowest[1], 1e-9);
}

// Built again from its own first ring, the root comes out as before; with
// no ring built yet there is nothing to build from.
TEST(RootBuild, TheFirstRingBuildsTheSameRootAgain) {
    fixtures::SampleArch a(false);
    a.arch->ResetPoseAndMoveFrames();
    ToothActor* tooth = a.arch->GetTooth(8);
    ToothLocalFrame* pose = tooth->GetFrame(1);
    ToothRoot* root = a.arch->GetRootAssembly()->GetRoot(8);
    root->SetTooth(tooth);
    // Called before any ring exists: it must return with the mesh still empty rather than fail.
    root->BuildFromSectionControlPoints();
    EXPECT_EQ(root->GetMesh()->GetNumberOfPoints(), 0);

    std::vector<Vector3d> points, across;
    fixtures::CrownBorder(tooth, 2, points, across);
    GumLinePolyline gum(8, points, false);
    root->SetGumLineInfo(&gum);
    root->BuildFromGumLinePolyData();
    // The lowest point and depth are copied now, because the second build overwrites both the
    // field and the mesh.
    const Vector3d low = root->LowestPoint;
    const double before = LowestInPose(root, pose);
    const Vector3d firstBorder = points[0];
    root->BuildFromSectionControlPoints();
    EXPECT_EQ(root->GetPointCount(), 73);
    // The border's lowest run is level: which of its points counts first
    // may change with float rounding, its depth may not.
    EXPECT_NEAR(root->LowestPoint.z, low.z, 1e-4);
    EXPECT_NEAR(LowestInPose(root, pose), before, 1e-3);
    // The new inner ring starts 0.3 inside the old ring's first point.
    const Vector3d border = pose->WorldToLocalPoint(firstBorder);
    // The inset is again 0.3 from the original border. Had the rebuild started from the inner
    // ring, the gap would have grown to about 0.6.
    const Vector3d inner = pose->WorldToLocalPoint(root->GetConstructionPoint(0));
    EXPECT_NEAR(std::hypot(border.x, border.y) - std::hypot(inner.x, inner.y), 0.3, 1e-4);
}
