// How well a gum fits its teeth, measured on the meshes a clinician sees:
// whether the gum meets every crown at its gum line, whether it covers any of
// a crown above the gum line, whether it folds back on itself or passes
// through itself. The gum of each jaw and the teeth are taken in the scene.
#pragma once

#include "support/GumShape.h"

#include "core/VectorTypes.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "core/ToothLocalFrame.h"
#include "gum/GumFoldRule.h"
#include "gum/GumGridFaults.h"

#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkIdList.h>
#include <vtkIntersectionPolyDataFilter.h>
#include <vtkMatrix4x4.h>
#include <vtkOBBTree.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkStaticCellLocator.h>
#include <vtkTransform.h>
#include <vtkTriangle.h>
#include <vtkTriangleFilter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Limits of a fitting gum.
constexpr double kGumLineReach = gum::repair::kLineReachMm;  // a gum-line point lies this close to its jaw's gum
constexpr double kCrownClearance = 0.5;    // crown this far above its gum line stays uncovered
// Folds and papillae as the gum's own fit reckons them.
constexpr double kFoldAngle = gum::kFoldApartDegrees;    // neighbouring gum triangles never face apart by more
constexpr double kPapillaReach = gum::kPapillaReachMm;   // folds this close to where two crowns' gum lines meet are papillae
constexpr double kInsideDepth = gum::repair::kCoveredDeeperThanMm;  // a crown point counts as covered this deep inside the gum

struct GumFit {
    double gumLineGap = 0.0;     // largest distance of a gum-line point from its jaw's gum
    int gumLinePointsOff = 0;    // gum-line points farther than kGumLineReach
    int coveredCrownPoints = 0;  // crown points above the clearance inside the gum
    int folds = 0;               // neighbouring triangle pairs facing apart, outside the papillae
    int selfIntersections = 0;   // pairs of gum triangles without a shared corner that cross
    int crossingsByVtk = 0;      // the same, as VTK's intersection filter finds them
    int missingJaws = 0;         // jaws with teeth but no gum triangles
    std::string worstTooth;      // where the largest gum-line gap is: the tooth and the part of its line
    std::string places;          // where the folds, crossings and covered points are, tooth by tooth
    GumShape shape;              // ends, sheets and fins, the edge along the gum lines, flanges

    // Where the gum meets the crowns, and as a surface.
    bool Holds() const {
        return missingJaws == 0 && gumLinePointsOff == 0 && coveredCrownPoints == 0 && folds == 0 &&
               selfIntersections == 0 && crossingsByVtk == 0;
    }
    // ... and its shape as a clinician reads it.
    bool HoldsEveryMeasure() const { return Holds() && shape.Holds(); }
    std::string Describe() const {
        char text[256];
        std::snprintf(text, sizeof text,
                      "gum-line gap %.2f mm (%d points beyond %.1f, worst %s), covered crown points %d, folds %d, "
                      "self-intersections %d (VTK's filter %d), jaws without gum %d",
                      gumLineGap, gumLinePointsOff, kGumLineReach, worstTooth.c_str(), coveredCrownPoints, folds,
                      selfIntersections, crossingsByVtk, missingJaws);
        return (places.empty() ? std::string(text) : std::string(text) + "; at " + places) + "; " +
               shape.Describe();
    }
};

namespace gumfit {

inline Vector3d Apply(vtkTransform* t, const Vector3d& p) {
    double q[3];
    t->TransformPoint(&p.x, q);
    return Vector3d(q[0], q[1], q[2]);
}

// The gum of one jaw as triangles over merged points: the skinned grid and
// its caps are appended without sharing points.
inline vtkSmartPointer<vtkPolyData> MergedTriangles(vtkPolyData* gum) {
    vtkNew<vtkTriangleFilter> triangles;
    triangles->SetInputData(gum);
    triangles->PassLinesOff();
    triangles->PassVertsOff();
    vtkNew<vtkCleanPolyData> clean;
    clean->SetInputConnection(triangles->GetOutputPort());
    clean->PointMergingOn();
    clean->SetTolerance(0.0);
    clean->ConvertPolysToLinesOff();
    clean->ConvertLinesToPointsOff();
    clean->Update();
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->DeepCopy(clean->GetOutput());
    return out;
}

struct Triangle {
    vtkIdType ids[3];
    Vector3d p[3];
    Vector3d normal;  // unit, zero for a degenerate triangle
    double lo[3], hi[3];
};

inline std::vector<Triangle> TrianglesOf(vtkPolyData* mesh) {
    std::vector<Triangle> out;
    vtkCellArray* polys = mesh->GetPolys();
    vtkNew<vtkIdList> ids;
    for (polys->InitTraversal(); polys->GetNextCell(ids);) {
        if (ids->GetNumberOfIds() != 3) continue;
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            t.ids[k] = ids->GetId(k);
            double q[3];
            mesh->GetPoint(t.ids[k], q);
            t.p[k].Set(q[0], q[1], q[2]);
        }
        if (t.ids[0] == t.ids[1] || t.ids[1] == t.ids[2] || t.ids[0] == t.ids[2]) continue;
        Vector3d n = Vector3d::Cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
        const double area2 = n.Length();
        t.normal = area2 > 1e-10 ? n * (1.0 / area2) : Vector3d(0, 0, 0);
        for (int a = 0; a < 3; ++a) {
            t.lo[a] = std::min({t.p[0][a], t.p[1][a], t.p[2][a]});
            t.hi[a] = std::max({t.p[0][a], t.p[1][a], t.p[2][a]});
        }
        out.push_back(t);
    }
    return out;
}

// Pairs of neighbouring triangles whose faces, taken with one orientation,
// turn away from each other by more than kFoldAngle, away from the papillae.
inline int CountFolds(const std::vector<Triangle>& tris, const std::vector<Vector3d>& papillae,
                      std::vector<Vector3d>* where = nullptr) {
    std::map<std::pair<vtkIdType, vtkIdType>, std::vector<std::pair<int, bool>>> edges;
    for (int i = 0; i < static_cast<int>(tris.size()); ++i)
        for (int k = 0; k < 3; ++k) {
            const vtkIdType a = tris[i].ids[k], b = tris[i].ids[(k + 1) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back({i, a < b});
        }
    const double limit = std::cos(kFoldAngle * M_PI / 180.0);
    int folds = 0;
    for (const auto& [edge, users] : edges) {
        if (users.size() != 2) continue;
        const Triangle& s = tris[users[0].first];
        const Triangle& t = tris[users[1].first];
        if (s.normal.Length() == 0.0 || t.normal.Length() == 0.0) continue;
        // Both walking the edge the same way means opposite orientation.
        const double sign = users[0].second == users[1].second ? -1.0 : 1.0;
        if (sign * s.normal.Dot(t.normal) >= limit) continue;
        Vector3d pa, pb;
        for (int k = 0; k < 3; ++k) {
            if (s.ids[k] == edge.first) pa = s.p[k];
            if (s.ids[k] == edge.second) pb = s.p[k];
        }
        const Vector3d m = (pa + pb) * 0.5;
        bool papilla = false;
        for (const Vector3d& q : papillae)
            if ((q - m).Length() < kPapillaReach) {
                papilla = true;
                break;
            }
        if (papilla) continue;
        ++folds;
        if (where) where->push_back(m);
    }
    return folds;
}

inline bool ShareCorner(const Triangle& s, const Triangle& t) {
    for (vtkIdType a : s.ids)
        for (vtkIdType b : t.ids)
            if (a == b) return true;
    return false;
}

// Crossing pairs of triangles that share no corner: a sweep along X with a
// box test before the exact one.
inline int CountSelfIntersections(std::vector<Triangle> tris, std::vector<Vector3d>* where = nullptr) {
    tris.erase(std::remove_if(tris.begin(), tris.end(), [](const Triangle& t) { return t.normal.Length() == 0.0; }),
               tris.end());
    std::sort(tris.begin(), tris.end(), [](const Triangle& a, const Triangle& b) { return a.lo[0] < b.lo[0]; });
    int crossings = 0;
    for (std::size_t i = 0; i < tris.size(); ++i) {
        const Triangle& s = tris[i];
        for (std::size_t j = i + 1; j < tris.size() && tris[j].lo[0] <= s.hi[0]; ++j) {
            const Triangle& t = tris[j];
            if (t.lo[1] > s.hi[1] || t.hi[1] < s.lo[1] || t.lo[2] > s.hi[2] || t.hi[2] < s.lo[2]) continue;
            if (ShareCorner(s, t)) continue;
            if (vtkTriangle::TrianglesIntersect(&s.p[0].x, &s.p[1].x, &s.p[2].x, &t.p[0].x, &t.p[1].x, &t.p[2].x) != 1)
                continue;
            ++crossings;
            if (where) where->push_back((s.p[0] + s.p[1] + s.p[2]) * (1.0 / 3.0));
        }
    }
    return crossings;
}

// Crossing pairs of triangles sharing no corner as VTK finds them: pairs of
// leaves of an oriented-box tree of the gum against itself, and the
// intersection filter's own triangle test. A check on the sweep above that
// shares neither its pair search nor its triangle test.
struct LeafPairs {
    vtkPolyData* mesh;
    std::set<std::pair<vtkIdType, vtkIdType>> crossing;
};

inline int CrossingsInLeaves(vtkOBBNode* a, vtkOBBNode* b, vtkMatrix4x4*, void* arg) {
    auto* pairs = static_cast<LeafPairs*>(arg);
    vtkNew<vtkIdList> s, t;
    for (vtkIdType i = 0; i < a->Cells->GetNumberOfIds(); ++i) {
        const vtkIdType ca = a->Cells->GetId(i);
        pairs->mesh->GetCellPoints(ca, s);
        if (s->GetNumberOfIds() != 3) continue;
        for (vtkIdType j = 0; j < b->Cells->GetNumberOfIds(); ++j) {
            const vtkIdType cb = b->Cells->GetId(j);
            if (cb <= ca) continue;
            pairs->mesh->GetCellPoints(cb, t);
            if (t->GetNumberOfIds() != 3) continue;
            bool shared = false;
            for (vtkIdType k = 0; k < 3 && !shared; ++k) shared = t->IsId(s->GetId(k)) >= 0;
            if (shared) continue;
            double p[3][3], q[3][3], from[3], to[3], surface[2];
            for (int k = 0; k < 3; ++k) {
                pairs->mesh->GetPoint(s->GetId(k), p[k]);
                pairs->mesh->GetPoint(t->GetId(k), q[k]);
            }
            int coplanar = 0;
            if (vtkIntersectionPolyDataFilter::TriangleTriangleIntersection(p[0], p[1], p[2], q[0], q[1], q[2],
                                                                            coplanar, from, to, surface, 1e-9) == 1)
                pairs->crossing.insert({ca, cb});
        }
    }
    return 0;
}

inline int CountCrossingsByVtk(vtkPolyData* mesh) {
    vtkNew<vtkOBBTree> tree;
    tree->SetDataSet(mesh);
    tree->SetNumberOfCellsPerNode(16);
    tree->BuildLocator();
    LeafPairs pairs{mesh, {}};
    vtkNew<vtkMatrix4x4> same;
    tree->IntersectWithOBBTree(tree, same, CrossingsInLeaves, &pairs);
    return static_cast<int>(pairs.crossing.size());
}

// Where a point of the gum lies: the tooth whose gum line is nearest, and
// "cap" when it lies beyond the jaw's first or last tooth's line along that
// tooth's mesio-distal axis. lines[i] belongs to slots[i], in the scene.
inline std::string PlaceOf(const Vector3d& p, const std::vector<int>& slots,
                           const std::vector<std::vector<Vector3d>>& lines, const std::vector<Vector3d>& axes) {
    double best = 1e300;
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const Vector3d& q : lines[i])
            if ((q - p).Length() < best) {
                best = (q - p).Length();
                at = i;
            }
    std::string name = "tooth " + std::to_string(slots[at]);
    if ((at == 0 || at + 1 == lines.size()) && !lines[at].empty()) {
        double lo = 1e300, hi = -1e300;
        for (const Vector3d& q : lines[at]) {
            lo = std::min(lo, q.Dot(axes[at]));
            hi = std::max(hi, q.Dot(axes[at]));
        }
        const double x = p.Dot(axes[at]);
        if (x < lo || x > hi) name += " cap";
    }
    return name;
}

// "what: place count, ..." for the places of one kind of fault, most first.
inline std::string CountPlaces(const char* what, const std::vector<std::string>& places) {
    if (places.empty()) return {};
    std::map<std::string, int> counts;
    for (const std::string& p : places) ++counts[p];
    std::vector<std::pair<int, std::string>> order;
    for (const auto& [place, count] : counts) order.push_back({-count, place});
    std::sort(order.begin(), order.end());
    std::string text = std::string(what) + ":";
    for (const auto& [count, place] : order) text += " " + place + " " + std::to_string(-count) + ",";
    text.pop_back();
    return text;
}

}  // namespace gumfit

// Measures the gum of both jaws (scene coordinates) against the teeth of the
// arch and their gum lines (per slot, points in the crown's mesh
// coordinates, as the gum-line finder returns them).
inline GumFit MeasureGumFit(DentalArchAssembly* arch, const std::vector<Vector3d> (&gumLines)[40], vtkPolyData* upperGum,
                            vtkPolyData* lowerGum) {
    GumFit fit;
    vtkPolyData* gums[2] = {upperGum, lowerGum};
    for (int jaw = 0; jaw < 2; ++jaw) {
        const int firstSlot = jaw == 0 ? 0 : 17, lastSlot = jaw == 0 ? 16 : 39;
        // The jaw's teeth, their transforms and gum lines in the scene.
        std::vector<int> slots;
        std::vector<vtkSmartPointer<vtkTransform>> worlds;
        for (int s = firstSlot; s <= lastSlot; ++s) {
            ToothActor* tooth = arch->GetTooth(s);
            if (!tooth || tooth->IsExtracted()) continue;
            auto world = vtkSmartPointer<vtkTransform>::New();
            tooth->GetWorldTransform(world, false);
            slots.push_back(s);
            worlds.push_back(world);
        }
        if (slots.empty()) continue;
        vtkPolyData* gum = gums[jaw];
        if (!gum || gum->GetNumberOfPolys() == 0) {
            ++fit.missingJaws;
            continue;
        }
        vtkSmartPointer<vtkPolyData> mesh = gumfit::MergedTriangles(gum);
        vtkNew<vtkStaticCellLocator> locator;
        locator->SetDataSet(mesh);
        locator->BuildLocator();

        // The gum meets every crown at its gum line.
        std::vector<std::vector<Vector3d>> lines(slots.size());
        std::vector<Vector3d> axes(slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // The line's extent along the tooth's mesio-distal axis, to name
            // the part of it where the gum stays off.
            const Vector3d x = arch->GetTooth(slots[i])->GetFrame(1)->GetXAxis();
            worlds[i]->TransformVector(&x.x, &axes[i].x);
            double lo = 1e300, hi = -1e300;
            for (const Vector3d& p : gumLines[slots[i]]) {
                lo = std::min(lo, p.Dot(x));
                hi = std::max(hi, p.Dot(x));
            }
            for (const Vector3d& p : gumLines[slots[i]]) {
                const Vector3d q = gumfit::Apply(worlds[i], p);
                lines[i].push_back(q);
                double closest[3], d2;
                vtkIdType cell;
                int sub;
                locator->FindClosestPoint(&q.x, closest, cell, sub, d2);
                const double d = std::sqrt(d2);
                if (d > kGumLineReach) ++fit.gumLinePointsOff;
                if (d > fit.gumLineGap) {
                    fit.gumLineGap = d;
                    const double f = hi > lo ? (p.Dot(x) - lo) / (hi - lo) : 0.5;
                    fit.worstTooth = "tooth " + std::to_string(slots[i]) +
                                     (f < 0.15   ? " at its end towards the next slot"
                                      : f > 0.85 ? " at its end towards the previous slot"
                                                 : " between its ends");
                }
            }
        }

        // Papillae: where a crown's gum line comes near its neighbour's.
        std::vector<Vector3d> papillae;
        for (std::size_t i = 0; i + 1 < slots.size(); ++i)
            for (const Vector3d& p : lines[i])
                for (const Vector3d& q : lines[i + 1])
                    if ((p - q).Length() < gum::kLinesMeetMm) {
                        papillae.push_back(p);
                        papillae.push_back(q);
                    }

        // No crown above its gum line lies inside the gum.
        std::vector<Vector3d> above;
        std::vector<int> owners;  // the slot of each point above
        for (std::size_t i = 0; i < slots.size(); ++i) {
            ToothActor* tooth = arch->GetTooth(slots[i]);
            const std::vector<Vector3d>& line = gumLines[slots[i]];
            vtkPolyData* crown = tooth->GetMesh();
            if (line.empty() || !crown) continue;
            Vector3d z = tooth->GetFrame(0)->ZVector;
            z.Normalize();
            for (vtkIdType k = 0; k < crown->GetNumberOfPoints(); ++k) {
                double c[3];
                crown->GetPoint(k, c);
                const Vector3d p(c[0], c[1], c[2]);
                // Height over the gum-line point nearest across the tooth.
                double best = 1e30, height = 0.0;
                for (const Vector3d& g : line) {
                    const Vector3d d = p - g;
                    const double along = d.Dot(z);
                    const double across = (d - z * along).Length();
                    if (across < best) {
                        best = across;
                        height = along;
                    }
                }
                if (height <= kCrownClearance) continue;
                above.push_back(gumfit::Apply(worlds[i], p));
                owners.push_back(slots[i]);
            }
        }
        std::vector<std::string> coveredAt;
        for (std::size_t k : InsideGum(above, mesh, kInsideDepth)) {
            ++fit.coveredCrownPoints;
            coveredAt.push_back("tooth " + std::to_string(owners[k]));
        }

        // The shape a clinician reads: the jaw's teeth and gum lines in the
        // scene, with its biting direction.
        JawInScene scene;
        scene.up = Vector3d(0, 0, 0);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            ToothActor* tooth = arch->GetTooth(slots[i]);
            Vector3d z = tooth->GetFrame(0)->ZVector, axis;
            z.Normalize();
            worlds[i]->TransformVector(&z.x, &axis.x);
            axis.Normalize();
            scene.up = scene.up + axis;
            if (lines[i].empty() || !tooth->GetMesh()) continue;
            ToothInScene t;
            t.slot = slots[i];
            t.line = lines[i];
            t.axis = axis;
            t.along = axes[i];
            vtkPolyData* crown = tooth->GetMesh();
            for (vtkIdType k = 0; k < crown->GetNumberOfPoints(); ++k) {
                double c[3];
                crown->GetPoint(k, c);
                t.crown.push_back(gumfit::Apply(worlds[i], Vector3d(c[0], c[1], c[2])));
            }
            scene.teeth.push_back(std::move(t));
        }
        scene.up.Normalize();
        fit.shape.Add(MeasureGumShape(scene, mesh, kInsideDepth));

        const std::vector<gumfit::Triangle> tris = gumfit::TrianglesOf(mesh);
        std::vector<Vector3d> folded, crossed;
        fit.folds += gumfit::CountFolds(tris, papillae, &folded);
        fit.selfIntersections += gumfit::CountSelfIntersections(tris, &crossed);
        fit.crossingsByVtk += gumfit::CountCrossingsByVtk(mesh);
        // Where, tooth by tooth.
        std::vector<std::string> foldsAt, crossingsAt;
        for (const Vector3d& p : folded) foldsAt.push_back(gumfit::PlaceOf(p, slots, lines, axes));
        for (const Vector3d& p : crossed) crossingsAt.push_back(gumfit::PlaceOf(p, slots, lines, axes));
        for (const std::string& part : {gumfit::CountPlaces("covered", coveredAt), gumfit::CountPlaces("folds", foldsAt),
                                        gumfit::CountPlaces("crossings", crossingsAt)})
            if (!part.empty()) fit.places += (fit.places.empty() ? "" : "; ") + part;
    }
    return fit;
}

// Creases down the gum's faces towards the lips, cheeks, tongue and palate:
// neighbouring triangles that bend by more than the normals' feature angle
// (the mapper shades such an edge as a dark line), away from the gum lines
// and from the gum's foot. A crease is a run of such edges beside one tooth;
// the end teeth, where the flanks turn into the end caps, are left out.
constexpr double kCreaseAngle = 30.0;
constexpr double kCreaseClearance = 2.0;  // from a gum line and from the foot
constexpr int kCreaseEdges = 3;           // sharp edges beside one tooth that make a crease
struct Creases {
    int count = 0;       // sharp edges beside teeth that have a crease
    std::string places;  // tooth by tooth, most first
};

inline Creases FlankCreases(DentalArchAssembly* arch, const std::vector<Vector3d> (&gumLines)[40], vtkPolyData* gum,
                            int jaw) {
    Creases creases;
    if (!gum || gum->GetNumberOfPolys() == 0) return creases;
    vtkSmartPointer<vtkPolyData> mesh = gumfit::MergedTriangles(gum);
    const std::vector<gumfit::Triangle> tris = gumfit::TrianglesOf(mesh);
    // The jaw's biting direction and middle, and its gum lines in the scene.
    Vector3d up(0, 0, 0), middle(0, 0, 0);
    std::vector<Vector3d> line;
    std::vector<int> owner;
    int teeth = 0;
    for (int s = jaw == 0 ? 1 : 17; s <= (jaw == 0 ? 16 : 32); ++s) {
        ToothActor* tooth = arch->GetTooth(s);
        if (!tooth || tooth->IsExtracted()) continue;
        vtkTransform* world = tooth->GetWorldTransformRef(false);
        Vector3d z = tooth->GetFrame(0)->ZVector, w;
        world->TransformVector(&z.x, &w.x);
        w.Normalize();
        up = up + w;
        double b[6];
        tooth->GetMesh()->GetBounds(b);
        middle = middle + gumfit::Apply(world, Vector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2));
        ++teeth;
        for (const Vector3d& p : gumLines[s]) {
            line.push_back(gumfit::Apply(world, p));
            owner.push_back(s);
        }
    }
    if (teeth == 0 || line.empty()) return creases;
    const int firstTooth = owner.front(), lastTooth = owner.back();
    up.Normalize();
    middle = middle * (1.0 / teeth);
    double foot = 1e300;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double g[3];
        mesh->GetPoint(i, g);
        foot = std::min(foot, Vector3d(g[0], g[1], g[2]).Dot(up));
    }
    std::map<std::pair<vtkIdType, vtkIdType>, std::vector<int>> edges;
    for (int i = 0; i < static_cast<int>(tris.size()); ++i)
        for (int k = 0; k < 3; ++k) {
            const vtkIdType a = tris[i].ids[k], b = tris[i].ids[(k + 1) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back(i);
        }
    const double limit = std::cos(kCreaseAngle * M_PI / 180.0);
    std::vector<std::string> at;
    for (const auto& [edge, users] : edges) {
        if (users.size() != 2) continue;
        const gumfit::Triangle& s = tris[users[0]];
        const gumfit::Triangle& t = tris[users[1]];
        if (s.normal.Length() == 0.0 || t.normal.Length() == 0.0) continue;
        if (std::fabs(s.normal.Dot(t.normal)) >= limit) continue;
        double p[3], q[3];
        mesh->GetPoint(edge.first, p);
        mesh->GetPoint(edge.second, q);
        const Vector3d m((p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2);
        if (m.Dot(up) < foot + kCreaseClearance) continue;
        // On a face towards the lips and cheeks or the tongue and palate.
        Vector3d radial = m - middle;
        radial = radial - up * radial.Dot(up);
        radial.Normalize();
        if (std::fabs(s.normal.Dot(radial)) < 0.5) continue;
        double nearest = 1e300;
        int who = -1;
        for (std::size_t i = 0; i < line.size(); ++i)
            if ((line[i] - m).Length() < nearest) {
                nearest = (line[i] - m).Length();
                who = owner[i];
            }
        if (nearest < kCreaseClearance || who == firstTooth || who == lastTooth) continue;
        at.push_back("tooth " + std::to_string(who));
    }
    std::map<std::string, int> perTooth;
    for (const std::string& place : at) ++perTooth[place];
    std::vector<std::string> creased;
    for (const std::string& place : at)
        if (perTooth[place] >= kCreaseEdges) creased.push_back(place);
    creases.count = static_cast<int>(creased.size());
    creases.places = gumfit::CountPlaces("creases", creased);
    return creases;
}

}  // namespace testsupport
