#include "core/CollisionTypes.h"

#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

Triangle3D Make(Vector3d a, Vector3d b, Vector3d c) {
    Triangle3D t;
    t.SetVertices(a, b, c);
    return t;
}

}  // namespace

TEST(Triangle3D, HeightAtAboveAndOutside) {
    Triangle3D t = Make({0, 0, 0}, {2, 0, 2}, {0, 2, 2});
    struct Case {
        float x, y;
        bool found;
        float z;
    };
    const Case cases[] = {
        {0.5f, 0.5f, true, 1.0f},
        {1.5f, 1.5f, false, 0},  // the y = 1.5 span runs from x = 0 to 0.5
        {0.0f, 0.0f, true, 0.0f},
        {1.0f, 3.0f, false, 0},  // y beyond the triangle while x lies inside its range
        {-1.0f, -1.0f, false, 0},
        {1.0f, 0.0f, true, 1.0f},
    };
    for (const Case& c : cases) {
        float z = -99.0f;
        EXPECT_EQ(t.HeightAt(c.x, c.y, z), c.found) << c.x << "," << c.y;
        if (c.found) {
            EXPECT_FLOAT_EQ(z, c.z) << c.x << "," << c.y;
        }
    }
}

TEST(Triangle3D, HeightAtThroughAVertexOfTheMiddleLevel) {
    // The scan line y = 1 passes through a vertex whose y lies strictly between
    // the other two, in each of the three vertex positions.
    const Vector3d low(0, 0, 0), mid(1, 1, 5), high(0, 2, 2);
    const Triangle3D triangles[] = {Make(low, mid, high), Make(mid, high, low), Make(high, low, mid)};
    // The span at y = 1 runs from x = 0 (z = 1 on the low-high edge) to x = 1 (z = 5).
    for (Triangle3D t : triangles) {
        for (float x : {0.0f, 0.25f, 0.5f, 1.0f}) {
            float z = -99.0f;
            ASSERT_TRUE(t.HeightAt(x, 1.0f, z)) << x;
            EXPECT_FALSE(std::isnan(z));
            EXPECT_NEAR(z, 1.0f + 4.0f * x, 1e-5f) << x;
        }
        float z = 0;
        EXPECT_FALSE(t.HeightAt(1.5f, 1.0f, z));
    }
    // A scan line touching only the top vertex gives no span.
    Triangle3D apex = Make({0, 0, 0}, {2, 0, 0}, {1, 2, 3});
    float z = 0;
    EXPECT_FALSE(apex.HeightAt(0.5f, 2.0f, z));
    EXPECT_FALSE(apex.HeightAt(1.0f, 2.0f, z));
}

TEST(Triangle3D, HeightAtAgreesWithAreaWeightsInside) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-5, 5);
    std::uniform_real_distribution<double> unit(0, 1);
    int checked = 0;
    for (int i = 0; i < 300; ++i) {
        Triangle3D t = Make({coord(rng), coord(rng), coord(rng)}, {coord(rng), coord(rng), coord(rng)},
                            {coord(rng), coord(rng), coord(rng)});
        if (std::fabs(t.getNormal().z) < 1.0) continue;  // nearly vertical: ill-conditioned
        double a = unit(rng), b = unit(rng);
        if (a + b > 1) a = 1 - a, b = 1 - b;
        const Vector3d p = t.d_vertex[0] + (t.d_vertex[1] - t.d_vertex[0]).Scale(a) +
                           (t.d_vertex[2] - t.d_vertex[0]).Scale(b);
        float h = 0, w = 0;
        const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
        const bool found = t.HeightAt(x, y, h);
        const bool weighted = t.InterpolateAt(x, y, w);
        if (!found || !weighted) continue;  // right on an edge the two may disagree
        EXPECT_NEAR(h, w, 2e-3);
        EXPECT_NEAR(h, p.z, 2e-3);
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST(Triangle3D, InterpolateAtOutsideAndFlatShadow) {
    Triangle3D t = Make({0, 0, 0}, {2, 0, 2}, {0, 2, 2});
    float z = 0;
    EXPECT_TRUE(t.InterpolateAt(0.5f, 0.5f, z));
    EXPECT_FLOAT_EQ(z, 1.0f);
    EXPECT_FALSE(t.InterpolateAt(1.5f, 1.5f, z));
    Triangle3D standing = Make({0, 0, 0}, {1, 0, 0}, {0.5, 0, 3});
    EXPECT_FALSE(standing.InterpolateAt(0.5f, 0.0f, z));
}

TEST(Triangle3D, RayIntersection) {
    const Triangle3D t = Make({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    struct Case {
        const char* what;
        Vector3d start, through;
        bool hit;
        Vector3d point;
    };
    const Case cases[] = {
        {"towards the triangle", {0.2, 0.2, 5}, {0.2, 0.2, 4}, true, {0.2, 0.2, 0}},
        {"pointing away", {0.2, 0.2, -5}, {0.2, 0.2, -6}, true, {0.2, 0.2, 0}},
        {"oblique", {0, 0, 1}, {0.25, 0.25, 0}, true, {0.25, 0.25, 0}},
        {"outside the triangle", {0.8, 0.8, 5}, {0.8, 0.8, 4}, false, {}},
        {"parallel to its plane", {0.2, 0.2, 1}, {0.3, 0.2, 1}, false, {}},
    };
    for (const Case& c : cases) {
        Vector3d hit(-9, -9, -9);
        EXPECT_EQ(t.IntersectRay(c.start, c.through, hit, 0.0), c.hit) << c.what;
        if (c.hit) {
            testsupport::ExpectNear(hit, c.point, 1e-12, c.what);
        }
    }
    // A tolerance lets a ray just beside an edge count.
    Vector3d hit;
    EXPECT_FALSE(t.IntersectRay({-0.001, 0.5, 1}, {-0.001, 0.5, 0}, hit, 0.0));
    EXPECT_TRUE(t.IntersectRay({-0.001, 0.5, 1}, {-0.001, 0.5, 0}, hit, 0.01));
}

TEST(Triangle3D, NearestVertexPrefersTheLaterOnATie) {
    const Triangle3D t = Make({0, 0, 0}, {5, 5, 0}, {2, 0, 0});
    EXPECT_EQ(t.NearestVertex({1, 0, 0}), 2);    // A and C equally near
    EXPECT_EQ(t.NearestVertex({4, 4, 0}), 1);
    EXPECT_EQ(t.NearestVertex({-1, 0, 0}), 0);
    const Triangle3D same = Make({1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(same.NearestVertex({0, 0, 0}), 2);
    EXPECT_EQ(t.NearestVertex({1e7, 0, 0}), 0);  // every distance beyond the start value
}
