// The attachment collection on the sample crowns: placing, selecting and
// deleting, the case file and the plan block of a jaw (refused whole when
// damaged), the handles round the selection, and the reference sections.
#include "support/SampleArch.h"
#include "support/TestFolder.h"
#include "tools/casetool/ArchBuilder.h"

#include "collision/CollidableMesh.h"
#include "core/CommonMethod.h"
#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"
#include "platform/ui.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonCollection.h"
#include "treatment/ToothButtonHandles.h"
#include "treatment/ToothButtonReferenceInfo.h"

#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkCubeSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataCollection.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkTransform.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Applies the full transform, translation included, for points. The array is both input and
// output.
Vector3d Transformed(vtkTransform* t, const Vector3d& p) {
    double v[3] = {p.x, p.y, p.z};
    t->TransformPoint(v, v);
    return Vector3d(v[0], v[1], v[2]);
}

// For directions: TransformVector leaves out the translation. The length is not restored, so
// callers that need a unit vector normalize it.
Vector3d Direction(vtkTransform* t, const Vector3d& p) {
    double v[3] = {p.x, p.y, p.z};
    t->TransformVector(v, v);
    return Vector3d(v[0], v[1], v[2]);
}

// The bound is inclusive, so a tolerance of 0 asks for exactly equal coordinates.
bool Near(const Vector3d& a, const Vector3d& b, double tolerance) { return (a - b).Length() <= tolerance; }

// Copies the bytes because records of 121 bytes leave integers at unaligned offsets. The caller
// must make sure that four bytes follow `at`.
std::int32_t Int(const std::string& bytes, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Gives each test a sample arch, three type shapes and a prepared collection. The collection is
// declared last, so it is destroyed before the arch and the shapes it was given. Tests that need a
// second collection prepare it over the same arch, so slots and cells mean the same in both.
class AttachmentCollection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sample.arch);
        // Pose and move frames as an opened case has them.
        sample.arch->ResetPoseAndMoveFrames();
        // Three type shapes of different sizes.
        for (double size : {1.0, 2.0, 3.0}) {
            // The cubes are 1, 2 and 3 long in X and become types 0, 1 and 2; type 3 has no shape,
            // which later tests rely on.
            vtkNew<vtkCubeSource> cube;
            cube->SetXLength(size);
            // The source fills its output only when updated. The list then holds a reference, so
            // the mesh outlives the source.
            cube->Update();
            meshes->AddItem(cube->GetOutput());
        }
        Prepare(collection);
    }
    // Brings a collection to the state from which attachments can be placed, except for the
    // current type, which each test chooses. A failed assertion here leaves only this function,
    // not the calling test.
    void Prepare(ToothButtonCollection& c) {
        c.SetDentalArch(sample.arch);
        c.CreateHandles("");
        ASSERT_TRUE(c.SetTypeMeshes(meshes));
        c.CreateReferenceInfos(sample.arch);
        c.SetKind(0);
    }
    ToothActor* Tooth(int slot) { return sample.arch->GetTooth(slot); }
    // A large crown triangle facing out of the arch half way up the crown:
    // its cell, and its centroid in the world.
    int FacingCell(int slot, Vector3d& world) {
        // Scans the crown's triangles for the largest one that passes the height and direction
        // test, so the choice is the same at each call. Returns -1 when none passes, and `world`
        // is then of no use.
        ToothActor* tooth = Tooth(slot);
        CollidableMesh* mesh = tooth->GetCollidable();
        ToothLocalFrame* frame = tooth->GetFrame(0);
        double best = -1;
        int cell = -1;
        Vector3d centre;
        for (int c = 0; c < mesh->GetNumberOfTriangles(); ++c) {
            Vector3d a, b, d;
            mesh->GetTrianglePoints(c, a, b, d);
            // The cross product is twice the triangle's area long, so comparing lengths compares
            // areas. Its direction follows the corner order.
            const Vector3d n = Vector3d::Cross(b - a, d - a);
            const Vector3d m = (a + b + d) * (1.0 / 3);
            // The mesh points are in the tooth's own coordinates, and frame 0 is expressed in
            // those too; the tooth's world transform comes in only at the end.
            const Vector3d local = frame->WorldToLocalPoint(m);
            const double outward = frame->WorldToLocalVector(n).y;
            // Keeps centroids between 2 and 5 along the frame's Z whose normal has a positive Y
            // part, which is the outward side.
            if (local.z < 2.0 || local.z > 5.0 || outward <= 0) continue;
            if (n.Length() > best) {
                best = n.Length();
                cell = c;
                centre = m;
            }
        }
        // A pick is given in world coordinates, so the centroid is moved there with the transform
        // the tests also use for checking.
        world = Transformed(tooth->GetWorldTransformRef(false), centre);
        return cell;
    }
    // Places an attachment as a pick would; a type of -1 means the current one. Repeated calls for
    // a tooth use the same triangle, so these attachments stand on one spot and differ by slot.
    // Null means it was refused.
    ToothButtonActor* Put(ToothButtonCollection& c, int slot, int type = -1) {
        Vector3d w;
        const int cell = FacingCell(slot, w);
        const double p[3] = {w.x, w.y, w.z};
        return c.PutAttachment(p, cell, Tooth(slot), "", type);
    }

    fixtures::SampleArch sample{false};
    vtkNew<vtkPolyDataCollection> meshes;
    ToothButtonCollection collection;
};

TEST_F(AttachmentCollection, APickPlacesTheCurrentTypeOnTheTriangleAndSelectsIt) {
    Vector3d w;
    const int cell = FacingCell(5, w);
    ASSERT_GE(cell, 0);
    const double p[3] = {w.x, w.y, w.z};
    EXPECT_EQ(collection.PutAttachment(p, cell, Tooth(5), "", -1), nullptr) << "no type chosen yet";
    collection.SetCurrentType(2);
    collection.SetSizeClass(0);
    // Placed first so that the next placement has a selection to take over; its colour is compared
    // below with that of the selected one.
    ToothButtonActor* first = Put(collection, 6);
    ASSERT_NE(first, nullptr);
    ToothButtonActor* a = collection.PutAttachment(p, cell, Tooth(5), "", -1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(collection.GetAttachment(5, 0), a);
    EXPECT_EQ(a->GetType(), 2);
    EXPECT_EQ(a->GetToothSlot(), 5);
    EXPECT_EQ(a->GetAttachmentSlot(), 0);
    // The scale is a float widened to double, about 0.69999999, so comparing with the double 0.7
    // would fail.
    EXPECT_DOUBLE_EQ(a->GetScale()[0], 0.7f);
    Vector3d t0, t1, t2;
    Tooth(5)->GetCollidable()->GetTrianglePoints(cell, t0, t1, t2);
    // Same corner order as in FacingCell, so the expected normal points out of the crown.
    Vector3d n = Vector3d::Cross(t1 - t0, t2 - t0);
    n.Normalize();
    // The hint is the unit normal of the picked triangle in the tooth's own coordinates, so no
    // transform is applied here.
    EXPECT_TRUE(Near(a->GetNormalHint(), n, 1e-12));
    // The standing point is on the crown where the pick was.
    EXPECT_TRUE(Near(Transformed(Tooth(5)->GetWorldTransformRef(false), a->GetPickPoint()), w, 1e-5));
    EXPECT_EQ(collection.GetSelected(), a);
    const double* selected = a->GetProperty()->GetColor();
    EXPECT_NEAR(selected[0], 0.0, 1e-9);
    EXPECT_NEAR(selected[1], 0.5, 1e-9);
    EXPECT_NEAR(selected[2], 0.7529412, 1e-9);
    const double* normal = first->GetProperty()->GetColor();
    EXPECT_NEAR(normal[0], 0.6, 1e-9);
    EXPECT_NEAR(normal[1], 0.76, 1e-9);
    EXPECT_NEAR(normal[2], 0.96, 1e-9);
    EXPECT_TRUE(collection.AreHandlesVisible());
}

TEST_F(AttachmentCollection, SlotsFillInOrderAndTheEleventhIsRefused) {
    collection.SetCurrentType(0);
    ASSERT_NE(Put(collection, 5), nullptr);
    // Slot 0 is taken, so type 1 is refused, while -1 on the next line goes on to slot 1.
    EXPECT_EQ(Put(collection, 5, 1), nullptr) << "an explicit type needs a free first slot";
    ToothButtonActor* second = Put(collection, 5, -1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetAttachmentSlot(), 1);
    // Empties slot 0 only. The attachment in slot 1 stays where it is instead of moving down, so
    // slot numbers can have gaps.
    collection.DeleteToothAttachment(5);
    EXPECT_EQ(collection.GetAttachment(5, 0), nullptr);
    EXPECT_EQ(collection.GetAttachment(5, 1), second);
    ToothButtonActor* again = Put(collection, 5);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetAttachmentSlot(), 0) << "a deleted slot is used again";
    // With slots 0 and 1 taken, these eight calls fill 2 to 9, the full ten.
    for (int k = 2; k < 10; ++k) ASSERT_NE(Put(collection, 5), nullptr) << k;
    // Has to exist before the eleventh placement, which raises a prompt and needs an answer.
    platform::Responder ok({platform::Answer::Id(IDOK)});
    EXPECT_EQ(Put(collection, 5), nullptr);
    ASSERT_EQ(ok.Prompts().size(), 1u);
    EXPECT_EQ(ok.Prompts()[0].text, "Attachment Already Been Put On This Side of The Tooth!");
    // A type without a shape places nothing.
    collection.SetCurrentType(3);
    // Tooth 6 is empty, so the refusal comes from the type and not from a lack of slots.
    EXPECT_EQ(Put(collection, 6), nullptr);
}

TEST_F(AttachmentCollection, TheCaseFileListsSlotsInOrderAndReadsBackAlike) {
    collection.SetCurrentType(1);
    for (int k = 0; k < 3; ++k) ASSERT_NE(Put(collection, 3), nullptr);
    // DeleteSelected works on the selection, so slot 1 is selected first. That leaves slots 0 and
    // 2, a gap the file has to keep.
    collection.SelectAttachment(0, 0, 0, collection.GetAttachment(3, 1), nullptr);
    ASSERT_TRUE(collection.DeleteSelected());
    collection.SetCurrentType(2);
    for (int k = 0; k < 2; ++k) ASSERT_NE(Put(collection, 20), nullptr);
    // Removes slot 0 of tooth 20, leaving an attachment whose first slot is empty.
    collection.DeleteToothAttachment(20);
    // Turned away from its initial direction, so that the axes read back cannot match merely by
    // being the initial ones.
    collection.GetAttachment(3, 2)->RotateAboutNormal(10, collection.GetToothAngles(3), 0);

    TestFolder folder;
    const std::string path = (folder.path() / "toothbutton.tb").string();
    ASSERT_TRUE(collection.SaveFile(path));
    const std::string bytes = TestFolder::ReadFile(path);
    // The header is 40 counts of 4 bytes (160) and 40 lists of ten slot numbers (1600), 1760 in
    // all. Three records of 121 bytes make 2123.
    ASSERT_EQ(bytes.size(), 1760u + 3 * 121u);
    for (int slot = 0; slot < 40; ++slot) EXPECT_EQ(Int(bytes, 4 * slot), slot == 3 ? 2 : slot == 20 ? 1 : 0) << slot;
    // The slot list of tooth 3 starts at 160 + 40 * 3 = 280. It holds the occupied slots packed
    // together, 0 then 2, not one entry per possible slot.
    EXPECT_EQ(Int(bytes, 160 + 40 * 3), 0);
    EXPECT_EQ(Int(bytes, 160 + 40 * 3 + 4), 2);
    EXPECT_EQ(Int(bytes, 160 + 40 * 20), 1);
    // Records in the order (3, 0), (3, 2), (20, 1).
    const int order[3][2] = {{3, 0}, {3, 2}, {20, 1}};
    for (int r = 0; r < 3; ++r) {
        // Bytes 8 and 12 of a record hold the tooth and the attachment slot, so each record names
        // its own place.
        EXPECT_EQ(Int(bytes, 1760 + 121 * r + 8), order[r][0]);
        EXPECT_EQ(Int(bytes, 1760 + 121 * r + 12), order[r][1]);
    }

    ToothButtonCollection read;
    Prepare(read);
    ASSERT_TRUE(read.LoadFile(path));
    for (const auto& o : order) {
        ToothButtonActor* a = read.GetAttachment(o[0], o[1]);
        ToothButtonActor* b = collection.GetAttachment(o[0], o[1]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetType(), b->GetType());
        // Stored values must come back bit for bit, hence tolerance 0; values computed again after
        // loading are allowed 1e-9.
        EXPECT_TRUE(Near(a->GetPickPoint(), b->GetPickPoint(), 0));
        EXPECT_TRUE(Near(a->GetWalkAxisA(), b->GetWalkAxisA(), 0));
        EXPECT_TRUE(Near(a->GetPosition(), b->GetPosition(), 1e-9)) << "the standing point is derived again";
        EXPECT_TRUE(Near(a->GetNormal(), b->GetNormal(), 1e-9));
    }
    EXPECT_EQ(read.GetAttachment(3, 1), nullptr);
    // A jaw of -1 writes both jaws, and the result equals the file, so file and plan block share
    // one layout.
    EXPECT_EQ(read.WriteJaw(-1), bytes);
}

TEST_F(AttachmentCollection, AJawsBlockReplacesThatJawOnly) {
    collection.SetCurrentType(0);
    ASSERT_NE(Put(collection, 5), nullptr);
    ASSERT_NE(Put(collection, 21), nullptr);
    const std::string lower = collection.WriteJaw(1);
    // A single jaw still carries the full header of 1760 bytes; only the records are fewer.
    ASSERT_EQ(lower.size(), 1760u + 121u);
    EXPECT_EQ(Int(lower, 4 * 5), 0) << "the upper jaw's counts are not written";

    ToothButtonCollection other;
    Prepare(other);
    other.SetCurrentType(1);
    // Kept to compare the pointer later: the upper attachment must be the same object, not an
    // equal one made anew.
    ToothButtonActor* upper = Put(other, 8);
    // In the lower jaw but absent from the block, so reading the block has to remove it.
    ASSERT_NE(Put(other, 24), nullptr);
    ASSERT_TRUE(other.ReadJaw(1, lower));
    EXPECT_EQ(other.GetAttachment(8, 0), upper);
    EXPECT_EQ(other.GetAttachment(24, 0), nullptr);
    ASSERT_NE(other.GetAttachment(21, 0), nullptr);
    // The type comes from the block; the current type of the reading collection is 1.
    EXPECT_EQ(other.GetAttachment(21, 0)->GetType(), 0);
    // An empty block changes nothing.
    EXPECT_TRUE(other.ReadJaw(0, std::string()));
    EXPECT_EQ(other.GetAttachment(8, 0), upper);
}

TEST_F(AttachmentCollection, ADamagedBlockIsRefusedBeforeAnythingChanges) {
    collection.SetCurrentType(1);
    ASSERT_NE(Put(collection, 5), nullptr);
    ASSERT_NE(Put(collection, 5), nullptr);
    const std::string good = collection.WriteJaw(-1);
    // Returns a copy of the good block with n bytes overwritten at `at`. Each case thus has a
    // single damaged place.
    auto with = [&](std::size_t at, const void* v, std::size_t n) {
        std::string b = good;
        std::memcpy(&b[at], v, n);
        return b;
    };
    const std::int32_t eleven = 11, minus = -1, ten = 10, zero = 0, three = 3, one = 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double far = 1e12, huge = 1.7e308, beyond = 1000.5;
    // In a record the type is at byte 0, the cell at 16, and four vectors of three doubles run
    // from byte 25 to 121: the position first, the normal 72 further on. Most value cases damage
    // the second record, after a valid first one, so a reader that applied records as it went
    // would already have changed the target. The slot cases alter the second list entry of tooth
    // 5, at 160 + 200 + 4 = 364, where 0 repeats the first entry.
    const struct {
        const char* what;
        std::string block;
    } cases[] = {
        {"a position 1e12 mm out", with(1760 + 121 + 25, &far, 8)},
        {"a position of 1.7e308", with(1760 + 121 + 25 + 16, &huge, 8)},
        {"a position just beyond a case", with(1760 + 121 + 25 + 8, &beyond, 8)},
        {"a direction 1e12 long", with(1760 + 121 + 25 + 24 + 8, &far, 8)},
        {"a normal of 1.7e308", with(1760 + 121 + 25 + 72, &huge, 8)},
        {"a count over 10", with(4 * 5, &eleven, 4)},
        {"a negative count", with(4 * 5, &minus, 4)},
        {"a slot outside 0-9", with(160 + 40 * 5 + 4, &ten, 4)},
        {"a slot twice", with(160 + 40 * 5 + 4, &zero, 4)},
        {"a type without a mapper", with(1760 + 121, &three, 4)},
        {"a slot without a tooth", with(4 * 16, &one, 4)},
        {"a cell off the crown", with(1760 + 16, &minus, 4)},
        {"a position that is not a number", with(1760 + 121 + 25, &nan, 8)},
        {"a record cut short", good.substr(0, good.size() - 1)},
        {"a header cut short", good.substr(0, 1000)},
    };
    ToothButtonCollection target;
    Prepare(target);
    // The target holds one attachment of type 2 and the block two of type 1, so even a partial
    // read would be noticed.
    target.SetCurrentType(2);
    ToothButtonActor* kept = Put(target, 5);
    ASSERT_NE(kept, nullptr);
    for (const auto& c : cases) {
        EXPECT_FALSE(target.ReadJaw(-1, c.block)) << c.what;
        // The pointer shows that the old attachment was not replaced; the empty slot 1 shows that
        // nothing was added.
        EXPECT_EQ(target.GetAttachment(5, 0), kept) << c.what;
        EXPECT_EQ(target.GetAttachment(5, 1), nullptr) << c.what;
    }
    // The undamaged block is accepted by the same target, so the refusals came from the damage and
    // left it able to read.
    EXPECT_TRUE(target.ReadJaw(-1, good));
    EXPECT_EQ(target.GetAttachment(5, 1)->GetType(), 1);
}

TEST_F(AttachmentCollection, HandlesStandAtTheirOffsetsBelowTheAttachmentTurnedByTheToothsAngles) {
    collection.SetCurrentType(0);
    // One upper and one lower tooth. Each placement selects the new attachment, and the handles
    // follow the selection.
    for (int slot : {5, 21}) {
        SCOPED_TRACE(slot);
        ToothButtonActor* a = Put(collection, slot);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(collection.AreHandlesVisible());
        vtkTransform* world = Tooth(slot)->GetWorldTransformRef(false);
        const Vector3d base = Transformed(world, a->GetPosition());
        // Position and axes are stored in the tooth's coordinates, so they are taken to the world
        // before the expected places are built.
        Vector3d x = Direction(world, a->GetAxisU()), y = Direction(world, a->GetAxisV()),
                 z = Direction(world, a->GetNormal());
        x.Normalize(), y.Normalize(), z.Normalize();
        // Lower teeth stand turned 180 degrees about Z.
        const double turn = slot > 16 ? -1 : 1;
        vtkNew<ToothLocalFrame> frame;
        // The handles' frame has its origin 3 below the attachment against its normal, with the
        // attachment's own axes.
        frame->SetFrame(base - 3.0 * z, x, y, z);
        ToothButtonHandleAssembly* handles = collection.GetHandleAssembly();
        vtkProp3DCollection* parts = handles->GetParts();
        // Restarts the collection's internal cursor; without it GetNextProp3D would go on from
        // wherever the last walk stopped.
        parts->InitTraversal();
        int seen = 0;
        while (vtkProp3D* part = parts->GetNextProp3D()) {
            auto* h = ToothButtonHandleActor::SafeDownCast(part);
            ASSERT_NE(h, nullptr);
            const double* o = ToothButtonHandleAssembly::kOffsets[h->GetHandleIndex()];
            // Half a turn about Z negates x and y and leaves z: on a lower tooth an offset of (2,
            // 1, 0) would be expected at (-2, -1, 0).
            const Vector3d expected = frame->LocalToWorldPoint(Vector3d(turn * o[0], turn * o[1], o[2]));
            auto* placed = vtkTransform::SafeDownCast(h->GetUserTransform());
            ASSERT_NE(placed, nullptr);
            // The transform applied to the origin gives the place of the handle itself, whatever
            // its shape and scale.
            EXPECT_TRUE(Near(Transformed(placed, Vector3d(0, 0, 0)), expected, 1e-6)) << h->GetHandleIndex();
            EXPECT_DOUBLE_EQ(h->GetScale()[0], 0.05);
            ++seen;
        }
        // Without this count the loop would also pass on an assembly with no parts.
        EXPECT_EQ(seen, 6);
    }
    // Without a selection, or with the handles hidden, a press moves nothing.
    ToothButtonActor* a = collection.GetSelected();
    // The attachment outlives the release of its selection, so its pick point can still be
    // compared after the drag.
    const Vector3d before = a->GetPickPoint();
    collection.ReleaseSelection();
    collection.DragHandle(0, 0);
    EXPECT_TRUE(Near(a->GetPickPoint(), before, 0));
}

// ---- reference sections -------------------------------------------------------------------

TEST_F(AttachmentCollection, MolarsGetTwoSectionsSpacedAlongFrameZeroXOthersOne) {
    // Tooth 6 stands for the single-section teeth, tooth 3 for the molars. Both pointers are taken
    // before the rebuilds, which refill the same objects.
    ToothButtonReferenceInfo* incisor = collection.GetReferenceInfo(6);
    ToothButtonReferenceInfo* molar = collection.GetReferenceInfo(3);
    ASSERT_TRUE(incisor && molar);
    collection.RebuildReferenceInfo(Tooth(6));
    collection.RebuildReferenceInfo(Tooth(3));
    EXPECT_GT(incisor->GetSection(0)->GetNumberOfPoints(), 10);
    EXPECT_EQ(incisor->GetSection(1)->GetNumberOfPoints(), 0);
    ASSERT_GT(molar->GetSection(0)->GetNumberOfPoints(), 10);
    ASSERT_GT(molar->GetSection(1)->GetNumberOfPoints(), 10);
    // Measures the distance as the difference of the mean frame 0 X of the two sections. Taking
    // the mean is approximate, hence the 0.15 tolerance. Section 0 lies on the higher X side, so
    // the result is positive. Both sections need points, or the mean divides by zero.
    auto gap = [&] {
        // Along frame 0's X the two cuts lie 2 x spacing apart where a cut
        // crosses frame 0's origin line.
        ToothLocalFrame* f0 = Tooth(3)->GetFrame(0);
        double x[2];
        for (int k = 0; k < 2; ++k) {
            vtkPolyData* s = molar->GetSection(k);
            double sum = 0;
            for (vtkIdType i = 0; i < s->GetNumberOfPoints(); ++i) {
                double p[3];
                s->GetPoint(i, p);
                sum += f0->WorldToLocalPoint(Vector3d(p[0], p[1], p[2])).x;
            }
            x[k] = sum / double(s->GetNumberOfPoints());
        }
        return x[0] - x[1];
    };
    // Each cut lies one spacing from the middle: 2 * 1.5 = 3.0, and after widening by 0.2, 2 * 1.7
    // = 3.4.
    EXPECT_NEAR(gap(), 3.0, 0.15);
    // Changes the spacing and cuts the sections again, as the second measurement shows without a
    // separate rebuild.
    collection.WidenReferenceSections(Tooth(3));
    EXPECT_FLOAT_EQ(molar->GetSpacing(), 1.7f);
    EXPECT_NEAR(gap(), 3.4, 0.15);
    collection.WidenReferenceSections(Tooth(6));
    EXPECT_FLOAT_EQ(incisor->GetSpacing(), 1.5f) << "only molars widen";
}

TEST_F(AttachmentCollection, PicksSetBBelowAndCAboveAndPlacementPointsRiseFourAlongTheSection) {
    // Sections must exist before a pick, since a pick is matched to a section point.
    collection.RebuildReferenceInfo(Tooth(3));
    ToothButtonReferenceInfo* molar = collection.GetReferenceInfo(3);
    ToothLocalFrame* f0 = Tooth(3)->GetFrame(0);
    vtkTransform* world = Tooth(3)->GetWorldTransformRef(false);
    // For each section the lowest section point on each side of frame 0's XZ plane.
    for (int section = 0; section < 2; ++section) {
        vtkPolyData* s = molar->GetSection(section);
        for (const int side : {ToothButtonReferenceInfo::kSideB, ToothButtonReferenceInfo::kSideC}) {
            vtkIdType pick = -1;
            double lowest = 1e9;
            for (vtkIdType i = 0; i < s->GetNumberOfPoints(); ++i) {
                double p[3];
                s->GetPoint(i, p);
                const Vector3d f = f0->WorldToLocalPoint(Vector3d(p[0], p[1], p[2]));
                // Points within 0.5 of the plane are passed over, so the side of the chosen point
                // is beyond doubt.
                const bool onSide = side == ToothButtonReferenceInfo::kSideB ? f.y < -0.5 : f.y > 0.5;
                if (onSide && f.z < lowest) lowest = f.z, pick = i;
            }
            // A section without a point on this side would leave -1, which is no valid index for
            // GetPoint.
            ASSERT_GE(pick, 0);
            double p[3];
            s->GetPoint(pick, p);
            // Section points are in the tooth's coordinates, but a pick arrives in the world.
            const Vector3d w = Transformed(world, Vector3d(p[0], p[1], p[2]));
            const double at[3] = {w.x, w.y, w.z};
            collection.PickReferencePoint(at, Tooth(3));
            const float* r = molar->GetReferencePoint(side, section);
            // A reference point is x, y, z and the point id, all floats. Whole numbers up to 2^24
            // are exact in a float, so the cast gives the id back.
            EXPECT_EQ(static_cast<vtkIdType>(r[3]), pick) << section << " " << side;
            // Markers go in pairs by side: the side picks the pair and the section the one within
            // it.
            EXPECT_TRUE(molar->GetMarker(2 * side + section)->GetVisibility());
        }
    }
    // Called after all four picks, since each placement point starts from its reference point.
    molar->ComputePlacementPoints();
    for (int section = 0; section < 2; ++section)
        for (const int side : {ToothButtonReferenceInfo::kSideB, ToothButtonReferenceInfo::kSideC}) {
            const float* r = molar->GetReferencePoint(side, section);
            // Mind the argument order: reference points take side then section, placement points
            // and cells take section then side.
            const Vector3f q = molar->GetPlacementPointOf(section, side);
            // An x of -1 marks a placement point that was not found.
            ASSERT_NE(q.x, -1.0f);
            EXPECT_GT(f0->WorldToLocalPoint(Vector3d(q)).z, f0->WorldToLocalPoint(Vector3d(r[0], r[1], r[2])).z)
                << "never towards the gum";
            // Each placement point also needs the crown triangle it lies on; a negative cell would
            // mean none.
            EXPECT_GE(molar->GetPlacementCell(section, side), 0);
        }
}

TEST_F(AttachmentCollection, TheReferenceFileHoldsFortySizesAndOneRecordPerPresentTooth) {
    // A case with teeth 1-14 only.
    casetool::SampleOptions options;
    options.thirdMolars = true;
    std::string error;
    std::unique_ptr<ToothDataFile> file = casetool::BuildSampleCase(options, &error);
    ASSERT_TRUE(file) << error;
    // The meshes are taken away before the arch is built, so that the model itself has no teeth in
    // these slots.
    for (int slot = 15; slot < 40; ++slot) file->SetToothMesh(slot, nullptr);
    vtkSmartPointer<DentalArchAssembly> arch = casetool::BuildArchModel(*file);
    arch->ResetPoseAndMoveFrames();
    ToothButtonCollection upper;
    upper.SetDentalArch(arch);
    upper.CreateReferenceInfos(arch);
    // Only teeth that exist are rebuilt.
    for (int slot = 1; slot <= 14; ++slot) upper.RebuildReferenceInfo(arch->GetTooth(slot));
    TestFolder folder;
    const std::string path = (folder.path() / "tooth button info.tbif").string();
    std::string reason;
    ASSERT_TRUE(upper.SaveReferenceFile(path, &reason)) << reason;
    const std::string bytes = TestFolder::ReadFile(path);
    std::size_t total = 160;
    int zeros = 0;
    for (int slot = 0; slot < 40; ++slot) {
        const std::int32_t size = Int(bytes, 4 * slot);
        EXPECT_EQ(size > 0, slot >= 1 && slot <= 14) << slot;
        // 40 slots less teeth 1 to 14 leave 26 sizes of zero.
        if (size == 0) ++zeros;
        total += static_cast<std::size_t>(size);
    }
    EXPECT_EQ(zeros, 26);
    // Header plus sizes equals the file length, so records follow each other without padding and
    // nothing trails.
    EXPECT_EQ(bytes.size(), total);
    ToothButtonCollection read;
    // No section is rebuilt in this collection, so what it holds after loading came from the file.
    read.SetDentalArch(arch);
    read.CreateReferenceInfos(arch);
    ASSERT_TRUE(read.LoadReferenceFile(path));
    // Compares whole records. The buffers returned by ToBytes are temporaries that live to the end
    // of the expression, long enough for memcmp.
    for (int slot = 1; slot <= 14; ++slot)
        EXPECT_EQ(read.GetReferenceInfo(slot)->ToBytes() != nullptr &&
                      std::memcmp(read.GetReferenceInfo(slot)->ToBytes().get(),
                                  upper.GetReferenceInfo(slot)->ToBytes().get(),
                                  static_cast<std::size_t>(upper.GetReferenceInfo(slot)->GetByteSize())) == 0,
                  true)
            << slot;
    // A size past the end refuses the file, leaving the sections read.
    std::string cut = bytes;
    const std::int32_t huge = 1 << 30;
    // Gives tooth 2 a size of 2^30 bytes, far more than the file holds. The refusal must come from
    // checking the size against what is left.
    std::memcpy(&cut[4 * 2], &huge, 4);
    TestFolder::WriteFile(path, cut);
    EXPECT_FALSE(read.LoadReferenceFile(path));
    // Tooth 2 is the one whose size was damaged, so its old section is the likeliest to be lost.
    EXPECT_GT(read.GetReferenceInfo(2)->GetSection(0)->GetNumberOfPoints(), 0);
    arch = nullptr;
}

TEST_F(AttachmentCollection, AReferenceFileWithValuesNoCaseHoldsIsRefusedWhole) {
    collection.RebuildReferenceInfo(Tooth(3));
    Vector3d w;
    FacingCell(3, w);
    const double at[3] = {w.x, w.y, w.z};
    // Sets a reference point, so that the saved record does not hold unset values only.
    collection.PickReferencePoint(at, Tooth(3));
    TestFolder folder;
    const std::string path = (folder.path() / "tooth button info.tbif").string();
    std::string reason;
    ASSERT_TRUE(collection.SaveReferenceFile(path, &reason)) << reason;
    const std::string good = TestFolder::ReadFile(path);
    // Tooth 3's record: 24 floats (six points of x, y, z, id), then its
    // first section: three counts and the points.
    std::size_t record = 160;
    // Records are stored in slot order, so this one starts after the 160 bytes of sizes and the
    // records of slots 0 to 2.
    for (int slot = 0; slot < 3; ++slot) record += static_cast<std::size_t>(Int(good, 4 * slot));
    // 96 bytes of points, 12 of counts and 12 for one section point: anything shorter would put
    // the last offsets below outside the record.
    ASSERT_GT(Int(good, 4 * 3), 96 + 12 + 12);
    ASSERT_GT(Int(good, record + 96), 0) << "the first section has points";
    // Overwrites one float at an offset counted from the start of tooth 3's record.
    auto with = [&](std::size_t offset, float v) {
        std::string b = good;
        std::memcpy(&b[record + offset], &v, 4);
        return b;
    };
    // Point p starts at byte 16 * p with its id 12 further on, so 4 * 4 + 2 * 4 = 24 is z of point
    // 1 and 7 * 4 = 28 its id. Ids may be -1 for unset, so -2 is the first whole number below the
    // range. Section points start at 96 + 12 = 108.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a reference point at 3.4e38", with(0, 3.4e38f)},
        {"a reference point at -3.4e38", with(4 * 4 + 2 * 4, -3.4e38f)},
        {"a reference point 1e9 out", with(4, 1e9f)},
        {"a reference point just beyond a case", with(8 * 4 + 4, 1000.5f)},
        {"a point id no int holds", with(3 * 4, 3.4e38f)},
        {"a point id below unset", with(7 * 4, -2.0f)},
        {"a section point 1e9 out", with(96 + 12, 1e9f)},
        {"a section point at -3.4e38", with(96 + 12 + 8, -3.4e38f)},
    };
    ToothButtonCollection read;
    Prepare(read);
    // Sections but no picked point, so this state differs from the good file and an accepted load
    // would show.
    read.RebuildReferenceInfo(Tooth(3));
    const int size = read.GetReferenceInfo(3)->GetByteSize();
    // Built with an explicit length because the bytes may contain zeros.
    const std::string before(read.GetReferenceInfo(3)->ToBytes().get(), static_cast<std::size_t>(size));
    for (const auto& c : cases) {
        TestFolder::WriteFile(path, c.bytes);
        EXPECT_FALSE(read.LoadReferenceFile(path)) << c.what;
        // The size is settled first, since the next check reads that many bytes from the buffer.
        ASSERT_EQ(read.GetReferenceInfo(3)->GetByteSize(), size) << c.what;
        EXPECT_EQ(std::string(read.GetReferenceInfo(3)->ToBytes().get(), static_cast<std::size_t>(size)), before)
            << c.what;
    }
    TestFolder::WriteFile(path, good);
    ASSERT_TRUE(read.LoadReferenceFile(path));
    // Saved again over the same path, so the comparison covers both reading and writing.
    ASSERT_TRUE(read.SaveReferenceFile(path, &reason)) << reason;
    EXPECT_EQ(TestFolder::ReadFile(path), good) << "a sound file reads back byte for byte";
}

TEST(ReferenceSections, AWalkPastTheEndOfAnOpenSectionGivesNoPoint) {
    // An open polyline of three unit segments along X.
    vtkNew<vtkPolyData> line;
    vtkNew<vtkPoints> points;
    // Points at x = 0, 1, 2 and 3: the line is 3 long, with no segment back to the start.
    for (int i = 0; i < 4; ++i) points->InsertNextPoint(i, 0, 0);
    vtkNew<vtkCellArray> lines;
    for (vtkIdType i = 0; i < 3; ++i) {
        const vtkIdType ids[2] = {i, i + 1};
        lines->InsertNextCell(2, ids);
    }
    line->SetPoints(points);
    line->SetLines(lines);
    // The record is put together by hand: 24 floats of -1, meaning six unset points, then two
    // sections. No arch or tooth is needed.
    std::string record(96, '\0');
    const float unset = -1;
    for (int k = 0; k < 24; ++k) std::memcpy(&record[4 * k], &unset, 4);
    // The same line serves as both sections, since a record must contain two.
    for (vtkPolyData* section : {line.Get(), line.Get()}) {
        // The buffer is sized beforehand, as the blob is written straight into it.
        std::string blob(static_cast<std::size_t>(CommonMeshBlobSize(section)), '\0');
        int offset = 0;
        CommonMeshToBlob(nullptr, blob.data(), offset, section);
        record += blob;
    }
    ToothButtonReferenceInfo info;
    int offset = 0;
    ASSERT_TRUE(info.FromBytes(record.data(), record.size(), offset));
    // On success the offset has moved past the whole record, so a caller can go on reading from
    // there.
    EXPECT_EQ(offset, static_cast<int>(record.size()));
    Vector3d out;
    // 2.5 from the start passes points 1 and 2 and ends half way along the last segment.
    ASSERT_TRUE(info.WalkAlongSection(0, 0, 0, 1, 2.5, out));
    EXPECT_TRUE(Near(out, Vector3d(2.5, 0, 0), 1e-9));
    // 3.5 is more than the length of 3, and the walk reports failure rather than stopping at the
    // end point.
    EXPECT_FALSE(info.WalkAlongSection(0, 0, 0, 1, 3.5, out));
    // A record whose float is not a number is refused.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Byte 8 is z of the first reference point.
    std::memcpy(&record[8], &nan, 4);
    // The first read moved the offset, so it is set back; a refused read must then leave it at 0.
    offset = 0;
    EXPECT_FALSE(info.FromBytes(record.data(), record.size(), offset));
    EXPECT_EQ(offset, 0);
}

}  // namespace
