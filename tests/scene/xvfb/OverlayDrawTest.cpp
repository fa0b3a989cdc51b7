// The overlay on a shown 1010 x 500 panel with the program's own pictures:
// every tool drawn, against a baseline, and real mouse input routed to the
// step sliders the way the working panel routes it.
#include "support/BasePanelFixture.h"

#include "core/VectorTypes.h"
#include "scene/BitmapImageActor.h"
#include "scene/ImageButton.h"
#include "scene/LogoActors.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/MoveSliderOverlay.h"
#include "scene/OverlayRenderer.h"
#include "scene/OverlayToolInterfaces.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SystemMenuOverlay.h"
#include "scene/ToolbarOverlay.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyTextActor.h"
#include "support/ImageBaseline.h"
#include "support/SurfaceFrame.h"
#include "support/WindowExposed.h"

#include <cmath>

using namespace paneltest;

namespace {

const std::string kProgram = MALVORA_PROGRAM_FOLDER;

// Does with the overlay what the working panel does: Init at creation,
// Layout on each size change, HitTest and the handlers from the mouse hooks.
class OverlayPanel : public CVtkDisplayPanel, public IStepReceiver {
public:
    // Both start at -1, so a step that was never reported stands out from the 0.4 and 1.0 the drag
    // test expects.
    double translationStep = -1, rotationStep = -1;
    // Ids of the buttons under the mouse at each left release, in order; a release over no button
    // adds nothing.
    std::vector<int> released;

    void SetTranslationStep(double mm) override { translationStep = mm; }
    void SetRotationStep(double degrees) override { rotationStep = degrees; }

protected:
    int OnCreate() override {
        // The order matters: CreatePipeline comes before the first use of Overlay, and the overlay
        // is told its folder before Init sets up the tools.
        CreatePipeline(kProgram);
        Overlay->SetProgramFolder(kProgram);
        Overlay->Init();
        return 0;
    }
    void OnSize(UINT, int cx, int cy) override {
        // A size message may arrive while there is no overlay yet, hence the check.
        if (Overlay) Overlay->Layout(cx, cy);
    }
    void OnPaint() override { Render(); }
    void OnVtkLeftButtonDown() override {
        // The event position counts from the bottom left corner of the window, as display
        // coordinates do, so it goes into HitTest without a flip.
        const int* p = Interactor->GetEventPosition();
        // When the overlay takes the press, both step values are read at once, whichever slider
        // was pressed.
        if (Overlay->OnLeftButtonDown(p[0], p[1], Overlay->HitTest(p[0], p[1])))
            Overlay->ReadStepSliders(&translationStep, &rotationStep);
    }
    void OnVtkLeftButtonUp() override {
        const int* p = Interactor->GetEventPosition();
        // The button is looked up once, before the handler runs, so the id recorded below belongs
        // to the same button the overlay was told about.
        ImageButton* hit = Overlay->HitTest(p[0], p[1]);
        Overlay->OnLeftButtonUp(p[0], p[1], hit);
        if (hit) released.push_back(hit->GetId());
    }
    void OnVtkMouseMove() override {
        const int* p = Interactor->GetEventPosition();
        // The panel passes itself as the step receiver; during a drag the overlay reports new
        // steps through the two setters above.
        Overlay->OnMouseMove(p[0], p[1], Overlay->HitTest(p[0], p[1]), this);
    }
};

// Fixed readings with mixed signs and fractions, so that the drawn text is the same on each run
// and can be compared with the baseline picture.
struct SampleTooth : IMoveReadoutTooth {
    std::string GetToothName() override { return "12"; }
    Vector3f GetMotionTranslation() override { return Vector3f(0.35f, -0.8f, 0); }
    Vector3f GetMotionRotation() override { return Vector3f(2.5f, 0, -4.25f); }
    Vector3f GetRotateCenterWorld() override { return Vector3f(0, 0, 1.2f); }
    Vector3f GetRotateCenter() override { return Vector3f(0, 0, 1); }
    double GetTip() override { return 5.5; }
    double GetTorque() override { return -12.0; }
    float GetDistanceValue() override { return 0; }
};

struct OverlayDraw : testing::Test {
    Window top;
    // Declared after its parent window, the panel is destroyed before it.
    OverlayPanel panel;
    QWidget* widget = nullptr;
    OverlayRenderer* overlay = nullptr;

    void SetUp() override {
        platform::EnsureApplication();
        top.Create(nullptr, RECT{0, 0, 1010, 500}, WS_OVERLAPPEDWINDOW);
        panel.Create(&top, RECT{0, 0, 1010, 500}, WS_CHILD | WS_VISIBLE, 1);
        top.ShowWindow(SW_SHOW);
        widget = panel.GetWidget();
        // Pixels can be read back reliably only from a window that is exposed and has a ready GL
        // surface, so the set-up waits for both, up to 5 seconds for the surface, and then lets
        // pending events through.
        ASSERT_TRUE(testsupport::WaitUntilExposed(top.GetWidget()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel.GetSafeHwnd()); }, 5000));
        QTest::qWait(50);
        QApplication::processEvents();
        overlay = panel.GetOverlayRenderer();
        ASSERT_NE(overlay->GetToolbar(), nullptr);
        ASSERT_EQ(widget->width(), 1010);
        ASSERT_EQ(widget->height(), 500);
        // The tests use positions that depend on the layout, so it is repeated here for the exact
        // size just checked.
        overlay->Layout(1010, 500);
    }
    QRgb PixelAt(int x, int y) {
        panel.Render();
        QImage image = testsupport::SurfaceFrame(widget);
        // y counts from the bottom but image rows count from the top: in a 500 high image, y = 0
        // is row 499.
        return image.pixel(x, image.height() - 1 - y);
    }
    // The display point of a world point of the overlay.
    std::array<int, 2> Display(double x, double y) {
        double d[3];
        overlay->WorldToDisplay(x, y, 0, d);
        return {static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1]))};
    }
    std::array<int, 2> CentreOf(ImageButton& b) {
        const double* r = b.GetActor(0)->GetBounds();
        // VTK bounds come as xmin, xmax, ymin, ymax, so the two means are the centre of the
        // button's first actor in world units.
        return Display((r[0] + r[1]) / 2, (r[2] + r[3]) / 2);
    }
};

TEST_F(OverlayDraw, EveryToolShown) {
    SampleTooth tooth;
    overlay->GetToolbar()->SetVisible(true);
    overlay->GetToolbar()->SetButtonPressed(true, 13);
    overlay->GetSystemMenu()->SetCaseText("20261212-0042");
    overlay->GetRotateHandles()->SetVisible(true);
    overlay->GetTranslationSlider()->SetVisible(true);
    overlay->GetRotationSlider()->SetVisible(true);
    overlay->GetMoveInfo()->SetOverjetOverbite(10000, 1.5f);
    overlay->GetMoveInfo()->ShowToothMove(&tooth);
    overlay->GetLogo()->SetVisible(true);
    overlay->GetLogo()->SetAnimationProgress(50);

    // The three sample points are worked out while the tools are shown and used again after
    // hiding, so both readings come from the same pixels.
    const auto button = CentreOf(overlay->GetToolbar()->GetButtons()[8]);
    const auto track = CentreOf(overlay->GetTranslationSlider()->GetButtons()[0]);
    const auto knob = CentreOf(overlay->GetRotationSlider()->GetButtons()[1]);
    const QRgb shown[3] = {PixelAt(button[0], button[1]), PixelAt(track[0], track[1]), PixelAt(knob[0], knob[1])};
    // The baseline has to be compared here, before the tools below are hidden.
    EXPECT_TRUE(testsupport::MatchesBaseline(panel.GetRenderWindow(), "overlay-tools"));

    overlay->GetToolbar()->SetVisible(false);
    overlay->GetTranslationSlider()->SetVisible(false);
    overlay->GetRotationSlider()->SetVisible(false);
    const QRgb hidden[3] = {PixelAt(button[0], button[1]), PixelAt(track[0], track[1]), PixelAt(knob[0], knob[1])};
    // A pixel that stayed the same would mean that the tool had not been drawn there, or had not
    // been hidden.
    for (int i = 0; i < 3; ++i) EXPECT_NE(shown[i], hidden[i]) << i;
}

TEST_F(OverlayDraw, ADragAlongTheTranslationSliderSetsTheStepAndLeavesTheCameraAlone) {
    MoveSliderOverlay* slider = overlay->GetTranslationSlider();
    slider->SetVisible(true);
    int rect[4];
    slider->GetRect(rect);
    const double* before = panel.GetCamera()->GetPosition();
    // The numbers are copied because the pointer leads to the camera's own position, which would
    // change with the camera.
    const double camera[3] = {before[0], before[1], before[2]};

    const auto from = Display(rect[0] + 12, rect[3] + 14);
    // Three ninths along the track.
    const int ninth = (rect[2] - rect[0]) / 9;
    // The integer division gives 0 for a slider without width, and the drag would then go nowhere.
    ASSERT_GT(ninth, 0);
    const auto to = Display(rect[0] + 3 * ninth + 0.5, rect[3] + 14);
    Press(widget, Qt::LeftButton, from[0], from[1]);
    // A press taken by a slider switches camera interaction off until the release; otherwise the
    // same mouse moves would turn the scene as well.
    EXPECT_FALSE(panel.GetInteractorStyle()->IsCameraInteractionEnabled());
    for (int x = from[0]; x <= to[0]; x += 4) Move(widget, x, from[1], Qt::LeftButton);
    // Steps of 4 pixels can stop short of the end, so one last move lands exactly on it.
    Move(widget, to[0], to[1], Qt::LeftButton);
    Release(widget, Qt::LeftButton, to[0], to[1]);
    EXPECT_TRUE(panel.GetInteractorStyle()->IsCameraInteractionEnabled());

    // Value about 3, step Snap(0.3) + 0.1.
    EXPECT_NEAR(slider->GetValue(), 3.0, 0.15);
    // The mouse works in whole pixels and the value may miss 3 by up to 0.15, but snapping must
    // still bring the step to exactly 0.3 + 0.1.
    EXPECT_DOUBLE_EQ(panel.translationStep, 0.4);
    // The rotation slider was not dragged; its step is filled in because a press reads both
    // sliders.
    EXPECT_DOUBLE_EQ(panel.rotationStep, 1.0);
    EXPECT_STREQ(slider->GetLabel()->GetInput(), "0.4 mm");
    const double* after = panel.GetCamera()->GetPosition();
    // The comparison is exact, as the camera must not have been touched rather than moved and
    // brought back.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], camera[i]) << i;
}

TEST_F(OverlayDraw, AReleaseOverAToolbarButtonReachesThePanelAndLatchesAToggle) {
    ToolbarOverlay* toolbar = overlay->GetToolbar();
    toolbar->SetVisible(true);
    const auto at = CentreOf(toolbar->GetButtons()[14]);
    // A move with no button held sets the hover first, as a real mouse would before the press.
    Move(widget, at[0], at[1], Qt::NoButton);
    EXPECT_EQ(toolbar->GetHoveredButton(), &toolbar->GetButtons()[14]);
    Press(widget, Qt::LeftButton, at[0], at[1]);
    Release(widget, Qt::LeftButton, at[0], at[1]);
    ASSERT_EQ(panel.released.size(), 1u);
    EXPECT_EQ(panel.released[0], 14);
    // The button stays down after the release, which is what sets a toggle apart from a plain push
    // button.
    EXPECT_EQ(toolbar->GetButtons()[14].IsPressed(), 1);
}

}  // namespace
