// The pins of the sample as cylinders that follow their teeth, the jaw mesh
// export, and planted teeth in the arch model's display copies.
#include "support/PeripheryFixtures.h"
#include "support/PlantingTestAccess.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/JawAssembly.h"
#include "model/PlantingTeethCollection.h"
#include "model/ToothPinSet.h"
#include "model/ToothRoot.h"
#include "scene/CylinderActor.h"

#include <vtkProp3DCollection.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Slots 3 and 14 are in the upper jaw, 19 and 30 in the lower. With two pins each they give the 8
// cylinders in the scene and 4 in each jaw.
constexpr int kPinnedSlots[] = {3, 14, 19, 30};
constexpr int kCylinderCells = 10;  // 8 sides and 2 caps

// Takes a point from the tooth's own coordinates to the world, giving the tests a route to the
// expected position that does not go through the pin set's stored world values.
std::array<double, 3> WorldPoint(ToothActor* tooth, const float p[3]) {
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    const double d[3] = {p[0], p[1], p[2]};
    return fixtures::Through(world, d);
}

// True when p lies in the box spanned by the crown's points where the tooth stands.
bool InsideCrownBox(ToothActor* tooth, const float p[3]) {
    // The flag true asks for the inverse, so p is taken back to the mesh's own coordinates. The
    // box is then aligned with the mesh however the tooth is turned in the world.
    vtkNew<vtkTransform> inverse;
    tooth->GetWorldTransform(inverse, true);
    const double d[3] = {p[0], p[1], p[2]};
    const auto local = fixtures::Through(inverse, d);
    double b[6];
    // The bounds come as min and max for each axis in turn, so axis i uses b[2 * i] and b[2 * i +
    // 1]. A point on the border counts as inside.
    tooth->GetMesh()->GetBounds(b);
    for (int i = 0; i < 3; ++i)
        if (local[i] < b[2 * i] || local[i] > b[2 * i + 1]) return false;
    return true;
}

TEST(Pins, EightCylindersInTheFirstMolarsFollowTheirTooth) {
    fixtures::SampleArch sample(false);
    ToothPinSet* pins = sample.file->GetPinSet();
    // The world pins and cylinders read below are worked out here from the local pins and where
    // the teeth stand.
    pins->UpdateAllPins(sample.arch);
    EXPECT_EQ(pins->GetParts()->GetNumberOfItems(), 8);
    for (int slot = 0; slot < ToothPinSet::kSlotCount; ++slot) {
        const bool pinned = std::find(std::begin(kPinnedSlots), std::end(kPinnedSlots), slot) != std::end(kPinnedSlots);
        EXPECT_EQ(pins->HasPins(slot), pinned) << slot;
        // A slot without pins has to return null here, so callers must check the actor before
        // using it.
        EXPECT_EQ(pins->GetPinActor(slot, 1) != nullptr, pinned) << slot;
        if (!pinned) continue;
        ToothActor* tooth = sample.arch->GetTooth(slot);
        for (int pin = 0; pin < 2; ++pin) {
            const float* world = pins->GetWorldPin(slot, pin);
            EXPECT_TRUE(InsideCrownBox(tooth, world)) << "slot " << slot << " pin " << pin;
            const auto expected = WorldPoint(tooth, pins->GetLocalPin(slot, pin));
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(world[i], expected[i], 1e-4);
            const float* end = world + 3;
            // A pin is six floats, start then end, so world + 3 is the end point. The transforms
            // are rigid, so the length of 9 in the tooth is still 9 in the world.
            EXPECT_NEAR(std::hypot(end[0] - world[0], end[1] - world[1], end[2] - world[2]), 9.0, 1e-4);
            const double* at = pins->GetPinActor(slot, pin)->GetPosition();
            // The cylinder's position is the pin's start, not its middle.
            EXPECT_NEAR(at[0], world[0], 1e-5);
        }
        // The two pins stand 4 mm apart.
        const float* a = pins->GetWorldPin(slot, 0);
        const float* b = pins->GetWorldPin(slot, 1);
        EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 4.0, 1e-4);
    }

    // Tooth 3 moves; the upper jaw's pins are recomputed.
    ToothActor* tooth3 = sample.arch->GetTooth(3);
    // The transform is changed in place and then marked as modified, before the pins are worked
    // out again from it.
    tooth3->GetMotionTransform()->Translate(0.0, 1.5, 0.0);
    tooth3->GetMotionTransform()->SetModified();
    const float before14 = pins->GetWorldPin(14, 0)[0];
    // The three values are copied out because GetWorldPin returns a pointer, and the old position
    // is still needed after the update.
    const float before3[3] = {pins->GetWorldPin(3, 0)[0], pins->GetWorldPin(3, 0)[1], pins->GetWorldPin(3, 0)[2]};
    pins->UpdateJawPins(sample.arch->UpperJaw);
    const auto moved = WorldPoint(tooth3, pins->GetLocalPin(3, 0));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pins->GetWorldPin(3, 0)[i], moved[i], 1e-4);
    // The other transforms are rigid, so a move of 1.5 in the tooth's motion shows as a distance
    // of 1.5 in the world, whatever its direction there.
    EXPECT_NEAR(std::hypot(moved[0] - before3[0], moved[1] - before3[1], moved[2] - before3[2]), 1.5, 1e-4);
    // Slot 14 is in the upper jaw too, but its tooth has not moved, so its value has to come out
    // exactly the same.
    EXPECT_EQ(pins->GetWorldPin(14, 0)[0], before14);
    EXPECT_NEAR(pins->GetPinActor(3, 0)->GetPosition()[1], moved[1], 1e-5);
    // The rebuilt cylinders take the place of the old ones. If the update added them instead, the
    // count would rise above 8 and stale cylinders would stay in the scene.
    EXPECT_EQ(pins->GetParts()->GetNumberOfItems(), 8);

    // There is no jaw 2, so the call has to leave every pinned slot visible.
    pins->ShowJawPins(2, false);
    for (int slot : kPinnedSlots) EXPECT_EQ(pins->GetPinActor(slot, 0)->GetVisibility(), 1);
    pins->ShowJawPins(0, false);
    // Jaw 0 covers the slots below 17: the cylinders of 3 and 14 are hidden, while 19 and 30 stay
    // at 1.
    for (int slot : kPinnedSlots) EXPECT_EQ(pins->GetPinActor(slot, 1)->GetVisibility(), slot < 17 ? 0 : 1) << slot;
}

TEST(Pins, ASlotHasPinsByItsFirstStartX) {
    vtkNew<ToothPinSet> pins;
    // Just the start x carries the kNoPin mark; the other five values are ordinary. HasPins goes
    // by that first value, while HasPin still finds the pin.
    const float pin[6] = {ToothPinSet::kNoPin, 1, 2, 3, 4, 5};
    pins->SetPin(7, 0, pin);
    EXPECT_FALSE(pins->HasPins(7));
    EXPECT_TRUE(pins->HasPin(7, 0)) << "the dump still lists it";
    const float second[6] = {1, 1, 1, 2, 2, 2};
    pins->SetPin(7, 1, second);
    EXPECT_FALSE(pins->HasPins(7)) << "only pin 0 decides";
    // Room for both pins of a tooth, six floats each: pin 0 in 0 to 5 and pin 1 in 6 to 11.
    // values[6] is therefore pin 1's start x, and it is returned even though HasPins says no.
    float values[12];
    pins->GetToothLocalPins(7, values);
    EXPECT_EQ(values[6], 1.0f);
}

int TriangleCount(vtkPolyData* mesh) { return static_cast<int>(mesh->GetNumberOfPolys()); }

TEST(JawExport, TheLowerJawHoldsItsCrownsPinsAndPlantedTeethButNoExtractedTooth) {
    TestFolder dir;
    fixtures::SampleArch sample(false);
    DentalArchAssembly* arch = sample.arch;
    ToothPinSet* pins = sample.file->GetPinSet();
    pins->UpdateAllPins(arch);
    // Has to be set before the export. The tooth stays in the arch, so its place can still be
    // looked up afterwards.
    arch->GetTooth(25)->SetExtracted(true);
    // A planted tooth in the empty slot 32.
    auto planted = vtkSmartPointer<ToothActor>::New();
    // A box of 12 triangles, which is the 12 added to the expected count below.
    auto plantedMesh = fixtures::Box(-30, -28, 0, 2, 0, 2);
    planted->SetMesh(plantedMesh);
    planted->SetName("32");
    // Puts the tooth straight into the collection, so no library file is needed.
    PlantingTestAccess::Put(*arch->GetPlantingTeeth(), 32, planted);

    // The expected count is built from the crowns themselves: slots 17 to 34 without 25. To that
    // come 4 * 10 = 40 for the pins of teeth 19 and 30 and 12 for the planted box, 52 together.
    int expected = 0;
    for (int slot = 17; slot <= 34; ++slot)
        if (ToothActor* t = arch->GetTooth(slot); t && slot != 25) expected += TriangleCount(t->GetMesh());
    expected += 4 * kCylinderCells + 12;

    const fs::path path = dir.path() / "lower.stl";
    ASSERT_TRUE(sample.file->ExportJawStl(1, arch, path.string())) << sample.file->GetLastError();
    std::ifstream in(path);
    std::string word;
    in >> word;
    EXPECT_EQ(word, "solid") << "a text STL";
    auto read = fixtures::ReadStl(path);
    EXPECT_EQ(TriangleCount(read), expected);
    // No partial file may be left beside the finished one.
    EXPECT_FALSE(fs::exists(path.string() + ".part"));

    // Nothing near the extracted tooth's place.
    vtkNew<vtkTransform> world;
    arch->GetTooth(25)->GetWorldTransform(world, false);
    double c[3];
    const Vector3d o = arch->GetTooth(25)->GetFrame(0)->HomePoint;
    // HomePoint is given in the tooth's coordinates. &o.x passes its three doubles as an array,
    // and c receives the point in the world.
    world->TransformPoint(&o.x, c);
    int near25 = 0;
    for (vtkIdType i = 0; i < read->GetNumberOfPoints(); ++i) {
        double p[3];
        read->GetPoint(i, p);
        // The distance is taken in x and y alone, so a point counts at any height. The comparison
        // adds 1 or 0.
        near25 += std::hypot(p[0] - c[0], p[1] - c[1]) < 1.0;
    }
    EXPECT_EQ(near25, 0);

    // The mesh without pins; then a path that cannot be written.
    auto bare = arch->BuildJawMesh(1, nullptr);
    // With null for the pins the mesh also lacks the planted box, so the 52 added above comes off
    // again and the crowns remain.
    EXPECT_EQ(TriangleCount(bare), expected - 4 * kCylinderCells - 12);
    // The folder absent does not exist. The export has to return false, and its error text has to
    // contain the path.
    EXPECT_FALSE(sample.file->ExportJawStl(1, arch, (dir.path() / "absent" / "lower.stl").string()));
    EXPECT_NE(sample.file->GetLastError().find("absent"), std::string::npos) << sample.file->GetLastError();
}

TEST(PlantedTeeth, ACloneSharesTheirMeshesOnItsOwnJaws) {
    fixtures::SampleArch sample(false);
    DentalArchAssembly* arch = sample.arch;
    fixtures::CasePanel panel(arch, "/case");
    arch->SetCase(&panel);
    PlantingTeethCollection* planted = arch->GetPlantingTeeth();
    // Slots 0 and 16 are the two ends of the upper range and 32 is in the lower jaw, so a wrong
    // limit between the jaws would show in the checks on the copy.
    for (int slot : {0, 16, 32}) {
        auto tooth = vtkSmartPointer<ToothActor>::New();
        auto mesh = fixtures::Box(slot, slot + 1, 0, 1, 0, 1);
        tooth->SetMesh(mesh);
        tooth->SetName(std::to_string(slot));
        // The X axis points along y and the origin depends on the slot. A frame left at its
        // default, or taken from another slot, would fail the comparisons further down.
        tooth->GetFrame(1)->SetFrame(Vector3d(slot, 2, 3), Vector3d(0, 1, 0), Vector3d(-1, 0, 0), Vector3d(0, 0, 1));
        tooth->SetPlanted(true);
        PlantingTestAccess::Put(*planted, slot, tooth);
    }
    // A root on tooth 19, which the copy's root follows.
    ToothRoot* root = arch->GetRootAssembly()->GetRoot(19);
    root->SetTooth(arch->GetTooth(19));
    root->SetMesh(fixtures::Box(20, 22, -4, -2, -5, 3));
    // Places the root by its tooth before the arch is cloned, so the original and the copy start
    // from the same position.
    root->UpdateTransform(19, arch);
    arch->GetRootAssembly()->SetHasRoot(19, true);

    vtkSmartPointer<DentalArchAssembly> copy = arch->Clone();
    EXPECT_EQ(copy->GetCase(), &panel);
    ToothRoot* copiedRoot = copy->GetRootAssembly()->GetRoot(19);
    ASSERT_TRUE(copy->GetRootAssembly()->HasRoot(19));
    // The copied root has to point at the copy's own tooth. If it kept the original's, moving a
    // tooth in one model would move a root in the other.
    EXPECT_EQ(copiedRoot->GetTooth(), copy->GetTooth(19));
    copy->GetTooth(19)->GetMotionTransform()->Translate(0, 0, 2);
    copy->GetTooth(19)->GetMotionTransform()->SetModified();
    const double p[3] = {21, -3, 0};
    // Both transforms are applied to the same point. They agreed before the copy's tooth moved by
    // 2 in z, so the difference is 2 if one root followed and the other stayed.
    EXPECT_NEAR(fixtures::Through(copiedRoot->GetUserTransform(), p)[2] -
                    fixtures::Through(root->GetUserTransform(), p)[2], 2.0, 1e-6)
        << "the copy's root moves with the copy's tooth alone";
    for (int slot : {0, 16, 32}) {
        ToothActor* source = planted->GetToothActor(slot);
        ToothActor* tooth = copy->GetPlantingTeeth()->GetToothActor(slot);
        ASSERT_NE(tooth, nullptr) << slot;
        EXPECT_NE(tooth, source);
        EXPECT_EQ(copy->GetPlantedTooth(slot), tooth);
        // Both actors hold the same mesh object, so an edit of its points through one would show
        // in the other.
        EXPECT_EQ(tooth->GetMesh(), source->GetMesh()) << "shared, not copied";
        EXPECT_EQ(tooth->GetJawAssembly(), slot <= 16 ? copy->UpperJaw : copy->LowerJaw);
        EXPECT_EQ(tooth->GetDentalArch(), copy.Get());
        EXPECT_TRUE(tooth->IsPlanted());
        EXPECT_EQ(tooth->GetName(), std::to_string(slot));
        EXPECT_EQ(tooth->GetFrame(1)->HomePoint.x, slot);
        EXPECT_EQ(tooth->GetFrame(1)->XVector.y, 1.0);
        // The copies are for display and get no collision object.
        EXPECT_EQ(tooth->GetCollidable(), nullptr);
    }
    EXPECT_EQ(copy->GetPlantingTeeth()->GetToothActor(5), nullptr);

    // Copying into itself or into taken slots adds nothing.
    copy->GetPlantingTeeth()->CopyFrom(*copy->GetPlantingTeeth(), copy);
    ToothActor* kept = copy->GetPlantingTeeth()->GetToothActor(16);
    // Slot 16 is already filled in the copy. The pointer taken before this call shows that its
    // actor is kept and not replaced by a new one.
    copy->GetPlantingTeeth()->CopyFrom(*planted, copy);
    EXPECT_EQ(copy->GetPlantingTeeth()->GetToothActor(16), kept);

    // Jaw 0's mesh leaves slot 0 out, while its visibility switch includes it.
    auto upper = planted->GetJawPolyData(0);
    // Slot 16's box alone gives 12; with slot 0 it would be 24.
    EXPECT_EQ(upper->GetNumberOfPolys(), 12);
    planted->SetJawVisible(0, false);
    EXPECT_EQ(planted->GetToothActor(0)->GetVisibility(), 0);
    EXPECT_EQ(planted->GetToothActor(16)->GetVisibility(), 0);
    EXPECT_EQ(planted->GetToothActor(32)->GetVisibility(), 1);
    // The planted teeth follow their jaw's display.
    arch->ShowLowerJaw(false);
    // Hiding the jaw through the arch reaches the planted teeth as well, although they are kept in
    // a collection of their own.
    EXPECT_EQ(planted->GetToothActor(32)->GetVisibility(), 0);
    arch->ShowLowerJaw(true);
    EXPECT_EQ(planted->GetToothActor(32)->GetVisibility(), 1);
    planted->RemoveTooth(32);
    EXPECT_EQ(planted->GetToothActor(32), nullptr);
}

}  // namespace
