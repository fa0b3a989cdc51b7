/*
 * Checks how an arrow turns and how a sphere marker is created, placed and released, using real
 * VTK objects but no window. The arrow is judged by its angle, axis and matrix, with each
 * direction set after an unrelated one. The sphere's cases follow its actor into a renderer and
 * out again when the marker goes out of scope. A small fake jaw suffices, as PlaceAtJaw asks a jaw
 * for nothing but its reference point.
 */
#include "scene/ArrowActor.h"
#include "scene/SphereMarker.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <cstring>

namespace {

vtkSmartPointer<ArrowActor> MakeArrow() {
    // Take adopts the reference that New returns; a plain assignment would add a second one and
    // leak the arrow.
    return vtkSmartPointer<ArrowActor>::Take(ArrowActor::New(0.03, 0.1, 0.35, 8, 16, 2));
}

struct FakeJaw {
    Vector3f GetReferencePoint() const { return Vector3f(1, 2, 3); }
};

}  // namespace

TEST(ArrowActor, TurnsOntoTheDirection) {
    struct Case {
        Vector3d direction;
        double angle;      // degrees
        double axis[3];    // checked when angle > 0
    };
    // The axis is +x crossed with the direction, so (0, 0, 1) gives (0, -1, 0). For -x that
    // product is zero, and the y axis is expected instead.
    const Case cases[] = {
        {{0, 1, 0}, 90, {0, 0, 1}},
        {{0, 0, 1}, 90, {0, -1, 0}},
        {{-1, 0, 0}, 180, {0, 1, 0}},
        {{2, 0, 0}, 0, {}},
        {{1, 1, 1}, std::acos(1 / std::sqrt(3.0)) * 180 / 3.141592653589793, {0, -1 / std::sqrt(2.0), 1 / std::sqrt(2.0)}},
    };
    for (const Case& c : cases) {
        auto arrow = MakeArrow();
        arrow->SetDirection(Vector3d(5, 5, 5));  // an earlier turn is dropped
        arrow->SetDirection(c.direction);
        const double* wxyz = arrow->GetOrientationWXYZ();
        EXPECT_NEAR(wxyz[0], c.angle, 1e-9);
        if (c.angle > 0) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(wxyz[k + 1], c.axis[k], 1e-9);
        }
        // +x is carried onto the unit direction (scale 2).
        Vector3d u = c.direction;
        u.Normalize();
        vtkMatrix4x4* m = arrow->GetMatrix();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->GetElement(k, 0), 2 * u[k], 1e-9);
    }
    auto arrow = MakeArrow();
    // A zero vector has no direction to turn to; the element stays at the scale 2.
    arrow->SetDirection(Vector3d(0, 0, 0));
    EXPECT_TRUE(arrow->GetMatrix()->GetElement(0, 0) == 2.0);

    arrow->SetPosition(Vector3d(1.5, -2, 3));
    EXPECT_EQ(arrow->GetPosition()[1], -2.0);
    arrow->SetName("Z-");
    EXPECT_STREQ(arrow->GetName(), "Z-");
    arrow->SetName("a name much too long");
    // The 20 characters are cut to the first 11, "a name much".
    EXPECT_EQ(std::strlen(arrow->GetName()), 11u);
}

TEST(SphereMarker, LifetimeWithAndWithoutRenderer) {
    { SphereMarker never; }  // nothing to release
    vtkNew<vtkRenderer> renderer;
    {
        SphereMarker marker;
        marker.Create(5.0f);
        ASSERT_NE(marker.GetActor(), nullptr);
        marker.AddToRenderer(renderer);
        EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 1);
        EXPECT_NEAR(marker.GetActor()->GetProperty()->GetColor()[0], 0.59, 1e-12);
        EXPECT_TRUE(marker.GetActor()->GetMapper()->GetColorMode() == VTK_COLOR_MODE_MAP_SCALARS);
        marker.SetVisible(false);
        EXPECT_EQ(marker.IsVisible(), 0);
        // A null jaw leaves the marker where it was.
        marker.PlaceAtJaw(static_cast<FakeJaw*>(nullptr));
        EXPECT_EQ(marker.GetActor()->GetPosition()[0], 0.0);
        FakeJaw jaw;
        marker.PlaceAtJaw(&jaw);
        EXPECT_EQ(marker.GetActor()->GetPosition()[2], 3.0);
        marker.PlaceAtJaw(nullptr);
        double bounds[6];
        marker.GetActor()->GetMapper()->GetBounds(bounds);
        // Radius 5 gives a width of 10; the tolerance allows for the sphere's flat facets.
        EXPECT_NEAR(bounds[1] - bounds[0], 10.0, 0.5);
    }
    EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 0);
    {
        SphereMarker loose;
        loose.Create(1.0f);
    }
}
