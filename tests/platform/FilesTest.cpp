/*
 * Tests path handling, folder listing, whole-file reads and replacements, prefetching and the
 * lookup of per-user folders. Most tests work on real files in a temporary folder, filled through
 * Touch, and compare what the files functions return with tables of expected results. The user
 * folder tests redirect the environment first, because the folders they ask for are derived from
 * it at each call. The prefetch test depends on the exact order of its reads and rewrites, since a
 * prefetched copy serves one read.
 */
#include "platform/fs.h"

#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using testsupport::IsolatedUserFolders;
using testsupport::TempFolder;

// Creates the parent folders and replaces earlier content. The stream is a temporary that closes
// at the end of the statement, so the bytes are in the file before the caller's next line.
void Touch(const std::string& path, const std::string& content = "x") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

TEST(Paths, ProgramFolderDropsATrailingDebugFolder) {
    // A last folder named exactly "Debug" is dropped; "Debugger" and the lower-case "debug" stay.
    // A program directly under the root gives "/", not an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/malvora/Malvora", "/opt/malvora"},
        {"/opt/malvora/Debug/Malvora", "/opt/malvora"},
        {"/opt/Debugger/Malvora", "/opt/Debugger"},
        {"/opt/debug/Malvora", "/opt/debug"},
        {"/Malvora", "/"},
    };
    for (const auto& [exe, folder] : cases) EXPECT_EQ(files::ProgramFolderOf(exe), folder) << exe;
    EXPECT_TRUE(files::IsFolder(files::ProgramFolder()));
}

TEST(Paths, JoinsWindowsRelativePathsWithNativeSeparators) {
    // Backslashes become slashes, doubled ones collapse and "." parts vanish, while a trailing
    // separator is kept. A leading backslash does not restart at the root, and an empty base adds
    // no leading slash.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/prog", "res\\toothres.tres", "/prog/res/toothres.tres"},
        {"/case/", "\\Working Folder\\Std.Arch\\", "/case/Working Folder/Std.Arch/"},
        {"/case", "Working Folder\\\\Treatment\\.\\UpArch", "/case/Working Folder/Treatment/UpArch"},
        {"/case", "", "/case"},
        {"", "res\\a.bmp", "res/a.bmp"},
    };
    for (const auto& [base, rel, joined] : cases) EXPECT_EQ(files::JoinPath(base, rel), joined) << rel;
}

TEST(Paths, ContainedRelativePathsOnly) {
    // What counts is whether the path climbs above its start: "a\..\..\x" goes one level down and
    // two up, so it is refused. Dots inside a name, as in "a..b", are harmless, and the empty path
    // is accepted.
    const std::pair<const char*, bool> cases[] = {
        {"res\\a.bmp", true},        {"Working Folder\\x.dat", true}, {"..\\x", false},
        {"a\\..\\..\\x", false},     {"\\etc\\passwd", false},        {"/etc/passwd", false},
        {"C:\\Windows\\x", false},   {"a..b\\c", true},               {"", true},
    };
    for (const auto& [rel, ok] : cases) EXPECT_EQ(files::IsContainedRelativePath(rel), ok) << rel;
}

TEST(Paths, ResolvesExistingNamesWithoutRegardToCase) {
    TempFolder t;
    Touch(t / "Working Folder/Treatment/UpArch/Plan_UJ.txt");
    // These two names differ only in case, so the test needs a file system that tells them apart.
    // "ab" then matches both and is returned as given, while "Ab" matches exactly.
    Touch(t / "Ab");
    Touch(t / "aB");
    const std::pair<std::string, std::string> cases[] = {
        {"working folder/TREATMENT/uparch/plan_uj.TXT", "Working Folder/Treatment/UpArch/Plan_UJ.txt"},
        {"WORKING FOLDER/treatment/New Folder/x.txt", "Working Folder/Treatment/New Folder/x.txt"},
        {"Working Folder/Treatment/", "Working Folder/Treatment/"},
        {"ab", "ab"},  // two names match: kept as given
        {"Ab", "Ab"},
    };
    // Parts that exist take their spelling on disk; from the first part that does not exist, the
    // rest is kept as given, as with "New Folder/x.txt".
    for (const auto& [given, found] : cases) EXPECT_EQ(files::ResolveCase(t / given), t / found) << given;
    EXPECT_EQ(files::FindPath(t.path(), "WORKING FOLDER\\treatment\\UPARCH\\plan_uj.txt"),
              t / "Working Folder/Treatment/UpArch/Plan_UJ.txt");
}

TEST(Folders, ListingSkipsOnlyTheDotEntries) {
    TempFolder t;
    Touch(t / "b.dat", "12345");
    Touch(t / "...");
    Touch(t / ".hidden");
    std::filesystem::create_directories(t / "Sub");
    std::vector<files::FolderEntry> entries;
    ASSERT_TRUE(files::ListFolder(t.path(), entries));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    // The names come back in byte order: dots before capitals, capitals before small letters. The
    // indexes 2 and 3 below rely on that order.
    EXPECT_EQ(names, (std::vector<std::string>{"...", ".hidden", "Sub", "b.dat"}));
    EXPECT_TRUE(entries[2].isFolder);
    EXPECT_EQ(entries[3].size, 5u);
    EXPECT_FALSE(files::ListFolder(t / "missing", entries));
}

TEST(Folders, ReplaceFileIsAtomicAndLeavesNoTemporaryFile) {
    TempFolder t;
    const std::string target = t / "plan.dat";
    Touch(target, "old");
    chmod(target.c_str(), 0640);
    // The length is passed explicitly because the literal holds a zero byte; without it the string
    // would end after "a". The CR and LF check that no line ending is converted.
    std::string binary("a\0b\r\n", 5);
    std::string error;
    ASSERT_TRUE(files::ReplaceFile(target, binary, &error)) << error;
    std::string back;
    ASSERT_TRUE(files::ReadFile(target, back));
    EXPECT_EQ(back, binary);
    struct stat st {};
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its permissions
    std::vector<files::FolderEntry> entries;
    files::ListFolder(t.path(), entries);
    // One entry means that the replacement left nothing beside the target.
    ASSERT_EQ(entries.size(), 1u);

    // The parent folder does not exist and is not created for the caller; the call fails and its
    // message names the path.
    EXPECT_FALSE(files::ReplaceFile(t / "missing/plan.dat", "x", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

// Sizes around the read's first buffer (the file's size) and its later
// grows, and a file whose size is not known beforehand.
TEST(Folders, ReadFileGivesEveryByteOfFilesOfAnySize) {
    TempFolder temp;
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(65535), std::size_t(65536),
                                   std::size_t(65537), std::size_t(3) << 20}) {
        std::string content(size, '\0');
        // Neighbouring bytes differ (the first four are 0, 16, 32 and 49), so a lost or shifted
        // byte shows up in the comparison.
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131) >> 3);
        const std::string path = temp / ("file" + std::to_string(size));
        Touch(path, content);
        // Starts non-empty so that reading the file of size 0 must clear the old content.
        std::string back = "old";
        ASSERT_TRUE(files::ReadFile(path, back)) << size;
        EXPECT_EQ(back.size(), size);
        // Compared as a bool, so that a failure does not print megabytes of content.
        EXPECT_TRUE(back == content) << size;
    }
    // A file of the kernel's reports no size.
    std::string status;
    ASSERT_TRUE(files::ReadFile("/proc/self/status", status));
    EXPECT_NE(status.find("Name:"), std::string::npos);
    EXPECT_EQ(status.back(), '\n');
    // A failed read leaves the caller's string as it was.
    std::string missing = "kept";
    EXPECT_FALSE(files::ReadFile(temp / "missing", missing));
    EXPECT_EQ(missing, "kept");
}

// Overwrites a file in place and gives it back its old time of change, so
// that only its bytes tell the two apart.
void RewriteKeepingItsTime(const std::string& path, const std::string& content) {
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Opening for both reading and writing does not truncate: content shorter than the file
    // overwrites just its start and the size stays the same. The stream closes within this
    // statement; if it were still open, its later write would move the time again after utimensat
    // had restored it.
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << content;
    // utimensat expects the access time first, then the modification time.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A prefetched file is taken by the first read of it, by any spelling of its
// path; a file replaced or changed since is read anew, as is every later
// read of the same file.
TEST(Folders, APrefetchedFileIsTakenByItsFirstReadWhileItIsUnchanged) {
    TempFolder temp;
    const std::string big(std::size_t(3) << 20, 'a');
    Touch(temp / "kept", big);
    Touch(temp / "replaced", "old");
    Touch(temp / "grown", "old");
    Touch(temp / "later", "old");
    // The list may name a missing file: the prefetch itself reports nothing, and the error appears
    // when that file is read below.
    files::PrefetchFiles({temp / "kept", temp / "replaced", temp / "grown", temp / "missing", temp / "later"});
    ASSERT_TRUE(files::ReplaceFile(temp / "replaced", "new"));
    // "old" becomes "older", so the size changes from 3 to 5 bytes and a copy made before this no
    // longer fits the file.
    std::ofstream(temp / "grown", std::ios::binary | std::ios::app) << "er";
    std::string bytes;
    // The last file of the prefetch read: every one before it is read too.
    ASSERT_TRUE(files::ReadFile(temp / "later", bytes));
    EXPECT_EQ(bytes, "old");

    // On disk the file now starts with "ba", with size and modification time unchanged. The next
    // read still returns all "a", which shows that it came from the prefetched copy, even under
    // the spelling "./kept". The read after it finds the copy used up and gets "ba" from the disk.
    RewriteKeepingItsTime(temp / "kept", "b");
    ASSERT_TRUE(files::ReadFile(temp / "./kept", bytes));
    EXPECT_EQ(bytes.size(), big.size());
    EXPECT_TRUE(bytes == big);
    ASSERT_TRUE(files::ReadFile(temp / "kept", bytes));
    EXPECT_EQ(bytes.substr(0, 2), "ba");

    const std::pair<const char*, const char*> changed[] = {{"replaced", "new"}, {"grown", "older"}};
    for (const auto& [name, content] : changed) {
        ASSERT_TRUE(files::ReadFile(temp / name, bytes)) << name;
        EXPECT_EQ(bytes, content) << name;
    }
    std::string error;
    EXPECT_FALSE(files::ReadFile(temp / "missing", bytes, &error));
    EXPECT_NE(error.find("missing"), std::string::npos);

    // Bytes no read took go with the drop.
    files::PrefetchFiles({temp / "later"});
    // The drop comes before the rewrite, so "new" cannot have been prefetched. As "old" and "new"
    // have the same length and the time is restored, a copy that survived would still pass as
    // unchanged and give "old".
    files::DropPrefetchedFiles();
    RewriteKeepingItsTime(temp / "later", "new");
    ASSERT_TRUE(files::ReadFile(temp / "later", bytes));
    EXPECT_EQ(bytes, "new");
}

TEST(Folders, MakeFoldersCreatesParents) {
    TempFolder t;
    EXPECT_TRUE(files::MakeFolders(t / "a/b/c/"));
    EXPECT_TRUE(files::IsFolder(t / "a/b/c"));
    Touch(t / "file");
    // A regular file stands where a parent folder is needed, so the call fails.
    EXPECT_FALSE(files::MakeFolders(t / "file/sub"));
}

TEST(UserFolders, DrivePathsMapBelowTheConfiguredRoot) {
    IsolatedUserFolders u;
    const std::string root = u / "drives";
    u.env().Set("MALVORA_DRIVES_DIR", root);
    // The drive letter becomes a lower-case folder below the root, and bytes outside ASCII pass
    // through unchanged. Paths that climb out, lack a drive or use a digit as one map to an empty
    // string.
    const std::pair<const char*, std::string> cases[] = {
        {"D:\\toothdata\\", root + "/d/toothdata/"},
        {"D:\\toothdata\\\xE7\x89\x99.txt", root + "/d/toothdata/\xE7\x89\x99.txt"},
        {"d:\\ptNormals.txt", root + "/d/ptNormals.txt"},
        {"C:\\", root + "/c/"},
        {"D:\\..\\etc\\passwd", ""},
        {"toothdata\\x", ""},
        {"1:\\x", ""},
    };
    for (const auto& [win, mapped] : cases) EXPECT_EQ(files::MappedDrivePath(win), mapped) << win;

    unsetenv("MALVORA_DRIVES_DIR");
    // Without the variable, the drives lie below the user's data folder.
    EXPECT_EQ(files::MappedDrivePath("D:\\toothdata\\"), u / "data/malvora/drives/d/toothdata/");
}

TEST(UserFolders, FollowTheXdgVariables) {
    IsolatedUserFolders u;
    EXPECT_EQ(files::LogFolder(), u / "logs");
    unsetenv("MALVORA_LOG_DIR");
    EXPECT_EQ(files::LogFolder(), u / "state/malvora");
    EXPECT_EQ(files::UserDataFolder(), u / "data/malvora");
    // A relative value is ignored as if it were unset, so the result falls back to .config below
    // HOME.
    u.env().Set("XDG_CONFIG_HOME", "relative/ignored");
    u.env().Set("HOME", u.temp().path());
    EXPECT_EQ(files::XdgConfigHome(), u / ".config");
}

}  // namespace

namespace {

TEST(UserFolders, DesktopFollowsTheUsersFolderSettings) {
    testsupport::IsolatedUserFolders u;
    // $HOME in the settings file is expanded from this variable, so it has to point into the
    // temporary folder.
    u.env().Set("HOME", u.temp().path());
    files::ReplaceFile(u / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(files::DesktopFolder(), u / "Schreibtisch");
}

// As xdg-user-dir names it: the settings file over the environment, the last
// assignment in it, $HOME/Desktop when neither names one.
TEST(UserFolders, DesktopIsTheOneTheSystemNames) {
    testsupport::IsolatedUserFolders u;
    u.env().Set("HOME", u.temp().path());
    // Settings are written as raw file text. The case with two assignments also covers leading
    // blanks, the ${HOME} form, a trailing slash and a CR before the line end: all of it comes
    // down to "b" below the home folder.
    const struct {
        const char* what;
        std::string settings;  // none when empty
        std::string variable;  // unset when empty
        std::string expected;
    } cases[] = {
        {"neither", "", "", u / "Desktop"},
        {"the environment alone", "", u / "env/desk", u / "env/desk"},
        {"a relative variable is no folder", "", "desk", u / "Desktop"},
        {"the settings over the environment", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", u / "env", u / "Bureau"},
        {"the last assignment", "XDG_DESKTOP_DIR=\"$HOME/a\"\n  XDG_DESKTOP_DIR=\"${HOME}/b/\"\r\n", "", u / "b"},
        {"other folders and comments", "# XDG_DESKTOP_DIR=\"/x\"\nXDG_MUSIC_DIR=\"$HOME/m\"\n", "", u / "Desktop"},
        {"an absolute setting", "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "", "/srv/desk"},
        {"a relative setting is passed over", "XDG_DESKTOP_DIR=\"Desk\"\n", u / "env", u / "env"},
        {"the home folder itself", "XDG_DESKTOP_DIR=\"$HOME/\"\n", "", u.temp().path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the settings file of the one before; removing a file that does
        // not exist is no error here. The variable is likewise set or unset every time, so no
        // value carries over.
        std::filesystem::remove(u / "config/user-dirs.dirs");
        if (!c.settings.empty()) files::ReplaceFile(u / "config/user-dirs.dirs", c.settings);
        if (c.variable.empty()) u.env().Unset("XDG_DESKTOP_DIR");
        else u.env().Set("XDG_DESKTOP_DIR", c.variable);
        EXPECT_EQ(files::DesktopFolder(), c.expected);
    }
}

}  // namespace
