/*
 * Works out how teeth with attachments are set out on a circle, applies those moves to a case, and
 * encodes crown meshes with their poses into one byte string. ArrangeCaseOnDisc gathers plain
 * inputs per slot, Arrange turns them into world moves, and a second loop converts each move into
 * the tooth's own frame. The boxes must be up to date before the gathering, since both turns
 * derive from their corners. The encoder shares no state with the arrangement.
 */
#include "analysis/DiscArrangement.h"

#include "app/IPanelCaseParts.h"
#include "core/CommonMethod.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Heights within this of 0 count as "no height yet".
constexpr double kNoHeight = 0.00001;

Vector3d Unit(const Vector3d& v) {
    const double l = v.Length();
    return l > 0.0 ? v * (1.0 / l) : Vector3d(0.0, 0.0, 0.0);
}

Vector3d TurnedAboutZ(const Vector3d& p, double degrees) {
    const double r = degrees * kPi / 180.0, c = std::cos(r), s = std::sin(r);
    return Vector3d(c * p.x - s * p.y, s * p.x + c * p.y, p.z);
}

// v turned by degrees about the unit axis (right hand).
Vector3d Turned(const Vector3d& v, const Vector3d& axis, double degrees) {
    const double r = degrees * kPi / 180.0, c = std::cos(r), s = std::sin(r);
    return v * c + Vector3d::Cross(axis, v) * s + axis * (axis.Dot(v) * (1.0 - c));
}

// Row-major product: w = 1 takes p as a point with the translation column, w = 0 as a direction
// without it.
Vector3d ThroughMatrix(const double m[16], const Vector3d& p, double w) {
    return Vector3d(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3] * w, m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7] * w,
                    m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11] * w);
}

bool HasHeight(const Vector3d& p) { return p.z <= -kNoHeight || p.z >= kNoHeight; }

}  // namespace

// The factor divides by 3.14, so perpendicular vectors give about 90.046 rather than 90.
double DiscArrangement::TurnAngle(const Vector3d& a, const Vector3d& b) {
    return std::acos(std::clamp(a.Dot(b), -1.0, 1.0)) * kDegreesPerRadian;
}

std::vector<DiscMoves> DiscArrangement::Arrange(const std::array<DiscToothInput, kPositions>& teeth) {
    std::vector<DiscMoves> moves;
    positions.fill(Vector3d(0.0, 0.0, 0.0));
    const Vector3d up(0.0, 0.0, 1.0);
    // Turning (-35, 0) by 37.5 degrees gives about (-27.8, -21.3). At 17 degrees clockwise per
    // slot, slots 8 and 9 stand at 98.5 and 81.5 degrees, evenly about +Y; slots 17 to 32 repeat
    // the circle.
    const Vector3d base = TurnedAboutZ(Vector3d(-kRadius, 0.0, 0.0), -StartAngle());
    // The running height carries from the upper jaw into the lower one.
    double running = 0.0;
    for (int first : {1, 17}) {
        const int last = first + 15;
        positions[first] = base;
        double turn = 0.0;
        for (int i = first; i <= last; ++i) {
            if (i > first) {
                turn -= kStepAngle;
                positions[i] = TurnedAboutZ(base, turn);
            }
            const DiscToothInput& tooth = teeth[i];
            // A slot with nothing to arrange hands on its neighbour's height, so a gap does not
            // make the next tooth start a new one.
            if (!tooth.arranged) {
                if (i > first && HasHeight(positions[i - 1])) positions[i].z = positions[i - 1].z;
                continue;
            }
            const bool upper = i < 17;
            Vector3d d1 = Unit(upper ? tooth.corner100 - tooth.corner000 : tooth.corner000 - tooth.corner100);
            Vector3d d2 = Unit(tooth.corner000 - tooth.corner001);
            // q is taken while z is still 0, so it lies flat in the disc; after the height is set
            // below, the same unit vector would tilt out of the plane.
            const Vector3d q = Unit(positions[i]);
            Vector3d p = tooth.point;
            // Only upper teeth go through the jaw's inverse; the edges are made unit again in case
            // the matrix scales.
            if (upper && tooth.hasJawInverse) {
                p = ThroughMatrix(tooth.jawInverse, p, 1.0);
                d1 = Unit(ThroughMatrix(tooth.jawInverse, d1, 0.0));
                d2 = Unit(ThroughMatrix(tooth.jawInverse, d2, 0.0));
            }
            DiscMoves m;
            m.slot = i;
            m.pivot = p;
            // First turn: the box edge d1 up along +Z.
            const Vector3d crossA = Vector3d::Cross(d1, up);
            m.angleA = TurnAngle(d1, up);
            // A d1 parallel to Z leaves no axis and the flag stays false. Otherwise d2 must be
            // carried through turn A here, because turn B is measured from where d2 ends up after
            // it.
            if (crossA.Length() > 0.0) {
                m.turnA = true;
                m.axisA = Unit(crossA);
                d2 = Turned(d2, m.axisA, m.angleA);
            }
            // Second turn: the edge d2 out along the slot's radius.
            const Vector3d crossB = Vector3d::Cross(d2, q);
            m.angleB = TurnAngle(d2, q);
            // When d2 is at right angles to d1, both d2 and q lie practically flat here, so this
            // axis is close to vertical and turn B keeps d1 upright.
            if (crossB.Length() > 0.0) {
                m.turnB = true;
                m.axisB = Unit(crossB);
            }
            // Position 0 has height 0, so slot 1 takes its own attachment's height.
            const double before = i - 1 >= 0 ? positions[i - 1].z : 0.0;
            // The second slot of a jaw, and a tooth with no height before it, start a new running
            // height from their own point; others share it. Points at 4, 5 and 6 in slots 1 to 3
            // give heights 4, 5 and 5. Slot 17 takes the running height when slot 16 has one.
            if (i - 1 == first || !HasHeight(Vector3d(0.0, 0.0, before))) {
                positions[i].z = p.z;
                running = p.z;
            } else {
                positions[i].z = running;
            }
            const Vector3d toPosition = positions[i] - p;
            m.shift = Unit(toPosition) * toPosition.Length();
            // The height drops out of the cross product with Z, so the tangent is flat and runs
            // counterclockwise seen from above. A group value of 0.8 gives 2.8 - 0.8 = 2.0 along
            // it.
            const Vector3d tangent = Unit(Vector3d::Cross(up, Unit(positions[i])));
            m.side = tangent * (kSideOffsetBase - tooth.groupValue4);
            m.drop = Vector3d(0.0, 0.0, -kDrop);
            moves.push_back(m);
        }
    }
    return moves;
}

std::vector<int> ArrangeCaseOnDisc(DentalArchAssembly& arch, IToothButtonCollection& items,
                                   IBracketGroupInfo* groups) {
    items.UpdateAllBoxes();
    std::array<DiscToothInput, DiscArrangement::kPositions> teeth{};
    double inverse[16];
    bool hasInverse = false;
    if (arch.UpperJaw)
        if (vtkMatrix4x4* m = arch.UpperJaw->GetMatrix()) {
            vtkNew<vtkMatrix4x4> inv;
            vtkMatrix4x4::Invert(m, inv);
            for (int k = 0; k < 16; ++k) inverse[k] = inv->GetElement(k / 4, k % 4);
            hasInverse = true;
        }
    vtkNew<vtkTransform> world;
    for (int i = 1; i < DiscArrangement::kPositions; ++i) {
        ToothActor* tooth = arch.GetTooth(i);
        Vector3d basePoint;
        Vector3f corners[3];
        if (!tooth || !items.GetFirstItemBox(i, basePoint, corners)) continue;
        DiscToothInput& in = teeth[i];
        in.arranged = true;
        tooth->GetWorldTransform(world, false);
        double w[3];
        world->TransformPoint(&basePoint.x, w);
        in.point = Vector3d(w[0], w[1], w[2]);
        in.corner000 = Vector3d(corners[0].x, corners[0].y, corners[0].z);
        in.corner100 = Vector3d(corners[1].x, corners[1].y, corners[1].z);
        in.corner001 = Vector3d(corners[2].x, corners[2].y, corners[2].z);
        in.groupValue4 = groups ? groups->GetToothGroupValue4(i) : 0.0;
        in.hasJawInverse = hasInverse;
        std::memcpy(in.jawInverse, inverse, sizeof inverse);
    }
    DiscArrangement disc;
    std::vector<int> moved;
    // Every move is worked out before the first tooth is touched, so no new pose enters another
    // tooth's input. Only slots that had a tooth when gathered come back, hence the unchecked
    // GetTooth.
    for (const DiscMoves& m : disc.Arrange(teeth)) {
        ToothActor* tooth = arch.GetTooth(m.slot);
        ToothLocalFrame* frame = tooth->GetFrame(0);
        MotionTransform* motion = tooth->GetMotionTransform();
        auto f = [](const Vector3d& v) { return Vector3f(v); };
        // Points and directions are converted separately, as only points carry the frame's origin.
        // Turn A has to go on before turn B, whose axis was computed from d2 after turn A.
        const Vector3f pivot = f(frame->WorldToLocalPoint(m.pivot));
        if (m.turnA) motion->RotateWXYZAbout(static_cast<float>(m.angleA), f(frame->WorldToLocalVector(m.axisA)), pivot, 0);
        if (m.turnB) motion->RotateWXYZAbout(static_cast<float>(m.angleB), f(frame->WorldToLocalVector(m.axisB)), pivot, 0);
        for (const Vector3d& shift : {m.shift, m.side, m.drop}) {
            const Vector3d local = frame->WorldToLocalVector(shift);
            motion->Translate(local.x, local.y, local.z, 0, 0.0);
        }
        tooth->UpdatePropPose();
        tooth->SetMoved(true);
        moved.push_back(m.slot);
    }
    return moved;
}

std::string EncodeVirtualToothFile(DentalArchAssembly& arch) {
    constexpr int kSlots = 40;
    // Each offset ends the block before it: 20 + 40 * 4 = 180, 180 + 40 * 72 = 3060, 3060 + 40 *
    // 24 = 4020. The zero fill leaves a skipped slot with size 0 and zero records.
    constexpr std::size_t kName = 20, kSizes = 20, kAxes = 180, kOrigins = 3060, kBlobs = 4020;
    std::string bytes(kBlobs, '\0');
    std::memcpy(&bytes[0], "Male_1", 6);
    auto putInt = [&](std::size_t at, std::int32_t v) {
        for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * b)) & 0xff);
    };
    auto putDouble = [&](std::size_t at, double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int b = 0; b < 8; ++b) bytes[at + b] = static_cast<char>((u >> (8 * b)) & 0xff);
    };
    (void)kName;
    for (int i = 0; i < kSlots; ++i) {
        ToothActor* tooth = arch.GetTooth(i);
        if (!tooth || !tooth->GetMesh()) continue;
        const int size = CommonMeshBlobSize(tooth->GetMesh());
        if (size <= 0) continue;
        std::string blob(static_cast<std::size_t>(size), '\0');
        int offset = 0;
        CommonMeshToBlob(nullptr, &blob[0], offset, tooth->GetMesh());
        // Blobs follow the header in slot order without padding, so a reader finds one by adding
        // the sizes before it to 4020.
        bytes += blob;
        putInt(kSizes + 4 * i, size);
        ToothLocalFrame* pose = tooth->GetFrame(1);
        const Vector3d axes[3] = {pose->LocalToWorldVector(Vector3d(1, 0, 0)), pose->LocalToWorldVector(Vector3d(0, 1, 0)),
                                  pose->LocalToWorldVector(Vector3d(0, 0, 1))};
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 3; ++k) putDouble(kAxes + 72 * i + 24 * a + 8 * k, axes[a][k]);
        const Vector3d origin = pose->LocalToWorldPoint(Vector3d(0, 0, 0));
        for (int k = 0; k < 3; ++k) putDouble(kOrigins + 24 * i + 8 * k, origin[k]);
    }
    return bytes;
}

bool WriteVirtualToothFile(const std::string& path, DentalArchAssembly& arch, std::string* error) {
    return files::ReplaceFile(path, EncodeVirtualToothFile(arch), error);
}
