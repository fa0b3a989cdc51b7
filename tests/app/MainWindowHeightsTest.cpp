// The program started as its main starts it, the height check driven as the
// operator drives it: the case menu's "测量高度", a scanned bar code, the
// scripted arm on the base and every tooth, the end code, and the comparison
// of two height files.
#include "BarCodeCase.h"
#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CDlgHeightCmpCurve.h"
#include "analysis/CDlgToothHeightVerify.h"
#include "app/CMenuList.h"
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

namespace {

class MainWindowHeights : public MainWindowShots {
protected:
    // The colour a tooth is drawn in (its first point's).
    QColor ToothColour(ToothActor* tooth) {
        auto* rgb = vtkUnsignedCharArray::SafeDownCast(tooth->GetMesh()->GetPointData()->GetArray("RGB"));
        if (!rgb) return QColor();
        return QColor(rgb->GetComponent(0, 0), rgb->GetComponent(0, 1), rgb->GetComponent(0, 2));
    }
};

TEST_F(MainWindowHeights, DISABLED_AModelIsMeasuredAndComparedByMouseScannerAndArm) {
    user.env().Set("MALVORA_DRIVES_DIR", user / "drives");
    const std::string folder = barcodecase::WriteCase(fixtures::SampleCaseFolder(), 0);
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
    {
        testsupport::AnswerYesToUnkeptMoves letGo;
        ASSERT_TRUE(panel->CloseCase());
        panel->OpenCaseAtBarCodeStep(info);
        ASSERT_NE(panel->GetDentalArch(), nullptr);
        for (int slot = 1; slot <= 16; ++slot)
            if (ToothActor* tooth = panel->GetDentalArch()->GetTooth(slot))
                heights.push_back(static_cast<float>(tooth->GetHighestPoint().z));
        ASSERT_GE(heights.size(), 12u);
        // The sample is shown again, as the operator finds the program.
        ASSERT_TRUE(panel->CloseCase());
        panel->OpenCase(user / "program-case/toothdata.dat");
        ASSERT_NE(panel->GetDentalArch(), nullptr);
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
    QApplication::processEvents();
    QWidget* window = QApplication::activeWindow();
    auto* dialog = dynamic_cast<CDlgToothHeightVerify*>(Window::FromHandle(platform::HandleOf(window)));
    ASSERT_NE(dialog, nullptr);
    RECT own, client;
    dialog->GetWindowRect(&own);
    panel->GetClientRect(&client);
    POINT corner{own.left, own.top};
    ::ScreenToClient(panel->GetSafeHwnd(), &corner);
    EXPECT_EQ(corner.x, client.right - (own.right - own.left));
    EXPECT_EQ(corner.y, 26);

    // The code as a scanner types it.
    QTest::keyClicks(QApplication::focusWidget(), "12345005");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(panel->GetDentalArch(), nullptr);
    EXPECT_EQ(panel->GetDentalArch()->GetTooth(1) != nullptr, true);
    EXPECT_TRUE(panel->GetDentalArch()->IsLowerJawHidden());
    EXPECT_EQ(dialog->GetList()->rowCount(), static_cast<int>(heights.size()));
    EXPECT_EQ(QApplication::focusWidget(), dialog->GetBaseHeightEdit());

    // The arm records the base and every tooth.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !dialog->GetList()->item(dialog->GetList()->rowCount() - 1, 3)->text().isEmpty(); }, 20000));
    QTest::keyClicks(QApplication::focusWidget(), "000000");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(dialog->GetHintText()->text(), QStringLiteral("牙齿高度全部合格"));
    EXPECT_FALSE(dialog->GetWordText()->text().isEmpty());
    std::string report;
    EXPECT_TRUE(files::ReadFile(folder + "/5u.txt", report));
    for (int slot = 1; slot <= 16; ++slot)
        if (ToothActor* tooth = panel->GetDentalArch()->GetTooth(slot))
            EXPECT_EQ(ToothColour(tooth), QColor(255, 255, 255)) << slot;
    panel->Render();
    ExpectShot("malvora-height-verify");

    // "比较", two height files chosen.
    const std::string first = user / "stage1.txt", second = user / "stage2.txt";
    ASSERT_TRUE(files::ReplaceFile(first, report));
    std::string shifted = "ID a b c\n";
    for (std::size_t i = 0; i < heights.size(); ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%d %f %f %f\n", static_cast<int>(i + 1), heights[i] + 0.05f * (i % 4),
                      heights[i] + 0.1f - 0.04f * (i % 5), 0.0);
        shifted += line;
    }
    ASSERT_TRUE(files::ReplaceFile(second, shifted));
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
    EXPECT_TRUE(testsupport::QImageMatchesBaseline(chart->GetChartWidget()->grab().toImage(), "malvora-height-chart"));

    // Closing the window closes the case and turns picking on.
    SendMessage(dialog->GetSafeHwnd(), WM_CLOSE, 0, 0);
    QApplication::processEvents();
    EXPECT_EQ(panel->GetDentalArch(), nullptr);
    EXPECT_TRUE(panel->IsMousePickingEnabled());
    EXPECT_TRUE(dialog->GetCompareButton()->isEnabled());
}

}  // namespace
