// The working panel's plan commands on the program's own treatment parts: the
// save commands propose the next name and write the plan, a new plan clears
// the row, and the load dialog opens the ticked plan again.
#include "support/PanelCaseFixture.h"
#include "support/PlanInTimeline.h"
#include "scene/ToolButtonIds.h"

#include "app/CDisplayPanel.h"
#include "app/PanelPartFactory.h"
#include "core/MotionTransform.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothDataFile.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "scene/ImageButton.h"
#include "scene/OverlayRenderer.h"
#include "treatment/CDlgLoadRx.h"
#include "treatment/PlanFile.h"
#include "treatment/TreatmentTimelineTool.h"
#include "treatment/TreatmentParts.h"
#include "analysis/AnalysisParts.h"

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Answer;
using platform::Prompt;
using platform::PromptKind;

class PlanCommandsInProgram : public PanelCase {
protected:
    void SetUp() override {
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        Start(false);
        panel->OpenCase(WriteSample("case"));
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
        tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(tool, nullptr);
    }
    void Press(int id) {
        ImageButton button;
        button.SetId(id);
        panel->OnToolButton(&button);
    }
    // An upper plan of `nodes` nodes, tooth 8 moving 0.6 mm further at each.
    void UpperPlan(int nodes) {
        ASSERT_TRUE(fixtures::PutPlan(tool->GetTimeline(), panel->GetCase().Arch(), 0, nodes,
                                      [](int i, TreatmentNodePoses& poses) {
                                          MotionTransform* pose = poses.GetTransform(8);
                                          pose->vtkTransform::Translate(0.6 * i, 0, 0);
                                          pose->Update();
                                      }));
    }
    int UpperNodes() { return tool->GetTimeline()->GetArchManager(0)->GetNodeCount(); }

    TreatmentTimelineTool* tool = nullptr;
};

TEST_F(PlanCommandsInProgram, SaveNewPlanAndOpenAgain) {
    UpperPlan(3);
    const int total = tool->GetTimeline()->GetArchManager(0)->GetTotalSteps();
    ASSERT_GT(total, 0);
    const std::string number = panel->GetCase().GetToothDataFile()->GetCaseNumber();
    const std::filesystem::path upFolder = panel->GetCase().GetPlanFolder(0);

    // Two saves: two plans under successive names, each announced.
    platform::Responder notices{Answer::Id(IDOK), Answer::Id(IDOK)};
    Press(toolbutton::kSaveUpperPlan);
    Press(toolbutton::kSaveUpperPlan);
    ASSERT_EQ(notices.Prompts().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const std::string name = number + "UJ_Tp" + std::to_string(i + 1);
        EXPECT_NE(notices.Prompts()[i].text.find("< " + name + " >"), std::string::npos) << notices.Prompts()[i].text;
        std::string bytes;
        ASSERT_TRUE(files::ReadFile((upFolder / name).string(), bytes)) << name;
        // Header, three nodes, and the jaw's attachment block (none placed).
        EXPECT_EQ(bytes.size(), 236u + 3 * 3760u + 1760u);
    }

    // A new plan empties the row.
    Press(toolbutton::kNewPlan);
    EXPECT_EQ(UpperNodes(), 0);

    // The load dialog lists both plans; the ticked second one opens.
    std::vector<std::string> listed;
    platform::Responder load([&](const Prompt& p) -> std::optional<Answer> {
        auto* dialog = dynamic_cast<CDlgLoadRx*>(p.dialog);
        if (p.kind != PromptKind::Dialog || !dialog) return std::nullopt;
        QTableWidget* upper = dialog->UpperList();
        int row = -1;
        for (int r = 0; r < upper->rowCount(); ++r) {
            listed.push_back(upper->item(r, 0)->text().toStdString());
            if (listed.back() == number + "UJ_Tp2") row = r;
        }
        if (row >= 0) upper->item(row, 0)->setCheckState(Qt::Checked);
        dialog->OnOpen();
        return Answer::Id(IDOK);
    });
    Press(toolbutton::kLoadPlan);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{number + "UJ_Tp1", number + "UJ_Tp2"}));
    EXPECT_EQ(UpperNodes(), 3);
    EXPECT_EQ(tool->GetTimeline()->GetArchManager(0)->GetTotalSteps(), total);
    EXPECT_EQ(tool->GetTimeline()->GetStepText(), "     " + std::to_string(total + 1));
}

TEST_F(PlanCommandsInProgram, StepAdjustmentShowsThePagesOfPlansWithZones) {
    std::vector<int> pageCounts;
    platform::Responder sheet([&](const Prompt& p) -> std::optional<Answer> {
        if (p.kind != PromptKind::Dialog) return std::nullopt;
        pageCounts.push_back(static_cast<PropertySheet*>(p.dialog)->GetPageCount());
        return Answer::Id(IDCANCEL);
    });
    UpperPlan(1);
    Press(toolbutton::kStepAdjustment);  // one node: no zone, no sheet
    UpperPlan(3);
    Press(toolbutton::kStepAdjustment);
    EXPECT_EQ(pageCounts, std::vector<int>{1});
}

}  // namespace
