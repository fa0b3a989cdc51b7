// Where an attachment stands on a crown and how it moves: the walks of the
// base geometry on small meshes, the placement rules, the moves by handle
// and the attachment's record.
#include "AttachmentGeometryFixtures.h"

#include "model/GumLineCurve.h"
#include "treatment/BaseToothButton.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonArrowActor.h"
#include "core/MotionTransform.h"
#include "scene/ArrowActor.h"
#include "treatment/ToothButtonCollection.h"

#include <gtest/gtest.h>

#include <vtkActorCollection.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include <cmath>
#include <cstring>

using attachfix::LoneTooth;
using attachfix::Near;

namespace {

// A base whose crown axis the test gives.
class AxisButton : public BaseToothButton {
public:
    static AxisButton* New();
    vtkTypeMacro(AxisButton, BaseToothButton);
    Vector3d Axis{0, 0, 0};
    bool HasAxis = true;

protected:
    // The axis is written even when the result is false, so a caller has to go by the returned
    // flag and not by whether the vector changed.
    bool CrownAxis(int, Vector3d& axis) const override {
        axis = Axis;
        return HasAxis;
    }
};
vtkStandardNewMacro(AxisButton);

constexpr double kPi = 3.14159265358979323846;

// Picks at (x, y) in the lower triangle of its grid square, walking along
// the given axes with the normal hint +Z.
template <class Button>
void Seat(Button* b, LoneTooth& t, double x, double y, Vector3d a, Vector3d bAxis) {
    // The casts truncate, so x and y must lie inside the grid, and the part of x after the point
    // must not be below that of y, or the pick falls in the upper triangle. For (20.3, 4.2) the
    // square is (20, 4) and the cell is 2 * (4 * 40 + 20) = 360.
    const int cell = attachfix::LowerCell(static_cast<int>(x), static_cast<int>(y));
    double z = 0;
    // The height of the pick on its triangle.
    Vector3d p0, p1, p2;
    t.collidable->GetTrianglePoints(cell, p0, p1, p2);
    // The corners turn counter-clockwise seen from above, so n points up. On an undistorted grid
    // square n.z is 1 whatever the heights are, which keeps the division below defined.
    const Vector3d n = Vector3d::Cross(p1 - p0, p2 - p0);
    // Solves the plane equation for z. On the groove mesh at (20.6, 4.2) the corners stand at 0,
    // 0.3 and 0.6, n is (-0.3, -0.3, 1), and z comes to 0.18 + 0.06 = 0.24.
    z = p0.z - (n.x * (x - p0.x) + n.y * (y - p0.y)) / n.z;
    // The pick is narrowed to float, which near 20.3 can shift it by about 1e-6. Tests with tight
    // tolerances therefore compare against GetPickPoint and not against the literals given here.
    b->SetPosition(float(x), float(y), float(z));
    b->SetTooth(t.tooth);
    b->SetNormalHint(0, 0, 1);
    b->SetWalkAxisA(float(a.x), float(a.y), float(a.z));
    b->SetWalkAxisB(float(bAxis.x), float(bAxis.y), float(bAxis.z));
    b->SetPickCell(cell);
}

TEST(AttachmentBase, AFlatCrownKeepsThePickPointAndAHollowLiftsIt) {
    LoneTooth flat(attachfix::Grid([](double, double) { return 0.0; }), 8);
    vtkNew<BaseToothButton> b;
    Seat(b.Get(), flat, 20.3, 4.2, Vector3d(1, 0, 0), Vector3d(0, 1, 0));
    // With false the axes given in Seat are kept, so the frame can be checked against them
    // directly.
    ASSERT_TRUE(b->Rebuild(false));
    EXPECT_TRUE(Near(b->GetPosition(), b->GetPickPoint(), 1e-9));
    EXPECT_TRUE(Near(b->GetAxisU(), Vector3d(1, 0, 0), 1e-9));
    EXPECT_TRUE(Near(b->GetAxisV(), Vector3d(0, 1, 0), 1e-9));
    EXPECT_TRUE(Near(b->GetNormal(), Vector3d(0, 0, 1), 1e-9));
    for (int i = 0; i < 4; ++i) ASSERT_NE(b->GetPath(i), nullptr) << i;

    // A hollow with its floor at (20, 4).
    LoneTooth groove(attachfix::Grid([](double x, double y) { return 0.3 * (std::fabs(x - 20) + std::fabs(y - 4)); }), 8);
    vtkNew<BaseToothButton> g;
    // The pick is beside the floor of the hollow at height 0.24, with ground rising on both sides,
    // so a base resting on the sides must stand clearly higher than the pick.
    Seat(g.Get(), groove, 20.6, 4.2, Vector3d(1, 0, 0), Vector3d(0, 1, 0));
    ASSERT_TRUE(g->Rebuild(false));
    EXPECT_GT(g->GetPosition().z, g->GetPickPoint().z + 0.1) << "the attachment rests on the chord over the groove";
}

TEST(AttachmentBase, AOnePointWalkGivesIndexZeroALongerOneNeverDoes) {
    LoneTooth flat(attachfix::Grid([](double, double) { return 0.0; }), 8);
    vtkNew<BaseToothButton> b;
    Seat(b.Get(), flat, 20.3, 4.2, Vector3d(1, 0, 0), Vector3d(0, 1, 0));
    GumLineCurve path;
    // The curve is filled by hand here, so its other members start at zero. The number of points
    // is passed to HighestPathPoint as an argument.
    std::memset(&path, 0, sizeof path);
    // A point with -1 in all three coordinates marks the end of a walk, so the entries not set
    // below act as end marks.
    for (auto& p : path.points) p[0] = p[1] = p[2] = -1;
    path.points[0][0] = 20.3, path.points[0][1] = 4.2, path.points[0][2] = 5;  // high, but the start
    EXPECT_EQ(b->HighestPathPoint(path, 1, Vector3d(1, 0, 0)), 0);
    path.points[1][0] = 21, path.points[1][1] = 4.2, path.points[1][2] = 1;
    path.points[2][0] = 22, path.points[2][1] = 4.2, path.points[2][2] = 2;
    // The start at height 5 stands above both later points. The answer is then 1, even though
    // point 2 at height 2 is above point 1 at height 1.
    EXPECT_EQ(b->HighestPathPoint(path, 3, Vector3d(1, 0, 0)), 1) << "the start is never the highest of a walk";
    // Lowering the start to 0 moves the answer from 1 to 2, so the start's height takes part in
    // the comparison even though its index is not returned here.
    path.points[0][2] = 0;
    EXPECT_EQ(b->HighestPathPoint(path, 3, Vector3d(1, 0, 0)), 2);
    // The count passed below stays 3, so only the end mark can shorten this walk to two points.
    path.points[2][0] = path.points[2][1] = path.points[2][2] = -1;
    EXPECT_EQ(b->HighestPathPoint(path, 3, Vector3d(1, 0, 0)), 1) << "a point at -1 ends the walk";
}

TEST(AttachmentBase, ALineAtOneDegreeOfParallelCountsAsParallel) {
    const Vector3d n(0, 0, 1), a(0, 0, 0);
    // This direction is about 0.23 degrees off the plane. Strictly, a line starting at height 3
    // would cross it after 3 / 0.004 = 750 steps of d, but it must count as parallel.
    const Vector3d d(1, 0, 0.004);  // d.n = 0.004
    const struct {
        double height;
        // 0 means the line lies in the plane within a small tolerance, 1 that it runs parallel at
        // a distance, and 2, tested below the loop, that it meets the plane in a point. The cases
        // place the limit between 0.0049 and 0.006, on either side of the plane.
        int result;
    } cases[] = {{0.004, 0}, {-0.0049, 0}, {0.006, 1}, {3.0, 1}};
    for (const auto& c : cases) {
        // The sevens are a marker value: if the call wrote any point, the comparison below would
        // show it.
        Vector3d out(7, 7, 7);
        EXPECT_EQ(BaseToothButton::IntersectLineWithPlane(Vector3d(1, 2, c.height), d, a, n, out), c.result);
        EXPECT_TRUE(Near(out, Vector3d(7, 7, 7))) << "a parallel line writes no point";
    }
    Vector3d out;
    ASSERT_EQ(BaseToothButton::IntersectLineWithPlane(Vector3d(1, 2, 3), Vector3d(0, 0, -1), a, n, out), 2);
    EXPECT_TRUE(Near(out, Vector3d(1, 2, 0)));
}

TEST(AttachmentBase, MolarsTakeTheCrownAxisFrameOtherTeethTheSurfaceNormal) {
    // A flat crown whose pose-frame X points along +X; the crown axis leans
    // out of the surface so that the two frames differ.
    const Vector3d axis(0.0, std::cos(kPi / 6), std::sin(kPi / 6));
    // The first four numbers take the crown axis frame and the last four the surface normal, all
    // on the same flat mesh, so only the tooth number can cause the difference.
    for (int number : {3, 14, 19, 30, 4, 13, 20, 29}) {
        SCOPED_TRACE(number);
        LoneTooth flat(attachfix::Grid([](double, double) { return 0.0; }), number);
        vtkNew<AxisButton> b;
        b->Axis = axis;
        Seat(b.Get(), flat, 20.3, 4.2, Vector3d(1, 0, 0), Vector3d(0, 1, 0));
        ASSERT_TRUE(b->Rebuild(true));
        const bool molar = number == 3 || number == 14 || number == 19 || number == 30;
        if (molar) {
            // n = c x (-X), U = c, V = n x c.
            const Vector3d n = Vector3d::Cross(axis, Vector3d(-1, 0, 0));
            // Here c is (0, 0.866, 0.5), so n = c x (-X) = (0, -0.5, 0.866). The molar normal thus
            // leans 30 degrees away from the surface normal +Z, far more than the tolerance.
            EXPECT_TRUE(Near(b->GetAxisU(), axis, 1e-9));
            EXPECT_TRUE(Near(b->GetNormal(), n * (1 / n.Length()), 1e-9));
        } else {
            // The point normal (+Z) with the axis laid into the surface.
            EXPECT_TRUE(Near(b->GetNormal(), Vector3d(0, 0, 1), 1e-6));
            // Taking the part along +Z out of (0, 0.866, 0.5) leaves (0, 0.866, 0), which has unit
            // direction +Y.
            EXPECT_TRUE(Near(b->GetAxisU(), Vector3d(0, 1, 0), 1e-6));
        }
        EXPECT_NEAR(b->GetNormal().Length(), 1.0, 1e-9);
    }
}

TEST(AttachmentBase, NoCrownAxisOrOneAlongTheNormalLeavesTheAxesAndFails) {
    LoneTooth flat(attachfix::Grid([](double, double) { return 0.0; }), 8);
    for (const bool hasAxis : {false, true}) {
        vtkNew<AxisButton> b;
        b->HasAxis = hasAxis;
        // An axis along the normal has no part left in the surface to build a frame from. In the
        // first pass the same vector is written but must be ignored, because HasAxis is false.
        b->Axis = Vector3d(0, 0, 2);  // along the point normal
        Seat(b.Get(), flat, 20.3, 4.2, Vector3d(1, 0, 0), Vector3d(0, 1, 0));
        // A successful rebuild comes first so that there is a valid frame for the failing one to
        // leave untouched.
        ASSERT_TRUE(b->Rebuild(false));
        const Vector3d u = b->GetAxisU(), v = b->GetAxisV(), n = b->GetNormal();
        EXPECT_FALSE(b->Rebuild(true));
        EXPECT_TRUE(Near(b->GetAxisU(), u) && Near(b->GetAxisV(), v) && Near(b->GetNormal(), n));
        // Normalising a vector of zero length would give NaN, so the kept normal is also checked
        // to be finite.
        EXPECT_TRUE(IsFinite(b->GetNormal()));
    }
}

// ---- the attachment actor ---------------------------------------------------------------

TEST(AttachmentActor, PlacingTakesTheBetterKeptFrameAxisTurnedRoundOnUpperTeeth) {
    // Flat crown: X and Y are kept alike, and the tie takes Y.
    for (int number : {5, 28}) {
        LoneTooth flat(attachfix::Grid([](double, double) { return 0.0; }), number);
        vtkNew<ToothButtonActor> a;
        const float at[3] = {20.3f, 4.2f, 0.0f};
        // A null axis leaves the choice of walk axis to Place. The tests that pass an axis bypass
        // this choice.
        ASSERT_TRUE(a->Place(at, attachfix::LowerCell(20, 4), flat.tooth, nullptr));
        // Numbers below 17 are upper teeth, where the chosen axis is reversed: tooth 5 gets -Y and
        // tooth 28 gets +Y.
        const Vector3d expected = number < 17 ? Vector3d(0, -1, 0) : Vector3d(0, 1, 0);
        EXPECT_TRUE(Near(a->GetWalkAxisA(), expected, 1e-9)) << number;
        EXPECT_TRUE(Near(a->GetNormalHint(), Vector3d(0, 0, 1), 1e-9));
        // The second axis is the normal crossed with the first, so it reverses together with it:
        // -X for tooth 28 and +X for tooth 5.
        EXPECT_TRUE(Near(a->GetWalkAxisB(), Vector3d::Cross(Vector3d(0, 0, 1), expected), 1e-9));
    }
    // Frame-0 Y leaning out of the surface keeps X better.
    LoneTooth tilted(attachfix::Grid([](double, double) { return 0.0; }), 28);
    // Y keeps only 0.6 of its length once laid into the flat surface while X keeps all of it, so
    // there is no tie. The three axes stay perpendicular unit vectors.
    tilted.tooth->GetFrame(0)->SetFrame(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 0.6, 0.8),
                                        Vector3d(0, -0.8, 0.6));
    vtkNew<ToothButtonActor> a;
    const float at[3] = {20.3f, 4.2f, 0.0f};
    ASSERT_TRUE(a->Place(at, attachfix::LowerCell(20, 4), tilted.tooth, nullptr));
    EXPECT_TRUE(Near(a->GetWalkAxisA(), Vector3d(1, 0, 0), 1e-9));
}

TEST(AttachmentActor, CellsOffTheCrownFlatTrianglesAndAxesAlongTheNormalPlaceNothing) {
    // The last square's lower triangle is squashed to no area.
    auto mesh = attachfix::Grid([](double, double) { return 0.0; });
    // Grid point (1, 0) is moved onto (0, 0), so two corners of cell 0 coincide and its normal has
    // no length.
    mesh->GetPoints()->SetPoint(attachfix::GridPoint(1, 0), 0, 0, 0);
    LoneTooth t(mesh, 8);
    const float at[3] = {20.3f, 4.2f, 0.0f};
    const float alongNormal[3] = {0, 0, 1};
    const struct {
        const char* what;
        int cell;
        const float* axis;
    } cases[] = {{"negative cell", -1, nullptr},
                 {"cell past the crown", 2 * attachfix::kColumns * attachfix::kRows, nullptr},
                 {"triangle without area", attachfix::LowerCell(0, 0), nullptr},
                 {"axis along the normal", attachfix::LowerCell(20, 4), alongNormal}};
    // Valid cells run from 0 to 2 * 40 * 8 - 1 = 639, so the second case, 640, is the first index
    // past the end.
    for (const auto& c : cases) {
        vtkNew<ToothButtonActor> a;
        EXPECT_FALSE(a->Place(at, c.cell, t.tooth, c.axis)) << c.what;
        // A refused placement must also leave the attachment without a tooth, not half set up.
        EXPECT_EQ(a->GetTooth(), nullptr) << c.what;
    }
}

// The set-up takes arguments, so tests call SetUpOn themselves instead of relying on the automatic
// SetUp. One test calls it again for each row of its table.
class AttachmentMoves : public ::testing::Test {
protected:
    // Kind 0 or 1; on a lower (28) or upper (5) flat crown, with the first
    // in-surface axis along +X and the second along +Y.
    void SetUpOn(int kind, int number) {
        tooth = std::make_unique<LoneTooth>(attachfix::Grid([](double, double) { return 0.0; }), number);
        collection.SetKind(kind);
        a = vtkSmartPointer<ToothButtonActor>::New();
        a->SetCollection(&collection);
        const float at[3] = {20.3f, 4.2f, 0.0f};
        // An axis passed in is not reversed on upper teeth: the table below expects tooth 5 to
        // keep its first axis at +X as well.
        const float x[3] = {1, 0, 0};
        // A failed ASSERT returns from this helper only, so the calling test goes on unless it
        // checks HasFatalFailure.
        ASSERT_TRUE(a->Place(at, attachfix::LowerCell(20, 4), tooth->tooth, x));
        ASSERT_TRUE(a->Rebuild(false));
    }
    float angles[3] = {0, 0, 0};
    // Members are destroyed in reverse order, so the fixture lets go of the actor before the tooth
    // and the collection it was given.
    ToothButtonCollection collection;
    std::unique_ptr<LoneTooth> tooth;
    vtkSmartPointer<ToothButtonActor> a;
};

TEST_F(AttachmentMoves, EachHandleSlidesAlongItsWalkOrTurnsByItsKind) {
    // Kind 0 slides along Y with handles 0 and 1 and along X with 2 and 3, while kind 1 swaps the
    // two pairs. Slides are 0.05 long, and turns are 5 degrees for kind 0 and 2 for kind 1. On
    // upper tooth 5 the kind 1 slides run the opposite way.
    const struct {
        int kind, number, handle;
        Vector3d shift;   // of the pick point, for slides
        double turn;      // degrees of the first axis about the normal, for turns
    } cases[] = {
        {0, 28, 0, {0, 0.05, 0}, 0},  {0, 28, 1, {0, -0.05, 0}, 0}, {0, 28, 2, {-0.05, 0, 0}, 0},
        {0, 28, 3, {0.05, 0, 0}, 0},  {0, 28, 4, {0, 0, 0}, 5},     {0, 28, 5, {0, 0, 0}, -5},
        {1, 28, 0, {0.05, 0, 0}, 0},  {1, 28, 1, {-0.05, 0, 0}, 0}, {1, 28, 2, {0, 0.05, 0}, 0},
        {1, 28, 3, {0, -0.05, 0}, 0}, {1, 28, 4, {0, 0, 0}, 2},     {1, 28, 5, {0, 0, 0}, -2},
        {1, 5, 0, {-0.05, 0, 0}, 0},  {1, 5, 1, {0.05, 0, 0}, 0},   {1, 5, 2, {0, -0.05, 0}, 0},
        {1, 5, 3, {0, 0.05, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " tooth " + std::to_string(c.number) + " handle " +
                     std::to_string(c.handle));
        // The attachment is placed afresh for each row, so moves do not add up from one case to
        // the next.
        SetUpOn(c.kind, c.number);
        if (HasFatalFailure()) return;
        const Vector3d before = a->GetPickPoint();
        a->MoveByHandle(c.handle, angles, 0);
        // The tolerance leaves room for the float rounding of the pick point and is still far
        // below the 0.05 step.
        EXPECT_TRUE(Near(a->GetPickPoint() - before, c.shift, 1e-5));
        // The first axis starts along +X and the normal is +Z, so its angle in the XY plane is the
        // signed turn itself.
        const double turned = std::atan2(a->GetWalkAxisA().y, a->GetWalkAxisA().x) * 180 / kPi;
        EXPECT_NEAR(turned, c.turn, 1e-6);
        ASSERT_NE(a->GetUserTransform(), nullptr);
    }
}

TEST_F(AttachmentMoves, ATurnOfZeroDoesNothingAndAMovePastTheWalkLeavesItWhereItIs) {
    SetUpOn(0, 28);
    a->RotateAboutNormal(0, angles, 0);
    // The user transform is still null because no move has run since placing. It serves as the
    // sign that the call changed nothing.
    EXPECT_EQ(a->GetUserTransform(), nullptr) << "no orientation is applied";
    const Vector3d before = a->GetPickPoint();
    const int cell = a->GetPickCell();
    // 100 is longer than the whole 40 by 8 grid, so no walk can reach that far. The move is
    // dropped whole and does not stop at the edge.
    a->MoveAlongTrack(0, 100.0, angles, 0);
    EXPECT_TRUE(Near(a->GetPickPoint(), before));
    EXPECT_EQ(a->GetPickCell(), cell);
    EXPECT_EQ(a->GetUserTransform(), nullptr);
}

TEST_F(AttachmentMoves, AMoveEndingNextToAWalkPointLandsOnIt) {
    SetUpOn(0, 28);
    const GumLineCurve* walk = a->GetPath(0);
    ASSERT_NE(walk, nullptr);
    // The test reads the walk's cell at index 2, so the walk has to reach at least that far.
    ASSERT_GE(walk->lastIndex, 2);
    const Vector3d p1(walk->points[1][0], walk->points[1][1], walk->points[1][2]);
    const Vector3d p0(walk->points[0][0], walk->points[0][1], walk->points[0][2]);
    // Distance along the track counts from the pick point to the walk's start and from there to
    // point 1.
    const double toP1 = (p0 - a->GetPickPoint()).Length() + (p1 - p0).Length();
    const int beyond = walk->cellIds[2];  // the walk is made afresh by the move
    // The move asks for 0.006 less than the distance to p1. Stopping there would miss p1 by far
    // more than the 1e-6 allowed below, so the check can tell a snap from a plain stop.
    a->MoveAlongTrack(0, toP1 - 0.006, angles, 0);
    // Exactly, as far as the float point it is stored as goes.
    EXPECT_TRUE(Near(a->GetPickPoint(), p1, 1e-6)) << "lands on the walk point";
    EXPECT_EQ(a->GetPickCell(), beyond) << "on the cell the walk runs on from there";
}

TEST_F(AttachmentMoves, TheRecordKeepsAllElevenFieldsAndReadsAnySideFlagAsOne) {
    SetUpOn(0, 28);
    a->SetType(7);
    a->SetSizeClass(2);
    a->SetToothSlot(28);
    a->SetAttachmentSlot(3);
    a->SetSideIndex(1);
    a->SetSideFlag(1);
    // A turn of 12.5 degrees gives the walk axes uneven components, so a reader that left them at
    // default or round values would be caught.
    a->RotateAboutNormal(12.5, angles, 0);
    auto bytes = a->ToBytes();
    // The eleven values compared below come to 121 bytes as six 4-byte integers, a one-byte flag
    // and four vectors of three 8-byte doubles: 24 + 1 + 96.
    ASSERT_EQ(a->GetRecordSize(), 121);
    vtkNew<ToothButtonActor> b;
    int offset = 0;
    b->FromBytes(bytes.get(), offset);
    // Reading advances the offset by one record, so records stored back to back can be read with
    // the same variable.
    EXPECT_EQ(offset, 121);
    EXPECT_EQ(b->GetType(), 7);
    EXPECT_EQ(b->GetSizeClass(), 2);
    EXPECT_EQ(b->GetToothSlot(), 28);
    EXPECT_EQ(b->GetAttachmentSlot(), 3);
    EXPECT_EQ(b->GetPickCell(), a->GetPickCell());
    EXPECT_EQ(b->GetSideIndex(), 1);
    EXPECT_EQ(b->GetSideFlag(), 1);
    // A tolerance of 0 demands that the vectors come back without any rounding.
    EXPECT_TRUE(Near(b->GetPickPoint(), a->GetPickPoint(), 0));
    EXPECT_TRUE(Near(b->GetWalkAxisA(), a->GetWalkAxisA(), 0));
    EXPECT_TRUE(Near(b->GetWalkAxisB(), a->GetWalkAxisB(), 0));
    EXPECT_TRUE(Near(b->GetNormalHint(), a->GetNormalHint(), 0));
    // Byte 24 holds the side flag. A stored 2 must read back as 1.
    bytes[24] = 2;
    // The first read left the offset at 121, so it has to go back to the start of the record.
    offset = 0;
    b->FromBytes(bytes.get(), offset);
    EXPECT_EQ(b->GetSideFlag(), 1);
}

}  // namespace

// ---- the frame-arrow variant --------------------------------------------------------------

TEST(AttachmentArrows, ThreeArrowsStandOnTheFrameInsteadOfTheShape) {
    LoneTooth flat(attachfix::Grid([](double, double) { return 0.0; }), 28);
    vtkNew<ToothButtonArrowActor> a;
    EXPECT_EQ(a->GetType(), 0);
    const float at[3] = {20.3f, 4.2f, 0.0f};
    ASSERT_TRUE(a->Place(at, attachfix::LowerCell(20, 4), flat.tooth, nullptr));
    a->CreateArrows();
    // The tooth turned a quarter about Z round the origin: the arrows follow it.
    flat.tooth->GetMotionTransform()->RotateZAbout(90.0f, Vector3f(0, 0, 0));
    flat.tooth->SetMoved(true);
    // The tooth's pose is brought up to date before UpdateArrows, since the arrows are compared
    // with the turned tooth.
    flat.tooth->UpdatePropPose();
    a->UpdateArrows();
    // The attachment's own position and axes are taken as they were before the turn, so the
    // expected values are turned by hand below.
    const Vector3d p = a->GetPosition();
    const Vector3d turnedBase(-p.y, p.x, p.z);
    auto turned = [](const Vector3d& v) { return Vector3d(-v.y, v.x, v.z); };
    // The order is fixed: first axis red, second green, normal blue.
    const struct {
        Vector3d axis;
        double colour[3];
    } arrows[3] = {{turned(a->GetAxisU()), {1, 0, 0}}, {turned(a->GetAxisV()), {0, 1, 0}}, {turned(a->GetNormal()), {0, 0, 1}}};
    for (int i = 0; i < 3; ++i) {
        ArrowActor* arrow = a->GetArrow(i);
        ASSERT_NE(arrow, nullptr);
        // The fourth component decides what the matrix does: with 0 the vector is only turned and
        // scaled, with 1 the translation is added too. vtkMatrix4x4 reads its input before
        // writing, so one array can serve as both.
        double along[4] = {1, 0, 0, 0}, origin[4] = {0, 0, 0, 1};
        arrow->GetMatrix()->MultiplyPoint(along, along);
        arrow->GetMatrix()->MultiplyPoint(origin, origin);
        EXPECT_TRUE(Near(Vector3d(origin[0], origin[1], origin[2]), turnedBase, 1e-6)) << i;
        Vector3d direction(along[0], along[1], along[2]);
        // The arrow's matrix may carry a scale, so only the direction is compared.
        direction.Normalize();
        EXPECT_TRUE(Near(direction, arrows[i].axis, 1e-6)) << i;
        double colour[3];
        arrow->GetProperty()->GetColor(colour);
        EXPECT_EQ(colour[0], arrows[i].colour[0]);
        EXPECT_EQ(colour[1], arrows[i].colour[1]);
        EXPECT_EQ(colour[2], arrows[i].colour[2]);
    }

    // The renderer gets the arrows, never the attachment itself.
    vtkNew<vtkRenderer> renderer;
    a->AddToRenderer(renderer);
    EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 3);
    EXPECT_FALSE(renderer->GetActors()->IsItemPresent(a));
    EXPECT_TRUE(renderer->GetActors()->IsItemPresent(a->GetArrow(2)));
    a->RemoveFromRenderer(renderer);
    EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 0);
}

TEST(AttachmentArrows, BeforeTheArrowsAreMadeNothingReachesTheRenderer) {
    vtkNew<ToothButtonArrowActor> a;
    vtkNew<vtkRenderer> renderer;
    // Neither a tooth nor arrows exist yet, so this call and the next must get by without them.
    a->UpdateArrows();
    a->AddToRenderer(renderer);
    EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 0);
    EXPECT_EQ(a->GetArrow(0), nullptr);
}
