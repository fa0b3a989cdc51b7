// The one stage that mends a built gum: on small grids with one planted
// fault each it mends the fault, making no other worse, and a grid without
// faults it leaves as it is. Each fault is also checked by a measure of the
// tests' own: the crown hidden by the step, the grid's faces as a mesh for
// folds and crossings, the distance from a gum-line point to that mesh.
#include "gum/GumRepair.h"
#include "gum/GumQuadCut.h"
#include "support/BoxCrownRow.h"
#include "support/GumFit.h"
#include "support/LeaningWallCrown.h"

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkStaticCellLocator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 12, kColumns = 12;

// A flat sheet at height z, a millimetre between points.
std::vector<float> FlatGrid(double z = 0.0) {
    std::vector<float> grid;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            grid.push_back(static_cast<float>(c));
            grid.push_back(static_cast<float>(r));
            grid.push_back(static_cast<float>(z));
        }
    return grid;
}

void Put(std::vector<float>& grid, int r, int c, const Vector3d& p) {
    float* g = &grid[3 * (r * kColumns + c)];
    g[0] = static_cast<float>(p.x);
    g[1] = static_cast<float>(p.y);
    g[2] = static_cast<float>(p.z);
}

// The grid as a mesh, each quad cut as the skin cuts a quad without an
// outer side.
vtkSmartPointer<vtkPolyData> MeshOf(const std::vector<float>& grid) {
    vtkNew<vtkPoints> points;
    for (std::size_t k = 0; k < grid.size(); k += 3) points->InsertNextPoint(grid[k], grid[k + 1], grid[k + 2]);
    vtkNew<vtkCellArray> cells;
    const auto corner = [&](vtkIdType id) {
        return std::array<float, 3>{grid[3 * id], grid[3 * id + 1], grid[3 * id + 2]};
    };
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c) {
            const vtkIdType a = r * kColumns + c, b = a + kColumns, d = b + 1, g = a + 1;
            const bool alongAD = gum::SkinCutAlongAD(corner(a), corner(b), corner(d), corner(g), 0);
            const vtkIdType cuts[2][2][3] = {{{a, b, g}, {b, d, g}}, {{a, b, d}, {a, d, g}}};
            cells->InsertNextCell(3, cuts[alongAD ? 1 : 0][0]);
            cells->InsertNextCell(3, cuts[alongAD ? 1 : 0][1]);
        }
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->SetPoints(points);
    mesh->SetPolys(cells);
    return mesh;
}

int Folds(const std::vector<float>& grid) {
    return testsupport::gumfit::CountFolds(testsupport::gumfit::TrianglesOf(MeshOf(grid)), {});
}
int Crossings(const std::vector<float>& grid) {
    return testsupport::gumfit::CountSelfIntersections(testsupport::gumfit::TrianglesOf(MeshOf(grid)));
}
double DistanceFromMesh(const std::vector<float>& grid, const Vector3d& q) {
    vtkSmartPointer<vtkPolyData> mesh = MeshOf(grid);
    vtkNew<vtkStaticCellLocator> locator;
    locator->SetDataSet(mesh);
    locator->BuildLocator();
    double closest[3], d2;
    vtkIdType cell;
    int sub;
    locator->FindClosestPoint(&q.x, closest, cell, sub, d2);
    return std::sqrt(d2);
}

TEST(GumRepair, AGridWithoutFaultsIsLeftAsItIs) {
    const std::vector<float> grid = FlatGrid();
    std::vector<float> repaired = grid;
    gum::SceneGumLine line;  // a gum line lying on the sheet, no crown
    for (int c = 2; c < 10; ++c) line.points.emplace_back(c, 5.0, 0.0);
    const gum::GumRepairReport report = gum::RepairGumGrid(repaired.data(), kRows, kColumns, {line}, 0);
    EXPECT_TRUE(report.before.None()) << report.Describe();
    EXPECT_EQ(report.moves, 0);
    EXPECT_TRUE(repaired == grid);
}

// Each planted fault, the measure of the tests' own that sees it, and the
// grid points the repair may move to mend it.
TEST(GumRepair, EachPlantedFaultIsMendedWithoutMakingAnotherOne) {
    struct Planted {
        const char* what;
        Vector3d moved;  // where grid point (5, 5) is put
        Vector3d linePoint;  // a gum line's point, none where its x is negative
    };
    const Planted planted[] = {
        {"a point pushed past its neighbour folds the faces over", Vector3d(6.6, 5.2, 0.0), Vector3d(-1, 0, 0)},
        {"a point pulled beneath the sheet three columns on makes faces cross", Vector3d(8.0, 5.0, -0.8),
         Vector3d(-1, 0, 0)},
        {"a gum-line point stands 0.6 mm above the sheet", Vector3d(5.0, 5.0, 0.0), Vector3d(5.0, 5.0, 0.6)},
        {"a point put on its neighbour in the next column collapses the faces between them",
         Vector3d(6.0, 5.0, 0.0), Vector3d(-1, 0, 0)},
    };
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        std::vector<float> grid = FlatGrid();
        Put(grid, 5, 5, p.moved);
        gum::SceneGumLine line;
        if (p.linePoint.x >= 0.0) line.points = {p.linePoint};
        const int folds = Folds(grid), crossings = Crossings(grid);
        const double gap = p.linePoint.x >= 0.0 ? DistanceFromMesh(grid, p.linePoint) : 0.0;
        ASSERT_GT(folds + crossings + (gap > testsupport::kGumLineReach ? 1 : 0), 0);

        const gum::GumRepairReport report = gum::RepairGumGrid(grid.data(), kRows, kColumns, {line}, 0);
        EXPECT_FALSE(report.before.None());
        EXPECT_TRUE(report.Mended()) << report.Describe();
        EXPECT_TRUE(report.unmended.empty());
        EXPECT_EQ(Folds(grid), 0);
        EXPECT_EQ(Crossings(grid), 0);
        if (p.linePoint.x >= 0.0) {
            EXPECT_LE(DistanceFromMesh(grid, p.linePoint), testsupport::kGumLineReach);
        }
        // Only the planted point and those around it move: the base rows and
        // the end columns never.
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const float* g = &grid[3 * (r * kColumns + c)];
                const bool moved = std::abs(g[0] - c) + std::abs(g[1] - r) + std::abs(g[2]) > 1e-6;
                if (r == 0 || r == kRows - 1 || c < 2 || c > kColumns - 3) {
                    EXPECT_FALSE(moved) << r << " " << c;
                }
            }
    }
}

// A quad bent as a saddle (two opposite corners raised 0.4 mm) is cut along
// its low diagonal; its high diagonal is no edge of the gum. A gum-line
// point just above the high diagonal's middle stands 0.4 mm off the faces:
// the repair finds it off the gum and brings the gum to it.
TEST(GumRepair, AGumLinePointBesideAQuadsUncutDiagonalIsOffTheGum) {
    std::vector<float> grid = FlatGrid();
    Put(grid, 5, 5, Vector3d(5.0, 5.0, 0.4));
    Put(grid, 6, 6, Vector3d(6.0, 6.0, 0.4));
    gum::SceneGumLine line;
    line.points = {Vector3d(5.5, 5.5, 0.45)};
    ASSERT_GT(DistanceFromMesh(grid, line.points[0]), testsupport::kGumLineReach);

    const gum::GumRepairReport report = gum::RepairGumGrid(grid.data(), kRows, kColumns, {line}, 0);
    EXPECT_EQ(report.before.linePointsOff, 1) << report.Describe();
    EXPECT_TRUE(report.Mended()) << report.Describe();
    EXPECT_LE(DistanceFromMesh(grid, line.points[0]), testsupport::kGumLineReach);
    EXPECT_EQ(Folds(grid), 0);
    EXPECT_EQ(Crossings(grid), 0);
}

// Gum-line points at heights above a flat sheet, some on it, some off by a
// little or by more than the scan reaches, one far along the sheet from the
// point before it, in two lines: the whole-grid scan finds off the gum just
// those the tests' own mesh distance puts beyond the reach, by as much.
TEST(GumRepair, TheScanFindsEveryGumLinePointOffTheGumWhereverItsNeighboursLie) {
    const std::vector<float> grid = FlatGrid();
    const double heights[] = {0.0, 0.5, 0.1, 0.29, 0.31, 3.0, 0.0, 1.2};
    gum::SceneGumLine first, second;
    first.slot = 3;
    second.slot = 4;
    for (int k = 0; k < 8; ++k) first.points.emplace_back(2.0 + k, 5.0, heights[k]);
    first.points.insert(first.points.begin() + 3, Vector3d(2.5, 9.5, 0.4));
    for (int k = 7; k >= 0; --k) second.points.emplace_back(2.3 + k, 2.6, heights[7 - k] * 0.9);
    int off = 0;
    double excess = 0.0;
    for (const gum::SceneGumLine* line : {&first, &second})
        for (const Vector3d& q : line->points) {
            const double d = DistanceFromMesh(grid, q);
            if (d <= testsupport::kGumLineReach) continue;
            ++off;
            excess += std::min(d, 2.5) - testsupport::kGumLineReach;
        }
    ASSERT_EQ(off, 8);

    std::vector<float> scanned = grid;
    const std::vector<gum::SceneGumLine> lines{first, second};  // kept by the scan
    gum::repair::GridFaults faults(scanned.data(), kRows, kColumns, lines, 0);
    const gum::repair::Faults found = faults.All();
    EXPECT_EQ(found.linePointsOff, off) << found.Describe();
    EXPECT_NEAR(found.lineExcess, excess, 1e-4) << found.Describe();
}

// A gum-line point off the gum is met with the least move: off by a hair, by
// a hair; above a point that stays (an end column's), by the points around
// that one.
TEST(GumRepair, AGumLinePointOffTheGumIsMetByTheLeastMove) {
    struct Case {
        const char* what;
        Vector3d linePoint;
        double mostMoveMm;  // the most any grid point moves: a hair, or onto the line point
    };
    const Case cases[] = {
        {"0.305 mm above a point of the sheet", Vector3d(5.0, 5.0, 0.305), 0.01},
        {"0.4 mm above a point of a column that stays", Vector3d(1.0, 5.0, 0.4), std::sqrt(2.16) + 1e-5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<float> grid = FlatGrid();
        ASSERT_GT(DistanceFromMesh(grid, k.linePoint), testsupport::kGumLineReach);
        std::vector<float> repaired = grid;
        gum::SceneGumLine line;
        line.points = {k.linePoint};
        const gum::GumRepairReport report = gum::RepairGumGrid(repaired.data(), kRows, kColumns, {line}, 0);
        EXPECT_TRUE(report.Mended()) << report.Describe();
        EXPECT_LE(DistanceFromMesh(repaired, k.linePoint), testsupport::kGumLineReach);
        EXPECT_EQ(Folds(repaired), 0);
        EXPECT_EQ(Crossings(repaired), 0);
        double most = 0.0;
        for (std::size_t n = 0; n < grid.size(); n += 3)
            most = std::max(most, static_cast<double>(std::hypot(repaired[n] - grid[n], repaired[n + 1] - grid[n + 1],
                                                                 repaired[n + 2] - grid[n + 2])));
        EXPECT_GT(most, 0.0);
        EXPECT_LE(most, k.mostMoveMm);
        for (int r = 0; r < kRows; ++r)
            for (int n = 3 * (r * kColumns); n < 3 * (r * kColumns + 2); ++n) EXPECT_EQ(repaired[n], grid[n]);
    }
}

// The distance from q to the polyline through the points given.
double DistanceFromPolyline(const std::vector<Vector3d>& line, const Vector3d& q) {
    double nearest = 1e300;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const Vector3d d = line[k + 1] - line[k];
        const double t = std::clamp((q - line[k]).Dot(d) / d.Dot(d), 0.0, 1.0);
        nearest = std::min(nearest, (q - (line[k] + d * t)).Length());
    }
    return nearest;
}

// A ridge runs across the columns (each column's section rises 1 mm a row
// to row 5 and falls as much after it). A point slid along its column over
// the ridge, past the next row, folds the faces there; the repair slides it
// back along the column, so the ridge keeps its section.
TEST(GumRepair, APointSlidAlongItsColumnGoesBackAlongIt) {
    auto ridge = [](double y) { return 2.0 - std::abs(y - 5.0); };
    std::vector<float> grid;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            for (double v : {static_cast<double>(c), static_cast<double>(r), ridge(r)})
                grid.push_back(static_cast<float>(v));
    const Vector3d slid(5.0, 6.6, ridge(6.6));
    Put(grid, 5, 5, slid);
    std::vector<Vector3d> column;  // column 5 as it is after the slide
    for (int r = 0; r < kRows; ++r)
        column.emplace_back(grid[3 * (r * kColumns + 5)], grid[3 * (r * kColumns + 5) + 1],
                            grid[3 * (r * kColumns + 5) + 2]);
    ASSERT_GT(Folds(grid), 0);

    const gum::GumRepairReport report = gum::RepairGumGrid(grid.data(), kRows, kColumns, {}, 0);
    EXPECT_TRUE(report.Mended()) << report.Describe();
    EXPECT_EQ(Folds(grid), 0);
    EXPECT_EQ(Crossings(grid), 0);
    const float* p = &grid[3 * (5 * kColumns + 5)];
    const Vector3d mended(p[0], p[1], p[2]);
    EXPECT_LT(mended.y, 6.0);
    EXPECT_LT(DistanceFromPolyline(column, mended), 1e-5) << mended.x << " " << mended.y << " " << mended.z;
}

// Two gum lines 3 mm wide standing 0.6 mm off the flat sheet, their middles
// `apart` mm apart.
std::vector<gum::SceneGumLine> TwoRings(double apart) {
    auto ring = [](double cx) {
        gum::SceneGumLine line;
        for (int k = 0; k < 16; ++k)
            line.points.emplace_back(cx + 1.5 * std::cos(k * M_PI / 8), 5.0 + 1.5 * std::sin(k * M_PI / 8), 0.6);
        line.across = Vector3d(0, 1, 0);
        line.along = Vector3d(1, 0, 0);
        return line;
    };
    return {ring(5.0 - apart / 2), ring(5.0 + apart / 2)};
}

// Where two crowns overlap no gum fits them both: a fault there is left as
// built and said to be there, so that the gum does not wander with every
// rebuild where nothing can mend it. The passes before the repair leave it
// too; beside crowns that do not overlap they pull the sheet onto the lines.
TEST(GumRepair, AFaultWhereTwoCrownsOverlapIsLeftAndSaid) {
    // Lines 0.5 mm apart: each reaches far into the other.
    std::vector<float> grid = FlatGrid();
    const std::vector<float> planted = grid;
    const gum::GumRepairReport report = gum::RepairGumGrid(grid.data(), kRows, kColumns, TwoRings(0.5), 0);
    EXPECT_GT(report.before.linePointsOff, 0);
    EXPECT_EQ(report.moves, 0);
    EXPECT_TRUE(grid == planted);
    ASSERT_FALSE(report.unmended.empty());
    EXPECT_NE(report.Describe().find("left where crowns overlap"), std::string::npos) << report.Describe();

    for (const double apart : {0.5, 4.0}) {
        SCOPED_TRACE(apart);
        grid = planted;
        gum::MendBuiltGum(grid.data(), kRows, kColumns, TwoRings(apart), 0, gum::MendedSurface::First, 0, "");
        EXPECT_EQ(grid == planted, apart < 3.0);
    }
}

// A crown's leaning wall and a step of the gum climbing beside it.
struct SteppedWall {
    static constexpr int kRows = 12, kColumns = 10;
    testsupport::LeaningWallCrown wall;
    const std::vector<float> grid = testsupport::LeaningWallCrown::SteppedGrid(kRows, kColumns, -1.375, 0.25);
    // How deep the step's faces hide the wall, each quad cut as the mesh
    // cuts it (the diagonal b g), seen from the crown's axis.
    double Deepest(const std::vector<float>& g) const {
        return wall.DeepestHiddenByQuads(g, kRows, kColumns, 4, 4, 0.5, 1.0);
    }
};

// The step hides the wall above its gum line: the repair moves the step off
// it.
TEST(GumRepair, AStepHidingACrownMovesOffIt) {
    const SteppedWall stepped;
    const testsupport::LeaningWallCrown& wall = stepped.wall;
    ASSERT_TRUE(wall.IsBuilt());
    const int rows = SteppedWall::kRows, columns = SteppedWall::kColumns;
    const std::vector<float>& grid = stepped.grid;
    auto deepest = [&](const std::vector<float>& g) { return stepped.Deepest(g); };
    ASSERT_GT(deepest(grid), 0.1);

    std::vector<float> repaired = grid;
    const gum::GumRepairReport report = gum::RepairGumGrid(repaired.data(), rows, columns, {wall.Line()}, 0);
    EXPECT_GT(report.before.covering, 0);
    EXPECT_EQ(report.after.covering, 0) << report.Describe();
    EXPECT_EQ(deepest(repaired), 0.0);
    EXPECT_EQ(report.after.folds, 0);
    EXPECT_EQ(report.after.crossings, 0);
    // The low side of the step stays where it was: only the step moves.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(testsupport::LeaningWallCrown::Corner(repaired, columns, r, c),
                      testsupport::LeaningWallCrown::Corner(grid, columns, r, c));
}

// The step's high side standing out[r] mm farther from the wall on row r,
// carrying a gum line of its own along its first column: the gum meets both
// lines.
struct SteppedWallOut {
    const SteppedWall& stepped;
    std::array<double, SteppedWall::kRows> out;
    std::vector<float> Grid() const {
        std::vector<float> grid = stepped.grid;
        for (int r = 0; r < SteppedWall::kRows; ++r)
            for (int c = 5; c < SteppedWall::kColumns; ++c)
                grid[3 * (r * SteppedWall::kColumns + c)] += static_cast<float>(out[r]);
        return grid;
    }
    std::vector<gum::SceneGumLine> Lines() const {
        gum::SceneGumLine high;  // no crown: only where the high side meets it
        for (int r = 2; r < 10; ++r) high.points.emplace_back(2.55 + out[r], -1.375 + 0.25 * r, 3.5);
        return {stepped.wall.Line(), high};
    }
};

// A gum built without a fault stays as built: the step 0.1 mm off the wall
// still touches it, 0.04 mm in (short of the covered depth), and the passes
// that move steps off crowns would move it. Planted 0.1 mm deeper, the same
// step is mended. Planted so along four rows only, the step is mended there
// and, beyond three rows standing clear of the wall, left touching it.
TEST(GumRepair, AGumBuiltWithoutAFaultIsLeftAsBuilt) {
    const SteppedWall stepped;
    ASSERT_TRUE(stepped.wall.IsBuilt());
    const int rows = SteppedWall::kRows, columns = SteppedWall::kColumns;
    const double touching = 0.1, clear = 0.5;
    std::array<double, rows> mixed{};
    for (int r = 4; r < rows; ++r) mixed[r] = r < 7 ? clear : touching;
    struct Case {
        const char* what;
        std::array<double, rows> out;
        int firstLeft;  // the first row left as built
    };
    std::array<double, rows> allTouching;
    allTouching.fill(touching);
    const Case cases[] = {{"touching", allTouching, 0}, {"covering", {}, rows}, {"covering four rows", mixed, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const SteppedWallOut planted{stepped, k.out};
        const std::vector<float> grid = planted.Grid();
        const std::vector<gum::SceneGumLine> lines = planted.Lines();
        std::vector<float> scanned = grid;
        const bool faultless = gum::RepairGumGrid(scanned.data(), rows, columns, lines, 0).before.None();
        EXPECT_EQ(faultless, k.firstLeft == 0);
        std::vector<float> passed = grid;
        gum::KeepGridStepsOffCrowns(passed.data(), rows, columns, lines, 0.3, 0);
        // What the mending leaves, the passes alone would move.
        const auto from = static_cast<std::ptrdiff_t>(3 * k.firstLeft * columns);
        if (k.firstLeft < rows) {
            EXPECT_FALSE(std::equal(passed.begin() + from, passed.end(), grid.begin() + from));
        }

        std::vector<float> mended = grid;
        gum::MendBuiltGum(mended.data(), rows, columns, lines, 0, gum::MendedSurface::First, 0, "");
        EXPECT_EQ(mended == grid, faultless);
        EXPECT_LE(stepped.Deepest(mended), faultless ? stepped.Deepest(grid) : gum::repair::kCoveredDeeperThanMm);
        for (int r = k.firstLeft; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                EXPECT_EQ(testsupport::LeaningWallCrown::Corner(mended, columns, r, c),
                          testsupport::LeaningWallCrown::Corner(grid, columns, r, c))
                    << r;
    }
}

// The passes that move steps off crowns judge each move by the repair's own
// measures, around the points it moves. Over a step beside a leaning wall,
// planted at several distances from it, neither pass leaves the gum more
// folded or crossed than the repair's scan of the whole grid found it, and
// the pass that keeps the steps unfolded leaves no more gum-line points off
// the gum.
TEST(GumRepair, TheStepsPassesMakeNoFaultTheWholeScanSeesWorse) {
    const SteppedWall stepped;
    ASSERT_TRUE(stepped.wall.IsBuilt());
    const int rows = SteppedWall::kRows, columns = SteppedWall::kColumns;
    const auto scan = [&](std::vector<float> grid, const std::vector<gum::SceneGumLine>& lines) {
        return gum::RepairGumGrid(grid.data(), rows, columns, lines, 0).before;
    };
    for (const double out : {-0.2, 0.0, 0.05, 0.3}) {
        SteppedWallOut planted{stepped, {}};
        planted.out.fill(out);
        const std::vector<float> grid = planted.Grid();
        const std::vector<gum::SceneGumLine> lines = planted.Lines();
        const gum::repair::Faults before = scan(grid, lines);
        for (const bool unfolded : {false, true}) {
            SCOPED_TRACE(std::to_string(out) + (unfolded ? " mm out, unfolded" : " mm out"));
            std::vector<float> passed = grid;
            if (unfolded)
                gum::KeepGridStepsOffCrownsUnfolded(passed.data(), rows, columns, lines, 0.3, 0);
            else
                gum::KeepGridStepsOffCrowns(passed.data(), rows, columns, lines, 0.3, 0);
            if (out <= 0.0) {
                EXPECT_NE(passed, grid);
            }
            const gum::repair::Faults after = scan(passed, lines);
            EXPECT_LE(after.folds, before.folds);
            EXPECT_LE(after.crossings, before.crossings);
            if (unfolded) {
                EXPECT_LE(after.linePointsOff, before.linePointsOff);
            }
        }
    }
}

// A papilla's tip squeezed into the narrow gap between two crowns facing
// each other, 0.6 mm apart at their feet and narrowing by 0.56 mm a
// millimetre up: the rows of its column bunch into one spot `high` up the
// gap, within 0.1 mm of each other, and the faces down to the gum at the
// crowns' feet hide both walls.
class BunchedTip {
public:
    static constexpr int kTip = 5;  // the tip's column, and its middle row
    BunchedTip() : facing_(1.3) {}
    bool IsBuilt() const { return near_.IsBuilt() && facing_.IsBuilt(); }
    std::vector<gum::SceneGumLine> Lines() const { return {near_.Line(), facing_.Line()}; }

    // Level with the crowns' feet across the gap, the tip's column in its
    // middle, rows kTip - half to kTip + half bunched.
    static std::vector<float> Grid(int half, double high) {
        std::vector<float> grid;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const bool bunched = c == kTip && std::abs(r - kTip) <= half;
                grid.push_back(static_cast<float>(1.3 + (bunched ? 0.01 * (r - kTip) : 0.75 * (c - kTip))));
                grid.push_back(static_cast<float>(bunched ? -0.1 + 0.02 * (r - kTip) : -1.375 + 0.25 * r));
                grid.push_back(bunched ? static_cast<float>(high) : 0.0f);
            }
        return grid;
    }
    // How deep the grid's faces (each quad cut along b g) hide either wall.
    double Deepest(const std::vector<float>& g) const {
        double most = 0.0;
        for (const testsupport::LeaningWallCrown* crown : {&near_, &facing_})
            most = std::max(most, crown->DeepestHiddenByQuads(g, kRows, kColumns, 0, kColumns - 2,
                                                              gum::repair::kCoveredAboveMm,
                                                              gum::repair::kHiddenWithinMm));
        return most;
    }
    static Vector3d At(const std::vector<float>& grid, int r) {
        return testsupport::LeaningWallCrown::Corner(grid, kColumns, r, kTip);
    }

    // Repairs the grid bunched `high` up the gap, rows kTip - half to
    // kTip + half: the tip comes down off both walls, folding and crossing
    // nothing.
    void ExpectRepairedOffBothWalls(std::vector<float>& grid, int half, double high) const {
        ASSERT_GT(Deepest(grid), gum::repair::kCoveredDeeperThanMm);
        const gum::GumRepairReport report = gum::RepairGumGrid(grid.data(), kRows, kColumns, Lines(), 0);
        EXPECT_GT(report.before.covering, 0);
        EXPECT_TRUE(report.Mended()) << report.Describe();
        EXPECT_LE(Deepest(grid), gum::repair::kCoveredDeeperThanMm);
        EXPECT_EQ(Folds(grid), 0);
        EXPECT_EQ(Crossings(grid), 0);
        for (int r = kTip - half; r <= kTip + half; ++r) EXPECT_LT(At(grid, r).z, high) << r;
    }

private:
    testsupport::LeaningWallCrown near_, facing_;
};

// The tip 0.6 mm up the gap, where the walls stand 0.26 mm apart. Moved one
// at a time, a point of the tip drags its faces onto one wall or the other;
// the repair moves the bunched rows together, off both walls.
TEST(GumRepair, APapillasTipBunchedBetweenTwoCrownsMovesOffBothAsOne) {
    const BunchedTip tip;
    ASSERT_TRUE(tip.IsBuilt());
    for (int half : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(2 * half + 1) + " rows bunched");
        std::vector<float> grid = BunchedTip::Grid(half, 0.6);
        tip.ExpectRepairedOffBothWalls(grid, half, 0.6);
        // Its rows stayed together.
        for (int r = BunchedTip::kTip - half; r <= BunchedTip::kTip + half; ++r)
            EXPECT_LE((BunchedTip::At(grid, r) - BunchedTip::At(grid, BunchedTip::kTip)).Length(), 0.5) << r;
    }
}

// Seven rows of the tip bunched 0.8 mm up the gap, where the walls stand
// 0.15 mm apart. Moved only where a move mends more than its length weighs,
// the tip still lies on a wall when the rounds run out; once stuck, the
// repair takes the moves that mend at all, however little for their length,
// and the tip comes off both walls.
TEST(GumRepair, ATipBunchedHighUpAGapComesOffBothWallsALittleAtATime) {
    const BunchedTip tip;
    ASSERT_TRUE(tip.IsBuilt());
    std::vector<float> grid = BunchedTip::Grid(3, 0.8);
    tip.ExpectRepairedOffBothWalls(grid, 3, 0.8);
}

// Each corner of the step's faces hiding the wall lifts them off it: out
// from the crown, into the gum (x grows), by less than the depth a face is
// looked behind; across the wall, one of its lifts at least brings the gum
// around it off the wall (fewer faces covering it, or none as deep).
TEST(GumRepair, ACornerOfAFaceCoveringACrownLiftsItOffTheCrown) {
    testsupport::LeaningWallCrown wall;
    ASSERT_TRUE(wall.IsBuilt());
    const int rows = 12, columns = 10;
    std::vector<float> grid = testsupport::LeaningWallCrown::SteppedGrid(rows, columns, -1.375, 0.25);
    const std::vector<gum::SceneGumLine> lines{wall.Line()};  // kept by the scan
    gum::repair::GridFaults faults(grid.data(), rows, columns, lines, 0);
    std::vector<gum::repair::FaultPlace> places;
    ASSERT_GT(faults.All(&places).covering, 0);
    int lifted = 0;
    for (const gum::repair::FaultPlace& place : places) {
        if (!place.covering) continue;
        SCOPED_TRACE(std::to_string(place.row) + " " + std::to_string(place.column));
        const Vector3d from = faults.At(place.row, place.column);
        const int r = place.row, c = place.column;
        const gum::repair::Faults before = faults.AroundMove(r, r, c, c, Vector3d(0, 0, 0));
        const std::vector<Vector3d> lifts = faults.LiftsOffCrowns(place.row, place.column);
        bool off = false;
        for (const Vector3d& to : lifts) {
            EXPECT_GT(to.x, from.x);
            EXPECT_LE((to - from).Length(), gum::repair::kHiddenWithinMm);
            faults.Set(place.row, place.column, to);
            const gum::repair::Faults after = faults.AroundMove(r, r, c, c, from - to);
            faults.Set(place.row, place.column, from);
            off = off || after.covering < before.covering ||
                  (after.covering == before.covering && after.coverDepth < before.coverDepth);
        }
        // Beyond the wall's sides the faces meet its edge, not its face.
        if (lifts.empty() || std::abs(from.y) >= 1.0) continue;
        EXPECT_TRUE(off);
        ++lifted;
    }
    EXPECT_GT(lifted, 0);
}

// Rows of a column moved together, as a papilla's tip bunched between two
// crowns moves, or a block of rows and columns, as a pass moves a step:
// what the move changes, the measure around the points sees as the whole
// grid's scan sees it, so that the accept test weighs what the move really
// does.
TEST(GumRepair, AMoveOfSeveralPointsIsMeasuredAroundThemAsTheWholeGridSeesIt) {
    testsupport::LeaningWallCrown wall;
    ASSERT_TRUE(wall.IsBuilt());
    const int rows = 12, columns = 10;
    struct Block {
        int r0, r1, c0, c1;
        Vector3d shift;
    };
    const Block blocks[] = {
        {4, 6, 4, 4, Vector3d(0.3, 0.0, 0.0)},    {4, 6, 4, 4, Vector3d(0.0, 0.0, 0.8)},
        {3, 7, 5, 5, Vector3d(-0.6, 0.1, -0.5)},  {5, 6, 5, 5, Vector3d(0.2, 0.0, -1.5)},
        {2, 8, 4, 4, Vector3d(0.0, 0.9, 0.0)},    {6, 6, 4, 4, Vector3d(-0.5, 0.0, 2.0)},
        {3, 7, 4, 5, Vector3d(0.4, 0.0, -0.3)},   {4, 6, 3, 6, Vector3d(0.0, 0.0, 1.2)},
        {5, 5, 2, 6, Vector3d(-0.3, 0.5, 0.6)},   {2, 9, 5, 7, Vector3d(-1.2, 0.0, -1.0)},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(std::to_string(b.r0) + ".." + std::to_string(b.r1) + " " + std::to_string(b.c0) + ".." +
                     std::to_string(b.c1));
        std::vector<float> grid = testsupport::LeaningWallCrown::SteppedGrid(rows, columns, -1.375, 0.25);
        const std::vector<gum::SceneGumLine> lines{wall.Line()};  // kept by the scan
        gum::repair::GridFaults faults(grid.data(), rows, columns, lines, 0);
        // Where the points stand and will stand.
        std::array<Vector3d, 2> box{faults.At(b.r0, b.c0), faults.At(b.r0, b.c0)};
        for (int r = b.r0; r <= b.r1; ++r)
            for (int c = b.c0; c <= b.c1; ++c)
                for (const Vector3d& p : {faults.At(r, c), faults.At(r, c) + b.shift}) gum::repair::Enclose(box, p);
        const auto around = [&](const Vector3d& shift) {
            return b.c0 == b.c1 ? faults.AroundMove(b.r0, b.r1, b.c0, b.c0, shift)
                                : faults.AroundBlock(b.r0, b.r1, b.c0, b.c1, box);
        };
        const gum::repair::Faults wholeBefore = faults.All(), aroundBefore = around(b.shift);
        for (int r = b.r0; r <= b.r1; ++r)
            for (int c = b.c0; c <= b.c1; ++c) faults.Set(r, c, faults.At(r, c) + b.shift);
        const gum::repair::Faults wholeAfter = faults.All(), aroundAfter = around(b.shift * -1.0);
        EXPECT_EQ(aroundAfter.covering - aroundBefore.covering, wholeAfter.covering - wholeBefore.covering);
        EXPECT_NEAR(aroundAfter.coverDepth - aroundBefore.coverDepth, wholeAfter.coverDepth - wholeBefore.coverDepth,
                    1e-9);
        EXPECT_EQ(aroundAfter.folds - aroundBefore.folds, wholeAfter.folds - wholeBefore.folds);
        EXPECT_EQ(aroundAfter.crossings - aroundBefore.crossings, wholeAfter.crossings - wholeBefore.crossings);
        EXPECT_EQ(aroundAfter.linePointsOff - aroundBefore.linePointsOff,
                  wholeAfter.linePointsOff - wholeBefore.linePointsOff);
        EXPECT_EQ(aroundAfter.risen - aroundBefore.risen, wholeAfter.risen - wholeBefore.risen);
    }
}

// What a pass proposes goes through the repair's accept test, a group of
// neighbouring points at a time: a move that makes no fault worse is kept
// as proposed; one that folds or crosses the gum is kept only with the
// repair's own moves smoothing what it broke, so that no fold or crossing
// is left, and a group beside it is kept all the same.
TEST(GumRepair, AProposedMoveIsKeptOnlyWhereNoFaultAroundItGetsWorse) {
    struct Proposal {
        const char* what;
        std::vector<std::pair<std::array<int, 2>, Vector3d>> moves;  // grid point, where it is proposed to go
        bool keptAsProposed;
    };
    const Proposal proposals[] = {
        {"a point raised 0.3 mm", {{{5, 5}, Vector3d(5.0, 5.0, 0.3)}}, true},
        {"a point pushed past its neighbour", {{{5, 5}, Vector3d(6.6, 5.2, 0.0)}}, false},
        {"a point pulled beneath the sheet three columns on", {{{5, 5}, Vector3d(8.0, 5.0, -0.8)}}, false},
        {"a point raised and, apart from it, one pushed past its neighbour",
         {{{3, 3}, Vector3d(3.0, 3.0, 0.3)}, {{8, 7}, Vector3d(8.6, 8.2, 0.0)}},
         false},
    };
    gum::SceneGumLine line;  // a gum line lying on the sheet, no crown
    for (int c = 2; c < 10; ++c) line.points.emplace_back(c, 5.0, 0.0);
    for (const Proposal& p : proposals) {
        SCOPED_TRACE(p.what);
        std::vector<float> grid = FlatGrid(), proposed = grid;
        for (const auto& [at, to] : p.moves) Put(proposed, at[0], at[1], to);
        ASSERT_EQ(Folds(proposed) + Crossings(proposed) > 0, !p.keptAsProposed);
        EXPECT_EQ(gum::KeepProposedMoves(grid.data(), proposed.data(), kRows, kColumns, {line}, 0),
                  static_cast<int>(p.moves.size()));
        EXPECT_EQ(grid == proposed, p.keptAsProposed);
        EXPECT_EQ(Folds(grid), 0);
        EXPECT_EQ(Crossings(grid), 0);
        // The raised point stays raised beside the other.
        if (p.moves.size() > 1) {
            EXPECT_FLOAT_EQ(grid[3 * (3 * kColumns + 3) + 2], 0.3f);
        }
    }
}

// Beside a crown's leaning wall: a step moved off the wall is kept as
// proposed; the step moved farther onto it is not, and the wall is hidden no
// deeper than before.
TEST(GumRepair, AProposedMoveOffACrownIsKeptAndOneOntoItIsNot) {
    const SteppedWall step;
    ASSERT_TRUE(step.wall.IsBuilt());
    const std::vector<gum::SceneGumLine> lines{step.wall.Line()};  // kept by the scan
    const double before = step.Deepest(step.grid);
    ASSERT_GT(before, 0.1);

    std::vector<float> off = step.grid, onto = step.grid;
    ASSERT_EQ(gum::RepairGumGrid(off.data(), SteppedWall::kRows, SteppedWall::kColumns, lines, 0).after.covering, 0);
    for (int r = 1; r + 1 < SteppedWall::kRows; ++r) onto[3 * (r * SteppedWall::kColumns + 5)] -= 0.3f;
    ASSERT_GT(step.Deepest(onto), before);
    for (const std::vector<float>* proposed : {&off, &onto}) {
        SCOPED_TRACE(proposed == &off ? "off the wall" : "onto the wall");
        std::vector<float> grid = step.grid;
        gum::KeepProposedMoves(grid.data(), proposed->data(), SteppedWall::kRows, SteppedWall::kColumns, lines, 0);
        EXPECT_EQ(grid == *proposed, proposed == &off);
        EXPECT_LE(step.Deepest(grid), proposed == &off ? 0.0 : before);
        const gum::repair::Faults left =
            gum::repair::GridFaults(grid.data(), SteppedWall::kRows, SteppedWall::kColumns, lines, 0).All();
        EXPECT_EQ(left.folds, 0);
        EXPECT_EQ(left.crossings, 0);
    }
}

// A sheet of gum along the crown's leaning wall, a little inside it: no
// deeper than the gum may touch a crown (as the fit's measures count covered
// points) it covers nothing; deeper, the repair finds it covering.
TEST(GumRepair, GumTouchingACrownCoversItOnlyDeeperThanTheCoveredDepth) {
    testsupport::LeaningWallCrown wall;
    ASSERT_TRUE(wall.IsBuilt());
    const int rows = 12, columns = 10;
    // Columns up the wall, rows across it; `inside`: how far in from the
    // wall across its face.
    auto sheet = [&](double inside) {
        const double slope = 0.028 / 0.1, across = std::sqrt(1.0 + slope * slope);
        std::vector<float> grid;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const double z = 0.1 + 0.25 * c;
                grid.push_back(static_cast<float>(1.0 + slope * z - inside * across));
                grid.push_back(static_cast<float>(-1.375 + 0.25 * r));
                grid.push_back(static_cast<float>(z));
            }
        return grid;
    };
    struct Case {
        double inside;
        bool covering;
    };
    for (const Case& k : {Case{0.03, false}, Case{0.2, true}}) {
        SCOPED_TRACE(k.inside);
        std::vector<float> repaired = sheet(k.inside);
        const gum::GumRepairReport report = gum::RepairGumGrid(repaired.data(), rows, columns, {wall.Line()}, 0);
        EXPECT_EQ(report.before.covering > 0, k.covering) << report.Describe();
    }
}

// A level sheet of gum lying over the crown's leaning wall from above, 0.3 mm
// over the wall's points beneath it: they lie inside the gum, though no
// sight line from the crown's axis at their height crosses the sheet.
TEST(GumRepair, GumLyingOverACrownFromAboveCoversIt) {
    testsupport::LeaningWallCrown wall;
    ASSERT_TRUE(wall.IsBuilt());
    const int rows = 12, columns = 10;
    std::vector<float> grid;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            grid.push_back(static_cast<float>(0.2 + 0.25 * c));
            grid.push_back(static_cast<float>(-1.375 + 0.25 * r));
            grid.push_back(1.5f);
        }
    const gum::GumRepairReport report = gum::RepairGumGrid(grid.data(), rows, columns, {wall.Line()}, 0);
    EXPECT_GT(report.before.covering, 0) << report.Describe();
}

// A point of the gum standing 1.2 mm above the crown's gum line beside it
// (more than the 1 mm the gum may rise) comes down; the rest of the sheet,
// below the line, stays.
TEST(GumRepair, APointStandingAboveTheGumLinesComesDown) {
    testsupport::LeaningWallCrown wall;
    ASSERT_TRUE(wall.IsBuilt());
    std::vector<float> grid = FlatGrid(-0.2);
    for (std::size_t k = 0; k < grid.size(); k += 3) {
        grid[k] -= 5.0f;  // the crown's foot at the sheet's middle
        grid[k + 1] -= 5.0f;
    }
    const std::vector<float> flat = grid;
    Put(grid, 3, 5, Vector3d(0.0, -2.0, 1.2));
    const gum::GumRepairReport report = gum::RepairGumGrid(grid.data(), kRows, kColumns, {wall.Line()}, 0);
    EXPECT_EQ(report.before.risen, 1) << report.Describe();
    EXPECT_TRUE(report.Mended()) << report.Describe();
    const float* raised = &grid[3 * (3 * kColumns + 5)];
    EXPECT_LE(raised[2], 1.0f);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (r != 3 || c != 5) {
                EXPECT_EQ(grid[3 * (r * kColumns + c) + 2], flat[3 * (r * kColumns + c) + 2]) << r << " " << c;
            }
}

// A sheet standing 3 mm above the crown's gum line everywhere, 40 by 40
// points a quarter of a millimetre apart: every movable point is a fault,
// more than the repair takes on. It leaves the sheet as it is and says what
// is wrong, tooth by tooth, where mending it a point at a time would take
// minutes; a sheet of the same points with fewer faults it mends.
TEST(GumRepair, AGridFarFromFittingEverywhereIsLeftAsItIsAndSaid) {
    testsupport::LeaningWallCrown wall;
    ASSERT_TRUE(wall.IsBuilt());
    const int rows = 40, columns = 40;
    auto sheet = [&](int highRows) {
        std::vector<float> grid;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                grid.push_back(static_cast<float>(-5.0 + 0.25 * c));
                grid.push_back(static_cast<float>(-5.0 + 0.25 * r));
                grid.push_back(r < highRows ? 3.0f : -0.2f);
            }
        return grid;
    };
    std::vector<float> grid = sheet(rows);
    const std::vector<float> built = grid;
    const gum::GumRepairReport report = gum::RepairGumGrid(grid.data(), rows, columns, {wall.Line()}, 0);
    EXPECT_GT(report.before.risen, static_cast<int>(gum::kMostFaultPlaces)) << report.Describe();
    EXPECT_FALSE(report.Mended());
    EXPECT_EQ(report.rounds, 0);
    EXPECT_EQ(grid, built);
    ASSERT_FALSE(report.unmended.empty());
    EXPECT_NE(report.unmended.front().find("points above the gum lines"), std::string::npos)
        << report.unmended.front();

    // One row standing up: few enough to take on.
    std::vector<float> one = sheet(2);
    const gum::GumRepairReport mended = gum::RepairGumGrid(one.data(), rows, columns, {wall.Line()}, 0);
    EXPECT_GT(mended.before.risen, 0) << mended.Describe();
    EXPECT_GT(mended.rounds, 0);
    EXPECT_LT(mended.after.risen, mended.before.risen) << mended.Describe();
}

// A flank falling 0.5 mm for each mm out across the arch from the crown's
// gum line, one point of it pushed 0.6 mm out and raised 2 mm to stand
// 4.6 mm out only 0.2 mm below the line: a flange, by the tests' own measure
// as by the repair's. It comes back; the rest of the flank stays.
TEST(GumRepair, APointStandingOutAsAFlangeComesBack) {
    testsupport::LeaningWallCrown wall;
    ASSERT_TRUE(wall.IsBuilt());
    gum::SceneGumLine line = wall.Line();
    line.along = Vector3d(1, 0, 0);  // the arch runs along x: out across it is along y
    std::vector<float> grid = FlatGrid();
    for (std::size_t k = 0; k < grid.size(); k += 3) {
        grid[k] -= 5.0f;  // the crown's foot at the sheet's middle
        grid[k + 1] -= 5.0f;
        grid[k + 2] = static_cast<float>(-0.2 - 0.5 * std::max(0.0, std::abs(grid[k + 1]) - 1.0));
    }
    const std::vector<float> flank = grid;
    Put(grid, 10, 5, Vector3d(0.0, 5.6, -0.2));
    const auto flangeSeen = [&](const std::vector<float>& g) {
        testsupport::JawInScene jaw;
        jaw.up = Vector3d(0, 0, 1);
        jaw.teeth.push_back({2, line.points, {}, Vector3d(0, 0, 1), line.along});
        std::vector<Vector3d> points;
        for (std::size_t k = 0; k < g.size(); k += 3) points.emplace_back(g[k], g[k + 1], g[k + 2]);
        testsupport::GumShape shape;
        std::vector<int> risenAt, flangeAt;
        testsupport::MeasureRiseAndFlanks(jaw, points, shape, risenAt, flangeAt);
        return shape.flangePoints;
    };
    ASSERT_EQ(flangeSeen(flank), 0);
    ASSERT_EQ(flangeSeen(grid), 1);

    const gum::GumRepairReport report = gum::RepairGumGrid(grid.data(), kRows, kColumns, {line}, 0);
    EXPECT_EQ(report.before.flanged, 1) << report.Describe();
    EXPECT_TRUE(report.Mended()) << report.Describe();
    EXPECT_EQ(flangeSeen(grid), 0);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (r != 10 || c != 5)
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(grid[3 * (r * kColumns + c) + k], flank[3 * (r * kColumns + c) + k]) << r << " " << c;
                }
}

// A lingual flank bulging out towards the middle of the arch beside one
// crown, farther than beside its neighbours by more than the lobe allows,
// comes back; the same flank without the bulge has no fault and stays.
TEST(GumRepair, ALingualLobeBesideOneCrownComesBack) {
    using testsupport::BoxCrownRow;
    const BoxCrownRow row;
    const auto lobeSeen = [&](const std::vector<float>& g) {
        std::vector<Vector3d> points;
        for (std::size_t k = 0; k < g.size(); k += 3) points.emplace_back(g[k], g[k + 1], g[k + 2]);
        testsupport::GumShape shape;
        std::vector<int> at;
        testsupport::MeasureLingualLobes(row.Jaw(), points, shape, at);
        return at;
    };

    std::vector<float> even = BoxCrownRow::Grid(0.0);
    const std::vector<float> evenBefore = even;
    ASSERT_TRUE(lobeSeen(even).empty());
    const gum::GumRepairReport none =
        gum::RepairGumGrid(even.data(), BoxCrownRow::kRows, BoxCrownRow::kColumns, row.Lines(), 0);
    EXPECT_TRUE(none.before.None()) << none.Describe();
    EXPECT_EQ(even, evenBefore);

    std::vector<float> grid = BoxCrownRow::Grid(6.0);
    const std::vector<float> bulged = grid;
    ASSERT_EQ(lobeSeen(grid), std::vector<int>{20});
    const gum::GumRepairReport report =
        gum::RepairGumGrid(grid.data(), BoxCrownRow::kRows, BoxCrownRow::kColumns, row.Lines(), 0);
    EXPECT_GT(report.before.lobed, 0) << report.Describe();
    EXPECT_TRUE(report.Mended()) << report.Describe();
    EXPECT_TRUE(lobeSeen(grid).empty());
    // Only the flank beside the middle crown moved, and only back.
    for (int r = 0; r < BoxCrownRow::kRows; ++r)
        for (int c = 0; c < BoxCrownRow::kColumns; ++c) {
            const std::size_t k = 3 * static_cast<std::size_t>(r * BoxCrownRow::kColumns + c);
            if (grid[k + 1] == bulged[k + 1] && grid[k] == bulged[k] && grid[k + 2] == bulged[k + 2]) continue;
            EXPECT_GT(r, BoxCrownRow::kRows - BoxCrownRow::kFlankRows - 1) << r << " " << c;
            EXPECT_LT(std::abs(grid[k] - BoxCrownRow::kMiddleX), 3.0f) << r << " " << c;
            EXPECT_LT(grid[k + 1], bulged[k + 1]) << r << " " << c;
        }
}

// What is left unmended is said in the case's debug file when one is
// there, and never makes one.
TEST(GumRepair, WhatIsLeftIsWrittenOnlyIntoADebugFileThatIsThere) {
    gum::GumRepairReport report;
    report.before.folds = 2;
    report.after.folds = 1;
    report.rounds = 1;
    report.unmended = {"tooth 5: 3 points folded"};
    const std::string folder = testing::TempDir() + "gum-repair-report";
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    const std::string debug = folder + "/GumDebug.txt";
    gum::WriteGumRepairReport(report, "first gum surface", 0, debug);
    EXPECT_FALSE(std::ifstream(folder + "/GumDebug.txt").is_open());

    std::ofstream(folder + "/GumDebug.txt") << "on\r\n";
    gum::WriteGumRepairReport(report, "first gum surface", 0, debug);
    std::ifstream in(folder + "/GumDebug.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("on\r\nfirst gum surface, upper jaw: ", 0), 0u) << text;
    EXPECT_NE(text.find("tooth 5: 3 points folded"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

}  // namespace
