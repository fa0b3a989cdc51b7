// The drawn occlusal plane: where its parts lie, showing, turning and
// shifting, the view directions and the placement files.
#include "model/OcclusalPlane.h"

#include "core/ToothLocalFrame.h"
#include "scene/CylinderActor.h"
#include "scene/TextLabelFollower.h"
#include "scene/vtkMyTextActor.h"
#include "support/TestFolder.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkOpenGLActor.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>
#include <vtkActorCollection.h>

#include <cmath>
#include <cstring>
#include <string>

using testsupport::ExpectNear;

namespace {

// Takes the part's user transform alone, and the part must have one: after ResetTransforms the
// pointer is null and this cannot be called.
Vector3d Placed(vtkProp3D* part, const Vector3d& p) {
    vtkLinearTransform* t = part->GetUserTransform();
    double in[3] = {p.x, p.y, p.z}, out[3];
    t->TransformPoint(in, out);
    return Vector3d(out[0], out[1], out[2]);
}

// A tilted plane per jaw, built and placed as a case opening does.
struct Drawn : testing::Test {
    vtkNew<vtkRenderer> scene;  // outlives the plane, as the panel's renderer does
    OcclusalPlane plane;
    void SetUp() override {
        // The renderer comes first, since building the plane puts the axis cylinders into it.
        // Points, plane and drawing then follow in that order for each jaw.
        plane.SetSceneRenderer(scene);
        for (int jaw = 0; jaw < 2; ++jaw) {
            plane.SetPlanePoints(jaw, Vector3d(-22, -30, 1), Vector3d(0, 6, 3), Vector3d(21, -29, -1));
            plane.BuildPlane(jaw, false);
            plane.UpdatePlaneActors(jaw, "");
        }
    }
};

}  // namespace

TEST_F(Drawn, DotGridLiesInThePlaneFromB) {
    ToothLocalFrame* f = plane.GetUpperFrame();
    const Vector3d b = plane.GetPlanePoint(0, 1);
    ExpectNear(Placed(plane.GetUpperDotGrid(), Vector3d(0, 0, 0)), b, 1e-9);
    // In the grid's own coordinates x runs along the frame's X axis and z along its Y axis, with B
    // at the origin. So (0, 0, -60) lies 60 units behind B.
    ExpectNear(Placed(plane.GetUpperDotGrid(), Vector3d(0, 0, -60)), b - f->GetYAxis() * 60.0, 1e-9);
    ExpectNear(Placed(plane.GetUpperDotGrid(), Vector3d(10, 0, 0)), b + f->GetXAxis() * 10.0, 1e-9);
    Vector3d z, y;
    // The drawing's axes are named differently from the frame's: its z is the frame's Y, and its y
    // is the frame's X, negated for the upper jaw.
    plane.GetFrameZAxis(z, 0);
    ExpectNear(z, f->GetYAxis(), 1e-9);
    plane.GetFrameYAxis(y, 0);
    ExpectNear(y, -f->GetXAxis(), 1e-9);
    plane.GetFrameYAxis(y, 1);
    ExpectNear(y, plane.GetLowerFrame()->GetXAxis(), 1e-9);
    // 17 number labels per jaw, reading 35 at p = 35 (upper, behind the plane).
    EXPECT_STREQ(plane.GetNumberLabel(0, 8)->GetText(), "35");
    EXPECT_STREQ(plane.GetNumberLabel(0, 9)->GetText(), "55");
    // The labels end at index 16, and an index past them gives null.
    EXPECT_EQ(plane.GetNumberLabel(0, 17), nullptr);
}

TEST_F(Drawn, ShowingNeedsForceUpdate) {
    EXPECT_FALSE(plane.GetUpperDotGrid()->GetVisibility());
    plane.SetVisible(true, 0);
    // Without the force-update flag the request to show is dropped, not kept for later: setting
    // the flag below is followed by a second call.
    EXPECT_FALSE(plane.IsShown(0));
    EXPECT_FALSE(plane.GetUpperDotGrid()->GetVisibility());
    plane.SetForceUpdate(true);
    plane.SetVisible(true, 0);
    EXPECT_TRUE(plane.GetUpperDotGrid()->GetVisibility());
    EXPECT_TRUE(plane.GetAxisCylinder(0, 1)->GetVisibility());
    EXPECT_FALSE(plane.GetLowerDotGrid()->GetVisibility());
    plane.SetForceUpdate(false);
    // Hiding works with the flag off.
    plane.SetVisible(false, 0);
    EXPECT_FALSE(plane.GetLabelAssembly(0)->GetVisibility());
}

TEST_F(Drawn, TurnsUndoAndShiftsMoveTheDrawingOnly) {
    const Vector3d x0 = plane.GetUpperAxisX(), y0 = plane.GetUpperAxisY();
    // This point lies well away from B, so a small turn moves it by a clear distance. B itself
    // would hardly show one.
    const Vector3d far0 = Placed(plane.GetUpperDotGrid(), Vector3d(30, 0, -50));
    const Vector3d button0 = Placed(plane.GetButtonPart(0, 3), Vector3d(1, 2, 3));
    vtkNew<vtkMatrix4x4> frameBefore;
    frameBefore->DeepCopy(plane.GetUpperFrame()->GetMatrix());
    plane.Rotate(0, 1);
    EXPECT_GT((Placed(plane.GetUpperDotGrid(), Vector3d(30, 0, -50)) - far0).Length(), 0.5);
    // One step back has to undo one step forward for the grid, the buttons and the axes alike.
    plane.Rotate(0, -1);
    ExpectNear(Placed(plane.GetUpperDotGrid(), Vector3d(30, 0, -50)), far0, 1e-9);
    ExpectNear(Placed(plane.GetButtonPart(0, 3), Vector3d(1, 2, 3)), button0, 1e-9);
    ExpectNear(plane.GetUpperAxisX(), x0, 1e-12);
    ExpectNear(plane.GetUpperAxisY(), y0, 1e-12);
    // Compared exactly: turning moves the drawing and must not touch the frame the plane was
    // computed with.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(plane.GetUpperFrame()->GetMatrix()->GetElement(i / 4, i % 4), frameBefore->GetElement(i / 4, i % 4));

    const Vector3d b = plane.GetPlanePoint(0, 1);
    // The second argument picks the direction and the third the amount: 0 moves along +X, while 1,
    // used for the lower jaw below, moves along -Y.
    plane.Translate(0, 0, 1);
    ExpectNear(Placed(plane.GetUpperDotGrid(), Vector3d(0, 0, 0)), b + x0, 1e-9);
    // The centre follows the shift. It is compared more loosely here than the grid's origin.
    ExpectNear(Vector3d(plane.GetCentre(0)[0], plane.GetCentre(0)[1], plane.GetCentre(0)[2]), b + x0, 1e-5);
    const Vector3d lb = plane.GetPlanePoint(1, 1);
    plane.Translate(1, 1, 1);
    ExpectNear(Placed(plane.GetLowerDotGrid(), Vector3d(0, 0, 0)), lb - plane.GetLowerAxisY(), 1e-9);
    // Projection still uses the unturned frame.
    ExpectNear(plane.ProjectPointOntoPlane(b, 0), b, 1e-9);
}

TEST_F(Drawn, RebuildingKeepsTwoCylindersPerJaw) {
    // Counts just the cylinders in the scene, since other actors may be there too. Two for each of
    // the two jaws make 4.
    auto count = [this]() {
        int n = 0;
        vtkActorCollection* actors = scene->GetActors();
        actors->InitTraversal();
        while (vtkActor* a = actors->GetNextActor())
            if (CylinderActor::SafeDownCast(a)) ++n;
        return n;
    };
    EXPECT_EQ(count(), 4);
    CylinderActor* lower = plane.GetAxisCylinder(1, 0);
    plane.BuildPlane(0, false);
    plane.BuildPlane(0, false);
    EXPECT_EQ(count(), 4);
    // Rebuilding the upper jaw leaves the lower jaw's cylinder the same object.
    EXPECT_EQ(plane.GetAxisCylinder(1, 0), lower);
}

TEST_F(Drawn, PlacementFilesRoundTrip) {
    TestFolder folder;
    plane.Rotate(0, 7);
    plane.Translate(0, 1, 2.5f);
    const std::string up = (folder.path() / "UpOcclusal.os").string();
    const std::string down = (folder.path() / "DownOcclusal.os").string();
    plane.SaveMatrixFiles(up, down);
    // Three matrices of sixteen four-byte floats: 3 * 16 * 4 = 192 bytes.
    EXPECT_EQ(TestFolder::ReadFile(up).size(), 192u);
    EXPECT_EQ(plane.GetPackedSize(), 192);
    const Vector3d far = Placed(plane.GetUpperDotGrid(), Vector3d(30, 0, -50));
    const Vector3d button = Placed(plane.GetButtonPart(0, 1), Vector3d(1, 2, 3));
    // Dropping the transforms first means that what is measured after loading comes from the file.
    plane.ResetTransforms();
    EXPECT_EQ(plane.GetUpperDotGrid()->GetUserTransform(), nullptr);
    ASSERT_TRUE(plane.LoadMatrixFile(0, up));
    ExpectNear(Placed(plane.GetUpperDotGrid(), Vector3d(30, 0, -50)), far, 1e-4);
    ExpectNear(Placed(plane.GetButtonPart(0, 1), Vector3d(1, 2, 3)), button, 1e-4);
    // The cylinder takes the grid's placement, so the same point lands in the same spot.
    ExpectNear(Placed(plane.GetAxisCylinder(0, 1), Vector3d(30, 0, -50)), far, 1e-4);
    TestFolder::WriteFile(down, std::string(100, '\0'));
    EXPECT_FALSE(plane.LoadMatrixFile(1, down));
    // Values no placement holds: the jaw keeps what it had.
    const std::string saved = TestFolder::ReadFile(up);
    // Overwrites one float in a copy of the saved bytes. Index 16 + 3 is the fourth value of the
    // second matrix and starts at byte 76; index 47 is the last value in the file.
    auto with = [&saved](int index, float v) {
        std::string b = saved;
        std::memcpy(&b[4 * index], &v, 4);
        return b;
    };
    for (const std::string& bytes : {with(5, NAN), with(16 + 3, 1e9f), with(32 + 10, 3.4e38f), with(32 + 0, 0.0f),
                                     with(47, INFINITY), saved + std::string(4, '\0'), std::string(192, '\0')}) {
        TestFolder::WriteFile(down, bytes);
        // Each file is tried on both jaws: the upper one has a placement to keep, the lower one
        // has none and must not gain one.
        EXPECT_FALSE(plane.LoadMatrixFile(1, down)) << bytes.size();
        EXPECT_FALSE(plane.LoadMatrixFile(0, down)) << bytes.size();
        ExpectNear(Placed(plane.GetUpperDotGrid(), Vector3d(30, 0, -50)), far, 1e-4);
    }
    EXPECT_FALSE(plane.LoadMatrixFile(1, (folder.path() / "none.os").string()));
    EXPECT_EQ(plane.GetLowerDotGrid()->GetUserTransform(), nullptr);
}

TEST_F(Drawn, CoordinateLabelReadsTheTwoValues) {
    plane.ShowCoordinateLabel(1.234, -5);
    auto* mapper = vtkTextMapper::SafeDownCast(plane.GetCoordinateLabel()->GetMapper());
    ASSERT_NE(mapper, nullptr);
    // Both values are rounded to two decimals, and the second goes on its own line.
    EXPECT_STREQ(mapper->GetInput(), "X: 1.23\nY: -5.00");
    EXPECT_EQ(mapper->GetTextProperty()->GetFontSize(), 16);
    plane.SetCoordinateLabelVisible(false);
    EXPECT_FALSE(plane.GetCoordinateLabel()->GetVisibility());
}
