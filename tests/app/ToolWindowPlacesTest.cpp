// Where the tool windows the timeline's buttons open stand, and how they go,
// with the pointer driven through the window system: below the toolbar row
// at the panel's right edge, closed by a second click on their button.
#include "support/CaseTestAccess.h"
#include "MainWindowShots.h"

#include "analysis/AnalysisParts.h"
#include "app/IPanelToolWindows.h"
#include "support/WindowSystemInput.h"
#include "treatment/TreatmentParts.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <array>
#include <functional>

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
    for (const Table& table : {Table{toolbutton::kCollisionTable, PanelTestAccess::GetCollisionTable(*panel)},
                               Table{toolbutton::kMovementTable, PanelTestAccess::GetMovementTable(*panel)}}) {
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

namespace {

// The teeth's drawn box (panel pixels, rows from the top) as the scene
// projects the arch's box: left, right, top, bottom.
std::array<double, 4> TeethBox(CDisplayPanel* panel, int height) {
    double box[6];
    panel->GetCase().Arch()->GetBounds(box);
    std::array<double, 4> r = {1e9, -1e9, 1e9, -1e9};
    for (int corner = 0; corner < 8; ++corner) {
        double d[3];
        panel->CaseWindow().GetSceneRenderer()->WorldToDisplay(box[corner & 1], box[2 + ((corner >> 1) & 1)],
                                                               box[4 + ((corner >> 2) & 1)], d);
        r[0] = std::min(r[0], d[0]);
        r[1] = std::max(r[1], d[0]);
        r[2] = std::min(r[2], height - 1 - d[1]);
        r[3] = std::max(r[3], height - 1 - d[1]);
    }
    return r;
}

TEST_F(ToolWindowPlaces, WindowsWithoutAPlaceOfTheirOwnOpenBesideTheTeethAndStayWhereTheyAreMoved) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    StartProgram();
    if (HasFatalFailure()) return;
    const QPoint panelCorner = Widget()->mapToGlobal(QPoint(0, 0));
    const int toolbarBottom = ToolbarBottomRow();
    struct Tool {
        int button;
        std::function<IToolWindow*()> window;
    };
    for (const Tool& tool : {Tool{toolbutton::kJawBonePanel, [&] { return PanelTestAccess::GetJawMoveDialog(*panel); }},
                             Tool{toolbutton::kCrowding, [&] { return PanelTestAccess::GetCrowdingDialog(*panel); }}}) {
        ClickDrawn(tool.button);
        IToolWindow* shown = tool.window();
        ASSERT_NE(shown, nullptr) << tool.button;
        Window* window = shown->GetWindow();
        ASSERT_TRUE(window->IsWindowVisible()) << tool.button;
        // Both views are those the tool shows, with the window open.
        const std::array<double, 4> teeth = TeethBox(panel, Widget()->height());
        RECT own;
        window->GetWindowRect(&own);
        const int ownLeft = own.left - panelCorner.x(), ownRight = own.right - panelCorner.x();
        const int ownTop = own.top - panelCorner.y(), ownBottom = own.bottom - panelCorner.y();
        const bool besides = ownRight <= teeth[0] || ownLeft >= teeth[1] || ownBottom <= teeth[2] || ownTop >= teeth[3];
        const double roomLeft = teeth[0], roomRight = Widget()->width() - teeth[1];
        // Where the window fits beside the teeth it covers none of them; a
        // larger one leaves at least their middle in sight.
        if (own.right - own.left <= std::max(roomLeft, roomRight)) {
            EXPECT_TRUE(besides) << "tool " << tool.button << " at " << ownLeft << "-" << ownRight << " over the teeth at "
                                 << teeth[0] << "-" << teeth[1];
        }
        const double midX = (teeth[0] + teeth[1]) / 2, midY = (teeth[2] + teeth[3]) / 2;
        EXPECT_FALSE(midX >= ownLeft && midX < ownRight && midY >= ownTop && midY < ownBottom)
            << "tool " << tool.button << " covers the teeth's middle";
        EXPECT_GT(own.top, panelCorner.y() + toolbarBottom) << tool.button << " covers the toolbar";
        // Moved by the user, closed and opened again: it stays where it was left.
        window->MoveWindow(own.left - 20, own.top + 30, own.right - own.left, own.bottom - own.top);
        ClickDrawn(tool.button);
        ASSERT_FALSE(window->IsWindowVisible()) << tool.button;
        ClickDrawn(tool.button);
        ASSERT_TRUE(window->IsWindowVisible()) << tool.button;
        RECT again;
        window->GetWindowRect(&again);
        EXPECT_EQ(again.left, own.left - 20) << tool.button;
        EXPECT_EQ(again.top, own.top + 30) << tool.button;
        ClickDrawn(tool.button);
    }
}

}  // namespace
