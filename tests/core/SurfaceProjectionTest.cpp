#include "core/vtkPolyDataMethod.h"

#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SurfaceProjection, AlongADirectionOntoAPlacedSphere) {
    PlacedSphere sphere(2.0, 10, 5, -3);
    vtkSmartPointer<vtkPolyDataMethod> method = vtkSmartPointer<vtkPolyDataMethod>::New();
    struct Case {
        const char* what;
        double point[3];
        Vector3f direction;
        bool keepLocal;
        bool hit;
        double expected[3];
    };
    // The hit is the first surface point met coming from behind the direction.
    const Case cases[] = {
        {"looking down -z", {10, 5, 100}, {0, 0, -1}, false, true, {10, 5, -1}},
        {"looking up +z from inside", {10, 5, -3}, {0, 0, 1}, false, true, {10, 5, -5}},
        {"along +x, mesh coordinates", {0, 5, -3}, {1, 0, 0}, true, true, {-2, 0, 0}},
        {"missing beside", {20, 5, 0}, {0, 0, -1}, false, false, {}},
    };
    for (const Case& c : cases) {
        float result[3] = {-7, -7, -7};
        const int cell = method->ProjectPointOnSurface(c.point, c.direction, result, &sphere, c.keepLocal);
        EXPECT_EQ(cell >= 0, c.hit) << c.what;
        if (!c.hit) {
            EXPECT_EQ(result[0], -7.0f) << c.what;
            continue;
        }
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(result[k], c.expected[k], 0.01) << c.what << " " << k;
    }

    float result[3];
    const double point[3] = {0, 0, 0};
    EXPECT_EQ(method->ProjectPointOnSurface(point, Vector3f(0, 0, 1), result, nullptr, false), -1);

    // With an explicit direction no renderer is needed.
    const Vector3d down(0, 0, -2);
    double out[3] = {0, 0, 0};
    const double above[3] = {11, 5, 50};
    ASSERT_GE(method->ProjectPointAlongDirection(above, out, &sphere, nullptr, &down, false), 0);
    EXPECT_NEAR(out[2], -3 + std::sqrt(3.0), 0.02);
}
