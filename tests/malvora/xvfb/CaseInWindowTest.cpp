// The program as its main starts it, with every library's parts, on the
// sample case: the contacts after every change of the teeth's poses, a plan
// loaded onto the timeline, what closing asks and leaves on screen, and a
// case handed over by a second start.
#include "support/CaseTestAccess.h"
#include "../CaseSteps.h"

#include "app/CDisplayPanel.h"
#include "app/CMainFrame.h"
#include "app/CMalvoraApp.h"
#include "collision/CollDisplayAssembly.h"
#include "collision/CollMouthType.h"
#include "core/VexalinRegEditInfo.h"
#include "model/ToothDataFile.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "model/JawAssembly.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "platform/window_gl.h"
#include "scene/BackgroundRenderer.h"
#include "scene/BitmapImageActor.h"
#include "scene/ImageButton.h"
#include "scene/LogoActors.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"
#include "scene/ToolButtonIds.h"
#include "scene/ToolbarOverlay.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyTextActor.h"
#include "support/ImageBaseline.h"
#include "support/ProgramWindow.h"
#include "support/UnkeptMovesAnswer.h"
#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/CDlgLoadRx.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentTimelineTool.h"
#include "treatment/TreatmentTimelineView.h"
#include "support/SurfaceFrame.h"

#include <QApplication>
#include <QImage>
#include <QTableWidget>
#include <QTest>

#include <vtkImageData.h>
#include <vtkProp3DCollection.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using platform::Answer;
using platform::Prompt;
using platform::PromptKind;

// What the window shows of the contacts: every pair's depth and the depth
// labels of the selected tooth.
struct Contacts {
    // Kept in the engine's order, with the depths as they are. Equality is therefore exact and
    // sensitive to order, which suits comparing two detections of the same poses.
    std::vector<std::tuple<int, int, float>> pairs;
    int labels = 0;
    bool operator==(const Contacts& o) const { return pairs == o.pairs && labels == o.labels; }
    // The pair may be stored either way round, so Depth(5, 6) also finds an entry (6, 5).
    float Depth(int a, int b) const {
        for (const auto& [x, y, depth] : pairs)
            if ((x == a && y == b) || (x == b && y == a)) return depth;
        // Stands for a pair that is not listed. It lies far below the 1.0 the tests ask for, so a
        // missing pair reads as not yet overlapping, and two missing pairs compare as equal.
        return -1000.0f;
    }
};

// Reads what the arch holds now and asks for no detection. The values are copied, so the result
// stays valid when a later detection replaces them.
Contacts Shown(DentalArchAssembly* arch) {
    Contacts c;
    for (const CollPairType& r : arch->GetCollisionEngine()->getPairs()) c.pairs.emplace_back(r.toothA, r.toothB, r.depth);
    c.labels = arch->GetCollisionLabels()->GetParts()->GetNumberOfItems();
    return c;
}

// Each test calls StartProgram itself before anything else; panel and tool are null until then.
// The helpers drive the running program through its panel and timeline tool, and TearDown closes
// it again.
class CaseInWindow : public testing::Test {
protected:
    // The program started on a copy of the sample with the parts main
    // registers, shown once the logo has run.
    void StartProgram() {
        folder = user / "case";
        casesteps::WriteSample(folder);
        // The parts are filled before the program is built, since it receives a pointer to them.
        // They must also outlive it.
        casesteps::RegisterProgramParts(parts);
        platform::EnsureApplication();
        app = std::make_unique<CMalvoraApp>(&parts);
        ASSERT_TRUE(app->InitInstance(MALVORA_PROGRAM_FOLDER, CommandLine(folder)));
        panel = app->GetMainWnd()->GetDisplayPanel();
        testsupport::WaitUntilCaseShown(panel);
        // A fatal failure inside the wait only returns from that helper, so it has to be asked for
        // here before the panel's timeline is used.
        if (HasFatalFailure()) return;
        tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(tool, nullptr);
        panel->Render();
    }
    // Runs after a failed start as well, when app may still be null. The window is closed while
    // the program object exists and the answer to its question is in place; only then is the
    // object destroyed.
    void TearDown() override {
        if (app) {
            // Quitting lets go of whatever moves a test left unkept.
            testsupport::AnswerYesToUnkeptMoves letGo;
            app->CloseMainWindow();
            app.reset();
        }
    }
    // The same form of command line serves the first start and the one a second start hands over:
    // the executable followed by the case's data file.
    static std::string CommandLine(const std::string& caseFolder) {
        return CMalvoraApp::AbsoluteCommandLine(process::ExecutablePath(), {caseFolder + "/toothdata.dat"}, "");
    }
    // The button is a stand-alone one that carries nothing but the id, and it lives only for the
    // call.
    void Press(int id) {
        ImageButton button;
        button.SetId(id);
        panel->OnToolButton(&button);
    }
    // Looked up on each use because closing and opening a case replaces the arch. It is null while
    // no case is open.
    DentalArchAssembly* Arch() { return panel->GetCase().Arch(); }
    // Tooth 5 selected and stepped towards tooth 6 until they overlap by a
    // millimetre, with the contacts within the arches shown.
    void MoveFiveIntoSix() {
        // Pressed only when the contacts are off, since a test may have switched them on before it
        // gets here.
        if (!PanelTestAccess::IsIntraArchCollisionShown(*panel)) Press(toolbutton::kIntraArchCollisions);
        ASSERT_TRUE(PanelTestAccess::IsIntraArchCollisionShown(*panel));
        ToothActor* five = Arch()->GetTooth(5);
        ToothActor* six = Arch()->GetTooth(6);
        // The translate commands below name no tooth; they work on the selected one.
        panel->CaseWindow().SelectTooth(five);
        ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), five);
        const double* a = five->GetCenter();
        const double* b = six->GetCenter();
        const Vector3d toward(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
        // The jaw's transform brings the frame's axis into the space of the two centres, so that
        // the dot product below compares like with like.
        const Vector3d axis = five->GetJawAssembly()->TransformVector(five->GetFrame(2)->GetXAxis());
        // The sign of the dot product tells which way along the axis leads to tooth 6. With axis
        // (0, 1, 0) and toward (3, -4, 0) it is -4, so the steps go to minus X.
        const bool plus = axis.x * toward.x + axis.y * toward.y + axis.z * toward.z > 0;
        // The depth is read again after each step, so the loop stops at the first one that reaches
        // 1.0. The limit of 25 turns a tooth that never gets there into a failure instead of an
        // endless loop.
        for (int i = 0; i < 25 && Shown(Arch()).Depth(5, 6) < 1.0f; ++i)
            plus ? panel->TranslatePlusX(0) : panel->TranslateMinusX(0);
        ASSERT_GE(Shown(Arch()).Depth(5, 6), 1.0f);
    }
    // What the window shows against a fresh detection of the poses shown.
    void ExpectContactsOfThePosesShown(const std::string& after) {
        SCOPED_TRACE(after);
        // Copied before the refresh, which replaces what the window held; read afterwards, the two
        // would agree whatever was shown.
        const Contacts shown = Shown(Arch());
        Arch()->RefreshCollisions(false);
        const Contacts fresh = Shown(Arch());
        EXPECT_TRUE(shown == fresh) << "5-6 shown " << shown.Depth(5, 6) << ", detected " << fresh.Depth(5, 6)
                                    << "; labels shown " << shown.labels << ", detected " << fresh.labels;
    }
    // A bookmark button of the bar dragged onto the upper row's blank frame.
    void DropOnUpperRow(int bookmarkId) {
        TreatmentDataManagerActors* timeline = tool->GetTimeline();
        // The bar's buttons are indexed from kSaveId, so a bookmark's id has to be reduced by it.
        ImageButton& button = tool->GetBookmarkBar()->GetButtons()[bookmarkId - BookmarkDataManagerActors::kSaveId];
        ASSERT_TRUE(tool->OnButtonDown(0, 0, &button, panel));
        const TimelineImage& blank = timeline->GetArchManager(0)->GetBlankFrame()->GetImage();
        double at[3];
        // The target lies 3 units inside the blank frame's lower left corner, clear of its edges,
        // and is converted to display pixels for the release.
        panel->GetOverlayRenderer()->WorldToDisplay(blank.XMin() + 3, blank.YMin() + 3, 0, at);
        // Rounded to the nearest pixel: 212.6 becomes 213, where a plain cast would give 212.
        tool->OnButtonUp(int(std::lround(at[0])), int(std::lround(at[1])));
        ASSERT_TRUE(timeline->IsPlanChanged()) << bookmarkId;
        // Cleared so that the check after the next drop cannot pass on a flag left by this one.
        // The steps are then rebuilt from the row as it now stands.
        timeline->ClearPlanChanged();
        ASSERT_TRUE(tool->RebuildSteps(Arch()));
    }
    // The load command with the plan of that name ticked in the upper list.
    void LoadUpperPlan(const std::string& name) {
        // Any prompt other than the load dialog is declined with nullopt. The responder must be in
        // place before the button is pressed, because the dialog is answered while that press is
        // still running.
        platform::Responder load([&](const Prompt& p) -> std::optional<Answer> {
            auto* dialog = dynamic_cast<CDlgLoadRx*>(p.dialog);
            if (p.kind != PromptKind::Dialog || !dialog) return std::nullopt;
            QTableWidget* upper = dialog->UpperList();
            // If no row bears the name, nothing is ticked and the dialog is still opened with OK,
            // so callers check the timeline afterwards.
            for (int r = 0; r < upper->rowCount(); ++r)
                if (upper->item(r, 0)->text().toStdString() == name) upper->item(r, 0)->setCheckState(Qt::Checked);
            // Comes after the ticking, since it acts on the rows as they are ticked at this
            // moment.
            dialog->OnOpen();
            return Answer::Id(IDOK);
        });
        Press(toolbutton::kLoadPlan);
    }
    // Seen from the side of tooth 5, where its contact with 6 is.
    void LookAtToothFive() { testsupport::LookFromTheSideOf(panel, Arch()->GetTooth(5)); }
    QImage Frame() const { return testsupport::SurfaceFrame(panel->GetWidget()); }
    // Collected into one vector so that a test can compare the whole toolbar with an earlier state
    // in a single check.
    std::vector<int> ToolbarVisibility() const {
        std::vector<int> shown;
        ToolbarOverlay* toolbar = panel->GetOverlayRenderer()->GetToolbar();
        for (int i = 0; i < ToolbarOverlay::kButtons; ++i) shown.push_back(toolbar->GetButtons()[i].GetVisibility());
        return shown;
    }
    bool LogoShown() const {
        LogoActors* logo = panel->GetOverlayRenderer()->GetLogo();
        for (int i = 0; i < 7; ++i)
            if (logo->GetActor(i)->GetVisibility()) return true;
        return false;
    }

    // Declared first and so destroyed last, after the program that works in these folders.
    testsupport::IsolatedUserFolders user;
    std::string folder;
    PanelPartFactory parts;
    std::unique_ptr<CMalvoraApp> app;
    // Not owned: this and tool come from the program's main window and must not be used once that
    // window is gone.
    CDisplayPanel* panel = nullptr;
    TreatmentTimelineTool* tool = nullptr;
};

// ---- contacts -----------------------------------------------------------------------

class ContactsInWindow : public CaseInWindow {};

TEST_F(ContactsInWindow, FollowBookmarkJumpsPlanStepsPlaybackAndExtraction) {
    StartProgram();
    Press(toolbutton::kIntraArchCollisions);
    panel->CaseWindow().SelectTooth(Arch()->GetTooth(5));
    // Taken with tooth 5 already selected, because the labels counted are those of the selected
    // tooth.
    const Contacts opening = Shown(Arch());
    MoveFiveIntoSix();
    const Contacts moved = Shown(Arch());
    ASSERT_GT(moved.labels, 0);
    panel->CaseWindow().OnAddBookmark();  // place 1 of each jaw holds the overlap

    // Back to the opening state, tooth 5 still selected: its overlap and label go.
    panel->ApplyBookmark(0, 0);
    ExpectContactsOfThePosesShown("the jump to the opening state");
    // The jump must also give the right poses: contacts that match their own detection could still
    // belong to the wrong bookmark.
    EXPECT_FLOAT_EQ(Shown(Arch()).Depth(5, 6), opening.Depth(5, 6));
    LookAtToothFive();
    EXPECT_TRUE(testsupport::MatchesBaseline(panel->GetRenderWindow(), "malvora-contacts-after-jump"));
    panel->ApplyBookmark(0, 1);
    ExpectContactsOfThePosesShown("the jump to bookmark 1");
    EXPECT_FLOAT_EQ(Shown(Arch()).Depth(5, 6), moved.Depth(5, 6));

    // A plan from the opening state to the overlap, stepped and played.
    panel->OnNewTreatmentPlan();
    // Button 101 holds the opening state and 102 the overlap. The order of the drops sets the
    // plan's direction, so its first step is the opening state.
    DropOnUpperRow(101);
    DropOnUpperRow(102);
    // The order matters, as each entry starts from the pose the one before it left.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"the first step", [&] { panel->GoToFirstStep(); }},
        {"a step forward", [&] { panel->StepForward(); }},
        {"the last step", [&] { panel->GoToLastStep(); }},
        {"a step back", [&] { panel->StepBack(); }},
        {"playback", [&] {
             panel->StartTreatmentDemo();
             ASSERT_TRUE(PanelTestAccess::IsDemoRunning(*panel));
             // Waiting runs the event loop, which lets the playback advance. It gives up after 60
             // seconds, and the failure then returns only from this lambda.
             ASSERT_TRUE(QTest::qWaitFor([&] { return !PanelTestAccess::IsDemoRunning(*panel); }, 60000));
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        ExpectContactsOfThePosesShown(name);
    }
    panel->GoToFirstStep();
    EXPECT_FLOAT_EQ(Shown(Arch()).Depth(5, 6), opening.Depth(5, 6));

    // Extracting tooth 6 at the overlap takes its contact and label away.
    panel->GoToLastStep();
    panel->CaseWindow().SelectTooth(Arch()->GetTooth(5));
    // Makes sure there is an overlap to lose; without one the check after the extraction would
    // prove nothing.
    ASSERT_GE(Shown(Arch()).Depth(5, 6), 1.0f);
    // The tooth is marked first, so that the window's update finds it already extracted.
    Arch()->GetTooth(6)->SetExtracted(true);
    const int change[1][2] = {{6, 1}};
    panel->CaseWindow().UpdateToothExtraction(0, change, 1);
    ExpectContactsOfThePosesShown("the extraction of tooth 6");
}

// ---- a loaded plan --------------------------------------------------------------------

class PlanLoadInWindow : public CaseInWindow {
protected:
    // Each node of the upper row shows the picture of its bookmark's button.
    void ExpectNodesShowBookmarks(const std::vector<int>& ids) {
        TreatmentArchManager* row = tool->GetTimeline()->GetArchManager(0);
        // Fatal, because the loop below fetches a node for every id.
        ASSERT_EQ(row->GetNodeCount(), int(ids.size()));
        for (int i = 0; i < int(ids.size()); ++i) {
            SCOPED_TRACE(i);
            TreatmentNodeActor* node = row->GetNodeAt(i);
            EXPECT_EQ(node->GetId(), ids[i]);
            ImageButton& button = tool->GetBookmarkBar()->GetButtons()[ids[i] - BookmarkDataManagerActors::kSaveId];
            // The view finds the picture by the address of the node's own thumbnail, so the
            // thumbnail has to be passed by pointer and not as a copy.
            const ImageButton* picture = tool->GetView()->GetPicture(&node->GetThumbnail());
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->GetName(), button.GetName());
            // Compares the image objects themselves, so a different image that merely looks alike
            // does not pass.
            EXPECT_EQ(picture->GetActor(0)->GetInput(), button.GetActor(0)->GetInput());
        }
    }
    std::string StepText() { return tool->GetTimeline()->GetStepText(); }
    // The counter starts at one while steps start at zero: step 0 reads "     1" and step 12 reads
    // "     13".
    static std::string Counter(int step) { return "     " + std::to_string(step + 1); }
};

TEST_F(PlanLoadInWindow, NodesShowTheirBookmarksTheCounterTheStepShownAndBothRowsStay) {
    StartProgram();
    ToothActor* five = Arch()->GetTooth(5);
    MoveFiveIntoSix();
    // The three numbers are copied because GetCenter gives a pointer to the tooth's own values,
    // which change as the tooth moves.
    const std::vector<double> movedCentre(five->GetCenter(), five->GetCenter() + 3);
    panel->CaseWindow().OnAddBookmark();
    panel->CaseWindow().DeselectTooth(five);
    panel->CaseWindow().ClearSelectedTooth();

    // A new plan shows both rows; bookmarks 1 and 2 make the upper plan.
    panel->OnNewTreatmentPlan();
    ASSERT_TRUE(tool->GetTimeline()->GetArchManager(1)->IsVisible());
    DropOnUpperRow(101);
    DropOnUpperRow(102);
    const int total = tool->GetTimeline()->GetArchManager(0)->GetTotalSteps();
    // More than one step is needed so that the step back from the end still lands inside the plan.
    ASSERT_GT(total, 1);
    {
        // Saving shows one message, answered here. The block ends this responder before the load
        // dialog needs its own.
        platform::Responder notice{Answer::Id(IDOK)};
        panel->SaveUpperPlan();
        ASSERT_EQ(notice.Prompts().size(), 1u);
    }
    const std::string name = panel->GetCase().GetToothDataFile()->GetCaseNumber() + "UJ_Tp1";
    // The teeth somewhere along the plan before it is loaded again.
    panel->GoToFirstStep();
    panel->StepForward();

    LoadUpperPlan(name);
    ExpectNodesShowBookmarks({101, 102});
    EXPECT_TRUE(tool->GetTimeline()->GetArchManager(1)->IsVisible()) << "the lower row stays for its plan";
    // The counter names the step the teeth stand at: the plan's last.
    EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), total);
    EXPECT_EQ(StepText(), Counter(total));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(five->GetCenter()[k], movedCentre[k], 1e-4) << k;
    panel->StepBack();
    EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), total - 1);
    EXPECT_EQ(StepText(), Counter(total - 1));

    // Reopened, the plan loads onto the timeline with its bookmarks' pictures.
    ASSERT_TRUE(panel->CaseWindow().CloseCase());
    panel->OpenCase(folder + "/toothdata.dat");
    ASSERT_NE(Arch(), nullptr);
    LoadUpperPlan(name);
    ExpectNodesShowBookmarks({101, 102});
    EXPECT_EQ(StepText(), Counter(panel->CaseWindow().GetCurrentStep()));
    EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), total);
    panel->Render();
    EXPECT_TRUE(testsupport::MatchesBaseline(panel->GetRenderWindow(), "malvora-plan-reloaded"));
}

// ---- closing with moves not kept ------------------------------------------------------

class UnkeptMovesInWindow : public CaseInWindow {
protected:
    void MoveTooth() {
        panel->CaseWindow().SelectTooth(Arch()->GetTooth(casesteps::kMovedTooth));
        panel->TranslatePlusX(0);
    }
    // The closer is asked the question: No keeps the case, Yes lets it go.
    void ExpectQuestionThenClose(const std::function<void()>& close, const std::function<bool()>& closed) {
        // Kept to show that No leaves the very same arch open and not a reloaded one.
        DentalArchAssembly* open = Arch();
        {
            // The inner block removes this responder before the Yes one is made, so each attempt
            // to close is answered and counted separately.
            platform::Responder no{Answer::Id(IDNO)};
            close();
            ASSERT_EQ(no.Prompts().size(), 1u);
            EXPECT_EQ(no.Prompts()[0].text, CDisplayPanel::kUnkeptMovesQuestion);
            // The low four bits of the style hold the set of buttons and the higher ones the icon.
            // MB_YESNO with a question icon is 0x24, and the mask leaves 0x4.
            EXPECT_EQ(no.Prompts()[0].style & 0xF, static_cast<UINT>(MB_YESNO));
        }
        EXPECT_EQ(Arch(), open) << "No keeps the case open";
        EXPECT_TRUE(app->GetMainWnd()->GetSafeHwnd());
        platform::Responder yes{Answer::Id(IDYES)};
        close();
        EXPECT_EQ(yes.Prompts().size(), 1u);
        EXPECT_TRUE(closed());
    }
};

TEST_F(UnkeptMovesInWindow, CloseCaseAsks) {
    StartProgram();
    MoveTooth();
    ExpectQuestionThenClose([&] { panel->SendMessage(WM_COMMAND, CDisplayPanel::kCloseCaseCommand, 0); },
                            [&] { return Arch() == nullptr; });
}

TEST_F(UnkeptMovesInWindow, QuittingAsks) {
    StartProgram();
    MoveTooth();
    // Asks the program and not the panel, which may have gone with its window.
    ExpectQuestionThenClose([&] { app->CloseMainWindow(); },
                            [&] { return app->GetMainWnd() == nullptr || !app->GetMainWnd()->GetSafeHwnd(); });
}

TEST_F(UnkeptMovesInWindow, AHandOverAsksInTheRunningProgram) {
    StartProgram();
    const std::string other = user / "other";
    casesteps::WriteSample(other);
    MoveTooth();
    ExpectQuestionThenClose(
        [&] {
            // The message carries no data, so the command line must be stored before it is sent.
            // It is stored anew on each attempt, as this runs once for No and once for Yes.
            VexalinRegEditInfo::SetToothDataForOpen(CommandLine(other));
            app->GetMainWnd()->SendMessage(CMainFrame::kOpenHandedOver, 0, 0);
        },
        [&] { return Arch() != nullptr && panel->GetCase().GetCaseFolder().find("other") != std::string::npos; });
}

TEST_F(UnkeptMovesInWindow, MovesKeptInABookmarkOrAPlanCloseWithoutAQuestion) {
    StartProgram();
    // Has no answers to give and stays in place for the whole test, so any question on closing
    // would be recorded. The save message further down goes to the inner responder and does not
    // count here.
    platform::Responder none{std::initializer_list<Answer>{}};
    ASSERT_TRUE(panel->CaseWindow().CloseCase()) << "nothing moved";
    panel->OpenCase(folder + "/toothdata.dat");
    MoveTooth();
    panel->CaseWindow().OnAddBookmark();
    ASSERT_TRUE(panel->CaseWindow().CloseCase()) << "kept in a bookmark";
    EXPECT_TRUE(none.Prompts().empty());

    panel->OpenCase(folder + "/toothdata.dat");
    panel->OnNewTreatmentPlan();
    DropOnUpperRow(101);
    DropOnUpperRow(102);
    // Moved after both drops, with no bookmark added afterwards, so it is the saved plan that has
    // to keep this move.
    MoveTooth();
    {
        platform::Responder notice{Answer::Id(IDOK)};
        panel->SaveUpperPlan();
        ASSERT_EQ(notice.Prompts().size(), 1u);
    }
    EXPECT_TRUE(panel->CaseWindow().CloseCase()) << "kept in a plan";
    EXPECT_TRUE(none.Prompts().empty());
}

// ---- a closed case ---------------------------------------------------------------------

class ClosedCaseInWindow : public CaseInWindow {};

TEST_F(ClosedCaseInWindow, ShowsTheToolbarAsAFreshStartAndReopensWithoutStrayButtons) {
    StartProgram();
    const std::vector<int> open = ToolbarVisibility();
    // These two must be hidden while a case is open; otherwise the comparison after reopening
    // could not reveal them as stray buttons.
    ASSERT_FALSE(open[17]);
    ASSERT_FALSE(open[26]);
    ASSERT_TRUE(panel->CaseWindow().CloseCase());
    EXPECT_EQ(ToolbarVisibility(), std::vector<int>(ToolbarOverlay::kButtons, 0)) << "as before the first case";
    EXPECT_TRUE(LogoShown());
    EXPECT_TRUE(panel->GetBackgroundRenderer()->GetStartImage()->GetVisibility());
    panel->Render();
    EXPECT_TRUE(testsupport::MatchesBaseline(panel->GetRenderWindow(), "malvora-closed"));

    panel->OpenCase(folder + "/toothdata.dat");
    // Every button is compared with the state recorded before closing, so one too many or too few
    // fails.
    EXPECT_EQ(ToolbarVisibility(), open);
}

// ---- a case handed over by a second start ----------------------------------------------

class HandOverInWindow : public CaseInWindow {};

TEST_F(HandOverInWindow, ShowsTheCaseBackgroundAsAfterOpen) {
    StartProgram();
    const std::string other = user / "other";
    casesteps::WriteSample(other);
    VexalinRegEditInfo::SetToothDataForOpen(CommandLine(other));
    app->GetMainWnd()->SendMessage(CMainFrame::kOpenHandedOver, 0, 0);
    // Fatal, since the checks below mean nothing if the first case is still open.
    ASSERT_NE(panel->GetCase().GetCaseFolder().find("other"), std::string::npos);

    EXPECT_FALSE(LogoShown());
    EXPECT_TRUE(panel->GetBackgroundRenderer()->GetBackgroundImage()->GetVisibility());
    EXPECT_FALSE(panel->GetBackgroundRenderer()->GetStartImage()->GetVisibility());
    // What is on screen is the case as it now stands.
    const QImage onScreen = Frame();
    // Drawn only after the first picture is taken. Rendering earlier would refresh a stale screen
    // and hide the difference this test looks for.
    panel->Render();
    const QImage drawn = Frame();
    // Pixels are read from both images by the same row and column, so the sizes have to agree
    // first.
    ASSERT_EQ(onScreen.size(), drawn.size());
    int differing = 0;
    for (int row = 0; row < drawn.height(); ++row)
        for (int col = 0; col < drawn.width(); ++col) differing += onScreen.pixel(col, row) != drawn.pixel(col, row);
    EXPECT_EQ(differing, 0);
}

}  // namespace
