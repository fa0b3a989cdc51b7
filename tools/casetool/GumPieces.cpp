#include "tools/casetool/GumPieces.h"

#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "platform/fs.h"
#include "tools/casetool/ArchBuilder.h"

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace casetool {

namespace {

// Rows of the skirt; the slope falls 60 degrees below the crown's base
// plane, as attached gum does. The skirt ends at one depth below the biting
// level (crown tops share it), so the gum's edge runs level along the jaw
// whatever the crown's height: about 6 mm from the gum line.
constexpr int kRows = 6;
constexpr double kOutward = 0.5;
constexpr double kDownward = 0.866;
constexpr double kEdgeBelowTop = 16.5;
constexpr double kMinDrop = 3.0;

// The longest closed chain of border edges (edges of one triangle only).
std::vector<vtkIdType> LongestBorder(vtkPolyData* mesh) {
    std::map<std::pair<vtkIdType, vtkIdType>, int> edges;
    vtkCellArray* polys = mesh->GetPolys();
    if (!polys) return {};
    vtkNew<vtkIdList> ids;
    for (polys->InitTraversal(); polys->GetNextCell(ids);) {
        const vtkIdType n = ids->GetNumberOfIds();
        for (vtkIdType i = 0; i < n; ++i) {
            vtkIdType a = ids->GetId(i), b = ids->GetId((i + 1) % n);
            if (a > b) std::swap(a, b);
            ++edges[{a, b}];
        }
    }
    std::multimap<vtkIdType, vtkIdType> links;
    for (const auto& [edge, count] : edges)
        if (count == 1) {
            links.emplace(edge.first, edge.second);
            links.emplace(edge.second, edge.first);
        }
    std::vector<vtkIdType> best;
    std::map<vtkIdType, bool> used;
    for (const auto& [start, unusedNext] : links) {
        (void)unusedNext;
        if (used[start]) continue;
        std::vector<vtkIdType> chain{start};
        used[start] = true;
        vtkIdType current = start, previous = -1;
        for (;;) {
            vtkIdType next = -1;
            auto range = links.equal_range(current);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second != previous && !used[it->second]) {
                    next = it->second;
                    break;
                }
            if (next < 0) break;
            used[next] = true;
            chain.push_back(next);
            previous = current;
            current = next;
        }
        if (chain.size() > best.size()) best = std::move(chain);
    }
    return best;
}

// Whether the loop, seen along the axis, runs round the point: the angle it
// turns through about the point is a whole turn.
bool Surrounds(const std::vector<Vector3d>& loop, const Vector3d& point, const Vector3d& axis) {
    Vector3d e1 = std::abs(axis.x) < 0.9 ? Vector3d::Cross(axis, Vector3d(1, 0, 0)) : Vector3d::Cross(axis, Vector3d(0, 1, 0));
    e1.Normalize();
    const Vector3d e2 = Vector3d::Cross(axis, e1);
    double turned = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Vector3d a = loop[i] - point, b = loop[(i + 1) % loop.size()] - point;
        turned += std::atan2(a.Dot(e1) * b.Dot(e2) - a.Dot(e2) * b.Dot(e1), a.Dot(e1) * b.Dot(e1) + a.Dot(e2) * b.Dot(e2));
    }
    return std::abs(turned) > M_PI;
}

}  // namespace

vtkSmartPointer<vtkPolyData> BuildGumPiece(ToothActor* tooth) {
    vtkPolyData* mesh = tooth ? tooth->GetMesh() : nullptr;
    if (!mesh) return nullptr;
    const std::vector<vtkIdType> border = LongestBorder(mesh);
    const int n = static_cast<int>(border.size());
    if (n < 3) return nullptr;
    // The crown's own axes: Z up towards the biting side.
    ToothLocalFrame* frame = tooth->GetFrame(0);
    Vector3d up = frame->GetZAxis();
    up.Normalize();
    const Vector3d centre = frame->HomePoint;
    double top = -1e30;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        top = std::max(top, (Vector3d(p[0], p[1], p[2]) - centre).Dot(up));
    }

    // The skirt leans out from the middle of what the border surrounds: the
    // crown's axis when the border runs round it, else the border's own
    // middle (a scanned crown opened only at its lowest corner), so that
    // each side of the border falls away on its own side.
    std::vector<Vector3d> rim(static_cast<std::size_t>(n));
    Vector3d rimMiddle(0, 0, 0);
    for (int j = 0; j < n; ++j) {
        double p[3];
        mesh->GetPoint(border[j], p);
        rim[j] = Vector3d(p[0], p[1], p[2]);
        rimMiddle = rimMiddle + rim[j] * (1.0 / n);
    }
    const bool surrounds = Surrounds(rim, centre, up);
    const Vector3d from = surrounds ? centre : rimMiddle;
    std::vector<Vector3d> outs(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        Vector3d out = rim[j] - from;
        out = out - up * out.Dot(up);
        out.Normalize();
        outs[j] = out;
    }
    if (!surrounds) {
        // A small border is seldom round: seen from its middle its points
        // turn back and forth, and the skirt's rows, each leaning its own
        // way, would cross. The leanings are evened out along the border.
        const int reach = std::max(1, n / 8);
        std::vector<Vector3d> even(outs.size());
        for (int j = 0; j < n; ++j) {
            Vector3d sum(0, 0, 0);
            for (int k = -reach; k <= reach; ++k) sum = sum + outs[((j + k) % n + n) % n];
            sum = sum - up * sum.Dot(up);
            even[j] = sum.Length() > 1e-9 ? sum * (1.0 / sum.Length()) : outs[j];
        }
        outs = std::move(even);
    }

    vtkNew<vtkPoints> points;
    points->SetNumberOfPoints(static_cast<vtkIdType>(n) * (kRows + 1));
    for (int j = 0; j < n; ++j) {
        const Vector3d at = rim[j];
        const Vector3d out = outs[j];
        const double drop = std::max(kMinDrop, (at - centre).Dot(up) - (top - kEdgeBelowTop));
        const double length = drop / kDownward;
        for (int r = 0; r <= kRows; ++r) {
            const double s = r * length / kRows;
            const Vector3d q = at + out * (kOutward * s) - up * (kDownward * s);
            points->SetPoint(static_cast<vtkIdType>(r) * n + j, q.x, q.y, q.z);
        }
    }
    vtkNew<vtkCellArray> triangles;
    for (int r = 0; r < kRows; ++r)
        for (int j = 0; j < n; ++j) {
            const vtkIdType a = static_cast<vtkIdType>(r) * n + j, b = static_cast<vtkIdType>(r) * n + (j + 1) % n;
            const vtkIdType c = a + n, d = b + n;
            const vtkIdType t1[3] = {a, b, d}, t2[3] = {a, d, c};
            triangles->InsertNextCell(3, t1);
            triangles->InsertNextCell(3, t2);
        }
    auto piece = vtkSmartPointer<vtkPolyData>::New();
    piece->SetPoints(points);
    piece->SetPolys(triangles);
    return piece;
}

bool WriteGumPieces(DentalArchAssembly* arch, const std::string& caseFolder, std::string* error, int* written) {
    if (written) *written = 0;
    const std::string folder = files::JoinPath(caseFolder, "Working Folder\\GumStl");
    if (!files::MakeFolders(folder)) {
        if (error) *error = "cannot make the folder " + folder;
        return false;
    }
    for (int slot = 0; slot < 40; ++slot) {
        ToothActor* tooth = arch ? arch->GetTooth(slot) : nullptr;
        if (!tooth) continue;
        vtkSmartPointer<vtkPolyData> piece = BuildGumPiece(tooth);
        if (!piece) continue;
        char name[32];
        std::snprintf(name, sizeof name, "tooth_%02d.stl", tooth->GetToothNumber());
        const std::string path = files::JoinPath(folder, name);
        vtkNew<vtkSTLWriter> writer;
        writer->SetInputData(piece);
        writer->SetFileName(path.c_str());
        writer->SetFileTypeToBinary();
        if (!writer->Write()) {
            if (error) *error = "cannot write " + path;
            return false;
        }
        if (written) ++*written;
    }
    return true;
}

bool GenerateGumPieces(const std::string& caseFolder, std::string* error, int* written) {
    ToothDataFile file;
    if (!file.Read(files::FindPath(caseFolder, "toothdata.dat"))) {
        if (error) *error = file.GetLastError();
        return false;
    }
    vtkSmartPointer<DentalArchAssembly> arch = BuildArchModel(file);
    const bool ok = WriteGumPieces(arch, caseFolder, error, written);
    arch = nullptr;  // the model goes before the file whose meshes it uses
    return ok;
}

}  // namespace casetool
