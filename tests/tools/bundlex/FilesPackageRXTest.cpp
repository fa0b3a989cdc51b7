/*
 * Checks the packages FilesPackageRX writes, both as raw bytes and as package::ReadTable reads
 * them back. The layout relied on is a 504-byte header (the type as text in 500 bytes, then a
 * 4-byte entry count), a 156-byte record per entry (100 for the folder, 52 for the name, 4 for the
 * size) and then the entries' data without gaps. A test puts sources in src, calls WritePackage
 * and looks at out or at a desktop folder. Where messages matter, a platform::Responder is set up
 * before the call and its prompts are examined afterwards.
 */
#include "tools/bundlex/FilesPackageRX.h"
#include "tools/bundlex/PackageFile.h"

#include "core/Registry.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "support/TempEnv.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fs = std::filesystem;

namespace {

// Copies the four bytes because the offset need not be aligned for an int. The value is taken in
// the machine's own byte order, and the caller must have checked that offset + 4 lies within
// bytes.
std::int32_t IntAt(const std::string& bytes, std::size_t offset) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Stops at the first NUL or at the field's full width, so a field without a terminator does not
// run into the next one.
std::string FieldAt(const std::string& bytes, std::size_t offset, std::size_t size) {
    return std::string(bytes.data() + offset, ::strnlen(bytes.data() + offset, size));
}

package::PackageTable Parse(const fs::path& path) {
    package::PackageTable table;
    std::string error;
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void. After a failure the
    // table is still returned, so callers check the entry count before they rely on it.
    EXPECT_TRUE(package::ReadTable(path.string(), table, &error)) << error;
    return table;
}

// A failed ASSERT leaves only this helper, not the test that called it.
void SetDesktopPath(const std::string& folder) {
    CRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.CreateKey(HKEY_LOCAL_MACHINE, "Software\\Lumareth\\AppInfo\\"));
    reg.WriteString("DeskTopPath", folder);
    reg.Close();
}

// GoogleTest makes a new fixture for each test, so packages of one test are not seen by another.
// The constructor body may call src() and out() because dir is already built by then.
class PackageWriter : public ::testing::Test {
protected:
    PackageWriter() {
        fs::create_directories(src());
        fs::create_directories(out());
    }
    fs::path src() const { return dir.path() / "src"; }
    fs::path out() const { return dir.path() / "out"; }
    TestFolder dir;
};

TEST_F(PackageWriter, AnEmptyPackageIsTheHeaderAlone) {
    FilesPackageRX writer(src().string(), out().string());
    // The fourth argument is the entry count and the last one selects the desktop instead of the
    // writer's output folder.
    ASSERT_TRUE(writer.WritePackage(package::PackageTypeUpdateContainer, {}, {}, 0, "progUpd", false));
    const std::string bytes = TestFolder::ReadFile(out() / "progUpd");
    // Must stop the test on failure, because the checks below read at fixed offsets up to byte
    // 504.
    ASSERT_EQ(bytes.size(), 504u);
    EXPECT_EQ(FieldAt(bytes, 0, 500), "-1");
    EXPECT_EQ(bytes.find_first_not_of('\0', 2), std::string::npos) << "zero-filled, and no entries";
    EXPECT_EQ(IntAt(bytes, 500), 0);
    const package::PackageTable table = Parse(out() / "progUpd");
    EXPECT_EQ(table.type, -1);
    EXPECT_TRUE(table.entries.empty());
}

TEST_F(PackageWriter, EntriesFollowTheTableBackToBackWithGbkNames) {
    TestFolder::WriteFile(src() / "empty.bin", "");
    TestFolder::WriteFile(src() / "说明.txt", "readme\r\n");
    fs::create_directories(src() / "sub");
    TestFolder::WriteFile(src() / "sub" / "tool.cfg", "abc");
    FilesPackageRX writer(src().string(), out().string());
    // The names are relative to src, and folders[i] is the place recorded for names[i], so both
    // lists need the same length and order.
    ASSERT_TRUE(writer.WritePackage(package::PackageTypeEnglishEdition, {"empty.bin", "说明.txt", "sub/tool.cfg"},
                                    {"Root\\", "文档\\", "a\\b\\"}, 3, "p.qz", false));
    const std::string bytes = TestFolder::ReadFile(out() / "p.qz");
    // Three records take 468 bytes and the data 0 + 8 + 3, which makes 983 in all.
    ASSERT_EQ(bytes.size(), 504u + 3 * 156 + 8 + 3);
    EXPECT_EQ(FieldAt(bytes, 0, 500), "2");
    EXPECT_EQ(IntAt(bytes, 500), 3);
    // The second record: folder and name in GBK, the size after them.
    const std::size_t second = 504 + 156;
    EXPECT_EQ(FieldAt(bytes, second, 100), text::Utf8ToGbk("文档\\"));
    EXPECT_EQ(FieldAt(bytes, second + 100, 52), text::Utf8ToGbk("说明.txt"));
    // The second record starts at 660, its name at 760 and its size at 812; "readme" with CR and
    // LF is 8 bytes.
    EXPECT_EQ(IntAt(bytes, second + 152), 8);
    // A file from a sub-folder keeps only its name.
    EXPECT_EQ(FieldAt(bytes, 504 + 2 * 156 + 100, 52), "tool.cfg");
    // The empty entry has no bytes: the next entry's data follow the table at once.
    EXPECT_EQ(bytes.substr(504 + 3 * 156), "readme\r\nabc");

    const package::PackageTable table = Parse(out() / "p.qz");
    ASSERT_EQ(table.entries.size(), 3u);
    EXPECT_EQ(table.entries[1].FolderPath, "文档\\");
    EXPECT_EQ(table.entries[1].FileName, "说明.txt");
    // 504 + 468 = 972, where the empty first entry would start too; the third entry follows 8
    // bytes later at 980.
    EXPECT_EQ(table.entries[1].DataOffset, 504 + 3 * 156);
    EXPECT_EQ(table.entries[2].DataOffset, 504 + 3 * 156 + 8);
    // The sizes stay available after the call, in the order of the names and with the empty file's
    // 0 kept.
    EXPECT_EQ(writer.EntrySizes(), (std::vector<std::int32_t>{0, 8, 3}));
}

TEST_F(PackageWriter, OneWriterMakesIndependentCompletePackages) {
    TestFolder::WriteFile(src() / "a.rar", std::string(3000, 'a'));
    TestFolder::WriteFile(src() / "b.rar", "bb");
    FilesPackageRX writer(src().string(), out().string());
    // Both packages come from one writer, so entries or sizes carried over from the first call
    // would make the second too large: it must be 504 + 156 + 2 = 662 bytes.
    ASSERT_TRUE(writer.WritePackage(1, {"a.rar", "b.rar"}, {"Root\\", "Root\\"}, 2, "one.qz", false));
    ASSERT_TRUE(writer.WritePackage(2, {"b.rar"}, {"Root\\"}, 1, "two.qz", false));
    EXPECT_EQ(fs::file_size(out() / "one.qz"), 504u + 2 * 156 + 3002);
    EXPECT_EQ(fs::file_size(out() / "two.qz"), 504u + 156 + 2);
    EXPECT_EQ(Parse(out() / "one.qz").type, 1);
    EXPECT_EQ(Parse(out() / "two.qz").entries.at(0).FileName, "b.rar");
    // Only the packages: no temporary files are left.
    EXPECT_EQ(TestFolder::Snapshot(out()).size(), 2u);
}

TEST_F(PackageWriter, AMissingSourceLeavesANamelessEmptyEntry) {
    TestFolder::WriteFile(src() / "b.rar", "bb");
    platform::Responder answers{platform::Answer::Id(IDOK)};
    FilesPackageRX writer(src().string(), out().string());
    // A missing source is reported but does not fail the package. Its record stays in the table,
    // so the entries after it keep their positions.
    ASSERT_TRUE(writer.WritePackage(1, {"a.rar", "b.rar"}, {"Root\\", "Root\\"}, 2, "p.qz", false));
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_EQ(answers.Prompts()[0].text, (src() / "a.rar").string());
    const package::PackageTable table = Parse(out() / "p.qz");
    EXPECT_EQ(table.entries[0].FileName, "");
    EXPECT_EQ(table.entries[0].FolderPath, "Root\\");
    EXPECT_EQ(table.entries[0].FileSize, 0);
    EXPECT_EQ(table.entries[1].FileName, "b.rar");
}

// Each case must return false, show exactly one message and leave out empty. The sources exist in
// all of them, so the refusal comes from the count, name, folder or path and not from a missing
// file.
TEST_F(PackageWriter, RefusesWhatThePackageCannotHold) {
    for (int i = 0; i < 21; ++i) TestFolder::WriteFile(src() / ("f" + std::to_string(i)), "x");
    std::string name52;
    // This character takes three bytes in UTF-8 and two in GBK, so 26 of them make 52 GBK bytes
    // and fill the name field with no room for a terminator.
    for (int i = 0; i < 26; ++i) name52 += "文";
    TestFolder::WriteFile(src() / name52, "x");
    TestFolder::WriteFile(src() / "smile😀.txt", "x");
    TestFolder::WriteFile(src() / "ok", "x");
    std::vector<std::string> many, manyFolders;
    for (int i = 0; i < 21; ++i) {
        many.push_back("f" + std::to_string(i));
        manyFolders.push_back("Root\\");
    }
    // The folder that is too long has 50 + 1 + 49 + 1 = 101 bytes, split in two parts so that
    // neither part is long by itself.
    struct Case {
        const char* what;
        std::vector<std::string> names, folders;
    } cases[] = {
        {"21 entries", many, manyFolders},
        {"a name over 51 GBK bytes", {name52}, {"Root\\"}},
        {"a name GBK cannot hold", {"smile😀.txt"}, {"Root\\"}},
        {"a folder over 99 bytes", {"ok"}, {std::string(50, 'a') + "\\" + std::string(49, 'b') + "\\"}},
        {"a parent folder", {"ok"}, {"..\\"}},
        {"an absolute folder", {"ok"}, {"\\etc\\"}},
        {"a drive letter", {"ok"}, {"C:\\"}},
        {"a source outside the folder", {"../src/ok"}, {"Root\\"}},
    };
    for (const Case& c : cases) {
        // Answers OK to however many messages come, so a surplus one shows up in the count below.
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        FilesPackageRX writer(src().string(), out().string());
        EXPECT_FALSE(writer.WritePackage(1, c.names, c.folders, static_cast<int>(c.names.size()), "p.qz", false))
            << c.what;
        EXPECT_EQ(answers.Prompts().size(), 1u) << c.what;
        EXPECT_TRUE(fs::is_empty(out())) << c.what;
    }
    // 20 entries and a 51-byte name still fit.
    many.pop_back();
    // Both lists shrink together, leaving f0 to f19 with one folder each.
    manyFolders.pop_back();
    FilesPackageRX writer(src().string(), out().string());
    EXPECT_TRUE(writer.WritePackage(1, many, manyFolders, 20, "p.qz", false));
    // Takes off the three UTF-8 bytes of one character; the 25 left are 50 bytes in GBK.
    name52.erase(name52.size() - 3);
    TestFolder::WriteFile(src() / name52, "x");
    EXPECT_TRUE(writer.WritePackage(1, {name52}, {"Root\\"}, 1, "q.qz", false));
}

TEST_F(PackageWriter, RefusesASourceWhoseBytesDoNotMatchItsSize) {
    // A file of /proc reports no size but reads as text: as a source that
    // grew between the passes, it cannot be packed as recorded.
    fs::create_symlink("/proc/self/status", src() / "status");
    platform::Responder answers{platform::Answer::Id(IDOK)};
    FilesPackageRX writer(src().string(), out().string());
    // The recorded size would be 0 while reading delivers bytes, so the table would no longer
    // describe the data after it.
    EXPECT_FALSE(writer.WritePackage(1, {"status"}, {"Root\\"}, 1, "p.qz", false));
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_NE(answers.Prompts()[0].text.find("status"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(out()));
}

TEST_F(PackageWriter, APackageThatCannotBeCreatedIsReported) {
    TestFolder::WriteFile(src() / "ok", "x");
    platform::Responder answers{platform::Answer::Id(IDOK)};
    const std::string missing = (dir.path() / "missing").string();
    FilesPackageRX writer(src().string(), missing);
    // The output folder given to the constructor is not made by the writer, unlike a missing
    // desktop folder.
    EXPECT_FALSE(writer.WritePackage(1, {"ok"}, {"Root\\"}, 1, "p.qz", false));
    ASSERT_EQ(answers.Prompts().size(), 1u);
    // The message has three lines: a fixed text, the full path of the package and the system's
    // reason.
    EXPECT_EQ(answers.Prompts()[0].text, "无法创建RX文件\n" + missing + "/p.qz\n" + std::strerror(ENOENT));
}

TEST_F(PackageWriter, SendsPackagesToTheDesktopFolder) {
    TestFolder::WriteFile(src() / "ok", "x");
    // Without DeskTopPath: the user's desktop, without a message.
    testsupport::ScopedEnv env;
    // Keeps the desktop lookup inside the test's own folder. XDG_DESKTOP_DIR has to go as well,
    // since it would otherwise name another desktop.
    env.Set("HOME", dir.path().string());
    env.Unset("XDG_DESKTOP_DIR");
    fs::create_directories(dir.path() / "Desktop");
    FilesPackageRX writer(src().string(), out().string());
    ASSERT_TRUE(writer.WritePackage(1, {"ok"}, {"Root\\"}, 1, "p.qz", true));
    EXPECT_TRUE(fs::exists(dir.path() / "Desktop" / "p.qz"));
    // With it: that folder.
    fs::create_directories(dir.path() / "desk");
    SetDesktopPath((dir.path() / "desk").string());
    // The same writer is used again, so DeskTopPath has to be looked up on each call and not once
    // in the constructor.
    ASSERT_TRUE(writer.WritePackage(1, {"ok"}, {"Root\\"}, 1, "p.qz", true));
    EXPECT_TRUE(fs::exists(dir.path() / "desk" / "p.qz"));
    EXPECT_TRUE(fs::is_empty(out()));
}

// Where a package sent to the desktop goes without DeskTopPath: the
// system's desktop folder, made when it is missing; when it cannot be
// written, the message names the package and the reason, and nothing of the
// package is left.
TEST_F(PackageWriter, TheSystemsDesktopIsMadeWhenMissingAndAFailureIsNamed) {
    TestFolder::WriteFile(src() / "ok", "x");
    const fs::path home = dir.path() / "home";
    const fs::path config = dir.path() / "config";
    // The cases fix the order of the lookup: user-dirs.dirs comes before XDG_DESKTOP_DIR, and that
    // before Desktop under HOME. In the settings file the last matching line wins, $HOME and
    // ${HOME} are both replaced and a closing slash is dropped, so "$HOME/a" followed by
    // "${HOME}/b/" gives b/p.qz under home.
    const struct {
        const char* what;
        std::string userDirs;  // user-dirs.dirs, when not empty
        std::string variable;  // XDG_DESKTOP_DIR, when not empty
        std::string blocker;   // a file made at this path beforehand
        fs::path package;      // where the package is written or named
        bool written;
    } cases[] = {
        {"a fresh account", "", "", "", home / "Desktop" / "p.qz", true},
        {"the user's folder settings", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "", "",
         home / "Schreibtisch" / "p.qz", true},
        {"the last setting counts, over the environment",
         "# a comment\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"${HOME}/b/\"\n",
         (dir.path() / "env").string(), "", home / "b" / "p.qz", true},
        {"the environment without settings", "", (dir.path() / "env" / "desk").string(), "",
         dir.path() / "env" / "desk" / "p.qz", true},
        {"an absolute setting", "XDG_DESKTOP_DIR=\"" + (dir.path() / "abs").string() + "\"\n", "", "",
         dir.path() / "abs" / "p.qz", true},
        {"a file where the desktop would be", "", "", (home / "Desktop").string(), home / "Desktop" / "p.qz", false},
        {"a file where its parent would be", "XDG_DESKTOP_DIR=\"$HOME/f/Desktop\"\n", "", (home / "f").string(),
         home / "f" / "Desktop" / "p.qz", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Folders and blocking files of the previous case must go, or a desktop that should be
        // made would already be there.
        fs::remove_all(home);
        fs::remove_all(config);
        fs::remove_all(dir.path() / "env");
        fs::remove_all(dir.path() / "abs");
        fs::create_directories(home);
        fs::create_directories(config);
        testsupport::ScopedEnv env;
        env.Set("HOME", home.string());
        env.Set("XDG_CONFIG_HOME", config.string());
        if (c.variable.empty()) env.Unset("XDG_DESKTOP_DIR");
        else env.Set("XDG_DESKTOP_DIR", c.variable);
        if (!c.userDirs.empty()) TestFolder::WriteFile(config / "user-dirs.dirs", c.userDirs);
        // A plain file in the folder's place makes the creation fail for every user, while missing
        // write permission would not stop root.
        if (!c.blocker.empty()) TestFolder::WriteFile(c.blocker, "not a folder");
        // Replaces a folder stored earlier, which would otherwise be used instead of the system's
        // desktop.
        SetDesktopPath("");
        // Taken after the blocking file is made, so that file belongs to the state expected after
        // a failure.
        const auto before = TestFolder::Snapshot(home);

        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        FilesPackageRX writer(src().string(), out().string());
        EXPECT_EQ(writer.WritePackage(1, {"ok"}, {"Root\\"}, 1, "p.qz", true), c.written);
        // The path is kept after a failure too, and must be the one the message names.
        EXPECT_EQ(writer.PackagePath(), c.package.string());
        if (c.written) {
            EXPECT_TRUE(answers.Prompts().empty());
            EXPECT_EQ(Parse(c.package).entries.size(), 1u);
            continue;
        }
        ASSERT_EQ(answers.Prompts().size(), 1u);
        const std::string& said = answers.Prompts()[0].text;
        // rfind with position 0 tests only the start of the text. The reason after it comes from
        // the system, so the next check asks only that there is one.
        EXPECT_EQ(said.rfind("无法创建RX文件\n" + c.package.string() + "\n", 0), 0u) << said;
        EXPECT_GT(said.size(), ("无法创建RX文件\n" + c.package.string() + "\n").size()) << "a reason is given";
        EXPECT_EQ(TestFolder::Snapshot(home), before) << "nothing half-written stays";
    }
    EXPECT_TRUE(fs::is_empty(out()));
}

}  // namespace
