// Lines the collision engine writes to the developers' debug log: data it
// cannot use as given (a mesh with more points than a height cell can
// number) and tooth pairs handed to the wrong test.
#pragma once

#include <string>

namespace collisionLog {

// Writes the text and a line end to the debug log as one record; safe from
// several threads.
void Warn(const std::string& text);
// Number of lines written since the program started.
int WarningCount();

}  // namespace collisionLog
