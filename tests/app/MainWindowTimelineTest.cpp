// The program started as its main starts it, in a window of 800 x 600: a
// plan of both jaws made by dragging bookmarks onto the timeline, played to
// its end. The timeline's pictures lie apart, its captions readable; the plan
// and step dialogs open over the middle of the window.
#include "support/CaseTestAccess.h"
#include "MainWindowShots.h"

#include "app/CDisplayPanel.h"
#include "app/CMainFrame.h"
#include "model/ToothActor.h"
#include "scene/BitmapImageActor.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "treatment/TreatmentParts.h"
#include "analysis/AnalysisParts.h"
#include "treatment/TreatmentTimelineTool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkImageData.h>
#include <vtkProp3D.h>

#include <string>
#include <vector>

namespace {

class MainWindowTimeline : public MainWindowShots {
protected:
    void StartAt(int width, int height) {
        RegisterTreatmentParts(parts);
        RegisterAnalysisParts(parts);
        StartProgram();
        if (HasFatalFailure()) return;
        QWidget* frame = app->GetMainWnd()->GetWidget();
        frame->showNormal();
        // In the middle of the screen, so a dialog wider than the window
        // still has room on both sides.
        QRect placed(0, 0, width, height);
        placed.moveCenter(frame->screen()->availableGeometry().center());
        frame->setGeometry(placed);
        QTest::qWait(300);
        QApplication::processEvents();
        tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(tool, nullptr);
        panel->Render();
    }
    // A plan of three nodes in the upper jaw and two in the lower, played.
    void MakeAndPlayPlan() {
        Press(toolbutton::kNewPlan);
        ASSERT_TRUE(tool->IsVisible());
        MoveAndBookmark(5, 20, 0);
        MoveAndBookmark(5, 20, 12);
        MoveAndBookmark(12, 28, 10);
        DropBookmark(toolbutton::kFirstUpperPlace, 0);
        DropBookmark(toolbutton::kFirstUpperPlace + 1, 0);
        DropBookmark(toolbutton::kFirstUpperPlace + 2, 0);
        DropBookmark(toolbutton::kFirstLowerPlace, 1);
        DropBookmark(toolbutton::kFirstLowerPlace + 1, 1);
        ASSERT_EQ(tool->GetNodeCount(0), 3);
        ASSERT_EQ(tool->GetNodeCount(1), 2);
        Press(toolbutton::kPlayPlan);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !PanelTestAccess::IsDemoRunning(*panel); }, 30000));
        panel->Render();
    }

    // The part of a picture that is drawn (its texels not keyed out), in
    // display pixels.
    QRectF Drawn(BitmapImageActor* actor) {
        vtkImageData* image = actor->GetInput();
        int dims[3];
        image->GetDimensions(dims);
        int x0 = dims[0], x1 = -1, y0 = dims[1], y1 = -1;
        for (int y = 0; y < dims[1]; ++y)
            for (int x = 0; x < dims[0]; ++x) {
                bool keyed = true;
                for (int c = 0; c < std::min(3, image->GetNumberOfScalarComponents()); ++c)
                    keyed = keyed && image->GetScalarComponentAsDouble(x, y, 0, c) < 40;
                if (keyed) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        double b[6];
        actor->GetBounds(b);
        const double sx = (b[1] - b[0]) / dims[0], sy = (b[3] - b[2]) / dims[1];
        return Display(b[0] + sx * x0, b[2] + sy * y0, b[0] + sx * (x1 + 1), b[2] + sy * (y1 + 1));
    }
    QRectF Display(double wx0, double wy0, double wx1, double wy1) {
        double a[3], c[3];
        panel->GetOverlayRenderer()->WorldToDisplay(wx0, wy0, 0, a);
        panel->GetOverlayRenderer()->WorldToDisplay(wx1, wy1, 0, c);
        return QRectF(QPointF(a[0], a[1]), QPointF(c[0], c[1])).normalized();
    }
    struct Drawing {
        std::string what;
        QRectF box;
    };
    // Every shown picture of the timeline but the nodes' thumbnails (which
    // sit in their frames), and the stage mark.
    std::vector<Drawing> TimelineDrawings() {
        std::vector<Drawing> out;
        TreatmentTimelineView* view = tool->GetView();
        auto add = [&](const std::string& what, ImageButton* picture) {
            if (!picture || !picture->GetVisibility()) return;
            BitmapImageActor* actor = picture->GetActor(1) && picture->GetActor(1)->GetVisibility() ? picture->GetActor(1)
                                                                                                   : picture->GetActor(0);
            if (actor->GetInput()) out.push_back({what, Drawn(actor)});
        };
        for (int jaw = 0; jaw < 2; ++jaw) {
            TreatmentArchManager* row = tool->GetTimeline()->GetArchManager(jaw);
            const std::string r = jaw == 0 ? "upper " : "lower ";
            add(r + "label", view->GetPicture(row->GetArchLabel()));
            int n = 0;
            for (TreatmentNodeActor* e = row->GetFirstNode(); e != nullptr; e = e->GetNext())
                add(r + (e == row->GetBlankFrame() ? "blank frame" : "node " + std::to_string(n++)), view->GetPicture(e));
            if (row->GetFirstNode() == nullptr) add(r + "blank frame", view->GetPicture(row->GetBlankFrame()));
            int f = 0;
            for (auto& frame : row->GetStageActors()) add(r + "step box " + std::to_string(f++), view->GetPicture(frame.get()));
        }
        for (int i = 0; i < TreatmentTimelineView::kButtons; ++i)
            if (view->GetButtons()[i].GetId() != 0) add("button " + std::to_string(200 + i), &view->GetButtons()[i]);
        if (vtkActor* mark = view->GetStageMark(); mark->GetVisibility()) {
            double b[6];
            mark->GetBounds(b);
            out.push_back({"stage mark", Display(b[0], b[2], b[1], b[3])});
        }
        return out;
    }
    // Each pair of drawings at least a pixel apart.
    void ExpectApart(const std::vector<Drawing>& drawings) {
        int touching = 0;
        for (std::size_t i = 0; i < drawings.size(); ++i)
            for (std::size_t j = i + 1; j < drawings.size(); ++j) {
                const QRectF& a = drawings[i].box;
                const QRectF& b = drawings[j].box;
                const double gapX = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
                const double gapY = std::max(a.top(), b.top()) - std::min(a.bottom(), b.bottom());
                if (gapX < 1.0 && gapY < 1.0 && touching++ < 12)
                    ADD_FAILURE() << drawings[i].what << " and " << drawings[j].what << " touch: gaps " << gapX << ", "
                                  << gapY << " px";
            }
        EXPECT_EQ(touching, 0);
    }
    // The dialog a command opens, checked to open over the main window's middle.
    void ExpectDialogCentred(int id, const char* what) {
        const QPoint centre = app->GetMainWnd()->GetWidget()->frameGeometry().center();
        int dialogs = 0;
        platform::Responder answers([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.dialog) {
                ++dialogs;
                const QRect placed = p.dialog->GetWidget()->frameGeometry();
                EXPECT_LE((placed.center() - centre).manhattanLength(), 2)
                    << what << " at " << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height()
                    << ", the window's middle " << centre.x() << "," << centre.y();
            }
            return platform::Answer::Id(IDCANCEL);
        });
        Press(id);
        EXPECT_EQ(dialogs, 1) << what;
    }

    TreatmentTimelineTool* tool = nullptr;
};

TEST_F(MainWindowTimeline, At800x600ThePlanAndItsButtonsLieApart) {
    StartAt(800, 600);
    if (HasFatalFailure()) return;
    MakeAndPlayPlan();
    if (HasFatalFailure()) return;
    ExpectShot("malvora-timeline-800x600");
    const std::vector<Drawing> drawings = TimelineDrawings();
    EXPECT_GT(drawings.size(), 40u);
    ExpectApart(drawings);

    // The plan dialogs open over the middle of the window, not at a fixed place.
    ExpectDialogCentred(toolbutton::kStepAdjustment, "the step adjustment");
    ExpectDialogCentred(toolbutton::kLoadPlan, "the plan dialog");
}

// Posing both jaws for a step asks for several draws on the way: the step is
// shown by one frame of its end state.
TEST_F(MainWindowTimeline, AStepOfThePlanIsDrawnInOneFrame) {
    StartAt(1024, 768);
    if (HasFatalFailure()) return;
    MakeAndPlayPlan();
    if (HasFatalFailure()) return;
    Press(toolbutton::kFirstStep);
    int draws = 0;
    vtkNew<vtkCallbackCommand> counter;
    counter->SetClientData(&draws);
    counter->SetCallback([](vtkObject*, unsigned long, void* n, void*) { ++*static_cast<int*>(n); });
    const unsigned long tag = panel->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, counter);
    ToothActor* moved = panel->GetCase().Arch()->GetTooth(5);
    for (int step : {1, 2, 1}) {
        const double x = moved->GetCenter()[0];
        draws = 0;
        Press(step > panel->CaseWindow().GetCurrentStep() ? toolbutton::kStepForward : toolbutton::kStepBack);
        EXPECT_EQ(panel->CaseWindow().GetCurrentStep(), step);
        EXPECT_EQ(draws, 1) << step;
        EXPECT_NE(moved->GetCenter()[0], x) << step;
    }
    panel->GetRenderWindow()->RemoveObserver(tag);
}

}  // namespace
