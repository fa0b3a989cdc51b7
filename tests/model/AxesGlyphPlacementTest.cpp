// The axes glyph placed on a tooth of the sample case and on its jaws.
#include "support/SampleArch.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"
#include "scene/AxesGlyphAssembly.h"

#include <gtest/gtest.h>

#include <vtkProp3DCollection.h>

namespace {

// Every one of the glyph's six parts must have its position at c. The count is asserted first, so
// the loop never asks for a part that is not there.
void ExpectAllArrowsAt(AxesGlyphAssembly* glyph, const Vector3d& c) {
    vtkProp3DCollection* parts = glyph->GetParts();
    ASSERT_EQ(parts->GetNumberOfItems(), 6);
    for (int i = 0; i < 6; ++i) {
        const double* p = vtkProp3D::SafeDownCast(parts->GetItemAsObject(i))->GetPosition();
        EXPECT_NEAR(p[0], c.x, 1e-4);
        EXPECT_NEAR(p[1], c.y, 1e-4);
        EXPECT_NEAR(p[2], c.z, 1e-4);
    }
}

vtkSmartPointer<AxesGlyphAssembly> PanelGlyph() {
    vtkSmartPointer<AxesGlyphAssembly> glyph;
    // New returns an object that already carries one reference. TakeReference adopts it, while
    // plain assignment would add a second one and the glyph would never be freed.
    glyph.TakeReference(AxesGlyphAssembly::New(0.006, 0.0075, 0.0075, 0, 0, 60, 60, 30, 24, 24));
    return glyph;
}

}  // namespace

TEST(AxesGlyphOnATooth, AllArrowsAtTheRotationCentre) {
    fixtures::SampleArch sample(false);
    sample.arch->ResetPoseAndMoveFrames();
    ToothActor* tooth = sample.arch->GetTooth(8);
    tooth->SetRotateCenter(1.0f, 2.0f, 3.0f);
    auto glyph = PanelGlyph();
    glyph->PlaceAtArchTooth(tooth, 2, true);
    const Vector3f r = tooth->GetRotateCenterWorld();
    // The rotation centre still has to go through the jaw's own placement to reach the spot where
    // the glyph stands.
    ExpectAllArrowsAt(glyph, tooth->GetJawAssembly()->TransformPoint(Vector3d(r.x, r.y, r.z)));
    // Without the centre: the frame's own origin.
    glyph->PlaceAtArchTooth(tooth, 2, false);
    ExpectAllArrowsAt(glyph, tooth->GetJawAssembly()->TransformPoint(tooth->GetFrame(2)->HomePoint));
    // A null tooth must simply be accepted. Nothing is checked afterwards, since getting past the
    // call is the test.
    glyph->PlaceAtArchTooth(nullptr, 2, true);
}

TEST(AxesGlyphOnAJaw, ReferencePointOrFrameOrigin) {
    fixtures::SampleArch sample(false);
    auto glyph = PanelGlyph();
    for (JawAssembly* jaw : {sample.arch->UpperJaw, sample.arch->LowerJaw}) {
        // With 1 the glyph goes to the jaw's reference point, and with 0 to the origin of its
        // frame.
        glyph->PlaceAtTooth(jaw, 1);
        const Vector3f r = jaw->GetReferencePoint();
        ExpectAllArrowsAt(glyph, Vector3d(r.x, r.y, r.z));
        glyph->PlaceAtTooth(jaw, 0);
        ExpectAllArrowsAt(glyph, jaw->GetFrame()->HomePoint);
    }
    glyph->PlaceAtTooth(nullptr, 1);
}
