// DebugLogStream: the developers' trace log. One log file, truncated when the
// log is opened; every write is flushed at once so that the file is complete
// even when the program ends abnormally. Safe to write from several threads
// (each insertion and each prefix is written whole).
#pragma once

#include "platform/trace.h"

#include <cstdio>
#include <mutex>
#include <string>

struct DebugLogOptions {
    bool showFile = true;
    bool showLine = true;
    bool reserved1 = false;
    bool reserved2 = false;
    bool showDateTime = false;
};

class DebugLogStream : public trace::ITraceLog {
public:
    // The program's log: "winlog.log" in the user's log folder (created when missing).
    DebugLogStream();
    // A log at the given path.
    explicit DebugLogStream(const std::string& path);
    ~DebugLogStream() override;
    DebugLogStream(const DebugLogStream&) = delete;
    DebugLogStream& operator=(const DebugLogStream&) = delete;

    DebugLogStream& operator<<(bool v);
    DebugLogStream& operator<<(short v);
    DebugLogStream& operator<<(int v);
    DebugLogStream& operator<<(long v);
    DebugLogStream& operator<<(unsigned short v);
    DebugLogStream& operator<<(unsigned int v);
    DebugLogStream& operator<<(unsigned long v);
    DebugLogStream& operator<<(float v);
    DebugLogStream& operator<<(double v);
    DebugLogStream& operator<<(long double v);
    DebugLogStream& operator<<(char v);
    DebugLogStream& operator<<(const char* v);  // written unchanged
    DebugLogStream& operator<<(const void* v);

    // Starts a record: a line break (except before the first record), then the
    // date and time, source file and line as the options say.
    void WritePrefix(const char* sourceFile, int line);

    DebugLogOptions GetOptions() const;
    void SetOptions(const DebugLogOptions& options);
    // Changes the remembered file name only; the open file stays.
    void SetFileName(const char* name);
    // Copies the file name into buffer when it is shorter than size, else an
    // empty text; returns the name's length.
    int GetFileName(char* buffer, int size) const;

    // The path of the log file.
    static std::string DefaultPath();

    // The trace of the libraries below, unchanged.
    void WriteTrace(const std::string& text) override { Write(text); }

private:
    void Write(const std::string& text);

    mutable std::mutex mutex_;
    std::string fileName_;
    bool firstRecord_ = true;
    DebugLogOptions options_;
    std::FILE* file_ = nullptr;
};

// The program's log, opened on first use.
DebugLogStream& DebugLog();
