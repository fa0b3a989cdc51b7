// Picking in the program window: measuring across the arch, no pick while
// the screenshot tool captures, and the pointer of the modes that pick points.
#include "MainWindowShots.h"

#include "app/ScreenShot.h"
#include "model/DistanceMeasureTool.h"
#include "scene/CylinderActor.h"
#include "scene/TextLabelFollower.h"

#include <QCursor>

#include <cmath>
#include <functional>

#include <string>

// Drives the started program with tool button ids and double clicks, and checks what a pick does
// in each mode. Press hands the panel's handler a button id directly, and the tests then read the
// result from the tool, the selected tooth, the cursor or the drawn pixels. The measuring and
// point marker modes are toggles, so a second press of the same id leaves them. Each test starts
// the program itself before it touches the panel.
class MainWindowPicking : public MainWindowShots {
protected:
    void Press(int id) {
        ImageButton button;
        button.SetId(id);
        panel->OnToolButton(&button);
    }
    // Pixels that change when the actor is hidden.
    int PixelsOf(vtkProp* prop) {
        // Props added since the last render can lie outside the near and far planes and be cut
        // off, so the range is fitted again before the pixels are compared.
        panel->CaseWindow().GetSceneRenderer()->ResetCameraClippingRange();
        panel->Render();
        return PixelsDrawnBy(prop);
    }
};

TEST_F(MainWindowPicking, ADistanceAcrossTheArchShowsItsLineAndNumber) {
    StartProgram();
    DentalArchAssembly* arch = panel->GetCase().Arch();
    DistanceMeasureTool& tool = panel->GetDistanceTool();
    // Premolar to premolar, and canine to canine, in the views a clinician
    // measures the arch's width in.
    const struct {
        int view, from, to;
    } cases[] = {{toolbutton::kFrontView, 5, 12}, {toolbutton::kFrontView, 21, 28},
                 {toolbutton::kOcclusalView, 5, 12}, {toolbutton::kFrontView, 6, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " in view " + std::to_string(c.view));
        // With the upper jaw alone on show, the lower teeth cannot get in the way of the clicks
        // from the biting side.
        if (c.view == toolbutton::kOcclusalView) Press(toolbutton::kUpperJawOnly);
        Press(c.view);
        Press(toolbutton::kDistanceTool);
        ASSERT_TRUE(tool.IsActive());
        int x, y;
        DisplayPointOf(arch->GetTooth(c.from), x, y);
        DoubleClickAt(x, y);
        DisplayPointOf(arch->GetTooth(c.to), x, y);
        DoubleClickAt(x, y);
        // Outside the tool a double click selects the tooth, so an empty selection shows that the
        // tool took both clicks.
        EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), nullptr);
        EXPECT_TRUE(tool.GetMarker(0)->GetVisibility() && tool.GetMarker(1)->GetVisibility());
        ASSERT_GT(tool.GetDistance(), 15.0);
        // Fatal, because the pixel counts below work on these two props.
        ASSERT_NE(tool.GetLine(), nullptr);
        ASSERT_NE(tool.GetLabel(), nullptr);
        // The whole line between the markers, and the number, are drawn.
        double a[3], b[3];
        const float* pa = tool.GetWorldPointA();
        const float* pb = tool.GetWorldPointB();
        panel->CaseWindow().GetSceneRenderer()->WorldToDisplay(pa[0], pa[1], pa[2], a);
        panel->CaseWindow().GetSceneRenderer()->WorldToDisplay(pb[0], pb[1], pb[2], b);
        // Length of the line on the screen in pixels. Ends at (100, 240) and (400, 240) give 300,
        // so more than 600 pixels must change; a line one pixel wide or half hidden fails.
        const double length = std::hypot(a[0] - b[0], a[1] - b[1]);
        EXPECT_GT(PixelsOf(tool.GetLine()), 2.0 * length) << "the line is drawn";
        EXPECT_GT(PixelsOf(tool.GetLabel()), 250) << "the number is drawn";
        if (c.view == toolbutton::kFrontView && c.from == 5) ExpectShot("malvora-distance-across");
        // Turned off again, or the next case's press would end the tool instead of starting it.
        Press(toolbutton::kDistanceTool);
        EXPECT_FALSE(tool.IsActive());
        // The cases share one running program, so the next one needs both jaws back.
        if (c.view == toolbutton::kOcclusalView) Press(toolbutton::kBothJaws);
    }
}

TEST_F(MainWindowPicking, NothingIsPickedWhileTheScreenshotToolCaptures) {
    StartProgram();
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(8);
    int x, y;
    // Taken before the capture starts; the view does not change afterwards, so the same point
    // serves both double clicks.
    DisplayPointOf(tooth, x, y);
    Press(toolbutton::kScreenShot);
    ASSERT_TRUE(panel->CaseWindow().GetScreenShot()->IsCaptureMode());
    {
        // A click without a drag captures nothing and asks nothing.
        platform::Responder none{std::initializer_list<platform::Answer>{}};
        DoubleClickAt(x, y);
        EXPECT_TRUE(none.Prompts().empty());
    }
    EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), nullptr);
    // Out of capture, the same double click picks the tooth.
    ASSERT_FALSE(panel->CaseWindow().GetScreenShot()->IsCaptureMode());
    // Also the proof that the point lies on the tooth: without it, the empty selection above could
    // be a plain miss.
    DoubleClickAt(x, y);
    EXPECT_EQ(panel->CaseWindow().GetSelectedTooth(), tooth);
}

TEST_F(MainWindowPicking, TheModesThatPickPointsShowACrossPointer) {
    StartProgram();
    const QPoint over(Widget()->width() / 2, Widget()->height() / 2);
    auto pointerAfterMove = [&] {
        // Two moves, so that the second is a real move even if the pointer already stood at the
        // centre.
        EXPECT_TRUE(PointerTo(over + QPoint(3, 0)) && PointerTo(over)) << "the pointer's moves reach the panel";
        return Widget()->cursor().shape();
    };
    // The pointer must start as something else, or the checks for the cross below would prove
    // nothing.
    ASSERT_NE(pointerAfterMove(), Qt::CrossCursor);
    const struct {
        const char* mode;
        int button;
        std::function<bool()> on;
    } modes[] = {{"distance tool", toolbutton::kDistanceTool, [&] { return panel->GetDistanceTool().IsActive(); }},
                 {"point markers", toolbutton::kPointMarkers, [&] { return panel->IsPointMarkerModeOn(); }}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        Press(m.button);
        ASSERT_TRUE(m.on());
        EXPECT_EQ(pointerAfterMove(), Qt::CrossCursor);
        // Leaves the mode, which also keeps it from giving the next mode its cross.
        Press(m.button);
        ASSERT_FALSE(m.on());
        EXPECT_NE(pointerAfterMove(), Qt::CrossCursor);
    }
}
