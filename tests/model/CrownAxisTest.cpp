// Clinical crown long axes and the Andrews plane laid through them.
#include "model/AndrewsPlane.h"
#include "model/ClinicalCrownMajorAxis.h"

#include "CrownAxisFiles.h"
#include "ModelFixtures.h"
#include "core/CommonMethod.h"
#include "core/ToothLocalFrame.h"
#include "model/IToothGumLines.h"
#include "model/ToothActor.h"
#include "platform/ui.h"
#include "scene/ArrowActor.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkFeatureEdges.h>
#include <vtkNew.h>
#include <vtkOpenGLActor.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using testsupport::ExpectNear;

namespace {

// A polyline of two-point line cells through the points, in order.
vtkSmartPointer<vtkPolyData> Polyline(const std::vector<Vector3d>& pts) {
    auto line = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> cells;
    for (const Vector3d& p : pts) points->InsertNextPoint(p.x, p.y, p.z);
    // n points give n - 1 cells; none or one gives no cells. The cast keeps the comparison signed.
    for (vtkIdType i = 0; i + 1 < static_cast<vtkIdType>(pts.size()); ++i) {
        const vtkIdType ids[2] = {i, i + 1};
        cells->InsertNextCell(2, ids);
    }
    line->SetPoints(points);
    line->SetLines(cells);
    return line;
}

// Eleven points straight up the z axis from (x, y, 0), 0.5 apart.
vtkSmartPointer<vtkPolyData> UpLine(double x = 0, double y = 0) {
    std::vector<Vector3d> pts;
    // Point i stands at z = 0.5 * i, so index 6 means height 3, and 10 is the last valid index.
    for (int i = 0; i <= 10; ++i) pts.emplace_back(x, y, 0.5 * i);
    return Polyline(pts);
}

// The same up through the middle of the tooth's crown mesh.
vtkSmartPointer<vtkPolyData> UpLineOf(ToothActor* tooth) {
    double b[6];
    tooth->GetMesh()->GetBounds(b);
    // Only x and y follow the crown's bounding box; the line still runs from z = 0 to 5.
    return UpLine((b[0] + b[1]) / 2, (b[2] + b[3]) / 2);
}

using fixtures::AxisFile;

using fixtures::World;

Vector3d Ref(ClinicalCrownMajorAxis* axes, int slot) {
    const float* p = axes->GetReferencePoint(slot);
    // A missing reference point becomes (-1, -1, -1), so a comparison fails with readable numbers
    // instead of reading through null.
    return p ? Vector3d(p[0], p[1], p[2]) : Vector3d(-1, -1, -1);
}

struct CrownAxes : testing::Test {
    fixtures::SampleArch sample{false};
    TestFolder folder;
    vtkSmartPointer<ClinicalCrownMajorAxis> axes;
    void SetUp() override {
        ASSERT_TRUE(sample.arch);
        axes = ClinicalCrownMajorAxis::New(0.2f);
        axes->SetDentalArch(sample.arch);
        // LoadFile and SaveFile are given the parent folder; the subfolder has to exist before a
        // test writes File().
        std::filesystem::create_directories(folder.path() / "Working Folder");
    }
    std::filesystem::path File() const { return folder.path() / "Working Folder" / ClinicalCrownMajorAxis::kFileName; }
    // Writes the given contours and point indices as an axis file, then loads it through the real
    // reader. Teeth of the sample that are not in the map get empty records.
    bool Load(const std::map<int, std::pair<vtkPolyData*, int>>& a) {
        TestFolder::WriteFile(File(), AxisFile(sample.arch, a));
        return axes->LoadFile(folder.path().string(), sample.arch);
    }
};

// Gum lines as the crowns' open borders.
class BorderGumLines : public IToothGumLines {
public:
    explicit BorderGumLines(DentalArchAssembly* arch) : arch_(arch) {}
    vtkPolyData* GetToothGumLine(int slot) override {
        ToothActor* tooth = arch_->GetTooth(slot);
        if (!tooth) return nullptr;
        vtkNew<vtkFeatureEdges> edges;
        edges->SetInputData(tooth->GetMesh());
        edges->BoundaryEdgesOn();
        // With the other kinds off, only edges used by a single cell remain, which on an open
        // crown mesh is its rim.
        edges->FeatureEdgesOff();
        edges->ManifoldEdgesOff();
        edges->NonManifoldEdgesOff();
        edges->Update();
        // The filter dies at the return, so the member holds the output alive. The returned
        // pointer is good until a later call replaces line_.
        line_ = edges->GetOutput();
        return line_;
    }

private:
    DentalArchAssembly* arch_;
    vtkSmartPointer<vtkPolyData> line_;
};

}  // namespace

TEST(CrownAxisResample, LongSegmentsAreSplitInFloat) {
    struct Case {
        double length;
        int inserted;
    } cases[] = {{0.07, 0}, {0.12, 1}, {0.3, 5}, {0.04, 0}};
    // The counts fit whole steps of 0.05: 0.12 holds two, so one point goes in, and 0.3 holds six,
    // so five go in. The 0.3 case is the sensitive one: divided as doubles, 0.3 / 0.05 lands just
    // under 6, and cutting that down would give one point fewer.
    for (const Case& c : cases) {
        auto line = Polyline({{0, 0, 0}, {c.length, 0, 0}});
        line->BuildLinks();
        vtkSmartPointer<vtkPolyData> out =
            ClinicalCrownMajorAxis::Resample(line, 1, 0);
        EXPECT_EQ(out->GetNumberOfPoints(), 2 + c.inserted) << c.length;
        EXPECT_EQ(out->GetNumberOfLines(), 1 + c.inserted) << c.length;
        // Numbered from the end point e.
        EXPECT_NEAR(out->GetPoint(0)[0], c.length, 1e-7);
    }
    // A longer walk, numbered along the contour: e, the next point, then a
    // split segment's inner points before its end.
    auto line = Polyline({{0, 0, 0}, {0.12, 0, 0}, {0.12, 0.05, 0}});
    line->BuildLinks();
    // The walk starts at point 2 and goes by way of point 1. Its first segment is 0.05 long and
    // stays whole; the 0.12 one is split at 0.06, which makes four points.
    vtkSmartPointer<vtkPolyData> out = ClinicalCrownMajorAxis::Resample(line, 2, 1);
    ASSERT_EQ(out->GetNumberOfPoints(), 4);
    EXPECT_NEAR(out->GetPoint(2)[0], 0.06, 1e-7);
    EXPECT_NEAR(out->GetPoint(3)[0], 0.0, 1e-7);
    // A split first segment: point 1 still follows point 0.
    auto split = Polyline({{0, 0, 0}, {0.3, 0, 0}});
    split->BuildLinks();
    out = ClinicalCrownMajorAxis::Resample(split, 1, 0);
    ASSERT_EQ(out->GetNumberOfPoints(), 7);
    for (vtkIdType i = 0; i < 7; ++i) EXPECT_NEAR(out->GetPoint(i)[0], 0.3 - 0.05 * i, 1e-6) << i;
}

TEST_F(CrownAxes, MarkersNameTheirSlots) {
    // A marker carries its slot in its scale, as 2 + slot / 1000, so 2.027 leads back to slot 27.
    EXPECT_NEAR(axes->GetAxisMarker(27)->GetScale()[0], 2.027, 1e-12);
    EXPECT_EQ(ClinicalCrownMajorAxis::SlotOfMarkerScale(2.027), 27);
    EXPECT_STREQ(axes->GetAxisArrow(9)->GetName(), "9");
    EXPECT_FALSE(axes->GetAxisArrow(9)->GetVisibility());
    EXPECT_EQ(axes->GetReferencePoint(9), nullptr);
}

TEST_F(CrownAxes, LoadedAxisFollowsTheContourAndTheTooth) {
    auto line = UpLine();
    // Index 6 is the contour point at z = 3. The file stores the index twice, so both indices of
    // the tooth start at 6.
    ASSERT_TRUE(Load({{3, {line, 6}}}));
    EXPECT_TRUE(axes->IsLoaded());
    ToothActor* three = sample.arch->GetTooth(3);
    ExpectNear(Ref(axes, 3), World(three, Vector3d(0, 0, 3)), 1e-5);
    ExpectNear(axes->GetAxisVector(3, true), Vector3d(0, 0, 1), 1e-12);
    // Near the start of the contour the first point serves; at 0 the axis keeps its direction.
    axes->SetAxisFromMeshPoint(3, three, 1, 2);
    ExpectNear(axes->GetAxisVector(3, true), Vector3d(0, 0, 1), 1e-12);
    axes->SetAxisFromMeshPoint(3, three, 1, 0);
    EXPECT_EQ(axes->GetPointIndex(3, true), 0);
    ExpectNear(axes->GetAxisVector(3, true), Vector3d(0, 0, 1), 1e-12);
    // Off the contour: nothing changes.
    axes->SetAxisFromMeshPoint(3, three, 0, 11);
    EXPECT_EQ(axes->GetPointIndex(3, false), 6);
    // The plane point falls back to the marker.
    ExpectNear(axes->GetPlanePoint(3), Ref(axes, 3), 1e-5);
}

TEST_F(CrownAxes, WithoutASelectionDragsAndPressesDoNothing) {
    auto line = UpLine();
    // Index 1 has contour points on both sides, so a drag in either direction would show as a
    // changed index.
    ASSERT_TRUE(Load({{5, {line, 1}}}));
    axes->SelectAt(0, 0);  // no renderer: nothing picked
    EXPECT_EQ(axes->GetSelectedSlot(), -1);
    axes->DragSelected(10, 10);
    axes->DragSelected(10, 20);
    EXPECT_EQ(axes->GetPointIndex(5, false), 1);
}

TEST_F(CrownAxes, FileHoldsPresentTeethAndRoundTrips) {
    auto line = UpLine();
    // The temporary UpLine(1.0) lives to the end of the full expression, long enough for the raw
    // pointer in the map.
    ASSERT_TRUE(Load({{3, {line, 4}}, {14, {UpLine(1.0), 7}}}));
    ASSERT_TRUE(axes->SaveFile(folder.path().string(), sample.arch));
    const std::string saved = TestFolder::ReadFile(File());
    // Comparing bytes also pins the empty records of the other teeth and the marker block, which a
    // comparison of loaded values would miss.
    EXPECT_EQ(saved, AxisFile(sample.arch, {{3, {line, 4}}, {14, {UpLine(1.0), 7}}}));
    vtkSmartPointer<ClinicalCrownMajorAxis> again = ClinicalCrownMajorAxis::New(0.2f);
    again->SetDentalArch(sample.arch);
    ASSERT_TRUE(again->LoadFile(folder.path().string(), sample.arch));
    EXPECT_EQ(again->GetPointIndex(14, true), 7);
    // Tolerance 0: both objects place the marker from the same stored contour and the same tooth,
    // so the coordinates must be equal.
    ExpectNear(Ref(again, 14), Ref(axes, 14), 0.0);
    EXPECT_EQ(again->GetReferencePoint(5), nullptr);
}

TEST_F(CrownAxes, TwoTeethGiveTwoRecordsThenTheMarkerBlock) {
    fixtures::Arch a;
    for (int s : {3, 5}) a.AddTooth(s);
    vtkSmartPointer<ClinicalCrownMajorAxis> two = ClinicalCrownMajorAxis::New(0.2f);
    two->SetDentalArch(a.arch);
    ASSERT_TRUE(two->SaveFile(folder.path().string(), a.arch));
    vtkNew<vtkPolyData> empty;
    const std::string saved = TestFolder::ReadFile(File());
    // A record is a 4-byte blob size, the blob, and two 4-byte indices.
    const std::size_t record = 4 + CommonMeshBlobSize(empty) + 8;
    ASSERT_EQ(saved.size(), 2 * record + 4 + 64000);
    std::int32_t m;
    std::memcpy(&m, saved.data() + 2 * record, 4);
    EXPECT_EQ(m, 64000);
}

TEST_F(CrownAxes, DamagedFilesChangeNothing) {
    auto line = UpLine();
    const std::string good = AxisFile(sample.arch, {{3, {line, 4}}});
    std::vector<std::string> bad = {
        good.substr(0, good.size() - 1),                        // short marker block
        good + "x",                                             // trailing bytes
        AxisFile(sample.arch, {{3, {line, 4}}}, 48000),         // wrong block count
        AxisFile(sample.arch, {{3, {line, 11}}}),               // index off the contour
        "",
    };
    std::string huge = good;
    // As the first record's blob size this is far beyond the end of the file, and only 255 below
    // the largest 32-bit int, so adding a larger offset to it in int would overflow.
    const std::int32_t n = 0x7fffff00;
    std::memcpy(&huge[0], &n, 4);
    bad.push_back(huge);
    // A NaN reference point (the contour point the marker stands on), a
    // contour point at z = 1e9 mm, a NaN point in the marker block.
    auto withFloat = [](std::string b, std::size_t at, float v) {
        // b is a copy, so each damaged file starts from intact bytes.
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    const std::string one = AxisFile(sample.arch, {{3, {line, 0}}});
    std::size_t record3 = 0;
    // Finds where tooth 3's record begins. Each present tooth before it takes 24 bytes: the size,
    // a 12-byte blob for an empty contour, and two indices.
    for (int slot = 0; slot < 3; ++slot)
        if (sample.arch->GetTooth(slot)) record3 += 4 + 12 + 4 + 4;
    // Past the size and the 12-byte blob header come the points as three floats each; the last 4
    // selects y of point 0, where index 0 puts the marker.
    bad.push_back(withFloat(one, record3 + 4 + 12 + 4, NAN));
    // Point 2's z. The marker stands on point 4 here, so contour points other than the marker's
    // have to be checked too.
    bad.push_back(withFloat(good, record3 + 4 + 12 + 12 * 2 + 8, 1e9f));
    // Entries of the marker block are 16 bytes, so this is y of entry 7.
    bad.push_back(withFloat(good, good.size() - 64000 + 16 * 7 + 4, NAN));
    // Written for fewer teeth than the case holds.
    fixtures::Arch fewer;
    fewer.AddTooth(3);
    // The file ends its records after tooth 3, while the sample holds more teeth and so needs more
    // records.
    bad.push_back(AxisFile(fewer.arch, {{3, {line, 4}}}));
    for (const std::string& bytes : bad) {
        TestFolder::WriteFile(File(), bytes);
        EXPECT_FALSE(axes->LoadFile(folder.path().string(), sample.arch)) << bytes.size();
        EXPECT_FALSE(axes->IsLoaded());
        // In the files damaged only in the marker block, tooth 3's record is intact and comes
        // first, so a null here shows that nothing is kept from a partly read file.
        EXPECT_EQ(axes->GetReferencePoint(3), nullptr);
    }
}

TEST_F(CrownAxes, PicksStoreAReferenceThenBuildTheAxis) {
    BorderGumLines gums(sample.arch);
    axes->SetGumLines(&gums);
    axes->SetEditMode(true);
    const int slot = 9;
    ToothActor* tooth = sample.arch->GetTooth(slot);
    vtkPolyData* mesh = tooth->GetMesh();
    tooth->ResetPoseAndMoveFrames();  // the sample gives the teeth frame 0 only
    // The crown's top point, then a point low on its side.
    auto at = [mesh](vtkIdType i) {
        double c[3];
        mesh->GetPoint(i, c);
        return Vector3d(c[0], c[1], c[2]);
    };
    vtkIdType top = 0, side = 0;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i)
        if (at(i).z > at(top).z) top = i;
    const Vector3d t = at(top);
    side = top;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        const Vector3d c = at(i);
        // side == top stands for "none found yet": the top point itself can never lie 1 below its
        // own height. Of the points low enough and within 1 of the top in x, the one with the
        // largest y wins.
        if (c.z < t.z - 1 && std::abs(c.x - t.x) < 1.0 && (side == top || c.y > at(side).y)) side = i;
    }
    ASSERT_NE(side, top);
    double p[3], q[3];
    // Picks are given in world coordinates, so mesh points go through the tooth's pose first.
    const Vector3d pw = World(tooth, t);
    p[0] = pw.x, p[1] = pw.y, p[2] = pw.z;
    // The first pick is only remembered: the count rises to 1, but there is no contour or
    // reference point until the second.
    axes->PickAxisPoint(slot, p, 0);
    EXPECT_EQ(axes->GetPointCount(slot), 1);
    EXPECT_EQ(axes->GetReferencePoint(slot), nullptr);
    EXPECT_EQ(axes->GetContour(slot)->GetNumberOfPoints(), 0);
    const Vector3d qw = World(tooth, at(side));
    q[0] = qw.x, q[1] = qw.y, q[2] = qw.z;
    axes->PickAxisPoint(slot, q, 0);
    ASSERT_GT(axes->GetContour(slot)->GetNumberOfPoints(), 2);
    ASSERT_NE(axes->GetReferencePoint(slot), nullptr);
    EXPECT_GT(axes->GetPointIndex(slot, true), 0);
    EXPECT_TRUE(axes->GetAxisArrow(slot)->GetVisibility());
    EXPECT_NEAR(axes->GetAxisVector(slot, false).Length(), 1.0, 1e-9);
}

TEST_F(CrownAxes, PickWithoutGumLineIsRefusedWithTheMessage) {
    platform::Responder responder({platform::Answer::Id(IDOK)});
    const double p[3] = {0, 0, 0};
    axes->PickAxisPoint(9, p, 0);
    axes->PickAxisPoint(9, p, 0);
    // Two picks without gum lines lead to one prompt in all, which the responder answers with OK.
    // The text says that the function is only for version 3.0 and above.
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_EQ(responder.Prompts()[0].text, "此功能只应用于3.0以上版本");
    EXPECT_EQ(axes->GetReferencePoint(9), nullptr);
}

TEST_F(CrownAxes, AndrewsPlanePointsComeFromTheAxisPoints) {
    auto up = [this](int slot) { return UpLineOf(sample.arch->GetTooth(slot)); };
    // The map passed to Load holds raw pointers, so these smart pointers keep the contours alive.
    auto l3 = up(3), l8 = up(8), l9 = up(9), l14 = up(14), l24 = up(24);
    // Tooth 9 uses another index than tooth 8, so the midpoint differs in height from what either
    // tooth alone would give.
    ASSERT_TRUE(Load({{3, {l3, 6}}, {8, {l8, 6}}, {9, {l9, 4}}, {14, {l14, 6}}, {24, {l24, 6}}}));
    AndrewsPlane plane;
    plane.SetDentalArch(sample.arch);
    plane.UpdateFromCrownAxes(axes, 0);
    const Vector3d r8 = Ref(axes, 8), r9 = Ref(axes, 9);
    ExpectNear(plane.GetPlanePoint(0, 0), Ref(axes, 3), 0.0);
    ExpectNear(plane.GetPlanePoint(0, 1), (r8 + r9) * 0.5, 1e-12);
    ExpectNear(plane.GetPlanePoint(0, 2), Ref(axes, 14), 0.0);
    plane.BuildPlane(0, false);
    EXPECT_TRUE(plane.HasPlane(0));
    // Lower middle code 10 without an axis on 25: nothing changes.
    plane.UpdateFromCrownAxes(axes, 1);
    EXPECT_FALSE(plane.HasPlane(1));
    // Teeth that are no reference teeth change nothing.
    const Vector3d before = plane.GetPlanePoint(0, 1);
    const int others[] = {5, 6};
    // Tooth 8 really moves, so a recomputed middle point would differ from before; only 5 and 6
    // are reported as changed, and the plane must go by that list.
    sample.arch->GetTooth(8)->GetMotionTransform()->Translate(0, 0, 1);
    plane.UpdateIfTeethChanged(others, 2, axes);
    ExpectNear(plane.GetPlanePoint(0, 1), before, 0.0);
}

TEST(AndrewsPlaneTeeth, WithoutToothNineTheMiddleIsToothEight) {
    fixtures::Arch a;
    // Tooth 7 is present and gets an axis too, on a different line from tooth 8's, so averaging it
    // in for the absent 9 would show.
    for (int s : {3, 7, 8, 14}) a.AddTooth(s);
    vtkSmartPointer<ClinicalCrownMajorAxis> axes = ClinicalCrownMajorAxis::New(0.2f);
    axes->SetDentalArch(a.arch);
    TestFolder folder;
    std::filesystem::create_directories(folder.path() / "Working Folder");
    auto line = UpLine(), other = UpLine(1.0);
    TestFolder::WriteFile(folder.path() / "Working Folder" / ClinicalCrownMajorAxis::kFileName,
                          AxisFile(a.arch, {{7, {line, 6}}, {8, {other, 5}}, {14, {line, 6}}}));
    ASSERT_TRUE(axes->LoadFile(folder.path().string(), a.arch));
    AndrewsPlane plane;
    plane.SetDentalArch(a.arch);
    plane.UpdateFromCrownAxes(axes, 0);
    ExpectNear(plane.GetPlanePoint(0, 1), Ref(axes, 8), 0.0);
    // Tooth 3 has no axis: its point keeps its (unset) value.
    EXPECT_TRUE(std::isnan(plane.GetPlanePoint(0, 0).x));
}
