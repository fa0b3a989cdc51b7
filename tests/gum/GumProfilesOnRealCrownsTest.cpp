// The gum following profiles on real crowns: each tooth's three profiles
// climb from its gum line to the base on both sides of the tooth, however
// its line runs. A plane grazing a line near its end, or crossing a ragged
// line's notch, gives two gum-line points a hair apart on one side; both
// halves of the profile then climb that one side and the gum's outline
// dents in there and sticks out beyond it as a flap.
#include "support/DentitionVariants.h"
#include "support/GumCaseFixtures.h"

#include "core/NurbsCurve.h"
#include "gum/GingivaSurface2.h"
#include "gum/GumParts.h"
#include "gum/GumStation.h"
#include "model/ToothActor.h"

#include <gtest/gtest.h>

#include <vtkTransform.h>

#include <optional>

namespace {

using testsupport::DentitionVariant;

Vector3d ControlPoint(const NurbsCurve& curve, int i) {
    float x, y, z;
    curve.GetControlPointXYZ(i, &x, &y, &z);
    return Vector3d(x, y, z);
}

TEST(GumCuts, EveryProfileOfARealDentitionClimbsBothSidesOfItsTooth) {
    const std::optional<DentitionVariant> variants[] = {std::nullopt, DentitionVariant::RaggedBorder,
                                                        DentitionVariant::Mirrored};
    for (const std::optional<DentitionVariant>& variant : variants) {
        SCOPED_TRACE(variant ? static_cast<int>(*variant) : -1);
        gumfixtures::RemakeCrowns remake;
        if (variant)
            remake = [v = *variant](ToothDataFile& file, std::string* error) {
                return testsupport::MakeDentitionVariant(file, v, 7u, error);
            };
        gumfixtures::GumCaseOfKind c(gumfixtures::GumCase::Real, gum::kGumSurfaceFollowingProfiles, remake);
        ASSERT_NE(c.gum, nullptr) << c.error;
        auto* surface = dynamic_cast<gum::GingivaSurface2*>(c.gum);
        ASSERT_NE(surface, nullptr);
        int profiles = 0;
        for (int slot = 1; slot <= 32; ++slot) {
            ToothActor* tooth = c.tooth(slot);
            gum::GumStation* station = surface->GetStationOfSlot(slot);
            if (!tooth || !station) continue;
            vtkTransform* world = tooth->GetWorldTransformRef(false);
            for (int position = 0; position < 3; ++position) {
                const NurbsCurve* curve = station->curves[position].get();
                if (!curve) continue;
                ++profiles;
                double side[2][3];
                for (int s = 0; s < 2; ++s) {
                    const TaggedPoint3f& p = surface->GetGumPoints(s, slot, position);
                    const double local[3] = {p.x, p.y, p.z};
                    world->TransformPoint(local, side[s]);
                }
                const Vector3d a(side[0][0], side[0][1], side[0][2]), b(side[1][0], side[1][1], side[1][2]);
                const Vector3d middle = (a + b) * 0.5, across = b - a;
                // Side 0's half starts the curve, side 1's ends it.
                const Vector3d top0 = ControlPoint(*curve, 0);
                const Vector3d top1 = ControlPoint(*curve, curve->GetControlPointCount() - 1);
                EXPECT_LT((top0 - middle).Dot(across), 0.0) << "slot " << slot << " position " << position;
                EXPECT_GT((top1 - middle).Dot(across), 0.0) << "slot " << slot << " position " << position;
            }
        }
        EXPECT_GT(profiles, 60);
    }
}

}  // namespace
