/*
 * Formats values as text and appends them to one log file under a mutex. WritePrefix opens a
 * record, and the insertions that follow add its text through Write. The lock is held for one call
 * at a time, so in a chain of insertions another thread's output can land between two of them. If
 * the file cannot be opened, the calls still work but write nothing.
 */
#include "controls/DebugLogStream.h"

#include "platform/fs.h"

#include <charconv>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::FILE* OpenTruncated(const std::string& path) {
    // O_TRUNC empties the file here, as fdopen with "w" does not truncate. O_CLOEXEC keeps the
    // descriptor from passing to programs started with exec.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "w");
    // A failed fdopen leaves the descriptor with the caller, so it is closed here.
    if (!f) close(fd);
    return f;
}

// "%f" in the C locale, whatever the process locale.
template <typename T>
std::string Fixed(T v) {
    // Large enough for the biggest 64-bit double, which has 309 digits before the point plus sign,
    // point and six decimals. A wider long double may not fit and then gives "?". 1.5 becomes
    // "1.500000".
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return "?";
    return std::string(buf, r.ptr);
}

}  // namespace

std::string DebugLogStream::DefaultPath() { return files::LogFolder() + "/winlog.log"; }

DebugLogStream::DebugLogStream() : fileName_(DefaultPath()) {
    // Opening can create the file but not its folder, so the folder comes first.
    files::MakeFolders(files::LogFolder());
    file_ = OpenTruncated(fileName_);
}

DebugLogStream::DebugLogStream(const std::string& path) : fileName_(path), file_(OpenTruncated(path)) {}

DebugLogStream::~DebugLogStream() {
    if (file_) std::fclose(file_);
}

void DebugLogStream::Write(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!file_) return;  // a log that could not be opened swallows everything
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

DebugLogStream& DebugLogStream::operator<<(bool v) {
    Write(v ? "true" : "false");
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(short v) {
    Write(std::to_string(v));
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(int v) {
    Write(std::to_string(v));
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(long v) {
    Write(std::to_string(v));
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(unsigned short v) {
    Write(std::to_string(static_cast<int>(v)));
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(unsigned int v) {
    Write(std::to_string(v));
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(unsigned long v) {
    Write(std::to_string(v));
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(float v) {
    Write(Fixed(static_cast<double>(v)));
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(double v) {
    Write(Fixed(v));
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(long double v) {
    Write(Fixed(v));
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(char v) {
    Write(std::string(1, v));
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(const char* v) {
    // A null pointer counts as empty text.
    Write(v ? v : "");
    return *this;
}
DebugLogStream& DebugLogStream::operator<<(const void* v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", v);
    Write(buf);
    return *this;
}

void DebugLogStream::WritePrefix(const char* sourceFile, int line) {
    // The text is written here directly, because Write would lock the same non-recursive mutex
    // again and deadlock.
    std::lock_guard lock(mutex_);
    std::string prefix;
    if (firstRecord_) firstRecord_ = false;
    else prefix = "\n";
    if (options_.showDateTime) {
        std::time_t now = std::time(nullptr);
        std::tm t {};
        localtime_r(&now, &t);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02d/%02d/%d %02d:%02d:%02d ", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900,
                      t.tm_hour, t.tm_min, t.tm_sec);
        prefix += buf;
    }
    if (options_.showFile) prefix += std::string("File: \"") + (sourceFile ? sourceFile : "") + "\"; ";
    if (options_.showLine) prefix += "Line: " + std::to_string(line) + "; ";
    if (!file_) return;
    std::fwrite(prefix.data(), 1, prefix.size(), file_);
    std::fflush(file_);
}

DebugLogOptions DebugLogStream::GetOptions() const {
    std::lock_guard lock(mutex_);
    return options_;
}

void DebugLogStream::SetOptions(const DebugLogOptions& options) {
    std::lock_guard lock(mutex_);
    options_ = options;
}

void DebugLogStream::SetFileName(const char* name) {
    std::lock_guard lock(mutex_);
    fileName_ = name ? name : "";
}

int DebugLogStream::GetFileName(char* buffer, int size) const {
    std::lock_guard lock(mutex_);
    int length = static_cast<int>(fileName_.size());
    if (buffer && size > 0) {
        // The terminating zero needs room too: a name of 10 characters fits from size 11 on. A
        // null buffer just asks for the length.
        if (length < size) std::memcpy(buffer, fileName_.c_str(), fileName_.size() + 1);
        else buffer[0] = '\0';
    }
    return length;
}

DebugLogStream& DebugLog() {
    // Initialisation of a local static is thread-safe, so simultaneous first calls open the file
    // once.
    static DebugLogStream log;
    return log;
}
