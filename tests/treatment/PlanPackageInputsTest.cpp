// The plan package export reads every file it packs as the receiving
// program will: a damaged plan, notes file or attachment file stops it with
// that reader's message, no package and the case untouched; a sound case
// packs byte for byte.
#include "support/PlanBytes.h"
#include "support/SampleArch.h"
#include "support/TestFolder.h"

#include "core/OpenCaseInfo.h"
#include "core/TreatmentPlanPackage.h"
#include "treatment/CDlgDoctorDoc.h"
#include "treatment/PlanFile.h"
#include "treatment/PlanPackageInputs.h"
#include "treatment/ToothButtonCollection.h"

#include <gtest/gtest.h>

#include <vtkCubeSource.h>
#include <vtkNew.h>
#include <vtkPolyDataCollection.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Overwrites n bytes at offset `at` in a copy, so one sound file can serve as the base of many
// damaged ones. The caller must keep at + n within the string, as memcpy checks nothing.
std::string With(std::string bytes, std::size_t at, const void* value, std::size_t n) {
    std::memcpy(&bytes[at], value, n);
    return bytes;
}

// Builds a notes file: a 4-byte count of bytes, not of characters, followed by the GBK text.
// Notes("ok") is 6 bytes long, the count 2 and the two letters.
std::string Notes(const std::string& gbk) {
    const std::int32_t n = static_cast<std::int32_t>(gbk.size());
    return std::string(reinterpret_cast<const char*>(&n), 4) + gbk;
}

class PlanPackageInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sample.arch);
        vtkNew<vtkCubeSource> cube;
        cube->Update();
        // The list holds a single mesh, so type 0 is the one attachment type there is; the
        // attachment records built below use it.
        meshes->AddItem(cube->GetOutput());
        attachments.SetDentalArch(sample.arch);
        attachments.CreateHandles("");
        ASSERT_TRUE(attachments.SetTypeMeshes(meshes));
        attachments.SetKind(0);
        inputs.SetAttachments(&attachments);

        // Making the plans' folders also makes "Working Folder", where the notes and the
        // attachment file go. TPplans is created here too, so that a failed export can be checked
        // for leaving it empty.
        fs::create_directories(UpPlan().parent_path());
        fs::create_directories(DownPlan().parent_path());
        fs::create_directories(Case() / "TPplans");
        TestFolder::WriteFile(UpPlan(), fixtures::PlanBytes(0));
        TestFolder::WriteFile(DownPlan(), fixtures::PlanBytes(1));
        // "牙齿" in GBK, over two lines.
        TestFolder::WriteFile(NotesFile(), Notes("\xD1\xC0\xB3\xDD\r\nok"));
        // The case file as the collection writes it with no attachment placed.
        TestFolder::WriteFile(AttachmentFile(), attachments.WriteJaw(-1));
    }
    fs::path Case() const { return dir.path() / "case"; }
    fs::path UpPlan() const { return Case() / "Working Folder/Treatment/UpArch/12345UJ_Tp1"; }
    fs::path DownPlan() const { return Case() / "Working Folder/Treatment/DownArch/12345LJ_Tp1"; }
    fs::path NotesFile() const { return Case() / "Working Folder/Treatment/Data.dat"; }
    fs::path AttachmentFile() const { return Case() / "Working Folder/toothbutton.tb"; }
    fs::path Package() const { return Case() / "TPplans/12345_TP_Package1.rx"; }

    // An export of both plans, the notes and (data version below 3) the
    // attachment file.
    bool Export(std::string* message) {
        TreatmentPlanPackage package;
        package.SetShowMessages(false);
        package.SetInputCheck(&inputs);
        package.SetUpArchPlanFile(UpPlan().string());
        package.SetDownArchPlanFile(DownPlan().string());
        package.SetProgramFolder(Case().string());
        // The last argument is the data version. At 2.0 it is below 3, so the attachment file is
        // packed as well and its damage can stop the export.
        const bool ok = package.Write("12345", Package().string(), OpenCaseInfo("3.5", "12345", 2.0f));
        *message = package.GetMessage();
        return ok;
    }

    // The attachments are declared before the inputs that are given their address, and so are
    // destroyed after them.
    TestFolder dir;
    fixtures::SampleArch sample{false};
    vtkNew<vtkPolyDataCollection> meshes;
    ToothButtonCollection attachments;
    PlanPackageInputs inputs;
};

TEST_F(PlanPackageInputsTest, ASoundCaseIsPackedByteForByte) {
    std::string message;
    ASSERT_TRUE(Export(&message)) << message;
    const std::string package = TestFolder::ReadFile(Package());
    // The packed files start at byte 300. The assertion ends the test first on a shorter package,
    // where substr(300) could throw.
    ASSERT_GT(package.size(), 300u);
    // The files follow each other with nothing between them: upper plan, lower plan, notes,
    // attachments.
    EXPECT_EQ(package.substr(300), TestFolder::ReadFile(UpPlan()) + TestFolder::ReadFile(DownPlan()) +
                                       TestFolder::ReadFile(NotesFile()) + TestFolder::ReadFile(AttachmentFile()));
}

TEST_F(PlanPackageInputsTest, ADamagedInputStopsTheExportWithItsReadersMessage) {
    // The sound bytes are read once, before any damage, and every damaged variant is derived from
    // them.
    const std::string up = TestFolder::ReadFile(UpPlan());
    const std::string down = TestFolder::ReadFile(DownPlan());
    const std::string tb = TestFolder::ReadFile(AttachmentFile());
    // `far` replaces the x shift, 3 * 4 = 12 bytes into the first pose. `stretched` replaces
    // element 0 of the matrix, where a pure rotation can hold nothing above 1, so 2.0 is no rigid
    // placement.
    const float far = 1500.0f, stretched = 2.0f;
    // `one` is written as the record count of a slot, 4 bytes each from the start of the file, so
    // slot 5 is at byte 20. The 121 zero bytes appended are that one record. It begins at byte
    // 1760 and its cell lies 16 bytes in, where `hugeCell`, about 1.07 billion, is far past the
    // cells of any crown here.
    const std::int32_t one = 1, hugeCell = 1 << 30;
    // The first node's first pose: a row-major 4x4 placement, x shift at element 3.
    const std::size_t firstPose = PlanFileContents::kHeaderSize;
    // One record on slot 5 (attachment slot 0) of type 0, its cell far off the crown.
    const std::string offCrown = With(With(tb, 4 * 5, &one, 4) + std::string(121, '\0'), 1760 + 16, &hugeCell, 4);
    // Slot 16 holds no tooth in the sample case.
    const std::string noTooth = With(tb, 4 * 16, &one, 4) + std::string(121, '\0');

    // Each row replaces one file of a sound case and names the exact text expected. Of the notes
    // rows, the first follows the lead byte D1 with a space, which cannot be the second byte of a
    // GBK pair; the second announces 2 bytes of text but keeps only 1, as 5 of its 6 bytes are
    // left.
    const struct {
        const char* what;
        fs::path file;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"a plan cut short", UpPlan(), up.substr(0, up.size() - 1),
         PlanUnreadableText(UpPlan().string(), "The plan file ends inside its nodes.")},
        {"a plan header cut short", DownPlan(), down.substr(0, 100),
         PlanUnreadableText(DownPlan().string(), "The plan file is too short.")},
        {"a plan with a tooth 1500 mm away", UpPlan(), With(up, firstPose + 3 * 4, &far, 4),
         PlanUnreadableText(UpPlan().string(), "The plan file holds a pose no tooth can take.")},
        {"a plan with a stretched placement", DownPlan(), With(down, firstPose, &stretched, 4),
         PlanUnreadableText(DownPlan().string(), "The plan file holds a pose no tooth can take.")},
        {"a plan whose attachment block is cut short", UpPlan(), up + tb.substr(0, 1000),
         PlanUnreadableText(UpPlan().string(), kPlanAttachmentsDamagedText)},
        {"notes with a broken GBK pair", NotesFile(), Notes("ok \xD1\x20"),
         CDlgDoctorDoc::DamagedText(NotesFile().string())},
        {"notes longer than the file", NotesFile(), Notes("ok").substr(0, 5),
         CDlgDoctorDoc::DamagedText(NotesFile().string())},
        {"an attachment file cut short", AttachmentFile(), tb.substr(0, 1000),
         ToothButtonCollection::DamagedFileText(AttachmentFile().string())},
        {"an attachment on a tooth the case lacks", AttachmentFile(), noTooth,
         ToothButtonCollection::DamagedFileText(AttachmentFile().string())},
        {"an attachment off its crown", AttachmentFile(), offCrown,
         ToothButtonCollection::DamagedFileText(AttachmentFile().string())},
    };
    for (const auto& c : cases) {
        const std::string kept = TestFolder::ReadFile(c.file);
        TestFolder::WriteFile(c.file, c.bytes);
        // Taken after the damaged file is in place, so the comparison below shows only what the
        // export itself changed.
        const auto before = TestFolder::Snapshot(Case());
        std::string message;
        EXPECT_FALSE(Export(&message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        // The user has to learn which file is damaged, so its path must be part of the message.
        EXPECT_NE(message.find(c.file.string()), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(Package())) << c.what;
        // Nothing written beside the package either, and nothing in the case changed.
        EXPECT_TRUE(fs::is_empty(Case() / "TPplans")) << c.what;
        EXPECT_TRUE(TestFolder::Snapshot(Case()) == before) << c.what;
        // Puts the sound file back, so that the next row has a single damaged file and its message
        // can come from no other.
        TestFolder::WriteFile(c.file, kept);
        // The expectations above do not end the loop. If a package was written after all, it is
        // removed here so that the following rows are not reported as failed too.
        fs::remove(Package());
    }
    // The attachments read nothing while checking.
    EXPECT_EQ(attachments.WriteJaw(-1), tb);
}

}  // namespace
