// The shape of a jaw's gum as a clinician reads it, beyond where it meets
// the crowns: it ends where the arch ends, nothing of it stands up above the
// gum lines as a sheet, flap or fin, its edge comes no higher up a crown than
// the crown's gum line, its flanks stand close by the crowns' cervical
// line on both sides of the arch instead of flaring out as a flange, and its
// flank towards the palate or the tongue runs on evenly instead of bulging
// out as a lobe beside a few teeth. Taken on the jaw's teeth and gum in the
// scene.
#pragma once

#include "core/VectorTypes.h"
#include "gum/GumGridFaults.h"
#include "gum/GumLingualFlanks.h"
#include "support/MeshCells.h"

#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSelectEnclosedPoints.h>
#include <vtkSmartPointer.h>
#include <vtkStaticCellLocator.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

// Limits of a gum that looks right; those the gum's own repair mends by, as
// it reckons them.
constexpr double kEndReach = 5.0;          // gum behind the last crown's distal face: half a molar, at most
constexpr double kRiseAboveLines = gum::repair::kRiseAboveLinesMm;  // gum above the highest gum line around it, at most
constexpr double kRiseWindow = gum::repair::kRiseWindowMm;  // the gum lines around a point: this much beyond the nearest
constexpr double kCervicalClearance = gum::repair::kCoveredAboveMm;  // crown this far above its gum line stays uncovered
constexpr double kCervicalBand = 1.0;      // ... up to this height, where the gum's edge would run
constexpr double kFlangeDepth = gum::repair::kFlangeDepthMm;  // the flanks are read this far down from the gum lines
constexpr double kLobeExcess = gum::repair::kLobeExcessMm;  // a flank beyond its mirror's or both neighbours', at most

// One tooth of the jaw in the scene: its gum line and its crown's points.
struct ToothInScene {
    int slot = 0;
    std::vector<Vector3d> line;
    std::vector<Vector3d> crown;
    Vector3d axis;   // the crown's axis towards its tip
    Vector3d along;  // its mesio-distal axis
};

// A jaw in the scene: its teeth in slot order and its biting direction.
struct JawInScene {
    Vector3d up;
    std::vector<ToothInScene> teeth;
};

struct GumShape {
    double endOverhang = 0.0;  // farthest gum behind a last crown's distal face
    int pointsBeyondEnds = 0;  // gum points beyond kEndReach
    double rise = 0.0;         // highest gum above the gum lines around it
    int risenPoints = 0;       // gum points higher than kRiseAboveLines
    double flange = 0.0;       // farthest gum out from the cervical line beyond its allowance
    int flangePoints = 0;      // gum points out beyond their allowance
    int coveredCervicalPoints = 0;  // crown points kCervicalClearance..kCervicalBand above the line, inside
    double lobe = 0.0;         // most a tooth's lingual flank reaches beyond its mirror's or both neighbours'
    int lobeTeeth = 0;         // teeth whose lingual flank stands out by more than kLobeExcess
    std::string places;

    bool Holds() const {
        return pointsBeyondEnds == 0 && risenPoints == 0 && flangePoints == 0 && coveredCervicalPoints == 0 &&
               lobeTeeth == 0;
    }
    std::string Describe() const {
        char text[400];
        std::snprintf(text, sizeof text,
                      "gum behind the last crowns %.2f mm (%d points beyond %.1f), above the gum lines %.2f mm "
                      "(%d points beyond %.1f), flange %.2f mm (%d points), covered cervical points %d, "
                      "lingual lobe %.2f mm (%d teeth beyond %.1f)",
                      endOverhang, pointsBeyondEnds, kEndReach, rise, risenPoints, kRiseAboveLines, flange,
                      flangePoints, coveredCervicalPoints, lobe, lobeTeeth, kLobeExcess);
        return places.empty() ? std::string(text) : std::string(text) + "; at " + places;
    }
    void Add(const GumShape& jaw) {
        endOverhang = std::max(endOverhang, jaw.endOverhang);
        pointsBeyondEnds += jaw.pointsBeyondEnds;
        rise = std::max(rise, jaw.rise);
        risenPoints += jaw.risenPoints;
        flange = std::max(flange, jaw.flange);
        flangePoints += jaw.flangePoints;
        coveredCervicalPoints += jaw.coveredCervicalPoints;
        lobe = std::max(lobe, jaw.lobe);
        lobeTeeth += jaw.lobeTeeth;
        if (!jaw.places.empty()) places += (places.empty() ? "" : "; ") + jaw.places;
    }
};

namespace gumshape {

inline Vector3d Across(const Vector3d& v, const Vector3d& up) { return v - up * v.Dot(up); }

inline Vector3d Middle(const std::vector<Vector3d>& points) {
    Vector3d sum(0, 0, 0);
    for (const Vector3d& p : points) sum = sum + p;
    return points.empty() ? sum : sum * (1.0 / static_cast<double>(points.size()));
}

// The tooth whose gum line comes nearest the point.
inline std::size_t NearestTooth(const JawInScene& jaw, const Vector3d& p) {
    double best = 1e300;
    std::size_t at = 0;
    for (std::size_t i = 0; i < jaw.teeth.size(); ++i)
        for (const Vector3d& q : jaw.teeth[i].line)
            if ((q - p).Length() < best) {
                best = (q - p).Length();
                at = i;
            }
    return at;
}

// True when (px, py) lies within the closed ring of points seen in the
// plane of u and v (crossings counted along a ray).
inline bool WithinRing(const std::vector<Vector3d>& ring, const Vector3d& u, const Vector3d& v, double px,
                       double py) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const double xi = ring[i].Dot(u), yi = ring[i].Dot(v);
        const double xj = ring[j].Dot(u), yj = ring[j].Dot(v);
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// True when the point, seen along the jaw's biting direction, lies within
// one of the crowns' gum lines (a closed loop round its crown's neck).
inline bool WithinAnyLine(const JawInScene& jaw, const Vector3d& p) {
    Vector3d u = Vector3d::Cross(jaw.up, Vector3d(1, 0, 0));
    if (u.Length() < 0.5) u = Vector3d::Cross(jaw.up, Vector3d(0, 1, 0));
    u.Normalize();
    Vector3d v = Vector3d::Cross(jaw.up, u);
    v.Normalize();
    const double px = p.Dot(u), py = p.Dot(v);
    for (const ToothInScene& t : jaw.teeth) {
        if (t.line.size() >= 3 && WithinRing(t.line, u, v, px, py)) return true;
    }
    return false;
}

inline std::string Count(const char* what, const std::vector<int>& slots) {
    if (slots.empty()) return {};
    std::vector<int> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    std::string text = std::string(what) + ":";
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        text += " tooth " + std::to_string(sorted[i]) + " " + std::to_string(j - i) + ",";
        i = j;
    }
    text.pop_back();
    return text;
}

}  // namespace gumshape

// The gum points beyond the jaw's two last crowns: past each one's distal
// face (the farthest of its crown away from its neighbour), among the points
// whose nearest gum line is its own.
inline void MeasureEnds(const JawInScene& jaw, const std::vector<Vector3d>& gum, GumShape& shape,
                        std::vector<int>& at) {
    if (jaw.teeth.size() < 2) return;
    for (const bool first : {true, false}) {
        const std::size_t end = first ? 0 : jaw.teeth.size() - 1, next = first ? 1 : jaw.teeth.size() - 2;
        const ToothInScene& tooth = jaw.teeth[end];
        // Along the crown's own mesio-distal axis, away from its neighbour:
        // a neighbour moved out of the arch leaves the distal face where it is.
        Vector3d distal = gumshape::Across(tooth.along, jaw.up);
        distal.Normalize();
        if (distal.Dot(gumshape::Middle(tooth.line) - gumshape::Middle(jaw.teeth[next].line)) < 0.0)
            distal = distal * -1.0;
        double face = -1e300;
        for (const Vector3d& p : tooth.crown) face = std::max(face, p.Dot(distal));
        for (const Vector3d& p : gum) {
            const double beyond = p.Dot(distal) - face;
            if (beyond <= 0.0 || gumshape::NearestTooth(jaw, p) != end) continue;
            shape.endOverhang = std::max(shape.endOverhang, beyond);
            if (beyond > kEndReach) {
                ++shape.pointsBeyondEnds;
                at.push_back(tooth.slot);
            }
        }
    }
}

// How high each gum point stands above the gum lines around it (seen along
// the jaw's biting direction: those within kRiseWindow of the nearest), and
// how far out across the arch from the cervical line it stands at its level.
inline void MeasureRiseAndFlanks(const JawInScene& jaw, const std::vector<Vector3d>& gum, GumShape& shape,
                                 std::vector<int>& risenAt, std::vector<int>& flangeAt) {
    struct LinePoint {
        Vector3d across;
        double height;
        int slot;
        Vector3d outward;  // across the arch at its tooth: buccal or lingual alike
    };
    std::vector<LinePoint> line;
    for (const ToothInScene& t : jaw.teeth) {
        Vector3d outward = Vector3d::Cross(jaw.up, gumshape::Across(t.along, jaw.up));
        outward.Normalize();
        for (const Vector3d& p : t.line)
            line.push_back({gumshape::Across(p, jaw.up), p.Dot(jaw.up), t.slot, outward});
    }
    if (line.empty()) return;
    for (const Vector3d& p : gum) {
        const Vector3d a = gumshape::Across(p, jaw.up);
        const double h = p.Dot(jaw.up);
        double nearest = 1e300;
        const LinePoint* closest = nullptr;
        for (const LinePoint& q : line) {
            const double d = (q.across - a).Length();
            if (d < nearest) {
                nearest = d;
                closest = &q;
            }
        }
        double highest = -1e300;
        for (const LinePoint& q : line)
            if ((q.across - a).Length() <= nearest + kRiseWindow) highest = std::max(highest, q.height);
        const double rise = h - highest;
        shape.rise = std::max(shape.rise, rise);
        if (rise > kRiseAboveLines) {
            ++shape.risenPoints;
            risenAt.push_back(closest->slot);
        }
        // Out from the cervical line across the arch: read only down to the
        // flanks' depth, below which the gum turns into the jaw. Along the
        // arch, over an extraction gap or behind the last crown, the ridge
        // runs on without crowns and stands out from none; within a crown's
        // cervical line, beneath the crown, it stands out from no side.
        const double depth = closest->height - h;
        if (depth > kFlangeDepth || gumshape::WithinAnyLine(jaw, p)) continue;
        const double across = std::fabs((a - closest->across).Dot(closest->outward));
        const double out = gum::repair::FlangeBeyondMm(across, depth);
        shape.flange = std::max(shape.flange, out);
        if (out > 0.0) {
            ++shape.flangePoints;
            flangeAt.push_back(closest->slot);
        }
    }
}

// How far each tooth's lingual flank reaches across the arch beyond its
// crown, seen along the biting direction as a clinician sees the arch, down
// to the gum's foot (gum::repair::LingualFlanks, which the gum's repair
// measures by too): among the gum points whose nearest crown outline is the
// tooth's own or a neighbour's, those beside it, outside every crown, on the
// side towards the middle of the arch. The crown's outline, not its gum
// line: a scanned crown's gum line may be a small loop on one side of its
// neck.
inline gum::repair::LingualFlanks FlanksOf(const JawInScene& jaw) {
    std::vector<gum::repair::FlankTooth> teeth;
    for (const ToothInScene& t : jaw.teeth) teeth.push_back({t.slot, gum::repair::OutlineOf(t.crown, jaw.up), t.along});
    return gum::repair::LingualFlanks(jaw.up, teeth);
}

// The teeth whose lingual flank reaches farther than the other side of the
// arch does about their mirror, or than both their neighbours', by more than
// kLobeExcess. About the mirror: the widest of the mirror's flank and its
// neighbours' there. A lobe on one side stands out from the whole flank
// facing it; a flank left narrow at one tooth, its crown moved towards the
// middle while the gum stayed, makes no lobe on the other side.
inline void MeasureLingualLobes(const JawInScene& jaw, const std::vector<Vector3d>& gum, GumShape& shape,
                                std::vector<int>& at) {
    const gum::repair::LingualFlanks flanks = FlanksOf(jaw);
    const std::vector<double> reach = flanks.Reaches(gum);
    const std::vector<double> bases = flanks.Bases(reach);
    for (std::size_t i = 0; i < jaw.teeth.size(); ++i) {
        if (bases[i] == gum::repair::LingualFlanks::kNoBase) continue;
        const double excess = reach[i] - bases[i];
        shape.lobe = std::max(shape.lobe, excess);
        if (excess > kLobeExcess) {
            ++shape.lobeTeeth;
            at.push_back(jaw.teeth[i].slot);
        }
    }
}

// How many times the closed gum winds round a point: the solid angles of its
// triangles summed, 1 inside (with the triangles facing out), 0 outside.
// Exact where a ray's count is not: two faces lying on each other, as a
// surface folded flat, meet a ray at one place and count as one crossing.
inline double WindingNumber(const Vector3d& x, vtkPolyData* gum) {
    double sum = 0.0;
    const vtkIdType n = gum->GetNumberOfCells();
    vtkNew<vtkIdList> ids;
    for (vtkIdType c = 0; c < n; ++c) {
        gum->GetCellPoints(c, ids);
        if (ids->GetNumberOfIds() != 3) continue;
        Vector3d p[3];
        double l[3];
        for (int k = 0; k < 3; ++k) {
            double q[3];
            gum->GetPoint(ids->GetId(k), q);
            p[k] = Vector3d(q[0], q[1], q[2]) - x;
            l[k] = p[k].Length();
        }
        // The solid angle of the triangle seen from x (Van Oosterom and Strackee).
        const double det = p[0].Dot(Vector3d::Cross(p[1], p[2]));
        const double den = l[0] * l[1] * l[2] + p[0].Dot(p[1]) * l[2] + p[1].Dot(p[2]) * l[0] + p[2].Dot(p[0]) * l[1];
        sum += 2.0 * std::atan2(det, den);
    }
    return sum / (4.0 * M_PI);
}

// Of the points, those inside the closed gum deeper than `depth`. The
// enclosed-points filter sorts them by rays; each it takes for inside is
// settled by the winding number, which no face folded flat misleads.
inline std::vector<std::size_t> InsideGum(const std::vector<Vector3d>& points, vtkPolyData* gum, double depth) {
    std::vector<std::size_t> inside;
    if (points.empty()) return inside;
    vtkNew<vtkPoints> candidates;
    for (const Vector3d& p : points) candidates->InsertNextPoint(p.x, p.y, p.z);
    vtkNew<vtkPolyData> cloud;
    cloud->SetPoints(candidates);
    vtkNew<vtkSelectEnclosedPoints> enclosed;
    enclosed->SetInputData(cloud);
    enclosed->SetSurfaceData(gum);
    enclosed->SetTolerance(1e-6);
    enclosed->Update();
    vtkNew<vtkStaticCellLocator> locator;
    locator->SetDataSet(gum);
    locator->BuildLocator();
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!enclosed->IsInside(static_cast<vtkIdType>(k))) continue;
        double closest[3], d2;
        vtkIdType cell;
        int sub;
        locator->FindClosestPoint(&points[k].x, closest, cell, sub, d2);
        if (std::sqrt(d2) > depth && std::abs(WindingNumber(points[k], gum)) > 0.5) inside.push_back(k);
    }
    return inside;
}

// Crown points a little above their gum line, where the gum's edge should
// run, that lie inside the gum: its edge runs up the crown there instead of
// along the crown's gum line.
inline void MeasureCervicalCover(const JawInScene& jaw, vtkPolyData* gum, double insideDepth, GumShape& shape,
                                 std::vector<int>& at) {
    std::vector<Vector3d> band;
    std::vector<int> owners;
    for (const ToothInScene& t : jaw.teeth) {
        if (t.line.empty()) continue;
        for (const Vector3d& p : t.crown) {
            // Height over the gum-line point nearest across the tooth.
            double best = 1e300, height = 0.0;
            for (const Vector3d& g : t.line) {
                const Vector3d d = p - g;
                const double along = d.Dot(t.axis);
                const double across = (d - t.axis * along).Length();
                if (across < best) {
                    best = across;
                    height = along;
                }
            }
            if (height <= kCervicalClearance || height > kCervicalBand) continue;
            band.push_back(p);
            owners.push_back(t.slot);
        }
    }
    for (std::size_t k : InsideGum(band, gum, insideDepth)) {
        ++shape.coveredCervicalPoints;
        at.push_back(owners[k]);
    }
}

inline GumShape MeasureGumShape(const JawInScene& jaw, vtkPolyData* gum, double insideDepth) {
    GumShape shape;
    if (!gum || gum->GetNumberOfPoints() == 0 || jaw.teeth.empty()) return shape;
    const std::vector<Vector3d> points = testsupport::PointsOf(gum);
    std::vector<int> endsAt, risenAt, flangeAt, coveredAt, lobeAt;
    MeasureEnds(jaw, points, shape, endsAt);
    MeasureRiseAndFlanks(jaw, points, shape, risenAt, flangeAt);
    MeasureCervicalCover(jaw, gum, insideDepth, shape, coveredAt);
    MeasureLingualLobes(jaw, points, shape, lobeAt);
    for (const std::string& part :
         {gumshape::Count("behind the last crown", endsAt), gumshape::Count("above the gum lines", risenAt),
          gumshape::Count("flange", flangeAt), gumshape::Count("cervical covered", coveredAt),
          gumshape::Count("lingual lobe", lobeAt)})
        if (!part.empty()) shape.places += (shape.places.empty() ? "" : "; ") + part;
    return shape;
}

}  // namespace testsupport
