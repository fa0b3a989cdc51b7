// The gum of both kinds fits its teeth on the synthetic sample and on a real
// dentition, and on dentitions made from them the way other scans and other
// mouths differ: it meets every crown at its gum line, covers no crown above
// it, neither folds back nor passes through itself, ends where the arch
// ends, raises no sheet, flap or fin above the gum lines, runs its edge along
// each crown's gum line, stands close by the crowns without a flange, bulges
// out in no lobe towards the palate or the tongue, and still does so after a
// tooth has moved.
#include "support/DentitionVariants.h"
#include "support/GumCaseFixtures.h"
#include "support/GumFit.h"
#include "support/GumFixtures.h"
#include "support/GumKindFixtures.h"

#include "gum/GingivaSurface.h"
#include "gum/GingivaSurface2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using gumfixtures::GumCase;
using testsupport::DentitionVariant;

struct FitCase {
    GumCase which;
    int kind;
    std::string name;
    std::optional<DentitionVariant> variant;  // none: the case as kept
    unsigned seed = 7u;  // of the variants drawn at random

    gumfixtures::RemakeCrowns Remake() const {
        if (!variant) return {};
        const DentitionVariant v = *variant;
        return [v, seed = seed](ToothDataFile& file, std::string* error) {
            return testsupport::MakeDentitionVariant(file, v, seed, error);
        };
    }
};

// Rows are named by their case, variant and surface in test listings.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

std::string Name(const testing::TestParamInfo<FitCase>& info) { return info.param.name; }

class GumFit : public testing::TestWithParam<FitCase> {};

testsupport::GumFit Measure(const gumfixtures::GumCaseOfKind& c) {
    return testsupport::MeasureGumFit(c.arch(), c.gumLines, c.gum->GetJawPolyData(0), c.gum->GetJawPolyData(1));
}

TEST_P(GumFit, TheGumMeetsTheCrownsCoversNoneAndNeitherFoldsNorCrossesItself) {
    gumfixtures::GumCaseOfKind c(GetParam().which, GetParam().kind, GetParam().Remake());
    ASSERT_NE(c.gum, nullptr) << c.error;
    EXPECT_TRUE(c.withoutGumLine.empty()) << "teeth without a gum line: " << c.withoutGumLine.size();

    const testsupport::GumFit atRest = Measure(c);

    // Tooth 5 (or, where it was taken out, the crown behind it) moves 1 mm
    // across the arch, as the move commands move it.
    const int slot = c.tooth(5) ? 5 : 4;
    ToothActor* tooth = c.tooth(slot);
    ASSERT_NE(tooth, nullptr);
    Vector3d across = tooth->GetFrame(1)->YVector;
    double a[3];
    tooth->GetWorldTransformRef(false)->TransformVector(&across.x, a);
    Vector3d d(a[0], a[1], a[2]);
    d.Normalize();
    gumfixtures::MoveToothInScene(tooth, d);
    c.surface->CutTooth(tooth, c.folder.path());
    const int slots[] = {slot};
    c.surface->MarkTeethChanged(0, slots, 1);

    const testsupport::GumFit moved = Measure(c);
    const std::string afterMove = "after tooth " + std::to_string(slot) + " moved: ";
    EXPECT_TRUE(atRest.HoldsEveryMeasure()) << atRest.Describe();
    EXPECT_TRUE(moved.HoldsEveryMeasure()) << afterMove << moved.Describe();
}

// Case x variant x surface: each case as kept, then remade as each variant.
std::vector<FitCase> FitCases() {
    std::vector<FitCase> cases;
    const std::pair<GumCase, const char*> dentitions[] = {{GumCase::Sample, "Sample"}, {GumCase::Real, "Real"}};
    const std::pair<int, const char*> surfaces[] = {{0, "FirstSurface"},
                                                    {gum::kGumSurfaceFollowingProfiles, "SecondSurface"}};
    for (const auto& [which, caseName] : dentitions) {
        for (const auto& [kind, surfaceName] : surfaces)
            cases.push_back({which, kind, std::string(caseName) + surfaceName, std::nullopt});
        for (const testsupport::DentitionVariantName& v : testsupport::kDentitionVariants)
            for (const auto& [kind, surfaceName] : surfaces)
                cases.push_back({which, kind, std::string(caseName) + v.name + surfaceName, v.variant});
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(CaseAndSurface, GumFit, testing::ValuesIn(FitCases()), Name);
// The dentitions made otherwise than the rows above (crowns opened along a
// tilted, wavy line; an uneven mouth), on both surfaces; and the sample
// crowded as another draw crowds it, where a crease of the gum runs across
// a few points.
std::vector<FitCase> NewDentitionCases() {
    return {{GumCase::Sample, gum::kGumSurfaceFollowingProfiles, "SampleWavyCervicalCutSecondSurface",
             testsupport::DentitionVariant::WavyCervicalCut},
            {GumCase::Sample, 0, "SampleWavyCervicalCutFirstSurface", testsupport::DentitionVariant::WavyCervicalCut},
            {GumCase::Sample, 0, "SampleUnevenMouthFirstSurface", testsupport::DentitionVariant::UnevenMouth},
            {GumCase::Sample, gum::kGumSurfaceFollowingProfiles, "SampleUnevenMouthSecondSurface",
             testsupport::DentitionVariant::UnevenMouth},
            {GumCase::Real, 0, "RealWavyCervicalCutFirstSurface", testsupport::DentitionVariant::WavyCervicalCut},
            {GumCase::Real, gum::kGumSurfaceFollowingProfiles, "RealWavyCervicalCutSecondSurface",
             testsupport::DentitionVariant::WavyCervicalCut},
            {GumCase::Real, 0, "RealUnevenMouthFirstSurface", testsupport::DentitionVariant::UnevenMouth},
            {GumCase::Real, gum::kGumSurfaceFollowingProfiles, "RealUnevenMouthSecondSurface",
             testsupport::DentitionVariant::UnevenMouth},
            {GumCase::Sample, 0, "SampleCrowdedOtherwiseFirstSurface", testsupport::DentitionVariant::Crowded, 4u}};
}
INSTANTIATE_TEST_SUITE_P(NewDentitions, GumFit, testing::ValuesIn(NewDentitionCases()), Name);

// A scanned gum line zigzags and turns sharp corners between two columns of
// the gum. Along the side of a tooth the gum still meets a notch raised
// towards the crown, wherever the notch lies.
TEST(GumFitBends, TheGumMeetsASharpNotchAlongTheSideOfATooth) {
    for (const gumfixtures::GumKind& kind : gumfixtures::kGumKinds) {
        SCOPED_TRACE(kind.name);
        gumfixtures::GumCaseOfKind c(GumCase::Sample, kind.kind);
        ASSERT_NE(c.gum, nullptr) << c.error;
        for (const int slot : {4, 29}) {
            ToothActor* tooth = c.tooth(slot);
            vtkPoints* points = c.lines->GetToothGumLine(slot)->GetPoints();
            const int count = static_cast<int>(points->GetNumberOfPoints());
            std::vector<Vector3d> line;
            for (int i = 0; i < count; ++i) {
                double p[3];
                points->GetPoint(i, p);
                line.emplace_back(p[0], p[1], p[2]);
            }
            Vector3d up = tooth->GetFrame(0)->ZVector, along = tooth->GetFrame(1)->XVector;
            up.Normalize();
            along.Normalize();
            double lo = 1e30, hi = -1e30;
            for (const Vector3d& p : line) {
                lo = std::min(lo, p.Dot(along));
                hi = std::max(hi, p.Dot(along));
            }
            // Notches 0.45 mm high and 1.6 mm wide, one at a time, at every
            // other point of the middle half of either side.
            int notches = 0;
            for (int tip = 0; tip < count; tip += 2) {
                const double x = (line[tip].Dot(along) - lo) / (hi - lo);
                if (x < 0.25 || x > 0.75) continue;
                ++notches;
                for (int i = 0; i < count; ++i) {
                    const int from = std::min(std::abs(i - tip), count - std::abs(i - tip));
                    const Vector3d p = line[i] + up * (from < 2 ? 0.45 * (1.0 - 0.5 * from) : 0.0);
                    points->SetPoint(i, p.x, p.y, p.z);
                }
                points->Modified();
                c.surface->CutTooth(tooth, c.folder.path());
                const int slots[] = {slot};
                c.surface->MarkTeethChanged(slot < 17 ? 0 : 1, slots, 1);
                vtkSmartPointer<vtkPolyData> gum =
                    testsupport::gumfit::MergedTriangles(c.gum->GetJawPolyData(slot < 17 ? 0 : 1));
                vtkNew<vtkStaticCellLocator> locator;
                locator->SetDataSet(gum);
                locator->BuildLocator();
                const Vector3d at = testsupport::gumfit::Apply(tooth->GetWorldTransformRef(false), line[tip] + up * 0.45);
                double closest[3], d2;
                vtkIdType cell;
                int sub;
                locator->FindClosestPoint(&at.x, closest, cell, sub, d2);
                EXPECT_LT(std::sqrt(d2), testsupport::kGumLineReach) << "tooth " << slot << " notch at " << tip;
            }
            EXPECT_GT(notches, 8) << "tooth " << slot;
        }
    }
}

// A ragged border steps its gum line straight up the crown and down again,
// one point right above the next, and two such spikes may stand beside one
// point of the skin. Both kinds of gum meet every point of such a line, the
// low and the high of each step alike, whatever else they still do there.
TEST(GumFitRagged, TheGumMeetsBothPointsOfEveryStepOfARaggedLine) {
    for (const gumfixtures::GumKind& kind : gumfixtures::kGumKinds) {
        SCOPED_TRACE(kind.name);
        const FitCase ragged{GumCase::Sample, kind.kind, "ragged", DentitionVariant::RaggedBorder};
        gumfixtures::GumCaseOfKind c(GumCase::Sample, kind.kind, ragged.Remake());
        ASSERT_NE(c.gum, nullptr) << c.error;
        const testsupport::GumFit fit = Measure(c);
        EXPECT_EQ(fit.gumLinePointsOff, 0) << fit.Describe();
    }
}

// A scanned crown opened at its lowest corner has a small gum line off to
// one side of its pose frame's origin, which the planes through the origin
// miss. Every tooth with a gum line is still cut: its gum points lie on its
// gum line, on both sides, at all three positions (the second surface leaves
// out a position whose gum piece gives no profile, where the plane runs
// nearly along the line; at most one).
TEST(GumOnRealCrowns, EveryToothWithAGumLineIsCutOnBothSidesAtEveryPosition) {
    for (const gumfixtures::GumKind& kind : gumfixtures::kGumKinds) {
        SCOPED_TRACE(kind.name);
        gumfixtures::GumCaseOfKind c(GumCase::Real, kind.kind);
        ASSERT_NE(c.gum, nullptr) << c.error;
        auto* first = dynamic_cast<gum::GingivaSurface*>(c.gum);
        auto* second = dynamic_cast<gum::GingivaSurface2*>(c.gum);
        ASSERT_TRUE(first || second);
        // As cut, in the crown's mesh coordinates.
        auto gumPoint = [&](int side, int slot, int k) {
            return first ? first->GetGumPoint(side, slot, k, true) : second->GetGumPoints(side, slot, k);
        };
        int cut = 0;
        for (int slot = 1; slot <= 32; ++slot) {
            if (!c.tooth(slot) || c.gumLines[slot].empty()) continue;
            int positions = 0;
            for (int k = 0; k < 3; ++k)
                for (int side = 0; side < 2; ++side) {
                    const TaggedPoint3f p = gumPoint(side, slot, k);
                    if (p.IsEmpty()) {
                        EXPECT_NE(second, nullptr) << "tooth " << slot << " position " << k << " side " << side;
                        continue;
                    }
                    positions += side;
                    // On the line: within the spacing of its points.
                    double nearest = 1e30;
                    for (const Vector3d& q : c.gumLines[slot]) nearest = std::min(nearest, (q - gum::ToVector(p)).Length());
                    EXPECT_LT(nearest, 1.0) << "tooth " << slot << " position " << k << " side " << side;
                }
            EXPECT_GE(positions, first ? 3 : 2) << "tooth " << slot;
            ++cut;
        }
        EXPECT_EQ(cut, 28);
    }
}

// The measure itself: a triangle folded back onto its neighbour is one fold,
// two triangles passing through each other one crossing; neighbours that
// share corners never count as crossing.
TEST(GumFitMeasure, CountsFoldsAndCrossings) {
    vtkNew<vtkPoints> points;
    const double xyz[][3] = {{0, 0, 0},   {1, 0, 0},    {0, 1, 0},   {0.5, 0.8, 0.05}, {4, 4, 0},
                             {6, 4, 0},   {5, 6, 0},    {4.5, 5, -1}, {5.5, 5, -1},     {5, 5, 1}};
    for (const auto& p : xyz) points->InsertNextPoint(p);
    vtkNew<vtkCellArray> polys;
    const vtkIdType cells[][3] = {{0, 1, 2}, {1, 0, 3}, {4, 5, 6}, {7, 8, 9}};
    for (const auto& c : cells) polys->InsertNextCell(3, c);
    vtkNew<vtkPolyData> mesh;
    mesh->SetPoints(points);
    mesh->SetPolys(polys);
    const auto tris = testsupport::gumfit::TrianglesOf(mesh);
    EXPECT_EQ(testsupport::gumfit::CountFolds(tris, {}), 1);
    EXPECT_EQ(testsupport::gumfit::CountSelfIntersections(tris), 1);
    // VTK's own pair search and triangle test see the same crossing, and no
    // crossing between the neighbours that share an edge.
    EXPECT_EQ(testsupport::gumfit::CountCrossingsByVtk(mesh), 1);
    // The fold lies in a papilla: it is not counted.
    EXPECT_EQ(testsupport::gumfit::CountFolds(tris, {Vector3d(0.5, 0.0, 0.0)}), 0);
}

// On a real gum with flaps planted through it, VTK's own count of crossings
// finds every crossing the sweep finds, and on the gum as built none: the
// table's two counts are two measures, not one.
TEST(GumFitMeasure, VtkAndTheSweepCountTheSameCrossingsOnARealGum) {
    gumfixtures::GumCaseOfKind c(GumCase::Real, 0);
    ASSERT_NE(c.gum, nullptr) << c.error;
    vtkSmartPointer<vtkPolyData> mesh = testsupport::gumfit::MergedTriangles(c.gum->GetJawPolyData(1));
    EXPECT_EQ(testsupport::gumfit::CountCrossingsByVtk(mesh), 0);
    EXPECT_EQ(testsupport::gumfit::CountSelfIntersections(testsupport::gumfit::TrianglesOf(mesh)), 0);
    // Every 500th triangle gets a flap through it: its corners pushed off
    // its plane by turns, one way and the other.
    vtkPoints* points = mesh->GetPoints();
    vtkCellArray* polys = mesh->GetPolys();
    const vtkIdType cells = mesh->GetNumberOfCells();
    int flaps = 0;
    for (vtkIdType cell = 0; cell < cells; cell += 500) {
        vtkNew<vtkIdList> ids;
        mesh->GetCellPoints(cell, ids);
        if (ids->GetNumberOfIds() != 3) continue;
        Vector3d p[3];
        for (int k = 0; k < 3; ++k) {
            double q[3];
            points->GetPoint(ids->GetId(k), q);
            p[k].Set(q[0], q[1], q[2]);
        }
        Vector3d n = Vector3d::Cross(p[1] - p[0], p[2] - p[0]);
        if (n.Length() < 1e-6) continue;
        n.Normalize();
        const Vector3d middle = (p[0] + p[1] + p[2]) * (1.0 / 3.0);
        vtkIdType flap[3];
        for (int k = 0; k < 3; ++k) {
            const Vector3d q = middle + (p[k] - middle) * 0.6 + n * (k == 1 ? -0.2 : 0.2);
            flap[k] = points->InsertNextPoint(q.x, q.y, q.z);
        }
        polys->InsertNextCell(3, flap);
        ++flaps;
    }
    // The mesh's cells are looked up anew with the flaps among them.
    mesh->DeleteCells();
    mesh->BuildCells();
    ASSERT_GT(flaps, 5);
    const int sweep = testsupport::gumfit::CountSelfIntersections(testsupport::gumfit::TrianglesOf(mesh));
    EXPECT_GE(sweep, flaps);
    EXPECT_EQ(testsupport::gumfit::CountCrossingsByVtk(mesh), sweep);
}

// Crowns closed at their cervical end have no gum line: each gum surface
// leaves them out instead of skinning across them, and keeps its pieces on
// either side.
TEST(GumWithoutGumLines, NoGumIsBuiltAcrossTeethWithoutAGumLine) {
    for (const gumfixtures::GumKind& kind : gumfixtures::kGumKinds) {
        SCOPED_TRACE(kind.name);
        gumfixtures::GumCaseOfKind c(GumCase::SampleWithClosedCrowns, kind.kind);
        ASSERT_NE(c.gum, nullptr) << c.error;
        EXPECT_EQ(c.withoutGumLine, gumfixtures::kClosedCrowns);
        for (int jaw = 0; jaw < 2; ++jaw) EXPECT_GT(c.gum->GetJawPolyData(jaw)->GetNumberOfPoints(), 0) << jaw;
        for (int slot : gumfixtures::kClosedCrowns) {
            ToothActor* tooth = c.tooth(slot);
            vtkPolyData* gum = c.gum->GetJawPolyData(slot < 17 ? 0 : 1);
            const Vector3d centre = gum::DentalArchView::GetWorldCenter(tooth);
            Vector3d z = tooth->GetFrame(0)->ZVector, up;
            tooth->GetWorldTransformRef(false)->TransformVector(&z.x, &up.x);
            up.Normalize();
            // Gum within the middle of the crown's width, seen along its axis.
            const double reach = 0.4 * tooth->GetWidthX();
            int across = 0;
            for (vtkIdType i = 0; i < gum->GetNumberOfPoints(); ++i) {
                double p[3];
                gum->GetPoint(i, p);
                const Vector3d d = Vector3d(p[0], p[1], p[2]) - centre;
                if ((d - up * d.Dot(up)).Length() < reach) ++across;
            }
            EXPECT_EQ(across, 0) << "tooth " << slot;
        }
    }
}

// The gum's faces towards the lips, the cheeks, the tongue and the palate
// run smooth along the arch: no crease down them that the mapper would shade
// as a dark line. The first surface, which the program builds unless the
// setting asks for the second.
class GumCreases : public testing::TestWithParam<FitCase> {};

TEST_P(GumCreases, TheGumsFacesShowNoCreasesAlongTheArch) {
    gumfixtures::GumCaseOfKind c(GetParam().which, GetParam().kind);
    ASSERT_NE(c.gum, nullptr) << c.error;
    for (int jaw = 0; jaw < 2; ++jaw) {
        const testsupport::Creases creases =
            testsupport::FlankCreases(c.arch(), c.gumLines, c.gum->GetJawPolyData(jaw), jaw);
        EXPECT_EQ(creases.count, 0) << (jaw == 0 ? "upper" : "lower") << " gum: " << creases.places;
    }
}

const FitCase kFirstSurfaceCases[] = {
    {GumCase::Sample, 0, "SampleFirstSurface", std::nullopt},
    {GumCase::Real, 0, "RealFirstSurface", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(CaseAndSurface, GumCreases, testing::ValuesIn(kFirstSurfaceCases), Name);

}  // namespace
