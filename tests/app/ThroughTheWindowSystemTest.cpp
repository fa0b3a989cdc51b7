// The program's window driven as a user drives it: keys and clicks go to the
// display through the X test extension and reach the program only the way a
// keyboard's and a mouse's do.
#include "MainWindowShots.h"

#include "support/WindowSystemInput.h"

#include <X11/keysym.h>

namespace {

using namespace testsupport;

class ThroughTheWindowSystem : public MainWindowShots {
protected:
    void SetUp() override {
        MainWindowShots::SetUp();
        ASSERT_TRUE(xinput::Available()) << "the display has no X test extension";
    }
    QWidget* Top() const { return app->GetMainWnd()->GetWidget()->window(); }
    // A click at a widget point of the panel (rows from the top).
    void ClickPanel(QPoint at) { xinput::ClickOn(Widget(), at); }
    // An empty place of the scene: the middle of the panel, left of the arch's
    // centre, low enough to miss the toolbar.
    QPoint EmptyPlace() const { return QPoint(40, Widget()->height() / 2); }
    // The first slot from a slot on that holds a tooth.
    int FirstSlotFrom(int slot) const {
        while (slot <= 32 && !panel->GetDentalArch()->GetTooth(slot)) ++slot;
        return slot;
    }
    int Selected() const { return panel->GetSelectedTooth() ? panel->GetSelectedTooth()->GetToothNumber() : 0; }
};

TEST_F(ThroughTheWindowSystem, ArrowKeysWalkTheTeethAfterAClickInTheScene) {
    StartProgram();
    if (HasFatalFailure()) return;
    ClickPanel(EmptyPlace());
    ASSERT_EQ(Selected(), 0);
    const int first = FirstSlotFrom(1), second = FirstSlotFrom(first + 1);
    xinput::Key(XK_Right);
    EXPECT_EQ(Selected(), first);
    xinput::Key(XK_Right);
    EXPECT_EQ(Selected(), second);
    xinput::Key(XK_Left);
    EXPECT_EQ(Selected(), first);
}

}  // namespace
