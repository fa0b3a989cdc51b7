// A crest climbing from one gum line onto a much higher one beside it (a
// blocked-out canine beside a premolar whose gum line stands 3-4 mm higher)
// climbs between the rows its place across the column gives, and
// neighbouring columns climb the same cliff a few rows apart at most: the
// quads between them would else run diagonally down the cliff and fold.
// The columns here stand on planes x = const, their crests running along Y
// from the rim at y = -4 to the rim at y = 4, heights along Z.
#include "support/DentitionVariants.h"
#include "support/GumCaseFixtures.h"
#include "support/GumFit.h"
#include "support/GumFixtures.h"

#include "gum/GumFitPasses.h"
#include "gum/GumSurfaceBase.h"
#include "model/ToothActor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gum::fit;

// 30 rows, as the first surface's grid: rims on rows 11 and 18, so a crest
// has 6 rows of its own between them and 7 steps from rim to rim.
const RimRows kRims = RimRowsFor(30);

Station CrestColumn(double x, double rimHeight0, double rimHeight1, const std::vector<Vector3d>& crest) {
    Station st;
    st.origin = Vector3d(x, 0, 0);
    st.normal = Vector3d(1, 0, 0);
    st.valid = true;
    st.line = 0;
    st.rim[0] = Vector3d(x, -4, rimHeight0);
    st.rim[1] = Vector3d(x, 4, rimHeight1);
    st.rimOnLine[0] = st.rimOnLine[1] = true;
    st.papilla = crest;
    return st;
}

// The crest's points (y, z) at x = 0.
std::vector<Vector3d> At(std::initializer_list<std::pair<double, double>> yz, double x = 0.0) {
    std::vector<Vector3d> out;
    for (const auto& [y, z] : yz) out.emplace_back(x, y, z);
    return out;
}

// How many of the crest's own rows stand below the climb: the rows before
// the first point 2 mm or more above the first row's rim.
int RowsBeforeTheClimb(const Station& st) {
    int k = 0;
    while (k < static_cast<int>(st.papilla.size()) && st.papilla[k].z - st.rim[0].z < 2.0) ++k;
    return k;
}

TEST(GumFitCliffs, ACrestClimbsBetweenTheRowsItsPlaceAcrossTheColumnGives) {
    ASSERT_EQ(kRims.front, 11);
    ASSERT_EQ(kRims.back, 18);
    // The rims at (-4, 0) and (4, 4). Each climb's middle m lies a share
    // (m - rim0) . w / w . w along w = rim1 - rim0 = (0, 8, 4); the climb goes
    // between crest rows round(7 share - 0.5) and the next, counting the
    // low rim's row as row 0.
    const struct {
        const char* name;
        std::vector<Vector3d> crest, after;
    } cases[] = {
        // Middle (0.75, 2): share 46 / 80, row 4. The low side's two pieces are
        // halved, the longer first (-2 to 0.5, then -4 to -2); the high side
        // keeps its points.
        {"in the middle", At({{-2, 0}, {0.5, 0}, {1, 4}, {2, 4}}),
         At({{-3, 0}, {-2, 0}, {-0.75, 0}, {0.5, 0}, {1, 4}, {2, 4}})},
        // The staircase: five low points, the climb on the last row. Middle
        // (1.25, 2): share 50 / 80, row 4. Of the low side's inner points the
        // one on the line through its neighbours goes (-3); the high side's
        // one piece to its rim is halved.
        {"late in a row of low points", At({{-3, 0}, {-2, 0}, {-1, 0.1}, {0, 0}, {1, 0}, {1.5, 4}}),
         At({{-2, 0}, {-1, 0.1}, {0, 0}, {1, 0}, {1.5, 4}, {2.75, 4}})},
        // Middle (-3.25, 2): share 14 / 80, row 1. The high side's first
        // longest piece is halved.
        {"next to the low rim", At({{-3.5, 0}, {-3, 4}, {-1, 4}, {1, 4}, {3, 4}}),
         At({{-3.5, 0}, {-3, 4}, {-2, 4}, {-1, 4}, {1, 4}, {3, 4}})},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<Station> stations{Station(), CrestColumn(0.0, 0.0, 4.0, each.crest), Station()};
        PlaceCliffsByTheirPlace(kRims, stations);
        const Station& st = stations[1];
        ASSERT_EQ(st.papilla.size(), each.after.size());
        for (std::size_t k = 0; k < each.after.size(); ++k)
            EXPECT_LT((st.papilla[k] - each.after[k]).Length(), 1e-9) << k;
    }
}

TEST(GumFitCliffs, ACrestWithoutACliffIsLeftAsItIs) {
    // Rising 2 mm at once, and 4 mm over three steps: no cliff.
    for (const std::vector<Vector3d>& crest :
         {At({{-2, 0}, {0, 0}, {0.5, 2}, {2, 2}}), At({{-2, 0}, {-1, 1.3}, {0, 2.6}, {1, 4}})}) {
        std::vector<Station> stations{Station(), CrestColumn(0.0, 0.0, crest.back().z, crest), Station()};
        PlaceCliffsByTheirPlace(kRims, stations);
        ASSERT_EQ(stations[1].papilla.size(), crest.size());
        for (std::size_t k = 0; k < crest.size(); ++k) EXPECT_EQ(stations[1].papilla[k], crest[k]) << k;
    }
}

TEST(GumFitCliffs, NeighbouringColumnsClimbTheSameCliffAFewRowsApartAtMost) {
    // The first column climbs next to its low rim (row 1, as above), the
    // other two next to their high rims: middle (3.25, 2), share 66 / 80,
    // row 5. The middle one comes to within two rows of the first, the last
    // stays within two of the middle one.
    std::vector<Station> stations{
        Station(),
        CrestColumn(0.0, 0.0, 4.0, At({{-3.5, 0}, {-3, 4}, {-1, 4}, {1, 4}, {3, 4}}, 0.0)),
        CrestColumn(1.0, 0.0, 4.0, At({{-3, 0}, {-1, 0}, {1, 0}, {3, 0}, {3.5, 4}}, 1.0)),
        CrestColumn(2.0, 0.0, 4.0, At({{-3, 0}, {-1, 0}, {1, 0}, {3, 0}, {3.5, 4}}, 2.0)),
        Station()};
    PlaceCliffsByTheirPlace(kRims, stations);
    const int expected[] = {1, 3, 5};
    for (int c = 1; c <= 3; ++c) {
        ASSERT_EQ(stations[c].papilla.size(), 6u) << c;
        EXPECT_EQ(RowsBeforeTheClimb(stations[c]), expected[c - 1]) << c;
        // Still its own line's points at each end, in order across.
        for (std::size_t k = 1; k < stations[c].papilla.size(); ++k)
            EXPECT_GT(stations[c].papilla[k].y, stations[c].papilla[k - 1].y) << c << " " << k;
    }
}

TEST(GumFitCliffs, AClimbBesideAColumnOnOneSideOfTheCliffKeepsNearItsRows) {
    // A column climbing at row 1 beside a column whose crest runs wholly at
    // the low side's height, or wholly at the high side's: beside the low
    // one the climb moves to within two rows of the crest's far end (all 6
    // rows low there), beside the high one it stays.
    const struct {
        const char* name;
        double height;
        int rows;
    } cases[] = {{"beside a low column", 0.0, 4}, {"beside a high column", 4.0, 1}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<Station> stations{
            Station(), CrestColumn(0.0, 0.0, 4.0, At({{-3.5, 0}, {-3, 4}, {-1, 4}, {1, 4}, {3, 4}}, 0.0)),
            CrestColumn(1.0, each.height, each.height, At({{-2, each.height}, {2, each.height}}, 1.0)), Station()};
        PlaceCliffsByTheirPlace(kRims, stations);
        EXPECT_EQ(RowsBeforeTheClimb(stations[1]), each.rows);
        // The column beside it climbs nothing and is left as it was.
        EXPECT_EQ(stations[2].papilla.size(), 2u);
    }
}

TEST(GumFitCliffs, ACrestEndOutBeyondItsRimBecomesTheRim) {
    // The crest's first point stands 0.5 mm out beyond its rim: the column
    // is laid with its rim there, so that point is the rim from now on and
    // gives its row to the crest; a rim moved along its line goes too.
    std::vector<Station> stations{Station(),
                                  CrestColumn(0.0, 0.0, 4.0, At({{-4.5, 0}, {-2, 0}, {0.5, 0}, {1, 4}, {2, 4}})),
                                  Station()};
    Station& st = stations[1];
    st.shift[0] = Vector3d(0.3, 0, 0);
    st.rimOnLine[0] = false;
    PlaceCliffsByTheirPlace(kRims, stations);
    EXPECT_LT((st.rim[0] - Vector3d(0, -4.5, 0)).Length(), 1e-9);
    EXPECT_EQ(st.shift[0].Length(), 0.0);
    EXPECT_TRUE(st.rimOnLine[0]);
    ASSERT_EQ(st.papilla.size(), 6u);
    for (const Vector3d& p : st.papilla) EXPECT_GT(p.y, -4.5 + 1e-9);
}

// The whole gum on crowded teeth (canines blocked out 2 mm buccally beside
// premolars whose gum lines stand much higher), on the sample and the real
// crowns, as kept and after a tooth moved: the first surface does not fold.
TEST(GumFitCliffs, TheFirstSurfaceDoesNotFoldBesideABlockedOutCanine) {
    using testsupport::DentitionVariant;
    const struct {
        gumfixtures::GumCase which;
        DentitionVariant variant;
        const char* name;
    } cases[] = {
        {gumfixtures::GumCase::Sample, DentitionVariant::Crowded, "sample crowded"},
        {gumfixtures::GumCase::Sample, DentitionVariant::CrowdedAndMolarsTipped, "sample crowded, molars tipped"},
        {gumfixtures::GumCase::Real, DentitionVariant::Crowded, "real crowded"},
        {gumfixtures::GumCase::Real, DentitionVariant::CrowdedAndMolarsTipped, "real crowded, molars tipped"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const DentitionVariant v = each.variant;
        gumfixtures::GumCaseOfKind c(each.which, 0, [v](ToothDataFile& file, std::string* error) {
            return testsupport::MakeDentitionVariant(file, v, 7u, error);
        });
        ASSERT_NE(c.gum, nullptr) << c.error;
        auto folds = [&c] {
            const testsupport::GumFit fit =
                testsupport::MeasureGumFit(c.arch(), c.gumLines, c.gum->GetJawPolyData(0), c.gum->GetJawPolyData(1));
            return std::make_pair(fit.folds, fit.Describe());
        };
        const auto atRest = folds();
        EXPECT_EQ(atRest.first, 0) << atRest.second;
        // Both jaws rebuilt once more, a tooth of each moved 1 mm along its
        // frame's Y axis.
        for (const int slot : {5, 28}) {
            ToothActor* tooth = c.tooth(slot) ? c.tooth(slot) : c.tooth(slot - 1);
            ASSERT_NE(tooth, nullptr);
            Vector3d across = tooth->GetFrame(1)->YVector, d;
            tooth->GetWorldTransformRef(false)->TransformVector(&across.x, &d.x);
            d.Normalize();
            gumfixtures::MoveToothInScene(tooth, d);
            c.surface->CutTooth(tooth, c.folder.path());
            const int slots[] = {tooth == c.tooth(slot) ? slot : slot - 1};
            c.surface->MarkTeethChanged(slot < 17 ? 0 : 1, slots, 1);
        }
        const auto moved = folds();
        EXPECT_EQ(moved.first, 0) << "after the moves: " << moved.second;
    }
}

}  // namespace
