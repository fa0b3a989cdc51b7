// The cells of a VTK cell array as plain id lists, and a mesh's points, for
// comparing with expected connectivity and places.
#pragma once

#include "core/VectorTypes.h"

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPolyData.h>

#include <vector>

namespace testsupport {

// No cells for a missing array.
inline std::vector<std::vector<vtkIdType>> CellsOf(vtkCellArray* cells) {
    std::vector<std::vector<vtkIdType>> out;
    if (cells == nullptr) return out;
    vtkNew<vtkIdList> ids;
    cells->InitTraversal();
    while (cells->GetNextCell(ids)) {
        std::vector<vtkIdType> cell;
        for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i) cell.push_back(ids->GetId(i));
        out.push_back(cell);
    }
    return out;
}

// The mesh's points in order.
inline std::vector<Vector3d> PointsOf(vtkPolyData* mesh) {
    std::vector<Vector3d> out;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        out.emplace_back(p[0], p[1], p[2]);
    }
    return out;
}

}  // namespace testsupport
