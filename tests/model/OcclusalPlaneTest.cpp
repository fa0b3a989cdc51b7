// The occlusal plane's model: reference teeth, points, equation, frame,
// projection, the point files and the refresh after teeth move.
#include "model/OcclusalPlane.h"

#include "ModelFixtures.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

using testsupport::ExpectNear;

namespace {

// Tooth numbers, with -1 where no tooth was found. A middle of 10 does not mean tooth 10: it says
// that both front teeth are present, 8 and 9 above or 24 and 25 below, and that their mean is
// used.
struct Triple {
    int first, middle, last;
};

// The plane keeps the choice it makes here, so a test that needs a fresh one needs a fresh plane.
Triple Chosen(OcclusalPlane& plane, int jaw) {
    Triple t{};
    plane.ChooseReferenceTeeth(jaw, t.first, t.middle, t.last);
    return t;
}

// A plane over the sample case, its point files in a temporary case folder.
struct SamplePlane : testing::Test {
    fixtures::SampleArch sample{false};
    TestFolder folder;
    OcclusalPlane plane;
    void SetUp() override {
        ASSERT_TRUE(sample.arch);
        // The arch and the case folder must be set before points are derived, read or saved. The
        // subfolder is made here so that tests can write point files into it.
        plane.SetDentalArch(sample.arch);
        plane.SetCaseFolder(folder.path().string());
        std::filesystem::create_directories(folder.path() / "Working Folder" / "OcclusalPlane");
    }
    std::filesystem::path PointFile(const char* name) const {
        return folder.path() / "Working Folder" / "OcclusalPlane" / name;
    }
};

}  // namespace

// In the first row 3 is taken before 2 and 14 before 15, and 8 with 9 gives 10. With 8 alone the
// middle is 8, and with neither it can be 7. If no tooth fits a place the entry is -1, as for the
// last tooth of {7, 8}.
TEST(OcclusalPlaneTeeth, ReferenceTeethFollowTheTable) {
    struct Case {
        std::vector<int> present;
        int jaw;
        Triple expected;
    } cases[] = {
        {{2, 3, 8, 9, 14, 15}, 0, {3, 10, 14}},
        {{5, 6, 7, 8, 12, 11}, 0, {5, 8, 12}},
        {{4, 7, 10}, 0, {4, 7, 10}},
        {{7, 8}, 0, {7, 8, -1}},
        {{19, 24, 25, 30}, 1, {19, 10, 30}},
        {{18, 23, 31}, 1, {18, 23, 31}},
        {{2}, 0, {2, -1, -1}},
    };
    for (const Case& c : cases) {
        // A new arch and plane for each row, since a plane holds on to its chosen teeth.
        fixtures::Arch a;
        for (int s : c.present) a.AddTooth(s);
        OcclusalPlane plane;
        plane.SetDentalArch(a.arch);
        const Triple t = Chosen(plane, c.jaw);
        EXPECT_EQ(t.first, c.expected.first) << c.present.size();
        EXPECT_EQ(t.middle, c.expected.middle) << c.present.size();
        EXPECT_EQ(t.last, c.expected.last) << c.present.size();
    }
}

TEST(OcclusalPlaneTeeth, ChoiceIsKeptAndOnlyReferenceTeethCount) {
    fixtures::Arch a;
    for (int s : {3, 5, 8, 9, 14}) a.AddTooth(s);
    OcclusalPlane plane;
    plane.SetDentalArch(a.arch);
    Chosen(plane, 0);
    a.AddTooth(2);
    EXPECT_EQ(Chosen(plane, 0).first, 3);
    // Tooth 8 counts although the stored middle is 10, because it is one of the pair. Tooth 5 is
    // present but not chosen. In the last list one match, 14, is enough.
    const int eight[] = {8}, five[] = {5}, fourteen[] = {14, 20};
    EXPECT_TRUE(plane.UsesReferenceTooth(0, eight, 1));
    EXPECT_FALSE(plane.UsesReferenceTooth(0, five, 1));
    EXPECT_TRUE(plane.UsesReferenceTooth(0, fourteen, 2));
    // The same tooth number means nothing to the other jaw.
    EXPECT_FALSE(plane.UsesReferenceTooth(1, eight, 1));
}

TEST(OcclusalPlaneGeometry, FrameAndProjection) {
    OcclusalPlane plane;
    // A and C at the back, B in front, tilted out of the xy plane.
    const Vector3d a(-20, -30, 1), b(0, 5, 2), c(22, -28, -1);
    plane.SetPlanePoints(0, a, b, c);
    // False keeps the points just set; no teeth are consulted, and this plane has no arch.
    ASSERT_TRUE(plane.RefreshPoints(0, false));
    const Vector3d z = plane.GetUpperNormal();
    const double* eq = plane.GetUpperPlaneEquation();
    // Both are unit vectors, so a dot product near 1 means the same direction and not merely the
    // same line.
    EXPECT_GT(z.Dot(Vector3d(eq[0], eq[1], eq[2])), 0.999999);
    // B satisfies the plane equation, which ties the constant term to the normal.
    EXPECT_NEAR(eq[0] * b.x + eq[1] * b.y + eq[2] * b.z + eq[3], 0.0, 1e-12);
    const Vector3d y = plane.GetUpperAxisY(), x = plane.GetUpperAxisX();
    EXPECT_GT(y.Dot(b - (a + c) * 0.5), 0.0);  // forward
    // X as Y cross Z makes the frame right-handed; swapping the operands would mirror it.
    ExpectNear(x, Vector3d::Cross(y, z), 1e-12);
    // The offset is the midpoint of the two back points, here (1, -29, 0), while the centre
    // checked next is B.
    ExpectNear(plane.GetUpperOffset(), (a + c) * 0.5, 1e-12);
    EXPECT_FLOAT_EQ(plane.GetCentre(0)[1], 5.0f);
    // A point lifted 5 along the normal drops straight back to where it was.
    ExpectNear(plane.ProjectPointOntoPlane(b + z * 5.0, 0), b, 1e-9);
    ExpectNear(plane.ProjectPointOntoPlane(b, 0), b, 1e-12);
    ExpectNear(plane.ProjectVectorOntoPlane(z, 0), Vector3d(0, 0, 0), 1e-12);
    const Vector3d onPlane = b + x * 3.0 - y * 4.0;
    // Plane coordinates start at B and run along X and Y. The lift of 2 along the normal is lost,
    // which leaves (3, -4, 0).
    ExpectNear(plane.ProjectPointToPlaneCoordinates(onPlane + z * 2.0, 0), Vector3d(3, -4, 0), 1e-9);
}

TEST(OcclusalPlaneGeometry, PointsThatSpanNoPlaneLeaveTheFrameAsItWas) {
    OcclusalPlane plane;
    plane.SetPlanePoints(1, Vector3d(-20, -30, 0), Vector3d(0, 5, 0), Vector3d(20, -30, 0));
    // A good plane comes first, so there is a frame to keep when the bad points arrive.
    ASSERT_TRUE(plane.RefreshPoints(1, false));
    const Vector3d z = plane.GetLowerNormal();
    const double nan = std::nan("");
    const Vector3d bad[][3] = {
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},        // collinear
        {{1, 2, 3}, {1, 2, 3}, {5, 0, 0}},        // coincident
        {{nan, nan, nan}, {0, 5, 0}, {20, -30, 0}},  // unset
    };
    for (const auto& p : bad) {
        plane.SetPlanePoints(1, p[0], p[1], p[2]);
        EXPECT_FALSE(plane.RefreshPoints(1, false));
        // The tolerance is zero: the old normal must be untouched, not computed again to nearly
        // the same value.
        ExpectNear(plane.GetLowerNormal(), z, 0.0);
        // NaN in the points must not reach the frame's matrix, where it would spread into each
        // later projection.
        EXPECT_TRUE(std::isfinite(plane.GetLowerFrame()->GetMatrix()->GetElement(0, 0)));
    }
    // An empty jaw: nothing to derive, the points stay unset.
    OcclusalPlane fresh;
    fixtures::Arch none;
    fresh.SetDentalArch(none.arch);
    // True asks for points from the teeth, and this arch has none, so no plane comes about.
    fresh.BuildPlane(0, true);
    EXPECT_FALSE(fresh.HasPlane(0));
}

TEST_F(SamplePlane, PointsComeFromTheReferenceTeethsHighestPoints) {
    const Triple upper = Chosen(plane, 0), lower = Chosen(plane, 1);
    EXPECT_EQ(upper.middle, 10);
    EXPECT_EQ(lower.middle, 10);
    plane.BuildPlane(1, true);
    ASSERT_TRUE(plane.HasPlane(1));
    auto* arch = sample.arch.Get();
    ExpectNear(plane.GetPlanePoint(1, 0), arch->GetTooth(lower.first)->GetHighestPoint(), 1e-9);
    // With both front teeth present, B is the mean of their two highest points.
    ExpectNear(plane.GetPlanePoint(1, 1),
               (arch->GetTooth(24)->GetHighestPoint() + arch->GetTooth(25)->GetHighestPoint()) * 0.5, 1e-9);
    // The upper jaw's placement turns it over: its plane faces down.
    plane.BuildPlane(0, true);
    ASSERT_TRUE(plane.HasPlane(0));
    // Building a plane does not show it.
    EXPECT_FALSE(plane.IsShown(0));
    // A dot product below -0.9 means that the two normals point almost opposite ways.
    EXPECT_LT(plane.GetUpperNormal().Dot(plane.GetLowerNormal()), -0.9);
}

TEST_F(SamplePlane, OneLinePointFileEqualsThreeLines) {
    // Line ends count as plain separators between the nine numbers, which is why the one-line form
    // below must give the same points.
    TestFolder::WriteFile(PointFile("downpoint.txt"), "1.5 2 3\r\n4 5 6\r\n-7 8 9.25\r\n");
    plane.LoadOrDerivePoints(1);
    const Vector3d three[3] = {plane.GetPlanePoint(1, 0), plane.GetPlanePoint(1, 1), plane.GetPlanePoint(1, 2)};
    ExpectNear(three[2], Vector3d(-7, 8, 9.25), 0.0);
    // On a file system that ignores case this is the same file as the lower-case name, so the
    // three-line version is gone before the one-line version is written.
    TestFolder::WriteFile(PointFile("DOWNPOINT.TXT"), "");
    std::filesystem::remove(PointFile("DOWNPOINT.TXT"));
    TestFolder::WriteFile(PointFile("downpoint.txt"), "1.5 2 3 4 5 6 -7 8 9.25");
    // Zeroing the points makes sure the values compared next come from the second read.
    plane.SetPlanePoints(1, Vector3d(0, 0, 0), Vector3d(0, 0, 0), Vector3d(0, 0, 0));
    plane.LoadOrDerivePoints(1);
    for (int i = 0; i < 3; ++i) ExpectNear(plane.GetPlanePoint(1, i), three[i], 0.0);
    // Under nine numbers: the file is ignored and the teeth give the points.
    TestFolder::WriteFile(PointFile("downpoint.txt"), "1 2 3 4 5 6 7 8");
    plane.LoadOrDerivePoints(1);
    ExpectNear(plane.GetPlanePoint(1, 0), sample.arch->GetTooth(Chosen(plane, 1).first)->GetHighestPoint(), 1e-9);
}

TEST_F(SamplePlane, PickedPointsAreSavedAndReadBackThroughToothNine) {
    ToothPointMarkers* markers = plane.GetPointMarkers();
    markers->SetRemoveOnPick(false);
    auto* nine = sample.arch->GetTooth(9);
    vtkNew<vtkTransform> world;
    nine->GetWorldTransform(world, false);
    const Vector3d local[3] = {{-20, -25, 1}, {0, 5, 2}, {20, -25, 1}};
    for (const Vector3d& p : local) {
        double in[3] = {p.x, p.y, p.z}, out[3];
        // The points are chosen in tooth 9's own coordinates and carried to the world, because the
        // markers expect world positions.
        world->TransformPoint(in, out);
        markers->AddPointLimited(9, Vector3d(out[0], out[1], out[2]));
    }
    ASSERT_EQ(markers->GetPointCount(9), 3);
    ASSERT_TRUE(plane.SavePickedPoints(0));
    const std::string text = TestFolder::ReadFile(PointFile("uppoint.txt"));
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    // A second plane reads the file, so nothing held in memory by the first one can supply the
    // points.
    OcclusalPlane again;
    again.SetDentalArch(sample.arch);
    again.SetCaseFolder(folder.path().string());
    again.LoadOrDerivePoints(0);
    for (int i = 0; i < 3; ++i) {
        const TaggedPoint3f& m = markers->GetPoint(9, i);
        double in[3] = {m.x, m.y, m.z}, out[3];
        // Markers are stored in tooth coordinates. Taking them through the tooth's transform gives
        // the world points that the reading plane should arrive at; the tolerance allows for
        // rounding in floats and text.
        world->TransformPoint(in, out);
        ExpectNear(again.GetPlanePoint(0, i), Vector3d(out[0], out[1], out[2]), 1e-4);
    }
}

TEST_F(SamplePlane, UpperPointFileWithoutToothNineFollowsTheJaw) {
    TestFolder::WriteFile(PointFile("uppoint.txt"), "1 0 0 0 1 0 0 0 1");
    // With the slot empty, the file's numbers can no longer be read relative to tooth 9, and the
    // jaw's placement matrix is used in its place.
    sample.arch->ToothSlots[9] = nullptr;
    plane.LoadOrDerivePoints(0);
    vtkMatrix4x4* placement = sample.arch->UpperJaw->GetMatrix();
    ASSERT_NE(placement, nullptr);
    double in[4] = {1, 0, 0, 1}, out[4];
    // The first point of the file, (1, 0, 0), is carried through the matrix with w = 1 so that the
    // translation counts.
    placement->MultiplyPoint(in, out);
    ExpectNear(plane.GetPlanePoint(0, 0), Vector3d(out[0], out[1], out[2]), 1e-6);
}

TEST_F(SamplePlane, MovingAReferenceToothRefreshesOnlyItsJaw) {
    plane.BuildPlane(0, true);
    plane.BuildPlane(1, true);
    const Vector3d upperB = plane.GetPlanePoint(0, 1), lowerB = plane.GetPlanePoint(1, 1);
    // Both teeth move before the first update. Tooth 8 has thus already shifted when tooth 5 is
    // reported, and an unneeded refresh would show up as a changed B.
    sample.arch->GetTooth(8)->GetMotionTransform()->Translate(0, 0, 2);
    sample.arch->GetTooth(5)->GetMotionTransform()->Translate(0, 0, 2);
    const int five[] = {5};
    plane.UpdateAfterTeethMoved(five, 1);
    ExpectNear(plane.GetPlanePoint(0, 1), upperB, 0.0);
    const int eight[] = {8};
    plane.UpdateAfterTeethMoved(eight, 1);
    // B is the mean of teeth 8 and 9, so a shift of 2 on one of them moves it by about 1, well
    // over the bound.
    EXPECT_GT((plane.GetPlanePoint(0, 1) - upperB).Length(), 0.5);
    ExpectNear(plane.GetPlanePoint(1, 1), lowerB, 0.0);
    // Showing follows the force-update flag only.
    EXPECT_FALSE(plane.IsShown(0));
    plane.SetForceUpdate(true);
    plane.SetVisible(true, 0);
    EXPECT_TRUE(plane.IsShown(0));
}
