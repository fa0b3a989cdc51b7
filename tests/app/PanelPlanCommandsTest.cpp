// The working panel's plan demonstration, step commands, node removal, plan
// modes and plan files, against a recording timeline and plan dialogs.
#include "scene/ToolButtonIds.h"
#include "support/CaseTestAccess.h"
#include "support/PanelCaseFixture.h"

#include "app/ToolButtonTable.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "scene/ImageButton.h"
#include "scene/OverlayRenderer.h"
#include "scene/SystemMenuOverlay.h"
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Plan tests drive a panel whose timeline and dialogs append each recorded call to one shared log,
// as text like "Timeline.GoToStep(1,5)", so a comparison checks order as well as arguments. The
// timeline member stays null until Open has run, so a test that sets its fields calls Open first.
class PanelPlans : public PanelCase {
protected:
    // The order matters here. The case is opened first, the timeline is then taken from the
    // overlay renderer, the dialog answers go back to their defaults because they outlive a single
    // test, and the log is emptied last so that calls made by opening the case do not turn up in a
    // test's expectations.
    void Open() {
        Start(true);
        panel->OpenCase(WriteSample("case"));
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
        timeline = dynamic_cast<fakes::Timeline*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(timeline, nullptr);
        fakes::PlanAnswers() = fakes::PlanDialogAnswers();
        log.clear();
    }
    // The panel handles a press by the button's id, so a temporary button is enough. The toolbar's
    // own button object takes no part and does not change its pressed state through this helper's
    // button.
    void Press(int id) {
        ImageButton button;
        button.SetId(id);
        panel->OnToolButton(&button);
    }
    // The calls of one part, in order.
    Calls Of(const std::string& part) const {
        Calls calls;
        // Searching from the end with start position 0 can match just at the front, which makes
        // this a prefix test. The added dot keeps similar names apart: "Attachments" does not pick
        // up "AttachmentsA.SaveFile".
        for (const std::string& call : log)
            if (call.rfind(part + ".", 0) == 0) calls.push_back(call);
        return calls;
    }
    fakes::Timeline* timeline = nullptr;
};

TEST_F(PanelPlans, TheDemonstrationShowsEveryStepOnceThenStops) {
    Open();
    // The total is the number of the last step, not the count of positions: with 2 the teeth are
    // shown at steps 0, 1 and 2, which gives three GoToStep calls below.
    timeline->totalSteps = 2;
    PanelTestAccess::TrackedToothNumber(*panel) = -1;
    panel->StartTreatmentDemo();
    EXPECT_EQ(PanelTestAccess::IsDemoRunning(*panel), 1);
    // The steps are played from the event loop, so the wait must keep processing events. A plain
    // sleep would leave the demonstration at its start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PanelTestAccess::IsDemoRunning(*panel) == 0; }, 10000));
    const Calls expected = {"Timeline.RebuildSteps",     "Timeline.GoToStep(0,-1)", "Timeline.ShowStepNumber(0)",
                            "Timeline.GoToStep(1,-1)",   "Timeline.ShowStepNumber(1)", "Timeline.GoToStep(2,-1)",
                            "Timeline.ShowStepNumber(2)", "Timeline.UnhighlightNodes"};
    EXPECT_EQ(log, expected);
    // It ends on the last step, idle.
    EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), 2);
    // The demonstration's own counters go back to 0 at the end, while the case window keeps step
    // 2, where the teeth now stand.
    EXPECT_EQ(PanelTestAccess::DemoStepOf(*panel), 0);
    EXPECT_EQ(PanelTestAccess::DemoLastStepOf(*panel), 0);

    // A plan whose steps cannot be arranged starts nothing.
    log.clear();
    // The timeline now reports that it could not arrange the steps. The log must then hold that
    // one attempt and no GoToStep.
    timeline->rebuilds = false;
    panel->StartTreatmentDemo();
    EXPECT_EQ(PanelTestAccess::IsDemoRunning(*panel), 0);
    EXPECT_EQ(log, Calls{"Timeline.RebuildSteps"});
}

TEST_F(PanelPlans, StepCommandsStopAtEitherEndAndFollowTheTrackedTooth) {
    Open();
    panel->CaseWindow().SetCurrentStep(0);
    panel->StepBack();
    EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), 0);
    // No steps: forward does nothing.
    panel->StepForward();
    EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), 0);
    EXPECT_TRUE(log.empty());

    timeline->totalSteps = 2;
    // The tracked tooth is passed on as the second argument of GoToStep, so 5 appears in the calls
    // of the single steps. With -1 no tooth is tracked.
    PanelTestAccess::TrackedToothNumber(*panel) = 5;
    panel->StepForward();
    panel->StepForward();
    // Step 2 equals the total, so this third call neither moves nor logs. The expected list
    // therefore goes 1, 2 and, after StepBack, 1 again.
    panel->StepForward();  // past the last step
    EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), 2);
    panel->StepBack();
    EXPECT_EQ(log, (Calls{"Timeline.GoToStep(1,5)", "Timeline.ShowStepNumber(1)", "Timeline.GoToStep(2,5)",
                          "Timeline.ShowStepNumber(2)", "Timeline.GoToStep(1,5)", "Timeline.ShowStepNumber(1)"}));

    // First and last step move every tooth.
    log.clear();
    // Tooth 5 is still tracked here, yet both jumps pass -1. They also remove the highlight before
    // showing the number, unlike the single steps, which leave the highlight alone.
    panel->GoToLastStep();
    panel->GoToFirstStep();
    EXPECT_EQ(log, (Calls{"Timeline.GoToStep(2,-1)", "Timeline.UnhighlightNodes", "Timeline.ShowStepNumber(2)",
                          "Timeline.GoToStep(0,-1)", "Timeline.UnhighlightNodes", "Timeline.ShowStepNumber(0)"}));
    EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), 0);
    PanelTestAccess::TrackedToothNumber(*panel) = -1;
}

TEST_F(PanelPlans, RemovingANodeRearrangesAShownTimeline) {
    Open();
    // The menu command carries no position of its own. The panel uses the place of the last right
    // click, so the test sets it by hand and expects the same 40 and 50 in the call.
    PanelTestAccess::RightClickX(*panel) = 40;
    PanelTestAccess::RightClickY(*panel) = 50;
    panel->SendMessage(WM_COMMAND, CDisplayPanel::kRemoveNodeCommand, 0);
    // Hidden: the node goes, nothing is arranged.
    EXPECT_EQ(log, Calls{"Timeline.RemoveNodeAt(40,50)"});
    log.clear();
    // Setting the field directly logs nothing, so the next command is the sole source of the calls
    // compared. With the timeline shown, the steps are rebuilt after the removal and the changed
    // mark is cleared last.
    timeline->visible = true;
    panel->SendMessage(WM_COMMAND, CDisplayPanel::kRemoveNodeCommand, 0);
    EXPECT_EQ(log, (Calls{"Timeline.RemoveNodeAt(40,50)", "Timeline.RebuildSteps", "Timeline.ClearPlanChanged"}));
    timeline->visible = false;
}

// ---- plan modes ---------------------------------------------------------------

TEST_F(PanelPlans, ANewPlanClearsTheShownJawsThatHoldTeethAndShowsEmptyRows) {
    Open();
    Press(toolbutton::kNewPlan);
    EXPECT_EQ(Of("Timeline"), (Calls{"Timeline.HideArchPlan(0)(1)", "Timeline.HideArchPlan(1)(1)",
                                     "Timeline.SetVisible(1)(1)"}));
    // A hidden jaw keeps its plan.
    panel->CaseWindow().ShowUpperJawOnly();
    log.clear();
    // With the lower jaw hidden, the call for jaw 1 is missing and just the upper plan is cleared.
    // The second value of SetVisible stays 1 for a new plan, where plan management passes 0.
    Press(toolbutton::kNewPlan);
    EXPECT_EQ(Of("Timeline"), (Calls{"Timeline.HideArchPlan(0)(1)", "Timeline.SetVisible(1)(1)"}));
}

TEST_F(PanelPlans, PlanManagementShowsAndHidesTheTimelineAndFrameAdjustmentLeavesIt) {
    Open();
    Press(toolbutton::kPlanManagement);
    EXPECT_EQ(PanelTestAccess::IsPlanManagementOn(*panel), 1);
    Press(toolbutton::kPlanManagement);
    EXPECT_EQ(PanelTestAccess::IsPlanManagementOn(*panel), 0);
    EXPECT_EQ(Of("Timeline"), (Calls{"Timeline.SetVisible(1)(0)", "Timeline.SetVisible(0)(0)"}));

    Press(toolbutton::kPlanManagement);
    log.clear();
    Press(toolbutton::kFrameAdjust);
    EXPECT_EQ(PanelTestAccess::IsPlanManagementOn(*panel), 0);
    EXPECT_EQ(Of("Timeline"), Calls{"Timeline.SetVisible(0)(0)"});
    // Frame adjustment is a toggle, so this press leaves the mode again before the fixture is torn
    // down.
    Press(toolbutton::kFrameAdjust);
}

TEST_F(PanelPlans, TrackingFollowsTheSelectedToothOrNone) {
    Open();
    Press(toolbutton::kTrackTooth);
    EXPECT_TRUE(PanelTestAccess::IsTrackToothOn(*panel));
    EXPECT_EQ(PanelTestAccess::GetTrackedToothNumber(*panel), -1);
    // The tooth number is taken when tracking is switched on. The mode is therefore switched off,
    // tooth 9 selected and the mode switched on again; selecting a tooth alone is not what is
    // checked here.
    Press(toolbutton::kTrackTooth);
    panel->CaseWindow().SelectTooth(panel->GetCase().Arch()->GetTooth(9));
    Press(toolbutton::kTrackTooth);
    EXPECT_EQ(PanelTestAccess::GetTrackedToothNumber(*panel), 9);
    // Stepping forward needs a step to go to. With a total of 3, one press leads from step 0 to
    // step 1 and hands over tooth 9.
    timeline->totalSteps = 3;
    log.clear();
    Press(toolbutton::kStepForward);
    EXPECT_EQ(Of("Timeline"), (Calls{"Timeline.GoToStep(1,9)", "Timeline.ShowStepNumber(1)"}));
    Press(toolbutton::kTrackTooth);
    EXPECT_FALSE(PanelTestAccess::IsTrackToothOn(*panel));
    EXPECT_EQ(PanelTestAccess::GetTrackedToothNumber(*panel), -1);
}

TEST_F(PanelPlans, StepAdjustmentRunsTheSheetOnTheTimeline) {
    Open();
    Press(toolbutton::kStepAdjustment);
    EXPECT_EQ(log, Calls{"PlanDialogs.RunStepAdjustment"});
}

// ---- plan files -----------------------------------------------------------------

TEST_F(PanelPlans, SavingProposesTheNextNameWritesThePlanAndSaysWhere) {
    Open();
    // A jaw without nodes is refused before the timeline is asked to write, so both jaws get some
    // here.
    timeline->nodeCounts[0] = 3;
    timeline->nodeCounts[1] = 2;
    fakes::PlanAnswers().proposedName = "00001UJ_Tp4";
    // One answer for each of the two notices, the upper jaw's and the lower jaw's.
    platform::Responder ok{platform::Answer::Id(IDOK), platform::Answer::Id(IDOK)};
    Press(toolbutton::kSaveUpperPlan);
    const std::string number = panel->GetCase().GetToothDataFile()->GetCaseNumber();
    EXPECT_EQ(Of("PlanDialogs"), Calls{"PlanDialogs.ProposePlanName(0," + number + ")"});
    EXPECT_EQ(Of("Timeline"), Calls{"Timeline.SavePlan(00001UJ_Tp4,0)"});
    // Two folders are in play: the name is proposed from the jaw's own folder, while the timeline
    // is handed the Treatment folder above it. The empty last part stands for a trailing
    // separator, which counts when two paths are compared.
    EXPECT_EQ(std::filesystem::path(fakes::PlanAnswers().lastFolder),
              std::filesystem::path(panel->GetCase().GetCaseFolder()) / "Working Folder" / "Treatment" / "UpArch" / "");
    EXPECT_EQ(std::filesystem::path(timeline->savedFolder),
              std::filesystem::path(panel->GetCase().GetCaseFolder()) / "Working Folder" / "Treatment" / "");
    ASSERT_EQ(ok.Prompts().size(), 1u);
    EXPECT_EQ(ok.Prompts()[0].text,
              "Upper Arch treatment plan  < 00001UJ_Tp4 > has been saved in TP list.\nTo access it, by clicking the "
              "'Import TP' button to find it in TP list.");

    log.clear();
    Press(toolbutton::kSaveLowerPlan);
    // The dialogs answer with the same fixed name for either jaw, so it is the second argument, 1,
    // that shows the lower plan was saved.
    EXPECT_EQ(Of("Timeline"), Calls{"Timeline.SavePlan(00001UJ_Tp4,1)"});
    ASSERT_EQ(ok.Prompts().size(), 2u);
    EXPECT_EQ(ok.Prompts()[1].text.rfind("Lower Arch treatment plan  < 00001UJ_Tp4 > has been saved", 0), 0u);
}

TEST_F(PanelPlans, NothingIsSaidToBeSavedThatWasNot) {
    Open();
    // No nodes: nothing to write, and the user is told so.
    {
        platform::Responder ok{platform::Answer::Id(IDOK)};
        Press(toolbutton::kSaveLowerPlan);
        EXPECT_TRUE(Of("Timeline").empty());
        ASSERT_EQ(ok.Prompts().size(), 1u);
        EXPECT_EQ(ok.Prompts()[0].text, "There is no Lower Arch treatment plan to save.");
    }
    // A write that failed was reported by the timeline: no notice of success.
    timeline->nodeCounts[0] = 2;
    // The timeline now fails its write. The call is still logged, with the default proposed name,
    // but the panel must not follow it with a notice.
    timeline->saves = false;
    platform::Responder none{std::initializer_list<platform::Answer>{}};
    Press(toolbutton::kSaveUpperPlan);
    EXPECT_EQ(Of("Timeline"), Calls{"Timeline.SavePlan(00001UJ_Tp1,0)"});
    EXPECT_TRUE(none.Prompts().empty());
}

TEST_F(PanelPlans, LoadingOpensTheChosenPlansOfEachJawAndAlwaysShowsTheLastStep) {
    Open();
    timeline->totalSteps = 7;
    // Each row gives how the dialog ends, what was chosen in it and which plans must be loaded.
    // The choice holds a list position for the upper and the lower jaw, then their names. Position
    // -1 means no choice: in the second row the upper name is present and still not loaded.
    struct Case {
        bool ok;
        PlanLoadChoice choice;
        Calls loads;
    };
    const Case cases[] = {
        {true, {0, 1, "00001UJ_Tp1", "00001LJ_Tp2"}, {"Timeline.LoadPlan(00001UJ_Tp1)", "Timeline.LoadPlan(00001LJ_Tp2)"}},
        {true, {-1, 0, "00001UJ_Tp1", "00001LJ_Tp2"}, {"Timeline.LoadPlan(00001LJ_Tp2)"}},
        {true, {0, 0, "", "00001LJ_Tp2"}, {"Timeline.LoadPlan(00001LJ_Tp2)"}},
        {false, {0, 0, "00001UJ_Tp1", "00001LJ_Tp2"}, {}},
    };
    for (const Case& c : cases) {
        fakes::PlanAnswers().loadEndsWithOk = c.ok;
        fakes::PlanAnswers().choice = c.choice;
        log.clear();
        panel->SendMessage(WM_COMMAND, CDisplayPanel::kLoadPlanCommand, 0);
        Calls expected = {"Timeline.SetVisible(1)(0)"};
        expected.insert(expected.end(), c.loads.begin(), c.loads.end());
        // A loaded plan stands at its last step; a cancelled load leaves the
        // teeth, and the counter names their step.
        if (!c.loads.empty()) {
            expected.push_back("Timeline.GoToStep(7,-1)");
            expected.push_back("Timeline.UnhighlightNodes");
        }
        expected.push_back("Timeline.ShowStepNumber(7)");
        // The cancelled row stands last, after loads that already left the window at step 7, so 7
        // is the step of the teeth there too.
        EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), 7);
        EXPECT_EQ(Of("Timeline"), expected);
        EXPECT_EQ(Of("PlanDialogs"), Calls{"PlanDialogs.RunPlanLoad"});
        EXPECT_EQ(fakes::PlanAnswers().lastFolder, panel->GetCase().GetCaseFolder());
    }
    // The upper plan comes from the upper folder.
    EXPECT_EQ(std::filesystem::path(panel->GetCase().GetPlanFolder(0)).parent_path().filename(), "UpArch");
    EXPECT_EQ(std::filesystem::path(panel->GetCase().GetPlanFolder(1)).parent_path().filename(), "DownArch");
}

TEST_F(PanelPlans, PlansCarryTheItemsOfTheCollectionTheCaseWorksWith) {
    Open();  // data of version 4.0
    IToothButtonCollection* newer = panel->GetCase().GetPlanCollection();
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(dynamic_cast<fakes::Collection*>(newer)->name_, "AttachmentsA");
    // The kind set on the newer collection decides which one the plans use: 0 gives
    // "AttachmentsA", 1 gives "Brackets" and 2 gives none. It is put back to 0 before the case
    // closes.
    newer->SetKind(1);
    EXPECT_EQ(dynamic_cast<fakes::Collection*>(panel->GetCase().GetPlanCollection())->name_, "Brackets");
    newer->SetKind(2);
    EXPECT_EQ(panel->GetCase().GetPlanCollection(), nullptr);
    newer->SetKind(0);
    panel->CaseWindow().CloseCase();

    panel->OpenCase(WriteSample("older", 3, 0));
    ASSERT_NE(panel->GetCase().GetPlanCollection(), nullptr);
    EXPECT_EQ(panel->GetCase().GetPlanCollection(), panel->GetCase().GetAttachmentCollection());
}

TEST_F(PanelPlans, WithoutACaseThePlanCommandsDoNothing) {
    Start(true);
    platform::Responder none{std::initializer_list<platform::Answer>{}};
    for (int id : {toolbutton::kStepBack, toolbutton::kStepForward, toolbutton::kPlayPlan, toolbutton::kStepAdjustment,
                   toolbutton::kFirstStep, toolbutton::kLastStep, toolbutton::kSaveUpperPlan, toolbutton::kSaveLowerPlan,
                   toolbutton::kNewPlan, toolbutton::kLoadPlan})
        Press(id);
    // Loading can also arrive as a menu command, which does not pass through the button handler,
    // so that route is checked separately.
    panel->SendMessage(WM_COMMAND, CDisplayPanel::kLoadPlanCommand, 0);
    EXPECT_TRUE(Of("Timeline").empty());
    EXPECT_TRUE(Of("PlanDialogs").empty());
    EXPECT_TRUE(none.Prompts().empty());
}

// ---- plan package export and doctor's notes ------------------------------------

class PlanExportPanel : public PanelPlans {
protected:
    // A case of data version 3.0: its attachments travel in the package.
    void OpenOlder() {
        // The timeline member is not set here, so tests built on this read the log instead of
        // changing the timeline's fields. The attachment collection must exist, because the export
        // writes its file from it.
        Start(true);
        panel->OpenCase(WriteSample("older", 3, 0));
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
        ASSERT_NE(panel->GetCase().GetAttachmentCollection(), nullptr);
        log.clear();
    }
    std::string AttachmentFile() const {
        return (std::filesystem::path(panel->GetCase().GetCaseFolder()) / "Working Folder" / "toothbutton.tb").string();
    }
    // Presses 212 with every message box noted in the log, in order.
    void Export() {
        // Boxes go into the same log as the calls, which lets a test check that a message came
        // between two of them. Each box is answered with OK, and the responder ends with this
        // function.
        platform::Responder boxes([&](const platform::Prompt& p) {
            log.push_back("Box." + p.text);
            return platform::Answer::Id(IDOK);
        });
        Press(toolbutton::kExportPlans);
    }
};

TEST_F(PlanExportPanel, TheTimelineShowsTheAttachmentsAreWrittenThenTheDialogRuns) {
    OpenOlder();
    Export();
    const std::string number = panel->GetCase().GetToothDataFile()->GetCaseNumber();
    EXPECT_EQ(log, (Calls{"Timeline.SetVisible(1)(0)", "Attachments.SaveFile(toothbutton.tb)",
                          "PlanDialogs.RunPlanExport(" + number + ")"}));
    EXPECT_EQ(std::filesystem::path(fakes::PlanAnswers().lastFolder),
              std::filesystem::path(panel->GetCase().GetCaseFolder()));
    std::string written;
    ASSERT_TRUE(files::ReadFile(AttachmentFile(), written));
    EXPECT_EQ(written, "items");
}

TEST_F(PlanExportPanel, AnAttachmentFileThatCannotBeWrittenIsNamedAndTheExportGoesOn) {
    OpenOlder();
    // A folder with something in it where the file belongs.
    std::filesystem::create_directories(std::filesystem::path(AttachmentFile()) / "inside");
    Export();
    // The four entries are the timeline being shown, the attempted write, the message box and the
    // export dialog. The failure adds a message but does not stop the dialog.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "Attachments.SaveFile(toothbutton.tb)");
    EXPECT_EQ(log[2].rfind("Box.The attachments could not be written to " + AttachmentFile(), 0), 0u) << log[2];
    EXPECT_EQ(log[3].rfind("PlanDialogs.RunPlanExport(", 0), 0u);
    std::filesystem::remove_all(AttachmentFile());  // so that closing writes it
}

TEST_F(PlanExportPanel, NewerDataWritesNoAttachmentFileAndNoCaseRunsNothing) {
    Open();  // data of version 4.0
    Export();
    // Both names are checked because newer data works with the collection called "AttachmentsA".
    // The dot added by Of keeps the first check from covering the second.
    EXPECT_TRUE(Of("Attachments").empty());
    EXPECT_TRUE(Of("AttachmentsA").empty());
    EXPECT_EQ(Of("PlanDialogs").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(AttachmentFile()));

    panel->CaseWindow().CloseCase();
    log.clear();
    Export();
    Press(toolbutton::kDoctorNotes);
    EXPECT_TRUE(log.empty());
}

class DoctorNotesPanel : public PlanExportPanel {};

TEST_F(DoctorNotesPanel, TheNotesButtonRunsTheNotesOfTheCaseFolderAndShowsOnlyWithACase) {
    Start(true);
    // The reference is taken before a case is open and used through opening and closing, so the
    // same button object is seen to appear and disappear. The id check guards the fixed index 1.
    ImageButton& notes = panel->GetOverlayRenderer()->GetSystemMenu()->GetButtons()[1];
    ASSERT_EQ(notes.GetId(), toolbutton::kDoctorNotes);
    EXPECT_FALSE(notes.GetVisibility());
    panel->OpenCase(WriteSample("case"));
    EXPECT_TRUE(notes.GetVisibility());
    log.clear();
    Press(toolbutton::kDoctorNotes);
    EXPECT_EQ(log, Calls{"PlanDialogs.RunDoctorNotes"});
    EXPECT_EQ(std::filesystem::path(fakes::PlanAnswers().lastFolder),
              std::filesystem::path(panel->GetCase().GetCaseFolder()));
    panel->CaseWindow().CloseCase();
    EXPECT_FALSE(notes.GetVisibility());
}

}  // namespace
