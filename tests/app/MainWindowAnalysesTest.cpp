// The analyses in the program as main starts it, driven by mouse at the
// drawn toolbar buttons and teeth: crowding and Bolton, the bite check, the
// spacing and movement tables, the standard arch, the single-tooth window
// and the jaw movement panel, each left as a shot in test-output.
#include "support/CaseTestAccess.h"
#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "analysis/BiteCheck.h"
#include "analysis/CDlgBiteCheckBar.h"
#include "analysis/CDlgPlanTables.h"
#include "analysis/CDlgShowCrowded.h"
#include "analysis/CDlgStandardDentalArch.h"
#include "analysis/CDlgUpArchMove.h"
#include "analysis/Crowded.h"
#include "analysis/CrowdingRules.h"
#include "collision/CollMouthType.h"
#include "app/CDisplayPanel.h"
#include "app/CMainFrame.h"
#include "core/NurbsCurve.h"
#include "model/JawAssembly.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "scene/vtkMyOpenGLPolyDataMapper.h"
#include "support/QImageBaseline.h"
#include "support/TestOutput.h"
#include "treatment/TreatmentParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>

#include <vtkMatrix4x4.h>

namespace {

// Runs the analyses through synthetic mouse input on the in-scene buttons and teeth, then checks
// the scene state, the tool windows and their pictures. Start registers the parts, opens the
// program and keeps the arch that the helpers aim at. The helpers turn scene positions, whose y
// counts from the bottom, into Qt positions, whose y counts from the top. The standard arch tests
// put ChartSpy in place of the chart library and compare the recorded calls in order.
class MainWindowAnalyses : public MainWindowShots {
protected:
    void Start() {
        // Parts are registered before the program starts, because a part without a creator comes
        // back null from the factory.
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        StartProgram();
        // A fatal assertion leaves just the function it stands in, so each caller has to ask for
        // it before using the panel; the tests do the same after Start.
        if (HasFatalFailure()) return;
        arch = panel->GetCase().Arch();
        ASSERT_NE(arch, nullptr);
    }
    // Clicks the drawn in-scene button with the id, as a user would.
    void ClickButton(int id) {
        QWidget* widget = Widget();
        // Probes the picture on a grid of 3 pixels from the bottom row upward, so the click lands
        // on the lowest row of the button that the grid meets. A button less than 3 pixels wide or
        // high could fall between two probes.
        for (int y = 2; y < widget->height(); y += 3)
            for (int x = 2; x < widget->width(); x += 3) {
                ImageButton* hit = panel->GetOverlayRenderer()->HitTest(x, y);
                if (!hit || hit->GetId() != id) continue;
                // HitTest counts y from the bottom and Qt from the top: in a widget 400 high, y =
                // 2 becomes 397.
                const QPoint p(x, widget->height() - 1 - y);
                QTest::mouseMove(widget, p);
                QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, p);
                QApplication::processEvents();
                return;
            }
        // Reached when no probe met the button. The failure is not fatal, so the test goes on and
        // later checks may fail as a result.
        ADD_FAILURE() << "no drawn button " << id;
    }
    void DoubleClickTooth(int slot) {
        int x = 0, y = 0;
        DisplayPointOf(arch->GetTooth(slot), x, y);
        // The display point goes on unflipped here, whereas MoveOver has to flip y itself for the
        // Qt event.
        DoubleClickAt(x, y);
    }
    void MoveOver(int slot) {
        int x = 0, y = 0;
        DisplayPointOf(arch->GetTooth(slot), x, y);
        // The pointer's move as the window system delivers it (QTest::mouseMove
        // only moves the cursor and leaves the event to the window system).
        QMouseEvent move(QEvent::MouseMove, QPointF(x, Widget()->height() - 1 - y), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent handles the event before it returns and does not take ownership, which is why
        // a stack object will do; postEvent would need one from the heap.
        QApplication::sendEvent(Widget(), &move);
        QApplication::processEvents();
    }
    // A dialog's picture, kept in test-output beside its baseline.
    void ExpectDialogShot(Window* window, const std::string& name) {
        ASSERT_NE(window, nullptr);
        // Pending layout and paint events are worked off first, so that the grab shows the
        // window's current content.
        QApplication::processEvents();
        const QImage picture = window->GetWidget()->grab().toImage();
        // Saved before the comparison, so the picture is there to look at when the baseline does
        // not match.
        picture.save(QString::fromStdString(testsupport::TestOutputFile(name + ".png").string()));
        EXPECT_TRUE(testsupport::QImageMatchesBaseline(picture, name));
    }
    // Set in Start alone: a test that closes or reopens the case must fetch the arch anew before
    // it uses a tooth helper again.
    DentalArchAssembly* arch = nullptr;
};

TEST_F(MainWindowAnalyses, CrowdingPlacesArchPointsByDoubleClickAndKeepsThemWithTheCase) {
    Start();
    if (HasFatalFailure()) return;
    ClickButton(toolbutton::kCrowding);
    ASSERT_TRUE(panel->CaseWindow().IsCrowdingMode());
    // Entering the mode leaves the upper jaw alone in view, which the clicks on upper teeth below
    // rely on.
    EXPECT_FALSE(arch->IsUpperJawHidden());
    EXPECT_TRUE(arch->IsLowerJawHidden());
    {
        // The block limits the responder to this one click. Asking for both jaws in crowding mode
        // must raise exactly one message, and the check after the block shows that the lower jaw
        // stayed hidden.
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        ClickButton(toolbutton::kBothJaws);
        ASSERT_EQ(answers.Prompts().size(), 1u);
        EXPECT_EQ(answers.Prompts()[0].text, CDisplayPanel::kSingleJawOnlyText);
    }
    EXPECT_TRUE(arch->IsLowerJawHidden());

    // Each double click adds one control point to the upper arch line (index 0), so three teeth
    // give the count of 3 expected below.
    for (int slot : {4, 8, 13}) DoubleClickTooth(slot);
    auto* model = dynamic_cast<Crowded*>(panel->GetCase().GetCrowding());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetArchPoints(0).GetControlPointCount(), 3);
    EXPECT_TRUE(model->IsLineVisible(0));
    auto* dialog = dynamic_cast<CDlgShowCrowded*>(PanelTestAccess::GetCrowdingDialog(*panel));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_GT(model->GetArchLength(0), 20.0f);
    // Compared with the model's own length put through the same formatter, so the field and the
    // model cannot drift apart unnoticed.
    EXPECT_EQ(dialog->GetEditText(CDlgShowCrowded::kUpperLength), crowding::FormatHundredths(model->GetArchLength(0)));

    // Hovering, without a click, picks the tooth and brings up its two width bars and the label.
    MoveOver(8);
    ASSERT_EQ(dialog->GetPickedTooth(), arch->GetTooth(8));
    ASSERT_NE(dialog->GetWidthBar(8, 0), nullptr);
    EXPECT_TRUE(dialog->GetWidthBar(8, 0)->GetVisibility());
    EXPECT_TRUE(dialog->GetWidthBar(8, 1)->GetVisibility());
    ASSERT_NE(dialog->GetWidthLabel(), nullptr);
    char width[32];
    // Two decimals and the unit without a blank: a width of 8.456 would read 8.46mm.
    std::snprintf(width, sizeof width, "%0.2fmm", double(arch->GetTooth(8)->GetWidthX()));
    EXPECT_STREQ(dialog->GetWidthLabel()->GetText(), width);
    ExpectShot("malvora-crowding");
    ExpectDialogShot(dialog, "malvora-crowding-dialog");

    // Closing and reopening the case brings the line back from its file.
    std::vector<Vector3f> before;
    // The coordinates are copied out, so that the later comparison needs nothing from the model of
    // the closed case.
    for (int i = 0; i < 3; ++i) {
        float x, y, z;
        model->GetArchPoints(0).GetControlPointXYZ(i, &x, &y, &z);
        before.emplace_back(x, y, z);
    }
    {
        // Must live while CloseCase runs, as the case has unkept changes to ask about; it is gone
        // again before the case is reopened.
        testsupport::AnswerYesToUnkeptMoves letGo;
        ASSERT_TRUE(panel->CaseWindow().CloseCase());
    }
    panel->OpenCase(user / "program-case/toothdata.dat");
    // Asked for again after reopening, since the earlier pointer belongs to the case that was
    // closed.
    auto* reopened = dynamic_cast<Crowded*>(panel->GetCase().GetCrowding());
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->GetArchPoints(0).GetControlPointCount(), 3);
    for (int i = 0; i < 3; ++i) {
        float x, y, z;
        reopened->GetArchPoints(0).GetControlPointXYZ(i, &x, &y, &z);
        // Exact equality is meant: the coordinates have to come through writing and reading as the
        // same float values, not just close ones.
        EXPECT_EQ(x, before[i].x);
        EXPECT_EQ(y, before[i].y);
    }
}

TEST_F(MainWindowAnalyses, BiteCheckDrawsBothOutlinesInItsSquare) {
    Start();
    if (HasFatalFailure()) return;
    ClickButton(toolbutton::kBiteCheck);
    IBiteCheck* check = panel->GetCase().GetBiteCheck();
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->IsActive());
    // The cutting plane is drawn by the program's own mapper.
    auto* biteCheck = dynamic_cast<BiteCheck*>(check);
    ASSERT_NE(biteCheck, nullptr);
    // SafeDownCast gives null for a mapper of another class, so this fails if the plane is drawn
    // by a plain VTK mapper.
    EXPECT_NE(vtkMyOpenGLPolyDataMapper::SafeDownCast(biteCheck->GetPlaneActor()->GetMapper()), nullptr);
    IToolWindow* barWindow = panel->CaseWindow().GetBiteCheckBar();
    ASSERT_NE(barWindow, nullptr);
    auto* bar = dynamic_cast<CDlgBiteCheckBar*>(barWindow);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsWindowVisible());
    // No value is shown until the slider has been moved.
    EXPECT_EQ(bar->GetValueText(), "");
    // setValue emits the slider's change signal just as dragging does, and clamps to the slider's
    // range, so 100 must lie within it. Both the text and the check's position have to follow.
    bar->GetSlider()->setValue(100);
    QApplication::processEvents();
    EXPECT_EQ(bar->GetValueText(), "100");
    EXPECT_EQ(check->GetPosition(), 100);
    ExpectShot("malvora-bite-check");
    // The same button switches the check off, and the bar has to go with it.
    ClickButton(toolbutton::kBiteCheck);
    EXPECT_FALSE(check->IsActive());
    EXPECT_FALSE(bar->IsWindowVisible());
}

TEST_F(MainWindowAnalyses, StandardArchShowsTheChartOfTheUpperJaw) {
    Start();
    if (HasFatalFailure()) return;
    ClickButton(toolbutton::kStandardArch);
    EXPECT_TRUE(panel->CaseWindow().IsStandardArchOn());
    // The chart belongs to one jaw, so turning it on from the view of both jaws hides the lower
    // one.
    EXPECT_TRUE(arch->IsLowerJawHidden());
    ASSERT_NE(panel->CaseWindow().GetStandardArchDialog(), nullptr);
    EXPECT_TRUE(panel->CaseWindow().GetStandardArchDialog()->GetWindow()->IsWindowVisible());
    ExpectShot("malvora-standard-arch");
    ExpectDialogShot(panel->CaseWindow().GetStandardArchDialog()->GetWindow(), "malvora-standard-arch-dialog");
    ClickButton(toolbutton::kStandardArch);
    EXPECT_FALSE(panel->CaseWindow().IsStandardArchOn());
}

TEST_F(MainWindowAnalyses, SingleToothWindowShowsTheSelectedTooth) {
    Start();
    if (HasFatalFailure()) return;
    // The tooth is selected first, because the window and its title are about the selected tooth.
    DoubleClickTooth(8);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), arch->GetTooth(8));
    ClickButton(toolbutton::kSingleTooth);
    ASSERT_TRUE(panel->CaseWindow().IsSingleToothViewOn());
    Window* window = PanelTestAccess::GetSingleToothDialog(*panel)->GetWindow();
    ASSERT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(window->GetWindowText(), "TOOTH " + arch->GetTooth(8)->GetQuadrantLabel());
    // Keeps the event loop running for 200 ms, so the window can finish drawing before its picture
    // is taken.
    QTest::qWait(200);
    ExpectDialogShot(window, "malvora-single-tooth");
    // Enter (OK) hides the window; the button shows it again.
    QTest::keyClick(window->GetWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(window->IsWindowVisible());
    // Enter hid the window but left the view switched on, so it takes one click to end the view
    // and a second to bring the window back.
    ClickButton(toolbutton::kSingleTooth);  // off
    ClickButton(toolbutton::kSingleTooth);  // on again
    EXPECT_TRUE(window->IsWindowVisible());
}

TEST_F(MainWindowAnalyses, JawMovePanelMovesTheUpperJawAndResetsIt) {
    Start();
    if (HasFatalFailure()) return;
    ClickButton(toolbutton::kJawBonePanel);
    ASSERT_TRUE(PanelTestAccess::IsJawBonePanelShown(*panel));
    auto* moves = dynamic_cast<CDlgUpArchMove*>(PanelTestAccess::GetJawMoveDialog(*panel));
    ASSERT_NE(moves, nullptr);
    ASSERT_TRUE(moves->IsWindowVisible());
    // The dialog's buttons carry their control id in decimal as object name, which is how they are
    // found here; a changed id or name gives null and stops the test below.
    auto* upward = moves->GetDialogWidget()->findChild<QAbstractButton*>(QString::number(CDlgUpArchMove::kUpward));
    auto* reset = moves->GetDialogWidget()->findChild<QAbstractButton*>(QString::number(CDlgUpArchMove::kReset));
    ASSERT_TRUE(upward && reset);
    vtkNew<vtkMatrix4x4> before;
    arch->UpperJaw->GetMotion()->GetMatrix(before);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(upward, Qt::LeftButton);
    QApplication::processEvents();
    vtkNew<vtkMatrix4x4> moved;
    arch->UpperJaw->GetMotion()->GetMatrix(moved);
    // Column 3 of the matrix holds the translation. Adding its three entries shows that the jaw
    // was shifted without fixing the axis or the size of a step.
    EXPECT_NE(moved->GetElement(2, 3) + moved->GetElement(1, 3) + moved->GetElement(0, 3), 0.0);
    QTest::mouseClick(reset, Qt::LeftButton);
    QApplication::processEvents();
    vtkNew<vtkMatrix4x4> after;
    arch->UpperJaw->GetMotion()->GetMatrix(after);
    // Reset has to return to the exact identity, not merely undo the three clicks approximately.
    EXPECT_TRUE(after->IsIdentity());
    ExpectShot("malvora-jaw-move");
    ExpectDialogShot(moves, "malvora-jaw-move-dialog");
}

TEST_F(MainWindowAnalyses, SpacingAndMovementFormsOfATwoNodeUpperPlanStandAtTheTopRight) {
    Start();
    if (HasFatalFailure()) return;
    // With false the plan covers the upper jaw alone, which is why the lower table is expected to
    // be empty further down.
    MakeTwoNodePlan(false);
    if (HasFatalFailure()) return;
    auto* timeline = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->GetNodeCount(0), 2);
    panel->Render();
    // Detection within the arches is off before the table opens, so finding it off afterwards
    // shows that filling the table put it back.
    ASSERT_FALSE(PanelTestAccess::IsIntraArchCollisionShown(*panel));

    ClickButton(toolbutton::kCollisionTable);
    auto* form = dynamic_cast<CDlgShowCollideInfo*>(PanelTestAccess::GetCollisionTable(*panel));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->IsWindowVisible());
    // The detection within the arches served the fill only.
    EXPECT_FALSE(arch->GetCollisionEngine()->getIntraArch());
    RECT own, client;
    form->GetWindowRect(&own);
    panel->GetClientRect(&client);
    // The top right corner of the panel in screen coordinates, as GetWindowRect reports the form.
    // With a client width of 640 and the panel's origin at (100, 50), the corner is (740, 50): the
    // form must end at 740 and start below 76.
    POINT corner{client.right, 0};
    ClientToScreen(panel->GetSafeHwnd(), &corner);
    EXPECT_EQ(own.right, corner.x);
    EXPECT_GT(own.top, corner.y + 26) << "below the toolbar row";
    const int total = form->GetStepCount(0);
    EXPECT_GT(total, 0);
    CReportCtrl& upper = form->GetTable(0);
    // One leading column, then total + 1 value columns: with 12 steps there are 14 columns, and
    // indices 1 to 13 are searched for a value below.
    EXPECT_EQ(upper.GetColumnCount(), 1 + total + 1);
    EXPECT_EQ(upper.GetHeaderText(1), "Stage 1");
    ASSERT_GT(upper.GetItemCount(), 10);
    bool valued = false;
    // One filled cell is enough, as teeth that do not touch may leave theirs empty.
    for (int row = 0; row < upper.GetItemCount(); ++row)
        for (int c = 1; c <= total + 1; ++c) valued = valued || !upper.GetItemText(row, c).empty();
    EXPECT_TRUE(valued);
    EXPECT_EQ(form->GetTable(1).GetItemCount(), 0);  // no lower plan
    ExpectDialogShot(form, "malvora-spacing-form");

    // Opening the movement table hides the spacing form, so the two never cover each other at the
    // same corner.
    ClickButton(toolbutton::kMovementTable);
    auto* moves = dynamic_cast<CDlgShowMoveInfo*>(PanelTestAccess::GetMovementTable(*panel));
    ASSERT_NE(moves, nullptr);
    EXPECT_TRUE(moves->IsWindowVisible());
    EXPECT_FALSE(form->IsWindowVisible());
    moves->GetWindowRect(&own);
    EXPECT_GT(own.top, corner.y + 26) << "below the toolbar row";
    EXPECT_EQ(moves->GetTable(0).GetHeaderText(1), "0");
    // Rows come in groups of three, so more than 30 rows means at least 11 groups.
    EXPECT_EQ(moves->GetTable(0).GetItemCount() % 3, 0);
    EXPECT_GT(moves->GetTable(0).GetItemCount(), 30);
    ExpectDialogShot(moves, "malvora-movement-form");
}

// Notes each chart operation the standard-arch window asks for.
struct ChartSpy : IStandardArchCharts {
    // Calls are kept in order with their arguments, so comparing the whole list also catches a
    // missing, extra or swapped call. Tests clear it between phases.
    std::vector<std::string> calls;
    void ShowChart(bool show, int jaw) override {
        // to_string turns the bool into 1 or 0, so ShowChart(true, 1) is noted as ShowChart(1,1).
        calls.push_back("ShowChart(" + std::to_string(show) + "," + std::to_string(jaw) + ")");
    }
    void ZoomIn() override { calls.push_back("ZoomIn"); }
    void ZoomOut() override { calls.push_back("ZoomOut"); }
    void MoveUpDown(int s) override { calls.push_back("MoveUpDown(" + std::to_string(s) + ")"); }
    void MoveLeftRight(int s) override { calls.push_back("MoveLeftRight(" + std::to_string(s) + ")"); }
    void RotateCounterClockwise() override { calls.push_back("RotateCounterClockwise"); }
    void RotateClockwise() override { calls.push_back("RotateClockwise"); }
    void MovePointPair(int i, float a) override {
        char text[48];
        // One fixed decimal keeps the text predictable: 0.5f gives 0.5.
        std::snprintf(text, sizeof text, "MovePointPair(%d,%.1f)", i, double(a));
        calls.push_back(text);
    }
    void ReloadChart(const std::string& folder) override { calls.push_back("ReloadChart(" + folder + ")"); }
};

TEST_F(MainWindowAnalyses, StandardArchButtonsActOnlyWithOneJawShown) {
    Start();
    if (HasFatalFailure()) return;
    auto* window = dynamic_cast<CDlgStandardDentalArch*>(panel->CaseWindow().GetStandardArchDialog());
    ASSERT_NE(window, nullptr);
    ChartSpy spy;
    window->SetCharts(&spy);
    using D = CDlgStandardDentalArch;
    // The order here is the order of the expected calls further down; the two lists have to be
    // changed together.
    const int buttons[] = {D::kZoomOut, D::kZoomIn, D::kUp, D::kDown, D::kLeft, D::kRight, D::kCounterClockwise,
                           D::kClockwise, D::kPointPairTopPlus, D::kPointPairTopMinus, D::kPointPairMiddlePlus,
                           D::kPointPairMiddleMinus, D::kPointPairBottomPlus, D::kPointPairBottomMinus};
    // Both jaws shown: nothing.
    for (int id : buttons) window->OnButton(id);
    window->OnShowStdArch();
    window->OnHideStdArch();
    EXPECT_TRUE(spy.calls.empty());

    panel->CaseWindow().ShowLowerJawOnly();
    window->OnShowStdArch();
    // With the lower jaw alone, the chart of jaw 1 is shown first and then that of jaw 0 is
    // hidden.
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"ShowChart(1,1)", "ShowChart(0,0)"}));
    EXPECT_TRUE(window->IsControlEnabled(D::kHideStdArch));
    EXPECT_FALSE(window->IsControlEnabled(D::kShowStdArch));
    spy.calls.clear();
    for (int id : buttons) window->OnButton(id);
    // Up and right count as 1, down and left as -1. The point pairs are numbered from the bottom,
    // so the top pair is 2, and plus or minus moves a pair by 0.5.
    EXPECT_EQ(spy.calls, (std::vector<std::string>{
                             "ZoomOut", "ZoomIn", "MoveUpDown(1)", "MoveUpDown(-1)", "MoveLeftRight(-1)",
                             "MoveLeftRight(1)", "RotateCounterClockwise", "RotateClockwise", "MovePointPair(2,0.5)",
                             "MovePointPair(2,-0.5)", "MovePointPair(1,0.5)", "MovePointPair(1,-0.5)",
                             "MovePointPair(0,0.5)", "MovePointPair(0,-0.5)"}));
    spy.calls.clear();
    window->OnHideStdArch();
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"ShowChart(0,1)"}));
    EXPECT_TRUE(window->IsControlEnabled(D::kShowStdArch));
    // Hiding the chart also disables the buttons that would change it.
    EXPECT_FALSE(window->IsControlEnabled(D::kZoomIn));
}

// Reloading, which no control of the window offers, hands the library the
// program folder, with one jaw shown or both.
TEST_F(MainWindowAnalyses, StandardArchReloadHandsTheChartsTheProgramFolder) {
    Start();
    if (HasFatalFailure()) return;
    auto* window = dynamic_cast<CDlgStandardDentalArch*>(panel->CaseWindow().GetStandardArchDialog());
    ASSERT_NE(window, nullptr);
    ChartSpy spy;
    window->SetCharts(&spy);
    const std::string expected = std::string("ReloadChart(") + MALVORA_PROGRAM_FOLDER + ")";
    // Called once with both jaws shown and once with the lower alone. Unlike the buttons,
    // reloading must not depend on the view, so two equal entries are expected.
    window->ReloadChart();
    panel->CaseWindow().ShowLowerJawOnly();
    window->ReloadChart();
    EXPECT_EQ(spy.calls, (std::vector<std::string>{expected, expected}));
}

}  // namespace
