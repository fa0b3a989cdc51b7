// The distance tool: its read-out, points that follow their meshes, a third
// pick and picks while it is off.
#include "support/PeripheryFixtures.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include "core/MotionTransform.h"
#include "model/DistanceMeasureTool.h"
#include "model/JawAssembly.h"
#include "model/JawBone.h"
#include "model/JawBoneLibrary.h"
#include "scene/CylinderActor.h"
#include "scene/TextLabelFollower.h"

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

namespace {

// Two decimals are printed in a field of at least ten characters, then the unit: 12.35 has five,
// so five spaces stand in front, while 123456789.50 has twelve and is printed whole. The double
// nearest to 7.005 lies just below it, so it rounds to 7.00.
TEST(DistanceTool, ReadsTheDistanceRightAlignedInTenCharactersAndMm) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{12.3456, "     12.35mm"}, {0.0, "      0.00mm"}, {7.005, "      7.00mm"}, {123456789.5, "123456789.50mm"}};
    for (const auto& c : cases) EXPECT_EQ(DistanceMeasureTool::FormatDistance(c.value), c.text) << c.value;
}

// Members are destroyed in reverse order, so the tool and the bones go before the panel, renderer
// and arch they were given.
struct Measuring : ::testing::Test {
    TestFolder dir;
    fixtures::SampleArch sample{false};
    vtkNew<vtkRenderer> scene;
    fixtures::CasePanel panel{sample.arch, dir.path().string(), "100001", scene};
    JawBoneLibrary bones;
    DistanceMeasureTool tool;

    void SetUp() override {
        // The bone file has to be on disk before Load. Only the lower bone is written, so the
        // tests pick on actor 1.
        fixtures::WriteStl(dir.path() / "Working Folder" / "JawBone" / "lower.stl",
                           fixtures::Box(-20, 20, -5, 25, -6, 0));
        bones.SetCase(&panel);
        bones.Load();
        tool.SetCamera(scene->GetActiveCamera());
        tool.AttachRenderer(scene);
        tool.SetActive(true);
    }
    // Markers do not raise this count when a pick shows them, so a rise of two after the second
    // pick is the line and the label.
    int SceneActors() { return scene->GetActors()->GetNumberOfItems(); }
};

TEST_F(Measuring, PointsOnAToothAndABoneFollowAJawMove) {
    ToothActor* tooth = sample.arch->GetTooth(19);
    double onTooth[3];
    tooth->GetMesh()->GetPoint(100, onTooth);
    const float a[3] = {float(onTooth[0]), float(onTooth[1]), float(onTooth[2])};
    const float b[3] = {3.0f, 4.0f, 0.0f};
    const int before = SceneActors();
    ASSERT_TRUE(tool.AddPoint(a, tooth));
    EXPECT_EQ(tool.GetMarker(0)->GetVisibility(), 1);
    // -1 stands for no distance while a single point is set.
    EXPECT_EQ(tool.GetDistance(), -1.0);
    ASSERT_TRUE(tool.AddPoint(b, bones.GetJawBone()->GetActor(1)));
    ASSERT_TRUE(tool.IsDistanceShown());
    EXPECT_EQ(SceneActors(), before + 2) << "line and label";
    const double d = tool.GetDistance();
    EXPECT_GT(d, 0.0);
    EXPECT_EQ(std::string(tool.GetLabel()->GetText()), DistanceMeasureTool::FormatDistance(d));

    JawAssembly* lower = sample.arch->LowerJaw;
    lower->GetMotion()->Translate(0, 0, 3);
    lower->GetMotion()->Update();
    lower->SyncTeeth();
    const float za = tool.GetWorldPointA()[2], zb = tool.GetWorldPointB()[2];
    // The points are first carried through the new placement of their meshes; ShowDistance then
    // draws from them. The old heights were read above because this call overwrites them.
    tool.UpdateWorldPoints();
    tool.ShowDistance();
    EXPECT_NEAR(tool.GetWorldPointA()[2], za + 3, 1e-4);
    EXPECT_NEAR(tool.GetWorldPointB()[2], zb + 3, 1e-4);
    // Tooth 19 and the lower bone shift together, so the distance stays.
    EXPECT_NEAR(tool.GetDistance(), d, 1e-4);
    EXPECT_NEAR(tool.GetMarker(0)->GetPosition()[2], za + 3, 1e-4);
    EXPECT_NEAR(tool.GetMarker(1)->GetPosition()[2], zb + 3, 1e-4);
    EXPECT_NEAR(tool.GetLine()->GetPosition()[2], za + 3, 1e-4);
    double forward[3];
    scene->GetActiveCamera()->GetDirectionOfProjection(forward);
    // The label sits halfway between the points, pulled five units against the view direction,
    // towards the camera. The 3 is the jaw's lift.
    EXPECT_NEAR(tool.GetLabel()->GetAnchorPoint().z, (za + zb) / 2 + 3 - 5 * forward[2], 1e-4);
    EXPECT_EQ(SceneActors(), before + 2) << "the old line and label went";
}

TEST_F(Measuring, AThirdPickStartsAgain) {
    const float p[3] = {0, 0, 0}, q[3] = {3, 4, 0}, r[3] = {1, 1, 1};
    JawBoneActor* bone = bones.GetJawBone()->GetActor(1);
    const int before = SceneActors();
    tool.AddPoint(p, bone);
    tool.AddPoint(q, bone);
    EXPECT_DOUBLE_EQ(tool.GetDistance(), 5.0);
    // With both points set, a further pick becomes the new first point: B is unset and the line
    // and label are taken out.
    ASSERT_TRUE(tool.AddPoint(r, bone));
    EXPECT_FALSE(tool.IsDistanceShown());
    EXPECT_EQ(SceneActors(), before);
    EXPECT_EQ(tool.GetWorldPointA()[0], 1.0f);
    EXPECT_EQ(tool.GetWorldPointB()[0], DistanceMeasureTool::kUnset);
    EXPECT_EQ(tool.GetMarker(1)->GetVisibility(), 0);
}

TEST_F(Measuring, PicksChangeNothingWhileOffOrWithoutRenderer) {
    const float p[3] = {0, 0, 0};
    JawBoneActor* bone = bones.GetJawBone()->GetActor(1);
    tool.SetActive(false);
    EXPECT_FALSE(tool.AddPoint(p, bone));
    EXPECT_EQ(tool.GetWorldPointA()[0], DistanceMeasureTool::kUnset);
    EXPECT_EQ(tool.GetMarker(0)->GetVisibility(), 0);
    tool.SetActive(true);
    tool.DetachRenderer();
    EXPECT_FALSE(tool.IsActive());
    // Detaching also switched the tool off. Without this line the refusal below would come from
    // the off state and not from the absent renderer.
    tool.SetActive(true);
    EXPECT_FALSE(tool.AddPoint(p, bone));
    EXPECT_FALSE(scene->GetActors()->IsItemPresent(tool.GetMarker(0)));
}

}  // namespace
