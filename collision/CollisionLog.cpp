#include "collision/CollisionLog.h"

#include "controls/DebugLogStream.h"

#include <atomic>

namespace collisionLog {

namespace {
std::atomic<int> warnings{0};
}  // namespace

void Warn(const std::string& text) {
    ++warnings;
    // One insertion, so lines from different threads never interleave.
    DebugLog() << (text + "\n").c_str();
}

int WarningCount() { return warnings.load(); }

}  // namespace collisionLog
