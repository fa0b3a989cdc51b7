// The grid fit's pass that brings a crest down to a neighbour's gum line
// where a tip resting high on that neighbour's crown would else run straight
// across the crown's foot to its rim.
#include "gum/GumFitPasses.h"
#include "gum/GumSurfaceCommon.h"

#include <cmath>

namespace gum::fit {

namespace {

// A neighbour's gum line this close to the edge from the crest's end to its
// rim, across the neighbour's axis, and lying more than kDropBelowMm beneath
// it, lies under the edge: the crown above that line stands in its way.
constexpr double kDropReachMm = 0.5;
constexpr double kDropBelowMm = 0.5;
// Down to a line lying more than this beneath the rim, the crest would dip
// into a notch and climb out of it to the rim.
constexpr double kNotchDepthMm = 1.0;

}  // namespace

void DropCrestsOntoLinesBeneath(const std::vector<FitLine>& lines, const TipArcs& tips, int lineSteps,
                                std::vector<Station>& stations) {
    const int columns = static_cast<int>(stations.size()), n = static_cast<int>(lines.size());
    for (int c = 1; c + 1 < columns; ++c) {
        Station& st = stations[c];
        if (!st.valid || st.end || st.fade != 1.0 || st.papilla.size() < 2) continue;
        const int own = tips.lines[c] >= 0 ? tips.lines[c] : st.line;
        if (own < 0) continue;
        for (int side = 0; side < 2; ++side) {
            if (st.rimOnLine[side]) continue;
            const Vector3d end = side == 0 ? st.papilla.front() : st.papilla.back();
            const Vector3d rim = st.rim[side], edge = rim - end;
            const double ee = edge.Dot(edge);
            if (ee <= 0.0) continue;
            // The point of a neighbour's line lying farthest beneath the edge.
            double deepest = kDropBelowMm;
            Vector3d drop;
            bool found = false;
            for (const int j : {own - 1, own + 1}) {
                if (j < 0 || j >= n || !lines[j].line->underside) continue;
                // Only a crest's end resting on the neighbour's crown, over
                // its underside: elsewhere the crest passes beside the crown.
                Vector3d onCrown = Apply(lines[j].line->toMesh, end);
                if (!lines[j].line->underside->KeepBeneath(onCrown, 0.0, false)) continue;
                const Vector3d up = UnitVector(CrownAxisOf(*lines[j].line).axis);
                const double rimHeight = rim.Dot(up);
                // The edge seen along the axis.
                const Vector3d flatEdge = edge - up * edge.Dot(up);
                const double ff = flatEdge.Dot(flatEdge);
                if (ff <= 0.0) continue;
                for (const Vector3d& p : lines[j].line->points) {
                    // Where along the edge p lies, seen along the axis.
                    const Vector3d off = p - end;
                    const double t = (off - up * off.Dot(up)).Dot(flatEdge) / ff;
                    if (t <= 0.0 || t >= 1.0) continue;
                    const Vector3d on = end + edge * t, apart = p - on;
                    const double below = -apart.Dot(up);
                    const Vector3d across = apart + up * below;
                    if (across.Length() > kDropReachMm || below <= deepest || p.Dot(up) < rimHeight - kNotchDepthMm)
                        continue;
                    deepest = below;
                    drop = p;
                    found = true;
                }
            }
            if (!found) continue;
            // One point a row: the crest gives up the inner point nearest
            // the line joining its neighbours.
            ThinInnerPoints(st.papilla, static_cast<std::size_t>(lineSteps));
            if (st.papilla.size() + 1 > static_cast<std::size_t>(lineSteps + 1)) continue;
            const Vector3d at = st.crestOffPlane ? drop : OntoPlane(drop, st.origin, st.normal);
            st.papilla.insert(side == 0 ? st.papilla.begin() : st.papilla.end(), at);
        }
    }
}

}  // namespace gum::fit
