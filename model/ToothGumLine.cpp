// The crown's gum line: the open border of the crown mesh, walked from the
// border point below the pose frame's origin, cleaned of small loops and
// spikes, with a direction across the border at every point.
#include "model/ToothActor.h"

#include "core/ToothLocalFrame.h"
#include "platform/fs.h"

#include <vtkCellLocator.h>
#include <vtkCutter.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

Vector3d PointOf(vtkPolyData* mesh, int id) {
    double p[3];
    mesh->GetPoint(id, p);
    return Vector3d(p[0], p[1], p[2]);
}

// An edge that no other cell shares lies on the open border. The mesh needs its cell links built,
// since VTK finds the neighbours through them.
bool IsBorderEdge(vtkPolyData* mesh, int cell, int a, int b) {
    vtkNew<vtkIdList> neighbours;
    mesh->GetCellEdgeNeighbors(cell, a, b, neighbours);
    return neighbours->GetNumberOfIds() == 0;
}

}  // namespace

// Appends the border ids from current up to and including end, and returns how many it wrote; a
// result below 1 means the walk did not close. For a border a, b, c, d, the call with current b
// and both previous and end a stores b, c, d, a and returns 4.
int ToothActor::WalkBoundary(int current, int previous, int end, std::vector<char>& visited, std::vector<int>& ids,
                             int& writePos) {
    int count = 0;
    vtkNew<vtkIdList> cells;
    vtkNew<vtkIdList> cellPoints;
    while (current != end) {
        std::vector<int> candidates;
        Mesh->GetPointCells(current, cells);
        for (vtkIdType i = 0; i < cells->GetNumberOfIds(); ++i) {
            const int cell = static_cast<int>(cells->GetId(i));
            Mesh->GetCellPoints(cell, cellPoints);
            for (vtkIdType k = 0; k < cellPoints->GetNumberOfIds(); ++k) {
                const int w = static_cast<int>(cellPoints->GetId(k));
                // The previous test matters on the first step: end is not marked visited, so that
                // the walk can return to it, and without this test the walk would step straight
                // back and close after one edge.
                if (w == previous || w == current || visited[w]) continue;
                if (IsBorderEdge(Mesh, cell, current, w)) candidates.push_back(w);
            }
        }
        if (writePos >= static_cast<int>(ids.size())) return -1;
        ids[writePos++] = current;
        visited[current] = 1;
        ++count;
        previous = current;
        if (candidates.size() == 1) {
            current = candidates[0];
            continue;
        }
        if (candidates.empty()) return -count;
        // A vertex where the border branches: the first branch that closes wins.
        const int branchStart = writePos;
        for (int candidate : candidates) {
            // Ids written by a failed branch are overwritten by the next one, but its visited
            // marks stay. A candidate that is end itself closes at once and returns 1.
            writePos = branchStart;
            const int walked = WalkBoundary(candidate, previous, end, visited, ids, writePos);
            if (walked > 0) return count + walked;
        }
        break;
    }
    if (current != end || writePos >= static_cast<int>(ids.size())) return -1;
    ids[writePos++] = end;
    return count + 1;
}

// Looks for places where the line comes back within 0.1 of an earlier point and removes the spikes
// in between. The angle is taken between the directions to both neighbours, so a straight run
// gives pi and stays, while a point where the line doubles back gives nearly 0 and goes. Index 0
// is never removed.
std::vector<int> ToothActor::FilterGumLine(const std::vector<int>& ids) const {
    const int count = static_cast<int>(ids.size());
    std::vector<int> kept;
    if (Mesh == nullptr || count == 0) return kept;
    std::vector<char> removed(static_cast<std::size_t>(count), 0);
    std::vector<Vector3d> points;
    points.reserve(ids.size());
    for (int id : ids) points.push_back(PointOf(Mesh, id));

    for (int i = 0; i <= count - 2; ++i) {
        if (removed[i]) continue;
        std::vector<int> close;
        // Looks at most half the line ahead, and i + j stops at count - 2, so the closing point is
        // not compared. An offset of 1 has no points in between and removes nothing.
        for (int j = 1; j < count - i - 1 && j <= count / 2; ++j)
            if (!removed[i + j] && (points[i] - points[i + j]).Length() < 0.1) close.push_back(j);
        for (int j : close) {
            for (int k = i + 1; k < i + j; ++k) {
                if (removed[k]) continue;
                // Neighbours are the nearest points still kept, so earlier removals affect the
                // later angles.
                int before = k - 1;
                while (before >= 0 && removed[before]) --before;
                int after = k + 1;
                while (after < count && removed[after]) ++after;
                if (before < 0 || after >= count) continue;
                Vector3d u = points[before] - points[k];
                Vector3d v = points[after] - points[k];
                const double lu = u.Length(), lv = v.Length();
                if (lu <= 0.0 || lv <= 0.0) continue;
                // Rounding can push the quotient slightly past 1, where acos gives NaN; the
                // comparison below would then be false and keep the sharpest spikes.
                const double c = std::max(-1.0, std::min(1.0, u.Dot(v) / (lu * lv)));
                if (std::acos(c) < 0.16745329222222222) removed[k] = 1;
            }
        }
    }
    // The last walked point closes the loop: it is left out.
    for (int i = 0; i < count - 1; ++i)
        if (!removed[i]) kept.push_back(ids[i]);
    return kept;
}

// Measures the change of direction at each tested point, so here a straight run gives 0, unlike
// the angle in FilterGumLine. At each test ids[i - 1] is the point kept last, whichever branch ran
// before.
std::vector<int> ToothActor::FilterGumLineByTurn(const std::vector<int>& ids) const {
    const int count = static_cast<int>(ids.size());
    std::vector<int> kept;
    if (Mesh == nullptr || count == 0) return kept;
    kept.push_back(ids[0]);
    int i = 1;
    while (i <= count - 2) {
        const Vector3d in = PointOf(Mesh, ids[i]) - PointOf(Mesh, ids[i - 1]);
        const Vector3d out = PointOf(Mesh, ids[i + 1]) - PointOf(Mesh, ids[i]);
        const double li = in.Length(), lo = out.Length();
        // A repeated point makes no turn.
        const double turn =
            li > 0.0 && lo > 0.0 ? std::acos(std::max(-1.0, std::min(1.0, in.Dot(out) / (li * lo)))) : 0.0;
        if (turn < kMaxGumLineTurn) {
            kept.push_back(ids[i]);
            i += 1;
        } else {
            // The sharp corner goes; the line takes the point after it.
            kept.push_back(ids[i + 1]);
            // With a sharp corner at index 1, the line keeps 0 and 2 and goes on testing at 3;
            // point 2 is taken untested. If the point taken was the last one, the check after the
            // loop avoids adding it twice.
            i += 2;
        }
    }
    // The line keeps its end.
    if (count > 1 && kept.back() != ids[count - 1]) kept.push_back(ids[count - 1]);
    // A side output only: an empty path or a failed open skips the listing and leaves the returned
    // line unchanged.
    const std::string listing = files::MappedDrivePath("D:\\FilterPoints.txt");
    if (!listing.empty())
        if (std::FILE* f = std::fopen(listing.c_str(), "w")) {
            for (int id : kept) std::fprintf(f, "%d ", id);
            std::fclose(f);
        }
    return kept;
}

// Gives one vector per id, in the same order. For a step along +x with the normal along +z, d is
// (-1, 0, 0) and the cross product is (0, 1, 0): left of the walk, seen with the normal towards
// the viewer. Missing normals or coincident points give a zero vector.
std::vector<Vector3d> ToothActor::ComputeGumLineVectors(const std::vector<int>& ids) const {
    std::vector<Vector3d> vectors;
    vtkDataArray* normals = Mesh != nullptr ? Mesh->GetPointData()->GetNormals() : nullptr;
    const std::size_t n = ids.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3d p = PointOf(Mesh, ids[i]);
        // The line is a closed loop, so the last point takes the first as its successor.
        const Vector3d q = PointOf(Mesh, ids[(i + 1) % n]);
        Vector3d d = p - q;
        if (d.Length() > 0.0) d.Normalize();
        Vector3d m(0, 0, 0);
        if (normals != nullptr) {
            double t[3];
            normals->GetTuple(ids[i], t);
            m.Set(t[0], t[1], t[2]);
            if (m.Length() > 0.0) m.Normalize();
        }
        Vector3d v = Vector3d::Cross(d, m);
        if (v.Length() > 0.0) v.Normalize();
        vectors.push_back(v);
    }
    return vectors;
}

bool ToothActor::FindGumLine(ToothPointMarkers*) {
    if (Mesh == nullptr || Mesh->GetNumberOfPoints() == 0) return false;
    ToothLocalFrame* pose = Frames[1];

    // The border point below the pose origin, in the plane across the tooth.
    vtkNew<vtkPlane> cutPlane;
    cutPlane->SetOrigin(pose->HomePoint.x, pose->HomePoint.y, pose->HomePoint.z);
    cutPlane->SetNormal(pose->XVector.x, pose->XVector.y, pose->XVector.z);
    vtkNew<vtkCutter> cutter;
    cutter->SetInputData(Mesh);
    cutter->SetCutFunction(cutPlane);
    cutter->Update();
    vtkPolyData* cut = cutter->GetOutput();
    // A plane that misses the crown gives nothing to start from.
    if (cut == nullptr || cut->GetNumberOfPoints() == 0) return false;
    double lowest[3];
    cut->GetPoint(0, lowest);
    for (vtkIdType i = 1; i < cut->GetNumberOfPoints(); ++i) {
        double p[3];
        cut->GetPoint(i, p);
        if (p[2] < lowest[2]) std::copy(p, p + 3, lowest);
    }

    double closest[3], dist2;
    vtkIdType closestCell = -1;
    int subId;
    // The lowest cut point usually lies inside an edge, not on a vertex. The walk needs a vertex
    // id, so the closest cell is found first and then its nearest corner.
    GetCellLocator()->FindClosestPoint(lowest, closest, closestCell, subId, dist2);
    if (closestCell < 0) return false;
    vtkNew<vtkIdList> cellPoints;
    Mesh->GetCellPoints(closestCell, cellPoints);
    int vertex = -1;
    double nearest = 9999.0;
    for (vtkIdType k = 0; k < cellPoints->GetNumberOfIds(); ++k) {
        double p[3];
        Mesh->GetPoint(cellPoints->GetId(k), p);
        const double d = std::sqrt((p[0] - closest[0]) * (p[0] - closest[0]) + (p[1] - closest[1]) * (p[1] - closest[1]) +
                                   (p[2] - closest[2]) * (p[2] - closest[2]));
        if (d < nearest) {
            nearest = d;
            vertex = static_cast<int>(cellPoints->GetId(k));
        }
    }
    if (vertex < 0) return false;

    const int pointCount = static_cast<int>(Mesh->GetNumberOfPoints());
    std::vector<char> visited(static_cast<std::size_t>(pointCount), 0);
    // One entry more than the mesh has points, so a walk through all of them still has room for
    // its end.
    std::vector<int> ids(static_cast<std::size_t>(pointCount) + 1, -1);
    int walked = -1;
    vtkNew<vtkIdList> cells;
    Mesh->GetPointCells(vertex, cells);
    // Tries the cells around the vertex until a walk closes, using the first border edge of each.
    // Attempts share the visited marks but write ids from the start again.
    for (vtkIdType i = 0; i < cells->GetNumberOfIds() && walked < 1; ++i) {
        const int cell = static_cast<int>(cells->GetId(i));
        Mesh->GetCellPoints(cell, cellPoints);
        const vtkIdType n = cellPoints->GetNumberOfIds();
        for (vtkIdType k = 0; k < n; ++k) {
            const int a = static_cast<int>(cellPoints->GetId(k));
            const int b = static_cast<int>(cellPoints->GetId((k + 1) % n));
            if (!IsBorderEdge(Mesh, cell, a, b)) continue;
            int writePos = 0;
            walked = WalkBoundary(b, a, a, visited, ids, writePos);
            break;
        }
    }
    if (walked < 1) return false;

    ids.resize(static_cast<std::size_t>(walked));
    // Filtering comes first so that GumLineVectors matches GumLineIds index by index. The failure
    // returns above leave the previous gum line in place.
    GumLineIds = FilterGumLine(ids);
    GumLineCount = static_cast<int>(GumLineIds.size());
    GumLineVectors = ComputeGumLineVectors(GumLineIds);
    return true;
}
