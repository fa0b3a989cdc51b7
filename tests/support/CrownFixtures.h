// Crowns built in code for the collision tests and benchmarks: a mesh
// adaptor over plain point and triangle lists, and builders for slabs
// (boxes whose top face is a fine grid) and other simple shapes.
#pragma once

#include "collision/CollEngineView.h"
#include "collision/CollidableMesh.h"
#include "core/CollisionTypes.h"

#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace crowns {

class TestCrown : public CollidableMesh {
public:
    std::vector<Vector3d> points;
    std::vector<std::array<int, 3>> triangles;
    int id = 0;
    Vector3f centre{0, 0, 0};
    double color[3] = {200, 180, 160};
    // What UpdatePoses copies in: the tooth's collision frame and motion.
    FrameType frameSource;
    FrameType motionSource;
    vtkSmartPointer<vtkPolyData> colorMesh;
    mutable int trianglesRead = 0;

    void UpdatePoses() override {
        SetFramePose(frameSource);
        SetMotionPose(motionSource);
    }
    int GetToothId() const override { return id; }
    void SetToothId(int n) override { id = n; }
    int GetNumberOfPoints() const override { return static_cast<int>(points.size()); }
    int GetNumberOfTriangles() const override { return static_cast<int>(triangles.size()); }
    void GetTrianglePoints(int t, Vector3d& p0, Vector3d& p1, Vector3d& p2,
                           int* ids) const override {
        ++trianglesRead;
        const auto& tri = triangles[t];
        p0 = points[tri[0]];
        p1 = points[tri[1]];
        p2 = points[tri[2]];
        if (ids) {
            ids[0] = tri[0];
            ids[1] = tri[1];
            ids[2] = tri[2];
        }
    }
    const std::vector<Vector3d>& GetPointList() const override { return points; }
    Vector3f GetRotateCenter() const override { return centre; }
    vtkPolyData* GetColorMesh() const override { return colorMesh; }
    void GetToothColor(double rgb[3]) const override {
        rgb[0] = color[0];
        rgb[1] = color[1];
        rgb[2] = color[2];
    }

    // A poly data with one "RGB" colour per point, all in the tooth colour.
    void AddColorMesh() {
        colorMesh = vtkSmartPointer<vtkPolyData>::New();
        auto rgb = vtkSmartPointer<vtkUnsignedCharArray>::New();
        rgb->SetName("RGB");
        rgb->SetNumberOfComponents(3);
        rgb->SetNumberOfTuples(static_cast<vtkIdType>(points.size()));
        for (vtkIdType i = 0; i < rgb->GetNumberOfTuples(); ++i)
            for (int k = 0; k < 3; ++k) rgb->SetTypedComponent(i, k, static_cast<unsigned char>(color[k]));
        colorMesh->GetPointData()->AddArray(rgb);
    }
    std::array<int, 3> ColorOf(int point) const {
        auto* rgb = vtkUnsignedCharArray::SafeDownCast(colorMesh->GetPointData()->GetArray("RGB"));
        return {rgb->GetTypedComponent(point, 0), rgb->GetTypedComponent(point, 1),
                rgb->GetTypedComponent(point, 2)};
    }
};

// A closed box [x0,x1] x [y0,y1] x [z0,z1] whose top and bottom faces are
// grids of nx x ny quads; top(z) gives the height of the top face at a grid
// point (flat when not given). Points 0 .. TopPointCount(nx, ny) - 1 are the
// top face, row by row; the bottom face follows.
inline int TopPointCount(int nx, int ny) { return (nx + 1) * (ny + 1); }

inline std::unique_ptr<TestCrown> MakeBox(double x0, double x1, double y0, double y1, double z0,
                                          double z1, int nx, int ny,
                                          std::function<double(double, double)> top = {}) {
    auto crown = std::make_unique<TestCrown>();
    auto& pts = crown->points;
    auto& tris = crown->triangles;
    const int stride = nx + 1;
    auto at = [&](int face, int i, int j) { return face * TopPointCount(nx, ny) + j * stride + i; };
    for (int face = 0; face < 2; ++face)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                const double x = x0 + (x1 - x0) * i / nx, y = y0 + (y1 - y0) * j / ny;
                const double z = face == 0 ? (top ? top(x, y) : z1) : z0;
                pts.emplace_back(x, y, z);
            }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Top counter-clockwise seen from +z, bottom the other way.
            tris.push_back({at(0, i, j), at(0, i + 1, j), at(0, i + 1, j + 1)});
            tris.push_back({at(0, i, j), at(0, i + 1, j + 1), at(0, i, j + 1)});
            tris.push_back({at(1, i, j), at(1, i + 1, j + 1), at(1, i + 1, j)});
            tris.push_back({at(1, i, j), at(1, i, j + 1), at(1, i + 1, j + 1)});
        }
    // Side walls join the boundary rows of the two grids.
    auto wall = [&](int ai, int aj, int bi, int bj) {
        tris.push_back({at(0, ai, aj), at(1, ai, aj), at(1, bi, bj)});
        tris.push_back({at(0, ai, aj), at(1, bi, bj), at(0, bi, bj)});
    };
    for (int i = 0; i < nx; ++i) {
        wall(i + 1, 0, i, 0);
        wall(i, ny, i + 1, ny);
    }
    for (int j = 0; j < ny; ++j) {
        wall(0, j, 0, j + 1);
        wall(nx, j + 1, nx, j);
    }
    crown->centre = Vector3f(static_cast<float>((x0 + x1) / 2), static_cast<float>((y0 + y1) / 2),
                             static_cast<float>((z0 + z1) / 2));
    return crown;
}

// A pure translation.
inline FrameType Shift(double x, double y, double z) {
    return FrameType(QuaternionType(), Vector3d(x, y, z));
}

// An engine stand-in: quick mode (five fixed directions) or a direction table.
class FakeEngine : public CollEngineView {
public:
    int mode = 1;
    std::vector<std::pair<double, double>> table;  // (azimuth, elevation)
    FrameType upperJaw;

    int getMode() const override { return mode; }
    int straightDirection() const override { return mode == 1 ? 2 : 0; }
    bool directionAngles(int i, double& azimuth, double& elevation) const override {
        if (i < 0 || i >= static_cast<int>(table.size())) return false;
        azimuth = table[i].first;
        elevation = table[i].second;
        return true;
    }
    float collisionThreshold() const override { return 0.0f; }
    float contactThreshold() const override { return -0.5f; }
    FrameType upperJawFrame() const override { return upperJaw; }
};

}  // namespace crowns
