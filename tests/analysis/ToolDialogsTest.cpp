// The small tool windows of the analyses without a case: the jaw movement
// panel's buttons, the bite check's slider bar, the maintenance dialogs of
// the case menu (frame adjustment, plan management) and the step range and
// state match windows no command opens, against recording stand-ins of the
// panel.
#include "analysis/CDlgAdjustCoor.h"
#include "analysis/CDlgAdjustRange.h"
#include "analysis/CDlgBiteCheckBar.h"
#include "analysis/CDlgStateMatch.h"
#include "analysis/CDlgTpManagement.h"
#include "analysis/CDlgUpArchMove.h"
#include "app/ICaseWindow.h"
#include "app/IPlanManagement.h"
#include "model/ToothActor.h"
#include "scene/IToothMoveCommands.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QSlider>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace {

// Notes each move command as "Name(target,flag)".
struct MoveSpy : IToothMoveCommands {
    std::vector<std::string> calls;
    void Note(const char* name, int target, int flag) {
        calls.push_back(std::string(name) + "(" + std::to_string(target) + "," + std::to_string(flag) + ")");
    }
    void TranslatePlusX(int t, int f) override { Note("TranslatePlusX", t, f); }
    void TranslateMinusX(int t, int f) override { Note("TranslateMinusX", t, f); }
    void TranslatePlusY(int t, int f) override { Note("TranslatePlusY", t, f); }
    void TranslateMinusY(int t, int f) override { Note("TranslateMinusY", t, f); }
    void TranslatePlusZ(int t, int f) override { Note("TranslatePlusZ", t, f); }
    void TranslateMinusZ(int t, int f) override { Note("TranslateMinusZ", t, f); }
    void RotatePlusX(int t, int f) override { Note("RotatePlusX", t, f); }
    void RotateMinusX(int t, int f) override { Note("RotateMinusX", t, f); }
    void RotatePlusY(int t, int f) override { Note("RotatePlusY", t, f); }
    void RotateMinusY(int t, int f) override { Note("RotateMinusY", t, f); }
    void RotatePlusZ(int t, int f) override { Note("RotatePlusZ", t, f); }
    void RotateMinusZ(int t, int f) override { Note("RotateMinusZ", t, f); }
    // There is no view behind these tests, so callers get null instead of a camera.
    ViewCamera* GetViewCamera() override { return nullptr; }
};

// A window's selection: the tooth it holds, nothing else.
struct SelectionStub : IToothSelection {
    // Not owned: the tests keep the tooth in a vtkNew that lives beside the stub. Null stands for
    // "no tooth selected" and is the starting state.
    ToothActor* tooth = nullptr;
    ToothActor* GetSelectedTooth() const override { return tooth; }
    void SelectTooth(ToothActor*) override {}
    void DeselectTooth(ToothActor*) override {}
    void SetSelectedTooth(ToothActor* t) override { tooth = t; }
    void ClearSelectedTooth() override { tooth = nullptr; }
    void PlaceAxesGlyph(ToothActor*, bool) override {}
    void ShowAxesGlyph(bool) override {}
    void SetActiveFrameIndex(int) override {}
    void ToggleSelectedToothPoints() override {}
    double GetRotationStep() const override { return 1; }
    double GetTranslationStep() const override { return 0.2; }
    void PutRotationStep(double) override {}
    void PutTranslationStep(double) override {}
    void TranslateSelectedUndrawn(int, bool) override {}
};

// Notes each plan command; plan management is a switch of its own.
struct PlanSpy : IPlanManagement {
    std::vector<std::string> calls;
    bool on = false;
    void OnNewTreatmentPlan() override { calls.push_back("New"); }
    void OnLoadTreatmentPlan() override { calls.push_back("Load"); }
    // Flips the switch as well as noting the call, so a test can check both that the toggle
    // happened and in which state it left plan management.
    void TogglePlanManagement() override {
        calls.push_back("Toggle");
        on = !on;
    }
    bool IsPlanManagementOn() const override { return on; }
    void ReleasePlanManagementButton() override { calls.push_back("Release"); }
};

// Answers any prompt with OK, so an unexpected message cannot hold a test up; it shows in
// Prompts() instead, which the callers expect to be empty.
std::optional<platform::Answer> AnswerOk(const platform::Prompt&) { return platform::Answer::Id(IDOK); }

// Looks a button up by its object name, the control id in decimal. The result is null when the
// dialog has no such button, which is why the table loops assert it before clicking.
QAbstractButton* ButtonOf(Dialog& dialog, int id) {
    return dialog.GetDialogWidget()->findChild<QAbstractButton*>(QString::number(id));
}

}  // namespace

TEST(JawMovePanel, EachButtonMovesTheUpperJawOneStep) {
    CDlgUpArchMove panel;
    ASSERT_TRUE(panel.CreateHidden(nullptr));
    MoveSpy spy;
    panel.SetMoveCommands(&spy);
    EXPECT_EQ(panel.GetJaw(), 0);
    using D = CDlgUpArchMove;
    // Pairs each button with the one command it must send. Right, backward and downward go the
    // minus way along X, Y and Z, their opposites the plus way. Closing the mouth turns plus about
    // X and opening it minus. Target 12 and flag 1 are the same in all rows.
    const struct {
        int id;
        const char* call;
    } buttons[] = {
        {D::kMoveRight, "TranslateMinusX(12,1)"}, {D::kMoveLeft, "TranslatePlusX(12,1)"},
        {D::kBackward, "TranslateMinusY(12,1)"},  {D::kForward, "TranslatePlusY(12,1)"},
        {D::kDownward, "TranslateMinusZ(12,1)"},  {D::kUpward, "TranslatePlusZ(12,1)"},
        {D::kCloseMouth, "RotatePlusX(12,1)"},    {D::kOpenMouth, "RotateMinusX(12,1)"},
        {D::kRightUp, "RotatePlusY(12,1)"},       {D::kLeftUp, "RotateMinusY(12,1)"},
        {D::kLateralLeft, "RotatePlusZ(12,1)"},   {D::kLateralRight, "RotateMinusZ(12,1)"},
    };
    for (const auto& b : buttons) {
        auto* button = panel.GetDialogWidget()->findChild<QAbstractButton*>(QString::number(b.id));
        ASSERT_NE(button, nullptr) << b.id;
        // Emptied before each click, so the comparison demands exactly one call and not merely
        // that the right one is among several.
        spy.calls.clear();
        button->click();
        EXPECT_EQ(spy.calls, std::vector<std::string>{b.call}) << b.id;
    }
    // The jaw choice stays hidden; the mandible would still move the upper jaw (target 12).
    auto* mandible = panel.GetDialogWidget()->findChild<QAbstractButton*>(QString::number(D::kMandible));
    ASSERT_NE(mandible, nullptr);
    // isHidden tells whether the button itself was hidden. isVisible would be false for all
    // buttons here, because the panel was created hidden.
    EXPECT_TRUE(mandible->isHidden());
    // Calls the handler directly, since the hidden button is not there for a user to press. The
    // upward move afterwards still carries target 12.
    panel.OnSelectMandible();
    spy.calls.clear();
    panel.OnMoveButton(D::kUpward);
    EXPECT_EQ(spy.calls, std::vector<std::string>{"TranslatePlusZ(12,1)"});
}

TEST(BiteCheckBar, TheSliderShowsItsPositionAndResetEmptiesIt) {
    CDlgBiteCheckBar bar;
    ASSERT_TRUE(bar.CreateHidden(nullptr));
    EXPECT_EQ(bar.GetSlider()->minimum(), 0);
    EXPECT_EQ(bar.GetSlider()->maximum(), 200);
    // No text is shown until the slider moves, although the slider already stands at a valid
    // position.
    EXPECT_EQ(bar.GetValueText(), "");
    bar.GetSlider()->setValue(37);
    EXPECT_EQ(bar.GetValueText(), "37");
    EXPECT_EQ(bar.GetPosition(), 37);
    // Resetting brings the position to 0 but clears the text instead of writing "0", the same look
    // the bar had when it opened.
    bar.ResetSlider();
    EXPECT_EQ(bar.GetSliderPos(), 0);
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(bar.GetValueText(), "");
}

TEST(FrameAdjustWindow, EachButtonMovesTheSelectedToothsActiveFrameOneStep) {
    CDlgAdjustCoor window;
    ASSERT_TRUE(window.CreateHidden(nullptr));
    MoveSpy spy;
    SelectionStub selection;
    vtkNew<ToothActor> tooth;
    // vtkNew owns the tooth and the stub keeps a plain pointer to it. The window never gets the
    // tooth from the test directly; it has to ask the selection.
    selection.tooth = tooth;
    window.SetTarget(&spy, &selection);
    using D = CDlgAdjustCoor;
    const struct {
        int id;
        const char* call;
    } buttons[] = {
        {D::kTranslatePlusX, "TranslatePlusX(3,1)"},   {D::kTranslatePlusY, "TranslatePlusY(3,1)"},
        {D::kTranslatePlusZ, "TranslatePlusZ(3,1)"},   {D::kTranslateMinusX, "TranslateMinusX(3,1)"},
        {D::kTranslateMinusY, "TranslateMinusY(3,1)"}, {D::kTranslateMinusZ, "TranslateMinusZ(3,1)"},
        {D::kRotatePlusX, "RotatePlusX(3,1)"},         {D::kRotatePlusY, "RotatePlusY(3,1)"},
        {D::kRotatePlusZ, "RotatePlusZ(3,1)"},         {D::kRotateMinusX, "RotateMinusX(3,1)"},
        {D::kRotateMinusY, "RotateMinusY(3,1)"},       {D::kRotateMinusZ, "RotateMinusZ(3,1)"},
    };
    // One responder covers all twelve presses, so a single message during any of them makes the
    // final check fail.
    platform::Responder nothingAsked(AnswerOk);
    for (const auto& b : buttons) {
        QAbstractButton* button = ButtonOf(window, b.id);
        ASSERT_NE(button, nullptr) << b.id;
        spy.calls.clear();
        button->click();
        EXPECT_EQ(spy.calls, std::vector<std::string>{b.call}) << b.id;
    }
    EXPECT_TRUE(nothingAsked.Prompts().empty());
}

TEST(FrameAdjustWindow, WithNoToothSelectedAPressSaysSoAndMovesNothing) {
    CDlgAdjustCoor window;
    ASSERT_TRUE(window.CreateHidden(nullptr));
    MoveSpy spy;
    SelectionStub selection;
    window.SetTarget(&spy, &selection);
    {
        // Holds one OK for the one expected message. The block ends its life before the second
        // press, which must succeed without a prompt.
        platform::Responder ok({platform::Answer::Id(IDOK)});
        ButtonOf(window, CDlgAdjustCoor::kRotatePlusZ)->click();
        ASSERT_EQ(ok.Prompts().size(), 1u);
        EXPECT_EQ(ok.Prompts()[0].text, CDlgAdjustCoor::kNoToothText);
    }
    EXPECT_TRUE(spy.calls.empty());
    // A tooth selected afterwards is moved by the next press.
    vtkNew<ToothActor> tooth;
    // SetTarget is not called again, so the window has to look the selection up at the time of
    // each press and must not remember the missing tooth.
    selection.tooth = tooth;
    ButtonOf(window, CDlgAdjustCoor::kRotatePlusZ)->click();
    EXPECT_EQ(spy.calls, std::vector<std::string>{"RotatePlusZ(3,1)"});
    // Without a panel there is nothing to move and no one to tell.
    CDlgAdjustCoor alone;
    ASSERT_TRUE(alone.CreateHidden(nullptr));
    platform::Responder nothingAsked(AnswerOk);
    // The window was given neither commands nor a selection. A press then reports false and stays
    // silent, unlike the missing tooth above, which brings up a message.
    EXPECT_FALSE(alone.OnMoveButton(CDlgAdjustCoor::kTranslatePlusX));
    EXPECT_TRUE(nothingAsked.Prompts().empty());
}

TEST(PlanManagementWindow, NewAndImportAskThePanelAndExportDoesNothing) {
    CDlgTpManagement window;
    ASSERT_TRUE(window.CreateHidden(nullptr));
    window.Show(true);
    PlanSpy spy;
    window.SetPlanManagement(&spy);
    // Export is a live button with an empty call list: pressing it must neither reach the panel
    // nor close the window.
    const struct {
        int id;
        std::vector<std::string> calls;
    } buttons[] = {
        {CDlgTpManagement::kNew, {"New"}},
        {CDlgTpManagement::kImport, {"Load"}},
        {CDlgTpManagement::kExport, {}},
    };
    for (const auto& b : buttons) {
        spy.calls.clear();
        ASSERT_NE(ButtonOf(window, b.id), nullptr) << b.id;
        ButtonOf(window, b.id)->click();
        EXPECT_EQ(spy.calls, b.calls) << b.id;
        EXPECT_TRUE(window.IsWindowVisible()) << b.id;
    }
    // Return with a button focused presses nothing and keeps the window.
    ButtonOf(window, CDlgTpManagement::kNew)->setFocus();
    spy.calls.clear();
    // A QDialog normally turns Return into a click on a focused push button. Here that would start
    // a new plan, so the key must have no effect.
    window.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(spy.calls.empty());
    EXPECT_TRUE(window.IsWindowVisible());
}

TEST(PlanManagementWindow, ClosingLeavesPlanManagementAndNeverSwitchesItOn) {
    // Closing while plan management is on toggles it off and then releases the button. When it is
    // off already, a toggle would turn it on, so just the release is expected. Escape and WM_CLOSE
    // must behave alike.
    const struct {
        bool on;
        bool byEscape;
        std::vector<std::string> calls;
    } cases[] = {
        {true, false, {"Toggle", "Release"}},
        {true, true, {"Toggle", "Release"}},
        {false, false, {"Release"}},
        {false, true, {"Release"}},
    };
    for (const auto& c : cases) {
        // A window of its own for each case, because closing leaves it hidden.
        CDlgTpManagement window;
        ASSERT_TRUE(window.CreateHidden(nullptr));
        window.Show(true);
        PlanSpy spy;
        spy.on = c.on;
        window.SetPlanManagement(&spy);
        if (c.byEscape) window.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        else window.SendMessage(WM_CLOSE, 0, 0);
        // The two flags print side by side on failure: "10" is plan management on, closed by
        // WM_CLOSE.
        EXPECT_EQ(spy.calls, c.calls) << c.on << c.byEscape;
        EXPECT_FALSE(spy.on) << c.on << c.byEscape;
        EXPECT_FALSE(window.IsWindowVisible()) << c.on << c.byEscape;
    }
}

TEST(StateMatchWindow, OpensOnTheJawPromptAndItsButtonsChangeNothing) {
    CDlgStateMatch window;
    ASSERT_TRUE(window.CreateHidden(nullptr));
    window.Show(true);
    QComboBox* jaws = window.GetJawTypes();
    ASSERT_NE(jaws, nullptr);
    ASSERT_EQ(jaws->count(), 3);
    EXPECT_EQ(jaws->itemText(0).toStdString(), "请选择颌类型");
    EXPECT_EQ(jaws->itemText(1).toStdString(), "上颌");
    EXPECT_EQ(jaws->itemText(2).toStdString(), "下颌");
    EXPECT_EQ(jaws->currentIndex(), 0);
    // A chosen jaw stays chosen whichever button is pressed; nothing is asked.
    jaws->setCurrentIndex(2);
    platform::Responder nothingAsked(AnswerOk);
    // The jaw stands at index 2, not at the opening index 0, so a button that reset the list would
    // be noticed.
    for (int id : {CDlgStateMatch::kImportMatchFile, CDlgStateMatch::kSaveMatchState}) {
        ASSERT_NE(ButtonOf(window, id), nullptr) << id;
        ButtonOf(window, id)->click();
        EXPECT_EQ(jaws->currentIndex(), 2) << id;
        EXPECT_TRUE(window.IsWindowVisible()) << id;
    }
    EXPECT_TRUE(nothingAsked.Prompts().empty());
}

TEST(StepRangeWindow, IsAnEmptyWindowThatEscapeCloses) {
    CDlgAdjustRange window;
    ASSERT_TRUE(window.CreateHidden(nullptr));
    window.Show(true);
    EXPECT_EQ(window.GetDialogWidget()->windowTitle().toStdString(), "步距调节");
    // findChildren searches the whole tree below the window, so an empty result rules out nested
    // controls as well as direct ones.
    EXPECT_TRUE(window.GetDialogWidget()->findChildren<QWidget*>().isEmpty());
    window.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(window.IsWindowVisible());
}
