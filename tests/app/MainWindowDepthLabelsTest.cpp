// The depth labels of the contacts round the selected tooth, as the program
// window shows them: each by the contact it measures, none over another.
#include "MainWindowShots.h"

#include "collision/CollDisplayAssembly.h"
#include "collision/CollMouthType.h"
#include "scene/TextLabelFollower.h"
#include "scene/ViewCamera.h"

#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkProp3DCollection.h>

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Point3 {
    double x, y, z;
};

// Where two teeth come closest: the middle of their nearest pair of mesh
// points, in the scene.
Point3 ClosestApproach(ToothActor* a, ToothActor* b) {
    auto worldPoints = [](ToothActor* t) {
        vtkNew<vtkTransform> world;
        t->GetWorldTransform(world, false);
        std::vector<Point3> out;
        vtkPolyData* mesh = t->GetMesh();
        for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); i += 2) {
            double p[3];
            world->TransformPoint(mesh->GetPoint(i), p);
            out.push_back({p[0], p[1], p[2]});
        }
        return out;
    };
    const std::vector<Point3> pa = worldPoints(a), pb = worldPoints(b);
    double best = std::numeric_limits<double>::max();
    Point3 mid{0, 0, 0};
    for (const Point3& p : pa)
        for (const Point3& q : pb) {
            const double d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
            if (d < best) {
                best = d;
                mid = {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
            }
        }
    return mid;
}

}  // namespace

class MainWindowDepthLabels : public MainWindowShots {
protected:
    QPointF Display(const Point3& p) {
        double d[3];
        panel->CaseWindow().GetSceneRenderer()->WorldToDisplay(p.x, p.y, p.z, d);
        return QPointF(d[0], d[1]);
    }
    // The label's drawn rectangle on the display: its text's corners carried
    // by the label's matrix, which turns the text to the camera.
    QRectF Drawn(TextLabelFollower* label) {
        label->GetMapper()->Update();
        double b[6];
        label->GetMapper()->GetBounds(b);
        vtkNew<vtkMatrix4x4> m;
        label->GetMatrix(m);
        double left = 1e30, right = -1e30, bottom = 1e30, top = -1e30;
        for (int i = 0; i < 8; ++i) {
            const double local[4] = {b[i & 1], b[2 + ((i >> 1) & 1)], b[4 + ((i >> 2) & 1)], 1.0};
            double w[4];
            m->MultiplyPoint(local, w);
            const QPointF p = Display({w[0] / w[3], w[1] / w[3], w[2] / w[3]});
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            bottom = std::min(bottom, p.y());
            top = std::max(top, p.y());
        }
        // Display rows count up from the bottom; the rectangle keeps them so.
        return QRectF(left, bottom, right - left, top - bottom);
    }
};

TEST_F(MainWindowDepthLabels, EachLabelStandsByItsContactAndNoneCoversAnother) {
    StartProgram();
    DentalArchAssembly* arch = panel->GetCase().Arch();
    ImageButton button;
    for (int id : {toolbutton::kIntraArchCollisions, toolbutton::kInterArchCollisions, toolbutton::kFrontView}) {
        button.SetId(id);
        panel->OnToolButton(&button);
    }
    // Display pixels to a millimetre in the parallel view.
    const double pixelsPerMm = Widget()->height() / (2.0 * panel->GetCamera()->GetParallelScale());
    // The lower and upper central incisors, whose contacts crowd the middle.
    for (int slot : {8, 25, 24}) {
        SCOPED_TRACE(slot);
        ToothActor* tooth = arch->GetTooth(slot);
        int x, y;
        DisplayPointOf(tooth, x, y);
        DoubleClickAt(x, y);
        ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), tooth);
        panel->Render();
        std::vector<TextLabelFollower*> labels;
        vtkProp3DCollection* parts = arch->GetCollisionLabels()->GetParts();
        vtkCollectionSimpleIterator it;
        parts->InitTraversal(it);
        while (vtkProp3D* part = parts->GetNextProp3D(it)) labels.push_back(TextLabelFollower::SafeDownCast(part));
        // The records the labels stand for, in the same order: the tooth's
        // neighbours and opposing teeth within reach.
        std::vector<const CollPairType*> shown;
        for (const CollPairType& r : arch->GetCollisionEngine()->getPairs())
            if (r.depth > -10.0f && (r.toothA == slot || r.toothB == slot)) shown.push_back(&r);
        ASSERT_GE(shown.size(), 3u);
        ASSERT_EQ(labels.size(), shown.size());

        std::vector<QRectF> boxes;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            ASSERT_NE(labels[i], nullptr);
            const CollPairType& r = *shown[i];
            SCOPED_TRACE(std::to_string(r.toothA) + "-" + std::to_string(r.toothB));
            const QRectF box = Drawn(labels[i]);
            ASSERT_GT(box.width(), 10.0);
            ASSERT_GT(box.height(), 5.0);
            boxes.push_back(box);
            // Within 4 mm of where the two teeth come closest: beside the
            // contact, or one label further out where the contacts crowd.
            const QPointF contact = Display(ClosestApproach(arch->GetTooth(r.toothA), arch->GetTooth(r.toothB)));
            const double dx = std::max({box.left() - contact.x(), 0.0, contact.x() - box.right()});
            const double dy = std::max({box.top() - contact.y(), 0.0, contact.y() - box.bottom()});
            EXPECT_LT(std::hypot(dx, dy), 4.0 * pixelsPerMm)
                << labels[i]->GetText() << " at " << box.x() << "," << box.y() << " contact " << contact.x() << ","
                << contact.y();
            // Within the view.
            EXPECT_TRUE(QRectF(0, 0, Widget()->width(), Widget()->height()).contains(box));
        }
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << labels[i]->GetText() << " and " << labels[j]->GetText();
        if (slot == 24) {
            panel->CaseWindow().GetSceneRenderer()->ResetCameraClippingRange();
            ExpectShot("malvora-depth-labels");
        }
        DoubleClickAt(x, y);
    }
}
