/*
 * Checks the geometry of cylinders, axis arrows and prop movements through matrices, bounds and
 * colours, without rendering anything. Cylinders are created between two points, or moved with
 * SetEnds, and compared with worked positions or with a fresh cylinder. The arrows of a glyph are
 * looked up by name after SetArrows has given them a centre and three directions. The movement
 * helpers are tried on props that keep their placement in different ways, and their results are
 * compared with turns worked out by hand.
 */
#include "scene/ArrowActor.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/CylinderActor.h"
#include "scene/PropMotion.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <cstring>

namespace {

// New hands over a raw pointer together with its reference. TakeReference adopts that reference; a
// plain assignment would add a second one and the object would never be freed.
vtkSmartPointer<CylinderActor> Cylinder(Vector3f a, Vector3f b) {
    vtkSmartPointer<CylinderActor> c;
    c.TakeReference(CylinderActor::New(a, b, 0.1f));
    return c;
}

// The returned pointer is borrowed and stays valid only while the glyph holds the part. Parts of
// another class give null in the downcast and are skipped; an unknown name gives null.
ArrowActor* Arrow(AxesGlyphAssembly* glyph, const char* name) {
    vtkProp3DCollection* parts = glyph->GetParts();
    for (int i = 0; i < parts->GetNumberOfItems(); ++i) {
        auto* a = ArrowActor::SafeDownCast(parts->GetItemAsObject(i));
        if (a && !std::strcmp(a->GetName(), name)) return a;
    }
    return nullptr;
}

// Where the arrow's tip direction (+x of the glyph) points in the world.
void Direction(ArrowActor* a, double out[3]) {
    // The first column of the matrix is where the x axis goes. It still carries the actor's scale,
    // so callers must divide by its length before comparing directions.
    vtkMatrix4x4* m = a->GetMatrix();
    for (int i = 0; i < 3; ++i) out[i] = m->GetElement(i, 0);
}

}  // namespace

TEST(CylinderActor, RunsFromOnePointToTheOther) {
    struct Case {
        Vector3f a, b;
        double yMin, yMax, x, z;  // bounds along y at fixed x, z
    };
    // The second cylinder runs downwards, from y = 1 to y = -4, so its lower bound comes from the
    // second point.
    const Case cases[] = {
        {{0, 0, 0}, {0, 5, 0}, 0, 5, 0, 0},
        {{1, 1, 1}, {1, -4, 1}, -4, 1, 1, 1},
    };
    for (const Case& c : cases) {
        auto cyl = Cylinder(c.a, c.b);
        double b[6];
        cyl->GetBounds(b);
        EXPECT_NEAR(b[2], c.yMin, 1e-6);
        EXPECT_NEAR(b[3], c.yMax, 1e-6);
        // The bounds reach equally far to both sides of the axis, so their middle gives the axis
        // position whatever the radius.
        EXPECT_NEAR((b[0] + b[1]) / 2, c.x, 1e-6);
        EXPECT_NEAR((b[4] + b[5]) / 2, c.z, 1e-6);
    }
    // A cylinder along +y needs no turn, and the angles must be exactly zero, not just close to
    // it.
    auto unturned = Cylinder({0, 0, 0}, {0, 5, 0});
    const double* o = unturned->GetOrientation();
    EXPECT_EQ(o[0], 0.0);
    EXPECT_EQ(o[1], 0.0);
    EXPECT_EQ(o[2], 0.0);

    auto alongX = Cylinder({0, 0, 0}, {3, 0, 0});
    const double* wxyz = alongX->GetOrientationWXYZ();
    // Turning +y onto +x is a quarter turn about -z, hence 90 degrees with an axis z of -1.
    EXPECT_NEAR(wxyz[0], 90.0, 1e-9);
    EXPECT_NEAR(wxyz[3], -1.0, 1e-9);
    double b[6];
    alongX->GetBounds(b);
    EXPECT_NEAR(b[0], 0.0, 1e-6);
    EXPECT_NEAR(b[1], 3.0, 1e-6);
}

TEST(CylinderActor, EqualPointsGiveAFlatUnturnedCylinder) {
    auto c = Cylinder({2, 3, 4}, {2, 3, 4});
    const double* o = c->GetOrientation();
    // Equal points leave a direction of length zero, which cannot be normalised; a division by
    // that length would show up here as NaN.
    EXPECT_FALSE(std::isnan(o[0]) || std::isnan(o[1]) || std::isnan(o[2]));
    EXPECT_EQ(o[0] + o[1] + o[2], 0.0);
    double b[6];
    c->GetBounds(b);
    EXPECT_NEAR(b[2], 3.0, 1e-6);
    EXPECT_NEAR(b[3], 3.0, 1e-6);
}

// A cylinder placed again stands and looks bit for bit as a new one made
// between the same points: placements one after the other leave nothing of
// the earlier ones (turns, lengths, flat and straight-down cylinders).
TEST(CylinderActor, PlacedAgainEqualsANewOneBetweenTheSamePoints) {
    const Vector3f ends[][2] = {
        {{0, 0, 0}, {0, 5, 0}},          {{1.5f, -2, 3}, {0.25f, 4, -1}}, {{1, 1, 1}, {1, -4, 1}},
        {{2, 3, 4}, {2, 3, 4}},          {{0, 0, 0}, {3, 0, 0}},          {{-7, 2.2f, 9}, {-6.1f, 0.3f, 10.7f}},
        {{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 2.3f}},
    };
    auto moved = Cylinder(ends[0][0], ends[0][1]);
    vtkMapper* mapper = moved->GetMapper();
    for (const auto& e : ends) {
        moved->SetEnds(e[0], e[1]);
        auto fresh = Cylinder(e[0], e[1]);
        // SetEnds must keep the mapper the actor already has; a replaced mapper would fail here
        // even if it drew the same shape.
        EXPECT_EQ(moved->GetMapper(), mapper);
        vtkMatrix4x4* a = moved->GetMatrix();
        vtkMatrix4x4* b = fresh->GetMatrix();
        for (int i = 0; i < 16; ++i) EXPECT_EQ(a->GetData()[i], b->GetData()[i]) << i;
        auto* ga = vtkPolyData::SafeDownCast(moved->GetMapper()->GetInputDataObject(0, 0));
        auto* gb = vtkPolyData::SafeDownCast(fresh->GetMapper()->GetInputDataObject(0, 0));
        ASSERT_TRUE(ga && gb);
        // The loop below reads both meshes with the first one's point count, so unequal counts
        // have to end the test here.
        ASSERT_EQ(ga->GetNumberOfPoints(), gb->GetNumberOfPoints());
        EXPECT_EQ(ga->GetNumberOfCells(), gb->GetNumberOfCells());
        for (vtkIdType i = 0; i < ga->GetNumberOfPoints(); ++i) {
            double p[3], q[3];
            ga->GetPoint(i, p);
            gb->GetPoint(i, q);
            EXPECT_TRUE(p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) << i;
        }
    }
}

TEST(AxesGlyph, ArrowsTakeTheirAxisAndColour) {
    vtkSmartPointer<AxesGlyphAssembly> glyph;
    glyph.TakeReference(AxesGlyphAssembly::New(0.02, 0.02, 0.02, 0.2, 0.4, 32, 32, 18, 18, 18));
    ASSERT_EQ(glyph->GetParts()->GetNumberOfItems(), 6);
    // The first vector is the centre, followed by the directions for X, Y and Z. They are
    // deliberately not the world axes: X points along +y and Y along -x, and each minus arrow
    // points the opposite way.
    glyph->SetArrows(Vector3d(1, 2, 3), Vector3d(0, 1, 0), Vector3d(-1, 0, 0), Vector3d(0, 0, 1));

    struct Row {
        const char* name;
        double dir[3];
        double colour[3];
    };
    const Row rows[] = {
        {"X+", {0, 1, 0}, {1, 0, 0}},          {"X-", {0, -1, 0}, {1, 0.2353, 0.2353}},
        {"Y+", {-1, 0, 0}, {0, 0.7569, 0}},    {"Y-", {1, 0, 0}, {0, 1, 0}},
        {"Z+", {0, 0, 1}, {1, 1, 0.3333}},     {"Z-", {0, 0, -1}, {1, 1, 0}},
    };
    for (const Row& r : rows) {
        ArrowActor* a = Arrow(glyph, r.name);
        ASSERT_NE(a, nullptr) << r.name;
        double d[3];
        Direction(a, d);
        const double s = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i] / s, r.dir[i], 1e-6) << r.name;
        const double* c = a->GetProperty()->GetColor();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], r.colour[i], 1e-9) << r.name;
        const double* p = a->GetPosition();
        EXPECT_EQ(p[0], 1.0);
        EXPECT_EQ(p[1], 2.0);
        EXPECT_EQ(p[2], 3.0);
    }
}

TEST(PropMotion, RotatePropAboutAPointOffTheOrigin) {
    vtkNew<vtkActor> prop;
    RotatePropAbout(prop, 90.0, 0, 0, 1, Vector3d(1, 0, 0));
    const double* p = prop->GetPosition();
    // The origin lies at (-1, 0) from the pivot (1, 0). A quarter turn takes that to (0, -1), and
    // adding the pivot back gives (1, -1).
    EXPECT_NEAR(p[0], 1.0, 1e-9);
    EXPECT_NEAR(p[1], -1.0, 1e-9);
    EXPECT_NEAR(p[2], 0.0, 1e-9);
    EXPECT_NEAR(prop->GetOrientation()[2], 90.0, 1e-9);

    // A prop with a user matrix is turned through it.
    vtkNew<vtkActor> withMatrix;
    vtkNew<vtkMatrix4x4> m;
    withMatrix->SetUserMatrix(m);
    RotatePropAbout(withMatrix, 90.0, 0, 0, 1, Vector3d(1, 0, 0));
    // Here the turn has to appear in the user matrix; its last column holds the same position (1,
    // -1).
    EXPECT_NEAR(withMatrix->GetUserMatrix()->GetElement(0, 3), 1.0, 1e-9);
    EXPECT_NEAR(withMatrix->GetUserMatrix()->GetElement(1, 3), -1.0, 1e-9);

    // A prop turning about an origin of its own ends up where the turn puts its points.
    vtkNew<vtkActor> withOrigin;
    // VTK turns a prop about its own origin, so the position has to make up for that. Checking two
    // mapped points tests the whole placement: (0, 0) goes to (1, -1) and (2, 0) goes to (1, 1).
    withOrigin->SetOrigin(2, 0, 0);
    RotatePropAbout(withOrigin, 90.0, 0, 0, 1, Vector3d(1, 0, 0));
    const double points[2][4] = {{0, 0, 0, 1}, {2, 0, 0, 1}};
    const double expected[2][2] = {{1, -1}, {1, 1}};
    for (int i = 0; i < 2; ++i) {
        double out[4];
        withOrigin->GetMatrix()->MultiplyPoint(points[i], out);
        EXPECT_NEAR(out[0], expected[i][0], 1e-9);
        EXPECT_NEAR(out[1], expected[i][1], 1e-9);
    }

    // A null prop must be accepted by both helpers without effect.
    RotatePropAbout(nullptr, 90.0, 0, 0, 1, Vector3d(1, 0, 0));
    AddPropPosition(nullptr, 1, 2, 3);
    AddPropPosition(prop, 1, 2, 3);
    // The first prop stood at y = -1 after its turn, and adding 2 gives 1.
    EXPECT_NEAR(prop->GetPosition()[1], 1.0, 1e-9);
}
