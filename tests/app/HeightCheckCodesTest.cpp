// The height check's bar codes typed on the keyboard of the program's window,
// with a moved tooth in the open case: a code that names no case leaves the
// case as it is; a code of a case that opens asks about the moves first.
#include "support/CaseTestAccess.h"
#include "BarCodeCase.h"
#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgToothHeightVerify.h"
#include "app/CMenuList.h"
#include "core/MotionTransform.h"
#include "model/ToothActor.h"
#include "support/WindowSystemInput.h"
#include "treatment/TreatmentParts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <X11/keysym.h>

namespace {

using namespace testsupport;

class HeightCheckCodes : public MainWindowShots {
protected:
    void SetUp() override {
        MainWindowShots::SetUp();
        ASSERT_TRUE(xinput::Available()) << "the display has no X test extension";
        user.env().Set("MALVORA_DRIVES_DIR", user / "drives");
    }
    // A code as a scanner types it: its characters, then Return.
    static void Type(const std::string& code) {
        for (char c : code) xinput::Key(static_cast<unsigned long>(c));
        xinput::Key(XK_Return);
        xinput::Settle(200);
    }
    // Tooth 5 turned by the rotate handles' button, as a user turns it.
    void TurnToothFive() {
        int x = 0, y = 0;
        DisplayPointOf(panel->GetCase().Arch()->GetTooth(5), x, y);
        const QPoint global = Widget()->mapToGlobal(At(x, y));
        xinput::Click(global);
        xinput::Settle(300);
        xinput::DoubleClick(global);
        xinput::Settle(300);
        ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), panel->GetCase().Arch()->GetTooth(5));
        const QPoint turn = WhereDrawn(toolbutton::kTurnOn);
        ASSERT_GE(turn.x(), 0);
        for (int i = 0; i < 3; ++i) xinput::ClickOn(Widget(), turn);
        xinput::Settle(200);
    }
    // Button 51, then "测量高度" in its menu.
    CDlgToothHeightVerify* OpenHeightCheck() {
        const QPoint menu = Where(toolbutton::kSystemMenu);
        EXPECT_GE(menu.x(), 0);
        platform::Responder choose([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::PopupMenu) return std::nullopt;
            return platform::Answer::Command(CMenuList::kHeightCheck);
        });
        xinput::ClickOn(Widget(), menu);
        xinput::Settle(300);
        EXPECT_TRUE(QTest::qWaitFor([&] { return PanelTestAccess::GetHeightVerifyDialog(*panel) != nullptr; }, 5000))
            << "the height window never opened";
        auto* dialog = dynamic_cast<CDlgToothHeightVerify*>(PanelTestAccess::GetHeightVerifyDialog(*panel));
        // The keyboard goes to the shown window.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return dialog && QApplication::focusWidget() == static_cast<QWidget*>(dialog->GetBarCodeEdit()); }, 5000))
            << "the bar code field never took the keyboard";
        return dialog;
    }
    static int Occurrences(const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
        return n;
    }
};

TEST_F(HeightCheckCodes, ACodeOfNoCaseKeepsTheOpenCaseAndOneThatOpensAsksAboutTheMovesOnce) {
    const std::string scanned = barcodecase::WriteCase(-1);
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    const std::string sample = panel->GetCase().GetCaseNumber();
    TurnToothFive();
    if (HasFatalFailure()) return;
    DentalArchAssembly* shown = panel->GetCase().Arch();
    vtkNew<MotionTransform> turned;
    turned->SetMatrix(shown->GetTooth(5)->GetMotionTransform()->GetMatrix());
    vtkNew<MotionTransform> unmoved;
    ASSERT_FALSE(turned->IsSamePose(unmoved)) << "tooth 5 was not turned";

    CDlgToothHeightVerify* dialog = OpenHeightCheck();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(dialog->GetBarCodeEdit())) << "the keyboard does not reach the window";

    std::vector<platform::Prompt> asked;
    std::vector<std::string> hintsWhileAsked;
    platform::Responder answers([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        asked.push_back(p);
        hintsWhileAsked.push_back(dialog->GetHintText()->text().toStdString());
        return platform::Answer::Id((p.style & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK);
    });

    Type("123");
    ASSERT_EQ(dialog->GetHintText()->text(), QStringLiteral("条形码信息不正确"));

    // Case 54321 does not exist.
    Type("54321005");
    EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked.front().text);
    EXPECT_EQ(panel->GetCase().Arch(), shown) << "the open case was closed";
    EXPECT_EQ(panel->GetCase().GetCaseNumber(), sample);
    if (panel->GetCase().Arch() == shown) {
        EXPECT_TRUE(shown->GetTooth(5)->GetMotionTransform()->IsSamePose(turned)) << "the moves were lost";
    }
    const std::string hint = dialog->GetHintText()->text().toStdString();
    EXPECT_EQ(hint.find("条形码信息不正确"), std::string::npos) << hint;
    EXPECT_EQ(Occurrences(hint, PathInfo::DefaultBaseFolder() + "54321"), 1) << hint;
    EXPECT_EQ(dialog->GetList()->rowCount(), 0);

    // Case 12345 opens: the question about the moves comes once, before it.
    // (The arm, absent here, says so in a box of its own.)
    Type("12345005");
    std::vector<std::size_t> questions;
    for (std::size_t i = 0; i < asked.size(); ++i)
        if ((asked[i].style & MB_TYPEMASK) == MB_YESNO) questions.push_back(i);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(asked[questions[0]].text, CDisplayPanel::kUnkeptMovesQuestion);
    EXPECT_EQ(hintsWhileAsked[questions[0]].find("54321"), std::string::npos) << "the last code's hint stays";
    EXPECT_EQ(panel->GetCase().GetCaseNumber(), "12345");
    EXPECT_GT(dialog->GetList()->rowCount(), 10);
    EXPECT_EQ(scanned, PathInfo::DefaultBaseFolder() + "12345");
}

}  // namespace
