// The real dentition shared beside the project: 28 scanned crowns of one
// person, opened at their cervical end as segmented scan crowns are.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

inline std::string RealCaseFile() {
    return (std::filesystem::path(MALVORA_BASELINE_DIR) / ".." / ".." / ".." / "shared" / "realcase" / "toothdata.dat")
        .lexically_normal()
        .string();
}

}  // namespace testsupport
