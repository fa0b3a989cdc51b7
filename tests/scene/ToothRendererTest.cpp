// The renderer base: display <-> world conversions with the viewport's own
// aspect, look-ups by name in the resource package, and the background
// renderer's two pictures.
#include "SceneFixtures.h"
#include "support/TestFolder.h"

#include "core/ResFilesCollection.h"
#include "scene/BackgroundRenderer.h"
#include "scene/BitmapImageActor.h"
#include "scene/SceneRenderer.h"
#include "scene/ViewCamera.h"

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>

#include <gtest/gtest.h>

namespace {

using scenetest::Solid;

// The view frame is skewed against the world axes, so a step along one display axis changes more
// than one world coordinate. The round trip therefore tests the combined view and projection
// transform, not a plain scaling of x and y.
TEST(ToothRenderer, DisplayToWorldAndBackReturnsEachPointOfAWideViewport) {
    vtkNew<vtkRenderWindow> window;
    window->SetSize(400, 200);
    vtkNew<SceneRenderer> renderer;
    window->AddRenderer(renderer);
    vtkNew<ViewCamera> camera;
    camera->ParallelProjectionOn();
    // Parallel projection has to be on by now: vtkCamera then divides the parallel scale by the
    // factor (1 / 0.02 = 50), where in perspective it would narrow the view angle instead.
    camera->Zoom(0.02);
    // The link goes both ways. The camera needs the renderer for its display conversions, and the
    // renderer needs the camera to draw and convert with.
    camera->SetRenderer(renderer);
    renderer->SetCamera(camera);
    camera->SetDefaultDistances();
    camera->SetViewFrame(Vector3f(3, -2, 1), Vector3f(0.3f, -1, 0.2f), Vector3f(1, 0.1f, 0));
    camera->ShowFrontView();
    EXPECT_EQ(renderer->GetCamera(), camera.GetPointer());
    EXPECT_EQ(renderer->GetActiveCamera(), camera.GetPointer());
    int size[2];
    renderer->GetWindowSize(size);
    EXPECT_EQ(size[0], 400);
    EXPECT_EQ(size[1], 200);

    // The third number is the depth, 0.0 on the near plane and 1.0 on the far one. The set has two
    // opposite corners, the centre, a fractional point and a point on the near plane.
    const double points[][3] = {{0, 0, 0.5}, {399, 199, 0.1}, {200, 100, 0.9}, {17.5, 150.25, 0.3}, {380, 3, 0.0}};
    for (const auto& p : points) {
        double world[4], back[3];
        renderer->DisplayToWorld(p[0], p[1], p[2], world);
        // The homogeneous coordinate must already be divided out, because the next call takes the
        // first three numbers as a plain world point.
        EXPECT_DOUBLE_EQ(world[3], 1.0);
        renderer->WorldToDisplay(world[0], world[1], world[2], back);
        EXPECT_NEAR(back[0], p[0], 1e-6);
        EXPECT_NEAR(back[1], p[1], 1e-6);
        EXPECT_NEAR(back[2], p[2], 1e-6);
    }

    // The focal point's own display point gives the focal point back.
    const double* focal = camera->GetFocalPoint();
    double display[3], world[4];
    renderer->WorldToDisplay(focal[0], focal[1], focal[2], display);
    // The focal point lies on the line of sight and so shows in the middle of the viewport: 400 /
    // 2 and 200 / 2.
    EXPECT_NEAR(display[0], 200, 1e-6);
    EXPECT_NEAR(display[1], 100, 1e-6);
    // No depth is passed here. It has to come from the camera's focal point, or the result would
    // lie elsewhere on the same line of sight.
    renderer->DisplayToWorldAtFocus(200, 100, world);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(world[i], focal[i], 1e-6);
}

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        scenetest::PackageSpec spec;
        // "Logo" exists as a picture alone, "Ball" as a mesh alone and "Shared" as both, which
        // lets a test tell a search by kind from a search by name.
        spec.pictures = {{"Logo", Solid(4, 2, {200, 10, 10})}, {"Shared", Solid(2, 2, {10, 200, 10})}};
        spec.meshes = {"Ball", "Shared"};
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a half-read
        // package.
        ASSERT_TRUE(package.Read(scenetest::WritePackage(folder.path(), spec)));
        renderer->SetResourcePackage(&package);
    }
    // Members are destroyed in reverse order: the renderer goes before the package it was given by
    // address, and the package before the folder with its files.
    TestFolder folder;
    ResFilesCollection package;
    vtkNew<ToothRenderer> renderer;
};

TEST_F(ResourceTest, LookUpsFindOnlyTheirOwnKindByExactName) {
    vtkSmartPointer<vtkImageData> logo = renderer->GetImageResource("Logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetDimensions()[0], 4);
    vtkSmartPointer<vtkPolyData> ball = renderer->GetPolyDataResource("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_GT(ball->GetNumberOfPoints(), 0);

    EXPECT_EQ(renderer->GetImageResource("Ball"), nullptr);       // a mesh only
    EXPECT_EQ(renderer->GetPolyDataResource("Logo"), nullptr);    // an image only
    EXPECT_EQ(renderer->GetImageResource("logo"), nullptr);       // case counts
    EXPECT_EQ(renderer->GetImageResource("Background"), nullptr);  // not in the package
    EXPECT_NE(renderer->GetImageResource("Shared"), nullptr);
    EXPECT_NE(renderer->GetPolyDataResource("Shared"), nullptr);

    // A renderer that was given no package answers with null, the same as for an unknown name.
    vtkNew<ToothRenderer> withoutPackage;
    EXPECT_EQ(withoutPackage->GetImageResource("Logo"), nullptr);
}

TEST_F(ResourceTest, BackgroundShowsStartOrCasePictureAndIgnoresOtherFlags) {
    TestFolder other;
    scenetest::PackageSpec spec;
    spec.pictures = {{"Background", Solid(64, 36, {90, 120, 160})}, {"BackgroundForOpen", Solid(64, 36, {160, 160, 90})}};
    ResFilesCollection backgrounds;
    ASSERT_TRUE(backgrounds.Read(scenetest::WritePackage(other.path(), spec)));
    vtkNew<vtkRenderWindow> window;
    window->SetSize(320, 180);
    vtkNew<BackgroundRenderer> renderer;
    window->AddRenderer(renderer);
    renderer->SetResourcePackage(&backgrounds);
    renderer->SetupBackgrounds();
    BitmapImageActor* background = renderer->GetBackgroundImage();
    BitmapImageActor* start = renderer->GetStartImage();
    ASSERT_NE(background, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(renderer->GetInteractive());
    EXPECT_EQ(background->GetReferenceCount(), 2);  // the renderer's and ours
    struct Case {
        int flag;
        bool background, start;
    };
    // The order of the rows matters. 2 follows 1 and -1 follows 0, and both must leave the picture
    // of the call before in place; the second 0 in between shows that the switch also works
    // backwards.
    const Case cases[] = {{0, false, true}, {1, true, false}, {2, true, false}, {0, false, true}, {-1, false, true}};
    for (const Case& c : cases) {
        renderer->ShowBackground(c.flag);
        EXPECT_EQ(background->GetVisibility() != 0, c.background) << c.flag;
        EXPECT_EQ(start->GetVisibility() != 0, c.start) << c.flag;
    }
}

TEST(BackgroundRenderer, WithoutPicturesBuildsEmptyActors) {
    vtkNew<vtkRenderWindow> window;
    vtkNew<BackgroundRenderer> renderer;
    window->AddRenderer(renderer);
    ResFilesCollection empty;
    renderer->SetResourcePackage(&empty);
    renderer->SetupBackgrounds();
    ASSERT_NE(renderer->GetBackgroundImage(), nullptr);
    // The actor must exist even when its picture does not, and the missing picture shows as a null
    // input.
    EXPECT_EQ(renderer->GetBackgroundImage()->GetInput(), nullptr);
}

}  // namespace
