// Files a case step writes, compared with the files committed under
// tests/baselines/<name>/. MALVORA_UPDATE_BASELINES=1 writes them there
// instead.
#pragma once

#include "platform/fs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace testsupport {

// Compares a map of relative file names to bytes with a folder on disk, in both directions, and
// returns a gtest result naming the first mismatch. In update mode it rewrites the folder from the
// map and succeeds without comparing anything. Otherwise it loads the folder into a second map and
// looks for files missing, changed or unexpected, in that order.
inline testing::AssertionResult MatchesCaseBaseline(const std::string& name,
                                                   const std::map<std::string, std::string>& files) {
    const std::filesystem::path folder = std::filesystem::path(MALVORA_BASELINE_DIR) / name;
    const char* update = std::getenv("MALVORA_UPDATE_BASELINES");
    if (update && std::string(update) == "1") {
        // Clearing the folder first keeps files that the step no longer writes from lingering as
        // expected ones.
        std::filesystem::remove_all(folder);
        for (const auto& [file, bytes] : files) {
            std::filesystem::create_directories((folder / file).parent_path());
            if (!files::ReplaceFile((folder / file).string(), bytes))
                return testing::AssertionFailure() << "cannot write the baseline " << (folder / file);
        }
        return testing::AssertionSuccess();
    }
    std::map<std::string, std::string> expected;
    // recursive_directory_iterator throws on a missing folder, so that case leaves the expected
    // map empty instead.
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::string bytes;
            files::ReadFile(entry.path().string(), bytes);
            // The key uses forward slashes on every platform, so callers must name nested files as
            // "sub/a.txt", not with backslashes.
            expected[std::filesystem::relative(entry.path(), folder).generic_string()] = bytes;
        }
    }
    for (const auto& [file, bytes] : expected) {
        auto got = files.find(file);
        if (got == files.end()) return testing::AssertionFailure() << file << " was not written";
        if (got->second != bytes) return testing::AssertionFailure() << file << " differs from " << (folder / file);
    }
    for (const auto& entry : files)
        if (!expected.count(entry.first)) return testing::AssertionFailure() << entry.first << " has no baseline";
    // Reached with nothing expected only when the step wrote nothing either, since the loop above
    // already rejects a file without a baseline. Two empty sets therefore fail rather than pass.
    if (expected.empty()) return testing::AssertionFailure() << "no baseline under " << folder;
    return testing::AssertionSuccess();
}

}  // namespace testsupport
