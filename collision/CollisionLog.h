// Warnings of the collision engine about data it cannot use as given (for
// example a mesh with more points than a height cell can number).
#pragma once

#include <string>

namespace collisionLog {

// Writes one warning line; safe from several threads.
void Warn(const std::string& text);
// Number of warnings written since the program started.
int WarningCount();

}  // namespace collisionLog
