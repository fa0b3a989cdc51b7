// Treatment plans in the program's window driven as a user drives it: clicks,
// drags, keys and close requests go to the display through the X test
// extension. A plan made on the timeline outlives the plan button and the
// tool modes, is stepped from the stage the counter names, and is asked about
// before the case closes; the package import window, the plan window's close
// box, the tips and the places of the in-scene buttons behave as a user
// expects, and every writer a button starts says which file it could not
// write and why.
#include "support/CaseTestAccess.h"
#include "WindowSystemShots.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgTpManagement.h"
#include "app/CMenuList.h"
#include "platform/fs.h"
#include "scene/MoveSliderOverlay.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SystemMenuOverlay.h"
#include "support/TestFolder.h"
#include "support/TestOutput.h"
#include "support/WindowSystemInput.h"
#include "treatment/CDlgCaseHistory.h"
#include "treatment/CDlgDecompressFile.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentTimelineTool.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QLineEdit>

#include <X11/keysym.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

class PlanThroughTheWindowSystem : public WindowSystemShots {
protected:
    void Start(bool realCase = false) {
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        StartProgram(false, realCase);
    }
    TreatmentTimelineTool* Tool() const {
        return dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    }
    TreatmentDataManagerActors* Timeline() const { return Tool()->GetTimeline(); }
    ToolbarButton& ToolbarButtonOf(int id) const { return panel->GetOverlayRenderer()->GetToolbar()->GetButtons()[id]; }
    bool Drawn(int id) { return WhereDrawn(id).x() >= 0; }
    int Step() const { return panel->CaseWindow().GetCurrentStep(); }

    // A press at one widget point, the pointer moved in steps, the release at another.
    void DragByHand(QPoint from, QPoint to) {
        xinput::MoveTo(Widget()->mapToGlobal(from));
        xinput::Press();
        for (int i = 1; i <= 4; ++i) xinput::MoveTo(Widget()->mapToGlobal(from + (to - from) * i / 4));
        xinput::Release();
        xinput::Settle(200);
    }
    // The bar's bookmark button dragged onto the jaw's blank frame.
    void DropByHand(int id, int jaw) {
        ImageButton* button = BarButton(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->GetVisibility()) << id;
        const TimelineImage& blank = Timeline()->GetArchManager(jaw)->GetBlankFrame()->GetImage();
        double d[3];
        panel->GetOverlayRenderer()->WorldToDisplay((blank.XMin() + blank.XMax()) / 2, (blank.YMin() + blank.YMax()) / 2,
                                                     0, d);
        DragByHand(Middle(button->GetActor(0)), QPoint(int(d[0]), Widget()->height() - 1 - int(d[1])));
    }
    // The first upper and the first lower tooth from the canines on.
    int UpperTooth() const { return FirstSlotFrom(5); }
    int LowerTooth() const { return FirstSlotFrom(20); }
    // The plan of the trial: the plan button, New plan, a second bookmark
    // after moving one tooth of each jaw, and the opening bookmark and the
    // new one dragged onto the rows of both jaws.
    void MakePlanByHand() {
        ClickButton(toolbutton::kPlanManagement);
        ASSERT_TRUE(Tool()->IsVisible());
        ClickButton(toolbutton::kNewPlan);
        for (int slot : {UpperTooth(), LowerTooth()}) {
            ToothActor* tooth = panel->GetCase().Arch()->GetTooth(slot);
            ASSERT_NE(tooth, nullptr) << slot;
            panel->CaseWindow().SelectTooth(tooth);
            for (int i = 0; i < 12; ++i) panel->TranslatePlusX(0);
            panel->CaseWindow().DeselectTooth(tooth);
            panel->CaseWindow().ClearSelectedTooth();
        }
        {
            platform::Responder notes([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
            ClickButton(toolbutton::kAddBookmark);
        }
        ASSERT_FALSE(panel->GetCase().HasUnkeptMoves());
        DropByHand(toolbutton::kFirstUpperPlace, 0);
        DropByHand(toolbutton::kFirstUpperPlace + 1, 0);
        DropByHand(toolbutton::kFirstLowerPlace, 1);
        DropByHand(toolbutton::kFirstLowerPlace + 1, 1);
        ASSERT_EQ(Timeline()->GetArchManager(0)->GetNodeCount(), 2);
        ASSERT_EQ(Timeline()->GetArchManager(1)->GetNodeCount(), 2);
        ASSERT_GT(Timeline()->GetMaxTotalSteps(panel->GetCase().Arch()), 2);
    }
    // The plan as it stands: both rows with their nodes and steps, and the
    // buttons that act on a plan drawn.
    void ExpectPlanShown(int steps, const char* after) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(Tool()->IsVisible());
        EXPECT_EQ(Timeline()->GetArchManager(0)->GetNodeCount(), 2);
        EXPECT_EQ(Timeline()->GetArchManager(1)->GetNodeCount(), 2);
        EXPECT_EQ(Timeline()->GetMaxTotalSteps(panel->GetCase().Arch()), steps);
        for (int id : {toolbutton::kStepBack, toolbutton::kStepForward, toolbutton::kSaveUpperPlan,
                       toolbutton::kSaveLowerPlan})
            EXPECT_TRUE(Drawn(id)) << "button " << id << " is not drawn";
    }
    // The case menu's Close, its questions answered by `answer` and recorded.
    std::vector<std::string> CloseByMenu(int answer) {
        std::vector<std::string> asked;
        platform::Responder questions([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::MessageBox) return std::nullopt;
            asked.push_back(p.text);
            return platform::Answer::Id(answer);
        });
        ClickCaseMenu(CMenuList::kCloseCase);
        xinput::Settle(200);
        return asked;
    }
    // Text typed key by key into whatever holds the keyboard.
    static void Type(const std::string& text) {
        for (char c : text) {
            const bool shift = std::isupper(static_cast<unsigned char>(c)) || std::strchr("_~!@#$%^&*()+{}|:\"<>?", c);
            xinput::Key(static_cast<unsigned long>(std::tolower(static_cast<unsigned char>(c))), shift);
        }
    }
    // A plan made by hand, then stepped back and forward by the timeline's buttons.
    void StepFromTheStageTheNewPlanShows(bool realCase) {
        Start(realCase);
        if (HasFatalFailure()) return;
        MakePlanByHand();
        if (HasFatalFailure()) return;
        DentalArchAssembly* arch = panel->GetCase().Arch();
        const int last = Timeline()->GetMaxTotalSteps(arch);
        ASSERT_EQ(Timeline()->GetStepText(), "     " + std::to_string(last + 1));
        ToothActor* tooth = arch->GetTooth(UpperTooth());
        // The teeth stand at the last stage: where the second bookmark kept them.
        const std::array<double, 3> atLast{tooth->GetCenter()[0], tooth->GetCenter()[1], tooth->GetCenter()[2]};

        ClickButton(toolbutton::kStepBack);
        EXPECT_EQ(Step(), last - 1);
        EXPECT_EQ(Timeline()->GetStepText(), "     " + std::to_string(last));
        EXPECT_GT(shots::Distance(tooth->GetCenter(), atLast.data()), 1e-3)
            << "step back left the tooth at the last stage";
        Frame().save(QString::fromStdString(
            TestOutputFile(realCase ? "malvora-plan-stepped-back-real.png" : "malvora-plan-stepped-back.png").string()));

        ClickButton(toolbutton::kStepForward);
        EXPECT_EQ(Step(), last);
        EXPECT_EQ(Timeline()->GetStepText(), "     " + std::to_string(last + 1));
        EXPECT_LT(shots::Distance(tooth->GetCenter(), atLast.data()), 1e-6)
            << "step forward did not go back to the last stage";

        // Forward at the last stage does nothing.
        ClickButton(toolbutton::kStepForward);
        EXPECT_EQ(Step(), last);
    }
    // The pixel rectangles (left, bottom, right, top) of every button the
    // overlay answers a press with and draws now.
    struct Drawing {
        int id;
        double rect[4];
    };
    std::vector<Drawing> ShownButtons() {
        OverlayRenderer* overlay = panel->GetOverlayRenderer();
        std::vector<Drawing> out;
        // Each tool's own button type: the toolbar's are larger than a plain button.
        auto add = [&](auto* buttons, int count) {
            for (int i = 0; i < count; ++i) {
                ImageButton& b = buttons[i];
                if (!b.GetActor(0)->GetVisibility() && !b.GetActor(1)->GetVisibility()) continue;
                if (!overlay::HasBounds(b)) continue;
                const double* w = overlay::NormalBounds(b);
                double low[3], high[3];
                overlay->WorldToDisplay(w[0], w[2], 0, low);
                overlay->WorldToDisplay(w[1], w[3], 0, high);
                out.push_back({b.GetId(), {low[0], low[1], high[0], high[1]}});
            }
        };
        add(overlay->GetToolbar()->GetButtons(), overlay->GetToolbar()->GetButtonCount());
        add(overlay->GetSystemMenu()->GetButtons(), overlay->GetSystemMenu()->GetButtonCount());
        if (overlay->GetRotateHandles()->IsVisible())
            add(overlay->GetRotateHandles()->GetButtons(), overlay->GetRotateHandles()->GetButtonCount());
        if (IBookmarkBarTool* bar = overlay->GetBookmarkBar()) add(bar->GetButtons(), bar->GetButtonCount());
        if (ITimelineTool* timeline = overlay->GetTimeline(); timeline && timeline->IsVisible())
            add(timeline->GetButtons(), timeline->GetButtonCount());
        add(overlay->GetTranslationSlider()->GetButtons(), overlay->GetTranslationSlider()->GetButtonCount());
        if (IMultiToothMoveTool* multi = overlay->GetMultiToothMove(); multi && multi->IsVisible())
            add(multi->GetButtons(), multi->GetButtonCount());
        return out;
    }
};

// ---- a plan kept through the plan button and the tool modes

TEST_F(PlanThroughTheWindowSystem, APlanOutlivesThePlanButtonAndTheToothAxesAndClosingAsksForIt) {
    Start();
    if (HasFatalFailure()) return;
    MakePlanByHand();
    if (HasFatalFailure()) return;
    const int steps = Timeline()->GetMaxTotalSteps(panel->GetCase().Arch());

    // The plan button off and on again.
    ClickButton(toolbutton::kPlanManagement);
    EXPECT_FALSE(Tool()->IsVisible());
    EXPECT_FALSE(Drawn(toolbutton::kNewPlan));
    ClickButton(toolbutton::kPlanManagement);
    ExpectPlanShown(steps, "the plan button off and on");

    // Tooth axes on and off, then the plan button.
    ClickButton(toolbutton::kFrameAdjust);
    EXPECT_FALSE(Tool()->IsVisible());
    ClickButton(toolbutton::kFrameAdjust);
    ClickButton(toolbutton::kPlanManagement);
    ExpectPlanShown(steps, "tooth axes on and off");

    // Closing asks; No keeps the case and the plan.
    const std::vector<std::string> first = CloseByMenu(IDNO);
    EXPECT_EQ(first, std::vector<std::string>{CDisplayPanel::kUnsavedPlanQuestion});
    ASSERT_NE(panel->GetCase().Arch(), nullptr) << "No closed the case";
    ExpectPlanShown(steps, "No to the question");

    // Saved by the rows' save buttons, the plan is kept: closing asks nothing.
    {
        platform::Responder saved([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        ClickButton(toolbutton::kSaveUpperPlan);
        ClickButton(toolbutton::kSaveLowerPlan);
        ASSERT_EQ(saved.Prompts().size(), 2u);
    }
    EXPECT_TRUE(CloseByMenu(IDNO).empty());
    EXPECT_EQ(panel->GetCase().Arch(), nullptr);
}

TEST_F(PlanThroughTheWindowSystem, YesToTheQuestionClosesTheCaseAndTheNextOneStartsWithoutAPlan) {
    Start();
    if (HasFatalFailure()) return;
    MakePlanByHand();
    if (HasFatalFailure()) return;
    EXPECT_EQ(CloseByMenu(IDYES), std::vector<std::string>{CDisplayPanel::kUnsavedPlanQuestion});
    ASSERT_EQ(panel->GetCase().Arch(), nullptr);
    EXPECT_EQ(Timeline()->GetArchManager(0)->GetNodeCount(), 0);
    EXPECT_EQ(Timeline()->GetArchManager(1)->GetNodeCount(), 0);
}

// ---- stepping right after the plan is made

TEST_F(PlanThroughTheWindowSystem, OnTheSampleStepBackAndForwardGoOneStageFromTheStageTheNewPlanShows) {
    StepFromTheStageTheNewPlanShows(false);
}

TEST_F(PlanThroughTheWindowSystem, OnTheRealDentitionStepBackAndForwardGoOneStageFromTheStageTheNewPlanShows) {
    StepFromTheStageTheNewPlanShows(true);
}

// ---- the package import window and the plan management window

// The bare import window's path comes from Browse alone: typing into the
// field changes nothing, Import without a path asks for one, and Import ends
// the window with OK once it has tried the package, a refused one too.
TEST_F(PlanThroughTheWindowSystem, TheImportWindowTakesItsPathFromBrowseAndEndsAfterARefusal) {
    Start();
    if (HasFatalFailure()) return;
    const std::string damaged = user / "damaged.rx";
    ASSERT_TRUE(files::ReplaceFile(damaged, std::string(40, 'x')));
    const std::string refusal = "The .Rx file " + damaged + " is damaged and cannot be imported!";

    struct Seen {
        std::vector<std::string> messages;
        std::string typedText;
        bool openAfterEmptyImport = false, openAfterRefusal = true, shown = false;
    } seen;
    platform::Responder window([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        if (p.kind != platform::PromptKind::Dialog || !dynamic_cast<CDlgDecompressFile*>(p.dialog))
            return std::nullopt;
        seen.shown = true;
        QWidget* dialog = p.dialog->GetWidget();
        dialog->show();
        EXPECT_TRUE(WaitUntilExposed(dialog));
        auto* edit = dialog->findChild<QLineEdit*>(QString::number(CDlgDecompressFile::kPackageEdit));
        auto* import = dialog->findChild<QAbstractButton*>(QString::number(IDOK));
        auto* browse = dialog->findChild<QAbstractButton*>(QString::number(CDlgDecompressFile::kBrowse));
        EXPECT_TRUE(edit && import && browse);
        if (!edit || !import || !browse) return platform::Answer::Id(IDCANCEL);
        platform::Responder said([&](const platform::Prompt& q) -> std::optional<platform::Answer> {
            if (q.kind == platform::PromptKind::OpenFile) return platform::Answer::Path(damaged);
            if (q.kind != platform::PromptKind::MessageBox) return std::nullopt;
            seen.messages.push_back(q.text);
            return platform::Answer::Id(IDOK);
        });
        xinput::ClickOn(edit, edit->rect().center());
        Type(damaged);
        seen.typedText = edit->text().toStdString();
        xinput::ClickOn(import, import->rect().center());
        xinput::Settle(200);
        seen.openAfterEmptyImport = p.dialog->IsWindowVisible();
        if (seen.openAfterEmptyImport) {
            xinput::ClickOn(browse, browse->rect().center());
            xinput::ClickOn(import, import->rect().center());
            xinput::Settle(200);
            seen.openAfterRefusal = p.dialog->IsWindowVisible();
        }
        // An ended window answers with its own result.
        return platform::Answer::Id(IDCANCEL);
    });
    ClickCaseMenu(CMenuList::kImportPlanPackage);
    ASSERT_TRUE(seen.shown) << "the import window did not open";
    EXPECT_EQ(seen.typedText, "") << "the path field took typed text";
    EXPECT_TRUE(seen.openAfterEmptyImport) << "Import without a package closed the window";
    EXPECT_FALSE(seen.openAfterRefusal) << "the window stayed after Import refused the package";
    EXPECT_EQ(seen.messages, (std::vector<std::string>{CDlgDecompressFile::kChoosePackageText, refusal}));
}

// The plan window's close box switches plan management and releases the plan
// button: a timeline that New or Open showed with plan management off stays.
TEST_F(PlanThroughTheWindowSystem, ThePlanWindowsCloseBoxLeavesTheTimelineItsNewAndOpenShowed) {
    Start();
    if (HasFatalFailure()) return;
    ToolbarButton& button = ToolbarButtonOf(toolbutton::kPlanManagement);
    struct Case {
        const char* what;
        int command;
    };
    for (const Case& c : {Case{"新建", CDlgTpManagement::kNew}, Case{"导入", CDlgTpManagement::kImport}}) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(Tool()->IsVisible());
        ASSERT_FALSE(button.IsPressed());
        ClickCaseMenu(CMenuList::kPlanManagement);
        IToolWindow* window = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                window = PanelTestAccess::GetMaintenanceWindow(*panel, CMenuList::kPlanManagement);
                return window && window->GetWindow()->IsWindowVisible();
            },
            5000));
        QWidget* widget = window->GetWindow()->GetWidget();
        auto* command = widget->findChild<QAbstractButton*>(QString::number(c.command));
        ASSERT_NE(command, nullptr);
        {
            // Open plan's list of plans is left at once.
            platform::Responder list([](const platform::Prompt& p) -> std::optional<platform::Answer> {
                if (p.kind != platform::PromptKind::Dialog) return std::nullopt;
                return platform::Answer::Id(IDCANCEL);
            });
            xinput::ClickOn(command, command->rect().center());
            xinput::Settle();
        }
        ASSERT_TRUE(Tool()->IsVisible());
        xinput::RequestClose(widget);
        EXPECT_FALSE(window->GetWindow()->IsWindowVisible()) << "the close box left the window open";
        EXPECT_TRUE(Tool()->IsVisible()) << "the close box hid the timeline";
        panel->Render();
        for (int id : {toolbutton::kNewPlan, toolbutton::kLoadPlan, toolbutton::kExportPlans})
            EXPECT_TRUE(Drawn(id)) << "button " << id << " is not drawn";
        // A new plan's rows stand empty, ready for nodes; no plan was opened.
        if (c.command == CDlgTpManagement::kNew)
            for (int jaw = 0; jaw < 2; ++jaw)
                EXPECT_TRUE(Timeline()->GetArchManager(jaw)->GetBlankFrame()->IsVisible()) << "jaw " << jaw;
        EXPECT_FALSE(button.IsPressed());
        Frame().save(QString::fromStdString(
            TestOutputFile(std::string("malvora-plan-window-closed-after-") +
                           (c.command == CDlgTpManagement::kNew ? "new" : "open") + ".png")
                .string()));
        // The timeline away again for the next row: the button on and off.
        ClickButton(toolbutton::kPlanManagement);
        ClickButton(toolbutton::kPlanManagement);
    }
}

// ---- the toolbar's tips

// A toolbar tip shows while the pointer is over its button and stays through
// the click; the pointer leaving takes it, unless a toggle the click latched
// is the button: then it goes when the toggle is released. Every tip goes
// with the case.
TEST_F(PlanThroughTheWindowSystem, AToolbarTipShowsWhileThePointerIsOverItsButtonAndGoesWithTheCase) {
    Start();
    if (HasFatalFailure()) return;
    ToolbarOverlay* toolbar = panel->GetOverlayRenderer()->GetToolbar();
    auto tipShown = [&](int id) { return toolbar->GetTooltip(id)->GetVisibility() != 0; };
    auto hover = [&](QPoint at) {
        xinput::MoveTo(Widget()->mapToGlobal(at));
        xinput::MoveTo(Widget()->mapToGlobal(at + QPoint(1, 0)));
    };
    struct Case {
        const char* what;
        int id;
    };
    for (const Case& c : {Case{"a push button", toolbutton::kZoomIn}, Case{"a push button", toolbutton::kBothJaws},
                          Case{"a toggle", toolbutton::kPan}}) {
        SCOPED_TRACE(c.what);
        const QPoint at = WhereDrawn(c.id);
        ASSERT_GE(at.x(), 0);
        hover(at);
        ASSERT_TRUE(tipShown(c.id)) << "hovering shows no tip";
        ClickButton(c.id);
        EXPECT_TRUE(tipShown(c.id)) << "the click took the tip from under the pointer";
        xinput::MoveTo(Widget()->mapToGlobal(at + QPoint(2, 0)));
        EXPECT_TRUE(tipShown(c.id));
        xinput::MoveTo(Widget()->mapToGlobal(EmptyPlace()));
        EXPECT_FALSE(tipShown(c.id)) << "the tip stayed after the pointer left";
        if (toolbar->GetButtons()[c.id].IsPressed()) {
            // Back over the latched toggle and released by a second click.
            hover(at);
            EXPECT_TRUE(tipShown(c.id));
            ClickButton(c.id);
            EXPECT_FALSE(toolbar->GetButtons()[c.id].IsPressed());
            EXPECT_FALSE(tipShown(c.id)) << "the released toggle kept its tip";
            xinput::MoveTo(Widget()->mapToGlobal(EmptyPlace()));
        }
    }
    // A tip shown when the case closes goes with it.
    ClickButton(toolbutton::kPlanManagement);
    const QPoint at = WhereDrawn(toolbutton::kFrontView);
    hover(at);
    ASSERT_TRUE(tipShown(toolbutton::kFrontView));
    CloseByMenu(IDYES);
    ASSERT_EQ(panel->GetCase().Arch(), nullptr);
    panel->Render();
    for (int id = 0; id < toolbar->GetButtonCount(); ++id) EXPECT_FALSE(tipShown(id)) << "tip " << id;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Timeline()->GetTip(i).image.visible) << "timeline tip " << i;
    Frame().save(QString::fromStdString(TestOutputFile("malvora-start-screen-after-close.png").string()));
}

// The timeline's step buttons carry tips of their own: shown while the
// pointer is over the button, through its click, gone when it leaves.
TEST_F(PlanThroughTheWindowSystem, AStepButtonsTipShowsWhileThePointerIsOverIt) {
    Start();
    if (HasFatalFailure()) return;
    MakePlanByHand();
    if (HasFatalFailure()) return;
    for (const int id : {toolbutton::kStepBack, toolbutton::kStepForward}) {
        SCOPED_TRACE(id);
        const int tip = id - toolbutton::kStepBack;
        const QPoint at = WhereDrawn(id);
        ASSERT_GE(at.x(), 0);
        xinput::MoveTo(Widget()->mapToGlobal(at));
        xinput::MoveTo(Widget()->mapToGlobal(at + QPoint(1, 0)));
        ASSERT_TRUE(Timeline()->GetTip(tip).image.visible) << "hovering shows no tip";
        ClickButton(id);
        EXPECT_TRUE(Timeline()->GetTip(tip).image.visible) << "the click took the tip from under the pointer";
        xinput::MoveTo(Widget()->mapToGlobal(at + QPoint(2, 0)));
        EXPECT_TRUE(Timeline()->GetTip(tip).image.visible);
        xinput::MoveTo(Widget()->mapToGlobal(EmptyPlace()));
        EXPECT_FALSE(Timeline()->GetTip(tip).image.visible) << "the tip stayed after the pointer left";
    }
}

// ---- buttons apart at every size the window takes

TEST_F(PlanThroughTheWindowSystem, NoTwoButtonsOverlapAtTheSizesTheWindowTakes) {
    Start();
    if (HasFatalFailure()) return;
    MakePlanByHand();
    if (HasFatalFailure()) return;
    // The frame starts maximised; restored, its width follows its height
    // times the screen's aspect.
    QWidget* top = Widget()->window();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    for (int height : {0, screen.height(), 900, 768, 600, 480}) {
        const std::string name = height ? std::to_string(height) + "-high" : "maximised";
        SCOPED_TRACE(name);
        if (height) {
            top->showNormal();
            top->resize(height * screen.width() / screen.height(), height);
            ASSERT_TRUE(QTest::qWaitFor([&] { return Widget()->height() == height; }, 5000))
                << "the window took no such height";
        }
        xinput::Settle(200);
        panel->Render();
        const std::vector<Drawing> shown = ShownButtons();
        ASSERT_GT(shown.size(), 40u);
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const double* a = shown[i].rect;
                const double* b = shown[j].rect;
                const double across = std::min(a[2], b[2]) - std::max(a[0], b[0]);
                const double up = std::min(a[3], b[3]) - std::max(a[1], b[1]);
                EXPECT_FALSE(across > 0.5 && up > 0.5)
                    << "button " << shown[i].id << " covers button " << shown[j].id << " by " << across << " x " << up
                    << " pixels";
            }
        Frame().save(QString::fromStdString(TestOutputFile("malvora-buttons-" + name + ".png").string()));
    }
}

// ---- writers that cannot write

// The case's working folder cannot be written (a file stands in its place;
// a read-only share or a full disk in real life): every writer a button
// starts says so, naming the file and the reason, shows nothing as saved and
// leaves nothing half-written.
TEST_F(PlanThroughTheWindowSystem, EveryWriterAButtonStartsNamesTheFileItCouldNotWriteAndWhy) {
    Start();
    if (HasFatalFailure()) return;
    MakePlanByHand();
    if (HasFatalFailure()) return;
    // A state no bookmark holds yet.
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(UpperTooth());
    panel->CaseWindow().SelectTooth(tooth);
    for (int i = 0; i < 6; ++i) panel->TranslatePlusX(0);
    panel->CaseWindow().DeselectTooth(tooth);
    panel->CaseWindow().ClearSelectedTooth();
    ASSERT_TRUE(panel->GetCase().HasUnkeptMoves());

    namespace fs = std::filesystem;
    const fs::path caseFolder = panel->GetCase().GetCaseFolder();
    const fs::path working = caseFolder / "Working Folder";
    fs::rename(working, caseFolder / "Working Folder.kept");
    TestFolder::WriteFile(working, "not a folder");
    const auto before = TestFolder::Snapshot(caseFolder);
    const std::string reason = std::strerror(ENOTDIR);

    // The texts of the messages a step shows, each answered with OK; the
    // close's questions about unkept moves and the unsaved plan are answered
    // Yes and left out.
    auto said = [&](auto step) {
        std::vector<std::string> texts;
        platform::Responder boxes([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::MessageBox) return std::nullopt;
            if (p.text == CDisplayPanel::kUnsavedPlanQuestion || p.text == CDisplayPanel::kUnkeptMovesQuestion)
                return platform::Answer::Id(IDYES);
            texts.push_back(p.text);
            return platform::Answer::Id(IDOK);
        });
        step();
        return texts;
    };
    auto namesFileAndReason = [&](const std::string& text, const std::string& file) {
        return text.find((working / file).string()) != std::string::npos && text.find(reason) != std::string::npos;
    };

    struct Row {
        const char* what;
        std::function<void()> step;
        const char* opening;               // how the message starts
        std::vector<std::string> files;    // below the working folder, each named with the reason
        std::function<bool()> shownSaved;  // what would show the save as done
    };
    const std::vector<Row> rows = {
        {"+ Save", [&] { ClickButton(toolbutton::kAddBookmark); }, CDisplayPanel::kBookmarkNotWrittenText,
         {"BookMark/bookmark_U_2.bk"},
         [&] {
             ImageButton* place = BarButton(toolbutton::kFirstUpperPlace + 2);
             return !panel->GetCase().HasUnkeptMoves() || (place && place->GetVisibility());
         }},
        {"the upper plan's save", [&] { ClickButton(toolbutton::kSaveUpperPlan); },
         "The treatment plan could not be saved: ", {"Treatment/UpArch/"},
         [&] { return !Timeline()->GetArchManager(0)->HasUnsavedPlan(); }},
        {"the case record's OK",
         [&] {
             platform::Responder record([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
                 if (p.kind != platform::PromptKind::Dialog || !dynamic_cast<CDlgCaseHistory*>(p.dialog))
                     return std::nullopt;
                 QWidget* dialog = p.dialog->GetWidget();
                 dialog->show();
                 EXPECT_TRUE(WaitUntilExposed(dialog));
                 auto* ok = dialog->findChild<QAbstractButton*>(QString::number(IDOK));
                 EXPECT_NE(ok, nullptr);
                 if (ok) xinput::ClickOn(ok, ok->rect().center());
                 EXPECT_TRUE(p.dialog->IsWindowVisible()) << "the record window closed on a record not saved";
                 return platform::Answer::Id(IDCANCEL);
             });
             ClickCaseMenu(CMenuList::kCaseHistory);
         },
         CDlgCaseHistory::kNotSavedText, {"CaseRecord.txt"}, [] { return false; }},
        {"the case menu's Close", [&] { ClickCaseMenu(CMenuList::kCloseCase); },
         "These files of the case could not be saved:", {"DentalArch.dat", "toothbutton.tb", "Crowd.dat"},
         [] { return false; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::string> texts = said(row.step);
        ASSERT_EQ(texts.size(), 1u) << "the step said nothing, or more than its failure";
        EXPECT_EQ(texts[0].rfind(row.opening, 0), 0u) << texts[0];
        for (const std::string& file : row.files) EXPECT_TRUE(namesFileAndReason(texts[0], file)) << texts[0];
        EXPECT_FALSE(row.shownSaved()) << "shown as saved";
        EXPECT_EQ(TestFolder::Snapshot(caseFolder), before) << "a file was written or left half-written";
    }
    EXPECT_EQ(panel->GetCase().Arch(), nullptr) << "the case did not close";
}

// ---- the scene behind a modal window

// What the screen shows of the panel (the window system's own picture).
QImage OnScreen(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The open plan and export windows are modal: the teeth, the gum and the
// rest of the scene stay drawn behind them as they were.
TEST_F(PlanThroughTheWindowSystem, TheSceneStaysDrawnBehindTheOpenPlanAndExportWindows) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram(true);
    if (HasFatalFailure()) return;
    ClickButton(toolbutton::kPlanManagement);
    ASSERT_TRUE(Tool()->IsVisible());
    for (const int id : {toolbutton::kLoadPlan, toolbutton::kExportPlans}) {
        SCOPED_TRACE(id);
        xinput::MoveTo(Widget()->mapToGlobal(WhereDrawn(id)));
        xinput::Settle(300);
        const QImage before = OnScreen(Widget());
        QImage during;
        QRect covered;
        bool shown = false;
        platform::Responder window([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::Dialog) return std::nullopt;
            shown = true;
            auto* dialog = qobject_cast<QDialog*>(p.dialog->GetWidget());
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return platform::Answer::Id(IDCANCEL);
            // Run as a modal window runs, moved aside as a user moves it to
            // see the teeth; the pointer rests on it.
            QTimer::singleShot(0, dialog, [&, dialog] {
                EXPECT_TRUE(WaitUntilExposed(dialog));
                dialog->move(Widget()->mapToGlobal(QPoint(0, 0)));
                xinput::MoveTo(dialog->mapToGlobal(dialog->rect().center()));
                xinput::Settle(500);
                during = OnScreen(Widget());
                covered = QRect(Widget()->mapFromGlobal(dialog->frameGeometry().topLeft()), dialog->frameGeometry().size());
                dialog->done(IDCANCEL);
            });
            dialog->setModal(true);
            dialog->exec();
            return platform::Answer::Id(IDCANCEL);
        });
        ClickButton(id);
        ASSERT_TRUE(shown) << "no window opened";
        ASSERT_EQ(during.size(), before.size());
        int changed = 0, outside = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                if (covered.contains(x, y)) continue;
                ++outside;
                if (before.pixel(x, y) != during.pixel(x, y)) ++changed;
            }
        const std::string name = id == toolbutton::kLoadPlan ? "open-plan" : "export";
        before.save(QString::fromStdString(TestOutputFile("malvora-scene-before-" + name + ".png").string()));
        during.save(QString::fromStdString(TestOutputFile("malvora-scene-behind-" + name + ".png").string()));
        EXPECT_LT(changed, outside / 100) << changed << " of " << outside
                                          << " pixels beside the window changed while it was open";
    }
}

}  // namespace
