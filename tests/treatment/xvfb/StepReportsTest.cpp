// The step reports of a plan on the working panel: both tables with a row per
// step and a column pair or octet per tooth slot, the per-step drill tables,
// height files and jaw meshes, and what refuses the export.
#include "support/PanelCaseFixture.h"
#include "support/PlanInTimeline.h"
#include "support/TestFolder.h"

#include "analysis/AnalysisParts.h"
#include "app/CDisplayPanel.h"
#include "core/MotionTransform.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "scene/CylinderActor.h"
#include "scene/OverlayRenderer.h"
#include "treatment/PlanFile.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentNodePoses.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentStepArrInfos.h"
#include "treatment/TreatmentTimelineTool.h"

#include <gtest/gtest.h>

#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkStaticPointLocator.h>
#include <vtkTransform.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Cells = std::vector<std::string>;

// The lines of a CR LF table, each split at its commas (every cell ends in one).
std::vector<Cells> Table(const fs::path& path) {
    const std::string text = TestFolder::ReadFile(path);
    std::vector<Cells> rows;
    std::size_t start = 0;
    // A row is taken only up to a CR LF, so a last line without its break yields no row. `start`
    // then stops short of the text's size, which the check after the loop turns into a failure.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        Cells cells;
        std::size_t from = 0;
        // Text after the last comma never becomes a cell. For "1,2," the cells are "1" and "2" and
        // `from` ends at 4, the line's size; for "1,2" it ends at 2 and the check below fails.
        for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
            cells.push_back(line.substr(from, comma - from));
        EXPECT_EQ(from, line.size()) << "every cell ends in a comma: " << line;
        rows.push_back(cells);
    }
    EXPECT_EQ(start, text.size());
    return rows;
}

using Points = std::vector<std::array<double, 3>>;

// The distinct points of an STL file.
Points StlPoints(const fs::path& path) {
    // The reader merges coincident corners by default, so a point shared by several triangles
    // comes back once. A file that gives no points yields an empty list, not a failure; callers
    // have to check that the file exists.
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    Points out;
    vtkPoints* points = reader->GetOutput()->GetPoints();
    for (vtkIdType i = 0; points && i < points->GetNumberOfPoints(); ++i) {
        std::array<double, 3> p;
        points->GetPoint(i, p.data());
        out.push_back(p);
    }
    return out;
}

// Appends to `out` instead of replacing it, so crowns and pins can be gathered into one list. A
// null mesh, or one without points, adds nothing.
void AddPoints(vtkPolyData* mesh, vtkLinearTransform* to, Points& out) {
    vtkPoints* points = mesh ? mesh->GetPoints() : nullptr;
    for (vtkIdType i = 0; points && i < points->GetNumberOfPoints(); ++i) {
        std::array<double, 3> p;
        to->TransformPoint(points->GetPoint(i), p.data());
        out.push_back(p);
    }
}

// The points of the upper jaw's present crowns, each carried to where its
// tooth stands now, and of their pins as drawn.
Points UpperJawPoints(DentalArchAssembly* arch, ToothPinSet* pins) {
    Points out;
    for (int slot = 1; slot <= 16; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        // An empty slot and an extracted tooth are both skipped, pins included, so the expected
        // mesh holds nothing for them.
        if (!tooth || tooth->IsExtracted()) continue;
        vtkNew<vtkTransform> world;
        tooth->GetWorldTransform(world, false);
        AddPoints(tooth->CopyMesh(), world, out);
        for (int pin = 0; pins && pin < ToothPinSet::kPinsPerSlot; ++pin)
            if (CylinderActor* actor = pins->GetPinActor(slot, pin)) {
                vtkNew<vtkTransform> drawn;
                // A pin is placed by its own actor's matrix, not by the tooth's world transform
                // used for the crown above. A pin without an actor adds no points, and with no pin
                // set the crowns stand alone.
                drawn->SetMatrix(actor->GetMatrix());
                AddPoints(pins->GetPinPolyData(slot, pin), drawn, out);
            }
    }
    return out;
}

// How many of the points lie farther than the file's precision from every point of `on`.
std::size_t Strays(const Points& points, const Points& on) {
    // The comparison runs one way: points of `on` that `points` lacks go unnoticed. Two sets are
    // shown to match only by calling this twice with the arguments exchanged, as the jaw mesh
    // check does.
    vtkNew<vtkPoints> cloud;
    for (const auto& p : on) cloud->InsertNextPoint(p.data());
    vtkNew<vtkPolyData> set;
    set->SetPoints(cloud);
    vtkNew<vtkStaticPointLocator> locator;
    locator->SetDataSet(set);
    locator->BuildLocator();
    std::size_t strays = 0;
    for (const auto& p : points) {
        const vtkIdType nearest = locator->FindClosestPoint(p.data());
        // A negative id means the locator found no point, and that counts as a stray too, so an
        // empty `on` cannot pass for a match. The squared distance is rooted first because the
        // limit of 1e-3 is a length.
        if (nearest < 0 || std::sqrt(vtkMath::Distance2BetweenPoints(p.data(), cloud->GetPoint(nearest))) > 1e-3)
            ++strays;
    }
    return strays;
}

// Opens a sample case on a panel and keeps its timeline, so that each test only has to put a plan
// there and export it. The arch and the timeline are read after OpenCase, and a missing one ends
// the test in SetUp before any body can use it.
class StepReports : public PanelCase {
protected:
    void SetUp() override {
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        Start(false);
        panel->OpenCase(WriteSample("case"));
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
        // The cast gives null both for no timeline and for one of another type, so the assertion
        // below covers both.
        tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(tool, nullptr);
    }
    // An upper plan of `nodes` nodes: tooth 8 moves 1.2 mm and rises 0.5 mm
    // further at each, tooth 9 turns.
    void UpperPlan(int nodes) {
        // Node 0 gets zero offsets and so is the starting pose; in a plan of two, node 1 has tooth
        // 8 moved by (1.2, 0, 0.5) and tooth 9 turned by 4 degrees. A failed ASSERT here returns
        // from this helper only: the calling test goes on.
        ASSERT_TRUE(fixtures::PutPlan(tool->GetTimeline(), panel->GetCase().Arch(), 0, nodes,
                                      [](int i, TreatmentNodePoses& poses) {
                                          MotionTransform* pose = poses.GetTransform(8);
                                          // The qualified name calls vtkTransform's own Translate,
                                          // whatever MotionTransform declares under that name.
                                          // RotateZ below is called the same way.
                                          pose->vtkTransform::Translate(1.2 * i, 0, 0.5 * i);
                                          pose->Update();
                                          MotionTransform* turn = poses.GetTransform(9);
                                          turn->vtkTransform::RotateZ(4.0 * i);
                                          turn->Update();
                                      }));
    }
    TreatmentArchManager* Upper() { return tool->GetTimeline()->GetArchManager(0); }
    // Only names the folder and does not create it, so a test can tell a refused export by the
    // folder still being absent.
    fs::path Out() const { return dir.path() / "reports"; }

    TestFolder dir;
    TreatmentTimelineTool* tool = nullptr;
};

TEST_F(StepReports, ATwoNodePlanWritesARowPerStepUnderEachSlotAndTheStepFiles) {
    UpperPlan(2);
    // `total` is the number of the last step, and steps count from 0, so there are total + 1 of
    // them. That is why the loops below run to `total` inclusive.
    const int total = Upper()->GetTotalSteps();
    ASSERT_GE(total, 2);
    fs::create_directories(Out() / "uparch");  // an existing step folder is used
    ASSERT_TRUE(panel->CaseWindow().ExportStepReports(0, Out().string(), 8));
    DentalArchAssembly* arch = panel->GetCase().Arch();

    const auto collisions = Table(Out() / "UACollideinfo.csv");
    const auto moves = Table(Out() / "UAMoveinfo.csv");
    // One heading line comes before the step rows here and two in the move table. With a total of
    // 2 that makes 4 lines and 5 lines.
    ASSERT_EQ(collisions.size(), std::size_t(total + 2));
    ASSERT_EQ(moves.size(), std::size_t(total + 3));
    // One cell for the step and two for each of 16 slots make 33; the move table's eight for each
    // slot make 129.
    for (const Cells& row : collisions) ASSERT_EQ(row.size(), 1u + 16 * 2);
    for (const Cells& row : moves) ASSERT_EQ(row.size(), 1u + 16 * 8);
    // The heading is compared as bytes, so a table written in UTF-8 fails here.
    EXPECT_EQ(moves[1][1], "\x78\xD6\xE1\xD2\xC6\xB6\xAF") << "x轴移动 in GBK";
    for (int slot = 1; slot <= 16; ++slot) {
        // The slot number is repeated over each of its columns. Slot s begins at cell 1 + 2(s - 1)
        // here and at 1 + 8(s - 1) in the move table: slot 8 at 15 and at 57.
        EXPECT_EQ(collisions[0][1 + 2 * (slot - 1)], std::to_string(slot));
        for (int k = 0; k < 8; ++k) EXPECT_EQ(moves[0][1 + 8 * (slot - 1) + k], std::to_string(slot));
    }
    // The sample must lack these two teeth: they supply the empty cells checked below, and the
    // missing 16 leaves tooth 15 at the end of the row.
    ASSERT_EQ(arch->GetTooth(1), nullptr);
    ASSERT_EQ(arch->GetTooth(16), nullptr);
    for (int step = 0; step <= total; ++step) {
        const Cells& c = collisions[step + 1];
        const Cells& m = moves[step + 2];
        EXPECT_EQ(c[0], std::to_string(step));
        EXPECT_EQ(m[0], std::to_string(step));
        for (int slot = 1; slot <= 16; ++slot) {
            const bool present = arch->GetTooth(slot) != nullptr;
            // Empty cells mean that no tooth is there. A present tooth must have text even when no
            // spacing could be measured, as tooth 15 shows below.
            EXPECT_EQ(c[1 + 2 * (slot - 1)].empty(), !present) << "step " << step << " slot " << slot;
            EXPECT_EQ(c[2 + 2 * (slot - 1)], "") << "the cell beside each depth stays empty";
            for (int k = 0; k < 8; ++k) EXPECT_EQ(m[1 + 8 * (slot - 1) + k].empty(), !present) << slot;
        }
        // Tooth 15 has no same-jaw neighbour above it: the spacing form's "no value".
        EXPECT_EQ(c[1 + 2 * 14], "-10000.000000");
    }
    // Tooth 8's vertical cells add up to where its rotation centre stands now.
    double sum = 0;
    // Each row holds the change made in that step, not the position reached, so the sum over all
    // rows is the whole rise. Slot 8's third cell is 1 + 56 + 2 = 59.
    for (int step = 0; step <= total; ++step) sum += std::atof(moves[step + 2][1 + 8 * 7 + 2].c_str());
    ToothActor* eight = arch->GetTooth(8);
    // This reads the arch as the export left it, so the comparison needs the tooth to be standing
    // at the last step. The allowance grows with the number of rows because each printed cell
    // brings its own rounding.
    const double last = eight->GetRotateCenterWorld().z - eight->GetRotateCenter()[2];
    EXPECT_NEAR(sum, last, 1e-5 * (total + 1));
    double moved = 0;
    // Step lengths add up to the full distance only because tooth 8 travels in a straight line:
    // the root of 1.2² + 0.5² is 1.3 mm.
    for (int step = 0; step <= total; ++step) moved += std::atof(moves[step + 2][1 + 8 * 7 + 3].c_str());
    EXPECT_NEAR(moved, std::hypot(1.2, 0.5), 0.01) << "the step lengths add up to the move";

    for (int step = 0; step <= total; ++step) {
        char drill[64];
        // Drill tables are numbered from the 8 passed to the export, so step 0 is file 08 and step
        // 2 is file 10. The height files and jaw meshes keep counting from 0.
        std::snprintf(drill, sizeof drill, "SP_100001U_%02d.txt", step + 8);
        EXPECT_TRUE(fs::exists(Out() / "uparch" / drill)) << drill;
        EXPECT_TRUE(fs::exists(Out() / "uparch" / ("toothHigh0_Step" + std::to_string(step) + ".txt")));
    }
    // Each step's jaw mesh is the upper crowns and their pins as they stand at
    // that step: gone to again through the timeline, every point of theirs is
    // in the file and every point of the file is on one of them.
    ToothPinSet* pins =
        panel->GetCase().GetToothDataFile() ? panel->GetCase().GetToothDataFile()->GetPinSet() : nullptr;
    std::vector<std::vector<std::array<double, 3>>> meshes;
    for (int step = 0; step <= total; ++step) {
        const fs::path mesh = Out() / "uparch" / ("Arch_100001U_" + std::to_string(step) + ".stl");
        ASSERT_TRUE(fs::exists(mesh)) << mesh;
        // Going to a step moves the teeth of the arch itself, so the expected points have to be
        // gathered after this call and before the next one.
        tool->GoToStep(arch, step, -1);
        const auto jaw = UpperJawPoints(arch, pins);
        const auto file = StlPoints(mesh);
        EXPECT_EQ(Strays(jaw, file), 0u) << "crown or pin points missing from " << mesh;
        EXPECT_EQ(Strays(file, jaw), 0u) << "points of " << mesh << " on no crown or pin";
        meshes.push_back(file);
    }
    // Without this, an export that wrote unmoving jaws from a timeline that never moved would
    // satisfy both comparisons above.
    EXPECT_GT(Strays(meshes.front(), meshes.back()), 0u) << "the last step's mesh moved from the first";
    // The last drill table is number total + 8. The next one has at least two digits, since total
    // is 2 or more, so its name needs no padding here.
    EXPECT_FALSE(fs::exists(Out() / "uparch" / ("SP_100001U_" + std::to_string(total + 9) + ".txt")));
    const std::string heights = TestFolder::ReadFile(Out() / "uparch" / "toothHigh0_Step0.txt");
    // Slot 1 is empty in the sample, so the first line belongs to slot 2.
    EXPECT_EQ(heights.substr(0, 4), "2   ") << "slot, three blanks, the height";
}

TEST_F(StepReports, AHiddenRowOrASingleNodeWritesNothing) {
    // One node leaves no interval to step through. The refusal has to come before the output
    // folder is made.
    UpperPlan(1);
    EXPECT_FALSE(panel->CaseWindow().ExportStepReports(0, Out().string(), 1));
    EXPECT_FALSE(fs::exists(Out()));
    // A plan that could be exported is put back first, so the next refusal can only be due to the
    // hidden row.
    UpperPlan(2);
    tool->HideArchPlan(0, false);
    EXPECT_FALSE(panel->CaseWindow().ExportStepReports(0, Out().string(), 1));
    EXPECT_FALSE(fs::exists(Out()));
    std::string unwritten;
    EXPECT_FALSE(panel->CaseWindow().ExportStepReports(1, Out().string(), 1, &unwritten)) << "the lower jaw has no plan";
    EXPECT_EQ(unwritten, "") << "no plan is no failed file";
    EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(StepReports, AnUnwritableFolderLeavesNoTableAndNamesIt) {
    UpperPlan(2);
    // A plain file at the folder's path keeps the folder from being made whatever rights the user
    // running the test has.
    TestFolder::WriteFile(Out(), "a file where the folder should be");
    std::string unwritten;
    EXPECT_FALSE(panel->CaseWindow().ExportStepReports(0, Out().string(), 1, &unwritten));
    // The name handed back is that of a table, not of the folder that could not be made.
    EXPECT_EQ(fs::path(unwritten).filename(), "UACollideinfo.csv") << unwritten;
    EXPECT_EQ(TestFolder::ReadFile(Out()), "a file where the folder should be");
    EXPECT_FALSE(fs::exists(Out().string() + "/UACollideinfo.csv.part"));
}

}  // namespace
