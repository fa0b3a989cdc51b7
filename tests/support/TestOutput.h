// The folder where tests that draw leave their pictures for people to look
// at: <build>/test-output/ (made when missing).
#pragma once

#include <filesystem>

namespace testsupport {

inline std::filesystem::path TestOutputFolder() {
#ifdef MALVORA_TEST_OUTPUT_DIR
    const std::filesystem::path folder(MALVORA_TEST_OUTPUT_DIR);
#else
    const std::filesystem::path folder = std::filesystem::current_path() / "test-output";
#endif
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace testsupport
