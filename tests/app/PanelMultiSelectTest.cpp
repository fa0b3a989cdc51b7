// Multi-tooth selection through the multi-tooth move buttons' interface.
#include "support/CaseTestAccess.h"
#include "app/IPanelOverlayTools.h"
#include "app/PanelPartFactory.h"
#include "app/PanelOverlayTools.h"
#include "scene/ImageButton.h"
#include "scene/MoveSliderOverlay.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"
#include "scene/vtkMyWin32RenderWindowInteractor.h"
#include "tests/app/PanelFixture.h"

#include <set>
#include <utility>
#include <vector>

namespace {

// Multi-tooth move buttons that keep their flags and record the moves.
class RecordingMultiTooth : public IMultiToothMoveTool, public IPanelMultiToothMove {
public:
    // The methods up to OnButton satisfy the interface without drawing anything: there are no
    // buttons and the bounds are an empty rectangle.
    void SetDisplayPanel(CVtkDisplayPanel*) override {}
    void SetRenderer(OverlayRenderer*) override {}
    void CreateButtons() override {}
    void AddToRenderer(vtkRenderer*) override {}
    void SetPosition(float, float, float) override {}
    void GetBounds(int rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0; }
    int GetButtonCount() override { return 0; }
    ImageButton* GetButtons() override { return nullptr; }
    bool IsVisible() override { return visible; }
    void OnButton(ImageButton*) override {}

    void Clear() override { flagged.clear(); }
    void SetVisible(bool v) override { visible = v; }
    void ClearTooth() override { current = nullptr; }
    bool IsFlagged(int slot) override { return flagged.count(slot) != 0; }
    void SetFlagged(int slot, bool on) override {
        if (on)
            flagged.insert(slot);
        else
            flagged.erase(slot);
    }
    void SetCurrentTooth(ToothActor* tooth) override { current = tooth; }
    ToothActor* GetCurrentTooth() override { return current; }
    // Notes the axis and the amount and leaves the teeth where they are, so the test can check
    // exactly what the panel asked for.
    void MoveFlaggedTeeth(int axis, double amount) override { moves.emplace_back(axis, amount); }

    bool visible = false;
    std::set<int> flagged;
    ToothActor* current = nullptr;
    std::vector<std::pair<int, double>> moves;
};

// A borrowed pointer to the tool the factory made last. It owns nothing, and it is null until the
// panel has asked for the tool.
RecordingMultiTooth* made = nullptr;

class Factory : public PanelOverlayTools {
public:
    std::unique_ptr<IMultiToothMoveTool> CreateMultiToothMove() override {
        auto tool = Keep(std::make_unique<RecordingMultiTooth>());
        // The pointer has to be taken before the return, because ownership of the tool then passes
        // to the caller.
        made = tool.get();
        return tool;
    }
};

class PanelMultiSelect : public fixtures::OpenPanel {
protected:
    // The fixture calls this just before panel.Create, so the factory is already in place when the
    // panel makes its tools.
    void BeforeCreate() override {
        parts.CreateOverlayToolFactory = [] { return std::make_unique<Factory>(); };
        panel.SetPartFactory(&parts);
    }
    // A pick where tooth n is drawn.
    void PickTooth(int n) {
        const double* c = Tooth(n)->GetCenter();
        double d[3];
        // Projects the centre of the tooth's bounds to window coordinates. Adding 0.5 before the
        // cut to int rounds to the nearest pixel: 412.7 becomes 413.
        panel.CaseWindow().GetSceneRenderer()->WorldToDisplay(c[0], c[1], c[2], d);
        panel.GetInteractor()->SetEventPosition(int(d[0] + 0.5), int(d[1] + 0.5));
        panel.OnPick();
    }
    PanelPartFactory parts;
};

TEST_F(PanelMultiSelect, PicksFlagAndUnflagTeethAndTheFlaggedTeethMove) {
    ASSERT_NE(made, nullptr);
    panel.CaseWindow().SelectTooth(Tooth(5));
    panel.EnterMultiSelectMode();
    // Entering the mode hands the selected tooth to the tool as its current one, which is what
    // allows the selection to return on leaving.
    EXPECT_EQ(made->current, Tooth(5));
    EXPECT_TRUE(made->visible);

    PickTooth(8);
    EXPECT_EQ(panel.CaseWindow().GetSelectedTooth(), nullptr);
    EXPECT_TRUE(made->IsFlagged(8));
    // The flagged tooth is coloured 64, 128, 128. The second pick removes the flag, and the red
    // part goes back to 255.
    EXPECT_EQ(Tooth(8)->GetColor()[0], 64);
    EXPECT_EQ(Tooth(8)->GetColor()[1], 128);
    EXPECT_EQ(Tooth(8)->GetColor()[2], 128);
    PickTooth(8);
    EXPECT_FALSE(made->IsFlagged(8));
    EXPECT_EQ(Tooth(8)->GetColor()[0], 255);

    PickTooth(9);
    panel.TranslateMinusY(8);
    panel.RotatePlusZ(8);  // the multi-tooth move only translates
    // Axes count from 0, so minus Y arrives as axis 1 with -0.2. The turn about Z comes through
    // the same call as axis 2, with the rotation step of 1.0 as its amount.
    EXPECT_EQ(made->moves, (std::vector<std::pair<int, double>>{{1, -0.2}, {2, 1.0}}));

    panel.LeaveMultiSelectMode();
    EXPECT_EQ(PanelTestAccess::IsMultiSelectModeOn(panel), 0);
    // Tooth 9 was still flagged when the mode was left, so this shows that leaving clears the
    // flags.
    EXPECT_TRUE(made->flagged.empty());
    EXPECT_FALSE(made->visible);
    EXPECT_EQ(panel.CaseWindow().GetSelectedTooth(), Tooth(5));
}

}  // namespace
