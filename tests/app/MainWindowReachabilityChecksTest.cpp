// The checks a user reaches in the program's windows, each opened and driven
// by clicks through the window system.
#include "MainWindowReachability.h"

#include "support/CaseTestAccess.h"
#include "BarCodeCase.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgPlanTables.h"
#include "analysis/CDlgStandardDentalArch.h"
#include "analysis/CDlgToothHeightVerify.h"
#include "app/CMenuList.h"
#include "model/ArchFormChart.h"
#include "model/ArchFormChartLibrary.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/ScriptedArm.h"
#include "platform/fs.h"
#include "scene/ToolButtonIds.h"
#include "support/TestOutput.h"
#include "support/UnkeptMovesAnswer.h"
#include "support/WindowSystemInput.h"
#include "treatment/TreatmentParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <X11/keysym.h>

#include <filesystem>
#include <map>

namespace {

using namespace testsupport;

// A dialog's button by its control id.
QAbstractButton* ButtonOf(Dialog* dialog, int id) {
    // The control id in decimal is the object name. A missing button gives null, which ClickWidget
    // reports.
    return dialog->GetDialogWidget()->findChild<QAbstractButton*>(QString::number(id));
}

void ClickWidget(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    // A hidden or disabled widget would swallow the click, and a test that expects nothing to
    // happen would then pass for the wrong reason.
    ASSERT_TRUE(widget->isVisible() && widget->isEnabled()) << widget->objectName().toStdString();
    xinput::ClickOn(widget, widget->rect().center());
    xinput::Settle(200);
}

void SaveShot(QWidget* widget, const std::string& name) {
    // Pending layout and paint events are handled first, so the picture shows the current state.
    // It is saved to look at, not compared with a baseline.
    QApplication::processEvents();
    widget->grab().save(QString::fromStdString(TestOutputFile(name + ".png").string()));
}

// Every file below a folder with its size.
std::map<std::string, std::uintmax_t> FilesBelow(const std::filesystem::path& folder) {
    // Keyed by path, so two listings are equal when the same files are there with the same sizes;
    // a file added, removed, grown or shrunk shows up.
    std::map<std::string, std::uintmax_t> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) found[entry.path().string()] = entry.file_size();
    return found;
}

}  // namespace

TEST_F(MainWindowReachability, TheHeightWindowsExportButtonDoesNothing) {
    // The drives folder, the case and the arm's script are all set up before the program starts
    // and opens the height window.
    user.env().Set("MALVORA_DRIVES_DIR", user / "drives");
    const std::string caseFolder = barcodecase::WriteCase(-1);
    // The arm records the base at 10, then the first two teeth.
    const std::string script = user / "arm.txt";
    // Against the base at 10, the two teeth stand 16.35 - 10 = 6.35 and 17.4 - 10 = 7.4 high.
    ASSERT_TRUE(files::ReplaceFile(script, "0 0 10 2 600\n0 0 10 0 100\n0 0 16.35 2 100\n0 0 16.35 0 100\n"
                                           "0 0 17.4 2 100\n0 0 17.4 0 100\n"));
    user.env().Set(ScriptedArm::kScriptVariable, script);
    CDlgToothHeightVerify* dialog = nullptr;
    StartAndOpenHeightCheck(dialog);
    // The dialog pointer is filled by the call above, and only if that call ran through.
    if (HasFatalFailure()) return;
    {
        AnswerYesToUnkeptMoves letGo;
        // Types 12345007 and Return key by key; the case that opens must be number 12345, the
        // first five digits. The answer object lives through the typing because leaving the open
        // case can raise a question.
        for (unsigned long key : {XK_1, XK_2, XK_3, XK_4, XK_5, XK_0, XK_0, XK_7, XK_Return}) xinput::Key(key);
    }
    ASSERT_EQ(panel->GetCase().GetCaseNumber(), "12345");
    QTableWidget* list = dialog->GetList();
    // The recordings arrive while the event loop runs, hence the wait. An empty cell has no item
    // at all, so the pointer is tested before its text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->item(1, 3) && !list->item(1, 3)->text().isEmpty(); }, 5000))
        << "the arm's recordings never reached the list";
    const int rows = list->rowCount();
    ASSERT_GT(rows, 10);

    // The export button does nothing: no report, no file touched, the hint as it was.
    const auto before = FilesBelow(caseFolder);
    // Files, hint and row count are noted only after the recordings have arrived, so that a change
    // seen later comes from the click.
    const std::string hint = dialog->GetHintText()->text().toStdString();
    {
        // Any prompt would be answered with OK and so could not hold up the test; the empty list
        // afterwards shows that none was raised.
        platform::Responder nothingAsked([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        ClickWidget(ButtonOf(dialog, CDlgToothHeightVerify::kExportReport));
        EXPECT_TRUE(nothingAsked.Prompts().empty());
    }
    EXPECT_FALSE(files::Exists(caseFolder + "/up/7diff.txt"));
    EXPECT_EQ(FilesBelow(caseFolder), before);
    EXPECT_EQ(dialog->GetHintText()->text().toStdString(), hint);
    EXPECT_EQ(list->rowCount(), rows);
    SaveShot(dialog->GetWidget(), "reach-height-export-button");
}

// The window offers no reload; its reload operation, which no control calls,
// gives the program's chart back.
TEST_F(MainWindowReachability, TheStdArchWindowOffersNoReloadAndItsReloadUndoesTheReshaping) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    ClickButton(toolbutton::kStandardArch);
    ASSERT_TRUE(panel->CaseWindow().IsStandardArchOn());
    auto* window = dynamic_cast<CDlgStandardDentalArch*>(panel->CaseWindow().GetStandardArchDialog());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsWindowVisible(); }, 5000));
    // The same pointer is read again after the reload, so ReloadChart has to refill this chart and
    // not put another in its place.
    ArchFormChart* chart = panel->CaseWindow().GetArchFormChartLibrary()->GetUpperChart();
    ASSERT_NE(chart, nullptr);
    Vector3d before[ArchFormChart::kPointCount];
    // Copies of the points, since the reshaping changes the chart itself.
    for (int i = 0; i < ArchFormChart::kPointCount; ++i) before[i] = chart->GetControlPoint(i);
    // The largest distance any control point has moved from its noted place. If one point moves by
    // (3, 4, 0) and the rest stay, the result is 5; an unchanged chart gives 0.
    auto moved = [&] {
        double most = 0;
        for (int i = 0; i < ArchFormChart::kPointCount; ++i)
            most = std::max(most, (chart->GetControlPoint(i) - before[i]).Length());
        return most;
    };

    // The shape page, then the front pair widened three times.
    auto* tabs = window->GetDialogWidget()->findChild<QTabBar*>(QString::number(CDlgStandardDentalArch::kTab));
    ASSERT_NE(tabs, nullptr);
    // Tabs count from zero, so this is the third page. The rectangle is in the tab bar's own
    // coordinates, which is why the click is aimed through the tab bar.
    xinput::ClickOn(tabs, tabs->tabRect(2).center());
    xinput::Settle(200);
    ASSERT_EQ(tabs->currentIndex(), 2);
    // All of the window on the screen, whichever page shows.
    const QRect screen = QApplication::primaryScreen()->geometry();
    // The frame geometry takes in the title bar and borders, so these have to fit on the screen
    // too.
    EXPECT_TRUE(screen.contains(window->GetWidget()->frameGeometry())) << "the window runs off the screen";
    for (int i = 0; i < 3; ++i) ClickWidget(ButtonOf(window, CDlgStandardDentalArch::kPointPairTopPlus));
    // Fatal, because the checks on the old command id and on the reload mean nothing if the chart
    // has not moved.
    ASSERT_GT(moved(), 1.0) << "the reshaping did not reach the chart";
    SaveShot(window->GetWidget(), "reach-std-arch-reshaped");

    for (QAbstractButton* b : window->GetDialogWidget()->findChildren<QAbstractButton*>())
        EXPECT_EQ(b->text().toStdString().find("Reload"), std::string::npos) << b->objectName().toStdString();
    // What was its button's id is no command of the window.
    window->SendMessage(WM_COMMAND, 1247, 0);
    // The distance is measured from the first state, so it would fall back to about zero if the
    // command had reloaded the chart.
    EXPECT_GT(moved(), 1.0) << "the reshaping was undone";

    // Called directly, as no control leads to it.
    window->ReloadChart();
    // A small tolerance instead of zero leaves room for rounding when the points are set again.
    EXPECT_LT(moved(), 1e-4) << "the chart is not the program's again";
    EXPECT_TRUE(chart->GetVisibility()) << "the reloaded chart stays on show";
    EXPECT_FALSE(panel->GetCase().Arch()->IsUpperJawHidden());
    panel->Render();
    SaveShot(Widget(), "reach-std-arch-reloaded");
}

TEST_F(MainWindowReachability, TheSpacingFormsTabsShowTheirJawsTableWithNoToothLabelsBeside) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    // The spacing button comes with a plan.
    MakeTwoNodePlan(false);
    if (HasFatalFailure()) return;
    // The new plan changes which buttons are on show, so the panel is drawn before the spacing
    // button is clicked.
    panel->Render();
    ClickButton(toolbutton::kCollisionTable);
    auto* form = dynamic_cast<CDlgShowCollideInfo*>(PanelTestAccess::GetCollisionTable(*panel));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->IsWindowVisible(); }, 5000));
    // Table 0 is the upper jaw's and table 1 the lower's, in the same order as the tabs; the form
    // opens on the upper.
    QWidget* upper = form->GetTable(0).GetWidget();
    QWidget* lower = form->GetTable(1).GetWidget();
    EXPECT_TRUE(upper->isVisible());
    EXPECT_FALSE(lower->isVisible());

    auto* tabs = form->GetDialogWidget()->findChild<QTabBar*>(QString::number(CDlgShowCollideInfo::kTab));
    ASSERT_NE(tabs, nullptr);
    xinput::ClickOn(tabs, tabs->tabRect(1).center());
    // The click comes through the window system and takes effect only once its event is handled,
    // so the table is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lower->isVisible(); }, 5000)) << "the lower tab did not show its table";
    EXPECT_FALSE(upper->isVisible());
    EXPECT_EQ(form->GetShownJaw(), 1);
    // The form's painting writes no labels, and nothing stands beside the table.
    SaveShot(form->GetWidget(), "reach-spacing-form-lower");
    EXPECT_TRUE(form->GetDrawnToothLabels().empty());
    // Fatal, since the margin below is read from the layout.
    ASSERT_NE(form->GetDialogWidget()->layout(), nullptr);
    // The table's left edge, in the dialog's coordinates, may not lie beyond the layout's left
    // margin. With a margin of 9, a table at 9 passes; a column of labels 30 wide before it would
    // push it to 39 and fail.
    EXPECT_LE(lower->mapTo(form->GetDialogWidget(), QPoint(0, 0)).x(),
              form->GetDialogWidget()->layout()->contentsMargins().left());
}
