// The arch-form chart library: which file each chart comes from, saving,
// showing and editing the current chart.
#include "model/ArchFormChartLibrary.h"

#include "ModelFixtures.h"
#include "model/ArchFormChart.h"
#include "model/IArchCase.h"
#include "model/ModelToolFactory.h"
#include "scene/BitmapImageActor.h"
#include "scene/OverlayRenderer.h"
#include "model/OcclusalPlane.h"
#include "platform/ui.h"
#include "support/TestFolder.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

#include <vtkTransform.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using testsupport::ExpectNear;

namespace {

using fixtures::ArchPanel;

// Points 0 and 6 at x = -25 and 25 serve as markers below: the x of an end point tells which file
// a chart was loaded from.
const char* const kStandard = "AFC\nx\n-25,-30\n-20,-10\n-12,2\n0,6\n12,2\n20,-10\n25,-30\n";

// A chart file of the standard points moved by (dx, 0, 0).
std::string ChartFile(double dx) {
    // Builds the file in memory without the library's own saving. The points are set directly, so
    // no occlusal plane is involved, and the shift travels in the user transform.
    auto chart = vtkSmartPointer<ArchFormChart>::Take(ArchFormChart::New());
    Vector3d p[7];
    ArchFormChart::ParseStandardArchForm(kStandard, p, nullptr);
    for (int i = 0; i < 7; ++i) chart->SetControlPoint(i, p[i]);
    vtkNew<vtkTransform> t;
    t->Translate(dx, 0, 0);
    chart->SetUserTransform(t);
    // The buffer is sized before writing: 16 bytes of header, then whatever the chart says it
    // needs.
    std::string bytes(16 + chart->GetByteSize(), '\0');
    const float n = 7.0f;
    std::memcpy(&bytes[12], &n, 4);
    // Writing starts behind the header, whose last four bytes were just given the point count.
    int offset = 16;
    chart->WriteBytes(bytes.data(), offset);
    return bytes;
}

// The common setting: a case with one tooth in the upper jaw, a flat plane, a program folder with
// the standard text and an empty chart folder in the case. The library is handed pointers to the
// panel and the plane. Both are declared before it and so are destroyed after it, and the arch
// precedes the panel built on it.
struct Library : testing::Test {
    fixtures::Arch a;
    ArchPanel panel{a.arch};
    OcclusalPlane plane;
    ArchFormChartLibrary library;
    TestFolder program, caseFolder;
    std::filesystem::path std_;

    void SetUp() override {
        // A single upper tooth. The lower jaw stays empty on purpose, which the test on selecting
        // a jaw without teeth depends on.
        a.AddTooth(5);
        for (int jaw = 0; jaw < 2; ++jaw) {
            plane.SetPlanePoints(jaw, Vector3d(-20, -30, 0), Vector3d(0, 5, 0), Vector3d(20, -30, 0));
            plane.RefreshPoints(jaw, false);
        }
        // The fallback text belongs to the program and not to the case. Tests reach it by passing
        // this folder to each LoadChart or ReloadChart call.
        std::filesystem::create_directories(program.path() / "ArchFormChart");
        TestFolder::WriteFile(program.path() / "ArchFormChart" / "StandardArchForm.txt", kStandard);
        std_ = caseFolder.path() / "Working Folder" / "Std.Arch";
        std::filesystem::create_directories(std_);
        // The case and the plane are set before the charts are created, and every library built by
        // hand in these tests keeps that order.
        library.SetCase(&panel);
        library.SetOcclusalPlane(&plane);
        library.CreateCharts();
        // This call takes the case folder, the one that contains std_, so scanning looks there.
        // The folder with the standard text goes to LoadChart instead.
        library.SetProgramFolder(caseFolder.path().string());
    }
    // Names the source of the upper chart by a number: -15 for a file shifted by 10, -5 for one
    // shifted by 20 and -25 for the standard text.
    double UpperX0() const { return library.GetUpperChart()->GetControlPoint(0).x; }
};

}  // namespace

TEST_F(Library, DoctorBeatsDefaultAndReloadTakesDefault) {
    TestFolder::WriteFile(std_ / "UArchDoctor.ac", ChartFile(10));
    TestFolder::WriteFile(std_ / "UArchDefault.ac", ChartFile(20));
    // A file that is no chart. It is still included in the file count of 3 but must not disturb
    // the choice of a chart.
    TestFolder::WriteFile(std_ / "notes.txt", "x");
    library.ScanArchFiles();
    EXPECT_EQ(library.GetFileCount(), 3);
    library.LoadChart(program.path().string(), 0);
    EXPECT_NEAR(UpperX0(), -25 + 10, 1e-5);
    // Loading alone does not show a chart. It becomes visible further down, once the jaw has been
    // selected.
    EXPECT_FALSE(library.GetUpperChart()->GetVisibility());
    library.ReloadChart(program.path().string());  // no current arch: nothing
    EXPECT_NEAR(UpperX0(), -25 + 10, 1e-5);
    library.SelectArch(&panel, 0);
    // The same call as before, now with a current arch. It passes over the doctor's file, although
    // that still exists, and takes the default with its shift of 20.
    library.ReloadChart(program.path().string());
    EXPECT_NEAR(UpperX0(), -25 + 20, 1e-5);
    EXPECT_TRUE(library.GetUpperChart()->GetVisibility());
}

TEST_F(Library, DamagedFilesFallBackToTheNextSource) {
    // Six bytes, less than a header, so the reader refuses the file and the default is next in
    // line.
    TestFolder::WriteFile(std_ / "UArchDoctor.ac", "broken");
    TestFolder::WriteFile(std_ / "UArchDefault.ac", ChartFile(20));
    library.ScanArchFiles();
    // Each damaged file is named to the user.
    platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
    library.LoadChart(program.path().string(), 0);
    EXPECT_NEAR(UpperX0(), -25 + 20, 1e-5);
    // The name stays the same, so no new scan is needed: LoadChart opens the file again and meets
    // the new content.
    TestFolder::WriteFile(std_ / "UArchDefault.ac", "broken too");
    library.LoadChart(program.path().string(), 0);
    EXPECT_NEAR(UpperX0(), -25, 1e-9);  // the standard arch form
    // The first load names the doctor's file. The second names the doctor's file again and then
    // the default, three messages in that order.
    ASSERT_EQ(answers.Prompts().size(), 3u);
    for (const auto& [prompt, name] : {std::pair{0, "UArchDoctor.ac"}, {1, "UArchDoctor.ac"}, {2, "UArchDefault.ac"}})
        EXPECT_NE(answers.Prompts()[prompt].text.find((std_ / name).string()), std::string::npos)
            << answers.Prompts()[prompt].text;
    // No chart folder at all: the standard file.
    std::filesystem::remove_all(std_);
    // A new scan is needed to forget the names of the files just removed.
    library.ScanArchFiles();
    EXPECT_EQ(library.GetFileCount(), 0);
    // The lower jaw this time: both jaws fall back to the same standard text.
    library.LoadChart(program.path().string(), 1);
    EXPECT_NEAR(library.GetLowerChart()->GetControlPoint(6).x, 25, 1e-9);
}

TEST_F(Library, OnlyPlacedChartsAreSavedAndDefaultsAreRecorded) {
    library.ScanArchFiles();
    library.LoadChart(program.path().string(), 0);
    library.LoadChart(program.path().string(), 1);
    // Both charts are loaded but neither has been placed, so this save must write nothing.
    library.SaveDoctorCharts();
    EXPECT_FALSE(std::filesystem::exists(std_ / "UArchDoctor.ac"));
    library.SelectArch(&panel, 0);
    // Acts on the current arch alone. The upper chart gets a transform and becomes one that can be
    // saved, while the lower one stays as loaded, which is why no lower file and no lower default
    // name are expected.
    library.MoveLeftRight(3);
    library.SaveDoctorCharts();
    library.SaveDefaultCharts();
    EXPECT_TRUE(std::filesystem::exists(std_ / "UArchDoctor.ac"));
    EXPECT_FALSE(std::filesystem::exists(std_ / "DArchDoctor.ac"));
    EXPECT_EQ(library.GetDefaultName(0), "UArchDefault.ac");
    EXPECT_EQ(library.GetDefaultName(1), "");
    // Read back: the move is in the points.
    ArchFormChartLibrary again;
    again.SetCase(&panel);
    again.SetOcclusalPlane(&plane);
    again.CreateCharts();
    again.SetProgramFolder(caseFolder.path().string());
    // Scanning comes before loading. Without it the new library would not know the file saved a
    // moment ago and would take the standard text.
    again.ScanArchFiles();
    again.LoadChart(program.path().string(), 0);
    // A move of 3 shifts x by 3, from -25 to -22, and leaves y alone. The coordinates pass through
    // floats in the file, hence the tolerance.
    ExpectNear(again.GetUpperChart()->GetControlPoint(0), Vector3d(-25 + 3, -30, 0), 1e-5);
}

// The doctor's chart, made from the standard text and edited, is saved as
// the case's chart file and read back equal at the next opening; a text the
// rule refuses is named and leaves nothing to save.
TEST_F(Library, TheDoctorsChartIsReadBackAsItWasSaved) {
    std::string doubledBack = kStandard, padded = kStandard;
    doubledBack.replace(doubledBack.find("\n20,-10\n"), 8, "\n-20,-10");
    // The front point becomes "0,-" followed by 600 blanks, a number cut off after its sign and a
    // very long line in one.
    padded.replace(padded.find("0,6"), 3, "0,-" + std::string(600, ' '));
    const struct {
        const char* what;
        std::string text;
        bool sound;
    } cases[] = {{"the standard form", kStandard, true},
                 {"a point doubling back", doubledBack, false},
                 {"a point \"0,-\" with padding", padded, false}};
    // The doctor's edits, the extremes of each included.
    const std::vector<std::function<void(ArchFormChartLibrary&)>> edits = {
        [](ArchFormChartLibrary& l) { l.MoveLeftRight(2); },
        [](ArchFormChartLibrary& l) { l.MoveUpDown(-1); },
        [](ArchFormChartLibrary& l) { l.RotateCounterClockwise(); },
        [](ArchFormChartLibrary& l) { l.ZoomIn(); },
        [](ArchFormChartLibrary& l) { l.MovePointPair(1, -0.5f); },
        [](ArchFormChartLibrary& l) { l.MovePointPair(2, 0.5f); },
        [](ArchFormChartLibrary& l) { for (int i = 0; i < 30; ++i) l.MovePointPair(2, -0.5f); },
        [](ArchFormChartLibrary& l) { for (int i = 0; i < 120; ++i) l.ZoomOut(); },
        [](ArchFormChartLibrary& l) { for (int i = 0; i < 1200; ++i) l.MoveLeftRight(1); },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the folder there is no chart from the previous case, so the standard text
        // written next is the only source LoadChart can use.
        std::filesystem::remove_all(std_);
        const auto text = program.path() / "ArchFormChart" / "StandardArchForm.txt";
        TestFolder::WriteFile(text, c.text);
        ArchFormChartLibrary first;
        first.SetCase(&panel);
        first.SetOcclusalPlane(&plane);
        first.CreateCharts();
        first.SetProgramFolder(caseFolder.path().string());
        first.ScanArchFiles();
        // Lives to the end of the round, so it also records prompts raised when the second library
        // opens the saved chart.
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        first.LoadChart(program.path().string(), 0);
        // The edits act on the current arch and would do nothing without this selection.
        first.SelectArch(&panel, 0);
        // The edits build on one another. Thirty presses of -0.5 ask for 15 mm a side, where
        // points 2 and 4 start 12 mm from the middle. Zooming out 120 times by 0.95 asks for a
        // factor of about 0.002, and 1200 steps of 1 ask for more than the 1000 mm the reader
        // accepts. After a refused text the same edits run and must still leave nothing to save.
        for (const auto& edit : edits) edit(first);
        first.SaveDoctorCharts();
        if (!c.sound) {
            ASSERT_EQ(answers.Prompts().size(), 1u);
            EXPECT_NE(answers.Prompts()[0].text.find(text.string()), std::string::npos) << answers.Prompts()[0].text;
            EXPECT_FALSE(std::filesystem::exists(std_ / "UArchDoctor.ac")) << "no chart the reader refuses";
            continue;
        }
        EXPECT_TRUE(answers.Prompts().empty());
        ASSERT_TRUE(std::filesystem::exists(std_ / "UArchDoctor.ac"));

        // A second library stands for the next opening of the case. It shares nothing with the
        // first but the case, the plane and the files on disk.
        ArchFormChartLibrary next;
        next.SetCase(&panel);
        next.SetOcclusalPlane(&plane);
        next.CreateCharts();
        next.SetProgramFolder(caseFolder.path().string());
        next.ScanArchFiles();
        next.LoadChart(program.path().string(), 0);
        EXPECT_TRUE(answers.Prompts().empty());
        ArchFormChart* saved = first.GetUpperChart();
        for (int k = 0; k < 7; ++k) {
            const Vector3d p = saved->GetControlPoint(k);
            double in[3] = {p.x, p.y, p.z}, shown[3];
            // The edits have given the saved chart its transform, so the pointer is set here. The
            // reloaded chart has that transform worked into its points, so the saved points are
            // sent through it before comparing.
            saved->GetUserTransform()->TransformPoint(in, shown);
            ExpectNear(next.GetUpperChart()->GetControlPoint(k), Vector3d(shown[0], shown[1], shown[2]), 1e-3);
        }
    }
}

TEST_F(Library, SelectingAJawWithoutTeethHidesBothButMakesItCurrent) {
    library.ScanArchFiles();
    library.LoadChart(program.path().string(), 0);
    library.LoadChart(program.path().string(), 1);
    library.SelectArch(&panel, 0);
    EXPECT_TRUE(library.GetUpperChart()->GetVisibility());
    library.SelectArch(&panel, 1);  // the lower jaw has no teeth
    // The choice is recorded even though there is nothing to show, and the upper chart is hidden
    // because its jaw is no longer the current one.
    EXPECT_EQ(library.GetCurrentArch(), 1);
    EXPECT_FALSE(library.GetUpperChart()->GetVisibility());
    EXPECT_FALSE(library.GetLowerChart()->GetVisibility());
    library.Show(true);
    EXPECT_TRUE(library.IsShown());
    // Makes the upper chart visible again, so that the following Show(false) really has something
    // to hide.
    library.ShowChart(true, 0);
    library.Show(false);
    EXPECT_FALSE(library.GetUpperChart()->GetVisibility());
}

TEST_F(Library, ZoomsAndTurnsOfTheCurrentChart) {
    library.ScanArchFiles();
    library.LoadChart(program.path().string(), 0);
    library.ZoomIn();  // no current arch: nothing
    EXPECT_EQ(library.GetUpperChart()->GetUserTransform(), nullptr);
    library.SelectArch(&panel, 0);
    library.ZoomIn();
    library.ZoomOut();
    auto* u = library.GetUpperChart()->GetUserTransform();
    ASSERT_NE(u, nullptr);
    // The two steps multiply, 1.05 * 0.95 = 0.9975, so zooming in and out again does not quite
    // return to 1. The next line pins the number itself, in case the expression is edited.
    EXPECT_NEAR(u->GetMatrix()->GetElement(0, 0), 1.05f * 0.95f, 1e-6);
    EXPECT_NEAR(u->GetMatrix()->GetElement(0, 0), 0.9975, 1e-6);

    library.SelectArch(&panel, 1);
    library.LoadChart(program.path().string(), 1);
    library.SelectArch(&panel, 1);
    // 360 turns have to add up to one full circle, so each is one degree. The matrix then returns
    // to the identity, apart from rounding gathered over 360 products.
    for (int i = 0; i < 360; ++i) library.RotateCounterClockwise();
    vtkMatrix4x4* m = library.GetLowerChart()->GetUserTransform()->GetMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m->GetElement(r, c), r == c ? 1.0 : 0.0, 1e-4);
    // The outermost pair widens by 0.5 on each side.
    const double before = (library.GetLowerChart()->GetControlPoint(0) - library.GetLowerChart()->GetControlPoint(6)).Length();
    // Here the pair comes first and the amount second, the reverse of the chart's own
    // MovePointPair.
    library.MovePointPair(0, 0.5f);
    EXPECT_NEAR((library.GetLowerChart()->GetControlPoint(0) - library.GetLowerChart()->GetControlPoint(6)).Length(),
                before + 1.0, 1e-5);
}

TEST(ArchFormButtons, HiddenAfterSetUpAndShownByGroup) {
    ArchFormChartLibrary tool;
    // The buttons are created and switched without an overlay, so this test needs no renderer.
    tool.SetOverlay(nullptr);
    tool.CreateButtons();
    tool.Show(false);
    // Collects the ids group by group, so the expected lists also fix the order of the groups and
    // of the buttons inside them.
    auto visibleNames = [&tool]() {
        std::vector<int> ids;
        for (int g = 0; g < 3; ++g)
            for (int i = 0; i < tool.GetGroupCount(g); ++i)
                if (tool.GetGroupButtons(g)[i].GetVisibility()) ids.push_back(tool.GetGroupButtons(g)[i].GetId());
        return ids;
    };
    EXPECT_TRUE(visibleNames().empty());
    EXPECT_EQ(tool.GetGroupButtons(2)[5].GetId(), 2020);
    tool.Show(true);
    // The edit switch comes with the arch buttons and stays through edits.
    EXPECT_EQ(visibleNames(), (std::vector<int>{2008, 2009, 2010}));
    tool.ShowEditButtons(true);
    EXPECT_EQ(visibleNames(), (std::vector<int>{2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010,
                                                2015, 2016, 2020}));
    tool.ShowEditButtons(false);
    EXPECT_EQ(visibleNames(), (std::vector<int>{2008}));
    // Ending the editing left a single button visible. The other arch buttons have to be brought
    // back before the layout and hover checks.
    tool.Show(true);
    tool.ShowEditButtons(true);
    tool.LayoutButtons(40, 170, 0);
    // Placed above the upper-arch button, inside the arch group's rectangle.
    EXPECT_DOUBLE_EQ(tool.GetGroupButtons(1)[0].GetActor(0)->GetPosition()[0], 40.0);
    // The layout was given y = 170, and this button lies 215 above it.
    EXPECT_DOUBLE_EQ(tool.GetGroupButtons(1)[0].GetActor(0)->GetPosition()[1], 385.0);
    // Hovering over the first button of the group opens further buttons of the same group, which
    // HidePointButtons closes again.
    tool.OnButton(&tool.GetGroupButtons(2)[0]);  // hover over "afcExpand"
    EXPECT_TRUE(tool.GetGroupButtons(2)[2].GetVisibility() && tool.GetGroupButtons(2)[4].GetVisibility());
    tool.HidePointButtons();
    EXPECT_FALSE(tool.GetGroupButtons(2)[3].GetVisibility());
    int rect[4];
    tool.GetGroupRect1(rect);
    // Copied into vectors because comparing the arrays themselves would compare addresses.
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{10, 300, 210, -430}));
    tool.GetGroupRect2(rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{40, 460, 240, 110}));
    tool.Show(false);
    EXPECT_TRUE(visibleNames().empty());
}

TEST(ArchFormButtons, TheOverlayMakesTheLibraryAsItsArchFormTool) {
    ModelToolFactory factory;
    vtkSmartPointer<OverlayRenderer> overlay = vtkSmartPointer<OverlayRenderer>::New();
    // The factory is set before Init so that the overlay has it when the tools are made. It is
    // declared before the overlay and therefore outlives it.
    overlay->SetToolFactory(&factory);
    overlay->Init();
    // The overlay returns the tool through a more general type. The cast gives null if the factory
    // made something else.
    auto* tool = dynamic_cast<ArchFormChartLibrary*>(overlay->GetArchFormTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->IsShown());
    EXPECT_FALSE(tool->GetGroupButtons(1)[1].GetVisibility());
}
