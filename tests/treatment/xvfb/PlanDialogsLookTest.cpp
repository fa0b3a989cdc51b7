// The plan dialogs as a person sees them: the plan-name dialog, the plan
// import dialog over a case's plan lists and the step-adjustment sheet with
// both pages. Each matches its baseline.
#include "support/TreatmentFixtures.h"

#include "platform/ui.h"
#include "tests/support/TempEnv.h"
#include "tests/support/QImageBaseline.h"
#include "treatment/CAdjustArchPages.h"
#include "treatment/CDlgLoadRx.h"
#include "treatment/CDlgSaveFile.h"
#include "treatment/PlanFile.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Shows the dialog and compares what it draws with its baseline.
void ExpectLook(QWidget* widget, const std::string& name) {
    widget->show();
    ASSERT_TRUE(testsupport::WaitUntilExposed(widget));
    QTest::qWait(50);
    const QImage image = widget->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 200);
    EXPECT_GT(image.height(), 100);
    EXPECT_TRUE(testsupport::QImageMatchesBaseline(image, name));
}

TEST(PlanDialogsLook, NameDialog) {
    platform::EnsureApplication();
    CDlgSaveFile dialog;
    dialog.SetJaw(0);
    dialog.SetCaseNumber("12345");
    // A fixed folder, so the picture is the same on every machine; one that
    // holds no plans yet proposes the first plan's name.
    dialog.SetFolder("/cases/12345/Working Folder/Treatment/UpArch");
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.GetFullName(), "12345UJ_Tp1");
    ExpectLook(dialog.GetDialogWidget(), "plan-name-dialog");
}

TEST(PlanDialogsLook, ImportDialogWithTheCasePlans) {
    platform::EnsureApplication();
    testsupport::TempFolder folder;
    const std::filesystem::path treatment = std::filesystem::path(folder.path()) / "Working Folder" / "Treatment";
    for (const char* name : {"UpArch/12345UJ_Tp1", "UpArch/12345UJ_Tp2", "DownArch/12345LJ_Tp1"}) {
        std::filesystem::create_directories((treatment / name).parent_path());
        std::ofstream(treatment / name) << "plan";
    }
    CDlgLoadRx dialog;
    dialog.SetCaseFolder(folder.path());
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.UpperList()->rowCount(), 2);
    EXPECT_EQ(dialog.LowerList()->rowCount(), 1);
    dialog.UpperList()->item(1, 0)->setCheckState(Qt::Checked);
    ExpectLook(dialog.GetDialogWidget(), "plan-import-dialog");
}

TEST(PlanDialogsLook, StepAdjustmentSheet) {
    platform::EnsureApplication();
    DentalArchAssembly* arch = fixtures::SharedArch();
    TreatmentDataManagerActors timeline;
    timeline.LoadImages();
    timeline.SetPosition(0, 0, 0);
    timeline.SetVisible(true, arch, true);
    for (int jaw = 0; jaw < 2; ++jaw) {
        PlanFileContents plan;
        char version[16];
        std::snprintf(version, sizeof version, "%.2f", timeline.GetStepArrInfos()->GetStepLimitVersion());
        plan.stepLimitVersion = version;
        plan.arch = jaw;
        for (int i = 0; i < 4; ++i) {
            plan.nodes.push_back(std::make_unique<TreatmentNodePoses>());
            plan.nodes.back()->GetTransform(jaw == 0 ? 8 : 24)->Copy(fixtures::Pose(0.7 * i, 0, 0));
        }
        for (int i = 0; i < PlanFileContents::kIntervalEntries; ++i) {
            plan.linearSteps[i] = 0.25f;
            plan.angularSteps[i] = 2.5f;
        }
        timeline.GetArchManager(jaw)->ReadPlanFile(plan, TimelineImage{"TreatmentNode1", 30, 30});
    }
    ASSERT_TRUE(timeline.RebuildSteps(arch));
    int pages = 0;
    platform::Responder look([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        if (p.kind != platform::PromptKind::Dialog) return std::nullopt;
        auto* sheet = static_cast<PropertySheet*>(p.dialog);
        pages = sheet->GetPageCount();
        ExpectLook(sheet->GetDialogWidget(), "step-adjustment-sheet");
        return platform::Answer::Id(IDCANCEL);
    });
    RunStepAdjustment(&timeline, arch);
    EXPECT_EQ(pages, 2);
    timeline.SetVisible(false, arch, false);
}

}  // namespace
