// The collision state of one tooth: one height buffer per projection
// direction, the poses the buffers were built for, and per mesh vertex which
// contact painted it. The whole-mouth engine makes one per collidable tooth;
// its pair tests read the buffers and frames and set the vertex marks here.
#pragma once

#include "core/CollisionTypes.h"
#include "collision/CollBufferType.h"
#include "core/VectorTypes.h"

#include <vtkType.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWeakPointer.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class CollEngineView;
class CollidableMesh;
class Markup;
class vtkActor;

class CollToothType {
public:
    // Vertex mark flags.
    static constexpr int kNoMark = 0;
    static constexpr int kContact = 1;
    static constexpr int kCollision = 2;

    // N buffers (cells of 0.1 x 0.1 when N is 5, else 0.3 x 0.3), all
    // directions active, nothing built; the mark arrays are sized by the
    // tooth's point count (empty without a tooth).
    CollToothType(int numDirections, CollidableMesh* tooth);
    ~CollToothType();
    CollToothType(const CollToothType&) = delete;
    CollToothType& operator=(const CollToothType&) = delete;

    // The engine, not owned. Without one the state works in the quick mode
    // with the default thresholds.
    void setMouth(CollEngineView* mouth) { d_mouth = mouth; }
    CollEngineView* getMouth() const { return d_mouth; }
    // The tooth actor whose mesh is painted; every buffer is told it too.
    void bindActor(vtkActor* actor);
    vtkActor* getActor() const { return d_actor; }

    int getToothId() const;
    int getNumDirections() const { return d_numDirections; }
    CollidableMesh* getCollidable() const { return d_tooth; }
    // The tooth's frame pose when the buffers were last built.
    const FrameType& getMeshFrame() const { return d_meshPose; }
    // The tooth's current motion pose.
    const FrameType& getCollidableFrame() const;
    // The tooth's combined pose at the last update (tooth-local to posed jaw space).
    const FrameType& getPose() const { return d_relativePose; }
    // The tooth moved at the last update (or its buffers were (re)built).
    bool hasMoved() const { return d_relativePoseChanged; }
    bool isBuilt() const { return d_built; }
    bool isActive(int direction) const;
    CollBufferType* getBuffer(int direction);
    const CollBufferType* getBuffer(int direction) const;

    // Tooth-local space into the buffer space of a direction, and back.
    FrameType getProjectionFrame(int direction) const;
    FrameType getInverseProjectionFrame(int direction) const;
    // A base frame turned for a direction.
    FrameType getProjectionFrameFrom(FrameType base, int direction) const;

    // Refreshes the poses from the tooth; builds the buffers when the tooth's
    // collision frame changed or nothing was built yet.
    void update();
    // Marks every active buffer for rebuilding and builds them (after the
    // tooth's mesh was replaced).
    void rebuildAll();
    // Forgets the remembered pose, so that the next update reports a move.
    void resetPose();
    void deactivateAll();
    void computeBoundingBox();
    const BBoxType& getBoundingBox() const { return d_bbox; }

    // Marks a vertex; a later mark replaces an earlier one. Vertex numbers
    // outside the mesh are ignored.
    void setVertexFlag(int point, int flag, int direction, int otherTooth);
    // The flag of a point (and the direction that set it); 0 outside the mesh.
    int getVertexFlag(int point, int& direction) const;
    int getVertexTooth(int point) const;
    int getMarkedPointCount() const { return static_cast<int>(d_vertexFlag.size()); }

    // Painting into the crown mesh's "RGB" point colours. Bite marks are those
    // set in the engine's straight direction, neighbour marks all others.
    void paint(bool bite);
    // Clears bite or neighbour marks; with otherTooth >= 0 only those that
    // tooth left.
    void clear(bool bite, int otherTooth);
    void paintBite() { paint(true); }
    void paintNeighbour() { paint(false); }
    void clearBite() { clear(true, -1); }
    void clearNeighbour() { clear(false, -1); }
    void clearBiteFrom(int otherTooth) { clear(true, otherTooth); }
    void clearNeighbourFrom(int otherTooth) { clear(false, otherTooth); }
    // Painting and clearing leave the colours unmarked: a round of tests
    // may clear marks and paint the same ones again. These mark the crown
    // mesh modified, so that it is drawn again, when its colours differ from
    // those last marked here or were marked modified elsewhere since;
    // markModified marks a mesh without colours too.
    void markModified();
    // Whether the colours were marked.
    bool markChangedColours();

    // The direction whose buffer faces the neighbour (side 0 or 1 of a
    // neighbour test), or -1 when the line between the two rotation centres
    // crosses no buffer's top face.
    int findFacingDirection(CollToothType* neighbour, int side);
    // Points of the last search of a side, for display: 0 this tooth's
    // centre, 1 the neighbour's centre, 2 the crossing point.
    const Vector3d& getSidePoint(int side, int which) const { return d_sidePoints[side & 1][which]; }

    void setDepthRounding(bool on);

    // Byte form: two pose-changed bytes, N active bytes, every buffer's byte
    // form in direction order, the box.
    int getByteSize() const;
    // The caller provides getByteSize() bytes at position, which advances.
    void writeBytes(char* buffer, int& position) const;
    // Reads the byte form from a buffer of `size` bytes; with expectedLength
    // >= 0 the form must take exactly that many bytes. On success the state
    // counts as built. A refused form (see CollBufferType::readBytes, or a
    // vertex number beyond this tooth's mesh) leaves position unchanged and
    // every buffer marked for rebuilding at the next update.
    bool readBytes(const char* buffer, std::size_t size, int& position, int expectedLength = -1);
    // The state has no XML content of its own: these write and read nothing.
    void writeXml(Markup&) const {}
    void readXml(Markup&) {}

private:
    int mode() const;
    int straightDirection() const;
    void rebuild();
    void resizeMarks();
    vtkUnsignedCharArray* colors() const;

    int d_numDirections;
    std::vector<CollBufferType> d_buffers;  // buffer i belongs to direction i
    std::vector<bool> d_active;
    CollidableMesh* d_tooth;  // not owned
    BBoxType d_bbox;
    FrameType d_meshPose;
    bool d_meshPoseChanged = false;
    FrameType d_relativePose;
    bool d_relativePoseChanged = false;
    std::vector<std::int8_t> d_vertexFlag;       // 0 none, 1 contact, 2 collision
    std::vector<std::int8_t> d_vertexDirection;  // direction of the other tooth's buffer
    std::vector<std::int8_t> d_vertexTooth;      // the other tooth's number
    CollEngineView* d_mouth = nullptr;           // not owned
    Vector3d d_sidePoints[2][3] = {};
    vtkActor* d_actor = nullptr;  // not owned
    bool d_built = false;
    // The colours as last marked modified here, the array and its time then.
    std::vector<unsigned char> d_markedColours;
    vtkWeakPointer<vtkUnsignedCharArray> d_markedArray;
    vtkMTimeType d_markedTime = 0;
};
