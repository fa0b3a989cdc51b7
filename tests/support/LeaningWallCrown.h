// A crown whose distal wall leans out over its foot, from x = 1 at height 0
// to x = 1.7 at height 2.5, across y from -1 to 1, its gum line running round
// its foot; and a skin step beside it between grid columns 4 and 5.
#pragma once

#include "gum/GumLineFit.h"
#include "gum/GumQuadCut.h"

#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <array>
#include <vector>

namespace testsupport {

class LeaningWallCrown {
public:
    LeaningWallCrown() { Build(1.0, 0.0); }
    // The crown turned half round about the line x = facingX, y = 0: its wall
    // faces the unturned crown's across a gap 2 (facingX - 1) mm wide at
    // their feet, narrowing by 0.56 mm a millimetre up until they touch.
    explicit LeaningWallCrown(double facingX) { Build(-1.0, 2.0 * facingX); }
    LeaningWallCrown(const LeaningWallCrown&) = delete;
    LeaningWallCrown& operator=(const LeaningWallCrown&) = delete;

    bool IsBuilt() const { return !underside_.IsEmpty(); }
    const gum::SceneGumLine& Line() const { return line_; }

    // Columns along the arch: low beside the wall's foot up to column 4, then
    // 3.5 mm higher from column 5 on; rows across the wall from y0, `step`
    // apart.
    static std::vector<float> SteppedGrid(int rows, int columns, double y0, double step) {
        std::vector<float> grid;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const bool high = c >= 5;
                grid.push_back(static_cast<float>(high ? 1.8 + 0.75 * (c - 5) : 1.05 - 0.75 * (4 - c)));
                grid.push_back(static_cast<float>(y0 + step * r));
                grid.push_back(high ? 3.5f : 0.0f);
            }
        return grid;
    }

    static Vector3d Corner(const std::vector<float>& grid, int columns, int r, int c) {
        const float* p = &grid[3 * (r * columns + c)];
        return Vector3d(p[0], p[1], p[2]);
    }

    // How deep the step's quads from row `first` to row `last` hide the wall,
    // either diagonal cutting them.
    double DeepestHiddenByStep(const std::vector<float>& grid, int columns, int first, int last) const {
        double most = 0.0;
        for (int r = first; r <= last; ++r) {
            const Vector3d q[4] = {Corner(grid, columns, r, 4), Corner(grid, columns, r + 1, 4),
                                   Corner(grid, columns, r + 1, 5), Corner(grid, columns, r, 5)};
            const int cuts[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};
            for (const auto& cut : cuts) {
                const Vector3d triangle[3] = {q[cut[0]], q[cut[1]], q[cut[2]]};
                double depth = 0.0, weights[3];
                Vector3d hidden;
                if (underside_.DeepestHidden(triangle, 0.5, 1.0, &depth, &hidden, weights))
                    most = std::max(most, depth);
            }
        }
        return most;
    }

    // How deep the grid's quads in columns c0..c1 (each cut as the skin cuts
    // a quad without an outer side) hide the wall: crown at least `above`
    // over its gum line, no deeper than `within`, seen from the crown's axis.
    double DeepestHiddenByQuads(const std::vector<float>& grid, int rows, int columns, int c0, int c1, double above,
                                double within) const {
        double most = 0.0;
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = c0; c <= c1; ++c) {
                const Vector3d a = Corner(grid, columns, r, c), b = Corner(grid, columns, r + 1, c),
                               d = Corner(grid, columns, r + 1, c + 1), e = Corner(grid, columns, r, c + 1);
                const std::array<double, 3> pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z}, pd{d.x, d.y, d.z},
                    pe{e.x, e.y, e.z};
                const bool alongAD = gum::SkinCutAlongAD(pa, pb, pd, pe, 0);
                const std::array<Vector3d, 3> cuts[2][2] = {{{a, b, e}, {b, d, e}}, {{a, b, d}, {a, d, e}}};
                for (const auto& t : cuts[alongAD ? 1 : 0]) {
                    const Vector3d triangle[3] = {t[0], t[1], t[2]};
                    double depth = 0.0, weights[3];
                    Vector3d hidden;
                    if (underside_.DeepestHidden(triangle, above, within, &depth, &hidden, weights))
                        most = std::max(most, depth);
                }
            }
        return most;
    }

private:
    // x and y turned by `turn` (1 or -1), x then shifted by `shift`.
    void Build(double turn, double shift) {
        vtkNew<vtkPoints> points;
        for (int k = 0; k <= 25; ++k)
            for (int j = -10; j <= 10; ++j)
                points->InsertNextPoint(shift + turn * (1.0 + 0.028 * k), turn * 0.1 * j, 0.1 * k);
        crown_->SetPoints(points);
        std::vector<Vector3d> foot;
        const auto put = [&](double x, double y) { foot.emplace_back(shift + turn * x, turn * y, 0.0); };
        for (int i = -20; i <= 10; ++i) put(0.1 * i, -1.0);
        for (int j = -10; j <= 10; ++j) put(1.0, 0.1 * j);
        for (int i = 10; i >= -20; --i) put(0.1 * i, 1.0);
        underside_.Build(crown_, Vector3d(shift, 0, 0), Vector3d(turn, 0, 0), Vector3d(0, turn, 0), Vector3d(0, 0, 1),
                         foot, 0.2);
        line_.points = foot;
        line_.underside = &underside_;
        for (double* m : {line_.toScene, line_.toMesh}) m[0] = m[5] = m[10] = 1.0;
    }

    vtkNew<vtkPolyData> crown_;
    gum::CrownUnderside underside_;
    gum::SceneGumLine line_;
};

}  // namespace testsupport
