/*
 * Keeps one tooth's half of the collision test: a height buffer per viewing direction, built from
 * its crown mesh, and a mark per mesh point saying what was found there. update() takes fresh
 * poses and must run before the buffers and the two change flags are used; it rebuilds the buffers
 * only when the mesh pose changed, since the tooth's motion is composed in at test time. Marks set
 * through setVertexFlag() are turned into colours by paint() and taken back by clear(), and
 * markModified() then tells the mesh about the new bytes. The byte form carries flags, buffers and
 * box, so that a loaded tooth needs no build.
 */
#include "collision/CollToothType.h"

#include "collision/CollEngineView.h"
#include "collision/CollidableArch.h"
#include "collision/CollidableMesh.h"
#include "collision/CollisionLog.h"
#include "collision/ToothQuad.h"
#include "core/ByteIO.h"

#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

CollToothType::CollToothType(int numDirections, CollidableMesh* tooth)
    : d_numDirections(std::max(0, numDirections)),
      d_buffers(static_cast<std::size_t>(d_numDirections)),
      d_active(static_cast<std::size_t>(d_numDirections), true),
      d_tooth(tooth) {
    // Chosen by the number of directions, not by the mode: five directions get steps of 0.1, any
    // other number 0.3, which is nine times as many cells over the same area for each of the five
    // buffers.
    const float step = d_numDirections == 5 ? 0.1f : 0.3f;
    for (int i = 0; i < d_numDirections; ++i) {
        d_buffers[i].setSteps(step, step);
        // The buffers point back at this object, so it must stay at its address for as long as
        // they are used.
        d_buffers[i].setTooth(this);
        d_buffers[i].setDirection(i);
    }
    if (d_tooth) {
        d_meshPose = d_tooth->GetFramePose();
        d_relativePose = d_tooth->GetCombinedPose();
    }
    resizeMarks();
}

CollToothType::~CollToothType() {
    for (CollBufferType& buffer : d_buffers) buffer.release();
}

// The three arrays run in parallel, one entry per mesh point, and assign() wipes the marks already
// there. Direction 0 is the straight one in table mode but not in quick mode, so an unmarked point
// falls to the bite pass of paint() and clear() in the first and to the neighbour pass in the
// second.
void CollToothType::resizeMarks() {
    const std::size_t points = d_tooth ? static_cast<std::size_t>(std::max(0, d_tooth->GetNumberOfPoints())) : 0;
    d_vertexFlag.assign(points, 0);
    d_vertexDirection.assign(points, 0);
    d_vertexTooth.assign(points, 0);
}

void CollToothType::bindActor(vtkActor* actor) {
    d_actor = actor;
    for (CollBufferType& buffer : d_buffers) buffer.setToothActor(actor);
}

int CollToothType::getToothId() const { return d_tooth ? d_tooth->GetToothId() : 0; }

const FrameType& CollToothType::getCollidableFrame() const {
    // Static, because a reference is returned and has to outlive the call when there is no tooth.
    static const FrameType identity;
    return d_tooth ? d_tooth->GetMotionPose() : identity;
}

// The range is tested before d_active is indexed, so the -1 of findFacingDirection() may be passed
// in and gives false.
bool CollToothType::isActive(int direction) const {
    return direction >= 0 && direction < d_numDirections && d_active[direction];
}

// Null when out of range. The pointer leads into d_buffers, which is not resized after
// construction; readBytes() replaces a buffer's contents, not its address.
CollBufferType* CollToothType::getBuffer(int direction) {
    return direction >= 0 && direction < d_numDirections ? &d_buffers[direction] : nullptr;
}

const CollBufferType* CollToothType::getBuffer(int direction) const {
    return direction >= 0 && direction < d_numDirections ? &d_buffers[direction] : nullptr;
}

int CollToothType::mode() const { return d_mouth ? d_mouth->getMode() : 1; }

int CollToothType::straightDirection() const {
    return d_mouth ? d_mouth->straightDirection() : (mode() == 1 ? 2 : 0);
}

// Adds the direction's turn to whatever the base already holds: rebuild() passes the way from jaw
// space into the tooth's frame, getProjectionFrame() a default frame. An index without a turn of
// its own returns the base as it came.
FrameType CollToothType::getProjectionFrameFrom(FrameType base, int direction) const {
    if (mode() == 1) {
        switch (direction) {
        case 0: base.rotateY(-90.0); break;
        case 1: base.rotateY(90.0); break;
        case 3: base.rotateX(-90.0); break;
        case 4: base.rotateX(90.0); break;
        default: break;  // 2 looks straight down the tooth's z axis
        }
    } else {
        double azimuth, elevation;
        // The angles are uninitialised until directionAngles() returns true, so they may be read
        // only inside this branch.
        if (d_mouth && d_mouth->directionAngles(direction, azimuth, elevation)) {
            base.rotateZ(azimuth);
            base.rotateY(elevation);
        }
    }
    return base;
}

FrameType CollToothType::getProjectionFrame(int direction) const {
    // Table directions have their turns built once by the mouth; only when it hands out none is
    // the frame composed here.
    if (const FrameType* kept = d_mouth ? d_mouth->directionFrame(direction, false) : nullptr) return *kept;
    return getProjectionFrameFrom(FrameType(), direction);
}

FrameType CollToothType::getInverseProjectionFrame(int direction) const {
    if (const FrameType* kept = d_mouth ? d_mouth->directionFrame(direction, true) : nullptr) return *kept;
    FrameType frame;
    if (mode() == 1) {
        switch (direction) {
        case 0: frame.rotateY(90.0); break;
        case 1: frame.rotateY(-90.0); break;
        case 3: frame.rotateX(90.0); break;
        case 4: frame.rotateX(-90.0); break;
        default: break;
        }
    } else {
        double azimuth, elevation;
        if (d_mouth && d_mouth->directionAngles(direction, azimuth, elevation)) {
            // Undoes the forward turns in reverse order: azimuth 30 and elevation 20 went in as z
            // 30, y 20 and come out as y -20, z -30. Swapping the two lines would no longer give
            // the inverse. Any change to the forward switch or its angles has to be mirrored in
            // this method.
            frame.rotateY(-elevation);
            frame.rotateZ(-azimuth);
        }
    }
    return frame;
}

void CollToothType::update() {
    if (!d_tooth) return;
    // Both poses are read from the tooth below, so they have to be refreshed first.
    d_tooth->UpdatePoses();
    const FrameType& combined = d_tooth->GetCombinedPose();
    d_relativePoseChanged = !(combined == d_relativePose);
    if (d_relativePoseChanged) d_relativePose = combined;
    const FrameType& frame = d_tooth->GetFramePose();
    d_meshPoseChanged = !(frame == d_meshPose);
    if (d_meshPoseChanged || !d_built) {
        // The new pose must be stored before rebuild(), which builds from d_meshPose and returns
        // early unless the change flag is set or nothing has been built yet.
        d_meshPose = frame;
        rebuild();
        d_built = true;
        // New buffers make earlier results stale even if the tooth itself stood still, so a
        // rebuild is reported as a move too.
        d_relativePoseChanged = true;
    }
}

void CollToothType::rebuild() {
    assert(d_tooth && "d_tooth");
    if (!d_tooth) return;
    if (!d_meshPoseChanged && d_built) return;
    const int points = d_tooth->GetNumberOfPoints();
    // Only a warning: the buffers are still built from the whole mesh.
    if (points >= CollBufferType::kNoVertex) {
        collisionLog::Warn("collision: the crown mesh of tooth " + std::to_string(getToothId()) + " has " +
                           std::to_string(points) +
                           " points; a height cell numbers at most 65535, contacts on the others are not marked");
    }
    const CollidableArch* arch = d_tooth->GetArch();
    // a * b applies b first: jaw space into the jaw frame, then into the tooth's frame.
    const FrameType base = arch ? d_meshPose * arch->getBaseFrame() : d_meshPose;
    for (int i = 0; i < d_numDirections; ++i)
        if (d_active[i]) d_buffers[i].build(d_tooth, getProjectionFrameFrom(base, i));
    d_built = true;
}

void CollToothType::rebuildAll() {
    // Without this the guard in rebuild() would return at once when the mesh pose is unchanged.
    // The build uses the pose last stored, as the tooth's poses are not refreshed here.
    d_built = false;
    for (int i = 0; i < d_numDirections; ++i)
        if (d_active[i]) d_buffers[i].markDirty();
    // A replaced mesh may have another number of points: the marks follow it.
    if (d_tooth && static_cast<std::size_t>(std::max(0, d_tooth->GetNumberOfPoints())) != d_vertexFlag.size())
        resizeMarks();
    rebuild();
}

void CollToothType::resetPose() {
    // Unequal to every real pose, so the next update reports a move even for
    // a tooth whose pose is the identity.
    d_relativePose.invalidate();
}

// Clears the flags only: grids already built stay in the buffers, but later rebuilds pass them
// over.
void CollToothType::deactivateAll() { std::fill(d_active.begin(), d_active.end(), false); }

void CollToothType::computeBoundingBox() {
    // Only a dirty box is filled, so repeated calls cost nothing. Its corners are in the tooth's
    // frame, before the tooth's motion.
    if (!d_bbox.isDirty() || !d_tooth) return;
    for (const Vector3d& p : d_tooth->GetPointList()) d_bbox.extend(d_meshPose.transformPoint(p));
}

// Flag, direction and other tooth form one mark and are written together; the last call for a
// point wins. A point outside the mesh is ignored. The values are kept as signed bytes, which
// table mode's highest direction index, 72, still fits.
void CollToothType::setVertexFlag(int point, int flag, int direction, int otherTooth) {
    if (point < 0 || static_cast<std::size_t>(point) >= d_vertexFlag.size()) return;
    d_vertexFlag[point] = static_cast<std::int8_t>(flag);
    d_vertexDirection[point] = static_cast<std::int8_t>(direction);
    d_vertexTooth[point] = static_cast<std::int8_t>(otherTooth);
}

int CollToothType::getVertexFlag(int point, int& direction) const {
    if (point < 0 || static_cast<std::size_t>(point) >= d_vertexFlag.size()) {
        // 0 is also a real direction, so the returned flag has to be looked at before the
        // direction is used.
        direction = 0;
        return kNoMark;
    }
    direction = d_vertexDirection[point];
    return d_vertexFlag[point];
}

int CollToothType::getVertexTooth(int point) const {
    if (point < 0 || static_cast<std::size_t>(point) >= d_vertexTooth.size()) return 0;
    return d_vertexTooth[point];
}

vtkUnsignedCharArray* CollToothType::colors() const {
    vtkPolyData* mesh = d_tooth ? d_tooth->GetColorMesh() : nullptr;
    if (!mesh) return nullptr;
    vtkUnsignedCharArray* rgb =
        vtkUnsignedCharArray::SafeDownCast(mesh->GetPointData()->GetArray("RGB"));
    // Callers step through the array three bytes a point, so one with another number of components
    // is treated as absent.
    return rgb && rgb->GetNumberOfComponents() == 3 ? rgb : nullptr;
}

namespace {

// colours: the array's first byte, three a point.
void SetColor(unsigned char* colours, std::size_t point, unsigned char r, unsigned char g, unsigned char b) {
    unsigned char* c = colours + 3 * point;
    c[0] = r;
    c[1] = g;
    c[2] = b;
}

}  // namespace

void CollToothType::paint(bool bite) {
    vtkUnsignedCharArray* rgb = colors();
    if (!rgb) return;
    double base[3];
    d_tooth->GetToothColor(base);
    const unsigned char r = static_cast<unsigned char>(base[0]);
    const unsigned char g = static_cast<unsigned char>(base[1]);
    const unsigned char b = static_cast<unsigned char>(base[2]);
    const int straight = straightDirection();
    // Marks and colours are sized separately, so the loop stops at the shorter of the two.
    const std::size_t n = std::min(d_vertexFlag.size(), static_cast<std::size_t>(rgb->GetNumberOfTuples()));
    unsigned char* colours = rgb->GetPointer(0);
    for (std::size_t i = 0; i < n; ++i) {
        // A mark made in the straight direction belongs to the bite, any other to the neighbours.
        // In quick mode, where straight is 2, paint(true) touches points of direction 2 and leaves
        // those of 0, 1, 3 and 4 as they are.
        if ((d_vertexDirection[i] == straight) != bite) continue;
        if (d_vertexFlag[i] == kCollision)
            SetColor(colours, i, 255, 0, 0);
        else if (d_vertexFlag[i] == kContact)
            SetColor(colours, i, 255, 255, 0);
        else
            SetColor(colours, i, r, g, b);
    }
}

// A negative otherTooth clears every mark of the chosen kind, any other value only the marks made
// against that tooth. The flags are dropped even when the mesh has no colour array.
void CollToothType::clear(bool bite, int otherTooth) {
    vtkUnsignedCharArray* rgb = colors();
    double base[3] = {255, 255, 255};
    if (d_tooth) d_tooth->GetToothColor(base);
    const int straight = straightDirection();
    const std::size_t colored = rgb ? static_cast<std::size_t>(rgb->GetNumberOfTuples()) : 0;
    unsigned char* colours = rgb ? rgb->GetPointer(0) : nullptr;
    for (std::size_t i = 0; i < d_vertexFlag.size(); ++i) {
        if ((d_vertexDirection[i] == straight) != bite) continue;
        if (otherTooth >= 0 && d_vertexTooth[i] != otherTooth) continue;
        if ((d_vertexFlag[i] == kContact || d_vertexFlag[i] == kCollision) && i < colored)
            SetColor(colours, i, static_cast<unsigned char>(base[0]), static_cast<unsigned char>(base[1]),
                     static_cast<unsigned char>(base[2]));
        // The direction is kept, so a later paint() of the same kind still reaches the point and
        // gives it the tooth's own colour.
        d_vertexFlag[i] = kNoMark;
        if (otherTooth >= 0) d_vertexTooth[i] = 0;
    }
}

bool CollToothType::markChangedColours() {
    vtkUnsignedCharArray* rgb = colors();
    if (!rgb) return false;
    const unsigned char* bytes = rgb->GetPointer(0);
    const std::size_t count = static_cast<std::size_t>(rgb->GetNumberOfValues());
    // Marked elsewhere since (a new tooth colour), the drawn colours are not
    // known here: marked again.
    if (rgb == d_markedArray && rgb->GetMTime() == d_markedTime && d_markedColours.size() == count &&
        std::equal(bytes, bytes + count, d_markedColours.begin()))
        return false;
    d_markedColours.assign(bytes, bytes + count);
    d_markedArray = rgb;
    rgb->Modified();
    // Read after Modified(), which raises the time; an earlier reading would never match at the
    // next call and the comparison would be useless.
    d_markedTime = rgb->GetMTime();
    return true;
}

void CollToothType::markModified() {
    vtkPolyData* mesh = d_tooth ? d_tooth->GetColorMesh() : nullptr;
    if (!mesh) return;
    // With a colour array the mesh is marked only if the bytes differ from those last marked,
    // which spares the renderer needless updates. Without one there is nothing to compare and the
    // mesh is marked each time.
    if (colors() && !markChangedColours()) return;
    mesh->Modified();
}

// Picks the buffer face that the line from this tooth's centre to the neighbour's crosses most
// squarely, and returns its direction index, or -1 if a tooth is missing or no face is hit. The
// three points on that line are kept under the given side.
int CollToothType::findFacingDirection(CollToothType* neighbour, int side) {
    if (!neighbour || !d_tooth || !neighbour->d_tooth) return -1;
    // Keeps the index into d_sidePoints at 0 or 1.
    side &= 1;
    const Vector3d ownCentre(d_tooth->GetRotateCenter());
    const Vector3d otherCentre(neighbour->d_tooth->GetRotateCenter());
    // Both centres in this tooth's unmoved frame; this tooth's own motion applied to its centre.
    const Vector3d pn =
        (d_meshPose * neighbour->d_relativePose * neighbour->d_meshPose).transformPoint(otherCentre);
    const FrameType& motion = d_tooth->GetMotionPose();
    const Vector3d pt = (motion * d_meshPose).transformPoint(ownCentre);
    const Vector3d toward = pn - pt;
    Vector3d d = toward;
    d.Normalize();

    // The points are kept for display like the tooth's buffer faces: an
    // upper tooth's through the upper jaw's frame, a lower tooth's as they
    // are. All three alike, so that the line between the centres runs
    // through the crossing point.
    const FrameType outOfTooth = d_meshPose.inverse();
    const FrameType jaw = d_mouth && getToothId() < 17 ? d_mouth->upperJawFrame() : FrameType();
    d_sidePoints[side][0] = jaw.transformPoint(outOfTooth.transformPoint(pt));
    d_sidePoints[side][1] = jaw.transformPoint(outOfTooth.transformPoint(pn));

    // Angles are in radians and acos() gives at most about 3.14, so the first face hit beats this
    // start value. With hits at 0.9, 0.2 and 0.2 the second is returned, as a tie keeps the lower
    // index.
    double best = 360.0;
    int bestIndex = -1;
    for (int i = 0; i < d_numDirections; ++i) {
        const CollBufferType& buffer = d_buffers[i];
        if (buffer.getBBox().isDirty()) continue;  // never built: no face
        ToothQuad face = buffer.getTopQuad();
        // The face lies in its direction's projected frame; the inverse turn brings it back to the
        // tooth's frame and the motion moves it to where pt already is.
        face.Transform(motion * getInverseProjectionFrame(i));
        Vector3d hit;
        // The line between the two centres, along PN - PT.
        if (!face.IntersectRay(pt, toward, hit, 0.05)) continue;
        Vector3d n = face.GetNormal();
        n.Normalize();
        const double c = n.Dot(d);
        // Keeps acos() within its domain; in this negated form a NaN, from a normal or line
        // without length, is skipped as well.
        if (!(c >= -1.0 && c <= 1.0)) continue;
        const double angle = std::acos(c);
        if (angle > -0.001 && angle < best) {
            best = angle;
            bestIndex = i;
            // Stored only when a face becomes the best so far, so the point belongs to the index
            // returned.
            d_sidePoints[side][2] = jaw.transformPoint(outOfTooth.transformPoint(hit));
        }
    }
    return bestIndex;
}

void CollToothType::setDepthRounding(bool on) {
    for (CollBufferType& buffer : d_buffers) buffer.setRoundDepth(on);
}

int CollToothType::getByteSize() const {
    // One byte per direction, two change flags and the box, then the buffers: five directions give
    // 7 bytes besides box and buffers. This has to stay in step with writeBytes().
    int size = d_numDirections + 2 + BBoxType::kByteSize;
    for (const CollBufferType& buffer : d_buffers) size += buffer.byteSize();
    return size;
}

// The buffer must have room for getByteSize() bytes from position on, as nothing is checked here.
// readBytes() relies on this exact order.
void CollToothType::writeBytes(char* buffer, int& position) const {
    buffer[position++] = d_meshPoseChanged ? 1 : 0;
    buffer[position++] = d_relativePoseChanged ? 1 : 0;
    for (int i = 0; i < d_numDirections; ++i) buffer[position++] = d_active[i] ? 1 : 0;
    for (const CollBufferType& b : d_buffers) b.writeBytes(buffer, position);
    d_bbox.writeBytes(buffer, position);
}

// Position moves only on success. A negative expectedLength skips the length test; otherwise the
// bytes used must match it exactly, so 480 read where 500 were expected is refused.
bool CollToothType::readBytes(const char* buffer, std::size_t size, int& position, int expectedLength) {
    auto refuse = [this] {
        for (CollBufferType& b : d_buffers) b.markDirty();
        // Makes the next update() build the active buffers from the mesh, whatever its pose.
        d_built = false;
        return false;
    };
    if (!buffer || !byteio::Fits(size, position, static_cast<std::size_t>(d_numDirections) + 2))
        return refuse();
    const int points = static_cast<int>(d_vertexFlag.size());

    // First every buffer is read into a scratch copy, so that a refused form
    // changes nothing that was loaded.
    int p = position;
    const bool meshChanged = buffer[p++] != 0;
    const bool relativeChanged = buffer[p++] != 0;
    std::vector<bool> active(static_cast<std::size_t>(d_numDirections));
    for (int i = 0; i < d_numDirections; ++i) active[i] = buffer[p++] != 0;
    std::vector<CollBufferType> read(static_cast<std::size_t>(d_numDirections));
    for (int i = 0; i < d_numDirections; ++i)
        if (!read[i].readBytes(buffer, size, p, points)) return refuse();
    if (!byteio::Fits(size, p, BBoxType::kByteSize)) return refuse();
    BBoxType box;
    box.readBytes(buffer, p);
    if (expectedLength >= 0 && p - position != expectedLength) return refuse();

    d_meshPoseChanged = meshChanged;
    d_relativePoseChanged = relativeChanged;
    for (int i = 0; i < d_numDirections; ++i) {
        d_active[i] = active[i];
        // The scratch copy brings the grid; owner, direction, actor and
        // rounding stay this tooth's.
        CollBufferType& target = d_buffers[i];
        CollToothType* owner = target.getTooth();
        const int direction = target.getDirection();
        vtkActor* actor = target.getToothActor();
        const bool rounding = target.getRoundDepth();
        target = std::move(read[i]);
        target.setTooth(owner);
        target.setDirection(direction);
        target.setToothActor(actor);
        target.setRoundDepth(rounding);
    }
    d_bbox = box;
    // The loaded grids stand in for a build. The mesh pose is not among the bytes, so the next
    // update() compares with the one already held and rebuilds if it differs.
    d_built = true;
    position = p;
    return true;
}
