/*
 * Runs real shell commands to check how children are started, waited for and killed, and reads
 * their effect back from exit codes or from files in a temporary folder. It also checks how a
 * command line is put together in the Windows form. The heap test at the end asks the kernel how
 * the memory behind a malloc block is mapped, and is skipped when malloc is not the C library's.
 */
#include "platform/process.h"

#include "platform/fs.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::TempFolder;

// Polls for about 10 seconds at most. After that the caller's comparison fails, so a program that
// never writes its file cannot hang the test.
std::string WaitForFile(const std::string& path) {
    std::string s;
    for (int i = 0; i < 1000 && !files::ReadFile(path, s); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return s;
}

TEST(Processes, ArgumentsReachTheProgramUnchangedWithoutAShell) {
    TempFolder t;
    const std::vector<std::string> args = {"a b", "$HOME", ";touch pwned", "\"quoted\"", "*", ""};
    // The last "sh" becomes $0, so "$@" holds exactly the arguments added below. printf repeats
    // its format for each of them, and an empty argument still shows as [].
    std::vector<std::string> argv = {"sh", "-c", "printf '[%s]' \"$@\" > out.txt", "sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string error;
    EXPECT_EQ(process::Run(argv, {t.path()}, &error), 0) << error;
    EXPECT_EQ(WaitForFile(t / "out.txt"), "[a b][$HOME][;touch pwned][\"quoted\"][*][]");
    // The child ran in this folder, so a shell that had interpreted the semicolon would have left
    // the file here.
    EXPECT_FALSE(files::Exists(t / "pwned"));
}

TEST(Processes, ExitCodesSignalsAndStartFailures) {
    EXPECT_EQ(process::Run({"sh", "-c", "exit 3"}), 3);
    std::string error;
    // A program that cannot be started gives -1, which no exit code of a real run can be, and the
    // message names it. An empty argument list ends the same way.
    EXPECT_EQ(process::Run({"/nonexistent/program"}, {}, &error), -1);
    EXPECT_NE(error.find("/nonexistent/program"), std::string::npos);
    EXPECT_EQ(process::Run({}, {}, &error), -1);

    auto child = process::Start({"sleep", "30"});
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->Running());
    EXPECT_FALSE(child->Wait(20));
    child->Kill(SIGKILL);
    int code = 0;
    EXPECT_TRUE(child->Wait(-1, &code));
    // A death by signal is reported as shells do it: 128 + 9 = 137 for SIGKILL.
    EXPECT_EQ(code, 128 + SIGKILL);
}

TEST(Processes, OpenDocumentStartsTheOpenerWithoutWaiting) {
    TempFolder t;
    const std::string opener = t / "opener.sh";
    // The script writes under another name and then renames, so the polling reader cannot catch
    // the file half written.
    files::ReplaceFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + t.path() + "/opened.tmp\"\nmv \"" + t.path() +
                                   "/opened.tmp\" \"" + t.path() + "/opened\"\n");
    chmod(opener.c_str(), 0755);
    testsupport::ScopedEnv env;
    env.Set("MALVORA_OPENER", opener);
    EXPECT_TRUE(process::OpenDocument("file:///tmp/help file.chm"));
    EXPECT_EQ(WaitForFile(t / "opened"), "file:///tmp/help file.chm");
}

TEST(Processes, CommandLineHasTheWindowsShape) {
    // The program is quoted in every row, an argument only when it is empty or has a space:
    // /tmp/p.qz stays bare, while the empty one becomes a pair of quotes.
    const std::tuple<std::string, std::vector<std::string>, std::string> cases[] = {
        {"/opt/malvora/Malvora", {}, "\"/opt/malvora/Malvora\""},
        {"/opt/malvora/Malvora", {"/data/case 1/toothdata.dat"}, "\"/opt/malvora/Malvora\" \"/data/case 1/toothdata.dat\""},
        {"/opt/m/Unbundlex", {"/tmp/p.qz", ""}, "\"/opt/m/Unbundlex\" /tmp/p.qz \"\""},
    };
    for (const auto& [exe, args, line] : cases) EXPECT_EQ(process::BuildCommandLine(exe, args), line);

    const std::string own = process::CommandLine();
    const std::string exe = process::ExecutablePath();
    // The 2 stands for the quotes around the path.
    EXPECT_EQ(own.substr(0, exe.size() + 2), "\"" + exe + "\"");
    EXPECT_TRUE(process::ProgramExists("sh"));
    EXPECT_FALSE(process::ProgramExists("no-such-program-here"));
}

}  // namespace

namespace {

// The flags of the mapping holding `address`, from /proc/self/smaps.
std::string MappingFlags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long long start = 0, end = 0;
        // A mapping's first line, such as "7f00-8000 rw-p 00000000 00:00 0", has its first space
        // before its first colon. In attribute lines such as "Size: 4 kB" the colon comes first,
        // so they cannot be taken for a new mapping.
        if (std::sscanf(line.c_str(), "%llx-%llx ", &start, &end) == 2 && line.find(':') > line.find(' ')) {
            inside = at >= start && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            // Cuts off the eight characters of "VmFlags:". The added space lets a search for " hg
            // " match the last flag too.
            return line.substr(8) + " ";
        }
    }
    return {};
}

// Whether malloc is the C library's: a sanitizer's allocator takes its place
// and keeps a heap of its own, where the C library's settings mean nothing.
bool HeapIsTheCLibrarys() {
    // RTLD_NOLOAD returns a handle only if the library is already loaded, but still counts a
    // reference, hence the dlclose.
    void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    const bool same = libc && dlsym(libc, "malloc") == dlsym(RTLD_DEFAULT, "malloc");
    if (libc) dlclose(libc);
    return same;
}

}  // namespace

TEST(HeapOnHugePages, LargeBlocksComeFromTheAdvisedStretchAndStayThereWhenFreed) {
    if (!HeapIsTheCLibrarys()) GTEST_SKIP() << "malloc here is not the C library's: its heap cannot be advised";
    constexpr std::size_t kAsked = std::size_t(64) << 20;
    const std::size_t advised = process::GrowHeapOnHugePages(kAsked);
    // Alignment may cost up to 4 MB of the 64 asked for; what remains comes in whole steps of 2
    // MB.
    ASSERT_GE(advised, kAsked - (std::size_t(4) << 20));
    EXPECT_EQ(advised % (std::size_t(2) << 20), 0u);
    // A block of 8 MB, which the allocator would otherwise map on its own.
    constexpr std::size_t kBlock = std::size_t(8) << 20;
    auto* block = static_cast<char*>(std::malloc(kBlock));
    ASSERT_NE(block, nullptr);
    // Looks at the last byte, because a block that runs out of the advised stretch would do so at
    // its end.
    const std::string flags = MappingFlags(block + kBlock - 1);
    EXPECT_NE(flags.find(" hg "), std::string::npos) << flags;
    // sbrk(0) is the current end of the heap. A block below it, with the end unmoved after the
    // free, shows that nothing was handed back to the system.
    void* const end = sbrk(0);
    EXPECT_LT(static_cast<void*>(block), end);
    std::free(block);
    EXPECT_EQ(sbrk(0), end);  // the heap keeps it
    EXPECT_EQ(process::GrowHeapOnHugePages(kAsked), advised);
}
