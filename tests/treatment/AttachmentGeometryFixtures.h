// Small crowns for the attachment geometry tests: a tooth actor over a mesh
// built in code, with its collision adaptor and frames at the identity.
#pragma once

#include "core/ToothLocalFrame.h"
#include "core/VectorTypes.h"
#include "model/CollidableTooth.h"
#include "model/ToothActor.h"

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace attachfix {

// A grid of 1 mm squares over x 0..columns, y 0..rows at height z(x, y),
// each square split along its rising diagonal, turning counter-clockwise
// seen from above.
constexpr int kColumns = 40, kRows = 8;
inline int GridPoint(int i, int j) { return j * (kColumns + 1) + i; }
inline int LowerCell(int i, int j) { return 2 * (j * kColumns + i); }

inline vtkSmartPointer<vtkPolyData> Grid(const std::function<double(double, double)>& z) {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    for (int j = 0; j <= kRows; ++j)
        for (int i = 0; i <= kColumns; ++i) points->InsertNextPoint(i, j, z(i, j));
    vtkNew<vtkCellArray> polys;
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
            const vtkIdType lower[3] = {GridPoint(i, j), GridPoint(i + 1, j), GridPoint(i + 1, j + 1)};
            const vtkIdType upper[3] = {GridPoint(i, j), GridPoint(i + 1, j + 1), GridPoint(i, j + 1)};
            polys->InsertNextCell(3, lower);
            polys->InsertNextCell(3, upper);
        }
    mesh->SetPoints(points);
    mesh->SetPolys(polys);
    return mesh;
}

// A tooth actor of the given number over a mesh, all frames at the identity.
struct LoneTooth {
    vtkSmartPointer<vtkPolyData> mesh;
    vtkSmartPointer<ToothActor> tooth = vtkSmartPointer<ToothActor>::New();
    std::unique_ptr<CollidableTooth> collidable = std::make_unique<CollidableTooth>();

    LoneTooth(vtkSmartPointer<vtkPolyData> m, int number) : mesh(std::move(m)) {
        tooth->SetMesh(mesh);
        tooth->SetName(std::to_string(number));
        for (int i = 0; i < 3; ++i)
            tooth->GetFrame(i)->SetFrame(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
        collidable->SetActor(tooth);
        collidable->SetMesh(mesh);
        tooth->SetCollidable(collidable.get());
    }
    ~LoneTooth() { tooth->SetCollidable(nullptr); }
};

inline bool Near(const Vector3d& a, const Vector3d& b, double tolerance = 1e-9) {
    return (a - b).Length() <= tolerance;
}

}  // namespace attachfix
