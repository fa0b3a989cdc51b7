// The overlay text actor and its mapper without drawing: defaults, anchors,
// the mapper rule, the property hand-over, scaled fitting, text encodings
// and the font fall-back.
#include "SceneFixtures.h"
#include "support/TestFolder.h"

#include "controls/DebugLogStream.h"

#include "scene/OverlayTextMapper.h"
#include "scene/vtkMyTextActor.h"

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scenetest::ErrorLog;

// Gives each test a 400 by 300 window with one renderer, so that viewport coordinates can be
// turned into pixels. The tests call the actor's RenderOpaqueGeometry themselves instead of
// rendering the window.
class TextActorTest : public ::testing::Test {
protected:
    void SetUp() override {
        window->SetSize(400, 300);
        window->AddRenderer(renderer);
    }
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
    vtkNew<vtkMyTextActor> actor;
};

TEST_F(TextActorTest, NewActorDefaults) {
    EXPECT_EQ(actor->GetMinimumSize()[0], 10);
    EXPECT_EQ(actor->GetMinimumSize()[1], 10);
    EXPECT_FLOAT_EQ(actor->GetMaximumLineHeight(), 1.0f);
    EXPECT_EQ(actor->GetScaledText(), 0);
    EXPECT_EQ(actor->GetAlignmentPoint(), 0);
    EXPECT_STREQ(actor->GetClassName(), "vtkMyTextActor");
    EXPECT_TRUE(actor->IsA("vtkActor2D"));
    EXPECT_TRUE(actor->GetMapper()->IsA("vtkTextMapper"));
    EXPECT_TRUE(actor->GetMapper()->IsA("OverlayTextMapper"));
    EXPECT_EQ(actor->GetPositionCoordinate()->GetCoordinateSystem(), VTK_VIEWPORT);
    EXPECT_EQ(actor->GetTextProperty()->GetFontFamily(), VTK_FONT_FILE);
    EXPECT_EQ(actor->GetTextProperty()->GetFontFile(), OverlayTextMapper::GetLatinFontFile());

    // Values out of range are clamped to 0..8, one number for each of the nine anchor positions:
    // -3 becomes 0 and 12 becomes 8.
    actor->SetAlignmentPoint(-3);
    EXPECT_EQ(actor->GetAlignmentPoint(), 0);
    actor->SetAlignmentPoint(12);
    EXPECT_EQ(actor->GetAlignmentPoint(), 8);
}

TEST_F(TextActorTest, AnchorOfEachAlignmentPointOfTheBox) {
    actor->SetPosition(100, 40);
    actor->GetPosition2Coordinate()->SetCoordinateSystemToViewport();
    actor->GetPosition2Coordinate()->SetValue(200, 100);  // relative: the box ends at (300, 140)
    // Points count from the lower left, row by row: the column is point % 3 and the row is point /
    // 3. Point 5 is column 2, row 1, so x = 100 + 2 * 100 = 300 and y = 40 + 1 * 50 = 90.
    const int expected[9][2] = {{100, 40}, {200, 40}, {300, 40}, {100, 90}, {200, 90},
                                {300, 90}, {100, 140}, {200, 140}, {300, 140}};
    for (int point = 0; point < 9; ++point) {
        actor->SetAlignmentPoint(point);
        // The anchor is worked out during this call, so it has to run after each new alignment
        // point and before the anchor is read.
        actor->RenderOpaqueGeometry(renderer);
        const double* anchor = actor->GetActualPositionCoordinate()->GetComputedDoubleViewportValue(renderer);
        EXPECT_NEAR(anchor[0], expected[point][0], 1e-6) << point;
        EXPECT_NEAR(anchor[1], expected[point][1], 1e-6) << point;
    }
    // The anchor is kept as a fraction of the viewport, which is why the pixel values above are
    // compared with a small tolerance.
    EXPECT_EQ(actor->GetActualPositionCoordinate()->GetCoordinateSystem(), VTK_NORMALIZED_VIEWPORT);
}

TEST_F(TextActorTest, OnlyTextMappersAreTaken) {
    ErrorLog errors(actor);
    vtkMapper2D* before = actor->GetMapper();
    vtkNew<vtkPolyDataMapper2D> other;
    // The cast hands the mapper over as a general vtkMapper2D, so the wrong type is found at run
    // time: the error is reported and the earlier mapper stays in place.
    actor->SetMapper(static_cast<vtkMapper2D*>(other));
    EXPECT_TRUE(errors.Saw("Must use vtkTextMapper for this class"));
    EXPECT_EQ(actor->GetMapper(), before);

    vtkNew<vtkTextMapper> plain;
    actor->SetMapper(plain.GetPointer());
    EXPECT_EQ(actor->GetMapper(), plain.GetPointer());
    // The actor passes its text on to whichever mapper it holds, so the text can be read back from
    // the plain one.
    actor->SetInput("x");
    EXPECT_STREQ(plain->GetInput(), "x");

    // Without a mapper: reported, nothing set, nothing drawn.
    actor->SetMapper(static_cast<vtkTextMapper*>(nullptr));
    actor->SetInput("y");
    EXPECT_TRUE(errors.Saw("Actor has not vtkTextMapper"));
    EXPECT_EQ(actor->GetInput(), nullptr);
    EXPECT_EQ(actor->RenderOpaqueGeometry(renderer), 0);
    EXPECT_TRUE(errors.Saw("Need mapper to render text actor"));
}

TEST_F(TextActorTest, FirstPropertyChangeBringsTheFaceFileToTheMapper) {
    auto* mapper = vtkTextMapper::SafeDownCast(actor->GetMapper());
    // This first render leaves the mapper's own text property alone, because the actor's property
    // has not been changed since the actor was made.
    actor->RenderOpaqueGeometry(renderer);
    EXPECT_NE(mapper->GetTextProperty()->GetFontFamily(), VTK_FONT_FILE);  // still the mapper's own
    // The new colour has to differ from the current one, because VTK setters leave the modified
    // time alone when the value stays the same. The next render then brings the whole property to
    // the mapper, the font file as well as the colour.
    actor->GetTextProperty()->SetColor(1, 0.5, 0);  // white is the default already
    actor->RenderOpaqueGeometry(renderer);
    EXPECT_EQ(mapper->GetTextProperty()->GetFontFamily(), VTK_FONT_FILE);
    // Stops the test on a null file name, since the next line builds a std::string from it.
    ASSERT_NE(mapper->GetTextProperty()->GetFontFile(), nullptr);
    EXPECT_EQ(std::string(mapper->GetTextProperty()->GetFontFile()), OverlayTextMapper::GetLatinFontFile());
    EXPECT_DOUBLE_EQ(mapper->GetTextProperty()->GetColor()[1], 0.5);
}

TEST_F(TextActorTest, ScaledTextRefitsOnlyForChangesOfMoreThanOnePixel) {
    actor->SetInput("Step 12");
    actor->ScaledTextOn();
    actor->SetPosition(20, 20);
    actor->GetPosition2Coordinate()->SetCoordinateSystemToViewport();
    actor->GetPosition2Coordinate()->SetValue(200, 60);
    auto* mapper = vtkTextMapper::SafeDownCast(actor->GetMapper());
    actor->RenderOpaqueGeometry(renderer);
    const int fitted = mapper->GetTextProperty()->GetFontSize();
    // 12 is the default size of a vtkTextProperty, so a larger value shows that the text was
    // fitted to the 200 by 60 box.
    EXPECT_GT(fitted, 12);

    // Shrinking the box by one pixel keeps the size; by two (in all) refits.
    window->SetSize(400, 300);
    // Both sides shrink by one pixel, from 200 by 60 to 199 by 59, which is within the tolerance,
    // so the font size must stay exactly the same.
    actor->GetPosition2Coordinate()->SetValue(199, 59);
    window->Modified();
    actor->RenderOpaqueGeometry(renderer);
    EXPECT_EQ(mapper->GetTextProperty()->GetFontSize(), fitted);
    // 120 by 36 is 60 percent of the first box on both sides, far past the tolerance, so a smaller
    // font must come out.
    actor->GetPosition2Coordinate()->SetValue(120, 36);
    window->Modified();
    actor->RenderOpaqueGeometry(renderer);
    EXPECT_LT(mapper->GetTextProperty()->GetFontSize(), fitted);

    // A box below the minimum size is fitted as the minimum size.
    vtkNew<vtkMyTextActor> tiny, minimum;
    // Both actors get the same text and the same minimum of 60 by 30. One box is then set to 4 by
    // 3 and the other to exactly the minimum, so equal font sizes show that the small box was
    // raised to the minimum before fitting.
    for (vtkMyTextActor* a : {tiny.GetPointer(), minimum.GetPointer()}) {
        a->SetInput("Step 12");
        a->ScaledTextOn();
        a->SetMinimumSize(60, 30);
        a->SetPosition(20, 20);
        a->GetPosition2Coordinate()->SetCoordinateSystemToViewport();
    }
    tiny->GetPosition2Coordinate()->SetValue(4, 3);
    minimum->GetPosition2Coordinate()->SetValue(60, 30);
    tiny->RenderOpaqueGeometry(renderer);
    minimum->RenderOpaqueGeometry(renderer);
    EXPECT_EQ(vtkTextMapper::SafeDownCast(tiny->GetMapper())->GetTextProperty()->GetFontSize(),
              vtkTextMapper::SafeDownCast(minimum->GetMapper())->GetTextProperty()->GetFontSize());
}

TEST_F(TextActorTest, ShallowCopyTakesTheTextSettingsOnlyFromATextActor) {
    vtkNew<vtkMyTextActor> source;
    source->SetMinimumSize(30, 12);
    source->SetMaximumLineHeight(0.5f);
    source->ScaledTextOn();
    source->SetAlignmentPoint(4);
    source->SetPosition(7, 9);
    actor->ShallowCopy(source);
    EXPECT_EQ(actor->GetMinimumSize()[0], 30);
    EXPECT_FLOAT_EQ(actor->GetMaximumLineHeight(), 0.5f);
    EXPECT_EQ(actor->GetScaledText(), 1);
    EXPECT_EQ(actor->GetAlignmentPoint(), 4);
    // The pointers are compared, not the values: after the copy a colour set through one actor
    // also shows in the other.
    EXPECT_EQ(actor->GetTextProperty(), source->GetTextProperty());  // shared
    EXPECT_DOUBLE_EQ(actor->GetPosition()[0], 7.0);

    vtkNew<vtkMyTextActor> other;
    vtkNew<vtkActor2D> plain;
    plain->SetPosition(3, 4);
    // A plain vtkActor2D has no text settings to give, so only what the base class knows, such as
    // the position, is taken and the text settings keep their defaults.
    other->ShallowCopy(plain);
    EXPECT_EQ(other->GetAlignmentPoint(), 0);
    EXPECT_EQ(other->GetMinimumSize()[0], 10);
    EXPECT_DOUBLE_EQ(other->GetPosition()[1], 4.0);
}

TEST_F(TextActorTest, LongLinesAreMeasuredWhole) {
    auto* mapper = vtkTextMapper::SafeDownCast(actor->GetMapper());
    // The mapper is measured directly, without a render of the actor that could bring it the font
    // file, so the file is set on the mapper's own property.
    mapper->GetTextProperty()->SetFontFamily(VTK_FONT_FILE);
    mapper->GetTextProperty()->SetFontFile(OverlayTextMapper::GetLatinFontFile().c_str());
    int ten[2], line[2];
    actor->SetInput(std::string(10, 'W').c_str());
    mapper->GetSize(renderer, ten);
    actor->SetInput(std::string(300, 'W').c_str());
    mapper->GetSize(renderer, line);
    // 300 letters should be 30 times as wide as 10. The tolerance is the width of ten letters, so
    // a line cut well short of its end fails.
    EXPECT_NEAR(line[0], 30 * ten[0], ten[0]);
}

TEST(OverlayTextMapper, TextIsUtf8AndGbkIsConverted) {
    vtkNew<vtkMyTextActor> actor;
    // Each character takes two bytes in GBK and three in UTF-8, so these four bytes come back as
    // six. The same text already in UTF-8 must then pass through unchanged.
    actor->SetInput("\xD1\xC0\xB3\xDD");  // "牙齿" in GBK
    EXPECT_STREQ(actor->GetInput(), "\xE7\x89\x99\xE9\xBD\xBF");
    actor->SetInput("\xE7\x89\x99\xE9\xBD\xBF");
    EXPECT_STREQ(actor->GetInput(), "\xE7\x89\x99\xE9\xBD\xBF");
    char value[32];
    // ASCII and GBK bytes mixed in one string: 12.5 prints as 12.50, and the two bytes of the
    // degree sign become C2 B0 in UTF-8.
    std::snprintf(value, sizeof value, "%0.2f \xA1\xE3", 12.5);  // the degree sign in GBK
    actor->SetInput(value);
    EXPECT_STREQ(actor->GetInput(), "12.50 \xC2\xB0");
    // What counts is the code point and not the byte length: the degree sign is U+00B0, within
    // Latin-1 although it takes two bytes, while U+7259 lies beyond it.
    EXPECT_FALSE(OverlayTextMapper::IsBeyondLatin1("12.50 \xC2\xB0"));
    EXPECT_TRUE(OverlayTextMapper::IsBeyondLatin1("\xE7\x89\x99"));
}

TEST(OverlayTextMapper, MissingFaceFilesFallBackToTheOtherFontThenTheBuiltInOne) {
    TestFolder folder;
    // The two font files are static settings shared by all mappers, so they are saved here and put
    // back at the end; other tests compare against them.
    const std::string latin = OverlayTextMapper::GetLatinFontFile();
    const std::string cjk = OverlayTextMapper::GetCjkFontFile();
    // A path in the test's own folder where no file is ever made.
    const std::string missing = (folder.path() / "gone.ttf").string();
    EXPECT_EQ(OverlayTextMapper::ResolveFontFile(latin, false), latin);
    // The second argument asks for a font for text beyond Latin-1, so the CJK file is chosen
    // although the Latin one was requested and exists.
    EXPECT_EQ(OverlayTextMapper::ResolveFontFile(latin, true), cjk);
    EXPECT_EQ(OverlayTextMapper::ResolveFontFile("", false), "");
    EXPECT_EQ(OverlayTextMapper::ResolveFontFile(missing, false), latin);

    // Now the Latin file is missing as well, so the search goes on to the CJK file.
    OverlayTextMapper::SetLatinFontFile(missing);
    EXPECT_EQ(OverlayTextMapper::ResolveFontFile(missing, false), cjk);
    // However often it is asked for, a missing file is logged once.
    const std::string log = TestFolder::ReadFile(DebugLogStream::DefaultPath());
    std::size_t count = 0;
    // The missing path has been asked for twice by now, and the search moves on one character
    // after each hit to count every mention in the log.
    for (std::size_t at = log.find(missing); at != std::string::npos; at = log.find(missing, at + 1)) ++count;
    EXPECT_EQ(count, 1u);
    OverlayTextMapper::SetCjkFontFile(missing);
    // With both files missing nothing is left to name, and the empty result stands for the
    // built-in font.
    EXPECT_EQ(OverlayTextMapper::ResolveFontFile(missing, true), "");
    OverlayTextMapper::SetLatinFontFile(latin);
    OverlayTextMapper::SetCjkFontFile(cjk);
}

}  // namespace
