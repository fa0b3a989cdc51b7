// The program folder's data files besides the resource package.
#include "res/ResCanvas.h"
#include "res/ResGenerator.h"

#include "core/CommonMethod.h"
#include "core/TypeLibraryLayout.h"
#include "tools/casetool/SampleCase.h"

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace resgen {

namespace {

namespace fs = std::filesystem;

void PutInt(std::string& out, std::int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void PutFloat(std::string& out, float v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void PutU16(std::string& out, std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }

std::string Format(const char* format, double a, double b) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Step limits, version 3.0: start 3 steps, finish 2; pairs A and C (the
// first and last steps) 0.1 mm and 0.5 degrees per step, B and D 0.2 mm and
// 1.0 degree.
std::string StepLimits() {
    std::string out;
    PutInt(out, 0);        // aux step count
    PutFloat(out, 3.0f);   // version
    PutInt(out, 3);        // start steps
    PutInt(out, 2);        // finish steps
    const float rows[8] = {0.1f, 0.5f, 0.2f, 1.0f, 0.1f, 0.5f, 0.2f, 1.0f};
    for (float v : rows)
        for (int i = 0; i < 32; ++i) PutFloat(out, v);
    return out;
}

// A box from (x0, y0, z0) to (x1, y1, z1).
Mesh Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return Extrude({Rect(x0, y0, x1, y1)}, z0, z1);
}

// A wedge over [x0, x1] x [y0, y1] rising from height h0 at x0 to h1 at x1.
Mesh Wedge(double x0, double y0, double x1, double y1, double h0, double h1) {
    Mesh m;
    m.points = {{float(x0), float(y0), 0}, {float(x1), float(y0), 0}, {float(x1), float(y1), 0}, {float(x0), float(y1), 0},
                {float(x0), float(y0), float(h0)}, {float(x1), float(y0), float(h1)}, {float(x1), float(y1), float(h1)},
                {float(x0), float(y1), float(h0)}};
    m.triangles = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                   {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    return m;
}

// Attachment types in millimetres, standing on z = 0 and rising along +Z.
std::vector<Mesh> AttachmentShapes() {
    std::vector<Mesh> out;
    out.push_back(Extrude({RoundedRect(-1.5, -1.0, 1.5, 1.0, 0.3, 4)}, 0, 1.0));   // rectangle 3 x 2
    out.push_back(Extrude({RoundedRect(-2.0, -1.0, 2.0, 1.0, 0.3, 4)}, 0, 1.0));   // rectangle 4 x 2
    out.push_back(Extrude({RoundedRect(-1.0, -2.0, 1.0, 2.0, 0.3, 4)}, 0, 1.0));   // vertical 2 x 4
    out.push_back(Extrude({RoundedRect(-2.5, -1.0, 2.5, 1.0, 0.3, 4)}, 0, 1.0));   // rectangle 5 x 2
    out.push_back(Extrude({Circle(0, 0, 1.25, 32)}, 0, 1.0));                     // round 2.5
    out.push_back(Extrude({Circle(0, 0, 1.5, 32)}, 0, 0.8));                      // round 3, low
    {
        Contour ellipse;
        for (int i = 0; i < 40; ++i) {
            const double a = 2 * 3.14159265358979323846 * i / 40;
            ellipse.emplace_back(1.5 * std::cos(a), 1.0 * std::sin(a));
        }
        out.push_back(Extrude({ellipse}, 0, 1.0));                                // ellipse 3 x 2
    }
    out.push_back(Wedge(-1.5, -1.0, 1.5, 1.0, 0.3, 1.2));                          // bevelled 3 x 2
    out.push_back(Wedge(-2.0, -1.0, 2.0, 1.0, 0.3, 1.4));                          // bevelled 4 x 2
    out.push_back(Wedge(-1.0, -1.5, 1.0, 1.5, 0.4, 1.2));                          // rotation 2 x 3
    return out;
}

// A twin bracket: pad, a block under the slot, and two tie wings each side
// of the slot, all standing on z = 0.
Mesh TwinBracket(double width) {
    const double w = width / 2;
    Mesh m = Extrude({RoundedRect(-w, -1.6, w, 1.6, 0.4, 4)}, 0, 0.4);
    m.Append(Box(-w + 0.3, -0.35, 0.4, w - 0.3, 0.35, 1.1));
    for (double sx : {-1.0, 1.0}) {
        const double x0 = sx < 0 ? -w + 0.2 : 0.3, x1 = sx < 0 ? -0.3 : w - 0.2;
        m.Append(Box(x0, -1.4, 0.4, x1, -0.35, 2.0));
        m.Append(Box(x0, 0.35, 0.4, x1, 1.4, 2.0));
    }
    return m;
}

// A molar tube: pad, a post and a tube along the tooth's X axis.
Mesh MolarTube() {
    Mesh m = Extrude({RoundedRect(-2.0, -1.5, 2.0, 1.5, 0.4, 4)}, 0, 0.4);
    m.Append(Box(-1.6, -0.5, 0.4, 1.6, 0.5, 0.9));
    // The tube is made along Z, then turned so that its axis runs along X:
    // (u, v, w) -> (w, u, v + 1.5), a rotation, so the winding stays outward.
    Mesh tube = Extrude({Circle(0, 0, 0.9, 32), Circle(0, 0, 0.45, 32, true)}, -2.0, 2.0);
    for (auto& p : tube.points) p = {p[2], p[0], p[1] + 1.5f};
    m.Append(tube);
    return m;
}

std::string TypeLibrary(const std::vector<Mesh>& shapes, bool tagged) {
    std::vector<typelibrary::TypeBlobs> types;
    for (const Mesh& shape : shapes) {
        vtkSmartPointer<vtkPolyData> data = vtkSmartPointer<vtkPolyData>::Take(ToPolyData(shape));
        typelibrary::TypeBlobs type;
        type.mesh.assign(static_cast<std::size_t>(CommonMeshBlobSize(data)), '\0');
        int offset = 0;
        CommonMeshToBlob(nullptr, type.mesh.data(), offset, data);
        type.image = ImageBlob(TypePicture(shape, tagged));
        types.push_back(std::move(type));
    }
    std::string out;
    typelibrary::WriteLayout(types, tagged, out);
    return out;
}

// Bracket group "Standard": incisors take the narrow twin bracket, canines
// and premolars the wide one, molars the tube; default turns per tooth.
std::string BracketGroups() {
    std::string out = "#Standard:\n";
    for (int tooth = 1; tooth <= 32; ++tooth) {
        const casetool::ToothType type = casetool::TypeOfSlot(tooth);
        const int bracket = type == casetool::ToothType::Incisor ? 0 : type == casetool::ToothType::Molar ? 2 : 1;
        double x = 0, z = tooth <= 16 ? 90 : -90;
        if (tooth == 12 || tooth == 13) x = 3.0;
        if (tooth >= 18 && tooth <= 32 && tooth != 30) x = 5.0;
        if (tooth == 30) x = -20.0;
        char line[64];
        std::snprintf(line, sizeof line, "%d %d %.1f %.1f %.1f %.1f\n", bracket, tooth, x, 0.0, z, 0.0);
        out += line;
    }
    return out;
}

// The bite-check plane: a 30 x 50 rectangle in its XZ plane. Its placement
// points -Y along the arch, lowers it 25 below the lower occlusal plane and
// moves it 15 across the arch, so it spans both jaws' crowns.
Mesh BitePlane() {
    Mesh m;
    m.points = {{0, 0, 0}, {30, 0, 0}, {30, 0, 50}, {0, 0, 50}};
    m.triangles = {{0, 1, 2}, {0, 2, 3}};
    return m;
}

std::string StandardArchForm() {
    // The sample's arch, y = 20 - 0.04 x^2, at x = -30 .. 30 by 10: from the
    // patient's left to the right, the side whose turn onto an occlusal
    // plane is none, so that following the plane keeps the form in place.
    std::string out = "AFC\n# Standard arch form: seven control points x,y in millimetres\n";
    for (int x = -30; x <= 30; x += 10) out += Format("%g,%g\n", x, 20.0 - 0.04 * x * x);
    return out;
}

// The program icon: the emblem on a slate plate at 16, 32 and 48 pixels,
// 32-bit entries with an empty mask (alpha decides).
std::string Icon() {
    const int sizes[3] = {16, 32, 48};
    std::string dir, images;
    PutU16(dir, 0);
    PutU16(dir, 1);
    PutU16(dir, 3);
    std::uint32_t offset = 6 + 16 * 3;
    for (int s : sizes) {
        QImage image(s, s, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(palette::kSlate);
            p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
            DrawEmblem(p, s / 2.0, s / 2.0, s * 0.72, palette::kInk);
        }
        std::string entry;
        PutInt(entry, 40);
        PutInt(entry, s);
        PutInt(entry, 2 * s);
        PutU16(entry, 1);
        PutU16(entry, 32);
        PutInt(entry, 0);
        const int maskRow = ((s + 31) / 32) * 4;
        PutInt(entry, s * s * 4 + maskRow * s);
        for (int k = 0; k < 4; ++k) PutInt(entry, 0);
        entry += BottomUpPixels(image, "bgra");
        entry.append(static_cast<std::size_t>(maskRow * s), '\0');
        dir.push_back(static_cast<char>(s));
        dir.push_back(static_cast<char>(s));
        dir.push_back(0);
        dir.push_back(0);
        PutU16(dir, 1);
        PutU16(dir, 32);
        PutInt(dir, static_cast<std::int32_t>(entry.size()));
        PutInt(dir, static_cast<std::int32_t>(offset));
        offset += static_cast<std::uint32_t>(entry.size());
        images += entry;
    }
    return dir + images;
}

bool ReadText(const fs::path& path, std::string& text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path.string();
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The verification word list: whitespace-separated words, all distinct.
bool WordList(const fs::path& source, std::string& out, std::string* error) {
    std::string text;
    if (!ReadText(source, text, error)) return false;
    std::istringstream words(text);
    std::set<std::string> seen;
    std::string word;
    out.clear();
    while (words >> word) {
        if (!seen.insert(word).second) {
            if (error) *error = "the word list repeats " + word;
            return false;
        }
        out += word + "\n";
    }
    if (seen.size() != 204) {
        if (error) *error = "the word list holds " + std::to_string(seen.size()) + " words, not 204";
        return false;
    }
    return true;
}

bool Write(const fs::path& path, const std::string& bytes, std::string* error) {
    return WriteFile(path.string(), bytes, error);
}

}  // namespace

bool WriteDataFiles(const std::string& sourceFolder, const std::string& programFolder, std::string* error) {
    const fs::path src(sourceFolder), root(programFolder);
    const fs::path res = root / "res";
    std::error_code ec;
    for (const fs::path& dir : {res, root / "ArchFormChart", root / "toothLibrary"}) fs::create_directories(dir, ec);

    if (!Write(res / "TPStepArrInfos.dat", StepLimits(), error)) return false;
    if (!Write(res / "buttonSRC.tb", TypeLibrary(AttachmentShapes(), false), error)) return false;
    if (!Write(res / "bracketSRC.tb", TypeLibrary({TwinBracket(3.0), TwinBracket(3.6), MolarTube()}, true), error))
        return false;
    if (!Write(res / "BracketGroup.bgi", BracketGroups(), error)) return false;
    if (!Write(res / "plane.stl", StlBytes(BitePlane()), error)) return false;
    if (!Write(res / "Malvora.ico", Icon(), error)) return false;
    std::string words;
    if (!WordList(src / "text" / "words.txt", words, error) || !Write(res / "word.txt", words, error)) return false;
    if (!Write(root / "ArchFormChart" / "StandardArchForm.txt", StandardArchForm(), error)) return false;

    // Library crowns of slots 2-15 and 18-31 (no third molars).
    for (int slot = 2; slot <= 31; ++slot) {
        if (slot == 16 || slot == 17) continue;
        vtkSmartPointer<vtkPolyData> crown = casetool::LibraryCrown(slot);
        Mesh m;
        for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
            double p[3];
            crown->GetPoint(i, p);
            m.points.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
        }
        crown->GetPolys()->InitTraversal();
        vtkIdType n;
        const vtkIdType* ids;
        while (crown->GetPolys()->GetNextCell(n, ids))
            m.triangles.push_back({static_cast<int>(ids[0]), static_cast<int>(ids[1]), static_cast<int>(ids[2])});
        char name[32];
        std::snprintf(name, sizeof name, "tooth_%02d.stl", slot);
        if (!Write(root / "toothLibrary" / name, StlBytes(m), error)) return false;
    }

    // Help pages in place of the compiled help files.
    std::string help;
    if (!ReadText(src / "text" / "help.html", help, error)) return false;
    for (const char* version : {"3.5", "3.0"}) {
        std::string page = help;
        for (std::size_t at; (at = page.find("@VERSION@")) != std::string::npos;) page.replace(at, 9, version);
        if (!Write(root / (std::string("Vexalin") + version + ".html"), page, error)) return false;
    }
    // The product page the web link opens while no maker's address is set.
    std::string product;
    if (!ReadText(src / "text" / "product.html", product, error)) return false;
    if (!Write(root / "Malvora.html", product, error)) return false;
    return true;
}

}  // namespace resgen
