// The overlay renderer: where Layout puts each tool, the order and rules of
// HitTest, the mouse routing to the sliders and the step rule.
#include "OverlayFixture.h"

#include "scene/ArchSelectorOverlay.h"
#include "scene/LogoActors.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/MoveSliderOverlay.h"
#include "scene/OverlayToolInterfaces.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SystemMenuOverlay.h"
#include "scene/ToolbarOverlay.h"
#include "scene/vtkMyTextActor.h"

#include <vtkCamera.h>
#include <vtkPropCollection.h>
#include <vtkActor.h>

#include <cstring>

namespace {

using namespace overlaytest;

// The view is centred, with 2 world units to a pixel in the 1010 x 500 window. Display (60, 477)
// is therefore ((60 - 505) * 2, (477 - 250) * 2) = (-890, 454). These literal values pin the scale
// itself, which the table below can't do, since it converts its points with the overlay's own
// method.
TEST_F(OverlayTest, LayoutHandsEachToolTheWorldPointOfItsDisplayAnchor) {
    // Toolbar: one column is 42 units; its anchor is 3 below button 0.
    const double* toolbar = Pos(overlay->GetToolbar()->GetButtons()[0]);
    EXPECT_NEAR(toolbar[0], -890, 2.5);
    EXPECT_NEAR(toolbar[1] - 3, 454, 2.5);

    struct Case {
        const char* tool;
        int dx, dy;
        double wx, wy;  // the anchor the tool received
    };
    const double* menu = Pos(overlay->GetSystemMenu()->GetButtons()[0]);
    const double* mark = overlay->GetLogo()->GetActor(LogoActors::kMark)->GetPosition();
    const double* handles = Pos(overlay->GetRotateHandles()->GetButtons()[6]);
    const double* readout = overlay->GetMoveInfo()->GetLabelMesh(0)->GetPosition();
    const double* translation = Pos(overlay->GetTranslationSlider()->GetButtons()[0]);
    const double* rotation = Pos(overlay->GetRotationSlider()->GetButtons()[0]);
    // Tools that don't record their anchor are read through a button or actor, and the sums undo
    // that part's offset. The logo's mark, for example, sits 480 left of its anchor and 420 above
    // it, so 480 is added and 420 subtracted.
    const Case cases[] = {
        {"toolbar", 60, 477, toolbar[0], toolbar[1] - 3},
        {"system menu", 2, 477, menu[0] - 3, menu[1] + 10},
        {"logo", 505, 58, mark[0] + 480, mark[1] - 420},
        {"rotate handles", 942, 391, handles[0], handles[1]},
        {"bookmark bar", 929, 336, factory.bookmarks->placed.at[0], factory.bookmarks->placed.at[1]},
        {"read-out", 14, 380, readout[0] - 120, readout[1] + 47},
        {"translation slider", 856, 440, translation[0], translation[1]},
        {"rotation slider", 935, 440, rotation[0], rotation[1]},
        {"arch-form", 40, 170, factory.archForm->placed.at[0], factory.archForm->placed.at[1]},
        {"jaw-bone", 40, 170, factory.jawBone->placed.at[0], factory.jawBone->placed.at[1]},
        {"reference state", 40, 170, factory.reference->placed.at[0], factory.reference->placed.at[1]},
        {"multi-tooth", 845, 410, factory.multiTooth->placed.at[0], factory.multiTooth->placed.at[1]},
    };
    for (const Case& c : cases) {
        const auto w = World(c.dx, c.dy);
        EXPECT_NEAR(c.wx, w[0], 1e-3) << c.tool;
        EXPECT_NEAR(c.wy, w[1], 1e-3) << c.tool;
    }
    // The timeline gets only the height of display y 60.
    EXPECT_EQ(factory.timeline->placed.at[0], 0.0f);
    // Only y is compared, so the x given to World doesn't matter. Display y 60 is (60 - 250) * 2 =
    // -380.
    EXPECT_NEAR(factory.timeline->placed.at[1], World(60, 60)[1], 1e-3);
    EXPECT_EQ(factory.timeline->placed.at[2], 0.0f);
}

// A zero width or height, as a minimised window reports, must return before anything is placed.
// The unchanged call count shows that no tool was placed again, even at the same point.
TEST_F(OverlayTest, LayoutOfAnEmptyWindowMovesNothing) {
    const int calls = factory.bookmarks->placed.calls;
    // The number is copied here, because the array behind Pos would follow a move and the
    // comparison would always hold.
    const double before = Pos(overlay->GetToolbar()->GetButtons()[0])[0];
    overlay->Layout(0, 500);
    overlay->Layout(1010, 0);
    EXPECT_EQ(factory.bookmarks->placed.calls, calls);
    EXPECT_EQ(Pos(overlay->GetToolbar()->GetButtons()[0])[0], before);
    // A proper size afterwards places the tools exactly once more, so the empty sizes have left
    // nothing blocked.
    overlay->Layout(505, 500);
    EXPECT_EQ(factory.bookmarks->placed.calls, calls + 1);
}

TEST_F(OverlayTest, HitTestFindsShownToolbarButtonsButNotOnTheRectangleEdge) {
    ToolbarOverlay* toolbar = overlay->GetToolbar();
    const double* b5 = Pos(toolbar->GetButtons()[5]);
    // 18 units into a picture of 41 x 41 is far enough from its edges for the pixel rounding not
    // to matter.
    const auto inside = DisplayInt(b5[0] + 18, b5[1] + 18);
    EXPECT_EQ(overlay->HitTest(inside[0], inside[1]), nullptr) << "the toolbar starts hidden";
    toolbar->SetVisible(true);
    EXPECT_EQ(overlay->HitTest(inside[0], inside[1]), &toolbar->GetButtons()[5]);

    // X = left of the rectangle: outside, although button 0 starts there.
    int rect[4];
    toolbar->GetRect(rect);
    // Asked directly, the toolbar takes world coordinates, while the overlay's HitTest takes
    // display ones. The rectangle is exclusive on the tested sides: a point on the left or top
    // line misses, and one unit further in finds button 0.
    EXPECT_EQ(toolbar->HitTest(rect[0], rect[1] - 5, rect, 29), nullptr);
    EXPECT_EQ(toolbar->HitTest(rect[0] + 1, rect[1] - 5, rect, 29), &toolbar->GetButtons()[0]);
    EXPECT_EQ(toolbar->HitTest(rect[0] + 1, rect[1], rect, 29), nullptr) << "Y = top";
    // The last argument is how many buttons to ask; with 0 even a point on button 0 finds nothing.
    EXPECT_EQ(toolbar->HitTest(rect[0] + 1, rect[1] - 5, rect, 0), nullptr);
}

// Most parts follow one pattern: aim at a button, see that nothing answers while its tool is
// hidden, show the tool and expect the hit. Tools shown earlier stay shown, so a later part
// depends on the earlier ones not covering its point.
TEST_F(OverlayTest, HiddenToolsNeverAnswerAndTheFirstHitWins) {
    RotateHandleOverlay* handles = overlay->GetRotateHandles();
    const double* select = Pos(handles->GetButtons()[6]);
    const auto onSelect = DisplayInt(select[0] + 15, select[1] + 15);
    EXPECT_EQ(overlay->HitTest(onSelect[0], onSelect[1]), nullptr);
    handles->SetVisible(true);
    ImageButton* hit = overlay->HitTest(onSelect[0], onSelect[1]);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetId(), 62);

    // The multi-tooth buttons answer only while they are shown.
    IMultiToothMoveTool* multi = factory.multiTooth;
    vtkSmartPointer<vtkImageData> picture = Solid(31, 31, {1, 2, 3});
    // The button has no picture yet, and without one it has no area to hit. Giving it one first
    // makes sure that the null result below comes from the tool being hidden.
    multi->GetButtons()[0].SetImage(0, picture);
    const double* m0 = Pos(multi->GetButtons()[0]);
    const auto onMulti = DisplayInt(m0[0] + 10, m0[1] + 10);
    EXPECT_EQ(overlay->HitTest(onMulti[0], onMulti[1]), nullptr);
    factory.multiTooth->visible = true;
    EXPECT_EQ(overlay->HitTest(onMulti[0], onMulti[1]), &multi->GetButtons()[0]);

    // The timeline likewise; a shown one is asked before the sliders.
    ImageButton& node = factory.timeline->GetButtons()[0];
    node.SetImage(0, picture);
    node.SetVisibility(1);
    int timelineRect[4];
    factory.timeline->GetBounds(timelineRect);
    // Element 3 is the bottom edge and y points up, so the node sits 20 units inside the lower
    // left corner. The test point is 10 units further in, well within the picture.
    node.SetPosition(timelineRect[0] + 20, timelineRect[3] + 20, 0);
    const auto onNode = DisplayInt(timelineRect[0] + 30, timelineRect[3] + 30);
    EXPECT_EQ(overlay->HitTest(onNode[0], onNode[1]), nullptr);
    factory.timeline->visible = true;
    EXPECT_EQ(overlay->HitTest(onNode[0], onNode[1]), &node);

    // Jaw bones and reference state share one rectangle: the jaw bones are asked first.
    ImageButton& reference = factory.reference->GetButtons()[0];
    reference.SetVisibility(1);
    const double* r = Pos(reference);
    const auto onReference = DisplayInt(r[0] + 20, r[1] + 10);
    // The reference button has to answer here first. Otherwise the change to the bone below would
    // not show that the order of asking decided it.
    ASSERT_EQ(overlay->HitTest(onReference[0], onReference[1]), &reference);
    ImageButton& bone = factory.jawBone->GetButtons()[1];
    bone.SetImage(0, picture);
    // The bone button goes exactly over the reference button, so the same point lies on both.
    bone.SetPosition(r[0], r[1], 0);
    EXPECT_EQ(overlay->HitTest(onReference[0], onReference[1]), &bone);

    // A hidden arch-form tool is not asked even over its buttons.
    ImageButton& arch = factory.archForm->GetGroupButtons(0)[0];
    arch.SetImage(0, picture);
    int archRect[4];
    factory.archForm->GetGroupRect(0, archRect);
    // The button's corner is 40 below the top of the group's rectangle, and the test point is 8 to
    // the right of that corner and 10 above it.
    arch.SetPosition(archRect[0] + 2, archRect[1] - 40, 0);
    const auto onArch = DisplayInt(archRect[0] + 10, archRect[1] - 30);
    EXPECT_EQ(overlay->HitTest(onArch[0], onArch[1]), nullptr);
    factory.archForm->Show(true);
    EXPECT_EQ(overlay->HitTest(onArch[0], onArch[1]), &arch);
}

TEST_F(OverlayTest, ArchSelectorButtonsArePlacedLowerRightAndAnswerOnlyWhileShown) {
    ArchSelectorOverlay* selector = overlay->GetArchSelector();
    ImageButton* buttons = selector->GetButtons();
    EXPECT_EQ(buttons[0].GetId(), 4000);
    EXPECT_EQ(buttons[1].GetId(), 4001);
    for (int i = 0; i < 2; ++i) {
        // The actors belong to the renderer from the start; showing the selector changes their
        // visibility and doesn't add them.
        EXPECT_TRUE(overlay->GetViewProps()->IsItemPresent(buttons[i].GetActor(0))) << i;
        EXPECT_EQ(buttons[i].GetVisibility(), 0) << "hidden until the mode shows it";
    }
    // The anchor is the world point of display (44 w / 50, 6 h / 25); the
    // upper button 30 above it, the lower 30 below.
    const int* size = overlay->GetSize();
    // Integers are multiplied before they are divided: 44 * 1010 / 50 is 888, while dividing first
    // would give 880. The anchor is display (888, 120), which is world (766, -260), so the buttons
    // sit at y -230 and -290.
    const auto anchor = World(44 * size[0] / 50, 6 * size[1] / 25);
    EXPECT_NEAR(Pos(buttons[0])[0], anchor[0], 1e-3);
    EXPECT_NEAR(Pos(buttons[0])[1], anchor[1] + 30, 1e-3);
    EXPECT_NEAR(Pos(buttons[1])[1], anchor[1] - 30, 1e-3);

    const double* lower = Pos(buttons[1]);
    const auto onLower = DisplayInt(lower[0] + 20, lower[1] + 10);
    EXPECT_EQ(overlay->HitTest(onLower[0], onLower[1]), nullptr);
    selector->SetVisible(true);
    EXPECT_EQ(overlay->HitTest(onLower[0], onLower[1]), &buttons[1]);
    // Outside the selector's rectangle (100 units to the right) nothing answers.
    const auto beyond = DisplayInt(anchor[0] + 101, lower[1] + 10);
    EXPECT_EQ(overlay->HitTest(beyond[0], beyond[1]), nullptr);
    // Hiding must take the button out of the hit test again, not just out of sight.
    selector->SetVisible(false);
    EXPECT_EQ(overlay->HitTest(onLower[0], onLower[1]), nullptr);
}

// The two sliders take a press in different ways. The translation slider is found by HitTest and
// the button is passed along. The rotation slider is not found, yet OnLeftButtonDown starts its
// drag from the position alone.
TEST_F(OverlayTest, SliderPressesStartDragsAndTheRotationSliderIsNotHitTested) {
    MoveSliderOverlay* translation = overlay->GetTranslationSlider();
    MoveSliderOverlay* rotation = overlay->GetRotationSlider();
    translation->SetVisible(true);
    rotation->SetVisible(true);

    const double* t = Pos(translation->GetButtons()[0]);
    // The middle of the 90-wide track, 5 units up in a picture 11 high.
    const auto onTranslation = DisplayInt(t[0] + 45, t[1] + 5);
    ImageButton* hit = overlay->HitTest(onTranslation[0], onTranslation[1]);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetId(), 800);
    EXPECT_TRUE(overlay->OnLeftButtonDown(onTranslation[0], onTranslation[1], hit));
    EXPECT_TRUE(translation->IsDragging());
    EXPECT_FALSE(rotation->IsDragging());

    const double* r = Pos(rotation->GetButtons()[0]);
    const auto onRotation = DisplayInt(r[0] + 45, r[1] + 5);
    EXPECT_EQ(overlay->HitTest(onRotation[0], onRotation[1]), nullptr);
    // The null button is what HitTest has just returned for this point, so the call matches what a
    // caller would pass on.
    EXPECT_TRUE(overlay->OnLeftButtonDown(onRotation[0], onRotation[1], nullptr));
    EXPECT_TRUE(rotation->IsDragging());

    // One release ends both drags, wherever it happens; the point given lies on the rotation
    // slider only.
    overlay->OnLeftButtonUp(onRotation[0], onRotation[1], nullptr);
    EXPECT_FALSE(translation->IsDragging());
    EXPECT_FALSE(rotation->IsDragging());

    // Away from both sliders a press is not taken.
    EXPECT_FALSE(overlay->OnLeftButtonDown(505, 250, nullptr));
}

// -1 lies below any step the sliders are expected to give, so a value still at -1 means that the
// receiver was not called.
struct Steps : IStepReceiver {
    double translation = -1, rotation = -1;
    void SetTranslationStep(double mm) override { translation = mm; }
    void SetRotationStep(double degrees) override { rotation = degrees; }
};

TEST_F(OverlayTest, MovesOverASliderDragItAndHandTheStepsToThePanel) {
    MoveSliderOverlay* translation = overlay->GetTranslationSlider();
    translation->SetVisible(true);
    const double* t = Pos(translation->GetButtons()[0]);
    const auto press = DisplayInt(t[0] + 10, t[1] + 5);
    ASSERT_TRUE(overlay->OnLeftButtonDown(press[0], press[1], nullptr));

    Steps steps;
    const auto far = DisplayInt(t[0] + 70, t[1] + 5);
    overlay->OnMouseMove(far[0], far[1], nullptr, &steps);
    // 70 units of a 90-wide track: value 7, translation Snap(0.7) + 0.1.
    EXPECT_NEAR(translation->GetValue(), 7.0, 0.11);
    EXPECT_DOUBLE_EQ(steps.translation, 0.8);
    // Both steps are handed over although only the translation slider was dragged.
    EXPECT_DOUBLE_EQ(steps.rotation, 1.0);
    EXPECT_DOUBLE_EQ(overlay->GetTranslationStep(), 0.8);
    EXPECT_STREQ(translation->GetLabel()->GetInput(), "0.8 mm");

    // Away from the sliders nothing reaches the panel.
    Steps untouched;
    // No release came before this move, so it is the position away from the sliders that keeps the
    // panel from being called, not the end of the drag.
    overlay->OnMouseMove(505, 250, nullptr, &untouched);
    EXPECT_EQ(untouched.translation, -1);
}

TEST_F(OverlayTest, ReadStepSlidersTurnsSliderValuesIntoSteps) {
    struct Case {
        float translationValue, rotationValue;
        double translation, rotation;
        const char* translationLabel;
        const char* rotationLabel;
    };
    // The translation step is a tenth of the value, snapped, plus 0.1: value 2 gives 0.3 and 9
    // gives 1.0. The value -0.4 comes from a press left of the track and still ends at the
    // smallest step, 0.1. The rotation step runs from 1 to 5 over the same track.
    const Case cases[] = {
        {1.0f, 0.0f, 0.2, 1, "0.2 mm", "1 degree"}, {2.0f, 1.0f, 0.3, 1, "0.3 mm", "1 degree"},
        {-0.4f, 5.2f, 0.1, 3, "0.1 mm", "3 degree"}, {9.0f, 9.0f, 1.0, 5, "1.0 mm", "5 degree"},
    };
    for (const Case& c : cases) {
        // A press at left + 10 v sets the value v on the 90-wide tracks.
        int tr[4], rr[4];
        overlay->GetTranslationSlider()->GetRect(tr);
        overlay->GetRotationSlider()->GetRect(rr);
        // Rounding matters because a float product may come out just under the whole number, and a
        // plain cast would then turn 52 into 51 and miss the value 5.2.
        overlay->GetTranslationSlider()->BeginDrag(tr[0] + static_cast<int>(std::lround(c.translationValue * 10)), 0);
        overlay->GetRotationSlider()->BeginDrag(rr[0] + static_cast<int>(std::lround(c.rotationValue * 10)), 0);
        overlay->GetTranslationSlider()->EndDrag(0, 0);
        overlay->GetRotationSlider()->EndDrag(0, 0);
        // BeginDrag alone sets the value, and it does not hold it to the track, as -0.4 shows. The
        // EndDrag at (0, 0) must leave it as it is.
        ASSERT_FLOAT_EQ(overlay->GetTranslationSlider()->GetValue(), c.translationValue);
        ASSERT_FLOAT_EQ(overlay->GetRotationSlider()->GetValue(), c.rotationValue);

        double translation = 0, rotation = 0;
        overlay->ReadStepSliders(&translation, &rotation);
        EXPECT_DOUBLE_EQ(translation, c.translation) << c.translationValue;
        EXPECT_DOUBLE_EQ(rotation, c.rotation) << c.rotationValue;
        EXPECT_STREQ(overlay->GetTranslationSlider()->GetLabel()->GetInput(), c.translationLabel);
        EXPECT_STREQ(overlay->GetRotationSlider()->GetLabel()->GetInput(), c.rotationLabel);
    }
}

TEST(OverlaySnap, RoundsToStepsOfFiveHundredthsFromThirtyThousandths) {
    // What is left over a multiple of 0.05 decides. 0.14 has 0.04 over 0.10 and goes up to 0.15;
    // 0.13 has 0.03 and goes back to 0.1. Near zero the outcome differs: 0.035 gives 0, while
    // 0.085, with the same amount over, goes up to 0.1. Negative values mirror the positive ones.
    const std::pair<float, float> cases[] = {
        {0.035f, 0.0f},  {0.085f, 0.1f},  {0.13f, 0.1f},   {0.14f, 0.15f}, {-0.14f, -0.15f},
        {-0.13f, -0.1f}, {0.1f, 0.1f},    {1.0f, 1.0f},    {5.2f, 5.2f},   {0.0f, 0.0f},
    };
    for (const auto& [v, expected] : cases) EXPECT_FLOAT_EQ(OverlayRenderer::Snap(v), expected) << v;
}

TEST_F(OverlayTest, InitWiresEveryToolAndHidesThoseThatWaitForACase) {
    EXPECT_TRUE(overlay->GetActiveCamera()->GetParallelProjection());
    // 1000 world units over the window height.
    EXPECT_NEAR(World(505, 500)[1] - World(505, 0)[1], 1000, 1e-6);
    EXPECT_EQ(overlay->GetInteractive(), 0);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(overlay->GetToolbar()->GetButtons()[i].GetVisibility(), 0) << i;
    EXPECT_EQ(overlay->GetSystemMenu()->GetButtons()[0].GetVisibility(), 1);
    EXPECT_EQ(overlay->GetSystemMenu()->GetButtons()[1].GetVisibility(), 0);
    EXPECT_FALSE(overlay->GetRotateHandles()->IsVisible());
    EXPECT_STREQ(overlay->GetTranslationSlider()->GetLabel()->GetInput(), "0.2 mm");
    EXPECT_STREQ(overlay->GetRotationSlider()->GetLabel()->GetInput(), "1 degree");
    EXPECT_DOUBLE_EQ(overlay->GetTranslationSlider()->GetValue(), 1.0);
    // The fraction is a tenth of the value, so the starting value 1 puts the knob at 0.1 of the
    // track.
    EXPECT_DOUBLE_EQ(overlay->GetTranslationSlider()->GetKnobFraction(), 0.1);
    EXPECT_EQ(overlay->GetTranslationSlider()->GetTrackWidth(), 90);
    EXPECT_FALSE(overlay->GetArchFormTool()->IsShown());
    EXPECT_FALSE(overlay->GetArchSelector()->IsVisible());
    EXPECT_EQ(factory.reference->GetButtons()[0].GetVisibility(), 0);
    // Asserted because the checks below go through the factory's pointer, which is null if the
    // overlay never asked for the bar.
    ASSERT_EQ(overlay->GetBookmarkBar(), factory.bookmarks);
    EXPECT_EQ(factory.bookmarks->GetButtonCount(), 31);
    EXPECT_EQ(factory.bookmarks->GetButtons()[30].GetId(), 130);
    for (int kind = 0; kind < 3; ++kind) EXPECT_NE(overlay->GetTypeLibrary(kind), nullptr);
    // Kinds run from 0 to 2; the next number must give null and not read past the last library.
    EXPECT_EQ(overlay->GetTypeLibrary(3), nullptr);
    // The label already reads 1 degree, but the stored rotation step is still 0 after Init. Code
    // that needs the step can't take it from here before the sliders have been used.
    EXPECT_EQ(overlay->GetRotationStep(), 0.0);
}

TEST(OverlayStandIns, KeepTheRectanglesAndPlacesOfTheirTools) {
    ReferenceStateStandIn reference;
    // The rectangle reaches from 200 above the anchor to 600 below it and is 200 wide: 170 + 200 =
    // 370 and 170 - 600 = -430. The button sits 50 above the anchor.
    reference.SetPosition(40, 170, 0);
    int r[4];
    reference.GetBounds(r);
    EXPECT_EQ(r[0], 40);
    EXPECT_EQ(r[1], 370);
    EXPECT_EQ(r[2], 240);
    EXPECT_EQ(r[3], -430);
    EXPECT_EQ(reference.GetButtons()->GetActor(0)->GetPosition()[1], 220);

    MultiToothMoveStandIn multi;
    multi.CreateButtons();
    multi.SetPosition(100, 50, 0);
    // Two columns, 20 left and 90 right of the anchor, and three rows 45 apart going down: 50, 5,
    // -40. The index runs along a row first.
    const double expected[6][2] = {{80, 50}, {190, 50}, {80, 5}, {190, 5}, {80, -40}, {190, -40}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(multi.GetButtons()[i].GetId(), 500 + i);
        EXPECT_EQ(multi.GetButtons()[i].GetActor(0)->GetPosition()[0], expected[i][0]) << i;
        EXPECT_EQ(multi.GetButtons()[i].GetActor(0)->GetPosition()[1], expected[i][1]) << i;
    }
    EXPECT_FALSE(multi.IsVisible());
}

// The window knows the renderer before Init, and Init makes the tools that Layout then places. No
// package is given either, so this also covers tools that have no pictures.
TEST(OverlayInit, WithoutAFactoryMakesTheStandIns) {
    vtkNew<vtkRenderWindow> window;
    window->SetSize(300, 200);
    auto overlay = vtkSmartPointer<OverlayRenderer>::Take(OverlayRenderer::New());
    window->AddRenderer(overlay);
    overlay->Init();
    overlay->Layout(300, 200);
    // The bookmark bar and the timeline come only from treatment planning's
    // factory, the arch-form charts only from the dental model's.
    EXPECT_EQ(overlay->GetBookmarkBar(), nullptr);
    EXPECT_EQ(overlay->GetTimeline(), nullptr);
    EXPECT_EQ(overlay->GetArchFormTool(), nullptr);
    // So do the jaw bones.
    EXPECT_EQ(overlay->GetJawBoneTool(), nullptr);
    EXPECT_EQ(overlay->GetReferenceStateTool()->GetButtons()->GetId(), 2400);
    // Nothing has a picture: no point finds a button, none crashes.
    for (int x = 0; x < 300; x += 15)
        for (int y = 0; y < 200; y += 15) EXPECT_EQ(overlay->HitTest(x, y), nullptr);
    EXPECT_FALSE(overlay->OnLeftButtonDown(150, 100, nullptr));
    // A null step receiver must be accepted here, as no slider is under the pointer and there is
    // nothing to hand over.
    overlay->OnMouseMove(150, 100, nullptr, nullptr);
    overlay->OnLeftButtonUp(150, 100, nullptr);
}

}  // namespace
