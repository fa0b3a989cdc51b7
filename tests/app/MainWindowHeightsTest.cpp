// The program started as its main starts it, the height check driven as the
// operator drives it: the case menu's "测量高度", a scanned bar code, the
// scripted arm on the base and every tooth, the end code, and the comparison
// of two height files.
#include "support/CaseTestAccess.h"
#include "BarCodeCase.h"
#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgHeightCmpCurve.h"
#include "analysis/CDlgToothHeightVerify.h"
#include "app/CMenuList.h"
#include "core/MotionTransform.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "scene/OverlayRenderer.h"
#include "platform/LineChart.h"
#include "platform/ScriptedArm.h"
#include "support/QImageBaseline.h"
#include "treatment/TreatmentParts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <vtkPolyData.h>
#include <vtkPointData.h>
#include <vtkUnsignedCharArray.h>

#include <cstdio>
#include <fstream>
#include <map>

namespace {

class MainWindowHeights : public MainWindowShots {
protected:
    // Keys as a scanner sends them: each to the control that has the focus
    // when it arrives, then Return.
    void Scan(const std::string& code) {
        for (char c : code) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            QTest::keyClick(QApplication::focusWidget(), c);
        }
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    // The colour a tooth is drawn in (its first point's).
    QColor ToothColour(ToothActor* tooth) {
        auto* rgb = vtkUnsignedCharArray::SafeDownCast(tooth->GetMesh()->GetPointData()->GetArray("RGB"));
        if (!rgb) return QColor();
        return QColor(rgb->GetComponent(0, 0), rgb->GetComponent(0, 1), rgb->GetComponent(0, 2));
    }
};

TEST_F(MainWindowHeights, AModelIsMeasuredAndComparedByMouseScannerAndArm) {
    user.env().Set("MALVORA_DRIVES_DIR", user / "drives");
    const std::string folder = barcodecase::WriteCase(0);
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    app->GetMainWnd()->GetWidget()->showNormal();
    app->GetMainWnd()->GetWidget()->resize(1000, 760);
    QTest::qWait(300);

    // The model heights at step 5, as the check will list them, give the
    // arm's script: base at 10, every tooth 0.1 mm above its model.
    PathInfo info;
    info.SetBaseFolder(PathInfo::DefaultBaseFolder());
    ASSERT_TRUE(info.SetBarCode("12345005"));
    std::vector<float> heights;
    std::map<int, vtkSmartPointer<MotionTransform>> poses;
    {
        testsupport::AnswerYesToUnkeptMoves letGo;
        ASSERT_TRUE(panel->CaseWindow().CloseCase());
        panel->CaseWindow().OpenCaseAtBarCodeStep(info);
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
        for (int slot = 1; slot <= 16; ++slot)
            if (ToothActor* tooth = panel->GetCase().Arch()->GetTooth(slot)) {
                heights.push_back(static_cast<float>(tooth->GetHighestPoint().z));
                poses[slot] = vtkSmartPointer<MotionTransform>::New();
                poses[slot]->SetMatrix(tooth->GetMotionTransform()->GetMatrix());
                vtkNew<MotionTransform> unmoved;
                EXPECT_FALSE(poses[slot]->IsSamePose(unmoved)) << "moved by step 5, " << slot;
            }
        ASSERT_GE(heights.size(), 12u);
        // The sample is shown again, as the operator finds the program.
        ASSERT_TRUE(panel->CaseWindow().CloseCase());
        panel->OpenCase(user / "program-case/toothdata.dat");
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
    }
    const std::string script = user / "arm.txt";
    {
        std::ofstream out(script);
        out << "0 0 10 2 1500\n0 0 10 0 100\n";
        for (float h : heights) out << "0 0 " << 10.1f + h << " 2 100\n0 0 0 0 100\n";
    }
    user.env().Set(ScriptedArm::kScriptVariable, script);

    // Button 51, then "测量高度".
    const QPoint menu = Where(toolbutton::kSystemMenu);
    ASSERT_GE(menu.x(), 0);
    std::vector<platform::MenuChoice> items;
    {
        platform::Responder choose([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::PopupMenu) return std::nullopt;
            items = p.items;
            return platform::Answer::Command(CMenuList::kHeightCheck);
        });
        QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, menu);
        QApplication::processEvents();
    }
    const auto item = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.id == CMenuList::kHeightCheck; });
    ASSERT_NE(item, items.end());
    EXPECT_EQ(item->text, "测量高度");
    EXPECT_TRUE(item->enabled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return PanelTestAccess::GetHeightVerifyDialog(*panel) != nullptr; }, 5000));
    auto* dialog = dynamic_cast<CDlgToothHeightVerify*>(PanelTestAccess::GetHeightVerifyDialog(*panel));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    RECT own, client;
    dialog->GetWindowRect(&own);
    panel->GetClientRect(&client);
    POINT corner{own.left, own.top};
    ::ScreenToClient(panel->GetSafeHwnd(), &corner);
    EXPECT_EQ(corner.x, client.right - (own.right - own.left));
    EXPECT_GT(corner.y, 26) << "below the toolbar row";

    // The code as a scanner types it, into whatever has the focus: the
    // shown window's code field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 5000));
    EXPECT_EQ(QApplication::focusWidget()->window(), dialog->GetWidget());
    Scan("12345005");
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    EXPECT_EQ(panel->GetCase().GetCaseNumber(), "12345") << "the sample closed, the scanned case open";
    EXPECT_TRUE(panel->GetCase().Arch()->IsLowerJawHidden());
    EXPECT_FALSE(panel->GetCase().Arch()->IsUpperJawHidden());
    for (const auto& [slot, pose] : poses)
        EXPECT_TRUE(panel->GetCase().Arch()->GetTooth(slot)->GetMotionTransform()->IsSamePose(pose))
            << "step 5, " << slot;
    EXPECT_EQ(dialog->GetList()->rowCount(), static_cast<int>(heights.size()));
    EXPECT_EQ(QApplication::focusWidget(), dialog->GetBaseHeightEdit());

    // The arm records the base and every tooth.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !dialog->GetList()->item(dialog->GetList()->rowCount() - 1, 3)->text().isEmpty(); }, 20000));
    Scan("000000");
    EXPECT_EQ(dialog->GetHintText()->text(), QStringLiteral("牙齿高度全部合格"));
    EXPECT_FALSE(dialog->GetWordText()->text().isEmpty());
    std::string report;
    EXPECT_TRUE(files::ReadFile(folder + "/5u.txt", report));
    for (int slot = 1; slot <= 16; ++slot)
        if (ToothActor* tooth = panel->GetCase().Arch()->GetTooth(slot)) {
            EXPECT_EQ(ToothColour(tooth), QColor(255, 255, 255)) << slot;
        }
    panel->Render();
    ExpectShot("malvora-height-verify");

    // "比较", two height files chosen: the measured rows as the chart reads
    // them (tooth id, model height, measured height, difference) and a later
    // stage of the same teeth. (The report has a fifth column: not a height file.)
    const std::string first = user / "stage1.txt", second = user / "stage2.txt";
    std::string stage1 = "ID model measured difference\n", stage2 = stage1;
    QTableWidget* rows = dialog->GetList();
    ASSERT_EQ(rows->rowCount(), static_cast<int>(heights.size()));
    std::vector<std::pair<double, double>> changes;
    for (int i = 0; i < rows->rowCount(); ++i) {
        const double model = rows->item(i, 1)->text().toDouble(), measured = rows->item(i, 2)->text().toDouble();
        changes.emplace_back(0.05 * (i % 4), 0.1 - 0.04 * (i % 5));
        char line[160];
        std::snprintf(line, sizeof line, "%s %f %f %s\n", rows->item(i, 0)->text().toStdString().c_str(), model,
                      measured, rows->item(i, 3)->text().toStdString().c_str());
        stage1 += line;
        std::snprintf(line, sizeof line, "%d %f %f 0\n", i + 1, model + changes.back().first,
                      measured + changes.back().second);
        stage2 += line;
    }
    ASSERT_TRUE(files::ReplaceFile(first, stage1));
    ASSERT_TRUE(files::ReplaceFile(second, stage2));
    QTest::mouseClick(dialog->GetCompareButton(), Qt::LeftButton);
    QApplication::processEvents();
    CDlgHeightCmpCurve* chart = dialog->GetChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(dialog->GetCompareButton()->isEnabled());
    std::string next = first;
    platform::Responder chooser([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        if (p.kind == platform::PromptKind::OpenFile) return platform::Answer::Path(next);
        return platform::Answer::Id(IDOK);
    });
    QWidget* chartWindow = chart->GetWidget();
    QTest::mouseClick(chartWindow->findChild<QPushButton*>(QString::number(CDlgHeightCmpCurve::kChooseFirst)),
                      Qt::LeftButton);
    next = second;
    QTest::mouseClick(chartWindow->findChild<QPushButton*>(QString::number(CDlgHeightCmpCurve::kChooseSecond)),
                      Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(chart->GetChart().CountValues(), 2 * static_cast<int>(heights.size()));
    for (int i = 0; i < static_cast<int>(changes.size()); ++i) {
        EXPECT_EQ(chart->GetChart().GetRowLabel(i + 1), rows->item(i, 0)->text()) << i;
        EXPECT_NEAR(chart->GetChart().GetValue(i + 1, 1).value_or(99), changes[i].first, 1e-4) << i;
        EXPECT_NEAR(chart->GetChart().GetValue(i + 1, 2).value_or(99), changes[i].second, 1e-4) << i;
    }
    EXPECT_TRUE(testsupport::QImageMatchesBaseline(chart->GetChartWidget()->grab().toImage(), "malvora-height-chart"));

    // Closing the window closes the case and turns picking on.
    SendMessage(dialog->GetSafeHwnd(), WM_CLOSE, 0, 0);
    QApplication::processEvents();
    EXPECT_EQ(panel->GetCase().Arch(), nullptr);
    EXPECT_TRUE(PanelTestAccess::IsMousePickingEnabled(*panel));
    EXPECT_TRUE(dialog->GetCompareButton()->isEnabled());
}

}  // namespace
