// The program's window driven as a user drives it: keys and clicks go to the
// display through the X test extension and reach the program only the way a
// keyboard's and a mouse's do.
#include "support/CaseTestAccess.h"
#include "BarCodeCase.h"
#include "WindowSystemShots.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgToothHeightVerify.h"
#include "app/CMenuList.h"
#include "app/ScreenShot.h"
#include "platform/ScriptedArm.h"
#include "platform/fs.h"
#include "support/MoveArrowOnScreen.h"
#include "support/StandingOnTooth.h"
#include "support/TestOutput.h"
#include "support/WindowSystemInput.h"
#include "treatment/TreatmentParts.h"

#include <QLineEdit>

#include <X11/keysym.h>

namespace {

using namespace testsupport;

class ThroughTheWindowSystem : public WindowSystemShots {
protected:
    // A display point where a pick finds the tooth (neighbours may stand in
    // front of its centre).
    QPoint WhereSeen(ToothActor* tooth) {
        int cx = 0, cy = 0;
        DisplayPointOf(tooth, cx, cy);
        for (int r = 0; r < 60; r += 2)
            for (int dx = -r; dx <= r; dx += 2)
                for (int dy : {-r, r}) {
                    vtkProp* hit = panel->CaseWindow().GetSceneRenderer()->PickInAssembly(
                        cx + dx, cy + dy, panel->CaseWindow().GetTeethAssembly());
                    if (hit == tooth) return At(cx + dx, cy + dy);
                }
        ADD_FAILURE() << "tooth " << tooth->GetToothNumber() << " is seen nowhere";
        return At(cx, cy);
    }
    bool Capturing() const {
        return panel->CaseWindow().GetScreenShot() && panel->CaseWindow().GetScreenShot()->IsCaptureMode();
    }
    // A tooth with an attachment, a pin and a point marker on it, moved as
    // the toolbar moves it, then "Restore tooth position" from its own menu
    // by a right click: the tooth is back where the case was read and what
    // stands on it came along.
    void RestoreFromTheToothsMenu(bool realCase) {
        RegisterTreatmentParts(parts);
        StartProgram(false, realCase);
        if (HasFatalFailure()) return;
        PlanningCase& openCase = panel->GetCase();
        ToothActor* tooth = openCase.Arch()->GetTooth(FirstSlotFrom(5));
        ASSERT_NE(tooth, nullptr);
        standing::PutThingsOn(openCase, tooth);
        if (HasFatalFailure()) return;
        const standing::Standing was = standing::StandingOn(openCase, tooth);
        const double* c = tooth->GetCenter();
        const Vector3d home(c[0], c[1], c[2]);
        openCase.MoveTooth(tooth, PlanningCase::kTranslate, 0, 1.0);
        panel->Render();
        const standing::Contacts contactsBefore = standing::ContactsShown(openCase.Arch());

        std::vector<UINT> offered;
        platform::Responder menu([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::PopupMenu) return std::nullopt;
            for (const auto& item : p.items) offered.push_back(item.id);
            return platform::Answer::Command(CMenuList::kRestoreTooth);
        });
        xinput::Click(Widget()->mapToGlobal(WhereSeen(tooth)), 3);
        ASSERT_NE(std::find(offered.begin(), offered.end(), CMenuList::kRestoreTooth), offered.end())
            << "the right click opened no tooth menu";
        c = tooth->GetCenter();
        EXPECT_LT((Vector3d(c[0], c[1], c[2]) - home).Length(), 1e-4) << "the tooth is not back";
        standing::ExpectFollowed(openCase, tooth, was, contactsBefore);
        panel->Render();
        const std::string shot = realCase ? "restored-tooth-real.png" : "restored-tooth.png";
        Widget()->grab().toImage().save(QString::fromStdString(TestOutputFile(shot).string()));
    }
};

TEST_F(ThroughTheWindowSystem, ArrowKeysWalkTheTeethAfterAClickInTheScene) {
    StartProgram();
    if (HasFatalFailure()) return;
    ClickPanel(EmptyPlace());
    ASSERT_EQ(Selected(), 0);
    const int first = FirstSlotFrom(1), second = FirstSlotFrom(first + 1);
    xinput::Key(XK_Right);
    EXPECT_EQ(Selected(), first);
    xinput::Key(XK_Right);
    EXPECT_EQ(Selected(), second);
    xinput::Key(XK_Left);
    EXPECT_EQ(Selected(), first);
    // Down goes to the opposing lower tooth, Up back to the upper jaw.
    xinput::Key(XK_Down);
    EXPECT_GT(Selected(), 16);
    xinput::Key(XK_Up);
    EXPECT_GE(Selected(), 1);
    EXPECT_LE(Selected(), 16);
}

TEST_F(ThroughTheWindowSystem, TheKeysGoToTheSceneFromTheStartAndAfterAToolWindowCloses) {
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    // Nothing clicked yet: the pointer rests over the scene.
    xinput::MoveTo(Widget()->mapToGlobal(EmptyPlace()));
    xinput::Key(XK_Right);
    const int first = FirstSlotFrom(1);
    EXPECT_EQ(Selected(), first);
    // The single-tooth window opened and closed by its button.
    ClickButton(toolbutton::kSingleTooth);
    Window* window = PanelTestAccess::GetSingleToothDialog(*panel)->GetWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsWindowVisible(); }, 5000));
    ClickButton(toolbutton::kSingleTooth);
    ASSERT_FALSE(window->IsWindowVisible());
    xinput::Key(XK_Right);
    EXPECT_EQ(Selected(), FirstSlotFrom(first + 1));
}

TEST_F(ThroughTheWindowSystem, ADoubleClickSelectsTheToothUnderItAndTheKeysGoOnFromThere) {
    StartProgram();
    if (HasFatalFailure()) return;
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(FirstSlotFrom(7));
    ASSERT_NE(tooth, nullptr);
    DoubleClickOn(tooth);
    ASSERT_EQ(Selected(), tooth->GetToothNumber());
    xinput::Key(XK_Right);
    EXPECT_EQ(Selected(), FirstSlotFrom(tooth->GetToothNumber() + 1));
}

TEST_F(ThroughTheWindowSystem, ShiftAStartsTheScreenshotToolAndEscapeLeavesIt) {
    StartProgram();
    if (HasFatalFailure()) return;
    ClickPanel(EmptyPlace());
    ASSERT_FALSE(Capturing());
    xinput::Key(XK_a, true);
    EXPECT_TRUE(Capturing());
    xinput::Key(XK_Escape);
    EXPECT_FALSE(Capturing());
}

TEST_F(ThroughTheWindowSystem, F1AsksForTheHelpPage) {
    StartProgram();
    if (HasFatalFailure()) return;
    // An opener that cannot start: the panel says which page it wanted.
    user.env().Set("MALVORA_OPENER", user / "no-such-opener");
    ClickPanel(EmptyPlace());
    platform::Responder ok({platform::Answer::Id(IDOK)});
    xinput::Key(XK_F1);
    ASSERT_EQ(ok.Prompts().size(), 1u);
    EXPECT_NE(ok.Prompts()[0].text.find("Vexalin3.0.html"), std::string::npos) << ok.Prompts()[0].text;
}

TEST_F(ThroughTheWindowSystem, AClickOnAMoveArrowMovesTheSelectedToothOneStep) {
    StartProgram();
    if (HasFatalFailure()) return;
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(FirstSlotFrom(7));
    DoubleClickOn(tooth);
    ASSERT_EQ(Selected(), tooth->GetToothNumber());
    panel->Render();
    QPoint at;
    double direction[3];
    ASSERT_TRUE(FindMoveArrowOnScreen(panel, Frame(), "X+", &at, direction));
    double before[3];
    std::copy(tooth->GetCenter(), tooth->GetCenter() + 3, before);
    ClickPanel(at);
    const double* after = tooth->GetCenter();
    const double along =
        (after[0] - before[0]) * direction[0] + (after[1] - before[1]) * direction[1] + (after[2] - before[2]) * direction[2];
    EXPECT_NEAR(along, panel->CaseWindow().GetTranslationStep(), 1e-3);
    // The click left the keys with the scene.
    xinput::Key(XK_Right);
    EXPECT_EQ(Selected(), FirstSlotFrom(tooth->GetToothNumber() + 1));
}

TEST_F(ThroughTheWindowSystem, TheCaseMenuAnswersAtAFreshStartAndTheSceneStaysUnpicked) {
    StartWithoutCase();
    if (HasFatalFailure()) return;
    const auto items = ClickCaseMenu();
    ASSERT_FALSE(items.empty()) << "the case menu did not open";
    const auto open = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.id == CMenuList::kOpenCase; });
    ASSERT_NE(open, items.end());
    EXPECT_TRUE(open->enabled);
    // With no case a double click picks nothing and asks nothing.
    xinput::DoubleClick(Widget()->mapToGlobal(QPoint(Widget()->width() / 2, Widget()->height() / 2)));
    EXPECT_EQ(panel->GetCase().Arch(), nullptr);
}

TEST_F(ThroughTheWindowSystem, EscapeInTheHeightWindowDoesWhatItsCloseBoxDoes) {
    user.env().Set("MALVORA_DRIVES_DIR", user / "drives");
    barcodecase::WriteCase(0);
    // An arm that stays on its base.
    const std::string script = user / "arm.txt";
    ASSERT_TRUE(files::ReplaceFile(script, "0 0 10 0 100\n"));
    user.env().Set(ScriptedArm::kScriptVariable, script);
    CDlgToothHeightVerify* dialog = nullptr;
    StartAndOpenHeightCheck(dialog);
    if (HasFatalFailure()) return;
    {
        testsupport::AnswerYesToUnkeptMoves letGo;
        for (unsigned long key : {XK_1, XK_2, XK_3, XK_4, XK_5, XK_0, XK_0, XK_5, XK_Return}) xinput::Key(key);
    }
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    ASSERT_EQ(panel->GetCase().GetCaseNumber(), "12345");
    EXPECT_FALSE(PanelTestAccess::IsMousePickingEnabled(*panel)) << "a case opened by its bar code is not picked in";

    xinput::Key(XK_Escape);
    EXPECT_FALSE(dialog->IsWindowVisible());
    // As its close box: the case closed and the scene answers again.
    EXPECT_EQ(panel->GetCase().Arch(), nullptr);
    EXPECT_TRUE(PanelTestAccess::IsMousePickingEnabled(*panel));
    const auto items = ClickCaseMenu();
    EXPECT_FALSE(items.empty()) << "the case menu no longer opens";
}

TEST_F(ThroughTheWindowSystem, EscapeInTheSingleToothWindowEndsItsViewAsItsCloseBoxDoes) {
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(FirstSlotFrom(8));
    DoubleClickOn(tooth);
    ASSERT_EQ(Selected(), tooth->GetToothNumber());
    ClickButton(toolbutton::kSingleTooth);
    ASSERT_TRUE(panel->CaseWindow().IsSingleToothViewOn());
    Window* window = PanelTestAccess::GetSingleToothDialog(*panel)->GetWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsWindowVisible(); }, 5000));
    // The window that just opened holds the keys.
    xinput::ClickOn(window->GetWidget(), QPoint(5, 5));
    xinput::Key(XK_Escape);
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_FALSE(panel->CaseWindow().IsSingleToothViewOn());
    // One click on the button brings it back.
    ClickButton(toolbutton::kSingleTooth);
    EXPECT_TRUE(panel->CaseWindow().IsSingleToothViewOn());
    EXPECT_TRUE(window->IsWindowVisible());
}

// A moved tooth with an attachment, a pin and a point marker on it is
// extracted from its menu, then restored by walking onto it with the arrow
// keys and answering yes: it stands where the case was read, and what
// stands on it came along.
TEST_F(ThroughTheWindowSystem, RestoringAnExtractedToothTakesWhatStandsOnItAlong) {
    RegisterTreatmentParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    PlanningCase& openCase = panel->GetCase();
    const int previous = FirstSlotFrom(4), slot = FirstSlotFrom(previous + 1);
    ASSERT_LT(slot, 16);
    ToothActor* tooth = openCase.Arch()->GetTooth(slot);
    standing::PutThingsOn(openCase, tooth);
    if (HasFatalFailure()) return;
    const standing::Standing was = standing::StandingOn(openCase, tooth);
    const double* c = tooth->GetCenter();
    const Vector3d home(c[0], c[1], c[2]);
    openCase.MoveTooth(tooth, PlanningCase::kTranslate, 0, 1.0);
    panel->Render();
    {
        platform::Responder extract([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind == platform::PromptKind::PopupMenu) return platform::Answer::Command(CMenuList::kExtraction);
            return platform::Answer::Id(IDOK);
        });
        xinput::Click(Widget()->mapToGlobal(WhereSeen(tooth)), 3);
    }
    ASSERT_TRUE(tooth->IsExtracted()) << "the tooth's menu did not extract it";
    const standing::Contacts contactsBefore = standing::ContactsShown(openCase.Arch());
    {
        platform::Responder restore({platform::Answer::Id(IDYES)});
        // The arrow keys walk the upper teeth from the first one to the extracted one.
        ClickPanel(EmptyPlace());
        for (int i = 0; i < 16 && Selected() != previous; ++i) xinput::Key(XK_Right);
        ASSERT_EQ(Selected(), previous);
        xinput::Key(XK_Right);
        ASSERT_EQ(restore.Prompts().size(), 1u) << "walking onto the extracted tooth asked nothing";
    }
    ASSERT_FALSE(tooth->IsExtracted());
    c = tooth->GetCenter();
    EXPECT_LT((Vector3d(c[0], c[1], c[2]) - home).Length(), 1e-4) << "the tooth is not back";
    standing::ExpectFollowed(openCase, tooth, was, contactsBefore);
    panel->Render();
    Widget()->grab().toImage().save(QString::fromStdString(TestOutputFile("restored-extracted-tooth.png").string()));
}

TEST_F(ThroughTheWindowSystem, RestoringAToothsPositionFromItsMenuTakesWhatStandsOnItAlong) {
    RestoreFromTheToothsMenu(false);
}

TEST_F(ThroughTheWindowSystem, RestoringAToothsPositionOnTheRealDentitionTakesWhatStandsOnItAlong) {
    RestoreFromTheToothsMenu(true);
}

// The jaw movement panel has no close box, but a window system may close it
// all the same (a key of its own, a panel's menu): the mode ends with it, as
// Escape in it ends it, and the button is up again.
TEST_F(ThroughTheWindowSystem, TheJawMovementPanelClosedByTheWindowSystemEndsItsMode) {
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    ToolbarButton& button = panel->GetOverlayRenderer()->GetToolbar()->GetButtons()[toolbutton::kJawBonePanel];
    struct Case {
        const char* what;
        bool escape;
    };
    for (const Case& c : {Case{"a close request", false}, Case{"Escape", true}}) {
        SCOPED_TRACE(c.what);
        ClickButton(toolbutton::kJawBonePanel);
        ASSERT_TRUE(PanelTestAccess::IsJawBonePanelShown(*panel));
        ASSERT_TRUE(button.IsPressed());
        IToolWindow* tool = PanelTestAccess::GetJawMoveDialog(*panel);
        ASSERT_NE(tool, nullptr);
        Window* window = tool->GetWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsWindowVisible(); }, 5000));
        EXPECT_FALSE(window->GetWidget()->windowFlags() & Qt::WindowCloseButtonHint) << "the panel offers a close box";
        if (c.escape) {
            xinput::ClickOn(window->GetWidget(), QPoint(2, 2));
            xinput::Key(XK_Escape);
        } else {
            xinput::RequestClose(window->GetWidget());
        }
        EXPECT_FALSE(window->IsWindowVisible());
        EXPECT_FALSE(PanelTestAccess::IsJawBonePanelShown(*panel)) << "the mode outlived its panel";
        EXPECT_FALSE(button.IsPressed()) << "the button stayed pressed";
        // One click on the button brings the mode and its panel back.
        ClickButton(toolbutton::kJawBonePanel);
        EXPECT_TRUE(PanelTestAccess::IsJawBonePanelShown(*panel));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->IsWindowVisible(); }, 5000));
        ClickButton(toolbutton::kJawBonePanel);
        EXPECT_FALSE(PanelTestAccess::IsJawBonePanelShown(*panel));
    }
}

}  // namespace
