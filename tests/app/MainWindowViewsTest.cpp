// The program window's standard views right after opening the sample, and
// the rotate handles' axis button, driven as a user drives them.
#include "MainWindowShots.h"

#include "scene/OverlayRenderer.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/ViewCamera.h"

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>

#include <QRect>

#include <cmath>
#include <functional>

// Runs an opened sample case through its standard views and through clicks on the rotate handles'
// axis button, and judges the result by the camera, the picture and the frames drawn. The views
// test walks a table of actions and after each one checks the camera's vectors, where the crowns
// land on the widget and how many pixels the teeth account for. The axis test must select a tooth
// before it can use the handles. It then finds the button by hit tests and clicks it with real
// mouse events, while an observer notes the axis at the start of each frame.
class MainWindowViews : public MainWindowShots {
protected:
    // Pixels that change when the teeth are taken out of the picture.
    int DrawnToothPixels() { return PixelsDrawnBy(panel->GetCase().Arch()); }
};

TEST_F(MainWindowViews, EveryStandardViewShowsTheWholeModelRightAfterOpening) {
    StartProgram();
    DentalArchAssembly* arch = panel->GetCase().Arch();
    ViewCamera* camera = panel->GetCamera();
    // Calls the panel's dispatcher directly with a button that carries just the id, so neither hit
    // testing nor mouse events take part here.
    auto press = [this](int id) {
        ImageButton button;
        button.SetId(id);
        panel->OnToolButton(&button);
    };
    const struct {
        const char* name;
        std::function<void()> show;
    } views[] = {
        {"side view 1", [&] { press(toolbutton::kSideView1); }},
        {"side view 2", [&] { press(toolbutton::kSideView2); }},
        {"back view", [&] { press(toolbutton::kBackView); }},
        {"front view", [&] { press(toolbutton::kFrontView); }},
        {"upper occlusal view", [&] { camera->ShowUpperOcclusalView(); panel->Render(); }},
        {"lower occlusal view", [&] { panel->OnLowerOcclusalView(); panel->Render(); }},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        v.show();
        // A view along its own view-up has no picture.
        double look[3], up[3];
        camera->GetDirectionOfProjection(look);
        camera->GetViewUp(up);
        // For unit vectors the dot product is the cosine of the angle between them: 0 at a right
        // angle, 1 when they coincide. A value under 0.5 keeps them more than 60 degrees apart.
        EXPECT_LT(std::fabs(look[0] * up[0] + look[1] * up[1] + look[2] * up[2]), 0.5);
        panel->CaseWindow().GetSceneRenderer()->ResetCameraClippingRange();
        panel->Render();
        if (std::string(v.name) == "side view 1") ExpectShot("malvora-side-view");
        // Every crown is drawn within the picture.
        int teeth = 0;
        for (int slot = 1; slot <= 32; ++slot) {
            ToothActor* tooth = arch->GetTooth(slot);
            if (!tooth) continue;
            ++teeth;
            int x, y;
            ToothDisplayPoint(*panel, tooth, x, y);
            // The point's y counts up from the bottom, but containment needs no flip: y and height
            // - 1 - y are in range together.
            EXPECT_TRUE(QRect(0, 0, Widget()->width(), Widget()->height()).contains(x, y)) << slot;
        }
        // The count keeps the loop above from passing on an arch with empty slots, which it skips.
        EXPECT_EQ(teeth, 28);
        EXPECT_GT(DrawnToothPixels(), 20000);
    }
}

TEST_F(MainWindowViews, APressOnTheAxisButtonDrawsTheNextAxisAtOnce) {
    StartProgram();
    ToothActor* tooth = panel->GetCase().Arch()->GetTooth(8);
    int x, y;
    DisplayPointOf(tooth, x, y);
    DoubleClickAt(x, y);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), tooth);
    RotateHandleOverlay* handles = panel->GetOverlayRenderer()->GetRotateHandles();
    ASSERT_TRUE(handles->IsVisible());

    // Where the axis button is drawn: the display point the overlay finds it at.
    QPoint at(-1, -1);
    const int h = Widget()->height();
    // The break leaves just the inner loop; the test of at.x() ends the outer one. Steps of 3
    // pixels cannot miss a button at least 3 pixels wide and high.
    for (int dx = Widget()->width() - 1; dx >= 0 && at.x() < 0; dx -= 3)
        for (int dy = 0; dy < h; dy += 3) {
            ImageButton* hit = panel->GetOverlayRenderer()->HitTest(dx, dy);
            if (hit && hit->GetId() == toolbutton::kNextAxis) {
                // The hit test counts y from the bottom and Qt from the top: with h = 600, dy = 3
                // becomes 596.
                at = QPoint(dx, h - 1 - dy);
                break;
            }
        }
    ASSERT_GE(at.x(), 0) << "no axis button on the panel";

    // The axis each drawn frame shows.
    int drawnAxis = -1;
    vtkNew<vtkCallbackCommand> watch;
    // A VTK callback is a plain function pointer, so the lambda cannot capture and gets what it
    // needs through the client data.
    struct Seen {
        RotateHandleOverlay* handles;
        int* axis;
    } seen{handles, &drawnAxis};
    watch->SetClientData(&seen);
    watch->SetCallback([](vtkObject*, unsigned long, void* data, void*) {
        auto* s = static_cast<Seen*>(data);
        *s->axis = s->handles->GetSelectedAxis();
    });
    panel->GetRenderWindow()->AddObserver(vtkCommand::StartEvent, watch);
    // Two presses step to axes 1 and 2, and the third wraps round to 0.
    for (int expected : {1, 2, 0}) {
        QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        EXPECT_EQ(handles->GetSelectedAxis(), expected);
        EXPECT_EQ(drawnAxis, expected) << "the last frame drawn still shows the old axis";
    }
    // The observer points at locals of this test, so it has to go before they do; the window may
    // still draw during teardown.
    panel->GetRenderWindow()->RemoveObserver(watch);
}
