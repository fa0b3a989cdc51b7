// The meshes of the resource package: the title letters and the maker's
// mark, the captions of the read-outs (flat text facing +Z, drawn in the
// units and at the scale their actors use) and the arrow handles.
#include "res/ResCanvas.h"
#include "res/ResGenerator.h"

#include <QFontMetricsF>

#include <QString>

#include <cmath>

namespace resgen {

namespace {

enum class Align { Left, Right, Centre };

// Flat text whose capitals are capWorld world units high, placed so that it
// lands at (worldX, worldBaseline) once its actor scales it by `scale` and
// moves it to (originX, originY).
Mesh Caption(const QString& text, double capWorld, double worldX, double worldBaseline, Align align,
             double scale, double originX, double originY) {
    std::vector<Contour> contours = TextContours(text, capWorld / scale);
    double xmin, xmax, ymin, ymax;
    ContourExtent(contours, xmin, xmax, ymin, ymax);
    const double x = (worldX - originX) / scale;
    const double dx = align == Align::Left ? x - xmin : align == Align::Right ? x - xmax : x - (xmin + xmax) / 2;
    MoveContours(contours, dx, (worldBaseline - originY) / scale);
    return FillContours(contours, 0.0);
}

// Flat text whose whole height, descenders included, spans [bottomWorld,
// topWorld] once placed as above.
Mesh FittedCaption(const QString& text, double bottomWorld, double topWorld, double worldX, Align align,
                   double scale, double originX, double originY) {
    std::vector<Contour> contours = TextContours(text, 1.0);
    double xmin, xmax, ymin, ymax;
    ContourExtent(contours, xmin, xmax, ymin, ymax);
    const double cap = (topWorld - bottomWorld) / (ymax - ymin);
    const double baseline = bottomWorld - ymin * cap;
    return Caption(text, cap, worldX, baseline, align, scale, originX, originY);
}

Mesh Solid(const Contour& c, double thickness) { return Extrude({c}, -thickness / 2, thickness / 2); }

// The title "Vexalin", one mesh per letter. The actors put letter i at the
// sum of the advances of letters 0..i and lift it by its own offset, all at
// scale 12; each mesh undoes its offset and takes its place in the word set
// with the font's own spacing, so at rest the letters stand in line.
std::vector<NamedMesh> TitleLetters() {
    const char* names[7] = {"Vexalin_o1", "Vexalin_r2", "Vexalin_t", "Vexalin_h",
                            "Vexalin_o2", "Vexalin_r1", "Vexalin_x"};
    const QString word = "Vexalin";
    const double advances[7] = {0, 75, 65, 70, 80, 80, 126};
    const double lifts[7] = {10, -5, 15, -8, -10, 1, 6};
    const double scale = 12.0, height = 6.0;

    // The word laid out by the font, in mesh units, 6 high from its lowest
    // to its highest point.
    double wx0, wx1, wy0, wy1;
    ContourExtent(TextContours(word, 1.0), wx0, wx1, wy0, wy1);
    const double cap = height / (wy1 - wy0);
    std::vector<Contour> whole = TextContours(word, cap);
    ContourExtent(whole, wx0, wx1, wy0, wy1);
    double placeOf[7], place = 0.0;
    for (int i = 0; i < 7; ++i) {
        place += advances[i];
        placeOf[i] = place;
    }
    // Centre the word on the span from the first letter's place to the end
    // of the last letter.
    std::vector<Contour> last = TextContours(word.mid(6, 1), cap);
    double lx0, lx1, ly0, ly1;
    ContourExtent(last, lx0, lx1, ly0, ly1);
    const double spanEnd = placeOf[6] + scale * (lx1 - lx0);
    const double wordStart = (spanEnd - scale * (wx1 - wx0)) / 2.0;  // world, from letter 0's place

    std::vector<NamedMesh> out;
    for (int i = 0; i < 7; ++i) {
        // The letter where the whole word's layout puts it: the prefix's
        // advance gives its pen position.
        std::vector<Contour> prefixAndLetter = TextContours(word.left(i + 1), cap);
        std::vector<Contour> prefix = i == 0 ? std::vector<Contour>() : TextContours(word.left(i), cap);
        std::vector<Contour> letter(prefixAndLetter.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                                    prefixAndLetter.end());
        MoveContours(letter, -wx0, 0.0);
        const double worldLeft = wordStart;  // of the word, relative to letter 0's place
        MoveContours(letter, (worldLeft - placeOf[i]) / scale, -lifts[i] / scale);
        out.push_back({names[i], FillContours(letter, 0.0)});
    }
    return out;
}

// The maker's mark: a ring round a "V".
Mesh MakersMark() {
    std::vector<Contour> ring = {Circle(0, 3, 3.0, 72), Circle(0, 3, 2.55, 72)};
    Mesh mark = FillContours(ring, 0.0);
    std::vector<Contour> v = TextContours("V", 2.6);
    double x0, x1, y0, y1;
    ContourExtent(v, x0, x1, y0, y1);
    MoveContours(v, -(x0 + x1) / 2, 3.0 - (y0 + y1) / 2);
    mark.Append(FillContours(v, 0.0));
    return mark;
}

}  // namespace

std::vector<NamedMesh> PackageMeshes() {
    std::vector<NamedMesh> out = TitleLetters();
    out.push_back({"zorv", MakersMark()});

    // Move read-out: the actor draws "moveinfo" at 1.6 from (x + 120, y - 47)
    // and "ToothAngle" from (x + 62, y - 245); the values stand at x - 5 and
    // x + 220 (translation rows y - 10, -38, -66), x + 100 (rotation rows
    // y - 130, -158, -186, with coloured bars from x + 50) and x + 100 (tip
    // and torque rows y - 248, -270), 18 units high. Captions are 12 units
    // high, centred on their rows.
    {
        const double s = 1.6, ox = 120, oy = -47, cap = 12.0, lift = 6.5 - cap / 2;
        Mesh m;
        const char* axes[3] = {"X", "Y", "Z"};
        for (int k = 0; k < 3; ++k)
            m.Append(Caption(axes[k], cap, 132, -10 - 28 * k + lift, Align::Centre, s, ox, oy));
        m.Append(Caption("Rotation", cap, -5, -106, Align::Left, s, ox, oy));
        for (int k = 0; k < 3; ++k)
            m.Append(Caption(axes[k], cap, 44, -130 - 28 * k + lift, Align::Right, s, ox, oy));
        out.push_back({"moveinfo", m});
        Mesh a = Caption("Tip", cap, 92, -248 + lift, Align::Right, s, 62, -245);
        a.Append(Caption("Torque", cap, 92, -270 + lift, Align::Right, s, 62, -245));
        out.push_back({"ToothAngle", a});
    }
    // Case label: drawn at 2.5 from (x + 155, -y - 99); the case number
    // starts at x + 160 on the line -y - 40 in a 30-unit font. "Case" takes
    // the number's capital height, on mesh height 24 (world -39).
    const double numberCap = 30.0 * QFontMetricsF(UiFont(400)).capHeight() / 400.0;
    out.push_back({"caseID", Caption("Case", numberCap, 148, -99 + 2.5 * 24, Align::Right, 2.5, 155, -99)});
    // Stage mark: drawn at 1.4 from (X + 60, Y - 142); the step label stands
    // at X on the line Y - 95, 20 units high, the step-back button from
    // X - 52 to X - 16. The word ends left of that button, on the label's
    // line, within mesh heights 34 to 46, its descender too.
    out.push_back({"\xe9\x98\xb6\xe6\xae\xb5",
                   FittedCaption("Stage", -142 + 1.4 * 34, -142 + 1.4 * 46, -60, Align::Right, 1.4, 60, -142)});

    // Arrow handles, about 40 across, centred: slides along +Y, -Y, -X, +X
    // and turns about +Z; the occlusal plane's turn buttons about 25.
    const Contour up = [] {
        Contour c = StraightArrow(40, 12, 26, 16);
        for (QPointF& p : c) p.ry() -= 20;
        return c;
    }();
    out.push_back({"TBOPUp", Solid(up, 6)});
    out.push_back({"TBOPDown", Solid(Rotated(up, 180), 6)});
    out.push_back({"TBOPLeft", Solid(Rotated(up, 90), 6)});
    out.push_back({"TBOPRight", Solid(Rotated(up, -90), 6)});
    out.push_back({"TBOPRL", Solid(ArcArrow(12, 19, -60, 200, 8), 6)});
    out.push_back({"TBOPRR", Solid(ArcArrow(12, 19, 240, -20, 8), 6)});
    out.push_back({"osTurnLeft", Solid(ArcArrow(7.5, 12, -60, 200, 5), 3)});
    out.push_back({"osTurnRight", Solid(ArcArrow(7.5, 12, 240, -20, 5), 3)});
    return out;
}

}  // namespace resgen
