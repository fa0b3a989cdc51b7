// Brackets: the group table and its corrections, groups applied from the
// case file, bracket placement along the crown axis, and levelling onto the
// Andrews plane on the sample crowns.
#include "support/SampleArch.h"
#include "support/TestFolder.h"
#include "tools/casetool/CrownAxes.h"

#include "app/IBracketHost.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/AndrewsPlane.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/text.h"
#include "support/CaseTestAccess.h"
#include "treatment/BracketGroupInfo.h"
#include "app/PlanningCase.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonCollection.h"

#include <gtest/gtest.h>

#include <array>

#include <vtkCubeSource.h>
#include <vtkIdList.h>
#include <vtkMatrix4x4.h>
#include <vtkOBBTree.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataCollection.h>
#include <vtkTransform.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Read(const std::filesystem::path& p) { return TestFolder::ReadFile(p); }

// Splits at '\n' only, so a line of a CRLF file keeps its '\r'. The save checks rely on that when
// they compare with text ending in "\r". A final newline adds no empty last line, so 32 written
// lines count as exactly 32.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// ---- the group table ----------------------------------------------------------------------

TEST(BracketGroups, HeaderAndEntriesOnSeparateLinesReadAsJoined) {
    // The first file has header and entries on one line, parted by semicolons. The second has one
    // item per line, no semicolons, mixed CRLF and LF ends and runs of blanks. Both must give the
    // same single group.
    TestFolder folder;
    TestFolder::WriteFile(folder.path() / "a.bgi", "#Standard:0 5 1.0 2.0 3.0 4.0;1 6 0 0 90 0;\r\n");
    TestFolder::WriteFile(folder.path() / "b.bgi", "#Standard:\r\n0 5 1.0 2.0 3.0 4.0\r\n1   6 0 0  90 0\n");
    BracketGroupInfo a, b;
    a.LoadGroups((folder.path() / "a.bgi").string());
    b.LoadGroups((folder.path() / "b.bgi").string());
    ASSERT_EQ(a.GetGroups().size(), 1u);
    ASSERT_EQ(b.GetGroups().size(), 1u);
    EXPECT_EQ(BracketGroupInfo::GroupName(b.GetGroups()[0]), "Standard");
    // An entry is type, tooth, then four values. "0 5 1.0 2.0 3.0 4.0" gives type 0 for tooth 5
    // and 3.0 at index 2; the last number, 4.0, is read through GetToothGroupValue4.
    // FindGroupValue takes the group's index first and answers -2 when it finds no type.
    for (BracketGroupInfo* g : {&a, &b}) {
        EXPECT_EQ(g->FindGroupValue(0, 5), 0);
        EXPECT_EQ(g->FindGroupValue(0, 6), 1);
        EXPECT_EQ(g->FindGroupValue(0, 7), -2) << "a tooth the group does not name";
        EXPECT_FLOAT_EQ(g->GetGroupValues(5)[2], 3.0f);
        EXPECT_FLOAT_EQ(g->GetToothGroupValue4(5), 4.0f);
        EXPECT_FLOAT_EQ(g->GetGroupValues(6)[2], 90.0f) << "runs of blanks are one separator";
    }
}

TEST(BracketGroups, TheLaterGroupHoldsAToothsValuesWhileEachGroupAnswersForItself) {
    BracketGroupInfo g;
    // Types are kept per group, but the four values are kept per tooth. Tooth 8 therefore answers
    // 3 in the first group and 7 in the second, while its values are the 2s of the group read
    // last.
    g.ReadGroupsText("#One:3 8 1 1 1 1;#Two:7 8 2 2 2 2;");
    EXPECT_EQ(g.FindGroupValue(0, 8), 3);
    EXPECT_EQ(g.FindGroupValue(1, 8), 7);
    EXPECT_FLOAT_EQ(g.GetGroupValues(8)[0], 2.0f);
    // Groups outside the list, as an unchosen type or an attachment row gives.
    EXPECT_EQ(g.FindGroupValue(-1, 8), -2);
    EXPECT_EQ(g.FindGroupValue(2, 8), -2);
}

TEST(BracketGroups, HostileEntriesArePassedOver) {
    BracketGroupInfo g;
    // The short entry and those for teeth 45 and -3 stand before the good entry for tooth 9, so
    // reading has to go on past them. "#NoColon;" still counts as a second group, one without
    // entries, hence the size of 2 and the -2 for tooth 9 in group 1.
    g.ReadGroupsText("#Bad:1 2 3;0 45 1 1 1 1;0 -3 1 1 1 1;x y z w v u;0 9 7 7 7 7;#NoColon;");
    ASSERT_EQ(g.GetGroups().size(), 2u);
    EXPECT_FLOAT_EQ(g.GetGroupValues(9)[0], 7.0f);
    // "x y ..." reads as tooth 0 with zeros, as the C library reads it.
    EXPECT_FLOAT_EQ(g.GetGroupValues(0)[0], 0.0f);
    // A tooth number outside the table gives null rather than zeros, so a caller has to check the
    // pointer before indexing it.
    EXPECT_EQ(g.GetGroupValues(45), nullptr);
    EXPECT_EQ(g.FindGroupValue(1, 9), -2);
}

TEST(BracketGroups, AMissingFileFallsBackToTheProgramsGroupsElseNone) {
    TestFolder folder;
    std::filesystem::create_directories(folder.path() / "res");
    // The group file holds its names in GBK, while GroupName hands them back in UTF-8. The name is
    // converted for writing and compared unconverted below.
    const std::string gbkName = text::Utf8ToGbk("标准");
    TestFolder::WriteFile(folder.path() / "res" / "BracketGroup.bgi", "#" + gbkName + ":\r\n2 3 0 0 90 0\r\n");
    BracketGroupInfo g;
    // The fallback is looked for as res/BracketGroup.bgi under this folder, so the folder has to
    // be set before LoadGroups runs.
    g.SetProgramFolder(folder.path().string());
    g.LoadGroups((folder.path() / "missing.bgi").string());
    ASSERT_EQ(g.GetGroups().size(), 1u);
    EXPECT_EQ(BracketGroupInfo::GroupName(g.GetGroups()[0]), "标准");
    EXPECT_EQ(g.FindGroupValue(0, 3), 2);
    BracketGroupInfo none;
    // This object was given no program folder, so there is nowhere to fall back to and the table
    // stays empty.
    none.LoadGroups((folder.path() / "missing.bgi").string());
    EXPECT_TRUE(none.GetGroups().empty());
}

TEST(BracketCorrections, SaveWritesThirtyTwoLinesAlsoWhereNoFileWas) {
    TestFolder folder;
    const auto path = folder.path() / "AdjustBracketPosition.abp";
    BracketGroupInfo g;
    // An object without corrections still writes slots 1 to 32 as zeros. Slot n stands on line n,
    // so slot 8 is lines[7] below.
    ASSERT_TRUE(g.SaveAdjustPositions(path.string()));
    std::vector<std::string> lines = Lines(Read(path));
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], "1 0.0 0.0 0.0 0.0\r");
    // The second argument picks the number to change: 0 to 2 are the turns, 3 is the offset. The
    // third is added to what is there, and the file shows the result to one decimal.
    g.AddAdjustment(8, 0, 1.0f);
    g.AddAdjustment(8, 3, -0.1f);
    ASSERT_TRUE(g.SaveAdjustPositions(path.string()));
    lines = Lines(Read(path));
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[7], "8 1.0 0.0 0.0 -0.1\r");
    BracketGroupInfo back;
    back.LoadAdjustPositions(path.string());
    EXPECT_FLOAT_EQ(back.GetAdjustment(8)[0], 1.0f);
    EXPECT_NEAR(back.GetAdjustment(8)[3], -0.1f, 1e-6);
    // A folder that cannot take the file: the save says so.
    std::string reason;
    // The save does not create missing parent folders. It returns false and puts the cause into
    // the optional string.
    EXPECT_FALSE(g.SaveAdjustPositions((folder.path() / "no" / "such" / "x.abp").string(), &reason));
    EXPECT_FALSE(reason.empty());
}

TEST(BracketCorrections, ALaterLineWinsAndHostileLinesAreSkipped) {
    TestFolder folder;
    const auto path = folder.path() / "a.abp";
    // Lines whose first field names no slot: not slot 0, nor the number it starts with.
    TestFolder::WriteFile(path, "3 1.0 2.0 3.0 4.0\r\n3 5.5 0 0 0.2\n99 1 1 1 1\n-1 1 1 1 1\n4 1 1\n\ngarbage\n"
                                "( -1 --.9 1 1\n6x 1 1 1 1\n7.0 1 1 1 1\n+8 1 1 1 1\n");
    BracketGroupInfo g;
    g.LoadAdjustPositions(path.string());
    // Slot 3 has two lines and the second replaces the first, so 5.5 and 0.2 stand instead of 1.0
    // and 4.0. "4 1 1" has too few numbers and leaves slot 4 at zero.
    EXPECT_FLOAT_EQ(g.GetAdjustment(3)[0], 5.5f);
    EXPECT_FLOAT_EQ(g.GetAdjustment(3)[3], 0.2f);
    EXPECT_FLOAT_EQ(g.GetAdjustment(4)[0], 0.0f);
    for (int slot : {0, 6, 7}) EXPECT_FLOAT_EQ(g.GetAdjustment(slot)[0], 0.0f) << slot;
    EXPECT_FLOAT_EQ(g.GetAdjustment(8)[0], 1.0f) << "a '+' before the slot, as the old reader took it";
    // Slot numbers past the table, such as 40, give null, so the result must be checked before
    // use.
    EXPECT_EQ(g.GetAdjustment(40), nullptr);
    g.LoadAdjustPositions((folder.path() / "missing.abp").string());
    EXPECT_FLOAT_EQ(g.GetAdjustment(3)[0], 5.5f) << "a missing file leaves the corrections";
}

TEST(BracketCorrections, AFileWithACorrectionNoPressCanReachIsRefusedWhole) {
    TestFolder folder;
    const auto path = folder.path() / "a.abp";
    // Turns may reach 360 either way and the offset 1000 either way. 1e38 still fits a float and
    // is refused by the range alone, while 1e39 does not fit. NaN compares false with any limit,
    // so a plain "greater than" test would let it through.
    const struct {
        const char* what;
        const char* line;
    } cases[] = {
        {"not a number", "5 nan 0.0 0.0 0.0"},
        {"not a number in capitals", "5 0.0 NAN 0.0 0.0"},
        {"an infinite turn", "5 0.0 0.0 inf 0.0"},
        {"an infinite offset", "5 0.0 0.0 0.0 -infinity"},
        {"a turn of 1e38", "5 1e38 0.0 0.0 0.0"},
        {"a value beyond a float", "5 0.0 1e39 0.0 0.0"},
        {"a turn past a full turn", "5 0.0 -360.5 0.0 0.0"},
        {"the uncontrolled turn past a full turn", "5 0.0 0.0 400.0 0.0"},
        {"an offset far off the tooth", "5 0.0 0.0 0.0 1000.5"},
    };
    for (const auto& c : cases) {
        // Both slots start with values that differ from the file's. If the first line were taken
        // before the second is refused, slot 3 would read 7.0 and 0.5 instead of 2.0 and 0.0.
        BracketGroupInfo g;
        g.GetAdjustment(3)[0] = 2.0f;
        g.GetAdjustment(5)[3] = -0.3f;
        // The damaged line comes after a sound one: nothing of the file is taken.
        TestFolder::WriteFile(path, std::string("3 7.0 1.0 0.0 0.5\r\n") + c.line + "\r\n");
        g.LoadAdjustPositions(path.string());
        EXPECT_FLOAT_EQ(g.GetAdjustment(3)[0], 2.0f) << c.what;
        EXPECT_FLOAT_EQ(g.GetAdjustment(3)[3], 0.0f) << c.what;
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(g.GetAdjustment(5)[k], 0.0f) << c.what;
        EXPECT_FLOAT_EQ(g.GetAdjustment(5)[3], -0.3f) << c.what;
    }
    // The extremes the presses can reach still read, and write back as they were.
    const std::string edge = "5 360.0 -360.0 0.0 -1000.0\r\n";
    // Exactly 360 and 1000 are still inside the limits. Finding the same text after load and save
    // shows that neither reading nor writing clips or reformats them.
    TestFolder::WriteFile(path, edge);
    BracketGroupInfo g;
    g.LoadAdjustPositions(path.string());
    EXPECT_FLOAT_EQ(g.GetAdjustment(5)[0], 360.0f);
    EXPECT_FLOAT_EQ(g.GetAdjustment(5)[3], -1000.0f);
    ASSERT_TRUE(g.SaveAdjustPositions(path.string()));
    EXPECT_NE(TestFolder::ReadFile(path).find(edge), std::string::npos);
}

// ---- collections on the sample ------------------------------------------------------------------

// A case file of one record of the type.
std::string CaseFileWithFirstType(std::int32_t type) {
    std::string bytes(ToothButtonCollection::kHeaderBytes + ToothButtonActor::kRecordSize, '\0');
    // The type is the first four bytes of the record, directly after the header, in the machine's
    // own byte order. The remaining bytes stay zero.
    std::memcpy(&bytes[ToothButtonCollection::kHeaderBytes], &type, 4);
    return bytes;
}

TEST(BracketGroupsApplied, GroupsWhoseLastTypeReachesTheFirstRecordsApplyInOrder) {
    BracketGroupInfo groups;
    // A group applies when its last type reaches the type of the file's first record. A ends at 4
    // and B at 9: type 2 lets both apply, type 5 only B, type 10 neither.
    groups.ReadGroupsText("#A:0 5 1 2 3 0;4 6 1 1 1 0;#B:0 5 7 8 9 0;9 6 2 2 2 0;");
    groups.GetAdjustment(5)[0] = 0.5f;
    groups.GetAdjustment(5)[3] = 0.3f;
    ToothButtonCollection c;
    c.SetBracketGroups(&groups);
    c.ApplyBracketGroups(CaseFileWithFirstType(2));
    // The correction is added to the group's value: 7 + 0.5 = 7.5. It counts once although two
    // groups were applied. The offset is likewise 0 + 0.3, and the third angle has no correction,
    // so it stays 9.
    EXPECT_FLOAT_EQ(c.GetToothAngles(5)[0], 7.5f) << "the second group's values stand";
    EXPECT_FLOAT_EQ(c.GetToothAngles(5)[2], 9.0f);
    EXPECT_FLOAT_EQ(c.GetToothOffset(5), 0.3f);
    EXPECT_FLOAT_EQ(c.GetToothAngles(6)[0], 2.0f);

    ToothButtonCollection onlyB;
    onlyB.SetBracketGroups(&groups);
    onlyB.ApplyBracketGroups(CaseFileWithFirstType(5));
    EXPECT_FLOAT_EQ(onlyB.GetToothAngles(5)[0], 7.5f);
    ToothButtonCollection none;
    none.SetBracketGroups(&groups);
    none.ApplyBracketGroups(CaseFileWithFirstType(10));
    // This text ends with the header, so there is no first record to read a type from and again no
    // group may be applied.
    none.ApplyBracketGroups(std::string(ToothButtonCollection::kHeaderBytes, '\0'));
    EXPECT_FLOAT_EQ(none.GetToothAngles(5)[0], 0.0f) << "no group reaches, or no record to compare";
    // Tooth 20 is in neither group. Its third angle reads 180, so an angle of zero is not the sign
    // of an untouched tooth.
    EXPECT_FLOAT_EQ(none.GetToothAngles(20)[2], 180.0f);
}

// What levelling asked of the panel.
struct RecordingHost : IBracketHost {
    void FollowLevelledTooth(ToothActor* tooth) override {
        calls.push_back("follow " + std::to_string(tooth->GetToothNumber()));
    }
    void DeselectTooth(ToothActor* tooth) override { calls.push_back("deselect " + std::to_string(tooth->GetToothNumber())); }
    AndrewsPlane* GetAndrewsPlane() override { return plane; }
    void OnAddBookmark() override { calls.push_back("bookmark"); }
    // Null until a test sets it. A host left this way has no plane to offer, and LevelBrackets
    // then does nothing.
    AndrewsPlane* plane = nullptr;
    std::vector<std::string> calls;
};

// Gives each test a sample arch with loaded crown axes, an Andrews plane for both jaws, three mesh
// types and an empty bracket collection. The setup order matters: the planes are fitted from the
// axes, the axes then take their plane points from the planes, and placing a bracket needs those
// points.
class Brackets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sample.arch);
        sample.arch->ResetPoseAndMoveFrames();
        axes = ClinicalCrownMajorAxis::New(0.2f);
        axes->SetDentalArch(sample.arch);
        std::vector<int> failed;
        casetool::PickCrownAxes(sample.arch, axes, &failed);
        ASSERT_TRUE(failed.empty());
        // Loaded from the case's file, as a case opens them.
        ASSERT_TRUE(axes->SaveFile(folder.path().string(), sample.arch));
        axes = ClinicalCrownMajorAxis::New(0.2f);
        axes->SetDentalArch(sample.arch);
        ASSERT_TRUE(axes->LoadFile(folder.path().string(), sample.arch));
        // Gets neither an arch nor a file. Tests swap it in to put the collection into the state
        // of having no loaded axes.
        unloaded = ClinicalCrownMajorAxis::New(0.2f);
        plane.SetDentalArch(sample.arch);
        // Jaw 0 is the upper and uses slots 8, 3 and 14; jaw 1 is the lower and uses 24, 19 and
        // 30. UpdatePlanePoints reads the plane, so it has to follow BuildPlane for the same jaw.
        for (int jaw = 0; jaw < 2; ++jaw) {
            plane.UpdateFromCrownAxes(axes, jaw);
            plane.BuildPlane(jaw, false);
            const int slots[3] = {16 * jaw + 8, 16 * jaw + 3, 16 * jaw + 14};
            axes->UpdatePlanePoints(slots, 3, &plane, sample.arch);
        }
        ASSERT_TRUE(plane.HasPlane(0) && plane.HasPlane(1));
        for (double size : {1.0, 2.0, 3.0}) {
            vtkNew<vtkCubeSource> cube;
            cube->SetXLength(size);
            // GetOutput does not run the source by itself, so without this Update the mesh would
            // be empty. The collection keeps its own reference, and the mesh outlives the local
            // cube.
            cube->Update();
            meshes->AddItem(cube->GetOutput());
        }
        Prepare(brackets);
        host.plane = &plane;
    }
    void Prepare(ToothButtonCollection& c) {
        c.SetDentalArch(sample.arch);
        c.CreateHandles("");
        ASSERT_TRUE(c.SetTypeMeshes(meshes));
        c.CreateReferenceInfos(sample.arch);
        c.SetCrownAxes(axes);
        c.SetKind(0);
        c.SetCurrentType(0);
    }
    ToothActor* Tooth(int slot) { return sample.arch->GetTooth(slot); }
    // The crown-axis plane point projected along the tooth's frame-0 Y onto
    // its crown, as the bracket list places: the point and the cell.
    int Projection(int slot, double hit[3]) {
        ToothActor* tooth = Tooth(slot);
        const Vector3d p = axes->GetPlanePoint(slot);
        const Vector3d y = tooth->GetJawAssembly()->TransformVector(tooth->GetFrame(0)->GetYAxis());
        // Along the ray from far behind, the first crown triangle met.
        vtkNew<vtkPoints> points;
        vtkNew<vtkIdList> cells;
        // The tree holds the crown in mesh coordinates, so both ends of the ray are carried there
        // before the test. The hit is carried back to world coordinates before it is returned.
        vtkTransform* toMesh = tooth->GetWorldTransformRef(true);
        double a[3] = {p.x - 50 * y.x, p.y - 50 * y.y, p.z - 50 * y.z}, b[3] = {p.x + 50 * y.x, p.y + 50 * y.y, p.z + 50 * y.z};
        toMesh->TransformPoint(a, a);
        toMesh->TransformPoint(b, b);
        tooth->GetTree()->IntersectWithLine(a, b, points, cells);
        // Hits come in order from the starting end, so index 0 is the first surface met. A ray
        // that misses the crown gives -1, and hit is then not set.
        if (points->GetNumberOfPoints() == 0) return -1;
        points->GetPoint(0, hit);
        tooth->GetWorldTransformRef(false)->TransformPoint(hit, hit);
        return static_cast<int>(cells->GetId(0));
    }
    ToothButtonActor* PutBracket(int slot, int type = 0) {
        double hit[3];
        const int cell = Projection(slot, hit);
        // Null has two causes: the ray missed the crown, or the collection refused the bracket.
        return cell < 0 ? nullptr : brackets.PutBracket(hit, cell, Tooth(slot), "", type);
    }
    Vector3d Facing(int slot) {
        // The box is refreshed before its corners are read, since levelling may have moved the
        // bracket since the last call.
        brackets.UpdateBox(slot);
        const AttachmentBox box = brackets.GetBox(slot);
        const Vector3f c0 = box.GetCorner(0, 0, 0), c1 = box.GetCorner(0, 0, 1), c2 = box.GetCorner(0, 1, 0);
        Vector3d u(c1.x - c0.x, c1.y - c0.y, c1.z - c0.z), w(c2.x - c0.x, c2.y - c0.y, c2.z - c0.z);
        // The direction is perpendicular to two box edges. The order of the factors fixes its
        // sign: swapped, it would point the opposite way and fail against Normal. The corners are
        // floats, which limits how closely it can be compared.
        Vector3d d = Vector3d::Cross(w, u);
        d.Normalize();
        return d;
    }
    // Slots 1 to 16 belong to the upper jaw, whose normal is negated so that it points the way a
    // levelled upper bracket faces. The lower normal is used as it is.
    Vector3d Normal(int slot) { return slot > 16 ? plane.GetLowerNormal() : plane.GetUpperNormal().Negate(); }
    Vector3d BaseWorld(int slot) {
        double b[3];
        // EXPECT rather than ASSERT, because ASSERT can only stand in a function returning void.
        EXPECT_TRUE(brackets.GetToothItemPoint(slot, b));
        return Vector3d(b[0], b[1], b[2]);
    }

    fixtures::SampleArch sample{false};
    TestFolder folder;
    vtkSmartPointer<ClinicalCrownMajorAxis> axes, unloaded;
    AndrewsPlane plane;
    vtkNew<vtkPolyDataCollection> meshes;
    ToothBracketCollection brackets;
    RecordingHost host;
};

TEST_F(Brackets, WithoutLoadedAxesPutBracketDoesNothingNotEvenHideTheHandles) {
    ToothButtonActor* first = PutBracket(24);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(brackets.AreHandlesVisible());
    // Axes that were not loaded and type -1 are set together. The call has to return before it
    // looks at the type, so the handles stay visible.
    brackets.SetCrownAxes(unloaded);
    brackets.SetCurrentType(-1);
    EXPECT_EQ(PutBracket(23), nullptr);
    EXPECT_TRUE(brackets.AreHandlesVisible()) << "without axes not even the type rule runs";
    EXPECT_FALSE(brackets.HasAttachment(23));
}

TEST_F(Brackets, ASecondBracketWaitsUntilTheFirstIsDeletedAndStandsAlongTheCrownAxis) {
    // Type -1 still places a bracket here. GetAttachmentSlot is the place among the tooth's own
    // attachments, not the tooth number, so it is 0 for the first one.
    ToothButtonActor* a = PutBracket(8, -1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetAttachmentSlot(), 0);
    EXPECT_EQ(PutBracket(8, -1), nullptr) << "only into an empty first place, whatever the type";
    EXPECT_EQ(PutBracket(8, 1), nullptr);
    brackets.DeleteToothAttachment(8);
    ToothButtonActor* again = PutBracket(8, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetAttachmentSlot(), 0);
    // Kind 0, yet the first in-surface axis is the crown axis.
    const Vector3d axis = axes->GetAxisVector(8, true);
    EXPECT_NEAR(again->GetWalkAxisA().x, static_cast<float>(axis.x), 1e-6);
    EXPECT_NEAR(again->GetWalkAxisA().y, static_cast<float>(axis.y), 1e-6);
    EXPECT_NEAR(again->GetWalkAxisA().z, static_cast<float>(axis.z), 1e-6);
}

TEST_F(Brackets, ABaseOffThePlaneMovesOntoItAlongTheRayToItsProjection) {
    ASSERT_NE(PutBracket(24), nullptr);
    const Vector3d b = BaseWorld(24), d = Facing(24);
    // A lower plane facing the bracket, 0.8 below its base point: no turn.
    const Vector3d q = b - d * 0.8;
    // e1 and e2 span the plane square to d. The three points set from them lie in the plane
    // through q and not on one line, so they fix a plane whose normal is parallel to d.
    Vector3d e1 = Vector3d::Cross(d, Vector3d(1, 0, 0));
    e1.Normalize();
    const Vector3d e2 = Vector3d::Cross(d, e1);
    plane.SetPlanePoints(1, q + e1 * 10, q - e1 * 10 + e2 * 5, q + e2 * 10);
    // New points do not change the normal by themselves. The equation and then the frame are
    // computed again before the plane is read.
    ASSERT_TRUE(plane.ComputePlaneEquation(1));
    ASSERT_TRUE(plane.ComputeFrame(1));
    const Vector3d n = plane.GetLowerNormal();
    ASSERT_GT(std::fabs(n.Dot(d)), 1 - 1e-9);
    // As d is square to the plane, the nearest point on it lies 0.8 from the base, which is also
    // the distance the move must report.
    const Vector3d onPlane = plane.ProjectPointOntoPlane(b, 1);
    ASSERT_NEAR((onPlane - b).Length(), 0.8, 1e-9);
    float dist = 0;
    Vector3d v;
    ASSERT_TRUE(brackets.ComputeLevelTranslation(24, &plane, dist, v));
    EXPECT_NEAR(dist, 0.8f, 1e-5);
    brackets.LevelBrackets(&host);
    const Vector3d moved = BaseWorld(24);
    EXPECT_LT((moved - onPlane).Length(), 1e-4);
}

TEST_F(Brackets, TheTurnComesFirstAndTheMoveIsNotComputedAgainAfterIt) {
    ASSERT_NE(PutBracket(21), nullptr);
    const Vector3d b = BaseWorld(21);
    float dist = 0, angle = 0;
    Vector3d v, axis, centre;
    // Move and turn are both taken from the bracket before it is levelled. Turning about the
    // centre shifts the base point, so a move computed again after the turn would end elsewhere
    // than the expected point below.
    ASSERT_TRUE(brackets.ComputeLevelTranslation(21, &plane, dist, v));
    ASSERT_TRUE(brackets.ComputeLevelRotation(21, &plane, angle, axis, centre));
    const Vector3d d = Facing(21), n = Normal(21);
    // Dividing by 3.14 makes the angle about 0.05 percent too large: a true 10 degrees comes out
    // as 10.005. The test expects that value and turns by it below.
    EXPECT_NEAR(angle, std::acos(d.Dot(n)) * 180.0 / 3.14, 1e-4) << "3.14, not pi";
    ASSERT_GT(angle, 0.5f);
    // Expected: the base point turned about the centre, then moved by d v,
    // all in the tooth's frame 0 (the lower jaw has no placement matrix).
    ToothLocalFrame* frame = Tooth(21)->GetFrame(0);
    vtkNew<vtkTransform> step;
    // With PostMultiply the steps act in the order written: centre to origin, turn, back, then the
    // move. VTK's default order would apply them the other way round.
    step->PostMultiply();
    step->Translate(-centre.x, -centre.y, -centre.z);
    step->RotateWXYZ(angle, axis.x, axis.y, axis.z);
    step->Translate(centre.x, centre.y, centre.z);
    step->Translate(dist * v.x, dist * v.y, dist * v.z);
    double local[3];
    const Vector3d l = frame->WorldToLocalPoint(b);
    const double in[3] = {l.x, l.y, l.z};
    step->TransformPoint(in, local);
    const Vector3d expected = frame->LocalToWorldPoint(Vector3d(local[0], local[1], local[2]));
    brackets.LevelBrackets(&host);
    EXPECT_LT((BaseWorld(21) - expected).Length(), 1e-3);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"follow 21", "deselect 21"}));
}

TEST_F(Brackets, TwoStepsLeaveEveryBracketFacingItsJawsNormal) {
    int placed = 0;
    for (int slot = 2; slot <= 31; ++slot)
        if (Tooth(slot) && PutBracket(slot)) ++placed;
    ASSERT_GE(placed, 24);
    brackets.LevelBrackets(&host);
    // One pass overshoots a 10 degree turn by about 0.005 degrees, or 9e-5 radians, which is over
    // the 1e-5 allowed below. The second pass works on that small rest and leaves next to nothing.
    brackets.LevelBrackets(&host);
    for (int slot = 0; slot < 40; ++slot) {
        if (!brackets.HasAttachment(slot)) continue;
        const Vector3d d = Facing(slot), n = Normal(slot);
        EXPECT_LT((d - n).Length(), 1e-5) << slot;
    }
    // Calls per tooth in slot order: follow, deselect.
    ASSERT_EQ(host.calls.size(), static_cast<std::size_t>(4 * placed));
    EXPECT_EQ(host.calls[0].rfind("follow ", 0), 0u);
    EXPECT_EQ(host.calls[1].rfind("deselect ", 0), 0u);
}

TEST_F(Brackets, AnAlignedBracketTurnsNotAtAllAndNothingLevelsWithoutAxesOrPlane) {
    ASSERT_NE(PutBracket(25), nullptr);
    // Two passes are needed to get the bracket aligned, as the first leaves a small overshoot.
    brackets.LevelBrackets(&host);
    brackets.LevelBrackets(&host);
    float angle = -1;
    Vector3d axis, centre;
    ASSERT_TRUE(brackets.ComputeLevelRotation(25, &plane, angle, axis, centre));
    EXPECT_LT(angle, 1e-3f);
    // For aligned directions rounding can push the dot product slightly above 1, where acos gives
    // NaN. The angle has to stay a number there.
    EXPECT_FALSE(std::isnan(angle));

    // Tooth 26 has not been levelled yet, so a pass that ran in spite of the missing axes or plane
    // would call the host for it.
    ASSERT_NE(PutBracket(26), nullptr);
    const Vector3d before = BaseWorld(26);
    host.calls.clear();
    brackets.SetCrownAxes(unloaded);
    brackets.LevelBrackets(&host);
    RecordingHost noPlane;
    brackets.SetCrownAxes(axes);
    brackets.LevelBrackets(&noPlane);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(noPlane.calls.empty());
    EXPECT_LT((BaseWorld(26) - before).Length(), 1e-12);
}

TEST_F(Brackets, BoxDirectionsFollowTheFirstBracketInItsJawsOwnCoordinates) {
    ASSERT_NE(PutBracket(21), nullptr);
    ASSERT_NE(PutBracket(8), nullptr);
    // The bracket mesh's -z and +x carried by its placement; an upper tooth's
    // back through the inverse of the upper jaw's placement, its width
    // turned round. An empty slot keeps the model box.
    vtkNew<vtkMatrix4x4> upperInverse;
    // The inverse below needs this matrix, so the test stops here if the upper jaw has none.
    ASSERT_NE(sample.arch->UpperJaw->GetMatrix(), nullptr) << "the sample's upper jaw is placed";
    vtkMatrix4x4::Invert(sample.arch->UpperJaw->GetMatrix(), upperInverse);
    auto carried = [&](int slot, double x, double y, double z) {
        // The fourth component is 0, which makes this a direction: the matrices turn it but their
        // shifts have no effect.
        double v[4] = {x, y, z, 0.0};
        if (ToothButtonActor* a = brackets.GetAttachment(slot, 0)) a->GetUserTransform()->GetMatrix()->MultiplyPoint(v, v);
        if (slot < 17) upperInverse->MultiplyPoint(v, v);
        Vector3d d(v[0], v[1], v[2]);
        d.Normalize();
        return d;
    };
    struct Case {
        int slot;
        Vector3d height, width;
    };
    // Slot 30 has no bracket, so carried finds nothing to apply and its directions stay (0, 0, -1)
    // and (1, 0, 0). Slot 8 is in the upper jaw and starts from -x for its width.
    const Case cases[] = {
        {21, carried(21, 0, 0, -1), carried(21, 1, 0, 0)},
        {8, carried(8, 0, 0, -1), carried(8, -1, 0, 0)},
        {30, carried(30, 0, 0, -1), carried(30, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_LT((brackets.GetBoxHeightDirection(c.slot) - c.height).Length(), 1e-5) << c.slot;
        EXPECT_LT((brackets.GetBoxWidthDirection(c.slot) - c.width).Length(), 1e-5) << c.slot;
        EXPECT_NEAR(brackets.GetBoxWidthDirection(c.slot).Dot(brackets.GetBoxHeightDirection(c.slot)), 0.0, 1e-5);
    }
}

}  // namespace

// The default turns given to a collection: one row per group of teeth alike,
// and the teeth of neither jaw left alone.
TEST(BracketGroups, DefaultOrientationsTurnEachToothOfBothJaws) {
    struct Row {
        std::vector<int> teeth;
        std::array<float, 3> turn;
    };
    // The rows together name each slot from 1 to 32 exactly once. A tooth moved to another row has
    // to leave its old one.
    const std::vector<Row> table = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16}, {0.0f, 0.0f, 90.0f}},
        {{12, 13}, {3.0f, 0.0f, 90.0f}},
        {{17}, {0.0f, 0.0f, -90.0f}},
        {{18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32}, {5.0f, 0.0f, -90.0f}},
        {{30}, {-20.0f, 0.0f, -90.0f}},
    };
    ToothButtonCollection c;
    // Slots 0, 33 and 39 lie outside both jaws. They get values found in no row, so a turn written
    // there by mistake would show.
    for (int slot : {0, 33, 39}) c.SetToothAngles(slot, 7.0f, 8.0f, 9.0f);
    BracketGroupInfo::ApplyDefaultOrientations(&c);
    for (const Row& row : table)
        for (int tooth : row.teeth) {
            const float* a = c.GetToothAngles(tooth);
            EXPECT_EQ((std::array<float, 3>{a[0], a[1], a[2]}), row.turn) << "tooth " << tooth;
        }
    for (int slot : {0, 33, 39}) EXPECT_EQ(c.GetToothAngles(slot)[2], 9.0f) << "slot " << slot;
    BracketGroupInfo::ApplyDefaultOrientations(nullptr);  // no collection: nothing to turn
}

// The case's data version chooses the collection: brackets above 3.0, else
// the attachments; the other one keeps its turns.
TEST(BracketGroups, DefaultOrientationsGoToTheCollectionTheDataVersionUses) {
    // 3.0 itself still belongs to the attachments; only a version above it, here 3.5, selects the
    // brackets.
    for (float version : {3.0f, 3.5f}) {
        SCOPED_TRACE(version);
        PlanningCase owner;
        owner.SetDataVersion(version);
        auto attachments = std::make_unique<ToothButtonCollection>();
        auto brackets = std::make_unique<ToothButtonCollection>();
        // The plain pointers are taken before the moves, which leave the unique_ptrs empty. The
        // case owns the collections from then on, so the pointers are good while owner lives.
        ToothButtonCollection* a = attachments.get();
        ToothButtonCollection* b = brackets.get();
        CaseTestAccess::SetAttachments(owner, std::move(attachments));
        CaseTestAccess::SetBrackets(owner, std::move(brackets));
        BracketGroupInfo groups;
        // The call without an argument finds its collection through the case, so the case has to
        // be set first, with its version and both collections in place.
        groups.SetCase(&owner);
        groups.ApplyDefaultOrientations();
        ToothButtonCollection* turned = version > 3.0f ? b : a;
        ToothButtonCollection* kept = version > 3.0f ? a : b;
        EXPECT_EQ(turned->GetToothAngles(8)[2], 90.0f);
        EXPECT_EQ(turned->GetToothAngles(24)[2], -90.0f);
        EXPECT_EQ(kept->GetToothAngles(8)[2], 0.0f);
    }
}
