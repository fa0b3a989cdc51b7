// The arch model's neighbour order, jaw display, midline points and
// overjet/overbite on the sample case and samples with teeth left out.
#include "model/DentalArchAssembly.h"

#include "core/ToothLocalFrame.h"
#include "model/IArchCase.h"
#include "model/JawAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <cmath>
#include <initializer_list>

namespace {

// The sample with some slots left empty, built as opening a case builds it.
struct PartialSample {
    // Filled by BuildSampleCase and then read by BuildArchModel, so it has to be complete before
    // the arch is made.
    std::unique_ptr<ToothDataFile> file;
    vtkSmartPointer<DentalArchAssembly> arch;
    // Builds the full sample first, then clears the mesh of each listed slot, then makes the
    // model. A listed slot is therefore empty from the start, which is not the same as a tooth
    // that is present but marked extracted.
    explicit PartialSample(std::initializer_list<int> missing) {
        std::string error;
        file = casetool::BuildSampleCase(casetool::SampleOptions(), &error);
        // This has to come before BuildArchModel, because the model is built from what the file
        // holds at that moment.
        for (int slot : missing) file->SetToothMesh(slot, nullptr);
        arch = casetool::BuildArchModel(*file);
    }
    // Lets go of the arch before the file it was built from, whatever order the members are
    // declared in.
    ~PartialSample() {
        arch = nullptr;
        file.reset();
    }
};

// A panel that only has occlusal planes.
struct PlanePanel : IArchCase {
    // Not owned. BiteSample::Measure points it at the arch under test.
    DentalArchAssembly* arch = nullptr;
    OcclusalPlane plane;
    DentalArchAssembly* GetDentalArch() override { return arch; }
    // The interface's const getter hands out a plane that can be changed, hence the cast. The
    // plane is held by value, so the pointer is good for as long as the panel lives.
    OcclusalPlane* GetOcclusalPlane() const override { return const_cast<OcclusalPlane*>(&plane); }
};

// Takes the middle of the mesh's box in the mesh's own coordinates and carries that one point
// through the tooth's world transform. This is not the centre of the box around the moved mesh,
// which can differ once a tooth is turned. The tooth must exist and have a mesh.
Vector3d BoxCentre(ToothActor* tooth) {
    double b[6];
    tooth->GetMesh()->GetBounds(b);
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2}, out[3];
    world->TransformPoint(c, out);
    return Vector3d(out[0], out[1], out[2]);
}

}  // namespace

// The sample fills slots 2 to 15 above and 18 to 31 below, 14 in each jaw, and the order joins
// them into one chain.
TEST(ArchNeighbourOrder, RunsThroughBothJawsAndSkipsExtractedTeethOnlyWhenAsked) {
    fixtures::SampleArch sample(false);
    DentalArchAssembly& arch = *sample.arch;
    arch.BuildNeighbourOrder();
    EXPECT_EQ(arch.GetFirstTooth(0, true), 2);
    EXPECT_EQ(arch.GetLastTooth(0, true), 15);
    EXPECT_EQ(arch.GetFirstTooth(1, true), 18);
    EXPECT_EQ(arch.GetLastTooth(1, true), 31);
    // The step from 15 goes straight to 18, since 16 and 17 are empty, and so crosses from the
    // upper to the lower jaw.
    EXPECT_EQ(arch.GetNextTooth(15, true), 18);
    EXPECT_EQ(arch.GetPreviousTooth(18, true), 15);
    // The two ends of the chain answer -1 instead of wrapping round.
    EXPECT_EQ(arch.GetPreviousTooth(2, true), -1);
    EXPECT_EQ(arch.GetNextTooth(31, true), -1);
    EXPECT_EQ(arch.GetOrderIndex(2, true), 0);
    // The 14 upper teeth take places 0 to 13, so the first lower tooth is at 14.
    EXPECT_EQ(arch.GetOrderIndex(18, true), 14);

    arch.GetTooth(10)->SetExtracted(true);
    arch.GetTooth(2)->SetExtracted(true);
    // The order is built again after the flags change, so the answers below come from an order
    // that has seen both extractions.
    arch.BuildNeighbourOrder();
    EXPECT_EQ(arch.GetNextTooth(9, true), 11);
    EXPECT_EQ(arch.GetNextTooth(9, false), 10);
    EXPECT_EQ(arch.GetFirstTooth(0, true), 3);
    EXPECT_EQ(arch.GetFirstTooth(0, false), 2);
    // Skipping 2 and 10, the order runs 3, 4, 5, 6, 7, 8, 9, 11, which puts 11 at place 7. With
    // extracted teeth counted it starts at 2, and 11 is at place 9.
    EXPECT_EQ(arch.GetOrderIndex(11, true), 7);
    EXPECT_EQ(arch.GetOrderIndex(11, false), 9);
}

TEST(ArchNeighbourOrder, OneJawAlone) {
    {
        PartialSample upperOnly({18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31});
        upperOnly.arch->BuildNeighbourOrder();
        EXPECT_EQ(upperOnly.arch->GetFirstTooth(0, true), 2);
        EXPECT_EQ(upperOnly.arch->GetLastTooth(0, true), 15);
        EXPECT_EQ(upperOnly.arch->GetLastTooth(0, false), 15);
        // With no lower jaw to cross into, 15 is the end of the chain.
        EXPECT_EQ(upperOnly.arch->GetNextTooth(15, true), -1);
    }
    PartialSample lowerOnly({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    lowerOnly.arch->BuildNeighbourOrder();
    // Without upper teeth the first upper place holds the first lower tooth.
    EXPECT_EQ(lowerOnly.arch->GetFirstTooth(0, true), 18);
    // Asked for its last tooth, the same empty jaw gives -1, so a first tooth of 18 does not show
    // that there are upper teeth.
    EXPECT_EQ(lowerOnly.arch->GetLastTooth(0, true), -1);
    EXPECT_EQ(lowerOnly.arch->GetLastTooth(1, true), 31);
}

TEST(ArchJawDisplay, ShowingAJawKeepsExtractedTeethHiddenAndLeavesAnEmptyJawAlone) {
    fixtures::SampleArch sample(false);
    DentalArchAssembly& arch = *sample.arch;
    // Tooth 5 is the exception the test follows. Showing the jaw brings back 6 but must not bring
    // back 5.
    arch.GetTooth(5)->SetExtracted(true);
    arch.ShowUpperJaw(false);
    EXPECT_TRUE(arch.IsUpperJawHidden());
    EXPECT_FALSE(arch.GetTooth(6)->GetVisibility());
    arch.ShowUpperJaw(true);
    EXPECT_FALSE(arch.IsUpperJawHidden());
    EXPECT_TRUE(arch.GetTooth(6)->GetVisibility());
    EXPECT_FALSE(arch.GetTooth(5)->GetVisibility());

    PartialSample upperOnly({18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31});
    const bool before = upperOnly.arch->IsLowerJawHidden();
    upperOnly.arch->ShowLowerJaw(!before);
    EXPECT_EQ(upperOnly.arch->IsLowerJawHidden(), before);
}

// The expected points are worked out here from the tooth boxes, separately from the arch's own
// calculation.
TEST(ArchMidline, FrontAndBackPairsGiveTheMidpointsAndTheReferencePoint) {
    fixtures::SampleArch sample(false);
    DentalArchAssembly& arch = *sample.arch;
    arch.ComputeMidlinePoints();
    arch.UpdateReferencePoints();
    // Both slots must hold a tooth, because BoxCentre reads the mesh without checking.
    auto mid = [&](int a, int b) {
        const Vector3d ca = BoxCentre(arch.GetTooth(a)), cb = BoxCentre(arch.GetTooth(b));
        return Vector3d((ca[0] + cb[0]) / 2, (ca[1] + cb[1]) / 2, (ca[2] + cb[2]) / 2);
    };
    // The slots of an upper mirror pair add up to 17. The front pair is 8 and 9, and the back pair
    // is 2 and 15.
    const Vector3d front = mid(8, 9), back = mid(2, 15);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(arch.GetAnteriorMidpoint()[i], front[i], 1e-4);
        EXPECT_NEAR(arch.GetPosteriorMidpoint()[i], back[i], 1e-4);
        EXPECT_FLOAT_EQ(arch.UpperJaw->ReferencePoint[i], arch.GetArchReferencePoint()[i]);
    }
    const Vector3f d = arch.GetArchDirection();
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0, 1e-5);

    // With 8 and 9 gone, the next pair outwards that adds up to 17 is 7 and 10, and the front
    // midpoint must come from those.
    PartialSample gap({8, 9, 24, 25});
    gap.arch->ComputeMidlinePoints();
    const Vector3d c7 = BoxCentre(gap.arch->GetTooth(7)), c10 = BoxCentre(gap.arch->GetTooth(10));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(gap.arch->GetAnteriorMidpoint()[i], (c7[i] + c10[i]) / 2, 1e-4);
}

TEST(ArchMidline, NoMirrorPairKeepsThePointsAndTheSameFrontAndBackPairGivesNoDirection) {
    // Only 9 and 25 are left. Their mirror teeth 8 and 24 are missing, so neither jaw has a pair
    // and the midpoint keeps its starting value of zero.
    PartialSample single({2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29,
                          30, 31});
    single.arch->ComputeMidlinePoints();
    EXPECT_EQ(single.arch->GetAnteriorMidpoint()[0], 0.0);
    // Here 8, 9, 24 and 25 remain, so each jaw's single pair is both its front and its back pair.
    PartialSample onePair({2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29, 30, 31});
    onePair.arch->ComputeMidlinePoints();
    const Vector3f d = onePair.arch->GetArchDirection();
    // The two midpoints coincide and the direction between them has no length. Dividing by that
    // length would give NaN, so the result has to stay zero.
    EXPECT_FALSE(std::isnan(d.x));
    EXPECT_EQ(d.x, 0.0f);
}

namespace {

struct BiteSample : testing::Test {
    // Both occlusal planes are built from the arch before the arch is given the panel, because the
    // measurement reaches the planes through that panel.
    void Measure(DentalArchAssembly* arch) {
        panel.arch = arch;
        panel.plane.SetDentalArch(arch);
        panel.plane.SetCaseFolder(folder.path().string());
        panel.plane.BuildPlane(0, true);
        panel.plane.BuildPlane(1, true);
        arch->SetCase(&panel);
        arch->ComputeOverjetOverbite();
    }
    // Declared before the panel and so destroyed after it, which keeps the folder in place for as
    // long as the plane that was given its path.
    TestFolder folder;
    // A fixture member outlives the arches made inside the test bodies, so the pointer handed to
    // SetCase stays good for them.
    PlanePanel panel;
};

}  // namespace

TEST_F(BiteSample, OverjetAndOverbiteOfTheSampleAreSmallAndPositive) {
    fixtures::SampleArch sample(false);
    Measure(sample.arch);
    // The overjet has to be a real measure, and the limits below keep both values between -10 and
    // 10.
    EXPECT_NE(sample.arch->GetOverjet(), DentalArchAssembly::kNoMeasure);
    EXPECT_GT(sample.arch->GetOverbite(), -10.0f);
    EXPECT_LT(sample.arch->GetOverbite(), 10.0f);
    EXPECT_GT(sample.arch->GetOverjet(), -10.0f);
    EXPECT_LT(sample.arch->GetOverjet(), 10.0f);
}

TEST_F(BiteSample, OneIncisorOfEachJawIsEnoughAndMissingUpperIncisorsGiveNoMeasure) {
    fixtures::SampleArch full(false);
    Measure(full.arch);
    const float overbiteBoth = full.arch->GetOverbite();

    // 8 and 24 extracted: the values come from 9 and 25 alone, which in the
    // mirror-symmetric sample measure what 8 and 24 measure.
    full.arch->GetTooth(8)->SetExtracted(true);
    full.arch->GetTooth(24)->SetExtracted(true);
    // The panel and planes from Measure are still attached, so only the calculation is repeated.
    full.arch->ComputeOverjetOverbite();
    EXPECT_NEAR(full.arch->GetOverbite(), overbiteBoth, 1e-3);
    EXPECT_NE(full.arch->GetOverjet(), DentalArchAssembly::kNoMeasure);

    // Now neither 8 nor 9 is left above. Tooth 25 below is not enough alone, and both values must
    // go back to kNoMeasure instead of keeping the last result.
    full.arch->GetTooth(9)->SetExtracted(true);
    full.arch->ComputeOverjetOverbite();
    EXPECT_EQ(full.arch->GetOverjet(), DentalArchAssembly::kNoMeasure);
    EXPECT_EQ(full.arch->GetOverbite(), DentalArchAssembly::kNoMeasure);
}

TEST_F(BiteSample, WithoutPanelOrLowerJawThereIsNoMeasure) {
    fixtures::SampleArch sample(false);
    // Measure has not been called here, so the calculation runs without a panel to give it planes.
    sample.arch->ComputeOverjetOverbite();
    EXPECT_EQ(sample.arch->GetOverjet(), DentalArchAssembly::kNoMeasure);
    // All lower slots are empty, yet Measure still asks for both planes, so building a plane for a
    // jaw without teeth has to be harmless too.
    PartialSample upperOnly({18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31});
    Measure(upperOnly.arch);
    EXPECT_EQ(upperOnly.arch->GetOverbite(), DentalArchAssembly::kNoMeasure);
}
