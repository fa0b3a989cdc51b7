// The arch model's bookkeeping on the sample case (teeth 2-15 and 18-31):
// committing extractions and moves to the panel, jaw, root and colour
// display, and replacing a crown mesh.
#include "support/SampleArch.h"

#include "collision/CollToothType.h"
#include "core/MotionTransform.h"
#include "model/CollidableTooth.h"
#include "model/IArchCase.h"
#include "model/ToothActor.h"
#include "model/ToothMeshPolyData.h"
#include "model/ToothRoot.h"
#include "tests/support/TempEnv.h"

#include <vtkCellLocator.h>
#include <vtkOBBTree.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>
#include <vtkUnsignedCharArray.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<int, int>;

// Records what the model hands over, with the model's own records as they
// stood during the call.
class RecordingPanel : public IArchCase {
public:
    explicit RecordingPanel(DentalArchAssembly* arch) : arch(arch) {}
    DentalArchAssembly* GetDentalArch() override { return arch; }

    void UpdateToothExtraction(int jaw, const int (*changes)[2], int count) override {
        Call call{"UpdateToothExtraction", jaw, {}, false, {}};
        for (int i = 0; i < count; ++i) {
            call.pairs.emplace_back(changes[i][0], changes[i][1]);
            call.statesDuringCall.push_back(arch->GetExtractionState(changes[i][0]));
        }
        calls.push_back(call);
    }
    void UpdateAfterToothMove(int jaw, const int* teeth, int count, bool withCrownAxes) override {
        Call call{"UpdateAfterToothMove", jaw, {}, withCrownAxes, {}};
        for (int i = 0; i < count; ++i) {
            call.pairs.emplace_back(teeth[i], 0);
            call.statesDuringCall.push_back(arch->IsToothMoved(teeth[i]) ? 1 : 0);
        }
        calls.push_back(call);
    }

    struct Call {
        std::string name;
        int jaw;
        std::vector<Pair> pairs;  // moves: (tooth, 0)
        bool withCrownAxes;
        std::vector<int> statesDuringCall;
    };
    DentalArchAssembly* arch;
    std::vector<Call> calls;
};

class ArchBookkeeping : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sample.file);
        arch = sample.arch;
        arch->SetCase(&panel);
    }
    ToothActor* Tooth(int slot) { return arch->GetTooth(slot); }

    fixtures::SampleArch sample{false};
    DentalArchAssembly* arch = nullptr;
    RecordingPanel panel{sample.arch};
};

bool Visible(ToothActor* t) { return t->GetVisibility() != 0; }

}  // namespace

TEST_F(ArchBookkeeping, CommittedExtractionsReachThePanelThenRestorationsAreForgotten) {
    Tooth(5)->SetExtracted(true);  // state 1
    Tooth(7)->SetExtracted(true);
    Tooth(7)->SetExtracted(false);  // state 2
    Tooth(20)->SetExtracted(true);  // the other jaw
    arch->CommitExtractions(0);

    ASSERT_EQ(panel.calls.size(), 1u);
    const RecordingPanel::Call& call = panel.calls[0];
    EXPECT_EQ(call.name, "UpdateToothExtraction");
    EXPECT_EQ(call.jaw, 0);
    EXPECT_EQ(call.pairs, (std::vector<Pair>{{5, 1}, {7, 2}}));
    EXPECT_EQ(call.statesDuringCall, (std::vector<int>{1, 2}));  // cleared only afterwards
    EXPECT_EQ(arch->GetExtractionState(5), 1);
    EXPECT_EQ(arch->GetExtractionState(7), 0);
    EXPECT_EQ(arch->GetExtractionState(20), 1);

    // Nothing pending in a jaw still reaches the panel, with no changes.
    arch->CommitExtractions(1);
    arch->CommitExtractions(1);
    ASSERT_EQ(panel.calls.size(), 3u);
    EXPECT_EQ(panel.calls[1].pairs, (std::vector<Pair>{{20, 1}}));
    EXPECT_EQ(panel.calls[2].pairs, (std::vector<Pair>{{20, 1}}));  // an extraction stays on record
}

TEST_F(ArchBookkeeping, EveryChangeOfTheLowerRangeIsHanded) {
    // Slots 17-39 are 23 places: more than any fixed table of 20.
    std::vector<Pair> expected;
    for (int slot = 17; slot < DentalArchAssembly::kSlotCount; ++slot) {
        arch->SetExtractionState(slot, slot % 2 ? 1 : 2);
        expected.emplace_back(slot, slot % 2 ? 1 : 2);
    }
    arch->CommitExtractions(1);
    ASSERT_EQ(panel.calls.size(), 1u);
    EXPECT_EQ(panel.calls[0].pairs, expected);
    for (int slot = 17; slot < DentalArchAssembly::kSlotCount; ++slot)
        EXPECT_EQ(arch->GetExtractionState(slot), slot % 2 ? 1 : 0) << slot;

    for (int slot = 17; slot < DentalArchAssembly::kSlotCount; ++slot) arch->SetToothMoved(slot, true);
    arch->CommitMovedTeeth(1);
    ASSERT_EQ(panel.calls.size(), 2u);
    EXPECT_EQ(panel.calls[1].pairs.size(), 23u);
}

TEST_F(ArchBookkeeping, CommittedMovesReachThePanelWithCrownAxesThenClear) {
    for (int slot : {3, 5, 20}) {
        Tooth(slot)->GetMotionTransform()->vtkTransform::Translate(0.2, 0.0, 0.0);
        Tooth(slot)->SetMoved(true);
    }
    arch->SetToothMoved(35, true);  // beyond the teeth, still in the lower range
    arch->CommitMovedTeeth(0);
    arch->CommitMovedTeeth(1);

    ASSERT_EQ(panel.calls.size(), 2u);
    EXPECT_EQ(panel.calls[0].name, "UpdateAfterToothMove");
    EXPECT_EQ(panel.calls[0].jaw, 0);
    EXPECT_EQ(panel.calls[0].pairs, (std::vector<Pair>{{3, 0}, {5, 0}}));
    EXPECT_TRUE(panel.calls[0].withCrownAxes);
    EXPECT_EQ(panel.calls[0].statesDuringCall, (std::vector<int>{1, 1}));
    EXPECT_EQ(panel.calls[1].jaw, 1);
    EXPECT_EQ(panel.calls[1].pairs, (std::vector<Pair>{{20, 0}, {35, 0}}));
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) EXPECT_FALSE(arch->IsToothMoved(slot)) << slot;

    // Without a panel the records are still committed.
    arch->SetCase(nullptr);
    arch->SetToothMoved(9, true);
    arch->SetExtractionState(9, 2);
    arch->CommitMovedTeeth(0);
    arch->CommitExtractions(0);
    EXPECT_FALSE(arch->IsToothMoved(9));
    EXPECT_EQ(arch->GetExtractionState(9), 0);
    EXPECT_EQ(panel.calls.size(), 2u);
}

TEST_F(ArchBookkeeping, ShowingAllJawsKeepsAHiddenJawHidden) {
    // The upper jaw hidden by the jaw display, the lower one hidden by hand.
    arch->UpperJawHidden = true;
    arch->UpperJaw->SetTeethVisible(false);
    arch->LowerJaw->SetTeethVisible(false);
    Tooth(20)->SetExtracted(true);
    arch->ShowAllJaws();
    EXPECT_TRUE(arch->IsUpperJawHidden());
    EXPECT_FALSE(arch->IsLowerJawHidden());
    for (int slot = 2; slot <= 15; ++slot) EXPECT_FALSE(Visible(Tooth(slot))) << slot;
    for (int slot = 18; slot <= 31; ++slot) EXPECT_EQ(Visible(Tooth(slot)), slot != 20) << slot;

    // Neither hidden: both shown, extracted teeth excepted.
    arch->UpperJawHidden = false;
    arch->ShowAllJaws();
    for (int slot = 2; slot <= 15; ++slot) EXPECT_TRUE(Visible(Tooth(slot))) << slot;
    EXPECT_FALSE(Visible(Tooth(20)));
}

TEST_F(ArchBookkeeping, JawWithoutTeethKeepsItsHiddenFlag) {
    // A case with lower teeth only: its upper jaw is hidden and stays so.
    std::string error;
    std::unique_ptr<ToothDataFile> file = casetool::BuildSampleCase(casetool::SampleOptions(), &error);
    ASSERT_TRUE(file) << error;
    for (int slot = 0; slot <= 16; ++slot) file->SetToothMesh(slot, nullptr);
    auto lowerOnly = casetool::BuildArchModel(*file);
    ASSERT_TRUE(lowerOnly->IsUpperJawHidden());
    lowerOnly->LowerJawHidden = true;
    lowerOnly->LowerJaw->SetTeethVisible(false);
    lowerOnly->ShowAllJaws();
    EXPECT_TRUE(lowerOnly->IsUpperJawHidden());
    EXPECT_FALSE(lowerOnly->IsLowerJawHidden());
    EXPECT_TRUE(Visible(lowerOnly->GetTooth(24)));
    lowerOnly = nullptr;  // before the file whose meshes it uses
}

TEST_F(ArchBookkeeping, RootsOfExtractedTeethKeepTheirVisibility) {
    ToothRootAssembly* roots = arch->GetRootAssembly();
    for (int slot : {0, 5, 6, 20}) roots->HasRoots[slot] = true;
    Tooth(6)->SetExtracted(true);  // hides its root too
    roots->GetRoot(20)->SetVisible(false);
    roots->GetRoot(0)->SetVisible(false);  // a root without a tooth
    roots->GetRoot(5)->SetVisible(false);

    arch->ShowRoots(true, 0);
    EXPECT_TRUE(roots->GetRoot(0)->GetVisibility());
    EXPECT_TRUE(roots->GetRoot(5)->GetVisibility());
    EXPECT_FALSE(roots->GetRoot(6)->GetVisibility());
    EXPECT_FALSE(roots->GetRoot(20)->GetVisibility());  // other jaw

    arch->ShowRoots(true, 2);  // no such jaw
    EXPECT_FALSE(roots->GetRoot(20)->GetVisibility());
    arch->ShowRoots(true, 1);
    EXPECT_TRUE(roots->GetRoot(20)->GetVisibility());
    arch->ShowRoots(false, 0);
    EXPECT_FALSE(roots->GetRoot(5)->GetVisibility());

    // A restored tooth of a hidden jaw comes back unmoved but stays hidden,
    // and so does its root.
    arch->UpperJawHidden = true;
    Tooth(6)->GetMotionTransform()->vtkTransform::Translate(1.0, 0.0, 0.0);
    Tooth(6)->SetExtracted(false);
    EXPECT_FALSE(Visible(Tooth(6)));
    EXPECT_FALSE(roots->GetRoot(6)->GetVisibility());
    EXPECT_EQ(Tooth(6)->GetMotionTransform()->GetPosition()[0], 0.0);
}

TEST_F(ArchBookkeeping, ColoursAndVisibilityComeBack) {
    Tooth(5)->SetBaseColor(Vector3f(0.5f, 0.5f, 0.5f));
    Tooth(5)->ShowHighlightColor();
    Tooth(6)->SetBaseColor(Vector3f(0.2f, 0.3f, 0.4f));
    for (int slot : {5, 6}) Tooth(slot)->GetProperty()->SetColor(0.0, 1.0, 0.0);
    arch->RestoreColorsOfTeeth();
    EXPECT_NEAR(Tooth(5)->GetProperty()->GetColor()[0], 0.9529, 1e-4);  // the highlight
    EXPECT_NEAR(Tooth(6)->GetProperty()->GetColor()[2], 0.4, 1e-6);      // the base colour
    arch->ShowBaseColors();
    EXPECT_EQ(Tooth(5)->GetColorMode(), 0);
    EXPECT_NEAR(Tooth(5)->GetProperty()->GetColor()[0], 0.5, 1e-6);

    arch->SaveVisibility();
    arch->ShowOnlyTooth(9);
    EXPECT_FALSE(Visible(Tooth(8)));
    arch->RestoreVisibility();
    for (int slot = 2; slot <= 31; ++slot) {
        if (Tooth(slot)) {
            EXPECT_TRUE(Visible(Tooth(slot))) << slot;
        }
    }
    arch->ShowWireframe();
    EXPECT_EQ(Tooth(18)->GetProperty()->GetRepresentation(), VTK_WIREFRAME);
}

namespace {

// A closed sphere written as an STL file around a tooth's crown, with many
// more points than the crown.
std::string WriteSphereStl(const std::string& path, const double centre[3], double radius) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetCenter(centre[0], centre[1], centre[2]);
    sphere->SetRadius(radius);
    sphere->SetThetaResolution(160);
    sphere->SetPhiResolution(160);
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputConnection(sphere->GetOutputPort());
    writer->SetFileName(path.c_str());
    writer->SetFileTypeToBinary();
    writer->Write();
    return path;
}

}  // namespace

// The sample with tooth 5's crown and a sphere file around it.
class ArchMeshReplace : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.file);
        tooth = s.arch->GetTooth(5);
        tooth->GetMesh()->GetCenter(centre);
        sphere = WriteSphereStl(dir / "crown.stl", centre, 4.0);
    }
    fixtures::SampleArch s;
    testsupport::TempFolder dir;
    ToothActor* tooth = nullptr;
    double centre[3] = {0, 0, 0};
    std::string sphere;
};

TEST_F(ArchMeshReplace, RefusedWithoutSelectedToothOrReadableFile) {
    const vtkIdType points = tooth->GetMesh()->GetNumberOfPoints();
    const vtkMTimeType stamp = tooth->GetMesh()->GetMTime();
    EXPECT_FALSE(s.arch->ReplaceToothMesh(sphere));  // no selected tooth
    s.arch->LabelTooth = tooth;
    {
        std::ofstream(dir / "junk.stl") << "not a mesh at all";
    }
    std::ofstream(dir / "empty.stl").close();
    for (const std::string& bad : {dir / "missing.stl", dir / "junk.stl", dir / "empty.stl", dir.path()}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(s.arch->ReplaceToothMesh(bad));
    }
    EXPECT_EQ(tooth->GetMesh()->GetNumberOfPoints(), points);
    EXPECT_EQ(tooth->GetMesh()->GetMTime(), stamp);
    EXPECT_EQ(tooth->GetCollToothType()->getMarkedPointCount(), points);
}

TEST_F(ArchMeshReplace, LargerMeshRebuildsPickingAdaptorAndCollisionState) {
    const vtkIdType before = tooth->GetMesh()->GetNumberOfPoints();
    s.arch->LabelTooth = tooth;
    ASSERT_TRUE(s.arch->ReplaceToothMesh(sphere));

    vtkPolyData* mesh = tooth->GetMesh();
    EXPECT_EQ(mesh, static_cast<vtkPolyData*>(s.file->GetToothMesh(5)));  // the tooth data file's mesh took it
    const vtkIdType after = mesh->GetNumberOfPoints();
    ASSERT_GT(after, 4 * before);
    auto* rgb = vtkUnsignedCharArray::SafeDownCast(mesh->GetPointData()->GetArray("RGB"));
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->GetNumberOfTuples(), after);
    EXPECT_EQ(rgb->GetValue(3 * (after - 1)), 255);
    EXPECT_NE(mesh->GetPointData()->GetNormals(), nullptr);

    // Picking finds cells of the new mesh, far from the old crown's cells.
    const double* far = mesh->GetPoint(after - 1);
    const float farF[3] = {static_cast<float>(far[0]), static_cast<float>(far[1]), static_cast<float>(far[2])};
    const int cell = tooth->FindClosestCell(farF);
    ASSERT_GE(cell, 0);
    EXPECT_LT(cell, mesh->GetNumberOfCells());
    double bounds[6];
    mesh->GetCellBounds(cell, bounds);
    EXPECT_NEAR(bounds[0], far[0], 1.0);
    ASSERT_NE(tooth->GetTree(), nullptr);
    EXPECT_EQ(tooth->GetTree()->GetDataSet(), mesh);
    const double from[3] = {centre[0], centre[1], centre[2] + 20.0};
    const double to[3] = {centre[0], centre[1], centre[2]};
    double t = 0, hit[3], pcoords[3];
    int sub = 0;
    ASSERT_NE(tooth->GetTree()->IntersectWithLine(from, to, 0.001, t, hit, pcoords, sub), 0);
    EXPECT_NEAR(hit[2], centre[2] + 4.0, 0.05);

    // The adaptor and the collision state follow the new points.
    CollidableTooth* adaptor = tooth->GetCollidable();
    ASSERT_NE(adaptor, nullptr);
    EXPECT_EQ(static_cast<vtkIdType>(adaptor->GetPointList().size()), after);
    EXPECT_EQ(adaptor->GetNumberOfTriangles(), mesh->GetNumberOfPolys());
    CollToothType* state = tooth->GetCollToothType();
    EXPECT_TRUE(state->isBuilt());
    EXPECT_EQ(state->getMarkedPointCount(), after);

    // The next detection compares the new crown: the sphere reaches into
    // its neighbours, and its contacts are marked on the new points.
    CollMouthType* engine = s.engine();
    engine->setIntraArch(true);
    float deepest = -100.0f;
    for (const CollPairType& p : engine->getPairs())
        if (p.matches(5, 6) || p.matches(4, 5)) deepest = std::max(deepest, p.depth);
    EXPECT_GT(deepest, 0.5f);
    int marked = 0;
    for (int i = 0; i < state->getMarkedPointCount(); ++i) {
        int direction = 0;
        if (state->getVertexFlag(i, direction) != 0) ++marked;
    }
    EXPECT_GT(marked, 0);
}
