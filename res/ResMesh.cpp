/*
 * Turns 2-D outlines into triangle meshes and meshes into STL bytes, a file or a VTK object.
 * Outlines come from text, traced through Qt, or from the small shape builders, and are plain
 * point lists with y up. FillContours winds them by nesting, lets VTK triangulate them and gives a
 * flat mesh; Extrude builds on it, adding a second cap and walls. Callers may move outlines before
 * filling and append or transform meshes afterwards. Nothing is shared between calls, but
 * triangles hold indices into their own mesh's points, so points and triangles must change
 * together.
 */
#include "res/ResMesh.h"

#include "res/ResCanvas.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <vtkCellArray.h>
#include <vtkContourTriangulator.h>
#include <vtkFloatArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace resgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Shoelace sum: positive for a counter-clockwise outline with y up, negative for a clockwise one.
// Rect(0, 0, 2, 3) sums to 12 and gives 6. The modulo supplies the closing edge, since the first
// point is not repeated.
double SignedArea(const Contour& c) {
    double a = 0.0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const QPointF& p = c[i];
        const QPointF& q = c[(i + 1) % c.size()];
        a += p.x() * q.y() - q.x() * p.y();
    }
    return 0.5 * a;
}

// Even-odd test: each edge crossed by a ray from p towards +x flips the answer.
bool Inside(const Contour& c, const QPointF& p) {
    bool in = false;
    for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        const QPointF& a = c[i];
        const QPointF& b = c[j];
        // The strict comparison on both ends counts a corner shared by two edges once, and it
        // skips level edges, so the division below never has a zero divisor.
        if ((a.y() > p.y()) != (b.y() > p.y()) &&
            p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            in = !in;
    }
    return in;
}

// Outer outlines counter-clockwise, holes clockwise, by nesting depth.
std::vector<Contour> Oriented(const std::vector<Contour>& contours) {
    std::vector<Contour> out;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        // Depth is the number of larger outlines round this one. Only the first point is tested,
        // so outlines must be non-empty and must not cross each other.
        int depth = 0;
        for (std::size_t j = 0; j < contours.size(); ++j)
            if (i != j && std::abs(SignedArea(contours[j])) > std::abs(SignedArea(contours[i])) &&
                Inside(contours[j], contours[i][0]))
                ++depth;
        Contour c = contours[i];
        const bool ccw = SignedArea(c) > 0;
        // Even depth is solid and odd depth is a hole. Of two circles with radii 3 and 2.55 about
        // one centre, both counter-clockwise, the smaller has depth 1 and is reversed.
        if (ccw != (depth % 2 == 0)) std::reverse(c.begin(), c.end());
        out.push_back(std::move(c));
    }
    return out;
}

// Drops repeated points and the closing copy of the first point.
Contour Cleaned(const QPolygonF& polygon, double sx, double sy) {
    Contour c;
    for (const QPointF& p : polygon) {
        const QPointF q(p.x() * sx, p.y() * sy);
        // The tolerance applies after scaling, so it is in mesh units.
        if (c.empty() || std::hypot(q.x() - c.back().x(), q.y() - c.back().y()) > 1e-9) c.push_back(q);
    }
    // A Contour closes itself; a kept copy of the first point would become an edge of no length in
    // the fill and the walls.
    while (c.size() > 1 && std::hypot(c.front().x() - c.back().x(), c.front().y() - c.back().y()) < 1e-9)
        c.pop_back();
    return c;
}

// Appends the four bytes as they lie in memory, so the byte order is the machine's own.
void PutFloat(std::string& out, float v) {
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
}

}  // namespace

void Mesh::Append(const Mesh& other) {
    // Taken before the insert: the other mesh's point 0 lands at this index, and its triangles
    // shift by as much.
    const int base = static_cast<int>(points.size());
    points.insert(points.end(), other.points.begin(), other.points.end());
    for (const auto& t : other.triangles) triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
}

void Mesh::Transform(double s, double dx, double dy, double dz) {
    for (auto& p : points) {
        p[0] = static_cast<float>(p[0] * s + dx);
        p[1] = static_cast<float>(p[1] * s + dy);
        p[2] = static_cast<float>(p[2] * s + dz);
    }
}

// Fills b as xmin, xmax, ymin, ymax, zmin, zmax. A mesh without points leaves each minimum above
// its maximum, so check for that before using the sizes.
void Mesh::Bounds(double b[6]) const {
    for (int k = 0; k < 3; ++k) {
        b[2 * k] = std::numeric_limits<double>::max();
        b[2 * k + 1] = std::numeric_limits<double>::lowest();
    }
    for (const auto& p : points)
        for (int k = 0; k < 3; ++k) {
            b[2 * k] = std::min(b[2 * k], static_cast<double>(p[k]));
            b[2 * k + 1] = std::max(b[2 * k + 1], static_cast<double>(p[k]));
        }
}

bool Mesh::Normal(std::size_t i, double n[3]) const {
    const auto& t = triangles[i];
    const auto& a = points[static_cast<std::size_t>(t[0])];
    const auto& b = points[static_cast<std::size_t>(t[1])];
    const auto& c = points[static_cast<std::size_t>(t[2])];
    // Widened to double before subtracting, which keeps the small differences of nearby float
    // points exact enough for the cross product.
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) n[k] = len > 0 ? n[k] / len : 0.0;
    return len > 0;
}

std::vector<Contour> TextContours(const QString& text, double capHeight) {
    // Outlines are flattened at a large size, then scaled down, so curves
    // stay smooth at any mesh size.
    const QFont font = UiFont(400);
    const double cap = QFontMetricsF(font).capHeight();
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    // Scales the font's measured capital height to the wanted one: a measured 280 and a wanted 7
    // would give 0.025.
    const double s = capHeight / cap;
    std::vector<Contour> out;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        Contour c = Cleaned(polygon, s, -s);  // Qt's y runs down
        // Fewer than three points or almost no area cannot be filled. The remaining outlines keep
        // their order, which TitleLetters needs when it cuts a letter out by the number of
        // outlines in the prefix before it.
        if (c.size() >= 3 && std::abs(SignedArea(c)) > 1e-9) out.push_back(std::move(c));
    }
    return out;
}

// With no points at all the results stay at their starting limits, minimum above maximum.
void ContourExtent(const std::vector<Contour>& contours, double& xmin, double& xmax, double& ymin,
                   double& ymax) {
    xmin = ymin = std::numeric_limits<double>::max();
    xmax = ymax = std::numeric_limits<double>::lowest();
    for (const Contour& c : contours)
        for (const QPointF& p : c) {
            xmin = std::min(xmin, p.x());
            xmax = std::max(xmax, p.x());
            ymin = std::min(ymin, p.y());
            ymax = std::max(ymax, p.y());
        }
}

void MoveContours(std::vector<Contour>& contours, double dx, double dy) {
    for (Contour& c : contours)
        for (QPointF& p : c) p += QPointF(dx, dy);
}

Mesh FillContours(const std::vector<Contour>& contours, double z, bool up) {
    const std::vector<Contour> oriented = Oriented(contours);
    vtkNew<vtkPoints> points;
    points->SetDataTypeToDouble();
    vtkNew<vtkCellArray> lines;
    for (const Contour& c : oriented) {
        // Each outline becomes a closed ring of two-point lines; the modulo ties its last point
        // back to its first.
        const vtkIdType first = points->GetNumberOfPoints();
        for (const QPointF& p : c) points->InsertNextPoint(p.x(), p.y(), 0.0);
        const vtkIdType n = static_cast<vtkIdType>(c.size());
        for (vtkIdType i = 0; i < n; ++i) {
            const vtkIdType ids[2] = {first + i, first + (i + 1) % n};
            lines->InsertNextCell(2, ids);
        }
    }
    vtkNew<vtkPolyData> data;
    data->SetPoints(points);
    data->SetLines(lines);
    vtkNew<vtkCellArray> polys;
    const double normal[3] = {0.0, 0.0, 1.0};
    if (!vtkContourTriangulator::TriangulateContours(data, 0, lines->GetNumberOfCells(), polys, normal))
        throw std::runtime_error("an outline of " + std::to_string(oriented.size()) + " contours could not be filled");

    Mesh mesh;
    // Points are copied one for one and in order, so the ids in the triangulator's cells serve
    // directly as mesh indices.
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
        double p[3];
        points->GetPoint(i, p);
        mesh.points.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(z)});
    }
    vtkNew<vtkIdList> cell;
    polys->InitTraversal();
    while (polys->GetNextCell(cell)) {
        if (cell->GetNumberOfIds() != 3) throw std::runtime_error("the fill gave a cell that is no triangle");
        std::array<int, 3> t = {static_cast<int>(cell->GetId(0)), static_cast<int>(cell->GetId(1)),
                                static_cast<int>(cell->GetId(2))};
        const auto& a = mesh.points[static_cast<std::size_t>(t[0])];
        const auto& b = mesh.points[static_cast<std::size_t>(t[1])];
        const auto& c = mesh.points[static_cast<std::size_t>(t[2])];
        // Twice the signed area seen from +Z, worked out from the rounded float points that the
        // mesh really holds.
        const double cross = (double(b[0]) - a[0]) * (double(c[1]) - a[1]) - (double(b[1]) - a[1]) * (double(c[0]) - a[0]);
        if (std::abs(cross) < 1e-12) continue;  // a sliver of no area
        // Swapping two corners turns the triangle over, so the facing depends on `up` alone and
        // not on the winding the triangulator chose.
        if ((cross > 0) != up) std::swap(t[1], t[2]);
        mesh.triangles.push_back(t);
    }
    return mesh;
}

// Needs z1 above z0, or caps and walls would face inward. Caps and walls have their own points, so
// normals are not shared across the edges: a rectangle gives 4 + 4 cap points and 8 wall points.
Mesh Extrude(const std::vector<Contour>& contours, double z0, double z1) {
    Mesh mesh = FillContours(contours, z1, true);
    mesh.Append(FillContours(contours, z0, false));
    for (const Contour& c : Oriented(contours)) {
        // Counter-clockwise outer outlines and clockwise holes both have the
        // solid on their left: walls (p, q, q', p') face outward.
        const int n = static_cast<int>(c.size());
        const int base = static_cast<int>(mesh.points.size());
        for (const QPointF& p : c) {
            mesh.points.push_back({static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(z0)});
            mesh.points.push_back({static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(z1)});
        }
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            // Wall points lie in pairs, bottom then top, so outline point i owns base + 2i and
            // base + 2i + 1.
            const int p0 = base + 2 * i, p1 = base + 2 * i + 1, q0 = base + 2 * j, q1 = base + 2 * j + 1;
            mesh.triangles.push_back({p0, q0, q1});
            mesh.triangles.push_back({p0, q1, p1});
        }
    }
    return mesh;
}

Mesh TextMesh(const QString& text, double capHeight) { return FillContours(TextContours(text, capHeight), 0.0); }

Contour ArcArrow(double r0, double r1, double a0, double a1, double head) {
    // About one step per six degrees of sweep, but at least eight: -60 to 200 gives 43.
    const int steps = std::max(8, static_cast<int>(std::abs(a1 - a0) / 6.0));
    const double dir = a1 >= a0 ? 1.0 : -1.0;
    // The head is 1.6 times `head` long, measured along the middle radius and turned into degrees.
    // For radii 12 and 19 and head 8 that is 12.8 / 15.5 radians, about 47.3 degrees, so an arrow
    // to 200 ends its band near 152.7. The sweep must be larger than this angle.
    const double headAngle = dir * (head * 1.6) / (0.5 * (r0 + r1)) * 180.0 / kPi;
    const double end = a1 - headAngle;
    Contour outer, inner;
    for (int i = 0; i <= steps; ++i) {
        const double a = (a0 + (end - a0) * i / steps) * kPi / 180.0;
        outer.emplace_back(r1 * std::cos(a), r1 * std::sin(a));
        inner.emplace_back(r0 * std::cos(a), r0 * std::sin(a));
    }
    const double rm = 0.5 * (r0 + r1);
    const double e = end * kPi / 180.0, t = a1 * kPi / 180.0;
    // Runs out along the outer arc, round barb, tip and barb, then back along the inner arc, which
    // makes one outline without a hole.
    Contour c = outer;
    c.emplace_back((rm + head) * std::cos(e), (rm + head) * std::sin(e));
    c.emplace_back(rm * std::cos(t), rm * std::sin(t));
    c.emplace_back((rm - head) * std::cos(e), (rm - head) * std::sin(e));
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) c.push_back(*it);
    // A sweep with a1 below a0 comes out clockwise and is turned round, so both directions return
    // the same winding.
    if (SignedArea(c) < 0) std::reverse(c.begin(), c.end());
    return c;
}

Contour StraightArrow(double length, double w, double hw, double hl) {
    // Barbs swept back a little: a head base in line with the shaft's
    // shoulders would give the filler collinear edges.
    const double s = length - hl;
    // With length 40, w 12, hw 26 and hl 16 the shoulders lie at y = 24 and the barbs at x = 13
    // and -13, y = 22.08.
    return {{-w / 2, 0}, {w / 2, 0}, {w / 2, s}, {hw / 2, s - 0.12 * hl}, {0, length}, {-hw / 2, s - 0.12 * hl}, {-w / 2, s}};
}

// Turns about the origin, counter-clockwise for positive degrees: an arrow along +Y turned by 90
// points along -X. The winding is unchanged.
Contour Rotated(const Contour& c, double degrees) {
    const double a = degrees * kPi / 180.0, cs = std::cos(a), sn = std::sin(a);
    Contour out;
    for (const QPointF& p : c) out.emplace_back(p.x() * cs - p.y() * sn, p.x() * sn + p.y() * cs);
    return out;
}

Contour Circle(double cx, double cy, double r, int segments, bool clockwise) {
    Contour c;
    // Stops one step short of the full turn, so the first point is not repeated.
    for (int i = 0; i < segments; ++i) {
        const double a = 2.0 * kPi * i / segments * (clockwise ? -1.0 : 1.0);
        c.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return c;
}

Contour Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Gives segmentsPerCorner + 1 points per corner; the straight sides are the gaps between corners.
// segmentsPerCorner must be at least 1, as it is a divisor, and r at most half the shorter side.
Contour RoundedRect(double x0, double y0, double x1, double y1, double r, int segmentsPerCorner) {
    Contour c;
    const double cx[4] = {x1 - r, x0 + r, x0 + r, x1 - r};
    const double cy[4] = {y0 + r, y0 + r, y1 - r, y1 - r};
    const double start[4] = {270, 180, 90, 0};
    // Corners in counter-clockwise order: lower right, upper right, ...
    const int order[4] = {0, 3, 2, 1};
    for (int k : order) {
        for (int i = 0; i <= segmentsPerCorner; ++i) {
            const double a = (start[k] + 90.0 * i / segmentsPerCorner) * kPi / 180.0;
            c.emplace_back(cx[k] + r * std::cos(a), cy[k] + r * std::sin(a));
        }
    }
    return c;
}

// The size is 84 + 50 bytes per triangle, so 12 triangles take 684. Count and floats go out in the
// machine's byte order, while STL expects little-endian.
std::string StlBytes(const Mesh& mesh) {
    std::string out(80, '\0');
    const char header[] = "Malvora resource mesh";
    // The text must fit in the 80 bytes and should not start with "solid", which many readers take
    // as the mark of a text STL.
    std::memcpy(out.data(), header, sizeof(header) - 1);
    const std::uint32_t count = static_cast<std::uint32_t>(mesh.triangles.size());
    out.append(reinterpret_cast<const char*>(&count), 4);
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const auto& t = mesh.triangles[i];
        double n[3];
        // A triangle of no area gets a zero normal but is still written, so the count above holds.
        mesh.Normal(i, n);
        for (double x : n) PutFloat(out, static_cast<float>(x));
        for (int k = 0; k < 3; ++k)
            for (float x : mesh.points[static_cast<std::size_t>(t[k])]) PutFloat(out, x);
        // The two-byte attribute field that ends each STL record.
        out.append(2, '\0');
    }
    return out;
}

bool WriteFile(const std::string& path, const std::string& bytes, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, so that a failure while flushing the last bytes is reported too. A
    // failed open also ends up here, since the stream stays in its failed state.
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

vtkPolyData* ToPolyData(const Mesh& mesh) {
    vtkNew<vtkFloatArray> coords;
    coords->SetNumberOfComponents(3);
    coords->SetNumberOfTuples(static_cast<vtkIdType>(mesh.points.size()));
    for (std::size_t i = 0; i < mesh.points.size(); ++i)
        coords->SetTypedTuple(static_cast<vtkIdType>(i), mesh.points[i].data());
    vtkNew<vtkPoints> points;
    points->SetData(coords);
    vtkNew<vtkCellArray> polys;
    for (const auto& t : mesh.triangles) {
        const vtkIdType ids[3] = {t[0], t[1], t[2]};
        polys->InsertNextCell(3, ids);
    }
    // Made with New rather than vtkNew, so the reference outlives this function; the caller must
    // release it with Delete or hand it to a smart pointer that takes it over. The local arrays
    // stay alive through the references the poly data holds.
    vtkPolyData* data = vtkPolyData::New();
    data->SetPoints(points);
    data->SetPolys(polys);
    return data;
}

}  // namespace resgen
