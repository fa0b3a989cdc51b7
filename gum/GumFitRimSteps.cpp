#include "gum/GumFitPasses.h"
#include "gum/GumSurfaceCommon.h"

#include <cmath>

namespace gum::fit {

namespace {

// A crest's row standing this close to straight beneath its rim (the edge
// between them rising at least this steeply towards the crown) meets a step
// of a ragged gum line that the rim stands on top of.
constexpr double kStepSteepness = 1.7;  // rise over run, about 60 degrees

}  // namespace

void GatherCrestEndsBeneathRims(const std::vector<FitLine>& lines, RimRows rims, const std::vector<Station>& stations,
                                std::vector<std::vector<Vector3d>>& placedColumns) {
    for (std::size_t c = 0; c < placedColumns.size() && c < stations.size(); ++c) {
        const Station& st = stations[c];
        std::vector<Vector3d>& placed = placedColumns[c];
        if (st.fade != 1.0 || st.line < 0 || placed.size() <= static_cast<std::size_t>(rims.back)) continue;
        const SceneGumLine& line = *lines[static_cast<std::size_t>(st.line)].line;
        const Vector3d up = UnitVector(line.underside ? CrownAxisOf(line).axis : Vector3d::Cross(line.along, line.across));
        for (int side = 0; side < 2; ++side) {
            const int row = side == 0 ? rims.front : rims.back, inner = side == 0 ? row + 1 : row - 1;
            const Vector3d d = placed[row] - placed[inner];
            const double rise = d.Dot(up);
            const double run = (d - up * rise).Length();
            if (rise <= 0.0 || run * kStepSteepness > rise) continue;
            placed[inner] = placed[row];
        }
    }
}

}  // namespace gum::fit
