// The sample laid out as a mouth, the way the occlusal plane, the standard
// views, the annotations and the gum build on it: seen from the front the
// patient's right is on the viewer's left, pose frames point X towards the
// previous tooth, and the occlusal planes face the biting side.
#include "AnnotatedSample.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothAnnotation.h"
#include "scene/ViewCamera.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <algorithm>
#include <memory>

namespace {

using fixtures::World;

Vector3d CrownCentre(ToothActor* tooth) {
    double b[6];
    tooth->GetMesh()->GetBounds(b);
    return World(tooth, Vector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2));
}

Vector3d WorldVector(ToothActor* tooth, const Vector3d& v) {
    double out[3];
    tooth->GetWorldTransformRef(false)->TransformVector(&v.x, out);
    return Vector3d(out[0], out[1], out[2]);
}

// Signed distance of a point from the jaw's occlusal plane, along its normal.
double AbovePlane(OcclusalPlane& plane, int jaw, const Vector3d& p) {
    const Vector3d normal = jaw == 0 ? plane.GetUpperNormal() : plane.GetLowerNormal();
    return (p - plane.ProjectPointOntoPlane(p, jaw)).Dot(normal);
}

class SampleLayout : public testing::Test {
protected:
    fixtures::AnnotatedSample s;
    DentalArchAssembly* arch() { return s.arch(); }
    ToothActor* Tooth(int slot) { return s.arch()->GetTooth(slot); }
};

}  // namespace

TEST_F(SampleLayout, FromTheFrontThePatientsRightIsOnTheViewersLeft) {
    ASSERT_TRUE(s.ok);
    // The view frame the working panel sets at case open: the upper plane's
    // forward and normal axes round the arch's back midpoint.
    arch()->ComputeMidlinePoints();
    vtkNew<ViewCamera> camera;
    ToothLocalFrame* frame = s.plane.GetUpperFrame();
    camera->SetViewFrame(Vector3f(arch()->GetPosteriorMidpoint()), Vector3f(frame->GetYAxis()),
                         Vector3f(frame->GetZAxis()));
    camera->ShowFrontView();
    vtkMatrix4x4* projection = camera->GetCompositeProjectionTransformMatrix(1.0, -1.0, 1.0);
    auto screenX = [&](int slot) {
        const Vector3d c = CrownCentre(Tooth(slot));
        const double in[4] = {c.x, c.y, c.z, 1.0};
        double out[4];
        projection->MultiplyPoint(in, out);
        return out[0] / out[3];
    };
    const struct {
        int left, right;  // on the screen
    } pairs[] = {{8, 9}, {25, 24}, {3, 14}, {30, 19}, {7, 8}, {9, 10}, {26, 25}, {24, 23}};
    for (const auto& p : pairs) EXPECT_LT(screenX(p.left), screenX(p.right)) << p.left << " left of " << p.right;
}

TEST_F(SampleLayout, PoseFramesPointXTowardsThePreviousTooth) {
    ASSERT_TRUE(s.ok);
    for (int slot = 1; slot <= 32; ++slot) {
        ToothActor* tooth = Tooth(slot);
        if (!tooth) continue;
        // The first tooth of a jaw has no previous one: its X points away from the next.
        const bool first = !Tooth(slot - 1) || slot == 17;
        const int other = first ? slot + 1 : slot - 1;
        ASSERT_NE(Tooth(other), nullptr) << slot;
        const Vector3d towards = (CrownCentre(Tooth(other)) - CrownCentre(tooth)) * (first ? -1.0 : 1.0);
        const Vector3d x = WorldVector(tooth, tooth->GetFrame(1)->GetXAxis());
        EXPECT_GT(x.Dot(towards), 0.9 * x.Length() * towards.Length()) << slot;
    }
}

TEST_F(SampleLayout, OcclusalNormalsPointFromTheRootsToTheCrownTips) {
    ASSERT_TRUE(s.ok);
    for (int jaw = 0; jaw < 2; ++jaw) {
        const Vector3d normal = jaw == 0 ? s.plane.GetUpperNormal() : s.plane.GetLowerNormal();
        for (int slot = jaw == 0 ? 1 : 17; slot <= (jaw == 0 ? 16 : 32); ++slot) {
            ToothActor* tooth = Tooth(slot);
            if (!tooth) continue;
            // From the pose origin at the gum line to the crown's tip.
            const Vector3d root = World(tooth, tooth->GetFrame(1)->HomePoint);
            const Vector3d tip = World(tooth, tooth->GetHighestPoint());
            const Vector3d up = tip - root;
            EXPECT_GT(normal.Dot(up), 0.9 * up.Length()) << "jaw " << jaw << " tooth " << slot;
        }
    }
}

TEST_F(SampleLayout, AnnotationRodsRunFromTheAxisEndTowardsThePlane) {
    ASSERT_TRUE(s.ok);
    for (int slot : {8, 24}) {
        SCOPED_TRACE(slot);
        const int jaw = slot < 17 ? 0 : 1;
        ToothAnnotation* annotation = Tooth(slot)->GetAnnotation();
        ASSERT_NE(annotation, nullptr);
        ASSERT_NE(annotation->GetPlaneMarker(), nullptr);
        Vector3d ball;
        ball.SetFromArray(annotation->GetPlaneMarker()->GetCenter());
        const double ballHeight = AbovePlane(s.plane, jaw, ball);
        // The axis runs up the crown towards the plane.
        EXPECT_GT(AbovePlane(s.plane, jaw, annotation->GetAxisEnd()), AbovePlane(s.plane, jaw, annotation->GetAxisStart()));
        // The ball stops half a millimetre short of the plane on the biting side.
        EXPECT_NEAR(ballHeight, 0.5, 1e-3);
        // The striped rod comes down from the top of the axis, beyond the
        // plane, and ends at the ball.
        double lowest = 1e9, highest = -1e9;
        for (int i = 0; i < ToothAnnotation::kScaleParts; ++i) {
            vtkActor* part = annotation->GetScalePart(i);
            if (!part) continue;
            const double* b = part->GetBounds();
            for (int corner = 0; corner < 8; ++corner) {
                const Vector3d p(b[corner & 1], b[2 + ((corner >> 1) & 1)], b[4 + ((corner >> 2) & 1)]);
                lowest = std::min(lowest, AbovePlane(s.plane, jaw, p));
                highest = std::max(highest, AbovePlane(s.plane, jaw, p));
            }
        }
        EXPECT_NEAR(lowest, ballHeight, 0.2);
        EXPECT_GT(highest, ballHeight + 5.0);
    }
}
