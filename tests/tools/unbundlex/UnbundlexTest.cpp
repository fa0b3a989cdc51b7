/*
 * Tests the installer for .qz packages. The Installer tests build package bytes by hand and run
 * RunUnbundlex or RxFilesPackage in this process; the RoundTrip tests let the generator dialog
 * make a package and then start the real programs on it. An update travels in progUpd.rar and goes
 * below the registered AppPath, while case data travels in toothData.rar and is unpacked beside
 * the package. After a full success the package is deleted, after a failure it is kept. Registry
 * keys decide the update's target, so a test sets or deletes them before installing one.
 */
#include "tools/unbundlex/RxFilesPackage.h"

#include "core/Registry.h"
#include "core/VexalinRegEditInfo.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "tools/bundlex/CBundlexDlg.h"
#include "tools/bundlex/PackageFile.h"
#include "tools/casetool/SampleCase.h"
#include "tools/rar/RarCommand.h"

#include "support/TempEnv.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct RawEntry {
    std::string folder;  // field bytes as stored (UTF-8 here is turned into GBK)
    std::string name;
    std::string data;
};

// The bytes of a package, made field by field so tests can spoil any of them.
std::string PackageBytes(int type, const std::vector<RawEntry>& entries) {
    // A package is the header, then one fixed-size record for each entry, then the data of the
    // entries. The string starts out zeroed, and with two entries the second record begins at
    // kHeaderSize + kEntrySize.
    std::string bytes(package::kHeaderSize + package::kEntrySize * entries.size(), '\0');
    package::EncodeHeader(type, static_cast<int>(entries.size()), bytes.data());
    std::string data;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        char* record = bytes.data() + package::kHeaderSize + package::kEntrySize * i;
        package::EncodeEntry(entries[i].folder, entries[i].name, static_cast<std::int32_t>(entries[i].data.size()),
                             record);
        // A record gets a size but no offset, so the data has to follow in the order of the
        // records.
        data += entries[i].data;
    }
    return bytes + data;
}

void SetAppPath(const char* key, const std::string& folder) {
    CRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.CreateKey(HKEY_LOCAL_MACHINE, key));
    reg.WriteString("AppPath", folder);
    reg.Close();
}

// Type 1 packages look under the first key and type 2 under the second; when that key is absent,
// the other one is used.
constexpr const char* kLumareth = "Software\\Lumareth\\AppInfo\\";
constexpr const char* kQuenlarith = "Software\\quenlarith\\AppInfo\\";

// A program folder with rar in it; packages arrive in "downloads"; the
// temporary folders are made in "tmp".
class Installer : public ::testing::Test {
protected:
    // Runs anew for each test. The folders come first because copy_file needs program() to exist,
    // and TMPDIR is pointed at tmp() so that a temporary folder left behind can be seen.
    Installer() {
        fs::create_directories(program());
        fs::create_directories(downloads());
        fs::create_directories(tmp());
        fs::copy_file(MALVORA_RAR_PROGRAM, program() / "rar");
        env.Set("TMPDIR", tmp().string());
    }
    fs::path program() const { return dir.path() / "prog"; }
    fs::path downloads() const { return dir.path() / "downloads"; }
    fs::path app() const { return dir.path() / "app"; }
    fs::path tmp() const { return dir.path() / "tmp"; }
    // The installer's folder holds rar alone: nothing was written or left there.
    void ExpectProgramFolderUntouched() const {
        EXPECT_EQ(TestFolder::Snapshot(program()),
                  (std::map<std::string, std::string>{{"rar", TestFolder::ReadFile(MALVORA_RAR_PROGRAM)}}));
        EXPECT_TRUE(fs::is_empty(tmp())) << "a temporary folder was left";
    }

    fs::path WritePackage(const std::string& name, int type, const std::vector<RawEntry>& entries) {
        const fs::path p = downloads() / name;
        TestFolder::WriteFile(p, PackageBytes(type, entries));
        return p;
    }
    // A ZIP under a .rar name, as our rar makes them.
    static std::string Archive(const fs::path& source) {
        // For work/1234 this is work/1234.rar. The source has to come without a trailing slash,
        // which would leave filename() empty and put the archive inside the folder.
        const fs::path archive = source.parent_path() / (source.filename().string() + ".rar");
        std::ostringstream err;
        EXPECT_EQ(RunRarCommand({"a", "-ep1", archive.string(), source.string()}, err), 0) << err.str();
        return TestFolder::ReadFile(archive);
    }
    // progUpd.rar holding an update container with the given entries.
    std::string UpdateArchive(const std::vector<RawEntry>& entries) {
        // The archive holds a single file, progUpd, which is again in the package format. Placed
        // in a .qz it makes a package inside an archive inside a package.
        const fs::path work = dir.path() / "work";
        fs::create_directories(work);
        TestFolder::WriteFile(work / "progUpd", PackageBytes(package::PackageTypeUpdateContainer, entries));
        return Archive(work / "progUpd");
    }
    // Runs the installer in this process; the prompts are answered with OK.
    int Install(const fs::path& package, std::vector<platform::Prompt>* prompts = nullptr) {
        // The Responder lives only for this call, so prompts of an earlier install do not mix in;
        // they are copied out before it is destroyed.
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        std::ostringstream trace;
        const int code = RunUnbundlex(package.string(), program().string(), trace);
        if (prompts) *prompts = answers.Prompts();
        return code;
    }

    TestFolder dir;
    testsupport::ScopedEnv env;
};

TEST_F(Installer, RefusesUnsoundPackagesWholeAndKeepsThem) {
    const std::string good = PackageBytes(1, {{"Root\\", "a.txt", "aaa"}, {"sub\\", "b.txt", "bb"}});
    // Overwrites in place, so the package keeps its length and only the chosen field is wrong.
    auto patched = [&](std::size_t offset, const std::string& bytes) {
        std::string p = good;
        p.replace(offset, bytes.size(), bytes);
        return p;
    };
    auto withInt = [&](std::size_t offset, std::int32_t v) {
        return patched(offset, std::string(reinterpret_cast<const char*>(&v), 4));
    };
    // Zeroes the whole field first so that nothing of the old text stays behind the new; raw must
    // not be longer than width.
    auto withField = [&](std::size_t offset, std::size_t width, const std::string& raw) {
        std::string field(width, '\0');
        field.replace(0, raw.size(), raw);
        return patched(offset, field);
    };
    // Offsets used below: the header has its type as text in bytes 0 to 499 and the count at 500.
    // A record has the folder at 0, 100 wide, the name at 100, 52 wide, and the size at 152.
    const std::size_t r0 = package::kHeaderSize, r1 = r0 + package::kEntrySize;
    // Many cases spoil the second record and leave the first sound, so an installer that wrote
    // while reading would drop a.txt into the program folder. b.txt holds 2 bytes, so a size of
    // 100 runs past the end. The unterminated cases fill a field to its last byte, leaving no
    // zero. The byte \xff cannot start a GBK character.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"count 21", withInt(500, 21)},
        {"count -1", withInt(500, -1)},
        {"negative size", withInt(r0 + 152, -1)},
        {"size beyond the end", withInt(r1 + 152, 100)},
        {"trailing bytes", good + "x"},
        {"cut short", good.substr(0, good.size() - 1)},
        {"shorter than the header", good.substr(0, 300)},
        {"unterminated type", patched(0, std::string(500, '1'))},
        {"type not GBK", withField(0, 500, "1\xff")},
        {"unterminated folder", patched(r0, std::string(100, 'a'))},
        {"unterminated name", patched(r0 + 100, std::string(52, 'b'))},
        {"name not GBK", withField(r0 + 100, 52, "\xff\xfe.txt")},
        {"folder not GBK", withField(r1, 100, "\xff\\")},
        {"parent folder", withField(r1, 100, "..\\")},
        {"parent inside a folder", withField(r1, 100, "a\\..\\..\\")},
        {"drive letter", withField(r1, 100, "C:\\")},
        {"absolute folder", withField(r1, 100, "/etc/")},
        {"leading backslash", withField(r1, 100, "\\etc\\")},
        {"empty folder", withField(r1, 100, "")},
        {"folder without its backslash", withField(r1, 100, "sub")},
        {"empty folder name", withField(r1, 100, "a\\\\")},
        {"name with a slash", withField(r1 + 100, 52, "x/b.txt")},
        {"name with a backslash", withField(r1 + 100, 52, "x\\b.txt")},
        {"name ..", withField(r1 + 100, 52, "..")},
        {"name with a drive", withField(r1 + 100, 52, "C:b.txt")},
    };
    // With sub in place, an entry for it has somewhere to go, so a refusal cannot come from a
    // missing folder. The snapshot does not list sub while it is empty, hence the separate check
    // in the loop.
    fs::create_directories(program() / "sub");
    const auto before = TestFolder::Snapshot(program());
    for (const auto& [what, bytes] : cases) {
        const fs::path p = downloads() / "bad.qz";
        TestFolder::WriteFile(p, bytes);
        std::vector<platform::Prompt> prompts;
        EXPECT_EQ(Install(p, &prompts), 1) << what;
        EXPECT_FALSE(prompts.empty()) << what;
        EXPECT_EQ(TestFolder::ReadFile(p), bytes) << what << ": the package was not kept";
        EXPECT_EQ(TestFolder::Snapshot(program()), before) << what << ": something was written";
        EXPECT_TRUE(fs::is_empty(program() / "sub")) << what;
        EXPECT_EQ(TestFolder::Snapshot(dir.path() / "downloads").size(), 1u) << what;
    }
    // The sound original installs.
    TestFolder::WriteFile(downloads() / "good.qz", good);
    // The same bytes without damage succeed, which shows that the cases failed through what was
    // changed in them.
    EXPECT_EQ(Install(downloads() / "good.qz"), 0);
    EXPECT_EQ(TestFolder::ReadFile(program() / "sub" / "b.txt"), "bb");
}

TEST_F(Installer, WritesEntriesBelowTheBaseFolderAndSkipsWhatHasNoPlace) {
    fs::create_directories(app() / "a" / "b");
    TestFolder::WriteFile(app() / "old.cfg", "old");
    fs::permissions(app() / "old.cfg", fs::perms::owner_read);
    const fs::path p = WritePackage("p.qz", -1,
                                    {{"Root\\", "old.cfg", "new"},
                                     {"a\\b\\", "deep.dll", "deep"},
                                     {"missing\\", "lost.dll", "lost"},
                                     {"Root\\", "", ""},
                                     {"Root\\", "a", "a folder is in the way"},
                                     {"Root\\", "last.txt", "last"}});
    // The base is given with and without its final slash, and both must lead to the same path,
    // with no doubled slash. The second round also writes over the files of the first.
    for (const std::string& base : {app().string(), app().string() + "/"}) {
        RxFilesPackage reader;
        platform::Responder none([](const platform::Prompt&) { return std::nullopt; });
        ASSERT_TRUE(reader.LoadPackage(p.string(), base));
        // Skipped entries are among the names too; TargetPath is that of the last entry.
        EXPECT_EQ(reader.FileNames().size(), 6u);
        EXPECT_EQ(reader.TargetPath(), app().string() + "/last.txt");
        const auto files = TestFolder::Snapshot(app());
        EXPECT_EQ(files, (std::map<std::string, std::string>{
                             {"old.cfg", "new"}, {"a/b/deep.dll", "deep"}, {"last.txt", "last"}}));
        EXPECT_FALSE(fs::exists(app() / "missing"));
    }
}

TEST_F(Installer, PutsTheOldFilesBackWhenAnEntryCannotBeWritten) {
    fs::create_directories(app());
    TestFolder::WriteFile(app() / "first.cfg", "old");
    // big.bin is larger than the limit of 100000 bytes set below, while first.cfg fits; its new
    // content must not remain once the other fails.
    const fs::path p = WritePackage("p.qz", -1,
                                    {{"Root\\", "first.cfg", "new"}, {"Root\\", "big.bin", std::string(200000, 'b')}});
    // A file size limit makes the second entry fail to write, even for root.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 100000;
    // Past the limit the kernel sends SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with EFBIG instead, so this has to come before setrlimit. Only the soft limit
    // is lowered, as that can be raised again.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    RxFilesPackage reader;
    platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
    // The result is kept until limit and handler are back, so that the limit does not touch
    // anything the assertions write.
    const bool installed = reader.LoadPackage(p.string(), app().string());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(installed);
    EXPECT_EQ(answers.Prompts().size(), 1u);
    // Equality also rules out a partial big.bin.
    EXPECT_EQ(TestFolder::Snapshot(app()), (std::map<std::string, std::string>{{"first.cfg", "old"}}));
}

// Sets or clears the immutable flag; false where the file system has none.
bool SetImmutable(const fs::path& file, bool on) {
    // Read-only access is enough for these ioctls, and an immutable file could not be opened for
    // writing to clear its flag. The flags are read first and one bit changed, so the others stay.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

TEST_F(Installer, PutsTheOldFilesBackWhenAFileCannotBeReplaced) {
    fs::create_directories(app());
    TestFolder::WriteFile(app() / "first.cfg", "old first");
    TestFolder::WriteFile(app() / "second.cfg", "old second");
    // Setting the flag needs a privilege as well as support in the file system; where either is
    // missing the test cannot be arranged.
    if (!SetImmutable(app() / "second.cfg", true)) GTEST_SKIP() << "no immutable files here";
    const fs::path p = WritePackage("p.qz", -1, {{"Root\\", "first.cfg", "new"}, {"Root\\", "second.cfg", "new"}});
    RxFilesPackage reader;
    platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
    const bool installed = reader.LoadPackage(p.string(), app().string());
    // Cleared before the checks, as an immutable file can be neither changed nor deleted, even by
    // root.
    SetImmutable(app() / "second.cfg", false);
    EXPECT_FALSE(installed);
    EXPECT_EQ(answers.Prompts().size(), 1u);
    EXPECT_EQ(TestFolder::Snapshot(app()), (std::map<std::string, std::string>{
                                               {"first.cfg", "old first"}, {"second.cfg", "old second"}}));
}

TEST_F(Installer, TheUpdateGoesBelowTheAppPathOfThePackagesEdition) {
    const fs::path english = dir.path() / "english", chinese = dir.path() / "chinese";
    fs::create_directories(english / "bin");
    fs::create_directories(chinese / "bin");
    SetAppPath(kQuenlarith, english.string());
    // One AppPath ends in a slash and the other does not; both have to work.
    SetAppPath(kLumareth, chinese.string() + "/");
    // An archive's name inside the update is only a file: nothing in it is run.
    const std::string update = UpdateArchive(
        {{"Root\\", "Malvora.cfg", "v2"}, {"bin\\", "tool", "t2"}, {"bin\\", "progUpd.rar", "not run"}});
    for (const auto& [type, target, other] : {std::tuple{2, english, chinese}, std::tuple{1, chinese, english}}) {
        const fs::path p = WritePackage("u.qz", type, {{"Root\\", "progUpd.rar", update}});
        ASSERT_EQ(Install(p), 0) << type;
        EXPECT_FALSE(fs::exists(p)) << type;
        EXPECT_EQ(TestFolder::Snapshot(target), (std::map<std::string, std::string>{
                                                     {"Malvora.cfg", "v2"}, {"bin/tool", "t2"}, {"bin/progUpd.rar", "not run"}}))
            << type;
        fs::remove_all(target);
        fs::create_directories(target / "bin");
    }
    ExpectProgramFolderUntouched();
}

TEST_F(Installer, AnEditionWithoutItsOwnKeyFindsTheMainProgramUnderTheOther) {
    // The main program writes AppPath under quenlarith only, and the
    // generator's default is the Chinese edition (type 1, Lumareth's key).
    const std::string update = UpdateArchive({{"Root\\", "Malvora.cfg", "v2"}});
    for (const auto& [type, key] : {std::pair{1, kQuenlarith}, std::pair{2, kLumareth}}) {
        // Both keys go first: the key set in the round before would otherwise still be there, and
        // the lookup would not have to fall back.
        CRegistry reg(HKEY_LOCAL_MACHINE);
        reg.DeleteKey(HKEY_LOCAL_MACHINE, kQuenlarith);
        reg.DeleteKey(HKEY_LOCAL_MACHINE, kLumareth);
        SetAppPath(key, app().string());
        fs::create_directories(app());
        const fs::path p = WritePackage("u.qz", type, {{"Root\\", "progUpd.rar", update}});
        std::vector<platform::Prompt> prompts;
        EXPECT_EQ(Install(p, &prompts), 0) << type;
        EXPECT_TRUE(prompts.empty()) << type << ": " << (prompts.empty() ? "" : prompts[0].text);
        EXPECT_EQ(TestFolder::ReadFile(app() / "Malvora.cfg"), "v2") << type;
        EXPECT_FALSE(fs::exists(p)) << type;
        fs::remove_all(app());
    }
}

TEST_F(Installer, TheArchivesAreUnpackedFromATemporaryFolderAndRemoved) {
    const fs::path tooth = dir.path() / "work" / "1234";
    fs::create_directories(tooth);
    TestFolder::WriteFile(tooth / "toothdata.dat", std::string(300000, 't'));
    const std::string toothData = Archive(tooth);
    fs::create_directories(app());
    SetAppPath(kQuenlarith, app().string());
    // Two archives with two destinations: the update goes to app(), the tooth data beside the
    // package in downloads().
    const fs::path p = WritePackage("1234.qz", 2,
                                    {{"Root\\", "progUpd.rar", UpdateArchive({{"Root\\", "x.cfg", "x"}})},
                                     {"Root\\", "toothData.rar", toothData}});
    ASSERT_EQ(Install(p), 0);
    EXPECT_EQ(TestFolder::ReadFile(downloads() / "1234" / "toothdata.dat"), std::string(300000, 't'));
    EXPECT_EQ(TestFolder::Snapshot(app()), (std::map<std::string, std::string>{{"x.cfg", "x"}}));
    EXPECT_EQ(TestFolder::Snapshot(downloads()).size(), 1u) << "the archive was left beside the package";
    ExpectProgramFolderUntouched();
}

TEST_F(Installer, WithoutAppPathTheRestInstallsAndThePackageStays) {
    const fs::path tooth = dir.path() / "work" / "1234";
    fs::create_directories(tooth);
    TestFolder::WriteFile(tooth / "toothdata.dat", "teeth");
    const std::string toothData = Archive(tooth);
    // Neither edition's key names the main program.
    CRegistry reg(HKEY_LOCAL_MACHINE);
    reg.DeleteKey(HKEY_LOCAL_MACHINE, kQuenlarith);
    reg.DeleteKey(HKEY_LOCAL_MACHINE, kLumareth);
    const fs::path p = WritePackage("1234.qz", 2,
                                    {{"Root\\", "progUpd.rar", UpdateArchive({{"Root\\", "x", "x"}})},
                                     {"Root\\", "toothData.rar", toothData}});
    std::vector<platform::Prompt> prompts;
    // A missing AppPath stops the update alone. The tooth data is still unpacked, but the status
    // is not 0 and the package is kept.
    EXPECT_NE(Install(p, &prompts), 0);
    ASSERT_GE(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Vexalin程序已经损坏，建议重新安装程序!");
    EXPECT_EQ(prompts[0].title, "警告");
    EXPECT_TRUE(fs::exists(p));
    EXPECT_EQ(TestFolder::ReadFile(downloads() / "1234" / "toothdata.dat"), "teeth");
    EXPECT_FALSE(fs::exists(app()));
    ExpectProgramFolderUntouched();
}

TEST_F(Installer, AHostileToothArchiveIsRefusedAndThePackageKept) {
    const fs::path work = dir.path() / "work";
    fs::create_directories(work / "1234");
    TestFolder::WriteFile(work / "1234" / "toothdata.dat", "teeth");
    // A ZIP stores each name twice, in the local header and in the central directory, so the loop
    // goes through all occurrences. As the length stays the same, the offsets in the archive
    // remain valid. "../4/" holds no "1234/", so the search moves on from the same position.
    std::string zip = Archive(work / "1234");
    // The stored name "1234/toothdata.dat" becomes "../4/toothdata.dat" (same length).
    for (std::size_t at = zip.find("1234/"); at != std::string::npos; at = zip.find("1234/", at))
        zip.replace(at, 5, "../4/");
    const fs::path p = WritePackage("x.qz", 1, {{"Root\\", "toothData.rar", zip}});
    std::vector<platform::Prompt> prompts;
    EXPECT_NE(Install(p, &prompts), 0);
    EXPECT_FALSE(prompts.empty());
    EXPECT_TRUE(fs::exists(p));
    // From downloads, ../4/ leads to this folder, which must not appear.
    EXPECT_FALSE(fs::exists(dir.path() / "4"));
    EXPECT_EQ(TestFolder::Snapshot(downloads()).size(), 1u);
}

// ---- the programs as they run -------------------------------------------------


// Unbundlex and rar copied into a program folder of their own.
fs::path InstallPrograms(const fs::path& folder) {
    fs::create_directories(folder);
    fs::copy_file(MALVORA_UNBUNDLEX_PROGRAM, folder / "Unbundlex");
    fs::copy_file(MALVORA_RAR_PROGRAM, folder / "rar");
    return folder / "Unbundlex";
}

int RunProgram(const std::vector<std::string>& argv) {
    std::string error;
    const int code = process::Run(argv, {}, &error);
    EXPECT_NE(code, -1) << error;
    return code;
}

class RoundTrip : public ::testing::Test {
protected:
    // Prepares a generator folder with two update files and its rar, a sample case and a desktop
    // folder. DeskTopPath in the registry tells the generator where to write its packages.
    RoundTrip() {
        fs::create_directories(tmp());
        env.Set("TMPDIR", tmp().string());
        fs::create_directories(generator() / "更新文件");
        fs::create_directories(desk());
        fs::copy_file(MALVORA_RAR_PROGRAM, generator() / "rar");
        TestFolder::WriteFile(generator() / "更新文件" / "root.dll", "root file v2");
        TestFolder::WriteFile(generator() / "更新文件" / "b.cfg", "deep file v2");
        std::string error;
        casetool::SampleOptions options;
        EXPECT_TRUE(casetool::WriteSampleCase(sample().string(), options, &error)) << error;
        CRegistry reg(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(reg.CreateKey(HKEY_LOCAL_MACHINE, kLumareth));
        reg.WriteString("DeskTopPath", desk().string());
        reg.Close();
    }
    fs::path generator() const { return dir.path() / "gen"; }
    fs::path desk() const { return dir.path() / "desk"; }
    fs::path sample() const { return dir.path() / "cases" / "100001"; }
    fs::path tmp() const { return dir.path() / "tmp"; }

    // Bundlex packs the sample and the two update files as an English
    // package, or as a package of the default (Chinese) edition.
    fs::path Generate(bool english = true) {
        // The steps have an order: a row in the list and a folder in the tree are selected first,
        // then OnAddFile pairs them. root.dll goes to the top item and the other file to a\b,
        // chosen by name, so the rows may come in any order.
        CBundlexDlg dialog(generator().string());
        EXPECT_TRUE(dialog.CreateModeless());
        QTreeWidget* tree = dialog.FolderTree();
        auto* a = new QTreeWidgetItem(tree->topLevelItem(0), QStringList("a"));
        auto* b = new QTreeWidgetItem(a, QStringList("b"));
        for (int row = 0; row < dialog.UpdateFileCount(); ++row) {
            dialog.UpdateList()->setCurrentRow(row);
            const bool root = dialog.SelectedFileName() == "root.dll";
            tree->setCurrentItem(root ? tree->topLevelItem(0) : b);
            dialog.OnAddFile();
        }
        dialog.ToothDataEdit()->setPlainText(QString::fromStdString(sample().string()));
        // Checked gives type 2, unchecked type 1, as the tests read from the table.
        dialog.EnglishButton()->setChecked(english);
        platform::Responder none([](const platform::Prompt&) { return std::nullopt; });
        dialog.OnGeneratePackage();
        EXPECT_EQ(dialog.PackagesWritten(), std::vector<std::string>{(desk() / "100001.qz").string()});
        return desk() / "100001.qz";
    }

    TestFolder dir;
    testsupport::ScopedEnv env;
};

TEST_F(RoundTrip, BundlexPacksAndUnbundlexInstalls) {
    const fs::path package = Generate();
    package::PackageTable table;
    ASSERT_TRUE(package::ReadTable(package.string(), table, nullptr));
    EXPECT_EQ(table.type, 2);
    ASSERT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.entries[0].FileName, "progUpd.rar");
    EXPECT_EQ(table.entries[1].FileName, "toothData.rar");
    EXPECT_EQ(table.entries[0].FolderPath, "Root\\");
    EXPECT_EQ(table.entries[1].FolderPath, "Root\\");

    const fs::path app = dir.path() / "Malvora";
    fs::create_directories(app / "a" / "b");
    const fs::path unbundlex = InstallPrograms(app);
    // Has to come before the run: the registered folder is where the update will go.
    VexalinRegEditInfo::RegisterApp(app.string(), "");
    ASSERT_EQ(RunProgram({unbundlex.string(), package.string()}), 0);
    EXPECT_EQ(TestFolder::Snapshot(desk() / "100001"), TestFolder::Snapshot(sample()));
    EXPECT_EQ(TestFolder::ReadFile(app / "root.dll"), "root file v2");
    EXPECT_EQ(TestFolder::ReadFile(app / "a" / "b" / "b.cfg"), "deep file v2");
    EXPECT_FALSE(fs::exists(package));

    // Without a\b the deep file has no place and is passed over; the rest installs.
    const fs::path app2 = dir.path() / "Malvora2";
    InstallPrograms(app2);
    VexalinRegEditInfo::RegisterApp(app2.string(), "");
    // The first package was deleted by its install, so a second has to be made.
    const fs::path again = Generate();
    ASSERT_EQ(RunProgram({(app2 / "Unbundlex").string(), again.string()}), 0);
    EXPECT_EQ(TestFolder::ReadFile(app2 / "root.dll"), "root file v2");
    EXPECT_FALSE(fs::exists(app2 / "a"));
    EXPECT_FALSE(fs::exists(again));
}

TEST_F(RoundTrip, ADefaultPackageInstallsWhereTheMainProgramRegisteredItselfAndLeavesNoArchives) {
    const fs::path package = Generate(false);
    package::PackageTable table;
    ASSERT_TRUE(package::ReadTable(package.string(), table, nullptr));
    EXPECT_EQ(table.type, package::PackageTypeChineseEdition);
    EXPECT_EQ(TestFolder::Snapshot(generator()),
              (std::map<std::string, std::string>{{"rar", TestFolder::ReadFile(MALVORA_RAR_PROGRAM)},
                                                  {"更新文件/root.dll", "root file v2"},
                                                  {"更新文件/b.cfg", "deep file v2"}}))
        << "the generator left its archives in its folder";

    const fs::path app = dir.path() / "Malvora";
    fs::create_directories(app / "a" / "b");
    const fs::path unbundlex = InstallPrograms(app);
    // A type 1 package meets a registration under the other edition's key here, so the fallback is
    // what finds app.
    VexalinRegEditInfo::RegisterApp(app.string(), "");
    ASSERT_EQ(RunProgram({unbundlex.string(), package.string()}), 0);
    EXPECT_EQ(TestFolder::ReadFile(app / "root.dll"), "root file v2");
    EXPECT_EQ(TestFolder::ReadFile(app / "a" / "b" / "b.cfg"), "deep file v2");
    EXPECT_EQ(TestFolder::Snapshot(desk() / "100001"), TestFolder::Snapshot(sample()));
    EXPECT_FALSE(fs::exists(package));
    for (const char* left : {"toothData.rar", "progUpd.rar", "progUpd"}) {
        EXPECT_FALSE(fs::exists(app / left)) << left;
        EXPECT_FALSE(fs::exists(desk() / left)) << left;
    }
    EXPECT_TRUE(fs::is_empty(tmp())) << "a temporary folder was left";
}

TEST_F(RoundTrip, TheDesktopEntryOfQzFilesStartsThisUnbundlex) {
    const fs::path package = Generate();
    const fs::path app = dir.path() / "Malvora";
    InstallPrograms(app);
    VexalinRegEditInfo::RegisterApp(app.string(), "");
    // Registering also writes this desktop entry below XDG_DATA_HOME, which must be set when the
    // test runs.
    const std::string entry =
        TestFolder::ReadFile(fs::path(std::getenv("XDG_DATA_HOME")) / "applications" / "malvora-unbundlex.desktop");
    EXPECT_NE(entry.find("MimeType=application/x-malvora-package;"), std::string::npos);
    const auto start = entry.find("\nExec=");
    ASSERT_NE(start, std::string::npos);
    // "\nExec=" is 6 characters long, so the value starts at start + 6. The end is searched from
    // start + 1 to pass over the newline just matched; with start 10 and the next newline at 40,
    // the value is the 24 characters from 16.
    const std::string exec = entry.substr(start + 6, entry.find('\n', start + 1) - start - 6);
    // Exec="<program>" %f
    ASSERT_EQ(exec.front(), '"');
    const std::string program = exec.substr(1, exec.find('"', 1) - 1);
    EXPECT_EQ(program, (app / "Unbundlex").string());
    // %f is the field code for a single file, filled in by the desktop when a package is opened.
    EXPECT_EQ(exec.substr(exec.find('"', 1) + 1), " %f");
    ASSERT_EQ(RunProgram({program, package.string()}), 0);
    EXPECT_EQ(TestFolder::ReadFile(app / "root.dll"), "root file v2");
    EXPECT_FALSE(fs::exists(package));
}

TEST_F(RoundTrip, ARunningMainProgramIsClosedBeforeTheUpdateLands) {
    const fs::path app = dir.path() / "Malvora";
    fs::create_directories(app / "a" / "b");
    TestFolder::WriteFile(app / "root.dll", "root file v1");
    InstallPrograms(app);
    VexalinRegEditInfo::RegisterApp(app.string(), "");
    const fs::path package = Generate();

    const fs::path ready = dir.path() / "ready", report = dir.path() / "report";
    std::string error;
    // This process plays the running main program: it gets the file to read, a file to create once
    // it is up, and a file for its report.
    auto standIn = process::Start({MALVORA_STANDIN_PROGRAM, (app / "root.dll").string(), ready.string(),
                                   report.string()},
                                  {}, &error);
    ASSERT_TRUE(standIn) << error;
    // At most 500 waits of 20 ms, or 10 seconds. An installer started before the file exists might
    // find no program to close.
    for (int i = 0; i < 500 && !fs::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(ready)) << "the stand-in did not start";

    EXPECT_EQ(RunProgram({(app / "Unbundlex").string(), package.string()}), 0);
    int code = -1;
    EXPECT_TRUE(standIn->Wait(10000, &code));
    EXPECT_EQ(code, 0);
    // The report shows that the program still saw v1 as it closed, so closing came before the new
    // file was written.
    EXPECT_EQ(TestFolder::ReadFile(report), "closing with: root file v1");
    EXPECT_EQ(TestFolder::ReadFile(app / "root.dll"), "root file v2");
    EXPECT_FALSE(fs::exists(package));
}

TEST(UnbundlexProgram, WithoutAPackageItShowsItsUsage) {
    // An empty path counts as no package at all.
    EXPECT_EQ(RunProgram({MALVORA_UNBUNDLEX_PROGRAM}), 2);
    EXPECT_EQ(RunProgram({MALVORA_UNBUNDLEX_PROGRAM, ""}), 2);
}

}  // namespace
