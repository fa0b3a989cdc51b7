// Passes of the grid fit tried alone, on a straight skin with flat gum
// lines: what the whole fit's measures cannot single out.
#include "gum/GingivaArchSurface.h"
#include "gum/GumFitPasses.h"
#include "gum/GumRepair.h"

#include <gtest/gtest.h>

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkNew.h>
#include <vtkStaticCellLocator.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

namespace {

using namespace gum::fit;

constexpr double kPi = 3.14159265358979323846;

// A straight ridge along X: each column a bump across Y from -6 to 6,
// 3 mm high in the middle.
std::vector<float> RidgeSkin(int rows, int columns, double length) {
    std::vector<float> points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double y = -6.0 + 12.0 * r / (rows - 1);
            points.push_back(static_cast<float>(length * c / (columns - 1)));
            points.push_back(static_cast<float>(y));
            points.push_back(static_cast<float>(3.0 * std::cos(kPi * y / 12.0)));
        }
    return points;
}

// The inner columns of a ridge skin standing at x = 1, 2, ..., their rims on
// either slope, carrying one gum line.
std::vector<Station> RidgeStations(int columns) {
    std::vector<Station> stations(columns);
    for (int c = 1; c + 1 < columns; ++c) {
        Station& st = stations[c];
        st.origin = Vector3d(c, 0.0, 0.0);
        st.normal = Vector3d(1, 0, 0);
        st.rim[0] = Vector3d(c, -3.0, 3.0 * std::cos(kPi / 4.0));
        st.rim[1] = Vector3d(c, 3.0, 3.0 * std::cos(kPi / 4.0));
        st.near = c;
        st.valid = true;
        st.line = 0;
        st.rimOnLine[0] = st.rimOnLine[1] = true;
    }
    return stations;
}

// How far the line's point farthest from the skin (a grid of rows x columns,
// cut as the second surface cuts it) lies from it.
double FarthestFromSkin(const gum::SceneGumLine& line, const std::vector<float>& skin, int rows, int columns) {
    vtkSmartPointer<vtkPolyData> mesh = gum::GingivaArchSurface::BuildGridSkin(skin.data(), rows, columns, 0);
    vtkNew<vtkStaticCellLocator> locator;
    locator->SetDataSet(mesh);
    locator->BuildLocator();
    double most = 0.0;
    for (const Vector3d& p : line.points) {
        double closest[3], d2;
        vtkIdType cell;
        int sub;
        locator->FindClosestPoint(&p.x, closest, cell, sub, d2);
        most = std::max(most, std::sqrt(d2));
    }
    return most;
}

// The underside of a block crown from lo to hi, its biting axis along z:
// points every 0.5 mm across its bottom and top.
void BuildBlockUnderside(gum::CrownUnderside& underside, const Vector3d& lo, const Vector3d& hi) {
    vtkNew<vtkPoints> points;
    const int nx = static_cast<int>(std::lround((hi.x - lo.x) / 0.5)),
              ny = static_cast<int>(std::lround((hi.y - lo.y) / 0.5));
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            for (const double z : {lo.z, hi.z}) points->InsertNextPoint(lo.x + 0.5 * i, lo.y + 0.5 * j, z);
    vtkNew<vtkPolyData> crown;
    crown->SetPoints(points);
    underside.Build(crown, Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
}

// Lines whose crowns stand in the scene as their meshes do.
void StandAsMeshes(std::initializer_list<gum::SceneGumLine*> lines) {
    const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (gum::SceneGumLine* line : lines) {
        std::copy(identity, identity + 12, line->toScene);
        std::copy(identity, identity + 12, line->toMesh);
    }
}

// The fit's lines in their order along the skin, each with its centre.
std::vector<FitLine> FitLinesOf(std::initializer_list<std::pair<const gum::SceneGumLine*, Vector3d>> lines) {
    std::vector<FitLine> out;
    for (const auto& [line, centre] : lines) {
        out.emplace_back();
        out.back().line = line;
        out.back().centre = centre;
    }
    return out;
}

// A column standing across x at `x`, crossing the fit's line `line`, its
// rims as given.
Station ColumnAcrossX(double x, int line, const Vector3d& rim0, const Vector3d& rim1) {
    Station st;
    st.origin = Vector3d(x, 0, 0);
    st.normal = Vector3d(1, 0, 0);
    st.valid = true;
    st.line = line;
    st.rim[0] = rim0;
    st.rim[1] = rim1;
    return st;
}

// A tooth's gum line along x from 1 to 8, its sides at y = -3 and 3, with a
// one-point spike in the middle of the front side moved out by `out` (in y)
// and up by `rise`.
gum::SceneGumLine SpikedLine(double out, double rise) {
    gum::SceneGumLine line;
    for (int i = 0; i <= 28; ++i)
        line.points.emplace_back(1.0 + 0.25 * i, i == 14 ? -3.0 + out : -3.0, i == 14 ? rise : 0.0);
    for (int i = 28; i >= 0; --i) line.points.emplace_back(1.0 + 0.25 * i, 3.0, 0.0);
    line.across = Vector3d(0, 1, 0);
    line.along = Vector3d(1, 0, 0);
    line.width = 6.0;
    return line;
}

// A tooth's flat gum line: an ellipse about (x, 0, z), 3 mm across either
// way from its middle in Y.
gum::SceneGumLine ToothLine(double x, double halfLength, double z) {
    gum::SceneGumLine line;
    for (int k = 0; k < 32; ++k) {
        const double t = 2.0 * kPi * k / 32;
        line.points.emplace_back(x + halfLength * std::cos(t), 3.0 * std::sin(t), z);
    }
    line.across = Vector3d(0, 1, 0);
    line.along = Vector3d(1, 0, 0);
    line.width = 6.0;
    return line;
}

struct StationsOf {
    std::vector<FitLine> lines;
    Shoulders shoulders;
    std::vector<Station> stations;
};

StationsOf Share(const Grid& grid, const std::vector<gum::SceneGumLine>& all) {
    StationsOf out;
    out.lines = LinesAcrossSkin(grid, all);
    const Vector3d way = WayAlongSkin(grid, out.lines);
    SpanLinesAlongSkin(out.lines, way);
    const SkinLean lean = LeanOfSkin(grid, way);
    EXPECT_TRUE(PlaceShoulders(out.lines, lean, out.shoulders));
    out.stations = ShareColumns(grid, out.lines, lean, out.shoulders);
    return out;
}

// The columns stand on the teeth by their count alone: a tooth moving along
// the arch moves its own columns and those of the spaces beside it, none
// in front of its neighbour's last column.
TEST(GumFitShareColumns, AToothMovingMovesNoColumnBeforeItsNeighbour) {
    const int rows = 21, columns = 60;
    std::vector<float> skin = RidgeSkin(rows, columns, 40.0);
    const Grid grid{skin.data(), rows, columns};
    std::vector<gum::SceneGumLine> teeth = {ToothLine(10.0, 3.5, 2.0), ToothLine(19.0, 3.5, 2.0),
                                            ToothLine(28.0, 3.5, 2.0)};
    const StationsOf before = Share(grid, teeth);
    ASSERT_EQ(before.lines.size(), 3u);
    teeth[2] = ToothLine(29.5, 4.0, 2.5);
    const StationsOf after = Share(grid, teeth);

    const double kept = before.shoulders.last[1].origin.x;
    int same = 0, moved = 0;
    for (int c = 1; c + 1 < columns; ++c) {
        const Station &a = before.stations[c], &b = after.stations[c];
        ASSERT_TRUE(a.valid && b.valid) << "column " << c;
        const bool unchanged = a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.origin.z == b.origin.z &&
                               a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z &&
                               a.fade == b.fade && a.line == b.line;
        if (a.origin.x <= kept) {
            EXPECT_TRUE(unchanged) << "column " << c << " at x " << a.origin.x;
            ++same;
        } else
            moved += unchanged ? 0 : 1;
    }
    // Both sides of the check have columns in them.
    EXPECT_GT(same, 0);
    EXPECT_GT(moved, 0);
}

// A space a little wider than a tooth between a low gum line and a higher
// one, under columns that lean one way beside the first tooth and the other
// way beside the second, as a last molar leaning back leans them: measured
// along each column's own plane the space is under a tooth wide beside the
// first tooth and over it beside the second. The space is one: its crest
// rises from the low line to the high one without dropping anywhere on the
// way (by more than its columns' lean makes of it), kept low as a tooth-wide
// space keeps it.
TEST(GumFitShareColumns, AColumnAcrossAWideSpaceNeverDropsBelowTheOneBeforeIt) {
    const int rows = 21, columns = 60;
    const double length = 33.0, tipA = 13.5, tipB = 19.7, lean = 10.0 * kPi / 180.0;
    // The ridge of RidgeSkin, each column leaning about y by +10 degrees up
    // to the first tip, -10 past the second, turning evenly between.
    std::vector<float> skin;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double x = length * c / (columns - 1), y = -6.0 + 12.0 * r / (rows - 1);
            const double z = 3.0 * std::cos(kPi * y / 12.0);
            const double f = std::clamp((x - tipA) / (tipB - tipA), 0.0, 1.0);
            const double beta = lean * (1.0 - 2.0 * f);
            skin.push_back(static_cast<float>(x + (z - 1.5) * std::tan(beta)));
            skin.push_back(static_cast<float>(y));
            skin.push_back(static_cast<float>(z));
        }
    const Grid grid{skin.data(), rows, columns};
    // Gum lines whose tips stand 1 mm above their sides, the second 2 mm
    // higher than the first.
    auto line = [](double x, double halfLength, double z) {
        gum::SceneGumLine l = ToothLine(x, halfLength, z);
        for (Vector3d& p : l.points) {
            const double t = (p.x - x) / halfLength;
            p.z = z + t * t;
        }
        return l;
    };
    const std::vector<gum::SceneGumLine> teeth = {line(10.0, 3.5, 2.0), line(23.2, 3.5, 4.0)};
    const StationsOf shared = Share(grid, teeth);
    ASSERT_EQ(shared.lines.size(), 2u);
    const Vector3d a(tipA, 0.0, 3.0), b(tipB, 0.0, 5.0);
    std::vector<std::pair<double, double>> crest;  // along x, height
    int under = 0, over = 0;
    for (int c = 1; c + 1 < columns; ++c) {
        const Station& st = shared.stations[c];
        if (st.line >= 0 || st.papilla.size() != 1) continue;
        crest.push_back({st.origin.x, st.papilla.front().z});
        ((b - a).Dot(st.normal) < 6.0 ? under : over) += 1;
    }
    // The space does measure under a tooth wide along some columns and
    // over it along others.
    ASSERT_GT(under, 0);
    ASSERT_GT(over, 0);
    // Each column keeps its crest low along its own plane, which leans: in z
    // that may differ by a few hundredths from column to column.
    std::sort(crest.begin(), crest.end());
    for (std::size_t k = 1; k < crest.size(); ++k)
        EXPECT_GE(crest[k].second, crest[k - 1].second - 0.1) << "at x " << crest[k].first;
    // Kept low: over the first half no higher than the low tip.
    for (const auto& [x, height] : crest) {
        if (x < 0.5 * (tipA + tipB) - 0.5) {
            EXPECT_LT(height, 3.0 + 0.05) << "at x " << x;
        }
    }
}

// The ridge bent into a U, as an arch runs: down the line x = 0 from
// y = 20, round a half circle of radius 10 about (10, 0) and up x = 20. Its
// columns lean turned by `turn` about Z from square to the way they run.
std::vector<float> ArchSkin(int rows, int columns, double turn) {
    const double legs = 15.0, bend = kPi * 10.0, length = 2.0 * legs + bend;
    std::vector<float> points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double s = length * c / (columns - 1);
            Vector3d at, way;
            if (s < legs) {
                at = Vector3d(0.0, 20.0 - s, 0.0);
                way = Vector3d(0, -1, 0);
            } else if (s < legs + bend) {
                const double a = kPi - (s - legs) / 10.0;
                at = Vector3d(10.0 + 10.0 * std::cos(a), 5.0 - 10.0 * std::sin(a), 0.0);
                way = Vector3d(std::sin(a), std::cos(a), 0.0);
            } else {
                at = Vector3d(20.0, 5.0 + (s - legs - bend), 0.0);
                way = Vector3d(0, 1, 0);
            }
            const Vector3d turned(way.x * std::cos(turn) - way.y * std::sin(turn),
                                  way.x * std::sin(turn) + way.y * std::cos(turn), 0.0);
            const Vector3d across(turned.y, -turned.x, 0.0);
            const double y = -6.0 + 12.0 * r / (rows - 1);
            const Vector3d p = at + across * y + Vector3d(0, 0, 3.0 * std::cos(kPi * y / 12.0));
            points.push_back(static_cast<float>(p.x));
            points.push_back(static_cast<float>(p.y));
            points.push_back(static_cast<float>(p.z));
        }
    return points;
}

// Beside the last molars the arch runs square to the way from the first
// tooth to the last: a column leaning a few degrees off square there still
// has its plane turned the way the skin runs, or the columns standing on it
// face one another and cross.
TEST(GumFitLeanOfSkin, EveryColumnTurnsTheWayTheArchRunsThere) {
    const int rows = 21, columns = 60;
    for (const double degrees : {-5.0, 5.0}) {
        SCOPED_TRACE(degrees);
        std::vector<float> skin = ArchSkin(rows, columns, degrees * kPi / 180.0);
        const Grid grid{skin.data(), rows, columns};
        // Teeth on either leg and at the front, each along the arch there.
        std::vector<gum::SceneGumLine> teeth = {ToothLine(0.0, 3.5, 2.0), ToothLine(10.0, 3.5, 2.0),
                                                ToothLine(20.0, 3.5, 2.0)};
        const Vector3d middles[3] = {Vector3d(0, 12, 0), Vector3d(10, -5, 0), Vector3d(20, 12, 0)};
        for (int i = 0; i < 3; ++i) {
            gum::SceneGumLine& line = teeth[i];
            const bool leg = i != 1;
            for (Vector3d& p : line.points) {
                const Vector3d off(p.x - (i == 0 ? 0.0 : i == 1 ? 10.0 : 20.0), p.y, 0.0);
                p = middles[i] + (leg ? Vector3d(-off.y, off.x, 0.0) : off) + Vector3d(0, 0, 2.0);
            }
            line.along = leg ? Vector3d(0, 1, 0) : Vector3d(1, 0, 0);
            line.across = leg ? Vector3d(1, 0, 0) : Vector3d(0, 1, 0);
        }
        std::vector<FitLine> lines = LinesAcrossSkin(grid, teeth);
        ASSERT_EQ(lines.size(), 3u);
        const Vector3d way = WayAlongSkin(grid, lines);
        SpanLinesAlongSkin(lines, way);
        const SkinLean lean = LeanOfSkin(grid, way, lines);
        for (int c = 1; c + 1 < columns; ++c)
            EXPECT_GT(lean.normals[c].Dot(GridPoint(grid, rows / 2, c + 1) - GridPoint(grid, rows / 2, c - 1)), 0.0)
                << "column " << c;
    }
}

// A tooth's line running along y = -3 from x = 6 to 14 (side 0, its point i
// standing depth(i) farther out), then back along y = 3, crossed by the caps'
// columns and tooth columns at x = 8 to 12 whose rims have settled on its
// bends.
struct SettledRims {
    gum::SceneGumLine line;
    std::vector<FitLine> lines;
    std::vector<Station> stations;
};
void SettleRimsAlong(const std::function<double(int)>& depth, SettledRims& out) {
    gum::SceneGumLine& line = out.line;
    for (int i = 0; i <= 32; ++i) line.points.emplace_back(6.0 + 0.25 * i, -3.0 - depth(i), 0.0);
    for (int i = 32; i >= 0; --i) line.points.emplace_back(6.0 + 0.25 * i, 3.0, 0.0);
    line.across = Vector3d(0, 1, 0);
    line.along = Vector3d(1, 0, 0);
    line.width = 6.0;
    out.lines.assign(1, FitLine());
    out.lines[0].line = &line;
    out.stations.assign(7, Station());
    for (int c = 1; c <= 5; ++c) {
        Station& st = out.stations[c];
        st.origin = Vector3d(7.0 + c, 0.0, 0.0);
        st.normal = Vector3d(1, 0, 0);
        ASSERT_GT(CrossLine(line, st.origin, st.normal, st.rim, st.place), 0.0);
        st.valid = true;
        st.line = 0;
        st.rimOnLine[0] = st.rimOnLine[1] = true;
    }
    SettleRimsOnLineBends(
        out.lines, TipArcs{std::vector<std::vector<Vector3d>>(7), std::vector<int>(7, -1), std::vector<char>(7, 0), {}},
        out.stations);
}

// A scanned line bends between two tooth columns: where it strays from the
// edge joining their rims by more than kLineStrayMm, the column's rim moves
// onto the bend, if the bend lies within kRimShiftMm of it; else it stays. A
// rim with a notch on either side, each out of its neighbours' reach,
// settles on one of them.
TEST(GumFitSettleRims, ARimMovesOntoABendOfItsLineWithinReach) {
    struct Case {
        const char* name;
        double notch;  // how far the bend stands out from the straight side
        double second;  // a second notch, past the column, at x = 10.25
        bool onBend;
    };
    const Case cases[] = {
        {"a bend within reach", 0.6, 0.0, true},
        {"a bend too far out", 0.9, 0.0, false},
        {"a bend the edge stays close to", 0.2, 0.0, false},
        {"a bend on either side of the rim", 0.6, 0.5, true},
    };
    // Side 0 runs along y = -3 from x = 6 to 14, side 1 back along y = 3;
    // the notch is the point of side 0 at x = 9.75, between the columns at
    // x = 9 and x = 10.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SettledRims settled;
        SettleRimsAlong([&](int i) { return i == 15 ? k.notch : i == 17 ? k.second : 0.0; }, settled);
        if (HasFatalFailure()) return;
        const gum::SceneGumLine& line = settled.line;
        std::vector<Station>& stations = settled.stations;
        // Onto the notch, or onto either of two.
        const Vector3d& shift = stations[3].shift[0];
        double off = 1e30;
        for (const Vector3d& notch : {Vector3d(9.75, -3.0 - k.notch, 0.0), Vector3d(10.25, -3.0 - k.second, 0.0)}) {
            const Vector3d expected = k.onBend ? notch - Vector3d(10.0, -3.0, 0.0) : Vector3d(0, 0, 0);
            off = std::min(off, (shift - expected).Length());
            if (k.second == 0.0) break;
        }
        EXPECT_LT(off, 1e-9) << "moved by " << shift.x << " " << shift.y << " " << shift.z;
        // The straight side 1 and the first column, away from the bend, keep
        // their rims; without a bend to settle on no rim moves. A rim that
        // moves lands on a point of its line, within reach of its plane.
        EXPECT_EQ(stations[1].shift[0].Length(), 0.0);
        for (int c = 1; c <= 5; ++c) {
            SCOPED_TRACE(c);
            const Station& st = stations[c];
            EXPECT_EQ(st.shift[1].Length(), 0.0);
            if (!k.onBend) {
                EXPECT_EQ(st.shift[0].Length(), 0.0);
            }
            if (st.shift[0].Length() == 0.0) continue;
            EXPECT_LE(st.shift[0].Length(), kRimShiftMm);
            const Vector3d at = st.rim[0] + st.shift[0];
            double nearest = 1e30;
            for (const Vector3d& q : line.points) nearest = std::min(nearest, (q - at).Length());
            EXPECT_LT(nearest, 1e-9);
        }
    }
}

// A ragged border notches the line between two tooth columns farther out
// than either rim may settle: the nearer column carries the notch on its rim
// row, with the rim kept on the crest's row next to it, and its flank's
// first row moves out past the notch. A notch the edge passes close to, or
// one out of either column's reach, is left to the edge.
TEST(GumFitNotches, ANotchNoRimReachesGoesOnTheRimRowOfTheNearerColumn) {
    struct Case {
        const char* name;
        double depth;  // how far the notch stands out from the straight side
        bool carried;
    };
    const Case cases[] = {
        {"a notch no rim reaches", 0.9, true},
        {"a notch the edge passes close to", 0.2, false},
        {"a notch out of either column's reach", 1.6, false},
    };
    // Side 0 runs along y = -3 from x = 6 to 14, side 1 back along y = 3; the
    // notch is the point of side 0 at x = 10.5, halfway between the columns
    // at x = 10 and x = 11, 1.03 mm from either rim at 0.9 mm deep.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SettledRims settled;
        SettleRimsAlong([&](int i) { return i == 18 ? k.depth : 0.0; }, settled);
        if (HasFatalFailure()) return;
        std::vector<Station>& stations = settled.stations;
        const Vector3d notch(10.5, -3.0 - k.depth, 0.0);
        for (int c = 1; c <= 5; ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(stations[c].shift[0].Length(), 0.0);
            EXPECT_FALSE(stations[c].hasNotch[1]);
            EXPECT_EQ(stations[c].hasNotch[0], k.carried && c == 3);
        }
        if (!k.carried) continue;
        EXPECT_LT((stations[3].notch[0] - notch).Length(), 1e-9);

        // Tooth columns straight across, each rim on its rim row and on the
        // crest's row next to it, the flank's first row 0.5 mm out.
        const int rows = 21;
        const RimRows rims = RimRowsFor(rows);
        std::vector<std::vector<Vector3d>> placed(7);
        for (int c = 1; c <= 5; ++c)
            for (int r = 0; r < rows; ++r) {
                const double y = r < rims.front ? -3.5 - 0.5 * (rims.front - 1 - r)
                                 : r <= rims.front + 1 ? -3.0
                                 : r < rims.back ? -3.0 + 6.0 * (r - rims.front - 1) / (rims.back - rims.front - 2)
                                                 : 3.0 + 0.5 * (r - rims.back);
                placed[c].emplace_back(7.0 + c, y, 0.0);
            }
        const std::vector<std::vector<Vector3d>> before = placed;
        LayNotchesOnRimRows(rims, stations, placed);
        EXPECT_LT((placed[3][rims.front] - notch).Length(), 1e-9);
        EXPECT_EQ(placed[3][rims.front + 1].y, -3.0);
        // The flank's first row, short of the notch along the way out to it,
        // moves out as far.
        const Vector3d out = (notch - Vector3d(10.0, -3.0, 0.0)) * (1.0 / (notch - Vector3d(10.0, -3.0, 0.0)).Length());
        EXPECT_NEAR((placed[3][rims.front - 1] - notch).Dot(out), 0.0, 1e-9);
        for (int c : {1, 2, 4, 5}) EXPECT_TRUE(placed[c] == before[c]) << "column " << c;
    }
}

// Easing the flanks draws their lower rows towards the neighbours' mean,
// fully at the base rows and not at all from the rims up: the rows that
// carry the gum line stay where the column put them.
// A skin whose section curves loop beside a ragged crown border climbs
// back towards its base partway up a flank: the flank cut from it climbs on
// to its rim at every row instead of folding back over itself.
TEST(GumFitPlaceColumns, AFlankCutFromASkinLoopingBackClimbsOnToItsRim) {
    const int rows = 41, columns = 9;
    std::vector<float> skin = RidgeSkin(rows, columns, 8.0);
    // Rows 4 to 6 of the front flank (y from -4.8 to -4.2 on the ridge) turn
    // back out past the base line and climb again.
    const double loop[3][2] = {{-6.2, 0.3}, {-6.4, 0.8}, {-6.0, 1.2}};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < columns; ++c) {
            float* p = skin.data() + 3 * ((4 + k) * columns + c);
            p[1] = static_cast<float>(loop[k][0]);
            p[2] = static_cast<float>(loop[k][1]);
        }
    const Grid grid{skin.data(), rows, columns};
    const RimRows rims = RimRowsFor(rows);
    std::vector<Station> stations = RidgeStations(columns);
    const std::vector<std::vector<Vector3d>> placed = PlaceColumns(grid, rims, stations);
    for (int c = 1; c + 1 < columns; ++c) {
        ASSERT_EQ(placed[c].size(), static_cast<std::size_t>(rows)) << "column " << c;
        const Vector3d base = placed[c][0], up = placed[c][rims.front] - base;
        for (int r = 1; r <= rims.front; ++r)
            EXPECT_GT((placed[c][r] - base).Dot(up), (placed[c][r - 1] - base).Dot(up))
                << "column " << c << " row " << r;
    }
}

// Beside an end cap the skin's base rows end short of the crest's (the base
// lines end at the end tooth, the cap reaches beyond it); the end tooth
// tipped or turned towards the cap stands a column of its own plane past
// where those rows end. It is still laid through its rims, its short rows
// closing onto the skin's last points, not left as skinned beside its fitted
// neighbours.
TEST(GumFitPlaceColumns, AToothColumnPastTheEndOfTheBaseRowsIsLaidThroughItsRims) {
    const int rows = 21, columns = 9;
    std::vector<float> skin = RidgeSkin(rows, columns, 8.0);
    for (const int r : {0, 1, 2, rows - 3, rows - 2, rows - 1})
        for (int c = 0; c < columns; ++c) {
            float* p = skin.data() + 3 * (r * columns + c);
            p[0] = std::min(p[0], 6.5f);
        }
    const Grid grid{skin.data(), rows, columns};
    const RimRows rims = RimRowsFor(rows);
    std::vector<Station> stations = RidgeStations(columns);
    const std::vector<std::vector<Vector3d>> placed = PlaceColumns(grid, rims, stations);
    ASSERT_EQ(placed[7].size(), static_cast<std::size_t>(rows));
    EXPECT_EQ(stations[7].fade, 1.0);
    const Vector3d rim0(7.0, -3.0, 3.0 * std::cos(kPi / 4.0)), rim1(7.0, 3.0, 3.0 * std::cos(kPi / 4.0));
    EXPECT_LT((placed[7][rims.front] - rim0).Length(), 1e-6);
    EXPECT_LT((placed[7][rims.back] - rim1).Length(), 1e-6);
    // Its base rows end where the skin's do.
    EXPECT_NEAR(placed[7][0].x, 6.5, 1e-6);
    EXPECT_NEAR(placed[7][rows - 1].x, 6.5, 1e-6);
}

// Across a space a tooth wide the rims of a column are kept low, beneath
// where the skin between the two teeth runs: a column whose rims were
// lowered that far is still laid through them, while rims as far from the
// skin for no such reason leave the column as skinned.
TEST(GumFitPlaceColumns, AColumnWhoseRimsWereKeptLowInASpaceIsStillLaidThroughThem) {
    const int rows = 21, columns = 5;
    // The ridge turned over, as a lower jaw's gum stands: its crest at z -3.
    std::vector<float> skin = RidgeSkin(rows, columns, 4.0);
    for (std::size_t k = 2; k < skin.size(); k += 3) skin[k] = -skin[k];
    const Grid grid{skin.data(), rows, columns};
    const RimRows rims = RimRowsFor(rows);
    // The middle column's rims 8 mm beneath where the ridge runs at y -3 and
    // 3: about 7 mm from its sloping faces, beyond the 6 mm a column reaches.
    const double onRidge = -3.0 * std::cos(kPi / 4.0);
    const Vector3d rim0(2.0, -3.0, onRidge - 8.0), rim1(2.0, 3.0, onRidge - 8.0);
    const struct {
        const char* name;
        double lowered;
        bool laid;
    } cases[] = {{"kept low across a space", 8.0, true}, {"far off the skin", 0.0, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<Station> stations = RidgeStations(columns);
        for (Station& st : stations) {
            st.rim[0].z = st.rim[1].z = onRidge;
        }
        stations[2].rim[0] = rim0;
        stations[2].rim[1] = rim1;
        stations[2].rimsLowered = each.lowered;
        const std::vector<std::vector<Vector3d>> placed = PlaceColumns(grid, rims, stations);
        ASSERT_EQ(placed[2].size(), static_cast<std::size_t>(rows));
        EXPECT_EQ(stations[2].fade, each.laid ? 1.0 : 0.0);
        EXPECT_EQ((placed[2][rims.front] - rim0).Length() < 1e-6, each.laid);
        EXPECT_EQ((placed[2][rims.back] - rim1).Length() < 1e-6, each.laid);
    }
}

// A crown opened at a corner carries its line's tip in a few points lying
// together, and a tip laid onto a column's plane end on may leave a piece of
// its line only a little longer: the crest rises from each rim to the tip
// and down again, its rows sharing out the way, no more of them on the tip
// than it has points (gathered there, the quads between two columns would
// shrink to slivers and fold, or fan out from one point over the crown
// beside it). A longer crest keeps its rows along the tip.
TEST(GumFitPlaceColumns, ACrestAlongATipComeToAPointRisesToItAndDownAgain) {
    const int rows = 31, columns = 5;
    std::vector<float> skin = RidgeSkin(rows, columns, 4.0);
    const Grid grid{skin.data(), rows, columns};
    const RimRows rims = RimRowsFor(rows);
    const Vector3d tip(2.0, 0.5, 2.8);
    const struct {
        const char* name;
        double length;  // of the tip's piece along the column
        bool spread;    // the rows reach down towards the rims
    } cases[] = {{"come to a point", 0.02, true}, {"a short piece of its line", 0.12, true},
                 {"a piece of its line a crest long", 2.0, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<Station> stations = RidgeStations(columns);
        const Vector3d end = tip + Vector3d(0.0, each.length, 0.0);
        stations[2].papilla = {tip, Mix(tip, end, 0.5) + Vector3d(0.0, 0.0, 0.01), end};
        const std::vector<std::vector<Vector3d>> placed = PlaceColumns(grid, rims, stations);
        ASSERT_EQ(placed[2].size(), static_cast<std::size_t>(rows));
        double nearestTip = 1e30, nearestEnd = 1e30, lowest = 1e30;
        int onTip = 0;
        for (int r = rims.front + 1; r < rims.back; ++r) {
            EXPECT_GT((placed[2][r] - placed[2][r - 1]).Length(), 0.02) << "row " << r;
            nearestTip = std::min(nearestTip, (placed[2][r] - tip).Length());
            nearestEnd = std::min(nearestEnd, (placed[2][r] - end).Length());
            lowest = std::min(lowest, placed[2][r].z);
            if ((placed[2][r] - tip).Length() <= each.length + 0.02) ++onTip;
        }
        EXPECT_LT(nearestTip, 0.05);
        EXPECT_LT(nearestEnd, 0.05);
        // Half-way from the tip down to the rims, or along the tip alone.
        const double rimHeight = stations[2].rim[0].z;
        if (each.spread) {
            EXPECT_LE(onTip, 3);
            EXPECT_LT(lowest, tip.z - 0.4 * (tip.z - rimHeight));
        } else {
            EXPECT_GT(lowest, tip.z - 0.05);
        }
    }
}

// A ragged tip's line drops into a notch and climbs out of it again while
// barely moving across the column: the crest runs over it. A step that
// stays up is the tip's own shape and is kept.
TEST(GumFitRunCrests, ACrestRunsOverANotchButKeepsAStep) {
    const int columns = 3;
    TipArcs tips;
    tips.arcs.assign(columns, {});
    tips.lines.assign(columns, -1);
    std::vector<Vector3d>& arc = tips.arcs[1];
    for (const double y : {-3.0, -2.0, -1.0}) arc.emplace_back(1.0, y, 2.0);
    const Vector3d notch(1.0, -0.98, 1.6);
    arc.push_back(notch);
    arc.emplace_back(1.0, -0.96, 2.0);
    const Vector3d step(1.0, 1.02, 2.5);
    for (const Vector3d& p : {Vector3d(1.0, 0.0, 2.0), Vector3d(1.0, 1.0, 2.0), step, Vector3d(1.0, 2.0, 2.5),
                              Vector3d(1.0, 3.0, 2.0)})
        arc.push_back(p);
    tips.lines[1] = 0;
    std::vector<Station> stations(columns);
    RunCrestsAlongArcs(tips, 20, false, stations);
    const std::vector<Vector3d>& crest = stations[1].papilla;
    auto holds = [&](const Vector3d& p) {
        return std::any_of(crest.begin(), crest.end(), [&](const Vector3d& q) { return (q - p).Length() < 1e-9; });
    };
    EXPECT_FALSE(holds(notch));
    EXPECT_TRUE(holds(step));
    EXPECT_EQ(crest.size(), arc.size() - 1);
}

// A ragged border leaves one-point spikes along a tip's line: a spike rising
// a little towards the crown is left out of the tip's arc, which a crest
// would otherwise carry as a bump the faces beside it stand on edge over.
// The line's own unevenness, a gentle rise between points far apart, a spike
// rising farther than the gum may lie off the line, and one standing far out
// to the side stay.
TEST(GumFitLeaveSpikesOffArcs, AOnePointSpikeRisingALittleIsLeftOut) {
    // A crown over the XY plane, its biting axis along z.
    gum::CrownUnderside underside;
    BuildBlockUnderside(underside, Vector3d(-4, -4, 1), Vector3d(4, 4, 6));
    ASSERT_FALSE(underside.IsEmpty());
    const struct {
        const char* name;
        Vector3d by;     // the spike's point moved off the line
        double between;  // its neighbours' share of their way to it left (a notch's sides lie close)
        bool kept;
    } cases[] = {
        {"a spike rising a little", {0.0, 0.0, 0.15}, 0.3, false},
        {"the line's own unevenness", {0.0, 0.0, 0.02}, 0.3, true},
        {"a gentle rise between points far apart", {0.0, 0.0, 0.15}, 1.0, true},
        {"a spike rising too far", {0.0, 0.0, 0.4}, 0.3, true},
        {"a spike standing far out", {0.0, -0.5, 0.15}, 0.3, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        gum::SceneGumLine line = ToothLine(0.0, 3.0, 0.0);
        line.underside = &underside;
        StandAsMeshes({&line});
        const int spike = 20;
        for (const int n : {spike - 1, spike + 1})
            line.points[n] = line.points[spike] + (line.points[n] - line.points[spike]) * k.between;
        line.points[spike] = line.points[spike] + k.by;
        std::vector<FitLine> lines(1);
        lines[0].line = &line;
        TipArcs tips;
        tips.arcs.assign(3, {});
        tips.lines.assign(3, -1);
        tips.lines[1] = 0;
        for (int i = 17; i <= 23; ++i) tips.arcs[1].push_back(line.points[i]);
        LeaveSpikesOffArcs(lines, tips);
        const std::vector<Vector3d>& arc = tips.arcs[1];
        EXPECT_EQ(std::find(arc.begin(), arc.end(), line.points[spike]) != arc.end(), k.kept);
        EXPECT_EQ(arc.size(), k.kept ? 7u : 6u);
    }
}

// A column across Y at x = 1: a flat crest between rims at y = -3 and 3, each
// rim standing on the crest's row next to it too, the flanks dropping 1 mm a
// row and 0.5 mm out.
std::vector<Vector3d> FlatCrestAcrossY(int rows, const RimRows& rims) {
    std::vector<Vector3d> column;
    for (int r = 0; r < rows; ++r) {
        const double y = r <= rims.front ? -3.0 - 0.5 * (rims.front - r)
                         : r >= rims.back ? 3.0 + 0.5 * (r - rims.back)
                         : r == rims.front + 1 ? -3.0
                         : r == rims.back - 1 ? 3.0
                                              : -3.0 + 6.0 * (r - rims.front - 1) / (rims.back - rims.front - 2);
        const double z = r <= rims.front ? -1.0 * (rims.front - r) : r >= rims.back ? -1.0 * (r - rims.back) : 0.0;
        column.emplace_back(1.0, y, z);
    }
    return column;
}

// A rim settled out on a bend of its line beyond the skin leaves the flank's
// first row back in beneath the crest, and the column turns sharply back over
// the rim: that row moves out to stand beneath the rim. A flank running out
// from its rim, and the rows farther down, stay.
TEST(GumFitStandFlanks, AFlankRowBackInBeneathTheCrestMovesOutBeneathItsRim) {
    const int rows = 21;
    const RimRows rims = RimRowsFor(rows);
    std::vector<Station> stations(3);
    for (Station& st : stations) st.fade = 1.0;
    std::vector<std::vector<Vector3d>> placed(3);
    placed[1] = FlatCrestAcrossY(rows, rims);
    // Side 0's first row back in 0.6 mm beneath the crest.
    placed[1][rims.front - 1].y = -2.4;
    const std::vector<std::vector<Vector3d>> before = placed;
    StandFlanksBeneathRims(rims, stations, placed);
    EXPECT_NEAR(placed[1][rims.front - 1].y, -3.0, 1e-9);
    EXPECT_EQ(placed[1][rims.front - 1].z, before[1][rims.front - 1].z);
    for (int r = 0; r < rows; ++r) {
        if (r != rims.front - 1) {
            EXPECT_TRUE(placed[1][r] == before[1][r]) << "row " << r;
        }
    }
}

// A flat-cut crown's foot leaves a flank tucked in beneath its ring for a
// few rows below the first: the column across the tooth creases back over
// the rim there. The flank then runs straight from the rim down to its
// first row out beyond it, on either side. A flank tucked in all the way
// down to its base has no row to run to, one tucked in by a little bends in
// on its way down, and a papilla's flank between two teeth bends in beside
// a turned crown: those stay, and so does the other flank.
TEST(GumFitStandFlanks, AFlankTuckedInBeneathTheRimForRowsRunsStraightOutToItsFirstRowBeyond) {
    const int rows = 31;
    const RimRows rims = RimRowsFor(rows);
    struct Tuck {
        const char* what;
        int side;
        int rowsIn;    // flank rows back in beneath the crest, the first included
        double depth;  // how far in, mm
        bool papilla;  // a column between two teeth
        bool straightened;
    };
    const Tuck cases[] = {
        {"front flank", 0, 4, 1.2, false, true},
        {"back flank", 1, 4, 1.2, false, true},
        {"two rows", 1, 2, 1.2, false, true},
        {"down to the base", 0, rims.front, 1.2, false, false},
        {"by a little", 1, 4, 0.3, false, false},
        {"papilla", 0, 4, 1.2, true, false},
    };
    for (const Tuck& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<Station> stations(3);
        for (Station& st : stations) {
            st.fade = 1.0;
            st.line = 0;
        }
        if (k.papilla) stations[1].papilla = {Vector3d(1.0, -3.0, 0.0), Vector3d(1.0, 3.0, 0.0)};
        std::vector<std::vector<Vector3d>> placed(3);
        placed[1] = FlatCrestAcrossY(rows, rims);
        const int rim = k.side == 0 ? rims.front : rims.back, step = k.side == 0 ? 1 : -1;
        const double inward = k.side == 0 ? 1.0 : -1.0;
        for (int i = 1; i <= k.rowsIn; ++i) placed[1][rim - i * step].y = placed[1][rim].y + inward * k.depth;
        const std::vector<std::vector<Vector3d>> before = placed;
        StandFlanksBeneathRims(rims, stations, placed);
        const int out = rim - (k.rowsIn + 1) * step;
        for (int r = 0; r < rows; ++r) {
            const bool onFlank = (r - rim) * step < 0 && (r - out) * step > 0;
            if (k.straightened && onFlank) {
                const double t = static_cast<double>((rim - r) * step) / (k.rowsIn + 1);
                const Vector3d expected = before[1][rim] + (before[1][out] - before[1][rim]) * t;
                EXPECT_NEAR((placed[1][r] - expected).Length(), 0.0, 1e-9) << "row " << r;
            } else if (r == rim - step) {
                // The first row alone comes out beneath the rim, at its own height.
                EXPECT_NEAR(placed[1][r].y, before[1][rim].y, 1e-9);
                EXPECT_EQ(placed[1][r].z, before[1][r].z);
            } else {
                EXPECT_TRUE(placed[1][r] == before[1][r]) << "row " << r;
            }
        }
    }
}

// A ragged gum line steps straight up the crown, and a column's rim lands
// on top of the step while the crest's row next to it stays at its foot:
// the quad to the next column, whose edge there falls the other way, turns
// over. The crest's row goes up onto the rim then. A crest row sloping in
// beneath the crown, one standing above its rim, a column between two teeth
// (no line of its own) and a column the fit fades out of all stay.
TEST(GumFitGatherCrestEnds, ACrestRowRightBeneathItsRimGoesUpOntoIt) {
    const int rows = 21;
    const RimRows rims = RimRowsFor(rows);
    struct Step {
        const char* what;
        int side;
        double rise;    // the rim above the crest's row next to it, mm
        double inward;  // that row in beneath the crown from the rim, mm
        int line;
        double fade;
        bool gathered;
    };
    const Step steps[] = {
        {"a step up on side 1", 1, 0.3, 0.0, 0, 1.0, true},
        {"a step up on side 0", 0, 0.3, 0.0, 0, 1.0, true},
        {"a step leaning a little", 1, 0.3, 0.1, 0, 1.0, true},
        {"a crest sloping in beneath the crown", 1, 0.3, 0.5, 0, 1.0, false},
        {"a crest above its rim", 1, -0.3, 0.0, 0, 1.0, false},
        {"a column between two teeth", 1, 0.3, 0.0, -1, 1.0, false},
        {"a column the fit fades out of", 1, 0.3, 0.0, 0, 0.5, false},
    };
    gum::SceneGumLine tooth;
    for (int k = 0; k < 32; ++k) {
        const double t = 2.0 * kPi * k / 32;
        tooth.points.emplace_back(1.0 + 3.0 * std::cos(t), 3.0 * std::sin(t), 0.0);
    }
    tooth.across = Vector3d(0, 1, 0);
    tooth.along = Vector3d(1, 0, 0);  // the crown stands up Z
    std::vector<FitLine> lines(1);
    lines[0].line = &tooth;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::vector<Station> stations(1);
        stations[0].fade = step.fade;
        stations[0].line = step.line;
        std::vector<std::vector<Vector3d>> placed(1, FlatCrestAcrossY(rows, rims));
        const int row = step.side == 0 ? rims.front : rims.back, inner = step.side == 0 ? row + 1 : row - 1;
        placed[0][row].z += step.rise;
        placed[0][inner].y += step.side == 0 ? step.inward : -step.inward;
        const std::vector<Vector3d> before = placed[0];
        GatherCrestEndsBeneathRims(lines, rims, stations, placed);
        for (int r = 0; r < rows; ++r) {
            const Vector3d expected = r == inner && step.gathered ? before[row] : before[r];
            EXPECT_NEAR((placed[0][r] - expected).Length(), 0.0, 1e-12) << "row " << r;
        }
    }
}

TEST(GumFitEaseFlanks, TheCrestBetweenTheRimsStaysWhereItWasPut) {
    const int rows = 21, columns = 9;
    const RimRows rims = RimRowsFor(rows);
    // Straight columns, the middle one pushed out along X.
    std::vector<std::vector<Vector3d>> placed(columns);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) placed[c].emplace_back(c + (c == 4 ? 0.5 : 0.0), r, 0.0);
    placed[6].clear();  // a column left as skinned: its neighbours are not eased
    const std::vector<std::vector<Vector3d>> before = placed;
    EaseFlanks(rows, rims, placed);
    for (int r = rims.front; r <= rims.back; ++r) EXPECT_EQ(placed[4][r].x, before[4][r].x) << "row " << r;
    for (const int r : {0, rows - 1}) {
        EXPECT_LT(placed[4][r].x, before[4][r].x - 0.2) << "row " << r;
        EXPECT_GT(placed[3][r].x, before[3][r].x) << "row " << r;
    }
    EXPECT_TRUE(placed[5] == before[5]);
    EXPECT_TRUE(placed[6].empty());
}

// Planes turning sharply between two teeth meet within the flank: one
// column's lower rows lean on past its neighbour's. Row by row out on the
// flanks the two come back into order along the arch, a little apart; the
// crest and the columns already in order stay where they were put.
TEST(GumFitKeepFlanksInOrder, ColumnsCrossingOnAFlankComeBackIntoOrder) {
    const int rows = 21, columns = 9;
    const RimRows rims = RimRowsFor(rows);
    std::vector<Station> stations = RidgeStations(columns);
    for (Station& st : stations) st.fade = 1.0;
    std::vector<std::vector<Vector3d>> placed(columns);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            // Column 4 leans 1.6 mm along the arch at either base row.
            const double down = r < rims.front  ? static_cast<double>(rims.front - r) / rims.front
                                : r > rims.back ? static_cast<double>(r - rims.back) / (rows - 1 - rims.back)
                                                : 0.0;
            placed[c].emplace_back(c + (c == 4 ? 1.6 * down : 0.0), r, 0.0);
        }
    const std::vector<std::vector<Vector3d>> before = placed;
    KeepFlanksInOrder(rims, stations, placed);
    for (const int r : {0, 1, 2, rows - 3, rows - 2, rows - 1})
        for (int c = 1; c + 2 < columns; ++c)
            EXPECT_GT(placed[c + 1][r].x - placed[c][r].x, 0.04) << "row " << r << " column " << c;
    for (int r = rims.front; r <= rims.back; ++r) EXPECT_TRUE(placed[4][r] == before[4][r]) << "row " << r;
    for (const int c : {0, 1, 2, 3, 6, 7, 8}) EXPECT_TRUE(placed[c] == before[c]) << "column " << c;
}

// A ragged border notches a tooth's line with a spike one point wide between
// two columns, which neither column's rim reaches: up towards the crown, down
// into the gum or out beside the rims' edges. Whether the row next to a rim
// stands on it, the rims stand off the line with a gap column's crest ends
// carrying it, or no row stands on a rim (a column carrying a tooth's end),
// the repair brings the gum to every point of the line, moving no base row
// and no end cap's column.
TEST(GumRepairMeetsSpikes, TheGumMeetsASpikeInTheLineBetweenTwoColumns) {
    // Columns at x = 0 to 9; per column the flank up to the rims, the crest
    // across at the line's height (y = -3 to 3, z = 0).
    const struct {
        const char* name;
        std::vector<double> ys, zs;
        bool besideOff;  // whether a spike out beside the rims' edges stands off the gum
    } shapes[] = {
        {"the row beside the rim on it",
         {-6.0, -4.5, -3.0, -3.0, 0.0, 3.0, 3.0, 4.5, 6.0},
         {-3.0, -1.5, 0.0, 0.0, 0.0, 0.0, 0.0, -1.5, -3.0},
         true},
        // The rims (rows 5 and 9) 0.6 mm out and 0.4 mm down off the line,
        // the crest's ends (rows 6 and 8) on it.
        {"a gap column's crest end",
         {-7.5, -6.5, -5.5, -4.5, -4.0, -3.6, -3.0, 0.0, 3.0, 3.6, 4.0, 4.5, 5.5, 6.5, 7.5},
         {-4.5, -3.5, -2.5, -1.5, -1.0, -0.4, 0.0, 0.0, 0.0, -0.4, -1.0, -1.5, -2.5, -3.5, -4.5},
         false},
        {"no row on a rim",
         {-7.5, -6.0, -4.5, -3.0, 0.0, 3.0, 4.5, 6.0, 7.5},
         {-4.5, -3.0, -1.5, 0.0, 0.0, 0.0, -1.5, -3.0, -4.5},
         true},
    };
    for (const auto& shape : shapes)
        for (const double rise : {0.6, -0.6, 0.0}) {
            if (rise == 0.0 && !shape.besideOff) continue;
            SCOPED_TRACE(shape.name);
            SCOPED_TRACE(rise);
            const int rows = static_cast<int>(shape.ys.size()), columns = 10;
            std::vector<float> skin;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    for (const double v : {static_cast<double>(c), shape.ys[r], shape.zs[r]})
                        skin.push_back(static_cast<float>(v));
            const std::vector<float> before = skin;
            // The crown's top lies along +Z (the line's along x across).
            // Without a rise the spike stands out beside the rims' edges.
            const gum::SceneGumLine line = SpikedLine(rise == 0.0 ? -0.45 : 0.0, rise);
            ASSERT_GT(FarthestFromSkin(line, skin, rows, columns), 0.3);
            const gum::GumRepairReport report = gum::RepairGumGrid(skin.data(), rows, columns, {line}, 0);
            EXPECT_TRUE(report.Mended()) << report.Describe();
            EXPECT_LT(FarthestFromSkin(line, skin, rows, columns), 0.3);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    if (r == 0 || r + 1 == rows || c < 2 || c + 2 >= columns)
                        for (int k = 0; k < 3; ++k) {
                            const std::size_t at = 3 * static_cast<std::size_t>(r * columns + c) + k;
                            EXPECT_EQ(skin[at], before[at]) << "row " << r << " column " << c;
                        }
        }
}

// A neighbour's crown bulging out beneath the tip of a raised gum line: the
// column past the tip leaves it to its own tooth's column and carries none,
// as on its plane the tip would stand over the bulge and the gum from the
// column before would cover it; so too where half the tip stands over it (a
// last molar leaning over its neighbour's line). The tooth's own column
// beside it is told. A tip beneath the crown, or beside it, stays.
TEST(GumFitTipsAboveCrowns, AColumnLeavesATipStandingAboveANeighboursCrown) {
    // The neighbour's crown: a block over x 0 to 4, y -3 to 3, its underside
    // at height 0; the tip at x 2 to 3 across y.
    gum::CrownUnderside underside;
    BuildBlockUnderside(underside, Vector3d(0, -3, 0), Vector3d(4, 3, 5));
    ASSERT_FALSE(underside.IsEmpty());
    gum::SceneGumLine own = ToothLine(6.0, 3.0, 0.0), neighbour = ToothLine(2.0, 2.0, -1.0);
    neighbour.underside = &underside;
    StandAsMeshes({&own, &neighbour});
    std::vector<FitLine> lines = FitLinesOf({{&own, Vector3d(6, 0, 0)}, {&neighbour, Vector3d(2, 0, 0)}});
    // The tip's points across y from -2, along x as given: the block ends
    // at x 4.
    const struct {
        const char* name;
        std::vector<double> tipX;
        double tipHeight;
        bool left;
    } cases[] = {{"above the crown", {2.7, 2.6, 2.5, 2.6, 2.7}, 1.5, true},
                 {"half of it above the crown", {3.6, 3.8, 5.2, 5.4}, 1.5, true},
                 {"less than half above it", {3.8, 5.2, 5.4}, 1.5, false},
                 {"beneath it", {2.7, 2.6, 2.5, 2.6, 2.7}, -1.0, false},
                 {"beside it", {5.7, 5.6, 5.5, 5.6, 5.7}, 1.5, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<Station> stations(5);
        stations[2].origin = Vector3d(2, 0, 0);
        stations[2].normal = Vector3d(1, 0, 0);
        stations[2].valid = true;
        stations[2].place[0] = 3.0;
        stations[2].place[1] = 7.0;
        stations[3].line = 0;  // the tooth's own column
        TipArcs tips;
        tips.arcs.resize(5);
        tips.lines.assign(5, -1);
        for (std::size_t k = 0; k < each.tipX.size(); ++k)
            tips.arcs[2].emplace_back(each.tipX[k], -2.0 + static_cast<double>(k), each.tipHeight);
        tips.lines[2] = 0;
        const std::vector<Vector3d> arc = tips.arcs[2];
        LeaveTipsAboveNeighbourCrowns(lines, stations, tips);
        if (each.left) {
            EXPECT_TRUE(tips.arcs[2].empty());
            EXPECT_EQ(tips.lines[2], -1);
            EXPECT_EQ(stations[2].place[0], -1.0);
            ASSERT_EQ(tips.leftBeside.size(), 5u);
            EXPECT_EQ(tips.leftBeside[3], 2);
            EXPECT_EQ(tips.leftBeside[1], -1);
        } else {
            EXPECT_EQ(tips.arcs[2].size(), arc.size());
            EXPECT_EQ(tips.lines[2], 0);
        }
    }
}

// A tip left to its own tooth's column: the column past it carries none, so
// the part of the tip beyond the own column's plane, towards that column,
// stays within 0.2 mm of its line instead of going onto the plane; points
// near the plane, and those on its other side, go onto it as before. Where
// no column left it the tip, every point goes onto the plane.
TEST(GumFitTipsAboveCrowns, ATipLeftToItsOwnColumnStaysNearItsLineBeyondThePlane) {
    gum::SceneGumLine own = ToothLine(-2.0, 2.0, 0.0);
    std::vector<FitLine> lines(1);
    lines[0].line = &own;
    lines[0].centre = Vector3d(-2, 0, 0);
    // Column 1 across the own tooth at x 0, column 2 (which left the tip) at x 1.
    std::vector<Station> stations(4);
    for (int c = 0; c < 4; ++c) {
        stations[c].origin = Vector3d(c - 1.0, 0, 0);
        stations[c].normal = Vector3d(1, 0, 0);
        stations[c].valid = true;
    }
    stations[1].line = 0;
    // x of each tip point and where it is laid along x, worked out by hand.
    const double tipX[] = {0.7, 0.5, 0.15, -0.3};
    const double leftLaid[] = {0.5, 0.3, 0.0, 0.0};
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left to it" : "carried on");
        TipArcs tips;
        tips.arcs.resize(4);
        tips.lines.assign(4, -1);
        tips.lines[1] = 0;
        for (int k = 0; k < 4; ++k) tips.arcs[1].emplace_back(tipX[k], k - 1.5, 0.4);
        if (left) tips.leftBeside = {-1, 2, -1, -1};
        LayArcsOntoPlanes(lines, stations, tips, false);
        ASSERT_EQ(tips.arcs[1].size(), 4u);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(tips.arcs[1][k].x, left ? leftLaid[k] : 0.0, 1e-9);
            EXPECT_NEAR(tips.arcs[1][k].y, k - 1.5, 1e-9);
            EXPECT_NEAR(tips.arcs[1][k].z, 0.4, 1e-9);
        }
        EXPECT_EQ(tips.offPlane[1], left ? 1 : 0);
    }
}

// Two teeth side by side across a column's plane: its crest runs on one
// tooth's line, and the other's line lies out beyond the crest's end. Where
// the column's rim stands on that line, the crest runs on to where the line
// first crosses the plane, giving up an inner point where it uses every row;
// a line crossing the plane where the rim does not stand on it leaves the
// crest as it was. A line whose side runs beside the plane without crossing
// it takes the crest on to the first and last points of that side, where
// they lie; a tip only grazing the plane leaves it.
TEST(GumFitCrestsOnToLinesBeside, ACrestRunsOnAlongTheLineBesideIt) {
    // An ellipse 2 mm across X and 4 mm along Y about (x, 4, 0): about
    // x = 0.5 the plane x = 0 crosses it at y = 4 -+ 1.73, about x = 1.1 it
    // grazes the plane.
    auto ellipse = [](double x) {
        gum::SceneGumLine line;
        for (int k = 0; k < 32; ++k) {
            const double t = 2.0 * kPi * k / 32;
            line.points.emplace_back(x + std::cos(t), 4.0 + 2.0 * std::sin(t), 0.0);
        }
        line.across = Vector3d(0, 1, 0);
        line.along = Vector3d(1, 0, 0);
        line.width = 4.0;
        return line;
    };
    // A line whose side runs 0.1 mm beside the plane from y = 2 to y = 6.
    gum::SceneGumLine beside;
    for (int k = 0; k <= 8; ++k) beside.points.emplace_back(0.1, 2.0 + 0.5 * k, 0.0);
    for (int k = 8; k >= 0; --k) beside.points.emplace_back(2.1, 2.0 + 0.5 * k, 0.0);
    beside.across = Vector3d(0, 1, 0);
    beside.along = Vector3d(1, 0, 0);
    beside.width = 4.0;
    gum::SceneGumLine own = ToothLine(-2.0, 2.5, 1.0), crossing = ellipse(0.5), grazing = ellipse(1.1);
    Vector3d crossings[2];
    ASSERT_GT(CrossLine(crossing, Vector3d(0, 0, 0), Vector3d(1, 0, 0), crossings), 0.0);
    const struct {
        const char* name;
        const gum::SceneGumLine* other;
        bool rimOnOther;
        int lineSteps;
        std::vector<Vector3d> crest, after;
    } cases[] = {
        {"a row to spare", &crossing, true, 5, {{0, -2, 1}, {0, 1, 1}}, {{0, -2, 1}, {0, 1, 1}, crossings[0]}},
        {"every row used", &crossing, true, 2, {{0, -2, 1}, {0, -1.9, 1}, {0, 1, 1}}, {{0, -2, 1}, {0, 1, 1}, crossings[0]}},
        {"a rim on no other line", &crossing, false, 5, {{0, -2, 1}, {0, 1, 1}}, {{0, -2, 1}, {0, 1, 1}}},
        {"a side beside the plane", &beside, false, 5, {{0, -2, 1}, {0, 1, 1}}, {{0, -2, 1}, {0, 1, 1}, {0.1, 2, 0}, {0.1, 6, 0}}},
        {"a tip grazing the plane", &grazing, false, 5, {{0, -2, 1}, {0, 1, 1}}, {{0, -2, 1}, {0, 1, 1}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<FitLine> lines(2);
        lines[0].line = &own;
        lines[1].line = each.other;
        std::vector<Station> stations{
            ColumnAcrossX(0.0, 0, Vector3d(0, -5, 0), each.rimOnOther ? crossings[1] : Vector3d(0, 7, 0))};
        Station& st = stations[0];
        st.rimOnLine[1] = true;
        st.papilla = each.crest;
        RunCrestsOnToLinesBeside(lines, each.lineSteps, stations);
        ASSERT_EQ(st.papilla.size(), each.after.size());
        for (std::size_t k = 0; k < each.after.size(); ++k) EXPECT_LT((st.papilla[k] - each.after[k]).Length(), 1e-9) << k;
        EXPECT_EQ(st.crestOffPlane, each.other == &beside);
    }
}

// A tip resting high on a neighbour's crown, its column's crest running on
// from it to a rim out past the neighbour's gum line: the crest comes down
// to that line on the way, where the line lies well beneath the straight
// edge and not much beneath the rim, and only where the tip's end stands
// over the crown.
TEST(GumFitCrestDrops, ACrestFromATipOnANeighboursCrownComesDownToItsLine) {
    // The neighbour's line: an ellipse of 32 points about (2, 0) reaching x
    // 0 to 4 and y -3 to 3 at height 0. The edge from the tip's end (3.5, 0)
    // to the rim (3.5, 3.5) falls as it goes: it stands highest above the
    // line's first point past y 0 within 0.5 mm of it across, the ellipse's
    // point at 1/32 of a turn (x 3.96).
    const double lineY = 3.0 * std::sin(2.0 * kPi / 32.0);
    const struct {
        const char* name;
        double crownTo;          // the neighbour's crown over x 0 to this
        double tipHeight;        // the tip's end, at y 0
        double rimHeight;        // the rim, at y 3.5
        bool rimOnLine;
        std::size_t crestPoints;  // the crest's points before
        bool drops;
    } cases[] = {
        {"tip resting on the crown", 4.0, 1.5, 0.5, false, 3, true},
        {"crest using every row", 4.0, 1.5, 0.5, false, 6, true},
        {"tip beside the crown", 3.0, 1.5, 0.5, false, 3, false},
        {"line hardly beneath the edge", 4.0, 0.4, 0.5, false, 3, false},
        {"line far beneath the rim", 4.0, 1.5, 1.2, false, 3, false},
        {"rim on a line", 4.0, 1.5, 0.5, true, 3, false},
    };
    constexpr int kLineSteps = 5;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        gum::CrownUnderside underside;
        BuildBlockUnderside(underside, Vector3d(0, -3, 0), Vector3d(each.crownTo, 3, 5));
        ASSERT_FALSE(underside.IsEmpty());
        gum::SceneGumLine own = ToothLine(6.0, 2.5, 1.5), neighbour = ToothLine(2.0, 2.0, 0.0);
        neighbour.underside = &underside;
        StandAsMeshes({&own, &neighbour});
        std::vector<FitLine> lines = FitLinesOf({{&neighbour, Vector3d(2, 0, 0)}, {&own, Vector3d(6, 0, 0)}});
        std::vector<Station> stations(3);
        stations[1] = ColumnAcrossX(3.5, 1, Vector3d(3.5, -3.5, 0.5), Vector3d(3.5, 3.5, each.rimHeight));
        Station& st = stations[1];
        st.rimOnLine[0] = true;  // side 0 stands on the own line: only side 1 is asked
        st.rimOnLine[1] = each.rimOnLine;
        // The crest along the tip, from y -2 to its end at y 0, bowing out
        // towards x 4 at its inner points.
        for (std::size_t k = 0; k < each.crestPoints; ++k) {
            const double y = -2.0 + 2.0 * static_cast<double>(k) / (each.crestPoints - 1);
            const bool inner = k > 0 && k + 1 < each.crestPoints;
            st.papilla.emplace_back(inner ? 3.5 + 0.01 * static_cast<double>(k) : 3.5, y,
                                    k + 1 == each.crestPoints ? each.tipHeight : 1.5);
        }
        TipArcs tips;
        tips.arcs.resize(3);
        tips.lines.assign(3, -1);
        const std::vector<Vector3d> before = st.papilla;
        DropCrestsOntoLinesBeneath(lines, tips, kLineSteps, stations);
        if (!each.drops) {
            ASSERT_EQ(st.papilla.size(), before.size());
            for (std::size_t k = 0; k < before.size(); ++k) EXPECT_LT((st.papilla[k] - before[k]).Length(), 1e-12);
            continue;
        }
        // Down to that point of the neighbour's line, laid onto the plane;
        // the rest of the crest and the rim as they were.
        ASSERT_EQ(st.papilla.size(), std::min<std::size_t>(before.size() + 1, kLineSteps + 1));
        const Vector3d drop = st.papilla.back();
        EXPECT_NEAR(drop.x, 3.5, 1e-9);
        EXPECT_NEAR(drop.z, 0.0, 1e-9);
        EXPECT_NEAR(drop.y, lineY, 1e-9);
        EXPECT_LT((st.papilla.front() - before.front()).Length(), 1e-12);
        EXPECT_LT((st.papilla[st.papilla.size() - 2] - before.back()).Length(), 1e-12);
        EXPECT_LT((st.rim[1] - Vector3d(3.5, 3.5, each.rimHeight)).Length(), 1e-12);
    }
}

}  // namespace
