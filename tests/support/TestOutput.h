// The folder where tests leave what they drew, for a person to look at:
// <build>/test-output/, made on first use.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

inline std::filesystem::path TestOutputFolder() {
    const std::filesystem::path folder = MALVORA_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::filesystem::path TestOutputFile(const std::string& name) { return TestOutputFolder() / name; }

}  // namespace testsupport
