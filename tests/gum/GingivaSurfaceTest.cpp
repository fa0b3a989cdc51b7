// The gum surface on the sample case: gap classes, the skinned jaw meshes
// and their caps, the section curves, when a jaw is rebuilt, and how the gum
// follows a moved or extracted tooth.
#include "support/GumFixtures.h"

#include "core/NurbsCurve.h"
#include "core/PolylineBuilders.h"
#include "gum/GingivaArchSurface.h"
#include "gum/GumParts.h"
#include "gum/GumSurfaceCommon.h"
#include "model/ToothDataFile.h"
#include "model/ToothMeshPolyData.h"
#include "support/ExpectNear.h"
#include "support/MeshCells.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"

#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkCellLocator.h>
#include <vtkNew.h>
#include <vtkIdList.h>
#include <vtkActorCollection.h>
#include <vtkAppendPolyData.h>
#include <vtkDataArray.h>
#include <vtkPolyDataNormals.h>
#include <vtkPointData.h>
#include <vtkRenderer.h>
#include <vtkPoints.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

using gumfixtures::GumSample;
using gumfixtures::MoveToothInScene;

bool AllFinite(vtkPolyData* mesh) {
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
    }
    return true;
}

Vector3d CentreOf(ToothActor* tooth, gum::GingivaSurface& gum) { return gum.GetArchView().GetWorldCenter(tooth); }

// Moves `mover` towards `target` by fraction f of the target's half
// mesio-distal width.
void MoveTowards(GumSample& s, int mover, int target, double f) {
    gum::DentalArchView& view = s.gum->GetArchView();
    Vector3d d = CentreOf(s.tooth(target), *s.gum) - CentreOf(s.tooth(mover), *s.gum);
    d.Normalize();
    const double h = view.GetCrownMeasures(s.tooth(target)).widthX / 2.0;
    MoveToothInScene(s.tooth(mover), d * (f * h));
}

std::vector<const NurbsCurve*> CurvesOf(gum::GingivaSurface& gum, int jaw, int station) {
    std::vector<const NurbsCurve*> out;
    for (const auto& c : gum.GetStation(jaw, station)->curves) out.push_back(c.get());
    return out;
}

}  // namespace

TEST(GumClassification, GapClassesFollowTheNeighbours) {
    struct Case {
        const char* what;
        std::vector<int> extracted;
        std::vector<std::pair<int, double>> moves;  // tooth moved towards tooth 5 by f half widths
        int slot;
        int expected;
    } cases[] = {
        {"all present", {}, {}, 5, 0},
        {"all present, last tooth", {}, {}, 15, 0},
        {"empty slot", {}, {}, 1, -1},
        {"first tooth extracted", {2}, {}, 2, 1},
        {"neighbour of an extracted first tooth", {2}, {}, 3, 0},
        {"extracted between two, space open", {5}, {}, 5, 1},
        {"extracted, one neighbour 0.2 closer: still open", {5}, {{4, 0.2}}, 5, 1},
        {"extracted, one neighbour 0.3 closer: closed by the 0.75 rule", {5}, {{4, 0.3}}, 5, -1},
        {"extracted, both neighbours in: closed", {5}, {{4, 0.5}, {6, 0.5}}, 5, -1},
        {"before an extracted tooth never class 2", {5}, {}, 4, 0},
        {"an open gap after a tooth", {}, {{6, -0.8}}, 5, 2},
        {"a small gap stays closed", {}, {{6, -0.3}}, 5, 0},
    };
    for (const Case& c : cases) {
        GumSample s(false);
        ASSERT_TRUE(s.gum);
        for (const auto& [tooth, f] : c.moves) MoveTowards(s, tooth, 5, f);
        for (int t : c.extracted) s.tooth(t)->SetExtracted(true);
        EXPECT_EQ(s.gum->ClassifySlot(c.slot), c.expected) << c.what;
    }
}

TEST(GumClassification, LinksJoinTheClassifiedSlotsAcrossBothJaws) {
    GumSample s(false);
    ASSERT_TRUE(s.gum);
    s.tooth(5)->SetExtracted(true);
    MoveTowards(s, 4, 5, 0.5);
    MoveTowards(s, 6, 5, 0.5);
    s.gum->ClassifyGaps();
    EXPECT_EQ(s.gum->GetSlotLink(5).gapClass, -1);
    EXPECT_EQ(s.gum->GetSlotLink(4).next, 6);
    EXPECT_EQ(s.gum->GetSlotLink(6).previous, 4);
    EXPECT_EQ(s.gum->GetSlotLink(15).next, 18);
    EXPECT_EQ(s.gum->GetSlotLink(18).previous, 15);
    EXPECT_EQ(s.gum->GetSlotLink(2).previous, -1);
    EXPECT_EQ(s.gum->GetSlotLink(31).next, -1);
    EXPECT_EQ(s.gum->CountJawGumPoints(0), 3 * 13);
    EXPECT_EQ(s.gum->CountJawGumPoints(1), 3 * 14);
}

TEST(GumSurfaceMesh, CapsOfTheGumGridCloseItsEndsAndBottom) {
    const int rows = 30, columns = 140;
    std::vector<float> grid(3 * rows * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            float* p = &grid[3 * (r * columns + c)];
            p[0] = static_cast<float>(c);
            p[1] = static_cast<float>(std::cos(r * 0.1));
            p[2] = static_cast<float>(std::sin(r * 0.1));
        }
    vtkSmartPointer<vtkPolyData> caps = gum::GingivaArchSurface::BuildBorderCaps(grid.data(), rows, columns);
    EXPECT_EQ(caps->GetNumberOfPoints(), 340);
    EXPECT_EQ(caps->GetNumberOfPolys(), 334);
    // The first fan closes the first column, the strip joins the first and last rows.
    vtkIdType n;
    const vtkIdType* ids;
    caps->GetPolys()->GetCellAtId(0, n, ids);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[2], 0);
    caps->GetPolys()->GetCellAtId(333, n, ids);
    EXPECT_EQ(ids[0], 339);
    EXPECT_EQ(ids[2], 337);
}

// A bent quad of the grid is cut along the diagonal lying deeper in the gum,
// on whichever side of the winding the gum's outside lies; the mirror image
// of the grid, whose winding faces the other way, is cut along the same one.
TEST(GumSurfaceMesh, ABentQuadIsCutAlongItsDeeperDiagonalAndItsMirrorImageAlike) {
    // Row 0: (0,0) (1,0); row 1: (0,1) (1,1); the diagonal 0-3 raised.
    const float grid[12] = {0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 1, 1};
    float mirrored[12];
    for (int i = 0; i < 12; ++i) mirrored[i] = i % 3 == 0 ? -grid[i] : grid[i];
    auto diagonal = [](const float* points, int outSide) {
        vtkSmartPointer<vtkPolyData> skin = gum::GingivaArchSurface::BuildGridSkin(points, 2, 2, outSide);
        EXPECT_EQ(skin->GetNumberOfPolys(), 2);
        std::set<vtkIdType> shared[2];
        for (vtkIdType k = 0; k < 2; ++k) {
            vtkIdType n;
            const vtkIdType* ids;
            skin->GetPolys()->GetCellAtId(k, n, ids);
            shared[k] = std::set<vtkIdType>(ids, ids + n);
        }
        std::set<vtkIdType> both;
        for (vtkIdType id : shared[0])
            if (shared[1].count(id)) both.insert(id);
        return both;
    };
    // Winding facing down (+1) puts the gum's inside above: 0-3 is deeper.
    EXPECT_EQ(diagonal(grid, 1), (std::set<vtkIdType>{0, 3}));
    EXPECT_EQ(diagonal(grid, -1), (std::set<vtkIdType>{1, 2}));
    EXPECT_EQ(diagonal(mirrored, -1), (std::set<vtkIdType>{0, 3}));
    EXPECT_EQ(diagonal(mirrored, 1), (std::set<vtkIdType>{1, 2}));
    // Without the rule every quad is cut alike.
    EXPECT_EQ(diagonal(grid, 0), (std::set<vtkIdType>{1, 2}));
}

// Where one column's rows skew past the next one's (a crown turned across the
// arch gathers a crest beside its neighbour's rim), a quad bends back over
// itself: cut along the diagonal outside it, its two triangles face apart and
// the gum folds there. It is cut along the diagonal inside it, whichever one
// that is and whichever cut the quad would otherwise take.
TEST(GumSurfaceMesh, AQuadBentBackOverItselfIsCutAlongTheDiagonalThatDoesNotFold) {
    struct Case {
        const char* name;
        float grid[12];  // row 0: corners 0 and 1; row 1: corners 2 and 3
        std::set<vtkIdType> inside;
    };
    const Case cases[] = {
        {"corner 3 in", {0, 0, 0, 2, 0, 0, 0, 2, 0, 0.5f, 0.5f, 0}, {0, 3}},
        {"corner 1 in", {0, 0, 0, 0.5f, 1.5f, 0, 0, 2, 0, 2, 2, 0}, {1, 2}},
        {"corner 3 in, raised", {0, 0, 0, 2, 0, 0.2f, 0, 2, 0.2f, 0.5f, 0.5f, 1}, {0, 3}},
    };
    for (const Case& c : cases) {
        for (const int outSide : {-1, 0, 1}) {
            SCOPED_TRACE(std::string(c.name) + ", out side " + std::to_string(outSide));
            vtkSmartPointer<vtkPolyData> skin = gum::GingivaArchSurface::BuildGridSkin(c.grid, 2, 2, outSide);
            ASSERT_EQ(skin->GetNumberOfPolys(), 2);
            std::set<vtkIdType> corners[2];
            Vector3d normals[2];
            for (vtkIdType k = 0; k < 2; ++k) {
                vtkIdType n;
                const vtkIdType* ids;
                skin->GetPolys()->GetCellAtId(k, n, ids);
                corners[k] = std::set<vtkIdType>(ids, ids + n);
                Vector3d p[3];
                for (int i = 0; i < 3; ++i) skin->GetPoints()->GetPoint(ids[i], &p[i].x);
                normals[k] = Vector3d::Cross(p[1] - p[0], p[2] - p[0]);
            }
            std::set<vtkIdType> shared;
            for (vtkIdType id : corners[0])
                if (corners[1].count(id)) shared.insert(id);
            EXPECT_EQ(shared, c.inside);
            EXPECT_GT(normals[0].Dot(normals[1]), 0.0);
        }
    }
}

// The gum mesh is wound and shaded exactly as the normals filter with its
// consistency pass makes it of the caps and the skin as they are built: on
// the sample's own sections, and with a crease folded into the grid so that
// the mesh splits along it.
TEST(GumSurfaceMesh, TheMeshEqualsTheNormalsFilterWithItsConsistencyPass) {
    GumSample s;
    ASSERT_TRUE(s.gum);
    for (bool crease : {false, true}) {
        gum::GingivaArchSurface surface;
        for (int i = 0; i < gum::GingivaSurface::kStations; ++i)
            for (auto& c : s.gum->GetStation(0, i)->curves)
                if (c) surface.AddSectionCurve(c.get());
        surface.SetGridSize(gum::GingivaSurface::kGridAlong, gum::GingivaSurface::kGridAcross);
        ASSERT_TRUE(surface.Build());
        ASSERT_TRUE(surface.BuildSampleGrid());
        float* grid = surface.GetGridPoints();
        const int rows = surface.GetGridRows(), columns = surface.GetGridColumns();
        if (crease)
            for (int r = rows / 2; r < rows; ++r)
                for (int c = 0; c < columns; ++c) grid[3 * (r * columns + c) + 2] += 4.0f * (r - rows / 2);

        vtkSmartPointer<vtkPolyData> built = surface.BuildOutput();
        vtkNew<vtkAppendPolyData> append;
        append->AddInputData(gum::GingivaArchSurface::BuildBorderCaps(grid, rows, columns));
        // Each quad cut as the skin cuts it: the filter takes the cells given.
        append->AddInputData(gum::GingivaArchSurface::BuildGridSkin(grid, rows, columns, 0));
        vtkNew<vtkPolyDataNormals> normals;
        normals->SetInputConnection(append->GetOutputPort());
        normals->Update();
        vtkPolyData* expected = normals->GetOutput();

        ASSERT_EQ(built->GetNumberOfPoints(), expected->GetNumberOfPoints()) << crease;
        if (crease) {
            EXPECT_GT(expected->GetNumberOfPoints(), append->GetOutput()->GetNumberOfPoints());
        }
        for (vtkIdType i = 0; i < expected->GetNumberOfPoints(); ++i) {
            double a[3], b[3], m[3], n[3];
            built->GetPoint(i, a);
            expected->GetPoint(i, b);
            built->GetPointData()->GetNormals()->GetTuple(i, m);
            expected->GetPointData()->GetNormals()->GetTuple(i, n);
            ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << crease << " point " << i;
            ASSERT_TRUE(m[0] == n[0] && m[1] == n[1] && m[2] == n[2]) << crease << " normal " << i;
        }
        ASSERT_EQ(built->GetNumberOfPolys(), expected->GetNumberOfPolys());
        vtkNew<vtkIdList> p, q;
        for (vtkIdType c = 0; c < expected->GetNumberOfPolys(); ++c) {
            built->GetPolys()->GetCellAtId(c, p);
            expected->GetPolys()->GetCellAtId(c, q);
            ASSERT_EQ(p->GetNumberOfIds(), q->GetNumberOfIds());
            for (vtkIdType k = 0; k < p->GetNumberOfIds(); ++k) ASSERT_EQ(p->GetId(k), q->GetId(k)) << crease << " cell " << c;
        }
    }
}

TEST(GumSurfaceMesh, BothJawsOfTheSampleGetAClosedGumWithoutNaN) {
    GumSample s;
    ASSERT_TRUE(s.gum);
    for (int jaw = 0; jaw < 2; ++jaw) {
        vtkPolyData* mesh = s.gum->GetJawPolyData(jaw);
        EXPECT_EQ(mesh->GetNumberOfPolys(), 2 * 29 * 139 + 334) << jaw;
        EXPECT_TRUE(AllFinite(mesh)) << jaw;
        EXPECT_NE(mesh->GetPointData()->GetNormals(), nullptr);
        // 13 or 14 teeth with three curves each and three curves per cap; no
        // section curve is missing and every one has 15 points.
        int curves = 0;
        for (int i = 0; i < gum::GingivaSurface::kStations; ++i)
            for (const NurbsCurve* c : CurvesOf(*s.gum, jaw, i))
                if (c) {
                    ++curves;
                    EXPECT_EQ(c->GetControlPointCount(), 15);
                    EXPECT_EQ(c->IsInterpolating(), i != 0 && i != 19);
                }
        EXPECT_EQ(curves, 3 * (jaw == 0 ? 14 : 14) + 6) << jaw;
        // The gum stays near the teeth: within 25 mm of the arch's crowns.
        double b[6], t[6];
        mesh->GetBounds(b);
        s.arch()->GetBounds(t);
        EXPECT_GT(b[1] - b[0], 30.0);
        EXPECT_LT(b[1] - b[0], t[1] - t[0] + 50.0);
    }
}

TEST(GumSurfaceMesh, MiddleCurveBulgesInTheFrontStationsAndSagsAtTheBack) {
    GumSample s;
    ASSERT_TRUE(s.gum);
    for (int slot : {2, 3, 4, 8, 13, 14, 15, 18, 20, 24, 29, 31}) {
        const int jaw = slot < 17 ? 0 : 1;
        const int j = jaw == 0 ? slot : slot - 16;
        gum::GumStation* station = s.gum->GetStationOfSlot(slot);
        ASSERT_TRUE(station->curves[1]) << slot;
        // The crest's middle point lies 2p along the crest direction from the
        // middle of the two gum points.
        ToothActor* tooth = s.tooth(slot);
        Vector3d c = tooth->GetJawAssembly()->TransformVector(tooth->GetFrame(0)->GetZAxis());
        c.Normalize();
        const std::optional<Vector3f> crest = station->curves[1]->GetCurvePointOfControlPoint(7);
        ASSERT_TRUE(crest);
        const Vector3d mid = (gum::ToVector(station->side0Points[1]) + gum::ToVector(station->side1Points[1])) * 0.5;
        const double offset = (Vector3d(*crest) - mid).Dot(c);
        const double p = j >= 4 && j <= 13 ? 0.3 : -0.2;
        EXPECT_NEAR(offset, 2 * p, 0.02) << "slot " << slot;
    }
}

TEST(GumUpdates, RebuildsAreGatedByAutomaticUpdateEnabledAndLoadedLines) {
    GumSample s;
    ASSERT_TRUE(s.gum);
    gum::GingivaSurface& g = *s.gum;
    const int upper[] = {3, 4}, lower[] = {20};
    const int b0 = g.GetBuildCount(0), b1 = g.GetBuildCount(1);
    g.SetAutoUpdate(false);
    g.MarkTeethChanged(0, upper, 2);
    g.MarkTeethChanged(1, lower, 1);
    const IGingivaSurface::SlotState none[1] = {{0, 0}};
    g.SetToothStates(0, none, 0);
    EXPECT_EQ(g.GetBuildCount(0), b0);
    EXPECT_EQ(g.GetBuildCount(1), b1);
    g.SetAutoUpdate(true);
    g.SetToothStates(0, none, 0);
    EXPECT_EQ(g.GetBuildCount(0), b0 + 1) << "an empty list still rebuilds";
    EXPECT_EQ(g.GetBuildCount(1), b1);
    EXPECT_FALSE(g.IsSlotChanged(3));
    EXPECT_TRUE(g.IsSlotChanged(20)) << "the other jaw keeps its flags";
    g.SetEnabled(false);
    g.MarkTeethChanged(1, lower, 1);
    EXPECT_EQ(g.GetBuildCount(1), b1);
    g.SetEnabled(true);
    g.MarkTeethChanged(1, lower, 1);
    EXPECT_EQ(g.GetBuildCount(1), b1 + 1);
    // Jaw values other than 0 show or hide the lower gum.
    g.SetJawVisible(7, false);
    EXPECT_FALSE(g.GetJawActor(1)->GetVisibility());
    EXPECT_TRUE(g.GetJawActor(0)->GetVisibility());

    // Without loaded gum lines nothing ever rebuilds.
    vtkSmartPointer<GumLineInfo> missing = GumLineInfo::New(0.4f);
    missing->LoadFile(s.folder.path() + "/nowhere");
    std::unique_ptr<IGingivaSurface> other = gum::CreateGingivaSurface();
    auto* og = static_cast<gum::GingivaSurface*>(other.get());
    other->SetEnabled(true);
    other->SetDentalArch(s.arch());
    other->SetOcclusalPlane(&s.plane);
    other->SetGumLineInfo(missing);
    other->Rebuild();
    other->MarkTeethChanged(0, upper, 2);
    other->SetToothStates(1, none, 0);
    EXPECT_EQ(og->GetBuildCount(0) + og->GetBuildCount(1), 0);
}

TEST(GumUpdates, AMovedToothRenewsOnlyItsStationAndItsNeighbours) {
    GumSample s;
    ASSERT_TRUE(s.gum);
    gum::GingivaSurface& g = *s.gum;
    std::map<int, std::vector<const NurbsCurve*>> before;
    for (int i = 0; i < 20; ++i) before[i] = CurvesOf(g, 0, i);
    gum::GumStation* station = g.GetStationOfSlot(5);
    Vector3d side0[3], side1[3];
    for (int k = 0; k < 3; ++k) {
        side0[k] = gum::ToVector(station->side0Points[k]);
        side1[k] = gum::ToVector(station->side1Points[k]);
    }
    const Vector3d d = Vector3d(0.6, 0.8, 0.0);  // 1 mm
    MoveToothInScene(s.tooth(5), d);
    const int moved[] = {5};
    g.MarkTeethChanged(0, moved, 1);
    for (int k = 0; k < 3; ++k) {
        testsupport::ExpectNear(gum::ToVector(station->side0Points[k]), side0[k] + d, 1e-5, "side 0");
        testsupport::ExpectNear(gum::ToVector(station->side1Points[k]), side1[k] + d, 1e-5, "side 1");
    }
    for (int i = 0; i < 20; ++i) {
        const std::vector<const NurbsCurve*> now = CurvesOf(g, 0, i);
        const bool renewed = i == 4 || i == 5 || i == 6;
        for (int k = 0; k < 3; ++k) {
            if (!before[i][k]) continue;
            if (renewed)
                EXPECT_NE(now[k], before[i][k]) << "station " << i;
            else
                EXPECT_EQ(now[k], before[i][k]) << "station " << i;
        }
    }
    // The first tooth's move renews the front cap, not the back one.
    const std::vector<const NurbsCurve*> front = CurvesOf(g, 0, 0), back = CurvesOf(g, 0, 19);
    const int first[] = {2};
    MoveToothInScene(s.tooth(2), d);
    g.MarkTeethChanged(0, first, 1);
    EXPECT_NE(CurvesOf(g, 0, 0)[1], front[1]);
    EXPECT_EQ(CurvesOf(g, 0, 19)[1], back[1]);
    EXPECT_TRUE(AllFinite(g.GetUpperPolyData()));
}

using testsupport::PointsOf;

// Of the points that lay within radius of a centre, the largest distance to
// the mesh's surface (a surface sampled afresh elsewhere is no change).
double ShiftNear(const std::vector<Vector3d>& before, vtkPolyData* after, const Vector3d& centre, double radius) {
    vtkNew<vtkCellLocator> locator;
    locator->SetDataSet(after);
    locator->BuildLocator();
    double largest = 0.0;
    for (const Vector3d& p : before) {
        if ((p - centre).Length() > radius) continue;
        double q[3] = {p.x, p.y, p.z}, closest[3], d2 = 0.0;
        vtkIdType cell = 0;
        int sub = 0;
        locator->FindClosestPoint(q, closest, cell, sub, d2);
        largest = std::max(largest, std::sqrt(d2));
    }
    return largest;
}

TEST(GumUpdates, AReferenceToothMovedAlongItsAxisChangesTheGumNearItOnly) {
    // The occlusal plane follows its reference teeth (the central incisors,
    // the first and the last); the gum's base must not follow it round the
    // whole jaw.
    int first = -1, middle = -1, last = -1;
    {
        GumSample probe;
        ASSERT_TRUE(probe.gum);
        probe.plane.ChooseReferenceTeeth(0, first, middle, last);
    }
    ASSERT_GT(first, 0);
    ASSERT_GT(last, first);
    for (const int moved : {8, first, last}) {
        for (const double mm : {2.0, -2.0}) {
            GumSample s;
            ASSERT_TRUE(s.gum);
            gum::GingivaSurface& g = *s.gum;
            const std::vector<Vector3d> before = PointsOf(g.GetUpperPolyData());
            const std::vector<Vector3d> lowerBefore = PointsOf(g.GetLowerPolyData());
            std::map<int, Vector3d> centres;
            for (int slot = 1; slot <= 16; ++slot)
                if (s.tooth(slot)) centres[slot] = CentreOf(s.tooth(slot), g);
            Vector3d up = gum::ThroughJaw(s.tooth(moved), s.tooth(moved)->GetFrame(0)->GetZAxis());
            up.Normalize();
            MoveToothInScene(s.tooth(moved), up * mm);
            // As a move command does: the plane first, then the gum.
            s.plane.UpdateAfterTeethMoved(&moved, 1);
            g.MarkTeethChanged(0, &moved, 1);
            vtkPolyData* after = g.GetUpperPolyData();
            ASSERT_TRUE(AllFinite(g.GetUpperPolyData()));
            const std::string what = "tooth " + std::to_string(moved) + " by " + std::to_string(mm) + " mm";
            EXPECT_GT(ShiftNear(before, after, centres[moved], 8.0), 0.4 * std::abs(mm)) << what;
            // Three teeth away and further the gum stays where it was: what is
            // left there is the skin's ripple, a few hundredths of the move.
            for (const auto& [slot, centre] : centres) {
                if (std::abs(slot - moved) < 3) continue;
                EXPECT_LT(ShiftNear(before, after, centre, 8.0), 0.06 * std::abs(mm)) << what << ", at tooth " << slot;
            }
            EXPECT_EQ(PointsOf(g.GetLowerPolyData()).size(), lowerBefore.size());
        }
    }
}

// The sample's crowns are long: at the usual base depth (16 mm below the
// occlusal plane) its lower canines' gum lines stand 3 mm above the base, and
// the gum between them and the back line, 15 mm behind the teeth, runs out
// as a flat shelf behind the crowns. Each jaw's base lies 7 mm beneath its
// deepest gum line where that is deeper than the usual depth, and stays
// there when a tooth moves down later.
TEST(GumBaseLines, TheBaseLiesSevenMillimetresBeneathTheDeepestGumLine) {
    GumSample s;
    ASSERT_TRUE(s.gum);
    for (int jaw = 0; jaw < 2; ++jaw) {
        SCOPED_TRACE(jaw == 0 ? "upper" : "lower");
        // The plane's normal turned the way the crowns point.
        Vector3d n = jaw == 0 ? s.plane.GetUpperNormal() : s.plane.GetLowerNormal();
        n.Normalize();
        ToothActor* any = s.tooth(jaw == 0 ? 8 : 24);
        ASSERT_NE(any, nullptr);
        if (n.Dot(gum::ThroughJaw(any, any->GetFrame(0)->GetZAxis())) < 0.0) n = n * -1.0;
        auto below = [&](const Vector3d& p) { return (s.plane.ProjectPointOntoPlane(p, jaw) - p).Dot(n); };

        double deepest = -1e30;
        int deepestSlot = -1;
        for (int slot = jaw == 0 ? 1 : 17; slot <= (jaw == 0 ? 16 : 32); ++slot) {
            vtkPolyData* line = s.tooth(slot) ? s.lines->GetToothGumLine(slot) : nullptr;
            if (!line || !line->GetPoints()) continue;
            for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) {
                double p[3], q[3];
                line->GetPoint(i, p);
                s.tooth(slot)->GetWorldTransformRef(false)->TransformPoint(p, q);
                if (below(Vector3d(q[0], q[1], q[2])) > deepest) {
                    deepest = below(Vector3d(q[0], q[1], q[2]));
                    deepestSlot = slot;
                }
            }
        }
        ASSERT_GT(deepestSlot, 0);
        // Long crowns: the rule acts on both jaws of the sample.
        ASSERT_GT(deepest + 7.0, 16.0 + 1.0);

        auto expectLinesAt = [&](double depth, const std::string& when) {
            for (NurbsCurve* curve : {s.gum->GetFrontLine(jaw), s.gum->GetBackLine(jaw)}) {
                ASSERT_GT(curve->GetControlPointCount(), 10);
                for (int k = 0; k < curve->GetControlPointCount(); ++k) {
                    float x, y, z;
                    curve->GetControlPointXYZ(k, &x, &y, &z);
                    EXPECT_NEAR(below(Vector3d(x, y, z)), depth, 1e-3) << when << ", control point " << k;
                }
            }
        };
        expectLinesAt(deepest + 7.0, "as built");
        // The deepest tooth moved 2 mm further down: the base stays.
        ToothActor* tooth = s.tooth(deepestSlot);
        Vector3d up = gum::ThroughJaw(tooth, tooth->GetFrame(0)->GetZAxis());
        up.Normalize();
        MoveToothInScene(tooth, up * -2.0);
        s.gum->MarkTeethChanged(jaw, &deepestSlot, 1);
        s.gum->GetJawPolyData(jaw);
        expectLinesAt(deepest + 7.0, "after its deepest tooth moved down");
    }
}

TEST(GumUpdates, ExtractedTeethCloseOrKeepTheirSpace) {
    GumSample s;
    ASSERT_TRUE(s.gum);
    gum::GingivaSurface& g = *s.gum;
    // An extracted tooth whose space stays open has one curve at every rebuild.
    s.tooth(10)->SetExtracted(true);
    const IGingivaSurface::SlotState ten[] = {{10, 1}};
    g.SetToothStates(0, ten, 1);
    EXPECT_EQ(g.GetSlotLink(10).gapClass, 1);
    std::vector<const NurbsCurve*> curves = CurvesOf(g, 0, 10);
    EXPECT_FALSE(curves[0] || curves[2] || curves[3]);
    EXPECT_TRUE(curves[1]);
    const int other[] = {14};
    g.MarkTeethChanged(0, other, 1);
    EXPECT_TRUE(CurvesOf(g, 0, 10)[1]);
    EXPECT_EQ(g.GetToothState(10), 1);

    // Closed space: no curves at all.
    MoveTowards(s, 9, 10, 0.5);
    MoveTowards(s, 11, 10, 0.5);
    const int moved[] = {9, 11};
    g.MarkTeethChanged(0, moved, 2);
    EXPECT_EQ(g.GetSlotLink(10).gapClass, -1);
    for (const NurbsCurve* c : CurvesOf(g, 0, 10)) EXPECT_FALSE(c);
    EXPECT_TRUE(AllFinite(g.GetUpperPolyData()));

    // Restored: state 2 is cleared by the next rebuild.
    s.tooth(10)->SetExtracted(false);
    const IGingivaSurface::SlotState back[] = {{10, 2}};
    g.SetToothStates(0, back, 1);
    EXPECT_EQ(g.GetToothState(10), 0);
    EXPECT_EQ(CurvesOf(g, 0, 10)[0] != nullptr, true);
}

TEST(GumUpdates, GumPointsOfACutToothGoToThePointMarkers) {
    GumSample s;
    ASSERT_TRUE(s.gum);
    s.gum->ShowToothGumPoints(s.tooth(8));
    EXPECT_EQ(s.markers->GetPointCount(8), 6);
    s.gum->ShowToothGumPoints(nullptr);
    // Side 1 lies towards the pose frame's Y axis.
    for (int slot : {8, 24}) {
        ToothActor* tooth = s.tooth(slot);
        for (int i = 0; i < 3; ++i) {
            const TaggedPoint3f a = s.gum->GetGumPoint(0, slot, i, true), b = s.gum->GetGumPoint(1, slot, i, true);
            ASSERT_FALSE(a.IsEmpty());
            EXPECT_LT(tooth->GetFrame(1)->WorldToLocalPoint(gum::ToVector(a)).y,
                      tooth->GetFrame(1)->WorldToLocalPoint(gum::ToVector(b)).y);
        }
    }
    // The end cuts give three points on the outer side of each end tooth.
    gum::GumStation* first = s.gum->GetStationOfSlot(2);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(first->endPoints[i].IsEmpty());
    gum::GumStation* last = s.gum->GetStationOfSlot(31);
    for (int i = 3; i < 6; ++i) EXPECT_FALSE(last->endPoints[i].IsEmpty());
}

namespace {

// Gum lines handed over directly: one polyline per slot.
class GivenLines : public IGumLineInfo {
public:
    vtkSmartPointer<vtkPolyData> lines[40];
    vtkPolyData* GetToothGumLine(int slot) override { return slot >= 0 && slot < 40 ? lines[slot].Get() : nullptr; }
    int GetPointsPerSide() const override { return 3; }
    void LoadFile(const std::string&) override {}
    bool IsLoaded() const override { return true; }
    void SetPointsPerSide(int) override {}
    vtkAssembly* GetJawAssembly(int) override { return nullptr; }
    void SetDentalArch(DentalArchAssembly*) override {}
    void Delete() override {}
};

vtkSmartPointer<vtkPolyData> Polyline(const std::vector<Vector3d>& points) {
    vtkNew<vtkPoints> p;
    vtkNew<vtkCellArray> lines;
    for (const Vector3d& q : points) p->InsertNextPoint(q.x, q.y, q.z);
    for (vtkIdType i = 0; i + 1 < p->GetNumberOfPoints(); ++i) {
        const vtkIdType ids[2] = {i, i + 1};
        lines->InsertNextCell(2, ids);
    }
    auto line = vtkSmartPointer<vtkPolyData>::New();
    line->SetPoints(p);
    line->SetLines(lines);
    return line;
}

}  // namespace

TEST(GumCuts, APlaneThatMissesTheGumLineKeepsThePointsOfItsPosition) {
    GumSample s(false);
    ASSERT_TRUE(s.gum);
    GivenLines given;
    for (int slot = 0; slot < 40; ++slot) given.lines[slot] = s.lines->GetToothGumLine(slot);
    s.gum->SetGumLineInfo(&given);
    ToothActor* eight = s.tooth(8);
    s.gum->CutTooth(eight, "");
    TaggedPoint3f cut[2][3];
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 3; ++i) {
            cut[side][i] = s.gum->GetGumPoint(side, 8, i, true);
            ASSERT_FALSE(cut[side][i].IsEmpty());
        }
    // A short line beside the tooth: no plane of the cut crosses it twice.
    const Vector3d o = eight->GetFrame(1)->HomePoint;
    given.lines[8] = Polyline({o + Vector3d(30, 30, 0), o + Vector3d(31, 30, 0)});
    MoveToothInScene(eight, Vector3d(1, 0, 0));
    s.gum->CutTooth(eight, "");
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 3; ++i) {
            const TaggedPoint3f now = s.gum->GetGumPoint(side, 8, i, true);
            EXPECT_EQ(now.x, cut[side][i].x);
            EXPECT_EQ(now.y, cut[side][i].y);
        }
}

TEST(GumCuts, AToothWithoutGumLineLeavesNoSpikes) {
    GumSample s(false);
    ASSERT_TRUE(s.gum);
    GivenLines given;
    for (int slot = 0; slot < 40; ++slot) given.lines[slot] = s.lines->GetToothGumLine(slot);
    given.lines[9] = nullptr;
    given.lines[26] = nullptr;
    s.gum->SetGumLineInfo(&given);
    s.gum->CutAllTeeth("");
    s.gum->Rebuild();
    for (int jaw = 0; jaw < 2; ++jaw) {
        vtkPolyData* mesh = s.gum->GetJawPolyData(jaw);
        ASSERT_GT(mesh->GetNumberOfPoints(), 0);
        EXPECT_TRUE(AllFinite(mesh));
        double b[6], t[6];
        mesh->GetBounds(b);
        s.arch()->GetBounds(t);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GT(b[2 * i], t[2 * i] - 40.0) << jaw;
            EXPECT_LT(b[2 * i + 1], t[2 * i + 1] + 40.0) << jaw;
        }
    }
    for (const NurbsCurve* c : CurvesOf(*s.gum, 0, 9)) EXPECT_FALSE(c);
}

TEST(GumParts, ThePanelsCaseOpenSequenceThroughTheInterfaces) {
    GumSample s(false);
    ASSERT_TRUE(s.arch());
    // What the panel does at case open, through the creators it is given.
    GumLineInfoHolder lines = gum::CreateGumLineInfo(0.4f);
    vtkNew<vtkRenderer> renderer;
    renderer->AddViewProp(lines->GetJawAssembly(0));
    renderer->AddViewProp(lines->GetJawAssembly(1));
    EXPECT_EQ(lines->GetJawAssembly(2), nullptr);
    lines->SetDentalArch(s.arch());
    lines->LoadFile(s.folder.path());
    lines->SetPointsPerSide(3);
    ASSERT_TRUE(lines->IsLoaded());
    std::unique_ptr<IGingivaSurface> surface = gum::CreateGingivaSurface();
    EXPECT_FALSE(surface->IsEnabled());
    surface->SetDebugFile(s.folder.path() + "/GumDebug.txt");
    surface->SetEnabled(true);
    surface->SetDentalArch(s.arch());
    surface->SetOcclusalPlane(&s.plane);
    surface->SetRenderer(renderer);
    surface->SetGumLineInfo(lines.get());
    surface->SetPointMarkers(s.markers);
    surface->CutAllTeeth(s.folder.path());
    surface->Rebuild();
    EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 2);
    auto* g = static_cast<gum::GingivaSurface*>(surface.get());
    EXPECT_GT(g->GetUpperPolyData()->GetNumberOfPolys(), 0);
    EXPECT_GT(g->GetLowerPolyData()->GetNumberOfPolys(), 0);
    const TaggedPoint3f shown = surface->GetGumPoint(0, 8, 1, false);
    EXPECT_FALSE(shown.IsEmpty());
    // Case close: the surface takes its actors with it.
    surface.reset();
    EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 0);
    renderer->RemoveViewProp(lines->GetJawAssembly(0));
    renderer->RemoveViewProp(lines->GetJawAssembly(1));
    lines.reset();
}

namespace {

// The sample as a read of its file gives it; mirrored, a case laid out the
// other way, as files from other writers may be: mirrored in X, its crowns
// wound again to face outwards and its frames pointing X towards the next
// tooth.
std::unique_ptr<ToothDataFile> SampleAsRead(bool mirrored) {
    std::string error;
    std::unique_ptr<ToothDataFile> file = casetool::BuildSampleCase(casetool::SampleOptions(), &error);
    for (int slot : casetool::SampleSlots(casetool::SampleOptions())) {
        if (!mirrored) break;
        ToothMeshPolyData* mesh = file->GetToothMesh(slot);
        vtkPoints* points = mesh->GetPoints();
        for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
            double p[3];
            points->GetPoint(i, p);
            points->SetPoint(i, -p[0], p[1], p[2]);
        }
        vtkNew<vtkCellArray> turned;
        vtkNew<vtkIdList> ids;
        vtkCellArray* polys = mesh->GetPolys();
        for (polys->InitTraversal(); polys->GetNextCell(ids);) {
            const vtkIdType first = ids->GetId(1);
            ids->SetId(1, ids->GetId(2));
            ids->SetId(2, first);
            turned->InsertNextCell(ids);
        }
        mesh->SetPolys(turned);
        ToothLocalFrame* f = mesh->Frame;
        const Vector3d o = f->HomePoint, x = f->XVector, y = f->YVector, z = f->ZVector;
        f->SetFrame(Vector3d(-o.x, o.y, o.z), Vector3d(x.x, -x.y, -x.z), Vector3d(-y.x, y.y, y.z),
                    Vector3d(-z.x, z.y, z.z));
    }
    const std::vector<char> bytes = file->Encode(ToothDataFile::Pins::Keep);
    auto read = std::make_unique<ToothDataFile>();
    EXPECT_TRUE(read->ReadBytes(bytes.data(), bytes.size(), "case/toothdata.dat")) << read->GetLastError();
    return read;
}

struct GumOfFile {
    std::unique_ptr<ToothDataFile> file;
    vtkSmartPointer<DentalArchAssembly> arch;
    testsupport::TempFolder folder;
    OcclusalPlane plane;
    vtkSmartPointer<GumLineInfo> lines;
    vtkSmartPointer<ToothPointMarkers> markers;
    std::unique_ptr<gum::GingivaSurface> gum;

    explicit GumOfFile(bool mirrored) : file(SampleAsRead(mirrored)), arch(casetool::BuildArchModel(*file)) {
        gumfixtures::WireGum(arch, folder.path(), plane, lines, markers, gum, true);
    }
    ~GumOfFile() {
        gum.reset();
        lines = nullptr;
        markers = nullptr;
    }
};

}  // namespace

TEST(GumArchDirection, ACaseLaidOutTheOtherWayGetsTheMirrorImageOfTheSamplesGum) {
    GumOfFile sample(false), mirrored(true);
    ASSERT_TRUE(sample.gum && mirrored.gum);
    for (int jaw = 0; jaw < 2; ++jaw) {
        // The direction along each jaw comes from its first two teeth.
        EXPECT_EQ(sample.gum->GetArchView().GetArchXSign(jaw), 1.0) << jaw;
        EXPECT_EQ(mirrored.gum->GetArchView().GetArchXSign(jaw), -1.0) << jaw;
        vtkPolyData* a = sample.gum->GetJawPolyData(jaw);
        vtkPolyData* b = mirrored.gum->GetJawPolyData(jaw);
        ASSERT_GT(a->GetNumberOfPoints(), 1000) << jaw;
        ASSERT_EQ(a->GetNumberOfPoints(), b->GetNumberOfPoints()) << jaw;
        double worst = 0;
        for (vtkIdType i = 0; i < a->GetNumberOfPoints(); ++i) {
            double p[3], q[3];
            a->GetPoint(i, p);
            b->GetPoint(i, q);
            worst = std::max(worst, std::hypot(p[0] + q[0], p[1] - q[1], p[2] - q[2]));
        }
        EXPECT_LT(worst, 1e-3) << jaw;
    }
}
