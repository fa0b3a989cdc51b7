// Bookmarks: the record block and the bookmark file byte by byte, capture and
// apply on the sample arch, the places of the list, the tooth-move file, the
// bar's buttons and the note dialog.
#include "support/TreatmentFixtures.h"

#include "core/ByteIO.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/JawAssembly.h"
#include "model/PlantingTeethCollection.h"
#include "support/PlantingTestAccess.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "support/TempEnv.h"
#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/BookmarkList.h"
#include "treatment/BookmarkRecord.h"
#include "treatment/CDlgBookmark.h"
#include "treatment/PanelBookmarkList.h"
#include "treatment/TreatmentToolFactory.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using fixtures::Pose;

// The x shift held in the matrix itself. A MotionTransform also carries a recorded rotation and
// translation next to its matrix, and those can differ from it, so pose checks go through this.
double Shift(MotionTransform* t) { return t->GetMatrix()->GetElement(0, 3); }

// A record of jaw 0 with something distinct in every field.
std::unique_ptr<BookmarkRecord> FilledRecord() {
    auto r = std::make_unique<BookmarkRecord>();
    for (int slot = 0; slot < 40; ++slot) {
        MotionTransform* t = r->GetTransforms()[slot];
        // The matrix pose and the recorded values are set apart on purpose. The z shift in the
        // matrix is 1 + slot while the recorded z is 7, so a reader or writer that mixes the two
        // shows up, at slot 2 as 3 against 7.
        t->Copy(Pose(0.25 * slot, -0.5, 1.0 + slot, 3.0 * slot, 0, 1, 0));
        t->SetRotation(Vector3f(1.0f * slot, 2.0f, 3.0f));
        t->SetTranslation(Vector3f(0.25f * slot, -0.5f, 7.0f));
        // Every third slot is flagged: 0, 3, 6, 9 and so on. The tests below rely on this,
        // expecting slot 3 and slot 9 set and slot 4 clear.
        r->GetFlags()[slot] = slot % 3 == 0 ? 1 : 0;
    }
    r->GetJawTransform()->Copy(Pose(4, 5, 6, 10, 1, 0, 0));
    r->GetJawTransform()->SetTranslation(Vector3f(4, 5, 6));
    r->SetName("第3步 front");
    return r;
}

// The offset is a parameter of its own, so callers can pass a computed expression where the
// readers elsewhere are handed a named variable.
float FloatAt(const std::string& bytes, int offset) { return byteio::GetFloat(bytes.data(), offset); }

// The ids of the bar's shown buttons.
std::vector<int> ShownIds(BookmarkDataManagerActors& bar) {
    std::vector<int> ids;
    // Buttons are visited in array order, so expected lists must be written in that order too.
    // Button b carries id 100 + b in the tests that use this.
    for (int b = 0; b < BookmarkDataManagerActors::kButtons; ++b)
        if (bar.GetButtons()[b].GetVisibility()) ids.push_back(bar.GetButtons()[b].GetId());
    return ids;
}

// A block of an older layout from a record: slot entries of `entry` bytes
// (a transform of entry - 1 bytes and the flag), optionally the jaw, the name.
std::string OlderBlock(const BookmarkRecord& r, int floats, bool withJaw) {
    // The pieces are cut from the current block, whose entries are 89 bytes: 22 floats (16 of
    // matrix, 3 of recorded rotation, 3 of recorded translation) and the flag at byte 88. With 19
    // floats the recorded translation drops out and an entry is 77 bytes. With 22 floats and the
    // jaw the result equals the full block again.
    const std::string full = r.ToBytes();
    std::string block;
    for (int slot = 0; slot < 40; ++slot) {
        block += full.substr(89 * slot, 4 * floats);
        block += full[89 * slot + 88];
    }
    // Jaw and name are found at fixed places in the full block: 40 * 89 = 3560 for the jaw's 88
    // bytes, then 3648 for the 200-byte name, which ends the block at 3848.
    if (withJaw) block += full.substr(3560, 88);
    block += full.substr(3648, 200);
    return block;
}

// Records what the arch model hands its panel when it commits.
struct CommitLog : IArchCase {
    // Handed back from GetDentalArch; the fixture sets it before it gives this object to the arch.
    DentalArchAssembly* arch = nullptr;
    std::vector<std::string> calls;
    DentalArchAssembly* GetDentalArch() override { return arch; }
    std::string GetCaseNumber() const override { return "C12345"; }
    // Each change is a pair written as slot:code. The tests below see code 1 for a tooth newly
    // extracted and 2 for one restored, so "extractions(1) 20:1" reads as lower jaw, slot 20,
    // extracted.
    void UpdateToothExtraction(int jaw, const int (*changes)[2], int count) override {
        std::string s = "extractions(" + std::to_string(jaw) + ")";
        for (int i = 0; i < count; ++i) s += " " + std::to_string(changes[i][0]) + ":" + std::to_string(changes[i][1]);
        calls.push_back(s);
    }
    // Only the jaw and the number of moved teeth are logged. Which slots moved is not, so tests on
    // this string cannot tell one tooth from another.
    void UpdateAfterToothMove(int jaw, const int*, int count, bool) override {
        calls.push_back("moved(" + std::to_string(jaw) + ") " + std::to_string(count));
    }
};

}  // namespace

// ---- the record block ---------------------------------------------------------

TEST(BookmarkRecord, BlockRoundTripIsByteExactAndLaidOutAsTheFileHoldsIt) {
    auto r = FilledRecord();
    const std::string bytes = r->ToBytes();
    ASSERT_EQ(bytes.size(), 3848u);
    // The fixed size and the length of the string from ToBytes are checked separately, because
    // FromBytes is given both a byte count and a block length.
    EXPECT_EQ(BookmarkRecord::GetByteSize(), 3848);

    // Slot 2: its translation element at float 3, its flag after the 88 bytes.
    EXPECT_FLOAT_EQ(FloatAt(bytes, 89 * 2 + 4 * 3), 0.5f);
    EXPECT_FLOAT_EQ(FloatAt(bytes, 89 * 2 + 4 * 16), 2.0f);  // recorded rotation X
    EXPECT_FLOAT_EQ(FloatAt(bytes, 89 * 2 + 4 * 21), 7.0f);  // recorded translation Z
    // Slot 3 is a multiple of three and flagged, slot 4 is not. Neighbours with different flags
    // would reveal a stride that is off by one entry.
    EXPECT_EQ(bytes[89 * 3 + 88], 1);
    EXPECT_EQ(bytes[89 * 4 + 88], 0);
    EXPECT_FLOAT_EQ(FloatAt(bytes, 3560 + 4 * 7), 5.0f);     // jaw translation Y
    // The whole 200-byte field is compared, so the bytes behind the name count as well as the
    // name's own.
    EXPECT_EQ(bytes.substr(3648, 200), [] {
        char field[200];
        text::WriteGbkField(field, 200, "第3步 front");
        return std::string(field, 200);
    }());

    BookmarkRecord back;
    ASSERT_TRUE(back.FromBytes(bytes.data(), bytes.size(), 3848));
    // Writing the reread record once more compares all fields at once, the recorded rotations and
    // translations included, without naming each of them here.
    EXPECT_EQ(back.ToBytes(), bytes);
    EXPECT_EQ(back.GetName(), "第3步 front");
    EXPECT_EQ(back.GetFlag(9), 1);
}

TEST(BookmarkRecord, OlderLayoutsLoadWithoutJawTransform) {
    auto r = FilledRecord();
    struct Case {
        int length;
        int floats;
        bool withJaw;
    };
    // The third argument of FromBytes picks the layout by its length. 40 entries of 89 bytes and
    // the name make 3760, 40 of 77 and the name make 3280, and 3760 plus the 88 bytes of the jaw
    // make 3848.
    for (const Case& c : {Case{3760, 22, false}, Case{3280, 19, false}, Case{3848, 22, true}}) {
        SCOPED_TRACE(c.length);
        const std::string block = OlderBlock(*r, c.floats, c.withJaw);
        ASSERT_EQ(block.size(), static_cast<size_t>(c.length));
        BookmarkRecord back;
        back.GetJawTransform()->Copy(Pose(9, 9, 9));  // must not survive a block without the jaw
        ASSERT_TRUE(back.FromBytes(block.data(), block.size(), c.length));
        EXPECT_EQ(back.GetName(), "第3步 front");
        for (int slot : {0, 7, 39}) {
            MotionTransform* t = back.GetTransforms()[slot];
            // The poses are those of the file whatever the layout.
            EXPECT_TRUE(t->IsSamePose(r->GetTransforms()[slot])) << slot;
            EXPECT_EQ(back.GetFlag(slot), r->GetFlag(slot)) << slot;
            // 19-float transforms have no recorded translation.
            EXPECT_FLOAT_EQ(t->GetTranslation().z, c.floats == 19 ? 0.0f : 7.0f) << slot;
            // The recorded rotation lies in floats 16 to 18, inside even the 19-float transform,
            // so it is expected from all three layouts.
            EXPECT_FLOAT_EQ(t->GetRotation().y, 2.0f) << slot;
        }
        // A layout without the jaw has to reset the jaw transform, not skip it: the 9 mm set above
        // must read as 0 afterwards, in the matrix and in the recorded translation.
        EXPECT_EQ(Shift(back.GetJawTransform()), c.withJaw ? 4.0 : 0.0);
        EXPECT_FLOAT_EQ(back.GetJawTransform()->GetTranslation().x, c.withJaw ? 4.0f : 0.0f);
    }
}

TEST(BookmarkRecord, OnlyAFlagByteOfOneCountsAsExtracted) {
    auto r = FilledRecord();
    std::string bytes = r->ToBytes();
    // FilledRecord leaves slots 5 and 7 clear and sets slot 6. The values 2 and 0xFF must both
    // read as 0, so slot 6 loses its flag, while the 1 written to slot 7 gives that slot one.
    bytes[89 * 5 + 88] = 2;
    bytes[89 * 6 + 88] = static_cast<char>(0xFF);
    bytes[89 * 7 + 88] = 1;
    BookmarkRecord back;
    ASSERT_TRUE(back.FromBytes(bytes.data(), bytes.size(), 3848));
    EXPECT_EQ(back.GetFlag(5), 0);
    EXPECT_EQ(back.GetFlag(6), 0);
    EXPECT_EQ(back.GetFlag(7), 1);
}

TEST(BookmarkRecord, RefusesBlocksThatNoLayoutHoldsAndStaysAsItWas) {
    auto source = FilledRecord();
    const std::string bytes = source->ToBytes();
    struct Case {
        int length;
        size_t available;
    };
    // Two kinds of refusal are mixed here. In the first three the length is a known one but the
    // bytes run short, by a single byte in two of them. In the rest there are bytes enough but the
    // length matches no layout, including zero, a negative one and two that miss a known length by
    // one.
    for (const Case& c : {Case{3848, 3847}, Case{3760, 3000}, Case{3280, 3279}, Case{3500, 3848}, Case{0, 3848},
                          Case{-3848, 3848}, Case{3761, 3848}, Case{3849, 3848}}) {
        SCOPED_TRACE(std::to_string(c.length) + " / " + std::to_string(c.available));
        // Name and pose are filled in first so that a load which fails halfway would be seen.
        // FromBytes has to settle whether it accepts a block before it changes the record.
        BookmarkRecord r;
        r.SetName("kept");
        r.GetTransforms()[3]->Copy(Pose(1, 2, 3));
        EXPECT_FALSE(r.FromBytes(bytes.data(), c.available, c.length));
        EXPECT_EQ(r.GetName(), "kept");
        EXPECT_EQ(Shift(r.GetTransforms()[3]), 1.0);
    }
}

TEST(BookmarkRecord, NameKeepsWhatTheFieldHolds) {
    BookmarkRecord r;
    EXPECT_EQ(BookmarkRecord::GetNameSize(), 200);
    // 150 two-byte characters: 99 fit before the NUL.
    std::string chinese;
    for (int i = 0; i < 150; ++i) chinese += "牙";
    r.SetName(chinese);
    // The 99 characters take 198 bytes of GBK. Byte 199 stays unused, because half of a two-byte
    // character must not be kept.
    EXPECT_EQ(text::Utf8ToGbk(r.GetName()).size(), 198u);
    // With one-byte characters the field can be used up to the last place: 199 letters and the
    // NUL.
    r.SetName(std::string(250, 'a'));
    EXPECT_EQ(r.GetName(), std::string(199, 'a'));
    r.SetName("");
    EXPECT_EQ(r.GetName(), "");
}

// ---- the sample arch ---------------------------------------------------------

class Bookmarks : public ::testing::Test {
protected:
    // One arch serves all tests of this fixture. It is built at first use and not deleted, so
    // whatever a test changes on it stays until SetUp puts it back. A test that touches further
    // state of the arch needs a matching reset there.
    static fixtures::SampleArch& Sample() {
        static fixtures::SampleArch* sample = new fixtures::SampleArch(false);
        return *sample;
    }

    void SetUp() override {
        arch = Sample().arch;
        ASSERT_NE(arch, nullptr);
        panel.arch = arch;
        arch->SetCase(&panel);
        // Every tooth back, unmoved and in its jaw; no pending commits.
        for (int slot = 0; slot < 40; ++slot) {
            if (ToothActor* t = arch->GetTooth(slot)) {
                // The tooth leaves its extraction before its motion is reset, so the identity pose
                // is what remains at the end whatever the first call does to the motion.
                t->SetExtracted(false);
                t->GetMotionTransform()->Reset();
                t->UpdatePropPose();
            }
            // Planted teeth are removed as well, since Capture prefers their pose to that of the
            // tooth in the same slot.
            PlantingTestAccess::Put(*arch->GetPlantingTeeth(), slot, nullptr);
        }
        arch->UpperJaw->GetMotion()->Reset();
        arch->LowerJaw->GetMotion()->Reset();
        arch->ShowUpperJaw(true);
        arch->ShowLowerJaw(true);
        // Changes still pending from an earlier test would otherwise appear in this test's commit
        // log. Both clears rely on the members being arrays: for a pointer, sizeof would cover
        // just the first few bytes.
        std::memset(arch->ExtractionState, 0, sizeof arch->ExtractionState);
        std::memset(arch->MovedFlags, 0, sizeof arch->MovedFlags);
        std::filesystem::create_directories(caseDir.path() + "/Working Folder/BookMark");
        folder = caseDir.path() + "/Working Folder/BookMark/";
        list.SetCaseFolder(caseDir.path());
        list.SetCaseNumber("C12345");
    }
    void TearDown() override {
        // The planted actors leave the arch before the meshes they were made from are released
        // with the fixture.
        for (int slot = 0; slot < 40; ++slot) PlantingTestAccess::Put(*arch->GetPlantingTeeth(), slot, nullptr);
        // The arch outlives this fixture but the panel is a member of it, so the link has to be
        // cut here or the arch would be left with a dangling pointer.
        arch->SetCase(nullptr);
    }

    ToothActor* Tooth(int slot) { return arch->GetTooth(slot); }
    // Replaces the tooth's motion; calls do not add up. The turn grows with the shift, 5 degrees
    // per mm, so each mm gives a distinct pose and 0 gives the unmoved one. Move(5, 1.5) means 1.5
    // mm along x and 7.5 degrees about z. The arch's moved flag is not set by this.
    void Move(int slot, double mm) { Tooth(slot)->GetMotionTransform()->Copy(Pose(mm, 0, 0, 5 * mm, 0, 0, 1)); }
    std::string File(int index, int jaw) const { return BookmarkList::FilePath(folder, index, jaw); }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted to make the
        // comparisons stable.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Place n + 1 of the jaw filled by moving tooth `slot` to n mm.
    void Fill(int jaw, int slot, int count) {
        // Needs places 1 to count free and a tooth that belongs to the jaw. Each step has to be a
        // new state, because an unchanged one is refused as already saved. The tooth is left at
        // count mm. A failed ASSERT leaves this helper only, and the calling test goes on.
        for (int n = 1; n <= count; ++n) {
            Move(slot, n);
            ASSERT_EQ(jaw == 0 ? list.AddUpperBookmark(folder, arch, "") : list.AddLowerBookmark(folder, arch, ""), n);
        }
    }

    // Points to the shared sample; the fixture does not own it.
    DentalArchAssembly* arch = nullptr;
    CommitLog panel;
    testsupport::TempFolder caseDir;
    std::string folder;
    BookmarkList list;
    std::vector<vtkSmartPointer<vtkPolyData>> meshes;  // of planted teeth
};

TEST_F(Bookmarks, CaptureAndApplyTouchOnlyTheRecordsJaw) {
    // Slots 5 and 7 belong to the upper jaw, 20 and 22 to the lower. Each jaw gets one moved and
    // one extracted tooth, so that poses and flags can be checked on both sides of the border.
    Move(5, 1.5);
    Move(20, -2.0);
    Tooth(7)->SetExtracted(true);
    Tooth(22)->SetExtracted(true);
    arch->UpperJaw->GetMotion()->Copy(Pose(0, 0, 3));

    BookmarkRecord upper;
    // The jaw is chosen before the capture, which reads the slots of that jaw and leaves the
    // others at their defaults.
    upper.SetArch(0);
    upper.Capture(arch, "upper");
    EXPECT_EQ(upper.GetName(), "upper");
    EXPECT_EQ(Shift(upper.GetTransforms()[5]), 1.5);
    EXPECT_EQ(upper.GetFlag(7), 1);
    EXPECT_EQ(Shift(upper.GetTransforms()[20]), 0.0);  // lower slot untouched
    // Tooth 22 is extracted at this moment, but it is a lower one, so its flag stays clear in an
    // upper record.
    EXPECT_EQ(upper.GetFlag(22), 0);
    EXPECT_TRUE(upper.GetJawTransform()->IsSamePose(arch->UpperJaw->GetMotion()));

    // Everything changes; applying the upper record brings back only the upper jaw.
    Move(5, 0.2);
    Move(20, 4.0);
    Tooth(7)->SetExtracted(false);
    arch->UpperJaw->GetMotion()->Reset();
    arch->LowerJaw->GetMotion()->Copy(Pose(1, 0, 0));
    // The index is not 0, since jumping to place 0 resets the jaw where other places copy the
    // recorded jaw motion. The check for 3 mm further down depends on the copy.
    upper.SetIndex(3);
    upper.Apply(arch);
    EXPECT_EQ(Shift(Tooth(5)->GetMotionTransform()), 1.5);
    EXPECT_TRUE(Tooth(7)->IsExtracted());
    EXPECT_TRUE(Tooth(22)->IsExtracted());
    EXPECT_EQ(Shift(Tooth(20)->GetMotionTransform()), 4.0);
    EXPECT_EQ(arch->UpperJaw->GetMotion()->GetMatrix()->GetElement(2, 3), 3.0);
    EXPECT_EQ(Shift(arch->LowerJaw->GetMotion()), 1.0);
    // Applying marks the teeth of its own jaw as moved. Tooth 20 stands at 4 mm, but Move does not
    // set the flag and the upper record must not do so either.
    EXPECT_TRUE(arch->IsToothMoved(5));
    EXPECT_FALSE(arch->IsToothMoved(20));
}

TEST_F(Bookmarks, AToothExtractedNowButNotInTheBookmarkComesBackUnmoved) {
    BookmarkRecord r;
    r.SetArch(1);
    Move(25, 2.0);
    r.Capture(arch, "");
    // The record holds 2 mm and a clear flag for slot 25. With the tooth now extracted, Apply has
    // both a pose to set and an extraction to undo, and the checks below show which of the two
    // comes last.
    Tooth(25)->SetExtracted(true);
    r.SetIndex(1);
    r.Apply(arch);
    EXPECT_FALSE(Tooth(25)->IsExtracted());
    EXPECT_TRUE(Tooth(25)->GetVisibility());
    // Leaving the extraction resets the motion the record had just set.
    EXPECT_EQ(Shift(Tooth(25)->GetMotionTransform()), 0.0);
}

TEST_F(Bookmarks, PlantedTeethKeepTheirPoseInTheRecord) {
    PlantingTeethCollection* planted = arch->GetPlantingTeeth();
    // Gives the planted tooth its own copy of a mesh, kept alive by the fixture's list. Slot 16
    // has no tooth to copy from, so it borrows the mesh of slot 15.
    auto plant = [&](int slot) {
        meshes.push_back(vtkSmartPointer<vtkPolyData>::New());
        meshes.back()->DeepCopy(Tooth(slot == 16 ? 15 : slot)->GetMesh());
        PlantingTestAccess::Put(*planted, slot, DentalArchAssembly::CreateToothActor(meshes.back()));
        return planted->GetToothActor(slot);
    };
    ToothActor* inGap = plant(6);       // beside an extracted tooth
    ToothActor* alone = plant(16);      // in a slot without a tooth
    Tooth(6)->SetExtracted(true);
    // The extracted tooth gets 9 mm and the planted one beside it 2.5 mm, so the captured number
    // tells which of the two was read.
    Move(6, 9.0);
    inGap->GetMotionTransform()->Copy(Pose(2.5, 0, 0));
    alone->GetMotionTransform()->Copy(Pose(-1.5, 0, 0));

    BookmarkRecord r;
    r.SetArch(0);
    r.Capture(arch, "");
    EXPECT_EQ(Shift(r.GetTransforms()[6]), 2.5);
    // The flag still speaks of the extracted tooth in the slot while the pose is that of the
    // planted one. Slot 16 has no tooth to extract, so its flag stays 0.
    EXPECT_EQ(r.GetFlag(6), 1);
    EXPECT_EQ(Shift(r.GetTransforms()[16]), -1.5);
    EXPECT_EQ(r.GetFlag(16), 0);

    // The state just captured is recognised, planted teeth included.
    list.CreateOriginalStates(arch);
    EXPECT_EQ(list.AddUpperBookmark(folder, arch, ""), BookmarkList::kAlreadySaved);
    // Nothing but a planted tooth moves here, from -1.5 to 0.5 mm, and that must be enough for a
    // new state. The record r was captured earlier and keeps -1.5.
    alone->GetMotionTransform()->Copy(Pose(0.5, 0, 0));
    EXPECT_EQ(list.AddUpperBookmark(folder, arch, ""), 1);

    inGap->GetMotionTransform()->Reset();
    alone->GetMotionTransform()->Reset();
    r.SetIndex(1);
    r.Apply(arch);
    EXPECT_EQ(Shift(inGap->GetMotionTransform()), 2.5);
    EXPECT_EQ(Shift(Tooth(6)->GetMotionTransform()), 9.0);  // the extracted tooth is left alone
    EXPECT_EQ(Shift(alone->GetMotionTransform()), -1.5);
}

TEST_F(Bookmarks, AddingFindsThePlaceOrSaysWhyNot) {
    list.CreateOriginalStates(arch);
    // The opening state is held by place 0.
    EXPECT_EQ(list.AddUpperBookmark(folder, arch, ""), BookmarkList::kAlreadySaved);
    EXPECT_EQ(list.AddLowerBookmark(folder, arch, ""), BookmarkList::kAlreadySaved);
    // An extraction alone is a new state; the jaw's own motion too.
    Tooth(3)->SetExtracted(true);
    EXPECT_EQ(list.AddUpperBookmark(folder, arch, "x"), 1);
    arch->LowerJaw->GetMotion()->Copy(Pose(0, 1, 0));
    EXPECT_EQ(list.AddLowerBookmark(folder, arch, ""), 1);
    // This time the match is with place 1, saved a moment ago, so the search for duplicates covers
    // more than the opening state.
    EXPECT_EQ(list.AddLowerBookmark(folder, arch, ""), BookmarkList::kAlreadySaved);
    EXPECT_EQ(list.GetRecord(1, 0)->GetName(), "x");
    EXPECT_EQ(list.GetRecord(1, 0)->GetIndex(), 1);
    EXPECT_EQ(list.GetRecord(1, 1)->GetArch(), 1);
    // Place 0 is never written.
    EXPECT_EQ(Files(), (std::vector<std::string>{"bookmark_L_1.bk", "bookmark_U_1.bk"}));

}

// A bookmark whose file cannot be written would be gone at the next opening:
// its place stays empty, and the list says which file and why.
TEST_F(Bookmarks, ABookmarkThatCannotBeWrittenTakesNoPlace) {
    list.CreateOriginalStates(arch);
    std::filesystem::remove_all(folder);
    // A plain file where the folder should be makes opening any path below it fail with ENOTDIR.
    // The path is spelled out without the closing slash of `folder`, because it now has to name a
    // file.
    ASSERT_TRUE(files::ReplaceFile(caseDir.path() + "/Working Folder/BookMark", "not a folder"));
    Move(2, 1.0);
    EXPECT_EQ(list.AddUpperBookmark(folder, arch, ""), BookmarkList::kNotWritten);
    EXPECT_EQ(list.GetRecord(1, 0), nullptr);
    // The message has to carry the full path as well as the system's reason for the failure.
    EXPECT_NE(list.GetWriteError().find(File(1, 0)), std::string::npos) << list.GetWriteError();
    EXPECT_NE(list.GetWriteError().find(std::strerror(ENOTDIR)), std::string::npos) << list.GetWriteError();
    // Writable again, the same state takes the place it could not take.
    std::filesystem::remove(caseDir.path() + "/Working Folder/BookMark");
    std::filesystem::create_directories(folder);
    EXPECT_EQ(list.AddUpperBookmark(folder, arch, ""), 1);
    EXPECT_EQ(Files(), std::vector<std::string>{"bookmark_U_1.bk"});
}

TEST_F(Bookmarks, FullJawAnswersAllTakenBeforeTheDuplicateTest) {
    list.CreateOriginalStates(arch);
    // Fourteen is the number of places a jaw offers beside place 0. Tooth 20 is left at 14 mm, the
    // state of the last one.
    Fill(1, 20, 14);
    // The state equals place 14, but there is no free place to find it from.
    EXPECT_EQ(list.AddLowerBookmark(folder, arch, ""), BookmarkList::kAllTaken);
    // At 0 mm the jaw equals the opening state in place 0. The answer is still that all places are
    // taken, because the search for a free place comes first.
    Move(20, 0.0);
    EXPECT_EQ(list.AddLowerBookmark(folder, arch, ""), BookmarkList::kAllTaken);

    // Deleting place 3 frees it: the next bookmark goes there and into file 3.
    list.DeleteLowerBookmark(3);
    EXPECT_FALSE(std::filesystem::exists(File(3, 1)));
    EXPECT_EQ(list.GetRecord(3, 1), nullptr);
    // 30 mm is none of the 1 to 14 mm already held, so the new bookmark cannot be refused as a
    // duplicate.
    Move(20, 30.0);
    EXPECT_EQ(list.AddLowerBookmark(folder, arch, ""), 3);
    ASSERT_TRUE(std::filesystem::exists(File(3, 1)));
    // A second list reads the file, which shows that the new pose reached the disk and not just
    // the record in memory.
    BookmarkList reread;
    ASSERT_TRUE(reread.ReadFile(3, File(3, 1), 1));
    EXPECT_EQ(Shift(reread.GetRecord(3, 1)->GetTransforms()[20]), 30.0);

    // Place 0 is never deleted.
    list.DeleteLowerBookmark(0);
    EXPECT_NE(list.GetRecord(0, 1), nullptr);
}

TEST_F(Bookmarks, AJawWithoutTeethHasNoPlaceZeroAndCannotBeBookmarked) {
    // The lower teeth leave the slot table for this test only.
    struct Emptied {
        DentalArchAssembly* arch;
        ToothActor* kept[40] = {};
        explicit Emptied(DentalArchAssembly* a) : arch(a) {
            for (int slot = 17; slot < 40; ++slot) std::swap(kept[slot], arch->ToothSlots[slot]);
        }
        ~Emptied() {
            for (int slot = 17; slot < 40; ++slot) std::swap(kept[slot], arch->ToothSlots[slot]);
        }
    } emptied(arch);
    list.CreateOriginalStates(arch);
    EXPECT_NE(list.GetRecord(0, 0), nullptr);
    EXPECT_EQ(list.GetRecord(0, 1), nullptr);
    EXPECT_EQ(list.AddLowerBookmark(folder, arch, ""), BookmarkList::kNoTeeth);

    BookmarkDataManagerActors bar;
    bar.LoadImages();
    BookmarkList loaded;
    loaded.LoadAll(folder, &bar, arch);
    // Buttons 0 and 1 carry ids 100 and 101, and button 16, id 116, stands for the opening state
    // of the lower jaw. It stays hidden because a jaw without teeth has no such state.
    EXPECT_TRUE(bar.GetButtons()[0].GetVisibility());
    EXPECT_TRUE(bar.GetButtons()[1].GetVisibility());
    EXPECT_FALSE(bar.GetButtons()[16].GetVisibility());
}

TEST_F(Bookmarks, JumpingToPlaceZeroResetsTheJawJumpingToAPlaceCopiesIt) {
    arch->UpperJaw->GetMotion()->Copy(Pose(0, 0, 2));
    list.CreateOriginalStates(arch);  // place 0 remembers the jaw 2 mm up
    arch->UpperJaw->GetMotion()->Copy(Pose(0, 0, 5));
    // Tooth and jaw both differ from the opening state, so each jump below can be checked on the
    // two of them separately.
    Move(4, 1.0);
    ASSERT_EQ(list.AddUpperBookmark(folder, arch, ""), 1);

    arch->UpperJaw->GetMotion()->SetRotation(Vector3f(1, 2, 3));
    // The jaw goes to 0 mm and not to the 2 mm that place 0 remembers, while the tooth does follow
    // the record.
    list.ApplyUpperBookmark(0, arch, nullptr);
    EXPECT_EQ(arch->UpperJaw->GetMotion()->GetMatrix()->GetElement(2, 3), 0.0);
    EXPECT_FLOAT_EQ(arch->UpperJaw->GetMotion()->GetRotation().z, 3.0f);  // the recorded values stay
    EXPECT_EQ(Shift(Tooth(4)->GetMotionTransform()), 0.0);

    list.ApplyUpperBookmark(1, arch, nullptr);
    EXPECT_EQ(arch->UpperJaw->GetMotion()->GetMatrix()->GetElement(2, 3), 5.0);
    EXPECT_EQ(Shift(Tooth(4)->GetMotionTransform()), 1.0);
}

TEST_F(Bookmarks, JumpingCommitsTheJawEvenToAnEmptyPlace) {
    list.CreateOriginalStates(arch);
    Tooth(20)->SetExtracted(true);
    Move(21, 1.0);
    // Move changes just the motion, so the flag that makes the tooth count for the next commit is
    // set by hand.
    arch->SetToothMoved(21, true);
    panel.calls.clear();
    // There is no record to apply, so the teeth stay as they are and the pending changes are
    // handed to the case, the extraction before the move.
    list.ApplyLowerBookmark(9, arch, nullptr);  // place 9 is empty
    EXPECT_TRUE(Tooth(20)->IsExtracted());
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"extractions(1) 20:1", "moved(1) 1"}));

    // Back to the opening state: the extracted tooth returns and is committed as restored.
    panel.calls.clear();
    list.ApplyLowerBookmark(0, arch, nullptr);
    EXPECT_FALSE(Tooth(20)->IsExtracted());
    // The move call is expected here too, but the number of teeth in it is left open.
    ASSERT_EQ(panel.calls.size(), 2u);
    EXPECT_EQ(panel.calls[0], "extractions(1) 20:2");
}

TEST_F(Bookmarks, GetByButtonIdMapsTheBarsIds) {
    list.CreateOriginalStates(arch);
    Fill(0, 2, 2);
    Fill(1, 30, 1);
    struct Case {
        int id;
        int jaw;
        int index;  // -1: null
    };
    // Ids 101 to 115 are the upper places 0 to 14 and 116 to 130 the lower ones. So 103 gives 103
    // - 101 = upper place 2, and 117 gives lower place 1. 104 and 118 lie in range but their
    // places are empty. 100 and 131 are the nearest ids outside.
    for (const Case& c : {Case{101, 0, 0}, Case{102, 0, 1}, Case{103, 0, 2}, Case{104, 0, -1}, Case{116, 1, 0},
                          Case{117, 1, 1}, Case{118, 1, -1}, Case{100, 0, -1}, Case{131, 0, -1}, Case{0, 0, -1}}) {
        SCOPED_TRACE(c.id);
        const BookmarkRecord* r = list.GetByButtonId(c.id);
        if (c.index < 0) {
            EXPECT_EQ(r, nullptr);
        } else {
            ASSERT_NE(r, nullptr);
            // The pointers are compared, so the answer has to be the list's own record and not an
            // equal copy.
            EXPECT_EQ(r, list.GetRecord(c.index, c.jaw));
        }
    }
}

// ---- the file -----------------------------------------------------------------

TEST_F(Bookmarks, FileHeaderAndRoundTrip) {
    auto r = FilledRecord();
    r->SetIndex(4);
    // The header takes 16 bytes: ten for the case number, byte 10 for the jaw, byte 11 zero, and
    // the block length as an int at byte 12. The record block follows unchanged.
    ASSERT_TRUE(list.WriteFile(r.get(), File(4, 1), "C12345", 1));
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(File(4, 1), bytes));
    ASSERT_EQ(bytes.size(), 16u + 3848u);
    EXPECT_EQ(bytes.substr(0, 10), std::string("C12345\0\0\0\0", 10));
    EXPECT_EQ(bytes[10], 1);
    EXPECT_EQ(bytes[11], 0);
    int offset = 12;
    EXPECT_EQ(byteio::GetInt(bytes.data(), offset), 3848);
    EXPECT_EQ(bytes.substr(16), r->ToBytes());
    EXPECT_TRUE(std::filesystem::path(File(4, 1)).filename() == "bookmark_L_4.bk");

    // A case number of ten characters or more is cut to nine and its NUL.
    ASSERT_TRUE(list.WriteFile(r.get(), File(5, 0), "ABCDEFGHIJKL", 0));
    ASSERT_TRUE(files::ReadFile(File(5, 0), bytes));
    EXPECT_EQ(bytes.substr(0, 10), std::string("ABCDEFGHI\0", 10));

    BookmarkList other;
    ASSERT_TRUE(other.ReadFile(4, File(4, 1), 1));
    EXPECT_EQ(other.GetRecord(4, 1)->ToBytes(), r->ToBytes());
}

TEST_F(Bookmarks, DamagedFilesLeaveTheirPlaceEmpty) {
    auto r = FilledRecord();
    // A sound file is built by hand, not with WriteFile, so each case below differs from it in one
    // known way.
    std::string good(16, '\0');
    good[10] = 0;
    int offset = 12;
    byteio::PutInt(good.data(), offset, 3848);
    good += r->ToBytes();
    // Only the length in the header changes; the 3848 bytes behind it stay. So 3500 fails although
    // there are bytes enough, and 100000 fails because there are not.
    auto withLength = [&](int length) {
        std::string b = good;
        int o = 12;
        byteio::PutInt(b.data(), o, length);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"header cut", good.substr(0, 15)},
        {"block cut", good.substr(0, 16 + 3847)},
        {"header only", good.substr(0, 16)},
        {"unknown length", withLength(3500)},
        {"negative length", withLength(-1)},
        {"length past the end", withLength(100000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round replaces the same file and reads it into a new list, so no earlier record can
        // be mistaken for the result.
        ASSERT_TRUE(files::ReplaceFile(File(2, 0), c.bytes));
        BookmarkList l;
        EXPECT_FALSE(l.ReadFile(2, File(2, 0), 0));
        EXPECT_EQ(l.GetRecord(2, 0), nullptr);
    }
    BookmarkList l;
    EXPECT_FALSE(l.ReadFile(2, File(6, 0), 0));  // no such file

    // Trailing bytes after the block do no harm; another case's file loads too.
    std::string copied = good + "tail";
    std::memcpy(copied.data(), "OTHER\0\0\0\0\0", 10);
    copied[10] = 1;  // the header says lower; the name says upper
    ASSERT_TRUE(files::ReplaceFile(File(2, 0), copied));
    BookmarkDataManagerActors bar;
    bar.LoadImages();
    // The file name decides: bookmark_U_2 goes to upper place 2 although byte 10 says lower. Its
    // button is number 3, as upper place n has button n + 1. Button 2 belongs to place 1, which
    // has no file.
    l.LoadAll(folder, &bar, arch);
    ASSERT_NE(l.GetRecord(2, 0), nullptr);
    EXPECT_EQ(l.GetRecord(2, 0)->GetArch(), 0);
    EXPECT_EQ(l.GetRecord(2, 0)->GetIndex(), 2);
    EXPECT_TRUE(bar.GetButtons()[3].GetVisibility());
    EXPECT_FALSE(bar.GetButtons()[2].GetVisibility());
}

TEST_F(Bookmarks, PosesNoToothCanTakeAreRefusedInEveryLayout) {
    auto r = FilledRecord();
    auto file = [](const std::string& block) {
        std::string bytes(16, '\0');
        int offset = 12;
        byteio::PutInt(bytes.data(), offset, static_cast<int>(block.size()));
        return bytes + block;
    };
    struct Layout {
        int floats;
        bool withJaw;
    };
    for (const Layout& layout : {Layout{22, true}, Layout{22, false}, Layout{19, false}}) {
        const std::string block = OlderBlock(*r, layout.floats, layout.withJaw);
        SCOPED_TRACE(block.size());
        // Either 89 or 77 bytes, so one expression reaches the same float of a slot in each
        // layout.
        const int entry = 4 * layout.floats + 1;
        // The position counts from the start of the block. The 16 bytes of the header are put in
        // front after the change.
        auto withFloat = [&](int at, float v) {
            std::string b = block;
            std::memcpy(&b[at], &v, 4);
            return file(b);
        };
        // One float is spoiled at a time: floats 0 to 15 are the matrix, with 3 the x shift, and
        // 16 to 18 the recorded rotation. The values of 3.4e38 are still finite floats, so a test
        // for NaN and infinity alone would let them pass. 3600.5 lies just beyond the limit of 10
        // * 360 degrees.
        std::vector<std::pair<std::string, std::string>> cases = {
            {"NaN in a tooth's matrix", withFloat(entry * 5 + 4 * 5, NAN)},
            {"an x shift of 1e9 mm", withFloat(entry * 5 + 4 * 3, 1e9f)},
            {"a stretched tooth", withFloat(entry * 5 + 4 * 0, 3.0f)},
            {"a recorded turn of 1e9 degrees", withFloat(entry * 5 + 4 * 16, 1e9f)},
            {"a recorded turn of 3.4e38 degrees", withFloat(entry * 6 + 4 * 17, 3.4e38f)},
            {"a recorded turn of -3.4e38 degrees", withFloat(entry * 7 + 4 * 18, -3.4e38f)},
            {"a recorded turn past ten full turns", withFloat(entry * 5 + 4 * 16, 3600.5f)},
        };
        // The jaw follows the 40 entries, here at byte 3560. The two extra cases depend on the
        // layout: float 20 exists only in the 22-float transform, and in a 77-byte entry that
        // position would already fall into the next slot.
        if (layout.withJaw) cases.push_back({"NaN in the jaw's matrix", withFloat(entry * 40 + 4 * 7, NAN)});
        if (layout.floats == 22) cases.push_back({"a recorded shift of 1e9 mm", withFloat(entry * 5 + 4 * 20, 1e9f)});
        for (const auto& [what, bytes] : cases) {
            SCOPED_TRACE(what);
            // The unspoiled file is read first. That shows the layout itself is accepted, so the
            // refusal comes from the one float, and it gives the place a record that the failed
            // read must leave untouched.
            ASSERT_TRUE(files::ReplaceFile(File(2, 0), file(block)));
            BookmarkList l;
            ASSERT_TRUE(l.ReadFile(2, File(2, 0), 0));
            const std::string before = l.GetRecord(2, 0)->ToBytes();
            ASSERT_TRUE(files::ReplaceFile(File(2, 0), bytes));
            EXPECT_FALSE(l.ReadFile(2, File(2, 0), 0));
            EXPECT_EQ(l.GetRecord(2, 0)->ToBytes(), before);
            // The same block goes straight to the record, past the header, so the refusal is shown
            // to lie in FromBytes and not just in the list.
            BookmarkRecord record;
            EXPECT_FALSE(record.FromBytes(bytes.data() + 16, bytes.size() - 16, static_cast<int>(block.size())));
        }
    }
}

TEST_F(Bookmarks, LoadAllShowsTheButtonsOfWhatItRead) {
    list.CreateOriginalStates(arch);
    Fill(0, 2, 2);
    Fill(1, 30, 1);
    list.DeleteUpperBookmark(1);
    BookmarkDataManagerActors bar;
    bar.LoadImages();
    BookmarkList loaded;
    loaded.LoadAll(folder, &bar, arch);
    // Id 102 is missing because upper place 1 was deleted along with its file. 101 and 116 are
    // shown even though the loaded list holds no record for place 0 yet.
    EXPECT_EQ(ShownIds(bar), (std::vector<int>{100, 101, 103, 116, 117}));
    EXPECT_EQ(loaded.GetRecord(0, 0), nullptr);  // place 0 comes from CreateOriginalStates
    EXPECT_EQ(Shift(loaded.GetRecord(2, 0)->GetTransforms()[2]), 2.0);
}

TEST_F(Bookmarks, NoteRewriteAndSaveAll) {
    list.CreateOriginalStates(arch);
    Fill(0, 2, 2);
    BookmarkRecord* second = list.GetRecord(2, 0);
    // The record belongs to the list, so the new name is changed in place. It reaches the file
    // with the save that follows, under the name given by the record's index and jaw.
    second->SetName("移动后");
    list.SaveOrDeleteFile(folder, second, second->GetArch());
    BookmarkList reread;
    ASSERT_TRUE(reread.ReadFile(2, File(2, 0), 0));
    EXPECT_EQ(reread.GetRecord(2, 0)->GetName(), "移动后");
    list.SaveOrDeleteFile(folder, nullptr, 0);  // nothing to name a file after

    // SaveAll writes the held places and removes files of empty ones.
    ASSERT_TRUE(files::ReplaceFile(File(9, 1), "stale"));
    std::filesystem::remove(File(1, 0));
    list.SaveAll(folder);
    EXPECT_EQ(Files(), (std::vector<std::string>{"bookmark_U_1.bk", "bookmark_U_2.bk"}));
}

// ---- the tooth-move file -------------------------------------------------------

TEST_F(Bookmarks, MoveFileActsAfterThePresentMotion) {
    // Four bytes lead the file, then come 40 entries of 89 bytes with the same stride as in a
    // record block, 3564 bytes in all. The byte behind each transform stays 0 here.
    std::string bytes(4 + 40 * 89, '\0');
    for (int slot = 0; slot < 40; ++slot) {
        auto t = Pose(0, 0.5 * slot, 0);
        // The position is worked out anew for each slot, so it does not matter where WriteBytes
        // leaves it.
        int offset = 4 + 89 * slot;
        t->WriteBytes(bytes.data(), offset);
    }
    const std::string path = caseDir / "toothmove.matdat";
    // A short file changes nothing.
    ASSERT_TRUE(files::ReplaceFile(path, bytes.substr(0, bytes.size() - 1)));
    // The quarter turn makes the order of the two motions visible. A file that is refused must
    // leave y at 0, which is checked after each failed attempt.
    Tooth(10)->GetMotionTransform()->Copy(Pose(0, 0, 0, 90, 0, 0, 1));
    EXPECT_FALSE(list.ApplyMoveFile(path, arch));
    EXPECT_FALSE(list.ApplyMoveFile(caseDir / "missing.matdat", arch));
    EXPECT_NEAR(Tooth(10)->GetMotionTransform()->GetMatrix()->GetElement(1, 3), 0.0, 1e-9);

    // So does a move of 1e9 mm for the last slot: the file is taken whole or not at all.
    std::string far = bytes;
    const float shift = 1e9f;
    // Float 7 of a transform is its y shift. The bad value sits in slot 39, so a loader that moved
    // teeth while still reading would already have changed tooth 10 when it found it.
    std::memcpy(&far[4 + 89 * 39 + 4 * 7], &shift, 4);
    ASSERT_TRUE(files::ReplaceFile(path, far));
    EXPECT_FALSE(list.ApplyMoveFile(path, arch));
    EXPECT_NEAR(Tooth(10)->GetMotionTransform()->GetMatrix()->GetElement(1, 3), 0.0, 1e-9);

    ASSERT_TRUE(files::ReplaceFile(path, bytes));
    EXPECT_TRUE(list.ApplyMoveFile(path, arch));
    // The file's shift is not turned by the tooth's rotation: it comes after it.
    EXPECT_NEAR(Tooth(10)->GetMotionTransform()->GetMatrix()->GetElement(1, 3), 5.0, 1e-6);
    // Had the shift been applied before the turn, the 5 mm would lie along x and y would be near
    // 0. Slot 10 gets 0.5 * 10 = 5 mm, slot 25 gets 12.5 mm.
    EXPECT_NEAR(Tooth(10)->GetMotionTransform()->GetMatrix()->GetElement(0, 3), 0.0, 1e-6);
    EXPECT_NEAR(Tooth(25)->GetMotionTransform()->GetMatrix()->GetElement(1, 3), 12.5, 1e-6);
    EXPECT_TRUE(arch->IsToothMoved(25));
}

// ---- the bar ----------------------------------------------------------------------

TEST_F(Bookmarks, BarShowsOnlyHeldPlacesOfShownJaws) {
    BookmarkDataManagerActors bar;
    bar.LoadImages();
    PanelBookmarkList panelList(&bar);
    panelList.LoadAll(folder, arch);
    // The places 0 exist only after this call. Without them the bar would have no opening states
    // to show for ids 101 and 116.
    panelList.CreateOriginalStates();
    bar.SetBookmarks(&panelList);
    auto shown = [&] { return ShownIds(bar); };
    bar.HideAll();
    // A place without a bookmark changes nothing, also when asked to hide.
    bar.ShowUpperButton(3, true);
    bar.SetButtonVisible(4, true);
    bar.ShowUpperButton(3, false);
    bar.ShowLowerButton(-1, true);
    bar.ShowLowerButton(15, true);
    EXPECT_EQ(shown(), (std::vector<int>{104}));

    bar.HideAll();
    Move(2, 1.0);
    ASSERT_EQ(panelList.AddBookmark(0, folder, ""), 1);
    bar.ShowPlaceButton(0, 1, true);
    EXPECT_EQ(shown(), (std::vector<int>{102}));

    bar.SetVisible(true);
    EXPECT_EQ(shown(), (std::vector<int>{100, 101, 102, 116}));
    arch->ShowUpperJaw(false);
    bar.SetVisible(false);
    EXPECT_EQ(shown(), std::vector<int>{});
    // With the upper jaw hidden its buttons 101 and 102 stay away, although their places are held.
    bar.SetVisible(true);
    EXPECT_EQ(shown(), (std::vector<int>{100, 116}));
    // Showing one jaw goes by the argument and not by what the arch shows: the upper jaw is still
    // hidden here, yet its buttons appear and 116 goes.
    bar.ShowOneJaw(true);
    EXPECT_EQ(shown(), (std::vector<int>{100, 101, 102}));

    // Without a case nothing shows.
    bar.SetBookmarks(nullptr);
    bar.HideAll();
    bar.SetVisible(true);
    EXPECT_EQ(shown(), std::vector<int>{});
}

TEST_F(Bookmarks, AToolFactorysListShowsOnThatFactorysBarOnly) {
    // The bookmark is made through the fixture's list and so lands on disk, where the list from
    // the factory finds it.
    Fill(0, 2, 1);
    // Each window has its own tool factory; the other window's bar is made last.
    TreatmentToolFactory mine, other;
    std::unique_ptr<IBookmarkBarTool> myBar = mine.CreateBookmarkBar();
    std::unique_ptr<IBookmarkBarTool> otherBar = other.CreateBookmarkBar();
    ASSERT_NE(mine.GetBookmarkBar(), nullptr);
    ASSERT_NE(other.GetBookmarkBar(), nullptr);
    myBar->LoadImages();
    otherBar->LoadImages();

    // This list is made after both bars exist. Were bars found through something shared by the
    // factories, it could attach itself to the other window's bar, which was made last.
    std::unique_ptr<IBookmarkList> made = mine.MakeBookmarkList();
    ASSERT_NE(made, nullptr);
    made->LoadAll(folder, arch);
    EXPECT_EQ(ShownIds(*mine.GetBookmarkBar()), (std::vector<int>{100, 101, 102, 116}));
    EXPECT_NE(mine.GetBookmarkBar()->GetBookmarkList(), nullptr);
    EXPECT_EQ(ShownIds(*other.GetBookmarkBar()), std::vector<int>{});
    EXPECT_EQ(other.GetBookmarkBar()->GetBookmarkList(), nullptr);
    EXPECT_EQ(made->GetDentalArch(), arch);
}

TEST(BookmarkBar, HoverShowsTheLabelOfTheOpeningState) {
    BookmarkDataManagerActors bar;
    bar.LoadImages();
    ImageButton* b = bar.GetButtons();
    // Two digits, one per label, as VTK reports visibility as a number. "10" means that the upper
    // opening state's label shows and the lower one's does not.
    auto labels = [&] { return std::to_string(bar.GetLabel(0).GetVisibility()) + std::to_string(bar.GetLabel(1).GetVisibility()); };
    struct Step {
        ImageButton* hovered;
        const char* labels;
    };
    // From 101 straight to 116; off the bar and back onto the same button.
    for (const Step& s : {Step{&b[1], "10"}, Step{&b[1], "10"}, Step{&b[16], "01"}, Step{&b[5], "00"},
                          Step{&b[16], "01"}, Step{nullptr, "00"}, Step{&b[16], "01"}, Step{&b[1], "10"}}) {
        bar.UpdateHover(s.hovered);
        EXPECT_EQ(labels(), s.labels) << (s.hovered ? s.hovered->GetId() : 0);
    }
}

// ---- the note dialog -------------------------------------------------------------

TEST(BookmarkNoteDialog, SaveHandsOutTheTrimmedNote) {
    // Qt needs an application object before the first widget is made.
    platform::EnsureApplication();
    struct Case {
        const char* handedIn;
        const char* typed;  // null: left as handed in
        bool saveButton;    // else Return
        const char* note;
    };
    // White space goes at both ends while the line break inside the note stays, and a note of
    // blanks alone becomes empty.
    for (const Case& c : {Case{"上颌 第二步", nullptr, true, "上颌 第二步"}, Case{"", "  front\nteeth \t", true,
                          "front\nteeth"}, Case{"old", "    ", false, ""}}) {
        SCOPED_TRACE(c.handedIn);
        CDlgBookmark dlg;
        dlg.SetNote(c.handedIn);
        std::string shown, limit, save, cancel, title;
        bool named = false;
        // This runs while DoModal is showing the dialog. It copies the texts out, since the
        // widgets should be looked at while the dialog is open and the checks come after it has
        // closed.
        platform::Responder answer([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            auto* d = static_cast<CDlgBookmark*>(p.dialog);
            QDialog* w = d->GetDialogWidget();
            title = w->windowTitle().toStdString();
            for (QLabel* label : w->findChildren<QLabel*>())
                if (label->buddy() == d->GetNoteEdit() && !label->text().isEmpty()) named = true;
            shown = d->GetNoteEdit()->toPlainText().toStdString();
            limit = w->findChild<QLabel*>("1323")->text().toStdString();
            save = w->findChild<QPushButton*>("1000")->text().toStdString();
            cancel = w->findChild<QPushButton*>("2")->text().toStdString();
            // Typing is done after the handed-in text has been read, so `shown` holds what SetNote
            // put there.
            if (c.typed) d->GetNoteEdit()->setPlainText(QString::fromUtf8(c.typed));
            if (c.saveButton) w->findChild<QPushButton*>("1000")->click();
            return platform::Answer::Id(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(shown, c.handedIn);
        // The dialog says what it edits and how long the name may be.
        EXPECT_EQ(title, CDlgBookmark::kTitle);
        EXPECT_TRUE(named) << "no label names the edit";
        EXPECT_EQ(limit, CDlgBookmark::kLimitCaption);
        EXPECT_EQ(save, "Save");
        EXPECT_EQ(cancel, "Cancel");
        EXPECT_EQ(dlg.GetResult(), 1);
        EXPECT_EQ(dlg.GetNote(), c.note);
    }
}

TEST(BookmarkNoteDialog, LongNotesCannotBeTypedAndCancelHandsOutNothing) {
    platform::EnsureApplication();
    CDlgBookmark dlg;
    dlg.SetNote("kept");
    int length = 0;
    platform::Responder answer([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        QPlainTextEdit* edit = static_cast<CDlgBookmark*>(p.dialog)->GetNoteEdit();
        // 190 and 20 characters are offered, 210 in all, in two steps. The second arrives by
        // insertion, as typing or pasting would. The edit must end up with exactly kMaxNoteLength
        // characters, counted in Qt's UTF-16 units and not in GBK bytes.
        edit->setPlainText(QString(190, QChar(0x7259)));
        edit->insertPlainText(QString(20, QChar('x')));
        length = edit->toPlainText().size();
        return platform::Answer::Cancel();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(length, CDlgBookmark::kMaxNoteLength);
    // After a cancel the result is 0 and the note empty. The text handed in is not returned
    // either, so a caller has to look at the result before it uses the note.
    EXPECT_EQ(dlg.GetResult(), 0);
    EXPECT_EQ(dlg.GetNote(), "");
}

TEST(BookmarkNoteDialog, TimeTextAndLogFile) {
    const std::string time = CDlgBookmark::GetTimeText();
    // One space and 19 characters, which fits a date and time such as " 2000-01-31 12:30:45": the
    // first dash at 5, the first colon at 14. The size is asserted first because the lines below
    // index into the text.
    ASSERT_EQ(time.size(), 20u);
    EXPECT_EQ(time[0], ' ');
    EXPECT_EQ(time[5], '-');
    EXPECT_EQ(time[14], ':');

    testsupport::TempFolder dir;
    CDlgBookmark dlg;
    dlg.SetFolder(dir.path());
    dlg.CreateLogFile();
    // SetFolder was given a directory, but after CreateLogFile the same getter returns the path of
    // the log file inside it.
    EXPECT_EQ(dlg.GetFolder(), dir / "RX.txt");
    EXPECT_TRUE(std::filesystem::exists(dir / "RX.txt"));
}
