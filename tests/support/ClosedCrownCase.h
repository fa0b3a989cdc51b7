// The sample case with some crowns closed at their cervical end, as crowns
// segmented and closed for printing come: those crowns have no open border,
// so no gum line can be found on them.
#pragma once

#include "model/ToothDataFile.h"
#include "model/ToothMeshPolyData.h"
#include "platform/fs.h"
#include "tools/casetool/SampleCase.h"

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkPoints.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Closes the mesh's open border with a fan round the border's centre, wound
// as the crown's own triangles are.
inline void CloseCrown(vtkPolyData* mesh) {
    std::map<std::pair<vtkIdType, vtkIdType>, int> uses;
    std::vector<std::pair<vtkIdType, vtkIdType>> directed;
    vtkCellArray* polys = mesh->GetPolys();
    vtkNew<vtkIdList> ids;
    for (polys->InitTraversal(); polys->GetNextCell(ids);)
        for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) {
            const vtkIdType a = ids->GetId(k), b = ids->GetId((k + 1) % ids->GetNumberOfIds());
            ++uses[{std::min(a, b), std::max(a, b)}];
            directed.push_back({a, b});
        }
    std::vector<std::pair<vtkIdType, vtkIdType>> border;
    double centre[3] = {0, 0, 0};
    for (const auto& [a, b] : directed)
        if (uses[{std::min(a, b), std::max(a, b)}] == 1) {
            border.push_back({a, b});
            double p[3];
            mesh->GetPoint(a, p);
            for (int i = 0; i < 3; ++i) centre[i] += p[i];
        }
    if (border.empty()) return;
    for (double& c : centre) c /= static_cast<double>(border.size());
    const vtkIdType middle = mesh->GetPoints()->InsertNextPoint(centre);
    for (const auto& [a, b] : border) {
        const vtkIdType cap[3] = {b, a, middle};
        polys->InsertNextCell(3, cap);
    }
    mesh->Modified();
}

// Writes DIR/toothdata.dat: the sample with the crowns of the given slots
// closed. False with *error when it could not be written.
inline bool WriteCaseWithClosedCrowns(const std::string& dir, const std::vector<int>& closed, std::string* error) {
    std::unique_ptr<ToothDataFile> file = casetool::BuildSampleCase(casetool::SampleOptions(), error);
    if (!file) return false;
    for (int slot : closed)
        if (ToothMeshPolyData* mesh = file->GetToothMesh(slot)) CloseCrown(mesh);
    const std::vector<char> bytes = file->Encode(ToothDataFile::Pins::Keep);
    if (bytes.empty()) {
        if (error) *error = file->GetLastError();
        return false;
    }
    return files::ReplaceFile(dir + "/toothdata.dat", std::string(bytes.begin(), bytes.end()));
}

}  // namespace testsupport
