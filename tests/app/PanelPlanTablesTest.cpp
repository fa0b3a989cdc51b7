// The spacing and movement tables read the plans through the timeline the
// panel holds, whatever timeline that is: a lower plan of two steps that
// notes the steps the teeth are put at.
#include "support/PanelCaseFixture.h"

#include "analysis/CDlgPlanTables.h"
#include "analysis/PlanTables.h"
#include "app/IPanelOverlayTools.h"
#include "model/DentalArchAssembly.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>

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

// The rows of a picture holding a pixel darker than the white it was filled
// with, and the leftmost column of such a pixel.
struct InkRows {
    int top = -1, bottom = -1, left = -1;
};
InkRows InkOf(const QImage& picture) {
    InkRows ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) {
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
                if (ink.left < 0 || x < ink.left) ink.left = x;
            }
    return ink;
}

// Nothing paints the labels: showing, switching and painting the form leaves
// them unwritten. Called, they go straight onto the surface, one line of 17
// pixels per present tooth of the shown jaw from (40, 62) down.
TEST_F(PlanTablesFromTimeline, TheToothLabelsAreWrittenOnlyWhenCalledOnePerLineFromTheirCorner) {
    CDlgShowCollideInfo form;
    ASSERT_TRUE(form.CreateHidden(panel));
    form.SetCaseWindow(panel);
    form.SetTreatmentArches(&timeline);
    form.Show(true);
    form.ShowLower();
    form.ShowUpper();
    form.GetDialogWidget()->repaint();
    QApplication::processEvents();
    (void)form.GetDialogWidget()->grab();
    EXPECT_TRUE(form.GetDrawnToothLabels().empty()) << "the form painted the labels itself";

    // Quadrant naming: 1-8 A8..A1, 9-16 B1..B8, 17-24 D8..D1, 25-32 C1..C8.
    auto name = [](int slot) {
        if (slot <= 8) return "A" + std::to_string(9 - slot);
        if (slot <= 16) return "B" + std::to_string(slot - 8);
        if (slot <= 24) return "D" + std::to_string(25 - slot);
        return "C" + std::to_string(slot - 24);
    };
    DentalArchAssembly* arch = panel->GetCase().Arch();
    struct Case {
        int jaw, first, last;
    };
    for (const Case c : {Case{0, 1, 16}, Case{1, 17, 32}}) {
        std::vector<std::string> expected;
        for (int slot = c.first; slot <= c.last; ++slot)
            if (arch->GetTooth(slot)) expected.push_back(name(slot));
        ASSERT_GE(expected.size(), 12u) << c.jaw;
        if (c.jaw == 0) form.ShowUpper();
        else form.ShowLower();
        QImage surface(400, 400, QImage::Format_RGB32);
        surface.fill(Qt::white);
        {
            QPainter painter(&surface);
            painter.setPen(Qt::black);
            // The texts leave what is under them: no red behind them.
            painter.setBackground(Qt::red);
            painter.setBackgroundMode(Qt::OpaqueMode);
            form.DrawToothLabels(painter);
        }
        bool red = false;
        for (int y = 0; y < surface.height() && !red; ++y)
            for (int x = 0; x < surface.width() && !red; ++x) red = surface.pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_FALSE(red) << c.jaw;
        EXPECT_EQ(form.GetDrawnToothLabels(), expected) << c.jaw;
        const InkRows ink = InkOf(surface);
        const int lines = static_cast<int>(expected.size());
        EXPECT_GE(ink.top, 62) << c.jaw;
        EXPECT_LT(ink.top, 62 + 17) << c.jaw;
        EXPECT_GE(ink.bottom, 62 + 17 * (lines - 1)) << c.jaw;
        EXPECT_LT(ink.bottom, 62 + 17 * lines) << c.jaw;
        EXPECT_GE(ink.left, 40) << c.jaw;
        EXPECT_LT(ink.left, 40 + 6) << c.jaw;
    }
}

}  // namespace
