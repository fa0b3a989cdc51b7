/*
 * Turns a tooth mesh into a height grid seen along one projection axis and measures how deep
 * another tooth's grid sinks into it. setSteps marks the grid stale, build samples the highest
 * surface at each grid point into 8-bit levels with a mesh vertex, and heightAt blends those
 * levels back into a height. compare runs the occupied cells of another buffer through depthWith,
 * flags vertices on both teeth and records the deepest point. writeBytes and readBytes share one
 * byte layout and must change together. Level 0 means an empty cell throughout.
 */
#include "collision/CollBufferType.h"

#include "collision/CollEngineView.h"
#include "collision/CollToothType.h"
#include "collision/CollidableMesh.h"
#include "collision/CollisionLog.h"
#include "core/CollisionTypes.h"
#include "core/ByteIO.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

bool Finite(float v) { return std::isfinite(v); }

// First and last cell index covered by [low, high] along one axis: ceil for
// the first, truncation toward zero for the last, kept inside [0, count).
bool CellRange(float low, float high, float offset, float step, int count, int& first, int& last) {
    // Grid point i lies at offset + i * step, and only points inside the interval count. With
    // offset 0, step 1 and the interval 0.3 to 3.4, a is 1 and b is 3.4, so cells 1 to 3 are
    // covered. An interval between two grid points, such as 1.2 to 1.8, gives first 2 and last 1
    // and is refused.
    const float a = std::ceil((low - offset) / step);
    const float b = (high - offset) / step;
    if (!(a < static_cast<float>(count)) || !(b >= 0.0f)) return false;  // also NaN
    first = a < 0.0f ? 0 : static_cast<int>(a);
    last = std::min(static_cast<int>(b), count - 1);  // b >= 0: conversion truncates
    return first <= last;
}

// The vertex of the occupied corner cell in the quadrant of (u, v) within
// cell c00; with the diagonal cell empty, the nearer of its two neighbours.
int NearestVertex(double u, double v, const CollHeightCell& c00, const CollHeightCell& c10, bool o10,
                  const CollHeightCell& c01, bool o01, const CollHeightCell& c11, bool o11) {
    // An empty neighbour never wins, so the result falls back toward c00, which heightAt has
    // already found occupied. A fraction of exactly 0.5 stays with the lower cell.
    const bool right = o10 && u > 0.5;
    const bool up = o01 && v > 0.5;
    if (right && up) return o11 ? c11.vertex : (u >= v ? c10.vertex : c01.vertex);
    if (right) return c10.vertex;
    if (up) return c01.vertex;
    return c00.vertex;
}

}  // namespace

namespace collisiondetail {

// Copies the rotation quaternion and the translation into plain members once, so that the cell
// loop in compare can apply the frame to each point without going back to the FrameType.
InlineFrame::InlineFrame(const FrameType& f)
    : w(f.d_rotation.d_w), x(f.d_rotation.d_v.x), y(f.d_rotation.d_v.y), z(f.d_rotation.d_v.z),
      tx(f.d_translation.x), ty(f.d_translation.y), tz(f.d_translation.z) {}

}  // namespace collisiondetail

void CollBufferType::release() {
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity. The
    // counts are left alone, so a caller must set d_xNum and d_yNum to match before the next
    // lookup.
    std::vector<CollHeightCell>().swap(d_buffer);
}

void CollBufferType::setSteps(float xStep, float yStep) {
    d_xStep = xStep;
    d_yStep = yStep;
    // Without this flag the next build would return at once and keep the grid of the old steps.
    d_dirtyFlag = true;
}

void CollBufferType::build(CollidableMesh* mesh, const FrameType& toProjection) {
    // A clean grid is kept as it is: a changed mesh or projection frame alone does not cause a
    // rebuild.
    if (!d_dirtyFlag) return;
    assert(d_xStep > 0 && d_yStep > 0 && "d_xStep > 0 && d_yStep > 0");
    // The assert vanishes in release builds, so the same condition is tested again here. This
    // return leaves the flag set and the old grid in place, so a later call with valid steps and a
    // mesh still builds.
    if (!(d_xStep > 0 && d_yStep > 0) || !Finite(d_xStep) || !Finite(d_yStep) || !mesh) return;

    // Vertex numbers from 0xFFFF on do not fit a cell: such cells keep their
    // height but name no vertex (the tooth state warns about the mesh).
    const int pointCount = mesh->GetNumberOfPoints();

    // The box is taken in the projection frame, where x and y span the grid and z is the height.
    d_bbox.clear();
    for (const Vector3d& p : mesh->GetPointList()) d_bbox.extend(toProjection.transformPoint(p));
    release();
    d_xNum = d_yNum = 0;

    float minx = 0, maxx = 0, miny = 0, maxy = 0, minz = 0, maxz = 0;
    if (!d_bbox.isDirty()) {
        d_bbox.getBounds(0, minx, maxx);
        d_bbox.getBounds(1, miny, maxy);
        d_bbox.getBounds(2, minz, maxz);
    }
    const bool usable = !d_bbox.isDirty() && Finite(minx) && Finite(maxx) && Finite(miny) &&
                        Finite(maxy) && Finite(minz) && Finite(maxz);

    double xCount = 0, yCount = 0;
    if (usable) {
        // The first sample sits a tenth of a step inside the box, not on its very edge. For x from
        // 0 to 1 and step 0.25 the offset is 0.025 and xCount is 4.9, so four columns lie at
        // 0.025, 0.275, 0.525 and 0.775.
        d_xOffset = minx + 0.1f * d_xStep;
        d_yOffset = miny + 0.1f * d_yStep;
        xCount = (maxx - d_xOffset) / d_xStep + 1.0;
        yCount = (maxy - d_yOffset) / d_yStep + 1.0;
    }
    // The product is checked in double before any conversion to int, so a huge grid cannot
    // overflow the counts. The negated comparison also catches NaN.
    if (!usable || !(xCount * yCount <= kMaxCells)) {
        if (usable) {
            collisionLog::Warn("collision buffer: tooth " + std::to_string(mesh->GetToothId()) +
                               " is too large for a grid; nothing built");
        }
        // The counts are already zero, so lookups answer "no depth". Clearing the flag keeps later
        // builds from repeating the attempt and the warning until setSteps is called again.
        d_bbox.clear();
        d_dirtyFlag = false;
        return;
    }
    d_xNum = static_cast<int>(xCount);
    d_yNum = static_cast<int>(yCount);

    const std::size_t cells = static_cast<std::size_t>(d_xNum) * static_cast<std::size_t>(d_yNum);
    d_buffer.assign(cells, CollHeightCell{});
    // Lies below every point of the mesh, so the first surface found over a cell replaces it, and
    // it can still be told from a real height afterwards.
    const float empty = minz - 1.0f;
    std::vector<float> heights(cells, empty);

    TriangleType triangle;
    const int triangles = mesh->GetNumberOfTriangles();
    for (int i = 0; i < triangles; ++i) {
        Vector3d a, b, c;
        int ids[3] = {-1, -1, -1};
        mesh->GetTrianglePoints(i, a, b, c, ids);
        triangle.SetVertices(toProjection.transformPoint(a), toProjection.transformPoint(b),
                             toProjection.transformPoint(c));
        triangle.UpdateBounds();
        float xlow, xhigh, ylow, yhigh;
        triangle.d_bbox.getBounds(0, xlow, xhigh);
        triangle.d_bbox.getBounds(1, ylow, yhigh);
        int c0, c1, r0, r1;
        // Only the grid points under the triangle's own bounds are tested, which keeps the work
        // near the triangle's size instead of the whole grid. A triangle that falls between grid
        // points is skipped.
        if (!CellRange(xlow, xhigh, d_xOffset, d_xStep, d_xNum, c0, c1) ||
            !CellRange(ylow, yhigh, d_yOffset, d_yStep, d_yNum, r0, r1))
            continue;
        for (int row = r0; row <= r1; ++row) {
            const float y = row * d_yStep + d_yOffset;
            for (int col = c0; col <= c1; ++col) {
                const float x = col * d_xStep + d_xOffset;
                float z;
                const std::size_t k = static_cast<std::size_t>(row) * d_xNum + col;
                // Where several triangles cover a grid point the highest one stays, so the grid
                // holds the outer surface along the axis. The vertex is replaced together with the
                // height and therefore belongs to the same triangle. On equal heights the earlier
                // triangle keeps the cell.
                if (triangle.HeightAt(x, y, z) && z > heights[k]) {
                    heights[k] = z;
                    const int nearest = triangle.NearestVertex(Vector3d(x, y, z));
                    const int id = (nearest >= 0 && nearest < 3) ? ids[nearest] : -1;
                    // 0xFFFF marks "no vertex": a number that does not fit is never stored.
                    d_buffer[k].vertex = (id >= 0 && id < pointCount && id < kNoVertex)
                                             ? static_cast<std::uint16_t>(id)
                                             : kNoVertex;
                }
            }
        }
    }

    // Level 0 lies one level below the lowest kept height, and nothing is
    // kept more than the depth window below the top.
    d_zOffset = maxz;
    for (float h : heights)
        if (h != empty && h < d_zOffset) d_zOffset = h;
    // With the top at 10, the lowest kept height at 2 and a window of 5, the offset becomes 5 and
    // everything below that is dropped.
    if (maxz - d_depthWindow > d_zOffset) d_zOffset = maxz - d_depthWindow;

    // The box shrinks from the mesh's extent to the sampled grid points and the kept heights. It
    // must be set before d_zOffset is lowered by one level below, or its floor would lie a level
    // too deep.
    d_bbox.setMin(d_xOffset, d_yOffset, d_zOffset);
    d_bbox.setMax((d_xNum - 1) * d_xStep + d_xOffset, (d_yNum - 1) * d_yStep + d_yOffset, maxz);

    // The division by d_zStep further down needs a height range above zero.
    if (maxz != minz && maxz > d_zOffset) {
        // Continuing with the top at 10 and offset 5, the step is 5 / 255, about 0.0196, and the
        // offset moves to about 4.98. Height 5 then gets level 1, and height 10 works out at 256
        // and is capped to 255.
        d_zStep = static_cast<float>((maxz - d_zOffset) / 255.0);
        d_zOffset = d_zOffset - d_zStep;
        for (std::size_t k = 0; k < cells; ++k) {
            const float h = heights[k];
            // Cells below the depth window become empty just like cells no triangle covered.
            if (h == empty || h < d_zOffset + d_zStep) {
                d_buffer[k].level = 0;
            } else {
                // Kept heights take levels 1 to 255; the top cells 255.
                const float level = (h - d_zOffset) / d_zStep;
                // Rounding can put the lowest kept height slightly under 1. Truncation would then
                // make it 0 and lose an occupied cell, hence the lower limit.
                d_buffer[k].level =
                    level >= 255.0f ? 255 : static_cast<std::uint8_t>(std::max(1.0f, level));
            }
        }
    } else {
        // Every kept height is the same (a crown flat along the projection
        // axis): level 1 stands for it exactly.
        d_zStep = 1.0f;
        d_zOffset = maxz - 1.0f;
        for (std::size_t k = 0; k < cells; ++k) d_buffer[k].level = heights[k] != empty ? 1 : 0;
    }
    // Cells cut off by the depth window still carry the vertex of their triangle; it is removed so
    // that an empty cell names none.
    for (CollHeightCell& cell : d_buffer)
        if (cell.level == 0) cell.vertex = kNoVertex;
    d_dirtyFlag = false;
}

CollHeightCell CollBufferType::cellAt(int column, int row, bool& occupied) const {
    // Positions outside the grid count as empty, which lets heightAt ask for column c + 1 or row r
    // + 1 at the border without a check of its own.
    if (column < 0 || column >= d_xNum || row < 0 || row >= d_yNum) {
        occupied = false;
        return CollHeightCell{};
    }
    const CollHeightCell& cell = d_buffer[static_cast<std::size_t>(row) * d_xNum + column];
    occupied = cell.level != 0;
    return cell;
}

bool CollBufferType::heightAt(float x, float y, float& height, int& vertex) const {
    // A form without cells may carry any steps, zero among them.
    if (d_xNum <= 0 || d_yNum <= 0) {
        height = kNoDepth;
        return false;
    }
    const float fx = (x - d_xOffset) / d_xStep;
    const float fy = (y - d_yOffset) / d_yStep;
    // Beyond the grid (or not a number) there is no cell; points up to one
    // step before column or row 0 truncate into it.
    if (!(fx > -1.0f && fx < static_cast<float>(d_xNum) && fy > -1.0f &&
          fy < static_cast<float>(d_yNum))) {
        height = kNoDepth;
        return false;
    }
    const int c = static_cast<int>(fx);
    const int r = static_cast<int>(fy);
    // The fractions are normally from 0 up to 1. Half a step before column 0 the column is still 0
    // and fu is -0.5, so a blend with the next column continues its slope outward.
    const float fu = (x - c * d_xStep - d_xOffset) / d_xStep;
    const float fv = (y - r * d_yStep - d_yOffset) / d_yStep;

    bool o00, o10, o01, o11;
    const CollHeightCell c00 = cellAt(c, r, o00);
    // The lower cell decides: if it is empty the point has no height, even when other corners are
    // occupied. The vertex is not written on this path, so callers must give it a value
    // beforehand, as compare does with -1.
    if (!o00) {
        height = kNoDepth;
        return false;
    }
    const CollHeightCell c10 = cellAt(c + 1, r, o10);
    const CollHeightCell c01 = cellAt(c, r + 1, o01);
    const CollHeightCell c11 = cellAt(c + 1, r + 1, o11);
    // The blend runs in double: over equal heights it gives that height
    // exactly, where float weights would wobble around it.
    const double h00 = levelToHeight(c00.level);
    const double h10 = levelToHeight(c10.level);
    const double h01 = levelToHeight(c01.level);
    const double h11 = levelToHeight(c11.level);
    const double u = fu, v = fv;

    if (o10 && o01 && o11) {
        height = static_cast<float>((1 - v) * (1 - u) * h00 + u * (1 - v) * h10 +
                                    v * (1 - u) * h01 + u * v * h11);
    } else if (o10 && o01) {
        // The diagonal cell is empty: blend the three occupied cells with
        // their bilinear weights, kept within their heights.
        const double w00 = (1 - v) * (1 - u), w10 = u * (1 - v), w01 = v * (1 - u);
        // Dividing by the sum makes up for the missing fourth weight. At u = v = 0.5 the three
        // weights are 0.25 each and the sum is 0.75, so heights 1, 2 and 3 blend to 2. The clamp
        // matters before column or row 0, where weights can be negative.
        const double sum = w00 + w10 + w01;
        const double h = sum != 0.0 ? (w00 * h00 + w10 * h10 + w01 * h01) / sum : h00;
        height = static_cast<float>(std::clamp(h, std::min({h00, h10, h01}), std::max({h00, h10, h01})));
    } else if (o10) {
        height = static_cast<float>((1 - u) * h00 + u * h10);
    } else if (o01) {
        height = static_cast<float>((1 - v) * h00 + v * h01);
    } else {
        height = static_cast<float>(h00);
    }
    vertex = NearestVertex(u, v, c00, c10, o10, c01, o01, c11, o11);
    return true;
}

float CollBufferType::depthWith(const Vector3d& p, Vector3d& surface, int& vertex, bool quick,
                                const InlineFrame& ownInverse, double qz) const {
    // Depth is measured along the projection axis: a surface at 5.0 over a point at 4.8 gives 0.2,
    // and a point above the surface gives a negative depth. When there is no height, surface is
    // left unwritten.
    float height;
    if (!heightAt(static_cast<float>(p.x), static_cast<float>(p.y), height, vertex)) return kNoDepth;
    surface = Vector3d(p.x, p.y, height);
    float depth = static_cast<float>(height - p.z);
    // Quick mode: points behind either tooth's own x-y plane do not count.
    if (quick && (ownInverse.apply(p).z < 0.0 || qz < 0.0)) depth = kNoDepth;
    return depth;
}

float CollBufferType::depthAt(const Vector3d& p, Vector3d& surface, int& vertex,
                              const Vector3d& q) const {
    // The inverse frame is looked up only in quick mode, the one case that uses it. Of q, the same
    // point in the other tooth's frame, only z matters. This does the setup on each call, whereas
    // compare does it once and calls depthWith directly.
    const bool quick = d_tooth && d_tooth->getMouth() && d_tooth->getMouth()->getMode() == 1;
    const InlineFrame inverse(quick ? d_tooth->getInverseProjectionFrame(d_direction) : FrameType());
    return depthWith(p, surface, vertex, quick, inverse, q.z);
}

std::uint8_t CollBufferType::heightToLevel(float height) const {
    // Fractions are cut off, so anything less than one step above the offset gives level 0. The
    // limits are applied before the conversion because a float outside the range of the byte must
    // not be converted.
    const float level = (height - d_zOffset) / d_zStep;
    if (!(level > 0.0f)) return 0;  // also NaN
    return level >= 255.0f ? 255 : static_cast<std::uint8_t>(level);
}

float CollBufferType::roundDepth(float depth) {
    // Both products are taken on the float's value in double precision:
    // 0.08f (0.0799999982) gives 79 thousandths and rounds down.
    const double d = depth;
    // Very large values and NaN pass through unrounded, which also keeps both int conversions
    // below in range: 1e6 * 1000 still fits.
    if (!(std::fabs(d) < 1e6)) return depth;
    // q counts whole steps of 0.05 and m is the rest in thousandths, with the sign of the depth.
    // For 0.137, q is 2 and m is 37, so the result is 0.15; for 0.12, m is 20 and the result is
    // 0.10. The first step is different: 0.04 has q = 0 and becomes 0, not 0.05. A rest of exactly
    // 30 rounds up, while -30 stays at q.
    const int q = static_cast<int>(d / 0.05);
    const int m = static_cast<int>(d * 1000.0) % 50;
    double result;
    if (m > 0) {
        if (m >= 30)
            result = q == 0 ? 0.0 : (q + 1) * 0.05;
        else
            result = q * 0.05;
    } else {
        if (m < -30)
            result = q == 0 ? 0.0 : (q - 1) * 0.05;
        else
            result = q * 0.05;
    }
    return static_cast<float>(result);
}

bool CollBufferType::compare(const CollBufferType& other, const FrameType& otherToThis,
                             CollPairList& pairs, FrameType output) {
    const int thisTooth = d_tooth ? d_tooth->getToothId() : 0;
    const int otherTooth = other.d_tooth ? other.d_tooth->getToothId() : 0;

    // One record serves a pair of teeth: an existing match is reused, and only a new pair is
    // appended, so repeated comparisons do not lengthen the list.
    std::size_t record = pairs.size();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].matches(thisTooth, otherTooth)) {
            record = i;
            break;
        }
    }
    if (record == pairs.size()) {
        CollPairType fresh;
        fresh.depth = kNoDepth;
        pairs.push_back(fresh);
    }

    // Everything the cell loop needs is fetched once: it allocates nothing.
    const CollEngineView* mouth = d_tooth ? d_tooth->getMouth() : nullptr;
    // Without an engine, any depth from 0 up is a collision and a gap of up to 0.5 is a contact.
    const float collisionAt = mouth ? mouth->collisionThreshold() : 0.0f;
    const float contactAt = mouth ? mouth->contactThreshold() : -0.5f;
    const bool quick = mouth ? mouth->getMode() == 1 : false;
    const InlineFrame toThis(otherToThis);
    // quick is true only when d_tooth and its engine exist, so the pointer needs no further test
    // here. The other buffer may have no tooth, which is why its frame is checked separately.
    const InlineFrame ownInverse(quick ? d_tooth->getInverseProjectionFrame(d_direction) : FrameType());
    const InlineFrame otherInverse((quick && other.d_tooth)
                                       ? other.d_tooth->getInverseProjectionFrame(other.d_direction)
                                       : FrameType());
    CollToothType* const self = d_tooth;
    CollToothType* const peer = other.d_tooth;

    float maximum = kNoDepth;
    Vector3d pointA(0, 0, 0), pointB(0, 0, 0);
    // The other buffer's occupied cells are the probes and this grid is the surface they are held
    // against; this grid's own cells are not probed in turn.
    for (int row = 0; row < other.d_yNum; ++row) {
        for (int col = 0; col < other.d_xNum; ++col) {
            const CollHeightCell& cell = other.d_buffer[static_cast<std::size_t>(row) * other.d_xNum + col];
            if (cell.level == 0) continue;
            // p is in the other buffer's projection frame and r is the same point in this one. The
            // quick test needs both, since each tooth's inverse frame starts from its own
            // projection.
            const Vector3d p(other.columnX(col), other.rowY(row), other.levelToHeight(cell.level));
            const Vector3d r = toThis.apply(p);
            const double qz = quick ? otherInverse.apply(p).z : 0.0;
            int vertex = -1;
            Vector3d surface(0, 0, 0);
            const float depth = depthWith(r, surface, vertex, quick, ownInverse, qz);

            // vertex is still -1 when no height was found, and kNoVertex when the surface cell
            // names none. Both sides need a real vertex, because a hit marks the two teeth with
            // the same flag.
            if (vertex >= 0 && vertex != kNoVertex && cell.vertex != kNoVertex && self && peer) {
                int flag = CollToothType::kNoMark;
                // The order matters, as a collision also passes the contact test. With limits 0
                // and -0.5, depth 0.1 is a collision, -0.3 a contact and -0.7 leaves no mark.
                if (depth >= collisionAt)
                    flag = CollToothType::kCollision;
                else if (depth >= contactAt)
                    flag = CollToothType::kContact;
                if (flag != CollToothType::kNoMark) {
                    self->setVertexFlag(vertex, flag, d_direction, otherTooth);
                    peer->setVertexFlag(cell.vertex, flag, other.d_direction, thisTooth);
                }
            }
            // maximum starts at kNoDepth and the comparison is strict, so a cell without a depth
            // never supplies the points. surface and r are both in this buffer's projection frame,
            // and that is the frame output has to start from.
            if (depth > maximum) {
                maximum = depth;
                pointA = output.transformPoint(surface);
                pointB = output.transformPoint(r);
            }
        }
    }

    const bool found = maximum > -100.0f;
    float depth;
    // Rounding touches only the depth put in the record; the vertex flags above were decided on
    // the unrounded values.
    if (found)
        depth = d_roundDepth ? roundDepth(maximum) : maximum;
    else
        depth = contactAt - 10.0f;
    pairs[record].set(thisTooth, d_direction, otherTooth, other.d_direction, depth, pointA, pointB);
    return found;
}

ToothQuad CollBufferType::getTopQuad() const {
    // An unbuilt buffer has an empty box: its quad collapses to the origin.
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    if (!d_bbox.isDirty()) {
        d_bbox.getBounds(0, x0, x1);
        d_bbox.getBounds(1, y0, y1);
        d_bbox.getBounds(2, z0, z1);
    }
    ToothQuad quad;
    // The corners run counterclockwise seen from above, all at the top height and in the
    // projection frame.
    quad.Set(Vector3d(x0, y0, z1), Vector3d(x1, y0, z1), Vector3d(x1, y1, z1), Vector3d(x0, y1, z1));
    return quad;
}

void CollBufferType::writeBytes(char* buffer, int& position) const {
    byteio::PutFloat(buffer, position, d_xStep);
    byteio::PutFloat(buffer, position, d_yStep);
    byteio::PutFloat(buffer, position, d_zStep);
    byteio::PutFloat(buffer, position, d_xOffset);
    byteio::PutFloat(buffer, position, d_yOffset);
    byteio::PutFloat(buffer, position, d_zOffset);
    // The counts travel as floats like the other header values; readBytes accepts them only as
    // whole numbers.
    byteio::PutFloat(buffer, position, static_cast<float>(d_xNum));
    byteio::PutFloat(buffer, position, static_cast<float>(d_yNum));
    buffer[position++] = d_dirtyFlag ? 1 : 0;
    d_bbox.writeBytes(buffer, position);
    // Each cell takes three bytes: the level, then the vertex with its low byte first, so vertex
    // 300 is written as 44, 1. There is no size check here, so the caller must provide the room.
    // The depth window and the rounding switch are not stored.
    for (const CollHeightCell& cell : d_buffer) {
        buffer[position++] = static_cast<char>(cell.level);
        buffer[position++] = static_cast<char>(cell.vertex & 0xFF);
        buffer[position++] = static_cast<char>(cell.vertex >> 8);
    }
}

bool CollBufferType::readBytes(const char* buffer, std::size_t size, int& position, int pointCount) {
    // A refusal changes nothing but the flag: the old grid and the caller's position stay, and the
    // next build is free to make a new grid.
    auto refuse = [this] {
        d_dirtyFlag = true;
        return false;
    };
    // The box is read before the next size check, so kHeaderBytes has to cover it as well as the
    // floats and the flag.
    if (!buffer || !byteio::Fits(size, position, kHeaderBytes)) return refuse();
    int p = position;
    const float xStep = byteio::GetFloat(buffer, p);
    const float yStep = byteio::GetFloat(buffer, p);
    const float zStep = byteio::GetFloat(buffer, p);
    const float xOffset = byteio::GetFloat(buffer, p);
    const float yOffset = byteio::GetFloat(buffer, p);
    const float zOffset = byteio::GetFloat(buffer, p);
    const float xNum = byteio::GetFloat(buffer, p);
    const float yNum = byteio::GetFloat(buffer, p);
    const bool dirty = buffer[p++] != 0;

    // Counts: whole, not negative, and at most what float keeps exactly.
    auto countOk = [](float n) { return n >= 0.0f && n <= 16777216.0f && n == std::trunc(n); };
    if (!countOk(xNum) || !countOk(yNum)) return refuse();
    const double cells = static_cast<double>(xNum) * static_cast<double>(yNum);
    if (!(cells <= kMaxCells)) return refuse();
    const std::size_t cellCount = static_cast<std::size_t>(cells);
    // Lookups divide by the x and y steps, so a grid with cells needs them positive. Without cells
    // they are never used and any value is accepted.
    if (cellCount > 0 &&
        (!(xStep > 0.0f) || !(yStep > 0.0f) || !Finite(xStep) || !Finite(yStep) || !Finite(zStep) ||
         !Finite(xOffset) || !Finite(yOffset) || !Finite(zOffset)))
        return refuse();

    BBoxType box;
    box.readBytes(buffer, p);
    if (!byteio::Fits(size, p, cellCount * kCellBytes)) return refuse();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer) + p;
    for (std::size_t k = 0; k < cellCount; ++k) {
        const unsigned level = bytes[3 * k];
        const unsigned vertex = bytes[3 * k + 1] | (bytes[3 * k + 2] << 8);
        // compare hands these numbers to setVertexFlag, so an occupied cell may only name a vertex
        // the mesh has. Empty cells are not checked because heightAt and compare pass over them.
        if (level != 0 && vertex != kNoVertex && static_cast<long>(vertex) >= pointCount)
            return refuse();
    }

    // Members are assigned only from here on, after the last check that can refuse.
    d_xStep = xStep;
    d_yStep = yStep;
    d_zStep = zStep;
    d_xOffset = xOffset;
    d_yOffset = yOffset;
    d_zOffset = zOffset;
    d_xNum = static_cast<int>(xNum);
    d_yNum = static_cast<int>(yNum);
    // The stored flag is taken over too, so a buffer written while stale is rebuilt by the next
    // build.
    d_dirtyFlag = dirty;
    d_bbox = box;
    release();
    if (cellCount > 0) {
        d_buffer.resize(cellCount);
        for (std::size_t k = 0; k < cellCount; ++k) {
            d_buffer[k].level = bytes[3 * k];
            d_buffer[k].vertex = static_cast<std::uint16_t>(bytes[3 * k + 1] | (bytes[3 * k + 2] << 8));
        }
    }
    // The caller's position moves past the cells only on success, ready for whatever follows in
    // the stream.
    position = p + static_cast<int>(cellCount * kCellBytes);
    return true;
}
