/*
 * Turns rings of gum-line points into mesh coordinates and cuts one tooth's crown region into an
 * STL file. Build fills the section table and then calls CutTooth, which reads its ring from that
 * table. CutTooth marks the cells crossed by surface walks along the ring, floods from the tooth's
 * highest point until those cells stop it, and clips the marked cells by a plane per walk. The
 * flooded and clipped pieces are joined and written.
 */
#include "model/CrownRegionCutter.h"

#include "model/DentalArchAssembly.h"
#include "model/GumLineCurve.h"
#include "model/IToothGumLines.h"
#include "model/ToothActor.h"
#include "platform/fs.h"

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkClipPolyData.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cmath>
#include <deque>
#include <memory>

vtkStandardNewMacro(vtkMyLine);

namespace {

constexpr float kWalkLength = 15.0f;

// A zero vector comes back unchanged instead of being divided by zero, so callers may pass the
// difference of two equal points.
Vector3d Normalised(const Vector3d& v) {
    const double n = v.Length();
    return n > 0.0 ? v.Scale(1.0 / n) : v;
}

// The given cells of the mesh as a mesh of their own (float points, renumbered).
vtkSmartPointer<vtkPolyData> SubMesh(vtkPolyData* mesh, const std::vector<vtkIdType>& cells) {
    auto out = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    vtkNew<vtkCellArray> polys;
    // Maps old point numbers to new ones, -1 meaning not copied yet, so a shared point is copied
    // once. Cells (7, 9, 4) and (9, 4, 2) become (0, 1, 2) and (1, 2, 3).
    std::vector<vtkIdType> renumbered(static_cast<std::size_t>(mesh->GetNumberOfPoints()), -1);
    vtkNew<vtkIdList> ids;
    for (vtkIdType cell : cells) {
        mesh->GetCellPoints(cell, ids);
        std::vector<vtkIdType> fresh;
        for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) {
            vtkIdType& r = renumbered[static_cast<std::size_t>(ids->GetId(k))];
            if (r < 0) r = points->InsertNextPoint(mesh->GetPoint(ids->GetId(k)));
            fresh.push_back(r);
        }
        polys->InsertNextCell(static_cast<vtkIdType>(fresh.size()), fresh.data());
    }
    out->SetPoints(points);
    out->SetPolys(polys);
    return out;
}

}  // namespace

std::string CrownRegionCutter::OutputPath() { return files::MappedDrivePath("d://ddd.stl"); }

void CrownRegionCutter::Build() {
    if (GumLines == nullptr || DentalArch == nullptr) return;
    // Both sides together: 4 points per side make a ring of 8. CutTooth takes at most 10, so 6 per
    // side, giving 12, is refused there.
    const int k = 2 * GumLines->GetPointsPerSide();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* tooth = DentalArch->GetTooth(slot);
        if (tooth == nullptr) continue;
        const std::vector<TaggedPoint3f> ring = GumLines->GetToothSection(slot);
        // Dropped before the length test, so a tooth whose ring is now too short does not keep an
        // older section.
        Sections[slot].reset();
        // A section shorter than the ring it should hold has nothing to cut with.
        if (k <= 0 || static_cast<int>(ring.size()) < k) continue;
        vtkNew<vtkTransform> inverse;
        tooth->GetWorldTransform(inverse, true);
        auto local = std::make_unique<std::vector<TaggedPoint3f>>();
        for (int i = 0; i < k; ++i) {
            const double p[3] = {ring[i].x, ring[i].y, ring[i].z};
            double q[3];
            inverse->TransformPoint(p, q);
            TaggedPoint3f t;
            // The tag is carried over unchanged, since CutTooth hands it to the surface walk along
            // with the point.
            t.Set(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]), ring[i].tag);
            local->push_back(t);
        }
        Sections[slot] = std::move(local);
    }
    CutTooth(8, k);
}

int CrownRegionCutter::CutTooth(int slot, int n) {
    if (n > kMaxRingPoints || n < 1 || DentalArch == nullptr) return 0;
    ToothActor* tooth = DentalArch->GetTooth(slot);
    const std::vector<TaggedPoint3f>* ring = GetSection(slot);
    if (tooth == nullptr || ring == nullptr || static_cast<int>(ring->size()) < n) return 0;
    vtkPolyData* mesh = tooth->GetMesh();
    if (mesh == nullptr) return 0;

    TaggedPoint3f* highest = tooth->GetCachedHighestPoint();
    if (highest == nullptr) highest = tooth->GetHighestPointCached();
    if (highest == nullptr || highest->tag < 0 || highest->tag >= mesh->GetNumberOfPoints()) return 0;
    double top[3];
    mesh->GetPoint(highest->tag, top);
    const Vector3d topPoint(top[0], top[1], top[2]);

    // Walks between neighbouring ring points bound the region.
    std::vector<std::unique_ptr<GumLineCurve>> paths;
    for (int i = 0; i < n; ++i) {
        const TaggedPoint3f& a = (*ring)[i];
        // The modulo closes the ring: with n = 8 the last walk goes from point 7 to point 0.
        const TaggedPoint3f& b = (*ring)[(i + 1) % n];
        const Vector3d pa(a.x, a.y, a.z), pb(b.x, b.y, b.z);
        int count = 0;
        paths.emplace_back(tooth->WalkOnSurface(a.tag, pa, a.tag, Vector3d(0, 0, 0), b.tag, Normalised(pb - pa),
                                                Vector3d(0, 0, 0), count, kWalkLength));
    }

    const vtkIdType cellCount = mesh->GetNumberOfCells();
    std::vector<char> label(static_cast<std::size_t>(cellCount), 0);  // 1 border, 2 inside
    for (const auto& path : paths)
        for (int i = 0; i <= path->lastIndex && i < GumLineCurve::kMaxPoints; ++i)
            if (path->cellIds[i] >= 0 && path->cellIds[i] < cellCount) label[path->cellIds[i]] = 1;

    vtkNew<vtkIdList> around;
    mesh->GetPointCells(highest->tag, around);
    if (around->GetNumberOfIds() == 0) return 0;
    std::deque<vtkIdType> todo;
    const vtkIdType seed = around->GetId(0);
    // When the seed is itself a border cell the queue stays empty, no cell becomes inside, and
    // only clipped border pieces can be written.
    if (label[seed] == 0) {
        label[seed] = 2;
        todo.push_back(seed);
    }
    vtkNew<vtkIdList> corners, neighbours;
    while (!todo.empty()) {
        const vtkIdType cell = todo.front();
        todo.pop_front();
        mesh->GetCellPoints(cell, corners);
        const vtkIdType m = corners->GetNumberOfIds();
        for (vtkIdType k = 0; k < m; ++k) {
            mesh->GetCellEdgeNeighbors(cell, corners->GetId(k), corners->GetId((k + 1) % m), neighbours);
            for (vtkIdType e = 0; e < neighbours->GetNumberOfIds(); ++e) {
                const vtkIdType next = neighbours->GetId(e);
                if (label[next] != 0) continue;
                // Marked when queued, not when taken out, so a cell reached over several edges is
                // queued once. Border cells are already nonzero, which is what stops the flood at
                // them.
                label[next] = 2;
                todo.push_back(next);
            }
        }
    }

    std::vector<vtkIdType> inside;
    for (vtkIdType c = 0; c < cellCount; ++c)
        if (label[c] == 2) inside.push_back(c);
    vtkNew<vtkAppendPolyData> region;
    region->AddInputData(SubMesh(mesh, inside));
    for (const auto& path : paths) {
        std::vector<vtkIdType> border;
        for (int i = 0; i <= path->lastIndex && i < GumLineCurve::kMaxPoints; ++i)
            if (path->cellIds[i] >= 0 && path->cellIds[i] < cellCount) border.push_back(path->cellIds[i]);
        if (border.empty()) continue;
        const Vector3d origin(path->targetPoint[0], path->targetPoint[1], path->targetPoint[2]);
        Vector3d normal(path->startPoint[0], path->startPoint[1], path->startPoint[2]);
        // Keep the side of the highest point.
        if ((topPoint - origin).Dot(normal) < 0.0) normal = normal.Negate();
        vtkNew<vtkPlane> plane;
        plane->SetOrigin(origin.x, origin.y, origin.z);
        plane->SetNormal(normal.x, normal.y, normal.z);
        // vtkClipPolyData by default keeps the part where the plane function is positive, on the
        // side the normal points to, so the normal's sign has to be settled first.
        vtkNew<vtkClipPolyData> clip;
        clip->SetInputData(SubMesh(mesh, border));
        clip->SetClipFunction(plane);
        clip->Update();
        auto clipped = vtkSmartPointer<vtkPolyData>::New();
        clipped->DeepCopy(clip->GetOutput());
        region->AddInputData(clipped);
    }
    region->Update();

    const std::string path = OutputPath();
    if (path.empty()) return 0;
    const std::string::size_type slash = path.find_last_of('/');
    // The folder must exist first, as the writer opens the file but makes no directories.
    if (slash != std::string::npos) files::MakeFolders(path.substr(0, slash));
    vtkNew<vtkSTLWriter> writer;
    writer->SetFileName(path.c_str());
    writer->SetInputConnection(region->GetOutputPort());
    return writer->Write() == 1 ? 1 : 0;
}

// Projects p onto the line and normalises what is left. For a = (0, 0, 0), b = (2, 0, 0), p = (1,
// 3, 0) the foot is (1, 0, 0) and the result (0, 1, 0). A point on the line gives the zero vector;
// if a equals b, the direction runs from a to p.
Vector3f PointToLineDirection(const float p[3], const float a[3], const float b[3]) {
    const Vector3d P(p[0], p[1], p[2]), A(a[0], a[1], a[2]), B(b[0], b[1], b[2]);
    const Vector3d d = Normalised(B - A);
    const Vector3d foot = A + d * (P - A).Dot(d);
    const Vector3d r = Normalised(P - foot);
    return Vector3f(r);
}
