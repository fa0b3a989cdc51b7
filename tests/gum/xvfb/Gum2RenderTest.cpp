// The sample case with the second gum, chosen by the program setting: both
// jaws from the front and each jaw from its biting side, before and after
// tooth 5 moves.
#include "support/Gum2Fixtures.h"

#include "GumDrawing.h"
#include "core/Registry.h"
#include "gum/GumParts.h"
#include "support/ImageBaseline.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(Gum2Render, TheSettingChoosesTheSecondGumWhichFollowsAMovedTooth) {
    testsupport::IsolatedUserFolders user;
    {
        // The setting has to be written before the creator further down is called, as that call
        // chooses the kind of surface. The inner block also ends the registry object's life before
        // the sample is built.
        CRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.CreateKey(HKEY_CURRENT_USER, "Software\\quenlarith\\"));
        ASSERT_TRUE(registry.WriteDword("GumSurfaceKind", 2));
    }
    gumfixtures::Gum2Sample s(false);
    ASSERT_TRUE(s.gum);
    // The surface the panel's creator makes from the setting.
    std::unique_ptr<IGingivaSurface> made = gum::CreateConfiguredGingivaSurface();
    // The checked cast comes first because the static_cast below would be undefined on another
    // kind of surface. release() then passes ownership to s.gum, which drops the sample's own gum.
    ASSERT_TRUE(dynamic_cast<gum::GingivaSurface2*>(made.get()));
    s.gum.reset(static_cast<gum::GingivaSurface2*>(made.release()));
    s.gum->SetEnabled(true);
    // The new surface replaces one that the sample had set up, so it is given the sample's arch,
    // plane, gum lines and markers again before it cuts and rebuilds.
    s.gum->SetDentalArch(s.arch());
    s.gum->SetOcclusalPlane(&s.base.plane);
    s.gum->SetGumLineInfo(s.base.lines);
    s.gum->SetPointMarkers(s.base.markers);
    s.gum->CutAllTeeth(s.folder());
    s.gum->Rebuild();

    for (int slot = 0; slot < 40; ++slot)
        if (ToothActor* tooth = s.tooth(slot)) tooth->UpdatePropPose();
    vtkSmartPointer<vtkRenderWindow> window =
        gumdrawing::Draw(s.arch(), s.gum->GetJawActor(0), s.gum->GetJawActor(1));
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "gum2-sample"));
    // The front view must show pink in each half by itself, while each biting view only needs
    // enough in both halves together: 3000 above and 2500 below would pass.
    const gumdrawing::PinkCount pink = gumdrawing::CountPink(window);
    EXPECT_GT(pink.upperHalf[0], 2000);
    EXPECT_GT(pink.lowerHalf[0], 2000);
    EXPECT_GT(pink.upperHalf[1] + pink.lowerHalf[1], 5000);
    EXPECT_GT(pink.upperHalf[2] + pink.lowerHalf[2], 5000);

    // A deep copy, so that rebuilding the gum cannot alter the mesh it is later compared with. The
    // profiles are copied by value for the same reason.
    vtkNew<vtkPolyData> before;
    before->DeepCopy(s.gum->GetUpperPolyData());
    const gum::GumProfileTables restBefore = s.gum->GetProfiles();
    ToothActor* five = s.tooth(5);
    const Vector3d at = s.gum->GetArchView().GetWorldCenter(five);
    // The direction from tooth 8 to tooth 5, laid flat before it is normalised, so the whole 1.0
    // of the move is horizontal.
    Vector3d outward = at - s.gum->GetArchView().GetWorldCenter(s.tooth(8));
    outward.z = 0.0;
    outward.Normalize();
    gumfixtures::MoveToothInScene(five, outward * 1.0);
    const int moved[] = {5};
    s.gum->MarkTeethChanged(0, moved, 1);
    window = gumdrawing::Draw(s.arch(), s.gum->GetJawActor(0), s.gum->GetJawActor(1));
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "gum2-moved"));

    // Tooth 5's profiles moved with it at the gum line; their far ends, on
    // the far edge of the jaw, stayed.
    const gum::GumProfileTables& after = s.gum->GetProfiles();
    for (int c = 0; c < 3; ++c) {
        // Point 8 has to follow by more than half of the 1.0 the tooth moved, while points 0 and
        // 17 may shift by less than 0.0001.
        const Vector3d gumLine = Vector3d(after.current[5][c].points[8]) - Vector3d(restBefore.current[5][c].points[8]);
        EXPECT_GT(gumLine.Length(), 0.5) << "position " << c;
        for (int k : {0, 17}) {
            const Vector3d far = Vector3d(after.current[5][c].points[k]) - Vector3d(restBefore.current[5][c].points[k]);
            EXPECT_LT(far.Length(), 1e-4) << "position " << c << " point " << k;
        }
    }
    double nearChange, farChange;
    // The change is measured around the tooth's centre as it was before the move.
    gumdrawing::MeshChange(before, s.gum->GetUpperPolyData(), at, 6.0, 30.0, nearChange, farChange);
    EXPECT_GT(nearChange, 0.3) << "the gum round tooth 5 follows it";
    EXPECT_LT(farChange, 0.05) << "the far end of the jaw stays";
}

}  // namespace
