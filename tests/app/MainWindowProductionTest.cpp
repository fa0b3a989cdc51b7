// The program started as its main starts it, driven by mouse as a user drives
// it: a two-node plan of a turned tooth exported as step reports, whose last
// jaw mesh is opened and drawn; a tooth extracted through its menu and its gap
// filled with a library tooth from the planting dialog, kept over a reopen.
#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "analysis/CProstheticDental.h"
#include "app/CDisplayPanel.h"
#include "app/CMenuList.h"
#include "model/PlantingTeethCollection.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "support/TestFolder.h"
#include "treatment/TreatmentParts.h"
#include "treatment/TreatmentTimelineTool.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Prompt;
using platform::PromptKind;

class MainWindowProduction : public MainWindowShots {
protected:
    void SetUp() override {
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        StartProgram();
        if (HasFatalFailure()) return;
        tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(tool, nullptr);
    }
    // A right press on the tooth, "Extraction" from its menu, the question answered.
    void ExtractByMenu(int slot) {
        int x = 0, y = 0;
        DisplayPointOf(panel->GetCase().Arch()->GetTooth(slot), x, y);
        const QPoint at(x, Widget()->height() - 1 - y);
        bool listed = false;
        platform::Responder answers([&](const Prompt& p) -> std::optional<Answer> {
            if (p.kind == PromptKind::PopupMenu) {
                for (const auto& item : p.items) listed = listed || item.text == "Extraction";
                return Answer::Command(CMenuList::kExtraction);
            }
            if (p.text == CDisplayPanel::kExtractionQuestion) return Answer::Id(IDOK);
            return std::nullopt;
        });
        QTest::mouseClick(Widget(), Qt::RightButton, Qt::NoModifier, at);
        QApplication::processEvents();
        EXPECT_TRUE(listed);
    }

    TreatmentTimelineTool* tool = nullptr;
};

// The jaw mesh of a step file drawn from the biting side, as a production
// viewer would show it.
void DrawMesh(const fs::path& stl, const std::string& shot) {
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(stl.c_str());
    reader->Update();
    ASSERT_GT(reader->GetOutput()->GetNumberOfPolys(), 1000);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(reader->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(0.93, 0.91, 0.85);
    vtkNew<vtkRenderer> renderer;
    renderer->AddActor(actor);
    renderer->SetBackground(0.22, 0.27, 0.33);
    renderer->ResetCamera();
    // The upper jaw's crowns point down: look up at them.
    vtkCamera* camera = renderer->GetActiveCamera();
    const double* f = camera->GetFocalPoint();
    camera->SetPosition(f[0], f[1], f[2] - 150);
    camera->SetViewUp(0, 1, 0);
    renderer->ResetCamera();
    vtkNew<vtkRenderWindow> window;
    window->SetOffScreenRendering(1);
    window->SetSize(640, 480);
    window->AddRenderer(renderer);
    window->Render();
    EXPECT_TRUE(testsupport::MatchesBaseline(window, shot));
}

TEST_F(MainWindowProduction, StepReportsOfAPlanMadeByMouseAndAPlantedToothKeptOverAReopen) {
    MakeTurnedToothPlan();
    if (HasFatalFailure()) return;
    ToothActor* five = panel->GetCase().Arch()->GetTooth(5);
    ASSERT_EQ(tool->GetNodeCount(0), 2);
    const int total = tool->GetTimeline()->GetArchManager(0)->GetTotalSteps();
    ASSERT_GE(total, 1);

    // The maintenance window's export, on this panel.
    TestFolder out;
    ASSERT_TRUE(panel->CaseWindow().ExportStepReports(0, out.path().string(), 1));
    EXPECT_TRUE(fs::exists(out.path() / "UACollideinfo.csv"));
    EXPECT_TRUE(fs::exists(out.path() / "UAMoveinfo.csv"));
    for (int step = 0; step <= total; ++step) {
        char drill[40];
        std::snprintf(drill, sizeof drill, "SP_100001U_%02d.txt", step + 1);
        EXPECT_TRUE(fs::exists(out.path() / "uparch" / drill)) << drill;
        EXPECT_TRUE(fs::exists(out.path() / "uparch" / ("toothHigh0_Step" + std::to_string(step) + ".txt")));
    }
    DrawMesh(out.path() / "uparch" / ("Arch_100001U_" + std::to_string(total) + ".stl"), "malvora-step-export");
    if (HasFatalFailure()) return;

    // Tooth 5 extracted through its menu; its gap filled as "测试植牙" does.
    Click(toolbutton::kPlanManagement);
    ExtractByMenu(5);
    ASSERT_TRUE(five->IsExtracted());
    bool boxesRight = false;
    {
        platform::Responder planting([&](const Prompt& p) -> std::optional<Answer> {
            auto* dialog = dynamic_cast<CProstheticDental*>(p.dialog);
            if (!dialog) return std::nullopt;
            // Shown as the user sees it, so the clicks land on laid-out boxes.
            dialog->GetDialogWidget()->show();
            EXPECT_TRUE(testsupport::WaitUntilExposed(dialog->GetDialogWidget()));
            QCheckBox* box = dialog->GetDialogWidget()->findChild<QCheckBox*>("1308");
            QCheckBox* six = dialog->GetDialogWidget()->findChild<QCheckBox*>("1307");
            boxesRight = box && six && box->isEnabled() && !six->isEnabled();
            if (!box) return Answer::Id(IDCANCEL);
            QTest::mouseClick(box, Qt::LeftButton);
            EXPECT_TRUE(box->isChecked());
            QTest::mouseClick(dialog->GetDialogWidget()->findChild<QPushButton*>("1002"), Qt::LeftButton);
            return Answer::Id(IDOK);
        });
        panel->CaseWindow().OpenPlantingDialog();
    }
    EXPECT_TRUE(boxesRight) << "the extracted tooth's box is free, a standing tooth's is not";
    ToothActor* planted = panel->GetCase().Arch()->GetPlantingTeeth()->GetToothActor(5);
    ASSERT_NE(planted, nullptr);
    ASSERT_NE(panel->CaseWindow().GetInsetArch(), nullptr);
    EXPECT_NE(panel->CaseWindow().GetInsetArch()->GetPlantingTeeth()->GetToothActor(5), nullptr)
        << "the inset's copy has it too";
    // In the gap: between teeth 4 and 6 where they stand.
    const double* c = planted->GetCenter();
    const double* c4 = panel->GetCase().Arch()->GetTooth(4)->GetCenter();
    const double* c6 = panel->GetCase().Arch()->GetTooth(6)->GetCenter();
    const double gap = std::hypot(c4[0] - c6[0], c4[1] - c6[1]);
    EXPECT_LT(std::hypot(c[0] - c4[0], c[1] - c4[1]), gap);
    EXPECT_LT(std::hypot(c[0] - c6[0], c[1] - c6[1]), gap);
    EXPECT_LT(std::fabs(c[2] - (c4[2] + c6[2]) / 2), 6.0);
    panel->CaseWindow().ShowUpperJawOnly();
    panel->OnOcclusalView();
    panel->Render();
    ExpectShot("malvora-planted-tooth");

    // Closed and opened again: the planted tooth is read back from its file.
    const std::string path = (fs::path(panel->GetCase().GetCaseFolder()) / "toothdata.dat").string();
    {
        testsupport::AnswerYesToUnkeptMoves letGo;
        ASSERT_TRUE(panel->CaseWindow().CloseCase());
    }
    EXPECT_TRUE(fs::exists(fs::path(panel->GetCase().GetCaseFolder()) / "Working Folder" / "PlantingTeeth.ptee"));
    panel->OpenCase(path);
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    EXPECT_NE(panel->GetCase().Arch()->GetPlantingTeeth()->GetToothActor(5), nullptr);
}

}  // namespace
