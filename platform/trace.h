// Trace text of the libraries below the debug log (which lives in controls):
// they write through the installed trace log, which the program points at its
// debug log. With none installed the text is dropped.
#pragma once

#include <string>

namespace trace {

class ITraceLog {
public:
    virtual ~ITraceLog() = default;
    // The text goes to the log unchanged.
    virtual void WriteTrace(const std::string& text) = 0;
};

// Not owned; null drops what is written from now on.
void SetLog(ITraceLog* log);
void Write(const std::string& text);

}  // namespace trace
