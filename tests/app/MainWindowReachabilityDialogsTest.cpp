#include "MainWindowReachability.h"

// The maintenance dialogs of the case menu in the program as main starts it:
// each opened by its item through the window system, used once through its
// own buttons and closed by Escape as by its close box. Their shots are left
// in test-output.
#include "support/CaseTestAccess.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgAdjustCoor.h"
#include "analysis/CDlgTpManagement.h"
#include "app/CMenuList.h"
#include "support/TestOutput.h"
#include "treatment/TreatmentParts.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <X11/keysym.h>

namespace {

using namespace testsupport;

// The dialog of a case-menu command once it shows (null when it never does).
QWidget* ShownDialog(CDisplayPanel& panel, UINT command) {
    IToolWindow* window = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            window = PanelTestAccess::GetMaintenanceWindow(panel, command);
            return window && window->GetWindow()->IsWindowVisible();
        },
        5000);
    return shown ? window->GetWindow()->GetWidget() : nullptr;
}

// A click at the middle of one of the dialog's buttons, as a mouse makes it.
void ClickChild(QWidget* dialog, int id) {
    auto* button = dialog->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible()) << id;
    xinput::ClickOn(button, button->rect().center());
    xinput::Settle();
}

// Escape from inside the dialog (a click on its edge gives it the keys).
void EscapeFrom(QWidget* dialog) {
    xinput::ClickOn(dialog, QPoint(3, 3));
    xinput::Key(XK_Escape);
    xinput::Settle();
}

// The dialog alone, and the screen with the program behind it.
void LeaveShot(QWidget* dialog, const std::string& name) {
    QApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(QString::fromStdString(TestOutputFile(name + ".png").string())));
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(screen.save(QString::fromStdString(TestOutputFile(name + "-screen.png").string())));
}

}  // namespace

TEST_F(MainWindowReachability, TheFrameDialogMovesTheSelectedToothsFrameAndNotTheTooth) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    ClickPanel(EmptyPlace());
    ASSERT_EQ(Selected(), 0);
    {
        const auto item = Item(ClickCaseMenu(), CMenuList::kAdjustCoor);
        ASSERT_TRUE(item) << "the case menu offers no frame dialog";
        EXPECT_EQ(item->text, "坐标调节");
        EXPECT_FALSE(item->enabled) << "no tooth selected, nothing to act on";
    }
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(FirstSlotFrom(8));
    DoubleClickOn(tooth);
    ASSERT_EQ(Selected(), tooth->GetToothNumber());
    const auto item = Item(ClickCaseMenu(CMenuList::kAdjustCoor), CMenuList::kAdjustCoor);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->enabled);
    QWidget* dialog = ShownDialog(*panel, CMenuList::kAdjustCoor);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "坐标调节");

    // The move frame (the active one) goes one step along its own X axis and
    // back; the crown stays where it was.
    const Vector3d origin = tooth->GetFrameOriginWorld(2);
    const double* c = tooth->GetCenter();
    const Vector3d centre(c[0], c[1], c[2]);
    const double step = panel->CaseWindow().GetTranslationStep();
    ClickChild(dialog, CDlgAdjustCoor::kTranslatePlusX);
    EXPECT_NEAR((tooth->GetFrameOriginWorld(2) - origin).Length(), step, 1e-6);
    const double* moved = tooth->GetCenter();
    EXPECT_NEAR((Vector3d(moved[0], moved[1], moved[2]) - centre).Length(), 0.0, 1e-9);
    LeaveShot(dialog, "malvora-frame-adjust-dialog");
    ClickChild(dialog, CDlgAdjustCoor::kTranslateMinusX);
    EXPECT_NEAR((tooth->GetFrameOriginWorld(2) - origin).Length(), 0.0, 1e-6);

    // With the tooth let go a press says so and moves no frame.
    DoubleClickOn(tooth);
    ASSERT_EQ(Selected(), 0);
    {
        platform::Responder ok({platform::Answer::Id(IDOK)});
        ClickChild(dialog, CDlgAdjustCoor::kRotatePlusZ);
        ASSERT_EQ(ok.Prompts().size(), 1u);
        EXPECT_EQ(ok.Prompts()[0].text, CDlgAdjustCoor::kNoToothText);
    }
    EXPECT_NEAR((tooth->GetFrameOriginWorld(2) - origin).Length(), 0.0, 1e-6);
    EscapeFrom(dialog);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MainWindowReachability, ThePlanManagementDialogStartsANewPlanAndItsCloseLeavesPlanManagement) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    IPanelTimeline* timeline = panel->CaseWindow().GetPanelTimeline();
    ASSERT_NE(timeline, nullptr);
    ToolbarButton& button = panel->GetOverlayRenderer()->GetToolbar()->GetButtons()[toolbutton::kPlanManagement];
    ClickButton(toolbutton::kPlanManagement);
    ASSERT_TRUE(PanelTestAccess::IsPlanManagementOn(*panel));
    ASSERT_TRUE(button.IsPressed());

    const auto item = Item(ClickCaseMenu(CMenuList::kPlanManagement), CMenuList::kPlanManagement);
    ASSERT_TRUE(item) << "the case menu offers no plan management dialog";
    EXPECT_EQ(item->text, "方案管理");
    EXPECT_TRUE(item->enabled);
    QWidget* dialog = ShownDialog(*panel, CMenuList::kPlanManagement);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "方案管理");
    LeaveShot(dialog, "malvora-plan-management-dialog");

    // "新建": empty rows for both jaws, ready for nodes.
    ClickChild(dialog, CDlgTpManagement::kNew);
    EXPECT_EQ(timeline->GetNodeCount(0), 0);
    EXPECT_EQ(timeline->GetNodeCount(1), 0);
    auto* tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->IsVisible());
    panel->Render();
    LeaveShot(dialog, "malvora-plan-management-new-plan");

    // Its close leaves plan management: the timeline hides and the button is up.
    EscapeFrom(dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(PanelTestAccess::IsPlanManagementOn(*panel));
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FALSE(tool->IsVisible());
    // Opened and closed again with plan management off, it stays off.
    ClickCaseMenu(CMenuList::kPlanManagement);
    ASSERT_NE(ShownDialog(*panel, CMenuList::kPlanManagement), nullptr);
    EscapeFrom(dialog);
    EXPECT_FALSE(PanelTestAccess::IsPlanManagementOn(*panel));
    EXPECT_FALSE(tool->IsVisible());
}
