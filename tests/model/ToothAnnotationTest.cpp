// Tip and torque of the sample's teeth against the occlusal planes and the
// arch forms, and the measuring rod's pieces.
#include "AnnotatedSample.h"

#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/ToothAnnotation.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkProperty.h>
#include <vtkProp3DCollection.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>

namespace {

double Extent(vtkActor* a, int axis) {
    double b[6];
    a->GetBounds(b);
    return b[2 * axis + 1] - b[2 * axis];
}

int PartCount(ToothAnnotation& annotation) { return annotation.GetParts()->GetParts()->GetNumberOfItems(); }

// cos of the angle between the arch form's direction at the tooth and the
// tooth's mesio-distal axis, both in the occlusal plane of its jaw.
double CosToChart(fixtures::AnnotatedSample& s, int slot) {
    ToothActor* tooth = s.arch()->GetTooth(slot);
    const int jaw = slot < 17 ? 0 : 1;
    Vector3d a = s.plane.ProjectVectorOntoPlane(s.charts.GetArchTangentAtTooth(slot), jaw);
    const Vector3d x = tooth->GetFrame(1)->XVector;
    double out[3];
    tooth->GetWorldTransformRef(false)->TransformVector(&x.x, out);
    Vector3d b = s.plane.ProjectVectorOntoPlane(Vector3d(out[0], out[1], out[2]), jaw);
    a.Normalize();
    b.Normalize();
    return a.Dot(b);
}

}  // namespace

TEST(ToothAnnotation, UprightTeethReadNoTipOrTorqueAndTurnsReadAsTheirShare) {
    fixtures::AnnotatedSample s;
    ASSERT_TRUE(s.ok);
    for (int slot = 1; slot <= 32; ++slot) {
        ToothActor* tooth = s.arch()->GetTooth(slot);
        if (tooth == nullptr) continue;
        EXPECT_NEAR(tooth->GetAnnotation()->GetTip(), 0.0, 0.5) << slot;
        EXPECT_NEAR(tooth->GetAnnotation()->GetTorque(), 0.0, 0.5) << slot;
        EXPECT_EQ(tooth->GetAnnotation()->GetCamera(), s.panel.GetViewCamera()) << slot;
        // The highest points of the crowns lie in the occlusal plane.
        EXPECT_NEAR(tooth->GetOcclusalHeight(), 0.0, 0.3) << slot;
    }

    for (int slot : {8, 24}) {
        ToothActor* tooth = s.arch()->GetTooth(slot);
        const double c = CosToChart(s, slot);
        const double share = 5.0 * std::fabs(c), crossShare = 5.0 * std::sqrt(std::max(0.0, 1.0 - c * c));
        struct Turn {
            Vector3f axis;
            bool tip;
        };
        for (const Turn& turn : {Turn{Vector3f(0, 1, 0), true}, Turn{Vector3f(1, 0, 0), false}}) {
            ToothAnnotation* annotation = tooth->GetAnnotation();
            const double tip = annotation->GetTip(), torque = annotation->GetTorque();
            tooth->GetMotionTransform()->RotateWXYZAbout(5.0f, turn.axis, Vector3f(0, 0, 0), turn.tip ? 1 : 0);
            tooth->SetMoved(true);
            tooth->UpdateAnnotation();
            const double changed = turn.tip ? annotation->GetTip() - tip : annotation->GetTorque() - torque;
            const double other = turn.tip ? annotation->GetTorque() - torque : annotation->GetTip() - tip;
            EXPECT_NEAR(std::fabs(changed), share, 0.1) << slot << (turn.tip ? " tip" : " torque");
            EXPECT_LT(std::fabs(other), crossShare + 0.1) << slot;
            tooth->GetMotionTransform()->Reset();
            tooth->SetMoved(true);
            tooth->UpdateAnnotation();
        }
    }

    // Only jaws 0 and 1 are annotated; the annotation follows its visibility.
    s.arch()->UpdateAnnotations(2);
    ToothActor* tooth = s.arch()->GetTooth(8);
    EXPECT_FALSE(tooth->GetAnnotation()->IsVisible());
    tooth->SetAnnotationVisible(true);
    EXPECT_TRUE(tooth->IsAnnotationShown());
    EXPECT_TRUE(tooth->GetAnnotation()->GetParts()->GetVisibility());
}

TEST(ToothAnnotation, TheMeasuringRodAlternatesRedAndWhitePieces) {
    ToothAnnotation annotation;
    const Vector3d top(1, 2, 10), down(0, 0, -1);

    annotation.BuildScale(top, down, 4.5, top + down * 4.5);
    const double pieces[3] = {2.0, 1.0, 1.5};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(annotation.GetScalePart(i), nullptr) << i;
        EXPECT_NEAR(Extent(annotation.GetScalePart(i), 2), pieces[i], 1e-5) << i;
    }
    EXPECT_EQ(annotation.GetScalePart(3), nullptr);
    double colour[3];
    annotation.GetScalePart(0)->GetProperty()->GetColor(colour);
    EXPECT_NEAR(colour[1], 0.365, 1e-9);
    annotation.GetScalePart(1)->GetProperty()->GetColor(colour);
    EXPECT_EQ(colour[1], 1.0);
    const double* centre = annotation.GetPlaneMarker()->GetCenter();
    EXPECT_NEAR(centre[2], 5.5, 1e-6);

    // Length 0: one empty piece, the ball at the top.
    annotation.BuildScale(top, down, 0.0, top);
    ASSERT_NE(annotation.GetScalePart(0), nullptr);
    EXPECT_NEAR(Extent(annotation.GetScalePart(0), 1), 0.0, 1e-6);  // unturned: height along Y
    EXPECT_EQ(annotation.GetScalePart(1), nullptr);
    EXPECT_EQ(PartCount(annotation), 2);  // the piece and the ball

    // A long rod, then a short one: none of the long one's pieces stay.
    annotation.BuildScale(top, down, 12.0, top + down * 12.0);
    EXPECT_EQ(PartCount(annotation), 9 + 1);
    annotation.BuildScale(top, down, 2.5, top + down * 2.5);
    EXPECT_EQ(PartCount(annotation), 2 + 1);
}
