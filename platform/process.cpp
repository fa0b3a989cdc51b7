/*
 * Starts child processes, rebuilds this process's own command line from /proc/self, and tunes the
 * heap for big allocations. Run, StartDetached and OpenDocument all go through Start, which spawns
 * the program and hands back a ChildProcess that owns the pid. A child is reaped once: by Wait,
 * which keeps the status for later calls, or by a background thread when the object goes away
 * first. CommandLine joins the executable's path and the arguments after argv[0] through
 * BuildCommandLine.
 */
#include "platform/process.h"

#include "platform/fs.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <malloc.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace process {
namespace {

bool NeedsQuotes(std::string_view a) {
    return a.empty() || a.find_first_of(" \t\"") != std::string_view::npos;
}

// Plain double quotes, as the Windows shell puts around a path; the start-up
// code trims quotes rather than parsing escapes.
std::string Quote(std::string_view a) { return "\"" + std::string(a) + "\""; }

// An ended child stays a zombie until someone waits for it. A detached thread does so, so the
// destructor does not block; it captures the pid by value because the ChildProcess is gone by
// then.
void ReapInBackground(int pid) {
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Exit status 3 gives 3; a child ended by SIGKILL (9) gives 128 + 9 = 137.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::size_t GrowHeapOnHugePages(std::size_t bytes) {
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    constexpr int kLargestFromHeap = 32 << 20;  // the allocator's ceiling for this
    static std::size_t advised = 0;
    // A non-zero advised means the work is done and its size is returned again. After a failed
    // attempt it is still 0, so a later call tries anew.
    if (advised || bytes < kHugePage || bytes > (std::size_t(1) << 30)) return advised;
    // Large blocks (the drawing's buffers and textures) come from the heap
    // too, and what is freed at its top stays for the next ones.
    mallopt(M_MMAP_THRESHOLD, kLargestFromHeap);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
    // Blocks taken until one makes the heap grow (by the pad besides), then
    // given back; the heap's growth is as before afterwards.
    auto* const before = static_cast<char*>(sbrk(0));
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    std::vector<void*> probes;
    // Each probe is just under the mmap threshold, so it comes from the heap. Early probes may fit
    // into free space without moving the break; the loop ends at the first that moves it, or after
    // 64.
    for (int i = 0; i < 64 && sbrk(0) == before; ++i) {
        void* probe = std::malloc(kLargestFromHeap - 4096);
        if (!probe) break;
        probes.push_back(probe);
    }
    for (void* p : probes) std::free(p);
    mallopt(M_TOP_PAD, 128 * 1024);
    auto* const after = static_cast<char*>(sbrk(0));
    // Only whole 2 MB pages are advised, so the start is rounded up and the end down: a heap grown
    // from 0x1234000 to 0x5300000 gives 0x1400000 to 0x5200000.
    const auto first = (reinterpret_cast<std::uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(after) & ~(kHugePage - 1);
    if (last <= first || madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) != 0) return 0;
    advised = last - first;
    return advised;
}

std::string ExecutablePath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::vector<std::string> Arguments() {
    std::string bytes;
    std::vector<std::string> args;
    if (!files::ReadFile("/proc/self/cmdline", bytes)) return args;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Each argument ends in a zero byte, so "a\0\0b\0" yields "a", an empty argument and "b";
        // the last zero adds nothing.
        std::size_t end = bytes.find('\0', pos);
        if (end == std::string::npos) end = bytes.size();
        args.emplace_back(bytes, pos, end - pos);
        pos = end + 1;
    }
    return args;
}

std::string BuildCommandLine(std::string_view executable, const std::vector<std::string>& arguments) {
    std::string line = "\"" + std::string(executable) + "\"";
    for (const std::string& a : arguments) line += " " + (NeedsQuotes(a) ? Quote(a) : a);
    return line;
}

std::string CommandLine() {
    std::vector<std::string> args = Arguments();
    if (!args.empty()) args.erase(args.begin());
    return BuildCommandLine(ExecutablePath(), args);
}

ChildProcess::~ChildProcess() {
    // The pid must be positive: waitpid takes 0 or a negative number as a group of children and
    // could reap one that belongs to another object.
    if (!reaped_ && pid_ > 0) ReapInBackground(pid_);
}

bool ChildProcess::Wait(int timeoutMs, int* exitCode) {
    if (!reaped_) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int status = 0;
            // Without a limit waitpid itself blocks. With one it is polled every 5 ms, and at
            // least once, so a timeout of 0 still notices a child that has already ended.
            pid_t r = waitpid(pid_, &status, timeoutMs < 0 ? 0 : WNOHANG);
            if (r == pid_) {
                reaped_ = true;
                status_ = status;
                break;
            }
            if (r < 0 && errno != EINTR) return false;
            if (timeoutMs >= 0) {
                if (std::chrono::steady_clock::now() >= deadline) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    if (exitCode) *exitCode = DecodeStatus(status_);
    return true;
}

bool ChildProcess::Running() { return !Wait(0); }

void ChildProcess::Kill(int signal) {
    // Until it is reaped, an ended child keeps its pid, so the signal cannot reach a stranger.
    // After reaping the system may give the number to another process, hence the test.
    if (!reaped_) ::kill(pid_, signal);
}

std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv, const StartOptions& options,
                                    std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        if (error) *error = "no program given";
        return nullptr;
    }
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which outlive the spawn call; the array must end
    // with a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());

    // The child starts with no blocked signals and default handlers, whatever
    // this process (or its GUI library) has set up.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // The folder change happens in the child before the program is executed, so a relative argv[0]
    // with a '/' is taken from workingFolder. The error comes back as the return value, which is
    // why strerror gets rc and not errno.
    int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        if (error) *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return nullptr;
    }
    return std::make_unique<ChildProcess>(pid);
}

int Run(const std::vector<std::string>& argv, const StartOptions& options, std::string* error) {
    auto child = Start(argv, options, error);
    if (!child) return -1;
    int code = -1;
    child->Wait(-1, &code);
    return code;
}

bool StartDetached(const std::vector<std::string>& argv, const StartOptions& options, std::string* error) {
    return Start(argv, options, error) != nullptr;  // the destructor reaps it in the background
}

bool OpenDocument(const std::string& fileOrUrl, std::string* error) {
    const char* opener = std::getenv("MALVORA_OPENER");
    std::string program = (opener && *opener) ? opener : "xdg-open";
    return StartDetached({program, fileOrUrl}, {}, error);
}

bool ProgramExists(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t pos = 0;
    // The test is <= so that an empty last entry counts too: "/bin:" is searched as "/bin" and
    // then ".", the current folder.
    while (pos <= p.size()) {
        std::size_t end = p.find(':', pos);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(pos, end - pos);
        if (dir.empty()) dir = ".";
        if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        pos = end + 1;
    }
    return false;
}

}  // namespace process
