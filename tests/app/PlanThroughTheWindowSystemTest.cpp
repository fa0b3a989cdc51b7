// Treatment plans in the program's window driven as a user drives it: clicks,
// drags and keys go to the display through the X test extension. A plan made
// on the timeline outlives the plan button and the tool modes, is stepped
// from the stage the counter names, and is asked about before the case
// closes; the package import window, the plan button, the toolbar's tips and
// the places of the in-scene buttons behave as a user expects.
#include "support/CaseTestAccess.h"
#include "WindowSystemShots.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgTpManagement.h"
#include "app/CMenuList.h"
#include "platform/fs.h"
#include "scene/MoveSliderOverlay.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SystemMenuOverlay.h"
#include "support/TestOutput.h"
#include "support/WindowSystemInput.h"
#include "treatment/CDlgDecompressFile.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentTimelineTool.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>

#include <X11/keysym.h>

#include <cctype>
#include <cmath>
#include <cstring>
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

TEST_F(PlanThroughTheWindowSystem, TheImportWindowTakesATypedPathAndStaysOpenAfterARefusal) {
    Start();
    if (HasFatalFailure()) return;
    const std::string damaged = user / "damaged.rx";
    ASSERT_TRUE(files::ReplaceFile(damaged, std::string(40, 'x')));
    const std::string refusal = "The .Rx file " + damaged + " is damaged and cannot be imported!";

    struct Seen {
        std::vector<std::string> messages;
        bool openAfterTyped = false, openAfterBrowsed = false, shown = false;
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
        // Typed into the field, the path is the package Import takes.
        xinput::ClickOn(edit, edit->rect().center());
        Type(damaged);
        xinput::ClickOn(import, import->rect().center());
        xinput::Settle(200);
        seen.openAfterTyped = p.dialog->IsWindowVisible();
        // Chosen by Browse, a refused package leaves the window open too.
        if (seen.openAfterTyped) {
            xinput::ClickOn(browse, browse->rect().center());
            xinput::ClickOn(import, import->rect().center());
            xinput::Settle(200);
            seen.openAfterBrowsed = p.dialog->IsWindowVisible();
        }
        return platform::Answer::Id(IDCANCEL);
    });
    ClickCaseMenu(CMenuList::kImportPlanPackage);
    ASSERT_TRUE(seen.shown) << "the import window did not open";
    ASSERT_GE(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0], refusal) << "the typed path was not taken";
    EXPECT_TRUE(seen.openAfterTyped) << "the window closed after refusing the typed package";
    EXPECT_TRUE(seen.openAfterBrowsed) << "the window closed after refusing the chosen package";
    EXPECT_EQ(seen.messages, (std::vector<std::string>{refusal, refusal}));
}

TEST_F(PlanThroughTheWindowSystem, ThePlanButtonFollowsTheTimelineThePlanWindowShows) {
    Start();
    if (HasFatalFailure()) return;
    ToolbarButton& button = ToolbarButtonOf(toolbutton::kPlanManagement);
    ASSERT_FALSE(button.IsPressed());
    ClickCaseMenu(CMenuList::kPlanManagement);
    IToolWindow* window = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window = PanelTestAccess::GetMaintenanceWindow(*panel, CMenuList::kPlanManagement);
            return window && window->GetWindow()->IsWindowVisible();
        },
        5000));
    auto* newPlan = window->GetWindow()->GetWidget()->findChild<QAbstractButton*>(QString::number(CDlgTpManagement::kNew));
    ASSERT_NE(newPlan, nullptr);
    xinput::ClickOn(newPlan, newPlan->rect().center());
    xinput::Settle();
    ASSERT_TRUE(Tool()->IsVisible());
    EXPECT_TRUE(button.IsPressed()) << "the timeline shows behind a released plan button";
    EXPECT_TRUE(PanelTestAccess::IsPlanManagementOn(*panel));
    // The window out of the way; one click on the button hides the timeline.
    window->Show(false);
    ClickButton(toolbutton::kPlanManagement);
    EXPECT_FALSE(Tool()->IsVisible());
    EXPECT_FALSE(button.IsPressed());
}

// ---- the toolbar's tips

TEST_F(PlanThroughTheWindowSystem, AToolbarTipGoesWithItsClickAndWithTheCase) {
    Start();
    if (HasFatalFailure()) return;
    ToolbarOverlay* toolbar = panel->GetOverlayRenderer()->GetToolbar();
    auto tipShown = [&](int id) { return toolbar->GetTooltip(id)->GetVisibility() != 0; };
    struct Case {
        const char* what;
        int id;
    };
    for (const Case& c : {Case{"a push button", toolbutton::kZoomIn}, Case{"a toggle", toolbutton::kBothJaws},
                          Case{"a mode's toggle", toolbutton::kPlanManagement}}) {
        SCOPED_TRACE(c.what);
        const QPoint at = WhereDrawn(c.id);
        ASSERT_GE(at.x(), 0);
        xinput::MoveTo(Widget()->mapToGlobal(at));
        xinput::MoveTo(Widget()->mapToGlobal(at + QPoint(1, 0)));
        ASSERT_TRUE(tipShown(c.id)) << "hovering shows no tip";
        // Where the tip stands on the screen while it shows.
        const double* tb = overlay::NormalBounds(*toolbar->GetTooltip(c.id));
        double low[3], high[3];
        panel->GetOverlayRenderer()->WorldToDisplay(tb[0], tb[2], 0, low);
        panel->GetOverlayRenderer()->WorldToDisplay(tb[1], tb[3], 0, high);
        const int tipRect[4] = {int(low[0]), int(low[1]), int(high[0]), int(high[1])};
        ASSERT_LT(tipRect[0], tipRect[2]);
        ASSERT_LT(tipRect[1], tipRect[3]);
        ClickButton(c.id);
        EXPECT_FALSE(tipShown(c.id)) << "the tip stayed after the click";
        // The screen shows it gone where it stood: as a new frame draws it.
        const std::vector<unsigned char> onScreen = ShownPixelsIn(tipRect);
        panel->Render();
        EXPECT_TRUE(onScreen == ShownPixelsIn(tipRect)) << "the screen still shows the tip";
        xinput::MoveTo(Widget()->mapToGlobal(at + QPoint(2, 0)));
        EXPECT_FALSE(tipShown(c.id)) << "the tip came back while the pointer rested on the button";
        // Off the button and back: the tip shows again.
        xinput::MoveTo(Widget()->mapToGlobal(EmptyPlace()));
        xinput::MoveTo(Widget()->mapToGlobal(at));
        EXPECT_TRUE(tipShown(c.id));
    }
    // A tip shown when the case closes goes with it.
    ClickButton(toolbutton::kPlanManagement);
    const QPoint at = WhereDrawn(toolbutton::kFrontView);
    xinput::MoveTo(Widget()->mapToGlobal(at));
    xinput::MoveTo(Widget()->mapToGlobal(at + QPoint(1, 0)));
    ASSERT_TRUE(tipShown(toolbutton::kFrontView));
    CloseByMenu(IDYES);
    ASSERT_EQ(panel->GetCase().Arch(), nullptr);
    panel->Render();
    for (int id = 0; id < toolbar->GetButtonCount(); ++id) EXPECT_FALSE(tipShown(id)) << "tip " << id;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Timeline()->GetTip(i).image.visible) << "timeline tip " << i;
    Frame().save(QString::fromStdString(TestOutputFile("malvora-start-screen-after-close.png").string()));
}

// The timeline's step buttons carry tips of their own: they go with the
// click as the toolbar's do.
TEST_F(PlanThroughTheWindowSystem, AStepButtonsTipGoesWithItsClick) {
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
        EXPECT_FALSE(Timeline()->GetTip(tip).image.visible) << "the tip stayed after the click";
        xinput::MoveTo(Widget()->mapToGlobal(at + QPoint(2, 0)));
        EXPECT_FALSE(Timeline()->GetTip(tip).image.visible) << "the tip came back while the pointer rested there";
        xinput::MoveTo(Widget()->mapToGlobal(EmptyPlace()));
        xinput::MoveTo(Widget()->mapToGlobal(at));
        EXPECT_TRUE(Timeline()->GetTip(tip).image.visible);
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

}  // namespace
