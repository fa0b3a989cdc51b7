/*
 * Checks how RegisterAnalysisParts chains onto a tool-window creator already set in a
 * PanelPartFactory: a kind it does not make itself has to reach that earlier creator once, and
 * with no earlier creator the factory has to answer null.
 */
#include "analysis/AnalysisParts.h"

#include "app/IPanelToolWindows.h"
#include "app/PanelPartFactory.h"

#include <gtest/gtest.h>

namespace {

// A tool window of another library, telling which kind it was made for.
class OtherWindow : public IToolWindow {
public:
    explicit OtherWindow(PanelPartFactory::ToolWindow kind) : kind_(kind) {}
    bool CreateHidden(Window*) override { return true; }
    void Show(bool) override {}
    Window* GetWindow() override { return nullptr; }
    PanelPartFactory::ToolWindow Kind() const { return kind_; }

private:
    PanelPartFactory::ToolWindow kind_;
};

}  // namespace

TEST(AnalysisParts, KindsOfOtherLibrariesGoOnToTheirCreator) {
    PanelPartFactory parts;
    int asked = 0;
    parts.CreateToolWindow = [&asked](PanelPartFactory::ToolWindow kind) -> std::unique_ptr<IToolWindow> {
        ++asked;
        return std::make_unique<OtherWindow>(kind);
    };
    // Registration follows the assignment above, since it has to find the earlier creator in place
    // to hand kinds on to it.
    RegisterAnalysisParts(parts);
    auto window = parts.MakeToolWindow(PanelPartFactory::ToolWindow::BracketAngle);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(asked, 1);
    // The unchecked cast relies on the window having come from the lambda above.
    EXPECT_EQ(static_cast<OtherWindow*>(window.get())->Kind(), PanelPartFactory::ToolWindow::BracketAngle);
}

TEST(AnalysisParts, WithoutAnEarlierCreatorOtherKindsAreNotMade) {
    PanelPartFactory parts;
    RegisterAnalysisParts(parts);
    EXPECT_EQ(parts.MakeToolWindow(PanelPartFactory::ToolWindow::BracketAngle), nullptr);
}
