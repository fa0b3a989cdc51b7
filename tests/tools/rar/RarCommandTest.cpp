/*
 * Runs the archive command in this process and judges it by its exit status, its error text and
 * the files it leaves. Archives come from the command itself or straight from libarchive, which
 * lets a test choose the names, types and modes of the members freely. Tests that touch the disk
 * work in a TestFolder of their own. Status 0 means done, 1 that the input could not be handled,
 * and 2 that the command line was not understood.
 */
#include "tools/rar/RarCommand.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string err;
};
Outcome Rar(const std::vector<std::string>& args) {
    std::ostringstream err;
    const int status = RunRarCommand(args, err);
    return {status, err.str()};
}

struct Member {
    // The defaults turn {"ok.txt", "ok"} into a regular file with mode 0644. Folders and links
    // name their type third, and a link its target fourth.
    Member(std::string n, std::string d, mode_t t = AE_IFREG, std::string l = {}, mode_t p = 0644)
        : name(std::move(n)), data(std::move(d)), type(t), link(std::move(l)), perm(p) {}
    std::string name;
    std::string data;
    mode_t type;
    std::string link;  // symlink target
    mode_t perm;
};

// An archive written by libarchive itself, holding exactly the given members.
void WriteArchive(const fs::path& path, const std::vector<Member>& members, bool sevenZip = false) {
    // The format has to be chosen before the file is opened, and each header written before its
    // data.
    archive* a = archive_write_new();
    if (sevenZip) archive_write_set_format_7zip(a);
    else archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const Member& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname(e, m.name.c_str());
        archive_entry_set_filetype(e, m.type);
        archive_entry_set_perm(e, m.perm);
        if (m.type == AE_IFLNK) archive_entry_copy_symlink(e, m.link.c_str());
        // Only regular files carry data here, so folders and links declare size 0 and skip the
        // write below.
        archive_entry_set_size(e, m.type == AE_IFREG ? static_cast<la_int64_t>(m.data.size()) : 0);
        ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK) << m.name;
        if (m.type == AE_IFREG) archive_write_data(a, m.data.data(), m.data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// Runs in a folder for the test's length.
class CurrentFolder {
public:
    // The old folder is saved before the change, as old_ is initialised ahead of the constructor's
    // body. The current folder belongs to the whole process, so it has to be put back.
    explicit CurrentFolder(const fs::path& p) : old_(fs::current_path()) { fs::current_path(p); }
    ~CurrentFolder() { fs::current_path(old_); }

private:
    fs::path old_;
};

TEST(RarCommand, PacksAFolderUnderItsNameAndAFileByItsName) {
    TestFolder dir;
    const fs::path tooth = dir.path() / "1234";
    fs::create_directories(tooth / "Working Folder" / "empty");
    // The length is given because the data starts with a zero byte: without it the string would be
    // empty. Three control bytes and five letters make 8.
    TestFolder::WriteFile(tooth / "toothdata.dat", std::string("\0\1\2teeth", 8));
    TestFolder::WriteFile(tooth / "Working Folder" / "方案.txt", "plan\r\n");
    TestFolder::WriteFile(dir.path() / "progUpd", "container");

    // The trailing slash must not change the stored names: the members still lie below 1234/, as
    // the extraction shows.
    Outcome r = Rar({"a", "-ep1", (dir.path() / "toothData.rar").string(), tooth.string() + "/"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Archive and source are the same path here; the added extension is what keeps them apart.
    r = Rar({"a", "-ep1", (dir.path() / "progUpd").string(), (dir.path() / "progUpd").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // A name without an extension gets ".rar"; the archives are ZIP inside.
    ASSERT_TRUE(fs::exists(dir.path() / "progUpd.rar"));
    EXPECT_EQ(TestFolder::ReadFile(dir.path() / "toothData.rar").substr(0, 2), "PK");

    const fs::path out = dir.path() / "out";
    r = Rar({"x", "-o+", (dir.path() / "toothData.rar").string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TestFolder::Snapshot(out / "1234"), TestFolder::Snapshot(tooth));
    // Checked apart, since Snapshot lists files and not empty folders.
    EXPECT_TRUE(fs::is_directory(out / "1234" / "Working Folder" / "empty"));
    {
        // Without a destination the current folder receives the files.
        CurrentFolder here(out);
        r = Rar({"x", "-o+", (dir.path() / "progUpd.rar").string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(TestFolder::ReadFile(out / "progUpd"), "container");
    // The archive's own folder is left as it was: no temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5);
}

TEST(RarCommand, OverwritesFilesAndSplitsBackslashNames) {
    TestFolder dir;
    const fs::path archive = dir.path() / "a.zip", out = dir.path() / "out";
    // A backslash in a member name separates folders too: bin\tool.cfg must become tool.cfg inside
    // bin. The mode 04755 has the set-user-id bit on.
    WriteArchive(archive, {{"bin\\", "", AE_IFDIR}, {"bin\\tool.cfg", "new"}, {"top.txt", "top", AE_IFREG, "", 04755}});
    fs::create_directories(out / "bin");
    // The old text is longer than the new, so a leftover tail would show. The file is then made
    // read-only, which must not stop its replacement.
    TestFolder::WriteFile(out / "bin" / "tool.cfg", "old and longer");
    fs::permissions(out / "bin" / "tool.cfg", fs::perms::owner_read);
    const Outcome r = Rar({"x", "-o+", archive.string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TestFolder::ReadFile(out / "bin" / "tool.cfg"), "new");
    EXPECT_EQ(TestFolder::Snapshot(out).size(), 2u);
    // No set-id bits come out of an archive.
    struct stat st {};
    ASSERT_EQ(stat((out / "top.txt").c_str(), &st), 0);
    // 07000 covers set-user-id, set-group-id and sticky; a kept 04755 would give 04000.
    EXPECT_EQ(st.st_mode & 07000, 0u);
}

TEST(RarCommand, ReadsSevenZipArchives) {
    TestFolder dir;
    const fs::path archive = dir.path() / "t.7z";
    WriteArchive(archive, {{"d", "", AE_IFDIR}, {"d/x.bin", std::string(5000, 'x')}}, true);
    const Outcome r = Rar({"x", "-o+", archive.string(), (dir.path() / "out").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TestFolder::ReadFile(dir.path() / "out" / "d" / "x.bin"), std::string(5000, 'x'));
}

TEST(RarCommand, UnderstandsOnlyItsTwoCommandLines) {
    // Accepted are a -ep1 archive source, and x -o+ archive with an optional destination. Each
    // line breaks that form: too few or too many words, another switch, another command, or a
    // capital X.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"a"},
        {"a", "-ep1", "x.rar"},
        {"a", "-ep", "x.rar", "src"},
        {"a", "-ep1", "x.rar", "src", "more"},
        {"x", "-o+"},
        {"x", "-o-", "x.rar"},
        {"x", "-o+", "x.rar", "dest", "more"},
        {"e", "-o+", "x.rar"},
        {"X", "-o+", "x.rar"},
    };
    for (const auto& line : lines) {
        const Outcome r = Rar(line);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(line);
        EXPECT_NE(r.err.find("usage"), std::string::npos);
    }
}

TEST(RarCommand, ReportsMissingAndDamagedInput) {
    TestFolder dir;
    // The first four bytes are the signature of a ZIP local file header; what follows is no
    // header.
    TestFolder::WriteFile(dir.path() / "damaged.rar", "PK\3\4 not really a zip archive at all");
    const std::vector<std::vector<std::string>> lines = {
        {"a", "-ep1", (dir.path() / "x.rar").string(), (dir.path() / "none").string()},
        {"a", "-ep1", (dir.path() / "no-folder" / "x.rar").string(), dir.path().string()},
        {"x", "-o+", (dir.path() / "none.rar").string(), (dir.path() / "out").string()},
        {"x", "-o+", (dir.path() / "damaged.rar").string(), (dir.path() / "out").string()},
    };
    for (const auto& line : lines) {
        const Outcome r = Rar(line);
        EXPECT_EQ(r.status, 1) << ::testing::PrintToString(line);
        EXPECT_NE(r.err, "") << ::testing::PrintToString(line);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "x.rar"));
    // Extraction may have made the destination, but then it has to be empty.
    EXPECT_FALSE(fs::exists(dir.path() / "out") && !fs::is_empty(dir.path() / "out"));
}

TEST(RarCommand, RefusesArchivesThatReachOutsideTheDestination) {
    // Every archive opens with an acceptable ok.txt, so an empty destination afterwards shows that
    // one bad member stops the whole archive. In the last case even a link that stays inside is
    // refused.
    const std::vector<std::pair<const char*, std::vector<Member>>> hostile = {
        {"parent", {{"ok.txt", "ok"}, {"../escaped.txt", "x"}}},
        {"parent with backslashes", {{"ok.txt", "ok"}, {"a\\..\\..\\escaped.txt", "x"}}},
        {"absolute", {{"ok.txt", "ok"}, {"/tmp/malvora-rar-escaped.txt", "x"}}},
        {"drive letter", {{"ok.txt", "ok"}, {"C:\\escaped.txt", "x"}}},
        {"symlink out and a file through it",
         {{"ok.txt", "ok"}, {"link", "", AE_IFLNK, "/tmp"}, {"link/malvora-rar-escaped.txt", "x"}}},
        {"symlink alone", {{"ok.txt", "ok"}, {"link", "", AE_IFLNK, "ok.txt"}}},
    };
    for (const auto& [what, members] : hostile) {
        TestFolder dir;
        // With the destination two levels down, ../escaped.txt would land in box, where the check
        // below looks; a\..\..\escaped.txt leads to the same place.
        const fs::path archive = dir.path() / "hostile.zip", out = dir.path() / "box" / "out";
        WriteArchive(archive, members);
        fs::create_directories(out);
        const Outcome r = Rar({"x", "-o+", archive.string(), out.string()});
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_NE(r.err, "") << what;
        EXPECT_TRUE(fs::is_empty(out)) << what << ": something was written";
        EXPECT_FALSE(fs::exists(dir.path() / "box" / "escaped.txt")) << what;
        EXPECT_FALSE(fs::exists("/tmp/malvora-rar-escaped.txt")) << what;
    }
}

TEST(RarCommand, DoesNotWriteThroughALinkAlreadyInTheDestination) {
    TestFolder dir;
    const fs::path archive = dir.path() / "a.zip", out = dir.path() / "out", outside = dir.path() / "outside";
    fs::create_directories(out);
    fs::create_directories(outside);
    // By its name link/file.txt stays below the destination, yet following this link would put the
    // file in outside.
    fs::create_directory_symlink(outside, out / "link");
    WriteArchive(archive, {{"link/file.txt", "x"}});
    const Outcome r = Rar({"x", "-o+", archive.string(), out.string()});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(fs::is_empty(outside));
}

}  // namespace
