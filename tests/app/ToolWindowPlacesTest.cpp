// Where the tool windows the timeline's buttons open stand, and how they go,
// with the pointer driven through the window system: below the toolbar row
// at the panel's right edge, closed by a second click on their button.
#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "app/IPanelToolWindows.h"
#include "support/WindowSystemInput.h"
#include "treatment/TreatmentParts.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

using namespace testsupport;

class ToolWindowPlaces : public MainWindowShots {
protected:
    void SetUp() override {
        MainWindowShots::SetUp();
        ASSERT_TRUE(xinput::Available()) << "the display has no X test extension";
    }
    void ClickDrawn(int id) {
        const QPoint at = WhereDrawn(id);
        ASSERT_GE(at.x(), 0) << "button " << id << " is not drawn";
        xinput::ClickOn(Widget(), at);
        xinput::Settle(300);
    }
    // The lowest widget row (from the top) where the overlay answers a press
    // with a toolbar button.
    int ToolbarBottomRow() {
        const int w = Widget()->width(), h = Widget()->height();
        int lowest = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 4) {
                ImageButton* hit = panel->GetOverlayRenderer()->HitTest(x, y);
                if (hit && hit->GetId() < ToolbarOverlay::kButtons) lowest = std::max(lowest, h - 1 - y);
            }
        return lowest;
    }
};

TEST_F(ToolWindowPlaces, TheTimelinesTablesStandBelowTheToolbarAndASecondClickClosesThem) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    // The tables' buttons show with a plan of two nodes.
    MakeTurnedToothPlan();
    if (HasFatalFailure()) return;
    const int toolbarBottom = ToolbarBottomRow();
    ASSERT_GT(toolbarBottom, 26) << "the toolbar row is drawn lower than the old place";
    const QPoint panelCorner = Widget()->mapToGlobal(QPoint(0, 0));

    struct Table {
        int button;
        IToolWindow* window;
    };
    for (const Table& table : {Table{toolbutton::kCollisionTable, panel->GetCollisionTable()},
                               Table{toolbutton::kMovementTable, panel->GetMovementTable()}}) {
        ASSERT_NE(table.window, nullptr) << table.button;
        Window* window = table.window->GetWindow();
        ClickDrawn(table.button);
        ASSERT_TRUE(window->IsWindowVisible()) << table.button;
        RECT own;
        window->GetWindowRect(&own);
        EXPECT_GT(own.top, panelCorner.y() + toolbarBottom) << table.button << " covers the toolbar";
        EXPECT_EQ(own.right, panelCorner.x() + Widget()->width()) << table.button << " left the right edge";
        // No toolbar button lies under it.
        for (int id = 0; id < ToolbarOverlay::kButtons; ++id) {
            const QPoint at = WhereDrawn(id);
            if (at.x() < 0) continue;
            const QPoint global = Widget()->mapToGlobal(at);
            EXPECT_FALSE(global.x() >= own.left && global.x() < own.right && global.y() >= own.top &&
                         global.y() < own.bottom)
                << "button " << id << " under table " << table.button;
        }
        ClickDrawn(table.button);
        EXPECT_FALSE(window->IsWindowVisible()) << "a second click left table " << table.button << " open";
    }
}

}  // namespace
