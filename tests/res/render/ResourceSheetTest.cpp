// Contact sheets of the resource package for people to judge: every picture
// from its own blob (keyed pixels over a checkerboard) at 1:1 and at the
// scale its tool draws it, and every mesh in its actor's colour, alone and
// where its actor puts it beside the texts it labels.
#include "core/ResFilesCollection.h"
#include "res/ResourceTables.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCoordinate.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>
#include <vtkWindowToImageFilter.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The folder comes from a macro that the build must define as a string. Both tests read the
// package from here and stop at their first assertion if it cannot be read.
const std::string kPackage = std::string(MALVORA_PROGRAM_FOLDER) + "/res/toothres.tres";
// VTK opens these font files by path, so the machine that runs the tests needs them at these
// places. Texts use this one unless the caller passes another.
const char* kLatin = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
// Used for the captions under the mesh tiles, because one mesh name in the table is made of
// multi-byte UTF-8 characters that a Latin font does not cover.
const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// QFont and QFontMetrics need a living QGuiApplication, so the picture test calls this first. Qt
// keeps a reference to argc and uses argv for as long as the application lives, which is why all
// three are static like the application itself. Later calls return the same object.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "res_render_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

// The blob's image as the actor shows it: rows bottom first in the blob,
// keyed pixels (all of red, green and blue below 40) over a checkerboard.
QImage Shown(vtkImageData* image) {
    int dims[3];
    image->GetDimensions(dims);
    // The pixels are read as tightly packed unsigned bytes, three to a pixel; an image of another
    // scalar type or component count would be misread here.
    const auto* p = static_cast<const unsigned char*>(image->GetScalarPointer());
    QImage out(dims[0], dims[1], QImage::Format_RGB32);
    for (int row = 0; row < dims[1]; ++row)
        for (int x = 0; x < dims[0]; ++x) {
            // The offset of a pixel in bytes. In a picture 40 wide, row 2 and column 5 give 3 *
            // (80 + 5) = 255.
            const unsigned char* c = p + 3 * (row * dims[0] + x);
            // QImage counts rows from the top, so the blob's row 0 of a picture 40 high lands on y
            // = 39.
            const int y = dims[1] - 1 - row;
            // A pixel is keyed only if all three channels are below 40, so (39, 39, 40) keeps its
            // colour. The checkerboard has squares of 4 pixels, light where x / 4 + y / 4 is even.
            if (c[0] < 40 && c[1] < 40 && c[2] < 40)
                out.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(204, 204, 204) : qRgb(236, 236, 236));
            else
                out.setPixel(x, y, qRgb(c[0], c[1], c[2]));
        }
    return out;
}

// Works in three passes: turn every table entry into a cell, give each cell a place on the sheet,
// then paint. The sheet's height is known only after the second pass, so the image cannot be
// created earlier.
TEST(ResourceSheets, PicturesAtOneToOneAndAtTheirToolsScale) {
    App();
    ResFilesCollection package;
    ASSERT_TRUE(package.Read(kPackage));
    // Just wide enough for two backgrounds of 1024 with a gap of 16 before, between and after
    // them: 2096 pixels.
    const int sheetWidth = 2 * 1024 + 3 * 16;
    struct Cell {
        std::string name;
        QImage one, scaled;
        double scale;
    };
    std::vector<Cell> cells;
    for (const restables::ImageEntry& entry : restables::Images()) {
        vtkSmartPointer<vtkImageData> image = package.GetImageByName(entry.name);
        // Shown dereferences the image, so a missing one has to end the test here; no sheet is
        // written in that case.
        ASSERT_NE(image, nullptr) << entry.name;
        Cell cell{entry.name, Shown(image), {}, entry.scale};
        // An entry at scale 1 keeps a null scaled image, and the layout and painting below test
        // isNull to leave out the second copy. Otherwise the size is rounded, so a 20 by 28 tip at
        // 0.8 becomes 16 by 22. Fast transformation picks whole pixels and does not blend keyed
        // areas into their neighbours.
        if (entry.scale != 1.0)
            cell.scaled = cell.one.scaled(static_cast<int>(std::lround(cell.one.width() * entry.scale)),
                                          static_cast<int>(std::lround(cell.one.height() * entry.scale)),
                                          Qt::IgnoreAspectRatio, Qt::FastTransformation);
        cells.push_back(std::move(cell));
    }

    // Flow layout: the two backgrounds side by side, then the rest.
    const int pad = 16, label = 16;
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    auto caption = [](const Cell& c) {
        QString text = QString::fromStdString(c.name);
        if (c.scale != 1.0) text += QString(" (x%1)").arg(c.scale);
        return text;
    };
    auto labelWidth = [&](const Cell& c) { return metrics.horizontalAdvance(caption(c)) + 4; };
    struct Place {
        int x, y, w, h;
    };
    std::vector<Place> places;
    int x = pad, y = pad, rowHeight = 0;
    for (const Cell& c : cells) {
        // The cell holds both copies with 6 pixels between them, or the caption if that is wider.
        // A toolbar picture of 40 at 0.9 needs at least 40 + 36 + 6 = 82.
        const int w = std::max(c.one.width() + (c.scaled.isNull() ? 0 : c.scaled.width() + 6), labelWidth(c));
        const int h = std::max(c.one.height(), c.scaled.isNull() ? 0 : c.scaled.height()) + label;
        // A cell that would cross the right margin starts a new row below the tallest cell of the
        // current one. The second background starts at 1056 and ends at exactly 2080, the margin,
        // so it still fits in the first row.
        if (x + w > sheetWidth - pad) {
            x = pad;
            y += rowHeight + pad;
            rowHeight = 0;
        }
        places.push_back({x, y, w, h});
        x += w + pad;
        rowHeight = std::max(rowHeight, h);
    }
    // The last row has not been added to y yet, so its height is counted here.
    QImage sheet(sheetWidth, y + rowHeight + pad, QImage::Format_RGB32);
    sheet.fill(qRgb(250, 250, 250));
    {
        // The inner block destroys the painter, and so ends painting on the sheet, before the
        // sheet is saved.
        QPainter p(&sheet);
        p.setFont(font);
        p.setPen(QColor(40, 50, 64));
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = cells[i];
            const Place& at = places[i];
            p.drawImage(at.x, at.y, c.one);
            if (!c.scaled.isNull()) p.drawImage(at.x + c.one.width() + 6, at.y, c.scaled);
            p.drawText(QRect(at.x, at.y + at.h - label + 2, at.w, label), Qt::AlignLeft | Qt::AlignTop, caption(c));
        }
    }
    const auto path = testsupport::TestOutputFolder() / "resources-images.png";
    ASSERT_TRUE(sheet.save(QString::fromStdString(path.string())));
}

// ---- meshes ----

vtkSmartPointer<vtkActor> MeshActor(ResFilesCollection& package, const restables::MeshEntry& entry, bool placed) {
    // Gives null if the package has no mesh of that name; callers either skip it or assert.
    vtkSmartPointer<vtkPolyData> mesh = package.GetMeshByName(entry.name);
    if (!mesh) return nullptr;
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(mesh);
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(const_cast<double*>(entry.colour));
    // Full ambient and no diffuse light show the table's colour unchanged, whatever way the
    // surface faces.
    actor->GetProperty()->SetAmbient(1.0);
    actor->GetProperty()->SetDiffuse(0.0);
    if (placed) {
        // Scaling comes before the shift, so a mesh point v ends up at scale * v + (ox, oy). For
        // moveinfo, x = 10 goes to 1.6 * 10 + 120 = 136.
        actor->SetScale(entry.scale);
        actor->SetPosition(entry.ox, entry.oy, 0);
    }
    return actor;
}

// The named mesh where its actor puts it, added to the renderer.
void AddPlaced(ResFilesCollection& package, const std::vector<restables::MeshEntry>& entries, vtkRenderer* r,
               const std::string& name) {
    // A name without an entry, or a mesh the package lacks, adds nothing and raises no failure
    // here; the tile loop of the mesh test asserts that every mesh exists.
    for (const auto& s : entries)
        if (s.name == name)
            if (auto a = MeshActor(package, s, true)) r->AddActor(a);
}

// With world set, x and y are scene units that pass through the camera. Otherwise they are pixels
// from the lower left corner of the renderer's viewport, which for the base renderer means window
// pixels.
vtkSmartPointer<vtkTextActor> Text(const std::string& utf8, double x, double y, int size, const double rgb[3],
                                   bool world, const char* font = kLatin) {
    auto text = vtkSmartPointer<vtkTextActor>::New();
    text->SetInput(utf8.c_str());
    text->GetTextProperty()->SetFontFamily(VTK_FONT_FILE);
    text->GetTextProperty()->SetFontFile(font);
    text->GetTextProperty()->SetFontSize(size);
    text->GetTextProperty()->SetColor(const_cast<double*>(rgb));
    if (world) text->GetPositionCoordinate()->SetCoordinateSystemToWorld();
    text->SetPosition(x, y);
    return text;
}

// A viewport showing world x from x0 and world y from y0 at one pixel per
// unit (the overlay's scale at a window 1000 pixels high).
vtkSmartPointer<vtkRenderer> Viewport(vtkRenderWindow* window, int px, int py, int pw, int ph, double x0, double y0,
                                      const double background[3]) {
    // VTK wants viewports as fractions of the window, so the window must have its final size
    // before this is called. In a window 860 high, py = 430 becomes 0.5.
    const int* size = window->GetSize();
    auto r = vtkSmartPointer<vtkRenderer>::New();
    r->SetViewport(double(px) / size[0], double(py) / size[1], double(px + pw) / size[0], double(py + ph) / size[1]);
    r->SetBackground(const_cast<double*>(background));
    vtkCamera* camera = r->GetActiveCamera();
    camera->ParallelProjectionOn();
    // The camera looks at the middle of the shown area: x0 = -60 with a width of 700 gives 290.
    camera->SetFocalPoint(x0 + pw / 2.0, y0 + ph / 2.0, 0);
    camera->SetPosition(x0 + pw / 2.0, y0 + ph / 2.0, 100);
    camera->SetViewUp(0, 1, 0);
    // The parallel scale is half the visible height in world units. Half the pixel height
    // therefore gives one unit per pixel, and the width follows from the viewport's shape.
    camera->SetParallelScale(ph / 2.0);
    camera->SetClippingRange(1, 1000);
    window->AddRenderer(r);
    return r;
}

// Fills one window with viewports, the composed scenes in the upper half and a grid of single
// meshes below, then renders once and writes the result as a PNG.
TEST(ResourceSheets, MeshesInTheirColoursAloneAndInPlace) {
    ResFilesCollection package;
    ASSERT_TRUE(package.Read(kPackage));
    const std::vector<restables::MeshEntry> entries = restables::Meshes();
    const double pale[3] = {0.86, 0.89, 0.93}, dark[3] = {0.12, 0.2, 0.3}, sheet[3] = {0.97, 0.97, 0.97};
    const double readout[3] = {0.6, 0.76, 0.96}, red[3] = {1, 0, 0}, green[3] = {0, 1, 0}, yellow[3] = {1, 1, 0},
                 navy[3] = {0, 0.125, 0.25}, black[3] = {0, 0, 0}, ink[3] = {0.16, 0.2, 0.25};

    constexpr int kHeight = 860;
    vtkNew<vtkRenderWindow> window;
    window->SetSize(1640, kHeight);
    window->SetMultiSamples(8);
    vtkNew<vtkRenderer> base;  // the sheet behind the viewports
    base->SetBackground(const_cast<double*>(sheet));
    // Renderers of one layer draw in the order they were added and each clears its own area, so
    // the base must come first. Captions added to it have to lie outside the other viewports, or
    // they would be painted over.
    window->AddRenderer(base);
    std::vector<vtkSmartPointer<vtkRenderer>> keep;

    // The title at rest, as the logo lays it out from its anchor.
    {
        auto r = Viewport(window, 10, kHeight - 10 - 420, 700, 420, -60, -40, pale);
        // Relies on the order in the mesh table: entries 0 to 6 are the title letters and entry 7
        // is the mark above them.
        for (int i = 0; i < 7; ++i)
            if (auto a = MeshActor(package, entries[static_cast<std::size_t>(i)], true)) r->AddActor(a);
        if (auto a = MeshActor(package, entries[7], true)) r->AddActor(a);
        base->AddActor2D(Text("title at rest, maker's mark above (hidden in use)", 14, kHeight - 10 - 420 - 18, 13, ink, false));
        keep.push_back(r);
    }
    // The move read-out with values where the read-out puts them.
    {
        auto r = Viewport(window, 730, kHeight - 10 - 420, 400, 420, -40, -385, dark);
        for (const char* name : {"moveinfo", "ToothAngle"}) AddPlaced(package, entries, r, name);
        r->AddActor2D(Text("A", 80, 50, 40, readout, true));
        r->AddActor2D(Text("6", 108, 50, 26, readout, true));
        r->AddActor2D(Text("0.30", -5, -10, 18, readout, true));
        r->AddActor2D(Text("1.25", 220, -38, 18, readout, true));
        r->AddActor2D(Text("0.00", -5, -66, 18, readout, true));
        r->AddActor2D(Text("0.00", 220, -66, 18, readout, true));
        const double* bars[3] = {red, green, yellow};
        // The three rows are 28 units apart: the bars at -137, -165 and -193, each with its value
        // 7 units higher. The middle row shows a negative sample.
        for (int k = 0; k < 3; ++k) {
            r->AddActor2D(Text("-", 50, -137 - 28 * k, 55, bars[k], true));
            r->AddActor2D(Text("-", 60, -137 - 28 * k, 55, bars[k], true));
            r->AddActor2D(Text(k == 1 ? "-2.50 \xc2\xb0" : "0.00 \xc2\xb0", 100, -130 - 28 * k, 18, readout, true));
        }
        r->AddActor2D(Text("4.00 \xc2\xb0", 100, -248, 18, readout, true));
        r->AddActor2D(Text("-1.50 \xc2\xb0", 100, -270, 18, readout, true));
        base->AddActor2D(Text("move read-out with sample values", 734, kHeight - 10 - 420 - 18, 13, ink, false));
        keep.push_back(r);
    }
    // Case label and stage mark beside the texts they label.
    {
        auto r = Viewport(window, 1150, kHeight - 10 - 200, 480, 200, -20, -130, pale);
        AddPlaced(package, entries, r, "caseID");
        r->AddActor2D(Text("100001", 160, -40, 30, navy, true));
        keep.push_back(r);
        auto q = Viewport(window, 1150, kHeight - 10 - 420, 480, 200, -150, -170, pale);
        AddPlaced(package, entries, q, "\xe9\x98\xb6\xe6\xae\xb5");
        q->AddActor2D(Text("     12", 0, -95, 20, black, true));
        keep.push_back(q);
        base->AddActor2D(Text("case label; stage mark and step label", 1154, kHeight - 10 - 420 - 18, 13, ink, false));
    }
    // Every mesh alone, fitted to its tile.
    const int tile = 150, columns = 10;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const int px = 10 + col * (tile + 12), py = kHeight - 10 - 420 - 40 - (row + 1) * (tile + 30);
        // The actor is not placed, so its bounds are those of the mesh itself and each tile can be
        // fitted independently of the table's scale and offset.
        auto actor = MeshActor(package, entries[i], false);
        ASSERT_NE(actor, nullptr) << entries[i].name;
        double b[6];
        actor->GetBounds(b);
        // The larger of width and height, with 15 percent to spare; the lower limit keeps the
        // scale above zero for a mesh without extent. A mesh 40 by 20 gives 46, and the square
        // tile then shows 46 units both ways.
        const double extent = std::max({b[1] - b[0], b[3] - b[2], 1e-3}) * 1.15;
        // The start point given here does not matter, because the camera is aimed again at the
        // mesh's centre just below.
        auto r = Viewport(window, px, py, tile, tile, 0, 0, entries[i].background);
        vtkCamera* camera = r->GetActiveCamera();
        const double cx = (b[0] + b[1]) / 2, cy = (b[2] + b[3]) / 2;
        camera->SetFocalPoint(cx, cy, 0);
        camera->SetPosition(cx, cy, 200);
        camera->SetParallelScale(extent / 2);
        // Solid handles are lit, so their shape reads; flat captions are not.
        if (b[5] - b[4] > 1e-3) {
            actor->GetProperty()->SetAmbient(0.35);
            actor->GetProperty()->SetDiffuse(0.75);
            camera->Elevation(-25);
            camera->Azimuth(20);
            // After the camera is tilted, its up vector is no longer at right angles to the view
            // direction.
            camera->OrthogonalizeViewUp();
        }
        r->ResetCameraClippingRange();
        r->AddActor(actor);
        base->AddActor2D(Text(entries[i].name, px, py - 16, 13, ink, false, kCjk));
        keep.push_back(r);
    }

    // Must be set before the first Render, which is when the window is created.
    window->SetOffScreenRendering(1);
    window->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    // The picture is taken from the back buffer, so it does not depend on what a screen displays.
    grab->ReadFrontBufferOff();
    grab->Update();
    vtkNew<vtkPNGWriter> writer;
    writer->SetInputConnection(grab->GetOutputPort());
    const auto path = testsupport::TestOutputFolder() / "resources-meshes.png";
    writer->SetFileName(path.c_str());
    writer->Write();
    // Write returns no result, so the test looks for the file instead.
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
