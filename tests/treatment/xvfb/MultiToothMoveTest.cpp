// The multi-tooth move buttons in the program's working panel: each button
// moves every flagged tooth one translation step, mirrored across the
// midline for X; the flagged-teeth move command moves them along their jaw's
// frame; the buttons' rectangle; and leaving the mode through another tool.
#include "support/CaseTestAccess.h"
#include "support/PanelCaseFixture.h"

#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "scene/ToolbarOverlay.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "treatment/MultiToothMoveButtons.h"
#include "treatment/TreatmentParts.h"

#include <gtest/gtest.h>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// The fixture opens a sample case in a working panel and keeps pointers to its arch and to the
// multi-tooth buttons. An observer on the render window counts the draws as they start. The panel
// tests enter the mode through a toolbar press, flag teeth directly on the buttons object, trigger
// a move or another tool, and then read the result back from the teeth. Moves are judged mainly by
// the translation held in each tooth's motion transform, which is the state the buttons and the
// checks share.
class MultiToothMovePanel : public PanelCase {
protected:
    void SetUp() override {
        RegisterTreatmentParts(parts);
        Start(false);
        panel->OpenCase(WriteSample("case", 4, 0, true));
        arch = panel->GetCase().Arch();
        ASSERT_NE(arch, nullptr);
        // The cast gives null if the overlay holds another kind of part, and the assertion then
        // ends the set-up before a test body can use it.
        buttons = dynamic_cast<MultiToothMoveButtons*>(panel->GetOverlayRenderer()->GetMultiToothMove());
        ASSERT_NE(buttons, nullptr);
        counter->SetClientData(&frames);
        // A lambda without captures is needed for a plain function pointer, so the counter reaches
        // it through the client data.
        counter->SetCallback([](vtkObject*, unsigned long, void* n, void*) { ++*static_cast<int*>(n); });
        panel->GetRenderWindow()->AddObserver(vtkCommand::StartEvent, counter);
    }
    void TearDown() override {
        // The window keeps its own reference to the observer, which writes into this fixture's
        // frames, so it is taken off before the base class tears down. The null checks cover a
        // set-up that stopped early.
        if (panel && panel->GetRenderWindow()) panel->GetRenderWindow()->RemoveObserver(counter);
        PanelCase::TearDown();
    }
    void PressToolbar(int id) {
        ImageButton b;
        b.SetId(id);
        panel->OnToolButton(&b);
    }
    // Tooth n must exist, as nothing here checks for null.
    Vector3f Recorded(int n) { return arch->GetTooth(n)->GetMotionTransform()->GetTranslation(); }
    // The recorded translations of every tooth.
    std::map<int, Vector3f> AllRecorded() {
        std::map<int, Vector3f> out;
        for (int n = 0; n < 40; ++n)
            if (arch->GetTooth(n)) out[n] = Recorded(n);
        return out;
    }

    DentalArchAssembly* arch = nullptr;
    MultiToothMoveButtons* buttons = nullptr;
    int frames = 0;
    vtkNew<vtkCallbackCommand> counter;
};

TEST_F(MultiToothMovePanel, EachButtonMovesTheFlaggedTeethOneStepMirroredAcrossTheMidline) {
    PressToolbar(toolbutton::kMultiSelect);
    ASSERT_TRUE(PanelTestAccess::IsMultiSelectModeOn(*panel));
    ASSERT_TRUE(buttons->IsVisible());
    struct Case {
        std::vector<int> flagged;
        int button;
        // The recorded translation of each flagged tooth afterwards, on axis.
        int axis;
        // Runs parallel to flagged: expected[i] belongs to flagged[i]. With teeth 3 and 14 and
        // button 500, tooth 3 must record -0.2 on X and tooth 14 +0.2.
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{3, 14}, 500, 0, {-0.2, 0.2}},
        {{3, 14}, 501, 0, {0.2, -0.2}},
        {{20, 28}, 500, 0, {-0.2, 0.2}},
        {{20, 28}, 501, 0, {0.2, -0.2}},
        {{3, 14, 20, 28}, 504, 2, {-0.2, -0.2, -0.2, -0.2}},
        {{3, 14, 20, 28}, 505, 2, {0.2, 0.2, 0.2, 0.2}},
        {{3, 28}, 502, 1, {0.2, 0.2}},
        {{3, 28}, 503, 1, {-0.2, -0.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case starts from zero, so the expected values are absolute. Without the reset,
        // button 501 would bring tooth 3 from -0.2 back to 0 instead of to 0.2.
        for (int n = 0; n < 40; ++n)
            if (arch->GetTooth(n)) arch->GetTooth(n)->GetMotionTransform()->Reset();
        buttons->Clear();
        for (int n : c.flagged) buttons->SetFlagged(n, true);
        const std::map<int, Vector3f> before = AllRecorded();
        // The glyph is shown first so that finding it hidden after the press proves a change.
        panel->CaseWindow().ShowAxesGlyph(true);
        // Zeroed right before the press, so draws caused by the preparation are not counted.
        frames = 0;
        // Button ids start at 500 and the array at 0, so id 504 is element 4.
        buttons->OnButton(&buttons->GetButtons()[c.button - 500]);
        EXPECT_EQ(frames, 1) << "one draw for all the teeth";
        EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), nullptr);
        EXPECT_FALSE(PanelTestAccess::GetAxesGlyph(*panel)->GetVisibility());
        for (std::size_t i = 0; i < c.flagged.size(); ++i) {
            const Vector3f t = Recorded(c.flagged[i]);
            // The two axes the button does not drive must stay at zero.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(t[k], k == c.axis ? c.expected[i] : 0.0, 1e-6) << c.flagged[i] << " axis " << k;
        }
        for (const auto& [n, t] : before) {
            if (std::find(c.flagged.begin(), c.flagged.end(), n) != c.flagged.end()) continue;
            EXPECT_EQ(Recorded(n)[0], t[0]) << "unflagged tooth " << n;
        }
    }
}

// The pairs are the two ends of each run of eight numbers, where an off-by-one would show; 0 and
// 33 lie just outside and give quadrant 0.
TEST(MultiToothMoveQuadrants, NumbersOfEachQuadrant) {
    struct Q {
        int tooth, quadrant;
    };
    for (const Q& q : {Q{8, 1}, Q{1, 1}, Q{9, 2}, Q{16, 2}, Q{17, 4}, Q{24, 4}, Q{25, 3}, Q{32, 3}, Q{33, 0}, Q{0, 0}})
        EXPECT_EQ(MultiToothMoveButtons::GetQuadrant(q.tooth), q.quadrant) << q.tooth;
}

TEST_F(MultiToothMovePanel, TheMoveCommandMovesTheFlaggedTeethAlongTheirJawsFrame) {
    PressToolbar(toolbutton::kMultiSelect);
    buttons->SetFlagged(5, true);
    buttons->SetFlagged(22, true);
    // The centres are copied as numbers, since the pointer from GetCenter may show the new place
    // after the move.
    std::map<int, std::vector<double>> centre;
    for (int n : {5, 22}) centre[n] = {arch->GetTooth(n)->GetCenter()[0], arch->GetTooth(n)->GetCenter()[1],
                                       arch->GetTooth(n)->GetCenter()[2]};
    buttons->MoveFlaggedTeeth(1, 0.2);
    for (int n : {5, 22}) {
        ToothActor* t = arch->GetTooth(n);
        // The jaw's Y axis in the scene.
        Vector3d y = t->GetJawAssembly()->TransformVector(t->GetJawAssembly()->GetFrame()->GetYAxis());
        // At unit length, 0.2 times the axis is a shift of 0.2 in the scene.
        y.Normalize();
        const double* c = t->GetCenter();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k] - centre[n][k], 0.2 * y[k], 1e-4) << n << " axis " << k;
        // The same step is also recorded on the tooth's own motion transform, as plain Y.
        EXPECT_NEAR(Recorded(n)[1], 0.2, 1e-6);
    }
}

TEST_F(MultiToothMovePanel, TheButtonsRectangleSpansFromTheFirstToTheLast) {
    // Laid out from a point of our own: the 100 x 36 pictures.
    buttons->SetPosition(300, 200, 0);
    int rect[4];
    buttons->GetBounds(rect);
    // The order is left, top, right, bottom, with y growing upwards. The edges are inclusive
    // pixels: the top is 200 + 36 - 1 = 235.
    EXPECT_EQ(rect[0], 280);
    EXPECT_EQ(rect[1], 235);
    EXPECT_EQ(rect[2], 489);
    EXPECT_EQ(rect[3], 110);
    // Strictly inside only, the first hit in order (of shown buttons).
    buttons->SetVisible(true);
    EXPECT_EQ(buttons->HitTest(290, 210, rect, 6), &buttons->GetButtons()[0]);
    EXPECT_EQ(buttons->HitTest(400, 120, rect, 6), &buttons->GetButtons()[5]);
    // The last argument limits how many buttons are tried: the point that hits the sixth finds
    // nothing among the first five.
    EXPECT_EQ(buttons->HitTest(400, 120, rect, 5), nullptr);
    // x = 280 lies exactly on the left edge, so it misses.
    EXPECT_EQ(buttons->HitTest(280, 210, rect, 6), nullptr);
    EXPECT_EQ(buttons->HitTest(600, 210, rect, 6), nullptr);
}

TEST_F(MultiToothMovePanel, AnotherToolLeavesTheModeAndRepaintsTheFlaggedTeeth) {
    PressToolbar(toolbutton::kMultiSelect);
    ToolbarOverlay* toolbar = panel->GetOverlayRenderer()->GetToolbar();
    // Set by hand, so that the check for a released button further down has a pressed one to start
    // from.
    toolbar->SetButtonPressed(true, toolbutton::kMultiSelect);
    for (int n : {3, 14}) {
        buttons->SetFlagged(n, true);
        // Green starts at 128, so reading 255 later shows that the tooth was repainted.
        arch->GetTooth(n)->SetColor(64, 128, 128);
    }
    PressToolbar(toolbutton::kDistanceTool);
    EXPECT_FALSE(PanelTestAccess::IsMultiSelectModeOn(*panel));
    EXPECT_FALSE(buttons->IsVisible());
    for (int n : {3, 14}) {
        EXPECT_FALSE(buttons->IsFlagged(n));
        EXPECT_EQ(arch->GetTooth(n)->GetColor()[1], 255) << n;
    }
    EXPECT_FALSE(toolbar->GetButtons()[toolbutton::kMultiSelect].IsPressed());

    // Toolbar 19 switches the mode on and off again.
    PressToolbar(toolbutton::kMultiSelect);
    EXPECT_TRUE(PanelTestAccess::IsMultiSelectModeOn(*panel));
    PressToolbar(toolbutton::kMultiSelect);
    EXPECT_FALSE(PanelTestAccess::IsMultiSelectModeOn(*panel));
}

}  // namespace
