// The dentition variants the gum's fit is tried on are what they say: crowns
// opened at the height asked, a few border triangles taken away, meshes of
// about half and twice the triangles, crowns turned within bounds and the
// mouth mirrored so that mirroring twice gives the case back.
#include "support/DentitionVariants.h"
#include "support/GumCaseFixtures.h"
#include "support/TempEnv.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothDataFile.h"
#include "model/ToothMeshPolyData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using gumfixtures::GumCase;
using testsupport::DentitionVariant;

struct Dentition {
    testsupport::TempFolder folder;
    std::unique_ptr<ToothDataFile> file;
    std::string error;
    explicit Dentition(GumCase which) { file = gumfixtures::ReadCase(which, folder.path(), &error); }
};

Vector3d PointOf(vtkPolyData* mesh, vtkIdType i) {
    double p[3];
    mesh->GetPoint(i, p);
    return Vector3d(p[0], p[1], p[2]);
}

double Lowest(vtkPolyData* mesh, const Vector3d& up) {
    double lowest = 1e300;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) lowest = std::min(lowest, PointOf(mesh, i).Dot(up));
    return lowest;
}

TEST(DentitionVariants, EachCrownIsOpenedAtTheHeightAskedAboveItsLowestPoint) {
    const std::pair<DentitionVariant, double> openings[] = {{DentitionVariant::OpenedHalfMm, 0.5},
                                                            {DentitionVariant::OpenedOneMm, 1.0},
                                                            {DentitionVariant::OpenedTwoMm, 2.0}};
    for (GumCase which : {GumCase::Sample, GumCase::Real})
        for (const auto& [variant, height] : openings) {
            Dentition kept(which), made(which);
            ASSERT_TRUE(kept.file && made.file) << kept.error;
            ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, variant, 1u, &made.error)) << made.error;
            for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
                ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
                ToothMeshPolyData* after = made.file->GetToothMesh(slot);
                ASSERT_EQ(before == nullptr, after == nullptr) << slot;
                if (!before) continue;
                // The crowns stand upright in the file with their tops up.
                const Vector3d up(0, 0, 1);
                EXPECT_NEAR(Lowest(after, up) - Lowest(before, up), height, 0.01) << "slot " << slot;
            }
        }
}

TEST(DentitionVariants, MeshesKeepTheirShapeWithAboutHalfOrTwiceTheTriangles) {
    const std::pair<DentitionVariant, double> shares[] = {{DentitionVariant::Decimated, 0.5},
                                                          {DentitionVariant::Subdivided, 2.0},
                                                          {DentitionVariant::RaggedBorder, 1.0}};
    for (const auto& [variant, share] : shares) {
        Dentition kept(GumCase::Real), made(GumCase::Real);
        ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, variant, 1u, &made.error)) << made.error;
        for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
            ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
            ToothMeshPolyData* after = made.file->GetToothMesh(slot);
            if (!before) continue;
            const double ratio =
                static_cast<double>(after->GetNumberOfPolys()) / static_cast<double>(before->GetNumberOfPolys());
            EXPECT_NEAR(ratio, share, 0.15 * share) << "slot " << slot;
            if (variant == DentitionVariant::RaggedBorder)
                EXPECT_LT(after->GetNumberOfPolys(), before->GetNumberOfPolys()) << "slot " << slot;
            double b0[6], b1[6];
            before->GetBounds(b0);
            after->GetBounds(b1);
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(b0[k], b1[k], 0.3) << "slot " << slot << " bound " << k;
        }
    }
}

TEST(DentitionVariants, TurnedCrownsTurnRigidlyWithTheirFramesWithinBounds) {
    Dentition kept(GumCase::Real), made(GumCase::Real);
    ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, DentitionVariant::TurnedAndTipped, 1u, &made.error));
    double largestTip = 0.0;
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
        ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
        ToothMeshPolyData* after = made.file->GetToothMesh(slot);
        if (!before) continue;
        const Vector3d home = before->Frame->HomePoint;
        EXPECT_LT((after->Frame->HomePoint - home).Length(), 1e-4);
        for (vtkIdType i = 0; i < before->GetNumberOfPoints(); i += 97)
            EXPECT_NEAR((PointOf(before, i) - home).Length(), (PointOf(after, i) - home).Length(), 1e-3);
        const double tip =
            std::acos(std::min(1.0, before->Frame->ZVector.Dot(after->Frame->ZVector))) * 180.0 / M_PI;
        EXPECT_LE(tip, 5.01) << "slot " << slot;
        largestTip = std::max(largestTip, tip);
    }
    EXPECT_GT(largestTip, 1.0) << "the crowns were tipped";
}

TEST(DentitionVariants, MirroringTwiceGivesTheCaseBack) {
    Dentition kept(GumCase::Real), made(GumCase::Real);
    for (int twice = 0; twice < 2; ++twice)
        ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, DentitionVariant::Mirrored, 1u, &made.error));
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
        ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
        ToothMeshPolyData* after = made.file->GetToothMesh(slot);
        ASSERT_EQ(before == nullptr, after == nullptr) << slot;
        if (!before) continue;
        ASSERT_EQ(before->GetNumberOfPoints(), after->GetNumberOfPoints());
        for (vtkIdType i = 0; i < before->GetNumberOfPoints(); i += 53)
            EXPECT_LT((PointOf(before, i) - PointOf(after, i)).Length(), 1e-5);
        EXPECT_LT((before->Frame->XVector - after->Frame->XVector).Length(), 1e-6);
    }
    // Once: each crown stands in its mirrored slot, its frame right-handed.
    Dentition once(GumCase::Real);
    ASSERT_TRUE(testsupport::MakeDentitionVariant(*once.file, DentitionVariant::Mirrored, 1u, &once.error));
    for (int slot = 1; slot <= 32; ++slot) {
        ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
        ToothMeshPolyData* after = once.file->GetToothMesh(testsupport::MirroredSlot(slot));
        ASSERT_EQ(before == nullptr, after == nullptr) << slot;
        if (!before) continue;
        EXPECT_NEAR(after->Frame->HomePoint.x, -before->Frame->HomePoint.x, 1e-5);
        const ToothLocalFrame& f = *after->Frame;
        EXPECT_GT(Vector3d::Cross(f.XVector, f.YVector).Dot(f.ZVector), 0.99) << slot;
    }
}

}  // namespace
