// An overlay renderer in a 1010 x 500 window, initialised over a package of
// pictures of known sizes, with tools of the outside subsystems that record
// where they are placed.
#pragma once

#include "SceneFixtures.h"
#include "TestFolder.h"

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
#include <string>

namespace overlaytest {

using scenetest::Solid;

struct Placed {
    std::array<float, 3> at{NAN, NAN, NAN};
    int calls = 0;
    void Record(float x, float y, float z) {
        at = {x, y, z};
        ++calls;
    }
};

class RecordingBookmarks : public BookmarkBarStandIn {
public:
    Placed placed;
    void SetPosition(float x, float y, float z) override { placed.Record(x, y, z); }
};

class RecordingTimeline : public TimelineStandIn {
public:
    Placed placed;
    bool visible = false;
    void SetPosition(float x, float y, float z) override {
        placed.Record(x, y, z);
        TimelineStandIn::SetPosition(x, y, z);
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

class RecordingArchForm : public ArchFormStandIn {
public:
    Placed placed;
    void LayoutButtons(float x, float y, float z) override {
        placed.Record(x, y, z);
        ArchFormStandIn::LayoutButtons(x, y, z);
    }
};

class RecordingJawBone : public JawBoneStandIn {
public:
    Placed placed;
    void Layout(float x, float y, float z) override {
        placed.Record(x, y, z);
        JawBoneStandIn::Layout(x, y, z);
    }
};

class RecordingReference : public ReferenceStateStandIn {
public:
    Placed placed;
    void SetPosition(float x, float y, float z) override {
        placed.Record(x, y, z);
        ReferenceStateStandIn::SetPosition(x, y, z);
    }
};

// The tools it made stay owned by the overlay.
struct RecordingFactory : OverlayToolFactory {
    RecordingBookmarks* bookmarks = nullptr;
    RecordingTimeline* timeline = nullptr;
    RecordingMultiTooth* multiTooth = nullptr;
    RecordingArchForm* archForm = nullptr;
    RecordingJawBone* jawBone = nullptr;
    RecordingReference* reference = nullptr;
    IBookmarkBarTool* CreateBookmarkBar() override { return bookmarks = new RecordingBookmarks; }
    ITimelineTool* CreateTimeline() override { return timeline = new RecordingTimeline; }
    IMultiToothMoveTool* CreateMultiToothMove() override { return multiTooth = new RecordingMultiTooth; }
    IArchFormTool* CreateArchFormTool() override { return archForm = new RecordingArchForm; }
    IJawBoneTool* CreateJawBoneTool() override { return jawBone = new RecordingJawBone; }
    IReferenceStateTool* CreateReferenceStateTool() override { return reference = new RecordingReference; }
};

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
    for (const char* axis : {"X", "Y", "Z"})
        for (const char* kind : {"turnright", "turnleft", "sel"}) add(std::string(axis) + kind, 31, 31, {180, 60, 60});
    add("slide", 91, 11, {150, 170, 200});
    add("bar", 11, 21, {240, 240, 240});
    add("SetReference", 61, 31, {60, 160, 60});
    add("CancelReference", 61, 31, {160, 60, 60});
    spec.meshes = {"moveinfo", "ToothAngle", "caseID", "Vexalin_o1", "Vexalin_r2", "Vexalin_t", "Vexalin_h",
                   "Vexalin_o2", "Vexalin_r1", "Vexalin_x", "zorv"};
    return spec;
}

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(package.Read(scenetest::WritePackage(folder.path(), ToolPictures())));
        window->SetSize(1010, 500);
        window->AddRenderer(overlay);
        overlay->SetResourcePackage(&package);
        overlay->SetToolFactory(&factory);
        overlay->Init();
        overlay->Layout(1010, 500);
    }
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
        const auto d = Display(x, y);
        return {static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1]))};
    }
    static const double* Pos(ImageButton& b) { return b.GetActor(0)->GetPosition(); }

    TestFolder folder;
    ResFilesCollection package;
    vtkNew<vtkRenderWindow> window;
    vtkSmartPointer<OverlayRenderer> overlay = vtkSmartPointer<OverlayRenderer>::Take(OverlayRenderer::New());
    RecordingFactory factory;
};

}  // namespace overlaytest
