// What the scene classes draw, read back from the pixels: picking among an
// object's parts, the image actor's passes and colour key, the polydata
// mapper's colour rule, overlay text (encodings, shadow, fonts), and the
// scene-basics picture.
#include "../SceneFixtures.h"
#include "support/ImageBaseline.h"
#include "support/TestFolder.h"

#include "core/ResFilesCollection.h"
#include "scene/BackgroundRenderer.h"
#include "scene/BitmapImageActor.h"
#include "scene/ImageButton.h"
#include "scene/OverlayTextMapper.h"
#include "scene/SceneRenderer.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyOpenGLPolyDataMapper.h"
#include "scene/vtkMyTextActor.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkPlaneSource.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkTextProperty.h>
#include <vtkUnsignedCharArray.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scenetest::ErrorLog;
using scenetest::MakePicture;
using scenetest::Rgb;
using scenetest::Solid;
using scenetest::Square;

// Xvfb resets when its last client leaves, and a window opened during the
// reset finds no server: one connection stays open while the tests run.
class KeepDisplayOpen : public ::testing::Environment {
public:
    void SetUp() override {
        window = vtkSmartPointer<vtkRenderWindow>::New();
        window->SetSize(8, 8);
        window->SetOffScreenRendering(1);
        window->Render();
    }
    void TearDown() override { window = nullptr; }

private:
    vtkSmartPointer<vtkRenderWindow> window;
};
[[maybe_unused]] ::testing::Environment* const keepDisplayOpen =
    ::testing::AddGlobalTestEnvironment(new KeepDisplayOpen);

// The frame as RGB rows, bottom row first.
struct Frame {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    Rgb At(int x, int y) const {
        const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * w + x)];
        return {p[0], p[1], p[2]};
    }
    template <class Pred>
    int Count(Pred pred) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += pred(At(x, y)) ? 1 : 0;
        return n;
    }
    bool operator==(const Frame& o) const { return w == o.w && h == o.h && rgb == o.rgb; }
};

Frame Grab(vtkRenderWindow* window) {
    window->Render();
    Frame f;
    f.w = window->GetSize()[0];
    f.h = window->GetSize()[1];
    vtkNew<vtkUnsignedCharArray> pixels;
    window->GetPixelData(0, 0, f.w - 1, f.h - 1, 0, pixels);
    f.rgb.assign(pixels->GetPointer(0), pixels->GetPointer(0) + 3 * f.w * f.h);
    return f;
}

bool Near(Rgb c, int r, int g, int b, int tol = 12) {
    return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

// A window of w x h with one renderer looking down -z in parallel
// projection at the rectangle (0, 0)-(w, h) of world units.
struct FlatView {
    FlatView(int w, int h) {
        window->SetSize(w, h);
        window->SetMultiSamples(0);
        window->AddRenderer(renderer);
        renderer->SetBackground(0.0, 0.0, 1.0);
        vtkCamera* camera = renderer->GetActiveCamera();
        camera->ParallelProjectionOn();
        camera->SetFocalPoint(w / 2.0, h / 2.0, 0);
        camera->SetPosition(w / 2.0, h / 2.0, 100);
        camera->SetViewUp(0, 1, 0);
        camera->SetParallelScale(h / 2.0);
        camera->SetClippingRange(1, 1000);

    }
    vtkNew<vtkRenderWindow> window;
    vtkNew<SceneRenderer> renderer;
};


TEST(ScenePicking, PickPropFindsOnlyThePartsOfTheGivenProp) {
    FlatView view(200, 100);
    // The tooth (in an assembly) lies behind a larger cover in front of it.
    auto tooth = Square(20, 20, 80, 80, 0, 1, 1, 1);
    vtkNew<vtkAssembly> jaw;
    jaw->AddPart(tooth);
    auto cover = Square(0, 0, 200, 100, 10, 0.5, 0.5, 0.5);
    view.renderer->AddActor(jaw);
    view.renderer->AddActor(cover);
    view.window->Render();
    EXPECT_EQ(view.renderer->PickInAssembly(50, 50, jaw), tooth.GetPointer());
    EXPECT_EQ(view.renderer->PickInAssembly(150, 50, jaw), nullptr);  // only the cover lies there
    EXPECT_EQ(view.renderer->PickInAssembly(50, 50, nullptr), nullptr);
    EXPECT_EQ(view.renderer->PickProp(50, 50, cover), cover.GetPointer());
}

// The image actor draws in its pass: a mesh added after it covers it in the
// opaque pass, but lies under it in the translucent pass.
TEST(ImageActorDrawing, PassesOpacityAndColourKey) {
    struct Case {
        double opacity;
        Rgb centre;  // where the image and the later mesh overlap
    };
    const Case cases[] = {{1.0, {0, 255, 0}}, {0.5, {200, 60, 60}}, {0.0, {0, 255, 0}}};
    for (const Case& c : cases) {
        FlatView view(200, 100);
        vtkNew<BitmapImageActor> image;
        // Red with a keyed (near-black) left quarter.
        image->SetImage(MakePicture(100, 100, [](int x, int) { return x < 25 ? Rgb{39, 39, 39} : Rgb{200, 60, 60}; }));
        image->SetOpacity(c.opacity);
        image->InterpolateOff();
        view.renderer->AddActor(image);
        view.renderer->AddActor(Square(50, 40, 150, 60, 0, 0, 1, 0));
        const Frame f = Grab(view.window);
        EXPECT_TRUE(Near(f.At(75, 50), c.centre.r, c.centre.g, c.centre.b)) << c.opacity;
        // Image alone: its colour unless nothing is drawn.
        if (c.opacity > 0) {
            EXPECT_TRUE(Near(f.At(75, 80), 200, 60, 60)) << c.opacity;
        } else {
            EXPECT_TRUE(Near(f.At(75, 80), 0, 0, 255)) << c.opacity;
        }
        // The keyed quarter shows the background.
        EXPECT_TRUE(Near(f.At(10, 80), 0, 0, 255)) << c.opacity;
    }
}

TEST(ImageActorDrawing, MeshesAfterAnImageStillDepthTest) {
    FlatView view(200, 100);
    vtkNew<BitmapImageActor> image;
    image->SetImage(Solid(100, 100, {200, 60, 60}));
    view.renderer->AddActor(image);
    view.renderer->AddActor(Square(120, 10, 190, 90, 5, 1, 1, 0));  // in front
    view.renderer->AddActor(Square(110, 20, 180, 80, 0, 0, 1, 0));  // behind, drawn later
    const Frame f = Grab(view.window);
    EXPECT_TRUE(Near(f.At(150, 50), 255, 255, 0));
    EXPECT_TRUE(Near(f.At(50, 50), 200, 60, 60));
}

TEST(ImageActorDrawing, TranslucentMeshesStillBlendOverTheScene) {
    FlatView view(100, 100);
    auto glass = Square(10, 10, 90, 90, 0, 1, 0, 0);
    glass->GetProperty()->SetOpacity(0.5);
    view.renderer->AddActor(glass);
    EXPECT_TRUE(Near(Grab(view.window).At(50, 50), 128, 0, 128, 3));
}

TEST(ImageActorDrawing, FloatScalarsAreReportedAndNotDrawn) {
    FlatView view(50, 50);
    vtkNew<vtkImageData> image;
    image->SetDimensions(4, 4, 1);
    image->AllocateScalars(VTK_FLOAT, 3);
    vtkNew<BitmapImageActor> actor;
    actor->SetImage(image);
    ErrorLog errors(actor);
    view.renderer->AddActor(actor);
    Grab(view.window);
    EXPECT_TRUE(errors.Saw("This filter requires unsigned char scalars as input"));
}

TEST(ImageActorDrawing, PictureWiderThanOneTextureIsDrawnInPieces) {
    FlatView view(200, 100);
    view.renderer->GetActiveCamera()->SetFocalPoint(2000, 500, 0);
    view.renderer->GetActiveCamera()->SetPosition(2000, 500, 100);
    view.renderer->GetActiveCamera()->SetParallelScale(1000);  // 4000 x 2000 in view
    vtkNew<BitmapImageActor> image;
    image->SetImage(Solid(4000, 1000, {220, 220, 60}));
    view.renderer->AddActor(image);
    // Each piece fills its own texture from its first texel.
    EXPECT_TRUE(Near(Grab(view.window).At(20, 50), 220, 220, 60));
}

TEST(PolyDataMapperDrawing, ColoursByTheMappersTableNotTheArrays) {
    FlatView view(100, 100);
    vtkNew<vtkPlaneSource> plane;
    plane->SetOrigin(10, 10, 0);
    plane->SetPoint1(90, 10, 0);
    plane->SetPoint2(10, 90, 0);
    plane->Update();
    vtkNew<vtkPolyData> mesh;
    mesh->DeepCopy(plane->GetOutput());
    vtkNew<vtkFloatArray> scalars;
    scalars->SetNumberOfTuples(mesh->GetNumberOfPoints());
    scalars->FillValue(0.0f);
    vtkNew<vtkLookupTable> own;  // all green
    own->SetHueRange(0.33, 0.33);
    own->Build();
    scalars->SetLookupTable(own);
    mesh->GetPointData()->SetScalars(scalars);

    vtkNew<vtkMyOpenGLPolyDataMapper> mapper;
    mapper->SetInputData(mesh);
    vtkNew<vtkLookupTable> table;  // all red
    table->SetHueRange(0.0, 0.0);
    table->Build();
    mapper->SetLookupTable(table);
    mapper->SetScalarRange(0, 1);
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    actor->GetProperty()->SetAmbient(1.0);
    actor->GetProperty()->SetDiffuse(0.0);
    view.renderer->AddActor(actor);
    const Frame f = Grab(view.window);
    EXPECT_EQ(mapper->GetLookupTable(), table.GetPointer());
    vtkUnsignedCharArray* colours = mapper->MapScalars(mesh, 1.0);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetValue(0), 255);
    EXPECT_EQ(colours->GetValue(1), 0);
    EXPECT_TRUE(Near(f.At(50, 50), 255, 0, 0)) << int(f.At(50, 50).r) << "," << int(f.At(50, 50).g);

    // Without scalars: the property's colour; no colour array.
    mesh->GetPointData()->SetScalars(nullptr);
    mesh->Modified();
    actor->GetProperty()->SetColor(0, 0, 0);
    actor->GetProperty()->SetAmbientColor(1, 1, 0);
    const Frame plain = Grab(view.window);
    EXPECT_EQ(mapper->MapScalars(mesh, 1.0), nullptr);
    EXPECT_TRUE(Near(plain.At(50, 50), 255, 255, 0));

    // Opacity 0: nothing.
    actor->GetProperty()->SetOpacity(0.0);
    EXPECT_TRUE(Near(Grab(view.window).At(50, 50), 0, 0, 255));
}

TEST(PolyDataMapperDrawing, ReportsMissingInputAndTooManyClippingPlanes) {
    FlatView view(50, 50);
    vtkNew<vtkMyOpenGLPolyDataMapper> empty;
    ErrorLog noInput(empty);
    vtkNew<vtkActor> a;
    a->SetMapper(empty);
    view.window->Render();
    empty->Render(view.renderer, a);  // the renderer culls a prop without bounds itself
    EXPECT_TRUE(noInput.Saw("No input!"));

    vtkNew<vtkSphereSource> sphere;
    vtkNew<vtkMyOpenGLPolyDataMapper> clipped;
    clipped->SetInputConnection(sphere->GetOutputPort());
    for (int i = 0; i < 7; ++i) {
        vtkNew<vtkPlane> plane;
        plane->SetNormal(0, 0, 1);
        plane->SetOrigin(0, 0, -10 - i);
        clipped->AddClippingPlane(plane);
    }
    ErrorLog planes(clipped);
    vtkNew<vtkActor> b;
    b->SetMapper(clipped);
    view.renderer->AddActor(b);
    Grab(view.window);
    EXPECT_TRUE(planes.Saw("OpenGL guarantees at most 6 additional clipping planes"));
    EXPECT_EQ(clipped->GetClippingPlanes()->GetNumberOfItems(), 7);
}

// Text drawn alone on a black 300 x 80 view.
struct TextView {
    TextView() {
        window->SetSize(300, 80);
        window->SetMultiSamples(0);
        window->AddRenderer(renderer);
        renderer->SetBackground(0.5, 0.5, 0.5);
        actor->SetPosition(20, 25);
        actor->GetTextProperty()->SetFontSize(28);
        actor->GetTextProperty()->SetColor(1, 1, 1);
        renderer->AddActor2D(actor);
    }
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
    vtkNew<vtkMyTextActor> actor;
};

bool IsGrey(Rgb c) { return Near(c, 128, 128, 128, 3); }

TEST(TextDrawing, GbkAndUtf8DrawTheSameGlyphs) {
    TextView view;
    view.actor->SetInput("\xD1\xC0\xB3\xDD");
    const Frame gbk = Grab(view.window);
    view.actor->SetInput("\xE7\x89\x99\xE9\xBD\xBF");
    const Frame utf8 = Grab(view.window);
    EXPECT_TRUE(gbk == utf8);
    EXPECT_GT(gbk.Count([](Rgb c) { return Near(c, 255, 255, 255, 40); }), 100);

    // Two glyphs: about twice the width of one.
    int two[2], one[2];
    auto* mapper = vtkTextMapper::SafeDownCast(view.actor->GetMapper());
    mapper->GetSize(view.renderer, two);
    view.actor->SetInput("\xE7\x89\x99");
    mapper->GetSize(view.renderer, one);
    EXPECT_NEAR(two[0], 2 * one[0], one[0] / 4);

    char value[32];
    std::snprintf(value, sizeof value, "%0.2f \xA1\xE3", 12.5);
    view.actor->SetInput(value);
    const Frame degreesGbk = Grab(view.window);
    view.actor->SetInput("12.50 \xC2\xB0");
    EXPECT_TRUE(Grab(view.window) == degreesGbk);
}

// Each change of text or look gives the text a new texture: the actor still
// draws what a new actor draws, through changes of length, colour and shadow,
// back to an earlier text, and after showing nothing.
TEST(TextDrawing, AChangedTextDrawsAsANewActorDrawsIt) {
    struct Step {
        const char* text;
        double r, g, b;
        bool shadow;
    };
    const Step steps[] = {{"0.20", 1, 1, 1, true},  {"0.40", 1, 1, 1, true},   {"0.20", 1, 1, 1, true},
                          {"12.60", 1, 1, 1, true}, {"12.60", 1, 0.8, 0, true}, {"12.60", 1, 0.8, 0, false},
                          {"", 1, 0.8, 0, false},   {"0.40", 0, 0, 0.2, true}};
    TextView kept;
    auto apply = [](TextView& view, const Step& step) {
        view.actor->SetInput(step.text);
        view.actor->GetTextProperty()->SetColor(step.r, step.g, step.b);
        view.actor->GetTextProperty()->SetShadow(step.shadow);
    };
    for (const Step& step : steps) {
        apply(kept, step);
        const Frame drawn = Grab(kept.window);
        TextView fresh;
        apply(fresh, step);
        EXPECT_TRUE(drawn == Grab(fresh.window)) << '"' << step.text << "\" " << step.g << " " << step.shadow;
        if (*step.text) {
            EXPECT_GT(drawn.Count([](Rgb c) { return !IsGrey(c); }), 50) << step.text;
        }
    }
}

TEST(TextDrawing, ShadowGreyFollowsTheTextColour) {
    struct Case {
        double r, g, b;
        int shadow;  // 0 black, 255 white
    };
    const Case cases[] = {{1, 1, 1, 0}, {0, 0, 0.2, 255}, {128 / 255.0, 128 / 255.0, 128 / 255.0, 255}};
    for (const Case& c : cases) {
        TextView view;
        view.renderer->SetBackground(0.25, 0.75, 0.25);
        view.actor->SetInput("IIII");
        view.actor->GetTextProperty()->SetColor(c.r, c.g, c.b);
        view.actor->GetTextProperty()->ShadowOn();
        const Frame f = Grab(view.window);
        // A shadow pixel lies one right and one below a text pixel.
        const int tr = static_cast<int>(c.r * 255), tg = static_cast<int>(c.g * 255), tb = static_cast<int>(c.b * 255);
        int offsetShadows = 0;
        for (int y = 1; y < f.h; ++y)
            for (int x = 0; x + 1 < f.w; ++x)
                if (Near(f.At(x, y), tr, tg, tb, 4) && Near(f.At(x + 1, y - 1), c.shadow, c.shadow, c.shadow, 4))
                    ++offsetShadows;
        EXPECT_GT(offsetShadows, 10) << c.r << "," << c.b;
    }
}

TEST(TextDrawing, NegativeColourTakesTheActorsAndEmptyOrHiddenTextDrawsNothing) {
    TextView view;
    view.actor->SetInput("Maxilla");
    view.actor->GetTextProperty()->SetColor(-1, -1, -1);
    view.actor->GetProperty()->SetColor(0, 1, 0);
    EXPECT_GT(Grab(view.window).Count([](Rgb c) { return Near(c, 0, 255, 0, 40); }), 50);

    ErrorLog errors(view.actor->GetMapper());
    view.actor->SetInput("");
    EXPECT_EQ(Grab(view.window).Count([](Rgb c) { return !IsGrey(c); }), 0);
    EXPECT_TRUE(errors.messages.empty());

    // A viewport with no width: nothing.
    view.actor->SetInput("Maxilla");
    view.renderer->SetViewport(0.5, 0.0, 0.5, 1.0);
    vtkNew<vtkRenderer> back;  // clears the window
    back->SetBackground(0.5, 0.5, 0.5);
    view.window->AddRenderer(back);
    back->SetLayer(0);
    view.window->SetNumberOfLayers(2);
    view.renderer->SetLayer(1);
    EXPECT_EQ(Grab(view.window).Count([](Rgb c) { return !IsGrey(c); }), 0);
}

TEST(TextDrawing, ScaledTextIsNotRefittedByDrawingAlone) {
    TextView view;
    view.actor->SetInput("Step 3");
    view.actor->ScaledTextOn();
    view.actor->GetPosition2Coordinate()->SetCoordinateSystemToViewport();
    view.actor->GetPosition2Coordinate()->SetValue(150, 40);
    Grab(view.window);
    vtkTextProperty* fitted = vtkTextMapper::SafeDownCast(view.actor->GetMapper())->GetTextProperty();
    const vtkMTimeType after = fitted->GetMTime();
    const double position[2] = {view.actor->GetPosition()[0], view.actor->GetPosition()[1]};
    Grab(view.window);
    Grab(view.window);
    EXPECT_EQ(fitted->GetMTime(), after);
    EXPECT_DOUBLE_EQ(view.actor->GetPosition()[0], position[0]);
    EXPECT_DOUBLE_EQ(view.actor->GetPosition()[1], position[1]);
}

TEST(TextDrawing, MissingFontsStillDraw) {
    TestFolder folder;
    const std::string latin = OverlayTextMapper::GetLatinFontFile();
    const std::string cjk = OverlayTextMapper::GetCjkFontFile();
    OverlayTextMapper::SetLatinFontFile((folder.path() / "none.ttf").string());
    OverlayTextMapper::SetCjkFontFile((folder.path() / "none.ttc").string());
    {
        TextView view;
        view.actor->GetTextProperty()->SetFontFile(OverlayTextMapper::GetLatinFontFile().c_str());
        view.actor->SetInput("Mandible");
        EXPECT_GT(Grab(view.window).Count([](Rgb c) { return Near(c, 255, 255, 255, 40); }), 50);
    }
    OverlayTextMapper::SetLatinFontFile(latin);
    OverlayTextMapper::SetCjkFontFile(cjk);
}

// The program's resource package, as the build makes it.
std::string ProgramPackage() { return std::string(MALVORA_PROGRAM_FOLDER) + "/res/toothres.tres"; }

// The case background fills windows of the usual screen shapes: every corner
// pixel is the picture's, not the renderer's clearing colour.
TEST(SceneBasics, BackgroundCoversWideWindows) {
    ResFilesCollection package;
    ASSERT_TRUE(package.Read(ProgramPackage()));
    const int sizes[][2] = {{1280, 720}, {1920, 1080}};
    for (const auto& size : sizes) {
        vtkNew<vtkRenderWindow> window;
        window->SetOffScreenRendering(1);
        window->SetSize(size[0], size[1]);
        vtkNew<BackgroundRenderer> background;
        background->SetBackground(1, 0, 1);
        background->SetResourcePackage(&package);
        window->AddRenderer(background);
        background->SetupBackgrounds();
        for (int flag : {1, 0}) {
            background->ShowBackground(flag);
            const Frame f = Grab(window);
            const std::vector<std::pair<int, int>> corners = {
                {0, 0}, {size[0] - 1, 0}, {0, size[1] - 1}, {size[0] - 1, size[1] - 1}};
            for (const auto& [x, y] : corners)
                EXPECT_FALSE(Near(f.At(x, y), 255, 0, 255, 60)) << size[0] << " flag " << flag << ": " << x << "," << y;
        }
    }
}

// The case background, three toolbar buttons (the middle one pressed), a
// picture with a keyed ring and a Chinese label with a value, drawn in
// layers as a panel draws them.
TEST(SceneBasics, BackgroundButtonsKeyAndText) {
    ResFilesCollection package;
    ASSERT_TRUE(package.Read(ProgramPackage()));

    vtkNew<vtkRenderWindow> window;
    window->SetSize(640, 360);
    window->SetMultiSamples(0);
    window->SetNumberOfLayers(4);
    vtkNew<BackgroundRenderer> background;
    background->SetResourcePackage(&package);
    background->SetLayer(0);  // drawn first: the bottom
    vtkNew<ToothRenderer> tools;
    tools->SetResourcePackage(&package);
    tools->SetLayer(3);
    window->AddRenderer(background);
    window->AddRenderer(tools);
    background->SetupBackgrounds();
    background->ShowBackground(1);

    // Tools in world units = pixels of the tools renderer.
    vtkCamera* camera = tools->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(320, 180, 0);
    camera->SetPosition(320, 180, 100);
    camera->SetParallelScale(180);
    camera->SetClippingRange(1, 1000);

    std::vector<std::unique_ptr<ImageButton>> buttons;
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_unique<ImageButton>();
        for (int index = 0; index < 2; ++index) {
            vtkSmartPointer<vtkImageData> image =
                tools->GetImageResource((index == 0 ? "toolbar_" : "toolbar1_") + std::to_string(i));
            ASSERT_NE(image, nullptr);
            button->SetImage(index, image);
        }
        button->SetId(100 + i);
        button->SetVisibility(1);
        button->ShowPressed(i == 1);
        button->AddToRenderer(tools);
        button->SetPosition(16.0f + 48.0f * i, 304.0f, 0.0f);
        buttons.push_back(std::move(button));
    }
    // A patch with a near-black (keyed) ring: the background shows through.
    vtkNew<BitmapImageActor> patch;
    patch->SetImage(MakePicture(96, 96, [](int x, int y) {
        const int dx = x - 48, dy = y - 48, d = dx * dx + dy * dy;
        if (d < 20 * 20) return Rgb{232, 226, 206};
        if (d < 34 * 34) return Rgb{30, 30, 30};
        return Rgb{196, 120, 96};
    }));
    patch->SetPosition(520, 24, 0);
    tools->AddActor(patch);

    vtkNew<vtkMyTextActor> label;
    label->SetInput("\xE7\x89\x99\xE9\xBD\xBF 12.50 \xC2\xB0");
    label->GetTextProperty()->SetFontSize(26);
    label->GetTextProperty()->SetColor(1, 1, 1);
    label->GetTextProperty()->ShadowOn();
    label->SetPosition(20, 240);  // on the dark part of the background, where white reads best
    tools->AddActor2D(label);

    const Frame f = Grab(window);
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "scene-basics"));
    // The pressed button shows its second picture, the others their first.
    vtkImageData* normal = buttons[1]->GetActor(0)->GetInput();
    vtkImageData* pressed = buttons[1]->GetActor(1)->GetInput();
    const auto* n = static_cast<unsigned char*>(normal->GetScalarPointer(4, 20, 0));
    const auto* p = static_cast<unsigned char*>(pressed->GetScalarPointer(4, 20, 0));
    EXPECT_TRUE(Near(f.At(64 + 4, 304 + 20), p[0], p[1], p[2], 4));
    EXPECT_TRUE(Near(f.At(16 + 4, 304 + 20), n[0], n[1], n[2], 4));
    // The patch: its centre and border, and the background inside the keyed ring.
    EXPECT_TRUE(Near(f.At(520 + 48, 24 + 48), 232, 226, 206, 4));
    EXPECT_TRUE(Near(f.At(520 + 2, 24 + 2), 196, 120, 96, 4));
    EXPECT_FALSE(Near(f.At(520 + 48 + 27, 24 + 48), 30, 30, 30, 10));
}

}  // namespace
