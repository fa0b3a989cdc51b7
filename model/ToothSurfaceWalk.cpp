// The walk over the crown surface along a direction: a cut of the crown by
// the plane through the start point that holds the direction, followed
// triangle by triangle. Attachments and brackets seat themselves with it.
#include "model/ToothActor.h"

#include "collision/CollidableMesh.h"
#include "model/GumLineCurve.h"

#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPolyData.h>

#include <cmath>
#include <cstring>

namespace {

// Used both as a distance and as a fraction of an edge: as a fraction, an edge of length 2 snaps
// within 0.02 of its ends.
constexpr double kSnap = 0.01;          // vertex snapping and edge tolerance
constexpr double kNoAngle = 180.0;      // best angle before any candidate
// A best angle below 180 by more than this shows that a candidate was found; accepted ones lie
// under 170 degrees.
constexpr double kAngleMargin = 0.00005;

// A zero vector comes back unchanged instead of being divided by zero. A cell without area thus
// gives a zero plane normal, for which IntersectEdgeWithPlane returns 0.
Vector3d Normalised(const Vector3d& v) {
    const double n = v.Length();
    return n > 0.0 ? v.Scale(1.0 / n) : v;
}

bool IsNoPoint(const Vector3d& p) { return p.x == -1.0 && p.y == -1.0 && p.z == -1.0; }

// Where the walk stands: a point in a cell, on a mesh vertex (edgeA -1,
// edgeB the vertex) or on an edge (edgeA, edgeB).
struct Place {
    Vector3d x{-1.0, -1.0, -1.0};
    int cell = -1;
    int edgeA = -1;
    int edgeB = -1;
};

// A crossing found at parameter t on the edge (a, b): a vertex when t lies
// within the tolerance of an end.
Place CrossingPlace(const Vector3d& x, double t, int cell, int a, int b, const Vector3d& pa, const Vector3d& pb) {
    Place p;
    p.cell = cell;
    if (std::fabs(t) < kSnap) {
        p.x = pa;
        p.edgeB = a;
    } else if (std::fabs(t - 1.0) < kSnap) {
        p.x = pb;
        p.edgeB = b;
    } else {
        p.x = x;
        p.edgeA = a;
        p.edgeB = b;
    }
    return p;
}

const int kEdges[3][2] = {{0, 1}, {1, 2}, {2, 0}};

}  // namespace

// Carries one walk from WalkOnSurface into WalkStep. The record is only borrowed here, and limit
// counts only while target is -1.
struct ToothActor::WalkState {
    GumLineCurve* record = nullptr;
    int count = 0;
    double walked = 0.0;
    Vector3d planePoint{0, 0, 0};  // every cutting plane passes through it
    Vector3d direction{0, 0, 0};
    int target = -1;
    float limit = 0.0f;
};

// Compares the height s of a over the plane with the change of height d along the edge; this needs
// n at unit length. Returns 2 for a crossing, 0 for an edge in the plane, 1 for one parallel to it
// and -1 for a crossing beyond the ends; x is set only for 2. Heights 1 and -1 give d = -2 and t =
// 0.5.
int ToothActor::IntersectEdgeWithPlane(const Vector3d& a, const Vector3d& b, const Vector3d& p, const Vector3d& n,
                                       Vector3d& x, double& t, double tolerance) {
    tolerance = std::fabs(tolerance);
    const double s = (a - p).Dot(n);
    const double d = (b - a).Dot(n);
    if (std::fabs(d) < 0.005) {
        t = 0.0;
        return std::fabs(s) < 0.005 ? 0 : 1;
    }
    t = -s / d;
    if (t < -tolerance || t > 1.0 + tolerance) return -1;
    x = a + (b - a) * t;
    if ((x - a).Length() < tolerance) {
        t = 0.0;
        x = a;
    }
    if ((x - b).Length() < tolerance) {
        t = 1.0;
        x = b;
    }
    return 2;
}

// Returns 0 for ahead, meaning below 170 degrees, 1 for backwards and 2 when v is too short to
// have a direction. With 2 the angle is not written, so callers test the result first.
int ToothActor::AngleBetween(const Vector3d& u, const Vector3d& v, double* angle) {
    if (v.Length() < 1e-6) return 2;
    const double c = Normalised(u).Dot(Normalised(v));
    double a;
    int result;
    // Rounding can push the cosine just past 1 or -1, where acos gives NaN; both ends are settled
    // without it.
    if (std::fabs(c - 1.0) < 5e-6) {
        a = 0.0;
        result = 0;
    } else if (std::fabs(c + 1.0) < 5e-6) {
        a = 180.0;
        result = 1;
    } else {
        a = std::acos(c) * 57.2957;
        result = a < 170.0 ? 0 : 1;
    }
    if (angle != nullptr) *angle = a;
    return result;
}

// Takes the triangle from Collidable when that holds the cell and otherwise from the mesh, where
// only the first three points count. After false, ids and corners must not be used.
bool ToothActor::CellCorners(int cell, int ids[3], Vector3d corners[3]) const {
    if (Mesh == nullptr || cell < 0 || cell >= Mesh->GetNumberOfCells()) return false;
    if (Collidable != nullptr && cell < Collidable->GetNumberOfTriangles() &&
        !Collidable->GetPointList().empty()) {
        Collidable->GetTrianglePoints(cell, corners[0], corners[1], corners[2], ids);
        return ids[0] >= 0;
    }
    vtkNew<vtkIdList> points;
    Mesh->GetCellPoints(cell, points);
    if (points->GetNumberOfIds() < 3) return false;
    for (int k = 0; k < 3; ++k) {
        ids[k] = static_cast<int>(points->GetId(k));
        double p[3];
        Mesh->GetPoint(points->GetId(k), p);
        corners[k].Set(p[0], p[1], p[2]);
    }
    return true;
}

// The length is twice the triangle's area, so callers normalise after their own cross product; an
// unusable cell gives the zero vector.
Vector3d ToothActor::CellNormal(int cell) const {
    int ids[3];
    Vector3d c[3];
    if (!CellCorners(cell, ids, c)) return Vector3d(0, 0, 0);
    return Vector3d::Cross(c[1] - c[0], c[2] - c[0]);
}

namespace {

// The first cell across the edge (a, b) from cell; -1 on the mesh border.
int NeighbourAcross(vtkPolyData* mesh, int cell, int a, int b) {
    vtkNew<vtkIdList> neighbours;
    mesh->GetCellEdgeNeighbors(cell, a, b, neighbours);
    return neighbours->GetNumberOfIds() > 0 ? static_cast<int>(neighbours->GetId(0)) : -1;
}

void CellsAround(vtkPolyData* mesh, int point, vtkIdList* cells) { mesh->GetPointCells(point, cells); }

// Two triangles may list their shared edge in opposite directions.
bool SameEdge(int a, int b, int c, int d) { return (a == c && b == d) || (a == d && b == c); }

}  // namespace

// Finds the first place ahead of the start, then lets WalkStep follow the surface from there and
// returns the filled record. The start is tried as a vertex, then within startCell, then across an
// edge it lies on. The two unnamed vectors have no effect.
std::unique_ptr<GumLineCurve> ToothActor::WalkOnSurface(int startHint, const Vector3d& start, int startCell,
                                                        const Vector3d&, int targetCell, const Vector3d& direction,
                                                        const Vector3d&, int& count, float lengthLimit) {
    const Vector3d& d = direction;
    Vector3d s = start;
    // The plane holds both the cell's normal and d: for normal (0,0,1) and d (1,0,0) its own
    // normal is (0,1,0), so the cut runs along x.
    Vector3d plane = Normalised(Vector3d::Cross(CellNormal(startCell), d));
    Place begin;
    double best = kNoAngle;

    int ids[3];
    Vector3d corners[3];
    const bool haveCell = CellCorners(startCell, ids, corners);

    // Near a vertex: cut through the vertex, over the cells around it.
    int vertex = -1;
    if (haveCell) {
        for (int k = 0; k < 3 && vertex < 0; ++k)
            if ((s - corners[k]).Length() < kSnap) {
                vertex = ids[k];
                s = corners[k];
            }
    }
    if (vertex >= 0) {
        vtkNew<vtkIdList> around;
        CellsAround(Mesh, vertex, around);
        for (vtkIdType i = 0; i < around->GetNumberOfIds(); ++i) {
            const int c = static_cast<int>(around->GetId(i));
            int cids[3];
            Vector3d cc[3];
            if (!CellCorners(c, cids, cc)) continue;
            plane = Normalised(Vector3d::Cross(CellNormal(c), d));
            for (const auto& e : kEdges) {
                // Edges that touch the vertex would meet the plane at the start itself; only the
                // opposite edge can lead on.
                if (cids[e[0]] == vertex || cids[e[1]] == vertex) continue;
                Vector3d x;
                double t, angle;
                if (IntersectEdgeWithPlane(cc[e[0]], cc[e[1]], s, plane, x, t, kSnap) != 2) continue;
                if (AngleBetween(d, x - s, &angle) == 0 && angle < best) {
                    best = angle;
                    begin = CrossingPlace(x, t, c, cids[e[0]], cids[e[1]], cc[e[0]], cc[e[1]]);
                }
            }
        }
    }
    const bool startedAtVertex = vertex >= 0 && best < kNoAngle - kAngleMargin;

    if (!startedAtVertex && haveCell) {
        begin = Place();
        best = kNoAngle;
        plane = Normalised(Vector3d::Cross(CellNormal(startCell), d));
        int onEdgeA = -1, onEdgeB = -1;
        for (const auto& e : kEdges) {
            const Vector3d& a = corners[e[0]];
            const Vector3d& b = corners[e[1]];
            Vector3d x;
            double t, angle;
            const int r = IntersectEdgeWithPlane(a, b, s, plane, x, t, kSnap);
            // The edge lies in the plane, so the walk runs along it to the corner that is ahead.
            if (r == 0) {
                if (AngleBetween(d, a - s, &angle) == 0 && angle < best) {
                    best = angle;
                    begin.x = a;
                    begin.cell = startCell;
                    begin.edgeA = -1;
                    begin.edgeB = ids[e[0]];
                } else if (AngleBetween(d, b - s, &angle) == 0 && angle < best) {
                    best = angle;
                    begin.x = b;
                    begin.cell = startCell;
                    begin.edgeA = -1;
                    begin.edgeB = ids[e[1]];
                }
            } else if (r == 2) {
                const int forward = AngleBetween(d, x - s, &angle);
                if (forward == 0 && angle < best) {
                    best = angle;
                    begin = CrossingPlace(x, t, startCell, ids[e[0]], ids[e[1]], a, b);
                } else if (forward == 2 && startHint != -1) {
                    // The crossing coincides with the start, so the start lies on this edge; it is
                    // remembered only when startHint is not -1.
                    onEdgeA = ids[e[0]];
                    onEdgeB = ids[e[1]];
                }
            }
        }
        Place fromNeighbour;
        if (onEdgeA >= 0) {
            // The start point lies on an edge: the walk may leave through it.
            const int next = NeighbourAcross(Mesh, startCell, onEdgeA, onEdgeB);
            int nids[3];
            Vector3d nc[3];
            if (next >= 0 && CellCorners(next, nids, nc)) {
                plane = Normalised(Vector3d::Cross(CellNormal(next), d));
                for (const auto& e : kEdges) {
                    if (SameEdge(nids[e[0]], nids[e[1]], onEdgeA, onEdgeB)) continue;
                    Vector3d x;
                    double t, angle;
                    if (IntersectEdgeWithPlane(nc[e[0]], nc[e[1]], s, plane, x, t, kSnap) != 2) continue;
                    if (AngleBetween(d, x - s, &angle) == 0 && angle < best) {
                        fromNeighbour = CrossingPlace(x, t, next, nids[e[0]], nids[e[1]], nc[e[0]], nc[e[1]]);
                        break;
                    }
                }
            }
        }
        // The neighbour counts only when startCell offered nothing ahead.
        if (!(best < kNoAngle - kAngleMargin)) {
            begin = fromNeighbour;
        }
        // With no way ahead, x is still the no-point mark; unless startCell is the target,
        // WalkStep records it once and returns false.
        if (begin.cell < 0) begin.cell = startCell;
    }
    if (begin.cell < 0) begin.cell = startCell;

    auto record = std::make_unique<GumLineCurve>();
    // Clears every field and all unused points at once; this needs GumLineCurve to stay plain
    // data.
    std::memset(record.get(), 0, sizeof *record);
    for (int k = 0; k < 3; ++k) {
        // Whatever the field names suggest, startPoint receives the plane normal and targetPoint
        // the given start before snapping.
        record->startPoint[k] = static_cast<float>(plane[k]);
        record->targetPoint[k] = static_cast<float>(start[k]);
    }
    WalkState w;
    w.record = record.get();
    w.planePoint = s;
    w.direction = d;
    w.target = targetCell;
    w.limit = lengthLimit;
    const bool ended = WalkStep(w, begin.x, begin.cell, begin.edgeA, begin.edgeB);
    count = w.count;
    // A walk that begins in the target cell records nothing, giving count 0 and lastIndex -1.
    record->lastIndex = w.count - 1;
    // Here the one recorded point is the mark, and the real start replaces it.
    if (!ended && IsNoPoint(begin.x)) {
        for (int k = 0; k < 3; ++k) record->points[0][k] = start[k];
    }
    return record;
}

// Runs the whole walk in a loop, not a single step. True means that it reached the target or was
// stopped by a limit, with endCell the target or -1; false means that there was no valid start or
// no way on, the latter with endCell -2.
bool ToothActor::WalkStep(WalkState& w, Vector3d x, int cell, int edgeA, int edgeB) {
    GumLineCurve* rec = w.record;
    const Vector3d& d = w.direction;
    for (;;) {
        // Tested before recording, so the place in the target cell is not in the record.
        if (cell >= 0 && cell == w.target) {
            rec->endCell = w.target;
            return true;
        }
        if (w.count < GumLineCurve::kMaxPoints) {
            const int i = w.count;
            for (int k = 0; k < 3; ++k) rec->points[i][k] = x[k];
            rec->cellIds[i] = cell;
            rec->edgeIds[i][0] = edgeA;
            rec->edgeIds[i][1] = edgeB;
            // This is the cutting plane's normal, not the surface's.
            const Vector3d n = Normalised(Vector3d::Cross(CellNormal(cell), d));
            for (int k = 0; k < 3; ++k) rec->normals[i][k] = n[k];
            w.count += 1;
            // Marks the end of the list; a full record has no room for the mark.
            if (w.count < GumLineCurve::kMaxPoints)
                for (int k = 0; k < 3; ++k) rec->points[w.count][k] = -1.0;
        }
        if (IsNoPoint(x)) return false;
        // The length is checked after recording, so the last point may lie beyond it: with limit
        // 5, a step from 4.8 to 5.4 is kept and then ends the walk.
        if (w.count >= GumLineCurve::kMaxPoints || (w.target == -1 && w.walked > w.limit)) {
            rec->endCell = -1;
            return true;
        }

        Place next;
        bool targetAround = false;
        if (edgeA >= 0) {
            const int across = NeighbourAcross(Mesh, cell, edgeA, edgeB);
            int ids[3];
            Vector3d c[3];
            if (across >= 0 && CellCorners(across, ids, c)) {
                // The tilt follows the new cell, but the plane still goes through planePoint
                // rather than x, so rounding in x does not carry over into it.
                const Vector3d plane = Normalised(Vector3d::Cross(CellNormal(across), d));
                for (const auto& e : kEdges) {
                    // The edge just crossed would give x again and hold the walk in place.
                    if (SameEdge(ids[e[0]], ids[e[1]], edgeA, edgeB)) continue;
                    Vector3d cross;
                    double t;
                    const int r = IntersectEdgeWithPlane(c[e[0]], c[e[1]], w.planePoint, plane, cross, t, kSnap);
                    if (r == 2) {
                        next = CrossingPlace(cross, t, across, ids[e[0]], ids[e[1]], c[e[0]], c[e[1]]);
                        break;
                    }
                    if (r == 0) {
                        int pick = -1;
                        if (AngleBetween(d, c[e[0]] - x) == 0)
                            pick = 0;
                        else if (AngleBetween(d, c[e[1]] - x) == 0)
                            pick = 1;
                        if (pick >= 0) {
                            next.x = c[e[pick]];
                            next.cell = across;
                            next.edgeA = -1;
                            next.edgeB = ids[e[pick]];
                            break;
                        }
                    }
                }
            }
        } else {
            const int vertex = edgeB;
            vtkNew<vtkIdList> around;
            CellsAround(Mesh, vertex, around);
            double best = kNoAngle;
            for (vtkIdType i = 0; i < around->GetNumberOfIds(); ++i) {
                const int c2 = static_cast<int>(around->GetId(i));
                // A target cell that touches this vertex counts as reached, though only if a step
                // on is found: cell becomes the target below and the next round ends the walk.
                if (c2 == w.target) targetAround = true;
                int ids[3];
                Vector3d c[3];
                if (!CellCorners(c2, ids, c)) continue;
                const Vector3d plane = Normalised(Vector3d::Cross(CellNormal(c2), d));
                for (const auto& e : kEdges) {
                    if (ids[e[0]] == vertex || ids[e[1]] == vertex) continue;
                    Vector3d cross;
                    double t, angle;
                    if (IntersectEdgeWithPlane(c[e[0]], c[e[1]], w.planePoint, plane, cross, t, kSnap) != 2) continue;
                    if (AngleBetween(d, cross - x, &angle) == 0 && angle < best) {
                        best = angle;
                        next = CrossingPlace(cross, t, c2, ids[e[0]], ids[e[1]], c[e[0]], c[e[1]]);
                    }
                }
            }
            if (!(best < kNoAngle - kAngleMargin)) next = Place();
        }
        // Reached at the mesh border or when nothing lies ahead; the points recorded so far stay
        // in the record.
        if (next.cell < 0) {
            rec->endCell = -2;
            return false;
        }
        w.walked += (next.x - x).Length();
        x = next.x;
        cell = targetAround ? w.target : next.cell;
        edgeA = next.edgeA;
        edgeB = next.edgeB;
    }
}
