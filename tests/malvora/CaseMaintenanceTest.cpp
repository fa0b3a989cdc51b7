// The maintenance edits of the tooth-data settings run on the open case and
// its arch without any window: what they write, what they change, and what
// they say when they fail.
#include "CaseSteps.h"

#include "tools/casetool/CrownAxes.h"

#include "analysis/DiscArrangementOnCase.h"
#include "collision/CollBufferType.h"
#include "collision/CollMouthType.h"
#include "collision/CollToothType.h"
#include "model/AndrewsPlane.h"
#include "model/OcclusalPlane.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "model/ToothRoot.h"
#include "support/ClosedCrownCase.h"
#include "support/CoordinateMergeInputs.h"

#include <vtkMatrix4x4.h>

#include <cmath>
#include <functional>

namespace {

// Runs the case's maintenance edits against sample cases written to disk, then checks return
// values, files and model state. Most tests go through OpenSample, which writes a case folder,
// opens it and keeps its arch for direct calls. The gum line and root tests prepare and open one
// folder per row instead, because the files present at opening are what they vary. Where an edit
// should write a file, the test looks for it or reads it back; where it should refuse, the test
// checks that it names the cause or leaves things as they were. The part factory and program
// folder are set before a case is opened.
class CaseMaintenance : public testing::Test {
protected:
    void SetUp() override {
        casesteps::RegisterProgramParts(parts);
        openCase.SetProgramFolder(MALVORA_PROGRAM_FOLDER);
        openCase.SetPartFactory(&parts);
    }
    // Crown axes have to be generated between writing the sample and opening it, so that they are
    // in the folder when the case reads it. A failed ASSERT in here returns from this helper only,
    // not from the test that called it.
    void OpenSample(bool crownAxes = false) {
        casesteps::WriteSample(user / "case");
        std::string error;
        if (crownAxes) {
            ASSERT_TRUE(casetool::GenerateCrownAxes(user / "case", &error)) << error;
        }
        ASSERT_TRUE(openCase.Open(user / "case/toothdata.dat")) << openCase.GetLastCaseMessage();
        arch = openCase.Arch();
        ASSERT_NE(arch, nullptr);
    }
    // Runs after a failed ASSERT too, so a case left open by an early return is still closed.
    // Tests that close the case themselves reach this with nothing open.
    void TearDown() override { openCase.Close(); }

    testsupport::IsolatedUserFolders user;
    // Declared before openCase, which is given its address: members are destroyed in reverse
    // order, so the factory outlives the case that points to it.
    PanelPartFactory parts;
    PlanningCase openCase;
    // Borrowed from openCase and set only by OpenSample. It is null in tests that open their own
    // folders, which ask openCase.Arch() instead, and it must not be used after a Close.
    DentalArchAssembly* arch = nullptr;
};

TEST(DrillTableNames, TheStepNumberHasAtLeastTwoDigits) {
    // The step counts from zero and the name from one, padded to two digits: step 8 gives 09, step
    // 9 gives 10, and step 122 gives 123 uncut. The folder is put in front as it stands, so it
    // must bring its own slash.
    const struct {
        int step;
        bool upper;
        const char* name;
    } cases[] = {
        {0, true, "F/SP_100001U_01.txt"},  {8, true, "F/SP_100001U_09.txt"},   {8, false, "F/SP_100001L_09.txt"},
        {9, true, "F/SP_100001U_10.txt"},  {9, false, "F/SP_100001L_10.txt"},  {122, true, "F/SP_100001U_123.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlanningCase::DrillTableName("F/", "100001", c.step, c.upper), c.name);
}

TEST_F(CaseMaintenance, DrillTablesOfBothJawsGoIntoTheFolderUnderTheStepsName) {
    OpenSample();
    const std::string folder = user / "cnc";
    std::filesystem::create_directories(folder);
    // Step 2 is the third step, hence _03 in both names. The slash is added here because the
    // folder is used as a plain prefix.
    ASSERT_TRUE(openCase.ExportDrillTables(folder + "/", "100001", 2, false));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/SP_100001U_03.txt"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/SP_100001L_03.txt"));
}

TEST_F(CaseMaintenance, ToothPinsAreSetTogetherAndTheHoleFilesWrittenForBothJaws) {
    OpenSample();
    const float first[6] = {1, 2, 3, 4, 5, 6}, second[6] = {7, 8, 9, 10, 11, 12};
    // An empty slot is refused with false. The same values are then accepted for slot 8, so it is
    // the slot and not the pins that is turned down.
    EXPECT_FALSE(openCase.SetToothPins(39, first, second)) << "no tooth in the slot";
    ASSERT_TRUE(openCase.SetToothPins(8, first, second));
    const ToothPinSet* pins = openCase.GetToothDataFile()->GetPinSet();
    // Each pin is six floats behind a bare pointer, so both sides are copied into vectors to
    // compare all six at once.
    EXPECT_EQ(std::vector<float>(pins->GetLocalPin(8, 0), pins->GetLocalPin(8, 0) + 6),
              std::vector<float>(first, first + 6));
    EXPECT_EQ(std::vector<float>(pins->GetLocalPin(8, 1), pins->GetLocalPin(8, 1) + 6),
              std::vector<float>(second, second + 6));

    const std::string folder = user / "holes";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(openCase.ExportHoleFiles(folder));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/up.txt"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/down.txt"));
}

TEST_F(CaseMaintenance, ANewToothDataFileKeepsOrLeavesOutThePins) {
    OpenSample();
    const float pin[6] = {1, 2, 3, 4, 5, 6};
    // Set directly in the file's pin set, and only pin 0 of tooth 8, so the reread needs to look
    // at one pin alone.
    openCase.GetToothDataFile()->GetPinSet()->SetPin(8, 0, pin);
    const struct {
        const char* folder;
        bool keepPins;
        float first;
    } rows[] = {{"kept", true, 1.0f}, {"omitted", false, ToothPinSet::kNoPin}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        const std::string folder = user / row.folder;
        std::filesystem::create_directories(folder);
        std::string error;
        ASSERT_TRUE(openCase.WriteToothDataTo(folder, row.keepPins, &error)) << error;
        ToothDataFile reread;
        // The written file carries the case number in its name, unlike the toothdata.dat the case
        // was opened from. A separate ToothDataFile reads it, so the values come from the disk and
        // not from the open case.
        ASSERT_TRUE(reread.Read(folder + "/toothdata(100001).qzd")) << reread.GetLastError();
        // The first number is enough to tell the rows apart: 1 when the pins are kept, the kNoPin
        // mark when they are left out.
        EXPECT_EQ(reread.GetPinSet()->GetLocalPin(8, 0)[0], row.first);
    }
}

TEST_F(CaseMaintenance, AToothDataFileThatCannotBeWrittenSaysWhy) {
    OpenSample();
    const std::string blocked = user / "blocked";
    // A regular file takes the folder's path, so no file can be created beneath it and the write
    // has to fail.
    ASSERT_TRUE(files::ReplaceFile(blocked, "a file where the folder should be"));
    std::string error;
    EXPECT_FALSE(openCase.WriteToothDataTo(blocked, true, &error));
    EXPECT_FALSE(error.empty());
}

// Puts the inputs into a fresh folder of that name.
std::string WriteMergeFolder(const std::string& folder, const testsupport::CoordinateMergeInputs& in) {
    // Rows reuse one folder. Without the removal, a head file that one row leaves out would still
    // be there from the row before.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    for (const auto& [name, bytes] : in.files) EXPECT_TRUE(files::ReplaceFile(folder + "/" + name, bytes));
    return folder;
}

TEST_F(CaseMaintenance, MergedCoordinatesTakeTheFlaggedRecordsOfBothFiles) {
    OpenSample();
    const std::string folder = WriteMergeFolder(user / "merge", testsupport::CoordinateMergeInputs());
    std::string missing, damaged;
    ASSERT_TRUE(arch->MergeCoordinateHeads(folder, &missing, &damaged)) << missing << damaged;
    EXPECT_TRUE(missing.empty());
    EXPECT_TRUE(damaged.empty());
    std::string merged;
    ASSERT_TRUE(files::ReadFile(folder + "/NewCoor.dat", merged));
    using In = testsupport::CoordinateMergeInputs;
    // The result is the upper records in full, followed by the lower ones without their first 48
    // bytes, which is one record: the lower file's first record is skipped.
    EXPECT_EQ(merged, In::Records(3, 10) + In::Records(3, 20).substr(48));
}

TEST_F(CaseMaintenance, AMissingOrDamagedMergeInputIsNamedAndNothingIsWritten) {
    OpenSample();
    using In = testsupport::CoordinateMergeInputs;
    // A record is twelve floats: three axes of 12 bytes at 0, 12 and 24, then the origin at 36. So
    // 2 * 48 + 4 = 100 hits the second number of the third record's first axis, and 48 + 36 = 84
    // the second record's origin.
    constexpr std::size_t kRecord = 48, kOrigin = 36;
    const struct {
        const char* damage;
        const char* file;
        bool headMissing;  // told as a missing head rather than as damage
        std::function<void(In&)> change;
    } rows[] = {
        {"no lower head", "CoorHeadD.dat", true, [](In& in) { in.files.erase("CoorHeadD.dat"); }},
        {"a head cut short", "CoorHeadD.dat", true, [](In& in) { in.files["CoorHeadD.dat"].resize(100); }},
        {"a flag that is not a number", "CoorHeadU.dat", false,
         [](In& in) { In::PutFloat(in.files["CoorHeadU.dat"], 4 * 2, std::nanf("")); }},
        {"a flag of two", "CoorHeadD.dat", false, [](In& in) { In::PutFloat(in.files["CoorHeadD.dat"], 4 * 17, 2.0f); }},
        {"fewer records than flagged", "UpCoor.dat", false, [&](In& in) { in.files["UpCoor.dat"].resize(2 * kRecord); }},
        {"a lower file that ends inside the skipped record", "DownCoor.dat", false,
         [](In& in) { in.files["DownCoor.dat"].resize(30); }},
        {"an axis that is not a number", "DownCoor.dat", false,
         [&](In& in) { In::PutFloat(in.files["DownCoor.dat"], 2 * kRecord + 4, std::nanf("")); }},
        {"an origin far beyond a case", "DownCoor.dat", false,
         [&](In& in) { In::PutFloat(in.files["DownCoor.dat"], kRecord + kOrigin, 1.0e9f); }},
        {"axes in one plane", "UpCoor.dat", false,
         [&](In& in) {
             // Copies the second record's first axis (bytes 48 to 59) over its third (bytes 72 to
             // 83). Two equal axes leave only a plane, though every number is still finite.
             std::string& b = in.files["UpCoor.dat"];
             b.replace(kRecord + 24, 12, b.substr(kRecord, 12));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.damage);
        In in;
        row.change(in);
        // An earlier result is planted so that a failed merge is also caught if it overwrites or
        // deletes the old output.
        in.files["NewCoor.dat"] = "an earlier merge";
        const std::string folder = WriteMergeFolder(user / "merge-damaged", in);

        std::string missing, damaged;
        EXPECT_FALSE(arch->MergeCoordinateHeads(folder, &missing, &damaged));
        const std::string named = row.headMissing ? missing : damaged;
        // Just one of the two texts may be filled, so a damaged input is not also reported as
        // missing, or the other way round.
        EXPECT_TRUE((row.headMissing ? damaged : missing).empty());
        EXPECT_NE(named.find(row.file), std::string::npos) << named;
        // Every file as it was, and none added.
        std::size_t count = 0;
        // The lookup catches added files and the byte comparison changed ones. The count
        // afterwards catches removed ones, which this loop would not meet.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            ++count;
            const auto expected = in.files.find(entry.path().filename().string());
            ASSERT_NE(expected, in.files.end()) << entry.path();
            std::string bytes;
            ASSERT_TRUE(files::ReadFile(entry.path().string(), bytes));
            EXPECT_EQ(bytes, expected->second) << entry.path();
        }
        EXPECT_EQ(count, in.files.size());
    }
}

TEST_F(CaseMaintenance, GumLinesAreRebuiltOnlyWhenEveryToothHasOne) {
    const struct {
        const char* folder;
        std::vector<int> closed;
    } rows[] = {{"whole", {}}, {"closed", {5, 20}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        const std::string folder = user / row.folder;
        std::filesystem::create_directories(folder);
        std::string error;
        ASSERT_TRUE(testsupport::WriteCaseWithClosedCrowns(folder, row.closed, &error)) << error;
        ASSERT_TRUE(casetool::RebuildArchData(folder, &error)) << error;
        ASSERT_TRUE(casetool::GenerateGumLines(folder, &error)) << error;
        ASSERT_TRUE(openCase.Open(folder + "/toothdata.dat")) << openCase.GetLastCaseMessage();
        // The file the rebuild writes, gone since the case read it.
        const std::string lines = folder + "/Working Folder/GumLineInfo.gl";
        // Removed after opening, so that finding it later can only mean the rebuild wrote it. The
        // ASSERT also proves that the file was there and that the path is right.
        ASSERT_TRUE(std::filesystem::remove(lines));

        std::vector<int> faulty;
        // With no closed crowns the rebuild succeeds, lists nothing and writes the file. With 5
        // and 20 closed it returns false, lists just those two and writes no file, not even for
        // the sound teeth.
        EXPECT_EQ(openCase.RebuildGumLines(&faulty, &error), row.closed.empty()) << error;
        EXPECT_EQ(faulty, row.closed);
        EXPECT_EQ(std::filesystem::is_regular_file(lines), row.closed.empty());
        openCase.Close();
    }
}

TEST_F(CaseMaintenance, RootsAreBuiltFromTheGumLinesAndSavedOnlyWhenThereAreLines) {
    const struct {
        const char* folder;
        bool gumLines;
    } rows[] = {{"with-lines", true}, {"without-lines", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        const std::string folder = user / row.folder;
        std::string error;
        // The steps are called one by one because casesteps::WriteSample always adds gum lines,
        // which the second row must do without.
        ASSERT_TRUE(casetool::WriteSampleCase(folder, casetool::SampleOptions(), &error)) << error;
        ASSERT_TRUE(casetool::RebuildArchData(folder, &error)) << error;
        if (row.gumLines) {
            ASSERT_TRUE(casetool::GenerateGumLines(folder, &error)) << error;
        }
        ASSERT_TRUE(openCase.Open(folder + "/toothdata.dat")) << openCase.GetLastCaseMessage();
        const std::string roots = folder + "/Working Folder/toothroot(100001).tr";
        // Not asserted, since the file may not exist yet; remove then just returns false. Either
        // way the check below sees only what the build saved.
        std::filesystem::remove(roots);

        EXPECT_EQ(openCase.BuildRootsFromGumLines(), row.gumLines);
        EXPECT_EQ(std::filesystem::is_regular_file(roots), row.gumLines);
        ToothRoot* root = openCase.Arch()->GetRootAssembly()->GetRoot(8);
        ASSERT_NE(root, nullptr);
        // The root object is there in both rows; only its mesh tells whether it was built. A null
        // mesh and a mesh without points both count as not built.
        EXPECT_EQ(root->GetMesh() && root->GetMesh()->GetNumberOfPoints() > 0, row.gumLines);
        openCase.Close();
    }
}

TEST_F(CaseMaintenance, AndrewsPlanesOfBothJawsAreBuiltFromTheCrownAxes) {
    // The axes are asked for here because the planes are built from them.
    OpenSample(true);
    AndrewsPlane* plane = openCase.GetAndrewsPlane();
    ASSERT_NE(plane, nullptr);
    ASSERT_TRUE(openCase.BuildAndrewsPlanes());
    EXPECT_TRUE(plane->HasPlane(0));
    EXPECT_TRUE(plane->HasPlane(1));
}

TEST_F(CaseMaintenance, WithoutAttachmentsTheDiscMovesNoToothAndTellsNone) {
    OpenSample();
    std::vector<int> told;
    EXPECT_TRUE(ArrangeCaseOnDisc(openCase, [&](ToothActor* tooth) { told.push_back(tooth->GetToothNumber()); }).empty());
    EXPECT_TRUE(told.empty());
    // Checked on the tooth itself, so a move that was made but not reported would also fail.
    EXPECT_TRUE(arch->GetTooth(8)->GetMotionTransform()->GetMatrix()->IsIdentity());
}

TEST_F(CaseMaintenance, TheCollisionFrameBecomesThePoseAndMoveFrames) {
    OpenSample();
    ToothActor* tooth = arch->GetTooth(8);
    // A pose frame apart from the collision frame.
    tooth->GetFrame(1)->TranslateAlongAxes(1.5, -2.0, 0.5);
    // Compares exactly, without a tolerance, because a copied matrix must have the same elements.
    auto same = [](vtkMatrix4x4* a, vtkMatrix4x4* b) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (a->GetElement(i, j) != b->GetElement(i, j)) return false;
        return true;
    };
    ASSERT_FALSE(same(tooth->GetFrame(1)->GetMatrix(), tooth->GetFrame(0)->GetMatrix()));
    arch->CopyCollisionFrameToPoseAndMoveFrames();
    // Slots without a tooth are passed over. Slot 8 is certain to be checked, as its tooth was
    // already used above.
    for (int slot : {1, 8, 17, 30})
        if (ToothActor* t = arch->GetTooth(slot)) {
            for (int frame : {1, 2}) EXPECT_TRUE(same(t->GetFrame(frame)->GetMatrix(), t->GetFrame(0)->GetMatrix())) << slot;
        }
}

// The wrong-pin pose takes each tooth back along its crown axis as the jaw
// places it and out along its own frame's: the lower jaw stands in its file
// coordinates, so its teeth stay; the upper jaw is turned over onto it, so the
// two 2 mm steps add up to 4 mm for its teeth.
TEST_F(CaseMaintenance, TheWrongPinPoseMovesOnlyTheTeethOfTheTurnedJaw) {
    OpenSample();
    // Returns the centre by value, so upper and lower keep the positions from before the move
    // while later calls read the new ones.
    const auto centre = [&](int slot) { return arch->GetTooth(slot)->GetWorldCenter(); };
    const Vector3f upper = centre(8), lower = centre(24);
    arch->MoveToWrongPinPose();
    EXPECT_NEAR((centre(24) - lower).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR((centre(8) - upper).Length(), 4.0f, 1e-3f);
}

TEST_F(CaseMaintenance, RebuiltBuffersKeepTheShownTestsAndLeaveDepthsUnrounded) {
    OpenSample();
    ASSERT_NE(arch->GetCollisionEngine(), nullptr);
    // Switched on before the rebuild, so that finding it on afterwards shows the setting was
    // carried over.
    arch->GetCollisionEngine()->setInterArch(true);
    arch->RebuildCollisionBuffers(3);
    // Fetched again after the rebuild instead of relying on the pointer from before it.
    CollMouthType* mouth = arch->GetCollisionEngine();
    ASSERT_NE(mouth, nullptr);
    EXPECT_TRUE(mouth->getInterArch());
    EXPECT_EQ(arch->GetTooth(8)->GetCollToothType()->getNumDirections(), 3);
    EXPECT_FALSE(arch->GetTooth(8)->GetCollToothType()->getBuffer(0)->getRoundDepth());
}

TEST_F(CaseMaintenance, TheOcclusalPlaneIsPickedOnOneJawAndFinishedOnlyThere) {
    OpenSample();
    OcclusalPlane* plane = openCase.GetOcclusalPlane();
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(openCase.ShowsBothJaws());
    ASSERT_TRUE(openCase.StartOcclusalPlane());
    EXPECT_TRUE(plane->IsPicking());
    // The refused calls must leave the picking as it was: a second start does not restart it, and
    // a finish with both jaws shown does not end it. The same pick can then be finished once one
    // jaw is hidden.
    EXPECT_FALSE(openCase.StartOcclusalPlane()) << "already picking";
    EXPECT_FALSE(openCase.FinishOcclusalPlane()) << "both jaws shown";
    EXPECT_TRUE(plane->IsPicking());
    arch->ShowUpperJaw(false);
    EXPECT_FALSE(openCase.ShowsBothJaws());
    EXPECT_TRUE(openCase.FinishOcclusalPlane());
    EXPECT_FALSE(plane->IsPicking());
}

TEST_F(CaseMaintenance, FrontTeethAreBracketedInTheirOrderAlongTheView) {
    OpenSample();
    std::vector<int> asked;
    const bool ran = openCase.BracketFrontTeeth([&](const double*, double*, ToothActor* tooth) {
        asked.push_back(tooth->GetToothNumber());
        // The callback still records the tooth, so the order of asking can be checked without any
        // bracket being placed.
        return -1;  // nothing under the point: nothing placed
    });
    ASSERT_TRUE(ran);
    // The order is slots 4 to 13, then 25 to 29, then 20 to 24, so the lower slots do not simply
    // count upwards. Empty slots are left out, which allows at most 10 + 5 + 5 = 20 teeth.
    std::vector<int> expected;
    for (auto [from, to] : {std::pair{4, 13}, std::pair{25, 29}, std::pair{20, 24}})
        for (int slot = from; slot <= to; ++slot)
            if (arch->GetTooth(slot)) expected.push_back(slot);
    EXPECT_EQ(asked, expected);
}

}  // namespace
