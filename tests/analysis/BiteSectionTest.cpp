// The bite section's geometry: where the plane stands along the curve, and
// the section laid flat.
#include "analysis/BiteSection.h"
#include "core/NurbsCurve.h"

#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A half circle of radius 25 in the XY plane, as an arch-form curve.
void ArchCurve(NurbsCurve& curve) {
    for (int i = 0; i <= 10; ++i) {
        const double a = kPi * i / 10.0;
        curve.AddControlPoint(float(-25 * std::cos(a)), float(25 * std::sin(a)), 0);
    }
    curve.SetInterpolating(true);
    ASSERT_TRUE(curve.Interpolate());
    curve.SetSampleCount(200);
    ASSERT_TRUE(curve.BuildSampleTable());
}

Vector3d At(const NurbsCurve& curve, float t) {
    float x, y, z;
    curve.EvaluateAt(t, &x, &y, &z);
    return Vector3d(x, y, z);
}

}  // namespace

TEST(BiteSectionPlace, PositionsRunAlongTheCurveAndStopBeforeTheEnd) {
    NurbsCurve curve;
    ArchCurve(curve);
    bitesection::Cut cut;
    ASSERT_TRUE(bitesection::PlaceCut(curve, nullptr, 0, cut));
    const Vector3d start = At(curve, 0), next = At(curve, 1.0f / 200);
    EXPECT_NEAR(cut.origin.x, start.x, 1e-5);
    EXPECT_NEAR(cut.origin.y, start.y, 1e-5);
    Vector3d d = Vector3d::Subtract(next, start);
    d.Normalize();
    EXPECT_NEAR(cut.normal.Dot(d), 1.0, 1e-6);
    EXPECT_NEAR(cut.normal.Length(), 1.0, 1e-9);

    ASSERT_TRUE(bitesection::PlaceCut(curve, nullptr, 199, cut));
    EXPECT_NEAR(cut.origin.x, At(curve, 0.995f).x, 1e-5);
    bitesection::Cut unchanged = cut;
    EXPECT_FALSE(bitesection::PlaceCut(curve, nullptr, 200, cut));
    EXPECT_EQ(cut.origin.x, unchanged.origin.x);

    // The chart's own placement carries the plane with it.
    vtkNew<vtkTransform> lifted;
    lifted->Translate(0, 0, 7);
    ASSERT_TRUE(bitesection::PlaceCut(curve, lifted, 0, cut));
    EXPECT_NEAR(cut.origin.z, 7, 1e-6);
}

TEST(BiteSectionPlace, NoCurveOrNoDirectionGivesNoPlane) {
    NurbsCurve empty;  // a chart without a curve: every point the same
    bitesection::Cut cut{Vector3d(1, 2, 3), Vector3d(0, 0, 1)};
    EXPECT_FALSE(bitesection::PlaceCut(empty, nullptr, 0, cut));
    EXPECT_EQ(cut.origin.x, 1);
    EXPECT_EQ(cut.normal.z, 1);
}

TEST(BiteSectionFlatten, OriginGoesToZeroAllPointsFlatAndFarLinesAreDropped) {
    // A cut across the x axis at (5, 0, 0), the occlusal normal +z: across
    // the arch (N x D) is +y, so -y is the dropped side.
    bitesection::Cut cut{Vector3d(5, 0, 0), Vector3d(1, 0, 0)};
    const Vector3d n(0, 0, 1);
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(5, 0, 0);      // 0: the origin
    points->InsertNextPoint(5, 3, 4);      // 1
    points->InsertNextPoint(5, -14.9, 1);  // 2: inside the limit
    points->InsertNextPoint(5, -15.1, 1);  // 3: beyond it
    vtkNew<vtkCellArray> lines;
    const vtkIdType kept1[2] = {0, 1}, kept2[2] = {1, 2}, dropped[2] = {2, 3};
    lines->InsertNextCell(2, kept1);
    lines->InsertNextCell(2, kept2);
    lines->InsertNextCell(2, dropped);
    vtkNew<vtkPolyData> section;
    section->SetPoints(points);
    section->SetLines(lines);

    vtkSmartPointer<vtkPolyData> flat = bitesection::FlattenSection(section, cut, n);
    ASSERT_EQ(flat->GetNumberOfPoints(), 4);
    double p[3];
    flat->GetPoint(0, p);
    EXPECT_NEAR(std::abs(p[0]) + std::abs(p[1]) + std::abs(p[2]), 0, 1e-5);
    for (vtkIdType i = 0; i < 4; ++i) {
        flat->GetPoint(i, p);
        EXPECT_NEAR(p[2], 0, 1e-5) << i;
    }
    // Distances within the plane are kept.
    double q[3];
    flat->GetPoint(1, q);
    EXPECT_NEAR(std::hypot(q[0], q[1]), 5, 1e-5);
    EXPECT_EQ(flat->GetNumberOfLines(), 2);
}

TEST(BiteSectionCut, ASphereCutThroughItsCentreGivesItsGreatCircle) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetRadius(4);
    sphere->SetThetaResolution(48);
    sphere->SetPhiResolution(48);
    sphere->Update();
    bitesection::Cut cut{Vector3d(0, 0, 0), Vector3d(0, 1, 0)};
    vtkSmartPointer<vtkPolyData> lines = bitesection::CutMesh(sphere->GetOutput(), cut);
    ASSERT_GT(lines->GetNumberOfLines(), 20);
    for (vtkIdType i = 0; i < lines->GetNumberOfPoints(); ++i) {
        double p[3];
        lines->GetPoint(i, p);
        EXPECT_NEAR(p[1], 0, 1e-6);
        EXPECT_NEAR(std::hypot(p[0], p[2]), 4, 0.05);
    }
    // Nothing to cut: an empty section.
    EXPECT_EQ(bitesection::CutMesh(nullptr, cut)->GetNumberOfPoints(), 0);
}
