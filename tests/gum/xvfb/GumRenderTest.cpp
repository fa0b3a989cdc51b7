// The sample case with its gum: both jaws from the front and each jaw from
// its biting side, before and after tooth 5 moves.
#include "support/GumFixtures.h"

#include "GumDrawing.h"
#include "support/ImageBaseline.h"

#include <gtest/gtest.h>

namespace {

using gumfixtures::GumSample;
using gumdrawing::CountPink;
using gumdrawing::MeshChange;
using gumdrawing::PinkCount;

vtkSmartPointer<vtkRenderWindow> Draw(GumSample& s) {
    return gumdrawing::Draw(s.arch(), s.gum->GetJawActor(0), s.gum->GetJawActor(1));
}

}  // namespace

TEST(GumRender, TheSampleGumFollowsTheArchAndAMovedTooth) {
    GumSample s;
    ASSERT_TRUE(s.gum);
    // The teeth drawn where the model places them.
    for (int slot = 0; slot < 40; ++slot)
        if (ToothActor* tooth = s.tooth(slot)) tooth->UpdatePropPose();
    vtkSmartPointer<vtkRenderWindow> window = Draw(s);
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "gum-sample"));
    const PinkCount pink = CountPink(window);
    // Gum round both arches from the front; the palate side of the upper jaw
    // and the floor side of the lower jaw seen from their biting sides.
    EXPECT_GT(pink.upperHalf[0], 2000);
    EXPECT_GT(pink.lowerHalf[0], 2000);
    EXPECT_GT(pink.upperHalf[1] + pink.lowerHalf[1], 5000);
    EXPECT_GT(pink.upperHalf[2] + pink.lowerHalf[2], 5000);

    vtkNew<vtkPolyData> before;
    before->DeepCopy(s.gum->GetUpperPolyData());
    ToothActor* five = s.tooth(5);
    const Vector3d at = s.gum->GetArchView().GetWorldCenter(five);
    const Vector3d centre = s.gum->GetArchView().GetWorldCenter(s.tooth(8));
    Vector3d outward = at - centre;
    outward.z = 0.0;
    outward.Normalize();
    gumfixtures::MoveToothInScene(five, outward * 1.0);
    const int moved[] = {5};
    s.gum->MarkTeethChanged(0, moved, 1);
    window = Draw(s);
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "gum-moved"));

    double nearChange, farChange;
    MeshChange(before, s.gum->GetUpperPolyData(), at, 6.0, 30.0, nearChange, farChange);
    EXPECT_GT(nearChange, 0.5) << "the gum round tooth 5 follows it";
    EXPECT_LT(farChange, 0.05) << "the far end of the jaw stays";
}
