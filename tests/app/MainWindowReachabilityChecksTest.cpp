// The checks a user reaches in the program's windows: the height window's
// difference report, the standard arch's reload and the spacing form's tooth
// labels, each opened and driven by clicks through the window system.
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
#include "platform/text.h"
#include "scene/ToolButtonIds.h"
#include "support/TestOutput.h"
#include "support/UnkeptMovesAnswer.h"
#include "support/WindowSystemInput.h"
#include "treatment/TreatmentParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <X11/keysym.h>

#include <cstdio>
#include <sstream>

namespace {

using namespace testsupport;

// A dialog's button by its control id.
QAbstractButton* ButtonOf(Dialog* dialog, int id) {
    return dialog->GetDialogWidget()->findChild<QAbstractButton*>(QString::number(id));
}

void ClickWidget(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible() && widget->isEnabled()) << widget->objectName().toStdString();
    xinput::ClickOn(widget, widget->rect().center());
    xinput::Settle(200);
}

void SaveShot(QWidget* widget, const std::string& name) {
    QApplication::processEvents();
    widget->grab().save(QString::fromStdString(TestOutputFile(name + ".png").string()));
}

float Value(const QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    std::istringstream in(item ? item->text().toStdString() : "");
    in.imbue(std::locale::classic());
    float v = 0;
    return in >> v ? v : 0.0f;
}

std::string Change(float change) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%7f", change > 0 ? " " : "", static_cast<double>(change));
    return text;
}

}  // namespace

TEST_F(MainWindowReachability, TheHeightWindowsExportButtonWritesTheDifferenceReportOfTheMeasuredRows) {
    user.env().Set("MALVORA_DRIVES_DIR", user / "drives");
    const std::string caseFolder = barcodecase::WriteCase(-1);
    // The arm records the base at 10, then the first two teeth.
    const std::string script = user / "arm.txt";
    ASSERT_TRUE(files::ReplaceFile(script, "0 0 10 2 600\n0 0 10 0 100\n0 0 16.35 2 100\n0 0 16.35 0 100\n"
                                           "0 0 17.4 2 100\n0 0 17.4 0 100\n"));
    user.env().Set(ScriptedArm::kScriptVariable, script);
    CDlgToothHeightVerify* dialog = nullptr;
    StartAndOpenHeightCheck(dialog);
    if (HasFatalFailure()) return;
    {
        AnswerYesToUnkeptMoves letGo;
        for (unsigned long key : {XK_1, XK_2, XK_3, XK_4, XK_5, XK_0, XK_0, XK_7, XK_Return}) xinput::Key(key);
    }
    ASSERT_EQ(panel->GetCase().GetCaseNumber(), "12345");
    QTableWidget* list = dialog->GetList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->item(1, 3) && !list->item(1, 3)->text().isEmpty(); }, 5000))
        << "the arm's recordings never reached the list";
    const int rows = list->rowCount();
    ASSERT_GT(rows, 10);

    ClickWidget(ButtonOf(dialog, CDlgToothHeightVerify::kExportReport));
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(caseFolder + "/up/7diff.txt", bytes)) << dialog->GetHintText()->text().toStdString();
    // Per row after the first: the change of the model height and of the
    // measured height (nothing measured counts as 0) from the row before.
    std::string expected = "模型高度差        实测高度差\r\n";
    for (int r = 1; r < rows; ++r)
        expected += Change(Value(list, r, 1) - Value(list, r - 1, 1)) + std::string(9, ' ') +
                    Change(Value(list, r, 2) - Value(list, r - 1, 2)) + "\r\n";
    EXPECT_EQ(text::GbkToUtf8(bytes), expected);
    EXPECT_NE(expected.find("1.050000"), std::string::npos) << "tooth two stands 1.05 above tooth one";
    EXPECT_NE(dialog->GetHintText()->text().toStdString().find("7diff.txt"), std::string::npos) << "the hint names the report";
    SaveShot(dialog->GetWidget(), "reach-height-difference-report");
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
    ArchFormChart* chart = panel->CaseWindow().GetArchFormChartLibrary()->GetUpperChart();
    ASSERT_NE(chart, nullptr);
    Vector3d before[ArchFormChart::kPointCount];
    for (int i = 0; i < ArchFormChart::kPointCount; ++i) before[i] = chart->GetControlPoint(i);
    auto moved = [&] {
        double most = 0;
        for (int i = 0; i < ArchFormChart::kPointCount; ++i)
            most = std::max(most, (chart->GetControlPoint(i) - before[i]).Length());
        return most;
    };

    // The shape page, then the front pair widened three times.
    auto* tabs = window->GetDialogWidget()->findChild<QTabBar*>(QString::number(CDlgStandardDentalArch::kTab));
    ASSERT_NE(tabs, nullptr);
    xinput::ClickOn(tabs, tabs->tabRect(2).center());
    xinput::Settle(200);
    ASSERT_EQ(tabs->currentIndex(), 2);
    // All of the window on the screen, whichever page shows.
    const QRect screen = QApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(window->GetWidget()->frameGeometry())) << "the window runs off the screen";
    for (int i = 0; i < 3; ++i) ClickWidget(ButtonOf(window, CDlgStandardDentalArch::kPointPairTopPlus));
    ASSERT_GT(moved(), 1.0) << "the reshaping did not reach the chart";
    SaveShot(window->GetWidget(), "reach-std-arch-reshaped");

    for (QAbstractButton* b : window->GetDialogWidget()->findChildren<QAbstractButton*>())
        EXPECT_EQ(b->text().toStdString().find("Reload"), std::string::npos) << b->objectName().toStdString();
    // What was its button's id is no command of the window.
    window->SendMessage(WM_COMMAND, 1247, 0);
    EXPECT_GT(moved(), 1.0) << "the reshaping was undone";

    window->ReloadChart();
    EXPECT_LT(moved(), 1e-4) << "the chart is not the program's again";
    EXPECT_TRUE(chart->GetVisibility()) << "the reloaded chart stays on show";
    EXPECT_FALSE(panel->GetCase().Arch()->IsUpperJawHidden());
    panel->Render();
    SaveShot(Widget(), "reach-std-arch-reloaded");
}

TEST_F(MainWindowReachability, TheSpacingFormLabelsTheTeethOfTheJawItsTabShows) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    // The spacing button comes with a plan.
    MakeTwoNodePlan(false);
    if (HasFatalFailure()) return;
    panel->Render();
    ClickButton(toolbutton::kCollisionTable);
    auto* form = dynamic_cast<CDlgShowCollideInfo*>(PanelTestAccess::GetCollisionTable(*panel));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->IsWindowVisible(); }, 5000));
    DentalArchAssembly* arch = panel->GetCase().Arch();
    auto labels = [&](int first, int last) {
        std::vector<std::string> expected;
        for (int slot = first; slot <= last; ++slot)
            if (ToothActor* tooth = arch->GetTooth(slot)) expected.push_back(tooth->GetQuadrantLabel());
        return expected;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->GetDrawnToothLabels().empty(); }, 5000));
    EXPECT_EQ(form->GetDrawnToothLabels(), labels(1, 16));

    auto* tabs = form->GetDialogWidget()->findChild<QTabBar*>(QString::number(CDlgShowCollideInfo::kTab));
    ASSERT_NE(tabs, nullptr);
    xinput::ClickOn(tabs, tabs->tabRect(1).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->GetDrawnToothLabels() == labels(17, 34); }, 5000))
        << "the labels did not follow the lower tab";
    EXPECT_EQ(form->GetShownJaw(), 1);
    EXPECT_EQ(form->GetDrawnToothLabels().front().front(), 'D');
    SaveShot(form->GetWidget(), "reach-spacing-form-lower-labels");
}
