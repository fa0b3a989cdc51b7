#include "core/vtkPolyDataMethod.h"

#include "SurfaceFixtures.h"

#include "core/SurfaceProjectionBase.h"

#include <gtest/gtest.h>

#include <type_traits>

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
    // By the OBB tree and by every triangle alike.
    for (bool byTriangles : {false, true})
        for (const Case& c : cases) {
            float result[3] = {-7, -7, -7};
            const int cell =
                byTriangles ? method->ProjectPointOnSurfaceMesh(c.point, c.direction, result, &sphere, c.keepLocal)
                            : method->ProjectPointOnSurface(c.point, c.direction, result, &sphere, c.keepLocal);
            EXPECT_EQ(cell >= 0, c.hit) << c.what << " by triangles " << byTriangles;
            if (!c.hit) {
                EXPECT_EQ(result[0], -7.0f) << c.what;
                continue;
            }
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(result[k], c.expected[k], 0.01) << c.what << " " << k << " by triangles " << byTriangles;
        }

    float result[3];
    const double point[3] = {0, 0, 0};
    EXPECT_EQ(method->ProjectPointOnSurface(point, Vector3f(0, 0, 1), result, nullptr, false), -1);
    EXPECT_EQ(method->ProjectPointOnSurfaceMesh(point, Vector3f(0, 0, 1), result, nullptr, false), -1);

    // With an explicit direction no renderer is needed.
    const Vector3d down(0, 0, -2);
    double out[3] = {0, 0, 0};
    const double above[3] = {11, 5, 50};
    ASSERT_GE(method->ProjectPointAlongDirection(above, out, &sphere, nullptr, &down, false), 0);
    EXPECT_NEAR(out[2], -3 + std::sqrt(3.0), 0.02);
}

// Lines through and beside a placed sphere in many directions: the triangles
// give the tree's hit, on the same triangle, and miss where it misses.
TEST(SurfaceProjection, TheTrianglesGiveTheTreesHit) {
    PlacedSphere sphere(3.0, -4, 2, 7);
    vtkSmartPointer<vtkPolyDataMethod> method = vtkSmartPointer<vtkPolyDataMethod>::New();
    int hits = 0, misses = 0;
    for (int i = 0; i < 400; ++i) {
        // Points spread over a cube around the sphere, directions over the sphere of directions.
        const double point[3] = {-4 + 4.6 * std::sin(i * 1.7), 2 + 4.4 * std::cos(i * 2.3), 7 + 4.5 * std::sin(i * 0.9)};
        const double polar = std::acos(1.0 - 2.0 * ((i * 37) % 400 + 0.5) / 400.0), around = i * 2.39996;
        const Vector3f direction(float(std::sin(polar) * std::cos(around)), float(std::sin(polar) * std::sin(around)),
                                 float(std::cos(polar)));
        for (bool keepLocal : {false, true}) {
            float byTree[3] = {0, 0, 0}, byTriangles[3] = {0, 0, 0};
            const int treeCell = method->ProjectPointOnSurface(point, direction, byTree, &sphere, keepLocal);
            const int meshCell = method->ProjectPointOnSurfaceMesh(point, direction, byTriangles, &sphere, keepLocal);
            ASSERT_EQ(treeCell >= 0, meshCell >= 0) << "line " << i;
            if (treeCell < 0) {
                ++misses;
                continue;
            }
            ++hits;
            EXPECT_EQ(treeCell, meshCell) << "line " << i;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(byTree[k], byTriangles[k], 1e-4) << "line " << i << " " << k;
        }
    }
    // Both kinds of line were tried.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

// A class without data or operations, kept for the set of classes: it is
// destroyed correctly through a pointer to it.
static_assert(std::has_virtual_destructor_v<SurfaceProjectionBase>);
static_assert(std::is_default_constructible_v<SurfaceProjectionBase>);
