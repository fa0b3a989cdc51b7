// The in-scene tools on their own: toolbar states and layout, the step
// slider's value rule, the move read-out's texts, the rotate handles, the
// system menu, the logo and the arch selector.
#include "OverlayFixture.h"

#include "core/VectorTypes.h"
#include "scene/CVtkDisplayPanel.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/LogoActors.h"
#include "scene/MalvoraInteractorStyle.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/MoveSliderOverlay.h"
#include "scene/OverlayToolInterfaces.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SystemMenuOverlay.h"
#include "scene/ToolbarOverlay.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyTextActor.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkTextProperty.h>

#include <cmath>
#include <string>

namespace {

using namespace overlaytest;

// A renderer with the tool pictures, for tools tested alone.
class ToolTest : public ::testing::Test {
protected:
    // Writes the tool pictures into a package file in the test's own folder, reads it back and
    // hands its address to the renderer. Derived fixtures run this first, so the package is in
    // place when their tool calls LoadImages.
    void SetUp() override {
        ASSERT_TRUE(package.Read(scenetest::WritePackage(folder.path(), ToolPictures())));
        renderer->SetResourcePackage(&package);
    }
    // The overlay's view: parallel, 1000 world units over the window height.
    void ShowIn(int width, int height) {
        // Zoom comes after ParallelProjectionOn because a VTK camera zooms by its parallel scale
        // only in that mode. Scale 1 divided by 0.002 gives 500, which is half the view height,
        // hence the 1000 units. At 500 pixels high one world unit is half a pixel; at 400 high one
        // pixel is 2.5 units.
        window->SetSize(width, height);
        window->AddRenderer(renderer);
        camera->SetRenderer(renderer);
        camera->ParallelProjectionOn();
        camera->Zoom(0.002);
        renderer->SetCamera(camera);
        camera->SetDefaultDistances();
    }
    // Members are destroyed in reverse order, so the renderer goes before the package whose
    // address it was given, and the package before the folder its file lies in.
    TestFolder folder;
    ResFilesCollection package;
    vtkNew<ToothRenderer> renderer;
    vtkNew<vtkRenderWindow> window;
    vtkNew<ViewCamera> camera;
};

// Reads the position of the normal picture, actor 0. VTK returns a pointer to the actor's own
// array, so the numbers change when the button moves; copy them to compare before with after.
const double* At(ImageButton& b) { return b.GetActor(0)->GetPosition(); }
// Actor 0 is the normal picture and actor 1 the second one. Both helpers ask for exactly one of
// the two, so a fully hidden button fails NormalShown and SecondShown alike.
bool NormalShown(ImageButton& b) { return b.GetActor(0)->GetVisibility() && !b.GetActor(1)->GetVisibility(); }
bool SecondShown(ImageButton& b) { return !b.GetActor(0)->GetVisibility() && b.GetActor(1)->GetVisibility(); }

class ToolbarTest : public ToolTest {
protected:
    // Leaves the toolbar loaded but hidden at (100, 200). The positions expected in the tests
    // count from that point.
    void SetUp() override {
        ToolTest::SetUp();
        toolbar.SetRenderer(renderer);
        toolbar.LoadImages();
        toolbar.AddToRenderer(renderer);
        toolbar.SetVisible(false);
        toolbar.SetPosition(100, 200, 0);
    }
    ToolbarOverlay toolbar;
};

// Columns are 42 units apart, so a button rests at x = 100 + 42 * column; button 5 in column 5
// gives 310. Buttons rest 3 above the toolbar's y, and the tip of button 5 lies 30 below its
// button.
TEST_F(ToolbarTest, PlacesButtonsByColumnAndHighlightsUnderThePointer) {
    ToolbarButton* b = toolbar.GetButtons();
    EXPECT_EQ(At(b[5])[0], 310);
    EXPECT_EQ(At(b[5])[1], 203);
    EXPECT_EQ(At(*toolbar.GetTooltip(5))[0], 310);
    EXPECT_EQ(At(*toolbar.GetTooltip(5))[1], 173);
    // Button 22 sits in the last column, right of button 28.
    EXPECT_EQ(At(b[22])[0], 42 * 26 + 100);
    EXPECT_GT(At(b[22])[0], At(b[28])[0]);
    // Button 17 has no column, so button 18 moves up into column 17: 42 * 17 + 100 = 814.
    EXPECT_EQ(At(b[18])[0], 42 * 17 + 100);
    // -1 means no column. With 17 and 26 left out, the 29 buttons fill 27 columns, and for those
    // ButtonAt and ColumnOf must undo each other.
    EXPECT_EQ(ToolbarOverlay::ColumnOf(17), -1);
    EXPECT_EQ(ToolbarOverlay::ColumnOf(26), -1);
    for (int c = 0; c < 27; ++c) EXPECT_EQ(ToolbarOverlay::ColumnOf(ToolbarOverlay::ButtonAt(c)), c) << c;

    toolbar.SetVisible(true);
    toolbar.OnHover(&b[5]);
    // Hovering grows the picture from scale 0.9 to 1.1 and shifts it 4 left and 3.5 down: 310
    // becomes 306 and 203 becomes 199.5.
    EXPECT_DOUBLE_EQ(At(b[5])[0], 306);
    EXPECT_DOUBLE_EQ(At(b[5])[1], 199.5);
    EXPECT_DOUBLE_EQ(b[5].GetActor(0)->GetScale()[0], 1.1);
    EXPECT_TRUE(SecondShown(b[5]));
    EXPECT_TRUE(toolbar.GetTooltip(5)->GetVisibility());
    EXPECT_EQ(toolbar.GetHoveredButton(), &b[5]);

    // Leaving an unlatched button puts it back.
    toolbar.OnHover(nullptr);
    // Compared exactly, so that a highlight and its undoing leave no offset that could add up over
    // many hovers.
    EXPECT_EQ(At(b[5])[0], 310);
    EXPECT_EQ(At(b[5])[1], 203);
    EXPECT_DOUBLE_EQ(b[5].GetActor(0)->GetScale()[0], 0.9);
    EXPECT_TRUE(NormalShown(b[5]));
    EXPECT_FALSE(toolbar.GetTooltip(5)->GetVisibility());
    EXPECT_EQ(toolbar.GetHoveredButton(), nullptr);

    // Ids outside the toolbar change nothing.
    ImageButton other;
    // 40 is past the last button id, 28. Both calls must check the id before using it as an index
    // into the buttons or tips.
    other.SetId(40);
    toolbar.OnHover(&other);
    toolbar.OnButtonUp(&other);
    EXPECT_EQ(toolbar.GetHoveredButton(), nullptr);
    EXPECT_EQ(toolbar.GetLastReleasedButton(), nullptr);
}

// Showing the toolbar, or asking for one button by number, must pass over 17 and 26, since they
// have no place to be drawn at. ResetButtons does not apply that rule.
TEST_F(ToolbarTest, ButtonsWithoutAColumnStayHidden) {
    ToolbarButton* b = toolbar.GetButtons();
    toolbar.SetVisible(true);
    toolbar.SetButtonVisible(true, 17);
    toolbar.SetButtonVisible(true, 26);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(b[i].GetVisibility(), (i == 17 || i == 26) ? 0 : 1) << i;
    EXPECT_TRUE(NormalShown(b[3]));
    toolbar.SetVisible(false);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(b[i].GetVisibility(), 0) << i;
    // A reset shows every button, the two unplaced ones too.
    toolbar.ResetButtons(true);
    EXPECT_EQ(b[17].GetVisibility(), 1);
    EXPECT_EQ(b[26].GetVisibility(), 1);
}

// Follows one toggle button and one push button through release, hover and leave. The two differ
// in what a release does: it latches or unlatches a toggle and keeps that state, while a push
// button falls back to its normal picture at once.
TEST_F(ToolbarTest, ReleasesLatchAndUnlatchToggleButtonsOnly) {
    ToolbarButton* b = toolbar.GetButtons();
    toolbar.SetVisible(true);
    // Button 12 toggles.
    toolbar.OnButtonUp(&b[12]);
    // IsPressed and IsUp are opposites and must change together.
    EXPECT_EQ(b[12].IsPressed(), 1);
    EXPECT_EQ(b[12].IsUp(), 0);
    EXPECT_TRUE(SecondShown(b[12]));
    // Latched, it shows its tip, the pointer resting on it or not.
    EXPECT_TRUE(toolbar.GetTooltip(12)->GetVisibility());
    EXPECT_EQ(toolbar.GetLastReleasedButton(), &b[12]);
    toolbar.OnHover(&b[12]);
    EXPECT_TRUE(toolbar.GetTooltip(12)->GetVisibility());
    // A latched button stays highlighted when the pointer leaves it; the
    // leaving pointer takes its tip.
    toolbar.OnHover(nullptr);
    EXPECT_TRUE(SecondShown(b[12]));
    EXPECT_FALSE(toolbar.GetTooltip(12)->GetVisibility());
    // A latched button also stays the hovered one after the pointer has left, whereas leaving an
    // unlatched button sets this to null. A non-null result therefore does not prove that the
    // pointer is on the button.
    EXPECT_EQ(toolbar.GetHoveredButton(), &b[12]);
    // Another tool's button is no toolbar button: it changes nothing here.
    ImageButton other;
    other.SetId(200);
    toolbar.OnHover(&b[12]);
    // Moving onto a foreign button differs from OnHover(nullptr): it does not count as leaving, so
    // the tip shown by the hover before it stays.
    toolbar.OnHover(&other);
    EXPECT_TRUE(toolbar.GetTooltip(12)->GetVisibility());
    EXPECT_EQ(toolbar.GetHoveredButton(), &b[12]);
    // The second release unlatches. Picture, tip and place all go back, the place to 42 * 12 + 100
    // = 604.
    toolbar.OnButtonUp(&b[12]);
    EXPECT_EQ(b[12].IsPressed(), 0);
    EXPECT_EQ(b[12].IsUp(), 1);
    EXPECT_TRUE(NormalShown(b[12]));
    EXPECT_FALSE(toolbar.GetTooltip(12)->GetVisibility());
    EXPECT_EQ(At(b[12])[0], 42 * 12 + 100);

    // Button 5 pushes: hovered it shows the second picture and its tip,
    // released the normal one with the tip still under the pointer; the
    // pointer leaving takes the tip.
    toolbar.OnHover(&b[5]);
    EXPECT_TRUE(toolbar.GetTooltip(5)->GetVisibility());
    toolbar.OnButtonUp(&b[5]);
    EXPECT_EQ(b[5].IsPressed(), 0);
    EXPECT_TRUE(NormalShown(b[5]));
    EXPECT_TRUE(toolbar.GetTooltip(5)->GetVisibility());
    toolbar.OnHover(nullptr);
    EXPECT_FALSE(toolbar.GetTooltip(5)->GetVisibility());

    // Set from outside: latched, then released by the end of its mode.
    toolbar.SetButtonPressed(true, 21);
    EXPECT_EQ(b[21].IsPressed(), 1);
    EXPECT_TRUE(toolbar.GetTooltip(21)->GetVisibility()) << "a latched toggle shows its tip";
    toolbar.SetVisible(true);
    EXPECT_EQ(b[21].IsPressed(), 1) << "a latched toggle keeps its state when the toolbar is shown";
    toolbar.SetButtonPressed(false, 21);
    EXPECT_EQ(b[21].IsUp(), 1);
    EXPECT_FALSE(toolbar.GetTooltip(21)->GetVisibility());
}

class SliderTest : public ToolTest {
protected:
    // Puts the track's left end at world x 0, so that an x in the tests is also the distance along
    // the track. After SetRange(1, 1) the value reads 1 until a drag changes it, which the narrow
    // track test relies on.
    void SetUp() override {
        ToolTest::SetUp();
        slider.SetRenderer(renderer);
        slider.LoadImages();
        slider.AddToRenderer(renderer);
        slider.SetRange(1, 1);
        slider.SetPosition(0, 0, 0);
    }
    MoveSliderOverlay slider;
};

// On a track of 90 units a ninth is 10, so the value is x / 10, while the knob fraction is x / 90.
// The two are separate scales: at the right end the value is 9 and the fraction 1.
TEST_F(SliderTest, ValueGrowsByOnePerNinthOfTheTrack) {
    int rect[4];
    slider.GetRect(rect);
    // The rectangle holds left, top, right and bottom in that order, so index 2 is the right end
    // and index 3 the lower edge.
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[2], 90);
    EXPECT_EQ(rect[3], -10);
    // The knob starts a tenth along the track, 8 below it.
    EXPECT_DOUBLE_EQ(At(slider.GetButtons()[1])[0], 9);
    EXPECT_DOUBLE_EQ(At(slider.GetButtons()[1])[1], -8);

    // Covers both ends and a point left of the track. Nothing is clamped: x = -3 gives the value
    // -0.3 and a negative fraction.
    const std::pair<double, float> cases[] = {{45, 4.5f}, {50, 5.0f}, {0, 0.0f}, {90, 9.0f}, {-3, -0.3f}};
    for (const auto& [x, expected] : cases) {
        const double point[3] = {x, 7, 0};
        double out[3];
        // A start value that no case expects, so a call that leaves the value unwritten is
        // noticed.
        float value = -99;
        ASSERT_TRUE(slider.UpdateValue(point, out, &value));
        EXPECT_FLOAT_EQ(value, expected) << x;
        EXPECT_DOUBLE_EQ(slider.GetKnobFraction(), x / 90) << x;
        EXPECT_EQ(out[0], x);
        // The point's own y, 7, is dropped; the point handed back lies on the track's lower edge.
        EXPECT_EQ(out[1], -10);
    }
}

// The ninth is cut to a whole number: 95 / 9 = 10.56 becomes 10, so the right end reads 95 / 10 =
// 9.5 and not 9. The knob fraction uses the full width and still ends at 1.
TEST_F(ToolTest, ANinetyFiveWideTrackHasNinthsOfTen) {
    scenetest::PackageSpec spec;
    // A picture 96 pixels wide spans 95 units, as its extent runs from the first pixel to the
    // last.
    spec.pictures = {{"slide", Solid(96, 11, {1, 1, 1})}, {"bar", Solid(11, 21, {2, 2, 2})}};
    TestFolder other;
    ResFilesCollection wide;
    ASSERT_TRUE(wide.Read(scenetest::WritePackage(other.path(), spec)));
    renderer->SetResourcePackage(&wide);
    MoveSliderOverlay slider;
    slider.SetRenderer(renderer);
    slider.LoadImages();
    slider.SetRange(1, 1);
    slider.SetPosition(0, 0, 0);
    const double point[3] = {95, 0, 0};
    double out[3];
    float value = 0;
    ASSERT_TRUE(slider.UpdateValue(point, out, &value));
    EXPECT_FLOAT_EQ(value, 9.5f);
    EXPECT_DOUBLE_EQ(slider.GetKnobFraction(), 1.0);
}

// With 8 pixels the track spans 7 units and its whole-number ninth is 0, which must not be divided
// by. Without a package there is no track at all. In both cases a drag has to leave the value at 1
// and the knob where it was.
TEST_F(ToolTest, ATrackNarrowerThanNineUnitsChangesNeitherValueNorKnob) {
    scenetest::PackageSpec spec;
    spec.pictures = {{"slide", Solid(8, 11, {1, 1, 1})}, {"bar", Solid(11, 21, {2, 2, 2})}};
    TestFolder other;
    ResFilesCollection narrow;
    ASSERT_TRUE(narrow.Read(scenetest::WritePackage(other.path(), spec)));
    // The cast gives both list entries the same type; a bare nullptr would keep the list's type
    // from being deduced.
    for (ResFilesCollection* package : {&narrow, static_cast<ResFilesCollection*>(nullptr)}) {
        renderer->SetResourcePackage(package);  // none: no "slide" picture at all
        MoveSliderOverlay slider;
        slider.SetRenderer(renderer);
        slider.LoadImages();
        slider.SetRange(1, 1);
        slider.SetPosition(0, 0, 0);
        // Taken as a number, because At returns the actor's live array.
        const double knob = At(slider.GetButtons()[1])[0];
        slider.BeginDrag(5, 0);
        slider.Drag(300, 200);
        EXPECT_FLOAT_EQ(slider.GetValue(), 1.0f);
        // A division by a zero width would show up here as infinity or NaN.
        EXPECT_TRUE(std::isfinite(slider.GetKnobFraction()));
        EXPECT_EQ(At(slider.GetButtons()[1])[0], knob);
        slider.EndDrag(0, 0);
    }
}

// A panel whose style is there without a window: the sliders switch its
// camera interaction.
class StylePanel : public CVtkDisplayPanel {
public:
    StylePanel() { Style = vtkSmartPointer<MalvoraInteractorStyle>::New(); }
    MalvoraInteractorStyle* style() { return Style; }
};

TEST_F(SliderTest, DragsSwitchCameraInteractionOffAndTheKnobStopsShortOfTheRightEnd) {
    StylePanel panel;
    renderer->SetOwnerPanel(&panel);
    ShowIn(400, 400);
    // Drag takes whole display pixels, while BeginDrag takes a world point, so the drag targets
    // are converted first. At 2.5 units to a pixel, rounding can move a point by up to 1.25 units,
    // hence the tolerances below.
    auto display = [&](double x, double y) {
        double d[3];
        renderer->WorldToDisplay(x, y, 0, d);
        return std::array<int, 2>{static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1]))};
    };

    // Ending a drag that was not begun must leave camera interaction on.
    slider.EndDrag(0, 0);
    EXPECT_TRUE(panel.style()->IsCameraInteractionEnabled());
    slider.BeginDrag(30, 0);
    EXPECT_FALSE(panel.style()->IsCameraInteractionEnabled());
    EXPECT_FLOAT_EQ(slider.GetValue(), 3.0f);
    EXPECT_DOUBLE_EQ(At(slider.GetButtons()[1])[0], 30);
    // The knob's height tells its state: -8 at rest, -5 when grabbed, -7 while it is being
    // dragged.
    EXPECT_DOUBLE_EQ(At(slider.GetButtons()[1])[1], -5);

    auto to = display(60, 0);
    slider.Drag(to[0], to[1]);
    EXPECT_NEAR(slider.GetValue(), 6.0f, 0.11);
    EXPECT_NEAR(At(slider.GetButtons()[1])[0], 60, 1.1);
    EXPECT_DOUBLE_EQ(At(slider.GetButtons()[1])[1], -7);
    // Past right - 5 the value follows, the knob stays.
    to = display(88, 0);
    slider.Drag(to[0], to[1]);
    EXPECT_NEAR(slider.GetValue(), 8.8f, 0.11);
    EXPECT_NEAR(At(slider.GetButtons()[1])[0], 60, 1.1);

    slider.EndDrag(0, 0);
    EXPECT_TRUE(panel.style()->IsCameraInteractionEnabled());
    EXPECT_FALSE(slider.IsDragging());
    // Not dragging: moves change nothing.
    const float value = slider.GetValue();
    to = display(20, 0);
    slider.Drag(to[0], to[1]);
    EXPECT_EQ(slider.GetValue(), value);
    // The panel is local to this test while the renderer belongs to the fixture and outlives it,
    // so the pointer is taken back before the panel is gone.
    renderer->SetOwnerPanel(nullptr);
}

// A tooth whose answers are plain fields. Everything starts at zero, so each test sets just the
// measures it is about.
struct SampleTooth : IMoveReadoutTooth {
    std::string name = "5";
    Vector3f translation{0, 0, 0}, rotation{0, 0, 0};
    Vector3f centreWorld{0, 0, 0}, centre{0, 0, 0};
    double tip = 0, torque = 0;
    float distance = 0;
    std::string GetToothName() override { return name; }
    Vector3f GetMotionTranslation() override { return translation; }
    Vector3f GetMotionRotation() override { return rotation; }
    Vector3f GetRotateCenterWorld() override { return centreWorld; }
    Vector3f GetRotateCenter() override { return centre; }
    double GetTip() override { return tip; }
    double GetTorque() override { return torque; }
    float GetDistanceValue() override { return distance; }
};

class ReadoutTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        readout.Build();
        readout.AddToRenderer(renderer);
    }
    // A text actor without input returns a null pointer, which a std::string must not be built
    // from; it is read as an empty text.
    std::string Text(int i) { return readout.GetText(i)->GetInput() ? readout.GetText(i)->GetInput() : ""; }
    MoveInfoAssembly readout;
};

// Texts 0 to 2 are x, y and z in the first column, 6 to 8 the same axes in the second. The sign
// picks the column, the number is shown without it, and the other column's text is emptied. The
// same x of +0.3 goes to the second column for tooth 5 and to the first for tooth 12.
TEST_F(ReadoutTest, TranslationsGoToTheColumnOfTheirDirection) {
    SampleTooth tooth;
    tooth.translation = Vector3f(0.3f, 0, 0);
    readout.ShowToothMove(&tooth);
    // Tooth 5 is on the side whose x is mirrored.
    EXPECT_EQ(Text(0), "");
    EXPECT_EQ(Text(6), "0.30");
    // Zero axes show in both columns.
    EXPECT_EQ(Text(1), "0.00");
    EXPECT_EQ(Text(7), "0.00");
    EXPECT_EQ(Text(2), "0.00");
    EXPECT_EQ(Text(8), "0.00");
    EXPECT_EQ(readout.GetText(0)->GetVisibility(), 1);
    EXPECT_EQ(readout.GetText(20)->GetVisibility(), 0);
    EXPECT_EQ(readout.GetAssembly()->GetVisibility(), 1);

    tooth.name = "12";
    readout.ShowToothMove(&tooth);
    EXPECT_EQ(Text(0), "0.30");
    EXPECT_EQ(Text(6), "");

    // z is the rise of the rotation centre; y below zero goes to the first column.
    tooth.translation = Vector3f(0, -1.256f, 9);
    tooth.centreWorld = Vector3f(1, 2, 3.5f);
    tooth.centre = Vector3f(1, 2, 1.25f);
    readout.ShowToothMove(&tooth);
    EXPECT_EQ(Text(1), "1.26");
    EXPECT_EQ(Text(7), "");
    EXPECT_EQ(Text(2), "2.25");
    EXPECT_EQ(Text(8), "");
}

TEST_F(ReadoutTest, AnglesLabelsAndMissingMeasuresReadAsTheyShould) {
    SampleTooth tooth;
    tooth.name = "17";
    tooth.rotation = Vector3f(1.5f, -2.25f, 0);
    tooth.tip = 3.14159;
    tooth.distance = 0.5f;
    // 10000 marks a measure that is missing; it reads as "--" instead of a number.
    readout.SetOverjetOverbite(10000, 2.5f);
    readout.ShowToothMove(&tooth);
    // Angles keep their sign, unlike the translations, since they have no second column. The bytes
    // C2 B0 are the degree sign in UTF-8.
    EXPECT_EQ(Text(9), "1.50 \xC2\xB0");
    EXPECT_EQ(Text(10), "-2.25 \xC2\xB0");
    EXPECT_EQ(Text(11), "0.00 \xC2\xB0");
    EXPECT_EQ(Text(18), "3.14 \xC2\xB0");
    EXPECT_EQ(Text(19), "0.00 \xC2\xB0");
    EXPECT_EQ(Text(20), "0.50 mm");
    EXPECT_EQ(Text(21), "--");
    EXPECT_EQ(Text(22), "2.50 mm");
    // The label of tooth 17, "D8", is split over two texts, the letter and the digit.
    EXPECT_EQ(Text(15), "D");
    EXPECT_EQ(Text(16), "8");
    for (int i : {3, 4, 5, 12, 13, 14}) EXPECT_EQ(Text(i), "-") << i;
    EXPECT_EQ(Text(23), "(degree)");
    EXPECT_EQ(Text(26), "Distance:");

    // A number without a label leaves both label texts empty.
    tooth.name = "40";
    readout.SetOverjetOverbite(-1.25f, 10000);
    readout.ShowToothMove(&tooth);
    EXPECT_EQ(Text(21), "-1.25 mm");
    EXPECT_EQ(Text(22), "--");
    EXPECT_EQ(Text(15), "");
    EXPECT_EQ(Text(16), "");
    // A null tooth is allowed and leaves the label empty.
    readout.ShowToothMove(nullptr);
    EXPECT_EQ(Text(15), "");
}

// Numbers 1 to 32 form four blocks of eight. Notation 1 returns the number itself. In notation 2
// the digit falls from 8 to 1 in the first and third blocks and rises in the others: 1 gives A8, 9
// gives B1. The third block is D and the fourth C. Notation 3 puts a block digit from 1 to 4
// first, so 17 gives 38. A number outside the range or an unknown notation gives an empty label.
TEST(ToothLabel, FollowsEachNotation) {
    const struct {
        const char* number;
        int notation;
        const char* label;
    } cases[] = {
        {"1", 2, "A8"},  {"8", 2, "A1"},  {"9", 2, "B1"},  {"16", 2, "B8"}, {"17", 2, "D8"},
        {"24", 2, "D1"}, {"25", 2, "C1"}, {"32", 2, "C8"}, {"1", 3, "18"},  {"9", 3, "21"},
        {"17", 3, "38"}, {"32", 3, "48"}, {"7", 1, "7"},   {"9", 1, "9"},   {"25", 1, "25"}, {"33", 2, ""},   {"0", 3, ""},
        {"5", 4, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MoveInfoAssembly::ToothLabel(c.number, c.notation), c.label) << c.number;
}

TEST_F(ReadoutTest, PlacesTextsAtTheDisplayPointsOfTheirWorldPoints) {
    // The view is set up before SetPosition, since a world point has a display point only with a
    // camera and a window size.
    ShowIn(1010, 500);
    readout.SetPosition(-980, 260, 0);
    double d[3];
    renderer->WorldToDisplay(-980 + 220, 260 - 38, 0, d);
    // The tight tolerance means that text positions are not rounded to whole pixels.
    EXPECT_NEAR(readout.GetText(7)->GetPosition()[0], d[0], 1e-9);
    EXPECT_NEAR(readout.GetText(7)->GetPosition()[1], d[1], 1e-9);
    // 18 world units are 9 pixels here; the label letter is 40 units.
    EXPECT_EQ(readout.GetText(0)->GetTextProperty()->GetFontSize(), 9);
    EXPECT_EQ(readout.GetText(15)->GetTextProperty()->GetFontSize(), 20);
    EXPECT_EQ(readout.GetText(16)->GetTextProperty()->GetFontSize(), 13);
    EXPECT_EQ(readout.GetText(23)->GetTextProperty()->GetFontSize(), 6);
    // The label meshes are placed directly in world units, unlike the texts, which need display
    // points.
    EXPECT_EQ(readout.GetLabelMesh(1)->GetPosition()[0], -980 + 62);
    EXPECT_EQ(readout.GetLabelMesh(1)->GetPosition()[1], 260 - 245);
}

// The nine buttons are three groups of three, with the axis as the index within a group, so axis 1
// owns buttons 1, 4 and 7. In the string from shown, character i stands for button i.
TEST_F(ToolTest, RotateHandlesShowOnlyTheSelectedAxis) {
    RotateHandleOverlay handles;
    handles.SetRenderer(renderer);
    handles.LoadImages();
    handles.AddToRenderer(renderer);
    handles.SetPosition(400, 100, 0);
    ImageButton* b = handles.GetButtons();
    auto shown = [&] {
        std::string s;
        for (int i = 0; i < 9; ++i) s += b[i].GetVisibility() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "000000000");
    // No handle shows before the first selection. The axis wraps around after three: three steps
    // end on axis 0 and the fourth on axis 1.
    handles.SelectNextAxis();
    handles.SelectNextAxis();
    handles.SelectNextAxis();
    EXPECT_EQ(shown(), "100100100");
    EXPECT_EQ(handles.GetSelectedAxis(), 0);
    handles.SelectNextAxis();
    handles.SetVisible(false);
    EXPECT_EQ(shown(), "000000000");
    handles.SetVisible(true);
    // Hiding must not lose the selection; showing again brings back axis 1 and no other handles.
    EXPECT_EQ(shown(), "010010010");
    EXPECT_TRUE(handles.IsVisible());
    // The id tells the group, 60, 61 or 62.
    EXPECT_EQ(b[1].GetId(), 60);
    EXPECT_EQ(b[4].GetId(), 61);
    EXPECT_EQ(b[7].GetId(), 62);
    int rect[4];
    handles.GetRect(rect);
    // Left, top, right and bottom again: from (400, 100) the handles reach 60 up, 30 down and 30
    // to the right.
    EXPECT_EQ(rect[0], 400);
    EXPECT_EQ(rect[3], 70);
    EXPECT_EQ(rect[2], 430);
    EXPECT_EQ(rect[1], 160);
    // -1 means that no handle is held.
    EXPECT_EQ(handles.GetHeldDirection(), -1);
}

TEST_F(ToolTest, SystemMenuPlacesItsButtonsAlongTheEdgesAndShowsItsLinkWhenAsked) {
    ShowIn(1010, 500);

    SystemMenuOverlay menu;
    menu.SetRenderer(renderer);
    menu.Init();
    menu.AddToRenderer(renderer);
    menu.ClearCaseText();
    EXPECT_EQ(menu.GetCaseLabel()->GetVisibility(), 0);
    EXPECT_STREQ(menu.GetCaseText()->GetInput(), "");

    // Every place is an offset from (-500, 240): button 2 lies 815 right and 525 down, which gives
    // (315, -285).
    menu.SetPosition(nullptr, -500, 240, 0);
    EXPECT_EQ(At(menu.GetButtons()[2])[0], 315);
    EXPECT_EQ(At(menu.GetButtons()[2])[1], -285);
    EXPECT_EQ(At(menu.GetButtons()[3])[0], -490);
    EXPECT_EQ(At(menu.GetButtons()[3])[1], -240);
    EXPECT_EQ(At(menu.GetButtons()[0])[0], -497);
    EXPECT_EQ(At(menu.GetButtons()[1])[0], -220);
    // 30 world units are 15 pixels.
    EXPECT_EQ(menu.GetCaseText()->GetTextProperty()->GetFontSize(), 15);
    EXPECT_EQ(menu.GetCaseLabel()->GetPosition()[0], -345);
    EXPECT_EQ(menu.GetCaseLabel()->GetPosition()[1], -339);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(menu.GetButtons()[i].GetId(), 51 + i);
    // The link and logo pictures stay hidden, the menu button shows.
    EXPECT_EQ(menu.GetButtons()[2].GetActor(0)->GetVisibility(), 0);
    EXPECT_EQ(menu.GetButtons()[3].GetActor(0)->GetVisibility(), 0);
    EXPECT_EQ(menu.GetButtons()[0].GetActor(0)->GetVisibility(), 1);
    // Shown by its panel, the link shows its normal picture only and answers a click.
    menu.ShowLink(true);
    EXPECT_EQ(menu.GetButtons()[2].GetActor(0)->GetVisibility(), 1);
    EXPECT_EQ(menu.GetButtons()[2].GetActor(1)->GetVisibility(), 0);
    // The click point is the middle of the picture's current bounds, so the check does not depend
    // on the picture's size.
    const double* link = menu.GetButtons()[2].GetActor(0)->GetBounds();
    EXPECT_TRUE(menu.GetButtons()[2].HitTest((link[0] + link[1]) / 2, (link[2] + link[3]) / 2));
    menu.ShowLink(false);
    EXPECT_EQ(menu.GetButtons()[2].GetActor(0)->GetVisibility(), 0);

    // A long case number is shown whole.
    const std::string number(72, '7');
    menu.SetCaseText(number);
    EXPECT_EQ(menu.GetCaseText()->GetInput(), number);
    EXPECT_EQ(menu.GetCaseLabel()->GetVisibility(), 1);
    menu.ClearCaseText();
    EXPECT_EQ(menu.GetCaseLabel()->GetVisibility(), 0);
}

TEST_F(ToolTest, LogoLettersRestInLineAndGlideInDuringStartUp) {
    LogoActors logo;
    logo.SetRenderer(renderer);
    logo.Build();
    logo.AddToRenderer(renderer);
    logo.SetPosition(0, 0, 0);
    // Returns the actor's live position, which is why the resting places are copied into an array
    // before the animation starts.
    auto pos = [&](int i) { return logo.GetActor(i)->GetPosition(); };
    EXPECT_EQ(pos(0)[0], -360);
    EXPECT_EQ(pos(0)[1], 240);
    EXPECT_EQ(pos(1)[0], -285);
    EXPECT_EQ(pos(1)[1], 225);
    EXPECT_EQ(pos(6)[0], 136);
    EXPECT_EQ(pos(6)[1], 236);
    EXPECT_EQ(pos(LogoActors::kMark)[0], -480);
    EXPECT_EQ(pos(LogoActors::kMark)[1], 420);
    double rest[6][2];
    for (int i = 0; i < 6; ++i) rest[i][0] = pos(i)[0], rest[i][1] = pos(i)[1];

    // At progress 0 letter i stands 30 * (i + 1) to the right of its resting place. Letter 0 is 50
    // above its line and letter 1 is 50 below. By progress 50 the height offset is gone, but the
    // shift to the right remains.
    logo.SetAnimationProgress(0);
    EXPECT_EQ(pos(0)[0], -330);
    EXPECT_EQ(pos(0)[1], 290);
    EXPECT_EQ(pos(1)[0], -225);
    EXPECT_EQ(pos(1)[1], 175);
    EXPECT_EQ(logo.GetActor(5)->GetScale()[0], 0);

    // The panel's timer: progress 2 for 11 ticks, then 2 more per tick up to 50.
    float progress = 0;
    int ticks = 0, count = 0;
    for (bool running = true; running;) {
        ++ticks;
        if (count <= 10) logo.SetAnimationProgress(2.0f);
        ++count;
        if (count > 10) {
            progress += 2.0f;
            logo.SetAnimationProgress(progress);
            if (progress >= 50.0f) running = false;
        }
    }
    // Tick 11 is the last to set the fixed 2 and also the first to add to the progress. Going from
    // 2 to 50 in steps of 2 takes 25 ticks, 11 to 35.
    EXPECT_EQ(ticks, 35);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(pos(i)[0], rest[i][0] + 30 * (i + 1), 1e-4) << i;
        EXPECT_NEAR(pos(i)[1], rest[i][1], 1e-4) << i;
    }
    EXPECT_NEAR(logo.GetActor(5)->GetScale()[0], 12, 1e-5);
    EXPECT_NEAR(pos(6)[0], -360 + 30 + 105 + 95 + 100 + 110 + 110 + 50 * 3.32, 1e-3);

    // Showing the logo brings the letters back but leaves the mark hidden.
    logo.SetVisible(true);
    EXPECT_EQ(logo.GetActor(LogoActors::kMark)->GetVisibility(), 0);
    EXPECT_EQ(logo.GetActor(3)->GetVisibility(), 1);
    logo.SetVisible(false);
    EXPECT_EQ(logo.GetActor(3)->GetVisibility(), 0);
}

// -1 means that no call has come yet; afterwards the field holds the last visibility as 0 or 1.
// Plane below uses the same rule for each jaw.
struct Annotated : IAnnotatedTooth {
    int shown = -1;
    void SetAnnotationVisible(bool visible) override { shown = visible; }
};
struct Plane : ISelectorPlane {
    int jaw[2] = {-1, -1};
    void SetVisible(bool visible, int j) override { jaw[j] = visible; }
};
// Jaw 0 has teeth and jaw 1 has none, so one object covers both outcomes of choosing an arch.
struct Arch : ISelectorArch {
    bool teeth[2] = {true, false};
    bool JawHasTeeth(int j) override { return teeth[j != 0]; }
};

TEST(ArchSelector, ShowsTheAnnotationOfItsToothAndChoosesAPlane) {
    ArchSelectorOverlay selector;
    selector.SetVisible(true);
    EXPECT_TRUE(selector.IsVisible());
    EXPECT_EQ(selector.GetButtons()[0].GetVisibility(), 1);
    Annotated tooth;
    selector.SetTooth(&tooth);
    // Hiding the selector is passed on to its tooth, whose annotation goes with it.
    selector.SetVisible(false);
    EXPECT_EQ(tooth.shown, 0);
    EXPECT_FALSE(selector.IsVisible());

    Plane plane;
    Arch arch;
    selector.SetOcclusalPlane(&plane);
    selector.SelectArch(0, &arch);
    EXPECT_EQ(plane.jaw[0], 1);
    EXPECT_EQ(plane.jaw[1], 0);
    // An arch without teeth can still be chosen: it becomes the selected one, but its plane stays
    // hidden, and the plane of the other jaw is switched off too.
    selector.SelectArch(1, &arch);
    EXPECT_EQ(plane.jaw[0], 0);
    EXPECT_EQ(plane.jaw[1], 0) << "the lower jaw has no teeth";
    EXPECT_EQ(selector.GetSelectedArch(), 1);
    // Only 0 and 1 are arches; 2 is ignored and the earlier choice stays.
    selector.SelectArch(2, &arch);
    EXPECT_EQ(selector.GetSelectedArch(), 1);

    selector.SetPosition(10, 20, 0);
    int rect[4];
    selector.GetRect(rect);
    // From (10, 20) the rectangle is 100 wide and reaches 100 up and 100 down, so top is 120 and
    // bottom -80.
    EXPECT_EQ(rect[0], 10);
    EXPECT_EQ(rect[1], 120);
    EXPECT_EQ(rect[2], 110);
    EXPECT_EQ(rect[3], -80);
}

}  // namespace
