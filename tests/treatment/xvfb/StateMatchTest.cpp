// Bite-state matching in the program's working panel: jaw meshes loaded from
// a folder, moved by the move commands along the reference plane's axes
// while matching is on, their placements saved and restored; the placement
// files are checked before use; the match point file.
#include "support/PanelCaseFixture.h"

#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "support/ImageBaseline.h"
#include "treatment/StateMatch.h"
#include "treatment/TreatmentParts.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

// A binary STL of the triangles of the meshes, each carried through its transform.
class StlBuilder {
public:
    void Add(vtkPolyData* mesh, vtkLinearTransform* transform) {
        for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
            vtkIdType n = 0;
            const vtkIdType* ids = nullptr;
            mesh->GetCellPoints(c, n, ids);
            if (n != 3) continue;
            float record[12] = {};
            for (int k = 0; k < 3; ++k) {
                double p[3], q[3];
                mesh->GetPoint(ids[k], p);
                if (transform)
                    transform->TransformPoint(p, q);
                else
                    std::memcpy(q, p, sizeof q);
                for (int j = 0; j < 3; ++j) record[3 + 3 * k + j] = static_cast<float>(q[j]);
            }
            triangles.append(reinterpret_cast<const char*>(record), sizeof record);
            triangles.append(2, '\0');
            ++count;
        }
    }
    bool Write(const std::string& path) const {
        std::string bytes(80, '\0');
        bytes.append(reinterpret_cast<const char*>(&count), 4);
        bytes += triangles;
        return files::ReplaceFile(path, bytes);
    }

private:
    std::string triangles;
    std::uint32_t count = 0;
};

// A tetrahedron whose corner sits at the offset.
void WriteTetrahedron(const std::string& path, double x) {
    vtkNew<vtkPolyData> mesh;
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(x, 0, 0);
    points->InsertNextPoint(x + 10, 0, 0);
    points->InsertNextPoint(x, 10, 0);
    points->InsertNextPoint(x, 0, 10);
    vtkNew<vtkCellArray> cells;
    const vtkIdType faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& f : faces) cells->InsertNextCell(3, f);
    mesh->SetPoints(points);
    mesh->SetPolys(cells);
    StlBuilder stl;
    stl.Add(mesh, nullptr);
    ASSERT_TRUE(stl.Write(path));
}

void WriteMatrix(const std::string& path, const float (&values)[16], std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(values), 64);
    bytes.resize(size, '\0');
    ASSERT_TRUE(files::ReplaceFile(path, bytes));
}

double Element(vtkActor* actor, int row, int col) {
    vtkMatrix4x4* m = actor->GetUserMatrix();
    return m ? m->GetElement(row, col) : (row == col ? 1.0 : 0.0);
}

class StateMatchPanel : public PanelCase {
protected:
    void SetUp() override {
        RegisterTreatmentParts(parts);
        Start(false);
        panel->OpenCase(WriteSample("case"));
        arch = panel->GetCase().Arch();
        ASSERT_NE(arch, nullptr);
        match = dynamic_cast<StateMatch*>(panel->GetCase().GetStateMatch());
        ASSERT_NE(match, nullptr);
        jaws = user / "jaws";
        std::filesystem::create_directories(jaws);
    }
    std::string In(const char* name) const { return (std::filesystem::path(jaws) / name).string(); }
    ToothLocalFrame* Frame(int jaw) {
        OcclusalPlane* plane = panel->GetCase().GetOcclusalPlane();
        return jaw == 0 ? plane->GetUpperFrame() : plane->GetLowerFrame();
    }

    DentalArchAssembly* arch = nullptr;
    StateMatch* match = nullptr;
    std::string jaws;
};

TEST_F(StateMatchPanel, ASavedPlacementIsRestoredNotAddedAgain) {
    WriteTetrahedron(In("up.stl"), 0);
    match->LoadJaws(jaws);
    ASSERT_TRUE(match->IsJawLoaded(0));
    EXPECT_FALSE(match->IsJawLoaded(1));
    match->SetActive(true);
    match->SetJawVisible(0, true);
    for (int i = 0; i < 5; ++i) panel->TranslatePlusX(5);
    const Vector3d x = Frame(0)->GetXAxis();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Element(match->GetJawActor(0), k, 3), x[k] / x.Length(), 1e-5);
    ASSERT_TRUE(match->SaveMatrices());
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(In("up.sm"), bytes));
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_FALSE(std::filesystem::exists(In("down.sm")));

    match->LoadJaws(jaws);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Element(match->GetJawActor(0), k, 3), x[k] / x.Length(), 1e-5);
}

TEST_F(StateMatchPanel, TheLowerJawMovesAlongItsFramesReversedXAndItsZ) {
    WriteTetrahedron(In("down.stl"), 5);
    match->LoadJaws(jaws);
    EXPECT_FALSE(match->IsJawLoaded(0));
    EXPECT_TRUE(match->IsAnyJawLoaded());
    // Matching off: the move commands leave the jaw.
    match->SetJawVisible(1, true);
    panel->TranslatePlusX(5);
    EXPECT_EQ(match->GetJawActor(1)->GetUserMatrix(), nullptr);

    match->SetActive(true);
    match->TranslateJaw(0, 1.0);
    Vector3d x = Frame(1)->GetXAxis(), z = Frame(1)->GetZAxis();
    x.Normalize();
    z.Normalize();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Element(match->GetJawActor(1), k, 3), -x[k], 1e-5);
    match->TranslateJaw(2, 1.0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Element(match->GetJawActor(1), k, 3), -x[k] + z[k], 1e-5);

    // A turn keeps the box centre of the last translation where it is.
    double centre[3];
    std::memcpy(centre, match->GetJawCentre(1), sizeof centre);
    match->RotateJaw(2, 30);
    double moved[3];
    vtkNew<vtkTransform> placement;
    placement->SetMatrix(match->GetJawActor(1)->GetUserMatrix());
    vtkNew<vtkTransform> before;
    before->Translate(-x[0] + z[0], -x[1] + z[1], -x[2] + z[2]);
    // The centre is a point of the placed mesh: the turn leaves it in place.
    double meshCentre[3];
    before->GetInverse()->TransformPoint(centre, meshCentre);
    placement->TransformPoint(meshCentre, moved);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(moved[k], centre[k], 1e-4);
}

TEST_F(StateMatchPanel, DamagedPlacementFilesAreNotUsed) {
    WriteTetrahedron(In("up.stl"), 0);
    float shifted[16] = {1, 0, 0, 3, 0, 1, 0, 4, 0, 0, 1, 5, 0, 0, 0, 1};
    struct Case {
        const char* what;
        std::size_t size;
        int at;  // the entry changed, -1 for none
        float value;
        bool used;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{"63 bytes", 63, -1, 0, false}, Case{"65 bytes", 65, -1, 0, false},
                          Case{"a NaN", 64, 5, nan, false}, Case{"a shift of 1e9", 64, 3, 1e9f, false},
                          Case{"a shift just beyond a case", 64, 11, -1000.5f, false},
                          Case{"an entry of 3.4e38", 64, 0, 3.4e38f, false},
                          Case{"a sheared turn", 64, 1, 0.5f, false}, Case{"a scaled turn", 64, 10, 2.0f, false},
                          Case{"a last row that is no placement", 64, 12, 1.0f, false},
                          Case{"whole", 64, -1, 0, true}}) {
        SCOPED_TRACE(c.what);
        float values[16];
        std::memcpy(values, shifted, sizeof values);
        if (c.at >= 0) values[c.at] = c.value;
        WriteMatrix(In("up.sm"), values, c.size);
        StateMatch fresh;
        fresh.LoadJaws(jaws);
        ASSERT_TRUE(fresh.IsJawLoaded(0));
        EXPECT_EQ(fresh.GetJawActor(0)->GetUserMatrix() != nullptr, c.used);
        if (c.used) EXPECT_EQ(Element(fresh.GetJawActor(0), 1, 3), 4.0);
    }
}

TEST_F(StateMatchPanel, SavingBeforeALoadWritesNothing) {
    StateMatch fresh;
    EXPECT_FALSE(fresh.SaveMatrices());
    EXPECT_FALSE(fresh.IsAnyJawLoaded());
    // A folder without meshes loads nothing.
    fresh.LoadJaws(jaws);
    EXPECT_FALSE(fresh.IsAnyJawLoaded());
    EXPECT_TRUE(std::filesystem::is_empty(jaws));
}

TEST_F(StateMatchPanel, TheMatchPointListHoldsSixteenTeeth) {
    const std::string path = In("StateMatchPoints1.txt");
    std::ofstream text(path);
    for (int n = 1; n <= 17; ++n) text << n << ' ';
    text << "0\n";
    for (int n = 1; n <= 17; ++n)
        for (int v = 0; v < 24; ++v) text << n + v / 100.0 << ' ';
    text.close();
    match->LoadMatchPoints(path);
    EXPECT_EQ(match->GetCurrentJaw(), 1);
    const int* list = match->GetMatchToothList();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(list[i], i + 1);
    EXPECT_EQ(list[16], 0);
    // The points follow the list: tooth 1's first eight points.
    EXPECT_FLOAT_EQ(match->GetMatchPoint(1, 0)[0], 1.0f);
    EXPECT_FLOAT_EQ(match->GetMatchPoint(1, 7)[2], 1.23f);
    EXPECT_TRUE(arch->IsUpperJawHidden());
}

TEST_F(StateMatchPanel, TheExportedUpperJawMovedOneMillimetre) {
    StlBuilder stl;
    for (int n = 1; n <= 16; ++n) {
        ToothActor* tooth = arch->GetTooth(n);
        if (!tooth) continue;
        vtkNew<vtkTransform> world;
        tooth->GetWorldTransform(world, false);
        stl.Add(tooth->GetMesh(), world);
    }
    ASSERT_TRUE(stl.Write(In("up.stl")));
    match->LoadJaws(jaws);
    ASSERT_TRUE(match->IsJawLoaded(0));
    match->SetActive(true);
    match->SetJawVisible(0, true);
    for (int i = 0; i < 5; ++i) panel->TranslatePlusX(5);
    panel->CaseWindow().ShowUpperJawOnly();
    EXPECT_TRUE(testsupport::MatchesBaseline(panel->GetRenderWindow(), "state-match"));
}

}  // namespace

namespace {

// A tooth handed the match gives it nothing: with a jaw loaded and moved,
// every present tooth's turn leaves the folder's files, the jaw's placement
// and the teeth where they were.
TEST_F(StateMatchPanel, TeethHandedTheMatchLeaveItAndItsFolderAsTheyWere) {
    WriteTetrahedron(In("up.stl"), 0);
    match->LoadJaws(jaws);
    ASSERT_TRUE(match->IsJawLoaded(0));
    match->SetActive(true);
    match->SetJawVisible(0, true);
    panel->TranslatePlusX(5);
    auto placement = [&] {
        std::vector<double> m;
        for (int k = 0; k < 16; ++k) m.push_back(Element(match->GetJawActor(0), k / 4, k % 4));
        return m;
    };
    const std::vector<double> jawBefore = placement();
    std::set<std::string> filesBefore;
    for (const auto& entry : std::filesystem::directory_iterator(jaws)) filesBefore.insert(entry.path().string());
    std::map<int, Vector3d> placed;
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot)
        if (ToothActor* tooth = arch->GetTooth(slot)) {
            placed[slot] = tooth->GetFrameOriginWorld(0);
            tooth->SaveStateMatch(match);
        }
    ASSERT_GE(placed.size(), 28u);
    std::set<std::string> filesAfter;
    for (const auto& entry : std::filesystem::directory_iterator(jaws)) filesAfter.insert(entry.path().string());
    EXPECT_EQ(filesAfter, filesBefore);
    EXPECT_EQ(placement(), jawBefore);
    for (const auto& [slot, origin] : placed)
        EXPECT_NEAR((arch->GetTooth(slot)->GetFrameOriginWorld(0) - origin).Length(), 0.0, 1e-12) << slot;
}

}  // namespace
