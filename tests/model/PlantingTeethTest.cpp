// Planted library teeth: planting from the library folder, the case's
// PlantingTeeth.ptee written and read back, and what the reader refuses.
#include "support/PeripheryFixtures.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include "core/CommonMethod.h"
#include "core/ToothLocalFrame.h"
#include "model/JawAssembly.h"
#include "model/PlantingTeethCollection.h"

#include <vtkCellArray.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

namespace fs = std::filesystem;

// The case as planting reads it: folders, renderer, the picking assembly and the inset's copy.
class PlantingCase : public fixtures::CasePanel {
public:
    // Both folders lie inside the test's own folder: the case under case, the tooth library under
    // program.
    PlantingCase(DentalArchAssembly* arch, const fs::path& folder, vtkRenderer* renderer)
        : CasePanel(arch, (folder / "case").string(), "100001", renderer), program((folder / "program").string()) {}
    std::string GetProgramFolder() const override { return program; }
    // Counts the actors handed over without keeping them, which is enough to check that each
    // planted tooth arrives once.
    void AddToTeethAssembly(vtkProp3D*) override { ++assembled; }
    // Null unless a test sets inset, in which case loading also fills that arch.
    DentalArchAssembly* GetInsetArch() override { return inset; }
    std::string program;
    int assembled = 0;
    DentalArchAssembly* inset = nullptr;
};

// The point ids of each triangle of a mesh.
std::vector<std::array<vtkIdType, 3>> Triangles(vtkPolyData* mesh) {
    // GetNextCell hands out a pointer into the cell array, so the ids are copied. Three ids are
    // taken from each cell without a look at n, so the mesh must consist of triangles.
    std::vector<std::array<vtkIdType, 3>> out;
    vtkIdType n;
    const vtkIdType* ids;
    for (mesh->GetPolys()->InitTraversal(); mesh->GetPolys()->GetNextCell(n, ids);) out.push_back({ids[0], ids[1], ids[2]});
    return out;
}

class PlantingTeeth : public ::testing::Test {
protected:
    void SetUp() override {
        // SaveFile does not create this folder; without it a save fails.
        fs::create_directories(dir.path() / "case" / "Working Folder");
        // owner is declared above the arch and so is built with null. The arch is filled in here,
        // before the case is handed to the arch and to the collection.
        owner.arch_ = arch;
        arch->SetCase(&owner);
        planted()->SetCase(&owner);
        // Library crowns told apart by where they stand.
        fixtures::WriteStl(dir.path() / "program" / "toothLibrary" / "tooth_05.stl", fixtures::Box(5, 6, 0, 1, 0, 1));
        fixtures::WriteStl(dir.path() / "program" / "toothLibrary" / "tooth_12.stl", fixtures::Box(12, 13, 0, 1, 0, 1));
    }
    PlantingTeethCollection* planted() { return arch->GetPlantingTeeth(); }
    fs::path File() const { return dir.path() / "case" / "Working Folder" / "PlantingTeeth.ptee"; }
    // Another arch model of the same case, its collection bound and read.
    struct Reopened {
        std::unique_ptr<PlantingCase> owner;  // outlives the arch, as the case outlives its model
        fixtures::SampleArch sample{false};
        bool read = false;
    };
    // Opens the saved file in a second model that uses the same folder. The case has to be set
    // before LoadFile, since it supplies the folder. The result of the read is kept for the
    // caller, because the tests for damaged files expect false.
    std::unique_ptr<Reopened> Reopen() {
        auto again = std::make_unique<Reopened>();
        again->owner = std::make_unique<PlantingCase>(again->sample.arch, dir.path(), renderer);
        again->sample.arch->GetPlantingTeeth()->SetCase(again->owner.get());
        again->read = again->sample.arch->GetPlantingTeeth()->LoadFile();
        return again;
    }

    TestFolder dir;
    vtkNew<vtkRenderer> renderer;
    // Uses dir and renderer in its initialiser, so both have to be declared above it.
    PlantingCase owner{nullptr, dir.path(), renderer};  // outlives the arch, as the case outlives its model
    fixtures::SampleArch sample{false};
    DentalArchAssembly* arch = sample.arch;
};

TEST_F(PlantingTeeth, SlotsPlantTheirOwnLibraryFileWithEveryTriangleTurned) {
    vtkSmartPointer<vtkPolyData> file5 = fixtures::ReadStl(dir.path() / "program" / "toothLibrary" / "tooth_05.stl");
    ASSERT_TRUE(planted()->PlantLibraryTooth(nullptr, 5));
    ASSERT_TRUE(planted()->PlantLibraryTooth(nullptr, 12));
    ToothActor* five = planted()->GetToothActor(5);
    ToothActor* twelve = planted()->GetToothActor(12);
    ASSERT_NE(five, nullptr);
    ASSERT_NE(twelve, nullptr);
    double b5[6], b12[6];
    five->GetMesh()->GetBounds(b5);
    twelve->GetMesh()->GetBounds(b12);
    EXPECT_EQ(b5[0], 5.0);
    EXPECT_EQ(b12[0], 12.0);
    const auto read = Triangles(file5), turned = Triangles(five->GetMesh());
    ASSERT_EQ(read.size(), turned.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        // The first and last ids change places, so (a, b, c) becomes (c, b, a) and each triangle
        // faces the other way.
        EXPECT_EQ(turned[i][0], read[i][2]);
        EXPECT_EQ(turned[i][2], read[i][0]);
    }
    EXPECT_TRUE(five->IsPlanted());
    EXPECT_EQ(five->GetName(), "5");
    EXPECT_EQ(five->GetJawAssembly(), arch->UpperJaw);
    EXPECT_NE(five->GetCollidable(), nullptr);
    EXPECT_TRUE(renderer->GetActors()->IsItemPresent(five));
    // One hand-over for each of the two teeth planted.
    EXPECT_EQ(owner.assembled, 2);
    EXPECT_TRUE(planted()->IsChanged());
    // A taken slot is not planted again.
    EXPECT_TRUE(planted()->PlantLibraryTooth(nullptr, 5));
    // The call reports success for a taken slot, so true means that the slot holds a tooth, not
    // that a new one was planted.
    EXPECT_EQ(planted()->GetToothActor(5), five);
}

TEST_F(PlantingTeeth, AMissingOrEmptyLibraryMeshPlantsNothingAndNamesTheFile) {
    std::string missing;
    EXPECT_FALSE(planted()->PlantLibraryTooth(nullptr, 6, &missing));
    EXPECT_NE(missing.find("tooth_06.stl"), std::string::npos);
    // A readable STL without triangles is refused like a missing file, since it would give a tooth
    // with nothing to show.
    TestFolder::WriteFile(dir.path() / "program" / "toothLibrary" / "tooth_07.stl", "solid empty\nendsolid empty\n");
    EXPECT_FALSE(planted()->PlantLibraryTooth(nullptr, 7, &missing));
    EXPECT_NE(missing.find("tooth_07.stl"), std::string::npos);
    EXPECT_EQ(planted()->GetToothActor(6), nullptr);
    EXPECT_EQ(planted()->GetToothActor(7), nullptr);
    // A failed planting must not mark the collection as changed, as there is nothing new to save.
    EXPECT_FALSE(planted()->IsChanged());
}

TEST_F(PlantingTeeth, SavedTeethReopenWithEqualMeshesFramesAndInTheInsetCopy) {
    vtkNew<vtkTransform> placement;
    // vtkTransform puts later steps in front of the earlier ones for a point, so the translation
    // runs along the turned axes. The origin goes to about (-0.134, 2.232, 3), not to (1, 2, 3).
    placement->RotateZ(30);
    placement->Translate(1, 2, 3);
    ASSERT_TRUE(planted()->PlantLibraryTooth(placement, 5));
    EXPECT_FALSE(planted()->PlantLibraryTooth(nullptr, 25));  // no library file: nothing
    ASSERT_TRUE(planted()->SaveFile());
    ToothActor* was = planted()->GetToothActor(5);
    // The X axis turned by 30 degrees is (cos 30, sin 30, 0), so its y is 0.5.
    EXPECT_NEAR(was->GetFrame(0)->XVector.y, 0.5, 1e-9) << "frame from the placement";

    auto again = Reopen();
    ASSERT_TRUE(again->read);
    ToothActor* got = again->sample.arch->GetPlantingTeeth()->GetToothActor(5);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(again->sample.arch->GetPlantingTeeth()->GetToothActor(25), nullptr);
    // Checked before the loop, which reads both meshes by the same index.
    ASSERT_EQ(got->GetMesh()->GetNumberOfPoints(), was->GetMesh()->GetNumberOfPoints());
    for (vtkIdType i = 0; i < got->GetMesh()->GetNumberOfPoints(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(got->GetMesh()->GetPoint(i)[c], was->GetMesh()->GetPoint(i)[c]);
    EXPECT_EQ(Triangles(got->GetMesh()), Triangles(was->GetMesh()));
    // The file holds one frame for each tooth, and reading it fills all three, so each is compared
    // with the original's frame 0.
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(got->GetFrame(f)->HomePoint.x, was->GetFrame(0)->HomePoint.x);
        EXPECT_EQ(got->GetFrame(f)->XVector.y, was->GetFrame(0)->XVector.y);
        EXPECT_EQ(got->GetFrame(f)->ZVector.z, was->GetFrame(0)->ZVector.z);
    }
    // The reopened case writes its file again at close, byte for byte.
    std::string before = TestFolder::ReadFile(File());
    // The file is removed first. Otherwise a save that wrote nothing would leave the old bytes in
    // place and pass the comparison.
    fs::remove(File());
    ASSERT_TRUE(again->sample.arch->GetPlantingTeeth()->SaveFile());
    EXPECT_EQ(TestFolder::ReadFile(File()), before);
}

TEST_F(PlantingTeeth, TheLoadedTeethGoIntoTheInsetCopy) {
    ASSERT_TRUE(planted()->PlantLibraryTooth(nullptr, 12));
    ASSERT_TRUE(planted()->SaveFile());
    // Declared above again, so the inset's arch outlives the case that points at it.
    fixtures::SampleArch inset(false);
    auto again = std::make_unique<Reopened>();
    again->owner = std::make_unique<PlantingCase>(again->sample.arch, dir.path(), renderer);
    // Has to be set before LoadFile, which hands the teeth on to the inset's copy. Reopen loads at
    // once and leaves no room for this, so its steps are written out here.
    again->owner->inset = inset.arch;
    again->sample.arch->GetPlantingTeeth()->SetCase(again->owner.get());
    ASSERT_TRUE(again->sample.arch->GetPlantingTeeth()->LoadFile());
    ToothActor* copy = inset.arch->GetPlantingTeeth()->GetToothActor(12);
    ASSERT_NE(copy, nullptr);
    // The inset's tooth is an actor of its own but shares the mesh object of the loaded one.
    EXPECT_EQ(copy->GetMesh(), again->sample.arch->GetPlantingTeeth()->GetToothActor(12)->GetMesh());
}

TEST_F(PlantingTeeth, NothingPlantedWritesNoFileAndAllRemovedWritesFortyZeroBytes) {
    // Saving with nothing planted succeeds and creates no file, and loading without a file
    // succeeds too. A false from either call therefore means a real failure.
    ASSERT_TRUE(planted()->SaveFile());
    EXPECT_FALSE(fs::exists(File()));
    ASSERT_TRUE(planted()->LoadFile()) << "no file is no fault";
    ASSERT_TRUE(planted()->PlantLibraryTooth(nullptr, 5));
    ASSERT_TRUE(planted()->PlantLibraryTooth(nullptr, 12));
    planted()->RemoveTooth(5);
    planted()->RemoveTooth(12);
    // RemoveTooth also takes the actor out of the renderer, so no removed tooth stays on screen.
    EXPECT_FALSE(renderer->GetActors()->GetNumberOfItems() > 0);
    ASSERT_TRUE(planted()->SaveFile());
    // One presence byte for each of the 40 slots, all zero, and no records after them. The emptied
    // collection still has to be written, or the removed teeth would come back from the old file.
    EXPECT_EQ(TestFolder::ReadFile(File()), std::string(40, '\0'));
}

TEST_F(PlantingTeeth, AFileThatCannotBeWrittenIsReported) {
    ASSERT_TRUE(planted()->PlantLibraryTooth(nullptr, 5));
    fs::remove_all(dir.path() / "case" / "Working Folder");
    EXPECT_FALSE(planted()->SaveFile());
}

TEST_F(PlantingTeeth, DamagedFilesPlantNothingAndAreKeptAsTheyAre) {
    ASSERT_TRUE(planted()->PlantLibraryTooth(nullptr, 5));
    ASSERT_TRUE(planted()->SaveFile());
    const std::string good = TestFolder::ReadFile(File());
    // The layout the damage below relies on: 40 presence bytes, then for the one planted tooth a
    // 4-byte size, the mesh blob and 12 doubles. Those 96 bytes are the origin at 0 and the X, Y
    // and Z axes at 24, 48 and 72.
    const std::size_t n = 40, frame = good.size() - 96;
    std::int32_t size = 0;
    // Copied byte by byte, since a position inside a string need not be aligned for an int32.
    std::memcpy(&size, good.data() + n, 4);
    auto withInt = [&](std::int32_t v) {
        std::string bytes = good;
        std::memcpy(bytes.data() + n, &v, 4);
        return bytes;
    };
    // Overwrites the 8 bytes of one frame component. frame + 8 is the origin's y, for example, and
    // frame + 72 + 16 the Z axis's z.
    auto withDouble = [&](std::size_t at, double v) {
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &v, 8);
        return bytes;
    };
    // Each entry spoils one thing in a good file, so a refusal can be traced to the rule that its
    // text names.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"shorter than the presence bytes", good.substr(0, 39)},
        {"a slot without its record", good.substr(0, 40)},
        {"a negative size", withInt(-1)},
        {"a size past the end", withInt(static_cast<std::int32_t>(good.size()))},
        {"a size cutting the blob", withInt(size - 12)},
        {"the frame cut short", good.substr(0, good.size() - 8)},
        {"bytes after the last record", good + "x"},
        {"a frame that is not a number", withDouble(frame, std::nan(""))},
        {"an axis of no length", withDouble(frame + 24, 0.0).replace(frame + 32, 16, std::string(16, '\0'))},
        {"an axis component of -1.4e306", withDouble(frame + 24, -1.4e306)},
        {"an axis longer than a case", withDouble(frame + 72 + 16, 1e4)},
        {"an origin at -2.2e307", withDouble(frame, -2.2e307)},
        {"an origin 1e9 out", withDouble(frame + 16, 1e9)},
        {"an origin just beyond a case", withDouble(frame + 8, 1000.5)},
        {"a Z axis along the X axis", [&] {
             std::string bytes = good;
             // Writes the X axis over the Z axis. Each axis is sound by itself, so the reader has
             // to compare the two to refuse the file.
             bytes.replace(frame + 72, 24, good.substr(frame + 24, 24));
             return bytes;
         }()},
        {"a second slot marked without its record", [&] {
             std::string bytes = good;
             // Marks slot 30 as present while the data still ends after slot 5's record. The good
             // record must not be planted either, so a file is taken whole or not at all.
             bytes[30] = 1;
             return bytes;
         }()},
    };
    for (const auto& c : cases) {
        TestFolder::WriteFile(File(), c.bytes);
        auto again = Reopen();
        EXPECT_FALSE(again->read) << c.what;
        for (int slot = 0; slot < 40; ++slot)
            EXPECT_EQ(again->sample.arch->GetPlantingTeeth()->GetToothActor(slot), nullptr) << c.what;
        EXPECT_TRUE(again->sample.arch->GetPlantingTeeth()->SaveFile());
        // Saving after a refused read returns true but leaves the file alone. Otherwise closing
        // the case would replace the damaged data with an empty collection, and what could still
        // be recovered from it would be lost.
        EXPECT_EQ(TestFolder::ReadFile(File()), c.bytes) << c.what << ": kept as it was";
    }
}

}  // namespace
