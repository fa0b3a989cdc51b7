// Five box crowns in a row along x, the row bowing gently towards +y (the
// arch's middle, the tongue's side), each 6 mm along the row, 8 mm across it
// and 7 mm tall, 1 mm apart, standing on their gum lines at z = 0; and the
// gum grid beneath them: flat 0.2 mm below the gum lines under the crowns,
// falling 1.5 mm to its foot 1.5 mm beyond them on the cheek's side, and a
// lingual flank falling 2 mm for each half millimetre it reaches towards the
// middle, 3 mm in all, that may bulge out beside the middle crown.
#pragma once

#include "gum/GumLineFit.h"
#include "support/GumShape.h"

#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <array>
#include <cmath>
#include <vector>

namespace testsupport {

class BoxCrownRow {
public:
    static constexpr int kTeeth = 5;
    static constexpr int kFlankRows = 6;
    // Columns every half millimetre from x = -4 to 32; rows from the
    // cheek's side: the foot, eleven under the crowns, then the flank's.
    static constexpr int kColumns = 73, kRows = 1 + 11 + kFlankRows;
    static constexpr double kMiddleX = 14.0;  // the middle crown's

    BoxCrownRow() {
        for (int i = 0; i < kTeeth; ++i) Build(i);
    }
    BoxCrownRow(const BoxCrownRow&) = delete;
    BoxCrownRow& operator=(const BoxCrownRow&) = delete;

    const std::vector<gum::SceneGumLine>& Lines() const { return lines_; }

    // The grid, its flank bulging `bulge` mm farther towards the middle at
    // its widest, halfway down and beside the middle crown, tapering to
    // nothing 3 mm either way along the row and at the flank's top and foot.
    static std::vector<float> Grid(double bulge) {
        std::vector<float> grid;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const double x = -4.0 + 0.5 * c;
                double y = -10.0, z = -0.2;
                if (r == 0) {
                    y = -21.5;
                    z = -1.7;
                } else if (r <= 11) {
                    y = -21.0 + r;
                } else {
                    const int j = r - 11;
                    const double along = std::abs(x - kMiddleX) / 3.0;
                    const double wide = along < 1.0 ? std::pow(std::cos(0.5 * kPi * along), 2) : 0.0;
                    y = -10.0 + 0.5 * j + bulge * wide * std::sin(kPi * j / kFlankRows);
                    z = -0.2 - 2.0 * j;
                }
                grid.push_back(static_cast<float>(x));
                grid.push_back(static_cast<float>(y));
                grid.push_back(static_cast<float>(z));
            }
        return grid;
    }

    // The row as the tests' own measures take a jaw.
    JawInScene Jaw() const {
        JawInScene jaw;
        jaw.up = Vector3d(0, 0, 1);
        for (int i = 0; i < kTeeth; ++i)
            jaw.teeth.push_back({lines_[static_cast<std::size_t>(i)].slot, lines_[static_cast<std::size_t>(i)].points,
                                 crownPoints_[static_cast<std::size_t>(i)], Vector3d(0, 0, 1), Vector3d(1, 0, 0)});
        return jaw;
    }

private:
    static constexpr double kPi = 3.14159265358979323846;

    void Build(int i) {
        const double cx = 7.0 * i, cy = -15.0 + 0.25 * (i - 2) * (i - 2);
        std::vector<Vector3d> ring;
        for (double x = cx - 3.0; x < cx + 3.0; x += 0.25) ring.emplace_back(x, cy - 4.0, 0.0);
        for (double y = cy - 4.0; y < cy + 4.0; y += 0.25) ring.emplace_back(cx + 3.0, y, 0.0);
        for (double x = cx + 3.0; x > cx - 3.0; x -= 0.25) ring.emplace_back(x, cy + 4.0, 0.0);
        for (double y = cy + 4.0; y > cy - 4.0; y -= 0.25) ring.emplace_back(cx - 3.0, y, 0.0);
        vtkNew<vtkPoints> points;
        std::vector<Vector3d>& crown = crownPoints_[static_cast<std::size_t>(i)];
        for (double z = 0.0; z <= 7.0; z += 0.25)
            for (const Vector3d& p : ring) {
                crown.emplace_back(p.x, p.y, z);
                points->InsertNextPoint(p.x, p.y, z);
            }
        crowns_[static_cast<std::size_t>(i)]->SetPoints(points);
        gum::CrownUnderside& underside = undersides_[static_cast<std::size_t>(i)];
        underside.Build(crowns_[static_cast<std::size_t>(i)], Vector3d(cx, cy, 0), Vector3d(1, 0, 0),
                        Vector3d(0, 1, 0), Vector3d(0, 0, 1), ring, 0.2);
        gum::SceneGumLine line;
        line.points = ring;
        line.across = Vector3d(0, -1, 0);
        line.along = Vector3d(1, 0, 0);
        line.width = 8.0;
        line.slot = 18 + i;
        line.underside = &underside;
        for (double* m : {line.toScene, line.toMesh}) m[0] = m[5] = m[10] = 1.0;
        lines_.push_back(line);
    }

    std::array<vtkNew<vtkPolyData>, kTeeth> crowns_;
    std::array<gum::CrownUnderside, kTeeth> undersides_;
    std::array<std::vector<Vector3d>, kTeeth> crownPoints_;
    std::vector<gum::SceneGumLine> lines_;
};

}  // namespace testsupport
