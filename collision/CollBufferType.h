// One tooth crown seen from one direction: the crown is laid into a
// projection frame whose z axis is the viewing direction, and a regular grid
// over x-y keeps per cell the highest surface point (an 8-bit level) and the
// mesh vertex nearest to it. Comparing one tooth's cells with another tooth's
// surface finds collisions (depth >= 0) and contacts (-0.5 <= depth < 0).
#pragma once

#include "core/CollisionTypes.h"
#include "collision/CollPairType.h"
#include "collision/ToothQuad.h"
#include "core/VectorTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CollidableMesh;
class CollToothType;
class Markup;
class vtkActor;

namespace collisiondetail {

// FrameType::transformPoint written out with the same operations in the
// same order (so the results are the same to the last bit), for the loops
// that carry every cell of a buffer through a frame.
struct InlineFrame {
    explicit InlineFrame(const FrameType& f);
    Vector3d apply(const Vector3d& p) const {
        // rotation * (0, p)
        const double a = w * 0.0 - x * p.x - y * p.y - z * p.z;
        const double b = w * p.x + x * 0.0 + y * p.z - z * p.y;
        const double c = w * p.y - x * p.z + y * 0.0 + z * p.x;
        const double d = w * p.z + x * p.y - y * p.x + z * 0.0;
        // ... * conjugate(rotation), then the translation
        const double nx = -x, ny = -y, nz = -z;
        const double rx = a * nx + b * w + c * nz - d * ny;
        const double ry = a * ny - b * nz + c * w + d * nx;
        const double rz = a * nz + b * ny - c * nx + d * w;
        return Vector3d(rx + tx, ry + ty, rz + tz);
    }
    double w, x, y, z, tx, ty, tz;
};

}  // namespace collisiondetail

// Level 0 is an empty cell; vertex 0xFFFF means "no vertex".
struct CollHeightCell {
    std::uint8_t level = 0;
    std::uint16_t vertex = 0xFFFF;
};

class CollBufferType {
public:
    // Height and depth of a point outside the grid or over an empty cell.
    static constexpr float kNoDepth = -9999.0f;
    static constexpr std::uint16_t kNoVertex = 0xFFFF;
    // Byte form: 58 bytes of fields, then 3 bytes a cell.
    static constexpr int kHeaderBytes = 58;
    static constexpr int kCellBytes = 3;
    // The largest crown, in mm along any axis, that a tooth data file holds.
    static constexpr double kMaxMeshExtent = 40.0;
    // Largest grid built or read: beyond it a mesh or a form is refused. A
    // crown within kMaxMeshExtent, turned any way, spans at most 40 * sqrt(3)
    // (69.3) mm; at the finest step of 0.1 mm that needs under 700 x 700
    // cells.
    static constexpr double kMaxCells = 512.0 * 1024;

    CollBufferType() = default;

    // Frees the cells.
    void release();
    // Cell widths along x and y; marks the buffer dirty.
    void setSteps(float xStep, float yStep);
    void markDirty() { d_dirtyFlag = true; }
    bool isDirty() const { return d_dirtyFlag; }

    void setTooth(CollToothType* tooth) { d_tooth = tooth; }
    CollToothType* getTooth() const { return d_tooth; }
    void setDirection(int direction) { d_direction = direction; }
    int getDirection() const { return d_direction; }
    void setToothActor(vtkActor* actor) { d_actor = actor; }
    vtkActor* getToothActor() const { return d_actor; }
    // True: reported pair depths are rounded to steps of 0.05.
    void setRoundDepth(bool on) { d_roundDepth = on; }
    bool getRoundDepth() const { return d_roundDepth; }

    // Rasterises the mesh, mapped into the projection frame by toProjection.
    // Does nothing while the buffer is clean; steps must be above 0.
    void build(CollidableMesh* mesh, const FrameType& toProjection);

    // Lifts every occupied cell of `other` into this buffer's frame through
    // otherToThis, marks the vertices of both teeth that collide or touch,
    // and updates (or appends) the pair's record. `output` carries this
    // projection frame into the frame the record's points are reported in.
    // True when a depth above -100 was found.
    bool compare(const CollBufferType& other, const FrameType& otherToThis, CollPairList& pairs,
                 FrameType output);

    // Bilinear height of the surface at (x, y) and the vertex of the nearest
    // cell; false (height = kNoDepth) outside the grid or over an empty cell.
    bool heightAt(float x, float y, float& height, int& vertex) const;
    // Depth of p (this projection frame) below the surface: height - p.z, or
    // kNoDepth. q is the matching point in the other tooth's own frame.
    float depthAt(const Vector3d& p, Vector3d& surface, int& vertex, const Vector3d& q) const;
    CollHeightCell cellAt(int column, int row, bool& occupied) const;
    double columnX(int column) const { return static_cast<float>(column * d_xStep + d_xOffset); }
    double rowY(int row) const { return static_cast<float>(row * d_yStep + d_yOffset); }
    double levelToHeight(std::uint8_t level) const {
        return static_cast<float>(level * d_zStep + d_zOffset);
    }
    std::uint8_t heightToLevel(float height) const;
    // Rounds to multiples of 0.05 with the turning point at 0.030.
    static float roundDepth(float depth);

    // The top face of the grid's box, counter-clockwise seen from +z.
    ToothQuad getTopQuad() const;

    int byteSize() const { return kHeaderBytes + kCellBytes * d_xNum * d_yNum; }
    // The caller provides byteSize() bytes at position, which advances.
    void writeBytes(char* buffer, int& position) const;
    // Reads the byte form at position from a buffer of `size` bytes. Refuses
    // (returns false, position unchanged, buffer marked dirty so that it is
    // rebuilt) a form whose counts are negative, not whole numbers, not
    // finite or need more bytes than there are, whose steps or offsets are not
    // usable, or which names a vertex number >= pointCount.
    bool readBytes(const char* buffer, std::size_t size, int& position, int pointCount);

    // The XML form (levels only, no vertex numbers). The reader refuses
    // (false, buffer marked dirty) a form without its elements or with
    // counts no grid can have.
    void writeXml(Markup& xml) const;
    bool readXml(Markup& xml);

    float getXStep() const { return d_xStep; }
    float getYStep() const { return d_yStep; }
    float getZStep() const { return d_zStep; }
    float getXOffset() const { return d_xOffset; }
    float getYOffset() const { return d_yOffset; }
    float getZOffset() const { return d_zOffset; }
    int getXNum() const { return d_xNum; }
    int getYNum() const { return d_yNum; }
    const BBoxType& getBBox() const { return d_bbox; }
    const std::vector<CollHeightCell>& getCells() const { return d_buffer; }

private:
    using InlineFrame = collisiondetail::InlineFrame;
    float depthWith(const Vector3d& p, Vector3d& surface, int& vertex, bool quick,
                    const InlineFrame& ownInverse, double qz) const;

    float d_xStep = 0.0f;
    float d_yStep = 0.0f;
    float d_zStep = 0.0f;
    float d_xOffset = 0.0f;  // x of the centre of column 0
    float d_yOffset = 0.0f;  // y of the centre of row 0
    float d_zOffset = 0.0f;  // height of level 0
    float d_depthWindow = 10.0f;  // heights further below the top are not kept
    CollToothType* d_tooth = nullptr;  // owner, not owned
    int d_direction = 0;
    bool d_roundDepth = true;
    BBoxType d_bbox;  // after a build: the grid's box in the projection frame
    int d_xNum = 0;
    int d_yNum = 0;
    std::vector<CollHeightCell> d_buffer;  // row by row: index = row * d_xNum + column
    bool d_dirtyFlag = true;
    vtkActor* d_actor = nullptr;  // not owned
};
