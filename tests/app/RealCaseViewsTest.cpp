// The real dentition opened by the program with its gum. Each view chosen by
// a click on its toolbar button through the window system draws the shown
// teeth in the middle of what the toolbar leaves of the view, whole; the gum
// the program builds meets every crown without creases.
// Before Qt, whose keywords are macros.
#include "support/GumFit.h"

#include "MainWindowShots.h"

#include "support/WindowSystemInput.h"

#include <vtkPoints.h>
#include <vtkTransform.h>

#include <QRectF>

#include <algorithm>
#include <string>

namespace {

using namespace testsupport;

class RealCaseInProgram : public MainWindowShots {
protected:
    void SetUp() override {
        MainWindowShots::SetUp();
        ASSERT_TRUE(xinput::Available()) << "the display has no X test extension";
    }
    // A click on the drawn toolbar button, as a mouse makes it.
    void ClickButton(int id) {
        const QPoint at = Where(id);
        ASSERT_GE(at.x(), 0) << "button " << id << " is not drawn";
        xinput::ClickOn(Widget(), at);
        xinput::Settle(200);
        panel->Render();
    }
    // Where the crowns of the shown jaws are drawn: every crown point's
    // display point (rows from the top), their bounding rectangle.
    QRectF DrawnTeeth() {
        DentalArchAssembly* arch = panel->GetCase().Arch();
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (int slot = 1; slot <= 32; ++slot) {
            ToothActor* tooth = arch->GetTooth(slot);
            if (!tooth || (slot < 17 ? arch->IsUpperJawHidden() : arch->IsLowerJawHidden())) continue;
            vtkPoints* points = tooth->GetMesh()->GetPoints();
            vtkTransform* world = tooth->GetWorldTransformRef(false);
            for (vtkIdType i = 0; i < points->GetNumberOfPoints(); i += 7) {
                double p[3], d[3];
                world->TransformPoint(points->GetPoint(i), p);
                panel->CaseWindow().GetSceneRenderer()->WorldToDisplay(p[0], p[1], p[2], d);
                for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], d[k]), hi[k] = std::max(hi[k], d[k]);
            }
        }
        const double h = Widget()->height();
        return QRectF(QPointF(lo[0], h - hi[1]), QPointF(hi[0], h - lo[1]));
    }
    // The lowest row of the toolbar's buttons as drawn (rows from the top).
    int ToolbarBottom() {
        int bottom = 0;
        for (int id : {0, 4, 10, 20, 28}) bottom = std::max(bottom, Where(id).y() + 3);
        return bottom;
    }
};

TEST_F(RealCaseInProgram, EachSideAndOcclusalViewDrawsTheTeethInTheMiddleBelowTheToolbar) {
    StartProgram(true, true);
    if (HasFatalFailure()) return;
    const int top = ToolbarBottom();
    ASSERT_GT(top, 20);
    const double width = Widget()->width(), height = Widget()->height();
    const struct {
        const char* name;
        std::vector<int> clicks;
    } views[] = {
        {"side-view-1", {toolbutton::kSideView1}},
        {"side-view-2", {toolbutton::kSideView2}},
        {"upper-occlusal", {toolbutton::kUpperJawOnly, toolbutton::kOcclusalView}},
        {"lower-occlusal", {toolbutton::kLowerJawOnly, toolbutton::kOcclusalView}},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        for (int id : v.clicks) {
            ClickButton(id);
            if (HasFatalFailure()) return;
        }
        const QRectF teeth = DrawnTeeth();
        ExpectShot(std::string("malvora-real-") + v.name);
        // Whole, below the toolbar and within the window.
        EXPECT_GT(teeth.top(), top) << "the teeth reach under the toolbar";
        EXPECT_GT(teeth.left(), 0);
        EXPECT_LT(teeth.right(), width);
        EXPECT_LT(teeth.bottom(), height);
        // In the middle of what is left, to a twentieth of it.
        EXPECT_NEAR(teeth.center().x(), width / 2, width / 20);
        EXPECT_NEAR(teeth.center().y(), (top + height) / 2, (height - top) / 20) << "toolbar ends at row " << top;
    }
}

// The gum as the program builds it at case open, on the teeth as the
// program has placed and drawn them: it meets every crown at its gum line,
// covers none, and its faces run without creases along the arch.
TEST_F(RealCaseInProgram, TheGumMeetsEveryCrownAndShowsNoCreases) {
    StartProgram(true, true);
    if (HasFatalFailure()) return;
    shots::GumInProgram gum(panel->GetCase().GetGingivaSurface());
    ASSERT_NE(gum.first, nullptr);
    std::vector<Vector3d> lines[40];
    CaseGumLines(lines);
    if (HasFatalFailure()) return;
    const GumFit fit = MeasureGumFit(panel->GetCase().Arch(), lines, gum.Mesh(0), gum.Mesh(1));
    EXPECT_TRUE(fit.Holds()) << fit.Describe();
    for (int jaw = 0; jaw < 2; ++jaw) {
        const Creases creases = FlankCreases(panel->GetCase().Arch(), lines, gum.Mesh(jaw), jaw);
        EXPECT_EQ(creases.count, 0) << (jaw == 0 ? "upper" : "lower") << " gum: " << creases.places;
    }
}

}  // namespace
