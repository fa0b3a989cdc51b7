// The image actor's texture, built without OpenGL: colour key, power-of-two
// size, texture coordinates, scaling into the display extent; and the image
// button's hit test.
#include "SceneFixtures.h"
#include "support/TestFolder.h"

#include "scene/BitmapImageActor.h"
#include "scene/ImageButton.h"

#include <vtkNew.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using scenetest::MakePicture;
using scenetest::Rgb;

// Texels are four bytes, row after row. The row length is the width of the texture, not of the
// picture, so callers pass the size that MakeDataSuitable returned.
const unsigned char* Texel(const std::vector<unsigned char>& t, int xsize, int x, int y) {
    return &t[4 * (static_cast<std::size_t>(y) * xsize + x)];
}

TEST(ImageActorTexture, NearBlackTexelsAreKeyedOut) {
    // The values sit on both sides of the limit of 40: one channel at 40 is enough to keep a
    // texel, while (39, 0, 39) is keyed out.
    const Rgb colours[] = {{39, 39, 39}, {40, 0, 0}, {0, 0, 40}, {0, 40, 0}, {0, 0, 0}, {39, 0, 39}};
    const unsigned char alpha[] = {0, 255, 255, 255, 0, 0};
    vtkNew<vtkMyOpenGLImageActor> actor;
    actor->SetInput(MakePicture(6, 1, [&](int x, int) { return colours[x]; }));
    actor->SetDisplayExtent(0, 5, 0, 0, 0, 0);
    int xs = 0, ys = 0;
    const auto texture = actor->MakeDataSuitable(xs, ys);
    for (int x = 0; x < 6; ++x) {
        const unsigned char* t = Texel(texture, xs, x, 0);
        EXPECT_EQ(t[3], alpha[x]) << x;
        // Keying changes only the alpha; the red and blue values are still copied for keyed
        // texels.
        EXPECT_EQ(t[0], colours[x].r);
        EXPECT_EQ(t[2], colours[x].b);
    }
}

TEST(ImageActorTexture, PowerOfTwoTextureWithHalfTexelCoordinates) {
    vtkNew<vtkMyOpenGLImageActor> actor;
    actor->SetInput(MakePicture(100, 50, [](int x, int y) {
        return Rgb{static_cast<unsigned char>(100 + x), static_cast<unsigned char>(100 + y), 0};
    }));
    // The display extent is taken from the input at the first use.
    const float* bounds = actor->GetDisplayBounds();
    EXPECT_FLOAT_EQ(bounds[1], 99.0f);
    EXPECT_FLOAT_EQ(bounds[3], 49.0f);
    int xs = 0, ys = 0;
    const auto texture = actor->MakeDataSuitable(xs, ys);
    // Each side grows to the next power of two: 100 to 128 and 50 to 64.
    EXPECT_EQ(xs, 128);
    EXPECT_EQ(ys, 64);
    ASSERT_EQ(texture.size(), 128u * 64u * 4u);
    const double* t = actor->GetTCoords();
    // The corners point at texel centres. The picture's last column is texel 99, whose centre is
    // 99.5 / 128, so filtering does not reach the unused texels beyond it.
    const double expected[8] = {0.5 / 128, 0.5 / 64, 99.5 / 128, 0.5 / 64, 99.5 / 128, 49.5 / 64, 0.5 / 128, 49.5 / 64};
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(t[i], expected[i]) << i;
    const double* c = actor->GetCoords();
    EXPECT_DOUBLE_EQ(c[6], 99.0);
    EXPECT_DOUBLE_EQ(c[7], 49.0);
    // Copied one to one; texels past the picture stay keyed.
    EXPECT_EQ(Texel(texture, xs, 37, 21)[0], 137);
    // The picture encodes its own position, column in red and row in green, each plus 100; row 21
    // therefore reads 121.
    EXPECT_EQ(Texel(texture, xs, 37, 21)[1], 121);
    // Column 100 and row 50 are the first ones beyond the picture.
    EXPECT_EQ(Texel(texture, xs, 100, 10)[3], 0);
    EXPECT_EQ(Texel(texture, xs, 10, 50)[3], 0);
}

TEST(ImageActorTexture, LargerDisplayExtentScalesTheWholePictureNearestNeighbour) {
    vtkNew<vtkMyOpenGLImageActor> actor;
    actor->SetInput(MakePicture(100, 50, [](int x, int y) {
        return Rgb{static_cast<unsigned char>(100 + x), static_cast<unsigned char>(100 + y), 0};
    }));
    // Extents include both ends, so this is 106 by 56 texels, which still fits into 128 by 64.
    actor->SetDisplayExtent(0, 105, 0, 55, 0, 0);
    int xs = 0, ys = 0;
    const auto texture = actor->MakeDataSuitable(xs, ys);
    EXPECT_EQ(xs, 128);
    EXPECT_EQ(ys, 64);
    for (int y = 0; y < 56; ++y) {
        for (int x = 0; x < 106; ++x) {
            // The same float arithmetic as expected from the actor: divide by the enlargement,
            // then round to the nearest column. Display column 10 gives 9.43 + 0.5 and so picture
            // column 9; column 105 gives 99.06 + 0.5 and so 99, the last one.
            const int c = static_cast<int>(x / (106.0f / 100.0f) + 0.5f);
            const int r = static_cast<int>(y / (56.0f / 50.0f) + 0.5f);
            const unsigned char* t = Texel(texture, xs, x, y);
            ASSERT_EQ(t[0], 100 + c) << x << "," << y;
            ASSERT_EQ(t[1], 100 + r) << x << "," << y;
            ASSERT_EQ(t[3], 255);
        }
    }
    // Both far corners come from the picture's far corner: nothing is cut.
    EXPECT_EQ(Texel(texture, xs, 105, 55)[0], 199);
    EXPECT_EQ(Texel(texture, xs, 105, 55)[1], 149);
    EXPECT_DOUBLE_EQ(actor->GetCoords()[6], 105.0);
    EXPECT_DOUBLE_EQ(actor->GetBounds()[3], 55.0);
}

TEST(ImageActorTexture, ExtentsStartingPastZeroFillTheTextureFromItsFirstTexel) {
    // A piece of a split picture: columns 10 to 109 of a 100-wide extent.
    const int imageExtent[6] = {0, 99, 0, 3, 0, 0};
    std::vector<unsigned char> picture(100 * 4 * 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 100; ++x) picture[3 * (y * 100 + x)] = static_cast<unsigned char>(100 + x);
    const int display[6] = {10, 109, 0, 3, 0, 0};
    // Filled with a marker value, so that texels the copy leaves alone can be told from those it
    // writes as transparent.
    std::vector<unsigned char> texture(128 * 4 * 4, 0xEE);
    // The last argument is the number of texels to skip after each row: 128 in the texture less
    // the 100 columns shown.
    vtkMyOpenGLImageActor::CopyToTexture(picture.data(), 3, imageExtent, texture.data(), display, 28);
    // Texel 0 stands for display column 10, whose red is 100 + 10. Texel 89 is then column 99, the
    // picture's last, and texel 90 has no source.
    EXPECT_EQ(Texel(texture, 128, 0, 0)[0], 110);
    EXPECT_EQ(Texel(texture, 128, 89, 3)[0], 199);
    EXPECT_EQ(Texel(texture, 128, 90, 3)[3], 0);  // past the picture
    EXPECT_EQ(Texel(texture, 128, 100, 3)[3], 0xEE);  // the row gap is not written
}

TEST(ImageActorTexture, PicturesOfOtherComponentCountsAreReadWithTheirOwnStride) {
    const int extent[6] = {0, 2, 0, 0, 0, 0};
    const unsigned char rgba[] = {200, 10, 10, 0, 10, 200, 10, 0, 10, 10, 200, 0};
    const unsigned char grey[] = {20, 90, 250};
    const int display[6] = {0, 2, 0, 0, 0, 0};
    // One row of four texels, three used and one left as the gap.
    unsigned char texture[16] = {};
    vtkMyOpenGLImageActor::CopyToTexture(rgba, 4, extent, texture, display, 1);
    // With a stride of three bytes, texel 1 would start at the first pixel's alpha and read green
    // as 10 instead of 200.
    EXPECT_EQ(texture[4 + 1], 200);
    EXPECT_EQ(texture[8 + 2], 200);
    vtkMyOpenGLImageActor::CopyToTexture(grey, 1, extent, texture, display, 1);
    // A single grey value of 20 counts for all three channels, so this texel is keyed out; 90 and
    // 250 are copied into the colour channels.
    EXPECT_EQ(texture[3], 0);
    EXPECT_EQ(texture[4 + 0], 90);
    EXPECT_EQ(texture[8 + 1], 250);
}

TEST(ImageButton, HitTestTable) {
    ImageButton button;
    // A normal picture whose bounds run from 0.5 to 10.2 both ways.
    auto picture = MakePicture(2, 2, [](int, int) { return Rgb{200, 200, 200}; });
    // Two points at a spacing of 9.7 from an origin of 0.5 end at 10.2. The fractions matter,
    // because the hit test works on truncated values.
    picture->SetSpacing(9.7, 9.7, 1.0);
    picture->SetOrigin(0.5, 0.5, 0.0);
    button.SetImage(0, picture);
    button.SetImage(1, MakePicture(1, 1, [](int, int) { return Rgb{1, 2, 3}; }));
    const double* b = button.GetActor(0)->GetBounds();
    ASSERT_NEAR(b[0], 0.5, 1e-6);
    ASSERT_NEAR(b[1], 10.2, 1e-6);

    struct Case {
        float x, y;
        bool hit;
    };
    // Truncated: x in [0, 10), y in [0, 10).
    const Case cases[] = {{0.5f, 5.0f, true}, {5.0f, 0.5f, true}, {0.0f, 0.0f, true},  {9.9f, 9.9f, true},
                          {10.0f, 5.0f, false}, {5.0f, 10.0f, false}, {10.9f, 5.0f, false}, {-0.5f, 5.0f, true},
                          {-1.0f, 5.0f, false}, {5.0f, 11.0f, false}};
    // Truncation goes towards zero, so -0.5 becomes 0 and hits while -1 misses. At the upper end
    // 9.9 becomes 9 and hits, but 10 and 10.9 both become 10, which is already outside.
    for (const Case& c : cases) EXPECT_EQ(button.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

    // Only the second picture showing: the normal picture's bounds decide.
    button.ShowPressed(1);
    EXPECT_FALSE(button.GetActor(0)->GetVisibility());
    EXPECT_TRUE(button.GetActor(1)->GetVisibility());
    // The second picture is a single pixel and could not contain this point, so a hit shows that
    // the first picture's bounds are used although it is hidden.
    EXPECT_TRUE(button.HitTest(5.0f, 5.0f));
    EXPECT_FALSE(button.HitTest(10.5f, 5.0f));
    // Hidden: never.
    button.SetVisibility(0);
    EXPECT_FALSE(button.HitTest(5.0f, 5.0f));
    EXPECT_EQ(button.GetVisibility(), 0);
    button.SetVisibility(1);
    // Making the button visible turns on both pictures, including the one that ShowPressed had
    // hidden.
    EXPECT_TRUE(button.GetActor(0)->GetVisibility());
    EXPECT_TRUE(button.GetActor(1)->GetVisibility());
}

TEST(ImageButton, LoadsBmpFilesIntoEitherPicture) {
    TestFolder folder;
    const auto path = folder.path() / "face.bmp";
    scenetest::WritePictureBmp(path, MakePicture(6, 4, [](int x, int) { return Rgb{static_cast<unsigned char>(50 + x), 0, 0}; }));
    ImageButton button;
    button.LoadImageFile(1, path.string());
    vtkImageData* loaded = button.GetActor(1)->GetInput();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDimensions()[0], 6);
    EXPECT_EQ(loaded->GetDimensions()[1], 4);
    // Loading into one picture must leave the other without an input.
    EXPECT_EQ(button.GetActor(0)->GetInput(), nullptr);
    // Six columns at unit spacing run from 0 to 5.
    EXPECT_NEAR(button.GetActor(1)->GetBounds()[1], 5.0, 1e-9);
}

TEST(ImageButton, IdReachesBothPicturesAndRenderersAreLeftClean) {
    vtkNew<vtkRenderer> renderer;
    {
        // The inner block destroys the button while the renderer is still alive, so the count
        // after it shows whether the destructor removed both actors.
        ImageButton button;
        button.SetId(51);
        EXPECT_EQ(button.GetId(), 51);
        EXPECT_EQ(button.GetActor(0)->GetButtonId(), 51);
        EXPECT_EQ(button.GetActor(1)->GetButtonId(), 51);
        // Only indices 0 and 1 have a picture; this one must give null.
        EXPECT_EQ(button.GetActor(2), nullptr);
        button.AddToRenderer(renderer);
        EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 2);
        button.SetPosition(3, 4, 5);
        EXPECT_DOUBLE_EQ(button.GetActor(1)->GetPosition()[1], 4.0);
    }
    EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 0);
    ImageButton neverAdded;  // destroyed without a renderer
}

}  // namespace
