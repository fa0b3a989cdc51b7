// One fixture for every test of the program window's shots: a test suite has
// one fixture type. Tests open the sample in the frame (Open) or start the
// program as its main does.
#pragma once

#include "support/UnkeptMovesAnswer.h"
#include "OpenPanelFixture.h"
#include "scene/ToolButtonIds.h"
#include "PanelFixture.h"

#include "app/CMalvoraApp.h"
#include "app/CMainFrame.h"
#include "app/PanelPartFactory.h"
#include "app/IGumLineInfo.h"
#include "gum/GingivaSurface.h"
#include "gum/GingivaSurface2.h"
#include "gum/GumParts.h"
#include "model/DentalArchAssembly.h"
#include "core/MotionTransform.h"
#include "model/ToothActor.h"
#include "scene/OverlayRenderer.h"
#include "platform/ui.h"
#include "scene/OverlayToolInterfaces.h"
#include "treatment/TimelineItems.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentTimelineTool.h"
#include "platform/process.h"
#include "tools/casetool/GumLines.h"
#include "tools/casetool/GumPieces.h"

#include "scene/BitmapImageActor.h"
#include "scene/ImageButton.h"
#include "scene/OverlayGeometry.h"
#include "scene/ToolbarOverlay.h"
#include "tools/casetool/ArchBuilder.h"
#include "support/RealCase.h"
#include "support/ImageBaseline.h"
#include "support/PointerOnScreen.h"
#include "support/ProgramWindow.h"
#include "support/SurfaceFrame.h"

#include <QApplication>
#include <QImage>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <vtkActor.h>
#include <vtkProp.h>
#include <vtkProp3D.h>
#include <vtkCellLocator.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace shots {

inline std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

inline std::uint16_t U16(const std::string& bytes, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
}

using Points = std::vector<std::array<double, 3>>;

inline Points Copy(vtkPolyData* mesh) {
    Points out;
    if (!mesh) return out;
    out.resize(static_cast<std::size_t>(mesh->GetNumberOfPoints()));
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) mesh->GetPoint(i, out[static_cast<std::size_t>(i)].data());
    return out;
}

inline double Distance(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// Of the mesh points that lay within radius of a centre, the largest distance
// to the nearest point of the other mesh (rebuilds may renumber points).
inline double LargestShiftNear(const Points& before, const Points& after, const double* centre, double radius,
                               int& count) {
    double largest = 0;
    count = 0;
    for (const auto& p : before) {
        if (Distance(p.data(), centre) > radius) continue;
        ++count;
        double nearest = 1e30;
        for (const auto& q : after) nearest = std::min(nearest, Distance(p.data(), q.data()));
        largest = std::max(largest, nearest);
    }
    return largest;
}

// Of the mesh points that lay within radius of a centre, the largest
// distance to the other mesh's surface: a surface sampled afresh at other
// places is no change.
inline double LargestDistanceToSurfaceNear(const Points& before, vtkPolyData* after, const double* centre,
                                           double radius, int& count) {
    vtkNew<vtkCellLocator> locator;
    locator->SetDataSet(after);
    locator->BuildLocator();
    double largest = 0;
    count = 0;
    for (const auto& p : before) {
        if (Distance(p.data(), centre) > radius) continue;
        ++count;
        double closest[3], d2 = 0;
        vtkIdType cell = 0;
        int sub = 0;
        locator->FindClosestPoint(p.data(), closest, cell, sub, d2);
        largest = std::max(largest, std::sqrt(d2));
    }
    return largest;
}

class GumInProgram {
public:
    explicit GumInProgram(IGingivaSurface* surface)
        : first(dynamic_cast<gum::GingivaSurface*>(surface)), second(dynamic_cast<gum::GingivaSurface2*>(surface)) {}
    vtkPolyData* Mesh(int jaw) const {
        return first ? first->GetJawPolyData(jaw) : second ? second->GetJawPolyData(jaw) : nullptr;
    }
    vtkActor* Actor(int jaw) const { return first ? first->GetJawActor(jaw) : second ? second->GetJawActor(jaw) : nullptr; }
    gum::GingivaSurface* first;
    gum::GingivaSurface2* second;
};

}  // namespace shots

class MainWindowShots : public OpenPanel {
protected:
    // The program started as its main starts it, on a copy of the sample case;
    // with the gum, the copy gets its gum lines and gum pieces and the panel
    // the gum creators the program registers.
    // With realCase, the real dentition kept with the tests instead,
    // with its arch data made as for the sample.
    void StartProgram(bool withGum = false, bool realCase = false) {
        if (realCase) {
            std::filesystem::create_directories(user / "program-case");
            std::filesystem::copy_file(testsupport::RealCaseFile(), user / "program-case/toothdata.dat");
            std::string error;
            ASSERT_TRUE(casetool::RebuildArchData(user / "program-case", &error)) << error;
        } else {
            std::filesystem::copy(fixtures::SampleCaseFolder(), user / "program-case",
                                  std::filesystem::copy_options::recursive);
        }
        if (withGum) {
            std::string error;
            ASSERT_TRUE(casetool::GenerateGumLines(user / "program-case", &error)) << error;
            ASSERT_TRUE(casetool::GenerateGumPieces(user / "program-case", &error)) << error;
            RegisterGumParts(parts);
        }
        LaunchProgram();
    }
    // The program started as its main starts it on user/program-case.
    void LaunchProgram() {
        platform::EnsureApplication();
        const std::string commandLine = CMalvoraApp::AbsoluteCommandLine(
            process::ExecutablePath(), {user / "program-case/toothdata.dat"}, "");
        app = std::make_unique<CMalvoraApp>(&parts);
        ASSERT_TRUE(app->InitInstance(MALVORA_PROGRAM_FOLDER, commandLine));
        panel = app->GetMainWnd()->GetDisplayPanel();
        // Shots show the case as it stands once the logo has run.
        testsupport::WaitUntilCaseShown(panel);
        if (HasFatalFailure()) return;
        panel->Render();
    }
    void TearDown() override {
        testsupport::AnswerYesToUnkeptMoves letGo;
        if (app) {
            app->CloseMainWindow();
            app.reset();
            panel = nullptr;
            arch = nullptr;
        }
        OpenPanel::TearDown();
    }
    // A double click at a display point (origin bottom left, as VTK counts).
    void DoubleClickAt(int x, int y) {
        QWidget* widget = panel->GetWidget();
        const QPoint p(x, widget->height() - 1 - y);
        // The press and release before it, as a mouse makes them.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, p);
        QApplication::processEvents();
    }
    // Widget point (rows from the top) of a display point.
    QPoint At(double x, double y) const { return QPoint(int(x + 0.5), Widget()->height() - 1 - int(y + 0.5)); }
    // The pointer's move as the window system delivers it (QTest::mouseMove
    // only moves the cursor and leaves the event to the window system).
    void MoveTo(int x, int y) {
        QMouseEvent move(QEvent::MouseMove, QPointF(At(x, y)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &move);
        QApplication::processEvents();
    }
    // The pointer moved on the screen to a widget point, once the panel has seen it.
    bool PointerTo(QPoint at) { return testsupport::PointerTo(Widget(), at); }
    // A click on the middle of a toolbar button.
    void ClickToolbar(int id) {
        ImageButton& b = panel->GetOverlayRenderer()->GetToolbar()->GetButtons()[id];
        const double* r = overlay::NormalBounds(b);
        double d[3];
        panel->GetOverlayRenderer()->WorldToDisplay((r[0] + r[1]) / 2, (r[2] + r[3]) / 2, 0, d);
        QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, At(d[0], d[1]));
        QApplication::processEvents();
    }
    // Where the overlay answers a press with the button (widget pixels, rows
    // from the top); (-1, -1) when it is drawn nowhere.
    QPoint Where(int id) {
        const int width = Widget()->width(), height = Widget()->height();
        for (int y = 2; y < height; y += 3)
            for (int x = 2; x < width; x += 3) {
                ImageButton* hit = panel->GetOverlayRenderer()->HitTest(x, y);
                if (hit && hit->GetId() == id) return QPoint(x + 2, height - 1 - y - 2);
            }
        return QPoint(-1, -1);
    }
    // Where the centre of a tooth's crown is drawn.
    void DisplayPointOf(ToothActor* tooth, int& x, int& y) {
        const double* c = tooth->GetCenter();
        double d[3];
        panel->CaseWindow().GetSceneRenderer()->WorldToDisplay(c[0], c[1], c[2], d);
        x = int(d[0] + 0.5);
        y = int(d[1] + 0.5);
    }
    // The frame on screen, read back without drawing.
    std::vector<unsigned char> ShownPixels() {
        vtkRenderWindow* window = panel->GetRenderWindow();
        const int* size = window->GetSize();
        vtkNew<vtkUnsignedCharArray> rgb;
        window->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 1, rgb);
        return std::vector<unsigned char>(rgb->GetPointer(0), rgb->GetPointer(0) + rgb->GetNumberOfValues());
    }
    // The shown pixels of a rectangle (left, bottom, right, top; display
    // coordinates, from the lower left corner), clipped to the window.
    std::vector<unsigned char> ShownPixelsIn(const int rect[4]) {
        vtkRenderWindow* window = panel->GetRenderWindow();
        const int* size = window->GetSize();
        const int x0 = std::max(0, rect[0]), y0 = std::max(0, rect[1]);
        const int x1 = std::min(size[0] - 1, rect[2]), y1 = std::min(size[1] - 1, rect[3]);
        if (x0 > x1 || y0 > y1) return {};
        vtkNew<vtkUnsignedCharArray> rgb;
        window->GetPixelData(x0, y0, x1, y1, 1, rgb);
        return std::vector<unsigned char>(rgb->GetPointer(0), rgb->GetPointer(0) + rgb->GetNumberOfValues());
    }
    // The panel drawn as it stands against its baseline (left in test-output).
    void ExpectShot(const std::string& name) {
        EXPECT_TRUE(testsupport::MatchesBaseline(panel->GetRenderWindow(), name));
    }

    // Opens the sample with its gum, checks the gum round both arches, moves
    // tooth 5 and checks the gum followed it there and only there.
    void OpenMoveAndCompare(bool secondKind, const std::string& prefix) {
        StartProgram(true);
        if (HasFatalFailure()) return;
        ASSERT_NE(panel->GetCase().GetGumLineInfo(), nullptr);
        ASSERT_TRUE(panel->GetCase().GetGumLineInfo()->IsLoaded());
        shots::GumInProgram gum(panel->GetCase().GetGingivaSurface());
        ASSERT_EQ(gum.second != nullptr, secondKind);
        ASSERT_EQ(gum.first != nullptr, !secondKind);
        ASSERT_TRUE(panel->GetCase().GetGingivaSurface()->IsEnabled());
        for (int jaw = 0; jaw < 2; ++jaw) {
            ASSERT_NE(gum.Mesh(jaw), nullptr) << jaw;
            EXPECT_GT(gum.Mesh(jaw)->GetNumberOfCells(), 1000) << jaw;
            EXPECT_TRUE(gum.Actor(jaw)->GetVisibility()) << jaw;
        }
        ExpectShot(prefix + "-sample");

        // The gum is drawn round both arches: against the frame without it,
        // pixels change on the upper teeth's side and on the lower teeth's.
        const QImage shot = Frame();
        for (int jaw = 0; jaw < 2; ++jaw) gum.Actor(jaw)->SetVisibility(false);
        panel->Render();
        const QImage bare = Frame();
        for (int jaw = 0; jaw < 2; ++jaw) gum.Actor(jaw)->SetVisibility(true);
        panel->Render();
        int upperRow = 0, lowerRow = 0, x = 0;
        DisplayPointOf(panel->GetCase().Arch()->GetTooth(8), x, upperRow);
        DisplayPointOf(panel->GetCase().Arch()->GetTooth(25), x, lowerRow);
        upperRow = shot.height() - 1 - upperRow;
        lowerRow = shot.height() - 1 - lowerRow;
        int changed[2] = {0, 0};
        for (int row = 0; row < shot.height(); ++row)
            for (int col = 0; col < shot.width(); ++col)
                if (shot.pixel(col, row) != bare.pixel(col, row))
                    ++changed[std::abs(row - upperRow) < std::abs(row - lowerRow) ? 0 : 1];
        EXPECT_GT(changed[0], 2000) << "upper gum pixels";
        EXPECT_GT(changed[1], 2000) << "lower gum pixels";

        // Tooth 5 moved by a move command of the selected tooth.
        DentalArchAssembly* arch = panel->GetCase().Arch();
        ToothActor* five = arch->GetTooth(5);
        ASSERT_NE(five, nullptr);
        int last = 16;
        while (last > 5 && !arch->GetTooth(last)) --last;
        ASSERT_GE(last, 12);
        double fiveCentre[3], farCentre[3];
        std::copy(five->GetCenter(), five->GetCenter() + 3, fiveCentre);
        std::copy(arch->GetTooth(last)->GetCenter(), arch->GetTooth(last)->GetCenter() + 3, farCentre);
        const shots::Points upperBefore = shots::Copy(gum.Mesh(0)), lowerBefore = shots::Copy(gum.Mesh(1));

        panel->CaseWindow().SelectTooth(five);
        ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), five);
        for (int i = 0; i < 10; ++i) panel->TranslatePlusX(0);
        EXPECT_GT(shots::Distance(five->GetCenter(), fiveCentre), 1.5);
        // Deselected: the picture shows the gum, not the selection's handles.
        panel->CaseWindow().DeselectTooth(five);
        panel->CaseWindow().ClearSelectedTooth();
        ExpectShot(prefix + "-moved");

        const shots::Points upperAfter = shots::Copy(gum.Mesh(0)), lowerAfter = shots::Copy(gum.Mesh(1));
        int nearCount = 0, farCount = 0;
        const double nearShift = shots::LargestShiftNear(upperBefore, upperAfter, fiveCentre, 8.0, nearCount);
        const double farShift = shots::LargestShiftNear(upperBefore, upperAfter, farCentre, 8.0, farCount);
        EXPECT_GT(nearCount, 20);
        EXPECT_GT(farCount, 20);
        // The skin is one surface through every section: at the far end a
        // ripple of a few hundredths of the move is no change a clinician sees.
        const double moved = shots::Distance(five->GetCenter(), fiveCentre);
        EXPECT_GT(nearShift, 0.4 * moved) << "the gum round tooth 5 follows it";
        EXPECT_LT(farShift, 0.05 * moved) << "the far end of the jaw stays";
        std::printf("gum shift near tooth 5 %.3f mm, at tooth %d %.4f mm; tooth moved %.3f mm\n", nearShift, last,
                    farShift, moved);
        // The lower jaw's gum is not touched.
        EXPECT_EQ(lowerAfter, lowerBefore);

        // The gum button takes the gum away and brings it back.
        ImageButton gumButton;
        gumButton.SetId(toolbutton::kGumSurface);
        panel->OnToolButton(&gumButton);
        EXPECT_FALSE(panel->GetCase().GetGingivaSurface()->IsEnabled());
        EXPECT_FALSE(gum.Actor(0)->GetVisibility() || gum.Actor(1)->GetVisibility());
        panel->OnToolButton(&gumButton);
        EXPECT_TRUE(panel->GetCase().GetGingivaSurface()->IsEnabled());
        EXPECT_TRUE(gum.Actor(0)->GetVisibility() && gum.Actor(1)->GetVisibility());
        // Switched on, the gum is rebuilt round every tooth: the same gum as
        // the one that followed the move.
        int all = 0;
        const double rebuilt = shots::LargestShiftNear(shots::Copy(gum.Mesh(0)), upperAfter, fiveCentre, 1e9, all);
        std::printf("rebuilt gum against the followed gum %.5f mm over %d points\n", rebuilt, all);
        EXPECT_LT(rebuilt, 0.05 * moved);
    }

    // Opens the sample with its gum, moves a tooth along its own Z by the
    // move command (up, then with mm < 0 down) and checks that the gum
    // changed round that tooth and nowhere three teeth or more away, the
    // lower gum not at all; the shot shows the gum after the move.
    void OpenExtrudeAndCompare(bool secondKind, int slot, const std::string& shot) {
        StartProgram(true);
        if (HasFatalFailure()) return;
        shots::GumInProgram gum(panel->GetCase().GetGingivaSurface());
        ASSERT_EQ(gum.second != nullptr, secondKind);
        DentalArchAssembly* arch = panel->GetCase().Arch();
        ToothActor* tooth = arch->GetTooth(slot);
        ASSERT_NE(tooth, nullptr);
        std::vector<std::pair<int, std::array<double, 3>>> centres;
        for (int s = 1; s <= 16; ++s)
            if (ToothActor* t = arch->GetTooth(s)) centres.push_back({s, {t->GetCenter()[0], t->GetCenter()[1], t->GetCenter()[2]}});
        double start[3];
        std::copy(tooth->GetCenter(), tooth->GetCenter() + 3, start);
        const shots::Points upperBefore = shots::Copy(gum.Mesh(0)), lowerBefore = shots::Copy(gum.Mesh(1));

        panel->CaseWindow().SelectTooth(tooth);
        ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), tooth);
        for (int i = 0; i < 10; ++i) panel->TranslatePlusZ(0);
        panel->CaseWindow().DeselectTooth(tooth);
        panel->CaseWindow().ClearSelectedTooth();
        const double moved = shots::Distance(tooth->GetCenter(), start);
        EXPECT_GT(moved, 1.5);
        ExpectShot(shot);

        for (const auto& [s, centre] : centres) {
            int count = 0;
            const double shift = shots::LargestDistanceToSurfaceNear(upperBefore, gum.Mesh(0), centre.data(), 8.0, count);
            if (s == slot) {
                EXPECT_GT(shift, 0.3 * moved) << "the gum round tooth " << slot << " follows it";
            } else if (std::abs(s - slot) >= 3 && count > 0) {
                EXPECT_LT(shift, 0.05 * moved) << "the gum at tooth " << s << " stays";
            }
            std::printf("tooth %2d: gum shift %.4f mm over %d points\n", s, shift, count);
        }
        EXPECT_EQ(shots::Copy(gum.Mesh(1)), lowerBefore) << "the lower gum is not touched";
    }

    // ---- presses where things are drawn
    // The middle of where the overlay finds the button (widget coordinates,
    // rows from the top); (-1, -1) when it is not drawn.
    QPoint WhereDrawn(int id) {
        const int w = Widget()->width(), h = Widget()->height();
        long sx = 0, sy = 0, n = 0;
        for (int dy = 0; dy < h; dy += 5)
            for (int dx = 0; dx < w; dx += 5) {
                ImageButton* hit = panel->GetOverlayRenderer()->HitTest(dx, dy);
                if (hit && hit->GetId() == id) sx += dx, sy += dy, ++n;
            }
        if (n == 0) return QPoint(-1, -1);
        return QPoint(int(sx / n), h - 1 - int(sy / n));
    }
    // A press and release at the drawn button.
    void Click(int id) {
        const QPoint at = WhereDrawn(id);
        ASSERT_GE(at.x(), 0) << "button " << id << " is not drawn";
        ASSERT_TRUE(PointerTo(at)) << "the pointer's move to button " << id << " never reached the panel";
        QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    void DoubleClickTooth(int slot) {
        int x = 0, y = 0;
        DisplayPointOf(panel->GetCase().Arch()->GetTooth(slot), x, y);
        DoubleClickAt(x, y);
    }
    // ---- plans: bookmarks dragged onto the timeline by mouse
    void Press(int id) {
        ImageButton button;
        button.SetId(id);
        panel->OnToolButton(&button);
        QApplication::processEvents();
    }
    // Where a picture's middle is drawn in the widget (rows from the top).
    QPoint Middle(vtkProp3D* picture) {
        double b[6];
        picture->GetBounds(b);
        double d[3];
        panel->GetOverlayRenderer()->WorldToDisplay((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, 0, d);
        return QPoint(static_cast<int>(d[0]), Widget()->height() - 1 - static_cast<int>(d[1]));
    }
    ImageButton* BarButton(int id) {
        IBookmarkBarTool* bar = panel->GetOverlayRenderer()->GetBookmarkBar();
        for (int i = 0; i < bar->GetButtonCount(); ++i)
            if (bar->GetButtons()[i].GetId() == id) return &bar->GetButtons()[i];
        return nullptr;
    }
    // A bookmark of both jaws after moving one upper and one lower tooth.
    void MoveAndBookmark(int upper, int lower, int steps) {
        for (int slot : {upper, lower}) {
            ToothActor* tooth = panel->GetCase().Arch()->GetTooth(slot);
            ASSERT_NE(tooth, nullptr);
            panel->CaseWindow().SelectTooth(tooth);
            for (int i = 0; i < steps; ++i) panel->TranslatePlusX(0);
            panel->CaseWindow().DeselectTooth(tooth);
            panel->CaseWindow().ClearSelectedTooth();
        }
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        Press(toolbutton::kAddBookmark);
    }
    // A new plan of two nodes, tooth 5 and tooth 20 moved 12 steps between
    // them, on the upper row and, with bothRows, on the lower one too.
    void MakeTwoNodePlan(bool bothRows) {
        Press(toolbutton::kNewPlan);
        MoveAndBookmark(5, 20, 0);
        MoveAndBookmark(5, 20, 12);
        DropBookmark(toolbutton::kFirstUpperPlace, 0);
        DropBookmark(toolbutton::kFirstUpperPlace + 1, 0);
        if (!bothRows) return;
        DropBookmark(toolbutton::kFirstLowerPlace, 1);
        DropBookmark(toolbutton::kFirstLowerPlace + 1, 1);
    }
    // Drags the bar's bookmark button onto the jaw's blank frame by mouse.
    void DropBookmark(int id, int jaw) {
        ImageButton* button = BarButton(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->GetVisibility()) << id;
        auto* tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(tool, nullptr);
        TreatmentArchManager* row = tool->GetTimeline()->GetArchManager(jaw);
        const TimelineImage& blank = row->GetBlankFrame()->GetImage();
        double d[3];
        panel->GetOverlayRenderer()->WorldToDisplay((blank.XMin() + blank.XMax()) / 2, (blank.YMin() + blank.YMax()) / 2,
                                                     0, d);
        const QPoint to(static_cast<int>(d[0]), Widget()->height() - 1 - static_cast<int>(d[1]));
        const QPoint from = Middle(button->GetActor(0));
        QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(Widget(), from + (to - from) * i / 4);
        QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
    }
    // By mouse: the plan rows shown and emptied (22, 210), tooth 5 turned by
    // the rotate handles' buttons and kept as bookmark 100, then the opening
    // state and that bookmark dropped onto the upper row: a two-node plan.
    void MakeTurnedToothPlan() {
        MakeOneToothPlan(5, [this](ToothActor* five) {
            double before[3], after[3];
            five->GetMotionTransform()->GetOrientation(before);
            for (int i = 0; i < 5; ++i) Click(toolbutton::kTurnOn);
            five->GetMotionTransform()->GetOrientation(after);
            EXPECT_GT(std::fabs(after[0] - before[0]) + std::fabs(after[1] - before[1]) + std::fabs(after[2] - before[2]),
                      4.0);
        });
    }
    // The same two-node plan of the upper row with the tooth in `slot` moved
    // by `move` while it is selected.
    void MakeOneToothPlan(int slot, const std::function<void(ToothActor*)>& move) {
        auto* tool = dynamic_cast<TreatmentTimelineTool*>(panel->GetOverlayRenderer()->GetTimeline());
        ASSERT_NE(tool, nullptr);
        Click(toolbutton::kPlanManagement);
        ASSERT_TRUE(tool->IsVisible());
        Click(toolbutton::kNewPlan);
        ToothActor* tooth = panel->GetCase().Arch()->GetTooth(slot);
        ASSERT_NE(tooth, nullptr);
        DoubleClickTooth(slot);
        ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), tooth);
        move(tooth);
        {
            platform::Responder notes([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
            Click(toolbutton::kAddBookmark);
        }
        DoubleClickTooth(slot);
        ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), nullptr);
        DropBookmark(toolbutton::kFirstUpperPlace, 0);
        DropBookmark(toolbutton::kFirstUpperPlace + 1, 0);
        ASSERT_EQ(tool->GetNodeCount(0), 2);
    }
    // The gum lines of the case's crowns, each in its tooth's own frame.
    void CaseGumLines(std::vector<Vector3d> (&lines)[40]) {
        IGumLineInfo* info = panel->GetCase().GetGumLineInfo();
        ASSERT_NE(info, nullptr);
        for (int slot = 1; slot <= 32; ++slot) {
            vtkPolyData* line = panel->GetCase().Arch()->GetTooth(slot) ? info->GetToothGumLine(slot) : nullptr;
            if (!line || !line->GetPoints()) continue;
            for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) {
                double p[3];
                line->GetPoint(i, p);
                lines[slot].emplace_back(p[0], p[1], p[2]);
            }
        }
    }
    PanelPartFactory parts;
    std::unique_ptr<CMalvoraApp> app;
    QWidget* Widget() const { return panel->GetWidget(); }
    QImage Frame() const { return testsupport::SurfaceFrame(Widget()); }
    // Pixels of the frame on screen that change when the prop is hidden.
    int PixelsDrawnBy(vtkProp* prop) {
        const QImage shown = Frame();
        prop->SetVisibility(false);
        panel->Render();
        const QImage hidden = Frame();
        prop->SetVisibility(true);
        panel->Render();
        int changed = 0;
        for (int row = 0; row < shown.height(); ++row)
            for (int col = 0; col < shown.width(); ++col)
                if (shown.pixel(col, row) != hidden.pixel(col, row)) ++changed;
        return changed;
    }
    void PressButton28() {
        ImageButton button;
        button.SetId(toolbutton::kScreenShot);
        panel->OnToolButton(&button);
    }
    // Press at a, move to b in steps, and the frame as drawn just before the release.
    QImage Drag(QPoint a, QPoint b) {
        QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(Widget(), a + (b - a) * i / 4);
        QApplication::processEvents();
        const QImage frame = Frame();
        QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, b);
        QApplication::processEvents();
        return frame;
    }
    // The file's pixels against the frame's, the region one pixel inside the band.
    void ExpectPicture(const std::string& bytes, const QImage& frame, QPoint a, QPoint b) {
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(shots::U32(bytes, 2), bytes.size());
        EXPECT_EQ(shots::U16(bytes, 28), 24);
        const int width = static_cast<int>(shots::U32(bytes, 18)), height = static_cast<int>(shots::U32(bytes, 22));
        const int left = std::min(a.x(), b.x()) + 1, top = std::min(a.y(), b.y()) + 1;
        EXPECT_EQ(width, std::abs(b.x() - a.x()) - 2);
        EXPECT_EQ(height, std::abs(b.y() - a.y()) - 2);
        const int rowBytes = (24 * width + 31) / 32 * 4;
        ASSERT_EQ(bytes.size(), 54u + static_cast<std::size_t>(rowBytes) * height);
        int mismatches = 0;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                // Rows run bottom-up in the file.
                const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - row) * rowBytes + col * 3;
                const QRgb drawn = frame.pixel(left + col, top + row);
                const QRgb stored = qRgb(static_cast<unsigned char>(bytes[at + 2]),
                                         static_cast<unsigned char>(bytes[at + 1]),
                                         static_cast<unsigned char>(bytes[at]));
                if (drawn != stored && mismatches++ < 5)
                    ADD_FAILURE() << "at " << col << "," << row << " drawn " << std::hex << drawn << " stored " << stored;
            }
        EXPECT_EQ(mismatches, 0);
    }
};

