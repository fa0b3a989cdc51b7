// The cells of a VTK cell array as plain id lists, for comparing with
// expected connectivity.
#pragma once

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>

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

}  // namespace testsupport
