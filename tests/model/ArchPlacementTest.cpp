// Teeth along the arch-form curve: nearest samples, present neighbours, gap
// poses and the curve's direction at a tooth.
#include "model/ArchFormChartLibrary.h"

#include "ModelFixtures.h"
#include "core/NurbsCurve.h"
#include "model/ArchFormChart.h"
#include "model/IArchCase.h"
#include "model/OcclusalPlane.h"
#include "support/TestFolder.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cmath>
#include <vector>

using testsupport::ExpectNear;

namespace {

using fixtures::ArchPanel;

// Two heading lines and then seven x,y points, mirrored about x = 0 with the front of the arch at
// 0,6. The tilted plane test counts on there being seven.
const char* const kStandard = "AFC\nx\n-25,-30\n-20,-10\n-12,2\n0,6\n12,2\n20,-10\n25,-30\n";

// Teeth in the given slots with both charts loaded flat on z = 0.
struct Placement : testing::Test {
    fixtures::Arch a;
    // Made from a.arch, so it has to be declared after a.
    ArchPanel panel{a.arch};
    OcclusalPlane plane;
    // Holds on to the panel and the plane given to it in Build. Being declared after both, it is
    // destroyed before them.
    ArchFormChartLibrary library;
    TestFolder folder;

    // Adds the teeth, lays the planes, creates the charts and then loads the curve into them. Call
    // it once at the start of a test, before PutOnSample, which needs the loaded charts. A failed
    // ASSERT in here leaves only this function, and the test body carries on.
    void Build(const std::vector<int>& slots) {
        for (int s : slots) a.AddTooth(s);
        for (int jaw = 0; jaw < 2; ++jaw) {
            // Both jaws get the same three points, two at the back and one in front, all at z = 0.
            plane.SetPlanePoints(jaw, Vector3d(-20, -30, 0), Vector3d(0, 5, 0), Vector3d(20, -30, 0));
            plane.RefreshPoints(jaw, false);
        }
        library.SetCase(&panel);
        library.SetOcclusalPlane(&plane);
        // The charts must exist before GetChart can be asked to load a curve, and the library
        // needs its panel and plane before that.
        library.CreateCharts();
        const auto file = folder.path() / "StandardArchForm.txt";
        TestFolder::WriteFile(file, kStandard);
        for (int jaw = 0; jaw < 2; ++jaw)
            ASSERT_TRUE(library.GetChart(jaw)->LoadStandardArchForm(jaw, file.c_str(), &plane));
    }
    // Moves a tooth so that its rotate centre sits on sample j of its chart.
    void PutOnSample(int slot, int j) {
        // Slots below 17 belong to the upper chart 0 and the others to the lower chart 1. The slot
        // must hold a tooth.
        ToothActor* t = a.arch->GetTooth(slot);
        const Vector3d target = ArchFormChartLibrary::Sample(library.GetChart(slot < 17 ? 0 : 1), j);
        const float* c = t->GetRotateCenter();
        vtkNew<vtkTransform> world;
        t->GetWorldTransform(world, false);
        double in[3] = {c[0], c[1], c[2]}, out[3];
        world->TransformPoint(in, out);
        // The shift is the target less the place where the centre is now. It lands on the target
        // as long as no turn or scale lies between the motion transform and the world.
        t->GetMotionTransform()->Translate(target.x - out[0], target.y - out[1], target.z - out[2]);
        t->UpdateTransforms();
    }
};

// In a VTK matrix the shift is in the last column, rows 0 to 2.
Vector3d Translation(vtkTransform* t) {
    vtkMatrix4x4* m = t->GetMatrix();
    return Vector3d(m->GetElement(0, 3), m->GetElement(1, 3), m->GetElement(2, 3));
}

}  // namespace

TEST_F(Placement, NeighbourSearchesStayInTheJaw) {
    // Slot 0 is filled on purpose, to show that a search downwards ends before it.
    Build({0, 4, 6, 14, 19, 30});
    // 17 and 1 are the first slots of their jaws, so nothing can come before them, even though 14
    // is present in the other jaw.
    EXPECT_EQ(library.PrevPresentSlot(17), -1);
    EXPECT_EQ(library.PrevPresentSlot(1), -1);
    EXPECT_EQ(library.NextPresentSlot(16), -1);
    EXPECT_EQ(library.NextPresentSlot(39), -1);
    EXPECT_EQ(library.PrevPresentSlot(4), -1);  // slot 0 is never found
    EXPECT_EQ(library.PrevPresentSlot(5), 4);
    EXPECT_EQ(library.NextPresentSlot(5), 6);
    // The next tooth present is 19, but it is in the lower jaw, so the search ends with -1.
    EXPECT_EQ(library.NextPresentSlot(14), -1);
    EXPECT_EQ(library.PrevPresentSlot(19), -1);
    // The slot asked about may itself be empty, as 20 is here.
    EXPECT_EQ(library.NextPresentSlot(20), 30);
    // An empty slot has no place on the curve, and -1 says so.
    EXPECT_EQ(library.FindNearestCurveSample(5), -1);
}

TEST_F(Placement, NearestSamplesAndTheGapBetweenThem) {
    Build({4, 6, 14, 19});
    PutOnSample(4, 20);
    // An odd span is chosen to show the rounding. From 20 to 31 is 11 samples, half of that is 5
    // in whole numbers, and the gap falls on sample 25.
    PutOnSample(6, 31);
    PutOnSample(14, 80);
    PutOnSample(19, 1);
    EXPECT_EQ(library.FindNearestCurveSample(4), 20);
    EXPECT_EQ(library.FindNearestCurveSample(19), 1);
    ArchFormChart* upper = library.GetChart(0);
    // Gap 5 between 4 and 6: k 1 of 2, halfway by integer division.
    vtkSmartPointer<vtkTransform> gap = library.ComputeGapTransform(5);
    // Receives the curve's direction at the gap point. The call for slot 15 passes nullptr
    // instead, so the output is optional.
    Vector3d d;
    const Vector3d pos = library.ComputeGapPoint(4, 6, false, 2, 1, &d);
    // The gap point is one of the chart's own samples and not a blend of two, so it has to match
    // exactly.
    ExpectNear(pos, ArchFormChartLibrary::Sample(upper, 25), 0.0);
    // The upper pose is taken back through the jaw's placement (none here).
    ExpectNear(Translation(gap), pos - Vector3d(0, 0, 6), 1e-9);
    // Slot 15 after 14 with nothing above: k 1 of 2 toward sample 100.
    ExpectNear(library.ComputeGapPoint(14, -1, false, 2, 1, nullptr), ArchFormChartLibrary::Sample(upper, 90), 0.0);
    // Lower slot 17 before 19: k 0, m 0, and still a finite direction.
    vtkSmartPointer<vtkTransform> first = library.ComputeGapTransform(17);
    // The -1 means no tooth comes before, so the span runs from sample 0 to tooth 19 at sample 1.
    // Step 0 of 2 stays on sample 0, where there is no earlier sample to take a direction from.
    const Vector3d start = library.ComputeGapPoint(-1, 19, true, 2, 0, &d);
    ExpectNear(start, ArchFormChartLibrary::Sample(library.GetChart(1), 0), 0.0);
    EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
    EXPECT_NEAR(d.Length(), 1.0, 1e-9);
    ExpectNear(Translation(first), start - Vector3d(0, 0, 6), 1e-9);
    // The pose maps the tooth's x along the arch and keeps z.
    vtkMatrix4x4* m = first->GetMatrix();
    EXPECT_NEAR(m->GetElement(2, 2), 1.0, 1e-9);
    // Column 1 is where the tooth's y axis ends up. Having no z part, it stays in the plane of the
    // flat arch.
    const Vector3d yImage(m->GetElement(0, 1), m->GetElement(1, 1), m->GetElement(2, 1));
    EXPECT_NEAR(std::abs(yImage.Dot(Vector3d(0, 0, 1))), 0.0, 1e-9);
}

TEST_F(Placement, PresentOrLonelySlotsGetTheIdentity) {
    Build({4});
    // Slot 4 already has its tooth, and slot 20 is in a jaw with no teeth to measure a gap from.
    // Both give a usable transform, not a null one.
    for (int slot : {4, 20}) {
        vtkSmartPointer<vtkTransform> t = library.ComputeGapTransform(slot);
        // A new vtkMatrix4x4 starts as the identity.
        vtkNew<vtkMatrix4x4> identity;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(t->GetMatrix()->GetElement(r, c), identity->GetElement(r, c));
    }
}

TEST_F(Placement, UpperGapPoseIsTakenBackThroughThePlacement) {
    Build({4, 6});
    PutOnSample(4, 20);
    PutOnSample(6, 30);
    vtkNew<vtkMatrix4x4> lift;
    // Row 2, column 3 is the shift along z, so the upper jaw is raised by 12.
    lift->SetElement(2, 3, 12.0);
    a.upper->SetMatrix(lift);
    Vector3d d;
    const Vector3d pos = library.ComputeGapPoint(4, 6, false, 2, 1, &d);
    vtkSmartPointer<vtkTransform> gap = library.ComputeGapTransform(5);
    // The pose is applied inside the jaw, which adds its 12 again. The pose must therefore lie 12
    // lower, on top of the 6 already taken off when the jaw is not moved.
    ExpectNear(Translation(gap), pos - Vector3d(0, 0, 12 + 6), 1e-9);
}

TEST_F(Placement, TangentRunsAlongTheCurveEvenAtItsEnd) {
    Build({3, 14, 25});
    PutOnSample(3, 10);
    // Sample 100 is the end of the curve, with no later sample to take a direction towards.
    PutOnSample(14, 100);
    PutOnSample(25, 50);
    for (int slot : {3, 14, 25}) {
        const Vector3d t = library.GetArchTangentAtTooth(slot);
        EXPECT_NEAR(t.Length(), 1.0, 1e-9) << slot;
    }
    // Slot 14 (9 to 24) runs forward along the curve: from sample 99 to 100.
    ArchFormChart* upper = library.GetChart(0);
    // At the end the direction comes from the step before, 99 to 100, and still points forwards.
    Vector3d expected = ArchFormChartLibrary::Sample(upper, 100) - ArchFormChartLibrary::Sample(upper, 99);
    expected.Normalize();
    ExpectNear(library.GetArchTangentAtTooth(14), expected, 1e-9);
    // An empty slot gives a zero vector, so a caller has to check for that before using the result
    // as a direction.
    ExpectNear(library.GetArchTangentAtTooth(5), Vector3d(0, 0, 0), 0.0);
}

TEST_F(Placement, FollowingATiltedPlaneLaysTheChartOnIt) {
    Build({4});
    // The lower plane tilts about x.
    plane.SetPlanePoints(1, Vector3d(-20, -30, -3), Vector3d(0, 5, 4), Vector3d(20, -30, -3));
    // The new points have to be refreshed before the normal and the equation are read. From back
    // to front z rises by 7 over 35 in y, a slope of 0.2, and both back points share one height,
    // so there is no sideways tilt.
    ASSERT_TRUE(plane.RefreshPoints(1, false));
    library.FollowOcclusalPlane(1);
    const Vector3d z = plane.GetLowerNormal();
    const double* eq = plane.GetLowerPlaneEquation();
    ArchFormChart* chart = library.GetChart(1);
    for (int i = 0; i < 7; ++i) {
        const Vector3d p = chart->GetControlPoint(i);
        // A point is on the plane when its product with the normal plus the equation's last term
        // is zero.
        EXPECT_NEAR(z.Dot(p) + eq[3], 0.0, 1e-9) << i;
    }
    // Following the plane moves the seven points loaded from the file and neither adds nor drops
    // one.
    EXPECT_EQ(chart->GetCurve()->GetControlPointCount(), 7);
}
