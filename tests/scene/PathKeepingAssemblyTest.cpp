/*
 * Builds the same small actor tree twice, under a PathKeepingAssembly and under a plain
 * vtkAssembly, applies one change to both and compares the paths they hand out. PathsOf walks a
 * tree and returns each leaf's index and matrix, which can be compared between the trees, and on
 * request also the addresses of the path objects, which tell whether one tree kept its paths. Each
 * row of the parameter list names a change and says whether new path objects are expected after
 * it. The last test is the counterpart: with a plain assembly, asking for the bounds is enough to
 * get different path objects.
 */
#include "scene/PathKeepingAssembly.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkAssemblyNode.h>
#include <vtkAssemblyPath.h>
#include <vtkCellArray.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The triangle gives the mapper real bounds, so GetBounds on an assembly has something to measure.
// All parts share this shape and differ only in position.
vtkSmartPointer<vtkActor> Part(double x, double y, double z) {
    vtkNew<vtkPolyData> triangle;
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(0, 0, 0);
    points->InsertNextPoint(1, 0, 0);
    points->InsertNextPoint(0, 1, 0);
    triangle->SetPoints(points);
    vtkNew<vtkCellArray> cells;
    const vtkIdType ids[3] = {0, 1, 2};
    cells->InsertNextCell(3, ids);
    triangle->SetPolys(cells);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(triangle);
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->SetPosition(x, y, z);
    return actor;
}

// Two parts and a nested assembly of two more.
struct Tree {
    vtkSmartPointer<vtkAssembly> root;
    vtkSmartPointer<vtkAssembly> nested = vtkSmartPointer<vtkAssembly>::New();
    std::vector<vtkSmartPointer<vtkActor>> parts{Part(1, 0, 0), Part(0, 2, 0), Part(0, 0, 3), Part(4, 4, 0)};
    // Callers pass a temporary smart pointer. The root member takes its own reference before that
    // temporary ends, so the tree then keeps the assembly alive.
    explicit Tree(vtkAssembly* assembly) : root(assembly) {
        root->AddPart(parts[0]);
        root->AddPart(parts[1]);
        nested->AddPart(parts[2]);
        nested->AddPart(parts[3]);
        // The offset makes the nested paths depend on two matrices: parts[2] at z = 3 inside an
        // assembly at z = 1 gets a path matrix with z = 4.
        nested->SetPosition(0, 0, 1);
        root->AddPart(nested);
    }
};

// Each path's leaf (by its index among the tree's parts) and its matrix.
using Paths = std::vector<std::pair<int, std::array<double, 16>>>;

// Appends to built without clearing it, so a caller that reuses a vector must empty it first.
Paths PathsOf(const Tree& tree, std::vector<const void*>* built = nullptr) {
    Paths out;
    tree.root->InitPathTraversal();
    while (vtkAssemblyPath* path = tree.root->GetNextPath()) {
        if (built) built->push_back(path);
        // The two trees hold different actors, so leaves are compared by index. Removing a part
        // from an assembly leaves the parts vector as it is, so the indices stay valid; -1 would
        // mark a leaf that is not in the vector.
        int index = -1;
        for (std::size_t i = 0; i < tree.parts.size(); ++i)
            if (path->GetLastNode()->GetViewProp() == tree.parts[i]) index = static_cast<int>(i);
        std::array<double, 16> m{};
        const double* data = path->GetLastNode()->GetMatrix()->GetData();
        std::copy(data, data + 16, m.begin());
        out.emplace_back(index, m);
    }
    return out;
}

struct Change {
    const char* name;
    std::function<void(Tree&)> apply;
    bool rebuilt;
    // GoogleTest finds this friend by argument lookup and prints the change's name in failure
    // messages.
    friend void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }
};

class PathKeepingAssemblyChanges : public ::testing::TestWithParam<Change> {};

// The kept assembly's paths equal those a plain assembly builds anew after
// the same change, and are the same paths when nothing but times changed.
TEST_P(PathKeepingAssemblyChanges, PathsAreThoseOfANewBuild) {
    const Change& change = GetParam();
    Tree kept(vtkSmartPointer<PathKeepingAssembly>::New());
    Tree plain(vtkSmartPointer<vtkAssembly>::New());
    std::vector<const void*> before, after;
    ASSERT_EQ(PathsOf(kept, &before), PathsOf(plain));
    // A draw first: its bounds poke each part's matrix in and out.
    double bounds[6];
    kept.root->GetBounds(bounds);
    plain.root->GetBounds(bounds);
    // The addresses are taken again after the bounds calls, so the comparison below covers only
    // what the change did.
    before.clear();
    PathsOf(kept, &before);

    change.apply(kept);
    change.apply(plain);
    const Paths paths = PathsOf(kept, &after);
    EXPECT_EQ(paths, PathsOf(plain));
    EXPECT_EQ(paths.size(), kept.root->GetNumberOfPaths());
    if (change.rebuilt) EXPECT_NE(after, before);
    else EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PathKeepingAssemblyChanges,
    ::testing::Values(
        Change{"Nothing", [](Tree&) {}, false},
        Change{"BoundsPokeEachPart",
               [](Tree& t) {
                   double b[6];
                   t.root->GetBounds(b);
                   t.root->GetBounds(b);
               },
               false},
        Change{"PartHidden", [](Tree& t) { t.parts[1]->VisibilityOff(); }, false},
        Change{"PartMovedAndBack",
               [](Tree& t) {
                   // 0.5 is exact in binary, so x goes from 1 to 1.5 and back to exactly 1: the
                   // matrix is equal again although the actor's modified time has moved on.
                   t.parts[0]->AddPosition(0.5, 0, 0);
                   t.parts[0]->AddPosition(-0.5, 0, 0);
               },
               false},
        Change{"PartMoved", [](Tree& t) { t.parts[0]->AddPosition(0.2, 0, 0); }, true},
        Change{"NestedPartTurned", [](Tree& t) { t.parts[3]->RotateZ(30); }, true},
        Change{"NestedAssemblyMoved", [](Tree& t) { t.nested->AddPosition(0, 1, 0); }, true},
        Change{"AssemblyMoved", [](Tree& t) { t.root->SetOrientation(0, 0, 90); }, true},
        Change{"PartRemoved", [](Tree& t) { t.root->RemovePart(t.parts[1]); }, true},
        Change{"NestedPartRemoved", [](Tree& t) { t.nested->RemovePart(t.parts[2]); }, true},
        Change{"PartAdded", [](Tree& t) {
                   // Stored in the tree first, so the new leaf gets index 4 in both trees instead
                   // of -1.
                   t.parts.push_back(Part(2, 2, 2));
                   t.root->AddPart(t.parts.back());
               },
               true}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain assembly builds its paths anew after every draw's pokes.
TEST(PathKeepingAssembly, APlainAssemblyRebuildsAfterTheSamePokes) {
    Tree plain(vtkSmartPointer<vtkAssembly>::New());
    std::vector<const void*> before, after;
    PathsOf(plain, &before);
    double bounds[6];
    plain.root->GetBounds(bounds);
    PathsOf(plain, &after);
    EXPECT_NE(after, before);
}

}  // namespace
