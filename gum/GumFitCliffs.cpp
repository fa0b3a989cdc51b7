// The grid fit's pass that places a crest's climb from one gum line onto a
// much higher one beside it on the rows its place across the column gives.
#include "gum/GumFitPasses.h"
#include "gum/GumSurfaceCommon.h"

#include <cmath>

namespace gum::fit {

namespace {

// A crest rising this much between two of its points climbs from one gum
// line onto a much higher one beside it.
constexpr double kCliffRiseMm = 2.5;
// A crest's point this close to its rim stands on it.
constexpr double kOnRimMm = 0.1;
// Neighbouring columns climb the same cliff at most this many rows apart.
constexpr int kClimbRowsApart = 2;

// The polyline's inner points (all but the first and the last) thinned or
// added to until it holds `inner` of them: the point nearest the line
// joining its neighbours goes first, and the longest piece is halved where
// points are wanted, so the corners that carry a gum line stay longest.
void FitInnerCount(std::vector<Vector3d>& line, std::size_t inner) {
    ThinInnerPoints(line, inner + 2);
    while (line.size() < inner + 2) {
        std::size_t longest = 1;
        double best = -1.0;
        for (std::size_t k = 1; k < line.size(); ++k) {
            const double length = (line[k] - line[k - 1]).Length();
            if (length > best) {
                best = length;
                longest = k;
            }
        }
        line.insert(line.begin() + static_cast<long>(longest), Mix(line[longest - 1], line[longest], 0.5));
    }
}

}  // namespace

void PlaceCliffsByTheirPlace(RimRows rims, std::vector<Station>& stations) {
    const int lineSteps = rims.LineSteps();
    // Crest rows from rim to rim, the rims' own included: 0 to last.
    const int last = rims.back - rims.front;
    if (lineSteps < 1) return;
    // A crest climbing a cliff: its part on side 0's side of the climb,
    // from the rim to the climb's foot (or top), and its part on side 1's,
    // from the climb's other end to the rim; `below` of its crest rows go
    // to the first part, the rest to the second, each `least` to `most`.
    struct Climb {
        std::vector<Vector3d> first, second;
        int least = 0, most = 0, below = 0;
    };
    const std::size_t count = stations.size();
    std::vector<Climb> climbs(count);
    std::vector<char> climbing(count, 0);
    for (std::size_t c = 0; c < count; ++c) {
        Station& st = stations[c];
        if (!st.valid || st.end || st.fade != 1.0 || st.papilla.size() < 2) continue;
        const Vector3d rimWay = st.rim[1] - st.rim[0];
        const Vector3d up = UnitVector(Vector3d::Cross(st.normal, rimWay));
        if (rimWay.Dot(rimWay) <= 0.0 || up.Length() == 0.0) continue;
        // The crest from rim to rim, its points on the rims left out.
        std::vector<Vector3d> crest{st.rim[0]};
        for (const Vector3d& p : st.papilla)
            if ((p - st.rim[0]).Length() >= kOnRimMm && (p - st.rim[1]).Length() >= kOnRimMm) crest.push_back(p);
        crest.push_back(st.rim[1]);
        // Its steepest climb.
        std::size_t cliff = 0;
        double rise = 0.0;
        for (std::size_t k = 0; k + 1 < crest.size(); ++k) {
            const double r = std::abs((crest[k + 1] - crest[k]).Dot(up));
            if (r > rise) {
                rise = r;
                cliff = k;
            }
        }
        if (rise < kCliffRiseMm) continue;
        // A crest's end standing out beyond its rim takes the rim onto it
        // as the column is laid (the row between them would stand on the
        // rim, a sliver beside each neighbour): it is the rim from here on,
        // unless the climb runs from the rim out to it.
        bool endIsRim[2] = {false, false};
        if ((st.rim[1] - st.papilla.back()).Dot(rimWay) < 0.0 && cliff + 2 < crest.size() &&
            (crest[crest.size() - 2] - st.papilla.back()).Length() == 0.0) {
            crest.pop_back();
            endIsRim[1] = true;
        }
        if ((st.papilla.front() - st.rim[0]).Dot(rimWay) < 0.0 && crest.size() > 2 && cliff > 0 &&
            (crest[1] - st.papilla.front()).Length() == 0.0) {
            crest.erase(crest.begin());
            --cliff;
            endIsRim[0] = true;
        }
        const Vector3d way = crest.back() - crest.front();
        const double wayLength2 = way.Dot(way);
        if (wayLength2 <= 0.0) continue;
        Climb& climb = climbs[c];
        climb.first.assign(crest.begin(), crest.begin() + static_cast<long>(cliff) + 1);
        climb.second.assign(crest.begin() + static_cast<long>(cliff) + 1, crest.end());
        // Each part keeps a row for a point of its own, and none where it
        // has none.
        climb.least = climb.first.size() > 1 ? 1 : 0;
        climb.most = climb.second.size() > 1 ? lineSteps : lineSteps + 1;
        if (climb.first.size() == 1) climb.most = 0;
        if (climb.second.size() == 1) climb.least = lineSteps + 1;
        if (climb.least > climb.most) continue;
        const double f =
            std::clamp(((crest[cliff] + crest[cliff + 1]) * 0.5 - crest.front()).Dot(way) / wayLength2, 0.0, 1.0);
        climb.below = std::clamp(static_cast<int>(std::lround(f * last - 0.5)), climb.least, climb.most);
        climbing[c] = 1;
        for (int side = 0; side < 2; ++side)
            if (endIsRim[side]) {
                st.rim[side] = OntoPlane(side == 0 ? crest.front() : crest.back(), st.origin, st.normal);
                st.shift[side] = Vector3d(0, 0, 0);
                st.rimOnLine[side] = true;
            }
    }
    // A fitted column beside a climb that does not climb itself lies on one
    // side of the cliff, the side its crest stands nearer on the whole: the
    // climb next to it keeps near its rows on that side. Where the cliff
    // turns to run along the columns, the neighbour's rows would else run
    // diagonally down it too.
    std::vector<int> beside(count, -1);
    for (std::size_t c = 1; c + 1 < count; ++c) {
        const Station& st = stations[c];
        if (climbing[c] || !st.valid || st.fade != 1.0) continue;
        for (const std::size_t nb : {c - 1, c + 1}) {
            if (!climbing[nb]) continue;
            const Station& other = stations[nb];
            const Vector3d up = UnitVector(Vector3d::Cross(other.normal, other.rim[1] - other.rim[0]));
            auto height = [&](const std::vector<Vector3d>& q) {
                double h = 0.0;
                for (const Vector3d& p : q) h += p.Dot(up);
                return h / static_cast<double>(q.size());
            };
            std::vector<Vector3d> own{st.rim[0], st.rim[1]};
            own.insert(own.end(), st.papilla.begin(), st.papilla.end());
            const double h = height(own);
            beside[c] = std::abs(h - height(climbs[nb].first)) < std::abs(h - height(climbs[nb].second)) ? lineSteps + 1 : 0;
            break;
        }
    }
    auto keepNear = [&](Climb& climb, int below) {
        climb.below = std::clamp(std::clamp(climb.below, below - kClimbRowsApart, below + kClimbRowsApart),
                                 climb.least, climb.most);
    };
    for (std::size_t c = 1; c + 1 < count; ++c)
        for (const std::size_t nb : {c - 1, c + 1})
            if (climbing[c] && beside[nb] >= 0) keepNear(climbs[c], beside[nb]);
    // Neighbouring columns climbing a cliff climb it a few rows apart at
    // most, looked at both ways along the arch.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t k = 1; k < count; ++k) {
            const std::size_t c = pass == 0 ? k : count - 1 - k, from = pass == 0 ? c - 1 : c + 1;
            if (climbing[c] && climbing[from]) keepNear(climbs[c], climbs[from].below);
        }
    for (std::size_t c = 0; c < count; ++c) {
        if (!climbing[c]) continue;
        Climb& climb = climbs[c];
        const int below = climb.below, above = lineSteps + 1 - below;
        // Each part, its rim left out, one point a row.
        if (below > 0) FitInnerCount(climb.first, static_cast<std::size_t>(below - 1));
        if (above > 0) FitInnerCount(climb.second, static_cast<std::size_t>(above - 1));
        Station& st = stations[c];
        st.papilla.assign(climb.first.begin() + 1, climb.first.end());
        st.papilla.insert(st.papilla.end(), climb.second.begin(), climb.second.end() - 1);
    }
}

}  // namespace gum::fit
