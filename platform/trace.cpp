#include "platform/trace.h"

#include <atomic>

namespace trace {

namespace {
// Workers may trace while the program installs its log.
std::atomic<ITraceLog*> installed{nullptr};
}  // namespace

void SetLog(ITraceLog* log) { installed.store(log); }

void Write(const std::string& text) {
    if (ITraceLog* log = installed.load()) log->WriteTrace(text);
}

}  // namespace trace
