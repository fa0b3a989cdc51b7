// The real dentition kept with the tests (tests/data/realcase): 28 scanned
// crowns of one person, opened at their cervical end as segmented scan crowns
// are.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace testsupport {

// The file's path in the source tree. A checkout without it is broken: the
// call throws with the path it looked for rather than letting a test pass on
// nothing.
inline std::string RealCaseFile() {
    const std::filesystem::path file =
        (std::filesystem::path(MALVORA_TEST_DATA_DIR) / "realcase" / "toothdata.dat").lexically_normal();
    if (!std::filesystem::is_regular_file(file))
        throw std::runtime_error("the real dentition is missing: " + file.string());
    return file.string();
}

}  // namespace testsupport
