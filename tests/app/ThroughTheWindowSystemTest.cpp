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
#include "support/WindowSystemInput.h"
#include "treatment/TreatmentParts.h"

#include <QLineEdit>

#include <X11/keysym.h>

namespace {

using namespace testsupport;

class ThroughTheWindowSystem : public WindowSystemShots {
protected:
    bool Capturing() const {
        return panel->CaseWindow().GetScreenShot() && panel->CaseWindow().GetScreenShot()->IsCaptureMode();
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

}  // namespace
