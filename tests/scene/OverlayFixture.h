// An overlay renderer in a 1010 x 500 window, initialised over a package of
// pictures of known sizes, with tools of the outside subsystems that record
// where they are placed.
#pragma once

#include <algorithm>

#include "support/BookmarkBarDouble.h"
#include "SceneFixtures.h"
#include "support/OverlayStart.h"
#include "support/TestFolder.h"
#include "support/TimelineDouble.h"

#include "core/ResFilesCollection.h"
#include "scene/BitmapImageActor.h"
#include "scene/OverlayRenderer.h"
#include "scene/OverlayStandIns.h"

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace overlaytest {

using scenetest::Solid;

// NaN compares unequal to every number, so a check on a tool that was never placed fails instead
// of matching a 0 by chance. The call count tells a second placing at the same point from none.
struct Placed {
    std::array<float, 3> at{NAN, NAN, NAN};
    int calls = 0;
    void Record(float x, float y, float z) {
        at = {x, y, z};
        ++calls;
    }
};

class RecordingBookmarks : public BookmarkBarDouble {
public:
    Placed placed;
    // Records without calling the base, unlike the timeline below, so the double's own placing
    // doesn't run.
    void SetPosition(float x, float y, float z) override { placed.Record(x, y, z); }
};

class RecordingTimeline : public TimelineDouble {
public:
    Placed placed;
    // Set directly by the tests. It starts false, so the tool counts as hidden until a test says
    // otherwise.
    bool visible = false;
    void SetPosition(float x, float y, float z) override {
        placed.Record(x, y, z);
        // The base still gets the point, so whatever it derives from its position keeps up with
        // the layout.
        TimelineDouble::SetPosition(x, y, z);
    }
    bool IsVisible() override { return visible; }
};

class RecordingMultiTooth : public MultiToothMoveStandIn {
public:
    Placed placed;
    bool visible = false;
    void SetPosition(float x, float y, float z) override {
        placed.Record(x, y, z);
        MultiToothMoveStandIn::SetPosition(x, y, z);
    }
    bool IsVisible() override { return visible; }
};

// An arch-form tool with the chart library's ids, groups and group
// rectangles, recording where the overlay lays it out.
class RecordingArchForm : public IArchFormTool {
public:
    Placed placed;
    void SetOverlay(OverlayRenderer*) override {}
    // The ids run on without a gap across the groups: 2000 to 2007, 2008 to 2014 and 2015 to 2020.
    // An id therefore fixes both group and index; 2010 is Arch[2].
    void CreateButtons() override {
        for (int i = 0; i < 8; ++i) Move[i].SetId(2000 + i);
        for (int i = 0; i < 7; ++i) Arch[i].SetId(2008 + i);
        for (int i = 0; i < 6; ++i) Shape[i].SetId(2015 + i);
    }
    void Show(bool show) override { Shown = show; }
    bool IsShown() override { return Shown; }
    // Turns the one anchor from the overlay into one per group, which GetGroupRect then reads.
    // Laid out at (100, 0), the groups are anchored at (70, 0), (100, 240) and (100, -175).
    void LayoutButtons(float x, float y, float z) override {
        placed.Record(x, y, z);
        Anchors[0][0] = x - 30;
        Anchors[0][1] = y;
        Anchors[1][0] = x;
        Anchors[1][1] = y + 240;
        Anchors[2][0] = x;
        Anchors[2][1] = y - 400 + 225;
    }
    // The rectangle is left, top, right, bottom with y pointing up, so top is the larger number.
    // After a layout at (100, 0), group 0 gives 70, 130, 270, -600.
    void GetGroupRect(int group, int rect[4]) override {
        static const float kTop[3] = {50 + 80, 50, 50};
        static const float kBottom[3] = {600, 300, 200};
        // A group number out of range falls back to the nearest group, so 5 reads the tables at 2
        // and not past their end.
        const int g = std::clamp(group, 0, 2);
        const float ax = Anchors[g][0], ay = Anchors[g][1];
        rect[0] = static_cast<int>(ax);
        rect[1] = static_cast<int>(ay + kTop[g]);
        rect[2] = static_cast<int>(ax + 200);
        rect[3] = static_cast<int>(ay - kBottom[g]);
    }
    // The counts must match the array sizes below, because GetGroupButtons returns a bare pointer
    // and its caller has nothing else to stop at.
    int GetGroupCount(int group) override { return group == 0 ? 8 : group == 1 ? 7 : 6; }
    ImageButton* GetGroupButtons(int group) override { return group == 0 ? Move : group == 1 ? Arch : Shape; }
    void OnButton(ImageButton*) override {}
    void HidePointButtons() override {}

private:
    ImageButton Move[8], Arch[7], Shape[6];
    // One x, y pair per group. They are zero until LayoutButtons has run, so rectangles read
    // before that lie around the origin.
    float Anchors[3][2] = {};
    bool Shown = false;
};

// A jaw-bone tool with the bone library's ids and hit rectangle, recording
// where the overlay lays it out.
class RecordingJawBone : public IJawBoneTool {
public:
    Placed placed;
    // Must come before CreateButtons, which adds the buttons to this renderer.
    void SetRenderer(vtkRenderer* renderer) override { Renderer = renderer; }
    void CreateButtons() override {
        for (int i = 0; i < 2; ++i) {
            Buttons[i].SetId(2300 + i);
            Buttons[i].AddToRenderer(Renderer);
        }
    }
    void ReleaseButtons(int) override {}
    void Layout(float x, float y, float z) override {
        placed.Record(x, y, z);
        AnchorX = x;
        AnchorY = y;
    }
    // Same corner order as the arch-form groups. An anchor of (40, 170) gives 40, 370, 240, -430,
    // the very rectangle the reference-state tool has there, so the two overlap and the order of
    // asking decides.
    void GetBounds(int rect[4]) override {
        rect[0] = static_cast<int>(AnchorX);
        rect[1] = static_cast<int>(AnchorY + 200);
        rect[2] = static_cast<int>(AnchorX + 200);
        rect[3] = static_cast<int>(AnchorY - 600);
    }
    int GetButtonCount() override { return 2; }
    ImageButton* GetButtons() override { return Buttons; }

private:
    ImageButton Buttons[2];
    // Borrowed from the overlay, not owned.
    vtkRenderer* Renderer = nullptr;
    float AnchorX = 0, AnchorY = 0;
};

class RecordingReference : public ReferenceStateStandIn {
public:
    Placed placed;
    void SetPosition(float x, float y, float z) override {
        placed.Record(x, y, z);
        ReferenceStateStandIn::SetPosition(x, y, z);
    }
};

// A type library the overlay only holds.
class TypeLibraryStandIn : public ITypeLibrary {};

// The tools it made, owned by the overlay.
struct RecordingFactory : OverlayToolFactory {
    // Each pointer is null until its Create method has run. They don't keep the tools alive, so
    // they may be used only as long as the overlay holds its tools.
    RecordingBookmarks* bookmarks = nullptr;
    RecordingTimeline* timeline = nullptr;
    RecordingMultiTooth* multiTooth = nullptr;
    RecordingArchForm* archForm = nullptr;
    RecordingJawBone* jawBone = nullptr;
    RecordingReference* reference = nullptr;
    std::unique_ptr<IBookmarkBarTool> CreateBookmarkBar() override { return Made(bookmarks); }
    std::unique_ptr<ITimelineTool> CreateTimeline() override { return Made(timeline); }
    std::unique_ptr<IMultiToothMoveTool> CreateMultiToothMove() override { return Made(multiTooth); }
    std::unique_ptr<IArchFormTool> CreateArchFormTool() override { return Made(archForm); }
    std::unique_ptr<IJawBoneTool> CreateJawBoneTool() override { return Made(jawBone); }
    std::unique_ptr<IReferenceStateTool> CreateReferenceStateTool() override { return Made(reference); }
    std::unique_ptr<ITypeLibrary> CreateTypeLibrary(int) override { return std::make_unique<TypeLibraryStandIn>(); }

private:
    // Takes the tool type from the member passed in, notes the bare pointer there and gives the
    // ownership away. The return then converts to a pointer to the interface. A second call would
    // overwrite the first pointer.
    template <class Tool>
    static std::unique_ptr<Tool> Made(Tool*& record) {
        auto tool = std::make_unique<Tool>();
        record = tool.get();
        return tool;
    }
};

// The pictures are plain areas of one colour, with sizes the tests rely on when they aim at a
// point inside a button. The loop makes three pictures for each of the 29 toolbar buttons.
inline scenetest::PackageSpec ToolPictures() {
    scenetest::PackageSpec spec;
    auto add = [&](const std::string& name, int w, int h, scenetest::Rgb c) { spec.pictures.push_back({name, Solid(w, h, c)}); };
    for (int i = 0; i < 29; ++i) {
        add("toolbar_" + std::to_string(i), 41, 41, {90, 120, 160});
        add("toolbar1_" + std::to_string(i), 41, 41, {200, 160, 60});
        add("toolbartip_" + std::to_string(i), 61, 21, {240, 240, 200});
    }
    add("sys0", 31, 31, {50, 90, 150});
    add("doctorText", 51, 21, {50, 90, 150});
    add("linkA", 81, 21, {50, 90, 150});
    add("linkB", 81, 21, {90, 130, 190});
    add("VintrelLogo", 101, 41, {50, 90, 150});
    // Gives nine names, from Xturnright to Zsel.
    for (const char* axis : {"X", "Y", "Z"})
        for (const char* kind : {"turnright", "turnleft", "sel"}) add(std::string(axis) + kind, 31, 31, {180, 60, 60});
    add("slide", 91, 11, {150, 170, 200});
    add("bar", 11, 21, {240, 240, 240});
    add("SetReference", 61, 31, {60, 160, 60});
    add("CancelReference", 61, 31, {160, 60, 60});
    add("afcUpArch", 91, 37, {60, 60, 160});
    add("afcDownArch", 91, 37, {160, 60, 60});
    spec.meshes = {"moveinfo", "ToothAngle", "caseID", "Vexalin_o1", "Vexalin_r2", "Vexalin_t", "Vexalin_h",
                   "Vexalin_o2", "Vexalin_r1", "Vexalin_x", "zorv"};
    return spec;
}

class OverlayTest : public ::testing::Test {
protected:
    // The package has to be read before the overlay starts, as StartOverlay is handed its address.
    // A failed assertion here makes the test framework skip the test body.
    void SetUp() override {
        ASSERT_TRUE(package.Read(scenetest::WritePackage(folder.path(), ToolPictures())));
        StartOverlay(window, overlay, &package, &factory);
    }
    // The call fills four values, of which the tests need x and y.
    std::array<double, 2> World(int x, int y) {
        double w[4];
        overlay->DisplayToWorldAtFocus(x, y, w);
        return {w[0], w[1]};
    }
    std::array<double, 2> Display(double x, double y) {
        double d[3];
        overlay->WorldToDisplay(x, y, 0, d);
        return {d[0], d[1]};
    }
    // A display point whose world point is (x, y).
    std::array<int, 2> DisplayInt(double x, double y) {
        // The window is 500 pixels high and shows 1000 world units, so a pixel is 2 units and
        // rounding can shift the point by up to 1. Tests therefore aim several units inside a
        // button.
        const auto d = Display(x, y);
        return {static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1]))};
    }
    // The pointer leads into the actor, so its values change with the next layout. Copy the number
    // to compare before and after.
    static const double* Pos(ImageButton& b) { return b.GetActor(0)->GetPosition(); }

    // Members are destroyed from the last to the first, so the package outlives the overlay and
    // the window, and the folder outlives the package.
    TestFolder folder;
    ResFilesCollection package;
    vtkNew<vtkRenderWindow> window;
    vtkSmartPointer<OverlayRenderer> overlay = vtkSmartPointer<OverlayRenderer>::Take(OverlayRenderer::New());
    RecordingFactory factory;
};

}  // namespace overlaytest
