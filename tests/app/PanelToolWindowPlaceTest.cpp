// The panel's placement of its tool tables: at its top right, below the
// toolbar, whatever size the window has.
#include "OpenPanelFixture.h"

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

namespace {

// A modeless dialog as the panel's tool windows are.
class DialogToolWindow : public IToolWindow {
public:
    bool CreateHidden(Window* parent) override { return dialog.CreateModeless(parent) != FALSE; }
    void Show(bool show) override { dialog.ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return &dialog; }
    Dialog dialog{"Table"};
};

}  // namespace

TEST_F(OpenPanel, ToolWindowGoesToThePanelsTopRightKeepingItsSize) {
    Open();
    for (const SIZE size : {SIZE{300, 200}, SIZE{520, 340}}) {
        DialogToolWindow table;
        ASSERT_TRUE(table.CreateHidden(panel));
        table.dialog.MoveWindow(5, 5, size.cx, size.cy);
        table.Show(true);
        panel->PlaceToolWindowTopRight(&table);
        RECT own, client;
        table.dialog.GetWindowRect(&own);
        panel->GetClientRect(&client);
        POINT corner{client.right, 0};
        ClientToScreen(panel->GetSafeHwnd(), &corner);
        EXPECT_EQ(own.right, corner.x) << size.cx;
        EXPECT_GT(own.top, corner.y + 26) << size.cx << ": below the toolbar row";
        EXPECT_EQ(own.right - own.left, size.cx);
        EXPECT_EQ(own.bottom - own.top, size.cy);
    }
    // A window that was never created, or none, stays where it is.
    DialogToolWindow uncreated;
    panel->PlaceToolWindowTopRight(&uncreated);
    panel->PlaceToolWindowTopRight(nullptr);
    EXPECT_EQ(uncreated.dialog.GetSafeHwnd(), nullptr);
}
