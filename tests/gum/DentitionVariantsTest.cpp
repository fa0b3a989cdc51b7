// The dentition variants the gum's fit is tried on are what they say: crowns
// opened at the height asked, a few border triangles taken away, meshes of
// about half and twice the triangles, crowns turned within bounds and the
// mouth mirrored so that mirroring twice gives the case back; and the mouths
// that stand otherwise move whole crowns as far as they say and no farther.
#include "support/DentitionVariants.h"
#include "support/GumCaseFixtures.h"
#include "support/TempEnv.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothDataFile.h"
#include "model/ToothMeshPolyData.h"

#include <gtest/gtest.h>

#include <vtkIdList.h>
#include <vtkNew.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using gumfixtures::GumCase;
using testsupport::DentitionVariant;

// Each object reads the case afresh into a folder of its own, so one can be remade while another
// stays as it was read. The folder is declared before the file and therefore outlives it on
// destruction. When the case cannot be read, file is null and error holds the reason.
struct Dentition {
    testsupport::TempFolder folder;
    std::unique_ptr<ToothDataFile> file;
    std::string error;
    explicit Dentition(GumCase which) { file = gumfixtures::ReadCase(which, folder.path(), &error); }
};

Vector3d PointOf(vtkPolyData* mesh, vtkIdType i) {
    double p[3];
    mesh->GetPoint(i, p);
    return Vector3d(p[0], p[1], p[2]);
}

// The result is a height in the mesh's own units only if up has unit length. A mesh without points
// gives 1e300.
double Lowest(vtkPolyData* mesh, const Vector3d& up) {
    double lowest = 1e300;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) lowest = std::min(lowest, PointOf(mesh, i).Dot(up));
    return lowest;
}

TEST(DentitionVariants, EachCrownIsOpenedAtTheHeightAskedAboveItsLowestPoint) {
    const std::pair<DentitionVariant, double> openings[] = {{DentitionVariant::OpenedHalfMm, 0.5},
                                                            {DentitionVariant::OpenedOneMm, 1.0},
                                                            {DentitionVariant::OpenedTwoMm, 2.0}};
    for (GumCase which : {GumCase::Sample, GumCase::Real})
        for (const auto& [variant, height] : openings) {
            // MakeDentitionVariant changes the file it is given, so the case is read twice and the
            // kept copy serves as the yardstick.
            Dentition kept(which), made(which);
            ASSERT_TRUE(kept.file && made.file) << kept.error;
            ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, variant, 1u, &made.error)) << made.error;
            for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
                ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
                ToothMeshPolyData* after = made.file->GetToothMesh(slot);
                // A slot may be empty, but then it has to be empty in both files: the variant may
                // neither drop a crown nor add one.
                ASSERT_EQ(before == nullptr, after == nullptr) << slot;
                if (!before) continue;
                // The crowns stand upright in the file with their tops up.
                const Vector3d up(0, 0, 1);
                // The cut takes away the bottom of the crown, so its lowest point rises by the
                // height of the cut: with 2.0 asked, a crown that began at z = 1 must now begin at
                // z = 3, within 0.01.
                EXPECT_NEAR(Lowest(after, up) - Lowest(before, up), height, 0.01) << "slot " << slot;
            }
        }
}

TEST(DentitionVariants, MeshesKeepTheirShapeWithAboutHalfOrTwiceTheTriangles) {
    const std::pair<DentitionVariant, double> shares[] = {{DentitionVariant::Decimated, 0.5},
                                                          {DentitionVariant::Subdivided, 2.0},
                                                          {DentitionVariant::RaggedBorder, 1.0}};
    for (const auto& [variant, share] : shares) {
        Dentition kept(GumCase::Real), made(GumCase::Real);
        ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, variant, 1u, &made.error)) << made.error;
        for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
            ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
            ToothMeshPolyData* after = made.file->GetToothMesh(slot);
            if (!before) continue;
            const double ratio =
                static_cast<double>(after->GetNumberOfPolys()) / static_cast<double>(before->GetNumberOfPolys());
            // The tolerance grows with the share: 0.425 to 0.575 for half the triangles, 1.7 to
            // 2.3 for twice, and 0.85 to 1.15 for the ragged border. That last range also admits a
            // mesh that did not change, hence the strict check that follows.
            EXPECT_NEAR(ratio, share, 0.15 * share) << "slot " << slot;
            if (variant == DentitionVariant::RaggedBorder)
                EXPECT_LT(after->GetNumberOfPolys(), before->GetNumberOfPolys()) << "slot " << slot;
            // The six bounds are compared one by one, so a crown that shrank or drifted fails even
            // when its triangle count fits.
            double b0[6], b1[6];
            before->GetBounds(b0);
            after->GetBounds(b1);
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(b0[k], b1[k], 0.3) << "slot " << slot << " bound " << k;
        }
    }
}

TEST(DentitionVariants, TurnedCrownsTurnRigidlyWithTheirFramesWithinBounds) {
    Dentition kept(GumCase::Real), made(GumCase::Real);
    ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, DentitionVariant::TurnedAndTipped, 1u, &made.error));
    double largestTip = 0.0;
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
        ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
        ToothMeshPolyData* after = made.file->GetToothMesh(slot);
        if (!before) continue;
        // The crown turns about its home point, which therefore has to stay where it was. Each
        // point's distance from it is then the same before and after, whatever the angle.
        const Vector3d home = before->Frame->HomePoint;
        EXPECT_LT((after->Frame->HomePoint - home).Length(), 1e-4);
        // Every 97th point is enough of a sample. Points are paired by index, so the variant has
        // to keep their order.
        for (vtkIdType i = 0; i < before->GetNumberOfPoints(); i += 97)
            EXPECT_NEAR((PointOf(before, i) - home).Length(), (PointOf(after, i) - home).Length(), 1e-3);
        // Rounding can bring the product of two unit axes just above 1, where acos gives no
        // number, so it is held to 1.
        const double tip =
            std::acos(std::min(1.0, before->Frame->ZVector.Dot(after->Frame->ZVector))) * 180.0 / M_PI;
        EXPECT_LE(tip, 5.01) << "slot " << slot;
        largestTip = std::max(largestTip, tip);
    }
    // A mouth left untouched would pass all the checks in the loop, so at least one crown has to
    // show a real tip.
    EXPECT_GT(largestTip, 1.0) << "the crowns were tipped";
}

TEST(DentitionVariants, MirroringTwiceGivesTheCaseBack) {
    Dentition kept(GumCase::Real), made(GumCase::Real);
    // Both rounds work on the same file, so the second one mirrors the result of the first.
    for (int twice = 0; twice < 2; ++twice)
        ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, DentitionVariant::Mirrored, 1u, &made.error));
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
        ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
        ToothMeshPolyData* after = made.file->GetToothMesh(slot);
        ASSERT_EQ(before == nullptr, after == nullptr) << slot;
        if (!before) continue;
        ASSERT_EQ(before->GetNumberOfPoints(), after->GetNumberOfPoints());
        // Points are compared by index, so mirroring has to bring back their order as well as
        // their places.
        for (vtkIdType i = 0; i < before->GetNumberOfPoints(); i += 53)
            EXPECT_LT((PointOf(before, i) - PointOf(after, i)).Length(), 1e-5);
        EXPECT_LT((before->Frame->XVector - after->Frame->XVector).Length(), 1e-6);
    }
    // Once: each crown stands in its mirrored slot, its frame right-handed.
    Dentition once(GumCase::Real);
    ASSERT_TRUE(testsupport::MakeDentitionVariant(*once.file, DentitionVariant::Mirrored, 1u, &once.error));
    for (int slot = 1; slot <= 32; ++slot) {
        ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
        ToothMeshPolyData* after = once.file->GetToothMesh(testsupport::MirroredSlot(slot));
        ASSERT_EQ(before == nullptr, after == nullptr) << slot;
        if (!before) continue;
        // The mirror plane is x = 0: a home point at x = 12 must turn up at x = -12 in the
        // mirrored slot.
        EXPECT_NEAR(after->Frame->HomePoint.x, -before->Frame->HomePoint.x, 1e-5);
        const ToothLocalFrame& f = *after->Frame;
        // Reflecting three axes alone makes a right-handed frame left-handed, and this product
        // would be near -1. A value near 1 shows that the frame was made right-handed again.
        EXPECT_GT(Vector3d::Cross(f.XVector, f.YVector).Dot(f.ZVector), 0.99) << slot;
    }
}

// The vectors are taken by value, so normalizing them leaves the caller's alone. The clamp keeps
// rounding from pushing the cosine outside the range of acos. The angle has no sign and runs from
// 0 to 180 degrees, so callers that care about direction need a second check.
double AngleBetween(Vector3d a, Vector3d b) {
    a.Normalize();
    b.Normalize();
    return std::acos(std::clamp(a.Dot(b), -1.0, 1.0)) * 180.0 / M_PI;
}

// How one crown stands in the remade mouth against the kept one.
struct CrownChange {
    double turn = 0.0;   // degrees about its own axis
    double tip = 0.0;    // degrees its axis leans
    Vector3d tipWay;     // the way its axis leant
    Vector3d shift;      // its home point moved
    bool rigid = true;   // every point kept its distance from the home point
};

// The two crowns must have the same points in the same order, because they are paired by index.
// The turn is read from the X axes alone, so a tip that carries the X axis along shows up in it as
// well; it is a pure turn about the crown's own axis only where the tip is close to zero.
CrownChange ChangeOf(ToothMeshPolyData* before, ToothMeshPolyData* after) {
    CrownChange c;
    c.tip = AngleBetween(before->Frame->ZVector, after->Frame->ZVector);
    // The difference of two unit axes points the way the axis went. For a lean of 15 degrees its
    // length is 2 * sin(7.5 degrees), about 0.26, so only its direction is of use to the tests.
    c.tipWay = after->Frame->ZVector - before->Frame->ZVector;
    c.turn = AngleBetween(before->Frame->XVector, after->Frame->XVector);
    c.shift = after->Frame->HomePoint - before->Frame->HomePoint;
    // Every 31st point is sampled, and one that strays by more than 0.001 is enough to call the
    // crown not rigid. Each distance is taken from the crown's own home point, so moving the crown
    // as a whole does not count against it.
    for (vtkIdType i = 0; i < before->GetNumberOfPoints(); i += 31)
        if (std::fabs((PointOf(before, i) - before->Frame->HomePoint).Length() -
                      (PointOf(after, i) - after->Frame->HomePoint).Length()) > 1e-3)
            c.rigid = false;
    return c;
}

// A jaw's slots, the middle of its home points and its end teeth, worked
// out here from the kept case.
struct JawSlots {
    std::vector<int> slots;
    Vector3d middle;
};

// Slots 1 to 16 are the upper jaw and 17 to 32 the lower. Empty slots are left out and the rest
// stay in order round the arch, so entries next to each other are neighbouring crowns and the
// first and last are the end teeth. The jaw has to hold at least one crown, because the middle
// divides by their number and IsEnd reads both ends of the list.
JawSlots SlotsOf(ToothDataFile& file, bool upper) {
    JawSlots jaw;
    Vector3d sum(0, 0, 0);
    for (int slot = upper ? 1 : 17; slot <= (upper ? 16 : 32); ++slot)
        if (ToothMeshPolyData* crown = file.GetToothMesh(slot)) {
            jaw.slots.push_back(slot);
            sum = sum + crown->Frame->HomePoint;
        }
    jaw.middle = sum * (1.0 / static_cast<double>(jaw.slots.size()));
    return jaw;
}

bool IsEnd(const JawSlots& jaw, int slot) { return slot == jaw.slots.front() || slot == jaw.slots.back(); }

// Lower incisors: the two crowns on each side of the midline.
bool IsLowerIncisor(int slot) { return slot >= 23 && slot <= 26; }

TEST(DentitionVariants, LastMolarsAndLowerIncisorsLeanTheWayAskedAndNoOtherCrownMoves) {
    struct Row {
        DentitionVariant variant;
        // This is a plain function pointer, so the lambda in the last row can stand here only
        // because it captures nothing.
        bool (*leans)(const JawSlots&, int);
        double towardsNeighbour;  // +1 leaning towards the next crown in, -1 away, 0 towards the lip
    };
    const Row rows[] = {
        {DentitionVariant::LastMolarsTippedMesially, IsEnd, 1.0},
        {DentitionVariant::LastMolarsTippedDistally, IsEnd, -1.0},
        {DentitionVariant::LowerIncisorsTippedForward, [](const JawSlots&, int slot) { return IsLowerIncisor(slot); },
         0.0},
    };
    for (GumCase which : {GumCase::Sample, GumCase::Real})
        for (const Row& row : rows) {
            Dentition kept(which), made(which);
            ASSERT_TRUE(kept.file && made.file) << kept.error;
            ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, row.variant, 7u, &made.error)) << made.error;
            int leaning = 0;
            for (bool upper : {true, false}) {
                // The jaw is worked out from the kept case, so the end teeth and the middle do not
                // depend on the variant under test.
                const JawSlots jaw = SlotsOf(*kept.file, upper);
                for (std::size_t i = 0; i < jaw.slots.size(); ++i) {
                    const int slot = jaw.slots[i];
                    SCOPED_TRACE("slot " + std::to_string(slot) + " variant " + std::to_string(static_cast<int>(row.variant)));
                    ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
                    const CrownChange c = ChangeOf(before, made.file->GetToothMesh(slot));
                    EXPECT_TRUE(c.rigid);
                    // Crowns the row does not name must neither lean nor shift, which catches a
                    // variant that drags the neighbours along.
                    if (!row.leans(jaw, slot)) {
                        EXPECT_LT(c.tip, 1e-3);
                        EXPECT_LT(c.shift.Length(), 1e-4);
                        continue;
                    }
                    ++leaning;
                    // The tip has no sign, so this holds for a lean of 15 degrees in any
                    // direction; the checks below settle which way it went.
                    EXPECT_NEAR(c.tip, 15.0, 0.05);
                    if (row.towardsNeighbour != 0.0) {
                        // Only end teeth come here, so i is the first index or the last: the first
                        // has its neighbour at 1, the last at i - 1. The jaw needs two crowns for
                        // this.
                        const int next = jaw.slots[i == 0 ? 1 : i - 1];
                        const Vector3d in = kept.file->GetToothMesh(next)->Frame->HomePoint - before->Frame->HomePoint;
                        // The product is positive when the axis leant towards the neighbour. The
                        // factor -1 reverses the test for the row that leans away.
                        EXPECT_GT(row.towardsNeighbour * c.tipWay.Dot(in), 0.0);
                    } else {
                        // The way from the jaw's middle to the crown's home point serves as the
                        // way towards the lip.
                        EXPECT_GT(c.tipWay.Dot(before->Frame->HomePoint - jaw.middle), 0.0);
                    }
                }
            }
            // Two end teeth in each of two jaws, or slots 23 to 26, make 4 in every row. A lower
            // count would mean that a crown was absent and its lean went unchecked.
            EXPECT_EQ(leaning, 4);
        }
}

TEST(DentitionVariants, CrowdedTeethTurnAndMoveWithinBoundsAndTheCaninesStandOutOfTheArch) {
    for (GumCase which : {GumCase::Sample, GumCase::Real}) {
        Dentition kept(which), made(which);
        ASSERT_TRUE(kept.file && made.file) << kept.error;
        ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, DentitionVariant::Crowded, 7u, &made.error));
        double largestTurn = 0.0, largestShift = 0.0;
        int moved = 0;
        for (bool upper : {true, false}) {
            const JawSlots jaw = SlotsOf(*kept.file, upper);
            for (int slot : jaw.slots) {
                SCOPED_TRACE("slot " + std::to_string(slot));
                ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
                const CrownChange c = ChangeOf(before, made.file->GetToothMesh(slot));
                EXPECT_TRUE(c.rigid);
                EXPECT_LT(c.tip, 0.5);  // turned about its own axis only
                // The limits are 30 degrees and 2 mm, each with 0.01 to spare for rounding.
                EXPECT_LE(c.turn, 30.01);
                EXPECT_LE(c.shift.Length(), 2.01);
                if (IsEnd(jaw, slot)) {
                    // Millimetres and degrees are added here only because both have to be near
                    // zero: the end teeth neither move nor turn.
                    EXPECT_LT(c.shift.Length() + c.turn, 1e-3);
                }
                largestTurn = std::max(largestTurn, c.turn);
                largestShift = std::max(largestShift, c.shift.Length());
                // Despite its name, this counts crowns that turned by more than a degree; a shift
                // alone does not add to it.
                if (c.turn > 1.0) ++moved;
                // Canines: 2 mm out of the arch, away from its middle.
                if (testsupport::PlaceFromMidline(slot) == 3) {
                    Vector3d out = before->Frame->HomePoint - jaw.middle;
                    out.Normalize();
                    EXPECT_NEAR(c.shift.Length(), 2.0, 0.01);
                    // With a shift of 2 mm, more than 1.5 mm along the outward way keeps it within
                    // about 41 degrees of straight out.
                    EXPECT_GT(c.shift.Dot(out), 1.5);
                }
            }
        }
        // The limits in the loop would all hold for single crowns left alone, so these checks ask
        // for a turn and a shift near the limits. With two canines in each jaw, a count of 8 takes
        // at least four other crowns.
        EXPECT_GT(largestTurn, 20.0);
        EXPECT_NEAR(largestShift, 2.0, 0.01);
        EXPECT_GE(moved, 8) << "canines and some single teeth";
    }
}

TEST(DentitionVariants, ArchesWidenAndNarrowByATenthWithTheirCrownsUpright) {
    const std::pair<DentitionVariant, double> rows[] = {{DentitionVariant::WiderArch, 1.1},
                                                        {DentitionVariant::NarrowerArch, 0.9}};
    for (GumCase which : {GumCase::Sample, GumCase::Real})
        for (const auto& [variant, ratio] : rows) {
            Dentition kept(which), made(which);
            ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, variant, 7u, &made.error));
            for (bool upper : {true, false}) {
                // The slots come from the kept case and serve both files, so the width is measured
                // between the same two crowns.
                const JawSlots jaw = SlotsOf(*kept.file, upper);
                // Width between the end teeth, which stand across the arch
                // from each other.
                auto width = [&](ToothDataFile& file) {
                    return (file.GetToothMesh(jaw.slots.front())->Frame->HomePoint -
                            file.GetToothMesh(jaw.slots.back())->Frame->HomePoint)
                        .Length();
                };
                // Only the ratio counts: end teeth 50 mm apart must stand about 55 mm or 45 mm
                // apart afterwards, with 0.5 mm to spare.
                EXPECT_NEAR(width(*made.file) / width(*kept.file), ratio, 0.01) << upper;
                for (int slot : jaw.slots) {
                    const CrownChange c =
                        ChangeOf(kept.file->GetToothMesh(slot), made.file->GetToothMesh(slot));
                    // The arch changes its width by moving whole crowns. Scaling the meshes along
                    // with it would change the distances from the home point and fail here.
                    EXPECT_TRUE(c.rigid) << slot;
                    EXPECT_LT(c.tip + c.turn, 1e-3) << slot;
                }
            }
        }
}

TEST(DentitionVariants, AFirstPremolarIsTakenOutOnEachSideOfEachJaw) {
    for (GumCase which : {GumCase::Sample, GumCase::Real}) {
        Dentition kept(which), made(which);
        ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, DentitionVariant::PremolarsMissing, 7u, &made.error));
        for (int slot = 1; slot <= 32; ++slot) {
            ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
            ToothMeshPolyData* after = made.file->GetToothMesh(slot);
            // The slots form mirrored pairs, 5 with 12 above and 21 with 28 below, one on each
            // side of each jaw.
            const bool firstPremolar = slot == 5 || slot == 12 || slot == 21 || slot == 28;
            if (firstPremolar) {
                // The kept case has to hold the tooth, or finding the slot empty afterwards would
                // prove nothing.
                EXPECT_NE(before, nullptr) << slot;
                EXPECT_EQ(after, nullptr) << slot;
            } else {
                EXPECT_EQ(before == nullptr, after == nullptr) << slot;
            }
        }
        // The file's own count has to follow the removal too, not just the slots.
        EXPECT_EQ(made.file->GetNumberOfTeeth() + 4, kept.file->GetNumberOfTeeth());
    }
}

// How many triangles use each edge of a mesh.
std::map<std::pair<vtkIdType, vtkIdType>, int> EdgeUses(vtkPolyData* mesh) {
    std::map<std::pair<vtkIdType, vtkIdType>, int> uses;
    vtkNew<vtkIdList> ids;
    for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
        mesh->GetCellPoints(c, ids);
        for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) {
            // The remainder closes the outline: three points give the edges 0-1, 1-2 and 2-0.
            const vtkIdType a = ids->GetId(k), b = ids->GetId((k + 1) % ids->GetNumberOfIds());
            // The smaller point id goes first, so an edge walked as 3-7 by one triangle and 7-3 by
            // its neighbour is counted once under one key. An inner edge of a plain surface
            // reaches 2 and a border edge stays at 1. Edges match by id, so triangles have to
            // share their points; two points at the same place would look like a border.
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    return uses;
}

// Each crown is opened along a line that rises across it and waves round
// it: every point of the new border lies at the height the cut asks there
// above the top of the kept crown's own border, and the border is far from
// level.
TEST(DentitionVariants, EachCrownIsOpenedAlongATiltedWavyLine) {
    for (GumCase which : {GumCase::Sample, GumCase::Real}) {
        SCOPED_TRACE(which == GumCase::Sample ? "sample" : "real");
        Dentition kept(which), made(which);
        ASSERT_TRUE(kept.file && made.file) << kept.error;
        ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, DentitionVariant::WavyCervicalCut, 7u, &made.error))
            << made.error;
        for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
            ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
            ToothMeshPolyData* after = made.file->GetToothMesh(slot);
            ASSERT_EQ(before == nullptr, after == nullptr) << slot;
            if (!before) continue;
            SCOPED_TRACE("slot " + std::to_string(slot));
            // The crowns stand upright in the file with their tops up.
            Vector3d up = before->Frame->ZVector;
            up.Normalize();
            // The frame's axis may point down in the file, so it is turned round where needed; all
            // heights below are measured upwards.
            if (up.z < 0) up = up * -1.0;
            // Taking out the part along up leaves a level direction. Together with side it gives
            // the two axes across the crown in which the cut is described.
            Vector3d along = before->Frame->XVector - up * before->Frame->XVector.Dot(up);
            along.Normalize();
            const Vector3d side = Vector3d::Cross(up, along);
            Vector3d middle(0, 0, 0);
            // The mean is taken over the kept crown, because the points cut away would shift it
            // and with it the x and y of every border point.
            for (vtkIdType i = 0; i < before->GetNumberOfPoints(); ++i) middle = middle + PointOf(before, i);
            middle = middle * (1.0 / static_cast<double>(before->GetNumberOfPoints()));
            // The cut starts from the top of the kept crown's open border,
            // or its lowest point when it has none.
            double base = -1e300;
            for (const auto& [edge, count] : EdgeUses(before))
                if (count == 1) base = std::max(base, PointOf(before, edge.first).Dot(up));
            // The base still holds its exact starting value only when no edge was used just once,
            // that is, when the crown is closed.
            if (base == -1e300) base = Lowest(before, up);
            double low = 1e300, high = -1e300, worst = 0.0;
            int border = 0;
            for (const auto& [edge, count] : EdgeUses(after)) {
                if (count != 1) continue;
                ++border;
                const Vector3d p = PointOf(after, edge.first), d = p - middle;
                const double x = d.Dot(along), y = d.Dot(side);
                // The height asked is 1.5 mm, plus a slope of 10 degrees along the crown, plus a
                // wave of 0.3 mm that goes round three times. At x = 4, y = 0 that is 1.5 + 0.705
                // + 0 = 2.205 mm, and at x = 0, y = 4 it is 1.5 + 0 - 0.3 = 1.2 mm.
                const double asked = 1.5 + x * std::tan(10.0 * M_PI / 180.0) + 0.3 * std::sin(3.0 * std::atan2(y, x));
                const double height = p.Dot(up) - base;
                worst = std::max(worst, std::fabs(height - asked));
                low = std::min(low, height);
                high = std::max(high, height);
            }
            // Without border edges the worst error would stay 0 and the next check would pass on
            // nothing.
            EXPECT_GT(border, 20);
            EXPECT_LT(worst, 0.1) << "a border point off the cut";
            // The slope alone gives points 4 mm either side of the middle a difference of about
            // 1.4 mm, so a border spanning less than 0.8 mm was not cut along it.
            EXPECT_GT(high - low, 0.8) << "the border lies level";
        }
    }
}

// Crowns of uneven sizes, each within 15 % of its own, the patient's left
// half of each arch swung 5 degrees about the arch's middle with the right
// half where it stood, and the lower left first molar taken out.
TEST(DentitionVariants, AnUnevenMouthSizesItsCrownsSwingsOneSideAndLacksALowerMolar) {
    for (GumCase which : {GumCase::Sample, GumCase::Real}) {
        SCOPED_TRACE(which == GumCase::Sample ? "sample" : "real");
        Dentition kept(which), made(which);
        ASSERT_TRUE(kept.file && made.file) << kept.error;
        ASSERT_TRUE(testsupport::MakeDentitionVariant(*made.file, DentitionVariant::UnevenMouth, 7u, &made.error));
        // Both start outside the allowed range of 0.85 to 1.15, so the first crown's ratio
        // replaces them.
        double smallest = 2.0, largest = 0.0;
        for (bool upper : {true, false}) {
            const JawSlots jaw = SlotsOf(*kept.file, upper);
            for (int slot : jaw.slots) {
                SCOPED_TRACE("slot " + std::to_string(slot));
                ToothMeshPolyData* before = kept.file->GetToothMesh(slot);
                ToothMeshPolyData* after = made.file->GetToothMesh(slot);
                if (slot == 19) {
                    EXPECT_EQ(after, nullptr);
                    continue;
                }
                ASSERT_NE(after, nullptr);
                // Size: the spread of the points about the home point.
                auto spread = [](ToothMeshPolyData* crown) {
                    double sum = 0.0;
                    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i)
                        sum += (PointOf(crown, i) - crown->Frame->HomePoint).Length();
                    // The mean distance from the crown's own home point does not change when the
                    // crown is moved or swung, while growing it by a tenth about that point gives
                    // a ratio of 1.1. Size can so be checked apart from place.
                    return sum / static_cast<double>(crown->GetNumberOfPoints());
                };
                const double ratio = spread(after) / spread(before);
                EXPECT_GE(ratio, 0.85 - 1e-6);
                EXPECT_LE(ratio, 1.15 + 1e-6);
                smallest = std::min(smallest, ratio);
                largest = std::max(largest, ratio);
                // Where it stands: the right half kept, the left half swung.
                const bool left = upper ? slot >= 9 : slot <= 24;
                // Both places are taken from the middle of the kept jaw, so the swing is measured
                // about a point that the variant does not move.
                const Vector3d was = before->Frame->HomePoint - jaw.middle, is = after->Frame->HomePoint - jaw.middle;
                if (!left) {
                    // Crowns on the right change size too, so this also shows that sizing leaves
                    // the home point where it was.
                    EXPECT_LT((is - was).Length(), 1e-6);
                    continue;
                }
                const Vector3d up(0, 0, 1);
                // The height is taken out so that the angle is measured in the plane of the arch.
                // Equal lengths then show a swing about the middle and not a push in or out; 20 mm
                // from the middle, 5 degrees moves a home point by about 1.75 mm.
                const Vector3d a = was - up * was.Dot(up), b = is - up * is.Dot(up);
                EXPECT_NEAR(AngleBetween(a, b), 5.0, 0.2);
                EXPECT_NEAR(a.Length(), b.Length(), 0.05);
            }
        }
        // Crowns of unchanged size would pass the limits above, so at least one has to shrink and
        // one to grow by more than 5 %.
        EXPECT_LT(smallest, 0.95);
        EXPECT_GT(largest, 1.05);
        EXPECT_EQ(made.file->GetNumberOfTeeth() + 1, kept.file->GetNumberOfTeeth());
    }
}

}  // namespace
