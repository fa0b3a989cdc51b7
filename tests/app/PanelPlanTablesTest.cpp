// The spacing and movement tables read the plans through the timeline the
// panel holds, whatever timeline that is: a lower plan of two steps that
// notes the steps the teeth are put at.
#include "support/PanelCaseFixture.h"

#include "analysis/CDlgPlanTables.h"
#include "analysis/PlanTables.h"
#include "app/IPanelOverlayTools.h"
#include "model/DentalArchAssembly.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct TwoStepPlan : IJawPlan {
    int GetTotalSteps() const override { return 2; }
    void PoseTeethAtStep(DentalArchAssembly* arch, int step) override {
        if (arch) posed.push_back(step);
    }
    bool HasStepMovements() const override { return true; }
    float GetToothTranslation(int slot) const override { return 0.01f * float(slot); }
    float GetToothRotation(int) const override { return 1.5f; }
    std::array<float, 2> GetMarkerStepDistances(int, int step) const override { return {0.1f * float(step), 0.0f}; }
    std::vector<int> posed;
};

// The recording timeline of the panel tests with a lower plan only.
struct LowerPlanTimeline : fakes::Timeline {
    using fakes::Timeline::Timeline;
    IJawPlan* GetJawPlan(int jaw) override { return jaw == 1 ? &lower : nullptr; }
    TwoStepPlan lower;
};

class PlanTablesFromTimeline : public PanelCase {
protected:
    void SetUp() override {
        Start(false);
        if (HasFatalFailure()) return;
        panel->OpenCase(WriteSample("case"));
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
        for (int slot = 17; slot <= 34; ++slot)
            if (panel->GetCase().Arch()->GetTooth(slot)) lowerTeeth.push_back(slot);
        ASSERT_GE(lowerTeeth.size(), 12u);
    }
    LowerPlanTimeline timeline{&log, "Timeline"};
    std::vector<int> lowerTeeth;
};

TEST_F(PlanTablesFromTimeline, TheMovementTableWalksTheLowerPlanAndShowsItsMovements) {
    CDlgShowMoveInfo table;
    ASSERT_TRUE(table.CreateHidden(panel));
    table.SetCaseWindow(panel);
    table.SetTreatmentArches(&timeline);
    table.FillTable();
    EXPECT_EQ(timeline.lower.posed, (std::vector<int>{0, 1, 2}));
    CReportCtrl& lower = table.GetTable(1);
    EXPECT_EQ(lower.GetColumnCount(), 4);
    ASSERT_EQ(lower.GetItemCount(), 3 * static_cast<int>(lowerTeeth.size()));
    for (int i = 0; i < static_cast<int>(lowerTeeth.size()); ++i) {
        const int slot = lowerTeeth[i];
        EXPECT_EQ(lower.GetItemText(3 * i, 1), plantables::MovementText(0.01f * float(slot))) << slot;
        EXPECT_EQ(lower.GetItemText(3 * i + 1, 2), plantables::MovementText(1.5f)) << slot;
        EXPECT_EQ(lower.GetItemText(3 * i + 2, 3), plantables::MarkerDistanceCell(0.2f, 0.0f).text) << slot;
    }
    // No upper plan: its table has no steps.
    EXPECT_EQ(table.GetStepCount(0), 0);
    EXPECT_EQ(table.GetTable(0).GetItemCount(), 0);
}

TEST_F(PlanTablesFromTimeline, TheSpacingFormPutsTheTeethAtEveryStepOfThePlan) {
    CDlgShowCollideInfo form;
    ASSERT_TRUE(form.CreateHidden(panel));
    form.SetCaseWindow(panel);
    form.SetTreatmentArches(&timeline);
    EXPECT_EQ(timeline.lower.posed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(form.GetTable(1).GetColumnCount(), 4);
    EXPECT_EQ(form.GetTable(1).GetItemCount(), static_cast<int>(lowerTeeth.size()));
    EXPECT_EQ(form.GetTable(0).GetItemCount(), 0);
}

}  // namespace
