// Processes: this process's command line, and starting other programs with
// an argument vector (never through a shell). Every descriptor the platform
// layer opens is close-on-exec, so a child inherits only stdin/out/err.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace process {

// Grows the main heap by at least `bytes` at once and asks for huge pages
// there (where the system gives them only when asked), and has blocks up to
// 32 MB taken from the heap and kept there when freed: work that fills
// hundreds of megabytes then takes a page fault per 2 MB instead of per 4 KB.
// Once per process; returns the size of the stretch so advised, 0 when none.
std::size_t GrowHeapOnHugePages(std::size_t bytes);

// The path of the running executable.
std::string ExecutablePath();

// The arguments this process was started with (argv[0] first).
std::vector<std::string> Arguments();

// The whole command line in the Windows shape the program's start-up code
// expects: the executable's full path in double quotes, then each argument
// after a blank, in plain double quotes when it is empty or holds a blank,
// tab or double quote (no escapes: the reader trims quotes, as Windows paths
// never hold one).
std::string CommandLine();
// The same, built from an executable path and arguments (argv[0] excluded).
std::string BuildCommandLine(std::string_view executable, const std::vector<std::string>& arguments);

struct StartOptions {
    std::string workingFolder;  // empty: this process's current folder
};

// A started child process.
class ChildProcess {
public:
    explicit ChildProcess(int pid) : pid_(pid) {}
    ~ChildProcess();  // a child not waited for is reaped in the background
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return pid_; }
    // Waits for the child to end, at most timeoutMs milliseconds (negative:
    // no limit). Returns true when it has ended; *exitCode is its exit status,
    // or 128 + the signal number when a signal ended it.
    bool Wait(int timeoutMs = -1, int* exitCode = nullptr);
    bool Running();
    // Sends a signal (SIGKILL by default) to a child still running.
    void Kill(int signal = 9);

private:
    int pid_;
    bool reaped_ = false;
    int status_ = 0;
};

// Starts argv[0] (looked up in PATH when it holds no '/') with the arguments.
// Null with *error set when the program could not be started.
std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv, const StartOptions& options = {},
                                    std::string* error = nullptr);

// Starts the program and waits for it; returns its exit code, or -1 when it
// could not be started (then *error says why).
int Run(const std::vector<std::string>& argv, const StartOptions& options = {}, std::string* error = nullptr);

// Starts the program without waiting; it is reaped in the background.
bool StartDetached(const std::vector<std::string>& argv, const StartOptions& options = {}, std::string* error = nullptr);

// Opens a file or URL with the desktop's opener (xdg-open, or the program
// named by $MALVORA_OPENER) without waiting.
bool OpenDocument(const std::string& fileOrUrl, std::string* error = nullptr);

// True when a program of that name is found in PATH (or the path is executable).
bool ProgramExists(const std::string& program);

}  // namespace process
