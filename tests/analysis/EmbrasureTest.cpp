// The embrasure view over the sample's upper jaw: the outlines, the contact
// points between neighbours, the axis lines and where they are drawn.
#include "analysis/CEmbrasureLine.h"
#include "analysis/EmbrasureLine.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "support/QImageBaseline.h"
#include "support/SampleArch.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Computes the embrasure view on the sample arch and checks it at three levels: the pixel mapping,
// the geometry of contacts and axis lines, and the drawn picture. The fixture prepares the plane
// that cuts the crowns, Keep selects the teeth that take part, and Centres supplies a point for
// each axis line. These three feed EmbrasureLine::Compute, or the same call on the widget. Teeth
// must be selected before Compute, because results reflect the extraction flags at the time of the
// call.
class Embrasures : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sample.arch);
        sample.arch->ResetPoseAndMoveFrames();
        plane.SetDentalArch(sample.arch);
        plane.RefreshPoints(0, true);
        plane.RefreshPoints(1, true);
        // The reference plane of the view runs through the crowns, not over
        // their cusp tips as the occlusal plane does: 4 mm further in.
        const Vector3d in = plane.GetUpperNormal().Scale(-4.0);
        Vector3d p[3];
        // The three points move by the same vector, so the plane stays parallel to the occlusal
        // plane. RefreshPoints has to come before this, since the shift starts from the points and
        // the normal it leaves behind.
        for (int i = 0; i < 3; ++i) p[i] = Vector3d::Add(plane.GetPlanePoint(0, i), in);
        plane.SetPlanePoints(0, p[0], p[1], p[2]);
        ASSERT_TRUE(plane.ComputePlaneEquation(0));
    }
    // Only the given upper teeth stay; the others are extracted.
    void Keep(std::set<int> kept) {
        // Writes the flag in both directions, so a second call with another set also brings teeth
        // back. The lower jaw is left alone.
        for (int slot = 1; slot <= 16; ++slot)
            if (ToothActor* t = sample.arch->GetTooth(slot)) t->SetExtracted(!kept.count(slot));
    }
    // Axis points: the middle of each tooth's crown.
    EmbrasureLine::AxisPoint Centres() {
        // The bounds are those of the mesh in its own coordinates, so their centre has to go
        // through the tooth's world transform before it can be compared with the plane. The lambda
        // keeps the fixture pointer and must not outlive the test.
        return [this](int slot) -> std::optional<Vector3d> {
            ToothActor* t = sample.arch->GetTooth(slot);
            if (!t) return std::nullopt;
            double b[6], c[3];
            t->GetMesh()->GetBounds(b);
            vtkNew<vtkTransform> world;
            t->GetWorldTransform(world, false);
            const double centre[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
            world->TransformPoint(centre, c);
            return Vector3d(c[0], c[1], c[2]);
        };
    }
    fixtures::SampleArch sample{false};
    OcclusalPlane plane;
};

}  // namespace

TEST(EmbrasurePixels, PlanePointsAreFivePixelsAMillimetreAboutTheOrigin) {
    const struct {
        // The mapping is 200 + 5x and 300 + 5y, with the fraction cut after the origin is added.
        // So 1.1 gives 205.5 and then 205, and -0.3 gives 298.5 and then 298; cutting the offset
        // -1.5 first would give 299.
        double x, y;
        int px, py;
    } cases[] = {{0, 0, 200, 300}, {-10, 4, 150, 320}, {1.1, -0.3, 205, 298}};
    for (const auto& c : cases) {
        int px = 0, py = 0;
        EmbrasureLine::ToPixel(c.x, c.y, px, py);
        EXPECT_EQ(px, c.px) << c.x;
        EXPECT_EQ(py, c.py) << c.y;
    }
}

TEST_F(Embrasures, ThreeTeethGiveTwoContactsAndAnExtractedMiddleToothJoinsItsNeighbours) {
    Keep({7, 8, 9});
    EmbrasureLine line;
    line.Compute(plane, *sample.arch, Centres());
    ASSERT_TRUE(line.IsComputed());
    EXPECT_EQ(line.GetEmbrasureCount(), 2);
    // A fatal check, because the sections are dereferenced below.
    for (int slot : {7, 8, 9}) ASSERT_NE(line.GetSection(slot), nullptr) << slot;
    // Each contact lies on the outline of one neighbour, close to the other's.
    auto nearest = [](vtkPolyData* section, const Vector3f& e) {
        // Measures to the outline's vertices, not to the edges between them. An empty outline
        // leaves 1e9 and fails both limits.
        double best = 1e9;
        for (vtkIdType i = 0; i < section->GetNumberOfPoints(); ++i) {
            double p[3];
            section->GetPoint(i, p);
            best = std::min(best, std::hypot(p[0] - e.x, p[1] - e.y, p[2] - e.z));
        }
        return best;
    };
    for (int k = 0; k < 2; ++k) {
        const Vector3f& e = line.GetEmbrasurePoint(k);
        // Contact k lies between slots 7 + k and 8 + k and sits on a vertex of the lower slot's
        // outline, hence the tight limit; the 2 mm for the other tooth leaves room for a gap.
        EXPECT_LT(nearest(line.GetSection(7 + k), e), 1e-3) << k;
        EXPECT_LT(nearest(line.GetSection(8 + k), e), 2.0) << k;
    }
    // The middle tooth's axis line: its foot lies on the line through both contacts.
    const EmbrasureLine::AxisEntry& entry = line.GetAxisEntry(0);
    ASSERT_TRUE(entry.IsSet());
    const Vector3f& e0 = line.GetEmbrasurePoint(0);
    const Vector3f& e1 = line.GetEmbrasurePoint(1);
    // The cross product in the plane is 0 when the foot and both contacts are in line. It equals
    // the foot's distance from the line times the distance between the contacts, so the tolerance
    // is not a plain length.
    const double cross = (e1.x - e0.x) * (entry.footY - e0.y) - (e1.y - e0.y) * (entry.footX - e0.x);
    EXPECT_NEAR(cross, 0, 1e-3);

    sample.arch->GetTooth(8)->SetExtracted(true);
    // The same object is computed again, so the section and the axis entry of slot 8 have to be
    // cleared and not left from the first run. The one contact now joins 7 and 9.
    line.Compute(plane, *sample.arch, Centres());
    EXPECT_EQ(line.GetEmbrasureCount(), 1);
    EXPECT_EQ(line.GetSection(8), nullptr);
    EXPECT_FALSE(line.GetAxisEntry(0).IsSet());
}

TEST_F(Embrasures, TwoTeethDrawOutlinesOnly) {
    Keep({8, 9});
    EmbrasureLine line;
    line.Compute(plane, *sample.arch, Centres());
    EXPECT_EQ(line.GetEmbrasureCount(), 1);
    // An axis line needs a contact on both sides of a tooth, and neither of two teeth has that.
    EXPECT_FALSE(line.GetAxisEntry(0).IsSet());
    QImage outlines(400, 420, QImage::Format_RGB32);
    // A new QImage has undefined contents, so without the fill the count of dark pixels would mean
    // nothing.
    outlines.fill(Qt::white);
    QPainter painter(&outlines);
    line.Draw(painter);
    // Painting has to be finished before the pixels are read.
    painter.end();
    int dark = 0;
    for (int y = 0; y < outlines.height(); ++y)
        for (int x = 0; x < outlines.width(); ++x) dark += qGray(outlines.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);
}

TEST_F(Embrasures, TheViewOfTheWholeUpperJaw) {
    CEmbrasureLine view;
    ASSERT_TRUE(view.CreateHidden(nullptr));
    view.Compute(plane, *sample.arch, Centres());
    EXPECT_GT(view.GetLine().GetEmbrasureCount(), 10);
    // The size is fixed before the grab so that the picture has the same dimensions as the
    // baseline.
    view.GetCanvas()->resize(400, 420);
    const QImage picture = view.GetCanvas()->grab().toImage();
    // Saved before the comparison, so the picture is there to look at when the match fails.
    picture.save(QString::fromStdString(testsupport::TestOutputFile("embrasure-view.png").string()));
    EXPECT_TRUE(testsupport::QImageMatchesBaseline(picture, "embrasure-view"));
}
