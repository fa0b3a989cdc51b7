// The gum's split normals against VTK's normals filter (its defaults, no
// consistency pass): the same points, cells and normals, bit for bit, on
// meshes with and without sharp edges, polygons of every size, boundaries,
// an edge shared by three cells, and real crowns; and the caps and grid of
// built gums, as built and folded, spiked and pinched.
#include "gum/GumNormals.h"
#include "support/GumCaseFixtures.h"
#include "support/GumFixtures.h"
#include "support/GumKindFixtures.h"

#include "gum/GingivaArchSurface.h"
#include "gum/GingivaSurface.h"
#include "gum/GingivaSurface2.h"

#include "model/ToothActor.h"

#include <gtest/gtest.h>

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkCubeSource.h>
#include <vtkCylinderSource.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkMinimalStandardRandomSequence.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkSphereSource.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the gum's own normal computation against vtkPolyDataNormals, which serves as the
// reference throughout. Filtered produces the expected mesh, and ExpectEqualMeshes compares
// points, normals and cells exactly, order included. NormalsSplitAtSharpEdges is tried on simple
// sources, hand-made awkward meshes, crowns and built gums. NormalsOfCapsAndGrid, which works from
// a border mesh and a plain float grid, is compared with the filter run on the same caps and skin
// appended together, after the grid has been bent in several ways. The grids come from finished
// jaw meshes, so a pending build must be completed before they are read.
vtkSmartPointer<vtkPolyData> Filtered(vtkPolyData* mesh) {
    vtkNew<vtkPolyDataNormals> normals;
    normals->SetInputData(mesh);
    normals->ConsistencyOff();
    normals->Update();
    return normals->GetOutput();
}

// An ASSERT here ends this function alone, not the calling test, so a caller's later comparisons
// still run. The counts are checked before the loops that index by them, and the label in the
// message tells which mesh differed.
void ExpectEqualMeshes(vtkPolyData* got, vtkPolyData* expected, const std::string& what) {
    ASSERT_TRUE(got) << what;
    ASSERT_EQ(got->GetNumberOfPoints(), expected->GetNumberOfPoints()) << what;
    ASSERT_EQ(got->GetPoints()->GetDataType(), expected->GetPoints()->GetDataType()) << what;
    vtkDataArray* m = got->GetPointData()->GetNormals();
    vtkDataArray* n = expected->GetPointData()->GetNormals();
    ASSERT_TRUE(m && n) << what;
    for (vtkIdType i = 0; i < expected->GetNumberOfPoints(); ++i) {
        double a[3], b[3], u[3], v[3];
        got->GetPoint(i, a);
        expected->GetPoint(i, b);
        m->GetTuple(i, u);
        n->GetTuple(i, v);
        // Plain equality instead of a tolerance: points and normals must match exactly and in the
        // same order. A NaN on either side fails too, since NaN equals nothing.
        ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << what << " point " << i;
        ASSERT_TRUE(u[0] == v[0] && u[1] == v[1] && u[2] == v[2]) << what << " normal " << i;
    }
    ASSERT_EQ(got->GetNumberOfPolys(), expected->GetNumberOfPolys()) << what;
    vtkNew<vtkIdList> p, q;
    for (vtkIdType c = 0; c < expected->GetNumberOfPolys(); ++c) {
        got->GetPolys()->GetCellAtId(c, p);
        expected->GetPolys()->GetCellAtId(c, q);
        ASSERT_EQ(p->GetNumberOfIds(), q->GetNumberOfIds()) << what << " cell " << c;
        // Ids are compared corner by corner, so a cell that starts at another corner counts as
        // different even if it covers the same polygon.
        for (vtkIdType k = 0; k < p->GetNumberOfIds(); ++k) ASSERT_EQ(p->GetId(k), q->GetId(k)) << what << " cell " << c;
    }
    EXPECT_EQ(got->GetNumberOfLines(), expected->GetNumberOfLines()) << what;
    EXPECT_EQ(got->GetNumberOfVerts(), expected->GetNumberOfVerts()) << what;
}

// The filter runs first and on the same mesh object, so neither side gets prepared input that the
// other lacks.
void ExpectSame(vtkPolyData* mesh, const std::string& what) {
    vtkSmartPointer<vtkPolyData> expected = Filtered(mesh);
    ExpectEqualMeshes(gum::NormalsSplitAtSharpEdges(mesh), expected, what);
}

// Keeps points and polygons and drops everything else, such as normals the mesh already carries.
// The arrays are shared with the source mesh, not copied.
vtkSmartPointer<vtkPolyData> Without(vtkPolyData* mesh) {
    auto bare = vtkSmartPointer<vtkPolyData>::New();
    bare->SetPoints(mesh->GetPoints());
    bare->SetPolys(mesh->GetPolys());
    return bare;
}

// A grid of quads and triangles over random heights: ridges and folds of
// every angle, a boundary all round.
vtkSmartPointer<vtkPolyData> RoughGrid(int size, double roughness) {
    vtkNew<vtkMinimalStandardRandomSequence> random;
    // The fixed seed makes the same heights on each run, so a failing point number can be found
    // again.
    random->SetSeed(7);
    vtkNew<vtkPoints> points;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            random->Next();
            // Roughness scales heights drawn between 0 and 1; at 0 the grid is flat and has no
            // edge to split.
            points->InsertNextPoint(c, r, roughness * random->GetValue());
        }
    vtkNew<vtkCellArray> polys;
    for (int r = 0; r + 1 < size; ++r)
        for (int c = 0; c + 1 < size; ++c) {
            const vtkIdType a = r * size + c, b = a + 1, d = a + size, e = d + 1;
            // One square in three stays a quad and the others become two triangles, so both cell
            // sizes meet along shared edges. For size 25 at r = 1, c = 2 the sum is 3, giving the
            // quad 27, 28, 53, 52.
            if ((r + c) % 3 == 0) {
                const vtkIdType quad[4] = {a, b, e, d};
                polys->InsertNextCell(4, quad);
            } else {
                const vtkIdType t1[3] = {a, b, e}, t2[3] = {a, e, d};
                polys->InsertNextCell(3, t1);
                polys->InsertNextCell(3, t2);
            }
        }
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->SetPoints(points);
    mesh->SetPolys(polys);
    return mesh;
}

}  // namespace

TEST(GumNormals, SplitNormalsEqualTheFiltersOnEveryKindOfMesh) {
    vtkNew<vtkCubeSource> cube;  // six quads on shared corners below
    cube->Update();
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(30);
    sphere->SetPhiResolution(20);
    sphere->Update();
    vtkNew<vtkCylinderSource> cylinder;  // capped by two 24-gons
    cylinder->SetResolution(24);
    cylinder->Update();
    // The sources deliver normals of their own, so those are removed first and both sides have to
    // compute them.
    ExpectSame(Without(cube->GetOutput()), "cube");
    ExpectSame(Without(sphere->GetOutput()), "sphere");
    ExpectSame(Without(cylinder->GetOutput()), "cylinder");
    for (double roughness : {0.0, 0.3, 1.5, 6.0})
        ExpectSame(RoughGrid(25, roughness), "grid " + std::to_string(roughness));

    // A box of shared corners: every corner splits three ways.
    auto box = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> corners;
    // The bits of i are the coordinates: corner 5 is binary 101, so x = 1, y = 0, z = 1.
    for (int i = 0; i < 8; ++i) corners->InsertNextPoint(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    vtkNew<vtkCellArray> faces;
    // The faces are wound so that their normals point outwards. This matters because the filter's
    // consistency pass is off and would not turn a reversed face. Neighbouring faces meet at 90
    // degrees, so the 8 corners become 24 points.
    const vtkIdType f[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : f) faces->InsertNextCell(4, face);
    box->SetPoints(corners);
    box->SetPolys(faces);
    ExpectSame(box, "box");

    // Three fins on one edge, and a point used by nothing.
    auto fins = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> finPoints;
    // Points 0 and 1 are the shared edge, 2 to 4 the tips of the fins, and 5 belongs to no cell.
    // An edge with three cells has no single neighbour across it, which a walk from cell to cell
    // around a point must cope with.
    const double at[6][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0.5}, {-1, 0.2, 0.5}, {0, 1, 0.5}, {5, 5, 5}};
    for (const auto& p : at) finPoints->InsertNextPoint(p);
    vtkNew<vtkCellArray> finCells;
    for (vtkIdType tip : {2, 3, 4}) {
        const vtkIdType t[3] = {0, 1, tip};
        finCells->InsertNextCell(3, t);
    }
    fins->SetPoints(finPoints);
    fins->SetPolys(finCells);
    ExpectSame(fins, "fins");
}

TEST(GumNormals, SplitNormalsEqualTheFiltersOnRealCrownsAndTheGum) {
    gumfixtures::GumSample s;
    ASSERT_TRUE(s.gum);
    int crowns = 0;
    for (int slot = 0; slot < 40; ++slot)
        if (ToothActor* tooth = s.tooth(slot); tooth && tooth->GetMesh() && (slot % 5 == 0)) {
            ExpectSame(Without(tooth->GetMesh()), "crown " + std::to_string(slot));
            ++crowns;
        }
    // At least four crowns must have been compared, so the loop cannot pass by skipping them.
    EXPECT_GT(crowns, 3);
    for (int jaw = 0; jaw < 2; ++jaw) ExpectSame(Without(s.gum->GetJawPolyData(jaw)), "gum " + std::to_string(jaw));
}

TEST(GumNormals, MeshesWithLinesGoThroughTheFilter) {
    vtkSmartPointer<vtkPolyData> grid = RoughGrid(6, 1.0);
    vtkNew<vtkCellArray> lines;
    // Joins point 0 to point 7, the diagonal neighbour in a grid six wide. The line has to survive
    // into the result, which the line count in ExpectEqualMeshes checks.
    const vtkIdType line[2] = {0, 7};
    lines->InsertNextCell(2, line);
    grid->SetLines(lines);
    ExpectSame(grid, "grid with a line");
}

namespace {

// The grid of a built jaw: its mesh holds the caps' 2R + 2C points first,
// then the grid's rows x columns. Empty when the mesh is not laid out so.
std::vector<float> GridOf(vtkPolyData* jaw, int rows, int columns) {
    // The product is taken in vtkIdType, and the caps' points are skipped to reach the grid.
    const vtkIdType first = 2 * rows + 2 * columns, count = static_cast<vtkIdType>(rows) * columns;
    if (!jaw || jaw->GetNumberOfPoints() < first + count) return {};
    std::vector<float> grid;
    for (vtkIdType i = 0; i < count; ++i) {
        double p[3];
        jaw->GetPoint(first + i, p);
        grid.insert(grid.end(), {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
    // The caps' first points are the grid's first column.
    for (int r = 0; r < rows; ++r) {
        double p[3];
        jaw->GetPoint(r, p);
        for (int k = 0; k < 3; ++k)
            if (static_cast<float>(p[k]) != grid[3 * (static_cast<std::size_t>(r) * columns) + k]) return {};
    }
    return grid;
}

using Reshape = std::function<void(std::vector<float>& grid, int rows, int columns)>;

// Rows are stored one after another with three floats to a point, so row 2, column 1 of a grid 10
// wide starts at float 63.
float* At(std::vector<float>& grid, int columns, int r, int c) {
    return grid.data() + 3 * (static_cast<std::size_t>(r) * columns + c);
}

// Each reshape works on a fresh copy of the grid, and both sides are then built from those same
// floats. A difference therefore comes from the normals and not from the input.
void ExpectCapsAndGridAsTheFilter(std::vector<float> grid, int rows, int columns, const std::string& what) {
    const std::vector<std::pair<std::string, Reshape>> reshapes = {
        {"as built", [](std::vector<float>&, int, int) {}},
        // Its ring of cells splits from the cells beyond it.
        {"one point lifted",
         [](std::vector<float>& g, int R, int C) { At(g, C, R / 2, C / 2)[2] += 6.0f; }},
        // A sharp bend running down the whole grid.
        {"a fold across the columns",
         [](std::vector<float>& g, int R, int C) {
             for (int r = 0; r < R; ++r)
                 for (int c = C / 2; c < C; ++c) At(g, C, r, c)[1] += 3.0f * (c - C / 2);
         }},
        // Three corners on the fourth: two cells without area.
        {"a quad pinched to a point",
         [](std::vector<float>& g, int R, int C) {
             // The corner at row R / 3, column C / 3 is left in place while the quad's other three
             // are copied onto it, so the pointer stays valid to read from.
             const float* a = At(g, C, R / 3, C / 3);
             for (auto rc : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}})
                 std::copy_n(a, 3, At(g, C, R / 3 + rc.first, C / 3 + rc.second));
         }},
        // A row laid back over the row before its neighbour: quads folded
        // over themselves.
        {"a row laid back",
         [](std::vector<float>& g, int R, int C) {
             // Row R / 2 takes the positions of row R / 2 - 2, so the strip after row R / 2 - 1
             // runs back exactly over the strip before it and the two face opposite ways.
             for (int c = 0; c < C; ++c) std::copy_n(At(g, C, R / 2 - 2, c), 3, At(g, C, R / 2, c));
         }},
        // Creases of every angle everywhere.
        {"rough",
         [](std::vector<float>& g, int, int) {
             vtkNew<vtkMinimalStandardRandomSequence> random;
             random->SetSeed(11);
             for (float& v : g) {
                 random->Next();
                 // The random value lies between 0 and 1, so each coordinate moves by at most 0.4
                 // either way.
                 v += static_cast<float>(0.8 * (random->GetValue() - 0.5));
             }
         }},
    };
    for (const auto& [name, reshape] : reshapes) {
        std::vector<float> g = grid;
        reshape(g, rows, columns);
        // The caps do not depend on the cut side, so one set serves the three skins below.
        vtkSmartPointer<vtkPolyData> caps = gum::GingivaArchSurface::BuildBorderCaps(g.data(), rows, columns);
        for (int outSide : {-1, 0, 1}) {
            const std::string label = what + ", " + name + ", cut " + std::to_string(outSide);
            vtkSmartPointer<vtkPolyData> skin = gum::GingivaArchSurface::BuildGridSkin(g.data(), rows, columns, outSide);
            std::vector<vtkIdType> triangles;
            vtkNew<vtkIdList> cell;
            for (vtkIdType c = 0; c < skin->GetNumberOfPolys(); ++c) {
                skin->GetPolys()->GetCellAtId(c, cell);
                // The ids are flattened three to a cell and handed over as a bare pointer with no
                // count, so a cell of another size would shift all that follow it.
                ASSERT_EQ(cell->GetNumberOfIds(), 3) << label;
                for (vtkIdType k = 0; k < 3; ++k) triangles.push_back(cell->GetId(k));
            }
            vtkNew<vtkAppendPolyData> append;
            // The caps go in first: appending keeps the order of its inputs and shifts the skin's
            // ids by the caps' point count. That gives the caps-then-grid layout which GridOf
            // expects, while the triangle ids collected above still count from the grid's first
            // point.
            append->AddInputData(caps);
            append->AddInputData(skin);
            append->Update();
            vtkSmartPointer<vtkPolyData> expected = Filtered(append->GetOutput());
            // The reshaped grids have sharp edges to split at.
            if (name != "as built") {
                // Splitting adds points, so a larger count than the input's proves that the
                // reshaping made edges sharp enough to exercise it.
                EXPECT_GT(expected->GetNumberOfPoints(), append->GetOutput()->GetNumberOfPoints()) << label;
            }
            vtkSmartPointer<vtkPolyData> got =
                gum::NormalsOfCapsAndGrid(caps, g.data(), rows, columns, triangles.data());
            ExpectEqualMeshes(got, expected, label);
        }
    }
}

}  // namespace

TEST(GumNormals, CapsAndGridEqualTheFilterOnTheSamplesGums) {
    for (const gumfixtures::GumKind& kind : gumfixtures::kGumKinds) {
        gumfixtures::GumOfKind s(gum::CreateGingivaSurfaceOfKind(kind.kind));
        ASSERT_TRUE(s.gum) << kind.name;
        const bool second = kind.kind != 0;
        // The two kinds of surface have their own grid sizes, and GridOf needs the matching pair
        // to find where the caps end.
        const int rows = second ? gum::GingivaSurface2::kGridAlong : gum::GingivaSurface::kGridAlong;
        const int columns = second ? gum::GingivaSurface2::kGridAcross : gum::GingivaSurface::kGridAcross;
        // The jaw's mesh may still be under construction on the worker, so the build is completed
        // before its points are read.
        s.gum->FinishMeshBuild();
        std::vector<float> grid = GridOf(s.gum->GetJawPolyData(0), rows, columns);
        // An empty grid means the mesh was not laid out as expected; going on would index into no
        // data.
        ASSERT_FALSE(grid.empty()) << kind.name;
        ExpectCapsAndGridAsTheFilter(grid, rows, columns, std::string("sample ") + kind.name);
    }
}

TEST(GumNormals, CapsAndGridEqualTheFilterOnTheRealDentitionsGums) {
    for (const gumfixtures::GumKind& kind : gumfixtures::kGumKinds) {
        gumfixtures::GumCaseOfKind c(gumfixtures::GumCase::Real, kind.kind);
        ASSERT_TRUE(c.gum) << c.error;
        c.gum->FinishMeshBuild();
        const bool second = kind.kind != 0;
        const int rows = second ? gum::GingivaSurface2::kGridAlong : gum::GingivaSurface::kGridAlong;
        const int columns = second ? gum::GingivaSurface2::kGridAcross : gum::GingivaSurface::kGridAcross;
        // Both jaws are taken here, while the sample's test uses jaw 0 alone.
        for (int jaw = 0; jaw < 2; ++jaw) {
            std::vector<float> grid = GridOf(c.gum->GetJawPolyData(jaw), rows, columns);
            ASSERT_FALSE(grid.empty()) << kind.name << " jaw " << jaw;
            ExpectCapsAndGridAsTheFilter(grid, rows, columns, std::string("real ") + kind.name + " jaw " +
                                                                   std::to_string(jaw));
        }
    }
}
