#include "collision/CollisionLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace collisionLog {

namespace {
std::atomic<int> warnings{0};
std::mutex writing;
}  // namespace

void Warn(const std::string& text) {
    ++warnings;
    std::lock_guard<std::mutex> lock(writing);
    std::fprintf(stderr, "Warning: %s\n", text.c_str());
}

int WarningCount() { return warnings.load(); }

}  // namespace collisionLog
