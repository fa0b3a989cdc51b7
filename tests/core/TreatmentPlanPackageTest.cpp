/*
 * Exercises the treatment plan package end to end: plans of one case folder are packed into a
 * single .Rx file, and that file is imported into another case folder. The fixture builds
 * throwaway cases, exports with a version and case number that its default open case accepts, and
 * records the message boxes raised on the way. Tests compare raw header bytes at fixed offsets,
 * then compare folder snapshots from before and after, so that a refused import or write is shown
 * to leave files as they were. The last tests cover name handling that needs no package file.
 */
#include "core/TreatmentPlanPackage.h"

#include "platform/ui.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDone =
    "The treatment plans in this package has been imported to TP list and can be accessed directly from the TP "
    "list laterly.";

// Copying through memcpy avoids alignment and aliasing trouble. The value is taken in the host's
// byte order, and the caller must make sure that offset + 4 lies within the string.
std::int32_t IntAt(const std::string& bytes, int offset) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}
void SetIntAt(std::string& bytes, int offset, std::int32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }
// Reads up to the first NUL at or after the offset. A field filled to its last byte would run on
// into the next one, so this suits only fields that hold a terminator.
std::string TextAt(const std::string& bytes, int offset) { return std::string(bytes.c_str() + offset); }

class TreatmentPlanPackageTest : public ::testing::Test {
protected:
    // A case folder with both plan folders, Data.dat and toothbutton.tb.
    fs::path MakeCase(const std::string& name) {
        const fs::path c = dir_.path() / name;
        fs::create_directories(c / "Working Folder" / "Treatment" / "UpArch");
        fs::create_directories(c / "Working Folder" / "Treatment" / "DownArch");
        TestFolder::WriteFile(c / "Working Folder" / "Treatment" / "Data.dat", "data of " + name);
        // The explicit length of 4 keeps the NUL and the byte after it; without it the string
        // would end at "tb". The embedded NUL exposes a copy that treats the file as text, and the
        // case name makes each case's content distinct.
        TestFolder::WriteFile(c / "Working Folder" / "toothbutton.tb", std::string("tb\0\1", 4) + name);
        return c;
    }
    static fs::path UpArch(const fs::path& c) { return c / "Working Folder" / "Treatment" / "UpArch"; }
    static fs::path DownArch(const fs::path& c) { return c / "Working Folder" / "Treatment" / "DownArch"; }

    // Exports the given plans of `from` into a package.
    std::string Export(const fs::path& from, const std::string& up, const std::string& down, float dataVersion) {
        // The output path is the same for each call, so a second export within one test replaces
        // the first package. The case number 10001 and version 3.5.1 match openCase_, which lets
        // an import succeed unless the test changes one of them.
        TreatmentPlanPackage package;
        package.SetUpArchPlanFile((UpArch(from) / up).string());
        package.SetDownArchPlanFile((DownArch(from) / down).string());
        package.SetProgramFolder(from.string());
        const fs::path out = dir_.path() / "plan.Rx";
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(package.Write("10001", out.string(), OpenCaseInfo("3.5.1", "10001", dataVersion)))
            << package.GetMessage();
        return out.string();
    }

    // The texts of the message boxes shown so far.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const platform::Prompt& p : boxes_.Prompts()) texts.push_back(p.text);
        return texts;
    }

    TestFolder dir_;
    // Agrees with what Export stamps into the header; tests of refusal build their own differing
    // values instead.
    const OpenCaseInfo openCase_{"3.5.1", "10001", 2.0f};
    // Answers each message box with OK so that no test waits for a user, and leaves other kinds of
    // prompt unanswered. The recorded prompts are what Shown reads.
    platform::Responder boxes_{[](const platform::Prompt& p) -> std::optional<platform::Answer> {
        if (p.kind != platform::PromptKind::MessageBox) return std::nullopt;
        return platform::Answer::Id(IDOK);
    }};
};

TEST_F(TreatmentPlanPackageTest, ExportedPlansImportIntoAnotherCaseByteForByte) {
    const fs::path a = MakeCase("a"), b = MakeCase("b");
    // The upper plan holds a NUL and a 0xff byte within its 18 bytes, so truncation at a NUL or a
    // text conversion would show up in the comparison.
    const std::string upPlan("upper plan\0\xff bytes", 18), downPlan(1000, '\x7f');
    TestFolder::WriteFile(UpArch(a) / "Plan 1", upPlan);
    TestFolder::WriteFile(DownArch(a) / "lower", downPlan);
    TestFolder::WriteFile(UpArch(b) / "Plan 1", "an existing plan of b");

    const std::string rx = TestFolder::ReadFile(Export(a, "Plan 1", "lower", 2.0f));
    const std::string data = TestFolder::ReadFile(a / "Working Folder" / "Treatment" / "Data.dat");
    const std::string tb = TestFolder::ReadFile(a / "Working Folder" / "toothbutton.tb");
    // Header fields and the contents packed back to back from byte 300.
    ASSERT_EQ(rx.size(), 300 + upPlan.size() + downPlan.size() + data.size() + tb.size());
    EXPECT_EQ(TextAt(rx, 0), "10001");
    EXPECT_EQ(TextAt(rx, 10), "3.5.1");
    // From here the header repeats a record of 56 bytes, a 52-byte name followed by a 4-byte size:
    // names at 20, 76, 132 and 188, sizes at 72, 128, 184 and 240. The contents follow in the same
    // order.
    EXPECT_EQ(TextAt(rx, 20), "Plan 1");
    EXPECT_EQ(IntAt(rx, 72), static_cast<int>(upPlan.size()));
    EXPECT_EQ(TextAt(rx, 76), "lower");
    EXPECT_EQ(IntAt(rx, 128), 1000);
    EXPECT_EQ(TextAt(rx, 132), "Data.dat");
    EXPECT_EQ(IntAt(rx, 184), static_cast<int>(data.size()));
    EXPECT_EQ(TextAt(rx, 188), "toothbutton.tb");
    EXPECT_EQ(IntAt(rx, 240), static_cast<int>(tb.size()));
    EXPECT_EQ(rx.substr(300), upPlan + downPlan + data + tb);

    TreatmentPlanPackage importer;
    importer.SetProgramFolder(b.string());
    ASSERT_TRUE(importer.Import((dir_.path() / "plan.Rx").string(), openCase_)) << importer.GetMessage();
    // Case b already has a "Plan 1", so the import picks a fresh name instead of overwriting it,
    // while "lower" is free and stays. Data.dat and toothbutton.tb are handled differently: the
    // package's copies replace those of b.
    EXPECT_EQ(importer.GetImportedUpArchPlan(), "Plan 1(1)");
    EXPECT_EQ(importer.GetImportedDownArchPlan(), "lower");
    EXPECT_EQ(importer.GetMessage(), std::string(" <Plan 1(1)>  <lower> ") + kDone);
    EXPECT_EQ(Shown(), std::vector<std::string>{importer.GetMessage()});  // writing showed nothing
    EXPECT_EQ(TestFolder::ReadFile(UpArch(b) / "Plan 1(1)"), upPlan);
    EXPECT_EQ(TestFolder::ReadFile(UpArch(b) / "Plan 1"), "an existing plan of b");
    EXPECT_EQ(TestFolder::ReadFile(DownArch(b) / "lower"), downPlan);
    EXPECT_EQ(TestFolder::ReadFile(b / "Working Folder" / "Treatment" / "Data.dat"), data);
    EXPECT_EQ(TestFolder::ReadFile(b / "Working Folder" / "toothbutton.tb"), tb);
    // No temporary file is left behind.
    EXPECT_EQ(TestFolder::Snapshot(b).size(), 5u);
}

TEST_F(TreatmentPlanPackageTest, UpperPlanOnlyAndRepeatedImportsGetFreshNames) {
    const fs::path a = MakeCase("a"), b = MakeCase("b");
    TestFolder::WriteFile(UpArch(a) / "P", "plan P");
    // Without Data.dat the export still succeeds and records size 0, and an import of that package
    // must leave the target's own Data.dat alone.
    fs::remove(a / "Working Folder" / "Treatment" / "Data.dat");
    // A jaw without a plan gives just its folder, which is not packed.
    const std::string rxPath = Export(a, "P", "", 2.0f);
    const std::string rx = TestFolder::ReadFile(rxPath);
    EXPECT_EQ(IntAt(rx, 128), 0);
    EXPECT_EQ(TextAt(rx, 76), "");
    EXPECT_EQ(IntAt(rx, 184), 0);

    const std::string dataBefore = TestFolder::ReadFile(b / "Working Folder" / "Treatment" / "Data.dat");
    TreatmentPlanPackage importer;
    importer.SetProgramFolder(b.string());
    // One importer takes in the same package three times. Each pass finds the names of the earlier
    // ones taken, giving P, P(1) and P(2), and the message must describe the latest import only.
    for (const char* expected : {"P", "P(1)", "P(2)"}) {
        ASSERT_TRUE(importer.Import(rxPath, openCase_)) << importer.GetMessage();
        EXPECT_EQ(importer.GetImportedUpArchPlan(), expected);
        EXPECT_EQ(importer.GetImportedDownArchPlan(), "");
        EXPECT_EQ(importer.GetMessage(), std::string(" <") + expected + "> " + kDone);
        EXPECT_EQ(TestFolder::ReadFile(UpArch(b) / expected), "plan P");
    }
    EXPECT_TRUE(fs::is_empty(DownArch(b)));
    EXPECT_EQ(TestFolder::ReadFile(b / "Working Folder" / "Treatment" / "Data.dat"), dataBefore);
}

TEST_F(TreatmentPlanPackageTest, AttachmentFileIsPackedOnlyForDataVersionsBelowThree) {
    const fs::path a = MakeCase("a");
    TestFolder::WriteFile(UpArch(a) / "P", "plan");
    // The limit itself belongs to the upper side: 2.9 packs the attachment file, 3.0 and 3.5 do
    // not.
    for (float version : {2.9f, 3.0f, 3.5f}) {
        // No file called "none" exists in DownArch; the export succeeds and that jaw adds no
        // bytes.
        const std::string rx = TestFolder::ReadFile(Export(a, "P", "none", version));
        EXPECT_EQ(TextAt(rx, 188), version < 3.0f ? "toothbutton.tb" : "") << version;
        EXPECT_EQ(IntAt(rx, 240) > 0, version < 3.0f) << version;
        // The 4 is the length of "plan", so the file holds the header, the upper plan and the two
        // optional files, with nothing in between.
        EXPECT_EQ(rx.size(), 300 + 4 + static_cast<std::size_t>(IntAt(rx, 184)) + IntAt(rx, 240));
    }
}

TEST_F(TreatmentPlanPackageTest, WrongVersionOrForeignCaseIsRefusedWithoutChanges) {
    const fs::path a = MakeCase("a"), b = MakeCase("b");
    TestFolder::WriteFile(UpArch(a) / "P", "plan");
    const std::string rxPath = Export(a, "P", "", 2.0f);
    const auto before = TestFolder::Snapshot(b);

    // Each row departs from the exported package in one value. "3.5" is a prefix of "3.5.1" and is
    // still refused, so versions must match in full. In the last row the message names the
    // package's case, 10001, not the open one, 10002.
    struct Case {
        OpenCaseInfo openCase;
        const char* message;
    } cases[] = {
        {OpenCaseInfo("3.5.2", "10001", 2.0f), "版本信息不对"},
        {OpenCaseInfo("3.5", "10001", 2.0f), "版本信息不对"},
        {OpenCaseInfo("3.5.1", "10002", 2.0f),
         "This treatment plan belongs to case 10001 treatment plan,cannot be unpacked"},
    };
    for (const Case& c : cases) {
        TreatmentPlanPackage importer;
        importer.SetProgramFolder(b.string());
        EXPECT_FALSE(importer.Import(rxPath, c.openCase));
        EXPECT_EQ(importer.GetMessage(), c.message);
        EXPECT_EQ(Shown().back(), c.message);
        EXPECT_EQ(importer.GetImportedUpArchPlan(), "");
        EXPECT_EQ(TestFolder::Snapshot(b), before);
    }
}

TEST_F(TreatmentPlanPackageTest, DamagedHeadersAreRefusedBeforeAnyFileIsWritten) {
    const fs::path a = MakeCase("a"), b = MakeCase("b");
    TestFolder::WriteFile(UpArch(a) / "P", "plan");
    TestFolder::WriteFile(DownArch(a) / "Q", "lower plan");
    const std::string good = TestFolder::ReadFile(Export(a, "P", "Q", 2.0f));
    fs::create_directories(dir_.path() / "outside");
    // Taken over the whole temporary folder rather than just b, so a file written beside the
    // target case would be noticed too.
    const auto before = TestFolder::Snapshot(dir_.path());

    // Builds a damage function that runs later, so offset and name are captured by value. The
    // whole 52-byte field is cleared first; otherwise the tail of a longer old name could follow
    // the new one. Names must stay within 51 bytes to keep a terminator.
    const auto setName = [](int offset, const std::string& name) {
        return [=](std::string& rx) {
            std::memset(rx.data() + offset, 0, 52);
            std::memcpy(rx.data() + offset, name.data(), name.size());
        };
    };
    // Offsets refer to the header records: 72, 128, 184 and 240 are sizes, 20 and 76 are plan
    // names. The two sizes of 0x7fffffff add up to 4294967294, which wraps to -2 in 32 signed
    // bits, so a check on such a sum would pass. The fills with 'a', '1' and '3' occupy a field to
    // its last byte, leaving no NUL. The byte 0x81 opens a two-byte GBK character whose second
    // byte is absent.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"shorter than a header", [](std::string& rx) { rx.resize(299); }},
        {"contents cut short", [](std::string& rx) { rx.pop_back(); }},
        {"negative size", [](std::string& rx) { SetIntAt(rx, 72, -4); }},
        {"size past the end", [](std::string& rx) { SetIntAt(rx, 128, 0x7fffffff); }},
        {"sizes that overflow together",
         [](std::string& rx) { SetIntAt(rx, 184, 0x7fffffff), SetIntAt(rx, 240, 0x7fffffff); }},
        {"upper name climbing out", setName(20, "../../../outside/x")},
        {"lower name climbing out on Windows", setName(76, "..\\..\\outside\\x")},
        {"absolute name", setName(20, "/tmp/x")},
        {"drive name", setName(76, "C:x")},
        {"name of dots", setName(20, "..")},
        {"empty name of a packed plan", setName(20, "")},
        {"name without a NUL", [](std::string& rx) { std::memset(rx.data() + 76, 'a', 52); }},
        {"case tag without a NUL", [](std::string& rx) { std::memset(rx.data(), '1', 10); }},
        {"version without a NUL", [](std::string& rx) { std::memset(rx.data() + 10, '3', 10); }},
        {"name that is not GBK text", setName(20, "\x81")},
    };
    for (const Case& c : cases) {
        // Each damage is applied to a fresh copy, so that a refusal can be traced to that one
        // change.
        std::string rx = good;
        c.damage(rx);
        const fs::path bad = dir_.path() / "bad.Rx";
        TestFolder::WriteFile(bad, rx);
        TreatmentPlanPackage importer;
        importer.SetProgramFolder(b.string());
        EXPECT_FALSE(importer.Import(bad.string(), openCase_)) << c.what;
        EXPECT_NE(importer.GetMessage().find("damaged"), std::string::npos) << c.what << ": " << importer.GetMessage();
        // The damaged package lies inside the folder being compared and has to go before the
        // snapshot, or the comparison would fail because of it.
        fs::remove(bad);
        EXPECT_EQ(TestFolder::Snapshot(dir_.path()), before) << c.what;
    }

    TreatmentPlanPackage importer;
    importer.SetProgramFolder(b.string());
    // A package that cannot be opened is reported as well, though the test does not fix the
    // wording.
    EXPECT_FALSE(importer.Import((dir_.path() / "missing.Rx").string(), openCase_));
    EXPECT_NE(importer.GetMessage(), "");
}

TEST_F(TreatmentPlanPackageTest, ImportWithoutAPlanFolderChangesNothing) {
    const fs::path a = MakeCase("a"), b = MakeCase("b");
    TestFolder::WriteFile(UpArch(a) / "P", "plan");
    TestFolder::WriteFile(DownArch(a) / "Q", "lower plan");
    const std::string rxPath = Export(a, "P", "Q", 2.0f);
    // The package carries a lower plan, so the target needs this folder. The snapshot is taken
    // after the removal and therefore describes the state the import has to preserve.
    fs::remove_all(DownArch(b));
    const auto before = TestFolder::Snapshot(b);
    TreatmentPlanPackage importer;
    importer.SetProgramFolder(b.string());
    EXPECT_FALSE(importer.Import(rxPath, openCase_));
    EXPECT_NE(importer.GetMessage().find("DownArch"), std::string::npos);
    EXPECT_EQ(TestFolder::Snapshot(b), before);  // neither the upper plan nor Data.dat went in
}

// A target that cannot be written once the plans are in: the case's own
// Data.dat must not have been replaced by the package's copy.
TEST_F(TreatmentPlanPackageTest, ImportRefusedAtTheLastTargetChangesNoFile) {
    const fs::path a = MakeCase("a"), b = MakeCase("b");
    TestFolder::WriteFile(UpArch(a) / "P", "plan");
    TestFolder::WriteFile(DownArch(a) / "Q", "lower plan");
    const std::string rxPath = Export(a, "P", "Q", 2.0f);
    const fs::path tb = b / "Working Folder" / "toothbutton.tb";
    fs::remove(tb);
    // A directory that is not empty stands where the file should go, so it can be neither
    // overwritten nor simply removed. This target is the one expected to fail, as the message
    // check below confirms by name.
    fs::create_directories(tb / "inside");
    TestFolder::WriteFile(tb / "inside" / "f", "kept");
    const auto before = TestFolder::Snapshot(b);
    // Snapshot covers files only, so directories are counted separately here to catch a leftover
    // folder.
    const std::size_t entries = std::distance(fs::recursive_directory_iterator(b), fs::recursive_directory_iterator());
    TreatmentPlanPackage importer;
    importer.SetProgramFolder(b.string());
    EXPECT_FALSE(importer.Import(rxPath, openCase_));
    EXPECT_NE(importer.GetMessage().find("toothbutton.tb"), std::string::npos);
    EXPECT_EQ(TestFolder::Snapshot(b), before);
    // No plan, temporary or set-aside file is left either.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(b), fs::recursive_directory_iterator()), entries);
    // A failed import reports no plan name, even though the upper plan itself could have been
    // stored.
    EXPECT_EQ(importer.GetImportedUpArchPlan(), "");
}

TEST_F(TreatmentPlanPackageTest, WriteRefusesWhatItCannotPackFaithfully) {
    const fs::path a = MakeCase("a");
    const fs::path out = dir_.path() / "plan.Rx";
    TestFolder::WriteFile(out, "an older package");
    // With its NUL a 51-byte name fills the 52-byte field exactly; one byte more leaves no room
    // for the terminator.
    TestFolder::WriteFile(UpArch(a) / std::string(51, 'n'), "plan");
    TestFolder::WriteFile(UpArch(a) / std::string(52, 'n'), "plan");

    // The case number and version fields are 10 bytes wide, so 9 characters plus a NUL fit, and
    // both 10-character values here are refused. The /proc file reports a size of 0 yet delivers
    // text when read, which makes the recorded size and the contents disagree.
    struct Case {
        const char* what;
        std::string caseTag, upPath, version;
        bool ok;
    } cases[] = {
        {"a 51-byte name fits", "10001", (UpArch(a) / std::string(51, 'n')).string(), "3.5.1", true},
        {"a 52-byte name does not", "10001", (UpArch(a) / std::string(52, 'n')).string(), "3.5.1", false},
        {"a case tag of 10 bytes", "1234567890", (UpArch(a) / std::string(51, 'n')).string(), "3.5.1", false},
        {"a version of 10 bytes", "10001", (UpArch(a) / std::string(51, 'n')).string(), "3.5.1.1234", false},
        // Yields more bytes than the size the file system gives.
        {"a file that changes while read", "10001", "/proc/self/status", "3.5.1", false},
    };
    for (const Case& c : cases) {
        // Restored for each row because the successful first one replaces it; a refused write must
        // leave exactly this text.
        TestFolder::WriteFile(out, "an older package");
        TreatmentPlanPackage package;
        package.SetUpArchPlanFile(c.upPath);
        package.SetProgramFolder(a.string());
        EXPECT_EQ(package.Write(c.caseTag, out.string(), OpenCaseInfo(c.version, "10001", 2.0f)), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(TextAt(TestFolder::ReadFile(out), 20), std::string(51, 'n'));
        } else {
            EXPECT_NE(package.GetMessage(), "") << c.what;
            EXPECT_EQ(TestFolder::ReadFile(out), "an older package") << c.what;
        }
        // The two entries are the case folder and plan.Rx, so a temporary file left by either
        // outcome would raise the count.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2) << c.what;
    }

    TreatmentPlanPackage package;
    package.SetProgramFolder(a.string());
    EXPECT_FALSE(package.Write("10001", (dir_.path() / "no such folder" / "x.Rx").string(), openCase_));
    EXPECT_EQ(package.GetMessage(), "Cannot Creat The .Rx File!");
    EXPECT_EQ(Shown().back(), "Cannot Creat The .Rx File!");

    // Turning messages off suppresses only the box. The call still returns false, and the number
    // of recorded boxes must stay the same.
    const std::size_t shown = Shown().size();
    package.SetShowMessages(false);
    EXPECT_FALSE(package.Write("10001", (dir_.path() / "no such folder" / "x.Rx").string(), openCase_));
    EXPECT_EQ(Shown().size(), shown);
}

TEST_F(TreatmentPlanPackageTest, NamesAreGbkInTheHeaderAndCaseFoldersMayBeSpelledInAnyCase) {
    const fs::path a = MakeCase("a");
    const std::string plan = "方案一";  // GBK B7 BD B0 B8 D2 BB
    TestFolder::WriteFile(UpArch(a) / plan, "plan one");
    const std::string rxPath = Export(a, plan, "", 2.0f);
    // Three characters take two GBK bytes each, so the seventh byte must be the terminator. The
    // NUL is appended as a separate string because one inside the literal would end it early.
    EXPECT_EQ(TestFolder::ReadFile(rxPath).substr(20, 7), "\xb7\xbd\xb0\xb8\xd2\xbb" + std::string(1, '\0'));

    // A case made on Windows, its folders spelled in other cases.
    const fs::path b = dir_.path() / "b";
    // No lower folder is created: the package holds no lower plan, so the import does not need
    // one.
    fs::create_directories(b / "working folder" / "treatment" / "uparch");
    TestFolder::WriteFile(b / "working folder" / "treatment" / "data.dat", "old data");
    TestFolder::WriteFile(b / "working folder" / "TOOTHBUTTON.TB", "old tb");
    TreatmentPlanPackage importer;
    importer.SetProgramFolder(b.string());
    ASSERT_TRUE(importer.Import(rxPath, openCase_)) << importer.GetMessage();
    EXPECT_EQ(importer.GetImportedUpArchPlan(), plan);
    EXPECT_EQ(TestFolder::ReadFile(b / "working folder" / "treatment" / "uparch" / plan), "plan one");
    EXPECT_EQ(TestFolder::ReadFile(b / "working folder" / "treatment" / "data.dat"), "data of a");
    EXPECT_EQ(TestFolder::ReadFile(b / "working folder" / "TOOTHBUTTON.TB"),
              TestFolder::ReadFile(a / "Working Folder" / "toothbutton.tb"));
    // The plan, data.dat and TOOTHBUTTON.TB make three files. A fourth would mean that a copy had
    // been added under the standard spelling instead of replacing the existing file.
    EXPECT_EQ(TestFolder::Snapshot(b).size(), 3u);

    // A name GBK cannot hold is not packed under another name.
    TestFolder::WriteFile(UpArch(a) / "plan \xF0\x9F\x98\x80", "plan");
    // The last character is a four-byte UTF-8 sequence outside GBK's range, so the name cannot be
    // stored, and the write fails without creating a file.
    TreatmentPlanPackage package;
    package.SetUpArchPlanFile((UpArch(a) / "plan \xF0\x9F\x98\x80").string());
    EXPECT_FALSE(package.Write("10001", (dir_.path() / "emoji.Rx").string(), openCase_));
    EXPECT_FALSE(fs::exists(dir_.path() / "emoji.Rx"));
}

TEST_F(TreatmentPlanPackageTest, UniqueNamesSkipEveryTakenNameAndKeepTheCurrentFolder) {
    const fs::path folder = dir_.path() / "plans";
    // A numeric suffix is counted on rather than extended: P(1) with P(1) and P(2) taken gives
    // P(3), and P(007) is read as 7 and gives P(8). Brackets that are empty or hold letters count
    // as part of the name, so P(x) becomes P(x)(1). Case matters as well: an existing "p" leaves
    // "P" free.
    struct Case {
        std::vector<std::string> existing;
        std::string name, expected;
    } cases[] = {
        {{}, "P", "P"},
        {{"P"}, "P", "P(1)"},
        {{"P", "P(1)", "P(2)"}, "P", "P(3)"},
        // In name order P(10) comes before P(2): a single pass would stop at P(2).
        {{"P", "P(1)", "P(10)", "P(2)"}, "P", "P(3)"},
        {{"P(1)", "P(2)"}, "P(1)", "P(3)"},
        {{"p"}, "P", "P"},
        {{"P()"}, "P()", "P()(1)"},
        {{"P(x)"}, "P(x)", "P(x)(1)"},
        {{"P(007)"}, "P(007)", "P(8)"},
    };
    // Enumerating a folder by changing into it would disturb relative paths elsewhere, so the
    // working folder is compared after each call.
    const fs::path cwd = fs::current_path();
    for (const Case& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& e : c.existing) TestFolder::WriteFile(folder / e, "x");
        TreatmentPlanPackage package;
        package.SetPlanName(c.name);
        EXPECT_EQ(package.MakeUniqueName(folder.string(), "*.*"), c.expected) << c.name;
        // The result is also stored as the plan name, replacing the one set before the call.
        EXPECT_EQ(package.GetPlanName(), c.expected);
        EXPECT_EQ(fs::current_path(), cwd);
    }
    // A folder of that name is not free either.
    fs::create_directories(folder / "Q");
    TreatmentPlanPackage package;
    package.SetPlanName("Q");
    EXPECT_EQ(package.MakeUniqueName(folder.string(), "*.*"), "Q(1)");
}

TEST(TreatmentPlanPackageNames, SixFileNamesAreKeptByIndex) {
    TreatmentPlanPackage package;
    for (int i = 0; i < TreatmentPlanPackage::kFileNameCount; ++i)
        EXPECT_TRUE(package.SetFileName(i, "plan" + std::to_string(i) + ".tp"));
    // Writing a slot twice replaces its text; the checks on 0 and 5 below show that other slots
    // keep theirs.
    EXPECT_TRUE(package.SetFileName(2, "again.tp"));
    // These are the nearest invalid indices on either side of the valid range 0 to 5. Setting is
    // refused and reading gives an empty string.
    for (const int outside : {-1, TreatmentPlanPackage::kFileNameCount}) {
        EXPECT_FALSE(package.SetFileName(outside, "x")) << outside;
        EXPECT_EQ(package.GetFileName(outside), "") << outside;
    }
    EXPECT_EQ(package.GetFileName(0), "plan0.tp");
    EXPECT_EQ(package.GetFileName(2), "again.tp");
    EXPECT_EQ(package.GetFileName(5), "plan5.tp");
}

TEST(TreatmentPlanPackageNames, ExtensionIsTheTextAfterTheNamesLastDot) {
    // Both slash styles separate folders, so "/a.b/plan" has no extension. A leading dot counts
    // like any other: ".hidden" gives "hidden", where std::filesystem would report no extension.
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"case.Rx", "Rx"},
        {"C:\\cases\\10001.plan.Rx", "Rx"},
        {"/cases/10001/Data.dat", "dat"},
        {"noextension", ""},
        {"ends.", ""},
        {".hidden", "hidden"},
        // A dot in a folder name is not the file's extension.
        {"C:\\v1.2\\plan", ""},
        {"/a.b/plan", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TreatmentPlanPackage::GetExtension(c.path), c.extension) << c.path;
}

}  // namespace
