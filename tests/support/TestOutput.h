// Where tests that draw leave their pictures: <build>/test-output/.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

inline std::string TestOutputFolder() {
#ifdef MALVORA_TEST_OUTPUT_DIR
    const std::filesystem::path folder = MALVORA_TEST_OUTPUT_DIR;
#else
    const std::filesystem::path folder = std::filesystem::current_path() / "test-output";
#endif
    std::filesystem::create_directories(folder);
    return folder.string();
}

inline std::string TestOutputPath(const std::string& name) { return TestOutputFolder() + "/" + name; }

}  // namespace testsupport
