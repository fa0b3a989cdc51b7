// The camera-facing text label: placed at its anchor point, turned about
// its user matrix's translation.
#include "scene/GlyphImageSource.h"
#include "scene/TextLabelFollower.h"

#include <vtkImageData.h>

#include <vtkAssembly.h>
#include <vtkAssemblyNode.h>
#include <vtkAssemblyPath.h>
#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include <gtest/gtest.h>

TEST(TextLabelFollower, MatrixPlacesAtTheAnchorAndTurnsAboutTheUserTranslation) {
    vtkNew<vtkCamera> parallel;  // looking along -z, view-up +y
    parallel->ParallelProjectionOn();
    parallel->SetPosition(0, 0, 10);
    parallel->SetFocalPoint(0, 0, 0);
    parallel->SetViewUp(0, 1, 0);

    vtkNew<TextLabelFollower> label;
    label->SetCamera(parallel);
    label->SetAnchorPoint(Vector3d(1, 2, 3));
    label->SetOrigin(0.5, 0, 0);
    label->SetPosition(50, 50, 50);  // not used
    vtkNew<vtkMatrix4x4> m;
    label->GetMatrix(m.GetPointer());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m->GetElement(r, c), r == c ? 1.0 : 0.0, 1e-12);
    // Minus the origin, then origin + anchor.
    EXPECT_NEAR(m->GetElement(0, 3), 1.0, 1e-12);
    EXPECT_NEAR(m->GetElement(1, 3), 2.0, 1e-12);
    EXPECT_NEAR(m->GetElement(2, 3), 3.0, 1e-12);

    // Camera looking along -x: the label turns to face +x, about the user
    // matrix's translation t, so t stays where it is.
    vtkNew<vtkCamera> side;
    side->ParallelProjectionOn();
    side->SetPosition(10, 0, 0);
    side->SetFocalPoint(0, 0, 0);
    side->SetViewUp(0, 0, 1);
    vtkNew<TextLabelFollower> turned;
    turned->SetCamera(side);
    vtkNew<vtkMatrix4x4> user;
    user->SetElement(0, 3, 4.0);
    user->SetElement(1, 3, 5.0);
    turned->SetUserMatrix(user);
    vtkNew<vtkMatrix4x4> t;
    turned->GetMatrix(t.GetPointer());
    const double at[4] = {0, 0, 0, 1};
    double out[4];
    t->MultiplyPoint(at, out);
    EXPECT_NEAR(out[0], 4.0, 1e-12);
    EXPECT_NEAR(out[1], 5.0, 1e-12);
    EXPECT_NEAR(out[2], 0.0, 1e-12);
    // The label's z axis (its face normal) points at the camera: +x.
    EXPECT_NEAR(t->GetElement(0, 2), 1.0, 1e-12);
    // The renderer reads the same matrix.
    vtkMatrix4x4* drawn = turned->GetMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_DOUBLE_EQ(drawn->GetElement(r, c), t->GetElement(r, c));
}

TEST(GlyphImageSource, DrawsTextIntoOneCellPerCharacter) {
    const char* face = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
    vtkSmartPointer<vtkImageData> empty = GlyphImageSource::RenderText(L"", 16, 255, 0, 0, face);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetDimensions()[0], 0);

    vtkSmartPointer<vtkImageData> image = GlyphImageSource::RenderText(L"HI", 24, 10, 20, 30, face);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDimensions()[0], 48);
    EXPECT_EQ(image->GetDimensions()[1], 24);
    int lit = 0, other = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) {
            auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
            if (p[0] == 10 && p[1] == 20 && p[2] == 30)
                ++lit;
            else if (p[0] || p[1] || p[2])
                ++other;
        }
    EXPECT_GT(lit, 50);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(GlyphImageSource::RenderText(L"x", 16, 1, 1, 1, "/nonexistent.ttf"), nullptr);
}

// A label that is a part of an assembly is drawn through the matrix the
// assembly's path gives it (poked in as its user matrix, which already holds
// the anchor): it stays at its anchor instead of moving twice as far.
TEST(TextLabelFollower, InsideAnAssemblyItIsDrawnAtItsAnchor) {
    vtkNew<vtkCamera> camera;
    vtkNew<TextLabelFollower> label;
    label->SetCamera(camera);
    label->SetAnchorPoint(Vector3d(10, 20, 30));
    vtkNew<vtkAssembly> assembly;
    assembly->AddPart(label);
    assembly->InitPathTraversal();
    vtkAssemblyPath* path = assembly->GetNextPath();
    ASSERT_NE(path, nullptr);
    vtkMatrix4x4* placed = path->GetLastNode()->GetMatrix();
    label->PokeMatrix(placed);
    vtkNew<vtkMatrix4x4> drawn;
    label->GetMatrix(drawn.GetPointer());
    label->PokeMatrix(nullptr);
    EXPECT_NEAR(drawn->GetElement(0, 3), 10.0, 1e-9);
    EXPECT_NEAR(drawn->GetElement(1, 3), 20.0, 1e-9);
    EXPECT_NEAR(drawn->GetElement(2, 3), 30.0, 1e-9);
    // Outside the path the label is placed as before.
    label->GetMatrix(drawn.GetPointer());
    EXPECT_NEAR(drawn->GetElement(0, 3), 10.0, 1e-9);
}
