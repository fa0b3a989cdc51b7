// The working panel's window commands (tooth-data settings, tooth naming,
// the web page), the arch-form tool's dispatcher rows and a second press of
// play, against recording parts and the real arch-form charts.
#include "support/CaseTestAccess.h"
#include "support/PanelCaseFixture.h"

#include "app/CMenuList.h"
#include "app/IToothNamingDialog.h"
#include "app/ToolButtonTable.h"
#include "core/VexalinRegEditInfo.h"
#include "model/ArchFormChart.h"
#include "model/ArchFormChartLibrary.h"
#include "platform/fs.h"
#include "scene/ImageButton.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <vtkMatrix4x4.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Notes each run: whether it got the overlay's read-out and the panel as parent.
struct NamingDialog : IToothNamingDialog, fakes::Recorder {
    // The expected read-out is fixed when the dialog is made, so RunModal compares it by address
    // with the one the command hands over.
    NamingDialog(fakes::Log* log, MoveInfoAssembly* expected, Window* panel)
        : Recorder(log, "NamingDialog"), expected(expected), panel(panel) {}
    ~NamingDialog() override { Note("~"); }
    void RunModal(MoveInfoAssembly* readout, Window* parent) override {
        // A null read-out counts as "(other)" even when the expected one is null too, so a panel
        // without a read-out cannot match by accident.
        Note(std::string("RunModal") + (readout && readout == expected ? "(readout)" : "(other)") +
             (parent == panel ? "(panel)" : "(other)"));
    }
    MoveInfoAssembly* expected;
    Window* panel;
};

class PanelCommands : public PanelCase {
protected:
    // The creator goes into parts after Start, so it takes effect only if the panel looks it up
    // when the command arrives. The lambda reads panel at each call, not when it is set. A fatal
    // failure inside Start leaves only Start, hence the check before going on.
    void StartWithNaming() {
        Start(true);
        if (HasFatalFailure()) return;
        parts.CreateToothNamingDialog = [this] {
            return std::make_unique<NamingDialog>(&log, panel->GetOverlayRenderer()->GetMoveInfo(), panel);
        };
    }
    // SendMessage returns once the panel has handled the command; the event pass after it delivers
    // whatever that handling left queued in Qt, so the log is complete when the caller looks.
    void Command(UINT id) {
        SendMessage(panel->GetSafeHwnd(), WM_COMMAND, id, 0);
        QApplication::processEvents();
    }
    // Calls the dispatcher directly with a button that carries nothing but its id. The button dies
    // when Press returns, so the panel must not hold on to the pointer. Unlike Command, this runs
    // no queued events.
    void Press(int id) {
        ImageButton button;
        button.SetId(id);
        panel->OnToolButton(&button);
    }
    // Keeps the calls of one part in logged order. The dot belongs to the prefix, so "Timeline"
    // would not pick up a part whose name merely begins that way.
    Calls Of(const std::string& part) const {
        Calls calls;
        for (const std::string& call : log)
            if (call.rfind(part + ".", 0) == 0) calls.push_back(call);
        return calls;
    }
};

TEST_F(PanelCommands, ToothDataSettingsWindowIsMadeOnceWithACaseAndGetsThePanelEachTime) {
    StartWithNaming();
    Command(CDisplayPanel::kToothDataSettingsCommand);
    EXPECT_EQ(Of("ToothDataSettingWindow"), Calls{}) << "no case: nothing";

    panel->OpenCase(WriteSample("case"));
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    // Drops what opening the case logged, so the list below holds the work of the two commands
    // alone.
    log.clear();
    Command(CDisplayPanel::kToothDataSettingsCommand);
    Command(CDisplayPanel::kToothDataSettingsCommand);
    // Two commands give a single CreateHidden, while SetCaseWindow comes before each Show: the
    // kept window is handed the panel again before it reappears.
    const Calls expected = {"ToothDataSettingWindow.CreateHidden", "ToothDataSettingWindow.SetCaseWindow",
                            "ToothDataSettingWindow.Show(1)", "ToothDataSettingWindow.SetCaseWindow",
                            "ToothDataSettingWindow.Show(1)"};
    EXPECT_EQ(Of("ToothDataSettingWindow"), expected);

    // The naming dialog: one run per command, over the panel, telling the
    // overlay's move read-out; each goes when its run ends.
    log.clear();
    Command(CMenuList::kToothNaming);
    Command(CMenuList::kToothNaming);
    // The "~" between the two runs shows that the first dialog is destroyed before the second is
    // made; a kept dialog would log both runs first.
    const Calls naming = {"NamingDialog.RunModal(readout)(panel)", "NamingDialog.~",
                          "NamingDialog.RunModal(readout)(panel)", "NamingDialog.~"};
    EXPECT_EQ(Of("NamingDialog"), naming);

    // The kept window goes with the panel.
    testsupport::AnswerYesToUnkeptMoves letGo;
    panel->CaseWindow().CloseCase();
    // Cleared after the case is closed, so the count below sees only what the frame's destruction
    // brings about.
    log.clear();
    frame.reset();
    // The panel goes with the frame, which leaves this plain pointer dangling; it is nulled so
    // that nothing after this point can use it.
    panel = nullptr;
    EXPECT_EQ(std::count(log.begin(), log.end(), "ToothDataSettingWindow.~"), 1);
}

TEST_F(PanelCommands, WithoutCreatorsBothCommandsDoNothing) {
    Start(false);
    panel->OpenCase(WriteSample("case"));
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    // Stands by with no answers and is used only for its record: a command that reports the absent
    // creator in a message box would show up in Prompts.
    platform::Responder none{std::initializer_list<platform::Answer>{}};
    Command(CDisplayPanel::kToothDataSettingsCommand);
    Command(CMenuList::kToothNaming);
    EXPECT_TRUE(none.Prompts().empty());
    EXPECT_NE(panel->GetCase().Arch(), nullptr);
}

TEST_F(PanelCommands, TheProductPageGoesToTheDesktopWithoutWaitingAndAMissingOpenerIsSaid) {
    Start(false);
    // An opener that notes its page at once and ends only when the test opens
    // its gate (or after 20 seconds, so that a press that waits for it returns).
    const std::string opener = user / "opener.sh", opened = user / "opened.txt", gate = user / "gate";
    {
        // The inner scope closes the stream before the script is run. Otherwise its text might
        // still sit in the buffer, and Linux refuses to execute a file that is open for writing.
        std::ofstream script(opener);
        // Appending rather than overwriting makes a second launch visible: it would add another
        // page line and break the exact comparisons below.
        script << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n"
               << "i=0\nwhile [ ! -e '" << gate << "' ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done\n"
               << "echo done >> '" << opened << "'\n";
    }
    // A file made by ofstream has no execute permission, so the script could not be started as a
    // program without this.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    user.env().Set("MALVORA_OPENER", opener);

    Press(toolbutton::kWebPage);
    // No maker's address set: the product page of the program folder, not the help.
    const std::string page = std::string(MALVORA_PROGRAM_FOLDER) + "/Malvora.html\n";
    std::string text;
    // The press came back with the opener still held at its gate...
    ASSERT_TRUE(QTest::qWaitFor([&] { return files::ReadFile(opened, text) && !text.empty(); }, 5000));
    // This also proves that the press did not wait. Had it waited, the script would have run out
    // its 200 rounds before the gate existed and the file would already end in "done".
    EXPECT_EQ(text, page);
    // ...and the opener goes on by itself once let through.
    ASSERT_TRUE(files::ReplaceFile(gate, ""));
    ASSERT_TRUE(QTest::qWaitFor([&] { return files::ReadFile(opened, text) && text.find("done") != std::string::npos; },
                                5000));
    EXPECT_EQ(text, page + "done\n");

    user.env().Set("MALVORA_OPENER", user / "no-such-opener");
    platform::Responder ok({platform::Answer::Id(IDOK)});
    Press(toolbutton::kWebPage);
    // Fatal, because the next line indexes the first prompt.
    ASSERT_EQ(ok.Prompts().size(), 1u);
    EXPECT_NE(ok.Prompts()[0].text.find("Malvora.html"), std::string::npos) << ok.Prompts()[0].text;
}

TEST_F(PanelCommands, TheWebLinkOpensTheAddressTheProgramsSettingsGive) {
    Start(false);
    const std::string opener = user / "opener.sh", opened = user / "opened.txt";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    user.env().Set("MALVORA_OPENER", opener);
    // Set after Start, so the press has to read the address at the moment it is made. It then
    // takes the place of the program folder's page.
    VexalinRegEditInfo::SetMakerPage("https://maker.example/malvora");
    Press(toolbutton::kWebPage);
    std::string text;
    ASSERT_TRUE(QTest::qWaitFor([&] { return files::ReadFile(opened, text) && !text.empty(); }, 5000));
    EXPECT_EQ(text, "https://maker.example/malvora\n");
}

TEST_F(PanelCommands, PlayPressedAgainWhileTheDemonstrationRunsStartsNoSecondOne) {
    Start(true);
    panel->OpenCase(WriteSample("case"));
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    auto* timeline = dynamic_cast<fakes::Timeline*>(panel->GetOverlayRenderer()->GetTimeline());
    ASSERT_NE(timeline, nullptr);
    // With 2 as the total the run covers steps 0, 1 and 2, which is the shortest one that has a
    // middle step to press play in.
    timeline->totalSteps = 2;
    log.clear();
    // Before the first tick, and at the tick after which the next step is the last.
    Press(toolbutton::kPlayPlan);
    Press(toolbutton::kPlayPlan);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::find(log.begin(), log.end(), "Timeline.ShowStepNumber(1)") != log.end(); }, 10000));
    // Step 1 is on show, yet the running counter already equals the last step. A guard that only
    // asked whether the counter is below the last step would let the next press start over.
    EXPECT_EQ(PanelTestAccess::DemoStepOf(*panel), PanelTestAccess::DemoLastStepOf(*panel));
    Press(toolbutton::kPlayPlan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PanelTestAccess::IsDemoRunning(*panel); }, 10000));
    // RebuildSteps and GoToStep(0,-1) occur once each. A second demonstration started by either
    // extra press would repeat them, and two runs side by side would double later steps.
    const Calls expected = {"Timeline.RebuildSteps",      "Timeline.GoToStep(0,-1)",    "Timeline.ShowStepNumber(0)",
                            "Timeline.GoToStep(1,-1)",    "Timeline.ShowStepNumber(1)", "Timeline.GoToStep(2,-1)",
                            "Timeline.ShowStepNumber(2)", "Timeline.UnhighlightNodes"};
    EXPECT_EQ(Of("Timeline"), expected);
    EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), 2);
}

// A tool window with a real dialog of 300 x 200 that notes the panel's calls.
struct PlacedWindow : IToolWindow, fakes::Recorder {
    using Recorder::Recorder;
    ~PlacedWindow() override { Note("~"); }
    // Notes the call before trying, so a failed creation is logged as well. The dialog starts at
    // 5,5, far from the corner the test expects, so only a move made by the panel can satisfy the
    // position check.
    bool CreateHidden(Window* parent) override {
        Note("CreateHidden");
        if (!dialog.CreateModeless(parent)) return false;
        dialog.MoveWindow(5, 5, 300, 200);
        return true;
    }
    void SetCaseWindow(ICaseWindow*) override { Note("SetCaseWindow"); }
    void Show(bool show) override {
        Note("Show" + fakes::Flag(show));
        dialog.ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
    // Lends the member's address; it is valid only as long as this object lives.
    Window* GetWindow() override { return &dialog; }
    // The title is how the test finds this dialog among the top-level windows.
    Dialog dialog{"placed"};
};

TEST_F(PanelCommands, HeightCheckWindowIsMadeOnceAndPlacedAtThePanelsTopRight) {
    Start(true);
    if (HasFatalFailure()) return;
    // A copy of the creator in place so far, captured by value below. Calling
    // parts.CreateToolWindow from inside the replacement would call the replacement itself without
    // end.
    auto earlier = parts.CreateToolWindow;
    parts.CreateToolWindow = [this, earlier](PanelPartFactory::ToolWindow kind) -> std::unique_ptr<IToolWindow> {
        if (kind == PanelPartFactory::ToolWindow::HeightVerify) return std::make_unique<PlacedWindow>(&log, "HeightWindow");
        return earlier(kind);
    };
    // Both case menus list it, enabled.
    for (bool withCase : {false, true}) {
        if (withCase) panel->OpenCase(WriteSample("case"));
        // Fresh for each pass, so a menu that fails to appear leaves the list empty and the search
        // fails, instead of finding the items of the pass before.
        std::vector<platform::MenuChoice> items;
        // Takes the items from the popup menu and answers with command 0, so no listed command
        // runs. Other prompts get nullopt, which means this responder does not answer them.
        platform::Responder menu([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::PopupMenu) return std::nullopt;
            items = p.items;
            return platform::Answer::Command(0);
        });
        Press(toolbutton::kSystemMenu);
        QApplication::processEvents();
        auto item = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.id == CMenuList::kHeightCheck; });
        ASSERT_NE(item, items.end()) << withCase;
        EXPECT_EQ(item->text, "测量高度");
        EXPECT_TRUE(item->enabled) << withCase;
    }
    log.clear();
    Command(CMenuList::kHeightCheck);
    Command(CMenuList::kHeightCheck);
    const Calls expected = {"HeightWindow.CreateHidden", "HeightWindow.SetCaseWindow", "HeightWindow.Show(1)",
                            "HeightWindow.SetCaseWindow", "HeightWindow.Show(1)"};
    EXPECT_EQ(Of("HeightWindow"), expected);
    ASSERT_TRUE(frame->GetDisplayPanel());
    RECT client, own;
    panel->GetClientRect(&client);
    Window* window = nullptr;
    for (HWND h : platform::TopLevelWindows())
        if (GetWindowText(h) == "placed") window = Window::FromHandle(h);
    ASSERT_NE(window, nullptr);
    window->GetWindowRect(&own);
    // GetWindowRect gives screen coordinates while the client rectangle starts at 0,0, so the
    // corner is converted before the two are compared.
    POINT corner{own.left, own.top};
    ::ScreenToClient(panel->GetSafeHwnd(), &corner);
    EXPECT_EQ(own.right - own.left, 300);
    EXPECT_EQ(own.bottom - own.top, 200);
    // The right edges must meet: in a client area 1000 wide, the 300 wide window starts at 700.
    EXPECT_EQ(corner.x, client.right - 300);
    EXPECT_GT(corner.y, 26) << "below the toolbar row";

    testsupport::AnswerYesToUnkeptMoves letGo;
    panel->CaseWindow().CloseCase();
    log.clear();
    frame.reset();
    panel = nullptr;
    EXPECT_EQ(std::count(log.begin(), log.end(), "HeightWindow.~"), 1);
}

// ---- the arch-form tool's rows ----------------------------------------------------

// A chart's placement and shape.
struct ChartState {
    std::array<double, 16> matrix{};
    std::array<double, 3 * ArchFormChart::kPointCount> points{};
};

// Copies the values out, so a state taken before a press stays as it was while the chart changes.
// Point i fills places 3i to 3i+2.
ChartState StateOf(ArchFormChart* chart) {
    ChartState s;
    vtkNew<vtkMatrix4x4> m;
    // A new vtkMatrix4x4 is the identity, so a chart without a user matrix reads as unmoved.
    if (chart->GetUserMatrix()) m->DeepCopy(chart->GetUserMatrix());
    std::copy(m->GetData(), m->GetData() + 16, s.matrix.begin());
    for (int i = 0; i < ArchFormChart::kPointCount; ++i) {
        const Vector3d p = chart->GetControlPoint(i);
        s.points[3 * i] = p.x, s.points[3 * i + 1] = p.y, s.points[3 * i + 2] = p.z;
    }
    return s;
}

// The largest single difference between matching entries, 0 when they are equal. N is shared, so
// arrays of different length do not compile.
template <std::size_t N>
double Largest(const std::array<double, N>& a, const std::array<double, N>& b) {
    double d = 0;
    for (std::size_t i = 0; i < N; ++i) d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

// Takes the upper-left 3 x 3 block of the row-major matrix, leaving out the translation at 3, 7
// and 11. Rotation does not change the result, and a uniform scale s multiplies it by s cubed.
double Determinant(const ChartState& s) {
    const auto& m = s.matrix;
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

TEST_F(PanelCommands, ArchFormRowsEditTheCurrentChartAsTheirButtonsSay) {
    Start(true);
    panel->OpenCase(WriteSample("case", 4, 0, true));
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    ArchFormChartLibrary* charts = panel->CaseWindow().GetArchFormChartLibrary();
    ASSERT_NE(charts, nullptr);
    ASSERT_NE(charts->GetChart(0), nullptr);

    // The arch buttons choose the chart the others edit.
    Press(toolbutton::kArchFormLower);
    EXPECT_EQ(charts->GetCurrentArch(), 1);
    EXPECT_TRUE(charts->GetChart(1)->GetVisibility());
    EXPECT_FALSE(charts->GetChart(0)->GetVisibility());
    Press(toolbutton::kArchFormUpper);
    EXPECT_EQ(charts->GetCurrentArch(), 0);
    EXPECT_TRUE(charts->GetChart(0)->GetVisibility());
    EXPECT_FALSE(charts->GetChart(1)->GetVisibility());
    ArchFormChart* chart = charts->GetChart(0);

    // Each step pressed, then undone by the library's opposite call: the
    // chart is back where it was only when the row made the named call.
    struct Row {
        int id;
        std::function<void(ArchFormChartLibrary&)> undo;
    };
    // The signs read backwards because these are the undo calls: Up is undone by -1, so the row
    // itself moves by +1. The point rows count against the pairs: Point1 goes with pair 2, Point3
    // with pair 0.
    const std::vector<Row> rows = {
        {toolbutton::kArchFormUp, [](ArchFormChartLibrary& c) { c.MoveUpDown(-1); }},
        {toolbutton::kArchFormDown, [](ArchFormChartLibrary& c) { c.MoveUpDown(1); }},
        {toolbutton::kArchFormLeft, [](ArchFormChartLibrary& c) { c.MoveLeftRight(1); }},
        {toolbutton::kArchFormRight, [](ArchFormChartLibrary& c) { c.MoveLeftRight(-1); }},
        {toolbutton::kArchFormTurnLeft, [](ArchFormChartLibrary& c) { c.RotateClockwise(); }},
        {toolbutton::kArchFormTurnRight, [](ArchFormChartLibrary& c) { c.RotateCounterClockwise(); }},
        {toolbutton::kArchFormPoint1, [](ArchFormChartLibrary& c) { c.MovePointPair(2, -0.5f); }},
        {toolbutton::kArchFormPoint2, [](ArchFormChartLibrary& c) { c.MovePointPair(1, -0.5f); }},
        {toolbutton::kArchFormPoint3, [](ArchFormChartLibrary& c) { c.MovePointPair(0, -0.5f); }},
    };
    for (const Row& row : rows) {
        const ChartState before = StateOf(chart);
        Press(row.id);
        const ChartState pressed = StateOf(chart);
        // Without this check, a row that does nothing could pass if its undo did nothing either.
        // The sum covers both kinds of edit, whether it shows in the matrix or in the points.
        EXPECT_GT(Largest(pressed.matrix, before.matrix) + Largest(pressed.points, before.points), 1e-3) << row.id;
        row.undo(*charts);
        const ChartState undone = StateOf(chart);
        // The tolerance absorbs rounding, yet stays ten times below the change demanded of the
        // press.
        EXPECT_LT(Largest(undone.matrix, before.matrix), 1e-4) << row.id;
        EXPECT_LT(Largest(undone.points, before.points), 1e-4) << row.id;
    }
    // The point rows move one pair each: 2017 points 2 and 4, 2019 points 0 and 6.
    {
        const ChartState before = StateOf(chart);
        Press(toolbutton::kArchFormPoint1);
        const ChartState after = StateOf(chart);
        for (int i = 0; i < ArchFormChart::kPointCount; ++i) {
            const bool moved = std::abs(after.points[3 * i] - before.points[3 * i]) +
                                   std::abs(after.points[3 * i + 1] - before.points[3 * i + 1]) >
                               1e-4;
            // Pair 2 is points 2 and 4, pair 0 points 0 and 6: pair k joins k and 6-k around the
            // middle point 3. This press is not undone, which does not matter below, where only
            // the matrix is measured.
            EXPECT_EQ(moved, i == 2 || i == 4) << i;
        }
    }

    // Larger and smaller scale the chart by one step each.
    const double size = Determinant(StateOf(chart));
    Press(toolbutton::kArchFormLarger);
    EXPECT_NEAR(Determinant(StateOf(chart)) / size, 1.05 * 1.05 * 1.05, 1e-4);
    Press(toolbutton::kArchFormSmaller);
    // Smaller is not the inverse of larger: 1.05 x 0.95 is 0.9975, and cubed about 0.9925, so the
    // chart ends slightly below its first size. That is why these two are not in the undo table.
    EXPECT_NEAR(Determinant(StateOf(chart)) / size, std::pow(1.05 * 0.95, 3), 1e-4);

    // The edit buttons flip each time.
    const bool editing = charts->IsEditMode();
    Press(toolbutton::kArchFormEditButtons);
    EXPECT_EQ(charts->IsEditMode(), !editing);
    // The mode flag alone could flip with nothing on screen, so the first button of the upper
    // arch's group must follow it.
    EXPECT_EQ(charts->GetGroupButtons(0)[0].GetVisibility() != 0, !editing);
    Press(toolbutton::kArchFormEditButtons);
    EXPECT_EQ(charts->IsEditMode(), editing);
}

}  // namespace
