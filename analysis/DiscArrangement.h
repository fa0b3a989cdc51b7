// The production disc: the teeth that carry an attachment are laid out on a
// circle of radius 35 round the origin, 17 degrees apart per tooth slot, each
// turned so that its attachment box stands upright (edge d1 along +Z) and
// faces out (edge d2 radial), then set off sideways by its bracket value and
// dropped 20 mm. Arrange computes the turns and moves in world terms and
// touches nothing; ArrangeCaseOnDisc gathers a case's teeth and puts the
// moves on their motion transforms. The virtual tooth file writes every
// crown with its pose frame into one file.
#pragma once

#include "core/VectorTypes.h"

#include <array>
#include <string>
#include <vector>

class DentalArchAssembly;
class IBracketGroupInfo;
class IToothButtonCollection;

// What the arrangement needs of one tooth slot.
struct DiscToothInput {
    // The slot holds a tooth with an attachment in its first place.
    bool arranged = false;
    // The attachment's base point in the world.
    Vector3d point;
    // Box corners (0,0,0), (1,0,0) and (0,0,1) of the attachment.
    Vector3d corner000, corner100, corner001;
    // The fourth bracket group value of the slot.
    double groupValue4 = 0.0;
    // The inverse of the upper jaw's optional matrix (row-major), when it has one.
    bool hasJawInverse = false;
    double jawInverse[16] = {};
};

// The moves of one arranged tooth, in the world: turn A about axisA and
// turn B about axisB (degrees), both through pivot, then the three shifts.
// A turn whose axis vanished is skipped.
struct DiscMoves {
    int slot = 0;
    bool turnA = false;
    double angleA = 0.0;
    Vector3d axisA;
    bool turnB = false;
    double angleB = 0.0;
    Vector3d axisB;
    Vector3d pivot;
    Vector3d shift;  // s e: from the attachment point to the slot's position
    Vector3d side;   // o t: the bracket's sideways offset along the tangent
    Vector3d drop;   // 20 along -Z
};

class DiscArrangement {
public:
    static constexpr int kPositions = 33;
    static constexpr double kRadius = 35.0;
    static constexpr double kStepAngle = 17.0;
    static constexpr double kSideOffsetBase = 2.8;
    static constexpr double kDrop = 20.0;
    // Degrees to the turn's angle, as the production line's figures were made.
    static constexpr double kDegreesPerRadian = 180.0 / 3.14;

    // -37.5: the start angle from the step angle.
    static double StartAngle() { return 90.0 - (kStepAngle / 2.0 + 7.0 * kStepAngle); }
    // The angle between two unit vectors in those degrees; a dot just past
    // 1 from rounding still gives an angle.
    static double TurnAngle(const Vector3d& a, const Vector3d& b);

    // The moves of every arranged tooth, upper jaw first, in slot order.
    // teeth is indexed by slot (entry 0 unused).
    std::vector<DiscMoves> Arrange(const std::array<DiscToothInput, kPositions>& teeth);
    // A slot's position on the disc with its height (after Arrange).
    const Vector3d& GetPosition(int slot) const { return positions[slot]; }

private:
    std::array<Vector3d, kPositions> positions{};
};

// "圆盘排列" on a case: every attachment box brought up to date, the
// arranged teeth moved on their motion transforms and re-posed. Returns
// the moved slots in order; the caller refreshes their display.
std::vector<int> ArrangeCaseOnDisc(DentalArchAssembly& arch, IToothButtonCollection& items,
                                   IBracketGroupInfo* groups);

// The virtual tooth file: a 20-byte name, 40 blob sizes, 40 pose-frame axis
// records and 40 origins (float64), then the crowns' mesh blobs in slot
// order. Written through a temporary file; false with *error when nothing
// was written.
bool WriteVirtualToothFile(const std::string& path, DentalArchAssembly& arch, std::string* error = nullptr);
// The bytes of that file.
std::string EncodeVirtualToothFile(DentalArchAssembly& arch);
