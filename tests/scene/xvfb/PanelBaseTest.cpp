// The panel base on a shown window: its pipeline, the order of its layers
// on screen, and the interactor style driven by real Qt mouse input.
#include "../SceneFixtures.h"
#include "scene/BackgroundRenderer.h"
#include "scene/ImageButton.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyOpenGLImageActor.h"
#include "support/BasePanelFixture.h"
#include "support/TestFolder.h"

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkLight.h>
#include <vtkLightCollection.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkInteractorStyle.h>
#include <vtkPlaneSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRendererCollection.h>
#include <vtkUnsignedCharArray.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace paneltest;

namespace {

const std::string kProgram = MALVORA_PROGRAM_FOLDER;

// The numbers are copied out of the camera, so a value kept as "before" stays put when the camera
// moves later.
Vector3f Position(ViewCamera* c) {
    const double* p = c->GetPosition();
    return Vector3f(float(p[0]), float(p[1]), float(p[2]));
}
Vector3f Focal(ViewCamera* c) {
    const double* p = c->GetFocalPoint();
    return Vector3f(float(p[0]), float(p[1]), float(p[2]));
}
// The tolerance holds for each coordinate on its own, not for the distance between the points. The
// default of 1e-4 absorbs float rounding in the camera's calculations.
bool Same(const Vector3f& a, const Vector3f& b, float tol = 1e-4f) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

// A flat square of the given colour in the plane z, facing +z.
vtkSmartPointer<vtkActor> Quad(double z, double r, double g, double b, double half = 20.0) {
    auto actor = scenetest::Square(-half, -half, half, half, z, r, g, b);
    // Without lighting the pixel has exactly the given colour, so a component of 1 reads back as
    // 255 whatever the lights and the camera angle.
    actor->GetProperty()->LightingOff();
    return actor;
}

// The panel with the built program package, its camera looking down -z at
// the origin from the front.
struct Panel : testing::Test {
    // Owns the window and the panel. The pointers below are borrowed from it and are valid just as
    // long, which is why Open sets them again together.
    std::unique_ptr<Shown> shown;
    RecordingPanel* panel = nullptr;
    ViewCamera* camera = nullptr;
    MalvoraInteractorStyle* style = nullptr;
    QWidget* w = nullptr;

    void Open(int width, int height) {
        shown = std::make_unique<Shown>(kProgram, width, height);
        panel = &shown->panel;
        camera = panel->GetCamera();
        style = panel->GetInteractorStyle();
        w = shown->widget;
        // The target is the origin with +z as the front, so the front view puts the camera at z =
        // 210.
        camera->SetViewFrame(Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0));
        // The view-up is set to y before turning to +z, since a view-up along the line of sight
        // would leave the roll undefined.
        camera->SetViewUp(0, 1, 0);
        camera->SetViewDirection(Vector3f(0, 0, 1));
        panel->GetSceneRenderer()->AddActor(Quad(0.0, 0.5, 0.5, 0.5));
        panel->Render();
        // Opening and the first drawing may have called hooks already. Clearing the record leaves
        // each test with just the calls its own input causes.
        panel->hooks.clear();
    }
    // The middle of this window is (200, 150), the point where many of the tests below press.
    void SetUp() override { Open(400, 300); }
};

}  // namespace

TEST(PanelPipeline, FourLayersAndTheSceneCamera) {
    Shown shown(kProgram, 300, 200);
    RecordingPanel& panel = shown.panel;
    vtkRendererCollection* renderers = panel.GetRenderWindow()->GetRenderers();
    ASSERT_EQ(renderers->GetNumberOfItems(), 4);
    EXPECT_EQ(panel.GetRenderWindow()->GetNumberOfLayers(), 4);
    // Added in the order tools, inset, scene, background.
    EXPECT_EQ(renderers->GetItemAsObject(0), panel.GetOverlayRenderer());
    EXPECT_EQ(renderers->GetItemAsObject(1), panel.GetSelectedToothRenderer());
    EXPECT_EQ(renderers->GetItemAsObject(2), panel.GetSceneRenderer());
    EXPECT_EQ(renderers->GetItemAsObject(3), panel.GetBackgroundRenderer());
    // Layers run against the order of adding: the background was added last but has layer 0, which
    // is drawn first and ends up behind the rest.
    EXPECT_EQ(panel.GetBackgroundRenderer()->GetLayer(), 0);
    EXPECT_EQ(panel.GetSceneRenderer()->GetLayer(), 1);
    EXPECT_EQ(panel.GetSelectedToothRenderer()->GetLayer(), 2);
    EXPECT_EQ(panel.GetOverlayRenderer()->GetLayer(), 3);
    // VTK passes over renderers that are not interactive when it looks for the one under the
    // mouse. Without this the tools and the inset, which lie on top, would take the input meant
    // for the scene.
    EXPECT_FALSE(panel.GetOverlayRenderer()->GetInteractive());
    EXPECT_FALSE(panel.GetSelectedToothRenderer()->GetInteractive());

    ViewCamera* camera = panel.GetCamera();
    EXPECT_EQ(panel.GetSceneRenderer()->GetActiveCamera(), camera);
    EXPECT_TRUE(camera->GetParallelProjection());
    // In parallel projection Zoom(0.02) divides the starting scale of 1, which gives 50 world
    // units for half the height.
    EXPECT_NEAR(camera->GetParallelScale(), 1.0 / 0.02, 1e-9);
    EXPECT_EQ(camera->FocalOffset, 10.0f);
    // Together with the focal offset this makes the 210 units between target and camera that the
    // rotation test below counts on.
    EXPECT_EQ(camera->CameraDistance, 200.0f);
    EXPECT_EQ(camera->GetRenderer(), panel.GetSceneRenderer());
    // The style must know its renderer before the first mouse event, as nothing has been pressed
    // in this window yet.
    EXPECT_EQ(panel.GetInteractorStyle()->GetCurrentRenderer(), panel.GetSceneRenderer());
    EXPECT_EQ(panel.GetInteractor()->GetInteractorStyle(), panel.GetInteractorStyle());

    ASSERT_NE(panel.GetSceneRenderer()->GetImageResource("Background"), nullptr);

    // Building the pipeline may already have notified the panel, so the count starts again from
    // zero.
    panel.cameraChanges = 0;
    camera->SetViewDirection(Vector3f(1, 0, 0));
    EXPECT_EQ(panel.cameraChanges, 1);
    EXPECT_EQ(panel.changedCamera, camera);
}

TEST(PanelPipeline, AFolderWithoutResourcesStillBuilds) {
    TestFolder folder;
    Shown shown(folder.path().string(), 200, 150);
    ASSERT_NE(shown.panel.GetRenderWindow(), nullptr);
    // The casts give the list one element type; the look-ups belong to the shared base class.
    for (ToothRenderer* r : {static_cast<ToothRenderer*>(shown.panel.GetSceneRenderer()),
                             static_cast<ToothRenderer*>(shown.panel.GetOverlayRenderer())}) {
        // Missing resources must show as null look-ups, not as a failure while the panel is being
        // built.
        EXPECT_EQ(r->GetImageResource("Background"), nullptr);
        EXPECT_EQ(r->GetPolyDataResource("Sphere"), nullptr);
    }
    shown.PixelAt(10, 10);  // draws
}

TEST(PanelPipeline, DestroyedPanelReleasesItsPipeline) {
    // The application object has to exist before the first window. This test makes its windows
    // directly, because it has to destroy the panel before the test ends.
    platform::EnsureApplication();
    Window top;
    top.Create(nullptr, RECT{0, 0, 200, 150}, WS_OVERLAPPEDWINDOW);
    auto panel = std::make_unique<RecordingPanel>(kProgram);
    panel->Create(&top, RECT{0, 0, 200, 150}, WS_CHILD | WS_VISIBLE, 1);
    HWND hwnd = panel->GetSafeHwnd();
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&vtkHandleMessage));
    // The smart pointers keep both objects alive beyond the panel, so that their reference counts
    // can still be read afterwards.
    vtkSmartPointer<vtkMyWin32OpenGLRenderWindow> window = panel->GetRenderWindow();
    vtkSmartPointer<ViewCamera> camera = panel->GetCamera();
    panel.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    // The panel let go of its render window and camera.
    EXPECT_EQ(window->GetReferenceCount(), 1);
    EXPECT_EQ(camera->GetReferenceCount(), 1);
}

TEST(PanelLayers, ToolsOverInsetOverSceneOverBackground) {
    Shown shown(kProgram, 300, 200);
    RecordingPanel& panel = shown.panel;
    panel.GetBackgroundRenderer()->SetupBackgrounds();
    // With flag 1 the lowest layer shows the case picture instead of the start picture.
    panel.GetBackgroundRenderer()->ShowBackground(1);

    ViewCamera* camera = panel.GetCamera();
    camera->SetViewFrame(Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0));
    camera->SetViewUp(0, 1, 0);
    camera->SetViewDirection(Vector3f(0, 0, 1));
    // The scene's quad lies nearer the camera than the inset's: only the
    // layers decide what is on top.
    auto scene = Quad(50.0, 1, 0, 0);
    auto inset = Quad(-50.0, 0, 0, 1);
    panel.GetSceneRenderer()->AddActor(scene);
    // The clipping range has to take in both quads. The camera is at z = 210, so bounds of -100 to
    // 100 give distances from 110 to 310, and the quads lie at 160 and 260.
    panel.GetSceneRenderer()->ResetCameraClippingRange(-100, 100, -100, 100, -100, 100);
    // The inset shares the scene's camera, so that both quads cover the same pixels in the middle
    // of the window.
    panel.GetSelectedToothRenderer()->SetActiveCamera(camera);
    panel.GetSelectedToothRenderer()->AddActor(inset);

    ImageButton button;
    // Both states get the same green picture, so the colour read below does not depend on the
    // button's state.
    button.SetImage(0, scenetest::Solid(64, 64, {0, 255, 0}));
    button.SetImage(1, scenetest::Solid(64, 64, {0, 255, 0}));
    button.ShowPressed(0);
    button.AddToRenderer(panel.GetOverlayRenderer());
    // Fits the overlay's own camera around the button, which brings it over the middle pixel read
    // below.
    panel.GetOverlayRenderer()->ResetCamera();

    const int x = 150, y = 100;
    // From here the layers are taken off one at a time from the top, and the same pixel must go
    // from green to blue to red to the background.
    QRgb p = shown.PixelAt(x, y);
    EXPECT_EQ(qGreen(p), 255);
    EXPECT_EQ(qRed(p), 0);
    button.SetVisibility(0);
    p = shown.PixelAt(x, y);
    EXPECT_EQ(qBlue(p), 255);
    EXPECT_EQ(qRed(p), 0);
    inset->VisibilityOff();
    p = shown.PixelAt(x, y);
    EXPECT_EQ(qRed(p), 255);
    EXPECT_EQ(qBlue(p), 0);
    scene->VisibilityOff();
    p = shown.PixelAt(x, y);
    // The background picture: neither the quads nor the clear colour.
    EXPECT_FALSE(qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0);
    EXPECT_FALSE(qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 255);
    // A black pixel would mean that no background picture had been drawn.
    EXPECT_GT(qRed(p) + qGreen(p) + qBlue(p), 0);
    shown.Frame().save(QString::fromStdString(kProgram + "/test-output/panel-layers-background.png"));
}

TEST_F(Panel, CameraInteractionOffStillFeedsTheHooks) {
    panel->EnableCameraInteraction(false);
    const Vector3f before = Position(camera);
    Press(w, Qt::LeftButton, 200, 150);
    // The press must not start a rotation while interaction is off, yet the hooks still run. Tools
    // rely on that to follow a drag while the camera holds still.
    EXPECT_EQ(style->GetState(), VTKIS_NONE);
    Move(w, 250, 150, Qt::LeftButton);
    Move(w, 260, 150, Qt::LeftButton);
    Release(w, Qt::LeftButton, 260, 150);
    EXPECT_TRUE(Same(Position(camera), before));
    // The hooks come one for one with the input and in its order.
    EXPECT_EQ(panel->hooks, (std::vector<std::string>{"down", "move", "move", "up"}));

    // A middle drag starts the pan but does not move until enabled again.
    Press(w, Qt::MiddleButton, 200, 150);
    EXPECT_EQ(style->GetState(), VTKIS_PAN);
    EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
    Move(w, 230, 150, Qt::MiddleButton);
    EXPECT_TRUE(Same(Position(camera), before));
    Release(w, Qt::MiddleButton, 230, 150);
    EXPECT_EQ(style->GetState(), VTKIS_NONE);
    EXPECT_EQ(w->cursor().shape(), Qt::IBeamCursor);

    panel->EnableCameraInteraction(true);
    // The same drag as above now moves the camera, which shows that it was the switch, and not the
    // drag itself, that held it still.
    Drag(w, Qt::MiddleButton, 200, 150, 230, 150);
    EXPECT_FALSE(Same(Position(camera), before));
}

TEST_F(Panel, NestedDisablesNeedAsManyEnables) {
    panel->EnableCameraInteraction(false);
    panel->EnableCameraInteraction(false);
    panel->EnableCameraInteraction(true);
    // The calls are counted: two disables and one enable leave a balance of -1, so interaction is
    // still off, and the second enable brings it back to 0.
    EXPECT_FALSE(style->IsCameraInteractionEnabled());
    panel->EnableCameraInteraction(true);
    EXPECT_TRUE(style->IsCameraInteractionEnabled());
    // An extra enable is counted too: one disable then leaves it on.
    panel->EnableCameraInteraction(true);
    panel->EnableCameraInteraction(false);
    // The balance has gone from 0 to 1 and back to 0. A plain on/off flag would read off here.
    EXPECT_TRUE(style->IsCameraInteractionEnabled());
}

TEST_F(Panel, PressOutsideEveryRendererReachesNoHook) {
    // The scene now covers just the left 200 of the 400 pixels. A press at x = 300 finds no
    // interactive renderer, since the tools and the inset do not count.
    panel->GetSceneRenderer()->SetViewport(0.0, 0.0, 0.5, 1.0);
    Press(w, Qt::LeftButton, 300, 150);
    EXPECT_EQ(style->GetState(), VTKIS_NONE);
    Release(w, Qt::LeftButton, 300, 150);
    Press(w, Qt::RightButton, 300, 150);
    Release(w, Qt::RightButton, 300, 150);
    // A left release is reported wherever it happens, so code behind the hook must cope with an
    // "up" that had no "down". The right press at the same place left no trace.
    EXPECT_EQ(panel->hooks, (std::vector<std::string>{"up"}));
    Press(w, Qt::RightButton, 100, 150);
    Release(w, Qt::RightButton, 100, 150);
    // At x = 100 the press is inside the scene again, and the whole right click adds a single
    // entry.
    EXPECT_EQ(panel->hooks, (std::vector<std::string>{"up", "right"}));
}

TEST_F(Panel, ModifiersStartSpinAndDollyWithoutMoving) {
    struct Case {
        Qt::KeyboardModifiers mods;
        int state;
    };
    // Control with Shift has its own row because the pair must be told apart from either key
    // alone: dolly, not spin or pan.
    const Case cases[] = {{Qt::ControlModifier, VTKIS_SPIN},
                          {Qt::ShiftModifier | Qt::ControlModifier, VTKIS_DOLLY},
                          {Qt::ShiftModifier, VTKIS_PAN},
                          {Qt::NoModifier, VTKIS_ROTATE}};
    for (const Case& c : cases) {
        // Read anew in each round, since the pan and rotate rows leave the camera in another
        // place.
        const Vector3f before = Position(camera);
        Press(w, Qt::LeftButton, 200, 150, c.mods);
        EXPECT_EQ(style->GetState(), c.state);
        Move(w, 240, 170, Qt::LeftButton, c.mods);
        // Spin and dolly are entered as states, but moving the mouse in them must leave the camera
        // where it is; pan and rotate must move it.
        if (c.state == VTKIS_SPIN || c.state == VTKIS_DOLLY) EXPECT_TRUE(Same(Position(camera), before)) << c.state;
        else EXPECT_FALSE(Same(Position(camera), before)) << c.state;
        Release(w, Qt::LeftButton, 240, 170, c.mods);
        EXPECT_EQ(style->GetState(), VTKIS_NONE);
    }
}

TEST_F(Panel, LeftPanModePansWithTheHand) {
    style->SetLeftButtonPans(1);
    const Vector3f before = Focal(camera);
    Press(w, Qt::LeftButton, 200, 150);
    EXPECT_EQ(style->GetState(), VTKIS_PAN);
    EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
    Move(w, 220, 150, Qt::LeftButton);
    Release(w, Qt::LeftButton, 220, 150);
    EXPECT_EQ(style->GetState(), VTKIS_NONE);
    // Unlike the middle button's pan, which ends on the I-beam, this one must not switch to that
    // cursor on release.
    EXPECT_NE(w->cursor().shape(), Qt::IBeamCursor);
    EXPECT_FALSE(Same(Focal(camera), before));
    // Panning with the left button does not swallow its hooks.
    EXPECT_EQ(panel->hooks, (std::vector<std::string>{"down", "move", "up"}));
}

TEST_F(Panel, TypedCharactersChangeNothing) {
    const Vector3f before = Position(camera);
    // In VTK's stock interactor styles these keys reset the camera, switch between wireframe and
    // surface, pick, fly to a point and toggle stereo. None of that may happen in the panel.
    for (auto key : {Qt::Key_R, Qt::Key_W, Qt::Key_S, Qt::Key_P, Qt::Key_F, Qt::Key_3}) QTest::keyClick(w, key);
    // The stock styles end the interaction on e and q, so the window is checked below as well.
    QTest::keyClick(w, Qt::Key_E);
    QTest::keyClick(w, Qt::Key_Q);
    EXPECT_TRUE(Same(Position(camera), before));
    EXPECT_TRUE(IsWindow(panel->GetSafeHwnd()));
    EXPECT_FALSE(panel->GetRenderWindow()->GetStereoRender());
}

TEST_F(Panel, NullPanelMovesTheCameraAndCallsNothing) {
    // The camera is passed on its own, so the style can go on turning it without a panel to report
    // to.
    style->SetPanel(nullptr, camera);
    const Vector3f before = Position(camera);
    Drag(w, Qt::LeftButton, 200, 150, 240, 150);
    EXPECT_FALSE(Same(Position(camera), before));
    EXPECT_TRUE(panel->hooks.empty());
}

TEST(PanelRotation, HundredPixelsAcrossAThousandTurnTwentyDegrees) {
    Shown shown(kProgram, 1000, 500);
    RecordingPanel& panel = shown.panel;
    ViewCamera* camera = panel.GetCamera();
    // The target lies away from the origin, so a turn about the origin by mistake would show up in
    // the position.
    camera->SetViewFrame(Vector3f(1, 2, 3), Vector3f(0, 0, 1), Vector3f(1, 0, 0));
    camera->SetViewUp(0, 1, 0);
    camera->SetViewDirection(Vector3f(0, 0, 1));
    panel.Render();
    // The turn goes by the share of the width: 100 of 1000 pixels at 200 degrees for the full
    // width make 20 degrees.
    Drag(shown.widget, Qt::LeftButton, 400, 250, 500, 250);

    const Vector3f d = camera->GetViewDirectionVector();
    // Azimuth -20 about the view-up (0, 1, 0): +z turns towards -x.
    EXPECT_NEAR(d.x, -std::sin(20.0 * M_PI / 180.0), 1e-4);
    EXPECT_NEAR(d.z, std::cos(20.0 * M_PI / 180.0), 1e-4);
    EXPECT_NEAR(d.y, 0.0, 1e-4);
    const Vector3f target = camera->GetRotationTarget();
    EXPECT_TRUE(Same(target, Vector3f(1, 2, 3)));
    const Vector3f p = Position(camera);
    // The camera stays 210 from the target along the new direction. With d about (-0.342, 0,
    // 0.940) it ends near x = 1 - 71.8 = -70.8 and z = 3 + 197.3 = 200.3.
    EXPECT_NEAR(p.x, 1 + 210 * d.x, 1e-3);
    EXPECT_NEAR(p.z, 3 + 210 * d.z, 1e-3);
}

TEST_F(Panel, AfterAPanRotationKeepsTheTargetAtThePivot) {
    // The target starts in the middle of the window, so this pan carries it by (60, -30) to (260,
    // 120).
    Drag(w, Qt::MiddleButton, 200, 150, 260, 120);
    int px, py;
    camera->GetZoomPivot(px, py);
    // -1 is the unset pivot. The pan itself must have set one, or the rotation below would have no
    // screen point to hold on to.
    ASSERT_NE(px, -1);
    double before[3];
    const Vector3f t = camera->GetRotationTarget();
    panel->GetSceneRenderer()->WorldToDisplay(t.x, t.y, t.z, before);
    EXPECT_NEAR(before[0], 260, 1.5);
    EXPECT_NEAR(before[1], 120, 1.5);
    // The drag starts well away from the pivot, so the fixed point cannot be mistaken for the
    // point that was pressed.
    Drag(w, Qt::LeftButton, 100, 100, 150, 130);
    double after[3];
    panel->GetSceneRenderer()->WorldToDisplay(t.x, t.y, t.z, after);
    EXPECT_NEAR(after[0], before[0], 1.5);
    EXPECT_NEAR(after[1], before[1], 1.5);
}

// The release that ends a press's turn draws the still frame only when the
// frame on screen is not it already.
TEST_F(Panel, AReleaseDrawsOnlyWhatIsNotOnScreenYet) {
    vtkSmartPointer<vtkActor> quad = Quad(1.0, 1.0, 0.0, 0.0, 5.0);
    panel->GetSceneRenderer()->AddActor(quad);
    // Starts hidden, so that a case can show it after a draw and so change the picture without
    // adding a prop.
    vtkSmartPointer<vtkActor> hidden = Quad(2.0, 0.0, 1.0, 0.0, 3.0);
    hidden->VisibilityOff();
    panel->GetSceneRenderer()->AddActor(hidden);
    // A picture in the scene, over the quad's corner.
    vtkNew<vtkMyOpenGLImageActor> picture;
    picture->SetInput(scenetest::MakePicture(4, 4, [](int, int) { return scenetest::Rgb{200, 200, 0}; }));
    picture->SetPosition(-4.0, -4.0, 3.0);
    panel->GetSceneRenderer()->AddActor(picture);
    auto repaint = [&] {
        auto* p = static_cast<unsigned char*>(picture->GetInput()->GetScalarPointer());
        // Switches the third byte of each of the 16 pixels between 0 and 200 in place, so each
        // call makes a real change.
        for (int i = 0; i < 16; ++i) p[3 * i + 2] = p[3 * i + 2] == 0 ? 200 : 0;
        // VTK does not notice bytes written straight into the buffer; the new modification time is
        // what tells it.
        picture->GetInput()->Modified();
    };
    vtkRenderWindow* window = panel->GetRenderWindow();
    int draws = 0;
    vtkNew<vtkCallbackCommand> count;
    count->SetClientData(&draws);
    // The lambda captures nothing because VTK takes a plain function pointer; the counter travels
    // as client data instead.
    count->SetCallback([](vtkObject*, unsigned long, void* n, void*) { ++*static_cast<int*>(n); });
    // EndEvent comes at the end of each Render of the window, so drawings that are never brought
    // to the screen are counted too.
    window->AddObserver(vtkCommand::EndEvent, count);
    auto shownPixels = [&] {
        const int* size = window->GetSize();
        vtkNew<vtkUnsignedCharArray> rgb;
        // The 1 asks for the front buffer, which is what is on screen, rather than the back buffer
        // with a frame not yet shown.
        window->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 1, rgb);
        return std::vector<unsigned char>(rgb->GetPointer(0), rgb->GetPointer(0) + rgb->GetNumberOfValues());
    };
    panel->Render();
    double shade = 0.0;
    auto recolour = [&] {
        // The shade goes 0.8, 0.2, 0.8 and so on. Setting the same colour twice would not count as
        // a change.
        shade = shade > 0.5 ? 0.2 : 0.8;
        quad->GetProperty()->SetColor(shade, 0.0, 0.0);
    };
    auto moveInput = [&] {
        vtkPolyData* mesh = vtkPolyData::SafeDownCast(quad->GetMapper()->GetInputDataObject(0, 0));
        double p[3];
        mesh->GetPoints()->GetPoint(0, p);
        // Moves one corner of the mesh without touching the actor or its property, so the change
        // can be found only by following the mapper to its input.
        mesh->GetPoints()->SetPoint(0, p[0] + 0.5, p[1], p[2]);
        mesh->GetPoints()->Modified();
    };
    struct Case {
        const char* what;
        // Runs as the panel's press hook, before the draws are counted.
        std::function<void()> press;
        // Draws during the release alone, those made by the release hook included.
        int releaseDraws;
        // The panel's release hook (a button's command there).
        std::function<void()> release = nullptr;
    };
    // The rows run in order on one scene, and what they change carries over: the row that puts the
    // picture back needs the earlier one that took it out. In the first row nothing has changed,
    // yet one draw is due, because a frame spares the release its draw only if it was drawn since
    // the press.
    const Case cases[] = {
        {"the press draws nothing", [] {}, 1},
        {"the release hook draws", [] {}, 1, [&] { recolour(); panel->Render(); }},
        {"the release hook draws after a press that drew", [&] { panel->Render(); }, 1,
         [&] { recolour(); panel->Render(); }},
        // The pick's render and the still frame.
        {"the release hook draws only a pick", [] {}, 2,
         [&] {
             // With swapping off the frame is drawn but never shown, as for a pick. It must not
             // pass for the frame on screen, so the release owes one more draw: 1 + 1 = 2.
             window->SwapBuffersOff();
             panel->Render();
             window->SwapBuffersOn();
         }},
        {"the release hook changes what it does not draw", [] {}, 1, [&] { recolour(); }},
        {"the press draws what it changed", [&] { recolour(); panel->Render(); }, 0},
        {"the press draws twice", [&] { panel->Render(); recolour(); panel->Render(); }, 0},
        {"the colour changes after the draw", [&] { panel->Render(); recolour(); }, 1},
        {"the prop moves after the draw", [&] { panel->Render(); quad->AddPosition(0.5, 0.0, 0.0); }, 1},
        {"a prop is shown after the draw", [&] { panel->Render(); hidden->VisibilityOn(); }, 1},
        {"a prop is taken out after the draw",
         [&] {
             panel->Render();
             panel->GetSceneRenderer()->RemoveActor(picture);
         },
         1},
        {"the prop is put back and drawn", [&] { panel->GetSceneRenderer()->AddActor(picture); panel->Render(); }, 0},
        {"the mesh changes after the draw", [&] { panel->Render(); moveInput(); }, 1},
        {"a picture's pixels change after the draw", [&] { panel->Render(); repaint(); }, 1},
        {"the light changes after the draw",
         [&] {
             panel->Render();
             vtkLight* light = vtkLight::SafeDownCast(panel->GetSceneRenderer()->GetLights()->GetItemAsObject(0));
             // The intensity moves between two values, so it differs from the last frame. Should
             // the scene have no light, the colour changes instead and the row still has something
             // to draw.
             if (light) light->SetIntensity(light->GetIntensity() > 0.9 ? 0.8 : 1.0);
             else recolour();
         },
         1},
        {"the camera changes after the draw", [&] { panel->Render(); camera->Zoom(1.01); }, 1},
        {"only a pick draws the change",
         [&] {
             // The change has been drawn, but not on screen, so the release must still show it.
             recolour();
             window->SwapBuffersOff();
             panel->Render();
             window->SwapBuffersOn();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the row that shows this prop, so that each round starts with it hidden.
        hidden->VisibilityOff();
        panel->onLeftButtonDown = c.press;
        panel->onLeftButtonUp = c.release;
        Press(w, Qt::LeftButton, 200, 150);
        ASSERT_EQ(style->GetState(), VTKIS_ROTATE);
        // Reset between press and release, so that the press hook's own frames do not count.
        draws = 0;
        Release(w, Qt::LeftButton, 200, 150);
        EXPECT_EQ(style->GetState(), VTKIS_NONE);
        EXPECT_EQ(draws, c.releaseDraws);
        // What is on screen now is what a new frame shows.
        const std::vector<unsigned char> shown = shownPixels();
        panel->Render();
        // Sparing a draw is right only if nothing is out of date: the frame left by the release
        // must match a fresh one byte for byte.
        EXPECT_TRUE(shown == shownPixels());
    }
    // From here on each press draws a frame, so a draw at the release must come from the movement
    // that follows.
    panel->onLeftButtonDown = [&] { panel->Render(); };
    panel->onLeftButtonUp = nullptr;

    // A turn by drag ends with its still frame, as does a pan in left-pan mode.
    Press(w, Qt::LeftButton, 200, 150);
    Move(w, 220, 160, Qt::LeftButton);
    draws = 0;
    Release(w, Qt::LeftButton, 220, 160);
    EXPECT_EQ(draws, 1);
    // The frame a release hook draws after a turn is the turn's still frame.
    Press(w, Qt::LeftButton, 200, 150);
    Move(w, 220, 160, Qt::LeftButton);
    // Set after the press and the move, so that the hook takes effect at this release.
    panel->onLeftButtonUp = [&] { panel->Render(); };
    draws = 0;
    Release(w, Qt::LeftButton, 220, 160);
    EXPECT_EQ(draws, 1);
    panel->onLeftButtonUp = nullptr;
    style->SetLeftButtonPans(1);
    Press(w, Qt::LeftButton, 200, 150);
    Move(w, 210, 150, Qt::LeftButton);
    draws = 0;
    Release(w, Qt::LeftButton, 210, 150);
    EXPECT_EQ(draws, 1);
    // A pan press that drew its frame and moved nothing does not.
    Press(w, Qt::LeftButton, 200, 150);
    draws = 0;
    Release(w, Qt::LeftButton, 200, 150);
    EXPECT_EQ(draws, 0);
    style->SetLeftButtonPans(0);
    // The callback writes to the local counter. It has to go before the test body ends, because
    // the window lives on in the fixture and might draw again.
    window->RemoveObserver(count);
}
