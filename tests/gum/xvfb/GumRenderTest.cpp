// The sample case with the gum the program setting chooses, of either kind:
// both jaws from the front and each jaw from its biting side, before and
// after tooth 5 moves.
#include "support/GumKindFixtures.h"

#include "GumDrawing.h"
#include "core/Registry.h"
#include "gum/GingivaSurface2.h"
#include "gum/GumParts.h"
#include "support/ImageBaseline.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using gumfixtures::GumKind;

// A kind and the least a gum point round tooth 5 moves with its 1 mm move:
// the second kind's skin smooths the gum line's move over its neighbours.
struct GumRenderCase {
    GumKind kind;
    double nearFollows;
};

void PrintTo(const GumRenderCase& c, std::ostream* out) { *out << c.kind.name; }

class GumRender : public ::testing::TestWithParam<GumRenderCase> {};

TEST_P(GumRender, TheGumOfTheSettingFollowsTheArchAndAMovedTooth) {
    const GumRenderCase& c = GetParam();
    const std::string name = c.kind.name;
    testsupport::IsolatedUserFolders user;
    {
        CRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.CreateKey(HKEY_CURRENT_USER, "Software\\quenlarith\\"));
        ASSERT_TRUE(registry.WriteDword("GumSurfaceKind", static_cast<DWORD>(c.kind.kind)));
    }
    // The surface the panel's creator makes from the setting.
    gumfixtures::GumOfKind s(gum::CreateConfiguredGingivaSurface());
    ASSERT_NE(s.gum, nullptr);
    auto* second = dynamic_cast<gum::GingivaSurface2*>(s.gum);
    EXPECT_EQ(second != nullptr, c.kind.kind == gum::kGumSurfaceFollowingProfiles);

    // The teeth drawn where the model places them.
    for (int slot = 0; slot < 40; ++slot)
        if (ToothActor* tooth = s.tooth(slot)) tooth->UpdatePropPose();
    vtkSmartPointer<vtkRenderWindow> window = gumdrawing::Draw(s.arch(), s.gum->GetJawActor(0), s.gum->GetJawActor(1));
    EXPECT_TRUE(testsupport::MatchesBaseline(window, name + "-sample"));
    const gumdrawing::PinkCount pink = gumdrawing::CountPink(window);
    // Gum round both arches from the front; the palate side of the upper jaw
    // and the floor side of the lower jaw seen from their biting sides.
    EXPECT_GT(pink.upperHalf[0], 2000);
    EXPECT_GT(pink.lowerHalf[0], 2000);
    EXPECT_GT(pink.upperHalf[1] + pink.lowerHalf[1], 5000);
    EXPECT_GT(pink.upperHalf[2] + pink.lowerHalf[2], 5000);

    vtkNew<vtkPolyData> before;
    before->DeepCopy(s.gum->GetUpperPolyData());
    gum::GumProfileTables profilesBefore;
    if (second) profilesBefore = second->GetProfiles();
    ToothActor* five = s.tooth(5);
    const Vector3d at = s.gum->GetArchView().GetWorldCenter(five);
    Vector3d outward = at - s.gum->GetArchView().GetWorldCenter(s.tooth(8));
    outward.z = 0.0;
    outward.Normalize();
    gumfixtures::MoveToothInScene(five, outward * 1.0);
    const int moved[] = {5};
    s.gum->MarkTeethChanged(0, moved, 1);
    window = gumdrawing::Draw(s.arch(), s.gum->GetJawActor(0), s.gum->GetJawActor(1));
    EXPECT_TRUE(testsupport::MatchesBaseline(window, name + "-moved"));

    if (second) {
        // Tooth 5's profiles moved with it at the gum line; their far ends,
        // on the far edge of the jaw, stayed.
        const gum::GumProfileTables& after = second->GetProfiles();
        for (int p = 0; p < 3; ++p) {
            const Vector3d gumLine =
                Vector3d(after.current[5][p].points[8]) - Vector3d(profilesBefore.current[5][p].points[8]);
            EXPECT_GT(gumLine.Length(), 0.5) << "position " << p;
            for (int k : {0, 17}) {
                const Vector3d far =
                    Vector3d(after.current[5][p].points[k]) - Vector3d(profilesBefore.current[5][p].points[k]);
                EXPECT_LT(far.Length(), 1e-4) << "position " << p << " point " << k;
            }
        }
    }
    double nearChange, farChange;
    gumdrawing::MeshChange(before, s.gum->GetUpperPolyData(), at, 6.0, 30.0, nearChange, farChange);
    EXPECT_GT(nearChange, c.nearFollows) << "the gum round tooth 5 follows it";
    EXPECT_LT(farChange, 0.05) << "the far end of the jaw stays";
}

INSTANTIATE_TEST_SUITE_P(Kinds, GumRender,
                         ::testing::Values(GumRenderCase{gumfixtures::kGumKinds[0], 0.5},
                                           GumRenderCase{gumfixtures::kGumKinds[1], 0.3}),
                         [](const ::testing::TestParamInfo<GumRenderCase>& info) {
                             return std::string(info.param.kind.name);
                         });

}  // namespace
