// The pins' production files: machine coordinates, the drill table, the hole
// file and its import, and moving the pins of one tooth.
#include "ModelFixtures.h"

#include "support/CaseBaseline.h"
#include "support/TestFolder.h"

#include "model/ToothPinSet.h"
#include "platform/ui.h"
#include "scene/CylinderActor.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

namespace {

// The case as the drill table asks it about attachments.
class AttachmentCase : public fixtures::ArchPanel {
public:
    using fixtures::ArchPanel::ArchPanel;
    // Answers yes for attachment slot 0 of the teeth listed in attached, and no for other
    // attachment slots. The set starts empty, so a test has to list a tooth before an export
    // limited to attached teeth writes its row.
    bool HasAttachmentAt(int toothSlot, int attachmentSlot) const override {
        return attachmentSlot == 0 && attached.count(toothSlot) > 0;
    }
    std::set<int> attached;
};

// Splits at each CR LF and drops the separators. Text left after the last CR LF is not returned
// but fails the check below; empty text gives an empty list without a failure.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // start stands just past the last separator, so it equals the size when nothing follows. For
    // a, CR, LF, b it is 3 while the size is 4.
    EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
    return lines;
}

class PinFiles : public ::testing::Test {
protected:
    // Slot 8 gets both pins and slot 9 none, so one tooth can be set against the other. Both pins
    // run 2 down the z axis and stand 1 apart in x; the numbers expected by the tests are worked
    // from this.
    void SetUp() override {
        arch.AddTooth(8);
        arch.AddTooth(9);
        arch.arch->SetCase(&owner);
        const float pin0[6] = {1, 2, 3, 1, 2, 1}, pin1[6] = {2, 2, 3, 2, 2, 1};
        pins->SetPin(8, 0, pin0);
        pins->SetPin(8, 1, pin1);
        // Works out the world pins and the cylinders from the local pins. Tests that read
        // GetWorldPin or GetPinActor without an export rely on it.
        pins->UpdateAllPins(arch.arch);
    }
    // attachedOnly has no effect when hole is true, since the hole export takes no such argument.
    // The two kinds use different file names, so a test can export both without one replacing the
    // other.
    std::string Export(bool hole, int jaw = 0, bool attachedOnly = false) {
        const std::string path = (dir.path() / (hole ? "hole.txt" : "drill.txt")).string();
        EXPECT_TRUE(hole ? pins->ExportHoleFile(path, arch.arch, jaw)
                         : pins->ExportDrillTable(path, arch.arch, jaw, attachedOnly));
        return TestFolder::ReadFile(path);
    }
    // Copies the values out, so that a later copy can be compared with an earlier one by == and a
    // change in another slot is caught too.
    std::vector<float> AllLocalPins() const {
        std::vector<float> all(ToothPinSet::kValueCount);
        pins->GetAllLocalPins(all.data());
        return all;
    }

    TestFolder dir;
    // Has to stand above owner, which is built from arch.arch.
    fixtures::Arch arch;
    AttachmentCase owner{arch.arch};
    vtkNew<ToothPinSet> pins;
};

TEST_F(PinFiles, IdentityFramesGiveTheTurnedPinsAndTheGoldenFiles) {
    // The drill vector is filled in by an export, so this runs before the three checks below.
    const std::string hole = Export(true);
    EXPECT_EQ(pins->GetDrillVector(8).x, 0.0f);
    EXPECT_EQ(pins->GetDrillVector(8).y, 0.0f);
    // Local pin 0 runs from z 3 to z 1, direction (0, 0, -1). The turn into machine coordinates
    // negates x and z and keeps y, which makes it (0, 0, 1).
    EXPECT_EQ(pins->GetDrillVector(8).z, 1.0f);
    const std::vector<std::string> lines = Lines(hole);
    ASSERT_EQ(lines.size(), 6u);
    // 81 is slot 8 with pin number 1. The turned start is (-1, 2, -3) and the hole runs along +z:
    // the second point lies 0.85 past the start at -2.15, the first 10 before that at -12.15, and
    // the third 6 after it at 3.85.
    EXPECT_EQ(lines[4], "81,-1.000000,2.000000,-12.150000,-1.000000,2.000000,-2.150000,-1.000000,2.000000,3.850000");
    EXPECT_EQ(lines[5].substr(0, 3), "82,");
    // The drill export below asks for attached teeth, so without this it would stop after its 8
    // header lines. Slot 8 adds the ninth.
    owner.attached = {8};
    const std::string drill = Export(false, 0, true);
    ASSERT_EQ(Lines(drill).size(), 9u);
    EXPECT_TRUE(testsupport::MatchesCaseBaseline("pin-files", {{"drill.txt", drill}, {"hole.txt", hole}}));
}

// A count of 8 is the drill table's header and 4 is the hole file's. A drill row covers a whole
// tooth, while the hole file has a row for each pin.
TEST_F(PinFiles, EmptyJawsAndTeethWithoutAttachmentsWriteTheHeaderOnly) {
    EXPECT_EQ(Lines(Export(false, 1)).size(), 8u) << "the lower jaw has no pins";
    EXPECT_EQ(Lines(Export(true, 1)).size(), 4u);
    EXPECT_EQ(Lines(Export(false, 0, true)).size(), 8u) << "no attachment on tooth 8";
    owner.attached = {9};
    EXPECT_EQ(Lines(Export(false, 0, true)).size(), 8u) << "tooth 9 has no pins";
    arch.arch->SetCase(nullptr);
    // Tooth 8 is listed again, so what keeps it out is the missing case and not an empty set.
    owner.attached = {8};
    EXPECT_EQ(Lines(Export(false, 0, true)).size(), 8u) << "no case: no collection, no tooth passes";
    EXPECT_EQ(Lines(Export(false, 0, false)).size(), 9u);
    arch.arch->GetTooth(8)->SetExtracted(true);
    EXPECT_EQ(Lines(Export(true, 0)).size(), 4u) << "an extracted tooth is left out";
}

// The export turns the world pins in place, (1, 2, 3) to (-1, 2, -3). The local pins keep their
// values, so UpdateAllPins can work the world pins out again; code that wants scene positions
// after an export needs that call first.
TEST_F(PinFiles, WorldPinsStayInMachineCoordinatesUntilTheNextUpdate) {
    Export(false);
    EXPECT_EQ(pins->GetWorldPin(8, 0)[0], -1.0f);
    EXPECT_EQ(pins->GetWorldPin(8, 0)[2], -3.0f);
    pins->UpdateAllPins(arch.arch);
    EXPECT_EQ(pins->GetWorldPin(8, 0)[0], 1.0f);
    EXPECT_EQ(pins->GetWorldPin(8, 0)[2], 3.0f);
}

TEST_F(PinFiles, AFileThatCannotBeCreatedSaysSoAndLeavesTheWorldPins) {
    // Has to exist before the export, since it answers the message raised by the failure and
    // records its text.
    platform::Responder responder({platform::Answer::Id(IDOK)});
    const std::string path = (dir.path() / "missing" / "drill.txt").string();
    EXPECT_FALSE(pins->ExportDrillTable(path, arch.arch, 0, false));
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_EQ(responder.Prompts()[0].text, "未能创建文件!");
    // Nothing has been turned when the export gives up: x is still 1, not -1, and the drill vector
    // is still unset.
    EXPECT_EQ(pins->GetWorldPin(8, 0)[0], 1.0f);
    EXPECT_EQ(pins->GetDrillVector(8).z, 0.0f);
}

TEST_F(PinFiles, AnExportedHoleFileReadsBackToTheSameStartsWithEndsSixMillimetresAlong) {
    // A turned and moved tooth in a jaw whose frame is the identity.
    std::mt19937 rng(7);
    ToothActor* tooth = arch.arch->GetTooth(8);
    // With both the frame and the motion random, an import that left out either conversion would
    // miss the starts. The generator has a fixed seed, so the numbers repeat from run to run.
    fixtures::RandomFrame(rng, tooth->GetFrame(0));
    fixtures::RandomRigid(rng, tooth->GetMotionTransform());
    tooth->GetMotionTransform()->SetModified();
    const std::string hole = Export(true);
    const std::string path = (dir.path() / "hole.txt").string();
    vtkNew<ToothPinSet> read;
    // 0.85 is how far the file's second point lies past the pin's start. The import takes it off
    // again along the hole; in the identity case that is -2.15 - 0.85 = -3.
    read->ImportPinFile(path, 0.85f, arch.arch);
    for (int pin = 0; pin < 2; ++pin) {
        const float* was = pins->GetLocalPin(8, pin);
        const float* got = read->GetLocalPin(8, pin);
        Vector3d along(was[3] - was[0], was[4] - was[1], was[5] - was[2]);
        along.Normalize();
        if (pin == 1) {  // both holes drill along pin 0
            const float* p0 = pins->GetLocalPin(8, 0);
            along = Vector3d(p0[3] - p0[0], p0[4] - p0[1], p0[5] - p0[2]);
            along.Normalize();
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got[i], was[i], 1e-4) << "pin " << pin << " start " << i;
            // The end is compared with the start plus 6 along the hole, not with the stored end:
            // the pins set up here are 2 long, and that length does not survive the file.
            // (&along.x)[i] reads x, y and z as an array.
            EXPECT_NEAR(got[3 + i], was[i] + 6.0 * (&along.x)[i], 1e-4) << "pin " << pin << " end " << i;
        }
    }
    EXPECT_FALSE(read->HasPins(9));
}

TEST_F(PinFiles, RecordsNamingNoUsableSlotPinOrNumberAreSkipped) {
    // The first line has to contain Hole, or the import would refuse the file before it reached
    // the record under test.
    const std::string header = "HoleID\r\nsecond\r\nheight\r\nclear\r\n";
    const std::string numbers = ",0,0,0,1,1,1,1,1,1";
    const std::string records[] = {
        "03" + numbers,  // tooth 0
        "401" + numbers,  // tooth 40
        "83" + numbers,   // pin 3
        "80" + numbers,   // pin 0
        "101" + numbers,  // slot 10 holds no tooth
        "8x" + numbers,   // not a digit
        "91,0,0,0,nan,1,1,1,1,1",
        "91,0,0,0,1,1,1",  // too few fields
        "no comma here",
    };
    // Each record gets a file and a pin set of its own, so one record's outcome cannot hide
    // another's.
    for (const std::string& record : records) {
        TestFolder::WriteFile(dir.path() / "in.txt", header + record + "\r\n");
        vtkNew<ToothPinSet> read;
        read->ImportPinFile((dir.path() / "in.txt").string(), 0.0f, arch.arch);
        // The whole set is searched, since a misread number could land in a slot other than the
        // one written.
        for (int slot = 0; slot < ToothPinSet::kSlotCount; ++slot)
            for (int pin = 0; pin < 2; ++pin) EXPECT_FALSE(read->HasPin(slot, pin)) << record;
    }
    // The same header and numbers under a usable name, 92 for slot 9 and pin index 1, show that
    // the records above were skipped for their own content.
    TestFolder::WriteFile(dir.path() / "in.txt", header + "92" + numbers + "\r\n");
    vtkNew<ToothPinSet> read;
    read->ImportPinFile((dir.path() / "in.txt").string(), 0.0f, arch.arch);
    EXPECT_TRUE(read->HasPin(9, 1)) << "a sound record is read";
}

TEST_F(PinFiles, AFirstLineWithoutHoleIsRefusedWithTheMessage) {
    // The record for slot 9 is well formed, so the first line alone is what keeps it out.
    TestFolder::WriteFile(dir.path() / "in.txt", "Pins\r\na\r\nb\r\nc\r\n91,0,0,0,1,1,1,1,1,1\r\n");
    platform::Responder responder({platform::Answer::Id(IDOK)});
    vtkNew<ToothPinSet> read;
    read->ImportPinFile((dir.path() / "in.txt").string(), 0.0f, arch.arch);
    ASSERT_EQ(responder.Prompts().size(), 1u);
    EXPECT_EQ(responder.Prompts()[0].text, "Wrong File Format!");
    EXPECT_FALSE(read->HasPin(9, 0));
    // The same responder is still in place, so a second message would raise the count above 1.
    read->ImportPinFile((dir.path() / "none.txt").string(), 0.0f, arch.arch);
    EXPECT_EQ(responder.Prompts().size(), 1u) << "a missing file is silent";
}

TEST_F(PinFiles, MesialIsNegatedForSlotEightNotForSlotNine) {
    const float pin0[6] = {1, 2, 3, 1, 2, 1}, pin1[6] = {2, 2, 3, 2, 2, 1};
    pins->SetPin(9, 0, pin0);
    pins->SetPin(9, 1, pin1);
    // (p1 - p0) x (p0 - q0) = (0, 0, -2) x (-1, 0, 0) = (0, 2, 0)
    pins->MovePins(arch.arch->GetTooth(8), 0.5f, ToothPinSet::kMesial);
    pins->MovePins(arch.arch->GetTooth(9), 0.5f, ToothPinSet::kMesial);
    // Both start at y = 2; the negated direction takes slot 8 to 1.5 and the plain one takes slot
    // 9 to 2.5. The step is the amount itself, 0.5, although the product has length 2, so the
    // direction is normalised.
    EXPECT_FLOAT_EQ(pins->GetLocalPin(8, 0)[1], 1.5f);
    EXPECT_FLOAT_EQ(pins->GetLocalPin(9, 0)[1], 2.5f);
    EXPECT_FLOAT_EQ(pins->GetLocalPin(8, 1)[4], 1.5f) << "all four points move";
    pins->MovePins(arch.arch->GetTooth(8), 0.5f, ToothPinSet::kDistal);
    EXPECT_FLOAT_EQ(pins->GetLocalPin(8, 0)[1], 2.0f) << "distal is the opposite";
    pins->MovePins(arch.arch->GetTooth(8), 1.0f, ToothPinSet::kLabial);
    EXPECT_FLOAT_EQ(pins->GetLocalPin(8, 0)[0], 2.0f) << "labial: towards pin 1";
    // The cylinders were rebuilt where the moved pins stand.
    EXPECT_NEAR(pins->GetPinActor(8, 0)->GetPosition()[0], 2.0, 1e-5);
}

TEST_F(PinFiles, NoAmountNoModeOrNoDirectionChangesNothing) {
    // Stores a known mode and also moves the pins, so the snapshot has to be taken after it.
    pins->MovePins(arch.arch->GetTooth(8), 1.0f, ToothPinSet::kLingual);
    ASSERT_EQ(pins->GetMoveMode(), ToothPinSet::kLingual);
    std::vector<float> before = AllLocalPins();
    auto unchanged = [&] { return AllLocalPins() == before; };
    pins->MovePins(arch.arch->GetTooth(8), 0.0f, ToothPinSet::kMesial);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(pins->GetMoveMode(), ToothPinSet::kLingual) << "amount 0 keeps the mode";
    pins->MovePins(arch.arch->GetTooth(8), 1.0f, 4);
    EXPECT_TRUE(unchanged());
    pins->MovePins(arch.arch->GetTooth(9), 1.0f, ToothPinSet::kMesial);
    EXPECT_TRUE(unchanged()) << "tooth 9 has no pins";
    // Both pins lie on one point, so the differences and their cross product are zero and cannot
    // be normalised.
    const float flat[6] = {1, 1, 1, 1, 1, 1};
    pins->SetPin(9, 0, flat);
    pins->SetPin(9, 1, flat);
    // SetPin has changed the values, so a new snapshot is needed. The lambda holds before by
    // reference and compares with the new one.
    before = AllLocalPins();
    pins->MovePins(arch.arch->GetTooth(9), 1.0f, ToothPinSet::kMesial);
    EXPECT_TRUE(unchanged()) << "coincident points give no direction";
}

TEST_F(PinFiles, LocalEditsMoveTheLocalPointsAndLeaveTheCylinders) {
    const double cylinderX = pins->GetPinActor(8, 0)->GetPosition()[0];
    // Along the mode MovePins stored: labial, towards pin 1 (+x here).
    pins->MovePins(arch.arch->GetTooth(8), 1.0f, ToothPinSet::kLabial);
    // Takes no mode of its own. MovePins brought x from 1 to 2, and this brings it to 2.5.
    pins->MoveLocalPins(arch.arch->GetTooth(8), 0.5f);
    EXPECT_FLOAT_EQ(pins->GetLocalPin(8, 0)[0], 2.5f);
    EXPECT_FLOAT_EQ(pins->GetLocalPin(8, 1)[3], 3.5f) << "all four points move";
    EXPECT_NEAR(pins->GetPinActor(8, 0)->GetPosition()[0], cylinderX + 1.0, 1e-5) << "only MovePins rebuilt it";

    struct Case {
        const char* edit;
        float pin0[6];  // slot 8's pin 0 afterwards; slot 9 has no pins and keeps kNoPin
    };
    // The cases run in order on the same pins. The flip negates x and z of (2.5, 2, 3); the raise
    // then adds 2 to z of that result, so -3 becomes -1 and -1 becomes 1.
    const Case cases[] = {
        {"flip", {-2.5f, 2, -3, -2.5f, 2, -1}},
        {"raise", {-2.5f, 2, -1, -2.5f, 2, 1}},
    };
    for (const Case& c : cases) {
        if (std::string(c.edit) == "flip") pins->FlipLocalPins();
        else pins->RaiseLocalPins();
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(pins->GetLocalPin(8, 0)[i], c.pin0[i]) << c.edit << " " << i;
        // An edit that negated or shifted kNoPin would make an empty slot look as if it held a
        // pin.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(pins->GetLocalPin(9, 0)[i], ToothPinSet::kNoPin) << c.edit;
        EXPECT_NEAR(pins->GetPinActor(8, 0)->GetPosition()[0], cylinderX + 1.0, 1e-5) << c.edit;
    }
}

TEST_F(PinFiles, MovingLocalPinsNeedsAnAmountPinsAndADirection) {
    std::vector<float> before = AllLocalPins();
    auto unchanged = [&] { return AllLocalPins() == before; };
    pins->MoveLocalPins(arch.arch->GetTooth(8), 0.0f);
    EXPECT_TRUE(unchanged());
    pins->MoveLocalPins(arch.arch->GetTooth(9), 1.0f);
    EXPECT_TRUE(unchanged()) << "tooth 9 has no pins";
    pins->MoveLocalPins(nullptr, 1.0f);
    EXPECT_TRUE(unchanged());
    // With no mode given yet the stored mesial one is used.
    pins->MoveLocalPins(arch.arch->GetTooth(8), 0.5f);
    // For slot 8 mesial is -y here, so 2 becomes 1.5.
    EXPECT_FLOAT_EQ(pins->GetLocalPin(8, 0)[1], 1.5f);
}

}  // namespace
