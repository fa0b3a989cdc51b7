// Crown points, widths, the surface walk and the gum line: small meshes that
// show each rule, then every crown of the sample case.
#include "support/SampleArch.h"

#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/GumLineCurve.h"
#include "model/ToothActor.h"
#include "model/ToothPointMarkers.h"
#include "tools/casetool/SampleCase.h"

#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

using Curve = std::unique_ptr<GumLineCurve>;

// A tooth actor on its own over a mesh; frames 0 and 1 at the identity.
struct LoneTooth {
    vtkSmartPointer<vtkPolyData> mesh;
    vtkSmartPointer<ToothActor> tooth = vtkSmartPointer<ToothActor>::New();

    explicit LoneTooth(vtkSmartPointer<vtkPolyData> m) : mesh(std::move(m)) {
        tooth->SetMesh(mesh);
        tooth->SetName("30");
        for (int i = 0; i < 3; ++i)
            tooth->GetFrame(i)->SetFrame(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    }
};

vtkSmartPointer<vtkPolyData> PointsAndTriangles(const std::vector<Vector3d>& points,
                                                const std::vector<std::array<vtkIdType, 3>>& triangles) {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> p;
    p->SetDataTypeToFloat();
    for (const Vector3d& v : points) p->InsertNextPoint(v.x, v.y, v.z);
    vtkNew<vtkCellArray> polys;
    for (const auto& t : triangles) polys->InsertNextCell(3, t.data());
    mesh->SetPoints(p);
    mesh->SetPolys(polys);
    return mesh;
}

// A flat grid in the XY plane, `columns` x `rows` squares of 1 mm from the
// origin, each split along its rising diagonal; normals +Z.
constexpr int kColumns = 40, kRows = 4;
int GridPoint(int i, int j) { return j * (kColumns + 1) + i; }
// The lower-right and upper-left triangles of square (i, j).
int LowerCell(int i, int j) { return 2 * (j * kColumns + i); }
int UpperCell(int i, int j) { return LowerCell(i, j) + 1; }

vtkSmartPointer<vtkPolyData> FlatGrid() {
    std::vector<Vector3d> points;
    for (int j = 0; j <= kRows; ++j)
        for (int i = 0; i <= kColumns; ++i) points.emplace_back(i, j, 0);
    std::vector<std::array<vtkIdType, 3>> triangles;
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
            triangles.push_back({GridPoint(i, j), GridPoint(i + 1, j), GridPoint(i + 1, j + 1)});
            triangles.push_back({GridPoint(i, j), GridPoint(i + 1, j + 1), GridPoint(i, j + 1)});
        }
    return PointsAndTriangles(points, triangles);
}

Curve Walk(ToothActor* tooth, int hint, Vector3d start, int cell, int target, Vector3d direction, float limit,
           int& count) {
    return Curve(tooth->WalkOnSurface(hint, start, cell, Vector3d(0, 0, 0), target, direction, Vector3d(0, 0, 0),
                                      count, limit));
}

Vector3d PathPoint(const GumLineCurve& c, int i) { return Vector3d(c.points[i][0], c.points[i][1], c.points[i][2]); }

}  // namespace

TEST(CrownGeometry, CrownPointsAndExtremesFollowTheFrames) {
    // All points on the +X side; one point exactly on the collision frame's XY plane.
    LoneTooth t(PointsAndTriangles({{1, 0.5, 0}, {2, -0.5, 1}, {3, 1.5, 2}, {4, 0.25, 3}},
                                   {{0, 1, 2}, {1, 3, 2}}));
    ToothActor* tooth = t.tooth;
    tooth->BuildCrownPoints();
    ASSERT_EQ(tooth->GetCrownPoints().size(), 3u);  // the point at z = 0 is not a crown point
    tooth->ComputeWidths();
    EXPECT_EQ(tooth->GetMinXPoint(), Vector3d(0, 0, 0));  // the origin takes part
    EXPECT_FLOAT_EQ(tooth->GetWidthX(), 4.0f);
    EXPECT_FLOAT_EQ(tooth->GetWidthY(), 2.0f);  // -0.5 .. 1.5
    EXPECT_EQ(tooth->GetMaxXPoint(), Vector3d(4, 0.25, 3));

    // The pose frame moved by 2.5 along X: the extremes are in its coordinates.
    tooth->GetFrame(1)->SetFrame(Vector3d(2.5, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    tooth->UpdateCrownGeometry(1, nullptr);
    EXPECT_DOUBLE_EQ(tooth->GetMinXPoint().x, -0.5);
    EXPECT_DOUBLE_EQ(tooth->GetMaxXPoint().x, 1.5);
    EXPECT_FLOAT_EQ(tooth->GetWidthX(), 2.0f);

    // A crown without crown points keeps widths 0.
    tooth->GetFrame(0)->SetFrame(Vector3d(0, 0, 10), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    tooth->UpdateCrownGeometry(0, nullptr);
    EXPECT_TRUE(tooth->GetCrownPoints().empty());
    EXPECT_FLOAT_EQ(tooth->GetWidthX(), 0.0f);
    EXPECT_FLOAT_EQ(tooth->GetWidthY(), 0.0f);
}

TEST(CrownGeometry, EdgePlaneIntersections) {
    const Vector3d a(0, 0, 0), b(2, 0, 0), n(1, 0, 0);
    Vector3d x(9, 9, 9);
    double t = -5;
    struct Case {
        Vector3d planePoint;
        int result;
        double t;
        Vector3d x;
    };
    const Case cases[] = {
        {{1, 0, 0}, 2, 0.5, {1, 0, 0}},        // crossing in the middle
        {{0.004, 0, 0}, 2, 0.0, {0, 0, 0}},    // within the tolerance of A: exactly A
        {{1.996, 0, 0}, 2, 1.0, {2, 0, 0}},    // within the tolerance of B: exactly B
        {{2.1, 0, 0}, -1, 1.05, {9, 9, 9}},    // beyond the edge
    };
    for (const Case& c : cases) {
        x.Set(9, 9, 9);
        EXPECT_EQ(ToothActor::IntersectEdgeWithPlane(a, b, c.planePoint, n, x, t, -0.01), c.result);
        EXPECT_DOUBLE_EQ(t, c.t);
        EXPECT_EQ(x, c.x);
    }
    // An edge in the plane, and one parallel to it.
    EXPECT_EQ(ToothActor::IntersectEdgeWithPlane(a, b, Vector3d(5, 0, 0), Vector3d(0, 1, 0), x, t, 0.01), 0);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(ToothActor::IntersectEdgeWithPlane(a, b, Vector3d(5, 1, 0), Vector3d(0, 1, 0), x, t, 0.01), 1);
}

TEST(CrownGeometry, AnglesBetweenDirections) {
    const Vector3d u(1, 0, 0);
    double angle = -1;
    EXPECT_EQ(ToothActor::AngleBetween(u, Vector3d(-3, 0, 0), &angle), 1);
    EXPECT_EQ(angle, 180.0);
    EXPECT_EQ(ToothActor::AngleBetween(u, Vector3d(3, 0, 0), &angle), 0);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(ToothActor::AngleBetween(u, Vector3d(0, 2, 0), &angle), 0);
    EXPECT_NEAR(angle, 90.0, 1e-3);
    EXPECT_EQ(ToothActor::AngleBetween(u, Vector3d(-1, 0.05, 0), &angle), 1);  // beyond 170
    angle = -1;
    EXPECT_EQ(ToothActor::AngleBetween(u, Vector3d(0, 0, 1e-7), &angle), 2);
    EXPECT_EQ(angle, -1);  // not written without a direction
}

TEST(SurfaceWalk, StopsAtTheTargetTheLimitTheBorderOrFiftyPoints) {
    LoneTooth t(FlatGrid());
    ToothActor* tooth = t.tooth;
    const Vector3d east(1, 0, 0);
    int count = -1;

    // Never reaching its target (a cell of another row): 50 points.
    Curve far = Walk(tooth, 0, Vector3d(0.7, 1.4, 0), LowerCell(0, 1), UpperCell(3, 3), east, 1.0f, count);
    EXPECT_EQ(count, 50);
    EXPECT_EQ(far->lastIndex, 49);
    EXPECT_EQ(far->endCell, -1);
    for (int i = 1; i < 50; ++i) {
        EXPECT_NEAR(far->points[i][1], 1.4, 1e-9) << i;  // along the cut through the start
        EXPECT_GT(far->points[i][0], far->points[i - 1][0]) << i;
    }
    // The record keeps the start's cutting-plane normal and the start point given.
    EXPECT_FLOAT_EQ(far->startPoint[1], 1.0f);  // (0, 0, 1) x (1, 0, 0)
    EXPECT_FLOAT_EQ(far->targetPoint[0], 0.7f);
    EXPECT_FLOAT_EQ(far->targetPoint[1], 1.4f);

    // With a target on its way it ends there, its cell not among the path's.
    Curve near = Walk(tooth, 0, Vector3d(0.7, 1.4, 0), LowerCell(0, 1), LowerCell(3, 1), east, 1.0f, count);
    EXPECT_EQ(near->endCell, LowerCell(3, 1));
    EXPECT_EQ(count, 6);  // 1, 1.4, 2, 2.4, 3, 3.4
    EXPECT_EQ(near->lastIndex, 5);
    EXPECT_NEAR(near->points[5][0], 3.4, 1e-9);
    for (int i = 0; i < count; ++i) EXPECT_NE(near->cellIds[i], LowerCell(3, 1)) << i;

    // Without target the length limit ends it.
    Curve limited = Walk(tooth, 0, Vector3d(0.7, 1.4, 0), LowerCell(0, 1), -1, east, 2.5f, count);
    EXPECT_EQ(limited->endCell, -1);
    // The length counts from the first path point.
    EXPECT_GT(limited->points[count - 1][0] - limited->points[0][0], 2.5);
    EXPECT_LT(limited->points[count - 2][0] - limited->points[0][0], 2.5);

    // Running off the mesh: no continuation.
    Curve off = Walk(tooth, 0, Vector3d(0.7, 1.4, 0), LowerCell(0, 1), -1, Vector3d(0, -1, 0), 50.0f, count);
    EXPECT_EQ(off->endCell, -2);
    EXPECT_NEAR(off->points[count - 1][1], 0.0, 1e-9);

    // A first point in the target cell: no points at all.
    Curve none = Walk(tooth, 0, Vector3d(0.7, 1.4, 0), LowerCell(0, 1), LowerCell(0, 1), east, 1.0f, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(none->lastIndex, -1);
    EXPECT_EQ(none->endCell, LowerCell(0, 1));
}

TEST(SurfaceWalk, StartsNearVerticesAndOnEdges) {
    LoneTooth t(FlatGrid());
    ToothActor* tooth = t.tooth;
    int count = -1;

    // Within 0.01 of the vertex (2, 2): the cut passes through the vertex and
    // the first point lies on an edge opposite it.
    const int vertex = GridPoint(2, 2);
    const Vector3d dir = Vector3d(1, 0.5, 0).Scale(1 / std::sqrt(1.25));
    Curve v = Walk(tooth, 0, Vector3d(2.004, 2.003, 0), LowerCell(1, 1), -1, dir, 1.0f, count);
    ASSERT_GE(count, 2);
    EXPECT_NE(v->edgeIds[0][0], vertex);
    EXPECT_NE(v->edgeIds[0][1], vertex);
    const Vector3d first = PathPoint(*v, 0) - Vector3d(2, 2, 0);
    EXPECT_NEAR(first.x * 0.5 - first.y, 0.0, 1e-9);  // on the line through the vertex itself
    EXPECT_GT(first.x, 0.0);
    EXPECT_NEAR(PathPoint(*v, 0).x, 3.0, 1e-9);  // the far vertical edge of the square

    // On the edge shared by the square's two triangles, heading out of the
    // start cell: with a hint it starts across that edge.
    const Vector3d onDiagonal(1.5, 1.5, 0);
    Curve across = Walk(tooth, UpperCell(1, 1), onDiagonal, LowerCell(1, 1), -1, Vector3d(-1, 0, 0), 5.0f, count);
    ASSERT_GE(count, 1);
    EXPECT_EQ(across->cellIds[0], UpperCell(1, 1));
    EXPECT_NEAR(across->points[0][0], 1.0, 1e-9);
    EXPECT_NEAR(across->points[0][1], 1.5, 1e-9);

    // Without the hint it cannot start: one point, the start given.
    Curve stuck = Walk(tooth, -1, onDiagonal, LowerCell(1, 1), -1, Vector3d(-1, 0, 0), 5.0f, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(stuck->lastIndex, 0);
    EXPECT_EQ(PathPoint(*stuck, 0), onDiagonal);
}

TEST(GumLine, SpikesAndTheClosingPointAreFilteredOut) {
    // A border with a narrow spike at 3 (out and back to within 0.05 of 2).
    const std::vector<Vector3d> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},   {2, 1, 0},  {2.05, 0, 0},
                                          {3, 0, 0}, {4, 0, 0}, {4, 1, 0},   {2, 2, 0},  {0, 1, 0},
                                          {0, 0.01, 0}};
    LoneTooth t(PointsAndTriangles(points, {{0, 3, 5}}));
    std::vector<int> ids(points.size());
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int>(i);
    const std::vector<int> kept = t.tooth->FilterGumLine(ids);
    // The spike's tip goes; the last walked point closes the loop and goes too.
    EXPECT_EQ(kept, (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 9}));
}

TEST(GumLine, ACutMissingTheCrownLeavesTheToothUnchanged) {
    LoneTooth t(casetool::LibraryCrown(19));
    ToothActor* tooth = t.tooth;
    ASSERT_TRUE(tooth->FindGumLine());
    const int count = tooth->GetGumLineCount();
    ASSERT_GT(count, 10);
    const std::vector<int> before(tooth->GetGumLineIds(), tooth->GetGumLineIds() + count);

    tooth->GetFrame(1)->SetFrame(Vector3d(100, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    EXPECT_FALSE(tooth->FindGumLine());
    EXPECT_EQ(tooth->GetGumLineCount(), count);
    EXPECT_EQ(std::vector<int>(tooth->GetGumLineIds(), tooth->GetGumLineIds() + count), before);

    // A closed surface has no border to walk.
    LoneTooth closed(PointsAndTriangles({{-1, -1, -1}, {1, -1, -1}, {0, 1, -1}, {0, 0, 1}},
                                        {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}}));
    EXPECT_FALSE(closed.tooth->FindGumLine());
    EXPECT_EQ(closed.tooth->GetGumLineCount(), 0);
}

// A crown with sharp creases, made into a tooth as opening a case makes it:
// its gum line is its open border alone, never a seam along a crease.
TEST(GumLine, ACreasedCrownMadeForTheArchKeepsItsBorderAsItsGumLine) {
    // An open box: a ring of 16 points at z = 0 and at z = 4 (4 per side of a
    // 6 mm square), walls between them and a flat top round a centre point.
    constexpr int kRing = 16;
    std::vector<Vector3d> points;
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < kRing; ++i) {
            const int side = i / 4, step = i % 4;
            const double t = -3.0 + 1.5 * step;
            const double xy[4][2] = {{t, -3.0}, {3.0, t}, {-t, 3.0}, {-3.0, -t}};
            points.emplace_back(xy[side][0], xy[side][1], 4.0 * level);
        }
    points.emplace_back(0.0, 0.0, 4.0);
    std::vector<std::array<vtkIdType, 3>> triangles;
    for (int i = 0; i < kRing; ++i) {
        const vtkIdType a = i, b = (i + 1) % kRing;
        triangles.push_back({a, b, b + kRing});
        triangles.push_back({a, b + kRing, a + kRing});
        triangles.push_back({a + kRing, b + kRing, 2 * kRing});
    }
    vtkSmartPointer<vtkPolyData> mesh = PointsAndTriangles(points, triangles);
    vtkSmartPointer<ToothActor> tooth = DentalArchAssembly::CreateToothActor(mesh);
    ASSERT_TRUE(tooth);
    tooth->SetName("30");
    for (int i = 0; i < 3; ++i)
        tooth->GetFrame(i)->SetFrame(Vector3d(0, 0, 2), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    // The crown keeps its points: no crease is cut open.
    EXPECT_EQ(tooth->GetMesh()->GetNumberOfPoints(), 2 * kRing + 1);
    // The whole rim but the point that closes the loop.
    ASSERT_TRUE(tooth->FindGumLine());
    ASSERT_EQ(tooth->GetGumLineCount(), kRing - 1);
    std::set<int> ids(tooth->GetGumLineIds(), tooth->GetGumLineIds() + kRing - 1);
    EXPECT_EQ(static_cast<int>(ids.size()), kRing - 1);
    EXPECT_LT(*ids.rbegin(), kRing);  // every one on the open rim

    // Closed by a bottom, the same crown has no gum line at all.
    for (int i = 1; i + 1 < kRing; ++i) triangles.push_back({0, static_cast<vtkIdType>(i + 1), i});
    vtkSmartPointer<ToothActor> closed = DentalArchAssembly::CreateToothActor(PointsAndTriangles(points, triangles));
    closed->SetName("30");
    for (int i = 0; i < 3; ++i)
        closed->GetFrame(i)->SetFrame(Vector3d(0, 0, 2), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    EXPECT_FALSE(closed->FindGumLine());
}

namespace {

// How far each type's gum line rises towards its mesial and distal contact.
struct Rise {
    double mesial, distal;
};
Rise ExpectedRise(int slot) {
    const int k = casetool::PositionFromMidline(slot);
    if (k >= 4) return {1.0, 0.0};
    if (slot <= 16) return k == 1 ? Rise{3.5, 2.5} : k == 2 ? Rise{3.0, 2.0} : Rise{2.5, 1.5};
    return k <= 2 ? Rise{3.0, 2.0} : Rise{2.5, 1.0};
}

// Mesial is towards the midline: the frame's +X, towards the previous slot,
// on slots 9-16 and 25-32.
bool MesialIsPlusX(int slot) { return (slot >= 9 && slot <= 16) || (slot >= 25 && slot <= 32); }

}  // namespace

TEST(CrownGeometry, SampleCrownsHaveTheWidthsAndGumLinesOfTheirTypes) {
    fixtures::SampleArch sample(false);
    ASSERT_TRUE(sample.arch);
    DentalArchAssembly* arch = sample.arch;
    arch->ResetPoseAndMoveFrames();
    arch->ComputeToothWidths();
    EXPECT_NEAR(arch->GetTooth(8)->GetWidthX(), 8.5, 0.02);
    EXPECT_NEAR(arch->GetTooth(24)->GetWidthX(), 5.0, 0.02);
    EXPECT_NEAR(arch->GetTooth(19)->GetWidthX(), 11.0, 0.02);

    // The width's two ends as markers 9 and 10, the upper jaw's placed.
    vtkSmartPointer<ToothPointMarkers> markers = vtkSmartPointer<ToothPointMarkers>::Take(ToothPointMarkers::New());
    markers->SetDentalArch(arch);
    for (int slot : {8, 24}) {
        arch->GetTooth(slot)->MarkWidthPoints(markers);
        const TaggedPoint3f& a = markers->GetPoint(slot, 9);
        const TaggedPoint3f& b = markers->GetPoint(slot, 10);
        EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), arch->GetTooth(slot)->GetWidthX(), 1e-3) << slot;
    }
    ToothActor* lower = arch->GetTooth(24);
    const Vector3f centre = lower->GetWorldCenter();
    EXPECT_TRUE(lower->ContainsPoint(&centre.x));
    const float away[3] = {centre[0], centre[1], centre[2] + 30.0f};
    EXPECT_FALSE(lower->ContainsPoint(away));

    for (int slot : casetool::SampleSlots(casetool::SampleOptions())) {
        ToothActor* tooth = arch->GetTooth(slot);
        ASSERT_NE(tooth, nullptr) << slot;
        EXPECT_NEAR(tooth->GetWidthX(), casetool::MesioDistalWidth(slot), 0.02) << slot;

        // The whole border but the point that closes the loop.
        ASSERT_TRUE(tooth->FindGumLine()) << slot;
        vtkPolyData* mesh = tooth->GetMesh();
        const int count = tooth->GetGumLineCount();
        EXPECT_EQ(count, 71) << slot;
        const int* ids = tooth->GetGumLineIds();
        std::set<int> distinct(ids, ids + count);
        EXPECT_EQ(static_cast<int>(distinct.size()), count) << slot;

        // Heights over the lowest point follow the cervical-line curvature.
        ToothLocalFrame* pose = tooth->GetFrame(1);
        std::vector<Vector3d> local;
        double lowest = 1e9, extent = 0;
        for (int i = 0; i < count; ++i) {
            double p[3];
            mesh->GetPoint(ids[i], p);
            local.push_back(pose->WorldToLocalPoint(Vector3d(p[0], p[1], p[2])));
            lowest = std::min(lowest, local.back().z);
            extent = std::max(extent, std::fabs(local.back().x));
        }
        const Rise rise = ExpectedRise(slot);
        double worst = 0;
        for (int i = 0; i < count; ++i) {
            const double c = local[i].x / extent;
            const double m = MesialIsPlusX(slot) ? c : -c;
            const double expected = (m > 0 ? rise.mesial : rise.distal) * m * m;
            worst = std::max(worst, std::fabs(local[i].z - lowest - expected));
            // Neighbours along the line are neighbours on the border.
            if (i > 0) {
                EXPECT_LT((local[i] - local[i - 1]).Length(), 1.0) << slot << " " << i;
            }
        }
        EXPECT_LT(worst, 0.01) << slot;

        // A direction across the border at every point, in the surface.
        const Vector3d* vectors = tooth->GetGumLineVectors();
        for (int i = 0; i < count; ++i) EXPECT_NEAR(vectors[i].Length(), 1.0, 1e-9) << slot;
    }
}

// Filtering by turns: a point where the line turns by about 29 degrees or
// more gives way to the point after it, which is then taken untested; the
// ends stay.
TEST(GumLine, SharpTurnsGiveWayToThePointAfterThem) {
    auto step = [](double degrees) {
        const double a = degrees * 3.14159265358979 / 180.0;
        return Vector3d(std::cos(a), std::sin(a), 0.0);
    };
    // A line along x that turns by `turn` degrees at point 2 and goes on
    // straight for `after` more points.
    auto bent = [&](double turn, int after) {
        std::vector<Vector3d> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
        for (int i = 0; i < after; ++i) points.push_back(points.back() + step(turn));
        return points;
    };
    struct Case {
        const char* what;
        std::vector<Vector3d> points;
        std::vector<int> kept;
    };
    const std::vector<Case> cases = {
        {"straight", bent(0.0, 2), {0, 1, 2, 3, 4}},
        {"a gentle 20 degrees", bent(20.0, 2), {0, 1, 2, 3, 4}},
        {"just under the limit", bent(28.5, 2), {0, 1, 2, 3, 4}},
        {"just over the limit", bent(29.0, 3), {0, 1, 3, 4, 5}},
        {"a corner next to the end", bent(90.0, 1), {0, 1, 3}},
        {"a point repeated", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        LoneTooth t(PointsAndTriangles(c.points, {{0, 1, 2}}));
        std::vector<int> ids(c.points.size());
        for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int>(i);
        EXPECT_EQ(t.tooth->FilterGumLineByTurn(ids), c.kept) << c.what;
    }
}
