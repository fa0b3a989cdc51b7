// Small triangle meshes for the generated resources: flat text and shapes
// from 2-D outlines, extruded solids, and their binary STL form.
#pragma once

#include <QPointF>
#include <QString>

#include <array>
#include <string>
#include <vector>

class vtkPolyData;

namespace resgen {

using Contour = std::vector<QPointF>;  // a closed outline, y up, last point not repeated

struct Mesh {
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<int, 3>> triangles;

    void Append(const Mesh& other);
    // p -> p * s + (dx, dy, dz)
    void Transform(double s, double dx, double dy, double dz);
    void Bounds(double b[6]) const;
    // The unit normal of triangle i by its winding; false (and a zero
    // normal) for a triangle of no area.
    bool Normal(std::size_t i, double n[3]) const;
    bool Empty() const { return triangles.empty(); }
};

// Outlines of a text in Liberation Sans Bold whose capital letters are
// `capHeight` units high, baseline at y = 0, starting at x = 0; y up.
std::vector<Contour> TextContours(const QString& text, double capHeight);
// The width of those outlines' bounding box and its left edge.
void ContourExtent(const std::vector<Contour>& contours, double& xmin, double& xmax, double& ymin,
                   double& ymax);
void MoveContours(std::vector<Contour>& contours, double dx, double dy);

// The area inside the outlines (holes by nesting) at height z, every
// triangle facing +Z (or -Z when `up` is false). Throws on a failed fill.
Mesh FillContours(const std::vector<Contour>& contours, double z, bool up = true);
// A closed solid: the outlines filled at z0 (facing -Z) and z1 (facing +Z)
// joined by walls, wound outward.
Mesh Extrude(const std::vector<Contour>& contours, double z0, double z1);
// Flat text facing +Z.
Mesh TextMesh(const QString& text, double capHeight);

// A closed polygon approximating a circle arc band, for turn arrows: the
// band between radii r0 and r1 from angle a0 to a1 (degrees, counter-
// clockwise), ending in an arrow head at a1 (head half-width `head`).
Contour ArcArrow(double r0, double r1, double a0, double a1, double head);
// A straight arrow from (0, 0) to (0, length) of shaft width w and head
// width hw and length hl, as one outline.
Contour StraightArrow(double length, double w, double hw, double hl);
Contour Rotated(const Contour& c, double degrees);
Contour Circle(double cx, double cy, double r, int segments, bool clockwise = false);
Contour Rect(double x0, double y0, double x1, double y1);
Contour RoundedRect(double x0, double y0, double x1, double y1, double r, int segmentsPerCorner);

// Binary STL (fixed header text, facet normals from the winding).
std::string StlBytes(const Mesh& mesh);
bool WriteFile(const std::string& path, const std::string& bytes, std::string* error);
// A new poly data of the mesh's points and triangles (caller owns it).
vtkPolyData* ToPolyData(const Mesh& mesh);

}  // namespace resgen
